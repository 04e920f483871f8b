#include "vyk/htoffice/officeart/OfficeArtPicture.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htgif/GifImage.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

constexpr uint16_t kBlipEmf = 0xF01A;
constexpr uint16_t kBlipWmf = 0xF01B;
constexpr uint16_t kBlipPict = 0xF01C;
constexpr uint16_t kBlipJpeg = 0xF01D;
constexpr uint16_t kBlipPng = 0xF01E;
constexpr uint16_t kBlipDib = 0xF01F;
constexpr uint16_t kBlipTiff = 0xF029;
constexpr uint16_t kBlipJpegCmyk = 0xF02A;
constexpr uint16_t kFbse = 0xF007;

constexpr int64_t kIdentifierSize = 16;
constexpr int64_t kTagSize = 1;
constexpr int64_t kMetafileHeaderSize = 34;
constexpr int64_t kBitmapInfoHeaderSize = 40;
// BI_JPEG and BI_PNG: the bitmap's pixels are a whole file of that kind.
constexpr uint32_t kDibJpeg = 4;
constexpr uint32_t kDibPng = 5;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t I32At(const THtBytes& B, size_t At) {
  return static_cast<int32_t>(static_cast<uint32_t>(B[At]) | static_cast<uint32_t>(B[At + 1]) << 8 |
                              static_cast<uint32_t>(B[At + 2]) << 16 | static_cast<uint32_t>(B[At + 3]) << 24);
}

void Skip(platform::TStream& Stream, int64_t Count) { Stream.Seek(Count, platform::SeekOrigin::Current); }

// What lies between the position and Limit (the blip's end, clipped to the stream).
int64_t BytesLeft(platform::TStream& Stream, int64_t Limit) {
  return std::max<int64_t>(std::min(Limit, Stream.Size()) - Stream.Position(), 0);
}

void Refuse(const TOfficeArtPictureRefused& Refused, const String& Message) {
  if (Refused) Refused(Message);
}

// The number of identifiers (1 or 2) of a blip; 0 for a type that is not a picture.
int32_t IdentifierCount(const TOfficeArtRecordHeader& Blip) {
  const uint16_t word = Blip.VerInstance;
  const int32_t instance = Blip.Instance();
  switch (Blip.RecType) {
    case kBlipEmf: return word == 0x3D50 ? 2 : 1;
    case kBlipWmf: return instance == 0x217 ? 2 : 1;
    case kBlipPict: return word == 0x5430 ? 2 : 1;
    case kBlipJpeg:
    case kBlipJpegCmyk: return word == 0x46B0 || word == 0x6E30 ? 2 : 1;
    case kBlipPng: return word == 0x6E10 ? 2 : 1;
    case kBlipDib: return instance == 0x7A9 ? 2 : 1;
    case kBlipTiff: return instance == 0x6E5 ? 2 : 1;
    default: return 0;
  }
}

void ReadMetafile(platform::TStream& Stream, int64_t Limit, TOfficeArtPicture& Picture,
                  const TOfficeArtPictureRefused& Refused, const String& Kind) {
  const THtBytes header = ReadOfficeArtBytes(Stream, kMetafileHeaderSize);
  if (static_cast<int64_t>(header.size()) < kMetafileHeaderSize) return;
  const uint32_t uncompressed = static_cast<uint32_t>(I32At(header, 0));
  const uint32_t stored = static_cast<uint32_t>(I32At(header, 28));
  const uint8_t compression = header[32];
  Picture.Width = I32At(header, 20);
  Picture.Height = I32At(header, 24);
  if (stored > BytesLeft(Stream, Limit)) {
    Refuse(Refused, Kind + u" picture claims " + Decimal(stored) + u" stored bytes, " + Decimal(BytesLeft(Stream, Limit)) +
                        u" are left: left out");
    return;
  }
  THtBytes data = ReadOfficeArtBytes(Stream, stored);
  if (compression == 0) {
    if (uncompressed > kMaxBlipInflatedSize || uncompressed / kMaxBlipInflateRatio > data.size()) {
      Refuse(Refused, Kind + u" picture inflates to " + Decimal(uncompressed) + u" bytes from " +
                          Decimal(static_cast<int64_t>(data.size())) + u": too large, left out");
      return;
    }
    THtBytes inflated(uncompressed);
    TDefZipImplementation(kMaxBlipInflatedSize).Decompress(data, inflated);
    data = std::move(inflated);
  }
  Picture.Data = std::move(data);
  Picture.Kind = Kind;
}

// The bytes of a raster blip after its identifiers and tag: Count of them, refused
// when fewer are left.
bool ReadRasterBytes(platform::TStream& Stream, int64_t Limit, int64_t Count, TOfficeArtPicture& Picture,
                     const TOfficeArtPictureRefused& Refused, const String& Kind) {
  if (Count <= 0) return false;
  if (Count > BytesLeft(Stream, Limit)) {
    Refuse(Refused, Kind + u" picture claims " + Decimal(Count) + u" bytes, " + Decimal(BytesLeft(Stream, Limit)) +
                        u" are left: left out");
    return false;
  }
  Picture.Data = ReadOfficeArtBytes(Stream, Count);
  Picture.Kind = Kind;
  return true;
}

void ReadDib(platform::TStream& Stream, int64_t Limit, int64_t Count, TOfficeArtPicture& Picture,
             const TOfficeArtPictureRefused& Refused) {
  const int64_t infoStart = Stream.Position();
  const THtBytes info = ReadOfficeArtBytes(Stream, kBitmapInfoHeaderSize);
  if (static_cast<int64_t>(info.size()) < kBitmapInfoHeaderSize) return;
  Picture.Width = I32At(info, 4);
  Picture.Height = I32At(info, 8);
  const uint32_t compression = static_cast<uint32_t>(I32At(info, 16));
  const int64_t n = Count - kBitmapInfoHeaderSize;
  if (compression == kDibJpeg || compression == kDibPng) {
    ReadRasterBytes(Stream, Limit, n, Picture, Refused, compression == kDibJpeg ? u"JPEG" : u"PNG");
    return;
  }
  Stream.Seek(infoStart, platform::SeekOrigin::Beginning);
  if (n < 0 || Count > BytesLeft(Stream, Limit)) {
    Refuse(Refused, u"DIB picture claims " + Decimal(n) + u" bytes after its header, " +
                        Decimal(BytesLeft(Stream, Limit) - kBitmapInfoHeaderSize) + u" are left: left out");
    return;
  }
  const THtBytes dib = ReadOfficeArtBytes(Stream, Count);
  const bool bottomUp = Picture.Height > 0;
  const std::span<const uint8_t> pixels = DibTrailingPixels(dib);
  if (std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter()) {
    std::unique_ptr<THtBitmapData> bitmap = DibToBitmap(dib, pixels, bottomUp);
    THtBytes png;
    if (!bitmap || !converter->EncodePNG(*bitmap, png) || png.empty()) {
      Refuse(Refused, u"DIB picture does not convert: left out");
      return;
    }
    Picture.Data = std::move(png);
    Picture.Kind = u"PNG";
    return;
  }
  THtBytes block = DibBlock(dib, pixels);
  if (block.empty()) {
    Refuse(Refused, u"DIB picture does not convert: left out");
    return;
  }
  platform::TMemoryStream stream(std::move(block));
  std::vector<uint8_t> gif;
  try {
    THtGifImage::ConvertDIB(stream, gif, bottomUp, false);
  } catch (const std::exception& E) {
    Refuse(Refused, u"DIB picture does not convert (" + platform::Utf8ToString(E.what()) + u"): left out");
    return;
  }
  Picture.Data = std::move(gif);
  Picture.Kind = u"GIF";
}

}  // namespace

bool ReadOfficeArtBse(platform::TStream& Stream, TOfficeArtBse& Entry) {
  const THtBytes b = ReadOfficeArtBytes(Stream, TOfficeArtBse::kSize);
  if (static_cast<int64_t>(b.size()) < TOfficeArtBse::kSize) return false;
  Entry.WinBlipType = b[0];
  Entry.MacBlipType = b[1];
  std::copy(b.begin() + 2, b.begin() + 18, Entry.Identifier);
  Entry.Tag = static_cast<uint16_t>(b[18] | b[19] << 8);
  Entry.Size = static_cast<uint32_t>(I32At(b, 20));
  Entry.RefCount = static_cast<uint32_t>(I32At(b, 24));
  Entry.DelayOffset = static_cast<uint32_t>(I32At(b, 28));
  Entry.NameLength = b[33];
  return true;
}

void ReadBseBlip(const TOfficeArtBse& Entry, platform::TStream& Stream, TOfficeArtPicture& Picture,
                 const TOfficeArtPictureRefused& Refused) {
  if (Entry.NameLength != 0 && Entry.DelayOffset == TOfficeArtBse::kNoDelay) Skip(Stream, Entry.NameLength);
  TOfficeArtRecordHeader blip;
  if (!ReadOfficeArtRecordHeader(Stream, Stream.Size(), blip)) return;
  ReadBlip(Entry, Stream, Picture, blip, Refused);
}

void ReadBlip(const TOfficeArtBse&, platform::TStream& Stream, TOfficeArtPicture& Picture,
              const TOfficeArtRecordHeader& Blip, const TOfficeArtPictureRefused& Refused) {
  const int32_t identifiers = IdentifierCount(Blip);
  if (identifiers == 0) return;
  const int64_t length = Blip.Length;
  const int64_t skipped = identifiers * kIdentifierSize;
  const int64_t rasterCount = length - skipped - kTagSize;
  switch (Blip.RecType) {
    case kBlipEmf:
    case kBlipWmf:
    case kBlipPict:
      Skip(Stream, skipped);
      ReadMetafile(Stream, Blip.End, Picture, Refused,
                   Blip.RecType == kBlipEmf ? u"EMF" : Blip.RecType == kBlipWmf ? u"WMF" : u"PICT");
      break;
    case kBlipJpeg:
    case kBlipJpegCmyk:
    case kBlipPng:
      Skip(Stream, skipped + kTagSize);
      ReadRasterBytes(Stream, Blip.End, rasterCount, Picture, Refused, Blip.RecType == kBlipPng ? u"PNG" : u"JPEG");
      break;
    case kBlipDib: {
      const int64_t end = Stream.Position() + length;
      Skip(Stream, skipped + kTagSize);
      ReadDib(Stream, Blip.End, rasterCount, Picture, Refused);
      Stream.Seek(std::min(end, Stream.Size()), platform::SeekOrigin::Beginning);
      break;
    }
    case kBlipTiff: {
      Skip(Stream, skipped + kTagSize);
      // A TIFF blip keeps whatever part of it the stream holds.
      const int64_t n = std::min<int64_t>({rasterCount, BytesLeft(Stream, Stream.Size()), 0x7FFFFFFF});
      if (n > 0) {
        Picture.Data = ReadOfficeArtBytes(Stream, n);
        Picture.Kind = u"TIFF";
      }
      break;
    }
    default:
      break;
  }
}

void ReadOfficeArtBlipStore(platform::TStream& Stream, int64_t End, platform::TStream* Delay,
                            std::vector<TOfficeArtPicture>& Pictures, const TOfficeArtPictureRefused& Refused) {
  TOfficeArtRecordHeader h;
  while (Stream.Position() < End) {
    if (!ReadOfficeArtRecordHeader(Stream, End, h)) break;
    if (h.RecType == kFbse) {
      TOfficeArtBse entry;
      const bool read = ReadOfficeArtBse(Stream, entry);
      TOfficeArtPicture picture;
      if (read && entry.DelayOffset == TOfficeArtBse::kNoDelay) {
        ReadBseBlip(entry, Stream, picture, Refused);
      } else if (read && Delay && entry.DelayOffset < Delay->Size()) {
        Delay->Seek(entry.DelayOffset, platform::SeekOrigin::Beginning);
        ReadBseBlip(entry, *Delay, picture, Refused);
      }
      Pictures.push_back(std::move(picture));
    }
    SkipToEnd(Stream, h.End);
  }
  SkipToEnd(Stream, End);
}

}  // namespace vyk
