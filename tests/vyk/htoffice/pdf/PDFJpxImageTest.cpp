// JPEG 2000 (JPXDecode) pictures through the registered "JPX" decoder: the fixtures of
// scripts/generate/pdf_jpx_fixtures.sh, lossless, inside image dictionaries with and
// without a colour space, with their own alpha and with a size that does not match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFPageRun.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFImage.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// A missing fixture records a non-fatal failure under its name and gives an empty string, so the
// result is never dereferenced and the test goes on to fail at its own checks.
std::string Fixture(const std::string& Name) {
  const auto file = ReadPdfFile(DataDir() / "pdf" / "jpx" / Name);
  EXPECT_TRUE(file) << Name;
  return file ? std::string(file->begin(), file->end()) : std::string();
}

// The size test comes first so that both byte reads stay in range. Only the first two signature
// bytes are compared, enough to tell PNG from the JPEG that DecodePicture assumes otherwise.
bool IsPng(const THtBytes& Bytes) { return Bytes.size() > 8 && Bytes[0] == 0x89 && Bytes[1] == 'P'; }

// Picks the decoder from the bytes themselves and returns null when there is no converter or the
// decoder refuses, so callers assert the pointer before they read pixels.
std::unique_ptr<THtBitmapData> DecodePicture(const THtBytes& Bytes) {
  const auto converter = THtDocumentConverter::ImageConverter();
  std::unique_ptr<THtBitmapData> bitmap;
  if (!converter || (IsPng(Bytes) ? !converter->DecodePNG(Bytes, bitmap) : !converter->DecodeJPEG(Bytes, bitmap)))
    return nullptr;
  // Brought to 32 bits so that callers can compare alpha, red, green and blue in one value,
  // whatever depth the decoder gave.
  if (bitmap) bitmap->Convertto32(nullptr);
  return bitmap;
}

// Compares the four bytes one by one, so a small difference in one channel cannot pass for a large
// one in the whole number: 0x010000 and 0x00FFFF are one apart as integers but fail here with a
// tolerance of 2. The casts to int keep the subtraction from wrapping below zero.
bool Near(uint32_t A, uint32_t B, int Tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>(A >> shift & 0xFF) - static_cast<int>(B >> shift & 0xFF)) > Tolerance) return false;
  return true;
}

TEST(PDFJpxImage, TheJpxDecoderIsRegistered) {
  EXPECT_NE(THtDocumentConverter::GetDecoder(u"JPX"), nullptr);
}

TEST(PDFJpxImage, AJp2PictureInDeviceRGBDecodes) {
  // The streams are numbered from 10 in list order, so the first is Stream(10) here and
  // "10.000000" when asked for by name.
  TImageDoc doc({{"/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode",
                  Fixture("rgb.jp2")}});
  TPDFImage image(&doc.Stream(10), nullptr);
  image.Decode();
  ASSERT_TRUE(image.Decoded);
  // 24 bits a pixel: the colour only.
  EXPECT_EQ(image.GetBitmap().Pixels(0, 0) & 0xFFFFFF, 0xFF0000u);
  // The last pixel of the 4 by 2 picture: a wrong row length or swapped red and blue would show
  // here.
  EXPECT_EQ(image.GetBitmap().Pixels(3, 1) & 0xFFFFFF, 0x0000FFu);
  // Without an alpha channel the picture leaves as a JPEG.
  auto picture = DecodePicture(doc.Doc->GetImage(u"10.000000"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 4);
  // JPEG is lossy, so each channel may be off by up to 40: a red of 0xD8 (216, 39 below 255) still
  // passes.
  EXPECT_TRUE(Near(picture->Pixels(0, 0), 0xFFFF0000u, 40)) << std::hex << picture->Pixels(0, 0);
}

TEST(PDFJpxImage, WithoutAColorSpaceThePicturesOwnStands) {
  // BitsPerComponent is ignored for JPXDecode: the samples are 8-bit whatever it says.
  TImageDoc doc({{"/Subtype /Image /Width 4 /Height 2 /BitsPerComponent 1 /Filter /JPXDecode", Fixture("grey.j2k")},
                 {"/Subtype /Image /Width 4 /Height 2 /Filter /JPXDecode", Fixture("rgb.jp2")}});
  TPDFImage grey(&doc.Stream(10), nullptr);
  grey.Decode();
  ASSERT_TRUE(grey.Decoded);
  // The dictionary names no colour space, so the count of components can only come from the
  // picture.
  EXPECT_EQ(grey.Colors, 1);
  EXPECT_NE(dynamic_cast<TPDFDeviceGrayColorSpace*>(grey.ColorSpace.get()), nullptr);
  EXPECT_EQ(grey.GetBitmap().PixelBits(), 8);
  // At 8 bits a pixel the value is the grey sample itself, so nothing is masked off as it is for
  // the RGB pictures.
  EXPECT_EQ(grey.GetBitmap().Pixels(1, 0), 0x55u);
  EXPECT_EQ(grey.GetBitmap().Pixels(3, 1), 0xFFu);
  TPDFImage rgb(&doc.Stream(11), nullptr);
  rgb.Decode();
  ASSERT_TRUE(rgb.Decoded);
  EXPECT_EQ(rgb.Colors, 3);
  EXPECT_EQ(rgb.GetBitmap().Pixels(3, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST(PDFJpxImage, SMaskInDataMakesThePicturesAlphaItsSoftMask) {
  // One picture stands behind all three dictionaries, so any difference in the results comes from
  // SMaskInData or ColorSpace.
  const std::string rgba = Fixture("rgba.jp2");
  TImageDoc doc({{"/Subtype /Image /Width 2 /Height 1 /SMaskInData 1 /Filter /JPXDecode", rgba},
                 {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /SMaskInData 2 /Filter /JPXDecode", rgba},
                 {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /Filter /JPXDecode", rgba}});
  for (const char16_t* name : {u"10.000000", u"11.000000"}) {
    const THtBytes masked = doc.Doc->GetImage(name);
    // Alpha needs PNG, as JPEG cannot carry it. Being lossless, PNG also allows the exact
    // comparisons below.
    ASSERT_TRUE(IsPng(masked));
    auto picture = DecodePicture(masked);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixels(0, 0), 0xFF00FF00u);
    // Alpha 0x80 beside a full blue of 0xFF: the colour is not multiplied by the alpha, which
    // would give 0x80000080.
    EXPECT_EQ(picture->Pixels(1, 0), 0x800000FFu) << std::hex << picture->Pixels(1, 0);
  }
  // SMaskInData 0 (the default): the alpha channel is dropped, the picture is opaque.
  TPDFImage opaque(&doc.Stream(12), nullptr);
  opaque.Decode();
  ASSERT_TRUE(opaque.Decoded);
  // False means no mask was applied, so the bitmap stays at 24 bits and GetImage hands out a
  // picture that is not a PNG.
  EXPECT_FALSE(opaque.ApplyMasks(nullptr));
  EXPECT_EQ(opaque.GetBitmap().PixelBits(), 24);
  EXPECT_EQ(opaque.GetBitmap().Pixels(1, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_FALSE(IsPng(doc.Doc->GetImage(u"12.000000")));
}

TEST(PDFJpxImage, PaletteAndSyccPicturesGiveTheirRgbColours) {
  // Without a ColorSpace: the palette's three columns, sYCC and e-sYCC all make RGB
  // pictures.
  TImageDoc doc({{"/Subtype /Image /Width 4 /Height 2 /Filter /JPXDecode", Fixture("palette.jp2")},
                 {"/Subtype /Image /Width 4 /Height 2 /Filter /JPXDecode", Fixture("sycc.jp2")},
                 {"/Subtype /Image /Width 4 /Height 2 /Filter /JPXDecode", Fixture("esycc.jp2")}});
  TPDFImage palette(&doc.Stream(10), nullptr);
  palette.Decode();
  ASSERT_TRUE(palette.Decoded);
  EXPECT_EQ(palette.Colors, 3);
  // The top row runs through these colours from left to right and the bottom row runs backwards:
  // at x = 0 row 1 holds colours[3], white.
  const uint32_t colours[] = {0xFF0000u, 0x008000u, 0x0000FFu, 0xFFFFFFu};
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(palette.GetBitmap().Pixels(x, 0) & 0xFFFFFF, colours[x]) << x;
    EXPECT_EQ(palette.GetBitmap().Pixels(x, 1) & 0xFFFFFF, colours[3 - x]) << x;
  }
  for (const uint32_t n : {11u, 12u}) {
    TPDFImage sycc(&doc.Stream(n), nullptr);
    sycc.Decode();
    ASSERT_TRUE(sycc.Decoded) << n;
    EXPECT_EQ(sycc.Colors, 3) << n;
    // Listed row by row, four to a row: entry 6, 0xC86432, is pixel (2, 1). Both files must give
    // the same eight colours, within 2 a channel for the rounding of the colour conversion.
    const uint32_t made[] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u, 0xFFFFFFu, 0x000000u, 0xC86432u, 0x808080u};
    for (int32_t i = 0; i < 8; ++i)
      EXPECT_TRUE(Near(sycc.GetBitmap().Pixels(i % 4, i / 4) & 0xFFFFFF, made[i], 2))
          << n << ", pixel " << i << ": " << std::hex << sycc.GetBitmap().Pixels(i % 4, i / 4);
  }
}

// Three mismatches: a 4 by 2 picture declared 8 by 8, three components declared as four-component
// CMYK, and a file cut after 120 bytes.
TEST(PDFJpxImage, APictureThatDoesNotFitItsDictionaryIsLeftOut) {
  TImageDoc doc({{"/Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /Filter /JPXDecode", Fixture("rgb.jp2")},
                 {"/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceCMYK /Filter /JPXDecode", Fixture("rgb.jp2")},
                 {"/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /Filter /JPXDecode",
                  Fixture("rgb.jp2").substr(0, 120)}});
  for (uint32_t number : {10u, 11u, 12u}) {
    TPDFImage image(&doc.Stream(number), nullptr);
    image.Decode();
    EXPECT_FALSE(image.Decoded) << number;
    // A refused picture must leave no partial samples behind either.
    EXPECT_TRUE(image.Data.empty()) << number;
  }
}

// Takes whole files through loading, page HTML and the embedded picture, where the tests above
// call the image class directly.
TEST(PDFJpxImage, TheFixturePagesShowTheirPictures) {
  const std::pair<const char*, int32_t> files[] = {{"rgb-jpx.pdf", 4},     {"grey-jpx.pdf", 4},
                                                   {"rgba-jpx.pdf", 2},    {"palette-jpx.pdf", 4},
                                                   {"sycc-jpx.pdf", 4},    {"esycc-jpx.pdf", 4}};
  for (const auto& [name, width] : files) {
    SCOPED_TRACE(name);
    TPDFDocument doc;
    const std::string file = Fixture(name);
    doc.LoadFromBytes(THtBytes(file.begin(), file.end()));
    ASSERT_EQ(doc.PageCount(), 1);
    const std::string html = platform::StringToUtf8(doc.Pages(0)->GetHTML());
    const std::string mark = "data:image/bitmap;base64,";
    const size_t at = html.find(mark);
    ASSERT_NE(at, std::string::npos);
    // The base64 text runs from the end of the mark to the closing quote of the attribute. The
    // mark does not tell the format, so DecodePicture finds it from the decoded bytes.
    const size_t start = at + mark.size();
    auto picture = DecodePicture(HtBase64Decode(platform::Utf8ToString(html.substr(start, html.find('"', start) - start))));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), width);
  }
}

}  // namespace
}  // namespace tests::pdf
