// The library's PDF exporter: recorded pages replayed onto PDF pages (the page size in
// points, the opaque state and alpha states, fills and strokes, dashes, clips, text,
// pictures written once, links, anchors and URI actions), its registration for "PDF",
// and markup converted to a PDF file end to end, checked by qpdf and pdftotext.
#include "tarnel/HtTarnelExport.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/text/FontFace.h"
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
#include "vyk/htcanvas/Shadows.h"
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

// A clip record clips to its rectangle, or to its path by the path's fill rule; a path
// clip once clipped nothing (a rounded box with overflow hidden showed its content whole).
TEST(HtTarnelExport, RectangleAndPathClipsClip) {
  THtMetaList list(true);
  list.Add(new THtMetaClipRec(TRectF{5, 6, 25, 46}, nullptr));
  THtCustomPath alternate(true);
  alternate.AddRectangle(0, 0, 7, 7);
  list.Add(new THtMetaClipRec(TRectF{0, 0, 7, 7}, &alternate));
  THtCustomPath winding(true);
  winding.SetFillModeWinding(true);
  winding.MoveTo(1, 2);
  winding.LineTo(30, 2);
  winding.LineTo(15, 40);
  winding.CloseFigure();
  list.Add(new THtMetaClipRec(TRectF{}, &winding));
  THtCustomPath empty(true);
  list.Add(new THtMetaClipRec(TRectF{}, &empty));
  const std::string file = Export({{&list}});
  EXPECT_EQ(Occurrences(file, "\nW\n"), 3u) << file;
  EXPECT_EQ(Occurrences(file, "\nW*\n"), 1u) << file;
  EXPECT_NE(file.find("5 6 20 40 re"), std::string::npos);
  EXPECT_NE(file.find("0 0 m\n7 0 l\n7 7 l\n0 7 l\nh\nW*"), std::string::npos) << file;
  EXPECT_NE(file.find("1 2 m\n30 2 l\n15 40 l\nh\nW\n"), std::string::npos) << file;
  // An empty outline leaves nothing inside.
  EXPECT_NE(file.find("0 0 0 0 re\nW\n"), std::string::npos) << file;
}

// Shadow records reach the file: a hard one as a filled path outside its box, blurred
// ones as one soft-masked picture per look, drawn again where the look recurs (on
// another page too); a shadow of no alpha draws nothing.
TEST(HtTarnelExport, ShadowsAreFilledOrSoftMaskedPictures) {
  const auto props = [](float X, float Blur, uint32_t Color) {
    THtShadowProps p;
    MakeShadowProps(p, TRectF{X, 10, X + 40, 30}, 0, true, 3, 3, Blur, Color, 255, false);
    return p;
  };
  THtMetaList first(true), second(true);
  first.Add(new THtMetaShadowRec(nullptr, props(10, 0, 0xFFFF0000)));
  first.Add(new THtMetaShadowRec(nullptr, props(100, 6, 0xFF0000FF)));
  first.Add(new THtMetaShadowRec(nullptr, props(200, 6, 0xFF0000FF)));
  first.Add(new THtMetaShadowRec(nullptr, props(300, 6, 0x000000FF)));
  second.Add(new THtMetaShadowRec(nullptr, props(50, 6, 0xFF0000FF)));
  const std::string file = Export({{&first}, {&second}});
  // The hard shadow: its frame with the box cut out as the clip, then the moved box.
  EXPECT_NE(file.find("\n1 0 0 rg\n13 13 m\n53 13 l\n53 33 l\n13 33 l\nh\nf\n"), std::string::npos) << file;
  EXPECT_NE(file.find("W*"), std::string::npos);
  EXPECT_EQ(Occurrences(file, "/Subtype/Image"), 2u) << file.substr(0, 3000);  // one picture and its mask
  EXPECT_EQ(Occurrences(file, "/SMask"), 1u);
  EXPECT_EQ(Occurrences(file, "/TarnelShadow0 Do"), 3u);
  EXPECT_EQ(Occurrences(file, "/TarnelShadow1"), 0u);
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

// The HTML converted to PDF and written to Dir/Name; an empty path when nothing came out.
std::filesystem::path PdfOfHtml(const std::u16string& Html, const ::tests::TempDir& Dir, const std::string& Name) {
  const THtBytes pdf = THtDocument::HTMLtoPDF(Html, u"", nullptr);
  if (pdf.size() <= 100) return {};
  const std::filesystem::path file = Dir / Name;
  ::tests::WriteFileText(file, std::string(pdf.begin(), pdf.end()));
  return file;
}

// The words pdftotext finds in a PDF file, with their boxes (points from the top left).
struct TWordBox {
  std::string Word;
  double Left, Top, Right, Bottom;
};
std::vector<TWordBox> WordBoxes(const std::filesystem::path& File, int Page) {
  std::vector<TWordBox> boxes;
  const std::string p = std::to_string(Page);
  const std::string bbox = RunTool("pdftotext -f " + p + " -l " + p + " -bbox '" + File.string() + "' -");
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto at = std::sregex_iterator(bbox.begin(), bbox.end(), word); at != std::sregex_iterator(); ++at)
    boxes.push_back({(*at)[5].str(), std::stod((*at)[1].str()), std::stod((*at)[2].str()), std::stod((*at)[3].str()),
                     std::stod((*at)[4].str())});
  return boxes;
}

// Page 1 of a PDF file rendered at 72 dpi by pdftoppm, as RGB pixels.
struct TRgbPage {
  int Width = 0, Height = 0;
  std::string Pixels;
  // Pixels of the box whose channels differ by more than 50 (colour), and those darker
  // than 200 in some channel (ink).
  int Coloured(const TWordBox& Box) const { return Count(Box, [](int Lo, int Hi) { return Hi - Lo > 50; }); }
  int Inked(const TWordBox& Box) const { return Count(Box, [](int Lo, int) { return Lo < 200; }); }
  template <class F>
  int Count(const TWordBox& B, F Test) const {
    int n = 0;
    for (int y = std::max(0, int(B.Top)); y < std::min(Height, int(B.Bottom)); ++y)
      for (int x = std::max(0, int(B.Left)); x < std::min(Width, int(B.Right)); ++x) {
        const auto* p = reinterpret_cast<const uint8_t*>(Pixels.data()) + 3 * (size_t(y) * size_t(Width) + size_t(x));
        n += Test(std::min({p[0], p[1], p[2]}), std::max({p[0], p[1], p[2]})) ? 1 : 0;
      }
    return n;
  }
};
TRgbPage RenderRgb(const std::filesystem::path& File, const std::filesystem::path& Dir) {
  RunTool("pdftoppm -r 72 -f 1 -l 1 '" + File.string() + "' '" + (Dir / "rgb").string() + "'");
  const std::string ppm = ::tests::ReadFileText(Dir / "rgb-1.ppm");
  TRgbPage page;
  int depth = 0, read = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &page.Width, &page.Height, &depth, &read) != 3) return {};
  page.Pixels = ppm.substr(size_t(read) + 1);
  if (page.Pixels.size() != 3 * size_t(page.Width) * size_t(page.Height)) return {};
  return page;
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
  // The emoji face has bitmaps only; DejaVu Sans, which stood in for it with outlines
  // before its bitmaps were drawn, holds both.
  const auto outlines = platform::text::FindFace(u"DejaVu Sans", {});
  ASSERT_TRUE(outlines && outlines->Coverage && outlines->Coverage->Has(0x1F60F) && outlines->Coverage->Has(0x1F612));
  const ::tests::TempDir dir;
  const std::filesystem::path file = PdfOfHtml(
      u"<!DOCTYPE html><html><body style='margin:0'><p style='font: 40px \"Liberation Serif\"; margin: 20px'>"
      u"A: \U0001F60F \U0001F612 \U0001F60F\u200B\U0001F612 end</p></body></html>",
      dir, "emoji.pdf");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string text = RunTool("pdftotext '" + file.string() + "' -");
  // (The zero-width space between the pair is drawn as nothing.)
  EXPECT_NE(text.find("A: \U0001F60F \U0001F612 \U0001F60F\U0001F612 end"), std::string::npos) << text;
  // The colour face's bitmaps, through a Type 3 font.
  EXPECT_NE(RunTool("pdffonts '" + file.string() + "'").find("Type 3"), std::string::npos);
  // Ink in each emoji's box (the pair's two halves apart).
  std::vector<TWordBox> boxes;
  for (const TWordBox& b : WordBoxes(file, 1)) {
    if (b.Word == "A:" || b.Word == "end") continue;
    if (b.Word.size() > 4) {
      const double middle = (b.Left + b.Right) / 2;
      boxes.push_back({b.Word, b.Left, b.Top, middle, b.Bottom});
      boxes.push_back({b.Word, middle, b.Top, b.Right, b.Bottom});
    } else {
      boxes.push_back(b);
    }
  }
  ASSERT_EQ(boxes.size(), 4u);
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

// Emoji that no installed face with outlines holds drew as the stand-in's empty box: the
// colour face has bitmaps only, which no TrueType program carries. They now paint the
// face's bitmaps through a Type 3 font, in colour where the picture has colour, and read
// back as themselves.
TEST(HtTarnelExport, EmojiWithoutAnOutlineFaceDrawTheirColourBitmaps) {
  for (const char* tool : {"pdftotext", "pdftoppm", "pdffonts"})
    if (RunTool(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const auto emoji = platform::text::FindFallbackFace(0x1F4D6, {}, true);
  ASSERT_TRUE(emoji);
  ASSERT_EQ(emoji->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  const auto outlines = platform::text::FindFace(u"DejaVu Sans", {});
  ASSERT_TRUE(outlines && outlines->Coverage);
  for (const char32_t cp : {U'\U0001F4D6', U'\U0001F90D', U'\U0001F1EB', U'\u2705'})
    ASSERT_FALSE(outlines->Coverage->Has(cp));
  // An open book, a white heart, the OK hand, a flag (two letters, one glyph) and a check
  // mark in a box, which is in the Basic Multilingual Plane (it was neither drawn nor read);
  // then a family of four, one picture for eleven units of text.
  const std::u16string kFamily = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  const ::tests::TempDir dir;
  const std::filesystem::path file = PdfOfHtml(
      u"<!DOCTYPE html><html><body style='margin:0'><p style='font: 40px \"DejaVu Sans\"; margin: 20px'>"
      u"A: \U0001F4D6 \U0001F90D \U0001F44C \U0001F1EB\U0001F1F7 \u2705 end</p>"
      u"<p style='font: 40px \"DejaVu Sans\"; margin: 20px'>B: " + kFamily + u" end</p></body></html>",
      dir, "emoji.pdf");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string text = RunTool("pdftotext '" + file.string() + "' -");
  EXPECT_NE(text.find("A: \U0001F4D6 \U0001F90D \U0001F44C \U0001F1EB\U0001F1F7 \u2705 end"), std::string::npos) << text;
  EXPECT_NE(text.find("B: " + platform::StringToUtf8(kFamily) + " end"), std::string::npos) << text;
  const std::string fonts = RunTool("pdffonts '" + file.string() + "'");
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  const TRgbPage page = RenderRgb(file, dir.Path());
  ASSERT_GT(page.Width, 0);
  std::vector<TWordBox> boxes;
  for (const TWordBox& b : WordBoxes(file, 1))
    if (b.Word != "A:" && b.Word != "B:" && b.Word != "end") boxes.push_back(b);
  ASSERT_EQ(boxes.size(), 6u);
  // The box holds the glyph, on the line's baseline: about 1.25 em wide.
  for (const TWordBox& b : boxes) EXPECT_NEAR(b.Right - b.Left, 30 * 1.245, 1.5) << b.Word;
  EXPECT_GT(page.Coloured(boxes[0]), 60) << "book";
  EXPECT_GT(page.Inked(boxes[1]), 50) << "white heart";
  EXPECT_LT(page.Coloured(boxes[1]), 10) << "white heart";
  EXPECT_GT(page.Coloured(boxes[2]), 200) << "hand";
  EXPECT_GT(page.Coloured(boxes[3]), 200) << "flag";
  EXPECT_GT(page.Coloured(boxes[4]), 200) << "check mark";
  EXPECT_GT(page.Inked(boxes[5]), 200) << "family";
}

// The colour face under two families (its own, as the fallback of a face without emoji,
// and the one a document names for its emoji runs) draws through one Type 3 font: each
// picture once.
TEST(HtTarnelExport, AColourFaceUnderTwoFamiliesDrawsEachPictureOnce) {
  for (const char* tool : {"pdftotext", "pdffonts"})
    if (RunTool(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const auto named = platform::text::FindFace(u"Segoe UI Emoji", {});
  ASSERT_TRUE(named);
  ASSERT_EQ(named->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  const ::tests::TempDir dir;
  const std::filesystem::path file = PdfOfHtml(
      u"<!DOCTYPE html><html><body><p style='font: 20px \"DejaVu Sans\"'>a \U0001F4D6\U0001F90D</p>"
      u"<p style='font: 20px \"Segoe UI Emoji\"'>\U0001F4D6\U0001F90D</p></body></html>",
      dir, "two.pdf");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string text = RunTool("pdftotext '" + file.string() + "' -");
  EXPECT_NE(text.find("a \U0001F4D6\U0001F90D\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\U0001F4D6\U0001F90D"), std::string::npos) << text;
  const std::string fonts = RunTool("pdffonts '" + file.string() + "'");
  EXPECT_EQ(Occurrences(fonts, "Type 3"), 1u) << fonts;
  EXPECT_EQ(Occurrences(::tests::ReadFileText(file), "/SMask "), 2u);
}

// More emoji than a Type 3 font has codes fill a second font; a glyph drawn on two pages
// is one font's and one picture's, which both pages use.
TEST(HtTarnelExport, ManyEmojiFillType3FontsThatPagesShare) {
  for (const char* tool : {"pdftotext", "pdffonts"})
    if (RunTool(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const auto colour = platform::text::FindFallbackFace(0x1F600, {}, true);
  const auto outlines = platform::text::FindFace(u"DejaVu Sans", {});
  ASSERT_TRUE(colour && outlines && outlines->Coverage);
  const auto face = platform::text::TFontFace::OpenInstalled(*colour);
  ASSERT_TRUE(face);
  // Emoji shown as emoji by default, each a glyph of the colour face that DejaVu lacks.
  std::u16string all, first;
  int count = 0;
  for (char32_t cp = 0x1F300; cp < 0x1FB00 && count < 300; ++cp) {
    if (!u_hasBinaryProperty(UChar32(cp), UCHAR_EMOJI_PRESENTATION) || !face->GlyphIndex(cp) ||
        outlines->Coverage->Has(cp))
      continue;
    const char16_t pair[2] = {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    all.append(pair, 2);
    all += u' ';
    if (count++ < 10) first.append(pair, 2);
  }
  ASSERT_EQ(count, 300);
  const ::tests::TempDir dir;
  const std::filesystem::path file = PdfOfHtml(
      u"<!DOCTYPE html><html><body><p style='font: 16px \"DejaVu Sans\"'>" + all +
          u"</p><p style='page-break-before: always; font: 16px \"DejaVu Sans\"'>" + first + u"</p></body></html>",
      dir, "many.pdf");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string fonts = RunTool("pdffonts '" + file.string() + "'");
  EXPECT_EQ(Occurrences(fonts, "Type 3"), 2u) << fonts;
  // One picture a glyph, each with its soft mask: 300, not 310.
  EXPECT_EQ(Occurrences(::tests::ReadFileText(file), "/SMask "), 300u);
  // Every emoji reads back, in order, on both pages.
  std::u16string spaceless;
  for (const char16_t unit : all)
    if (unit != u' ') spaceless += unit;
  std::string words, second;
  for (const TWordBox& b : WordBoxes(file, 1)) words += b.Word;
  for (const TWordBox& b : WordBoxes(file, 2)) second += b.Word;
  EXPECT_EQ(words, platform::StringToUtf8(spaceless));
  EXPECT_EQ(second, platform::StringToUtf8(first));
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

// An emoji in emoji presentation draws in the colour face where the main face has a plain
// glyph for it (DejaVu Sans: the smirk, the heart) and where it takes the emoji selector;
// with the text selector the heart keeps DejaVu's black glyph. A subdivision flag (a
// black flag and tag characters) and an emoji with its skin tone are one picture each.
// Before, the smirk and the heart drew DejaVu's black glyphs, and the flag a black flag
// and five empty boxes. The layout measures what is drawn: a line of pictures ends
// inside its box.
TEST(HtTarnelExport, EmojiPresentationDrawsTheColourFace) {
  for (const char* tool : {"pdftotext", "pdftoppm", "pdffonts"})
    if (RunTool(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const auto emoji = platform::text::FindFallbackFace(0x1F60F, {}, true);
  ASSERT_TRUE(emoji);
  ASSERT_EQ(emoji->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  const auto outlines = platform::text::FindFace(u"DejaVu Sans", {});
  ASSERT_TRUE(outlines && outlines->Coverage && outlines->Coverage->Has(0x1F60F) && outlines->Coverage->Has(0x2764));
  const std::u16string kScotland = u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F";
  std::u16string many;
  for (int i = 0; i < 24; ++i) many += u"\U0001F60F ";
  const ::tests::TempDir dir;
  const std::filesystem::path file = PdfOfHtml(
      u"<!DOCTYPE html><html><body style='margin:0'><p style='font: 40px \"DejaVu Sans\"; margin: 20px'>"
      u"A: \U0001F60F b \u2764\uFE0F c \u2764\uFE0E d " + kScotland + u" e \U0001F44D\U0001F3FD end</p>"
      u"<p style='font: 20px \"DejaVu Sans\"; margin: 20px; width: 300px'>" + many + u"</p></body></html>",
      dir, "presentation.pdf");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(QpdfProblems(file), "");
  const TRgbPage page = RenderRgb(file, dir.Path());
  ASSERT_GT(page.Width, 0);
  std::vector<TWordBox> first, second;
  std::string words;
  for (const TWordBox& b : WordBoxes(file, 1)) {
    if (b.Top < 70) words += b.Word + " ";
    if (static_cast<unsigned char>(b.Word[0]) >= 0x80) (b.Top < 70 ? first : second).push_back(b);
  }
  // Each reads back as its text.
  EXPECT_EQ(words, "A: \U0001F60F b \u2764\uFE0F c \u2764\uFE0E d " + platform::StringToUtf8(kScotland) +
                       " e \U0001F44D\U0001F3FD end ");
  ASSERT_EQ(first.size(), 5u);
  // A picture is 1.245 em wide (30 pt); DejaVu's smirk is about 1.04 em.
  for (const size_t k : {0, 1, 3, 4}) EXPECT_NEAR(first[k].Right - first[k].Left, 30 * 1.245, 1.5) << first[k].Word;
  EXPECT_GT(page.Coloured(first[0]), 200) << "smirk";
  EXPECT_GT(page.Coloured(first[1]), 200) << "heart with the emoji selector";
  EXPECT_GT(page.Inked(first[2]), 50) << "heart with the text selector";
  EXPECT_LT(page.Coloured(first[2]), 10) << "heart with the text selector";
  EXPECT_GT(page.Coloured(first[3]), 200) << "flag";
  EXPECT_GT(page.Coloured(first[4]), 200) << "thumb with its skin tone";
  // The line of smirks breaks where the pictures fill the 300 px (225 pt) box.
  ASSERT_EQ(second.size(), 24u);
  double right = 0;
  size_t lines = 0;
  for (size_t k = 0; k < second.size(); ++k) {
    right = std::max(right, second[k].Right);
    if (k == 0 || second[k].Top > second[k - 1].Top + 1) ++lines;
  }
  EXPECT_LE(right, (20 + 300) * 0.75 + 0.5);
  // 18.7 pt a picture and 4.8 pt a space: 9 a line (DejaVu's smirks, 15.6 pt, made 10).
  EXPECT_EQ(lines, 3u);
}

}  // namespace
}  // namespace tarnel::tests
