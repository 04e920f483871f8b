// Keyframe maps, animation and transition values read by the computed style, the
// stepping of an animation through its keyframes, and previous values for transitions.
#include "vyk/htmlcss/CSSAnimation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSKeyFrames.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk::tests {
namespace {

std::string Keys(const TCSSKeyFrameList* L) {
  std::string out;
  for (int32_t i = 0; L && i < L->Count(); ++i) out += (out.empty() ? "" : ",") + std::to_string(L->Get(i));
  return out;
}

TEST(CSSKeyFrames, PositionsSortedWithEqualOnesInSourceOrder) {
  TCSSStyleSheet sheet;
  sheet.Parse(
      u"@keyframes a { to { width: 9px } 50%, from { width: 1px } 50.6% { width: 2px } 120% { width: 3px }"
      u" x% { width: 4px } 51% { width: 5px } }"
      u"@keyframes b { from { color: red } }");
  const TCSSKeyFrameList* a = sheet.FindKeyFrames(u"a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Keys(a), "0,50,51,51,100");
  // 50.6% rounds to 51 and stays before the later 51%.
  EXPECT_EQ(a->SectionAt(2)->Values[0].Tokens[0].Name, u"2px");
  EXPECT_EQ(a->SectionAt(3)->Values[0].Tokens[0].Name, u"5px");
  EXPECT_EQ(Keys(sheet.FindKeyFrames(u"b")), "0");
  EXPECT_EQ(sheet.FindKeyFrames(u"c"), nullptr);
  TCSSAnimationSteps steps;
  sheet.GetAnimationSteps(u"a", steps);
  EXPECT_EQ(steps, (TCSSAnimationSteps{0, 50, 51, 51, 100}));
}

TEST(CSSKeyFrames, PositionTexts) {
  EXPECT_EQ(CSSKeyFramePosition(u"from"), 0);
  EXPECT_EQ(CSSKeyFramePosition(u"to"), 100);
  EXPECT_DOUBLE_EQ(CSSKeyFramePosition(u"12.5%"), 12.5);
  EXPECT_EQ(CSSKeyFramePosition(u"%"), -1);
  EXPECT_EQ(CSSKeyFramePosition(u"ab%"), -1);
  EXPECT_EQ(CSSKeyFramePosition(u"FROM"), -1);
}

TEST(CSSKeyFrames, MapOwnsOnlyWhatItWasGiven) {
  auto* owned = new TCSSSection;
  TCSSSection shared;
  {
    TCSSKeyFrameMap map;
    map.AddKeyFrame(u"x", owned);
    map.AddKeyFrame(u"x", owned);
    map.AddKeyFrame(u"y", &shared, false);
    ASSERT_NE(map.Find(u"x"), nullptr);
    EXPECT_EQ(map.Owned.Count(), 3);  // two lists and one section
  }
}

struct AnimationCase {
  const char16_t* Css;
  const char* Expected;  // name duration delay timing iterations
};

std::string AnimationText(const TCSSAnimation* A) {
  if (!A) return "(none)";
  return StyleU8(A->Name) + " " + std::to_string(A->Duration) + " " + std::to_string(A->Delay) + " " +
         StyleU8(TCSSTimingInfo.MemberName(A->Timing)) + " " + std::to_string(A->Iterations) +
         (A->Active ? "" : " inactive");
}

const AnimationCase kAnimationCases[] = {
    {u"animation: spin 2s", "spin 2000 0 tmEase 1"},
    {u"animation: spin 1.5s linear infinite", "spin 1500 0 tmLinear -1"},
    {u"animation: spin 300ms ease-in-out 200ms", "spin 300 200 tmEaseInOut 1"},
    {u"animation: ease-in spin 1s", "spin 1000 0 tmEase 1"},
    {u"animation: spin 500s", "spin 100000 0 tmEase 1"},
    {u"animation: spin", "(none)"},
    {u"animation-name: roll; animation-duration: 0.25s; animation-timing-function: ease-out",
     "roll 250 0 tmEaseOut 1"},
};

class CSSAnimationParse : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(CSSAnimationParse, ReadsTheSettings) {
  TComputedDocument doc(u"<p id=a>x</p>", String(u"#a { ") + GetParam().Css + u" }");
  EXPECT_EQ(AnimationText(doc.ById(u"a")->BaseStyle()->Animation()), GetParam().Expected)
      << StyleU8(GetParam().Css);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSSAnimationParse, ::testing::ValuesIn(kAnimationCases));

std::string TransitionsText(const TBaseElementStyle* S) {
  if (!S->Transitions()) return "(none)";
  std::string out;
  for (int32_t i = 0; i < S->Transitions()->Count(); ++i) {
    const auto* t = static_cast<const TCSSTransition*>(S->Transitions()->GetObject(i));
    if (!out.empty()) out += "; ";
    out += StyleU8(S->Transitions()->Get(i)) + " " + std::to_string(t->Duration) + " " + std::to_string(t->Delay) +
           " " + StyleU8(TCSSTimingInfo.MemberName(t->Timing)) + (t->Prop ? "" : " noprop");
  }
  return out;
}

const AnimationCase kTransitionCases[] = {
    {u"transition: 1s", "all 1000 -1 tmEase"},
    {u"transition: width 200ms linear 50ms, color 2s", "color 2000 -1 tmEase; width 200 50 tmLinear"},
    {u"transition: width 1s, width 2s", "width 1000 -1 tmEase"},
    {u"transition: background 1s", "background-color 1000 -1 tmEase; background-image 1000 -1 tmEase noprop"},
    {u"transition: bogus 1s", "bogus 1000 -1 tmEase noprop"},
    {u"transition: width", "(none)"},
    {u"transition: width 1s, height 1s; transition-duration: 3s", "height 3000 -1 tmEase; width 3000 -1 tmEase"},
};

class CSSTransitionParse : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(CSSTransitionParse, ReadsTheList) {
  TComputedDocument doc(u"<p id=a>x</p>", String(u"#a { ") + GetParam().Css + u" }");
  EXPECT_EQ(TransitionsText(doc.ById(u"a")->BaseStyle()), GetParam().Expected) << StyleU8(GetParam().Css);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSSTransitionParse, ::testing::ValuesIn(kTransitionCases));

TEST(CSSAnimation, StepsThroughKeyframesWithDelayAndIterationEnd) {
  TCSSAnimation a;
  a.Keys = {0, 50, 100};
  a.Duration = 100;
  a.Delay = 15;
  a.Iterations = 1;
  EXPECT_EQ(a.StepDuration(), 0);
  EXPECT_EQ(a.StepTime, 50);  // first step before the clock runs
  EXPECT_FALSE(a.Advance(10));  // 5 ms of delay left
  EXPECT_FALSE(a.Advance(10));  // delay over; the overshoot is not carried
  EXPECT_EQ(a.Elapsed, 10);
  EXPECT_EQ(a.StepDuration(), 0);  // the style computation takes step 0
  EXPECT_TRUE(a.StepTaken);
  EXPECT_TRUE(a.Advance(30));  // 10 %: heading for the 50 % keyframe
  EXPECT_EQ(a.CurrentStep, 1);
  EXPECT_FALSE(a.StepTaken);
  EXPECT_EQ(a.StepDuration(), 1);
  EXPECT_EQ(a.StepTime, 50);
  EXPECT_FALSE(a.Advance(20));  // 40 %: same keyframe
  EXPECT_TRUE(a.Advance(10));   // 60 %: heading for 100 %
  EXPECT_EQ(a.CurrentStep, 2);
  EXPECT_EQ(a.StepDuration(), 2);
  EXPECT_FALSE(a.Advance(40));  // 110 ms: the only iteration ends
  EXPECT_EQ(a.Iterations, 0);
  EXPECT_EQ(a.Elapsed, -1);
  EXPECT_EQ(a.CurrentStep, 0);
  EXPECT_EQ(a.Progress(), -1);
}

TEST(CSSAnimation, InfiniteAnimationsStartOver) {
  TCSSAnimation a;
  a.Keys = {0, 100};
  a.Duration = 50;
  a.Iterations = -1;
  a.StepDuration();
  a.Advance(10);
  a.StepDuration();
  EXPECT_TRUE(a.Advance(60));  // past the end: a new iteration begins
  EXPECT_EQ(a.Iterations, -1);
  EXPECT_EQ(a.Elapsed, -1);
  EXPECT_TRUE(a.Advance(10));  // Elapsed < 0 always changes
  EXPECT_EQ(a.Elapsed, 9);
}

// The animation thread moves an infinite animation's clock while the style computation
// takes its steps: every step taken is a keyframe's (the thread-sanitizer build also
// sees whether the two share the clock unguarded).
TEST(CSSAnimation, StepsTakenWhileAnotherThreadMovesTheClockAreKeyframes) {
  TCSSAnimation a;
  a.Keys = {0, 25, 50, 100};
  a.Duration = 40;
  a.Iterations = -1;
  std::atomic<bool> done = false;
  std::thread clock([&] {
    for (int i = 0; i < 20000; ++i) a.Advance(3);
    done = true;
  });
  int32_t steps = 0, outside = 0;
  while (!done) {
    const int32_t step = a.StepDuration();
    outside += step < 0 || step >= int32_t(a.Keys.size()) ? 1 : 0;
    ++steps;
    if (a.Progress() > 100) ++outside;
  }
  clock.join();
  EXPECT_EQ(outside, 0) << "of " << steps;
  EXPECT_EQ(a.Iterations, -1);
}

TEST(CSSAnimation, NothingToStepWithoutTwoKeysOrDuration) {
  TCSSAnimation a;
  a.Keys = {0};
  a.Duration = 100;
  EXPECT_FALSE(a.Advance(10));
  a.Keys = {0, 100};
  a.Duration = 0;
  EXPECT_FALSE(a.Advance(10));
}

TEST(CSSAnimation, RunningTransitionsOverrideAndLastValuesAreKept) {
  TComputedDocument doc(u"<div id=p style='color: #102030'><p id=a>x</p></div>",
                        u"#a { transition: width 1s, color 1s; transition-delay: 0.5s; width: 10px; opacity: 0.5 }");
  TBaseElementStyle* s = doc.ById(u"a")->BaseStyle();
  EXPECT_EQ(s->TransitionDelay(), 500);
  TMeasure m;
  EXPECT_FALSE(s->TransitionMeasure(cspWidth, m));
  int32_t at = -1;
  ASSERT_TRUE(s->Transitions()->Find(u"width", at));
  auto* t = static_cast<TCSSTransition*>(s->Transitions()->GetObject(at));
  t->SetActive(true);
  *t->ValueTarget() = 42;
  ASSERT_TRUE(s->TransitionMeasure(cspWidth, m));
  EXPECT_FLOAT_EQ(m.PxF(), 42);
  uint32_t c = 0;
  EXPECT_FALSE(s->TransitionColor(cspColor, c));

  s->SaveLastProps();
  float v = 0;
  ASSERT_TRUE(s->GetLastNumberProp(cspOpacity, v, false));
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_EQ(s->GetLastColorProp(cspColor, false), 0u);
  doc.ById(u"p")->BaseStyle()->SaveLastProps();
  EXPECT_EQ(CSSHexColor(s->GetLastColorProp(cspColor, true)), "FF102030");
  s->SetLastPropValue(u"width", 7);
  ASSERT_TRUE(s->GetLastNumberProp(cspWidth, v, false));
  EXPECT_FLOAT_EQ(v, 7);
  s->SetLastPropValue(u"height", 7);  // not declared: nothing
  EXPECT_FALSE(s->GetLastNumberProp(cspHeight, v, false));
}

}  // namespace
}  // namespace vyk::tests
