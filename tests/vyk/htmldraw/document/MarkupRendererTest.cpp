// The image converter service rendering markup through the HTML document, which start-up
// registers as its markup renderer: a fixture page to PNG against its reference picture
// (the converter's own canvas family lays it out), SVG text of pages and of a drawing,
// and an SVG picture to an enhanced metafile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/platform/graphics/EmfReadBack.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<IHtImageConverter> Converter() {
  auto c = THtDocumentConverter::ImageConverter();
  EXPECT_TRUE(c) << "the image converter is registered at start-up";
  return c;
}

String Fixture(const char* Name) {
  return platform::Utf8ToString(::tests::ReadFileText(::tests::DataDir() / "htmldraw" / "documents" / Name));
}

// A 16 x 16 picture: a blue disc-like square on orange.
THtBytes DotPicture(IHtImageConverter& C) {
  THtBitmapData bmp(16, 16, 32);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      bmp.SetPixel(x, y, (x >= 4 && x < 12 && y >= 4 && y < 12) ? 0xFF2040C0u : 0xFFFF9000u);
  THtBytes png;
  EXPECT_TRUE(C.EncodePNG(bmp, png));
  return png;
}

std::unique_ptr<platform::graphics::TSurface> ReadPicture(const THtBytes& Png) {
  ::tests::TempDir dir;
  const fs::path file = dir.Path() / "page.png";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(Png.data()), std::streamsize(Png.size()));
  return platform::graphics::TSurface::ReadPng(file.string());
}

TEST(MarkupRenderer, HtmlPageToPngThroughTheConverter) {
  auto converter = Converter();
  ASSERT_TRUE(converter);
  const THtBytes dot = DotPicture(*converter);
  std::vector<String> asked;
  ::tests::ExpectSceneMatchesReference(
      "converter", ::tests::DataDir() / "htmldraw" / "documents" / "converter.png", [&] {
        THtBytes png;
        EXPECT_TRUE(converter->HTMLtoPNG(nullptr, Fixture("converter.html"), 0, 0, 400, 300,
                                         [&](const String& Url) {
                                           asked.push_back(Url);
                                           return Url == u"dot.png" ? dot : THtBytes();
                                         },
                                         png, true));
        return ReadPicture(png);
      });
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), u"dot.png");
}

TEST(MarkupRenderer, PrintLayoutPictureIsFittedToTheMaximumWidth) {
  auto converter = Converter();
  ASSERT_TRUE(converter);
  THtBytes png;
  ASSERT_TRUE(converter->HTMLtoPNG(nullptr, u"<p style='background:#f00'>x</p>", 397, 0, 0, 0, {}, png, false));
  const auto picture = ReadPicture(png);
  ASSERT_TRUE(picture);
  // The first page of the print layout, an A4 sheet, at 397 px across.
  EXPECT_EQ(picture->Width(), 397);
  EXPECT_EQ(picture->Height(), 562);
}

TEST(MarkupRenderer, SvgTextOfPagesAndOfADrawing) {
  auto converter = Converter();
  ASSERT_TRUE(converter);
  const std::string paged = platform::StringToUtf8(converter->HTMLtoSVG(u"<p>Hello pages</p>", u"", 0, 0, true));
  EXPECT_EQ(CountOf(paged, "<div class=\"part\"><svg"), 1u) << paged;
  EXPECT_TRUE(Has(paged, "Hello")) << paged;
  const std::string drawing = platform::StringToUtf8(converter->HTMLtoSVG(u"<p>Hello drawing</p>", u"", 300, 100, false));
  EXPECT_TRUE(drawing.starts_with("<svg version=\"1.0\"")) << drawing;
  EXPECT_TRUE(Has(drawing, "drawing")) << drawing;
}

TEST(MarkupRenderer, SvgToMetafileTakesTheContentHeight) {
  auto converter = Converter();
  ASSERT_TRUE(converter);
  int32_t w = 120, h = 0;
  const THtBytes emf = converter->SVGtoEMF(
      nullptr, u"<svg width='120' height='80'><rect width='120' height='80' fill='#08f'/></svg>", w, h);
  ASSERT_GE(emf.size(), 8u);
  // EMR_HEADER opens every enhanced metafile.
  EXPECT_EQ(emf[0], 1);
  EXPECT_EQ(emf[1], 0);
  EXPECT_GT(h, 0);
}

// What the markup draws, read back record by record and played by the office readers'
// metafile converter: shapes, box grounds, text and a data-URL picture, and no page
// ground of its own.
TEST(MarkupRenderer, SvgToMetafileRecordsWhatTheMarkupDraws) {
  auto converter = Converter();
  ASSERT_TRUE(converter);
  const THtBytes dot = DotPicture(*converter);
  const std::string dotUrl = "data:image/png;base64," + platform::StringToUtf8(HtBase64Encode(dot));
  struct TCase {
    std::string Markup;
    const char* Brush;
    const char* Text;
  };
  const TCase cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'><rect x='10' y='10' width='50' "
       "height='30' fill='#0088ff'/><text x='10' y='70'>Hi</text><image x='80' y='10' width='16' height='16' "
       "href='" + dotUrl + "'/></svg>",
       "#88ff", "Hi"},
      {"<div style='background:#ff0000;width:50px;height:20px'>Hello<img src='" + dotUrl + "'></div>", "#ff0000",
       "Hello"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Markup.substr(0, 40));
    int32_t w = 120, h = 0;
    const THtBytes emf = converter->SVGtoEMF(nullptr, platform::Utf8ToString(c.Markup), w, h);
    const ::tests::emf::TReadBack r = ::tests::emf::ReadBack(std::vector<uint8_t>(emf.begin(), emf.end()));
    EXPECT_EQ(r.Error, "");
    EXPECT_TRUE(::tests::emf::Has(r.Dump, std::string("U_EMR_CREATEBRUSHINDIRECT ") + c.Brush)) << r.Dump;
    EXPECT_NE(r.Dump.find("U_EMR_EXTTEXTOUTW"), std::string::npos) << r.Dump;
    EXPECT_NE(r.Dump.find("U_EMR_STRETCHDIBITS"), std::string::npos) << r.Dump;
    EXPECT_FALSE(::tests::emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #ffffff")) << r.Dump;
    const std::string played = platform::StringToUtf8(
        THtEMFImage::EmfBytesToSvg(std::span<const uint8_t>(emf.data(), emf.size()), TRect{0, 0, 0, 0}, u"", false));
    EXPECT_TRUE(Has(played, c.Text)) << played;
    EXPECT_TRUE(Has(played, "<image")) << played;
  }
}

}  // namespace
}  // namespace vyk::tests
