// The recording canvas: the record each drawing slot leaves, the rules of recorded
// text, scenes, pages with the page-count placeholder, the reference canvas class,
// the ownership of lists, and moving pages between canvases.
#include "vyk/htcanvas/MetaCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htcanvas/MetaDump.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Pen.h"

namespace tests {
namespace {

using namespace vyk;

// Measures and makes its objects like the test canvas.
class MetaCanvasFixture : public ::testing::Test {
 protected:
  TRefCanvasScope Ref{&TTestCanvas::ClassInfo};

  THtTextStyle Black() const {
    THtTextStyle style;
    style.Color = 0xFF000000;
    return style;
  }

  THtFontCollection Fonts{&TTestCanvas::ClassInfo, false};
};

using MetaCanvas = MetaCanvasFixture;

std::unique_ptr<THtPath> TestPath(THtCanvas& Canvas, float w) {
  std::unique_ptr<THtPath> path(Canvas.ClassType()->PathClass()->Create(false));
  path->AddRectangle(0, 0, w, 5);
  return path;
}

TEST_F(MetaCanvas, EverySlotLeavesItsRecord) {
  struct TCase {
    const char* Name;
    std::function<void(THtMetaCanvas&)> Draw;
    const char* Records;
  };
  THtFont* arial = Fonts.GetFont(u"Arial", 12, {});
  const std::vector<TCase> cases = {
      {"save and restore",
       [](THtMetaCanvas& c) {
         c.SaveState();
         c.RestoreState();
       },
       "save\nrestore\n"},
      {"clip rectangle", [](THtMetaCanvas& c) { c.IntersectClip(TRectF{1, 2, 3, 4}); }, "clip (1,2,3,4)\n"},
      {"clip path", [](THtMetaCanvas& c) { c.IntersectClip(TestPath(c, 10).get()); },
       "clip path [M 0 0 L 10 0 L 10 5 L 0 5 L 0 0]\n"},
      {"stroke", [](THtMetaCanvas& c) { c.DrawPath(c.GetPen(0xFF000000, 2), TestPath(c, 10).get()); },
       "path stroke [M 0 0 L 10 0 L 10 5 L 0 5 L 0 0] pen #ff000000 w2 bounds (0,0,10,5)\n"},
      {"fill", [](THtMetaCanvas& c) { c.FillPath(c.GetBrush(0xFFFF0000), TestPath(c, 10).get()); },
       "path fill [M 0 0 L 10 0 L 10 5 L 0 5 L 0 0] brush #ffff0000 bounds (0,0,10,5)\n"},
      {"stroke with a brush",
       [](THtMetaCanvas& c) {
         THtBrush blue(0xFF0000FF);
         c.StrokePath(c.GetPen(0xFF000000, 2), &blue, TestPath(c, 10).get());
       },
       "path stroke [M 0 0 L 10 0 L 10 5 L 0 5 L 0 0] pen #ff000000 w2 brush #ff0000ff bounds (0,0,10,5)\n"},
      {"line", [](THtMetaCanvas& c) { c.DrawLine(c.GetPen(0xFF000000, 1), 1, 2, 3, 4); },
       "line 1 2 3 4 pen #ff000000 w1\n"},
      {"arc through the base's path", [](THtMetaCanvas& c) { c.DrawArc(c.GetPen(0xFF000000, 1), 0, 0, 10, 10, 0, 90); },
       "path stroke [A 0 0 10 10 0 90] pen #ff000000 w1 bounds (0,0,10,10)\n"},
      {"ellipses",
       [](THtMetaCanvas& c) {
         c.FillEllipse(c.GetBrush(0xFFFF0000), 1, 2, 3, 4);
         c.DrawEllipse(c.GetPen(0xFF00FF00, 1), 1, 2, 3, 4);
       },
       "ellipse 1 2 3 4 brush #ffff0000\nellipse 1 2 3 4 pen #ff00ff00 w1\n"},
      {"rectangles",
       [](THtMetaCanvas& c) {
         c.FillRectangle(c.GetBrush(0xFFFF0000), 1, 2, 3, 4);
         c.DrawRectangle(c.GetPen(0xFF00FF00, 1), TRectF{1, 2, 4, 6});
       },
       "rect 1 2 3 4 fill #ffff0000\nrect 1 2 3 4 stroke #ff00ff00 w1\n"},
      {"rounded rectangles",
       [](THtMetaCanvas& c) {
         c.RoundRect(c.GetPen(0xFF000000, 1), {10, 20, 110, 70}, 5, 6);
         c.FillRoundRect(c.GetBrush(0xFFFF0000), {10, 20, 110, 70}, 5, 6);
       },
       "rect 10 20 100 50 rounded 5 6 stroke #ff000000 w1\nrect 10 20 100 50 rounded 5 6 fill #ffff0000\n"},
      {"text", [&](THtMetaCanvas& c) { c.DrawString(u"Hello", {0, 0, 50, 12}, arial, Black(), 1, 5); },
       "text \"Hello\" (0,0,50,12) Arial/12/0 style 0 opacity 1 underline #00000000\n"},
      {"text with fill and stroke",
       [&](THtMetaCanvas& c) {
         const float spacing[] = {1, 2};
         c.DrawStringEx(u"Hi", {0, 0, 20, 12}, arial, Black(), spacing, c.GetBrush(0xFFFF0000), nullptr, 1, 2);
       },
       "text-ex \"Hi\" (0,0,20,12) Arial/12/0 style 0 opacity 1 underline #00000000 fill #ffff0000 spacing [1 2]\n"},
      {"links",
       [](THtMetaCanvas& c) {
         c.DrawLink({0, 0, 5, 5}, u"#a", false);
         c.DrawLink({0, 0, 5, 5}, u"a", true);
       },
       "link (0,0,5,5) \"#a\"\nanchor (0,0,5,5) \"a\"\n"},
      {"transforms",
       [](THtMetaCanvas& c) {
         c.ScaleTransform(2, 2);
         c.TranslateTransform(3, 4);
         c.MatrixTransform(M(1, 0, 0, 1, 7, 8), false);
       },
       "matrix (2,0,0,2,0,0) kind 2\nmatrix (1,0,0,1,3,4) kind 1\nmatrix (1,0,0,1,7,8) kind 1\n"},
      {"clear through the base's rectangle fill", [](THtMetaCanvas& c) { c.Clear(0xFFFFFFFF); },
       "rect 0 0 200 200 fill #ffffffff\n"},
      {"settings and bitmaps leave nothing",
       [](THtMetaCanvas& c) {
         c.SetClip({0, 0, 1, 1});
         c.SetSmoothingMode(true);
         c.SetCompositingMode(false);
         c.BlurRect({0, 0, 1, 1}, nullptr, 2);
         c.BeginLink(u"x", u"y");
         c.EndLink();
         c.DrawBitmap(nullptr, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
         c.SetImageColorMatrix(THtColorMatrix{});
       },
       ""},
  };
  for (const TCase& c : cases) {
    THtMetaCanvas canvas;
    canvas.BeginScene(ReplayScene());
    c.Draw(canvas);
    EXPECT_EQ(MetaListText(*canvas.Meta()), c.Records) << c.Name;
  }
}

// The loops over every record ask a record's class instead of its run-time type: each
// record class answers the one its type stands for, and the text and image questions
// find what a cast to the text and image records finds.
TEST(MetaRecordClass, EveryRecordAnswersItsOwnClass) {
  using C = THtMetaRecClass;
  const THtTextStyle style;
  const THtShadowProps shadow;
  THtMatrixData m;
  m.Reset();
  std::vector<std::unique_ptr<THtMetaCanvasRec>> recs;
  recs.emplace_back(new THtMetaTextRec(u"a", {}, nullptr, style));
  recs.emplace_back(new THtMetaTextExRec(u"a", {}, nullptr, style, {}, nullptr, nullptr));
  recs.emplace_back(new THtMetaPathRec(nullptr, nullptr, nullptr, true));
  recs.emplace_back(new THtMetaLineRec(nullptr, 0, 0, 1, 1));
  recs.emplace_back(new THtMetaMatrixRec(m));
  recs.emplace_back(new THtMetaStateRec(true));
  recs.emplace_back(new THtMetaClipRec({}, nullptr));
  recs.emplace_back(new THtMetaEllipseRec(0, 0, 1, 1, nullptr, nullptr));
  recs.emplace_back(new THtMetaRectRec(0, 0, 1, 1, nullptr, nullptr));
  recs.emplace_back(new THtMetaLinkRec({}, u"#a", false));
  recs.emplace_back(new THtMetaImageRec(nullptr, {}, {}, 1));
  recs.emplace_back(new THtMetaFillImageRec({}, nullptr, 0, 0, nullptr, 1, 0));
  recs.emplace_back(new THtMetaShadowRec(nullptr, shadow));
  const std::vector<std::pair<std::type_index, C>> classes = {
      {typeid(THtMetaTextRec), C::Text},       {typeid(THtMetaTextExRec), C::TextEx},
      {typeid(THtMetaPathRec), C::Path},       {typeid(THtMetaLineRec), C::Line},
      {typeid(THtMetaMatrixRec), C::Matrix},   {typeid(THtMetaStateRec), C::State},
      {typeid(THtMetaClipRec), C::Clip},       {typeid(THtMetaEllipseRec), C::Ellipse},
      {typeid(THtMetaRectRec), C::Rectangle},  {typeid(THtMetaLinkRec), C::Link},
      {typeid(THtMetaImageRec), C::Image},     {typeid(THtMetaFillImageRec), C::FillImage},
      {typeid(THtMetaShadowRec), C::Shadow},
  };
  ASSERT_EQ(recs.size(), classes.size());
  std::vector<C> seen;
  for (const auto& rec : recs) {
    const std::type_index type = typeid(*rec);
    const auto at = std::find_if(classes.begin(), classes.end(), [&](const auto& e) { return e.first == type; });
    ASSERT_NE(at, classes.end()) << type.name();
    EXPECT_EQ(rec->RecClass(), at->second) << type.name();
    EXPECT_EQ(rec->IsText(), dynamic_cast<THtMetaTextRec*>(rec.get()) != nullptr) << type.name();
    EXPECT_EQ(rec->IsImage(), dynamic_cast<THtMetaImageRec*>(rec.get()) != nullptr) << type.name();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), rec->RecClass()), 0) << type.name();
    seen.push_back(rec->RecClass());
  }
}

TEST_F(MetaCanvas, MatrixRecordsFollowTheCurrentMatrix) {
  THtMetaCanvas canvas;
  canvas.BeginScene(ReplayScene());
  canvas.ScaleTransform(2, 2);
  canvas.MatrixTransform(M(1, 0, 0, 1, 7, 8), false);
  EXPECT_EQ(MatrixText(*canvas.CurrentMatrix()), "(1,0,0,1,7,8)");
  canvas.SaveState();
  canvas.TranslateTransform(1, 1);
  canvas.RestoreState();
  EXPECT_EQ(MatrixText(*canvas.CurrentMatrix()), "(1,0,0,1,7,8)");
}

// The records a fresh recording canvas keeps of Draw.
std::string Recorded(const std::function<void(THtMetaCanvas&)>& Draw) {
  THtMetaCanvas canvas;
  canvas.BeginScene(ReplayScene());
  Draw(canvas);
  return MetaListText(*canvas.Meta());
}

TEST_F(MetaCanvas, TextRecordingRules) {
  THtFont* a = Fonts.GetFont(u"Arial", 12, {});
  THtFont* b = Fonts.GetFont(u"Arial", 14, {});
  EXPECT_EQ(Recorded([&](THtMetaCanvas& c) {
              c.DrawString(u"same", {0, 0, 40, 12}, a, Black(), 1, 4);
              c.DrawString(u"same", {0.00001f, 0, 40, 12}, a, Black(), 1, 4);
              c.DrawString(u"same", {0, 0, 40, 12}, b, Black(), 1, 4);
            }),
            "text \"same\" (0,0,40,12) Arial/12/0 style 0 opacity 1 underline #00000000\n"
            "text \"same\" (0,0,40,12) Arial/14/0 style 0 opacity 1 underline #00000000\n");

  THtTextStyle clear = Black();
  clear.Color = 0x00FF0000;
  THtTextStyle invisible = Black();
  invisible.Opacity = 0;
  EXPECT_EQ(Recorded([&](THtMetaCanvas& c) {
              c.DrawString(u"x", {}, a, clear, 1, 1);
              c.DrawString(u"x", {}, a, invisible, 1, 1);
              c.DrawString(u"x", {}, a, Black(), 1, 0);
              c.DrawString(u"", {}, a, Black(), 1, -1);
              c.DrawStringEx(u"x", {}, a, invisible, {}, nullptr, nullptr, 1, 1);
            }),
            "");
  EXPECT_EQ(Recorded([&](THtMetaCanvas& c) {
              c.DrawStringEx(u"x", {}, a, clear, {}, nullptr, nullptr, 1, 1);
              c.DrawStringEx(u"x", {}, a, clear, {}, nullptr, nullptr, 1, 1);
              c.DrawString(u"x", {}, a, Black(), 1, 1);
            }),
            "text-ex \"x\" (0,0,0,0) Arial/12/0 style 0 opacity 1 underline #00000000\n"
            "text \"x\" (0,0,0,0) Arial/12/0 style 0 opacity 1 underline #00000000\n");
  EXPECT_EQ(Recorded([&](THtMetaCanvas& c) {
              c.DrawString(u"abcdef", {}, a, Black(), 2, 3);
              c.DrawString(u"abcdef", {1, 1, 1, 1}, a, Black(), 1, -1);
              c.DrawString(u"abcdef", {2, 2, 2, 2}, a, Black(), 5, 10);
            }),
            "text \"bcd\" (0,0,0,0) Arial/12/0 style 0 opacity 1 underline #00000000\n"
            "text \"abcdef\" (1,1,1,1) Arial/12/0 style 0 opacity 1 underline #00000000\n"
            "text \"ef\" (2,2,2,2) Arial/12/0 style 0 opacity 1 underline #00000000\n");
}

TEST_F(MetaCanvas, ScenesRecordTheirScaleAndOrigin) {
  struct TCase {
    TRect ViewPort;
    float Scale;
    const char* Records;
  };
  const TCase cases[] = {
      {{0, 0, 100, 100}, 1, ""},
      {{0, 0, 100, 100}, 1.00001f, ""},
      {{0, 0, 100, 100}, 2, "matrix (2,0,0,2,0,0) kind 2\n"},
      {{5, 7, 100, 100}, 1, "matrix (1,0,0,1,5,7) kind 1\n"},
      {{5, 0, 100, 100}, 0.5f, "matrix (.5,0,0,.5,0,0) kind 2\nmatrix (1,0,0,1,5,0) kind 1\n"},
  };
  for (const TCase& c : cases) {
    THtMetaCanvas canvas;
    THtCanvasScene scene;
    scene.Init(c.ViewPort, nullptr);
    scene.Scale = c.Scale;
    canvas.BeginScene(scene);
    EXPECT_EQ(MetaListText(*canvas.Meta()), c.Records) << RectText(c.ViewPort) << " " << c.Scale;
  }
}

TEST_F(MetaCanvas, LaterScenesAppendToTheCanvasOwnList) {
  THtMetaCanvas canvas;
  canvas.BeginScene(ReplayScene());
  THtMetaList* own = canvas.Meta();
  EXPECT_TRUE(canvas.OwnsList());
  canvas.SaveState();
  canvas.BeginScene(ReplayScene());
  canvas.RestoreState();
  EXPECT_EQ(canvas.Meta(), own);
  EXPECT_EQ(MetaListText(*own), "save\nrestore\n");

  THtMetaList mine(true);
  canvas.SetMeta(&mine);
  EXPECT_FALSE(canvas.OwnsList());
  canvas.SaveState();
  EXPECT_EQ(MetaListText(mine), "save\n");
  EXPECT_EQ(MetaListText(*own), "save\nrestore\n") << "the canvas still frees its own list once";
  canvas.SetMeta(nullptr);
  canvas.BeginScene(ReplayScene());
  EXPECT_EQ(canvas.Meta(), own);
}

TEST_F(MetaCanvas, PagesTakeTheirOwnListsAndThePageCount) {
  THtFont* font = Fonts.GetFont(u"Arial", 10, {});
  auto canvas = std::make_unique<THtMetaCanvas>();
  canvas->BeginScene(ReplayScene());
  THtMetaList* own = canvas->Meta();
  canvas->SaveState();
  canvas->BeginPaging(210, 297, 96, coPortrait);
  ASSERT_EQ(canvas->PageCount(), 1);
  EXPECT_NE(canvas->Meta(), own);
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) canvas->NewPage(coLandscape);
    auto* meta = static_cast<THtPageMeta*>(canvas->GetPage(page - 1));
    EXPECT_EQ(canvas->Meta(), meta->Meta.get());
    EXPECT_EQ(meta->Meta->Page, page - 1);
    const String number = platform::Utf8ToString(std::to_string(page));
    canvas->DrawString(u"Page " + number + u" of $$|$#, $$|$#", {0, 0, 100, 10}, font, Black(), 1, -1);
    canvas->DrawStringEx(u"of $$|$#", {0, 20, 100, 30}, font, Black(), {}, nullptr, nullptr, 1, -1);
  }
  canvas->EndPaging();
  EXPECT_EQ(static_cast<THtPageMeta*>(canvas->GetPage(2))->Orientation, coLandscape);
  EXPECT_EQ(MetaListText(*static_cast<THtPageMeta*>(canvas->GetPage(1))->Meta),
            "text \"Page 2 of 3, 3\" (0,0,100,10) Arial/10/0 style 0 opacity 1 underline #00000000\n"
            "text-ex \"of 3\" (0,20,100,30) Arial/10/0 style 0 opacity 1 underline #00000000\n");
  EXPECT_EQ(MetaListText(*own), "save\n");
  // Freed once each: the canvas's own list and the pages' lists (checked under the
  // address sanitizer).
  canvas.reset();
}

// Spacing entries are 10 times their character's index, so the entries left show
// where each came from.
TEST(HtReplacePageCount, SpacingFollowsItsCharacters) {
  const auto ramp = [](size_t Count) {
    TSingleArray s;
    for (size_t i = 0; i < Count; ++i) s.push_back(10.0f * static_cast<float>(i));
    return s;
  };
  struct TCase {
    const char16_t* Text;
    const char16_t* Count;
    TSingleArray Spacing;
    const char16_t* WantText;
    TSingleArray WantSpacing;
  };
  const TCase cases[] = {
      // "Page 1 of " keeps 0..90, the count takes the marker's first entry, " pages"
      // keeps its own 150..200.
      {u"Page 1 of $$|$# pages", u"3", ramp(21), u"Page 1 of 3 pages",
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 160, 170, 180, 190, 200}},
      {u"of $$|$#!", u"12", ramp(9), u"of 12!", {0, 10, 20, 30, 40, 80}},
      // A count longer than the marker repeats the marker's last entry.
      {u"$$|$#", u"1234567", ramp(5), u"1234567", {0, 10, 20, 30, 40, 40, 40}},
      {u"$$|$# / $$|$#", u"7", ramp(13), u"7 / 7", {0, 50, 60, 70, 80}},
      // Entries stop where the array stops.
      {u"p $$|$# x", u"42", ramp(4), u"p 42 x", {0, 10, 20, 30}},
      {u"p $$|$# x", u"42", {}, u"p 42 x", {}},
      {u"no marker", u"42", ramp(3), u"no marker", ramp(3)},
  };
  for (const TCase& c : cases) {
    String text = c.Text;
    TSingleArray spacing = c.Spacing;
    HtReplacePageCount(text, &spacing, c.Count);
    EXPECT_EQ(text, c.WantText) << platform::StringToUtf8(c.Text);
    EXPECT_EQ(spacing, c.WantSpacing) << platform::StringToUtf8(c.Text);
  }
}

TEST_F(MetaCanvas, EndPagingRemapsTheSpacingOfTextExRecords) {
  THtMetaCanvas canvas;
  canvas.BeginPaging(210, 297, 96, coPortrait);
  canvas.NewPage(coPortrait);
  const float spacing[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  canvas.DrawStringEx(u"p. $$|$# end", {0, 0, 100, 10}, Fonts.GetFont(u"Arial", 10, {}), Black(), spacing, nullptr,
                      nullptr, 1, -1);
  canvas.EndPaging();
  auto* rec = dynamic_cast<THtMetaTextExRec*>(static_cast<THtPageMeta*>(canvas.GetPage(1))->Meta->GetRec(0));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Text, u"p. 2 end");
  EXPECT_EQ(rec->Spacing, (TSingleArray{0, 1, 2, 3, 8, 9, 10, 11}));
}

TEST_F(MetaCanvas, DrawingAfterTheLastPageWentNeedsANewPage) {
  THtMetaCanvas canvas;
  canvas.BeginPaging(100, 100, 96, coPortrait);
  canvas.NewPage(coPortrait);
  canvas.DeleteLastPage();
  EXPECT_EQ(canvas.Meta(), nullptr);
  EXPECT_THROW(canvas.SaveState(), platform::EAssertionFailed);
  canvas.NewPage(coPortrait);
  canvas.SaveState();
  EXPECT_EQ(MetaListText(*static_cast<THtPageMeta*>(canvas.GetPage(1))->Meta), "save\n");
  EXPECT_EQ(MetaListText(*static_cast<THtPageMeta*>(canvas.GetPage(0))->Meta), "");
}

TEST_F(MetaCanvas, PageDescriptions) {
  THtPageMeta portrait(210, 297, 1, 96);
  EXPECT_EQ(portrait.WidthPx, 794);
  EXPECT_EQ(portrait.HeightPx, 1123);
  EXPECT_EQ(portrait.Orientation, coPortrait);
  THtPageMeta landscape(297, 210, 3, 96);
  EXPECT_EQ(landscape.WidthPx, 1123);
  EXPECT_EQ(landscape.Orientation, coLandscape);
  EXPECT_EQ(landscape.Meta->Page, 2);
  EXPECT_TRUE(landscape.Meta->OwnsObjects());
  EXPECT_TRUE(landscape.AsMetaFileBytes().empty());
  try {
    landscape.AsMetaFile();
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Metafile is not implemented for class THtPageMeta");
  }
}

// Reports hcfNeedBuffer and hcfCacheTextWidth.
class TBufferedCanvasClass : public TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  THtCanvasFlags GetFlags() const override { return {hcfNeedBuffer, hcfCacheTextWidth, hcfSupportsTextLayouts}; }
};

class TBufferedCanvas : public TTestCanvas {
  HT_CANVAS_CLASS(TBufferedCanvas, TBufferedCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TBufferedCanvas, TTestCanvas, TBufferedCanvasClass);

TEST_F(MetaCanvas, ClassOperationsAreTheReferenceClassOnes) {
  THtCanvasClass meta = &THtMetaCanvas::ClassInfo;
  EXPECT_EQ(meta->PathClass(), &TTestPath::ClassInfo);
  EXPECT_EQ(meta->PageClass(), &THtPageMeta::ClassInfo);
  EXPECT_EQ(meta->MeasureString(u"abc", nullptr, THtTextStyle{}, 1, 1, -1), 30);
  EXPECT_TRUE(meta->HasFont(u"Arial"));
  EXPECT_FALSE(meta->HasFont(u"Nothing Like It"));

  HtRefCanvasClass = &TBufferedCanvas::ClassInfo;
  EXPECT_EQ(meta->GetFlags(), THtCanvasFlags({hcfCacheTextWidth}));
  HtRefCanvasClass = &TForeignCanvas::ClassInfo;
  EXPECT_EQ(meta->BrushClass(), &TForeignBrush::ClassInfo);
  EXPECT_EQ(meta->PenClass(), &TForeignPen::ClassInfo);
  THtMetaCanvas canvas;
  EXPECT_EQ(canvas.GetPen(0xFF000000, 1)->ClassType(), &TForeignPen::ClassInfo);
  EXPECT_EQ(canvas.GetBrush(0xFF000000)->ClassType(), &TForeignBrush::ClassInfo);

  // Never itself: a recording canvas as reference would ask itself forever.
  HtRefCanvasClass = &THtMetaCanvas::ClassInfo;
  EXPECT_EQ(static_cast<const THtMetaCanvasClassInfo*>(meta)->RefCanvas(), &THtCanvas::ClassInfo);
  HtRefCanvasClass = nullptr;
  const THtCanvasClass savedDefault = HtDefaultCanvasClass;
  HtDefaultCanvasClass = &TForeignCanvas::ClassInfo;
  EXPECT_EQ(static_cast<const THtMetaCanvasClassInfo*>(meta)->RefCanvas(), &TForeignCanvas::ClassInfo);
  HtDefaultCanvasClass = savedDefault;
}

// A recording canvas whose pages are plain pages.
class TPlainPageCanvasClass : public THtMetaCanvasClassInfo {
 public:
  using THtMetaCanvasClassInfo::THtMetaCanvasClassInfo;
  THtPageClass PageClass() const override { return &THtPage::ClassInfo; }
};

class TPlainPageCanvas : public THtMetaCanvas {
  HT_CANVAS_CLASS(TPlainPageCanvas, TPlainPageCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TPlainPageCanvas, THtMetaCanvas, TPlainPageCanvasClass);

TEST_F(MetaCanvas, AddPagesMovesEveryPage) {
  THtMetaCanvas target, source;
  target.BeginPaging(100, 100, 96, coPortrait);
  source.BeginPaging(100, 100, 96, coPortrait);
  source.SaveState();
  source.NewPage(coPortrait);
  source.RestoreState();
  target.AddPages(&source);
  EXPECT_EQ(source.PageCount(), 0);
  EXPECT_EQ(source.Meta(), nullptr);
  ASSERT_EQ(target.PageCount(), 3);
  EXPECT_EQ(MetaListText(*static_cast<THtPageMeta*>(target.GetPage(1))->Meta), "save\n");
  EXPECT_EQ(MetaListText(*static_cast<THtPageMeta*>(target.GetPage(2))->Meta), "restore\n");

  TPlainPageCanvas plain;
  plain.BeginPaging(100, 100, 96, coPortrait);
  EXPECT_THROW(target.AddPages(&plain), EInvalidCast);
  EXPECT_EQ(plain.PageCount(), 1);
  EXPECT_EQ(target.PageCount(), 3);
}

}  // namespace
}  // namespace tests
