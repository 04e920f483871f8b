// The layout driver around the element layout pass (a recording stand-in here): the
// viewport and DPI, the fixed body size, the budget latch, re-entry and the bounded
// container-query re-runs.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/document/DocAnimation.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlani/MainThreadQueue.h"

namespace vyk::tests {
namespace {

// Installs a layout pass for one test and takes it away again.
struct TLayoutPass {
  explicit TLayoutPass(std::function<void(THtDocument*, TFlow*)> Pass) {
    DocumentLayoutSeams().LayoutTree = std::move(Pass);
  }
  ~TLayoutPass() { DocumentLayoutSeams() = {}; }
};

TEST(LayoutDriver, ScalesTheViewportByDPI) {
  TTestDocument doc(u"<p>x</p>");
  int32_t runs = 0;
  TLayoutPass pass([&](THtDocument*, TFlow* Flow) {
    EXPECT_NE(Flow, nullptr);
    ++runs;
  });
  doc.Doc->SetDPI(192);
  doc.Doc->CalcSize(1600, 1200);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(doc.Doc->ClientWidth, 800);
  EXPECT_EQ(doc.Doc->ClientHeight, 600);
  EXPECT_EQ(doc.Doc->PageWidthPixels, 800);
  EXPECT_EQ(doc.Doc->CalcWidth(), 800);
  EXPECT_EQ(doc.Doc->DocumentWidth, 800);
  EXPECT_EQ(doc.Doc->DocumentHeight, 600);
  EXPECT_FALSE(doc.Doc->NeedRecalc);
  EXPECT_FALSE(doc.Doc->Calculating);
  EXPECT_EQ(doc.Doc->LastMeasureViewPort.Right, 1600);
}

// The document's own flow widens and lengthens the document to hold its content.
TEST(LayoutDriver, DocumentSizeHoldsTheOwnFlow) {
  TTestDocument doc(u"<html><body style='margin: 0'><p>x</p></body></html>");
  TLayoutPass pass([](THtDocument* D, TFlow*) {
    D->EnsureSelfFlow();
    D->SelfFlow->ContentWidth = 1000;
    D->SelfFlow->ContentBottom = 899.2f;
  });
  doc.Doc->CalcSize(800, 600);
  EXPECT_EQ(doc.Doc->DocumentWidth, 1000);
  EXPECT_EQ(doc.Doc->DocumentHeight, 900);
}

// Every layout starts the document's own run at the origin, wherever it was left.
TEST(LayoutDriver, TheDocumentsRunStartsAtTheOrigin) {
  TTestDocument doc(u"<html><body style='margin: 0'><p>x</p></body></html>");
  doc.Doc->CalcSize(800, 600);
  THtLineBlock* first = doc.Doc->FirstRun();
  ASSERT_NE(first, nullptr);
  first->Left = 33;
  first->Top = 44;
  doc.Doc->CalcSize(800, 600);
  ASSERT_EQ(doc.Doc->FirstRun(), first);
  EXPECT_EQ(first->Left, 0);
  EXPECT_EQ(first->Top, 0);
}

TEST(LayoutDriver, FixedBodyHeightIsTheOuterHeight) {
  TTestDocument doc(u"<html><body style='height: 300px; margin: 0'><p>x</p></body></html>");
  TLayoutPass pass([](THtDocument* D, TFlow*) { D->ContentHeight = 5000; });
  doc.Doc->CalcSize(794, 200);
  EXPECT_EQ(doc.Doc->CalcHeight(), 300);
  TTestDocument tall(u"<html><body style='margin: 0'><p>x</p></body></html>");
  tall.Doc->CalcSize(794, 200);
  EXPECT_EQ(tall.Doc->CalcHeight(), 5000);
}

TEST(LayoutDriver, BudgetLatches) {
  THtDocument doc;
  EXPECT_FALSE(doc.LayoutBudgetSpent());
  doc.SetLayoutBudgetMS(0);
  EXPECT_FALSE(doc.LayoutBudgetSpent());
  // A start 51 ms in the past stands for 51 ms of work.
  doc.SetLayoutBudgetMS(50);
  EXPECT_FALSE(doc.LayoutTimedOut);
  doc.FLayoutBudgetStart -= 51;
  EXPECT_TRUE(doc.LayoutBudgetSpent());
  doc.FLayoutBudgetStart += 51;
  EXPECT_TRUE(doc.LayoutBudgetSpent());
  EXPECT_TRUE(doc.LayoutTimedOut);
  doc.SetLayoutBudgetMS(50);
  EXPECT_FALSE(doc.LayoutTimedOut);
}

TEST(LayoutDriver, ReentrantCalcSizeIsANoOp) {
  TTestDocument doc(u"<p>x</p>");
  int32_t runs = 0, sizeChanges = 0;
  TLayoutPass pass([&](THtDocument* D, TFlow*) {
    ++runs;
    D->ContentHeight = 100.0f * float(runs);
    D->CalcSize(300, 300);
  });
  doc.Doc->OnSizeChanged = [&](THtDocument* D) {
    ++sizeChanges;
    D->CalcSize(500, 500);
  };
  doc.Doc->CalcSize(794, 600);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sizeChanges, 1);
  EXPECT_EQ(doc.Doc->ClientWidth, 794);
}

TEST(LayoutDriver, ALayoutPassMayRestyle) {
  TTestDocument doc(u"<p id=p>x</p>");
  int32_t styled = 0;
  TLayoutPass pass([&](THtDocument* D, TFlow*) { styled += D->CalcStyle(D->Styles.get()) ? 1 : 0; });
  doc.Doc->CalcSize(794, 600);
  EXPECT_FALSE(doc.Doc->Calculating);
  EXPECT_NE(doc.ById(u"p")->BaseStyle(), nullptr);
}

TEST(LayoutDriver, ContainerQueryRerunsAreBounded) {
  TTestDocument doc(u"<style>@container (min-width: 10px) { p { color: red } }</style><p>x</p>");
  int32_t runs = 0, asks = 0;
  TLayoutPass pass([&](THtDocument*, TFlow*) { ++runs; });
  DocumentLayoutSeams().ContainerSizesChanged = [&](THtDocument*) {
    ++asks;
    return true;
  };
  doc.Doc->FUsesContainerQueries = true;
  doc.Doc->CalcSize(794, 600);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(asks, 3);
  runs = 0;
  DocumentLayoutSeams().ContainerSizesChanged = [&](THtDocument*) { return false; };
  doc.Doc->CalcSize(794, 600);
  EXPECT_EQ(runs, 1);
}

// --- page sections

struct TSections : TTestDocument {
  explicit TSections(const String& Html) : TTestDocument(Html) {}
  TPageBreakElement* Section(std::u16string_view Id) const { return static_cast<TPageBreakElement*>(ById(Id)); }
  // Paging reaches S at page index Page.
  void DrawAt(TPageBreakElement* S, int32_t Page) const {
    Doc->Page = Page - 1;
    S->Draw(nullptr, THtDrawInfo{});
    Doc->Page = Page;
  }
  int32_t Printed(TPageBreakElement* S) const { return Doc->Page + 1 + S->FPageNumberShift; }
};

TEST(PageSections, NumberedFirstSectionCountsOn) {
  TSections doc(u"<doc-section id=s page-number=5><p>x</p></doc-section>");
  TPageBreakElement* s = doc.Section(u"s");
  ASSERT_NE(s, nullptr);
  s->FIsFirstSection = true;
  doc.DrawAt(s, 0);
  EXPECT_EQ(doc.Doc->CurrentSection, s);
  EXPECT_TRUE(s->FHasPageNumber);
  EXPECT_EQ(s->FPageNumberShift, 4);
  for (int32_t page = 0; page < 3; ++page) {
    doc.Doc->Page = page;
    EXPECT_EQ(doc.Printed(s), 5 + page);
  }
}

struct TSideCase {
  const char16_t* Side;
  int32_t FirstPrinted;
};

TEST(PageSections, PageSideMovesToTheNextOddOrEven) {
  for (const TSideCase& c : {TSideCase{u"odd", 3}, TSideCase{u"even", 4}}) {
    TSections doc(String(u"<doc-section id=a><p>x</p></doc-section><doc-section id=b page-number=go page-side=") +
                  c.Side + u"><p>y</p></doc-section>");
    TPageBreakElement* a = doc.Section(u"a");
    TPageBreakElement* b = doc.Section(u"b");
    a->FIsFirstSection = true;
    doc.DrawAt(a, 0);
    doc.DrawAt(b, 2);
    EXPECT_EQ(b->FPrevSection, a);
    EXPECT_EQ(b->FirstPage, 2);
    EXPECT_EQ(doc.Printed(b), c.FirstPrinted) << platform::StringToUtf8(c.Side);
  }
}

TEST(PageSections, HeadersComeFromEarlierSectionsAndSides) {
  TSections doc(
      u"<div id=h1 style='position: running(heading)'>first</div>"
      u"<div id=odd style='position: running(heading)'>odd</div>"
      u"<div id=even style='position: running(heading)'>even</div>"
      u"<doc-section id=a page-number=1><header ref=h1 style='page: first'></header>"
      u"<header ref=odd style='page: odd'></header><header ref=even style='page: even'></header>"
      u"<footer ref=none></footer></doc-section><doc-section id=b><p>y</p></doc-section>");
  for (std::u16string_view id : {u"h1", u"odd", u"even"}) doc.Doc->AddRunningElement(doc.ById(id));
  TPageBreakElement* a = doc.Section(u"a");
  TPageBreakElement* b = doc.Section(u"b");
  a->FIsFirstSection = true;
  doc.DrawAt(a, 0);
  EXPECT_EQ(a->Header(), doc.ById(u"h1"));
  doc.Doc->Page = 1;
  EXPECT_EQ(a->Header(), doc.ById(u"even"));
  doc.Doc->Page = 2;
  EXPECT_EQ(a->Header(), doc.ById(u"odd"));
  EXPECT_EQ(a->Footer(), nullptr);
  doc.DrawAt(b, 4);
  doc.Doc->Page = 5;
  // b has no header child: a's children decide, by b's numbering.
  EXPECT_EQ(b->Header(), doc.ById(u"even"));
  // A loop in the chain ends the search.
  a->FPrevSection = b;
  doc.Doc->Page = 7;
  TElement* h = b->Header();
  EXPECT_TRUE(h == nullptr || h == doc.ById(u"even") || h == doc.ById(u"odd"));
}

// --- animation ticks

class TStepAnimation : public TAbstractAnimation {
 public:
  int32_t Steps = 1;
  bool Active() const override { return Steps > 0; }
  bool NextStep(int32_t) override { return --Steps >= 0; }
};

class TTestThread : public TAnimationThread {
 public:
  using TAnimationThread::AnimateDocument;
  using TAnimationThread::RepaintDocument;
};

TEST(AnimationTicks, InvisibleKeepsItsPlaceAndFinishedIsDropped) {
  TTestDocument doc(u"<p>x</p>");
  TTestThread thread;
  auto animation = std::make_unique<TStepAnimation>();
  animation->Steps = 1;
  doc.Doc->AddAnimation(std::move(animation));
  doc.Doc->SubscribedtoAnimation = true;
  bool repaint = false;
  doc.Doc->Visible = false;
  EXPECT_TRUE(thread.AnimateDocument(doc.Doc.get(), 10, repaint));
  EXPECT_FALSE(repaint);
  EXPECT_EQ(doc.Doc->FAnimations.size(), 1u);
  doc.Doc->Visible = true;
  doc.Doc->NeedRepaint = false;
  EXPECT_TRUE(thread.AnimateDocument(doc.Doc.get(), 10, repaint));
  EXPECT_TRUE(repaint);
  EXPECT_TRUE(doc.Doc->FAnimations.empty());
  doc.Doc->NeedRepaint = false;
  repaint = false;
  EXPECT_FALSE(thread.AnimateDocument(doc.Doc.get(), 10, repaint));
  EXPECT_FALSE(doc.Doc->SubscribedtoAnimation);
  doc.Doc->HasAnimatedImages = true;
  EXPECT_TRUE(thread.AnimateDocument(doc.Doc.get(), 10, repaint));
}

// The thread steps a running transition while this thread, the document's own, restyles,
// lays out and reads the value (the thread sanitizer build checks that they share nothing
// unguarded); the repaint passes the thread asks for run here, when this thread drains.
TEST(AnimationTicks, TheThreadStepsATransitionWhileTheDocumentStylesAndLaysOut) {
  ASSERT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  TTestDocument d(u"<style>p { position: relative; transition: left 150ms linear } .a { left: 100px }</style>"
                  u"<p id=p>x</p>");
  THtDocument* doc = d.Doc.get();
  TElement* p = d.ById(u"p");
  doc->CalcSize(300, 300);
  int repaints = 0;
  doc->OnRepaint = [&](THtDocument*) { ++repaints; };
  TTestThread thread;
  thread.RegisterDoc(doc);
  p->SetAttribute(u"class", u"a");
  p->SetStyleClass(u"a");
  p->StyleChanged(true);
  doc->CalcStyle(doc->Styles.get());
  thread.Start();
  float last = 0, value = 0;
  int steps = 0;
  while (p->BaseStyle()->TransitionValue(cspLeft, value)) {
    EXPECT_GE(value, last);
    last = value;
    ++steps;
    THtMainThreadQueue::Instance().Drain();
    doc->CalcStyle(doc->Styles.get());
    doc->CalcSize(300, 300);
  }
  // Ended: once its last repaint ran, the document leaves the thread at an idle tick.
  ::tests::WaitUntil([&] {
    THtMainThreadQueue::Instance().Drain();
    return thread.DocCount() == 0;
  });
  thread.Stop();
  THtMainThreadQueue::Instance().Drain();
  EXPECT_GT(steps, 0);
  EXPECT_GT(repaints, 0) << "the passes the thread asked for ran on this thread";
  doc->CalcStyle(doc->Styles.get());
  EXPECT_FALSE(p->BaseStyle()->TransitionValue(cspLeft, value));
  EXPECT_FALSE(doc->SubscribedtoAnimation);
}

// Gives Doc an animation of E that changes E's style in each of its two steps.
void AddRestylingStep(THtDocument* Doc, TElement* E) {
  auto step = std::make_unique<TStepAnimation>();
  step->Element = E;
  step->ChangeStyle = true;
  step->Steps = 2;
  Doc->AddAnimation(std::move(step));
}

// A restyle a step queued is done by the repaint pass even when another pass cleared
// Changed meanwhile (a mouse move does).
TEST(AnimationTicks, ARepaintPassRestylesWhatStepsQueuedWhateverClearedChanged) {
  TTestDocument d(u"<p id=p>x</p>");
  THtDocument* doc = d.Doc.get();
  TElement* p = d.ById(u"p");
  AddRestylingStep(doc, p);
  TTestThread thread;
  bool repaint = false;
  EXPECT_TRUE(thread.AnimateDocument(doc, 10, repaint));
  EXPECT_TRUE(repaint);
  doc->Changed = false;
  ASSERT_TRUE(doc->AnimatedStylesPending());
  thread.RepaintDocument(doc);
  EXPECT_FALSE(doc->AnimatedStylesPending());
  EXPECT_TRUE(p->StyleCalculated());
  EXPECT_FALSE(doc->Changed);
}

// A picture that shows its next frame every 30 ms.
class TFramePicture : public THtImage {
 public:
  TFramePicture() { Animated = true; }
  int32_t Clock = 0, Shown = 0;
  std::thread::id SelectedOn;
  bool AdvanceFrame(int32_t Elapsed) override {
    Clock += Elapsed;
    if (Clock < 30) return false;
    Clock = 0;
    return true;
  }
  void SelectFrame() override {
    ++Shown;
    SelectedOn = std::this_thread::get_id();
  }
};

// The ticks gather time for animated pictures; their frames move and are composed in the
// repaint pass, on the thread that paints them.
TEST(AnimationTicks, AnimatedPicturesMoveInTheRepaintPass) {
  TTestDocument d(u"<p>x</p>");
  THtDocument* doc = d.Doc.get();
  auto* picture = new TFramePicture;
  doc->Images()->AddObject(u"frames.gif", picture);
  doc->NoteAnimatedImages();
  TTestThread thread;
  bool repaint = false;
  doc->NeedRepaint = false;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(thread.AnimateDocument(doc, 10, repaint));
  EXPECT_TRUE(repaint) << "a repaint pass is wanted while pictures move";
  EXPECT_EQ(picture->Clock, 0) << "no frame moved on the ticking thread";
  EXPECT_EQ(picture->Shown, 0);
  int repaints = 0;
  doc->OnRepaint = [&](THtDocument*) { ++repaints; };
  thread.RepaintDocument(doc);
  EXPECT_EQ(picture->Shown, 1) << "30 ms gathered: the next frame";
  EXPECT_EQ(picture->SelectedOn, std::this_thread::get_id());
  EXPECT_EQ(repaints, 1);
  // Nothing gathered since: no frame, no repaint.
  thread.RepaintDocument(doc);
  EXPECT_EQ(picture->Shown, 1);
  EXPECT_EQ(repaints, 1);
}

// An element freed after a step asked for its restyle is forgotten, not marked.
TEST(AnimationTicks, AnElementFreedBeforeItsRestyleIsForgotten) {
  TTestDocument d(u"<div id=d><p id=p>x</p></div>");
  THtDocument* doc = d.Doc.get();
  TElement* p = d.ById(u"p");
  AddRestylingStep(doc, p);
  bool repaint = false;
  EXPECT_TRUE(doc->Animate(10, repaint));
  EXPECT_TRUE(doc->Changed);
  d.ById(u"d")->SetInnerHTML(u"<b>y</b>");
  ASSERT_EQ(d.ById(u"p"), nullptr);
  EXPECT_TRUE(doc->FAnimations.empty()) << "its animations went with it";
  // Would mark freed memory (the address sanitizer build reports it) if it were kept.
  doc->TakeAnimatedStyles();
  doc->CalcStyle(doc->Styles.get());
  ASSERT_NE(d.ById(u"d"), nullptr);
  EXPECT_TRUE(d.ById(u"d")->StyleCalculated());
}

}  // namespace
}  // namespace vyk::tests
