// The library's PDF exporter: recorded pages replayed onto PDF pages (the page size in
// points, the opaque state and alpha states, fills and strokes, dashes, clips, text,
// pictures written once, links, anchors and URI actions), its registration for "PDF",
// and markup converted to a PDF file end to end, checked by qpdf and pdftotext.
#include "tarnel/HtTarnelExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/text/FontMatch.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace tarnel::tests {
namespace {

using namespace vyk;

// A picture that keeps its bytes in a memory stream, its format read from them.
class TBytesImage : public THtImage {
  HT_IMAGE_CLASS(TBytesImage)
 public:
  platform::TStream* GetStream() override { return FStream.get(); }
  void LoadFromBytes(const THtBytes& ABytes) override {
    THtImage::LoadFromBytes(ABytes);
    FStream = std::make_unique<platform::TMemoryStream>(std::vector<uint8_t>(ABytes.begin(), ABytes.end()));
    Loaded = true;
    Width = 8;
    Height = 8;
  }

 private:
  std::unique_ptr<platform::TStream> FStream;
};
HT_IMAGE_CLASS_IMPL(TBytesImage, THtImage);

std::unique_ptr<THtImage> Picture(const std::vector<uint8_t>& Bytes) {
  return std::unique_ptr<THtImage>(TBytesImage::ClassInfo.CreateFromData(THtBytes(Bytes.begin(), Bytes.end())));
}

std::vector<uint8_t> Jpeg() {
  return JpegBytes(3, 8, 8, [](int, uint8_t* Row) {
    for (int x = 0; x < 24; ++x) Row[x] = uint8_t(x * 10);
  });
}

// Exports the pages (each a list and its size in pixels) with uncompressed content and
// answers the file.
struct TPage {
  THtMetaList* List;
  int32_t Width = 794, Height = 1123;
};
std::string Export(const std::vector<TPage>& Pages) {
  THtTarnelExport exporter;
  exporter.BeginDocument();
  exporter.PDF()->SetCompressionMethod(cmNone);
  for (const TPage& p : Pages) EXPECT_TRUE(exporter.RenderPage(p.List, p.Width, p.Height));
  exporter.EndDocument();
  platform::TMemoryStream out;
  exporter.SavetoStream(out);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(HtTarnelExport, IsRegisteredForPdfAndNeedsItsDocumentBeforeSaving) {
  // The HTML-to-PDF driver, started later, puts its CJK-aware exporter in its place.
  InitializeHtTarnelExport();
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &THtTarnelExport::ClassInfo);
  InstallCJKExporter();
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &TxHtTarnelExportCJK::ClassInfo);
  THtTarnelExport exporter;
  platform::TMemoryStream out;
  try {
    exporter.SavetoStream(out);
    ADD_FAILURE() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"PDF Document not created");
  }
}

TEST(HtTarnelExport, PageSizesArePointsRoundedHalfToEven) {
  THtMetaList list(true);
  const std::string file = Export({{&list, 794, 1123}, {&list, 1123, 794}});
  // 794 x 72 / 96 = 595.5 goes to the even 596; 1123 gives 842.25, so 842.
  EXPECT_NE(file.find("/MediaBox[0 0 596 842]"), std::string::npos) << file.substr(0, 2000);
  EXPECT_NE(file.find("/MediaBox[0 0 842 596]"), std::string::npos);
  // Every page turns pixels into points with y downwards and offers the opaque state.
  EXPECT_EQ(Occurrences(file, "0.750000 0.000000 0.000000 -0.750000 0.000000 842.000000 cm"), 1u);
  EXPECT_EQ(Occurrences(file, "0.750000 0.000000 0.000000 -0.750000 0.000000 596.000000 cm"), 1u);
  EXPECT_EQ(Occurrences(file, "/GS0 "), 2u);
}

TEST(HtTarnelExport, AlphaStatesComeOncePerPageAndOpaqueDrawingUsesGS0) {
  THtMetaList list(true);
  THtBrush half(0x80FF0000), opaque(0xFF0000FF);
  list.Add(new THtMetaRectRec(10, 10, 100, 50, &opaque, nullptr));
  THtPen pen(0x400000FF, 2);
  list.Add(new THtMetaLineRec(&pen, 0, 0, 50, 50));
  list.Add(new THtMetaLineRec(&pen, 0, 10, 50, 60));
  list.Add(new THtMetaEllipseRec(5, 5, 20, 20, &half, nullptr));
  const std::string file = Export({{&list}});
  // The line's stroke alpha 0x40 makes one state for both lines, used twice.
  EXPECT_EQ(Occurrences(file, "/ca 1/CA 0.25>>"), 1u) << file;
  // The half-transparent brush gets its own fill state.
  EXPECT_EQ(Occurrences(file, "/ca 0.5/CA 1>>"), 1u);
  // The opaque blue rectangle: red and blue swapped into the canvas's colour.
  EXPECT_NE(file.find("0 0 1 rg"), std::string::npos);
  EXPECT_NE(file.find("10 10 100 50 re"), std::string::npos);
}

TEST(HtTarnelExport, PensDashAndFilledPathsAreNotOutlined) {
  THtMetaList list(true);
  THtPen dashed(0xFF000000, 1);
  dashed.SetStyle(hpsDash);
  list.Add(new THtMetaLineRec(&dashed, 0, 0, 100, 0));
  THtCustomPath path(false);
  path.AddRectangle(10, 10, 30, 30);
  THtBrush brush(0xFF00FF00);
  THtPen pen(0xFFFF0000, 3);
  auto* filled = new THtMetaPathRec(&path, &brush, &pen, true);
  list.Add(filled);
  const std::string file = Export({{&list}});
  EXPECT_NE(file.find("[4 4 ] 0 d"), std::string::npos) << file;
  // The filled path: moves and lines, then only a fill.
  const size_t start = file.find("10 10 m");
  ASSERT_NE(start, std::string::npos);
  const size_t end = file.find("Q", start);
  const std::string body = file.substr(start, end - start);
  EXPECT_NE(body.find("\nf\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("\nS\n"), std::string::npos) << body;
}

// Pen styles dash in units of the pen's width: a 1 px pen keeps the plain pattern, a
// 3 px dotted border gets 3 px dots instead of a hatch of 1 px stripes.
TEST(HtTarnelExport, DashPatternsScaleWithThePenWidth) {
  struct TCase {
    THtPenStyle Style;
    float Width;
    const char* Dash;
  };
  const TCase cases[] = {
      {hpsDash, 1, "[4 4 ] 0 d"},         {hpsDot, 1, "[1 1 ] 0 d"},
      {hpsDot, 3, "[3 3 ] 0 d"},          {hpsDash, 2.5f, "[10 10 ] 0 d"},
      {hpsDashDot, 2, "[8 2 2 2 ] 0 d"},  {hpsDashDotDot, 0.5f, "[4 1 1 1 1 1 ] 0 d"},
  };
  for (const TCase& c : cases) {
    THtMetaList list(true);
    THtPen pen(0xFF000000, c.Width);
    pen.SetStyle(c.Style);
    list.Add(new THtMetaLineRec(&pen, 0, 0, 100, 0));
    const std::string file = Export({{&list}});
    EXPECT_NE(file.find(c.Dash), std::string::npos) << c.Dash << " in\n" << file.substr(0, 1500);
  }
}

TEST(HtTarnelExport, OnlyARectangleClipClips) {
  THtMetaList list(true);
  list.Add(new THtMetaClipRec(TRectF{5, 6, 25, 46}, nullptr));
  THtCustomPath clip(true);
  clip.AddRectangle(0, 0, 7, 7);
  list.Add(new THtMetaClipRec(TRectF{0, 0, 7, 7}, &clip));
  const std::string file = Export({{&list}});
  EXPECT_EQ(Occurrences(file, "\nW\n"), 1u) << file;
  EXPECT_NE(file.find("5 6 20 40 re"), std::string::npos);
}

TEST(HtTarnelExport, APictureIsWrittenOnceAndOthersAreLeftOut) {
  std::unique_ptr<THtImage> jpeg = Picture(Jpeg());
  ASSERT_EQ(jpeg->ImageFormat, ifJPEG);
  std::unique_ptr<THtImage> gif = Picture({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0});
  THtMetaList first(true), second(true);
  first.Add(new THtMetaImageRec(jpeg.get(), {}, TRectF{10, 20, 90, 100}, 1));
  first.Add(new THtMetaImageRec(gif.get(), {}, TRectF{0, 0, 10, 10}, 1));
  second.Add(new THtMetaImageRec(jpeg.get(), {}, TRectF{0, 0, 40, 40}, 0.5f));
  const std::string file = Export({{&first}, {&second}});
  EXPECT_EQ(Occurrences(file, "/Subtype/Image"), 1u) << file.substr(0, 3000);
  EXPECT_EQ(Occurrences(file, "/TarnelImg0 Do"), 2u);
  EXPECT_EQ(Occurrences(file, "/TarnelImg1"), 0u);
  // Half opacity selects a state of its own inside the picture's saved state.
  EXPECT_EQ(Occurrences(file, "/ca 0.5/CA 0.5>>"), 1u);
}

// A GIF that decodes goes in as its pixels, its transparency as a soft mask; before,
// every GIF was left out of the file (a footer's QR code never showed).
TEST(HtTarnelExport, AGifPictureIsDrawnWithItsTransparency) {
  // 2 x 1: a red pixel and one of the transparent index.
  const std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
                                      '!', 0xF9, 4, 1, 0, 0, 1, 0, ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A,
                                      0, ';'};
  std::unique_ptr<THtImage> gif = Picture(bytes);
  ASSERT_EQ(gif->ImageFormat, ifGIF);
  THtMetaList page(true);
  page.Add(new THtMetaImageRec(gif.get(), {}, TRectF{0, 0, 20, 10}, 1));
  const std::string file = Export({{&page}});
  EXPECT_EQ(Occurrences(file, "/TarnelImg0 Do"), 1u) << file.substr(0, 3000);
  EXPECT_NE(file.find("/Width 2"), std::string::npos) << file.substr(0, 3000);
  EXPECT_EQ(Occurrences(file, "/SMask"), 1u) << file.substr(0, 3000);
}

// A record of no class the exporter knows (a document's metafile picture is one) draws
// what it draws on the other canvases: its calls are recorded and replayed inside a
// saved state, and a text run before it keeps its font selected afterwards.
class TDrawingRec : public THtMetaCanvasRec {
 public:
  void Draw(THtCanvas* Canvas, float) override {
    THtBrush green(0xFF00A000);
    Canvas->FillRectangle(&green, 30, 40, 50, 20);
    THtFontCollection* fonts = Canvas->ClassType()->SharedFontCollection();
    THtTextStyle black;
    black.Color = 0xFF000000;
    Canvas->DrawString(u"inner", {30, 70, 90, 86}, fonts->GetFont(u"Liberation Serif", 16, {}), black, 1, -1);
  }
};

TEST(HtTarnelExport, RecordsOfOtherClassesDrawWhatTheyDraw) {
  std::unique_ptr<THtFontCollection> fonts(THtMetaCanvasGDI::ClassInfo.CreateFontCollection());
  THtTextStyle black;
  black.Color = 0xFF000000;
  THtMetaList list(true);
  list.Add(new THtMetaTextRec(u"outer", {10, 10, 60, 26}, fonts->GetFont(u"Liberation Mono", 16, {}), black));
  list.Add(new TDrawingRec());
  list.Add(new THtMetaStateRec(true));
  list.Add(new THtMetaStateRec(false));
  const std::string file = Export({{&list}});
  EXPECT_NE(file.find("30 40 50 20 re"), std::string::npos) << file.substr(0, 3000);
  EXPECT_NE(file.find("0 0.63 0 rg"), std::string::npos);
  EXPECT_NE(file.find("(inner)"), std::string::npos);
  // The outer run's font is selected again after each restore: once for the inner
  // drawing's state and once for the state records.
  std::vector<std::string> selected;
  const std::regex operatorLine("/(F[0-9]+) ([0-9.]+) Tf");
  for (auto at = std::sregex_iterator(file.begin(), file.end(), operatorLine); at != std::sregex_iterator(); ++at)
    selected.push_back((*at)[1].str());
  ASSERT_EQ(selected.size(), 4u) << file.substr(0, 3000);
  EXPECT_EQ(selected[2], selected[0]);
  EXPECT_EQ(selected[3], selected[0]);
  EXPECT_NE(selected[1], selected[0]);
}

TEST(HtTarnelExport, LinksAnchorsAndAddresses) {
  THtMetaList list(true);
  list.Add(new THtMetaLinkRec(TRectF{0, 0, 96, 96}, u"#part", false));
  list.Add(new THtMetaLinkRec(TRectF{0, 100, 96, 120}, u"part", true));
  list.Add(new THtMetaLinkRec(TRectF{0, 200, 96, 220}, u"https://example.com/a?b=1", false));
  const std::string file = Export({{&list}});
  EXPECT_EQ(Occurrences(file, "/Subtype/Link"), 2u) << file;
  EXPECT_NE(file.find("/S/URI"), std::string::npos);
  EXPECT_NE(file.find("https://example.com/a?b=1"), std::string::npos);
  // The internal link found the anchor's destination: y = (1123 - 100) x 0.75.
  EXPECT_NE(file.find("/Dest"), std::string::npos);
  EXPECT_NE(file.find("/XYZ 0 767"), std::string::npos) << file;
}

// Text is drawn at the pixel height it was measured at, not at a whole number of points:
// 13 px (9.75 pt) taken to 10 pt would draw every run wider than the room laid out for it.
TEST(HtTarnelExport, TextIsDrawnAtTheHeightItWasMeasuredAt) {
  std::unique_ptr<THtFontCollection> fonts(THtMetaCanvasGDI::ClassInfo.CreateFontCollection());
  THtTextStyle black;
  black.Color = 0xFF000000;
  const std::pair<float, const char*> cases[] = {{13, " 13 Tf"}, {13.5f, " 13.5 Tf"}, {16, " 16 Tf"}};
  for (const auto& [height, operand] : cases) {
    THtFont* font = fonts->GetFont(u"Liberation Mono", height, {});
    THtMetaList list(true);
    const float width = THtMetaCanvasGDI::ClassInfo.MeasureString(u"abc", font, black, 1, 1, -1);
    list.Add(new THtMetaTextRec(u"abc", {10, 10, 10 + width, 10 + height}, font, black));
    const std::string file = Export({{&list}});
    EXPECT_NE(file.find(operand), std::string::npos) << height << " px in\n" << file.substr(0, 3000);
  }
  // The raster family's fonts report whole points (12.8 px and 13 px are both 10 pt), as
  // in the pictures an SVG image is recorded into; each is still written at its pixels.
  std::unique_ptr<THtFontCollection> raster(THtCanvasGP::ClassInfo.CreateFontCollection());
  const std::pair<float, const char*> rasterCases[] = {{12.8f, " 12.8 Tf"}, {13, " 13 Tf"}};
  for (const auto& [height, operand] : rasterCases) {
    THtFont* font = raster->GetFont(u"Liberation Sans", height, {});
    ASSERT_EQ(font->Size(), 10);
    THtMetaList list(true);
    list.Add(new THtMetaTextRec(u"abc", {10, 10, 40, 10 + height}, font, black));
    const std::string file = Export({{&list}});
    EXPECT_NE(file.find(operand), std::string::npos) << height << " px in\n" << file.substr(0, 3000);
  }
}

// Outlined text: without a fill it is stroked (text render mode 1) in its stroke colour
// and width, with one filled and stroked (mode 2); a plain fill sets no mode. Each run
// goes back to filling before its state is restored.
TEST(HtTarnelExport, OutlinedTextIsStroked) {
  std::unique_ptr<THtFontCollection> fonts(THtMetaCanvasGDI::ClassInfo.CreateFontCollection());
  THtFont* font = fonts->GetFont(u"Liberation Sans", 30, {});
  THtTextStyle style;
  style.Color = 0xFF000000;
  THtPen pen(0xFFCC0000, 1.5f);
  THtBrush yellow(0xFFFFFF00);
  struct TCase {
    const char* Name;
    const THtBrush* Fill;
    const THtPen* Stroke;
    std::vector<std::string> Present, Absent;
  };
  const std::vector<TCase> cases = {
      {"outline", nullptr, &pen, {"1 Tr\n", "0.8 0 0 RG", "1.5 w\n", "0 Tr\n"}, {"2 Tr"}},
      {"both", &yellow, &pen, {"2 Tr\n", "1 1 0 rg", "0.8 0 0 RG"}, {"1 Tr"}},
      {"fill", &yellow, nullptr, {"1 1 0 rg"}, {" Tr\n"}},
  };
  for (const TCase& c : cases) {
    THtMetaList list(true);
    list.Add(new THtMetaTextExRec(u"Outlined", {10, 10, 200, 45}, font, style, {}, c.Fill, c.Stroke));
    const std::string file = Export({{&list}});
    for (const std::string& p : c.Present) EXPECT_NE(file.find(p), std::string::npos) << c.Name << ": " << p;
    for (const std::string& p : c.Absent) EXPECT_EQ(file.find(p), std::string::npos) << c.Name << ": " << p;
  }
}

// Runs take turns between families, styles and sizes: each selects its own font, the
// same family and style the same resource at whatever size, and a duplicate anchor
// keeps the first one's place.
TEST(HtTarnelExport, EachRunSelectsItsFamilyStyleAndSize) {
  std::unique_ptr<THtFontCollection> fonts(THtMetaCanvasGDI::ClassInfo.CreateFontCollection());
  THtTextStyle black;
  black.Color = 0xFF000000;
  THtFontStyles bold;
  bold.Include(hfsBold);
  THtFont* mono = fonts->GetFont(u"Liberation Mono", 12, {});
  THtFont* serif = fonts->GetFont(u"Liberation Serif", 12, {});
  THtFont* monoBold = fonts->GetFont(u"Liberation Mono", 12, bold);
  THtFont* monoLarge = fonts->GetFont(u"Liberation Mono", 16, {});
  THtMetaList list(true);
  float y = 10;
  for (THtFont* font : {mono, serif, monoBold, mono, serif, monoLarge}) {
    list.Add(new THtMetaTextRec(u"abc", {10, y, 50, y + 16}, font, black));
    y += 20;
  }
  list.Add(new THtMetaLinkRec(TRectF{0, 100, 96, 120}, u"part", true));
  list.Add(new THtMetaLinkRec(TRectF{0, 300, 96, 320}, u"part", true));
  list.Add(new THtMetaLinkRec(TRectF{0, 400, 96, 420}, u"#part", false));
  const std::string file = Export({{&list}});
  std::vector<std::string> selected;
  const std::regex operatorLine("/(F[0-9]+) ([0-9.]+) Tf");
  for (auto at = std::sregex_iterator(file.begin(), file.end(), operatorLine); at != std::sregex_iterator(); ++at)
    selected.push_back((*at)[1].str() + " " + (*at)[2].str());
  ASSERT_EQ(selected.size(), 6u) << file.substr(0, 3000);
  EXPECT_NE(selected[0], selected[1]);
  EXPECT_NE(selected[0].substr(0, 3), selected[2].substr(0, 3));
  EXPECT_NE(selected[1].substr(0, 3), selected[2].substr(0, 3));
  EXPECT_EQ(selected[3], selected[0]);
  EXPECT_EQ(selected[4], selected[1]);
  EXPECT_EQ(selected[5], selected[0].substr(0, selected[0].find(' ')) + " 16");
  EXPECT_EQ(Occurrences(file, "/XYZ 0 "), 1u) << file;
  EXPECT_NE(file.find("/XYZ 0 767"), std::string::npos) << file;
}

TEST(HtTarnelExport, DashNumbersLoseTheirTrailingZeros) {
  const std::pair<double, const char*> cases[] = {{4, "4"}, {2.5, "2.5"}, {0.12345, "0.1235"}, {0, "0"}, {10, "10"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatDashNumber(value), text);
  EXPECT_EQ(AlphaOfOpacity(0.5f), 128);
  EXPECT_EQ(AlphaOfOpacity(-1), 0);
  EXPECT_EQ(AlphaOfOpacity(2), 255);
}

// The main road: markup laid out, paged onto recorded pages and saved through the
// exporter registered for "PDF".
TEST(HtTarnelExport, MarkupConvertsToAValidPdfWithItsWords) {
  const THtBytes pdf = THtDocument::HTMLtoPDF(
      u"<!DOCTYPE html><html><body><h1>Quarterly report</h1><p>Revenue grew <b>strongly</b> in every region.</p>"
      u"<p><a href='https://example.com/'>More details</a></p></body></html>",
      u"", nullptr);
  ASSERT_GT(pdf.size(), 100u);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "report.pdf";
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  EXPECT_EQ(QpdfProblems(file), "");
  EXPECT_EQ(PdfInfoField(file, "Pages"), "1");
  const std::string text = RunTool("pdftotext -layout '" + file.string() + "' -");
  for (const char* word : {"Quarterly report", "Revenue grew", "strongly", "every region.", "More details"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
}

// A private-use character (a symbol font's code) no face of the writer's lists holds is
// drawn in the installed face that holds it, the one layout measured it in. Before, it
// was written as the run's own face's empty box (a barcode font's digits).
TEST(HtTarnelExport, APrivateCharacterTakesTheInstalledFaceThatHoldsIt) {
  if (RunTool("command -v pdffonts").empty()) GTEST_SKIP() << "pdffonts is not installed";
  const auto holder = platform::text::FindFallbackFace(0xF6C3, {}, false);
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->File.rfind("/usr/share/fonts/truetype/crosextra/Caladea-", 0), 0u) << holder->File;
  const auto own = platform::text::FindFace(u"Liberation Serif", {});
  ASSERT_TRUE(own && own->Coverage && !own->Coverage->Has(0xF6C3));
  const THtBytes pdf = THtDocument::HTMLtoPDF(
      u"<!DOCTYPE html><html><body><p style='font: 20px \"Liberation Serif\"'>code \uF6C3 end</p></body></html>", u"",
      nullptr);
  ASSERT_GT(pdf.size(), 100u);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "private.pdf";
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  EXPECT_EQ(QpdfProblems(file), "");
  EXPECT_NE(RunTool("pdffonts '" + file.string() + "'").find("+Caladea"), std::string::npos);
  EXPECT_NE(RunTool("pdftotext '" + file.string() + "' -").find("code \uF6C3 end"), std::string::npos);
}

// A run of emoji in a face without them: each reads back from the PDF, and each that a
// face with outlines holds is drawn. Before, every emoji went to the routed road, which
// knows no emoji family unless the document names one, and was written as glyph 0 of
// the run's own face: nothing drawn, nothing read.
TEST(HtTarnelExport, EveryEmojiOfARunReadsAndDraws) {
  for (const char* tool : {"pdftotext", "pdftoppm"})
    if (RunTool(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const auto emoji = platform::text::FindFallbackFace(0x1F60F, {}, true);
  ASSERT_TRUE(emoji);
  ASSERT_EQ(emoji->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  // The emoji face has bitmaps only: DejaVu Sans stands in for it with outlines.
  const auto outlines = platform::text::FindFace(u"DejaVu Sans", {});
  ASSERT_TRUE(outlines && outlines->Coverage && outlines->Coverage->Has(0x1F60F) && outlines->Coverage->Has(0x1F612));
  const THtBytes pdf = THtDocument::HTMLtoPDF(
      u"<!DOCTYPE html><html><body style='margin:0'><p style='font: 40px \"Liberation Serif\"; margin: 20px'>"
      u"A: \U0001F60F \U0001F612 \U0001F60F\u200B\U0001F612 end</p></body></html>",
      u"", nullptr);
  ASSERT_GT(pdf.size(), 100u);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "emoji.pdf";
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string text = RunTool("pdftotext '" + file.string() + "' -");
  // (The zero-width space between the pair is drawn as nothing.)
  EXPECT_NE(text.find("A: \U0001F60F \U0001F612 \U0001F60F\U0001F612 end"), std::string::npos) << text;
  EXPECT_NE(RunTool("pdffonts '" + file.string() + "'").find("+NotoColorEmoji"), std::string::npos);
  // Ink in each emoji's box (the pair's two halves apart).
  struct TBox {
    double Left, Top, Right, Bottom;
  };
  std::vector<TBox> boxes;
  const std::string bbox = RunTool("pdftotext -bbox '" + file.string() + "' -");
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto at = std::sregex_iterator(bbox.begin(), bbox.end(), word); at != std::sregex_iterator(); ++at) {
    const std::string w = (*at)[5].str();
    if (w == "A:" || w == "end") continue;
    const TBox b{std::stod((*at)[1].str()), std::stod((*at)[2].str()), std::stod((*at)[3].str()), std::stod((*at)[4].str())};
    if (w.size() > 4) {
      const double middle = (b.Left + b.Right) / 2;
      boxes.push_back({b.Left, b.Top, middle, b.Bottom});
      boxes.push_back({middle, b.Top, b.Right, b.Bottom});
    } else {
      boxes.push_back(b);
    }
  }
  ASSERT_EQ(boxes.size(), 4u) << bbox;
  RunTool("pdftoppm -r 72 -gray -f 1 -l 1 '" + file.string() + "' '" + (dir / "page").string() + "'");
  const std::string pgm = ::tests::ReadFileText(dir / "page-1.pgm");
  int width = 0, height = 0, depth = 0, read = 0;
  ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &depth, &read), 3);
  ASSERT_EQ(pgm.size(), size_t(read) + 1 + size_t(width) * size_t(height));
  const auto dark = [&](int X, int Y) { return uint8_t(pgm[size_t(read) + 1 + size_t(Y) * size_t(width) + size_t(X)]) < 128; };
  for (size_t k = 0; k < boxes.size(); ++k) {
    int ink = 0;
    for (int x = int(boxes[k].Left) + 2; x < int(boxes[k].Right) - 2; ++x)
      for (int y = int(boxes[k].Top); y < int(boxes[k].Bottom); ++y) ink += dark(x, y);
    EXPECT_GT(ink, 40) << "emoji " << k;
  }
}

// Letters placed by an SVG dx list, as the PDF reader writes each line of a page: the
// shifts reach the PDF's text, so pdftotext finds the words apart and each where the
// list puts it (the list was dropped, and the words ran together).
TEST(HtTarnelExport, DxShiftsPlaceTheLettersInThePdf) {
  // A shift of 30 px before "t" and of 25 px before "s".
  const THtBytes pdf = THtDocument::HTMLtoPDF(
      u"<!DOCTYPE html><html><body style='margin:0'><svg width='600' height='100' style='display:block'>"
      u"<text x='40' y='50' font-family='Liberation Sans' font-size='20' dx='0 0 0 30 0 0 25 0 0'>"
      u"onetwosix</text></svg></body></html>",
      u"", nullptr);
  ASSERT_GT(pdf.size(), 100u);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "dx.pdf";
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string boxes = RunTool("pdftotext -bbox '" + file.string() + "' -");
  std::vector<std::pair<std::string, double>> words;
  const std::regex word(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  for (auto at = std::sregex_iterator(boxes.begin(), boxes.end(), word); at != std::sregex_iterator(); ++at)
    words.emplace_back((*at)[2].str(), std::stod((*at)[1].str()));
  ASSERT_EQ(words.size(), 3u) << boxes;
  // Liberation Sans "one" is 1.668 em, "two" 1.556 em; pdftotext measures in points.
  const double oneWidth = 20 * 1.668, twoWidth = 20 * 1.556;
  const double starts[] = {40, 40 + oneWidth + 30, 40 + oneWidth + 30 + twoWidth + 25};
  const char* texts[] = {"one", "two", "six"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(words[i].first, texts[i]);
    EXPECT_NEAR(words[i].second - words[0].second, (starts[i] - starts[0]) * 0.75, 1.0) << texts[i];
  }
}

// Page containers as the PDF reader writes them, each a section exactly a page tall with
// its picture placed absolutely inside: one PDF page each, none dropped (every second
// one was, drawn below the bottom of the page before it), none blank.
TEST(HtTarnelExport, FullHeightSectionsAreAPageEach) {
  String html = u"<!DOCTYPE html><html><body style='margin:0'>";
  const char* words[] = {"alpha", "beta", "gamma"};
  for (const char* word : words)
    html += u"<doc-section margins='0 0 0 0' size='816px 1056px portrait'></doc-section>"
            u"<div style='position:relative;overflow:hidden;width:816px;height:1056px'>"
            u"<svg style='position:absolute' width='100%' height='100%'><text x='100' y='120' font-size='20'>" +
            platform::Utf8ToString(word) + u"</text></svg></div>";
  const THtBytes pdf = THtDocument::HTMLtoPDF(html + u"</body></html>", u"", nullptr);
  ASSERT_GT(pdf.size(), 100u);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "sections.pdf";
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  ASSERT_EQ(PdfInfoField(file, "Pages"), "3");
  for (int page = 1; page <= 3; ++page) {
    const std::string text = RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                     file.string() + "' -");
    EXPECT_NE(text.find(words[page - 1]), std::string::npos) << page << ": " << text;
  }
}

// A later section's marker, drawn at the end of the page before its first page, gives the
// pages after it its own header band and margins; the first section's stay on its pages.
TEST(HtTarnelExport, LaterSectionsTakeTheirOwnHeadersAndMargins) {
  const String html =
      u"<!DOCTYPE html><html><body>"
      u"<div id=ha style='position: running(heading)'>headeralpha</div>"
      u"<div id=hb style='position: running(heading)'>headerbeta</div>"
      u"<doc-section margins='40px 40px 40px 40px'><header ref=ha></header></doc-section>"
      u"<p>bodyone</p><p>bodytwo</p>"
      u"<doc-section margins='200px 40px 40px 300px'><header ref=hb></header></doc-section>"
      u"<p style='page-break-before:always;page-break-after:always'>bodythree</p><p>bodyfour</p></body></html>";
  const THtBytes pdf = THtDocument::HTMLtoPDF(html, u"", nullptr);
  ASSERT_GT(pdf.size(), 100u);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "later-sections.pdf";
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  ASSERT_EQ(PdfInfoField(file, "Pages"), "3");
  const auto pageText = [&](int Page) {
    return RunTool("pdftotext -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " '" + file.string() +
                   "' -");
  };
  const std::string one = pageText(1), two = pageText(2), three = pageText(3);
  EXPECT_NE(one.find("headeralpha"), std::string::npos) << one;
  EXPECT_EQ(one.find("headerbeta"), std::string::npos) << one;
  for (const std::string* later : {&two, &three}) {
    EXPECT_NE(later->find("headerbeta"), std::string::npos) << *later;
    EXPECT_EQ(later->find("headeralpha"), std::string::npos) << *later;
  }
  // The second section's left margin of 300 px (225 pt) moves its text right.
  const std::string bbox = RunTool("pdftotext -bbox -f 2 -l 2 '" + file.string() + "' -");
  const size_t at = bbox.find(">bodythree<");
  ASSERT_NE(at, std::string::npos) << bbox;
  const size_t xMin = bbox.rfind("xMin=\"", at);
  ASSERT_NE(xMin, std::string::npos);
  EXPECT_GT(std::stod(bbox.substr(xMin + 6)), 200.0) << bbox.substr(xMin, 80);
}

}  // namespace
}  // namespace tarnel::tests
