#include "vyk/htcanvas/Image.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

namespace {

bool StartsWith(const THtBytes& B, size_t Offset, std::initializer_list<uint8_t> Bytes) {
  if (B.size() < Offset + Bytes.size()) return false;
  size_t i = Offset;
  for (uint8_t b : Bytes)
    if (B[i++] != b) return false;
  return true;
}

uint8_t AsciiLower(uint8_t C) { return C >= 'A' && C <= 'Z' ? static_cast<uint8_t>(C + 32) : C; }

// How far comments, processing instructions and a DOCTYPE may push the first element.
constexpr size_t kMaxSvgPrologBytes = 64 * 1024;

void SkipBlanks(const THtBytes& B, size_t& I) {
  while (I < B.size() && (B[I] == '\t' || B[I] == '\n' || B[I] == '\r' || B[I] == ' ')) ++I;
}

// "<svg" at I, the letters in either case.
bool IsSvgTagAt(const THtBytes& B, size_t I) {
  return I + 3 < B.size() && B[I] == '<' && AsciiLower(B[I + 1]) == 's' && AsciiLower(B[I + 2]) == 'v' &&
         AsciiLower(B[I + 3]) == 'g';
}

bool IsDoctypeAt(const THtBytes& B, size_t I) {
  static constexpr char kWord[] = "doctype";
  for (size_t k = 0; k < 7; ++k)
    if (I + k >= B.size() || AsciiLower(B[I + k]) != uint8_t(kWord[k])) return false;
  return true;
}

// The position after the first Marker from I; Limit when there is none before it.
size_t AfterMarker(const THtBytes& B, size_t I, std::string_view Marker, size_t Limit) {
  for (; I + Marker.size() <= Limit; ++I)
    if (std::equal(Marker.begin(), Marker.end(), B.begin() + static_cast<ptrdiff_t>(I))) return I + Marker.size();
  return Limit;
}

// The position after the ">" that ends a DOCTYPE, past its quoted parts and its
// internal subset in brackets.
size_t AfterDoctype(const THtBytes& B, size_t I, size_t Limit) {
  uint8_t quote = 0;
  int32_t depth = 0;
  for (; I < Limit; ++I) {
    const uint8_t c = B[I];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return I + 1;
    }
  }
  return Limit;
}

}  // namespace

// --- class reference ---

// An image whose loading raises is freed, as a constructor that fails frees its object.
THtImage* THtImageClassInfo::CreateFromString(const String& S) const {
  std::unique_ptr<THtImage> image(Create());
  if (!S.empty()) image->LoadFromString(S);
  return image.release();
}

THtImage* THtImageClassInfo::CreateFromData(const THtBytes& ABytes) const {
  std::unique_ptr<THtImage> image(Create());
  if (!ABytes.empty()) image->LoadFromBytes(ABytes);
  return image.release();
}

constinit const THtImageClassOf<THtImage> THtImage::ClassInfo{"THtImage", nullptr};

THtImage::~THtImage() {
  if (!RecordingShared) delete Recording;
}

void THtImage::LoadFromString(const String& S) {
  const std::string bytes = platform::StringToAnsi(S);
  LoadFromBytes(THtBytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), S.size()))));
}

THtMetafileLoadProc HtLoadMetafile = nullptr;

void THtImage::LoadFromBytes(const THtBytes& ABytes) {
  DetectFormat(ABytes);
  if (ImageFormat != ifMetafile || !HtLoadMetafile) return;
  try {
    HtLoadMetafile(ABytes, *this);
  } catch (const std::exception&) {
    // A metafile that does not convert leaves the picture unloaded, as any picture.
  }
}

THtBytes THtImage::AsBytes() {
  platform::TStream* stream = GetStream();
  if (!stream) return {};
  const int64_t size = stream->Size();
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(stream)) {
    const THtBytes& buffer = memory->Bytes();
    return THtBytes(buffer.begin(), buffer.begin() + std::min<int64_t>(size, static_cast<int64_t>(buffer.size())));
  }
  THtBytes bytes(static_cast<size_t>(size));
  stream->Seek(0, platform::SeekOrigin::Beginning);
  stream->ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// --- format tests ---

bool THtImage::IsJPEG(const THtBytes& B) { return B.size() > 5 && StartsWith(B, 0, {0xFF, 0xD8}); }

bool THtImage::IsPNG(const THtBytes& B) { return B.size() > 5 && StartsWith(B, 0, {0x89, 0x50, 0x4E, 0x47, 0x0D}); }

bool THtImage::IsGIF(const THtBytes& B) { return B.size() > 5 && StartsWith(B, 0, {'G', 'I', 'F'}); }

bool THtImage::IsBMP(const THtBytes& B) { return B.size() > 5 && StartsWith(B, 0, {'B', 'M'}); }

bool THtImage::IsWEBP(const THtBytes& B) {
  return B.size() > 15 && StartsWith(B, 0, {'R', 'I', 'F', 'F'}) && StartsWith(B, 8, {'W', 'E', 'B', 'P'});
}

bool THtImage::IsTIFF(const THtBytes& B) {
  if (B.size() <= 3) return false;
  if (B[0] == 'I' && B[1] == 'I') return (B[2] == 0x2A || B[2] == 0x2B) && B[3] == 0;
  if (B[0] == 'M' && B[1] == 'M') return B[2] == 0 && (B[3] == 0x2A || B[3] == 0x2B);
  return false;
}

std::u16string_view THtImage::RasterMediaType(const THtBytes& B) {
  if (IsPNG(B)) return u"image/png";
  if (IsJPEG(B)) return u"image/jpeg";
  if (IsGIF(B)) return u"image/gif";
  if (IsBMP(B)) return u"image/bmp";
  if (IsTIFF(B)) return u"image/tiff";
  return {};
}

bool THtImage::IsSVG(const THtBytes& B) {
  size_t i = 0;
  if (B.size() > 3 && StartsWith(B, 0, {0xEF, 0xBB, 0xBF})) i = 3;
  SkipBlanks(B, i);
  if (B.size() <= i + 5) return false;
  if (IsSvgTagAt(B, i)) return true;
  if (StartsWith(B, i, {'<', '?', 'x', 'm', 'l'})) return true;
  // Deliberately wider than a test of the first tag: a file that opens with a licence
  // comment or a DOCTYPE is still a picture when its first element is an svg.
  const size_t limit = std::min(B.size(), kMaxSvgPrologBytes);
  while (i < limit) {
    if (StartsWith(B, i, {'<', '!', '-', '-'}))
      i = AfterMarker(B, i + 4, "-->", limit);
    else if (StartsWith(B, i, {'<', '?'}))
      i = AfterMarker(B, i + 2, "?>", limit);
    else if (StartsWith(B, i, {'<', '!'}) && IsDoctypeAt(B, i + 2))
      i = AfterDoctype(B, i + 9, limit);
    else
      break;
    SkipBlanks(B, i);
  }
  return i < limit && B.size() > i + 5 && IsSvgTagAt(B, i);
}

bool THtImage::IsMetafile(const THtBytes& B) {
  if (B.size() < 45) return false;
  return (StartsWith(B, 0, {0x01, 0x00, 0x00, 0x00}) && StartsWith(B, 40, {0x20, 0x45, 0x4D, 0x46})) ||
         StartsWith(B, 0, {0xD7, 0xCD, 0xC6, 0x9A}) || StartsWith(B, 0, {0x01, 0x00, 0x09, 0x00}) ||
         StartsWith(B, 0, {0x02, 0x00, 0x09, 0x00});
}

bool THtImage::IsImageData(const THtBytes& B) {
  return IsJPEG(B) || IsPNG(B) || IsGIF(B) || IsBMP(B) || (B.size() > 9 && IsTIFF(B)) ||
         (B.size() > 10 && StartsWith(B, 0, {0x01, 0x00, 0x00, 0x01}));
}

void THtImage::DetectFormat(const THtBytes& ABytes) {
  if (IsJPEG(ABytes))
    ImageFormat = ifJPEG;
  else if (IsPNG(ABytes))
    ImageFormat = ifPNG;
  else if (IsGIF(ABytes))
    ImageFormat = ifGIF;
  else if (IsBMP(ABytes))
    ImageFormat = ifBMP;
  else if (IsSVG(ABytes))
    ImageFormat = ifSVG;
  else if (ABytes.size() >= 6 && StartsWith(ABytes, 0, {0x00, 0x00, 0x01, 0x00}))
    ImageFormat = ifICO;
  else if (ABytes.size() > 5 && (StartsWith(ABytes, 0, {'I', 'I'}) || StartsWith(ABytes, 0, {'M', 'M'})))
    ImageFormat = ifTIFF;
  else if (IsMetafile(ABytes))
    ImageFormat = ifMetafile;
}

THtBytes DecodeWebPData(const THtBytes& ABytes) {
  if (!THtImage::IsWEBP(ABytes)) return ABytes;
  const THtImageDecodeProc decoder = THtDocumentConverter::GetDecoder(u"WEBP");
  if (!decoder) return ABytes;
  try {
    THtBytes decoded;
    if (decoder(ABytes, decoded) && decoded.size() > 8) return decoded;
  } catch (const std::exception&) {
    // A failing decoder leaves the bytes to the back end.
  }
  return ABytes;
}

// --- the image list ---

THtImages::THtImages() { SetSorted(true); }

THtImages::~THtImages() {
  for (const TStringItem& item : List()) {
    auto* image = static_cast<THtImage*>(item.FObject);
    if (image && !image->ExternalOwner) delete image;
  }
}

THtImage* THtImages::FindImage(const String& Url) const {
  int32_t index = 0;
  return Find(Url, index) ? static_cast<THtImage*>(GetObject(index)) : nullptr;
}

}  // namespace vyk
