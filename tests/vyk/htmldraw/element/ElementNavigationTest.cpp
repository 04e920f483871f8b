// The element's setters of content and state, its walks in document and line order, and
// hit testing. Text is measured 8 px a character, lines 20 px high.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk::tests {
namespace {

// A fresh document is built per case, and three things are read after StyleChanged on p: p's own
// calculated flag, the document's Changed and the flag of its sibling q. p loses its flag in all
// four cases, while the other two react only if the document is active or the call is forced.
TEST(ElementSetters, StyleChangedTellsTheDocumentOnlyWhenActiveOrForced) {
  const struct {
    bool Active, Force, Changed;
  } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Active) + std::to_string(c.Force));
    TTestDocument d(u"<p id=p>x</p><p id=q>y</p>");
    d.Doc->Active = c.Active;
    // Cleared so that a true value further down can come only from StyleChanged.
    d.Doc->Changed = false;
    TElement* q = d.ById(u"q");
    // Raised by hand: q can lose the flag only if the call reaches the next sibling, so the
    // inactive, unforced case must leave it standing.
    q->SetFlag(efStyleCalculated, true);
    d.ById(u"p")->StyleChanged(c.Force);
    EXPECT_FALSE(d.ById(u"p")->StyleCalculated());
    EXPECT_EQ(d.Doc->Changed, c.Changed);
    // Sibling selectors: the next sibling is styled again too.
    EXPECT_EQ(q->StyleCalculated(), !c.Changed);
  }
}

// The same div goes through three setters of its content. The two that take markup leave the
// document's indexes stale and the one that takes plain text does not, but all three ask for a
// recalculation and a repaint.
TEST(ElementSetters, MarkupSettersMarkTheDocument) {
  const struct {
    const char* Name;
    std::function<void(TElement*)> Set;
    bool Stale;
  } cases[] = {
      {"inner html", [](TElement* E) { E->SetInnerHTML(u"<b>n</b>"); }, true},
      {"inner text", [](TElement* E) { E->SetInnerText(u"n"); }, false},
      {"outer html", [](TElement* E) { E->SetOuterHTML(u"<div id=p><b>n</b></div>"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDocument d(u"<div id=p style='color:red'>x</div>");
    // All three marks start out false, so whatever is true after the setter was set by it.
    d.Doc->NeedRecalc = d.Doc->NeedRepaint = d.Doc->FIndexesStale = false;
    TElement* p = d.ById(u"p");
    p->SetFlag(efSelfStyleProcessed, true);
    // p is read again below, also after SetOuterHTML, so the test relies on the setter keeping
    // that element object alive.
    c.Set(p);
    EXPECT_TRUE(d.Doc->NeedRecalc);
    EXPECT_TRUE(d.Doc->NeedRepaint);
    EXPECT_EQ(d.Doc->FIndexesStale, c.Stale);
    EXPECT_FALSE(p->SelfFlow) << "no own flow is made";
    // Recalculating the styles also brings the indexes up to date. In the inner text case the mark
    // was already false and has to stay so.
    d.Doc->RecalcStyles();
    EXPECT_FALSE(d.Doc->FIndexesStale);
  }
}

TEST(ElementSetters, SelfStyleIsReadAgain) {
  TTestDocument d(u"<p id=p style='color:red'>x</p>");
  TElement* p = d.ById(u"p");
  ASSERT_TRUE(p->HasFlag(efSelfStyleProcessed));
  // The new style text is not parsed here. The setter just drops the processed flag, and the
  // following restyle reads the attribute and yields opaque blue, 0xFF0000FF.
  p->SetSelfStyle(u"color:blue");
  EXPECT_FALSE(p->HasFlag(efSelfStyleProcessed));
  d.Restyle();
  EXPECT_EQ(p->GetStyle()->TextColor(), 0xFF0000FFu);
}

TEST(ElementSetters, AssignIndexesNumbersTheSubtreeInOrder) {
  TTestDocument d(u"<div id=a><p>x</p><p>y<b>z</b></p></div><p id=after>w</p>");
  TElement* a = d.ById(u"a");
  // Read before the call, because both closing checks compare against the key as it was.
  const double afterKey = d.ById(u"after")->Index;
  a->AssignIndexes();
  // Starts below zero so that a first key of 0 would still pass the strict comparison.
  double last = -1;
  THtNode* stop = a->Last()->NextNode();
  for (THtNode* n = a; n != stop; n = n->NextNode()) {
    EXPECT_GT(HtAsStyledNode(n)->Index, last);
    last = HtAsStyledNode(n)->Index;
  }
  // The keys inside a now end above the key of a later paragraph. After this call they rise with
  // document order within the subtree, but can't be compared with those of elements outside it.
  EXPECT_GT(last, afterKey) << "the keys came from the document's counter";
  EXPECT_EQ(d.ById(u"after")->Index, afterKey) << "nothing outside the subtree";
}

// Going back from an element leads to the deepest last node of its previous sibling, or to the
// parent if there is no such sibling. From "after" the walk enters s, then its p, then b, and ends
// at the text "y". Previous and Next stay among siblings, and NextElement goes down to the first
// child.
TEST(ElementNavigation, PreviousElementIsTheLastLeafOfThePreviousSibling) {
  TTestDocument d(u"<div id=a><p id=first>x</p><div id=s><p><b id=leaf>y</b></p></div><p id=after>z</p></div>");
  EXPECT_EQ(d.ById(u"first")->PreviousElement(), d.ById(u"a"));
  TElement* leafText = TElement::From(d.ById(u"leaf")->ChildNodes(0));
  EXPECT_EQ(d.ById(u"after")->PreviousElement(), leafText);
  EXPECT_EQ(d.ById(u"s")->Previous(), d.ById(u"first"));
  EXPECT_EQ(d.ById(u"s")->Next(), d.ById(u"after"));
  EXPECT_EQ(d.ById(u"first")->NextElement(), TElement::From(d.ById(u"first")->ChildNodes(0)));
}

TEST(ElementNavigation, NextVisibleElementSkipsHiddenOnes) {
  TTestDocument d(u"<p id=a>x</p><p id=h style='display:none'><b>y</b></p><p id=v>z</p>");
  TElement* aText = TElement::From(d.ById(u"a")->ChildNodes(0));
  // The b inside the hidden paragraph has no display:none of its own, yet it is passed over
  // together with its parent.
  EXPECT_EQ(aText->NextVisibleElement(), d.ById(u"v"));
}

// Laid-out lines: "aa", then a box of the case's style, then "bb".
struct TLineWalk : TTextRunsDocument {
  // The first Doc is the fixture's test document, the second the THtDocument it holds. The line
  // walks need laid-out lines, so the constructor runs the layout itself.
  explicit TLineWalk(const String& Box)
      : TTextRunsDocument(u"<html><body style='margin:0'><div id=owner style='width:300px'>aa" + Box +
                          u"bb</div></body></html>") {
    Doc.Doc->CalcSize(800, 600);
  }
  // Counts the owner's direct children: with a box of one element, 0 is "aa", 1 the box and 2
  // "bb". A box of two elements shifts the last index.
  TElement* TextAt(int32_t I) const { return TElement::From(Owner()->ChildNodes(I)); }
};

// Walks from "aa" forwards and from "bb" backwards over the box between them. Floated and
// positioned boxes are passed over both ways, so the walk ends at the other text, while an image
// in the line stops it.
TEST(ElementNavigation, LineElementsHoldTheCaret) {
  const struct {
    const char* Name;
    const char16_t* Box;
    const char* Forward;
    const char* Backward;
    bool InlineTable = false;
  } cases[] = {
      {"floated image", u"<img id=x style='float:left;width:10px;height:10px'>", "bb", "aa"},
      {"image", u"<img id=x style='width:10px;height:10px'>", "img", "img"},
      // An empty inline table is found going forwards only.
      {"inline table", u"<img id=x style='width:10px;height:10px'>", "img", "aa", true},
      {"positioned", u"<span id=x style='position:absolute'>cc</span>", "bb", "aa"},
  };
  const auto name = [](TElement* E) {
    if (!E) return std::string("(none)");
    if (E->IsText()) return ElementU8(HtTrim(E->Content()));
    return ElementU8(E->Tag());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLineWalk d(c.Box);
    // The display is switched after the constructor has laid out the lines, so the walk meets an
    // inline table in lines that were built for an image.
    if (c.InlineTable) d.Doc.ById(u"x")->BaseStyle()->FDisplay = dsInlineTable;
    // TextAt(2) below is "bb" only if the box made exactly one child.
    ASSERT_EQ(d.Owner()->Count(), 3);
    EXPECT_EQ(name(d.TextAt(0)->NextLineElement()), c.Forward);
    EXPECT_EQ(name(d.TextAt(2)->PreviousLineElement()), c.Backward);
  }
}

TEST(ElementNavigation, AbsoluteLinePositionCountsTheTextBefore) {
  TLineWalk d(u"<br><b id=b>cde</b>");
  TElement* b = d.Doc.ById(u"b");
  TElement* bText = TElement::From(b->ChildNodes(0));
  // "aa" (2) and the br (2) lie before the b element; its text adds nothing before itself.
  EXPECT_EQ(b->AbsoluteLinePosition(), 4);
  EXPECT_EQ(bText->AbsoluteLinePosition(), 4);
  // The delta is what a node adds by itself: three characters for the text "cde" and nothing for
  // b, so the element and its text are not counted twice.
  EXPECT_EQ(bText->AbsolutePositionDelta(), 3);
  EXPECT_EQ(b->AbsolutePositionDelta(), 0);
  EXPECT_EQ(d.Doc.Doc->AbsoluteTagIndex(), 0);
}

// --- hit testing

TEST(ElementHitTest, AnElementBeingResizedAlwaysHits) {
  for (const TElementFlag f : {efHSizeTracking, efVSizeTracking}) {
    TTestDocument d(u"<div id=a>x</div>");
    TElement* a = d.ById(u"a");
    // The point tested lies thousands of pixels away from this rectangle, so a hit can come only
    // from the tracking flag. With the flag cleared the same point misses.
    a->OuterRect = {0, 0, 10, 10};
    a->SetFlag(f, true);
    EXPECT_TRUE(a->ContainsPoint(5000, -300, 0, 0, true, true));
    a->SetFlag(efDrawn, true);
    EXPECT_EQ(a->HitTestEx(5000, -300), htInside);
    a->SetFlag(f, false);
    EXPECT_FALSE(a->ContainsPoint(5000, -300, 0, 0, true, false));
    EXPECT_EQ(a->HitTestEx(5000, -300), htOutside);
  }
}

TEST(ElementHitTest, AreasAroundTheInnerBox) {
  TTestDocument d(u"<div id=a>x</div>");
  TElement* a = d.ById(u"a");
  a->OuterRect = {0, 0, 100, 100};
  // A margin of 10 in a 100 px outer box leaves the inner box from 10 to 90 both ways. The top and
  // left margins answer htBefore, the bottom and right ones htAfter, and 150 lies beyond the outer
  // box.
  a->MarginTop = a->MarginLeft = a->MarginRight = a->MarginBottom = 10;
  a->SetFlag(efDrawn, true);
  const float ox = a->RealLeft(), oy = a->RealTop();
  const struct {
    float X, Y;
    THitTestArea Area;
  } cases[] = {{50, 50, htInside}, {50, 5, htBefore}, {50, 95, htAfter}, {5, 50, htBefore},
               {95, 50, htAfter},  {150, 50, htOutside}};
  for (const auto& c : cases) EXPECT_EQ(a->HitTestEx(int32_t(ox + c.X), int32_t(oy + c.Y)), c.Area) << c.X << "," << c.Y;
}

TEST(ElementHitTest, AOneLineInlineAnswersItsOwnRectangle) {
  TLineWalk d(u"<span id=s>cc<b id=b>dd</b></span>");
  TElement* s = d.Doc.ById(u"s");
  TElement* b = d.Doc.ById(u"b");
  d.Doc.Doc->SetFlag(efDrawn, true, false, true, nullptr);
  // On a single line Rects(0) is the whole of s, so one rectangle decides both the hit and the
  // miss.
  ASSERT_EQ(s->StartLine(), s->EndLine());
  const float ox = s->RealLeft(), oy = s->RealTop();
  const TRectF r = s->Rects(0);
  EXPECT_TRUE(s->HitTest(ox + r.Left + 1, oy + r.Top + 1, false, false));
  // A child that answers every point (it is being resized) does not make a miss a hit.
  b->SetFlag(efHSizeTracking, true);
  EXPECT_FALSE(s->HitTest(ox + r.Right + 50, oy + r.Top + 1, false, false));
  // A block box does ask its children.
  s->SetFlag(efHSizeTracking, true);
  EXPECT_TRUE(d.Owner()->HitTest(ox + r.Right + 500, oy + r.Top + 1, false, false));
}

TEST(ElementHitTest, APositionedChildEscapesTheClip) {
  TTextRunsDocument d(
      u"<html><body style='margin:0'><div id=rel style='position:relative;width:300px;height:100px'>"
      u"<div id=clip style='overflow:hidden;width:50px;height:50px'>"
      u"<div id=abs style='position:absolute;z-index:2;left:100px;top:0;width:20px;height:20px'></div>"
      u"<div id=inflow style='margin-left:100px;width:20px;height:20px'></div></div></div></body></html>");
  d.Doc.Doc->CalcSize(800, 600);
  d.Doc.Doc->SetFlag(efDrawn, true, false, true, nullptr);
  // The containing block of the absolute box is the relative one around the clip.
  d.Doc.ById(u"abs")->Container = d.Doc.ById(u"rel");
  // The box abs covers 100 to 120 across and 0 to 20 down, and so does inflow, but inflow is cut
  // off by the 50 px clip. At 105, 5 that leaves abs; at 105, 30 the point is below abs and right
  // of the clip, so rel is found.
  const struct {
    float X, Y;
    const char* Found;
  } cases[] = {{105, 5, "abs"}, {10, 10, "clip"}, {105, 30, "rel"}};
  for (const auto& c : cases) {
    std::vector<TElement*> list;
    d.Doc.Doc->CollectElementsAtPoint(c.X, c.Y, 0, false, list, THtDrawInfo{});
    std::string first = "(none)";
    // The list is read from its front, and entries without an id, such as the body, are skipped.
    for (TElement* e : list)
      if (e->HasAttribute(u"id")) {
        first = ElementU8(e->GetAttribute(u"id"));
        break;
      }
    EXPECT_EQ(first, c.Found) << c.X << "," << c.Y;
  }
  // A z-index floor leaves elements out, but their descendants are still visited.
  std::vector<TElement*> none;
  // The floor is now 1 at the point of the first case: abs with its z-index of 2 stays, although
  // it is reached through clip, which is left out.
  d.Doc.Doc->CollectElementsAtPoint(105, 5, 1, false, none, THtDrawInfo{});
  EXPECT_NE(std::find(none.begin(), none.end(), d.Doc.ById(u"abs")), none.end());
  for (TElement* e : none) EXPECT_GE(e->BaseStyle()->ZIndex, 1);
  EXPECT_EQ(std::find(none.begin(), none.end(), d.Doc.ById(u"clip")), none.end());
}

}  // namespace
}  // namespace vyk::tests
