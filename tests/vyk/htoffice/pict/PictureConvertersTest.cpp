/*
 * Checks the registered TIFF and PICT converters against independent readings of the same input.
 * The fixture writes a three-page TIFF with libtiff, and the tests compare the pictures in the
 * converter's HTML with libtiff's own reading of those pages, pixel by pixel or at one chosen
 * point. PICT files and streams are compared with the text of a direct PictToHTML call. The
 * converters are looked up in static registries that outlive a test, so each test registers what
 * it needs first and the fixture restores the image converter afterwards.
 */
#include "vyk/htoffice/pict/PictureConverters.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "tests/vyk/htoffice/pict/PictFixtures.h"
#include "tests/vyk/htoffice/pict/PictTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pict/PictImage.h"

namespace tests::pict {
namespace {

using platform::String;

// Converter and Dir are built before SetUp and destroyed after TearDown, so a test body has both
// an image converter and a folder to write in.
class TPictureConverters : public ::testing::Test {
 protected:
  // The registry's own tests empty it: the start-up's registrations again.
  void SetUp() override { vyk::RegisterOfficeConverters(); }
  // A test that takes the image converter away gives the start-up's back to the tests after it.
  void TearDown() override {
    if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  }

  // Three pages: 20 x 10 RGB stripes, 7 x 5 grey ramp, 3 x 4 RGB with LZW.
  std::filesystem::path WriteTiff() {
    // The name is fixed within Dir, so a test can open the file again by path without keeping the
    // returned value.
    const std::filesystem::path file = Dir / "pages.tif";
    TIFF* t = TIFFOpen(file.c_str(), "w");
    EXPECT_TRUE(t);
    // Writes one page. The layout tags must be set before the first scanline, because libtiff
    // sizes and encodes the strips from them. Three samples make an RGB page, one makes a grey
    // page where 0 is black.
    const auto page = [&](uint32_t W, uint32_t H, uint16_t Samples, uint16_t Compression, auto Pixel) {
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, W);
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, H);
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, Samples);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, Samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
      TIFFSetField(t, TIFFTAG_COMPRESSION, Compression);
      // As many rows per strip as the page is high, so each page is a single strip.
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, H);
      TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      // One byte per sample, with a pixel's samples side by side: a row of the first page takes 20
      // * 3 = 60 bytes, and pixel 7 starts at byte 21.
      std::vector<uint8_t> row(W * Samples);
      for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x)
          for (uint16_t s = 0; s < Samples; ++s) row[x * Samples + s] = Pixel(x, y, s);
        TIFFWriteScanline(t, row.data(), y, 0);
      }
      // Ends the page and starts an empty directory, which is why the lambda sets every tag again
      // for the next page.
      TIFFWriteDirectory(t);
    };
    // The factors keep samples within a byte: red reaches 19 * 12 = 228 and green 9 * 25 = 225.
    page(20, 10, 3, COMPRESSION_NONE, [](uint32_t x, uint32_t y, uint16_t s) {
      return static_cast<uint8_t>(s == 0 ? x * 12 : s == 1 ? y * 25 : 200);
    });
    // The highest grey is 6 * 30 + 4 = 184.
    page(7, 5, 1, COMPRESSION_NONE, [](uint32_t x, uint32_t y, uint16_t) { return static_cast<uint8_t>(x * 30 + y); });
    page(3, 4, 3, COMPRESSION_LZW, [](uint32_t x, uint32_t y, uint16_t s) {
      return static_cast<uint8_t>((x + 1) * (y + 2) * (s + 3));
    });
    // Closing completes the file before a test opens it by name.
    TIFFClose(t);
    return file;
  }

  // libtiff's reading of a page as opaque ARGB, top row first.
  static std::vector<uint32_t> LibTiffPage(const std::filesystem::path& File, uint16_t Page, uint32_t& W, uint32_t& H) {
    TIFF* t = TIFFOpen(File.c_str(), "r");
    TIFFSetDirectory(t, Page);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &W);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &H);
    std::vector<uint32_t> abgr(W * H);
    // The top-left orientation matters: the plain TIFFReadRGBAImage puts the bottom row first, and
    // the index y * w + x used by the tests would then hit the wrong row.
    EXPECT_TRUE(TIFFReadRGBAImageOriented(t, W, H, abgr.data(), ORIENTATION_TOPLEFT, 0));
    TIFFClose(t);
    std::vector<uint32_t> argb;
    // libtiff packs red in the lowest byte, GetPixel's value has it above green and blue. Pixel
    // (7, 3) of the first page has red 84, green 75 and blue 200, so 0xFFC84B54 becomes
    // 0xFF544BC8.
    for (uint32_t p : abgr)
      argb.push_back(TIFFGetA(p) << 24 | TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p));
    return argb;
  }

  String Name(const std::filesystem::path& P) { return platform::Utf8ToString(P.string()); }

  // Its destructor runs after TearDown, so the converter saved at construction has the last word
  // on what stays registered.
  TConverterScope Converter;
  TempDir Dir;
};

const std::string kTiffStyles =
    "<style>body {text-align: center;} .tiffimage {max-width: 95%; max-height: 95%; display: inline-block} </style>";

TEST_F(TPictureConverters, EveryTiffPageIsOnePngEqualToLibTiffsReading) {
  const std::filesystem::path file = WriteTiff();
  const auto converter = vyk::THtDocumentConverter::GetConverter(u"TIF");
  ASSERT_TRUE(converter);
  EXPECT_EQ(converter->DocumentClass(), &vyk::THtTiffImage::ClassInfo);
  const std::string html = platform::StringToUtf8(converter->FiletoHTML(Name(file), nullptr));
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  ASSERT_EQ(html.rfind(kTiffStyles, 0), 0u) << html.substr(0, 200);
  EXPECT_EQ(metafile::Count(html, "<img alt=\"\" class=\"tiffimage\" src=\"data:image/png;base64,"), 3u);
  EXPECT_EQ(metafile::Count(html, "\"/>\r\n"), 3u);
  size_t at = 0;
  for (uint16_t page = 0; page < 3; ++page) {
    // Adding 7 steps over "base64,", which also makes the next round's search find the following
    // picture.
    at = html.find("base64,", at) + 7;
    const std::string base64 = html.substr(at, html.find('"', at) - at);
    const auto png = vyk::DecodeBitmapData(vyk::HtBase64Decode(platform::Utf8ToString(base64)));
    ASSERT_TRUE(png) << page;
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> expected = LibTiffPage(file, page, w, h);
    // The sizes are asserted first, since the loop below uses libtiff's w and h to address both
    // pictures.
    ASSERT_EQ(png->Width(), static_cast<int32_t>(w));
    ASSERT_EQ(png->Height(), static_cast<int32_t>(h));
    // Alpha is forced to opaque on the PNG side, so only the colours are compared.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        ASSERT_EQ(png->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)) | 0xFF000000u, expected[y * w + x])
            << page << ": " << x << "," << y;
  }
  // Both type names read the same way.
  EXPECT_EQ(platform::StringToUtf8(vyk::THtDocumentConverter::GetConverter(u"tiff")->FiletoHTML(Name(file), nullptr)),
            html);
}

// With embedding off, a source is the prefix plus the page's index from zero, and GetImage takes
// that index as text.
TEST_F(TPictureConverters, LinkedTiffPagesComeByName) {
  const std::filesystem::path file = WriteTiff();
  vyk::THtTiffImage doc;
  doc.EmbedImages = false;
  doc.ImageUrlPrefix = u"img/";
  doc.LoadFromFile(Name(file));
  EXPECT_EQ(platform::StringToUtf8(doc.GetHTML()),
            "<img alt=\"\" class=\"tiffimage\" src=\"img/0\"/>\r\n<img alt=\"\" class=\"tiffimage\" src=\"img/1\"/>\r\n"
            "<img alt=\"\" class=\"tiffimage\" src=\"img/2\"/>\r\n");
  const auto second = vyk::DecodeBitmapData(doc.GetImage(u"1"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Width(), 7);
  // Index 3 is one past the last page, "1x" has a valid start but a stray letter, and the last
  // number exceeds 32 bits. Each gives empty data, not an exception.
  for (const char16_t* none : {u"-1", u"x", u"3", u"", u"1x", u"99999999999"})
    EXPECT_TRUE(doc.GetImage(none).empty()) << platform::StringToUtf8(none);
}

TEST_F(TPictureConverters, TiffWithoutPicturesGivesOnlyTheStyles) {
  const std::filesystem::path file = WriteTiff();
  // Text mode: no pictures and no text.
  platform::TFileStream stream(file, platform::FileMode::OpenRead);
  EXPECT_EQ(vyk::THtDocumentConverter::GetConverter(u"TIFF")->StreamtoText(stream, nullptr, nullptr), u"");
  // Not a TIFF file.
  WriteFileText(Dir / "not.tif", "II*\x00garbage");
  // Unreadable data is not an error here: the result is the style block with no img element.
  EXPECT_EQ(platform::StringToUtf8(vyk::THtDocumentConverter::GetConverter(u"TIFF")->FiletoHTML(Name(Dir / "not.tif"), nullptr)),
            kTiffStyles);
  // No image converter: a load outside text mode is refused.
  vyk::THtDocumentConverter::UnRegisterImageConverter();
  // This check stands last because the image converter stays away until TearDown. The file is the
  // valid one, so its content cannot cause the refusal.
  EXPECT_THROW(vyk::THtDocumentConverter::GetConverter(u"TIFF")->FiletoHTML(Name(file), nullptr),
               vyk::EHtOfficeException);
}

// A QuickTime image holding a TIFF file is drawn as the PNG of its first page.
TEST_F(TPictureConverters, QuickTimeTiffImagesAreTheirFirstPage) {
  const std::string tiff = ReadFileText(WriteTiff());
  TQuickTime q;
  // The source rectangle's last two entries repeat the height and width, so the whole image is
  // drawn.
  q.Codec = "tiff", q.Width = 20, q.Height = 10, q.Src[2] = 10, q.Src[3] = 20, q.A = 0x10000;
  q.Data.assign(tiff.begin(), tiff.end());
  TPictBuilder b(0, 0, 50, 50);
  b.QuickTime(q).End();
  const std::string svg = platform::StringToUtf8(vyk::TPictImage::PictToHTML(b.Bytes, {}, u"", false));
  EXPECT_NE(svg.find("<image x=\"10\" y=\"5\" width=\"20\" height=\"10\" preserveAspectRatio=\"none\" "
                     "xlink:href=\"data:image/png;base64,"),
            std::string::npos)
      << svg.substr(0, 300);
  const auto image = metafile::Picture(svg);
  ASSERT_TRUE(image);
  uint32_t w = 0, h = 0;
  const std::vector<uint32_t> expected = LibTiffPage(Dir / "pages.tif", 0, w, h);
  // Row 3 of a 20-pixel-wide page makes this index 3 * 20 + 7 = 67. Column 7 also tells the pages
  // apart, as the other two are only 7 and 3 pixels wide.
  EXPECT_EQ(image->GetPixel(7, 3) | 0xFF000000u, expected[3 * w + 7]);
  // Text only: read, not drawn.
  EXPECT_EQ(metafile::Count(platform::StringToUtf8(vyk::TPictImage::PictToHTML(b.Bytes, {}, u"", true)), "<image"),
            0u);
}

TEST_F(TPictureConverters, PictAndPctFilesReadAlike) {
  const std::vector<uint8_t> picture = ShapesFixture();
  const std::string expected = platform::StringToUtf8(vyk::TPictImage::PictToHTML(picture, {}, u"", false));
  // A Macintosh file: 512 bytes of application header first.
  std::string file(512, '\0');
  // a.pct has the picture after the header and b.pict starts with it directly. Both must give the
  // same HTML whichever type name chose the converter.
  file.append(picture.begin(), picture.end());
  WriteFileText(Dir / "a.pct", file);
  WriteFileText(Dir / "b.pict", std::string(picture.begin(), picture.end()));
  // The lookup must also accept a leading dot and lower case.
  for (const char16_t* type : {u"PCT", u"PICT", u".pict"}) {
    const auto converter = vyk::THtDocumentConverter::GetConverter(type);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->DocumentClass(), &vyk::TPictImage::ClassInfo);
    EXPECT_EQ(platform::StringToUtf8(converter->FiletoHTML(Name(Dir / "a.pct"), nullptr)), expected);
    EXPECT_EQ(platform::StringToUtf8(converter->FiletoHTML(Name(Dir / "b.pict"), nullptr)), expected);
  }
  // The registry chooses by the extension; a stream is read from its position.
  EXPECT_EQ(platform::StringToUtf8(vyk::THtDocumentConverter::FiletoHTML(Name(Dir / "a.pct"))), expected);
  platform::TMemoryStream stream(std::vector<uint8_t>(file.begin(), file.end()));
  // The stream holds the same bytes as a.pct, so the position is moved past the 512-byte header to
  // where the picture starts.
  stream.Seek(512, platform::SeekOrigin::Beginning);
  EXPECT_EQ(platform::StringToUtf8(vyk::THtDocumentConverter::GetConverter(u"PICT")->StreamtoHTML(stream, nullptr)),
            expected);
  // Text mode keeps the picture's text: the inner text of the svg, the line breaks
  // between its elements included.
  stream.Seek(512, platform::SeekOrigin::Beginning);
  EXPECT_EQ(vyk::THtDocumentConverter::GetConverter(u"PICT")->StreamtoText(stream, nullptr, nullptr), u"\r\n\r\nPICT");
}

}  // namespace
}  // namespace tests::pict
