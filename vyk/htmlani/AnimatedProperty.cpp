/*
 * Start stores the endpoints and writes the first value through the caller's pointer; after that,
 * NextStep takes the elapsed milliseconds. It runs down the delay in AdvanceTime, then passes the
 * summed run time to StepValue. StepValue works each value out afresh from the endpoints, so
 * rounding does not build up from tick to tick. A Position of 1 ends a run, and later ticks then
 * report no change. Element runs keep no time of their own and forward to their keyframe run.
 */
#include "vyk/htmlani/AnimatedProperty.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace vyk {

namespace {

// Product and quotient in 64 bits, rounded to nearest (halves away from zero).
int32_t MulDiv(int64_t A, int64_t B, int64_t C) {
  if (C == 0) return -1;
  int64_t p = A * B;
  const bool negative = (p < 0) != (C < 0);
  p = p < 0 ? -p : p;
  const int64_t c = C < 0 ? -C : C;
  // Works on magnitudes: for -255, 50 and 100 it takes (12750 + 50) / 100 = 128 and returns -128.
  const int64_t q = (p + c / 2) / c;
  return static_cast<int32_t>(negative ? -q : q);
}

bool SameSingle(float A, float B) {
  return std::fabs(A - B) <= 1e-6f * std::max(1.0f, std::max(std::fabs(A), std::fabs(B)));
}

// The receiving value is read by the document's thread while the animation thread
// writes it: a plain store, made atomic.
template <typename T>
void Store(T* Target, T V) {
  if (Target) std::atomic_ref<T>(*Target).store(V, std::memory_order_relaxed);
}

}  // namespace

// D must not be zero. The two-part curves meet at B + C / 2 when T is half of D, so the value does
// not jump there.
float HtEase(TCSSTiming Timing, float T, float B, float C, float D) {
  switch (Timing) {
    case tmEase: {
      const float g = T / (D / 2);
      if (g < 1) return C / 2 * g * g + B;
      const float h = g - 1;
      return -C / 2 * (h * (h - 2) - 1) + B;
    }
    case tmEaseIn: {
      const float u = T / D;
      return C * u * u + B;
    }
    case tmEaseOut: {
      const float u = T / D;
      return -C * u * (u - 2) + B;
    }
    case tmEaseInOut: {
      const float g = T / (D / 2);
      if (g < 1) return C / 2 * g * g * g + B;
      const float h = g - 2;
      return C / 2 * (h * h * h + 2) + B;
    }
    default: return C * T / D + B;
  }
}

bool TAnimatedProperty::Active() const { return !SameSingle(Position, 1); }

bool TAnimatedProperty::AdvanceTime(int32_t T) {
  if (Delay <= 0) {
    TimeSum += T;
    return true;
  }
  // Time past the end of the delay counts as run time: with 30 ms left and ticks of 20, the second
  // tick brings Delay to -10 and TimeSum to 10.
  Delay -= T;
  if (Delay > 0) return false;
  if (Delay < 0) TimeSum = -Delay;
  Delay = 0;
  return true;
}

// ---- colour

void TAnimatedColor::Start(uint32_t AStart, uint32_t AEnd, int32_t Time, int32_t ADelay, uint32_t* AValue) {
  StartValue = AStart;
  EndValue = AEnd;
  LastValue = AStart;
  AllTime = Time;
  Delay = ADelay;
  StartDelay = ADelay;
  Value = AValue;
  SetValue(AStart);
  Position = 0;
  TimeSum = 0;
  // The first tick is taken at once.
  if (ADelay == 0) StepValue(10);
}

void TAnimatedColor::SetValue(uint32_t C) {
  Store(Value, C);
  LastValue = C;
}

bool TAnimatedColor::NextStep(int32_t StepTime) {
  if (!Active()) return false;
  // A run shorter than one tick ends at the first, delay or not.
  if (StepTime <= 0 || AllTime / StepTime == 0) {
    SetValue(EndValue);
    Position = 1;
    return true;
  }
  if (!AdvanceTime(StepTime)) return false;
  return StepValue(TimeSum);
}

bool TAnimatedColor::StepValue(int32_t S) {
  // Tested left to right, so the division is reached only with a positive AllTime.
  if (S >= AllTime || AllTime <= 0 ||
      (Position = std::min(1.0f, static_cast<float>(S) / static_cast<float>(AllTime))) >= 1) {
    SetValue(EndValue);
    Position = 1;
    return true;
  }
  const int32_t a0 = static_cast<int32_t>(StartValue >> 24), a1 = static_cast<int32_t>(EndValue >> 24);
  const int32_t alpha = (a0 - MulDiv(a0 - a1, S, AllTime)) & 0xFF;
  // The channels are divided by alpha below; at 0 or 1 no usable colour is left, so they are
  // written as zero.
  if (alpha <= 1) {
    SetValue(static_cast<uint32_t>(alpha) << 24);
    return true;
  }
  uint32_t out = static_cast<uint32_t>(alpha) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Channels are mixed premultiplied by alpha and divided back afterwards. Opaque red fading to
    // 0 is halfway at alpha 127 with red 127, and 127 * 255 / 127 keeps red at 255 instead of
    // darkening it.
    const int32_t p0 = MulDiv(static_cast<int32_t>((StartValue >> shift) & 0xFF), a0, 255);
    const int32_t p1 = MulDiv(static_cast<int32_t>((EndValue >> shift) & 0xFF), a1, 255);
    const int32_t channel = MulDiv(p0 - MulDiv(p0 - p1, S, AllTime), 255, alpha);
    out |= static_cast<uint32_t>(std::clamp(channel, 0, 255)) << shift;
  }
  SetValue(out);
  return true;
}

// ---- number

void TAnimatedFloat::Start(float AStart, float AEnd, int32_t Time, int32_t ADelay, float* AValue) {
  StartValue = AStart;
  EndValue = AEnd;
  Delay = ADelay;
  StartDelay = ADelay;
  Value = AValue;
  // A change this small finishes at once, without waiting for the delay.
  if (std::fabs(AEnd - AStart) < 0.00001f) {
    Store(Value, AEnd);
    Position = 1;
    return;
  }
  AllTime = Time;
  SetValue(AStart);
  Position = 0;
  TimeSum = 0;
  if (ADelay == 0) StepValue(0);
}

// Needs both endpoints set first. From 0 to 200 the margin is 1, so 199.5 is stored as 200;
// Position is untouched and the run goes on.
void TAnimatedFloat::SetValue(float V) {
  if (!Value) return;
  // The last half percent snaps to the end.
  Store(Value, std::fabs(V - EndValue) < std::fabs(StartValue - EndValue) / 200 ? EndValue : V);
}

bool TAnimatedFloat::NextStep(int32_t StepTime) {
  if (!Active()) return false;
  if (!AdvanceTime(StepTime)) return false;
  return StepValue(TimeSum);
}

bool TAnimatedFloat::StepValue(int32_t S) {
  if (S >= AllTime) {
    SetValue(EndValue);
    Position = 1;
    return true;
  }
  Position = std::min(1.0f, static_cast<float>(S) / static_cast<float>(AllTime));
  // Position is eased on a scale of 100: linear from 10 to 30 at 0.25 gives 20 * 25 / 100 + 10 =
  // 15.
  SetValue(HtEase(Timing, 100 * Position, StartValue, EndValue - StartValue, 100));
  return true;
}

String TAnimatedFloat::AsString() const {
  char text[96];
  std::snprintf(text, sizeof text, "from %.2f to %.2f, time %d", static_cast<double>(StartValue),
                static_cast<double>(EndValue), AllTime);
  return platform::Utf8ToString(text);
}

// ---- element

bool TAnimatedElement::Active() const { return Run && Run->RunActive() && Run->RunIterations() != 0; }

bool TAnimatedElement::NextStep(int32_t StepTime) { return Run ? Run->Advance(StepTime) : false; }

}  // namespace vyk
