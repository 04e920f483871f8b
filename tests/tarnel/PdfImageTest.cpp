// Image XObjects from bitmaps of each depth and from JPEG data, the JPEG header scan,
// and form XObjects made by replaying a metafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfForm.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// The image's dictionary and data as written, without compression.
std::string ImageText(TPdfDocument& Doc, TPdfImage& Image) { return ValueText(Image, &Doc); }

// Cuts out the bytes between the first stream keyword and the last endstream, so binary data that
// happens to contain the closing word is not cut short. The 8 is the length of "\nstream\n". The
// text must hold a stream, since a failed search is not checked.
std::string DataOf(const std::string& Text) {
  const size_t at = Text.find("\nstream\n");
  return Text.substr(at + 8, Text.rfind("\nendstream") - at - 8);
}

// Compression is off so that the tests can compare stream bytes and lengths directly with the
// pixels that went in.
std::unique_ptr<TPdfDocument> PlainDocument() {
  auto doc = std::make_unique<TPdfDocument>();
  doc->SetCompressionMethod(cmNone);
  return doc;
}

// Pixel colours carry red in the low byte, so 0x336699 comes out as 99 66 33. Rows go in top first
// without padding: 2 x 2 pixels of 3 bytes give the length of 12.
TEST(PdfImage, ThirtyTwoBitPixelsGoInAsRgbTriplesWithoutAMask) {
  auto doc = PlainDocument();
  TPdfBitmap bitmap(2, 2, pf32bit);
  bitmap.SetPixel(0, 0, 0x0000FF);  // red
  bitmap.SetPixel(1, 0, 0x00FF00);
  bitmap.SetPixel(0, 1, 0xFF0000);
  bitmap.SetPixel(1, 1, 0x336699);
  // Byte 7 of the second row is 4 * 1 + 3, the spare byte of pixel (1, 1). The expected data below
  // has no 0x80 in it.
  bitmap.ScanLine(1)[7] = 0x80;  // the fourth byte is never written
  // Set to the colour of pixel (0, 0), so a mask would have a pixel to hide; the exact dictionary
  // below shows that none is written at this depth.
  bitmap.SetTransparentColor(0x0000FF);
  TPdfImage image(doc.get(), bitmap, true);
  const std::string text = ImageText(*doc, image);
  EXPECT_EQ(text.substr(0, text.find("\nstream")),
            "<</Length 12/Type/XObject/Subtype/Image/ColorSpace/DeviceRGB/Width 2/Height 2/BitsPerComponent 8>>");
  // The explicit length of 12 is needed because the data contains zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(DataOf(text), std::string("\xFF\0\0\0\xFF\0\0\0\xFF\x99\x66\x33", 12));
  EXPECT_EQ(image.PixelWidth(), 2);
  EXPECT_EQ(image.PixelHeight(), 2);
}

// One bitmap is turned into an image three times as its settings change: no colour set, a colour
// set, then automatic mode. The mask lists a lowest and a highest value for each component, so
// 0x0000FF (pure red) becomes 255 255 for red and 0 0 for green and blue.
TEST(PdfImage, AFixedTransparentColourOfATwentyFourBitBitmapIsAColourKeyMask) {
  auto doc = PlainDocument();
  TPdfBitmap bitmap(1, 1, pf24bit);
  TPdfImage plain(doc.get(), bitmap, true);
  EXPECT_EQ(ImageText(*doc, plain).find("/Mask"), std::string::npos);
  bitmap.SetTransparentColor(0x0000FF);
  TPdfImage keyed(doc.get(), bitmap, true);
  EXPECT_NE(ImageText(*doc, keyed).find("/Mask[255 255 0 0 0 0]"), std::string::npos) << ImageText(*doc, keyed);
  bitmap.SetTransparentMode(tmAuto);
  TPdfImage automatic(doc.get(), bitmap, true);
  EXPECT_EQ(ImageText(*doc, automatic).find("/Mask"), std::string::npos);
}

struct TIndexedCase {
  const char* Name;
  TPdfPixelFormat Format;
  int Colours;  // palette entries set
};

class PdfImageIndexed : public ::testing::TestWithParam<TIndexedCase> {};

TEST_P(PdfImageIndexed, PalettedBitmapsBecomeIndexedWithTwoHundredFiftySixEntries) {
  const TIndexedCase& c = GetParam();
  auto doc = PlainDocument();
  TPdfBitmap bitmap(3, 2, c.Format);
  std::vector<TPdfPaletteEntry> palette(static_cast<size_t>(c.Colours));
  // The fields are in red, green, blue order, which the hex text 123456 checked below depends on.
  // Entries not set here stay zero.
  palette[0] = {0x12, 0x34, 0x56, 0};
  palette[1] = {0xFF, 0x00, 0xAB, 0};
  bitmap.SetPalette(palette);
  // On a paletted bitmap the value given is a palette index, not a colour: it comes back as the
  // byte 1 in the image data.
  bitmap.SetPixel(0, 0, 1);
  bitmap.SetPixel(2, 1, 1);
  TPdfImage image(doc.get(), bitmap, true);
  const std::string text = ImageText(*doc, image);
  const size_t open = text.find("/ColorSpace[/Indexed/DeviceRGB 255 <");
  ASSERT_NE(open, std::string::npos) << text;
  // Starting 12 characters on skips "/ColorSpace[", so the next angle bracket is the one that
  // opens the palette string.
  const size_t start = text.find('<', open + 12);
  const std::string hex = text.substr(start, text.find('>', start) + 1 - start);
  // 256 entries of six hex digits and a space are 256 * 7 = 1792 characters, and the two angle
  // brackets make 1794.
  EXPECT_EQ(hex.size(), 1794u);
  EXPECT_EQ(hex.substr(0, 15), "<123456 FF00AB ");
  // Entries past the bitmap's own are black.
  EXPECT_EQ(hex.substr(hex.size() - 8), "000000 >");
  // One byte a pixel at each of the three depths, so even one-bit pixels are unpacked. Pixel (2,
  // 1) lands at 1 * 3 + 2 = 5, the last of the six bytes.
  EXPECT_EQ(DataOf(text), std::string("\1\0\0\0\0\1", 6));
}

INSTANTIATE_TEST_SUITE_P(Table, PdfImageIndexed,
                         ::testing::Values(TIndexedCase{"OneBit", pf1bit, 2}, TIndexedCase{"FourBit", pf4bit, 16},
                                           TIndexedCase{"EightBit", pf8bit, 256}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PdfImage, AnEightBitBitmapWithAShortPaletteIsRefused) {
  auto doc = PlainDocument();
  TPdfBitmap bitmap(1, 1, pf8bit);
  bitmap.SetPalette(std::vector<TPdfPaletteEntry>(16));
  // A try block rather than EXPECT_THROW, because the message is checked as well as the type. FAIL
  // catches a constructor that returns normally.
  try {
    TPdfImage image(doc.get(), bitmap, true);
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "TPdfImage");
  }
}

// Full-strength components must reach 255 and not stop at a shifted value such as 31 << 3 = 248.
// White and pure red cover the highest and the lowest value of a component.
TEST(PdfImage, FifteenAndSixteenBitPixelsAreWidenedToRgb) {
  auto doc = PlainDocument();
  for (TPdfPixelFormat format : {pf15bit, pf16bit}) {
    TPdfBitmap bitmap(2, 1, format);
    bitmap.SetPixel(0, 0, 0xFFFFFF);
    bitmap.SetPixel(1, 0, 0x0000FF);
    bitmap.SetTransparentColor(0);  // not a 24-bit bitmap: no mask
    TPdfImage image(doc.get(), bitmap, true);
    const std::string text = ImageText(*doc, image);
    EXPECT_EQ(DataOf(text), std::string("\xFF\xFF\xFF\xFF\0\0", 6)) << format;
    EXPECT_EQ(text.find("/Mask"), std::string::npos);
  }
}

// --- JPEG ---

// A Width x Height picture of Components filled with Sample.
std::vector<uint8_t> JpegBytes(int Components, int Width, int Height, const std::vector<uint8_t>& Sample,
                               bool Progressive = false) {
  // The qualified name finds the function declared directly in tarnel::tests, which takes a
  // callback that fills one row, rather than this one in the unnamed namespace.
  return tests::JpegBytes(
      Components, Width, Height,
      [&](int, uint8_t* Row) {
        // Sample must hold exactly Components values: they are copied whole at each pixel's
        // offset, so a longer one would run past the end of the row.
        for (int x = 0; x < Width; ++x) std::copy(Sample.begin(), Sample.end(), Row + x * Components);
      },
      Progressive);
}

// The size and depth fields are compared only when Found is true; cases that expect a failure
// leave them at zero.
struct TScanCase {
  const char* Name;
  std::vector<uint8_t> Data;
  bool Found;
  int32_t Width, Height, BitsPerPixel;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of its bytes.
void PrintTo(const TScanCase& C, std::ostream* Out) { *Out << C.Name; }

// An APP1 segment of 40 bytes between the start and the JFIF segment.
std::vector<uint8_t> WithApp1(std::vector<uint8_t> Data) {
  // The length field counts its own two bytes but not the marker's two, so a length of 40 makes a
  // segment of 42 bytes in all. It goes in at offset 2, right after the start marker.
  std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 40};
  app1.resize(42, 'x');
  Data.insert(Data.begin() + 2, app1.begin(), app1.end());
  return Data;
}

std::vector<TScanCase> ScanCases() {
  const std::vector<uint8_t> rgb = JpegBytes(3, 17, 9, {200, 10, 10});
  std::vector<uint8_t> truncated(rgb.begin(), rgb.begin() + 30);
  std::vector<uint8_t> notJpeg = rgb;
  notJpeg[1] = 0xD9;
  std::vector<uint8_t> filled = rgb;
  filled.insert(filled.begin() + 2, 0xFF);  // a fill byte before the first marker
  // The expected depth is eight bits a component: 8 for grey, 24 for RGB and 32 for CMYK. The last
  // two entries are written by hand: a frame marker with no room for its fields, and a segment
  // that claims 65,535 bytes in an input of 12.
  return {
      {"Grey", JpegBytes(1, 5, 7, {128}), true, 5, 7, 8},
      {"Rgb", rgb, true, 17, 9, 24},
      {"Cmyk", JpegBytes(4, 3, 2, {0, 255, 255, 0}), true, 3, 2, 32},
      {"Progressive", JpegBytes(3, 8, 8, {1, 2, 3}, true), true, 8, 8, 24},
      {"AppSegmentFirst", WithApp1(rgb), true, 17, 9, 24},
      {"FillByte", filled, true, 17, 9, 24},
      {"Truncated", truncated, false, 0, 0, 0},
      {"NotJpeg", notJpeg, false, 0, 0, 0},
      {"Short", {0xFF, 0xD8, 0xFF, 0xC0, 0, 0, 0, 0}, false, 0, 0, 0},
      {"LengthPastTheEnd", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, false, 0, 0, 0},
  };
}

class PdfJpegScan : public ::testing::TestWithParam<TScanCase> {};

TEST_P(PdfJpegScan, FindsTheFrameHeader) {
  const TScanCase& c = GetParam();
  TJpegHeaderScan scan;
  EXPECT_EQ(ScanJpegHeader(c.Data, scan), c.Found);
  if (!c.Found) return;
  EXPECT_EQ(scan.Width, c.Width);
  EXPECT_EQ(scan.Height, c.Height);
  EXPECT_EQ(scan.BitsPerPixel, c.BitsPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfJpegScan, ::testing::ValuesIn(ScanCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TJpegCase {
  const char* Name;
  int Components;
  const char* Attributes;
};

class PdfJpegDirect : public ::testing::TestWithParam<TJpegCase> {};

// The encoded bytes must pass through untouched, so Length is the size of the JPEG file and the
// filter is DCTDecode. Both routes, raw bytes and a loaded picture, must give the same text.
TEST_P(PdfJpegDirect, KeepsTheBytesAndNamesTheirColourSpace) {
  const TJpegCase& c = GetParam();
  auto doc = PlainDocument();
  const std::vector<uint8_t> bytes = JpegBytes(c.Components, 4, 3, std::vector<uint8_t>(size_t(c.Components), 90));
  std::unique_ptr<TPdfImage> image = TPdfImage::CreateJpegDirect(doc.get(), bytes, true);
  const std::string text = ImageText(*doc, *image);
  EXPECT_EQ(text.substr(0, text.find("\nstream")),
            "<</Length " + std::to_string(bytes.size()) + std::string("/Type/XObject/Subtype/Image") + c.Attributes +
                "/Width 4/Height 3/BitsPerComponent 8/Filter/DCTDecode>>");
  EXPECT_EQ(DataOf(text), std::string(bytes.begin(), bytes.end()));

  // A picture made from the same bytes keeps them too.
  TPdfJpegPicture picture;
  ASSERT_TRUE(picture.LoadFromBytes(bytes));
  EXPECT_EQ(picture.Components(), c.Components);
  TPdfImage fromPicture(doc.get(), picture, true);
  EXPECT_EQ(ImageText(*doc, fromPicture), text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PdfJpegDirect,
    ::testing::Values(TJpegCase{"Grey", 1, "/ColorSpace/DeviceGray"}, TJpegCase{"Rgb", 3, "/ColorSpace/DeviceRGB"},
                      // libjpeg marks CMYK data with Adobe's segment: stored inverted.
                      TJpegCase{"Cmyk", 4, "/ColorSpace/DeviceCMYK/Decode[1 0 1 0 1 0 1 0]"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PdfJpeg, DataWithoutAFrameHeaderGivesAnEmptyImage) {
  auto doc = PlainDocument();
  // A valid start marker followed by 0x00 where the next marker's 0xFF belongs, so the scan finds
  // no frame.
  const uint8_t junk[] = {0xFF, 0xD8, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  std::unique_ptr<TPdfImage> image = TPdfImage::CreateJpegDirect(doc.get(), junk, true);
  EXPECT_EQ(image->Attributes()->ItemCount(), 1);  // the length alone
  EXPECT_EQ(DataOf(ImageText(*doc, *image)), "");
  TPdfJpegPicture picture;
  EXPECT_FALSE(picture.LoadFromBytes({junk, junk + sizeof junk}));
  // Unlike the direct route above, which yields an empty image, a picture that failed to load is
  // refused with an exception.
  EXPECT_THROW(TPdfImage(doc.get(), picture, true), EPdfInvalidValue);
}

TEST(PdfJpeg, ForcedCompressionEncodesThePictureAnewAtThatQuality) {
  auto doc = PlainDocument();
  const std::vector<uint8_t> bytes = JpegBytes(3, 64, 64, {30, 160, 220});
  TPdfJpegPicture picture;
  ASSERT_TRUE(picture.LoadFromBytes(bytes));
  // This has to be set before the image is made, as the constructor is what chooses between
  // keeping the bytes and encoding anew.
  doc->SetForceJPEGCompression(10);
  TPdfImage image(doc.get(), picture, true);
  const std::string data = DataOf(ImageText(*doc, image));
  EXPECT_NE(data, std::string(bytes.begin(), bytes.end()));
  EXPECT_LT(data.size(), bytes.size());
  TPdfJpegPicture again;
  // Loading the result again shows that the smaller data is still a complete JPEG with the same
  // width and component count.
  ASSERT_TRUE(again.LoadFromBytes({data.begin(), data.end()}));
  EXPECT_EQ(again.Width(), 64);
  EXPECT_EQ(again.Components(), 3);
}

// --- forms ---

// A replay that draws a rectangle with the box it was given and, when asked, fails.
struct TTestReplay {
  // Replay is a static function without an object, so its call count and failure switch are static
  // too; the fixture resets them before each test.
  static inline int Calls = 0;
  static inline bool Fail = false;
  static void Replay(TPdfCanvas& Canvas, std::span<const uint8_t>, const TPdfMetaFileReplayArgs& Args) {
    ++Calls;
    EXPECT_EQ(Args.TextClipping, tcAlwaysClip);
    EXPECT_EQ(Args.ScaleY, 0);
    EXPECT_EQ(Canvas.Factor(), 1);
    Canvas.Rectangle(0, 0, 10, 10);
    Canvas.Fill();
    // Thrown after the drawing, so the failure comes while the canvas is still switched to the
    // form and already has content.
    if (Fail) throw EPdfInvalidValue(std::string_view("replay failed"));
  }
};

// An enhanced-metafile header of a 200 x 100 pixel frame at 96 pixels an inch.
std::vector<uint8_t> MetaFileHeader() {
  std::vector<uint8_t> emf(88, 0);
  auto put = [&](size_t At, int32_t V) {
    // Stores each field least significant byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) emf[At + i] = static_cast<uint8_t>(V >> (8 * i));
  };
  put(0, 1);
  put(4, 88);
  put(24, 0);
  put(28, 0);
  put(32, 5291);  // 200 pixels in hundredths of a millimetre, inclusive
  put(36, 2645);
  put(40, 0x464D4520);
  put(72, 960);
  // 960 pixels across 254 millimetres, which is ten inches, give 96 pixels an inch. The frame's
  // 52.91 mm are then 52.91 / 25.4 * 96 = 199.97 pixels, which the form's box shows as 200.
  put(76, 960);
  put(80, 254);
  put(84, 254);
  return emf;
}

class PdfForm : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfMetaFileReplay = &TTestReplay::Replay;
    TTestReplay::Calls = 0;
    TTestReplay::Fail = false;
  }
  // The replay hook is global, so the real one must be put back or later tests in the same process
  // would draw with the stub.
  void TearDown() override { PdfMetaFileReplay = &PdfEmfReplay; }
};

TEST_F(PdfForm, TheMetafileIsDrawnIntoTheFormAndTheCanvasGoesBackToItsPage) {
  auto doc = PlainDocument();
  TPdfPage* page = doc->AddPage();
  auto form = std::make_unique<TPdfForm>(doc.get(), MetaFileHeader());
  EXPECT_EQ(TTestReplay::Calls, 1);
  EXPECT_EQ(doc->Canvas()->CurrentPage(), page);
  // The page's factor of 72 / 96 is back; during the replay it was 1.
  EXPECT_FLOAT_EQ(doc->Canvas()->Factor(), 0.75f);
  const std::string text = ValueText(*form, doc.get());
  EXPECT_NE(text.find("/Type/XObject/Subtype/Form/BBox[0 0 200 100]/Matrix [1 0 0 1 0 0]/Resources "), std::string::npos)
      << text;
  // The rectangle keeps its 10 x 10 size because the form is drawn at factor 1; the page's factor
  // would have made it 7.5.
  EXPECT_EQ(DataOf(text), "0 0 10 10 re\nf\n");
  // Nothing went onto the page.
  EXPECT_EQ(doc->Canvas()->Contents()->Writer().ToPDFString(), "");
}

// The constructor throws, so no form object is left to restore anything later: the canvas must be
// back on its page by the time the exception arrives here.
TEST_F(PdfForm, AFailedReplayStillGivesTheCanvasBack) {
  auto doc = PlainDocument();
  TPdfPage* page = doc->AddPage();
  TTestReplay::Fail = true;
  EXPECT_THROW(TPdfForm(doc.get(), MetaFileHeader()), EPdfInvalidValue);
  EXPECT_EQ(doc->Canvas()->CurrentPage(), page);
  // Without a page the canvas is left drawing on nothing.
  TPdfDocument empty;
  EXPECT_THROW(TPdfForm(&empty, MetaFileHeader()), EPdfInvalidValue);
  EXPECT_EQ(empty.Canvas()->Contents(), nullptr);
  EXPECT_THROW(TPdfForm(doc.get(), std::vector<uint8_t>(10)), EPdfInvalidValue);
}

TEST_F(PdfForm, PagesDrawingAFormTakeItsFontsAndPictures) {
  auto doc = PlainDocument();
  TPdfPage* page = doc->AddPage();
  auto form = std::make_unique<TPdfForm>(doc.get(), MetaFileHeader());
  auto* font = doc->Xref()->Add(std::make_unique<TPdfDictionary>(doc->Xref()));
  form->FontList()->AddItem("F3", font);
  // Kept because the form is moved into the document on the next line, leaving the unique_ptr
  // empty.
  TPdfForm* added = form.get();
  doc->AddXObject("Form1", std::move(form));
  // Drawing by name is what enters the form and its fonts into the page's resources, so the font
  // has to be in the form's list before this call.
  doc->Canvas()->DrawXObject(0, 0, 1, 1, "Form1");
  EXPECT_EQ(page->ResourceDictionary("Font")->ValueByName("F3"), font);
  EXPECT_EQ(page->ResourceDictionary("XObject")->ValueByName("Form1"), added);
}

}  // namespace
}  // namespace tarnel::tests
