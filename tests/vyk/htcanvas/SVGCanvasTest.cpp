// The SVG canvas: what each drawing call writes, groups of transforms and clips, pages,
// the reference canvas class, markup that document text cannot break out of, and the
// text and image elements that real fonts (pinned font files) and pictures give.
#include "vyk/htcanvas/SVGCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/SVGCanvasFonts.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastStringList.h"

namespace tests {
namespace {

using namespace vyk;

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

// The class sheet's rules (each with its CR LF) in name order: the sheet itself comes in
// the indexer's table order.
std::string SortedRules(const String& Sheet) {
  const std::string text = Utf8(Sheet);
  std::vector<std::string> rules;
  for (size_t start = 0, end; start < text.size(); start = end) {
    end = text.find("\r\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    rules.push_back(text.substr(start, end - start));
  }
  std::sort(rules.begin(), rules.end());
  std::string out;
  for (const std::string& r : rules) out += r;
  return out;
}

THtCanvasScene SceneOf(const TRect& ViewPort, float Scale = 1) {
  THtCanvasScene scene;
  scene.Init(ViewPort, nullptr);
  scene.Scale = Scale;
  return scene;
}

// Stands for an image object: the canvas only passes it to GetImageFacts.
// A picture of no known size; the canvases under test take their facts from elsewhere.
THtImage* SomeImage() {
  static THtImage image;
  return &image;
}

// An SVG canvas whose fonts and images answer with fixed facts.
class TFactsSVGCanvas : public THtSVGCanvas {
 public:
  THtSVGTextFacts TextFacts;
  THtSVGImageFacts ImageFacts;
  bool HasImageFacts = false;

 protected:
  bool GetTextFacts(THtFont*, const THtTextStyle&, THtSVGTextFacts& Facts) override {
    Facts = TextFacts;
    return true;
  }
  bool GetImageFacts(THtImage*, THtSVGImageFacts& Facts) override {
    Facts = ImageFacts;
    return HasImageFacts;
  }
};

class SVGCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    C.BeginScene(SceneOf({0, 0, 100, 50}));
    C.TextFacts.FontName = u"Arial";
    C.TextFacts.FontHeight = 12;
    C.TextFacts.Ascent = 9.5f;
    C.TextFacts.TextColor = 0xFF000000;
  }

  // The scene's markup so far.
  std::string Out() const { return Utf8(C.Writer()->AsString()); }
  void Text(const String& s) { C.DrawString(s, TRectF{1, 2, 50, 20}, nullptr, UnreadTextStyle(), 1, -1); }

  TFactsSVGCanvas C;
  THtPen Pen{0xFF0000FF, 2};
  THtBrush Red{0xFFFF0000};
};

TEST_F(SVGCanvas, ShapesAndSolidFills) {
  C.FillRectangle(&Red, 0, 0, 10, 10);
  EXPECT_EQ(Out(), "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\" fill-opacity=\"1\"/>");
  C.BeginScene(SceneOf({0, 0, 100, 50}));
  THtBrush half(0x80336699);
  C.FillEllipse(&half, 0, 0, 10, 20);
  C.DrawEllipse(&Pen, 1, 1, 4, 4);
  C.DrawRectangle(&Pen, 1, 2, 3, 4);
  C.DrawLine(&Pen, 1, 2, 3.5f, 4);
  C.RoundRect(&Pen, TRectF{0, 0, 20, 10}, 4, 3);
  C.FillRoundRect(&half, TRectF{0, 0, 20, 10}, 4, 3);
  EXPECT_EQ(Out(),
            "<ellipse cx=\"5\" cy=\"10\" rx=\"5\" ry=\"10\" fill=\"#336699\" fill-opacity=\".5\"/>"
            "<ellipse cx=\"3\" cy=\"3\" rx=\"2\" ry=\"2\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\"/>"
            "<rect fill=\"none\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" stroke=\"#0000ff\" stroke-width=\"2\"/>"
            "<line x1=\"1\" y1=\"2\" x2=\"3.5\" y2=\"4\" stroke=\"#0000ff\" stroke-width=\"2\"/>"
            "<rect fill=\"none\" x=\"0\" y=\"0\" width=\"20\" height=\"10\" rx=\"4\" ry=\"3\" stroke=\"#0000ff\" "
            "stroke-width=\"2\"/>"
            "<rect  x=\"0\" y=\"0\" width=\"20\" height=\"10\" rx=\"4\" ry=\"3\" fill=\"#336699\" "
            "fill-opacity=\".5\" stroke=\"none\"/>");
}

TEST_F(SVGCanvas, PathsAreWrittenAsTheirPathText) {
  THtCustomPath path(false);
  path.AddRectangle(0, 0, 5, 5);
  C.FillPath(&Red, &path);
  C.DrawPath(&Pen, &path);
  EXPECT_EQ(Out(), "<path  fill=\"#ff0000\" fill-opacity=\"1\"  d=\"M0 0h5 v5 h-5 z \"/>"
                   "<path fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\" d=\"M0 0h5 v5 h-5 z \"/>");
}

TEST_F(SVGCanvas, GradientsAreWrittenBeforeTheShapeWithRunningIds) {
  std::unique_ptr<THtBrush> linear(
      THtBrush::ClassInfo.CreateGradient(TRectF{0, 0, 10, 0}, 0, 0, 0, TRectF{0, 0, 10, 10}));
  linear->SetGradientColors({0, 1}, {0xFFFF0000, 0x800000FF});
  C.FillRectangle(linear.get(), 0, 0, 10, 10);
  EXPECT_EQ(Out(),
            "<linearGradient id=\"lg0\" gradientUnits=\"userSpaceOnUse\" x1=\"5\" y1=\"10\" x2=\"5\" y2=\"0\">"
            "<stop offset=\"0\" stop-color=\"#ff0000\" stop-opacity=\"1\"/> "
            "<stop offset=\"1\" stop-color=\"#0000ff\" stop-opacity=\".5\"/></linearGradient>"
            "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" style=\"fill:url(#lg0)\"/>");

  C.BeginScene(SceneOf({0, 0, 100, 50}));
  THtMatrixData m;
  m.Init(2, 0, 0, 1, 0, 0);
  std::unique_ptr<THtBrush> radial(THtBrush::ClassInfo.CreateRadialGradient(0, 0, 5, 6, 4, 5, 3.33333f, m));
  radial->SetGradientColors({0, 0.5f, 1}, {0xFF000000, 0xFF808080, 0xFFFFFFFF});
  C.FillEllipse(linear.get(), 0, 0, 4, 4);
  C.FillEllipse(radial.get(), 0, 0, 10, 12);
  C.FillRoundRect(linear.get(), TRectF{0, 0, 4, 4}, 1, 1);
  THtCustomPath path(false);
  path.AddRectangle(0, 0, 1, 1);
  C.FillPath(radial.get(), &path);
  const std::string out = Out();
  EXPECT_NE(out.find("<ellipse cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" style=\"fill:url(#lg1)\"/>"), std::string::npos);
  EXPECT_NE(out.find("<radialGradient id=\"rg2\" gradientUnits=\"userSpaceOnUse\" cx=\"5\" cy=\"6\" r=\"3.3333\" "
                     "fx=\"4\" fy=\"5\" gradientTransform=\" scale(2,1)\"><stop offset=\"0\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("style=\"fill:url(#rg2)\"/>"), std::string::npos);
  EXPECT_NE(out.find("<rect style=\"fill:url(#lg3)\" stroke=\"none\" x=\"0\" y=\"0\" width=\"4\" height=\"4\" "
                     "rx=\"1\" ry=\"1\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<path  fill=\"none\" style=\"fill:url(#rg4)\"  d=\"M0 0h1 v1 h-1 z \"/>"), std::string::npos)
      << out;

  // A gradient without stops fills with the brush's colour.
  C.BeginScene(SceneOf({0, 0, 100, 50}));
  std::unique_ptr<THtBrush> empty(THtBrush::ClassInfo.CreateGradient(TRectF{}, 0, 0, 0, TRectF{}));
  empty->SetColor(0xFF00FF00);
  C.FillRectangle(empty.get(), 0, 0, 1, 1);
  EXPECT_EQ(Out(), "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#00ff00\" fill-opacity=\"1\"/>");
}

TEST_F(SVGCanvas, ScenesOpenGroupsForScaleAndViewport) {
  C.BeginScene(SceneOf({0, 0, 100, 50}, 2));
  EXPECT_EQ(Out(), "<g transform=\" scale(2,2)\">");
  C.EndScene();
  EXPECT_EQ(Out(), "<g transform=\" scale(2,2)\"></g>");
  C.BeginScene(SceneOf({10, 20, 100, 50}, 1.5f));
  C.EndScene();
  EXPECT_EQ(Out(), "<g transform=\" scale(1.5,1.5)\"><g transform=\"translate(10,20)\"></g></g>");
}

TEST_F(SVGCanvas, StateLevelsCloseTheirGroups) {
  C.SaveState();
  C.TranslateTransform(10, 5);
  C.RestoreState();
  EXPECT_EQ(Out(), "<g transform=\"translate(10,5)\"></g>");

  C.BeginScene(SceneOf({0, 0, 100, 50}));
  C.SaveState();
  C.IntersectClip(TRectF{0, 0, 10.125f, 20});
  C.IntersectClip(TRectF{1, 1, 2, 2});
  C.RestoreState();
  EXPECT_EQ(Out(),
            "<defs><clipPath id=\"0\"><rect x=\"0\" y=\"0\" width=\"10.12\" height=\"20\"/></clipPath></defs>"
            "<g clip-path=\"url(#0)\">"
            "<defs><clipPath id=\"1\"><rect x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></clipPath></defs>"
            "<g clip-path=\"url(#1)\"></g></g>");
  // The group holds the matrix itself, also when it replaces the current one.
  C.BeginScene(SceneOf({0, 0, 100, 50}));
  C.MatrixTransform(M(0, 1, -1, 0, 0, 0), false);
  C.RotateTransform(0);  // the identity writes no group
  C.EndScene();
  EXPECT_EQ(Out(), "<g transform=\"matrix(0,1,-1,0,0,0)\"></g>");
}

TEST_F(SVGCanvas, ScenesEndBalancedWhateverTheStateLevels) {
  C.SaveState();
  C.TranslateTransform(1, 1);
  C.SaveState();
  C.IntersectClip(TRectF{0, 0, 1, 1});
  C.EndScene();  // two levels never restored
  const std::string out = Out();
  EXPECT_EQ(out.substr(out.size() - 8), "</g></g>") << out;
  // More restores than saves close nothing more.
  C.BeginScene(SceneOf({0, 0, 100, 50}, 2));
  C.RestoreState();
  C.RestoreState();
  C.EndScene();
  EXPECT_EQ(Out(), "<g transform=\" scale(2,2)\"></g>");
}

TEST_F(SVGCanvas, ClipPathsThatAreRectanglesClipAsRectangles) {
  THtCustomPath rect(true);
  rect.AddRectangle(1, 2, 3, 4);
  C.IntersectClip(&rect);
  THtCustomPath triangle(true);
  triangle.Parse(u"M0 0L10 0L0 10Z");
  C.IntersectClip(&triangle);
  EXPECT_EQ(Out(),
            "<defs><clipPath id=\"0\"><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></clipPath></defs>"
            "<g clip-path=\"url(#0)\">"
            "<defs><clipPath id=\"c1\"><path d=\"M0 0h10 l-10 10 z \"/></clipPath></defs>"
            "<g clip-path=\"url(#c1)\">");
}

TEST_F(SVGCanvas, TextUsesSharedFontClasses) {
  C.TextFacts.FontStyle = {hfsBold, hfsUnderline};
  Text(u"Hello\u00A0world");
  C.TextFacts.FontStyle = {hfsItalic, hfsStrikeOut, hfsUnderline};
  C.TextFacts.WritingMode = 1;
  C.DrawString(u"abcdef", TRectF{0, 0, 10, 10}, nullptr, UnreadTextStyle(), 2, 3);
  C.TextFacts.FontStyle = {};
  C.TextFacts.WritingMode = 0;
  C.DrawString(u"xyz", TRectF{0, 0, 10, 10}, nullptr, UnreadTextStyle(), 9, 3);
  EXPECT_EQ(Out(),
            "<text x=\"1\" y=\"11.5\" class=\"f0\" style=\"text-decoration:underline;\">Hello world</text>\r\n"
            "<text x=\"0\" y=\"9.5\" class=\"f1\" style=\"text-decoration:underline line-through;"
            "writing-mode:vertical-rl;\">bcd</text>\r\n"
            "<text x=\"0\" y=\"9.5\" class=\"f2\"></text>\r\n");
  EXPECT_EQ(SortedRules(C.Style()),
            ".f0{font-family: Arial;font-size:12px;fill:#000000;font-weight:bold;}\r\n"
            ".f1{font-family: Arial;font-size:12px;fill:#000000;font-style:italic;}\r\n"
            ".f2{font-family: Arial;font-size:12px;fill:#000000;}\r\n");
  // The same font again shares its class.
  C.BeginScene(SceneOf({0, 0, 100, 50}));
  Text(u"again");
  EXPECT_EQ(Out(), "<text x=\"1\" y=\"11.5\" class=\"f2\">again</text>\r\n");
}

TEST_F(SVGCanvas, AnchorsGiveTheNextTextItsId) {
  C.DrawLink(TRectF{}, u"first", true);
  C.DrawLink(TRectF{}, u"second", true);  // no text between: the first keeps an empty anchor
  C.DrawLink(TRectF{}, u"ignored", false);
  Text(u"x");
  Text(u"y");
  EXPECT_EQ(Out(),
            "<a id=\"first\"></a>"
            "<text x=\"1\" y=\"11.5\" id=\"second\" class=\"f0\">x</text>\r\n"
            "<text x=\"1\" y=\"11.5\" class=\"f0\">y</text>\r\n");
  C.BeginScene(SceneOf({0, 0, 100, 50}));
  C.BeginLink(u"https://example.com/?a=1&b=2", u"Title");
  C.EndLink();
  EXPECT_EQ(Out(), "<a href=\"https://example.com/?a=1&amp;b=2\" title=\"Title\"></a>");
}

TEST_F(SVGCanvas, ImagesByReferenceOrData) {
  C.DrawImage(SomeImage(), TRectF{1, 2, 11, 12}, 1);  // the image has nothing to give
  EXPECT_EQ(Out(), "");
  C.HasImageFacts = true;
  C.ImageFacts.Ref = u"images/a.png";
  C.DrawImage(SomeImage(), TRectF{1, 2, 11, 12}, 0.5f);
  C.ImageFacts.Ref.clear();
  C.ImageFacts.HasData = true;
  C.ImageFacts.Bytes = {'G', 'I', 'F', '8', '9', 'a'};
  C.FillImage(TRectF{0, 0, 0, 5}, SomeImage(), 0, 0, nullptr, 1, 0);
  C.ImageFacts.Bytes = {'a', 'b', 'c'};  // no format known: no picture type is claimed
  C.DrawImage(SomeImage(), TRectF{0, 0, 1, 1}, 1);
  EXPECT_EQ(Out(), "<image x=\"1\" y=\"2\" width=\"10\" height=\"10\" xlink:href=\"images/a.png\"/>"
                   "<image x=\"0\" y=\"0\" height=\"5\" xlink:href=\"data:image/gif;base64,R0lGODlh\"/>"
                   "<image x=\"0\" y=\"0\" width=\"1\" height=\"1\" "
                   "xlink:href=\"data:application/octet-stream;base64,YWJj\"/>");

  C.BeginScene(SceneOf({0, 0, 100, 50}));
  THtBrush image(0xFF00FF00);
  image.Kind = hbImage;
  image.Image = SomeImage();
  C.FillRectangle(&image, 0, 0, 2, 2);
  C.ImageFacts.Ref = u"a.png";
  THtImage sized;
  sized.Width = 3;
  sized.Height = 4;
  image.Image = &sized;
  THtMatrixData moved;
  moved.Init(1, 0, 0, 1, 5, 6);
  image.SetMatrix(moved);
  C.FillRectangle(&image, 0, 0, 2, 2);
  C.HasImageFacts = false;
  C.FillRectangle(&image, 0, 0, 2, 2);  // nothing to refer to: the brush's colour
  // A picture fills through a pattern: of its own size from the origin, or, of no
  // known size, once over the box.
  EXPECT_EQ(Out(), "<defs><pattern id=\"p0\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"2\" "
                   "height=\"2\"><image x=\"0\" y=\"0\" width=\"2\" height=\"2\" "
                   "xlink:href=\"data:application/octet-stream;base64,YWJj\"/></pattern></defs>"
                   "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" style=\"fill:url(#p0)\"/>"
                   "<defs><pattern id=\"p1\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"3\" "
                   "height=\"4\" patternTransform=\"translate(5,6)\"><image x=\"0\" y=\"0\" width=\"3\" "
                   "height=\"4\" xlink:href=\"a.png\"/></pattern></defs>"
                   "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" style=\"fill:url(#p1)\"/>"
                   "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#00ff00\" fill-opacity=\"1\"/>");
}

TEST_F(SVGCanvas, DataAddressesNameThePictureFormat) {
  auto padded = [](std::initializer_list<uint8_t> Head, size_t Size) {
    THtBytes bytes(Head);
    bytes.resize(Size);
    return bytes;
  };
  THtBytes emf = padded({1, 0, 0, 0}, 45);
  std::copy_n(" EMF", 4, emf.begin() + 40);
  const struct {
    THtBytes Bytes;
    const char* Type;
  } cases[] = {
      {padded({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 16), "image/webp"},
      {padded({0, 0, 1, 0}, 6), "image/vnd.microsoft.icon"},
      {emf, "image/emf"},
      {padded({0xD7, 0xCD, 0xC6, 0x9A}, 45), "image/wmf"},
      {padded({1, 0, 9, 0}, 45), "image/wmf"},  // a Windows metafile starts with 1 too
      {padded({1, 0, 0, 0}, 45), "application/octet-stream"},
  };
  C.ImageFacts.HasData = true;
  C.HasImageFacts = true;
  for (const auto& c : cases) {
    C.BeginScene(SceneOf({0, 0, 100, 50}));
    C.ImageFacts.Bytes = c.Bytes;
    C.DrawImage(SomeImage(), TRectF{0, 0, 1, 1}, 1);
    EXPECT_EQ(Out().substr(0, Out().find(";base64,")),
              std::string("<image x=\"0\" y=\"0\" width=\"1\" height=\"1\" xlink:href=\"data:") + c.Type);
  }
}

TEST_F(SVGCanvas, DocumentTextCannotAddMarkupOrStyle) {
  C.DrawLink(TRectF{}, u"a\" onclick=\"x", true);
  C.CustomAttributes().Add(u"onload x=\"1\"=y");  // a name that is no plain name is left out
  C.CustomAttributes().Add(u"data-n=<b>'q'</b>");
  C.TextFacts.FontName = u"Evil;}text{fill:red}</style><script>";
  Text(u"</text><script>alert('x')</script>");
  C.BeginLink(u"\"><script>", u"'");
  C.HasImageFacts = true;
  C.ImageFacts.Ref = u"x.png'); background:url('http://evil/";
  THtBrush image(0);
  image.Kind = hbImage;
  image.Image = SomeImage();
  C.FillRectangle(&image, 0, 0, 1, 1);
  C.DrawImage(SomeImage(), TRectF{0, 0, 1, 1}, 1);
  const std::string out = Out();
  EXPECT_EQ(out.find("<script"), std::string::npos) << out;
  EXPECT_EQ(out.find(" onclick=\""), std::string::npos) << out;
  EXPECT_NE(out.find(" id=\"a&quot; onclick=&quot;x\""), std::string::npos) << out;
  EXPECT_EQ(out.find("onload"), std::string::npos) << out;
  EXPECT_NE(out.find(" data-n=\"&lt;b&gt;&#39;q&#39;&lt;/b&gt;\""), std::string::npos) << out;
  EXPECT_NE(out.find("<image x=\"0\" y=\"0\" width=\"1\" height=\"1\" "
                     "xlink:href=\"x.png&#39;); background:url(&#39;http://evil/\"/></pattern>"),
            std::string::npos)
      << out;
  const std::string css = Utf8(C.Style());
  EXPECT_EQ(css.find("</style>"), std::string::npos) << css;
  EXPECT_NE(css.find("font-family: \"Evil;}text{fill:red}\\3c /style\\3e \\3c script\\3e \";"), std::string::npos)
      << css;
}

TEST_F(SVGCanvas, PagesGetFramedDocumentsAndThePageCount) {
  THtSVGCanvas canvas;
  canvas.BeginPaging(50.8f, 25.4f, 96, coPortrait);
  for (int page = 0; page < 3; ++page) {
    if (page > 0) canvas.NewPage(coPortrait);
    canvas.BeginScene(SceneOf({0, 0, 192, 96}));
    canvas.Writer()->Add(u"<!-- page of $$|$# -->");
    canvas.EndScene();
  }
  canvas.EndPaging();
  ASSERT_EQ(canvas.PageCount(), 3);
  auto* first = dynamic_cast<THtPageSVG*>(canvas.GetPage(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Utf8(first->SVG),
            "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"192\" height=\"96\"><!-- page of 3 --></svg>");
}

TEST(SVGCanvasClass, AsksTheReferenceCanvasClass) {
  const THtSVGCanvasClassInfo& svg = THtSVGCanvas::ClassInfo;
  ASSERT_EQ(HtRefCanvasClass, nullptr);
  // Without any canvas class set, the base canvas answers (start-up stores the raster
  // canvas as the default; it goes back afterwards).
  const THtCanvasClass startupDefault = HtDefaultCanvasClass;
  HtDefaultCanvasClass = nullptr;
  EXPECT_EQ(svg.RefCanvas(), &THtCanvas::ClassInfo);
  EXPECT_EQ(svg.PathClass(), &THtCustomPath::ClassInfo);
  EXPECT_EQ(svg.PageClass(), &THtPageSVG::ClassInfo);
  EXPECT_EQ(svg.GetFlags(), (THtCanvasFlags{hcfNeedBuffer, hcfCacheTextWidth, hcfScaleCanvasDrawing,
                                            hcfSupportsImageRef}));

  HtDefaultCanvasClass = &TTestCanvas::ClassInfo;
  EXPECT_EQ(svg.RefCanvas(), &TTestCanvas::ClassInfo);
  EXPECT_EQ(svg.PathClass(), &TTestPath::ClassInfo);
  EXPECT_EQ(svg.MeasureString(u"abcd", nullptr, UnreadTextStyle(), 2, 2, 2), 40);
  // The override wins; an SVG canvas class never answers for itself.
  HtRefCanvasClass = &THtSVGCanvas::ClassInfo;
  EXPECT_EQ(svg.RefCanvas(), &THtCanvas::ClassInfo);
  HtRefCanvasClass = nullptr;
  HtDefaultCanvasClass = startupDefault;

  // The canvas builds its pages of its own class.
  std::unique_ptr<THtCanvas> canvas(svg.Create());
  canvas->BeginPaging(10, 10, 96, coDefault);
  EXPECT_EQ(canvas->GetPage(0)->ClassType(), &THtPageSVG::ClassInfo);
}

TEST(SVGCanvasClass, DrawingBeforeAnySceneIsKept) {
  THtSVGCanvas canvas;
  THtBrush brush(0xFF000000);
  canvas.FillRectangle(&brush, 0, 0, 1, 1);
  canvas.SaveState();
  canvas.TranslateTransform(1, 1);
  canvas.EndScene();
  EXPECT_EQ(Utf8(canvas.Writer()->AsString()),
            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#000000\" fill-opacity=\"1\"/>"
            "<g transform=\"translate(1,1)\"></g>");
}

// --- real fonts and pictures ---

THtBytes FileBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An SVG canvas drawing text in fonts of pinned files and pictures of the canvas
// class's own image class.
class SVGCanvasReal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start-up stores a canvas class that makes real fonts and pictures.
    ASSERT_NE(THtSVGCanvas::ClassInfo.RefCanvas(), &THtCanvas::ClassInfo);
    C.BeginScene(SceneOf({0, 0, 120, 80}));
  }

  std::string Out() const { return Utf8(C.Writer()->AsString()); }
  THtFont* Font(const char16_t* Family, float Height, THtFontStyles Style) {
    THtFont* font = Fonts->GetFont(Family, Height, Style);
    EXPECT_TRUE(font->Custom) << "not the font of its pinned file";
    return font;
  }
  std::unique_ptr<THtImage> Picture(const THtBytes& Bytes) {
    return std::unique_ptr<THtImage>(THtSVGCanvas::ClassInfo.ImageClass()->CreateFromData(Bytes));
  }

  std::unique_ptr<THtFontCollection> Fonts = PinnedFontCollection();
  THtSVGCanvas C;
};

struct TTextCase {
  const char16_t* Family;
  float Height;
  THtFontStyles Style;
  int CellAscent;  // of the font's file, in units of 2048 to the em
  uint32_t Color;
  TCSSWritingMode WritingMode;
  TRectF R;
  const char16_t* Text;
  int32_t First, Length;
  bool Ex;  // through DrawStringEx
  const char* Element;
  const char* Rule;  // the rule of a class new with this element
};

const TTextCase kTextCases[] = {
    {u"Liberation Sans", 20, {}, 1854, 0xFF000080, wmHorizontalTB, {5, 4, 115, 30}, u"Wave office", 1, -1, false,
     "<text x=\"5\" y=\"22.1055\" class=\"f0\">Wave office</text>\r\n",
     ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;}"},
    {u"Liberation Sans", 14, {hfsBold, hfsUnderline}, 1854, 0xFFB22222, wmHorizontalTB, {8, 30.5f, 60, 50},
     u"Bold 42", 1, -1, true,
     "<text x=\"8\" y=\"43.1738\" class=\"f1\" style=\"text-decoration:underline;\">Bold 42</text>\r\n",
     ".f1{font-family: Liberation Sans;font-size:14px;fill:#b22222;font-weight:bold;}"},
    {u"Liberation Serif", 16.5f, {hfsItalic, hfsStrikeOut}, 1825, 0x80006400, wmVerticalRL, {62.25f, 28, 115, 50},
     u"(italic)", 2, 6, true,
     "<text x=\"62.25\" y=\"42.7034\" class=\"f2\" style=\"text-decoration:line-through;writing-mode:vertical-rl;\">"
     "italic</text>\r\n",
     ".f2{font-family: Liberation Serif;font-size:16.5px;fill:#00640080;font-style:italic;}"},
    {u"DejaVu Sans", 11, {}, 1901, 0xFF000000, wmHorizontalTB, {5, 56, 115, 75}, u"a<b & c\u00A0d", 1, -1, false,
     "<text x=\"5\" y=\"66.2104\" class=\"f3\">a&lt;b &amp; c d</text>\r\n",
     ".f3{font-family: DejaVu Sans;font-size:11px;fill:#000000;}"},
    // The first font again shares its class.
    {u"Liberation Sans", 20, {}, 1854, 0xFF000080, wmHorizontalTB, {0, 0, 50, 20}, u"again", 1, -1, false,
     "<text x=\"0\" y=\"18.1055\" class=\"f0\">again</text>\r\n", ""},
};

TEST_F(SVGCanvasReal, TextTakesTheFontAndItsAscent) {
  std::string rules;
  for (const TTextCase& t : kTextCases) {
    SCOPED_TRACE(t.Element);
    THtFont* font = Font(t.Family, t.Height, t.Style);
    // The baseline lies the font's cell ascent below the top of the box.
    EXPECT_NEAR(font->Ascent, t.CellAscent * t.Height / 2048, 1e-4);
    THtTextStyle style;
    style.Color = t.Color;
    style.WritingMode = t.WritingMode;
    C.BeginScene(SceneOf({0, 0, 120, 80}));
    if (t.Ex)
      C.DrawStringEx(t.Text, t.R, font, style, {}, nullptr, nullptr, t.First, t.Length);
    else
      C.DrawString(t.Text, t.R, font, style, t.First, t.Length);
    EXPECT_EQ(Out(), t.Element);
    if (*t.Rule) rules += std::string(t.Rule) + "\r\n";
  }
  EXPECT_EQ(SortedRules(C.Style()), rules);
  // Without a font there is nothing to write.
  C.BeginScene(SceneOf({0, 0, 120, 80}));
  C.DrawString(u"x", TRectF{0, 0, 10, 10}, nullptr, UnreadTextStyle(), 1, -1);
  EXPECT_EQ(Out(), "");
}

// The bytes a data address carries between Prefix and Suffix, its line breaks left
// out; fails when the address does not have both.
::testing::AssertionResult CarriesBytes(const std::string& Out, const std::string& Prefix, const std::string& Suffix,
                                        const THtBytes& Bytes) {
  if (Out.size() < Prefix.size() + Suffix.size() || Out.compare(0, Prefix.size(), Prefix) != 0 ||
      Out.compare(Out.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
    return ::testing::AssertionFailure() << "not framed by " << Prefix << " ... " << Suffix << ": "
                                         << Out.substr(0, 200);
  std::string data = Out.substr(Prefix.size(), Out.size() - Prefix.size() - Suffix.size());
  for (size_t at; (at = data.find("&#13;&#10;")) != std::string::npos;) data.erase(at, 10);
  if (data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos)
    return ::testing::AssertionFailure() << "not Base64: " << data.substr(0, 200);
  if (HtBase64Decode(platform::Utf8ToString(data)) != Bytes) return ::testing::AssertionFailure() << "other bytes";
  return ::testing::AssertionSuccess();
}

struct TImageCase {
  const char* File;  // under tests/data; none: Text is the picture
  const char* Text;
  const char* MediaType;
};

const TImageCase kImageCases[] = {
    {"images/rgb.png", nullptr, "image/png"},
    {"images/rgb24.bmp", nullptr, "image/bmp"},
    {"svgcanvas/sources/picture.bmp", nullptr, "image/bmp"},
    {"images/rgb.jpg", nullptr, "image/jpeg"},
    {"images/rgba.gif", nullptr, "image/gif"},
    {"images/rgba.tif", nullptr, "image/tiff"},
    {nullptr, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", "image/svg+xml"},
};

TEST_F(SVGCanvasReal, PicturesAreWrittenAsDataOfTheirType) {
  for (const TImageCase& c : kImageCases) {
    SCOPED_TRACE(c.MediaType);
    const THtBytes bytes = c.File ? FileBytes(DataDir() / c.File) : THtBytes(c.Text, c.Text + std::strlen(c.Text));
    ASSERT_GT(bytes.size(), 16u);
    std::unique_ptr<THtImage> picture = Picture(bytes);
    C.BeginScene(SceneOf({0, 0, 120, 80}));
    C.DrawImage(picture.get(), TRectF{1, 2, 11, 12}, 0.5f);
    EXPECT_TRUE(CarriesBytes(Out(),
                             std::string("<image x=\"1\" y=\"2\" width=\"10\" height=\"10\" xlink:href=\"data:") +
                                 c.MediaType + ";base64,",
                             "\"/>", bytes));
    THtBrush brush(0xFF00FF00);
    brush.Kind = hbImage;
    brush.Image = picture.get();
    C.BeginScene(SceneOf({0, 0, 120, 80}));
    C.FillRectangle(&brush, 0, 0, 4, 4);
    const std::string out = Out();
    const size_t image = out.find("<image x=\"0\" y=\"0\" width=\"");
    ASSERT_NE(image, std::string::npos) << out.substr(0, 200);
    const size_t end = out.find("\"/></pattern></defs><rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" style=\"fill:url(#p");
    ASSERT_NE(end, std::string::npos) << out.substr(0, 200);
    const std::string element = out.substr(image, end + 3 - image);
    EXPECT_TRUE(CarriesBytes(element, element.substr(0, element.find("data:")) + "data:" + c.MediaType + ";base64,",
                             "\"/>", bytes));
  }
  // A picture never loaded has no bytes: nothing is drawn, and its brush fills with
  // its colour.
  std::unique_ptr<THtImage> empty(THtSVGCanvas::ClassInfo.ImageClass()->Create());
  C.BeginScene(SceneOf({0, 0, 120, 80}));
  C.DrawImage(empty.get(), TRectF{1, 2, 11, 12}, 1);
  THtBrush brush(0xFF00FF00);
  brush.Kind = hbImage;
  brush.Image = empty.get();
  C.FillRectangle(&brush, 0, 0, 4, 4);
  EXPECT_EQ(Out(), "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#00ff00\" fill-opacity=\"1\"/>");
}


// What a text element carries of its style and of DrawStringEx: the text's opacity in
// its colour, letter spacing, weights between regular and bold as numbers, a fill of
// a brush's colour or gradient, an outline, and the space before each character.
TEST_F(SVGCanvasReal, TextCarriesItsStyleAndItsPaint) {
  THtBrush red(0xFFFF0000);
  std::unique_ptr<THtBrush> gradient(THtBrush::ClassInfo.CreateGradient({0, 0, 40, 10}, 0, 0, 90, {0, 0, 40, 10}));
  gradient->SetGradientColors({0, 1}, {0xFF0000FF, 0xFF00FF00});
  THtPen outline(0xFF112233, 1.5f);
  THtPen redOutline(0xFFFF0000, 1);
  const float spacing[] = {9, 1, 2.5f, 0};
  struct TCase {
    const char* Name;
    THtFontStyles Style;
    float Opacity;
    float LetterSpacing;
    bool Ex;
    THtBrush* Fill;
    THtPen* Stroke;
    std::span<const float> Spacing;
    const char* Element;  // after <text x="0" y="..."
    const char* Rule;
  };
  const TCase cases[] = {
      {"opacity", {}, 0.5f, 0, false, nullptr, nullptr, {}, " class=\"f0\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#00008080;}"},
      {"letter spacing", {}, 1, 3, false, nullptr, nullptr, {}, " class=\"f0\" style=\"letter-spacing:3px;\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;}"},
      {"semibold", {hfsSemibold}, 1, 0, false, nullptr, nullptr, {}, " class=\"f0\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;font-weight:600;}"},
      {"light", {hfsLight}, 1, 0, false, nullptr, nullptr, {}, " class=\"f0\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;font-weight:300;}"},
      {"a solid fill", {}, 1, 0, true, &red, nullptr, {}, " class=\"f0\" style=\"fill:#ff0000;\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;}"},
      {"a gradient fill", {}, 1, 0, true, gradient.get(), nullptr, {},
       " class=\"f0\" style=\"fill:url(#lg0);\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;}"},
      {"an outline alone, at the text's opacity", {}, 0.5f, 0, true, nullptr, &outline, {},
       " class=\"f0\" stroke=\"#11223380\" stroke-width=\"1.5\" style=\"fill:none;\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#00008080;}"},
      {"an outline of the fill's colour", {}, 1, 0, true, &red, &redOutline, {},
       " class=\"f0\" style=\"fill:#ff0000;\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;}"},
      {"spacing before each character but the first", {}, 1, 0, true, nullptr, nullptr, spacing,
       " dx=\"0 1 2.5 0\" class=\"f0\">abcd</text>\r\n",
       ".f0{font-family: Liberation Sans;font-size:20px;fill:#000080;}"},
  };
  for (const TCase& c : cases) {
    THtSVGCanvas canvas;
    canvas.BeginScene(SceneOf({0, 0, 120, 80}));
    THtFont* font = Fonts->GetFont(u"Liberation Sans", 20, c.Style);
    THtTextStyle style;
    style.Color = 0xFF000080;
    style.Opacity = c.Opacity;
    style.LetterSpacing = c.LetterSpacing;
    if (c.Ex)
      canvas.DrawStringEx(u"abcd", {0, 0, 100, 30}, font, style, c.Spacing, c.Fill, c.Stroke, 1, -1);
    else
      canvas.DrawString(u"abcd", {0, 0, 100, 30}, font, style, 1, -1);
    std::string out = Utf8(canvas.Writer()->AsString());
    if (c.Fill == gradient.get()) {
      ASSERT_EQ(out.rfind("<linearGradient id=\"lg0\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"5\" x2=\"40\" "
                          "y2=\"5\">", 0), 0u)
          << out;
      out = out.substr(out.find("</linearGradient>") + 17);
    }
    const std::string head = "<text x=\"0\" y=\"18.1055\"";
    ASSERT_EQ(out.rfind(head, 0), 0u) << c.Name << ": " << out;
    EXPECT_EQ(out.substr(head.size()), c.Element) << c.Name;
    EXPECT_EQ(Utf8(canvas.Style()), std::string(c.Rule) + "\r\n") << c.Name;
  }
}

// A linear gradient runs along the line of its angle through its box: across a wide
// box at 90 degrees, not from corner to corner.
TEST_F(SVGCanvas, LinearGradientsRunAlongTheirAngle) {
  const struct {
    float Angle;
    const char* Line;
  } cases[] = {
      {90, "x1=\"0\" y1=\"20\" x2=\"100\" y2=\"20\""},
      {180, "x1=\"50\" y1=\"0\" x2=\"50\" y2=\"40\""},
      {0, "x1=\"50\" y1=\"40\" x2=\"50\" y2=\"0\""},
      {270, "x1=\"100\" y1=\"20\" x2=\"0\" y2=\"20\""},
      {45, "x1=\"15\" y1=\"55\" x2=\"85\" y2=\"-15\""},
  };
  for (const auto& c : cases) {
    C.BeginScene(SceneOf({0, 0, 100, 50}));
    std::unique_ptr<THtBrush> b(THtBrush::ClassInfo.CreateGradient({0, 0, 100, 40}, 0, 0, c.Angle, {0, 0, 100, 40}));
    b->SetGradientColors({0, 1}, {0xFF000000, 0xFFFFFFFF});
    C.FillRectangle(b.get(), 0, 0, 100, 40);
    EXPECT_NE(Out().find(std::string("gradientUnits=\"userSpaceOnUse\" ") + c.Line + ">"), std::string::npos)
        << c.Angle << ": " << Out();
  }
}

// Without Add the group undoes the groups open before it applies M, so that M is the
// whole transform inside it, as it is for the canvas.
TEST_F(SVGCanvas, MatrixTransformWithoutAddSetsTheTransform) {
  THtMatrixData scale;
  scale.Init(2, 0, 0, 2, 0, 0);
  const struct {
    const char* Name;
    void (*Before)(THtCanvas&);
    bool Add;
    const char* Group;
  } cases[] = {
      {"added", [](THtCanvas& C) { C.TranslateTransform(10, 5); }, true, "<g transform=\" scale(2,2)\">"},
      {"set inside a translation", [](THtCanvas& C) { C.TranslateTransform(10, 5); }, false,
       "<g transform=\"matrix(2,0,0,2,-10,-5)\">"},
      {"set with nothing open", [](THtCanvas&) {}, false, "<g transform=\" scale(2,2)\">"},
      {"set inside a scale", [](THtCanvas& C) { C.ScaleTransform(4, 4); }, false, "<g transform=\" scale(.5,.5)\">"},
  };
  for (const auto& c : cases) {
    C.BeginScene(SceneOf({0, 0, 100, 50}));
    c.Before(C);
    const std::string before = Out();
    C.MatrixTransform(scale, c.Add);
    EXPECT_EQ(Out().substr(before.size()), c.Group) << c.Name;
    if (!c.Add) {
      EXPECT_EQ(C.CurrentMatrix()->AsString(false), scale.AsString(false)) << c.Name;
    }
  }
}

// Links keep addresses of the web, mail, telephone and file transfer, relative ones and
// fragments; a script address or any other scheme loses its href.
TEST_F(SVGCanvas, LinksKeepOnlySafeAddresses) {
  const struct {
    const char16_t* Href;
    bool Kept;
  } cases[] = {
      {u"https://example.com/a", true},  {u"http://example.com", true},   {u"HTTPS://EXAMPLE.COM", true},
      {u"mailto:a@example.com", true},   {u"tel:+4312345", true},         {u"ftp://files.example/x", true},
      {u"page.html#part", true},         {u"#top", true},                 {u"/root/page?a=b:c", true},
      {u"../up.svg", true},              {u"javascript:alert(1)", false}, {u" JavaScript:alert(1)", false},
      {u"java\tscript:alert(1)", false}, {u"\x01javascript:x", false},    {u"data:text/html,<b>", false},
      {u"vbscript:msgbox", false},       {u"file:///etc/passwd", false},  {u"jar:http://x!/y", false},
  };
  for (const auto& c : cases) {
    C.BeginScene(SceneOf({0, 0, 100, 50}));
    C.BeginLink(c.Href, u"t");
    C.EndLink();
    const std::string out = Out();
    EXPECT_EQ(out.find(" href=") != std::string::npos, c.Kept) << Utf8(c.Href) << ": " << out;
    EXPECT_NE(out.find(" title=\"t\"></a>"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace tests
