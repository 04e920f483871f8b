#include "vyk/htcanvas/Canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/FontService.h"
#include "vyk/htcanvas/Page.h"

namespace vyk {
namespace {

using tests::MatrixText;
using tests::RectText;
using tests::TTestCanvas;

std::string Rects(const std::vector<TRect>& rects) {
  std::string s;
  for (const TRect& r : rects) s += (s.empty() ? "" : " ") + RectText(r);
  return s;
}

THtCanvasScene SceneOf(const TRect& ViewPort) {
  THtCanvasScene scene;
  scene.Init(ViewPort, nullptr);
  return scene;
}

// A canvas class that overrides a class-level operation.
class TFamilyClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;
  void DecodeFontFamily(String& Family) const override { Family = u"decoded " + Family; }
};

class TFamilyCanvas : public THtCanvas {
  HT_CANVAS_CLASS(TFamilyCanvas, TFamilyClass)
};
HT_CANVAS_CLASS_IMPL(TFamilyCanvas, THtCanvas, TFamilyClass);

// A subclass keeping its parent's class-level operations.
class TQuietCanvas : public TTestCanvas {
  HT_CANVAS_CLASS(TQuietCanvas, tests::TTestCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TQuietCanvas, TTestCanvas, tests::TTestCanvasClass);

TEST(THtCanvas, Defaults) {
  std::unique_ptr<THtCanvas> c(THtCanvas::ClassInfo.Create());
  EXPECT_EQ(c->DPI(), 96);
  EXPECT_EQ(c->ScaleFactor(), 1);
  EXPECT_EQ(c->HPages(), 1);
  EXPECT_EQ(c->VPages(), 1);
  EXPECT_EQ(c->MultipageOrientation(), coDefault);
  EXPECT_EQ(c->PageCount(), 0);
  EXPECT_FALSE(c->Paged());
  EXPECT_EQ(c->ScreenScale(), 1);
  EXPECT_EQ(c->FontCollection(), nullptr);
  EXPECT_FALSE(c->HasImageColorMatrix());
  EXPECT_EQ(c->PageWidthPixels(), 0);
  EXPECT_EQ(MatrixText(*c->CurrentMatrix()), "(0,0,0,0,0,0)");  // until the first scene
  EXPECT_EQ(c->G(), c.get());
}

TEST(THtCanvas, PagingMakesPagesOfThePageClass) {
  TTestCanvas c;
  c.BeginPaging(210, 297, 96, coPortrait);
  EXPECT_EQ(c.PageWidthPixels(), 794);
  EXPECT_EQ(c.PageHeightPixels(), 1123);
  EXPECT_TRUE(c.Paged());
  ASSERT_EQ(c.PageCount(), 1);
  THtPage* first = c.GetPage(0);
  EXPECT_EQ(first->ClassType(), &THtPage::ClassInfo);
  EXPECT_EQ(first->Number, 1);
  EXPECT_EQ(first->WidthPx, 794);
  EXPECT_EQ(first->HeightPx, 1123);
  EXPECT_EQ(first->DPI, 96);
  EXPECT_EQ(first->Orientation, coPortrait);

  c.NewPage(coLandscape);  // the orientation given wins over the page's own
  ASSERT_EQ(c.PageCount(), 2);
  EXPECT_EQ(c.GetPage(1)->Number, 2);
  EXPECT_EQ(c.GetPage(1)->Orientation, coLandscape);
  EXPECT_EQ(c.GetPage(1)->WidthPx, 794);

  c.BeginPaging(297, 210, 300, coDefault);  // starts over
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(c.GetPage(0)->Number, 1);
  EXPECT_EQ(c.GetPage(0)->Orientation, coDefault);
  EXPECT_EQ(c.PageWidthPixels(), 3508);
  EXPECT_EQ(c.PageHeightPixels(), 2480);

  c.DeleteLastPage();
  EXPECT_EQ(c.PageCount(), 0);
  c.DeleteLastPage();  // nothing left: nothing happens
  EXPECT_EQ(c.PageCount(), 0);
  EXPECT_THROW(c.GetPage(0), std::out_of_range);

  c.SetDPI(96);
  c.SetPageWidthMM(297);
  EXPECT_EQ(c.PageWidthPixels(), 1123);
  c.SetPageHeightMM(-1e30f);  // hostile sizes clamp instead of wrapping
  EXPECT_EQ(c.PageHeightPixels(), INT32_MIN);
}

TEST(THtPage, SizesAndOrientation) {
  std::unique_ptr<THtPage> portrait(THtPage::ClassInfo.Create(210, 297, 1, 96));
  EXPECT_EQ(portrait->WidthPx, 794);
  EXPECT_EQ(portrait->HeightPx, 1123);
  EXPECT_EQ(portrait->Orientation, coPortrait);
  EXPECT_FALSE(portrait->Disabled);
  THtPage landscape(297, 210, 1, 96);
  EXPECT_EQ(landscape.WidthPx, 1123);
  EXPECT_EQ(landscape.HeightPx, 794);
  EXPECT_EQ(landscape.Orientation, coLandscape);
  EXPECT_EQ(HtPagePixels(0.264583f, 96), 1);

  EXPECT_EQ(portrait->AsImage(100, 96), nullptr);
  try {
    portrait->AsMetaFile();
    FAIL() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Metafile is not implemented for class THtPage");
  }
  EXPECT_THROW(portrait->AsMetaFileBytes(), platform::Exception);
}

TEST(THtCanvas, SaveTranslateRestore) {
  TTestCanvas c;
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  c.ScaleTransform(2, 2);
  const std::string saved = MatrixText(*c.CurrentMatrix());
  c.SaveState();
  c.TranslateTransform(10, 0);
  EXPECT_EQ(MatrixText(*c.CurrentMatrix()), "(2,0,0,2,20,0)");
  EXPECT_EQ(MatrixText(c.ReverseMatrix()), "(.5,0,0,.5,-10,0)");
  c.RestoreState();
  EXPECT_EQ(MatrixText(*c.CurrentMatrix()), saved);
  EXPECT_EQ(MatrixText(c.ReverseMatrix()), "(.5,0,0,.5,0,0)");
  EXPECT_EQ(c.StateStackIndex(), -1);
  c.TranslateTransform(5, 5);
  c.RestoreState();  // unbalanced: ignored
  EXPECT_EQ(MatrixText(*c.CurrentMatrix()), "(2,0,0,2,10,10)");

  // The stack grows and keeps its storage; a new scene empties it.
  c.SaveState();
  c.SaveState();
  c.RestoreState();
  c.SaveState();
  EXPECT_EQ(c.StateStackIndex(), 1);
  EXPECT_EQ(c.StateStackLength(), 2u);
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  EXPECT_EQ(c.StateStackIndex(), -1);
  EXPECT_EQ(c.StateStackLength(), 2u);
  EXPECT_EQ(MatrixText(*c.CurrentMatrix()), "(1,0,0,1,0,0)");
}

TEST(THtCanvas, UnitTransformsDoNothing) {
  TTestCanvas c;
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  c.TakeLog();
  c.TranslateTransform(0, 0.00005f);
  c.ScaleTransform(1, 1.00005f);
  EXPECT_EQ(c.TakeLog(), "TranslateTransform(0 0)\nScaleTransform(1 1)\n");  // no MatrixTransform
  EXPECT_EQ(MatrixText(*c.CurrentMatrix()), "(1,0,0,1,0,0)");
  EXPECT_EQ(c.CurrentMatrix()->Flags, mfIdentity);
}

TEST(THtCanvas, CurrentScale) {
  TTestCanvas c;
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  c.RotateTransform(90);
  EXPECT_FLOAT_EQ(c.CurrentScale(), 1);
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  c.ScaleTransform(2, 2);
  EXPECT_FLOAT_EQ(c.CurrentScale(), 2);
  c.RotateTransform(45);
  EXPECT_NEAR(c.CurrentScale(), 2.8284, 1e-4);
  c.MatrixTransform(HtIdentityMatrix(), false);
  EXPECT_FLOAT_EQ(c.CurrentScale(), 1);
}

TEST(THtCanvasScene, AddUpdateRect) {
  THtCanvasScene s = SceneOf({0, 0, 100, 100});
  s.ClipRect = {40, 40, 50, 50};
  s.AddUpdateRect({10, 10, 30, 30});
  s.AddUpdateRect({15, 15, 25, 25});      // inside the first: nothing
  s.AddUpdateRect({10, 10, 30, 30});      // the same again: nothing
  s.AddUpdateRect({200, 0, 300, 50});     // outside the viewport: nothing
  s.AddUpdateRect({100, 0, 120, 50});     // touches the edge only: nothing
  s.AddUpdateRect({30, 30, 20, 40});      // empty: nothing
  s.AddUpdateRect({90, 90, 130, 95});     // kept whole, not clipped
  EXPECT_EQ(Rects(s.UpdateRects), "(10,10,30,30) (90,90,130,95)");
  EXPECT_EQ(RectText(s.ClipRect), "(10,10,130,95)");
  s.AddUpdateRect({5, 5, 35, 35});        // holds the first: added all the same
  EXPECT_EQ(Rects(s.UpdateRects), "(10,10,30,30) (90,90,130,95) (5,5,35,35)");
}

TEST(THtCanvasScene, ExpandAndScroll) {
  THtCanvasScene s = SceneOf({0, 0, 100, 80});
  s.UpdateRects = {{10, 10, 20, 20}, {95, 70, 100, 80}};
  s.ExpandUpdateRects(5, 15, 10, 3);
  EXPECT_EQ(Rects(s.UpdateRects), "(5,0,30,23) (90,55,100,80)");

  // Scrolling a 100 x 80 buffer right by 3 and up by 2 (top-down rows of 400 bytes).
  uint8_t buffer[4];
  uint8_t* src = buffer;
  uint8_t* dest = buffer;
  s = SceneOf({0, 0, 100, 80});
  s.Scale = 1.5f;  // strips widen by 2
  s.UpdateRects = {{10, 10, 20, 20}};
  s.AddScrollUpdateRects(3, -2, 100, 80, 400, &src, &dest);
  EXPECT_EQ(dest - buffer, 12);
  EXPECT_EQ(src - buffer, 800);
  EXPECT_EQ(Rects(s.UpdateRects), "(10,8,23,20) (0,0,5,80) (0,76,100,80)");

  // Bottom-up rows move the other pointer; a null pointer is skipped.
  src = dest = buffer;
  s = SceneOf({0, 0, 100, 80});
  s.AddScrollUpdateRects(-4, 5, 100, 80, -400, nullptr, &dest);
  EXPECT_EQ(dest - buffer, 0);
  s.AddScrollUpdateRects(0, 5, 100, 80, -400, &src, &dest);
  EXPECT_EQ(src - buffer, 2000);
  EXPECT_EQ(Rects(s.UpdateRects), "(95,0,100,80) (0,0,100,11)");  // the new strip lies inside
}

TEST(THtCanvas, BeginSceneStretchesUpdateRectsOverTheScroll) {
  struct Case {
    float scrollX, scrollY;
    const char* rects;
  };
  const Case cases[] = {
      {-10.4f, 0, "(10,10,30,30) (75,5,100,20)"},  // dx 10: right edges, clamped
      {10.4f, 0, "(0,10,20,30) (65,5,95,20)"},     // dx -10: left edges, held at 0
      {0, -6.5f, "(10,10,20,36) (75,5,95,26)"},    // dy 6 (halves to even): bottoms
      {0.4f, 0.4f, "(10,10,20,30) (75,5,95,20)"},  // rounds to no scroll
      {-1e20f, 1e20f, "(10,0,100,30) (75,0,100,20)"},  // far beyond the integer range
  };
  for (const Case& c : cases) {
    TTestCanvas canvas;
    THtCanvasScene scene = SceneOf({0, 0, 100, 100});
    scene.UpdateRects = {{10, 10, 20, 30}, {75, 5, 95, 20}};
    scene.ScrollX = c.scrollX;
    scene.ScrollY = c.scrollY;
    canvas.BeginScene(scene);
    EXPECT_EQ(Rects(canvas.Scene.UpdateRects), c.rects) << c.scrollX << " " << c.scrollY;
  }
}

TEST(THtCanvas, BeginScenePlacesTheSceneInTheRootMatrix) {
  TTestCanvas c;
  THtCanvasScene scene = SceneOf({10, 20, 110, 120});
  scene.OffsetX = 5;
  scene.Scale = 2;
  c.BeginScene(scene);
  EXPECT_EQ(MatrixText(c.RootMatrix), "(2,0,0,2,30,40)");
  EXPECT_EQ(MatrixText(c.InitialMatrix), "(1,0,0,1,0,0)");
  EXPECT_EQ(MatrixText(*c.CurrentMatrix()), "(1,0,0,1,0,0)");
  EXPECT_EQ(c.ScaleFactor(), 2);
  EXPECT_EQ(c.Scale(1.25f), 2);  // 2.5 halves to even
  EXPECT_EQ(c.Scale(1.75f), 4);  // 3.5
  c.SetScaleFactor(1);
  EXPECT_EQ(c.Scene.Scale, 1);
}

TEST(THtCanvas, ViewTests) {
  TTestCanvas c;
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  EXPECT_TRUE(c.CanvasRectInView(TRect{90, 90, 110, 110}));
  EXPECT_FALSE(c.CanvasRectInView(TRect{100, 0, 110, 10}));  // shares an edge only
  EXPECT_TRUE(c.CanvasRectInView(TRectF{99.5f, 0, 110, 10}));
  c.Scene.UpdateRects = {{0, 0, 10, 10}};
  EXPECT_FALSE(c.CanvasRectInView(TRect{50, 50, 60, 60}));  // in the clip, off the updates
  EXPECT_TRUE(c.CanvasRectInView(TRectF{5, 5, 60, 60}));
  c.Scene.UpdateRects.clear();

  c.TranslateTransform(-95, 0);
  EXPECT_TRUE(c.DocumentRectInViewPort(TRectF{150, 0, 196, 10}));   // mapped to 55..101
  EXPECT_FALSE(c.DocumentRectInViewPort(TRectF{0, 0, 90, 10}));     // mapped to -95..-5
  c.SetClipRect({0, 0, 50, 50});
  EXPECT_FALSE(c.DocumentRectInView(TRectF{150, 0, 196, 10}));
  EXPECT_TRUE(c.DocumentRectInView(TRectF{100, 0, 196, 10}));
}

TEST(THtCanvas, SnaptoPixels) {
  TTestCanvas c;
  c.BeginScene(SceneOf({0, 0, 100, 100}));
  c.TranslateTransform(0.3f, 0);
  c.ScaleTransform(2, 2);
  TRectF r{1, 1, 2.3f, 2.2f};  // device (2.3, 2, 4.9, 4.4)
  c.SnaptoPixels(r);
  EXPECT_EQ(RectText(r), "(.85,1,2.35,2)");
}

TEST(THtCanvas, GetPenAndGetBrushReuseOneObject) {
  TTestCanvas c;
  THtBrush* b = c.GetBrush(0xFF112233);
  EXPECT_EQ(c.GetBrush(0xFF445566), b);
  EXPECT_EQ(b->Color(), 0xFF445566u);
  EXPECT_EQ(c.OwnBrush(), b);

  THtPen* p = c.GetPen(0xFF000000, 2);
  p->SetLineJoin(ljRound);
  p->SetLineCap(lcRound);
  p->SetStyle(hpsDot);
  p->SetSvgStroke(true);
  const float dashes[] = {4, 2};
  p->SetDashes(dashes);
  EXPECT_EQ(c.GetPen(0xFFFF0000, 3), p);
  EXPECT_EQ(tests::PenText(p), "pen #ffff0000 w3");
}

TEST(THtCanvas, ImageColorMatrixIsCopied) {
  TTestCanvas c;
  THtColorMatrix cm;
  cm.M[0][0] = 0.5f;
  c.SetImageColorMatrix(cm);
  ASSERT_TRUE(c.HasImageColorMatrix());
  const THtColorMatrix* kept = c.ImageColorMatrix();
  cm.M[0][0] = 2;
  EXPECT_EQ(kept->M[0][0], 0.5f);
  c.SetImageColorMatrix(cm);
  EXPECT_EQ(c.ImageColorMatrix(), kept);  // allocated once
  EXPECT_EQ(kept->M[0][0], 2);
}

TEST(THtCanvas, ClassReferences) {
  THtCanvasClass base = &THtCanvas::ClassInfo;
  EXPECT_STREQ(base->ClassName, "THtCanvas");
  EXPECT_EQ(base->BrushClass(), &THtBrush::ClassInfo);
  EXPECT_EQ(base->PenClass(), &THtPen::ClassInfo);
  EXPECT_EQ(base->PageClass(), &THtPage::ClassInfo);
  EXPECT_EQ(base->PathClass(), &vyk::THtCustomPath::ClassInfo);
  EXPECT_EQ(base->PrintCanvasClass(), base);
  EXPECT_EQ(base->SharedFontCollection(), nullptr);
  EXPECT_TRUE(base->ImageListItemtoBytes(nullptr, 0).empty());
  EXPECT_FALSE(base->PointInPath(1, 1, nullptr));
  EXPECT_FALSE(base->PointOnPath(1, 1, nullptr, 1));
  const THtCanvasFlags flags = base->GetFlags();
  EXPECT_EQ(flags, (THtCanvasFlags{hcfNeedBuffer, hcfCacheTextWidth, hcfScaleCanvasDrawing}));
  EXPECT_EQ(flags.Bits(), 7u);
  EXPECT_FALSE(flags.Contains(hcfIntCoordinates));

  // The virtual constructor and the exact-class test.
  THtCanvasClass quiet = &TQuietCanvas::ClassInfo;
  std::unique_ptr<THtCanvas> c(quiet->Create());
  EXPECT_EQ(c->ClassType(), quiet);
  EXPECT_NE(c->ClassType(), &TTestCanvas::ClassInfo);
  EXPECT_TRUE(c->ClassType()->InheritsFrom(&TTestCanvas::ClassInfo));
  EXPECT_TRUE(c->ClassType()->InheritsFrom(base));
  EXPECT_FALSE(base->InheritsFrom(quiet));
  EXPECT_NE(dynamic_cast<TQuietCanvas*>(c.get()), nullptr);
  // Class-level operations come down from the parent's record.
  EXPECT_EQ(quiet->PathClass(), &tests::TTestPath::ClassInfo);
  EXPECT_EQ(quiet->PrintCanvasClass(), quiet);
  EXPECT_EQ(quiet->MeasureString(u"abcdef", nullptr, tests::UnreadTextStyle(), 2, 2, 3), 60);

  // A class-level operation calls the overriding class's operations.
  String family = u"serif";
  TFamilyCanvas::ClassInfo.DecodeFontFamilyInChain(family, true);
  EXPECT_EQ(family, u"decoded serif");
  family = u"serif";
  base->DecodeFontFamilyInChain(family, false);
  EXPECT_EQ(family, u"Times New Roman");
}

TEST(THtCanvas, AbstractOperationsRaise) {
  std::unique_ptr<THtCanvas> c(THtCanvas::ClassInfo.Create());
  const THtTextStyle& style = tests::UnreadTextStyle();
  EXPECT_THROW(THtCanvas::ClassInfo.AllFonts(), EAbstractError);
  EXPECT_THROW(THtCanvas::ClassInfo.MeasureString(u"x", nullptr, style, 1, 1, 1), EAbstractError);
  EXPECT_THROW(c->DrawPath(nullptr, nullptr), EAbstractError);
  EXPECT_THROW(c->FillPath(nullptr, nullptr), EAbstractError);
  EXPECT_THROW(c->DrawString(u"x", TRectF{}, nullptr, style, 1, 1), EAbstractError);
  // The base shapes reach the abstract path's figure operations.
  c->BeginScene(SceneOf({0, 0, 10, 10}));
  EXPECT_THROW(c->DrawLine(nullptr, 0, 0, 1, 1), EAbstractError);
  try {
    c->FillRectangle(nullptr, 0, 0, 1, 1);
    FAIL() << "no error";
  } catch (const EAbstractError& e) {
    EXPECT_STREQ(e.what(), "Abstract Error");
  }
}

class TRecordingService : public IHtFontService {
 public:
  THtBytes CompleteFontData(const THtBytes& Bytes, THtBaseFont*) override { return Bytes; }
  THtBytes ConvertToSfnt(const THtBytes& Bytes, std::u16string_view Name) override {
    THtBytes out = Bytes;
    out.push_back(static_cast<uint8_t>(Name.size()));
    return out;
  }
};

TEST(THtCanvas, FontServiceIsKeptUntilReleased) {
  // The font unit registers its service at start-up; it comes back afterwards.
  const std::shared_ptr<IHtFontService> started = THtCanvas::FontService();
  THtCanvas::RegisterFontService(nullptr);
  EXPECT_EQ(THtCanvas::FontService(), nullptr);
  auto service = std::make_shared<TRecordingService>();
  THtCanvas::RegisterFontService(service);
  EXPECT_EQ(service.use_count(), 2);  // the canvas holds one reference
  ASSERT_EQ(THtCanvas::FontService().get(), service.get());
  EXPECT_EQ(THtCanvas::FontService()->ConvertToSfnt({1, 2}, u"Font"), (THtBytes{1, 2, 4}));
  THtCanvas::RegisterFontService(nullptr);
  EXPECT_EQ(service.use_count(), 1);
  EXPECT_EQ(THtCanvas::FontService(), nullptr);
  THtCanvas::RegisterFontService(started);
}

TEST(THtCanvas, SavetoPDFCreatesTheFile) {
  tests::TempDir dir;
  TTestCanvas c;
  const std::filesystem::path file = dir / "out.pdf";
  c.SavetoPDF(platform::Utf8ToString(file.string()));
  EXPECT_EQ(c.TakeLog(), "SavetoPDF(out.pdf)\n  SavetoPDFStream\n");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_THROW(c.SavetoPDF(platform::Utf8ToString((dir / "missing" / "out.pdf").string())), platform::Exception);
}

}  // namespace
}  // namespace vyk
