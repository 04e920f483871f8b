#include "vyk/htoffice/pdf/PDFImage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/imaging/PictureHeader.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFJBIG2Image.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A number rounded half away from zero, or an array's first number so; the default
// for anything else.
int32_t IntegerEntry(const TPDFDictionary& Dict, std::string_view Key, int32_t Default) {
  TPDFObject* value = Dict.GetObject(Key);
  if (auto* array = PdfCast<TPDFArray>(value)) value = array->Count() > 0 ? array->Items(0) : nullptr;
  auto* number = PdfCast<TPDFNumberObject>(value);
  if (!number) return Default;
  const double v = number->AsNumber();
  if (!std::isfinite(v) || std::fabs(v) > 2e9) return Default;
  return static_cast<int32_t>(std::lround(v));
}

// The first dictionary of a DecodeParms array, or the DecodeParms dictionary.
TPDFDictionary* DecodeParmsOf(const TPDFDictionary& Dict) {
  TPDFObject* parms = Dict.GetObject("DecodeParms");
  if (auto* array = PdfCast<TPDFArray>(parms)) {
    for (size_t i = 0; i < array->Count(); ++i)
      if (auto* d = PdfCast<TPDFDictionary>(array->Items(i))) return d;
    return nullptr;
  }
  return PdfCast<TPDFDictionary>(parms);
}

bool Contains(const std::string& Text, std::string_view Part) { return Text.find(Part) != std::string::npos; }

}  // namespace

TPDFImage::TPDFImage(TPDFStreamObject* AStream, TPDFDictionary* AResources) : Stream(AStream), Resources(AResources) {
  TPDFDictionary& dict = *Dictionary();
  Width = IntegerEntry(dict, "Width", 0);
  Height = IntegerEntry(dict, "Height", 0);
  BitsPerComponent = IntegerEntry(dict, "BitsPerComponent", 8);
  if (TPDFDictionary* parms = DecodeParmsOf(dict)) {
    Predictor = IntegerEntry(*parms, "Predictor", 1);
    Columns = IntegerEntry(*parms, "Columns", 1);
    BitsPerComponent = IntegerEntry(*parms, "BitsPerComponent", BitsPerComponent);
  }
  // Unlike the design this replaces, a stencil mask is always one bit per sample
  // (ISO 32000-1, 8.9.6.2, where BitsPerComponent may be left out).
  if (dict.GetString("ImageMask") == "true") BitsPerComponent = 1;
  TPDFObject* filter = dict.GetObject("Filter");
  if (auto* array = PdfCast<TPDFArray>(filter)) {
    TPDFObject* last = array->Count() > 0 ? array->Items(array->Count() - 1) : nullptr;
    if (last) Filter = last->AsString();
  } else if (filter) {
    Filter = filter->AsString();
  }
  auto* document = dynamic_cast<TPDFDocument*>(Stream->FDocument);
  if (TPDFObject* space = dict.GetObject("ColorSpace")) {
    if (Resources && space->Kind() == TPDFKind::Name) {
      auto* spaces = PdfCast<TPDFDictionary>(Resources->GetObject("ColorSpace"));
      if (TPDFObject* named = spaces ? spaces->GetObject(space->AsString()) : nullptr) space = named;
    }
    ColorSpace = CreateColorSpace(document, space, 1);
  } else if (BitsPerComponent == 1 || BitsPerComponent == 4 || dict.GetString("ImageMask") == "true") {
    ColorSpace = CreateColorSpace(document, nullptr, 2);
  } else {
    ColorSpace = CreateColorSpace(document, nullptr, 1);
  }
  Colors = ColorSpace->InComponentCount();
}

TPDFImage::~TPDFImage() = default;

TPDFImage& TPDFImage::Of(TPDFStreamObject& Stream, TPDFDictionary* Resources) {
  if (!Stream.FImage) Stream.FImage = std::make_unique<TPDFImage>(&Stream, Resources);
  return static_cast<TPDFImage&>(*Stream.FImage);
}

TPDFDictionary* TPDFImage::Dictionary() const {
  if (!Stream->FDictionary) Stream->FDictionary = std::make_unique<TPDFDictionary>(Stream->FDocument);
  return Stream->FDictionary.get();
}

bool TPDFImage::HasMask() const { return Dictionary()->HasKey("Mask") || Dictionary()->HasKey("SMask"); }

bool TPDFImage::SizeAllowed() const {
  return Width > 0 && Height > 0 && int64_t{Width} * Height <= kPdfMaxImagePixels;
}

bool TPDFImage::DecodeInverted() const {
  auto* decode = PdfCast<TPDFArray>(Dictionary()->GetObject("Decode"));
  if (!decode || decode->Count() < 2) return false;
  TPDFObject* first = decode->Items(0);
  TPDFObject* second = decode->Items(1);
  return first && second && first->AsNumber() > second->AsNumber();
}

void TPDFImage::Decode() {
  Data.clear();
  Decoded = false;
  Bitmap.reset();
  if (!SizeAllowed()) {
    Refused = "its size of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels is out of bounds";
    return;
  }
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  const bool shortFilter = Filter == "Fl" || Filter == "LZW" || Filter == "A85" || Filter == "RL";
  if (Contains(Filter, "ASCIIHexDecode") || Filter == "AHx") {
    Data = Stream->GetDecodedBytes();
    Decoded = true;
  } else if (Contains(Filter, "DCTDecode")) {
    Kind = TPDFImageKind::JPEG;
    if (converter) {
      Data = Stream->GetDecodedBytes();
      std::unique_ptr<THtBitmapData> decoded;
      Decoded = converter->DecodeJPEG(Data, decoded) && decoded && decoded->Width() > 0;
      if (Decoded && int64_t{decoded->Width()} * decoded->Height() > kPdfMaxImagePixels) Decoded = false;
      if (!Decoded) Refused = "its JPEG data do not decode";
      Data.clear();
      if (Decoded) {
        Bitmap = std::move(decoded);
        Data = Bitmap->Data();
      }
    } else {
      Refused = "there is no image converter";
    }
  } else if (Contains(Filter, "JPXDecode")) {
    Kind = TPDFImageKind::JPEG2000;
    if (converter) {
      Data = Stream->GetDecodedBytes();
      Decoded = converter->DecodeJPEG2000(Data) && TakeJpxSamples();
      if (!Decoded) Data.clear();
    } else {
      Refused = "there is no image converter";
    }
  } else if (Contains(Filter, "CCITTFaxDecode") || Contains(Filter, "CCF")) {
    Kind = TPDFImageKind::CCITT;
    try {
      TPDFCCITTFaxDecoder decoder(Dictionary()->GetObject("DecodeParms"));
      decoder.Decode(Stream->GetDecodedBytes(), Data);
      // Rows past the image's height would shift every row the bitmap takes.
      const size_t picture = static_cast<size_t>((int64_t{Width} + 7) / 8 * Height);
      if (Data.size() > picture) Data.resize(picture);
      Decoded = true;
    } catch (const std::exception& e) {
      if (IsFatalException(e)) throw;
      Data.clear();
    }
  } else if (Contains(Filter, "JBIG2Decode")) {
    Kind = TPDFImageKind::JBIG2;
    try {
      THtBytes globals;
      TPDFDictionary* parms = DecodeParmsOf(*Dictionary());
      auto* globalsStream = parms ? PdfCast<TPDFStreamObject>(parms->GetObject("JBIG2Globals")) : nullptr;
      if (globalsStream && globalsStream != Stream) globals = globalsStream->GetDecodedBytes();
      Data = TJBIG2Image::DecodeToBytes(Stream->GetDecodedBytes(), globalsStream ? &globals : nullptr);
      // A page of another size than the image's would shift every row the bitmap takes.
      Decoded = Data.size() == static_cast<size_t>(THtBitmapData::CalcStride(Width, 1)) * static_cast<size_t>(Height);
      if (!Decoded) Data.clear();
    } catch (const std::exception& e) {
      if (IsFatalException(e)) throw;
      Data.clear();
    }
  } else if (Filter.empty() || shortFilter || Contains(Filter, "FlateDecode") || Contains(Filter, "LZWDecode") ||
             Contains(Filter, "ASCII85Decode") || Contains(Filter, "RunLengthDecode")) {
    Data = Stream->GetDecodedBytes();
    Decoded = true;
  }
  if (Decoded && Kind != TPDFImageKind::JBIG2 && DecodeInverted()) {
    THtBitmapData& bitmap = GetBitmap();
    if (bitmap.PixelBits() <= 8) bitmap.InvertComponents();
  }
  ConvertColors();
  Stream->ReleaseDecoded();
}

// The JPX decoder gives 8-bit colour samples and, after them, an alpha plane when the
// picture has one. The picture's own colour space stands when the dictionary names
// none, and its alpha is the soft mask when SMaskInData asks for it and no SMask is
// given (ISO 32000-1, 8.9.5 and Table 89; BitsPerComponent is ignored).
bool TPDFImage::TakeJpxSamples() {
  const int64_t pixels = int64_t{Width} * Height;
  if (pixels <= 0 || Data.empty() || static_cast<int64_t>(Data.size()) % pixels != 0) return false;
  const int64_t planes = static_cast<int64_t>(Data.size()) / pixels;
  TPDFDictionary& dict = *Dictionary();
  const bool alphaWanted = IntegerEntry(dict, "SMaskInData", 0) != 0 && !dict.GetObject("SMask");
  BitsPerComponent = 8;
  if (!dict.GetObject("ColorSpace")) {
    int32_t colors = 0;
    if (planes == 1 || planes == 2) colors = 1;
    else if (planes == 3 || (planes == 4 && alphaWanted)) colors = 3;
    else if (planes == 4 || planes == 5) colors = 4;
    if (colors == 0) return false;
    ColorSpace = CreateColorSpace(dynamic_cast<TPDFDocument*>(Stream->FDocument), nullptr,
                                  colors == 1 ? 2 : (colors == 3 ? 1 : 3));
    Colors = ColorSpace->InComponentCount();
  }
  if (planes != Colors && planes != Colors + 1) return false;
  if (planes == Colors + 1) {
    const auto colorBytes = static_cast<size_t>(pixels * Colors);
    if (alphaWanted) EmbeddedAlpha.assign(Data.begin() + static_cast<std::ptrdiff_t>(colorBytes), Data.end());
    Data.resize(colorBytes);
  }
  return true;
}

void TPDFImage::ConvertColors() {
  if (Data.empty() || !Decoded) return;
  THtBitmapData& bitmap = GetBitmap();
  if (bitmap.Data().empty()) return;
  if (!ColorSpace->IsIdentity()) {
    if (Kind == TPDFImageKind::JPEG && Colors == 4 && BitsPerComponent >= 8) bitmap.InvertComponents();
    if (typeid(*ColorSpace) == typeid(TPDFDeviceCMYKColorSpace) && bitmap.PixelBits() == 32)
      bitmap.CMYKtoRGBA();
    else
      bitmap.Convertto32(ColorSpace.get());
  } else if ((dynamic_cast<TPDFDeviceRGBColorSpace*>(ColorSpace.get()) || Colors == 3) &&
             Kind != TPDFImageKind::JPEG) {
    bitmap.BGRtoRGB();
  }
}

THtBitmapData& TPDFImage::GetBitmap() {
  if (Bitmap) return *Bitmap;
  Bitmap = std::make_unique<THtBitmapData>();
  if (Width <= 0 || Height <= 0 || Colors <= 0 || !SizeAllowed()) return *Bitmap;
  if (BitsPerComponent == 0)
    BitsPerComponent = static_cast<int32_t>(static_cast<int64_t>(Data.size()) * 8 / (int64_t{Width} * Height * Colors));
  int32_t sampleBits = BitsPerComponent;
  if (sampleBits == 16 && Kind == TPDFImageKind::None) {
    // Samples are big-endian: their high bytes are the 8-bit samples the bitmap keeps,
    // so that 16-bit grey, RGB and CMYK read as their 8-bit forms do. Rows of 16-bit
    // samples are whole bytes of an even length, so each row stays a row.
    const size_t samples = Data.size() / 2;
    for (size_t i = 0; i < samples; ++i) Data[i] = Data[2 * i];
    Data.resize(samples);
    sampleBits = 8;
  }
  if ((sampleBits == 2 || sampleBits == 4) && Kind == TPDFImageKind::None &&
      !dynamic_cast<TPDFIndexedColorSpace*>(ColorSpace.get())) {
    // Samples of 2 and 4 bits are scaled to 8 (palette indices are not), so that grey,
    // RGB and CMYK ones read as their 8-bit forms do. Only the whole rows the data hold.
    const int64_t perRow = int64_t{Width} * Colors, rowBytes = (perRow * sampleBits + 7) / 8;
    const int64_t rows = std::min<int64_t>(Height, static_cast<int64_t>(Data.size()) / rowBytes);
    const uint32_t mask = (1u << sampleBits) - 1, scale = 255 / mask;
    THtBytes wide(static_cast<size_t>(rows * perRow));
    for (int64_t y = 0; y < rows; ++y) {
      const uint8_t* row = Data.data() + y * rowBytes;
      uint8_t* out = wide.data() + y * perRow;
      for (int64_t i = 0; i < perRow; ++i) {
        const int64_t bit = i * sampleBits;
        out[i] = static_cast<uint8_t>((row[bit >> 3] >> (8 - sampleBits - (bit & 7)) & mask) * scale);
      }
    }
    Data = std::move(wide);
    sampleBits = 8;
  }
  const int64_t bits = int64_t{Colors} * sampleBits;
  // Pixels of more than 32 bits have no rows in the bitmap.
  if (sampleBits <= 0 || bits > 32) return *Bitmap;
  const int64_t needed = int64_t{Width} * Height * sampleBits * Colors / 8;
  if (bits >= 8 && static_cast<int64_t>(Data.size()) > needed) Data.resize(static_cast<size_t>(needed));
  // The bitmap is allocated before the samples are looked at: a short stream that
  // claims a large picture is refused here, and so is one without a byte per row.
  const int64_t bitmapBytes =
      int64_t{THtBitmapData::CalcStride(Width, static_cast<int32_t>(std::min<int64_t>(bits, 32)))} * Height;
  if (static_cast<int64_t>(Data.size()) < Height ||
      bitmapBytes > std::max<int64_t>(static_cast<int64_t>(Data.size()), 1) * kPdfMaxImageExpansion) {
    // The first reason stands: a decode that failed leaves no samples.
    if (Refused.empty())
      Refused = "its " + std::to_string(Data.size()) + " bytes of samples cannot fill " + std::to_string(Width) +
                " x " + std::to_string(Height) + " pixels";
    return *Bitmap;
  }
  Bitmap->SetData(Data, Width, Height, static_cast<int32_t>(bits));
  return *Bitmap;
}

// Unlike the colour key of an RGB image, the key of a one-component image names raw
// sample values: a grey level is scaled to the 8-bit grey it converts to, and a single
// palette index stands for its palette colour.
bool TPDFImage::ApplyColorKey(TPDFArray& Key) {
  THtBitmapData& bitmap = GetBitmap();
  auto value = [&Key, this](size_t i) {
    TPDFObject* item = Key.Items(i);
    double v = item ? std::round(item->AsNumber()) : 0;
    // A key of 16-bit samples names them as their high bytes are kept.
    if (BitsPerComponent == 16) v = std::floor(v / 256);
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v));
  };
  if (Key.Count() > 5) {
    bitmap.ApplyColorRangeMask(value(0), value(1), value(2), value(3), value(4), value(5));
  } else if (Key.Count() == 2) {
    int32_t low = value(0), high = value(1);
    if (auto* indexed = dynamic_cast<TPDFIndexedColorSpace*>(ColorSpace.get())) {
      if (low != high) return true;
      const uint32_t c = indexed->ConvertColor(static_cast<uint32_t>(low));
      const uint8_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      bitmap.ApplyColorRangeMask(r, r, g, g, b, b);
    } else {
      const int32_t levels = BitsPerComponent > 0 && BitsPerComponent < 8 ? (1 << BitsPerComponent) - 1 : 255;
      low = std::min(255, low * 255 / levels);
      high = std::min(255, high * 255 / levels);
      bitmap.ApplyColorRangeMask(low, high, low, high, low, high);
    }
  }
  return true;
}

namespace {

// Once the picture is made, the stream's bytes are read again from the input should
// they be asked for: a page of pictures would otherwise hold each one twice.
struct TReleaseWhenDone {
  TPDFStreamObject& Stream;
  ~TReleaseWhenDone() { Stream.ReleaseDecoded(); }
};

}  // namespace

bool TPDFImage::ApplyMaskImage(TPDFStreamObject& MaskStream, bool Soft, TPDFDictionary* AResources) {
  MaskStream.EnsureDecoded();
  const TReleaseWhenDone release{MaskStream};
  TPDFImage mask(&MaskStream, AResources);
  mask.Decode();
  if (mask.Data.empty()) return false;
  THtBitmapData& maskBitmap = mask.GetBitmap();
  if (maskBitmap.Data().empty()) return false;
  if (Soft && mask.BitsPerComponent == 1 && !mask.DecodeInverted() && maskBitmap.PixelBits() <= 8)
    maskBitmap.InvertComponents();
  THtBitmapData& bitmap = GetBitmap();
  if (bitmap.Width() > 0 && bitmap.Width() < mask.Width) {
    const int32_t height =
        static_cast<int32_t>(std::lround(static_cast<double>(bitmap.Height()) * mask.Width / bitmap.Width()));
    if (int64_t{mask.Width} * height > kPdfMaxImagePixels) {
      Refused = "its mask would enlarge it beyond " + std::to_string(kPdfMaxImagePixels) + " pixels";
      return false;
    }
    // Only whole-pixel depths resize: the mask would make the picture 32 bits anyway.
    if (bitmap.PixelBits() == 24 || bitmap.PixelBits() == 16) bitmap.Convertto32(nullptr);
    bitmap.Resize(mask.Width, height);
  }
  bitmap.ApplyMask(maskBitmap);
  return true;
}

void TPDFImage::MarkClear() {
  THtBitmapData& bitmap = GetBitmap();
  if (bitmap.PixelBits() != 32 || bitmap.Data().empty()) return;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.GetScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x)
      if (p[x * 4 + 3] != 0) return;
  }
  bitmap.IsClear = true;
}

bool TPDFImage::ApplyMasks(TPDFDictionary* AResources) {
  if (!Decoded) return false;
  TPDFDictionary& dict = *Dictionary();
  if (!EmbeddedAlpha.empty() && !dict.GetObject("Mask")) {
    THtBitmapData alpha;
    alpha.SetData(std::move(EmbeddedAlpha), Width, Height, 8);
    EmbeddedAlpha.clear();
    GetBitmap().ApplyMask(alpha);
    MarkClear();
    return true;
  }
  bool soft = false;
  TPDFObject* mask = dict.GetObject("Mask");
  if (!mask) {
    mask = dict.GetObject("SMask");
    soft = true;
  }
  bool alpha = false;
  if (auto* key = PdfCast<TPDFArray>(mask)) {
    alpha = ApplyColorKey(*key);
  } else if (auto* stream = PdfCast<TPDFStreamObject>(mask)) {
    // A mask naming its own image would decode itself without end.
    if (stream == Stream) return false;
    alpha = ApplyMaskImage(*stream, soft, AResources);
  }
  if (alpha) MarkClear();
  return alpha;
}

THtBytes TPDFImage::StoredJpeg() const {
  if (Filter != "DCTDecode" || Colors > 3 || !ColorSpace->IsIdentity() || HasMask()) return {};
  THtBytes stored = Stream->GetDecodedBytes();
  // Deliberately not passed on unread: bytes that are no JPEG would leave as a picture
  // no browser shows; they are decoded instead, and left out when that fails.
  platform::imaging::TPictureHeaderSize size;
  if (stored.size() < 2 || stored[0] != 0xFF || stored[1] != 0xD8 ||
      !platform::imaging::ReadPictureHeaderSize(stored.data(), stored.size(), size))
    return {};
  return stored;
}

void TPDFImage::Prepare(uint32_t Color) {
  Prepared = true;
  const TReleaseWhenDone release{*Stream};
  try {
    if (THtBytes jpeg = StoredJpeg(); !jpeg.empty()) {
      Data = std::move(jpeg);
      return;
    }
    Decode();
    const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
    if (!Data.empty() && Decoded) {
      bool alpha = ApplyMasks(Resources);
      THtBitmapData& bitmap = GetBitmap();
      if (bitmap.IsClear) {
        // Deliberately not the samples themselves: nothing shows through.
        Data.clear();
        return;
      }
      {
        if (Dictionary()->GetString("ImageMask") == "true") {
          alpha = true;
          if (BitsPerComponent != 1 || Color != 0xFF000000u) bitmap.ApplyColorMask(Color);
        }
        Data.clear();
        // Deliberately no raw pixels without an encoder: no browser shows them.
        if (!bitmap.Data().empty() && converter) {
          THtBytes encoded;
          const bool ok = alpha ? converter->EncodePNG(bitmap, encoded) : converter->EncodeJPEG(bitmap, encoded);
          if (ok) Data = std::move(encoded);
        }
        if (!converter) Refused = "there is no image converter";
      }
    }
    // An undecoded JPEG 2000 picture leaves as its own bytes.
    if (!Decoded && Kind != TPDFImageKind::JPEG2000) Data.clear();
    Bitmap.reset();
  } catch (const std::exception& e) {
    if (IsFatalException(e)) throw;
    Data.clear();
    Bitmap.reset();
  }
}

void TPDFImage::WriteSVG(TPDFOutput& Output, TPDFProcessor& Processor) {
  TPDFState& state = *Processor.State;
  TPDFDocument* document = Processor.Document;
  String reference;
  const bool embedded = !document || document->EmbedsImages() || Stream->FObjNum == 0;
  if (!embedded) {
    reference = HtEscapeHTML(document->ImageUrlPrefix + platform::Utf8ToString(std::to_string(Stream->FObjNum)) +
                             u"." + HtColorToHex6(state.FillColorWithAlpha()));
  }
  THtMatrixData flip;
  flip.Init(1, 0, 0, -1, 0, Processor.InPattern ? 0 : 1);
  THtMatrixData m = state.CTM;
  m.Multiply(flip);
  const bool rotated = m.Flags == mfRotation;
  String alpha;
  if (state.FillAlpha != 1) alpha = HtFloatToStr(state.FillAlpha, 2);
  String text;
  const TRectF box = m.TransformRect(TRectF{0, 0, 1, 1});
  if (rotated || m.Flags == mfNegativeScale) {
    text = u"<image preserveAspectRatio=\"none\" transform=\"" + m.AsString(false) + u"\"";
    if (!alpha.empty()) text += u" style=\"opacity:" + alpha + u"\"";
  } else {
    const String width = HtFloatToStr(box.Right - box.Left, 2), height = HtFloatToStr(std::fabs(box.Bottom - box.Top), 2);
    text = u"<image x=\"" + HtFloatToStr(box.Left, 2) + u"\" y=\"" + HtFloatToStr(box.Top, 2) + u"\" width=\"" + width +
           u"\" height=\"" + height + u"\" style=\"width:" + width + u"px;height:" + height + u"px";
    if (!alpha.empty()) text += u";opacity:" + alpha;
    text += u"\"";
  }
  // An embedded picture's text is kept 8-bit: its Base64 is most of a page of pictures.
  std::string bytes;
  if (embedded && std::all_of(text.begin(), text.end(), [](char16_t C) { return C < 0x80; })) {
    constexpr std::string_view kRef = " xlink:href=\"data:image/bitmap;base64,";
    bytes.reserve(text.size() + kRef.size() + (Data.size() + 2) / 3 * 4 + 1);
    for (const char16_t c : text) bytes += static_cast<char>(c);
    bytes += kRef;
    HtBase64EncodeAppend(Data, bytes);
    bytes += '"';
    String().swap(text);
  } else {
    if (embedded) reference = u"data:image/bitmap;base64," + HtBase64Encode(Data);
    text += u" xlink:href=\"" + reference + u"\"";
  }
  if (!Output.PendingClip.empty()) {
    const TRectF& clip = Output.PendingClipRect;
    if (rotated || !Output.PendingClipIsRect || clip.Left > box.Left + 1 || clip.Top > box.Top + 1 ||
        box.Right - 1 > clip.Right || box.Bottom - 1 > clip.Bottom)
      Output.OpenPendingClip();
  }
  TPDFOutputItem* item = Output.AddItem(okImage);
  item->Head = std::move(text);
  item->PathData = std::move(bytes);
  item->Tail = u"/>";
}

}  // namespace vyk
