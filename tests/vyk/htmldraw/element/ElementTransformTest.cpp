// Element transforms at paint time (their composition order, origins, zero scales, the
// joint matrix of nested elements) and the border-box and overflow-clip paths.
#include <gtest/gtest.h>

#include <memory>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/CustomMatrix.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;
using ::tests::TTestPath;

void PlaceBox(TElement* E, float X, float Y, float W, float H) {
  E->OuterRect = {X, Y, X + W, Y + H};
  E->MarginLeft = E->MarginTop = E->MarginRight = E->MarginBottom = 0;
}

TPointF Map(const THtMatrixData& M, float X, float Y) { return M.TransformPoint(TPointF{X, Y}); }

void ExpectPoint(const TPointF& P, float X, float Y) {
  EXPECT_NEAR(P.X, X, 1e-3f);
  EXPECT_NEAR(P.Y, Y, 1e-3f);
}

TEST(ElementTransform, TranslatePercentAgainstBorderBox) {
  TTestDocument d(u"<div id=t style='transform:translate(10px, 20%)'></div>");
  TElement* e = d.ById(u"t");
  PlaceBox(e, 0, 0, 200, 50);
  ASSERT_TRUE(e->CalcTransformMatrix(0, 0));
  ExpectPoint(Map(e->M(), 0, 0), 10, 10);
  ExpectPoint(Map(e->M(), 200, 50), 210, 60);
}

// The order pinned: functions compose right to left on a point, each appended after the
// matrix so far, about the transform origin (the border box's centre by default).
TEST(ElementTransform, RotateAboutTheCentre) {
  TTestDocument d(
      u"<div id=r style='transform:rotate(90deg)'></div>"
      u"<div id=tr style='transform:translate(100px, 0) rotate(90deg)'></div>"
      u"<div id=rt style='transform:rotate(90deg) translate(100px, 0)'></div>"
      u"<div id=o style='transform:rotate(90deg);transform-origin:left top'></div>");
  for (const char16_t* id : {u"r", u"tr", u"rt", u"o"}) PlaceBox(d.ById(id), 0, 0, 100, 50);
  TElement* r = d.ById(u"r");
  ASSERT_TRUE(r->CalcTransformMatrix(0, 0));
  // A quarter turn clockwise (y down) about (50, 25).
  ExpectPoint(Map(r->M(), 0, 0), 75, -25);
  ExpectPoint(Map(r->M(), 100, 0), 75, 75);
  ExpectPoint(Map(r->M(), 50, 25), 50, 25);
  // translate() rotate(): the rotation acts first, then the shift along x.
  ASSERT_TRUE(d.ById(u"tr")->CalcTransformMatrix(0, 0));
  ExpectPoint(Map(d.ById(u"tr")->M(), 0, 0), 175, -25);
  // rotate() translate(): the shift is turned with the box, so it goes down.
  ASSERT_TRUE(d.ById(u"rt")->CalcTransformMatrix(0, 0));
  ExpectPoint(Map(d.ById(u"rt")->M(), 0, 0), 75, 75);
  // About the top-left corner.
  ASSERT_TRUE(d.ById(u"o")->CalcTransformMatrix(0, 0));
  ExpectPoint(Map(d.ById(u"o")->M(), 100, 0), 0, 100);
  // Paint offsets move the origin with the box.
  ASSERT_TRUE(r->CalcTransformMatrix(10, 20));
  ExpectPoint(Map(r->M(), 10, 20), 85, -5);
}

TEST(ElementTransform, ScalesAndIgnoredFunctions) {
  struct TCase {
    const char16_t* Transform;
    bool Result;
    bool Identity;
    TPointF Corner;  // where (100, 50) of a 100 x 50 box goes
  };
  const TCase cases[] = {
      {u"scale(0)", false, false, {50, 25}},
      {u"scaleX(0)", false, false, {50, 50}},
      {u"scale(1, 0)", false, false, {100, 25}},
      {u"scale(2)", true, false, {150, 75}},
      {u"scale(1)", true, false, {100, 50}},  // not the identity: the state is still saved
      // The style hands skews over as matrices: about the centre, y + 25 shears x by 25 tan 30.
      {u"skewX(30deg)", true, false, {114.4338f, 50}},
      {u"matrix(1, 0, 0, 1, 5, 7)", true, false, {105, 57}},
      {u"translate(5px, 7px) scale(2)", true, false, {155, 82}},
  };
  for (const TCase& c : cases) {
    TTestDocument d(String(u"<div id=t style='transform:") + c.Transform + u"'></div>");
    TElement* e = d.ById(u"t");
    PlaceBox(e, 0, 0, 100, 50);
    SCOPED_TRACE(ElementU8(c.Transform));
    EXPECT_EQ(e->CalcTransformMatrix(0, 0), c.Result);
    ExpectPoint(Map(e->M(), 100, 50), c.Corner.X, c.Corner.Y);
  }
  TTestDocument plain(u"<div id=t></div>");
  EXPECT_TRUE(plain.ById(u"t")->CalcTransformMatrix(0, 0));
  EXPECT_EQ(plain.ById(u"t")->M().Flags, mfIdentity);
}

TEST(ElementTransform, ApplyPushesOnTheCanvasAndJoinsAncestors) {
  TTestDocument d(
      u"<div id=outer style='transform:translate(10px, 0)'><div id=mid><div id=inner "
      u"style='transform:scale(2);transform-origin:0 0'></div></div></div>");
  TTestCanvas canvas;
  d.Doc->Surface = &canvas;
  TElement* outer = d.ById(u"outer");
  TElement* mid = d.ById(u"mid");
  TElement* inner = d.ById(u"inner");
  PlaceBox(outer, 0, 0, 100, 100);
  PlaceBox(mid, 0, 0, 100, 100);
  PlaceBox(inner, 5, 5, 20, 20);
  canvas.TakeLog();
  ASSERT_TRUE(outer->ApplyTransform(0, 0));
  EXPECT_EQ(canvas.TakeLog(), "SaveState\nMatrixTransform((1,0,0,1,10,0), add)\n");
  ASSERT_TRUE(mid->ApplyTransform(0, 0));
  EXPECT_EQ(mid->MJoint(), nullptr);
  EXPECT_EQ(canvas.TakeLog(), "");
  ASSERT_TRUE(inner->ApplyTransform(0, 0));
  EXPECT_EQ(canvas.TakeLog(), "SaveState\nMatrixTransform((2,0,0,2,-5,-5), add)\n");
  ASSERT_NE(inner->MJoint(), nullptr);
  // The element's own scale about (5, 5) first, then the ancestor's shift.
  ExpectPoint(inner->MJoint()->TransformPoint(TPointF{25, 25}), 55, 45);
  // An untransformed element reads points through its ancestor's joint matrix.
  mid->Container = outer;
  ExpectPoint(mid->ClienttoDocument(TPointF{1, 2}), 11, 2);
  inner->RestoreTransform();
  mid->RestoreTransform();
  outer->RestoreTransform();
  EXPECT_EQ(canvas.TakeLog(), "RestoreState\nRestoreState\n");
  EXPECT_EQ(canvas.StateStackIndex(), -1);  // all saved states restored
  d.Doc->Surface = nullptr;
}

TEST(ElementTransform, ZeroScalePushesNothing) {
  TTestDocument d(u"<div id=t style='transform:scale(0)'></div>");
  TTestCanvas canvas;
  d.Doc->Surface = &canvas;
  PlaceBox(d.ById(u"t"), 0, 0, 10, 10);
  canvas.TakeLog();
  EXPECT_FALSE(d.ById(u"t")->ApplyTransform(0, 0));
  EXPECT_EQ(canvas.TakeLog(), "");
  d.Doc->Surface = nullptr;
}

std::string PathOf(TElement* E, const TRectF& R, bool Clip) {
  std::unique_ptr<THtPath> p(Clip ? E->OverflowClipPath(R, &TTestPath::ClassInfo)
                                  : E->BorderBoxPath(R, &TTestPath::ClassInfo));
  EXPECT_TRUE(p->FillModeWinding());
  return static_cast<TTestPath*>(p.get())->Text;
}

TEST(ElementTransform, BorderBoxPaths) {
  struct TCase {
    const char16_t* Style;
    TRectF R;
    bool Clip;
    const char* Path;
  };
  const TCase cases[] = {
      // A rectangle of width 0: an empty border-box path, the clip path all the same.
      {u"", {0, 0, 0, 16}, false, ""},
      {u"", {0, 0, 0, 16}, true, "M 0 0 L 0 0 L 0 16 L 0 16 L 0 0"},
      {u"", {0, 0, 100, 16}, false, "M 0 0 L 100 0 L 100 16 L 0 16 L 0 0"},
      // Radius 10 on 100 x 16: capped at half the shorter side.
      {u"border-radius:10px", {0, 0, 100, 16}, false,
       "M 8 0 L 92 0 A 84 0 16 16 270 90 L 100 8 A 84 0 16 16 360 90 L 8 16 A 0 0 16 16 90 90 L 0 8 A 0 0 16 16 "
       "180 90"},
      // Only the top-left corner rounds.
      {u"border-top-left-radius:6px", {0, 0, 40, 20}, false,
       "M 6 0 L 40 0 L 40 20 L 0 20 L 0 6 A 0 0 12 12 180 90 Z"},
      // Per corner in the clip path: capped at the full side, right and bottom 1 px in.
      {u"border-top-left-radius:30px;border-bottom-right-radius:4px", {0, 0, 40, 20}, true,
       "M 30 0 L 39 0 L 39 15 A 31 11 8 8 360 90 L 0 19 L 0 20 A 0 0 60 40 180 90"},
  };
  for (const TCase& c : cases) {
    TTestDocument d(String(u"<div id=t style='") + c.Style + u"'></div>");
    SCOPED_TRACE(ElementU8(c.Style));
    EXPECT_EQ(PathOf(d.ById(u"t"), c.R, c.Clip), c.Path);
  }
}

}  // namespace
}  // namespace vyk::tests
