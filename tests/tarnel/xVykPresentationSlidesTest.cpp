// Slides on their way to a PDF, looked at in the page's pixels: the fixture deck
// tests/data/office/pptx/fills.pptx (scripts/generate/pptx_fixtures.py) gives a page a
// slide with its theme colour, tiled band, gradient, chart-only and hidden slides and a
// coloured bullet where they belong; a deck whose only slide holds a chart is a page, not
// a refusal; a .ppt slide that follows its master's background shows the master's, a
// .ppt bullet keeps its colour, an empty .ppt paragraph shows no bullet, space before a
// .ppt paragraph is in lines of its text, and a .ppt line that fits its box by less than
// a pixel inside the default insets stays one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/presentation/PptBuilder.h"
#include "tests/vyk/htoffice/presentation/PptxDeck.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;
using ::tests::office::B;
using ::tests::office::TOfficeArtBytes;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// One page of a PDF at 48 dpi: half a slide pixel a page pixel (slides are 96 to the inch).
struct TPagePixels {
  int Width = 0, Height = 0;
  std::string Rgb;
  // The colour at slide pixel (X, Y) as 0xRRGGBB.
  uint32_t At(int X, int Y) const {
    const size_t i = 3 * (size_t(Y / 2) * size_t(Width) + size_t(X / 2));
    if (X < 0 || Y < 0 || X / 2 >= Width || Y / 2 >= Height || i + 2 >= Rgb.size()) return 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const uint8_t*>(Rgb.data()) + i;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

TPagePixels RenderPage(const fs::path& Pdf, int Page, const fs::path& Dir) {
  const std::string page = std::to_string(Page);
  RunTool("pdftoppm -r 48 -f " + page + " -l " + page + " -singlefile '" + Pdf.string() + "' '" +
          (Dir / ("page" + page)).string() + "'");
  const std::string ppm = ::tests::ReadFileText(Dir / ("page" + page + ".ppm"));
  TPagePixels pixels;
  int depth = 0, read = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &pixels.Width, &pixels.Height, &depth, &read) != 3) return {};
  pixels.Rgb = ppm.substr(size_t(read) + 1);
  return pixels;
}

// Each channel within Slack of the expected colour's.
bool Near(uint32_t Colour, uint32_t Expected, int Slack = 12) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((Colour >> shift) & 0xFF) - int((Expected >> shift) & 0xFF)) > Slack) return false;
  return true;
}

std::string Hex(uint32_t Colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", Colour & 0xFFFFFF);
  return text;
}

class PresentationSlides : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunTool("command -v pdftoppm").empty()) GTEST_SKIP() << "pdftoppm is not installed";
  }
};

TEST_F(PresentationSlides, EachFillLandsOnItsPageInItsColour) {
  const TempDir dir;
  const fs::path pdf = dir / "fills.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "pptx" / "fills.pptx"), U16(pdf)))
      << platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_EQ(QpdfProblems(pdf), "");
  // A page a slide: the hidden slide is converted like any other.
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), "6");
  // 1. bg2 (DEF5FA) at a quarter of its luminance is dark teal #105766; on HSV's value
  //    it was the grey #383d3e.
  const TPagePixels theme = RenderPage(pdf, 1, dir.Path());
  EXPECT_TRUE(Near(theme.At(250, 300), 0x105766)) << Hex(theme.At(250, 300));
  //    Tints and shades on linear light: accent 1 at half shade the opaque 2F528F (half
  //    transparent 203864 over white was a pale 8f9bb1), black at a 75% tint 898989, not
  //    404040.
  EXPECT_TRUE(Near(theme.At(650, 260), 0x2F528F)) << Hex(theme.At(650, 260));
  EXPECT_TRUE(Near(theme.At(650, 420), 0x898989)) << Hex(theme.At(650, 420));
  //    A 10 pt frame filled with a gradient, in its middle stop across its whole width
  //    (it was a thin line, or none): its left edge from 94 to 106 pixels.
  for (const int x : {96, 100, 104}) EXPECT_TRUE(Near(theme.At(x, 580), 0x632523, 24)) << x << " " << Hex(theme.At(x, 580));
  EXPECT_TRUE(Near(theme.At(250, 580), 0xFFFFFF)) << Hex(theme.At(250, 580));
  // 2. Tiles of 64 pixels (a 32-pixel picture at 48 dpi), red then blue in each: the
  //    picture stretched over the band was red over its whole left half.
  const TPagePixels band = RenderPage(pdf, 2, dir.Path());
  for (const int x : {12, 140, 460}) EXPECT_TRUE(Near(band.At(x, 500), 0xFF0000)) << x << " " << Hex(band.At(x, 500));
  for (const int x : {52, 180, 436}) EXPECT_TRUE(Near(band.At(x, 500), 0x0000FF)) << x << " " << Hex(band.At(x, 500));
  EXPECT_TRUE(Near(band.At(480, 300), 0xFFFFFF)) << Hex(band.At(480, 300));
  // 3. Stops stored 100% blue, 0% red, 50% green, drawn by position from left to right.
  const TPagePixels gradient = RenderPage(pdf, 3, dir.Path());
  EXPECT_TRUE(Near(gradient.At(4, 300), 0xFF0000, 24)) << Hex(gradient.At(4, 300));
  EXPECT_TRUE(Near(gradient.At(480, 300), 0x00FF00, 24)) << Hex(gradient.At(480, 300));
  EXPECT_TRUE(Near(gradient.At(954, 300), 0x0000FF, 24)) << Hex(gradient.At(954, 300));
  // 4. The chart is not drawn; its slide's background is.
  const TPagePixels chart = RenderPage(pdf, 4, dir.Path());
  EXPECT_TRUE(Near(chart.At(300, 300), 0xFFE699)) << Hex(chart.At(300, 300));
  // 6. The bullet in its a:buClr red, its text black.
  const TPagePixels bullet = RenderPage(pdf, 6, dir.Path());
  int red = 0;
  for (int y = 200; y < 300; y += 2)
    for (int x = 60; x < 140; x += 2) red += Near(bullet.At(x, y), 0xFF0000, 40) ? 1 : 0;
  EXPECT_GT(red, 20);
}

// A deck whose one slide holds only a chart over a white slide was refused as holding
// nothing to show: a deck's slides are its pages, blank ones too.
TEST_F(PresentationSlides, ASlideOfOnlyAChartIsAPage) {
  ::tests::office::TPptxDeck deck;
  deck.Shapes =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Chart\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"4762500\" cy=\"3810000\"/></p:xfrm>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
      "r:id=\"rIdC\"/></a:graphicData></a:graphic></p:graphicFrame>";
  deck.SlideRels = ::tests::office::PptxRel("rIdC", "chart", "../charts/chart1.xml");
  deck.Extra.push_back({"ppt/charts/chart1.xml", "<c:chartSpace xmlns:c=\"c\"><c:chart/></c:chartSpace>"});
  const TempDir dir;
  const std::vector<uint8_t> bytes = deck.Bytes();
  ::tests::WriteFileText(dir / "chart.pptx", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "chart.pptx"), U16(dir / "chart.pdf")))
      << platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_EQ(PdfInfoField(dir / "chart.pdf", "Pages"), "1");
  EXPECT_EQ(QpdfProblems(dir / "chart.pdf"), "");
}

// A .ppt slide that follows its master's background (the slide flags PowerPoint writes, 7)
// shows the master's blue background, not the yellow background shape it keeps of its own;
// one that has a background of its own (flags 3) shows that.
TEST_F(PresentationSlides, APptSlideFollowingItsMastersBackgroundShowsIt) {
  const auto shape = [](uint32_t Id, uint32_t Flags, uint32_t Colour) {
    TOfficeArtBytes body;
    body.Record(0xF00A, 1, 2, B().U32(Id).U32(Flags));
    body.Record(0xF00B, 2, 3, B().U16(0x0181).U32(Colour).U16(0x01BF).U32(0x00100010));
    return B().Container(0xF004, body);
  };
  const auto drawing = [](const TOfficeArtBytes& Shapes) {
    TOfficeArtBytes dg;
    dg.Atom(0xF008, B().U32(3).U32(1025));
    dg.Append(B().Container(0xF003, Shapes));
    return B().Container(0x040C, B().Container(0xF002, dg));
  };
  const auto group = [](uint32_t Id) {
    TOfficeArtBytes body;
    body.Record(0xF00A, 1, 2, B().U32(Id).U32(5));
    return B().Container(0xF004, body);
  };
  ::tests::office::TPptBuilder b;
  ::tests::office::TPptSlideSpec master;
  master.SlideId = int32_t(0x80000000);
  master.ContainerType = 0x03F8;
  // Background shapes (0x400), stored blue-green-red: 0xFF0000 is blue, 0x66E6FF yellow.
  master.Records = drawing(group(1).Append(shape(2, 0x400, 0xFF0000)));
  ::tests::office::TPptSlideSpec slide;
  slide.MasterId = 0x80000000;
  slide.Records = drawing(group(10).Append(shape(11, 0x400, 0x99E6FF)));
  ::tests::office::TPptSlideSpec own = slide;
  own.SlideId = 257;
  own.SlideFlags = 3;
  b.Masters = {master};
  b.Slides = {slide, own};
  const TempDir dir;
  const std::vector<uint8_t> bytes = b.Build();
  ::tests::WriteFileText(dir / "deck.ppt", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "deck.ppt"), U16(dir / "deck.pdf")))
      << platform::StringToUtf8(HtmlToPdfFailure());
  ASSERT_EQ(PdfInfoField(dir / "deck.pdf", "Pages"), "2");
  const TPagePixels follows = RenderPage(dir / "deck.pdf", 1, dir.Path());
  EXPECT_TRUE(Near(follows.At(480, 360), 0x0000FF)) << Hex(follows.At(480, 360));
  const TPagePixels ownBackground = RenderPage(dir / "deck.pdf", 2, dir.Path());
  EXPECT_TRUE(Near(ownBackground.At(480, 360), 0xFFE699)) << Hex(ownBackground.At(480, 360));
}

// Black pixels (every other row and column) across the 600-pixel-wide box at x 96 on
// text line Line of Height pixels below Top, Margin pixels in from the line's top and bottom.
int LineInk(const TPagePixels& Page, int Top, int Height, int Margin, int Line) {
  int n = 0;
  for (int y = Top + Line * Height + Margin; y < Top + (Line + 1) * Height - Margin; y += 2)
    for (int x = 96; x < 96 + 600; x += 2) n += Near(Page.At(x, y), 0x000000, 100) ? 1 : 0;
  return n;
}

// Page 1 of the PDF of a .ppt whose one slide holds one text box at (96, 96) slide
// pixels, Width by Height, of Text with the style atom Style, in Fonts.
TPagePixels OneTextBoxSlidePage(std::u16string_view Text, const TOfficeArtBytes& Style, int Width, int Height,
                                const std::vector<String>& Fonts, const TempDir& Dir) {
  TOfficeArtBytes units;
  for (char16_t c : Text) units.U16(c);
  TOfficeArtBytes body;
  body.Record(0xF00A, 1, 2, B().U32(11).U32(0));
  // Top, left, right and bottom in master units, six to the pixel.
  body.Record(0xF010, 0, 0, B().I32(576).I32(576).I32(576 + 6 * Width).I32(576 + 6 * Height));
  body.Container(0xF00D, B().Atom(0x0F9F, B().U32(4)).Atom(0x0FA0, units).Atom(0x0FA1, Style));
  TOfficeArtBytes group;
  group.Record(0xF00A, 1, 2, B().U32(10).U32(5));
  TOfficeArtBytes dg;
  dg.Atom(0xF008, B().U32(2).U32(1025));
  dg.Append(B().Container(0xF003, B().Container(0xF004, group).Append(B().Container(0xF004, body))));
  ::tests::office::TPptBuilder b;
  b.Fonts = Fonts;
  ::tests::office::TPptSlideSpec slide;
  slide.Records = B().Container(0x040C, B().Container(0xF002, dg));
  b.Slides = {slide};
  const std::vector<uint8_t> bytes = b.Build();
  ::tests::WriteFileText(Dir / "box.ppt", std::string(bytes.begin(), bytes.end()));
  if (!conversion::HtmlToPdfProc(U16(Dir / "box.ppt"), U16(Dir / "box.pdf"))) {
    ADD_FAILURE() << platform::StringToUtf8(HtmlToPdfFailure());
    return {};
  }
  return RenderPage(Dir / "box.pdf", 1, Dir.Path());
}

// A .ppt bullet in Wingdings' round bullet and its own cyan is drawn cyan: the character
// it maps to (U+26AB) has emoji presentation, and a colour face drew it black.
TEST_F(PresentationSlides, APptBulletKeepsItsColour) {
  // One paragraph of six characters (the text and the one past it): has-bullet, font and
  // colour flags, the character 0x6C in font 1 (Wingdings) in cyan; one run of 40 points.
  TOfficeArtBytes style;
  style.U32(6).U16(0).U32(0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x80).U16(0x7).U16(0x6C).U16(1);
  style.U8(0x00).U8(0xFF).U8(0xFF).U8(0xFE);
  style.U32(6).U32(0x20000).U16(40);
  const TempDir dir;
  const TPagePixels page = OneTextBoxSlidePage(u"Point", style, 672, 288, {u"Arial", u"Wingdings"}, dir);
  int cyan = 0, dark = 0;
  for (int y = 96; y < 200; y += 2)
    for (int x = 96; x < 160; x += 2) {
      cyan += Near(page.At(x, y), 0x00FFFF, 60) ? 1 : 0;
      dark += Near(page.At(x, y), 0x000000, 60) ? 1 : 0;
    }
  EXPECT_GT(cyan, 20);
  EXPECT_LT(dark, cyan);
}

// The default text insets of a .ppt box are 0.1 inch, 9.6 pixels a side. Taken as 10, a
// line that fits its box by less than a pixel wrapped (a title's last word went under
// the picture below it). The box is made a fraction of a pixel wider than the line and
// the insets, in the pinned face's own shaped advance.
TEST_F(PresentationSlides, APptLineFittingItsBoxWithinTheInsetsStaysOneLine) {
  const std::u16string_view line = u"minimum minimum";
  TPdfDocument pdf(false, 1252);
  pdf.AddPage();
  auto* font = dynamic_cast<TPdfFontTrueType*>(pdf.Canvas()->SetFont("Arial", 12));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->Face().File(), "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  // A size whose line leaves a whole pixel box between 19.3 and 19.9 pixels wider.
  int points = 0, boxWidth = 0;
  for (int size = 30; size <= 48 && points == 0; ++size) {
    const double advance = font->Face().Advance(line, size * 96.0 / 72.0);
    const int width = int(std::ceil(advance + 19.3));
    if (width <= advance + 19.9) points = size, boxWidth = width;
  }
  ASSERT_GT(points, 0);
  TOfficeArtBytes style;
  style.U32(uint32_t(line.size()) + 1).U16(0).U32(0);
  style.U32(uint32_t(line.size()) + 1).U32(0x10000 | 0x20000).U16(0).U16(uint16_t(points));
  const TempDir dir;
  const TPagePixels page = OneTextBoxSlidePage(line, style, boxWidth, 300, {u"Arial"}, dir);
  // Ink in the band of the first line (below the 5-pixel top inset), none in the second's.
  const int lineHeight = int(points * 96 / 72 * 1.2);
  const auto ink = [&](int Top, int Bottom) {
    int n = 0;
    for (int y = Top; y < Bottom; y += 2)
      for (int x = 96; x < 96 + boxWidth; x += 2) n += Near(page.At(x, y), 0x000000, 100) ? 1 : 0;
    return n;
  };
  EXPECT_GT(ink(96 + 5, 96 + 5 + lineHeight), 20) << points << "pt in " << boxWidth << "px";
  EXPECT_EQ(ink(96 + 5 + lineHeight + 4, 96 + 5 + 2 * lineHeight), 0) << points << "pt in " << boxWidth << "px";
}

// One run of paragraph properties with a bullet over "One", an empty paragraph and "Two":
// the empty line shows no bullet (a dot stood alone on it, the run as a whole held text).
TEST_F(PresentationSlides, AnEmptyPptParagraphShowsNoBullet) {
  const std::u16string_view text = u"One\r\rTwo";
  const uint32_t count = uint32_t(text.size()) + 1;
  TOfficeArtBytes style;
  // Has-bullet and bullet-character flags: the flags word (bullet on), the character.
  style.U32(count).U16(0).U32(0x1 | 0x80).U16(0x1).U16(0x2022);
  style.U32(count).U32(0x20000).U16(40);
  const TempDir dir;
  const TPagePixels page = OneTextBoxSlidePage(text, style, 600, 300, {u"Arial"}, dir);
  // Lines of 40 points at 1.2, below the 5-pixel top inset.
  const int line = 64, top = 96 + 5;
  const auto ink = [&](int Line) { return LineInk(page, top, line, 4, Line); };
  EXPECT_GT(ink(0), 20);
  EXPECT_EQ(ink(1), 0);
  EXPECT_GT(ink(2), 20);
}

// Space before a .ppt paragraph counts hundredths of a line of its own text: a whole
// line before a 40-point "Two" puts it a line further down (taken at 16 pixels a line,
// it stood 16 pixels below "One").
TEST_F(PresentationSlides, APptSpaceBeforeIsInLinesOfTheParagraphsText) {
  const std::u16string_view text = u"One\rTwo";
  TOfficeArtBytes style;
  style.U32(4).U16(0).U32(0);
  style.U32(uint32_t(text.size()) + 1 - 4).U16(0).U32(0x2000).I16(100);
  style.U32(uint32_t(text.size()) + 1).U32(0x20000).U16(40);
  const TempDir dir;
  const TPagePixels page = OneTextBoxSlidePage(text, style, 600, 400, {u"Arial"}, dir);
  // Lines of 40 points at 1.2 (64 pixels), below the 5-pixel top inset: "One", then the
  // line's worth of space, then "Two".
  const int line = 64, top = 96 + 5;
  const auto ink = [&](int Line) { return LineInk(page, top, line, 8, Line); };
  EXPECT_GT(ink(0), 20);
  EXPECT_EQ(ink(1), 0);
  EXPECT_GT(ink(2), 20);
}

}  // namespace
}  // namespace tarnel::tests
