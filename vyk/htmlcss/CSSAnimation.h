// An element's running animation (the keyframe step it applies and the time into it)
// and its transitions (one per property name, with the value a running transition has
// reached). The computed style reads the animation and transition values into them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TCSSPropRec;

constexpr int32_t CSSMaxAnimationMs = 100000;

class TCSSAnimation : public TObject {
 public:
  int32_t CurrentStep = 0;
  int32_t NextIndex = 0;
  bool StepTaken = false;
  String Name;
  int32_t Duration = 0;
  int32_t Delay = 0;
  TCSSTiming Timing = tmEase;
  // Milliseconds into the iteration; -1 right after an iteration ended.
  int32_t Elapsed = 0;
  // -1 infinite, else the iterations left.
  int32_t Iterations = 1;
  bool Active = false;
  // Keyframe positions in percent, ascending.
  std::vector<int32_t> Keys;
  int32_t StepTime = 0;

  // The keyframe index whose declarations apply; sets StepTime.
  int32_t StepDuration();
  // Percent of the iteration, -1 after an iteration ended.
  float Progress() const;
  // Moves the clock by T ms; true when the applied keyframe must change.
  bool Advance(int32_t T);

 private:
  float ProgressLocked() const;
  // The animation thread moves the clock while the computed style takes its step.
  mutable std::mutex FClock;
};

class TCSSTransition : public TObject {
 public:
  int32_t Duration = 0;
  // -1 when the value gave none.
  int32_t Delay = -1;
  TCSSTiming Timing = tmEase;
  // The property the name stands for; nil for a name the registry does not know.
  const TCSSPropRec* Prop = nullptr;
  // The running animation object; not owned.
  TObject* Running = nullptr;

  // While it runs, the animation thread writes the value and ends the run beside the
  // document's thread reading them: plain stores and loads, made atomic.
  float RunningValue() const { return std::atomic_ref(const_cast<float&>(FValue)).load(std::memory_order_relaxed); }
  uint32_t RunningColor() const {
    return std::atomic_ref(const_cast<uint32_t&>(FColor)).load(std::memory_order_relaxed);
  }
  bool IsActive() const { return std::atomic_ref(const_cast<bool&>(FActive)).load(std::memory_order_relaxed); }
  void SetActive(bool A) { std::atomic_ref(FActive).store(A, std::memory_order_relaxed); }
  // Where a running animation writes the value (it stores atomically too).
  float* ValueTarget() { return &FValue; }
  uint32_t* ColorTarget() { return &FColor; }

 private:
  uint32_t FColor = 0;
  float FValue = 0;
  bool FActive = false;
};

// A time token in whole milliseconds (seconds × 1000), rounded.
int32_t CSSTimeMs(float Number, bool Seconds);

}  // namespace vyk
