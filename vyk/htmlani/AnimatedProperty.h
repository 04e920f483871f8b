// The animation objects the animation thread advances: one value moved from a start to
// an end over a time, after a delay, by a timing function; and the keyframe steps of an
// element.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// What an element run drives: the keyframe animation of an element's style. The
// keyframe animation implements it; the element run neither owns nor frees it.
class THtKeyframeRun {
 public:
  virtual ~THtKeyframeRun() = default;
  virtual bool RunActive() const = 0;
  virtual int32_t RunIterations() const = 0;
  // Moves the animation on by StepTime ms; true when its value changed.
  virtual bool Advance(int32_t StepTime) = 0;
};

class TAbstractAnimation : public TObject {
 public:
  // The element whose style the animation changes; not owned.
  TObject* Element = nullptr;
  // A change needs a new layout.
  bool NeedRecalc = false;
  // A change needs the element's style computed again.
  bool ChangeStyle = false;
  TCSSTiming Timing = tmLinear;
  // The transition whose value this drives and the animation whose step time it uses;
  // not owned.
  TObject* Transition = nullptr;
  TObject* Animation = nullptr;

  // False once the animation has finished.
  virtual bool Active() const = 0;
  // Moves on by StepTime ms; true when the value changed.
  virtual bool NextStep(int32_t StepTime) = 0;
  virtual String AsString() const { return {}; }
};

class TAnimatedProperty : public TAbstractAnimation {
 public:
  // Milliseconds of the whole run.
  int32_t AllTime = 0;
  int32_t Steps = 0;
  // Milliseconds still to wait, and the delay given at start.
  int32_t Delay = 0;
  int32_t StartDelay = 0;
  // The fraction of AllTime done, 0 to 1.
  float Position = 0;
  // Milliseconds run.
  int32_t TimeSum = 0;

  bool Active() const override;
  // Sets the value for S ms since the run began.
  virtual bool StepValue(int32_t S) = 0;

 protected:
  // The delay and time bookkeeping shared by the runs; false while the delay lasts.
  bool AdvanceTime(int32_t T);
};

class TAnimatedColor : public TAnimatedProperty {
 public:
  uint32_t StartValue = 0;
  uint32_t EndValue = 0;
  // Receives the current colour (ARGB); not owned.
  uint32_t* Value = nullptr;
  uint32_t LastValue = 0;

  void Start(uint32_t AStart, uint32_t AEnd, int32_t Time, int32_t ADelay, uint32_t* AValue);
  void SetValue(uint32_t C);
  bool NextStep(int32_t StepTime) override;
  bool StepValue(int32_t S) override;
};

class TAnimatedFloat : public TAnimatedProperty {
 public:
  float StartValue = 0;
  float EndValue = 0;
  // Receives the current number; may be nil.
  float* Value = nullptr;

  void Start(float AStart, float AEnd, int32_t Time, int32_t ADelay, float* AValue);
  void SetValue(float V);
  bool NextStep(int32_t StepTime) override;
  bool StepValue(int32_t S) override;
  String AsString() const override;
};

class TAnimatedElement : public TAbstractAnimation {
 public:
  // The keyframe animation of the element's style; nil when it has none.
  THtKeyframeRun* Run = nullptr;

  bool Active() const override;
  bool NextStep(int32_t StepTime) override;
};

// The timing function E(timing, t, b, c, d): the value at time t of d for a change c
// from b, in single precision.
float HtEase(TCSSTiming Timing, float T, float B, float C, float D);

}  // namespace vyk
