/*
 * Checks how float, colour and keyframe animations turn elapsed milliseconds into values. The
 * float and colour tests call Start with a start value, an end value, a duration, a delay and a
 * receiver, then pass time in through NextStep and read the receiver back. Time comes from the
 * numbers passed in, so the results can be worked out by hand. The element test hands its ticks on
 * to a fake keyframe run instead.
 */
#include "vyk/htmlani/AnimatedProperty.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"

namespace vyk::tests {
namespace {

// Ticks a run n times by Step ms.
template <typename Run>
void Tick(Run& R, int N, int32_t Step = 10) {
  for (int i = 0; i < N; ++i) R.NextStep(Step);
}

TEST(AnimatedFloat, TimingFunctionsAtHalfTime) {
  const std::pair<TCSSTiming, float> cases[] = {
      {tmLinear, 50}, {tmEaseIn, 25}, {tmEaseOut, 75}, {tmEase, 50}, {tmEaseInOut, 50},
  };
  // Fifty ticks of 10 ms are half of the 1000 ms run. At t = 0.5 ease-in gives t * t = 0.25 and
  // ease-out 1 - 0.25 = 0.75, while the symmetric curves meet the linear one at 50.
  for (const auto& [timing, expected] : cases) {
    TAnimatedFloat run;
    run.Timing = timing;
    float value = -1;
    run.Start(0, 100, 1000, 0, &value);
    EXPECT_EQ(value, 0) << int(timing);
    Tick(run, 50);
    EXPECT_NEAR(value, expected, 1e-3) << int(timing);
    EXPECT_TRUE(run.Active());
  }
  // A quarter of the way in the quadratic and cubic curves part.
  EXPECT_NEAR(HtEase(tmEase, 25, 0, 100, 100), 12.5, 1e-4);
  // The cubic curve gives 4 * 0.25^3 = 0.0625 here, where the quadratic one above gives 2 * 0.25^2
  // = 0.125.
  EXPECT_NEAR(HtEase(tmEaseInOut, 25, 0, 100, 100), 6.25, 1e-4);
  EXPECT_NEAR(HtEase(tmEaseOut, 25, 0, 100, 100), 43.75, 1e-4);
  EXPECT_NEAR(HtEase(tmEaseInOut, 75, 0, 100, 100), 93.75, 1e-4);
}

TEST(AnimatedFloat, EndsAndStops) {
  TAnimatedFloat run;
  float value = 0;
  run.Start(10, 20, 100, 0, &value);
  // Ten ticks use up the 100 ms exactly, so reaching the duration ends the run; it need not be
  // passed.
  Tick(run, 10);
  EXPECT_EQ(value, 20);
  EXPECT_FALSE(run.Active());
  EXPECT_FALSE(run.NextStep(10));
  EXPECT_EQ(value, 20);
}

TEST(AnimatedFloat, TinyChangeIsFinishedAtStart) {
  TAnimatedFloat run;
  float value = 0;
  // A change of about a millionth counts as none: Start writes the end value itself and does not
  // wait for the 50 ms delay.
  run.Start(1, 1.000001f, 1000, 50, &value);
  EXPECT_EQ(value, 1.000001f);
  EXPECT_FALSE(run.Active());
  EXPECT_FALSE(run.NextStep(10));
}

TEST(AnimatedFloat, LastHalfPercentSnapsToTheEnd) {
  TAnimatedFloat run;
  float value = 0;
  run.Start(0, 100, 1000, 0, &value);
  // 99.6 is 0.4 short of the end, within half a percent of the range of 100; 99.4 below is 0.6
  // short and stays as it is.
  run.SetValue(99.6f);
  EXPECT_EQ(value, 100);
  run.SetValue(99.4f);
  EXPECT_EQ(value, 99.4f);
  // A run without a receiver writes nothing.
  TAnimatedFloat blind;
  blind.Start(0, 100, 1000, 0, nullptr);
  EXPECT_TRUE(blind.NextStep(10));
}

TEST(AnimatedFloat, DelayOf25StartsInTheThirdTick) {
  TAnimatedFloat run;
  float value = -1;
  run.Start(0, 100, 100, 25, &value);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(run.NextStep(10));
  EXPECT_FALSE(run.NextStep(10));
  EXPECT_EQ(value, 0);
  // The third tick brings the total to 30 ms, and the 5 ms beyond the delay count towards the run:
  // 5 of 100 ms gives 5.
  EXPECT_TRUE(run.NextStep(10));
  EXPECT_EQ(run.TimeSum, 5);
  EXPECT_NEAR(value, 5, 1e-4);
  // A delay used up exactly leaves the run at its start.
  TAnimatedFloat exact;
  exact.Start(0, 100, 100, 20, &value);
  exact.NextStep(10);
  EXPECT_TRUE(exact.NextStep(10));
  EXPECT_EQ(exact.TimeSum, 0);
  EXPECT_EQ(value, 0);
}

TEST(AnimatedFloat, AsStringFormatsTwoDecimals) {
  TAnimatedFloat run;
  run.Start(0, 1, 300, 0, nullptr);
  EXPECT_EQ(platform::StringToUtf8(run.AsString()), "from 0.00 to 1.00, time 300");
  EXPECT_TRUE(TAnimatedColor().AsString().empty());
}

TEST(AnimatedColor, InterpolatesPremultipliedChannels) {
  struct Case {
    uint32_t From, To;
    int32_t Time, Ms;
    uint32_t Expected;
  };
  // Half of 255 is 127.5, which comes out as 0x80 in the grey channels and as 0x7F in the fading
  // alpha.
  const Case cases[] = {
      // Opaque black to opaque white, half way.
      {0xFF000000, 0xFFFFFFFF, 100, 50, 0xFF808080},
      // Opaque red to transparent: the colour keeps red while it fades.
      {0xFFFF0000, 0x00000000, 100, 50, 0x7FFF0000},
      // Alpha down to 1 or 0 writes no colour channels.
      {0x02FFFFFF, 0x00FFFFFF, 100, 50, 0x01000000},
      {0xFF102030, 0xFF102030, 100, 50, 0xFF102030},
      // At or past the end: the end colour.
      {0xFF000000, 0xFFFFFFFF, 100, 100, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    TAnimatedColor run;
    uint32_t value = 0;
    // The 5 ms delay keeps Start from running a first tick, so the receiver still holds the start
    // colour when StepValue is given its time directly.
    run.Start(c.From, c.To, c.Time, 5, &value);
    EXPECT_EQ(value, c.From);
    EXPECT_TRUE(run.StepValue(c.Ms));
    EXPECT_EQ(value, c.Expected) << std::hex << c.From << " " << c.To;
    EXPECT_EQ(run.LastValue, c.Expected);
  }
}

TEST(AnimatedColor, FirstTickTakenAtStartAndDelays) {
  TAnimatedColor run;
  uint32_t value = 0;
  run.Start(0xFF000000, 0xFFC8C8C8, 100, 0, &value);
  // The first 10 ms are run at once.
  EXPECT_EQ(value, 0xFF141414u);
  // Start has already run 10 of the 100 ms, so the tenth tick is one more than needed and must
  // leave the end colour alone.
  Tick(run, 10);
  EXPECT_EQ(value, 0xFFC8C8C8u);
  EXPECT_FALSE(run.Active());

  TAnimatedColor delayed;
  delayed.Start(0xFF000000, 0xFFC8C8C8, 100, 25, &value);
  EXPECT_EQ(value, 0xFF000000u);
  EXPECT_FALSE(delayed.NextStep(10));
  EXPECT_FALSE(delayed.NextStep(10));
  EXPECT_TRUE(delayed.NextStep(10));
  // 5 ms past the delay is 5% of 0xC8 (200), which is 10 or 0x0A.
  EXPECT_EQ(value, 0xFF0A0A0Au);
}

TEST(AnimatedColor, RunShorterThanATickEndsAtOnceDespiteDelay) {
  TAnimatedColor run;
  uint32_t value = 0;
  run.Start(0xFF000000, 0xFFFFFFFF, 5, 100, &value);
  EXPECT_TRUE(run.NextStep(10));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_FALSE(run.Active());
}

// Stands in for a keyframe run: the test sets what it reports, and Advanced adds up the
// milliseconds that reach it.
class FakeKeyframes : public THtKeyframeRun {
 public:
  bool IsActive = true;
  int32_t Iter = 1;
  int32_t Advanced = 0;
  bool RunActive() const override { return IsActive; }
  int32_t RunIterations() const override { return Iter; }
  bool Advance(int32_t StepTime) override {
    Advanced += StepTime;
    return true;
  }
};

TEST(AnimatedElement, DrivesTheKeyframeRun) {
  TAnimatedElement run;
  // Without a keyframe run attached the element is inactive and a tick does nothing.
  EXPECT_FALSE(run.Active());
  EXPECT_FALSE(run.NextStep(10));
  FakeKeyframes frames;
  run.Run = &frames;
  EXPECT_TRUE(run.Active());
  EXPECT_TRUE(run.NextStep(16));
  EXPECT_EQ(frames.Advanced, 16);
  // No iterations left makes the element inactive even though the keyframe run still reports
  // itself active.
  frames.Iter = 0;
  EXPECT_FALSE(run.Active());
  frames.Iter = -1;
  frames.IsActive = false;
  EXPECT_FALSE(run.Active());
}

}  // namespace
}  // namespace vyk::tests
