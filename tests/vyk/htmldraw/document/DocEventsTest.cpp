// Element events queued on a document and dispatched to the scripts and the host, the
// stepping of animations, and the details element opened and closed by a click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DetailsElement.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"

namespace vyk::tests {
namespace {

std::string U8(const String& S) { return platform::StringToUtf8(S); }

// Runs nothing: records each handler with its element's id and the event's button.
class TDispatchRecorder : public THtScriptAdapter {
 public:
  // Must be set before the first event arrives, since Record reads the button from the document's
  // current event.
  THtDocument* Doc = nullptr;
  std::vector<std::string> Calls;
  // Run before recording a call, once.
  std::function<void()> OnFirst;
  void Record(TElement* E, const std::string& What) {
    // Read before OnFirst runs: it may destroy the element.
    std::string call = U8(E->GetAttribute(u"id")) + " " + What + " b" + std::to_string(Doc->Event.Button);
    // The exchange empties OnFirst before calling it, so a call recorded from inside the callback
    // does not start it again.
    if (OnFirst) std::exchange(OnFirst, nullptr)();
    // Added only after OnFirst returned, so calls recorded from within it would come before this
    // one.
    Calls.push_back(std::move(call));
  }
  void Run(TElement* E, const String& EventName, const String& Code) override {
    Record(E, U8(EventName) + ":" + U8(Code));
  }
  void RunFunction(TElement* E, TObject*) override { Record(E, "listener"); }
};

struct TEventDoc {
  explicit TEventDoc(const String& Html) : D(Html) {
    Recorder.Doc = D.Doc.get();
    D.Doc->SetScriptAdapter(&Recorder);
  }
  // Recorder is declared after D and so is destroyed first; the document must drop its pointer to
  // it before that.
  ~TEventDoc() { D.Doc->SetScriptAdapter(nullptr); }
  THtDocument* Doc() const { return D.Doc.get(); }
  // Only queues: no handler runs until DispatchElementEvents, which lets a test line up several
  // events and then watch one dispatch.
  void Queue(std::u16string_view Id, const String& Event, uint32_t Shift = hssLeft) const {
    D.ById(Id)->RunEvent(Event, Shift);
  }
  TTestDocument D;
  TDispatchRecorder Recorder;
};

// Three clicks are queued and the link's is the second. Its own handler and the host's OnClick
// still run; only what follows it in the queue is lost.
TEST(DocEvents, AClickOnALinkStopsTheDispatch) {
  TEventDoc d(u"<p id=p onclick=first>x</p><a id=l onclick=link href=#>y</a><p id=q onclick=after>z</p>");
  std::vector<std::string> clicked;
  d.Doc()->OnClick = [&](TElement* E) { clicked.push_back(U8(E->GetAttribute(u"id"))); };
  d.Queue(u"p", u"click");
  d.Queue(u"l", u"click");
  d.Queue(u"q", u"click");
  d.Doc()->DispatchElementEvents();
  EXPECT_EQ(d.Recorder.Calls, (std::vector<std::string>{"p click:first b1", "l click:link b1"}));
  EXPECT_EQ(clicked, (std::vector<std::string>{"p", "l"}));
  // The click on q was discarded with the stop, not put off: the queue is empty although q's
  // handler never ran.
  EXPECT_TRUE(d.Doc()->FElementEvents.empty());
  EXPECT_FALSE(d.Doc()->Event.Stopped) << "the stop held for that dispatch only";
  // The next dispatch runs again.
  d.Queue(u"q", u"click");
  d.Doc()->DispatchElementEvents();
  EXPECT_EQ(d.Recorder.Calls.back(), "q click:after b1");
}

TEST(DocEvents, DisabledElementsHearNothingButDisabledFalse) {
  // The attribute text is pasted into the tag as it stands. Its presence disables the element,
  // even bare or with an empty value, and the one exception among these cases is the value false.
  const struct {
    const char16_t* Attr;
    bool Runs;
  } cases[] = {{u"", true}, {u"disabled=false", true}, {u"disabled=disabled", false}, {u"disabled", false},
               {u"disabled=''", false}, {u"disabled=true", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Attr));
    TEventDoc d(u"<button id=b " + String(c.Attr) + u" onmouseup=go>x</button>");
    d.Queue(u"b", u"mouseup");
    d.Doc()->DispatchElementEvents();
    EXPECT_EQ(d.Recorder.Calls.size(), c.Runs ? 1u : 0u);
  }
}

TEST(DocEvents, ButtonsShiftTargetsAndListeners) {
  TEventDoc d(u"<p id=p onmousedown=h>x</p><p id=t>y</p>");
  TElement* p = d.D.ById(u"p");
  // The listener is a made-up address that is handed through and never followed, as RunFunction
  // ignores its object. A recorder that used the object would need a real one here.
  p->AddEventListener(u"mousedown", reinterpret_cast<TObject*>(uintptr_t(0x10)));
  const struct {
    uint32_t Shift;
    // The button comes from the mouse bits alone: hssShift beside hssRight still gives 3, and
    // hssCtrl without a mouse bit gives 0.
    int32_t Button;
  } cases[] = {{hssLeft, 1},
               {hssRight | hssShift, 3},
               {hssMiddle, 2},
               {hssCtrl, 0}};
  // The target is set only while the events are queued and cleared before the dispatch, so finding
  // it again at the end proves that each event took its own copy of the pointer.
  d.Doc()->Event.Target = d.D.ById(u"t");
  for (const auto& c : cases) d.Queue(u"p", u"mousedown", c.Shift);
  d.Doc()->Event.Target = nullptr;
  d.Doc()->DispatchElementEvents();
  ASSERT_EQ(d.Recorder.Calls.size(), 8u) << "the handler and the listener of each";
  // Each event yields two calls, the markup handler and then the listener, so event i fills places
  // 2i and 2i + 1: event 1, the right button, is found at 2 and 3.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.Recorder.Calls[2 * i], "p mousedown:h b" + std::to_string(cases[i].Button));
    EXPECT_EQ(d.Recorder.Calls[2 * i + 1], "p listener b" + std::to_string(cases[i].Button));
  }
  // The document's Event keeps the values of the last event dispatched, here the one with hssCtrl.
  EXPECT_EQ(d.Doc()->Event.Shift, hssCtrl);
  EXPECT_EQ(d.Doc()->Event.Target, d.D.ById(u"t")) << "the target queued with the event";
}

TEST(DocEvents, ClicksEnteringAndLeaving) {
  TEventDoc d(u"<p id=p onclick=c ondblclick=dc onmouseover=ov onmouseout=ou>x</p>");
  TElement* p = d.D.ById(u"p");
  std::vector<std::string> host;
  d.Doc()->OnElementEnter = [&](TElement*) { host.push_back("enter"); };
  d.Doc()->OnElementExit = [&](TElement*) { host.push_back("exit"); };
  d.Doc()->DoOnClick(p, hssLeft);
  // A double click queues a click as well as a dblclick, so the two DoOnClick calls lead to three
  // handler calls.
  d.Doc()->DoOnClick(p, hssLeft | hssDouble);
  d.Doc()->DoElementEnter(p);
  d.Doc()->DoElementExit(p);
  // Checked before the dispatch: the host's enter and exit hooks run at once, while the script
  // handlers wait in the queue.
  EXPECT_EQ(host, (std::vector<std::string>{"enter", "exit"}));
  d.Doc()->DispatchElementEvents();
  EXPECT_EQ(d.Recorder.Calls, (std::vector<std::string>{"p click:c b1", "p click:c b1", "p dblclick:dc b1",
                                                        "p mouseover:ov b0", "p mouseout:ou b0"}));
  d.Queue(u"p", u"click");
  // Events cleared before a dispatch are gone for good, so the count stays at the five calls made
  // above.
  d.Doc()->ClearElementsEvents();
  d.Doc()->DispatchElementEvents();
  EXPECT_EQ(d.Recorder.Calls.size(), 5u);
}

TEST(DocEvents, AHandlerMayDestroyQueuedElements) {
  TEventDoc d(u"<div id=box><p id=p onclick=a>x</p><p id=q onclick=b>y</p></div><p id=r onclick=c>z</p>");
  // Replacing the content of box destroys p while its own handler is running, and q while its
  // event still waits. The dispatch must then skip q and go on to r, which lies outside the box.
  d.Recorder.OnFirst = [&] { d.D.ById(u"box")->SetInnerHTML(u"<i>new</i>"); };
  d.Queue(u"p", u"click");
  d.Queue(u"q", u"click");
  d.Queue(u"r", u"click");
  d.Doc()->DispatchElementEvents();
  // The first handler ran as its element went; the second element's event was dropped.
  ASSERT_EQ(d.Recorder.Calls.size(), 2u);
  EXPECT_EQ(d.Recorder.Calls[1], "r click:c b1");
}

// Waits Waiting steps (changing nothing but staying), changes for Changing steps, then ends.
class TStepAnimation : public TAbstractAnimation {
 public:
  int32_t Waiting = 0;
  int32_t Changing = 2;
  int32_t Steps = 0;
  // Turns false during the last changing step, so the document can end the animation in the same
  // Animate call that applied its final value.
  bool Active() const override { return Changing > 0; }
  bool NextStep(int32_t) override {
    ++Steps;
    // Inside this branch the comparison is false, so a waiting step reports no change and only
    // counts down. With Waiting at 1, the first step waits and the next one changes.
    if (Waiting > 0) return Waiting-- < 0;
    // With Changing at 2, two steps return true and leave 1 and then 0; the second is a change and
    // also the end.
    return Changing-- > 0;
  }
};

TEST(DocAnimate, StepsUntilTheEndAndTellsOfIt) {
  TTestDocument d(u"<p id=p>x</p>");
  THtDocument* doc = d.Doc.get();
  TElement* p = d.ById(u"p");
  auto owned = std::make_unique<TStepAnimation>();
  // The document takes ownership below, so this pointer may be followed only until the animation
  // ends; after that it serves for comparison alone.
  TStepAnimation* a = owned.get();
  a->Element = p;
  a->ChangeStyle = true;
  a->NeedRecalc = true;
  doc->AddAnimation(std::move(owned));
  std::vector<std::string> told;
  // Noting the queue length inside the callback fixes the order: 0 here and 1 after Animate means
  // that transitionend is queued once the host has been told.
  doc->OnAnimationEnd = [&](THtDocument*, TAbstractAnimation* A) {
    told.push_back(A == a ? "ended" : "other");
    told.push_back(std::to_string(doc->FElementEvents.size()) + " queued");
  };
  a->Waiting = 1;
  // Building the document may have raised these flags, so they are lowered to show only what
  // Animate sets.
  doc->Changed = doc->NeedRecalc = doc->NeedRepaint = false;
  bool repaint = false;
  // Waiting changes nothing and keeps the animation.
  EXPECT_FALSE(doc->Animate(10, repaint));
  EXPECT_FALSE(repaint || doc->NeedRepaint || doc->NeedRecalc || doc->Changed);
  EXPECT_EQ(doc->FAnimations.size(), 1u);
  EXPECT_TRUE(doc->Animate(10, repaint));
  EXPECT_TRUE(repaint && doc->NeedRepaint && doc->NeedRecalc && doc->Changed);
  // The step ran where the animation thread runs it: the element loses its computed
  // style when the document's own thread next styles, not from the step itself.
  EXPECT_TRUE(p->StyleCalculated());
  doc->TakeAnimatedStyles();
  EXPECT_FALSE(p->StyleCalculated());
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(doc->FAnimations.size(), 1u);
  // The second step changes the value for the last time: the animation ends with it.
  EXPECT_TRUE(doc->Animate(10, repaint));
  EXPECT_TRUE(doc->FAnimations.empty());
  EXPECT_EQ(told, (std::vector<std::string>{"ended", "0 queued"})) << "the host hears first";
  ASSERT_EQ(doc->FElementEvents.size(), 1u);
  EXPECT_EQ(doc->FElementEvents[0].E, p);
  EXPECT_EQ(doc->FElementEvents[0].Event, u"transitionend");
  EXPECT_EQ(doc->FElementEvents[0].Target, p) << "its own event, whatever the document dispatches";
  repaint = false;
  // With no animation left, a step reports no change and leaves repaint as the caller set it.
  EXPECT_FALSE(doc->Animate(10, repaint));
  EXPECT_FALSE(repaint);
}

TEST(DocAnimate, APagedDocumentNeitherStepsNorStartsTransitions) {
  TTestDocument d(u"<style>p { transition: color 1s } .red { color: red }</style><p id=p>x</p>");
  THtDocument* doc = d.Doc.get();
  // Set before the class changes, since it is the style calculation below that would start the
  // colour transition.
  doc->Paged = true;
  TElement* p = d.ById(u"p");
  p->SetAttribute(u"class", u"red");
  p->SetStyleClass(u"red");
  p->StyleChanged(true);
  doc->CalcStyle(doc->Styles.get());
  EXPECT_TRUE(doc->FAnimations.empty()) << "no transition on paper";
  auto owned = std::make_unique<TStepAnimation>();
  TStepAnimation* a = owned.get();
  doc->AddAnimation(std::move(owned));
  bool repaint = false;
  EXPECT_FALSE(doc->Animate(10, repaint));
  // The step count shows that Animate did not call NextStep at all, which its false result alone
  // would not, as a waiting step returns false too.
  EXPECT_EQ(a->Steps, 0);
  EXPECT_FALSE(repaint);
  // Paging only suspends the animation: it stayed in the document and takes its first step as soon
  // as the flag is off.
  doc->Paged = false;
  EXPECT_TRUE(doc->Animate(10, repaint));
  EXPECT_EQ(a->Steps, 1);
}

TEST(DetailsElement, AClickOpensAndClosesIt) {
  const struct {
    const char* Name;
    const char16_t* Attr;
    bool Open;
  } cases[] = {{"closed", u"", false}, {"open", u" open", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextRunsDocument doc(u"<body style='margin:0'><details id=d" + String(c.Attr) +
                          u"><summary id=s>Sum</summary><p id=p>Body</p>loose</details></body>");
    THtDocument* D = doc.Doc.Doc.get();
    D->CalcSize(800, 600);
    auto* details = dynamic_cast<TDetailsElement*>(doc.Doc.ById(u"d"));
    ASSERT_NE(details, nullptr);
    TElement* p = doc.Doc.ById(u"p");
    // Asks both the style and the layout, so after a toggle the answer is right only once
    // CalcStyle and CalcSize have both run.
    const auto shown = [&] { return p->BaseStyle()->Display() != dsNone && p->FirstRun() != nullptr; };
    EXPECT_EQ(details->Open(), c.Open);
    EXPECT_EQ(shown(), c.Open);
    EXPECT_NE(doc.Doc.ById(u"s")->FirstRun(), nullptr) << "the summary always shows";
    // Closed, one line of summary.
    const float closedHeight = 20;
    if (!c.Open) {
      EXPECT_FLOAT_EQ(details->InnerHeight, closedHeight);
    }

    bool handled = false;
    // The third argument tells a press from a release. Only the release, passed as false below,
    // toggles the element.
    details->DoMouseDown(5, 5, true, handled, hssLeft);
    EXPECT_EQ(details->Open(), c.Open) << "the press does nothing";
    // Cleared between press and release so that the flags checked below can only come from the
    // toggle.
    D->NeedRecalc = D->NeedRepaint = false;
    details->DoMouseDown(5, 5, false, handled, hssLeft);
    EXPECT_NE(details->Open(), c.Open);
    EXPECT_TRUE(D->NeedRecalc && D->NeedRepaint);
    // Styles come first, because the layout depends on the display value that the open state
    // decides.
    D->CalcStyle(D->Styles.get());
    D->CalcSize(800, 600);
    EXPECT_EQ(shown(), !c.Open);
    // The closed height is checked in both cases: before the click for the one that starts closed,
    // after it for the one that starts open.
    if (c.Open) {
      EXPECT_FLOAT_EQ(details->InnerHeight, closedHeight);
    }
  }
}

}  // namespace
}  // namespace vyk::tests
