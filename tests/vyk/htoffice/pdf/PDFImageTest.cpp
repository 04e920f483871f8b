// Images of PDF pages: TPDFImage over hand-made image streams (filters, colour spaces,
// Decode arrays, colour keys, stencil and soft masks, the stored JPEG), the pictures the
// document serves by name, and what Do and BI write into the page's SVG.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFPageRun.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFImage.h"
#include "vyk/htoffice/pdf/PDFObject.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::vector<std::string> Warnings;
void KeepWarning(const String& Text) { Warnings.push_back(platform::StringToUtf8(Text)); }

std::shared_ptr<IHtImageConverter> Converter() {
  auto converter = THtDocumentConverter::ImageConverter();
  EXPECT_TRUE(converter);
  return converter;
}

// An 8 x 8 JPEG of one colour (ARGB).
std::string SolidJpeg(uint32_t Color) {
  THtBitmapData bitmap(8, 8, 32);
  bitmap.Clear(Color);
  THtBytes jpeg;
  EXPECT_TRUE(Converter()->EncodeJPEG(bitmap, jpeg));
  return std::string(jpeg.begin(), jpeg.end());
}

std::unique_ptr<THtBitmapData> DecodePicture(const THtBytes& Bytes) {
  std::unique_ptr<THtBitmapData> bitmap;
  const bool png = Bytes.size() > 4 && Bytes[0] == 0x89 && Bytes[1] == 'P';
  if (png ? !Converter()->DecodePNG(Bytes, bitmap) : !Converter()->DecodeJPEG(Bytes, bitmap)) return nullptr;
  if (bitmap) bitmap->Convertto32(nullptr);
  return bitmap;
}

bool IsPng(const THtBytes& Bytes) { return Bytes.size() > 8 && Bytes[0] == 0x89 && Bytes[1] == 'P'; }

bool Near(uint32_t A, uint32_t B, int Tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>(A >> shift & 0xFF), b = static_cast<int>(B >> shift & 0xFF);
    if (std::abs(a - b) > Tolerance) return false;
  }
  return true;
}

class PDFImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Warnings.clear();
    PdfPageWarningSink = KeepWarning;
  }
  void TearDown() override { PdfPageWarningSink = nullptr; }
};

// --- the picture bytes ---

TEST_F(PDFImageTest, ADeviceRGBJpegLeavesAsStoredAndWithASoftMaskAsAPng) {
  const std::string jpeg = SolidJpeg(0xFFFF0000u);
  TImageDoc doc({{"/Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                  jpeg},
                 {"/Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode "
                  "/SMask 12 0 R",
                  jpeg},
                 {"/Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  std::string(64, '\x80')}});
  const THtBytes stored = doc.Doc->GetImage(u"10.000000");
  EXPECT_EQ(std::string(stored.begin(), stored.end()), jpeg);
  const THtBytes masked = doc.Doc->GetImage(u"11.000000");
  ASSERT_TRUE(IsPng(masked));
  auto bitmap = DecodePicture(masked);
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(Near(bitmap->Pixels(3, 3), 0x80FF0000u, 12)) << std::hex << bitmap->Pixels(3, 3);
}

TEST_F(PDFImageTest, ACmykJpegIsInvertedBeforeItsConversion) {
  // Written as an inverted (Adobe) CMYK JPEG by the fixture script: pure cyan ink,
  // which prints as (0, 173, 239); read without the inversion it would be near red.
  const auto file = ReadPdfFile(DataDir() / "pdf" / "images" / "cyan-cmyk.jpg");
  ASSERT_TRUE(file);
  TImageDoc doc({{"/Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode",
                  std::string(file->begin(), file->end())}});
  TPDFImage image(&doc.Stream(10), nullptr);
  image.Decode();
  ASSERT_TRUE(image.Decoded);
  EXPECT_TRUE(Near(image.GetBitmap().Pixels(4, 4), 0xFF00ADEFu, 16)) << std::hex << image.GetBitmap().Pixels(4, 4);
}

TEST_F(PDFImageTest, ImagesWithoutAColorSpaceAndTheirDecodeArrays) {
  TImageDoc doc({{"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 4", "\x0F"},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]",
                  std::string("\x00\xC0", 2)},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                  "/Filter /JBIG2Decode /Decode [1 0]",
                  "\x40"},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8", "abcdef"}});
  TPDFImage gray4(&doc.Stream(10), nullptr);
  EXPECT_EQ(gray4.Colors, 1);
  EXPECT_NE(dynamic_cast<TPDFDeviceGrayColorSpace*>(gray4.ColorSpace.get()), nullptr);
  gray4.Decode();
  // 4-bit samples scaled to 8 bits.
  EXPECT_EQ(gray4.GetBitmap().PixelBits(), 8);
  EXPECT_EQ(gray4.GetBitmap().Data()[0], 0x00);
  EXPECT_EQ(gray4.GetBitmap().Data()[1], 0xFF);

  TPDFImage inverted(&doc.Stream(11), nullptr);
  inverted.Decode();
  ASSERT_TRUE(inverted.Decoded);
  EXPECT_EQ(inverted.GetBitmap().Data()[0], 0xFF);
  EXPECT_EQ(inverted.GetBitmap().Data()[1], 0x3F);

  TPDFImage jbig2(&doc.Stream(12), nullptr);
  jbig2.Decode();
  EXPECT_EQ(jbig2.Kind, TPDFImageKind::JBIG2);
  EXPECT_FALSE(jbig2.Decoded);
  EXPECT_TRUE(jbig2.Data.empty());

  // Three components without a space: DeviceRGB, the samples' red first.
  TPDFImage rgb(&doc.Stream(13), nullptr);
  EXPECT_EQ(rgb.Colors, 3);
  rgb.Decode();
  EXPECT_EQ(rgb.GetBitmap().Pixels(0, 0) & 0xFFFFFFu, 0x616263u);
}

TEST_F(PDFImageTest, AStencilMaskInOpaqueBlackStaysBlackAndWhiteAndInAnotherColourTakesIt) {
  // 0 bits paint, 1 bits are holes.
  TImageDoc doc({{"/Subtype /Image /Width 2 /Height 1 /ImageMask true /BitsPerComponent 1", "\x40"},
                 {"/Subtype /Image /Width 2 /Height 1 /ImageMask true /BitsPerComponent 1", "\x40"}});
  const THtBytes black = doc.Doc->GetImage(u"10.000000");
  ASSERT_TRUE(IsPng(black));
  auto plain = DecodePicture(black);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Pixels(0, 0), 0xFF000000u);
  EXPECT_EQ(plain->Pixels(1, 0), 0xFFFFFFFFu);
  const THtBytes red = doc.Doc->GetImage(u"11.ff0000");
  auto colored = DecodePicture(red);
  ASSERT_TRUE(colored);
  EXPECT_EQ(colored->Pixels(0, 0), 0xFFFF0000u);
  EXPECT_EQ(colored->Pixels(1, 0) >> 24, 0u);
}

TEST_F(PDFImageTest, MasksColourKeysAndAWiderSoftMask) {
  TImageDoc doc({{"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 11 0 R",
                  std::string("\xFF\x00\x00\x00\x00\xFF", 6)},
                 {"/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  std::string("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8)},
                 {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                  "/Mask [250 255 0 5 0 5]",
                  std::string("\xFF\x00\x00\x00\x00\xFF", 6)},
                 {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [16 32]",
                  "\x20\x80"}});
  auto wide = DecodePicture(doc.Doc->GetImage(u"10.000000"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Width(), 4);
  EXPECT_EQ(wide->Height(), 2);
  EXPECT_EQ(wide->Pixels(0, 0) >> 24, 0xFFu);
  EXPECT_EQ(wide->Pixels(3, 0) >> 24, 0u);
  auto keyed = DecodePicture(doc.Doc->GetImage(u"12.000000"));
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->Pixels(0, 0) >> 24, 0u);
  EXPECT_EQ(keyed->Pixels(1, 0), 0xFF0000FFu);
  auto grayKey = DecodePicture(doc.Doc->GetImage(u"13.000000"));
  ASSERT_TRUE(grayKey);
  EXPECT_EQ(grayKey->Pixels(0, 0) >> 24, 0u);
  EXPECT_EQ(grayKey->Pixels(1, 0), 0xFF808080u);
}

TEST_F(PDFImageTest, OutsizedImagesAndUnknownFiltersGiveNoPicture) {
  TImageDoc doc({{"/Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceGray", "ab"},
                 {"/Subtype /Image /Width 60000 /Height 4 /ColorSpace /DeviceRGB", "abcd"},
                 {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /Filter /Crypt", "abcdef"}},
                "q 10 0 0 10 0 0 cm /A Do /B Do /C Do Q", "/XObject << /A 10 0 R /B 11 0 R /C 12 0 R >>");
  EXPECT_TRUE(doc.Doc->GetImage(u"10.000000").empty());
  EXPECT_TRUE(doc.Doc->GetImage(u"11.000000").empty());
  EXPECT_TRUE(doc.Doc->GetImage(u"12.000000").empty());
  TImageDoc drawn({{"/Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceGray", "ab"},
                   {"/Subtype /Image /Width 60000 /Height 4 /ColorSpace /DeviceRGB", "abcd"}},
                  "", "/XObject << /A 10 0 R /B 11 0 R >>");
  EXPECT_EQ(drawn.Svg("/A Do /B Do"), "");
  ASSERT_EQ(Warnings.size(), 2u);
  EXPECT_EQ(Warnings[0],
            "page 1: the image of object 10 is left out (its size of 100000 x 100000 pixels is out of bounds)");
  EXPECT_EQ(Warnings[1],
            "page 1: the image of object 11 is left out (its 4 bytes of samples cannot fill 60000 x 4 pixels)");
}

// Three components of 11 to 15 bits make pixels wider than the bitmap's 32-bit rows:
// swapping red and blue walked past the end of each row (a fuzz find). Such a picture
// is left out.
TEST_F(PDFImageTest, PixelsOf33To47BitsAreLeftOut) {
  TImageDoc doc({{"/Subtype /Image /Width 4 /Height 2 /BitsPerComponent 15 /ColorSpace /DeviceRGB",
                  std::string(45, '\x7F')},
                 {"/Subtype /Image /Width 4 /Height 2 /BitsPerComponent 11 /ColorSpace /DeviceRGB",
                  std::string(33, '\x7F')}});
  for (const uint32_t n : {10u, 11u}) {
    TPDFImage image(&doc.Stream(n), nullptr);
    image.Decode();
    EXPECT_TRUE(image.GetBitmap().Data().empty()) << n;
  }
}

// The first row of object Number's decoded picture, as 32-bit pixels.
std::vector<uint32_t> FirstRowPixels(TImageDoc& Doc, uint32_t Number) {
  TPDFImage image(&Doc.Stream(Number), nullptr);
  image.Decode();
  EXPECT_TRUE(image.Decoded) << Number;
  THtBitmapData& bitmap = image.GetBitmap();
  bitmap.Convertto32(nullptr);
  std::vector<uint32_t> row;
  for (int32_t x = 0; x < bitmap.Width(); ++x) row.push_back(bitmap.Pixels(x, 0));
  return row;
}

// 16-bit samples are big-endian; their high bytes are the picture. Before, RGB kept the
// low bytes (black here), grey read as 5-5-5 RGB and CMYK (64 bits) was left out.
TEST_F(PDFImageTest, SixteenBitSamplesGiveTheirHighBytes) {
  TImageDoc doc({{"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceRGB",
                  std::string("\x10\x00\x20\x01\x30\xFF\xFF\x00\x80\x00\x00\x7F", 12)},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray",
                  std::string("\x12\x34\xAB\xCD", 4)},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray /Decode [1 0]",
                  std::string("\x12\x34\xAB\xCD", 4)},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceCMYK",
                  std::string("\x00\x11\x00\x22\x00\x33\x00\x44\xFF\xFF\x00\x00\x00\x00\x00\x00", 16)},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray /Mask [4608 4863]",
                  std::string("\x12\x34\xAB\xCD", 4)}});
  const auto pixels = [&](uint32_t Number) { return FirstRowPixels(doc, Number); };
  EXPECT_EQ(pixels(10), (std::vector<uint32_t>{0xFF102030u, 0xFFFF8000u}));
  EXPECT_EQ(pixels(11), (std::vector<uint32_t>{0xFF121212u, 0xFFABABABu}));
  EXPECT_EQ(pixels(12), (std::vector<uint32_t>{0xFFEDEDEDu, 0xFF545454u}));
  // As the same inks of 8 bits: white, and cyan's (0, 173, 239).
  EXPECT_EQ(pixels(13), (std::vector<uint32_t>{CMYKtoARGB(0), CMYKtoARGB(0xFF)}));
  // The colour key names 16-bit values: 0x1200 to 0x12FF hides the first pixel only.
  auto keyed = DecodePicture(doc.Doc->GetImage(u"14.000000"));
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->Pixels(0, 0) >> 24, 0u);
  EXPECT_EQ(keyed->Pixels(1, 0), 0xFFABABABu);
}

// Samples of 2 and 4 bits are scaled to 8 bits, palette indices are not. Before, 2-bit
// grey and 2-bit palette pictures were left out, 4-bit RGB too, and 4-bit grey under a
// soft mask read its raw values (0x0F for white).
TEST_F(PDFImageTest, LowBitSamplesReadAsTheirEightBitForms) {
  TImageDoc doc({{"/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray", "\x1B"},
                 {"/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray /Decode [1 0]",
                  "\x1B"},
                 {"/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 2 "
                  "/ColorSpace [/Indexed /DeviceRGB 3 <ff000000ff000000ffffffff>]",
                  "\x1B"},
                 {"/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceRGB",
                  std::string("\xF0\x80", 2)},
                 {"/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceCMYK",
                  std::string("\xF0\x00", 2)},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceGray /SMask 16 0 R",
                  "\x0F"},
                 {"/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                  "\xFF\x80"}});
  const auto pixels = [&](uint32_t Number) { return FirstRowPixels(doc, Number); };
  EXPECT_EQ(pixels(10), (std::vector<uint32_t>{0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}));
  EXPECT_EQ(pixels(11), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u}));
  EXPECT_EQ(pixels(12), (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
  EXPECT_EQ(pixels(13), (std::vector<uint32_t>{0xFFFF0088u}));
  EXPECT_EQ(pixels(14), (std::vector<uint32_t>{CMYKtoARGB(0xFF)}));
  for (const char16_t* name : {u"10.000000", u"12.000000", u"13.000000"})
    EXPECT_TRUE(DecodePicture(doc.Doc->GetImage(name))) << platform::StringToUtf8(name);
  auto masked = DecodePicture(doc.Doc->GetImage(u"15.000000"));
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->Pixels(0, 0), 0xFF000000u);
  EXPECT_EQ(masked->Pixels(1, 0), 0x80FFFFFFu);
}

// The stored bytes of a JPEG leave unchanged only when they read as a JPEG: others are
// decoded, and left out with a warning when that fails. Before, they left as a picture
// that is no PNG or JPEG (a fuzz find, through the inline abbreviations).
TEST_F(PDFImageTest, StoredJpegBytesThatAreNoJpegAreLeftOut) {
  const std::string jpeg = SolidJpeg(0xFF0000FFu);
  const std::string noFrame("\xFF\xD8\xFF\xE0\x00\x04" "ab\xFF\xD9", 10);
  const struct {
    const char* Name;
    std::string Content;
  } inline_cases[] = {
      {"DCT", "BI /W 2 /H 2 /BPC 8 /CS /RGB /F /DCT ID notajpeg\nEI"},
      {"AHx then DCT", "BI /W 2 /H 2 /BPC 8 /CS /RGB /F [/AHx /DCT] ID 6e6f74616a706567>\nEI"},
      {"A85 then DCT", "BI /W 2 /H 2 /BPC 8 /CS /G /F [/A85 /DCT] ID 9jqo^~>\nEI"},
      {"no frame", "BI /W 2 /H 2 /BPC 8 /CS /RGB /F /DCT ID " + noFrame + "\nEI"},
      {"cut after the header", "BI /W 8 /H 8 /BPC 8 /CS /RGB /F /DCT ID " + jpeg.substr(0, 20) + "\nEI"},
  };
  for (const auto& c : inline_cases) {
    Warnings.clear();
    TImageDoc doc({});
    const std::string svg = doc.Svg(c.Content + " 0 0 10 10 re f");
    EXPECT_EQ(svg.find("<image"), std::string::npos) << c.Name << ": " << svg;
    EXPECT_NE(svg.find("<path"), std::string::npos) << c.Name;
    EXPECT_EQ(Warnings, std::vector<std::string>{"page 1: an inline image is left out (its JPEG data do not decode)"})
        << c.Name;
  }
  Warnings.clear();
  TImageDoc drawn({{"/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                    "/Filter /DCTDecode",
                    "notajpeg"},
                   {"/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                    "/Filter /DCTDecode",
                    jpeg}},
                  "", "/XObject << /A 10 0 R /B 11 0 R >>");
  const std::string svg = drawn.Svg("q 10 0 0 10 0 0 cm /A Do /B Do Q");
  EXPECT_EQ(Warnings,
            std::vector<std::string>{"page 1: the image of object 10 is left out (its JPEG data do not decode)"});
  const THtBytes kept = FirstPicture(svg);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), jpeg);
  EXPECT_TRUE(drawn.Doc->GetImage(u"10.000000").empty());
}

// --- the image element ---

TEST_F(PDFImageTest, TheElementIsPlacedByTheCtmAndRotatedOnesGetATransform) {
  TImageDoc doc({{"/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x80"}}, "",
                "/XObject << /Im1 10 0 R >>");
  const std::string upright = doc.Svg("q 20 0 0 10 5 30 cm /Im1 Do Q");
  EXPECT_NE(upright.find("<image x=\"5\" y=\"60\" width=\"20\" height=\"10\" style=\"width:20px;height:10px\" "
                         "xlink:href=\"data:image/bitmap;base64,"),
            std::string::npos)
      << upright;
  const std::string rotated = doc.Svg("q 0 10 -10 0 50 50 cm /Im1 Do Q");
  EXPECT_NE(rotated.find("<image preserveAspectRatio=\"none\" transform=\""), std::string::npos) << rotated;
  EXPECT_EQ(rotated.find(" x=\""), std::string::npos);
  EXPECT_EQ(rotated.find("width=\""), std::string::npos);
}

TEST_F(PDFImageTest, WithoutEmbeddingTheElementNamesTheObjectAndTheFillColour) {
  TImageDoc doc({{"/Subtype /Image /Width 1 /Height 1 /ImageMask true", std::string(1, '\0')}}, "", "/XObject << /Im1 10 0 R >>");
  doc.Doc->EmbedImages = false;
  doc.Doc->ImageUrlPrefix = u"pic?n=";
  const std::string svg = doc.Svg("1 0 0 rg q 10 0 0 10 0 0 cm /Im1 Do Q");
  EXPECT_NE(svg.find("xlink:href=\"pic?n=10.ff0000\""), std::string::npos) << svg;
  auto picture = DecodePicture(doc.Doc->GetImage(u"10.ff0000"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixels(0, 0), 0xFFFF0000u);
}

TEST_F(PDFImageTest, OneImageDrawnTwiceIsDecodedOnce) {
  TImageDoc doc({{"/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x80"}}, "",
                "/XObject << /Im1 10 0 R >>");
  const std::string first = doc.Svg("q 10 0 0 10 0 0 cm /Im1 Do Q");
  TPDFStreamObject& stream = doc.Stream(10);
  ASSERT_TRUE(stream.FImage);
  const TObject* image = stream.FImage.get();
  // Samples changed behind the image's back do not show: it is not decoded again.
  stream.FData.assign(1, 0);
  stream.FDecoded = true;
  const std::string again = doc.Svg("q 10 0 0 10 0 0 cm /Im1 Do /Im1 Do Q");
  EXPECT_EQ(stream.FImage.get(), image);
  EXPECT_EQ(FirstPicture(again), FirstPicture(first));
  EXPECT_NE(again.find("<image"), again.rfind("<image"));
}


// --- inline images ---

std::string Hex(const std::string& Bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (const unsigned char ch : Bytes) {
    out += kDigits[ch >> 4];
    out += kDigits[ch & 15];
  }
  return out;
}

TEST_F(PDFImageTest, AGreyInlineImageByItsAbbreviationDecodesAsGrey) {
  TImageDoc doc({});
  const std::string svg =
      doc.Svg(std::string("q 20 0 0 20 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\x40\x80\xFF\nEI Q", 58));
  auto picture = DecodePicture(FirstPicture(svg));
  ASSERT_TRUE(picture) << svg;
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(picture->Pixels(0, 0), 0xFF000000u);
  EXPECT_EQ(picture->Pixels(1, 0), 0xFF404040u);
  EXPECT_EQ(picture->Pixels(0, 1), 0xFF808080u);
  EXPECT_EQ(picture->Pixels(1, 1), 0xFFFFFFFFu);
}

TEST_F(PDFImageTest, InlineFiltersByTheirAbbreviationsAndAnUnchangedJpeg) {
  const std::string jpeg = SolidJpeg(0xFF0000FFu);
  TImageDoc doc({});
  auto hex = DecodePicture(FirstPicture(doc.Svg("BI /W 1 /H 1 /BPC 8 /CS /RGB /F /AHx ID ff0000>\nEI")));
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->Pixels(0, 0), 0xFFFF0000u);
  const THtBytes viaHex = FirstPicture(doc.Svg("BI /W 8 /H 8 /BPC 8 /CS /RGB /F [/AHx /DCT] ID " + Hex(jpeg) + ">\nEI"));
  EXPECT_EQ(std::string(viaHex.begin(), viaHex.end()), jpeg);
  const THtBytes raw = FirstPicture(doc.Svg("BI /W 8 /H 8 /BPC 8 /CS /RGB /F /DCT ID " + jpeg + "\nEI"));
  EXPECT_EQ(std::string(raw.begin(), raw.end()), jpeg);
}

TEST_F(PDFImageTest, AnInlineImageThatFailsIsSkippedWithAWarning) {
  TImageDoc doc({});
  const std::string svg = doc.Svg(
      "BI /W 1 /H 1 /BPC 8 /CS [/CalRGB << /Matrix [/a 1 2 3 4 5 6 7 8] >>] ID abc\nEI 0 0 10 10 re f");
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_NE(svg.find("<path"), std::string::npos);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0].rfind("page 1: an inline image is skipped (EInvalidCast: ", 0), 0u) << Warnings[0];
}

TEST_F(PDFImageTest, TheTextModeSkipsInlineImagesUndecoded) {
  TImageDoc doc({});
  doc.Doc->TextMode = true;
  doc.Doc->Images = false;
  // An unbalanced parenthesis in the data would swallow the rest were it read as tokens.
  const std::string content = "BI /W 4 /H 1 /CS /G ID ((\\\nEI 2 0 0 3 0 0 Tm";
  vyk::TPDFOutput output(doc.Doc.get(), doc.Doc->Pages(0));
  TPDFProcessor processor(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()),
                          doc.Doc->Pages(0), nullptr, &output);
  processor.Execute(HtIdentityMatrix());
  EXPECT_EQ(processor.State->TextMatrix->Matrix.a11(), 2.0f);
  EXPECT_EQ(processor.State->TextMatrix->Matrix.a22(), 3.0f);
}

// --- forms ---

TEST_F(PDFImageTest, AFormDrawsUnderItsMatrixAndUnderEveryBlendMode) {
  TImageDoc doc({{"/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 10 0]", "1 0 0 rg 0 0 5 5 re f"}},
                "", "/XObject << /Fm 10 0 R >> /ExtGState << /D << /BM /Darken >> >>");
  const std::string svg = doc.Svg("/Fm Do");
  EXPECT_NE(svg.find("fill=\"#ff0000\" d=\"M10 100h10 v-10 h-10 z"), std::string::npos) << svg;
  const std::string darken = doc.Svg("/D gs /Fm Do");
  EXPECT_NE(darken.find("style=\"mix-blend-mode:darken\" fill=\"#ff0000\""), std::string::npos) << darken;
}

TEST_F(PDFImageTest, AFormThatDrawsItselfDrawsOnceWithAWarning) {
  TImageDoc doc({{"/Subtype /Form /Resources << /XObject << /Me 10 0 R /Other 11 0 R >> >>",
                  "0 0 1 1 re f /Me Do /Other Do"},
                 {"/Subtype /Form /Resources << /XObject << /Back 10 0 R >> >>", "5 5 1 1 re f /Back Do"}},
                "", "/XObject << /Fm 10 0 R >>");
  const std::string svg = doc.Svg("/Fm Do");
  // The form's square and the other form's; neither runs again inside itself.
  EXPECT_EQ(svg, " <path  fill=\"#000000\" d=\"M0 100h1 v-1 h-1 z  M5 95h1 v-1 h-1 z \"/>\r");
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], "page 1: a form or pattern draws itself or nests deeper than 16 levels: it is left out");
}

}  // namespace
}  // namespace tests::pdf
