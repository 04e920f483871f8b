#include "tarnel/PdfImage.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

constexpr int32_t kPaletteSize = 256;

// ISO 32000-1, 8.6.6.3: the base colour space's components of each entry, here as
// "RRGGBB " in hexadecimal, in one raw string.
std::string PaletteText(const std::vector<TPdfPaletteEntry>& Palette) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "<";
  text.reserve(2 + kPaletteSize * 7);
  for (int32_t i = 0; i < kPaletteSize; ++i) {
    const TPdfPaletteEntry& e = Palette[static_cast<size_t>(i)];
    for (uint8_t c : {e.Red, e.Green, e.Blue}) {
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
    text += ' ';
  }
  text += '>';
  return text;
}

uint16_t BigEndian16(std::span<const uint8_t> Data, size_t At) {
  return static_cast<uint16_t>((Data[At] << 8) | Data[At + 1]);
}

}  // namespace

bool ScanJpegHeader(std::span<const uint8_t> Data, TJpegHeaderScan& Scan) {
  const size_t size = Data.size();
  if (size <= 8 || Data[0] != 0xFF || Data[1] != 0xD8) return false;
  size_t pos = 2;
  uint8_t b = Data[pos++];
  while (b == 0xFF && pos < size - 8) {
    const uint8_t marker = Data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
      // No length follows these.
      pos += 1;
    } else if (marker == 0xFF) {
      // A fill byte: the marker is the next one.
      continue;
    } else if (marker >= 0xC0 && marker <= 0xC3) {
      // Length (2) and sample precision (1), then the frame's size and components.
      Scan.Height = BigEndian16(Data, pos + 3);
      Scan.Width = BigEndian16(Data, pos + 5);
      Scan.BitsPerPixel = Data[pos + 7] * 8;
      return true;
    } else {
      const size_t length = BigEndian16(Data, pos);
      if (marker == 0xEE && length >= 7 && std::string_view(reinterpret_cast<const char*>(&Data[pos + 2]),
                                                            std::min<size_t>(5, size - pos - 2)) == "Adobe")
        Scan.Adobe = true;
      pos += length;
    }
    if (pos >= size) return false;
    b = Data[pos++];
  }
  return false;
}

void TPdfImage::StartImage(int32_t Width, int32_t Height) {
  fPixelWidth = Width;
  fPixelHeight = Height;
  Attributes()->AddItem("Type", std::string_view("XObject"));
  Attributes()->AddItem("Subtype", std::string_view("Image"));
}

void TPdfImage::FinishImage() {
  Attributes()->AddItem("Width", fPixelWidth);
  Attributes()->AddItem("Height", fPixelHeight);
  Attributes()->AddItem("BitsPerComponent", 8);
}

void TPdfImage::AddJpegData(std::span<const uint8_t> Bytes, int32_t Components, bool InvertedCMYK) {
  // Unlike a colour space picked for three components alone, each kind of data gets
  // its own, so grey and CMYK pictures are not misread.
  switch (Components) {
    case 1:
      Attributes()->AddItem("ColorSpace", std::string_view("DeviceGray"));
      break;
    case 3:
      Attributes()->AddItem("ColorSpace", std::string_view("DeviceRGB"));
      break;
    case 4:
      Attributes()->AddItem("ColorSpace", std::string_view("DeviceCMYK"));
      if (InvertedCMYK)
        Attributes()->Add("Decode", std::make_unique<TPdfArray>(Attributes()->ObjectMgr(),
                                                                std::initializer_list<int32_t>{1, 0, 1, 0, 1, 0, 1, 0}));
      break;
    default:
      break;
  }
  SetFilter("DCTDecode");
  Writer().Add(Bytes.data(), Bytes.size());
}

TPdfImage::TPdfImage(TPdfDocument* aDoc, const TPdfBitmap& aImage, bool DontAddToFXref)
    : TPdfXObject(aDoc, DontAddToFXref) {
  StartImage(aImage.Width(), aImage.Height());
  TPdfWrite& W = Writer();
  if (aImage.IsPaletted()) {
    const TPdfBitmap indexed = aImage.PixelFormat() == pf8bit ? aImage : aImage.ToIndexed8();
    if (indexed.Palette().size() < kPaletteSize) throw EPdfInvalidValue(std::string_view("TPdfImage"));
    auto space = Attributes()->Add("ColorSpace", std::make_unique<TPdfArray>(Attributes()->ObjectMgr()));
    space->Add(std::make_unique<TPdfName>("Indexed"));
    space->Add(std::make_unique<TPdfName>("DeviceRGB"));
    space->Add(std::make_unique<TPdfNumber>(kPaletteSize - 1));
    space->Add(std::make_unique<TPdfRawText>(PaletteText(indexed.Palette())));
    for (int32_t y = 0; y < indexed.Height(); ++y)
      W.Add(indexed.ScanLine(y), static_cast<size_t>(indexed.Width()));
  } else {
    Attributes()->AddItem("ColorSpace", std::string_view("DeviceRGB"));
    const bool direct = aImage.PixelFormat() == pf24bit || aImage.PixelFormat() == pf32bit;
    const TPdfBitmap converted = direct ? TPdfBitmap() : aImage.To24Bit();
    const TPdfBitmap& rgb = direct ? aImage : converted;
    const ptrdiff_t step = rgb.PixelFormat() == pf32bit ? 4 : 3;
    for (int32_t y = 0; y < rgb.Height(); ++y) W.AddRGB(rgb.ScanLine(y), step, rgb.Width());
    // ISO 32000-1, 11.6.5.3: the alpha as a soft-mask image of its own.
    if (aImage.HasAlpha() && aDoc) {
      TPdfXref* xref = aDoc->Xref();
      TPdfStream* mask = xref->Add(std::make_unique<TPdfStream>(aDoc));
      TPdfDictionary* a = mask->Attributes();
      a->AddItem("Type", std::string_view("XObject"));
      a->AddItem("Subtype", std::string_view("Image"));
      a->AddItem("Width", aImage.Width());
      a->AddItem("Height", aImage.Height());
      a->AddItem("ColorSpace", std::string_view("DeviceGray"));
      a->AddItem("BitsPerComponent", 8);
      std::vector<uint8_t> row(static_cast<size_t>(aImage.Width()));
      for (int32_t y = 0; y < aImage.Height(); ++y) {
        const uint8_t* src = aImage.ScanLine(y);
        for (int32_t x = 0; x < aImage.Width(); ++x) row[static_cast<size_t>(x)] = src[4 * x + 3];
        mask->Writer().Add(row.data(), row.size());
      }
      Attributes()->AddItem("SMask", mask);
      mask->PackAhead();
    }
    if (aImage.PixelFormat() == pf24bit && aImage.TransparentMode() == tmFixed) {
      const auto c = static_cast<uint32_t>(aImage.TransparentColor());
      const double r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
      const double key[] = {r, r, g, g, b, b};
      Attributes()->Add("Mask", TPdfArray::CreateReals(Attributes()->ObjectMgr(), key));
    }
  }
  FinishImage();
  // The pixels shrink on a worker while later pages are drawn.
  PackAhead();
}

TPdfImage::TPdfImage(TPdfDocument* aDoc, const TPdfJpegPicture& aImage, bool DontAddToFXref)
    : TPdfXObject(aDoc, DontAddToFXref) {
  if (aImage.Empty()) throw EPdfInvalidValue(std::string_view("TPdfImage"));
  StartImage(aImage.Width(), aImage.Height());
  const int32_t quality = aDoc ? aDoc->ForceJPEGCompression() : 0;
  if (quality != 0) {
    TPdfJpegPicture picture = aImage;
    picture.SetCompressionQuality(quality);
    const std::vector<uint8_t> bytes = picture.Encode();
    if (bytes.empty()) throw EPdfInvalidValue(std::string_view("TPdfImage"));
    // Compressed anew, CMYK data is stored the way Adobe's writers store it.
    AddJpegData(bytes, aImage.Components(), aImage.Components() == 4);
  } else {
    AddJpegData(aImage.Bytes(), aImage.Components(), aImage.InvertedCMYK());
  }
  FinishImage();
}

std::unique_ptr<TPdfImage> TPdfImage::CreateJpegDirect(TPdfDocument* aDoc, std::span<const uint8_t> aJpegFile,
                                                       bool DontAddToFXref) {
  std::unique_ptr<TPdfImage> image(new TPdfImage(aDoc, DontAddToFXref));
  TJpegHeaderScan scan;
  if (!ScanJpegHeader(aJpegFile, scan)) return image;
  image->StartImage(scan.Width, scan.Height);
  image->AddJpegData(aJpegFile, scan.BitsPerPixel / 8, scan.Adobe);
  image->FinishImage();
  return image;
}

std::unique_ptr<TPdfImage> TPdfImage::CreatePngDirect(TPdfDocument* aDoc, TPngDeflatedRows&& aRows,
                                                      bool DontAddToFXref) {
  std::unique_ptr<TPdfImage> image(new TPdfImage(aDoc, DontAddToFXref));
  image->StartImage(aRows.Width, aRows.Height);
  image->Attributes()->AddItem("ColorSpace", std::string_view("DeviceRGB"));
  // ISO 32000-1, 7.4.4.4: predictor 15 reads each row's own PNG filter.
  auto* parms =
      image->Attributes()->Add("DecodeParms", std::make_unique<TPdfDictionary>(image->Attributes()->ObjectMgr()));
  parms->AddItem("Predictor", 15);
  parms->AddItem("Colors", 3);
  parms->AddItem("BitsPerComponent", 8);
  parms->AddItem("Columns", aRows.Width);
  const size_t inflated = size_t(aRows.Height) * (1 + 3 * size_t(aRows.Width));
  image->SetDeflatedData(std::move(aRows.Data), inflated);
  image->FinishImage();
  return image;
}

std::unique_ptr<TPdfImage> TPdfImage::CreateJpegDirect(TPdfDocument* aDoc, const std::filesystem::path& aJpegFileName,
                                                       bool DontAddToFXref) {
  std::ifstream in(aJpegFileName, std::ios::binary);
  const std::vector<uint8_t> bytes = in ? std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})
                                        : std::vector<uint8_t>();
  return CreateJpegDirect(aDoc, bytes, DontAddToFXref);
}

}  // namespace tarnel
