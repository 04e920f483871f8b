// The element node: its class table, construction and destruction, document and index,
// style sheets of noscript, text flags, user sizes, events, siblings and the rectangles
// and defaults it answers the CSS engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htmlcss/HtQuoteData.h"

namespace vyk::tests {
namespace {

TEST(ElementClassTable, GivesEachTagItsClass) {
  // The cases pin three rules of the lookup: the empty tag means a text node, letter case does not
  // matter, and a tag the table does not know gets TElement instead of null.
  const TElementClasses* table = ElementClassTable();
  ASSERT_NE(table, nullptr);
  struct TCase {
    std::u16string_view Tag;
    THtNodeClass Class;
  };
  const TCase cases[] = {{u"", &TTextElement::ClassInfo},
                         {u"br", &TTextElement::ClassInfo},
                         {u"BR", &TTextElement::ClassInfo},
                         {u"wbr", &TTextElement::ClassInfo},
                         {u"p", &TElement::ClassInfo},
                         {u"no-such-tag", &TElement::ClassInfo},
                         {u"doc-section", &TPageBreakElement::ClassInfo}};
  for (const TCase& c : cases) EXPECT_EQ(table->GetElementClass(c.Tag), c.Class) << ElementU8(c.Tag);
  // An element asked directly gives the table's answer too, here for a mixed-case tag and with
  // null as its second argument.
  TElement e;
  EXPECT_EQ(e.GetElementClass(u"Wbr", nullptr), &TTextElement::ClassInfo);
}

TEST(ElementClassTable, RegisteredTagIsFoundInAnyCase) {
  // The entry goes into the table that ElementClassTable() hands out to every caller, so the test
  // deletes it again. Left in place, it would change what later tests in the same process get for
  // this tag. After Delete the tag falls back to TElement like any unknown one.
  RegisterElementClass(u"X-Test", &TPageBreakElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"x-test"), &TPageBreakElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"X-TEST"), &TPageBreakElement::ClassInfo);
  ElementClassTable()->Delete(u"x-test");
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"x-test"), &TElement::ClassInfo);
}

TEST(ElementNode, IsCreatedWithIdentityTransformBlocksAndStyle) {
  TElement e;
  EXPECT_EQ(e.M().Flags, mfIdentity);
  EXPECT_FLOAT_EQ(e.M().a11(), 1);
  EXPECT_FLOAT_EQ(e.M().a22(), 1);
  EXPECT_EQ(e.LineBlocks.Count(), 0);
  ASSERT_NE(e.GetStyle(), nullptr);
  // The style object points back at the element it belongs to, and SelfFlow below does the same
  // through Owner. The flow is made on demand: it is null until EnsureSelfFlow is called.
  EXPECT_EQ(e.GetStyle()->Element(), &e);
  EXPECT_EQ(e.SelfFlow, nullptr);
  e.EnsureSelfFlow();
  ASSERT_NE(e.SelfFlow, nullptr);
  EXPECT_EQ(e.SelfFlow->Owner, &e);
}

// A child that notes, as it goes, what its parent is taken for by the quick class
// checks and by the class reference.
struct TParentProbe : THtNode {
  // Borrowed, not owned. The destructor writes through it without a null check, so it must be set
  // before the probe is destroyed and must outlive it.
  std::vector<bool>* Notes = nullptr;
  // Runs while the parent is being destroyed, so Parent() has to lead to the node still. The notes
  // come in pairs, quick check first and class reference second: 0 and 1 for the styled node, 2
  // and 3 for the element.
  ~TParentProbe() override {
    THtNode* p = Parent();
    Notes->push_back(HtAsStyledNode(p) != nullptr);
    Notes->push_back(p->ClassType()->InheritsFrom(&TStyledHTMLNode::ClassInfo));
    Notes->push_back(TElement::From(p) != nullptr);
    Notes->push_back(p->ClassType()->InheritsFrom(&TElement::ClassInfo));
  }
};

TEST(ElementNode, QuickClassChecksAnswerAsTheClassReference) {
  // Made through the class reference, and in the middle of its destruction, when the
  // parent's own class has gone and children going ask what it still is.
  for (THtNodeClass c : {&THtNode::ClassInfo, &THtmlNode::ClassInfo, &TStyledHTMLNode::ClassInfo,
                         &TElement::ClassInfo, &TTextElement::ClassInfo}) {
    // The test owns this node. Deleting it takes the attached probe along, which is what triggers
    // the probe's notes.
    THtNode* n = c->Create();
    EXPECT_EQ(HtAsStyledNode(n) != nullptr, c->InheritsFrom(&TStyledHTMLNode::ClassInfo)) << c->ClassName;
    EXPECT_EQ(TElement::From(n) != nullptr, c->InheritsFrom(&TElement::ClassInfo)) << c->ClassName;
    std::vector<bool> notes;
    auto* probe = new TParentProbe();
    probe->Notes = &notes;
    n->AddNode(probe);
    delete n;
    // Four notes prove that the probe was destroyed exactly once, together with its parent. The
    // pairs are compared with each other and not with fixed answers, since what the parent still
    // counts as depends on how far its destruction has gone.
    ASSERT_EQ(notes.size(), 4u) << c->ClassName;
    EXPECT_EQ(notes[0], notes[1]) << c->ClassName;
    EXPECT_EQ(notes[2], notes[3]) << c->ClassName;
  }
}

TEST(ElementNode, ParsedElementsTakeTheDocumentAndIndexesInOrder) {
  TTestDocument doc(u"<div id=a><p id=b>x<b id=c>y</b></p></div><p id=d>z</p>");
  EXPECT_EQ(doc.Doc->Index, 0);
  // The document itself holds index 0, so the first node must already lie above it. The comparison
  // is strict: two nodes sharing an index fail as well.
  double last = 0;
  int32_t count = 0;
  for (THtNode* n = doc.Doc->NextNode(); n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Document, doc.Doc.get());
    EXPECT_GT(e->Index, last);
    last = e->Index;
    ++count;
  }
  // The markup alone gives seven nodes: div, p, x, b, y, p and z. The bound keeps the loop from
  // passing on a tree that was cut short.
  EXPECT_GT(count, 6);
  // A text node reads its parent's style object.
  TTextElement* x = TTestDocument::TextIn(doc.ById(u"b"));
  EXPECT_EQ(x->GetStyle(), doc.ById(u"b")->GetStyle());
  EXPECT_TRUE(x->HasFlag(efText));
}

TEST(ElementNode, AttachedSubtreeTakesTheDocument) {
  TTestDocument doc(u"<div id=a>x</div>");
  // The three levels are built outside any document, so Document is null until the top is
  // attached. The checks after SetParent cover each level, because a subtree that took the
  // document only at its top would leave its descendants without one.
  auto* top = new TElement();
  auto* mid = TElement::From(top->AddChild(&TElement::ClassInfo));
  auto* leaf = TElement::From(mid->AddChild(&TTextElement::ClassInfo));
  EXPECT_EQ(leaf->Document, nullptr);
  TElement* a = doc.ById(u"a");
  a->GetNodes()->Add(top);
  top->SetParent(a);
  EXPECT_EQ(top->Document, doc.Doc.get());
  EXPECT_EQ(mid->Document, doc.Doc.get());
  EXPECT_EQ(leaf->Document, doc.Doc.get());
  EXPECT_FALSE(top->HasFlag(efPseudoCalculated));
  // A parent set to nothing keeps the document.
  top->SetParent(nullptr);
  EXPECT_EQ(top->Document, doc.Doc.get());
  // The node is still in a's child list, so its parent link is restored to agree with that list
  // before the document is destroyed.
  top->SetParent(a);
}

TEST(ElementNode, DestroyedElementIsForgottenAndFreesWhatItOwns) {
  // Taken before the document exists, so the comparison at the end does not depend on quote data
  // that is alive for other reasons. The inner scope destroys the document before that comparison.
  const int32_t quotes = THtQuoteData::Live();
  {
    TTestDocument doc(u"<div id=a><q id=q>x</q><p id=s>y</p></div><p id=keep>z</p>");
    EXPECT_GT(THtQuoteData::Live(), quotes);
    TElement* q = doc.ById(u"q");
    TElement* s = doc.ById(u"s");
    // From here on the document gets plain pointers to elements that are about to be deleted: the
    // sizing and drag elements, a queued event and a transition entry. Each must be cleared by the
    // deletion, or it would be left pointing at freed memory.
    doc.Doc->SizingElement = s;
    doc.Doc->DragElement = q;
    s->RunEvent(u"click", 3);
    doc.Doc->FTransitionElements.push_back(s);
    TElement* a = doc.ById(u"a");
    a->EnsureSelfFlow();
    // The block belongs to a, not to the child deleted below, yet deleting the child must still
    // reset the flow's first block.
    a->SelfFlow->FirstBlock = a->LineBlocks.CreateBlock(a);
    // Cleared so that finding it set afterwards can only come from the deletion.
    doc.Doc->NeedRecalc = false;
    a->DeleteChild(s);
    EXPECT_EQ(doc.Doc->SizingElement, nullptr);
    // The queued event keeps its place and only loses its element, so code that walks the queue
    // has to expect a null E. The transition list, in contrast, drops its entry altogether.
    EXPECT_EQ(doc.Doc->FElementEvents.size(), 1u);
    EXPECT_EQ(doc.Doc->FElementEvents[0].E, nullptr);
    EXPECT_TRUE(doc.Doc->FTransitionElements.empty());
    EXPECT_EQ(a->SelfFlow->FirstBlock, nullptr);
    EXPECT_TRUE(doc.Doc->NeedRecalc);
    a->DeleteChild(q);
    EXPECT_EQ(doc.Doc->DragElement, nullptr);
  }
  EXPECT_EQ(THtQuoteData::Live(), quotes);
}

TEST(ElementNode, NoscriptHandsItsStylesToTheDocument) {
  struct TCase {
    const char* Name;
    std::u16string_view Noscript;
    bool Applied;
  };
  const TCase cases[] = {
      {"plain", u"<noscript><style>#t { color: red }</style></noscript>", true},
      {"TypeInCapitals", u"<noscript><style type='TEXT/CSS'>#t { color: red }</style></noscript>", true},
      {"CommentWrapped", u"<noscript><style><!-- #t { color: red } --></style></noscript>", true},
      {"ScriptType", u"<noscript><style type='text/javascript'>#t { color: red }</style></noscript>", false},
      {"Refresh", u"<noscript><meta http-equiv=' Refresh ' content='0'><style>#t { color: red }</style></noscript>",
       false},
      // The inner noscript hands over its own styles.
      {"NestedNoscript", u"<noscript><noscript><style>#t { color: red }</style></noscript></noscript>", true},
  };
  // The rule sits inside noscript while its target is a paragraph outside it, so the paragraph
  // turns red (0xFFFF0000, opaque) only if the sheet reached the document. A refresh meta in the
  // noscript holds the sheet back, even with spaces and capitals in its http-equiv value.
  for (const TCase& c : cases) {
    TTestDocument doc(String(c.Noscript) + u"<p id=t>x</p>");
    EXPECT_EQ(doc.ById(u"t")->BaseStyle()->TextColor() == 0xFFFF0000u, c.Applied) << c.Name;
  }
}

TEST(ElementNode, ClassNamesAreCollectedOnce) {
  TTestDocument doc(u"<p class='a B'>x</p><p class=a>y</p><div class='c'>z</div>");
  // The list is in order of first appearance. The class B is expected as b, and the second
  // paragraph's a adds no further entry.
  EXPECT_EQ(doc.Doc->DocumentClasses, (std::vector<String>{u"a", u"b", u"c"}));
}

TEST(ElementNode, StyleElementTextLosesCommentWrappers) {
  TTestDocument doc(u"<p>x</p>");
  TElement style;
  style.SetTag(u"style");
  // White space outside the wrapper goes with it, while the blanks inside stay, hence the leading
  // and trailing space in the expected text.
  style.SetContent(u"  <![CDATA[ p { } ]]>  ");
  EXPECT_EQ(HtStyleElementSheetText(&style), u" p { } ");
  // With a type that is not CSS the same content yields an empty sheet text.
  style.SetAttr(u"type", u"text/less");
  EXPECT_EQ(HtStyleElementSheetText(&style), u"");
}

TEST(ElementNode, TextFlagsSpreadUpAndDown) {
  TTestDocument doc(u"<div id=d><p id=p>one<b id=b>two</b></p></div>");
  TElement* p = doc.ById(u"p");
  TTextElement* one = TTestDocument::TextIn(p);
  TTextElement* two = TTestDocument::TextIn(doc.ById(u"b"));
  // The second argument is the value and the fourth sends it down through the descendants, so it
  // reaches the text directly in p and also the one nested in b.
  p->SetTextFlag(tfSingleWord, true, false, true, nullptr);
  EXPECT_TRUE(one->HasTextFlag(tfSingleWord));
  EXPECT_TRUE(two->HasTextFlag(tfSingleWord));
  // The walk stops at StopElement: what lies below it keeps its flags.
  p->SetTextFlag(tfSingleWord, false, false, true, doc.ById(u"b"));
  EXPECT_FALSE(one->HasTextFlag(tfSingleWord));
  EXPECT_TRUE(two->HasTextFlag(tfSingleWord));
  // Flags beyond the sixteen a text keeps change nothing.
  const uint16_t before = two->TextFlags;
  p->SetTextFlag(16, true, true, true, nullptr);
  EXPECT_EQ(two->TextFlags, before);
  // With the third argument set in place of the fourth, the walk goes up. The flag lands on this
  // text itself but does not come down again into p's other child.
  two->SetTextFlag(tfNearBlock, true, true, false, nullptr);
  EXPECT_TRUE(two->HasTextFlag(tfNearBlock));
  EXPECT_FALSE(one->HasTextFlag(tfNearBlock));
}

// A parent that records what its children tell it.
class TListeningElement : public TElement {
 public:
  struct TNote {
    TElement* Sender;
    int32_t P1, P2;
  };
  std::vector<TNote> Notes;
  // The inherited method is not called, so a notification ends here and goes no further up the
  // tree.
  void NotifyParent(TElement* Sender, int32_t Param1, int32_t Param2) override {
    Notes.push_back({Sender, Param1, Param2});
  }
};

TEST(ElementNode, UserSizeBecomesOwnDeclarations) {
  TTestDocument doc(u"<div id=a><p id=t style='box-sizing:border-box;padding:0 10px'>x</p></div>");
  TElement* t = doc.ById(u"t");
  auto* listener = new TListeningElement();
  TElement* a = doc.ById(u"a");
  // The element is moved by hand: out of one child list, into the other, then the parent link.
  // RemoveItem must leave the element alive, since it is used again right after. The styles are
  // computed anew below because the parents have changed.
  a->GetNodes()->RemoveItem(t);
  listener->GetNodes()->Add(t);
  t->SetParent(listener);
  a->GetNodes()->Add(listener);
  listener->SetParent(a);
  doc.Restyle();

  doc.Doc->SizingElement = t;
  // The user size is kept in the document, not in the element. That is why only the element named
  // as SizingElement answers 200, and its ancestor answers 0.
  doc.Doc->FSizingUserWidth = 200;
  t->SetFlag(efHSizeTracking, true);
  EXPECT_EQ(t->GetUserWidth(), 200);
  EXPECT_EQ(doc.ById(u"a")->GetUserWidth(), 0);
  t->ApplyUserSize();
  ASSERT_NE(t->SelfStyleSheet(), nullptr);
  const std::string own = ElementU8(t->SelfStyleSheet()->AsInlineString());
  // The box is sized by its border, so the declared width has to include the padding: 200 + 10 +
  // 10 = 220. Declaring 200 would shrink the content by 20.
  EXPECT_NE(own.find("width:220px"), std::string::npos) << own;
  // Only the horizontal size was being tracked, so no height may be declared.
  EXPECT_EQ(own.find("height"), std::string::npos) << own;
  ASSERT_EQ(listener->Notes.size(), 1u);
  EXPECT_EQ(listener->Notes[0].Sender, t);
  EXPECT_EQ(listener->Notes[0].P1, 1);
  EXPECT_EQ(listener->Notes[0].P2, 0);
  // Applying the size ends the tracking.
  EXPECT_FALSE(t->HasFlag(efHSizeTracking));

  // Without user sizes nothing is declared, but the parent still hears of it.
  doc.Doc->FSizingUserWidth = 0;
  TElement* other = doc.ById(u"a");
  other->ApplyUserSize();
  EXPECT_EQ(other->SelfStyleSheet(), nullptr);
  t->SetUserHeight(30);
  EXPECT_EQ(t->GetUserHeight(), 30);
}

// Runs nothing: records what it was asked to run.
class TRecordingAdapter : public THtScriptAdapter {
 public:
  std::vector<std::string> Calls;
  void Run(TElement*, const String& EventName, const String& Code) override {
    Calls.push_back("run " + ElementU8(EventName) + ": " + ElementU8(Code));
  }
  void RunFunction(TElement*, TObject* Func) override {
    // The function pointers in these tests are made-up addresses that must never be dereferenced.
    // Only the low byte is noted, so 0x11 shows up as 17.
    Calls.push_back("function " + std::to_string(reinterpret_cast<uintptr_t>(Func) & 0xFF));
  }
};

TEST(ElementNode, EventsAreQueuedOrRunNow) {
  TTestDocument doc(u"<p id=t onclick='go()'>x</p><p id=u>y</p>");
  TElement* t = doc.ById(u"t");
  // The event's target differs from the element that runs it, which shows that a queue entry keeps
  // the two apart. RunEvent only stores the entry, together with the shift state.
  doc.Doc->Event.Target = doc.ById(u"u");
  t->RunEvent(u"click", 5);
  ASSERT_EQ(doc.Doc->FElementEvents.size(), 1u);
  EXPECT_EQ(doc.Doc->FElementEvents[0].E, t);
  EXPECT_EQ(doc.Doc->FElementEvents[0].Target, doc.ById(u"u"));
  EXPECT_EQ(doc.Doc->FElementEvents[0].Event, u"click");
  EXPECT_EQ(doc.Doc->FElementEvents[0].Shift, 5u);

  // Without a script adapter nothing runs.
  t->RunImmediateEvent(u"click");
  TRecordingAdapter adapter;
  doc.Doc->ScriptAdapter = &adapter;
  t->AddEventListener(u"click", reinterpret_cast<TObject*>(uintptr_t(0x11)));
  t->AddEventListener(u"click", reinterpret_cast<TObject*>(uintptr_t(0x22)));
  t->AddEventListener(u"keyup", reinterpret_cast<TObject*>(uintptr_t(0x33)));
  t->RunImmediateEvent(u"click");
  t->RunImmediateEvent(u"keyup");
  doc.ById(u"u")->RunImmediateEvent(u"click");
  // The attribute's code comes first, then the listener 0x11 as 17. The second click listener,
  // 0x22 or 34, adds no call. Keyup gives 0x33 as 51, and the element without handlers gives
  // nothing.
  EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"run click: go()", "function 17", "function 51"}));
  doc.Doc->Event.StopPropagation();
  t->RunImmediateEvent(u"click");
  // Once propagation is stopped, the same call runs neither the attribute's code nor a listener,
  // so the count stays at three.
  EXPECT_EQ(adapter.Calls.size(), 3u);
  // The adapter is declared after the document and so is destroyed before it. Resetting the
  // pointer keeps the document from holding a dead adapter while it is torn down.
  doc.Doc->ScriptAdapter = nullptr;
}

// A script event runs its function through the document's adapter, for the element.
TEST(ElementNode, ScriptEventRunsTheFunction) {
  TTestDocument doc(u"<p id=t>x</p>");
  TElement* t = doc.ById(u"t");
  TRecordingAdapter adapter;
  doc.Doc->ScriptAdapter = &adapter;
  THtNode* node = t;
  // The call goes through the base node type and must still reach the element's handling. The
  // value 0x44 is noted as 68.
  node->ScriptEvent(reinterpret_cast<TObject*>(uintptr_t(0x44)));
  EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"function 68"}));
  doc.Doc->ScriptAdapter = nullptr;
}

TEST(ElementNode, NonEmptySiblingsPassOverBlankTextAndBreaks) {
  TTestDocument doc(u"<div><span id=a>a</span> <br> <span id=b>b</span>text<i id=c>c</i></div>");
  TElement* a = doc.ById(u"a");
  TElement* b = doc.ById(u"b");
  // Between the two spans lie a blank text, a break and another blank text. All three are passed
  // over in both directions, whereas the text after b has content and counts as a sibling.
  EXPECT_EQ(a->NextNonEmptySibling(), b);
  EXPECT_EQ(b->PreviousNonEmptySibling(), a);
  TElement* text = b->NextNonEmptySibling();
  ASSERT_NE(HtAsTextElement(text), nullptr);
  EXPECT_EQ(text->Content(), u"text");
  EXPECT_EQ(doc.ById(u"c")->NextNonEmptySibling(), nullptr);
  EXPECT_EQ(a->PreviousNonEmptySibling(), nullptr);
  EXPECT_EQ(a->GetParent()->ChildElement(0), a);
}

TEST(ElementNode, FixedLayerFollowsFixedContainers) {
  TTestDocument doc(u"<div id=f style='position:fixed'><div><p id=in>x</p></div></div><p id=out>y</p>");
  EXPECT_TRUE(doc.ById(u"f")->InFixedLayer());
  EXPECT_FALSE(doc.ById(u"out")->InFixedLayer());
  // Containers count only once the document knows of fixed attachments.
  EXPECT_TRUE(doc.Doc->HasFixedAttachment);
  EXPECT_TRUE(doc.ById(u"in")->InFixedLayer());
  // Only the document's flag changes; the container is still fixed. The answer for the nested
  // paragraph turns to false because its containers are no longer consulted.
  doc.Doc->HasFixedAttachment = false;
  EXPECT_FALSE(doc.ById(u"in")->InFixedLayer());
}

TEST(ElementNode, DefaultsComeFromTheDocument) {
  // The callback's values show up in the computed style, as the font size of 20 below proves, so
  // it takes effect before the styles are computed.
  TTestDocument doc(u"<p id=t>x</p>", [](THtDocument& D) {
    D.FDefaultFontSize = 20;
    D.FDefaultFontName = u"Arial";
    D.FDefaultTextAlign = thCenter;
  });
  TElement* t = doc.ById(u"t");
  EXPECT_FLOAT_EQ(t->DefaultFontSize(), 20);
  EXPECT_FLOAT_EQ(t->BaseStyle()->IntFontSize, 20);
  EXPECT_EQ(t->DefaultFontName(), u"Arial");
  EXPECT_EQ(t->DefaultTextAlign(), thCenter);
  // A default size of zero counts as not set and gives 16. An element without a document gets the
  // same 16, so neither case yields a zero font size.
  doc.Doc->FDefaultFontSize = 0;
  EXPECT_FLOAT_EQ(t->DefaultFontSize(), 16);
  TElement loose;
  EXPECT_FLOAT_EQ(loose.DefaultFontSize(), 16);
  EXPECT_TRUE(loose.ClassNamesIgnoreCase());
}

TEST(ElementNode, RootSizesReferToTheDocumentsView) {
  TTestDocument doc(u"<html style='width:50%;height:25%'><body><p id=t>x</p></body></html>", [](THtDocument& D) {
    D.FViewport = TRectF{0, 0, 800, 600};
  });
  TMeasure w, h;
  doc.Doc->BaseStyle()->Width(w);
  doc.Doc->BaseStyle()->Height(h);
  // Half of the view's 800 is 400, and a quarter of its 600 is 150.
  EXPECT_FLOAT_EQ(w.PxF(), 400);
  EXPECT_FLOAT_EQ(h.PxF(), 150);
  TElement* t = doc.ById(u"t");
  EXPECT_FLOAT_EQ(t->ViewportRect()->Right, 800);
  // While paging has set a page area, viewport units and the root's width refer to it.
  doc.Doc->Paged = true;
  doc.Doc->FPageContentRect = TRectF{0, 0, 500, 700};
  EXPECT_FLOAT_EQ(t->ViewportRect()->Right, 500);
  EXPECT_FLOAT_EQ(t->DocumentRect().Right, 500);
  // The view rectangle is not redirected by paging: its bottom stays at the view's 600, while the
  // page area is 700 high.
  EXPECT_FLOAT_EQ(t->ViewRect().Bottom, 600);
}

TEST(ElementNode, FixedElementOfAPageTakesTheSheetsSize) {
  TTestDocument doc(
      u"<div id=f style='position:fixed'>x</div><div id=s style='position:fixed' "
      u"data-vyk-sheet-fixed>y</div><p id=p>z</p>",
      [](THtDocument& D) {
        D.Paged = true;
        D.FPageContentRect = TRectF{0, 0, 600, 800};
        D.FPageContentWidth = 600;
        D.FPageContentHeight = 800;
      });
  // The result is the address of the document's own field, not a copy, so a caller sees later
  // changes of the page size through it. The argument picks the axis: false for width, true for
  // height.
  EXPECT_EQ(doc.ById(u"f")->FixedParentSize(false), &doc.Doc->FPageContentWidth);
  EXPECT_EQ(doc.ById(u"f")->FixedParentSize(true), &doc.Doc->FPageContentHeight);
  EXPECT_TRUE(doc.ById(u"f")->IsPageAnchored());
  // Null means that no page size applies: this element is fixed but carries the attribute that
  // excludes it, and the paragraph below is not fixed at all.
  EXPECT_EQ(doc.ById(u"s")->FixedParentSize(false), nullptr);
  EXPECT_EQ(doc.ById(u"p")->FixedParentSize(false), nullptr);
  // The stored page width is still 600, yet the answer becomes null, so the content rectangle has
  // a say in it and not the stored width alone.
  doc.Doc->FPageContentRect = TRectF{0, 0, 10, 800};
  EXPECT_EQ(doc.ById(u"f")->FixedParentSize(false), nullptr);
}

TEST(ElementNode, ContainerReadsKeepTheFirstValuePerAxis) {
  TTestDocument doc(u"<div id=c>x</div>");
  TElement* c = doc.ById(u"c");
  c->NoteContainerRead(c, true, 100);
  // A second read on the same axis must not replace the first, so 300 is dropped and 100 stays.
  // Each axis sets its own bit in the mask, and both together give 3.
  c->NoteContainerRead(c, true, 300);
  c->NoteContainerRead(c, false, 50);
  EXPECT_FLOAT_EQ(c->NodeRareData().CQReadW, 100);
  EXPECT_FLOAT_EQ(c->NodeRareData().CQReadH, 50);
  EXPECT_EQ(c->NodeRareData().CQReadMask, 3);
  EXPECT_TRUE(doc.Doc->FUsesContainerQueries);
}

TEST(ElementNode, StyleChangeReachesAnActiveDocument) {
  TTestDocument doc(u"<p id=a>x</p><p id=b>y</p>");
  TElement* a = doc.ById(u"a");
  TElement* b = doc.ById(u"b");
  // Both flags are cleared first, so that a set Changed can only come from the calls below.
  doc.Doc->Active = false;
  doc.Doc->Changed = false;
  // With false, the element's own style goes stale, but the inactive document is not told and the
  // sibling keeps its computed style.
  a->StyleChanged(false);
  EXPECT_FALSE(a->StyleCalculated());
  EXPECT_FALSE(doc.Doc->Changed);
  EXPECT_TRUE(b->StyleCalculated());
  // With true, the change reaches the document although it is still inactive.
  a->StyleChanged(true);
  EXPECT_TRUE(doc.Doc->Changed);
  // The next sibling may match sibling selectors: it is computed again too.
  TElement* next = TElement::From(a->NextSibling());
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->StyleCalculated());
}

// Index order must agree with document order for every element of the document.
void ExpectIndexesInDocumentOrder(THtDocument* Doc) {
  // The walk starts after the document node, so the document's own index is the lower bound for
  // the first element.
  double last = Doc->Index;
  for (THtNode* n = Doc->NextNode(); n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->Index, last) << ElementU8(e->Tag()) << " " << ElementU8(e->GetAttribute(u"id"));
    last = e->Index;
  }
}

TEST(ElementNode, InsertedElementsTakeIndexesBetweenTheirNeighbours) {
  TTestDocument doc(
      u"<div id=a>lead <p id=b>x</p><p id=c>y</p></div><div id=d><span id=m>z</span></div><p id=e>w</p>");
  TElement* a = doc.ById(u"a");
  TElement* b = doc.ById(u"b");
  TElement* c = doc.ById(u"c");
  TElement* d = doc.ById(u"d");
  TElement* m = doc.ById(u"m");
  TElement* e = doc.ById(u"e");
  // Parsed elements are a generation of 10000 apart.
  EXPECT_EQ(c->Index - b->Index, 2 * THtDocument::kIndexSpacing);
  // Moved out of d to after b, with its text, before c.
  a->InsertAfter(b, m);
  // InsertAfter also takes the node out of its former parent, which leaves d empty. In a the order
  // is now the text, b, m, c, so m stands at position 2.
  EXPECT_EQ(m->GetParent(), a);
  EXPECT_EQ(a->ChildNodes(2), m);
  EXPECT_EQ(d->Count(), 0);
  TTextElement* z = TTestDocument::TextIn(m);
  // The moved element and its text must both fit into the gap between the end of b's subtree and
  // c. The nodes around the gap keep their indexes; only the moved ones get new values.
  EXPECT_GT(m->Index, TElement::From(b->Last())->Index);
  EXPECT_GT(z->Index, m->Index);
  EXPECT_LT(z->Index, c->Index);
  // Without a reference: ahead of the children.
  a->InsertAfter(nullptr, c);
  EXPECT_EQ(a->ChildNodes(0), c);
  EXPECT_GT(c->Index, a->Index);
  EXPECT_LT(c->Index, b->Index);
  // Appended: after the last child's subtree, before what follows the element.
  a->AppendChild(c);
  EXPECT_EQ(a->LastChild(), c);
  EXPECT_GT(c->Index, z->Index);
  EXPECT_LT(c->Index, d->Index);
  a->AppendChild(c);
  // Appending a child that is already the last one leaves it where it is.
  EXPECT_EQ(a->LastChild(), c);
  // Into an empty element that ends the document.
  d->AppendChild(e);
  EXPECT_EQ(d->ChildNodes(0), e);
  ExpectIndexesInDocumentOrder(doc.Doc.get());
  // A text node moved under another parent reads that parent's style.
  TTextElement* x = TTestDocument::TextIn(b);
  d->AppendChild(x);
  EXPECT_EQ(x->GetStyle(), d->GetStyle());
  // A new element takes the document.
  auto* fresh = new TElement();
  fresh->SetTag(u"i");
  d->InsertAfter(e, fresh);
  EXPECT_EQ(fresh->Document, doc.Doc.get());
  ExpectIndexesInDocumentOrder(doc.Doc.get());
  doc.Restyle();
  // The new element had no computed style of its own before; the pass over the document picks it
  // up like a parsed one.
  EXPECT_TRUE(fresh->StyleCalculated());
}

TEST(ElementNode, InsertionRefusesAForeignReferenceAndCycles) {
  TTestDocument doc(u"<div id=a><p id=b>x</p></div><div id=d><span id=m>z</span></div>");
  TElement* a = doc.ById(u"a");
  TElement* m = doc.ById(u"m");
  try {
    // The reference is a child of d, not of a, so the call must throw before it touches b.
    a->InsertAfter(m, doc.ById(u"b"));
    FAIL() << "no exception";
  } catch (const platform::Exception& Error) {
    EXPECT_EQ(Error.Message(), u"Element not found");
  }
  // The element to be moved is m's own parent, and in the next check it is the target itself.
  // Either move would close a loop in the tree, on which walks such as NextNode could not be
  // relied on to end.
  EXPECT_THROW(m->AppendChild(doc.ById(u"d")), platform::Exception);
  EXPECT_THROW(a->AppendChild(a), platform::Exception);
  // Nothing moved.
  EXPECT_EQ(doc.ById(u"b")->GetParent(), a);
  EXPECT_EQ(m->GetParent(), doc.ById(u"d"));
  ExpectIndexesInDocumentOrder(doc.Doc.get());
}

TEST(ElementNode, LayoutStartClearsThePagingMarksOfTheLastLayout) {
  TElement e;
  e.StartPage = 4;
  TElementPagingMarks& w = e.EditPagingMarks();
  // Nonzero values everywhere, so that a mark the layout start fails to reset stands out from one
  // that was never set.
  w.FFloatPageMark = w.FFloatDeferPage = w.FMarginBreakPage = w.FFloatSplitPage = 5;
  w.FFloatMovedPage = w.FRelDropPage = w.FPagedHeightPage = w.FPagedSlicePage = 6;
  w.FPagedHeightUsed = 7.5f;
  w.FPagedHeightSlice = 8.5f;
  w.FFloatSplitArmed = true;
  w.FFloatProgressMark = 77;
  e.FMarginBase = 9;
  e.BeforeCalcLayout();
  EXPECT_EQ(e.StartPage, -1);
  const TElementPagingMarks& m = e.PagingMarks();
  for (int32_t v : {m.FFloatPageMark, m.FFloatDeferPage, m.FMarginBreakPage, m.FFloatSplitPage, m.FFloatMovedPage,
                    m.FRelDropPage, m.FPagedHeightPage, m.FPagedSlicePage})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(m.FPagedHeightUsed, 0);
  // The rest carries over from page to page.
  EXPECT_EQ(m.FPagedHeightSlice, 8.5f);
  EXPECT_TRUE(m.FFloatSplitArmed);
  EXPECT_EQ(m.FFloatProgressMark, 77);
  EXPECT_EQ(e.FMarginBase, 9);
}

TEST(ElementNode, RareDataIsMadeOnlyByAWriteAndKeptAcrossLayoutStarts) {
  TElement e;
  // Reads, the layout start and a container-query reset make nothing.
  EXPECT_EQ(e.PagingMarks().FMarginBreakPage, 0);
  EXPECT_TRUE(e.ElementRareData().FZLayers.empty());
  EXPECT_FALSE(e.ElementRareData().QuoteData);
  EXPECT_TRUE(e.NodeRareData().Counters.empty());
  e.BeforeCalcLayout();
  bool changed = false;
  // The call goes through the per-node data as well, so both kinds of record are checked for
  // absence below.
  e.CheckContainerQueries(true, changed);
  EXPECT_FALSE(e.HasElementRareData());
  EXPECT_FALSE(e.HasNodeRareData());
  // A write makes the record; the other fields keep their defaults.
  e.EditPagingMarks().FRelDropPage = 3;
  ASSERT_TRUE(e.HasElementRareData());
  EXPECT_EQ(e.PagingMarks().FRelDropPage, 3);
  EXPECT_EQ(e.PagingMarks().FFloatProgressMark, 0);
  EXPECT_TRUE(e.ElementRareData().FZLayers.empty());
  // Cleared by the layout start, written again: the same record holds the new value.
  const TElementRareData* record = &e.ElementRareData();
  e.BeforeCalcLayout();
  EXPECT_EQ(e.PagingMarks().FRelDropPage, 0);
  e.EditPagingMarks().FRelDropPage = 8;
  e.AddZIndex(2);
  // The layout start clears the marks in place and does not replace the record, so a pointer taken
  // earlier stays good. Paging marks and z-layers share this one record.
  EXPECT_EQ(&e.ElementRareData(), record);
  EXPECT_EQ(e.PagingMarks().FRelDropPage, 8);
  EXPECT_EQ(e.ElementRareData().FZLayers, (std::vector<int32_t>{2}));
  // The shared empty record never took a write.
  EXPECT_EQ(kNoElementRareData.Paging.FRelDropPage, 0);
  // Elements without a record of their own read this shared one, so a single stray write to it
  // would show up in all of them.
  EXPECT_TRUE(kNoElementRareData.FZLayers.empty());
}

TEST(ElementNode, PlainSlotsAnswerTheirDefaults) {
  TElement e;
  EXPECT_FALSE(e.HangContentTable());
  EXPECT_FALSE(e.OwnsViewport());
  EXPECT_EQ(e.FirstRun(), nullptr);
  THtLineBlock* run = e.LineBlocks.CreateBlock(&e);
  // Creating a block in the element's list is enough to make it the first run; no layout has to
  // take place.
  EXPECT_EQ(e.FirstRun(), run);
  EXPECT_EQ(run->E, &e);
  // The element has no parent to tell, so the call must simply return. There is nothing to compare
  // afterwards: the test passes if it comes back.
  e.NotifyParent(&e, 1, 0);
}

}  // namespace
}  // namespace vyk::tests
