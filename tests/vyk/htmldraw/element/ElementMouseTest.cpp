// Mouse handling of elements, dragging and user sizing, on a laid-out fixture whose text
// is measured by the fixed-pitch stand-in (8 px characters, 20 px lines).
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {
namespace {

// Feeds pointer input into a laid-out document and reads back what changed: cursor, flags, user
// sizes, scroll offsets, styles and child order. Some tests go through the document's OnMouseMove
// and OnMouseWheel, which find the element under the point; others call a gesture on an element
// directly, in the order BeginDrag, TrackDrag, EndDrag or BeginSizing, SizeByMouse, EndSizing.
// What a gesture carries from call to call, such as DragX, SizingHandle and SizingElement, sits on
// the document, so a case that needs a fresh start builds its own.
const char16_t* const kFixture =
    u"<html><body style='margin:0'>"
    u"<div id=box style='resize:both;overflow:hidden;width:100px;height:50px'>box</div>"
    u"<div id=drag draggable=true style='position:relative;left:5px;width:40px;height:20px'>d</div>"
    u"<div id=still draggable=true style='width:40px;height:20px'>s</div>"
    u"<div id=moved draggable=true style='transform:translate(3px, 4px);width:40px;height:20px'>t</div>"
    u"<div id=scroll style='overflow:auto;height:40px'><div style='height:400px'>s</div></div>"
    u"</body></html>";

// Lays the fixture out at 800 by 600 on construction, so the positions below can be read at once.
// HasHostControl is set through the callback given to the base fixture, ahead of that layout.
struct TMouseDoc {
  TMouseDoc() : D(kFixture, [](THtDocument& Doc) { Doc.HasHostControl = true; }) {
    Doc()->CalcSize(800, 600);
    // No paint call is made here, so the drawn flag is set by hand once layout is done.
    Doc()->SetFlag(efDrawn, true, false, true, nullptr);
  }
  THtDocument* Doc() const { return D.Doc.Doc.get(); }
  TElement* ById(const char16_t* Id) const { return D.Doc.ById(Id); }
  // Document position of the border box's corners.
  float Right(TElement* E) const { return E->RealLeft() + E->OuterRect.Right; }
  float Bottom(TElement* E) const { return E->RealTop() + E->OuterRect.Bottom; }
  float Left(TElement* E) const { return E->RealLeft() + E->OuterRect.Left; }
  float Top(TElement* E) const { return E->RealTop() + E->OuterRect.Top; }
  // Counts add up over the document's whole life, as nothing here empties the list; an expected
  // count of one needs a new document.
  size_t Events(const char16_t* Name) const {
    size_t n = 0;
    for (const THtElementEvent& e : Doc()->FElementEvents) n += e.Event == Name;
    return n;
  }

  TTextRunsDocument D;
};

// Handles are numbered row by row: 1 to 3 along the top, 4 and 5 at the sides, 6 to 8 along the
// bottom, 0 for none. A corner reaches 4 px outwards and 8 px inwards: 96 and 108 hit handle 1,
// while 95 and 109 miss. A middle handle reaches 4 px either side of the centre, so with the
// centre at 150, x 154 still hits handle 2 and 155 does not.
TEST(ElementMouse, SizingHandlesAroundABox) {
  const TRectF r{100, 100, 200, 200};
  const struct {
    int32_t X, Y, Handle;
  } cases[] = {
      {108, 108, 1}, {109, 109, 0}, {96, 96, 1},  {95, 100, 0},  {150, 100, 2}, {200, 100, 3}, {100, 150, 4},
      {200, 150, 5}, {100, 200, 6}, {150, 200, 7}, {200, 200, 8}, {150, 150, 0}, {192, 192, 8}, {154, 104, 2},
      {155, 104, 0}, {104, 146, 4}, {104, 145, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TElement::SizingHandleAt(r, c.X, c.Y), c.Handle) << c.X << "," << c.Y;
}

TEST(ElementMouse, CursorMappings) {
  const struct {
    TCSSCursor Css;
    int32_t Cursor;
  } css[] = {{ecCrossHair, -3}, {ecPointer, -21}, {ecText, -4},  {ecHelp, -20}, {ecWResize, -9},
             {ecEResize, -9},   {ecNResize, -7},  {ecSResize, -7}, {ecAuto, 0},  {ecDefault, 0}};
  for (const auto& c : css) EXPECT_EQ(TElement::CSSCursorToCursor(c.Css), c.Cursor) << int(c.Css);
  // Indexed by handle. Opposite handles share a cursor (1 with 8, 2 with 7, 3 with 6, 4 with 5),
  // and both 0 and the out-of-range 9 give 0.
  const int32_t handles[] = {0, -8, -7, -6, -9, -9, -6, -7, -8, 0};
  for (int32_t h = 0; h <= 9; ++h) EXPECT_EQ(TElement::SizingHandleCursor(h), handles[h]) << h;
}

TEST(ElementMouse, TheResizeEdgeOffersTheSplitCursorWithinThreePixels) {
  TMouseDoc m;
  m.Doc()->EnableResize = true;
  TElement* box = m.ById(u"box");
  // The test points stay clear of the other edge: y is 40 px above the bottom, and x 40 is 60 px
  // left of the right edge, so just one direction can match at a time.
  const int32_t right = int32_t(m.Right(box)), bottom = int32_t(m.Bottom(box)), y = int32_t(m.Top(box)) + 10;
  const struct {
    int32_t X, Y, Cursor;
    bool Sizing;
  } cases[] = {{right - 3, y, -14, true}, {right - 4, y, 0, false}, {right + 3, y, -14, true},
               {40, bottom - 3, -15, true}, {40, bottom - 4, 0, false}};
  // The moves share one document, so a miss after a hit also proves that the cursor and
  // SizingElement are reset, not merely left unset.
  for (const auto& c : cases) {
    m.Doc()->OnMouseMove(c.X, c.Y, 0);
    EXPECT_EQ(m.Doc()->Cursor, c.Cursor) << c.X << "," << c.Y;
    EXPECT_EQ(m.Doc()->SizingElement == box, c.Sizing) << c.X << "," << c.Y;
  }
  // Not offered while the left button is held, nor without EnableResize.
  m.Doc()->OnMouseMove(right - 3, y, hssLeft);
  EXPECT_EQ(m.Doc()->Cursor, 0);
  m.Doc()->EnableResize = false;
  m.Doc()->OnMouseMove(right - 3, y, 0);
  EXPECT_EQ(m.Doc()->Cursor, 0);
}

TEST(ElementMouse, APressUnderFivePixelsFromTheEdgeStartsSizing) {
  for (const float shift : {0.1f, 0.0f}) {
    TMouseDoc m;
    TElement* box = m.ById(u"box");
    // Widening the box after layout gives a fractional distance. The press is at x 105 both times:
    // from an edge at 100.1 that is 4.9 px and sizing starts, from 100 it is exactly 5 and it does
    // not.
    box->OuterRect.Right += shift;
    // Set by hand because no mouse move comes before the press to pick the element.
    m.Doc()->SizingElement = box;
    bool handled = false;
    const int32_t x = int32_t(m.Right(box) - shift) + 5;
    box->DoMouseDown(x, int32_t(m.Top(box)) + 10, true, handled, hssLeft);
    EXPECT_EQ(box->HasFlag(efHSizeTracking), shift > 0) << shift;
    EXPECT_FALSE(box->HasFlag(efVSizeTracking));
    if (shift > 0) {
      EXPECT_EQ(m.Doc()->SizingHandle, 5);
    }
  }
}

// The step is a tenth of the delta with the fraction dropped towards zero, and a positive delta
// lowers the offset: 120 gives 100 - 12 = 88, -125 gives 100 + 12 = 112, and 9 or -9 gives no
// step.
TEST(ElementMouse, TheWheelScrollsByATenth) {
  const struct {
    int32_t Delta, Offset;
  } cases[] = {{120, 88}, {-125, 112}, {9, 100}, {-9, 100}};
  for (const auto& c : cases) {
    TMouseDoc m;
    TElement* s = m.ById(u"scroll");
    ASSERT_TRUE(s->OverflowData());
    // The wide range leaves room on both sides of offset 100, so the expected values come from the
    // wheel step and not from a scroll limit.
    s->OverflowData()->VBar.Max = 1000;
    s->OverflowData()->VBar.PageSize = 0;
    s->OverflowData()->VOffset = 100;
    m.Doc()->OnMouseWheel(0, c.Delta, TPoint{10, int32_t(m.Top(s)) + 5});
    EXPECT_EQ(s->OverflowData()->VOffset, c.Offset) << c.Delta;
    // Away from the box nothing scrolls.
    m.Doc()->OnMouseWheel(0, c.Delta, TPoint{10, int32_t(m.Bottom(s)) + 50});
    EXPECT_EQ(s->OverflowData()->VOffset, c.Offset) << c.Delta;
  }
}

TEST(ElementDrag, TenPixelsDoNotStartADragElevenDo) {
  TMouseDoc m;
  TElement* d = m.ById(u"drag");
  d->BeginDrag(100, 100);
  EXPECT_EQ(m.Doc()->DragElement, d);
  // Distance is taken from the press at 100,100 and not from the previous move: these two are +10
  // and -10, although 20 px lie between them.
  d->TrackDrag(110, 110, hssLeft);
  d->TrackDrag(90, 90, hssLeft);
  EXPECT_FALSE(d->HasFlag(efDragMoved));
  EXPECT_EQ(m.Events(u"dragstart"), 0u);
  d->TrackDrag(111, 100, hssLeft);
  EXPECT_TRUE(d->HasFlag(efDragMoved));
  EXPECT_EQ(m.Doc()->DragX, 11);
  d->TrackDrag(130, 95, hssLeft);
  EXPECT_EQ(m.Events(u"dragstart"), 1u);
  // DragX and DragY hold the total offset from the press, 130 - 100 and 95 - 100, and are not
  // summed move by move. The second move past the threshold must not send another dragstart.
  EXPECT_EQ(m.Doc()->DragX, 30);
  EXPECT_EQ(m.Doc()->DragY, -5);
}

// A 20 px drag to the right ends differently by how the element is placed. A relative left of 5px
// becomes 25px in the attribute, a translate of 3px, 4px becomes 23, 4 in the base style alone,
// and a static element without a transform keeps its style. All three still send one dragend.
TEST(ElementDrag, DropsWriteTheNewPlaceIntoTheStyle) {
  const struct {
    const char16_t* Id;
    const char* Declared;  // nullptr: the style is left as it was
  } cases[] = {
      {u"drag", "left:25px;"},
      {u"still", nullptr},
      {u"moved", "translate(23, 4)"},
  };
  for (const auto& c : cases) {
    TMouseDoc m;
    TElement* d = m.ById(c.Id);
    const String before = d->GetAttribute(u"style");
    d->BeginDrag(100, 100);
    // A single move of 20 px is past the ten pixel threshold, so the drag is under way when
    // EndDrag comes.
    d->TrackDrag(120, 100, hssLeft);
    d->EndDrag(120, 100);
    EXPECT_FALSE(d->HasFlag(efDrag));
    EXPECT_EQ(m.Doc()->DragX, 0);
    EXPECT_EQ(m.Events(u"dragend"), 1u);
    if (!c.Declared) {
      EXPECT_EQ(d->GetAttribute(u"style"), before);
      continue;
    }
    // The base style is read after a restyle, so the moved transform has to survive one even
    // though the attribute does not hold it.
    m.D.Doc.Restyle();
    const std::string style = ElementU8(d->GetAttribute(u"style"));
    if (d == m.ById(u"drag")) {
      EXPECT_TRUE(Has(style, c.Declared)) << style;
      TMeasure left;
      d->BaseStyle()->LeftOffset(left);
      EXPECT_EQ(left.PxF(), 25);
    } else {
      // The transform is not written back into the attribute.
      EXPECT_EQ(d->GetAttribute(u"style"), before);
      EXPECT_EQ(d->BaseStyle()->Position(), epStatic);
      TTransform t;
      d->BaseStyle()->GetTransform(t, false);
      ASSERT_TRUE(t.TranslateXItem(false) && t.TranslateYItem(false));
      EXPECT_EQ(t.TranslateXItem(false)->PxF(), 23);
      EXPECT_EQ(t.TranslateYItem(false)->PxF(), 4);
    }
  }
  // A press that never moves leaves everything as it was.
  TMouseDoc m;
  TElement* d = m.ById(u"drag");
  d->BeginDrag(100, 100);
  d->EndDrag(100, 100);
  EXPECT_EQ(m.Events(u"dragend") + m.Events(u"drop") + m.Events(u"dragstart"), 0u);
  EXPECT_FALSE(Has(ElementU8(d->GetAttribute(u"style")), "25px"));
}

// A right handle makes the width X, a left handle 100 - X, so 80 leaves 20 and 600 ends at the
// minimum of 1. The last four rows bracket when a small width is refused: with a user width of
// 200, 5 is refused and 15 taken; 9 is refused at 30 but taken at 29.
TEST(ElementSizing, WidthsFromThePointer) {
  // X is the pointer from the box's left edge (the box is 100 px wide).
  const struct {
    int32_t Handle, X, UserWidth, Width;
  } cases[] = {
      {5, 130, 0, 130},  // the right handle 30 px past the right edge
      {5, -5, 0, 1},     // never below 1
      {4, 80, 0, 20},    // a left handle moves the left edge
      {4, 600, 0, 1},    // a left handle dragged past the right edge
      {5, 5, 200, 200},  // a user width of 200 is not cut to 5
      {5, 15, 200, 15},
      {5, 9, 30, 30},
      {5, 9, 29, 9},
  };
  for (const auto& c : cases) {
    TMouseDoc m;
    TElement* box = m.ById(u"box");
    box->BeginSizing(true, false, 0, 0);
    ASSERT_TRUE(box->HasFlag(efHSizeTracking));
    // Set after BeginSizing, which can choose a handle itself, as the next test shows with 8.
    m.Doc()->SizingHandle = c.Handle;
    // Zero stands for no user width, in which case sizing starts from the laid-out 100 px.
    if (c.UserWidth) box->SetUserWidth(c.UserWidth);
    box->SizeByMouse(int32_t(m.Left(box)) + c.X, 10);
    EXPECT_EQ(box->GetUserWidth(), c.Width) << c.Handle << " " << c.X;
    EXPECT_EQ(m.Doc()->Cursor, -9);
  }
}

// The arguments ask for the horizontal and vertical direction, and the element's resize style
// decides whether they are granted. With both tracked the handle is 8, and the new size is the
// pointer's distance from the top left corner, here 60 by 70.
TEST(ElementSizing, BeginSizingFollowsTheResizeValue) {
  TMouseDoc m;
  TElement* box = m.ById(u"box");
  box->BeginSizing(true, true, 0, 0);
  EXPECT_TRUE(box->HasFlag(efHSizeTracking) && box->HasFlag(efVSizeTracking));
  EXPECT_EQ(m.Doc()->SizingHandle, 8);
  box->SizeByMouse(int32_t(m.Left(box)) + 60, int32_t(m.Top(box)) + 70);
  EXPECT_EQ(box->GetUserWidth(), 60);
  EXPECT_EQ(box->GetUserHeight(), 70);
  // Tracking both directions shows -7, not the -8 that SizingHandleCursor returns for handle 8.
  EXPECT_EQ(m.Doc()->Cursor, -7);
  box->EndSizing();
  // An element that may not be resized tracks nothing.
  TElement* still = m.ById(u"still");
  still->BeginSizing(true, true, 0, 0);
  EXPECT_FALSE(still->HasFlag(efHSizeTracking) || still->HasFlag(efVSizeTracking));
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

// The target under a document point, by id ("(none)" without one, the tag without an id).
std::string TargetAt(THtDocument* Doc, int32_t X, int32_t Y) {
  // The target is worked out by the move, so it has to be sent before Event is read; it also
  // changes the document's mouse state.
  Doc->OnMouseMove(X, Y, 0);
  TElement* t = Doc->Event.Target;
  if (!t) return "(none)";
  return t->HasAttribute(u"id") ? ElementU8(t->GetAttribute(u"id")) : ElementU8(t->Tag());
}

TEST(ElementMouse, TheTargetIsTheTopmostElementThatTakesPointerEvents) {
  // Both source orders must give the same answers, so that z-index decides and not document order.
  // The boxes cover x 0 to 50 and 20 to 70: 30 lies in both and goes to the higher one, 10 and 60
  // lie in one each.
  for (const char16_t* order : {u"lh", u"hl"}) {
    const String low = u"<div id=low style='position:absolute;left:0;top:200px;width:50px;height:50px;z-index:0'></div>";
    const String high = u"<div id=high style='position:absolute;left:20px;top:200px;width:50px;height:50px;z-index:5'></div>";
    TTextRunsDocument d(u"<html><body style='margin:0'>"
                        u"<div id=pe style='pointer-events:none;width:100px;height:20px'>xx<span id=in "
                        u"style='pointer-events:auto'>yy</span></div>" +
                        (order[0] == u'l' ? low + high : high + low) + u"</body></html>");
    THtDocument* doc = d.Doc.Doc.get();
    doc->CalcSize(800, 600);
    doc->SetFlag(efDrawn, true, false, true, nullptr);
    // The point is on "xx", whose div takes no pointer events, so the body behind it answers. At x
    // 20 the pointer is on "yy", 16 to 32, where the span turns them on again.
    EXPECT_EQ(TargetAt(doc, 4, 10), "body");
    EXPECT_EQ(TargetAt(doc, 20, 10), "in");
    EXPECT_EQ(TargetAt(doc, 30, 210), "high");
    EXPECT_EQ(TargetAt(doc, 10, 210), "low");
    EXPECT_EQ(TargetAt(doc, 60, 210), "high");
  }
}

TEST(ElementDrag, SortingMovesTheItemBetweenItsNeighbours) {
  // Blocks stacked in a column, or inline-blocks 40 px wide in a row; the item under the
  // dragged item's place takes it before itself, or after when the dragged item's centre
  // lies past its right edge.
  const struct {
    const char16_t* Display;
    int32_t DX, DY;
    const char* Order;
  } cases[] = {
      {u"block", 0, 45, "b a c "},     {u"block", 0, -3, "a b c "},    {u"block", 0, 61, "b a c "},
      {u"inline-block", 90, 0, "b a c "}, {u"inline-block", 105, 0, "b c a "}, {u"inline-block", 45, 0, "a b c "},
  };
  for (const auto& c : cases) {
    const String item = String(u"style='height:20px;width:40px;display:") + c.Display + u"'";
    // The items are written without white space between them, so inline-blocks touch: b covers 40
    // to 80 and c 80 to 120. Dragging a by 90 puts its centre at 110, inside c, so it lands before
    // c; by 105 the centre is 125, past 120, so it lands after.
    TTextRunsDocument d(u"<html><body style='margin:0'><div id=list class=sortable><div id=a " + item +
                        u">a</div><div id=b " + item + u">b</div><div id=c " + item + u">c</div></div></body></html>");
    THtDocument* doc = d.Doc.Doc.get();
    doc->CalcSize(800, 600);
    doc->SetFlag(efDrawn, true, false, true, nullptr);
    TElement* a = d.Doc.ById(u"a");
    // Item a starts at 0,0, so DX and DY are also where its dragged corner ends up, wherever
    // inside the item the press was.
    a->BeginDrag(10, 10);
    a->TrackDrag(10 + c.DX, 10 + c.DY + 11, hssLeft);
    a->TrackDrag(10 + c.DX, 10 + c.DY, hssLeft);
    a->EndDrag(10 + c.DX, 10 + c.DY);
    std::string order;
    TElement* list = d.Doc.ById(u"list");
    // Child nodes that are not elements, or have no id, are left out of the order string.
    for (int32_t i = 0; i < list->Count(); ++i)
      if (TElement* e = TElement::From(list->ChildNodes(i)); e && e->HasAttribute(u"id"))
        order += ElementU8(e->GetAttribute(u"id")) + " ";
    EXPECT_EQ(order, c.Order) << ElementU8(c.Display) << " " << c.DX << "," << c.DY;
  }
}

}  // namespace
}  // namespace vyk::tests
