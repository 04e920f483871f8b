// The frames an element converts between: local (untransformed) points, paint offsets of
// positioned boxes on the page, the children's origin with the paged page cap, and the
// scrolling that brings a descendant into view.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {
namespace {

TEST(ElementCoords, PointToLocalUndoesTheOwnTransform) {
  const struct {
    const char* Name;
    float A, D, TX;
    TPointF Expected;
  } cases[] = {
      {"identity", 1, 1, 0, {10, 20}}, {"scale 2", 2, 2, 0, {5, 10}}, {"translate", 1, 1, 4, {6, 20}},
      // Not invertible: the point stays.
      {"scale 0", 0, 0, 0, {10, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TElement e;
    e.EditM().Init(c.A, 0, 0, c.D, c.TX, 0);
    TPointF p{10, 20};
    e.PointToLocal(p);
    EXPECT_FLOAT_EQ(p.X, c.Expected.X);
    EXPECT_FLOAT_EQ(p.Y, c.Expected.Y);
    TPointF q{10, 20};
    e.UntransformPoint(q);
    EXPECT_FLOAT_EQ(q.X, c.Expected.X);
  }
}

TEST(ElementCoords, DocumentToClientUsesTheNearestJointMatrix) {
  TTestDocument d(u"<div id=a><p id=p>x</p></div>");
  TElement* p = d.ById(u"p");
  EXPECT_FLOAT_EQ(p->DocumenttoClient({30, 40}).X, 30);
  d.ById(u"a")->EditMJoint() = std::make_unique<THtCustomMatrix>(2, 0, 0, 2, 10, 0);
  const TPointF q = p->DocumenttoClient({30, 40});
  EXPECT_FLOAT_EQ(q.X, 10);
  EXPECT_FLOAT_EQ(q.Y, 20);
}

// A paged sheet 500 px high with margins top 20, right 0, bottom 30, left 10.
TTestDocument PagedBoxes() {
  TTestDocument d(
      u"<div id=foot style='position:running(footer)'>f</div><div id=head style='position:running(heading)'>h</div>"
      u"<div id=fix style='position:fixed'>x</div><div id=rel style='position:relative'>"
      u"<div id=abs style='position:absolute;left:4px'>a</div></div>");
  THtDocument* doc = d.Doc.get();
  doc->Paged = true;
  doc->PageHeightPixels = 500;
  doc->PageWidthPixels = 400;
  const int32_t margins[4] = {20, 0, 30, 10};
  for (int i = 0; i < 4; ++i) doc->PageMargins[i] = margins[i];
  return d;
}

TEST(ElementCoords, PaintOffsetsOfPositionedBoxes) {
  const struct {
    const char* Name;
    const char16_t* Id;
    float Height;
    bool Runaway;
    float FootNotes;
    float CX, CY;
  } cases[] = {
      // 500 - 30 - 20 = 450: a footer fitting the bottom margin sits there.
      {"short footer", u"foot", 20, false, 0, -10, 450},
      // 40 px in a 30 px margin moves up by 10.
      {"tall footer", u"foot", 40, false, 0, -10, 440},
      // Footers may run away: only what exceeds the room left by the footnotes (30 - 15).
      {"runaway footer", u"foot", 40, true, 15, -10, 440},
      {"runaway footer that fits", u"foot", 10, true, 15, -10, 465},
      {"heading", u"head", 40, false, 0, -10, -20},
      // Not positioned against the page: at the top page margin.
      {"fixed", u"fix", 40, false, 0, -7, -20},
      // Only left given: the containing block's x, the flow's y.
      {"absolute", u"abs", 40, false, 0, 100, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDocument d = PagedBoxes();
    d.Doc->HFRunawayFooter = c.Runaway;
    d.Doc->FFootNoteAreaHeight = c.FootNotes;
    d.Doc->FDocOffsetX = 7;
    TElement* e = d.ById(c.Id);
    e->OuterRect = {0, 0, 50, c.Height};
    THtDrawInfo di{0, 0, 0, 0, 0};
    if (std::u16string_view(c.Id) == u"abs") di = THtDrawInfo{0, 30, 3, 100, 200};
    if (std::u16string_view(c.Id) != u"abs" && std::u16string_view(c.Id) != u"fix") d.Doc->FDocOffsetX = 0;
    e->AdjustDrawInfo(di);
    EXPECT_FLOAT_EQ(di.CX, c.CX);
    EXPECT_FLOAT_EQ(di.CY, c.CY);
  }
}

TEST(ElementCoords, PositionedBoxesAnchorTheirAbsoluteDescendants) {
  TTestDocument d(u"<div id=rel style='position:relative;margin:5px;border:2px solid'>x</div><p id=st>y</p>");
  TElement* rel = d.ById(u"rel");
  rel->OuterRect = {10, 20, 110, 120};
  rel->MarginLeft = rel->MarginTop = 5;
  rel->BorderLeft = rel->BorderTop = 2;
  THtDrawInfo di{0, 3, 4, 0, 0};
  rel->AdjustDrawInfo(di);
  // The padding-box corner: paint offset + left + margin + border.
  EXPECT_FLOAT_EQ(di.ACX, 3 + 10 + 5 + 2);
  EXPECT_FLOAT_EQ(di.ACY, 4 + 20 + 5 + 2);
  THtDrawInfo st{0, 3, 4, 0, 0};
  d.ById(u"st")->AdjustDrawInfo(st);
  EXPECT_FLOAT_EQ(st.ACX, 0) << "a static box keeps its ancestors' anchor";
}

TEST(ElementCoords, ThePagedCapHoldsContentPushedRight) {
  // Nested boxes, each with a 101 px left margin: 303 px of indentation.
  const struct {
    const char* Name;
    bool Paged;
    float PageWidth;
    const char16_t* InnerStyle;
    float X;
  } cases[] = {
      {"narrow page", true, 400, u"", 300},
      {"wide page", true, 2000, u"", 401},
      {"not paged", false, 400, u"", 401},
      // A float's margin leaves the flow's indentation: 202 px.
      {"float", true, 400, u"float:left", 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDocument d(u"<div id=a><div id=b><div id=c style='" + String(c.InnerStyle) + u"'>x</div></div></div>");
    d.Doc->Paged = c.Paged;
    d.Doc->PageWidthPixels = c.PageWidth;
    for (const char16_t* id : {u"a", u"b", u"c"}) {
      TElement* e = d.ById(id);
      e->MarginLeft = 101;
      e->OuterRect = {0, 0, 50, 50};
    }
    d.Doc->MarginLeft = 0;
    float x = 300, y = 0;
    d.ById(u"c")->AddClientOrigin(x, y);
    EXPECT_FLOAT_EQ(x, c.X);
  }
}

TEST(ElementCoords, ClientOriginIsTheScrolledInnerCorner) {
  TTestDocument d(u"<div id=a style='padding:4px'>x</div>");
  TElement* a = d.ById(u"a");
  a->OuterRect = {10, 20, 110, 120};
  a->VDelta = 3;
  a->EditOverflowData() = std::make_unique<TOverflowData>();
  a->OverflowData()->VOffset = 7;
  THtDrawInfo di{0, 1, 2, 50, 60};
  AddClientOrigin(a, di);
  EXPECT_FLOAT_EQ(di.CX, 1 + 10 + a->LeftDelta());
  EXPECT_FLOAT_EQ(di.CY, 2 + 20 + a->TopDelta() + 3 - 7);
  EXPECT_FLOAT_EQ(di.ACX, 50) << "the anchor of absolute boxes does not move with the flow";
}

TEST(ElementCoords, ScrollIntoView) {
  const struct {
    const char* Name;
    float ChildTop, ChildBottom;
    int32_t Offset, Expected;
  } cases[] = {
      {"visible", 10, 40, 0, 0},
      // 50 px below the visible part: its bottom comes to the visible bottom.
      {"below", 130, 150, 0, 50},
      // Taller than the view: its top stays in view.
      {"tall", 130, 400, 0, 130},
      {"above", 10, 40, 30, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDocument d(u"<div id=box style='overflow-y:auto;height:100px'><div id=child>x</div></div>");
    TElement* box = d.ById(u"box");
    TElement* child = d.ById(u"child");
    box->OuterRect = {0, 0, 200, 100};
    box->MarginTop = box->BorderTop = box->PaddingTop = 0;
    child->Container = box;
    child->OuterRect = {0, c.ChildTop, 200, c.ChildBottom};
    box->EditOverflowData() = std::make_unique<TOverflowData>();
    box->OverflowData()->VVisible = true;
    box->OverflowData()->VBar.Max = 1000;
    box->OverflowData()->VBar.PageSize = 100;
    box->OverflowData()->VOffset = c.Offset;
    box->ScrollIntoView(child);
    EXPECT_EQ(box->OverflowData()->VOffset, c.Expected);
  }
}

TEST(ElementCoords, ScrollSettersNeedOverflowDataAndClamp) {
  TTestDocument d(u"<div id=a>x</div>");
  TElement* a = d.ById(u"a");
  a->SetScrollTop(40);
  EXPECT_FALSE(a->OverflowData());
  a->EditOverflowData() = std::make_unique<TOverflowData>();
  a->OverflowData()->VBar = {300, 100, 1, 17, 17};
  for (const auto& [value, expected] : {std::pair{40, 40}, {250, 200}, {-5, 0}}) {
    a->SetScrollTop(value);
    EXPECT_EQ(a->ScrollTop(), expected) << value;
  }
}

// A box nested 50 px in from the page, laid out: its page position, its bounding
// rectangle and its points all count from the page, not from its container.
TEST(ElementCoords, NestedBoxAnswersItsPagePosition) {
  TTextRunsDocument d(
      u"<body style='margin:0'><div id=o style='margin-left:50px;padding-top:30px'>"
      u"<div id=i style='margin-left:20px;width:40px;height:10px;border:2px solid'></div>"
      u"<span id=s>ab cd</span></div></body>");
  d.Doc.Doc->CalcSize(800, 600);
  TElement* i = d.Doc.ById(u"i");
  ASSERT_FLOAT_EQ(i->RealLeft(), 50);
  ASSERT_FLOAT_EQ(i->RealTop(), 30);
  const TRectF r = i->GetBoundingClientRect();
  EXPECT_FLOAT_EQ(r.Left, 70);
  EXPECT_FLOAT_EQ(r.Top, 30);
  EXPECT_FLOAT_EQ(r.Right, 114);
  EXPECT_FLOAT_EQ(r.Bottom, 44);
  // A point of the margin box: the outer rectangle starts at the container's inner edge.
  const TPointF p = i->ClienttoDocument({1, 2});
  EXPECT_FLOAT_EQ(p.X, 51);
  EXPECT_FLOAT_EQ(p.Y, 32);
  // Without a canvas the point of the element's space moves by the document offset.
  d.Doc.Doc->FDocOffsetX = 5;
  const TPoint q = i->ClientToDestCanvas({1, 2});
  EXPECT_EQ(q.X, 56);
  EXPECT_EQ(q.Y, 32);
  d.Doc.Doc->FDocOffsetX = 0;
  // A block answers its content corner whatever the character.
  for (const int32_t index : {0, 1, 7}) {
    const TPointF c = i->CharPoint(index, false);
    EXPECT_FLOAT_EQ(c.X, 72) << index;
    EXPECT_FLOAT_EQ(c.Y, 32) << index;
  }
  // An inline box: its first line's left edge, or right edge plus one, on its line.
  TElement* s = d.Doc.ById(u"s");
  const TRectF line = s->Rects(0);
  EXPECT_FLOAT_EQ(s->CharPoint(1, false).X, 50 + line.Left);
  EXPECT_FLOAT_EQ(s->CharPoint(2, false).X, 50 + line.Right + 1);
  EXPECT_FLOAT_EQ(s->CharPoint(1, false).Y, 30 + line.Top);
}

}  // namespace
}  // namespace vyk::tests
