// Painting a document: the re-entry guard, an empty clip, the viewport scaled by DPI,
// the off-screen buffer, the canvas cache and what makes it stale, the size label, the blended selection outline,
// the repaint areas of fixed boxes, text records found on recorded pages, and pictures of
// every kind (PNG, JPEG, GIF, SVG, data URLs) drawn by image elements on the raster canvas
// against a reference picture, and the touch selection markers with the magnifier there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htutils/Digests.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TTestCanvas;

TEST(DocPaint, DrawDuringDrawOnlyAsksForARepaint) {
  TTestDocument t(u"<p>x</p>");
  TTestCanvas canvas;
  int32_t calls = 0;
  t.Doc->BeforePaint = [&](THtDocument* D) {
    ++calls;
    D->Draw(&canvas, TRect{0, 0, 50, 50});
    EXPECT_TRUE(D->NeedRepaint);
  };
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.Doc->PaintCount, 1);
  EXPECT_FALSE(t.Doc->Painting);
  EXPECT_EQ(t.Doc->Surface, nullptr);
}

TEST(DocPaint, EmptyClipPaintsNothing) {
  TTestDocument t(u"<p style='background: red'>x</p>");
  TTestCanvas canvas;
  t.Doc->NeedRepaint = true;
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{10, 10, 10, 60}, 0, 0, 0);
  EXPECT_TRUE(t.Doc->NeedRepaint);
  EXPECT_EQ(canvas.TakeLog().find("BeginScene"), std::string::npos);
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100});
  EXPECT_FALSE(t.Doc->NeedRepaint);
  EXPECT_NE(canvas.TakeLog().find("BeginScene"), std::string::npos);
}

TEST(DocPaint, ViewportFollowsDpi) {
  TTestDocument t(u"<p>x</p>");
  t.Doc->SetDPI(192);
  // Laid out already: no layout run replaces the painted viewport.
  t.Doc->NeedRecalc = false;
  TTestCanvas canvas;
  t.Doc->Draw(&canvas, TRect{0, 0, 800, 600});
  EXPECT_FLOAT_EQ(t.Doc->FViewport.Right - t.Doc->FViewport.Left, 400);
  EXPECT_FLOAT_EQ(t.Doc->FViewport.Bottom - t.Doc->FViewport.Top, 300);
  EXPECT_EQ(t.Doc->ClientWidth, 400);
}

// The raster canvas drawing a small document through Draw, with or without the
// off-screen buffer, into a surface larger than the viewport.
std::unique_ptr<platform::graphics::TSurface> DrawThroughScene(bool Buffered, bool Transparent) {
  TTestDocument t(u"<body style='margin:4px'><div style='height:20px; background:#36c'></div>"
                  u"<p style='margin:6px 0; border:2px solid #c63; height:10px'></p></body>",
                  [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; });
  t.Doc->DoubleBuffered = Buffered;
  t.Doc->Transparent = Transparent;
  t.Doc->CalcSize(60, 50);
  ::tests::TGPScene scene(80, 70);
  scene.Canvas.Clear(0xFF808080u);
  scene.End();
  scene.Canvas.Scene.Canvas = static_cast<platform::graphics::TPaintTarget*>(&scene.Surface);
  t.Doc->Draw(&scene.Canvas, TRect{10, 10, 70, 60}, TRect{10, 10, 70, 60}, 0, 0, 0);
  EXPECT_EQ(t.Doc->B != nullptr, Buffered);
  return scene.Surface.Copy();
}

TEST(DocPaint, TheBufferGivesTheSamePicture) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    const auto direct = DrawThroughScene(false, transparent);
    const auto buffered = DrawThroughScene(true, transparent);
    // Inside the clip rectangle (the buffer has its size; the direct drawing may spill).
    int32_t differing = 0;
    for (int32_t y = 10; y < 60; ++y)
      for (int32_t x = 10; x < 70; ++x)
        differing += ::tests::StraightPixel(*direct, x, y) != ::tests::StraightPixel(*buffered, x, y);
    EXPECT_EQ(differing, 0);
    // The surroundings of the viewport stay as they were; inside, the page or its boxes.
    EXPECT_EQ(::tests::StraightPixel(*buffered, 5, 5), 0xFF808080u);
    EXPECT_EQ(::tests::StraightPixel(*buffered, 20, 20), 0xFF3366CCu);
    EXPECT_EQ(::tests::StraightPixel(*buffered, 40, 55), transparent ? 0xFF808080u : 0xFFFFFFFFu);
  }
}

// A canvas that keeps a cache of what it painted.
class TCachingCanvas : public ::tests::TTestCanvas {
 public:
  TCachingCanvas() { FCached = true; }
};

TEST(DocPaint, ACachedCanvasRedrawsFromItsCache) {
  TTestDocument t(u"<p>x</p>");
  t.Doc->CalcSize(100, 100);
  TCachingCanvas canvas;
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, -30, 0);
  std::string log = canvas.TakeLog();
  // The first scene paints the whole document unscaled at its origin, then shows the view.
  EXPECT_NE(log.find("BeginScene(viewport (0,0,"), std::string::npos) << log;
  EXPECT_NE(log.find("offset 0 0 scale 1"), std::string::npos) << log;
  EXPECT_NE(log.find("CachedDraw("), std::string::npos) << log;
  EXPECT_TRUE(t.Doc->fCacheReady);
  EXPECT_TRUE(t.Doc->FCacheHoldsDocument);
  EXPECT_FLOAT_EQ(t.Doc->FDocOffsetY, -30);
  // Scrolled elsewhere: the cache holding the whole document answers alone.
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, -50, 0);
  log = canvas.TakeLog();
  EXPECT_EQ(log.find("BeginScene"), std::string::npos) << log;
  EXPECT_NE(log.find("CachedDraw("), std::string::npos) << log;
  EXPECT_EQ(t.Doc->FCachedOffset[1], -50);
  EXPECT_EQ(t.Doc->PaintCount, 2);
}

// An animation that steps Steps times and asks for no new layout.
class TPaintOnlyAnimation : public TAbstractAnimation {
 public:
  int32_t Steps = 2;
  bool Active() const override { return Steps > 0; }
  bool NextStep(int32_t) override { return --Steps >= 0; }
};

// Each change that leaves the painted picture stale drops the cache, and a surface that
// keeps one is told: the search text, a layout run, a recalculation, an animation step
// that needs no layout, and a mouse move that asks for a repaint. The animation step runs
// where the animation thread runs it, so the cache drops when the document next paints.
TEST(DocPaint, ChangesMarkTheCacheStale) {
  struct TCase {
    const char* Name;
    std::function<void(THtDocument&)> Change;
    bool AtNextPaint = false;
  };
  const TCase cases[] = {
      {"search text",
       [](THtDocument& D) {
         D.SetHighlightText(u"AbC Ä");
         EXPECT_EQ(D.HighlightText(), u"abc Ä");
       }},
      {"layout", [](THtDocument& D) { D.CalcSize(100, 100); }},
      {"recalc", [](THtDocument& D) { D.Recalc(); }},
      {"animation step",
       [](THtDocument& D) {
         D.AddAnimation(std::make_unique<TPaintOnlyAnimation>());
         bool repaint = false;
         EXPECT_TRUE(D.Animate(10, repaint));
         EXPECT_FALSE(D.NeedRecalc);
       },
       true},
      {"mouse move",
       [](THtDocument& D) {
         D.NeedRepaint = true;
         D.OnMouseMove(90, 90, 0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDocument t(u"<p>x</p>");
    t.Doc->CalcSize(100, 100);
    TCachingCanvas canvas;
    t.Doc->Surface = &canvas;
    t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, 0, 0);
    ASSERT_TRUE(t.Doc->fCacheReady);
    ASSERT_FALSE(canvas.NeedCacheUpdate());
    ASSERT_FALSE(t.Doc->NeedRecalc);
    c.Change(*t.Doc);
    EXPECT_EQ(t.Doc->fCacheReady, c.AtNextPaint);
    EXPECT_NE(canvas.NeedCacheUpdate(), c.AtNextPaint);
    // The next paint draws the document again instead of the cached picture.
    canvas.TakeLog();
    t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, 0, 0);
    EXPECT_NE(canvas.TakeLog().find("BeginScene("), std::string::npos);
    t.Doc->Surface = nullptr;
  }
  // A surface without a cache is told nothing; the document's mark drops all the same,
  // as the next Draw may be given a canvas that keeps one.
  TTestDocument t(u"<p>x</p>");
  TTestCanvas plain;
  t.Doc->Surface = &plain;
  t.Doc->fCacheReady = true;
  t.Doc->SetHighlightText(u"x");
  EXPECT_FALSE(t.Doc->fCacheReady);
  EXPECT_FALSE(plain.NeedCacheUpdate());
  t.Doc->Surface = nullptr;
}

TEST(DocPaint, FixedBoxesAreRepaintedWhenScrolled) {
  TTestDocument t(u"<p>x</p>");
  t.Doc->CalcSize(100, 100);
  // Fixed, in the view once offset, out of the view.
  t.Doc->LayerRects = {{true, TRectF{0, 0, 10, 10}}, {false, TRectF{20, 40, 30, 45}}, {false, TRectF{0, 500, 10, 510}}};
  ::tests::TTestCanvas canvas;
  std::vector<TRect> updates;
  t.Doc->BeforeBeginScene = [&](THtDocument*, const THtCanvasScene& S) { updates = S.UpdateRects; };
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, -10, 0);
  EXPECT_TRUE(updates.empty());
  t.Doc->SceneScrollY = 5;
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, -10, 0);
  ASSERT_EQ(updates.size(), 2u);
  const auto text = [](const TRect& R) {
    return std::to_string(R.Left) + " " + std::to_string(R.Top) + " " + std::to_string(R.Right) + " " +
           std::to_string(R.Bottom);
  };
  EXPECT_EQ(text(updates[0]), "0 0 10 10");
  EXPECT_EQ(text(updates[1]), "20 30 30 35");
  // The scroll is carried once.
  EXPECT_EQ(t.Doc->SceneScrollY, 0);
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, -10, 0);
  EXPECT_TRUE(updates.empty());
}

TEST(DocPaint, TheBlendedOutlineIsPaintedAfterTheBodyOnlyWhenAskedFor) {
  TTestDocument t(u"<p>abc def</p>");
  t.Doc->CalcSize(200, 100);
  // Stands for the rectangles text painting collects from a selection.
  t.Doc->BeforeBeginScene = [](THtDocument* D, const THtCanvasScene&) { D->AddSelectionRect({10, 100, 50, 120}); };
  const auto paint = [&](bool Blended) {
    TTestCanvas canvas;
    t.Doc->BlendedSelection = Blended;
    t.Doc->Draw(&canvas, TRect{0, 0, 200, 200});
    return canvas.TakeLog();
  };
  const std::string outline = "M 10 100 L 50 100 L 50 120 L 10 120 L 10 100 Z";
  EXPECT_EQ(paint(false).find(outline), std::string::npos);
  const std::string log = paint(true);
  const size_t at = log.find(outline);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_GT(at, log.find("DrawString(")) << "after the text";
}

TEST(DocPaint, SizeLabels) {
  struct TCase {
    const char* Html;
    const char* Id;
    TElementFlag Flag;
    int32_t UserWidth;
    const char* Label;
  };
  const TCase cases[] = {
      {"<table style='width:400px; border-spacing:0'><tr><td id=c style='width:25%; padding:0'>x</td><td>y</td></tr>"
       "</table>",
       "c", efHSizeTracking, 0, "25%"},
      {"<table style='width:400px; border-spacing:0'><tr><td id=c style='width:150px; padding:0'>x</td><td>y</td>"
       "</tr></table>",
       "c", efHSizeTracking, 0, "150 px"},
      {"<div id=d style='width:120px; height:30px'></div>", "d", efHSizeTracking, 0, "120 px"},
      {"<div id=d style='width:120px; height:30px'></div>", "d", efHSizeTracking, 90, "90 px"},
      {"<div id=d style='width:120px; height:30px'></div>", "d", efVSizeTracking, 0, "30 px"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    TTestDocument t(platform::Utf8ToString(c.Html));
    t.Doc->CalcSize(500, 300);
    TElement* e = t.ById(platform::Utf8ToString(c.Id));
    ASSERT_NE(e, nullptr);
    if (c.UserWidth) e->SetUserWidth(c.UserWidth);
    e->SetFlag(c.Flag, true);
    t.Doc->SizingElement = e;
    ::tests::TTestCanvas canvas;
    t.Doc->Draw(&canvas, TRect{0, 0, 500, 300});
    const std::string log = canvas.TakeLog();
    EXPECT_NE(log.find(std::string("DrawString(\"") + c.Label + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("FillRoundRect("), std::string::npos) << log;
    // A host that shows the label itself gets the element instead.
    TElement* shown = nullptr;
    t.Doc->OnShowResizeHint = [&](THtDocument*, TElement* E) { shown = E; };
    t.Doc->Draw(&canvas, TRect{0, 0, 500, 300});
    EXPECT_EQ(shown, e);
    EXPECT_EQ(canvas.TakeLog().find("FillRoundRect("), std::string::npos);
    t.Doc->SizingElement = nullptr;
  }
}

TEST(DocPaint, TextRecordsAreFoundThroughThePageMatrices) {
  THtDocument doc;
  THtMetaCanvas meta;
  meta.BeginPaging(210, 297, 96, coDefault);
  meta.NewPage(coDefault);
  meta.NewPage(coDefault);
  auto* page = dynamic_cast<THtPageMeta*>(meta.GetPage(1));
  ASSERT_NE(page, nullptr);
  THtMatrixData shift = HtIdentityMatrix();
  shift.Translate(100, 50);
  page->Meta->Add(new THtMetaStateRec(true));
  page->Meta->Add(new THtMetaMatrixRec(shift));
  auto* moved = static_cast<THtMetaTextRec*>(page->Meta->Add(new THtMetaTextRec(u"moved", {0, 0, 40, 10}, nullptr, {})));
  page->Meta->Add(new THtMetaStateRec(false));
  // A restore without a save is passed over.
  page->Meta->Add(new THtMetaStateRec(false));
  auto* plain = static_cast<THtMetaTextRec*>(page->Meta->Add(new THtMetaTextRec(u"plain", {0, 0, 40, 10}, nullptr, {})));
  doc.Surface = &meta;
  EXPECT_EQ(doc.GetMetaTextRecAt(1, 120, 55), moved);
  EXPECT_EQ(doc.GetMetaTextRecAt(1, 20, 5), plain);
  EXPECT_EQ(doc.GetMetaTextRecAt(1, 300, 300), nullptr);
  EXPECT_EQ(doc.GetMetaTextRecAt(0, 20, 5), nullptr);
  EXPECT_EQ(doc.GetMetaTextRecAt(2, 20, 5), nullptr);
  ::tests::TTestCanvas other;
  doc.Surface = &other;
  EXPECT_EQ(doc.GetMetaTextRecAt(1, 20, 5), nullptr);
  doc.Surface = nullptr;
}

// Image boxes placed by hand (no layout pass is needed for them): each raster kind from a
// file beside the document or a data URL, stretched into a 40 x 40 box, and the dashed
// placeholder of a missing picture. SVG pictures, laid out by the document, are in the
// "pictures" fixture document.
std::unique_ptr<platform::graphics::TSurface> PaintPictures(const fs::path& Folder) {
  const THtBytes png = ::tests::FileBytes((::tests::DataDir() / "images/rgba.png").string());
  for (const char* name : {"rgb.png", "rgb.jpg", "rgba.gif"}) fs::copy_file(::tests::DataDir() / "images" / name, Folder / name);
  const String sources[] = {
      u"rgb.png", u"rgb.jpg", u"rgba.gif", u"data:image/png;base64," + HtBase64Encode(png), u"missing.png",
  };
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.CurrentFile = platform::Utf8ToString((Folder / "page.html").string());
  String html = u"<html><body>";
  for (const String& src : sources) html += u"<img style='display:block; width:40px; height:40px' src='" + src + u"'>";
  doc.Parse(html + u"</body></html>");
  const int32_t count = int32_t(std::size(sources));
  ::tests::TGPScene scene(count * 50 + 10, 60);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.Surface = &scene.Canvas;
  int32_t i = 0;
  for (THtNode* n = &doc; n; n = n->NextNode()) {
    TImageElement* img = TImageElement::AsImageElement(n);
    if (!img) continue;
    img->LoadResource();
    const float x = 10 + 50 * float(i++);
    img->OuterRect = {x, 10, x + 40, 50};
    img->MarginLeft = img->MarginTop = img->MarginRight = img->MarginBottom = 0;
    img->InnerWidth = img->InnerHeight = 40;
    img->CalcContentSize();
    THtDrawInfo di;
    img->Draw(nullptr, di);
  }
  doc.Surface = nullptr;
  scene.End();
  return scene.Surface.Copy();
}

TEST(DocPaint, PicturesOfEveryKind) {
  ::tests::ExpectSceneMatchesReference("pictures", ::tests::DataDir() / "htmldraw/paint/document-pictures.png",
                                       [&] {
                                         ::tests::TempDir fresh;
                                         return PaintPictures(fresh.Path());
                                       });
}

// A selection from "ouch" into an inline-block, its right marker dragged: the left
// marker, and the right one under the magnifier showing the line at 1.5 times its size.
std::unique_ptr<platform::graphics::TSurface> PaintTouchMarkers() {
  TTestDocument t(u"<body style='margin:0; font:16px \"DejaVu Sans\"; background:#fff'>"
                  u"<p style='margin:70px 20px 0'>Touch <span id=ib style='display:inline-block; background:#cfe'>"
                  u"this</span> line</p></body>",
                  [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; });
  THtDocument* doc = t.Doc.get();
  doc->CalcSize(260, 120);
  doc->TouchEnabled = true;
  doc->TouchMarkerTracking = tmRight;
  doc->Selection = std::make_unique<TDocSelection>(doc);
  TDocSelection* sel = doc->Selection.get();
  sel->StartElement = TTestDocument::TextIn(t.ById(u"ib")->GetParent());
  sel->StartPos = 2;
  sel->EndElement = TTestDocument::TextIn(t.ById(u"ib"));
  sel->EndPos = 3;
  ::tests::TGPScene scene(260, 120);
  doc->RawPaint(&scene.Canvas, TRect{0, 0, 260, 120}, TRect{0, 0, 260, 120});
  scene.End();
  return scene.Surface.Copy();
}

TEST(DocPaint, TouchMarkersAndTheMagnifier) {
  ::tests::ExpectSceneMatchesReference("touch markers", ::tests::DataDir() / "htmldraw/paint/touch-markers.png",
                                       PaintTouchMarkers);
}

}  // namespace
}  // namespace vyk::tests
