// The SVG canvas: what each drawing call writes, groups of transforms and clips, pages,
// the reference canvas class, and markup that document text cannot break out of.
#include "vyk/htcanvas/SVGCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htutils/FastStringList.h"

namespace tests {
namespace {

using namespace vyk;

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

THtCanvasScene SceneOf(const TRect& ViewPort, float Scale = 1) {
  THtCanvasScene scene;
  scene.Init(ViewPort, nullptr);
  scene.Scale = Scale;
  return scene;
}

// Stands for an image object: the canvas only passes it to GetImageFacts.
THtImage* SomeImage() {
  static int storage;
  return reinterpret_cast<THtImage*>(&storage);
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
            "<linearGradient id=\"lg0\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\">"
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
  EXPECT_EQ(Utf8(C.Style()),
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
  C.ImageFacts.Bytes = {'a', 'b', 'c'};
  C.FillImage(TRectF{0, 0, 0, 5}, SomeImage(), 0, 0, nullptr, 1, 0);
  EXPECT_EQ(Out(), "<image x=\"1\" y=\"2\" width=\"10\" height=\"10\" xlink:href=\"images/a.png\"/>"
                   "<image x=\"0\" y=\"0\" height=\"5\" xlink:href=\"data:image/bitmap;base64,YWJj\"/>");

  C.BeginScene(SceneOf({0, 0, 100, 50}));
  THtBrush image(0xFF00FF00);
  image.Kind = hbImage;
  image.Image = SomeImage();
  C.FillRectangle(&image, 0, 0, 2, 2);
  C.ImageFacts.Ref = u"a.png";
  C.FillRectangle(&image, 0, 0, 2, 2);
  C.HasImageFacts = false;
  C.FillRectangle(&image, 0, 0, 2, 2);  // nothing to refer to: the brush's colour
  EXPECT_EQ(Out(), "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" style=\"fill:url('data:image/bitmap;base64,YWJj')\"/>"
                   "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" style=\"fill:url('a.png')\"/>"
                   "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#00ff00\" fill-opacity=\"1\"/>");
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
  EXPECT_NE(out.find("style=\"fill:url('x.png\\27 ); background:url(\\27 http://evil/')\""),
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

}  // namespace
}  // namespace tests
