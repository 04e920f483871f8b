/*
 * Moves an element's keyframe clock, and parses animation and transition values into the objects
 * its computed style holds. Advance works out which keyframe is due; StepDuration hands the
 * current one to the style and marks it taken, and until then Advance does not move to another.
 * Both lock FClock, as they may run on different threads. The other methods read what a running
 * transition has reached, or look up and store computed values in FLastProps.
 */
#include "vyk/htmlcss/CSSAnimation.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

int32_t CSSTimeMs(float Number, bool Seconds) {
  // Computed in double and clamped before the cast, so a huge time saturates: 1.5 s gives 1500,
  // infinity or NaN gives 0.
  const double ms = Seconds ? double(Number) * 1000.0 : double(Number);
  if (!std::isfinite(ms)) return 0;
  return int32_t(std::lround(std::clamp(ms, -2147483648.0, 2147483647.0)));
}

int32_t TCSSAnimation::StepDuration() {
  std::lock_guard<std::mutex> guard(FClock);
  const size_t n = Keys.size();
  // The clock has not moved yet, so the first keyframe applies and StepTime is the way to the
  // second: 800 for Keys 0, 40, 100 and Duration 2000.
  if (Elapsed == 0) {
    StepTime = n >= 2 ? int32_t(int64_t(Keys[1] - Keys[0]) * Duration / 100) : Duration;
    return 0;
  }
  // Lets the next Advance change CurrentStep. StepTime is the stretch leading up to the step: with
  // the same keys step 2 gives 1200, and step 0, with nothing before it, 0.
  StepTaken = true;
  StepTime = CurrentStep >= 1 && size_t(CurrentStep) < n
                 ? int32_t(int64_t(Keys[size_t(CurrentStep)] - Keys[size_t(CurrentStep - 1)]) * Duration / 100)
                 : 0;
  return CurrentStep;
}

float TCSSAnimation::Progress() const {
  std::lock_guard<std::mutex> guard(FClock);
  return ProgressLocked();
}

// Expects FClock to be held: Advance calls it under its own lock, and one thread cannot lock a
// std::mutex twice.
float TCSSAnimation::ProgressLocked() const {
  if (Elapsed < 0 || Duration == 0) return -1;
  return float(Elapsed) * 100.0f / float(Duration);
}

bool TCSSAnimation::Advance(int32_t T) {
  std::lock_guard<std::mutex> guard(FClock);
  const int32_t n = int32_t(Keys.size());
  if (Duration == 0 || n < 2) return false;
  if (Delay > 0) {
    Delay -= T;
    if (Delay > 0) return false;
  }
  // The target is the first keyframe at or beyond the progress before T is added: 900 of 2000 ms
  // is 45%, so keys 0, 40, 100 give index 2. Beyond the last key NextIndex equals n, which
  // validNext rejects.
  if (Elapsed > 0) {
    const float p = ProgressLocked();
    NextIndex = 1;
    while (NextIndex < n && p > float(Keys[size_t(NextIndex)])) ++NextIndex;
  }
  const bool validNext = NextIndex >= 0 && NextIndex < n;
  bool changed = (validNext && NextIndex != CurrentStep) || Elapsed < 0;
  // A step the style has not fetched yet is not replaced; changed is still reported, so it can be
  // fetched and a later call moves on.
  if (validNext && NextIndex != CurrentStep && StepTaken) {
    CurrentStep = NextIndex;
    StepTaken = false;
  }
  // Summed in 64 bits and capped so that a large T cannot wrap. The floor of 1 keeps an iteration
  // restarting from -1 off 0, which StepDuration reads as not started.
  Elapsed = std::max(1, int32_t(std::min<int64_t>(int64_t(Elapsed) + T, INT32_MAX)));
  if (Elapsed > Duration) {
    // An endless animation's -1 is left alone. At 0 no iteration is left, and the return to the
    // first keyframe is not reported here.
    if (Iterations > 0) --Iterations;
    Elapsed = -1;
    if (Iterations != 0) changed = true;
    NextIndex = 0;
    if (StepTaken && CurrentStep != 0) {
      CurrentStep = 0;
      StepTaken = false;
    }
  }
  if (CurrentStep != NextIndex && Iterations != 0) changed = true;
  return changed;
}

}  // namespace vyk

// ---- the computed style's animation and transition values

namespace vyk {

namespace {

// Timing is written on a match alone, so the caller's default survives other tokens.
bool TimingKeyword(const TCSSToken& T, TCSSTiming& Timing) {
  int32_t e = -1;
  if (T.CType != ctIdent || !HtStrToEnum(u"tm", T.Name, TCSSTimingNames, e)) return false;
  Timing = TCSSTiming(e);
  return true;
}

int32_t TokenMs(const TCSSToken& T) { return CSSTimeMs(T.AsFloat, T.MUnit == muS); }

// Durations are capped here, 200s becoming 100000 ms and a negative one 0; delays use TokenMs and
// may be negative.
int32_t CappedMs(const TCSSToken& T) { return std::clamp(TokenMs(T), 0, CSSMaxAnimationMs); }

const TBaseElementStyle* ParentOf(const TBaseElementStyle* S) {
  TStyledHTMLNode* e = S->FElement;
  TStyledHTMLNode* p = e ? e->StyledParent() : nullptr;
  return p ? p->BaseStyle() : nullptr;
}

const TCSSPropValueRec* LastEntry(const TBaseElementStyle* S, TCSSProperty PropID) {
  for (const TCSSPropValueRec& r : S->FLastProps)
    if (r.Prop && r.Prop->ID == PropID) return &r;
  return nullptr;
}

const TCSSTransition* RunningTransition(const TFastStringList* List, TCSSProperty PropID) {
  if (!List) return nullptr;
  for (int32_t i = 0; i < List->Count(); ++i) {
    const auto* t = static_cast<const TCSSTransition*>(List->GetObject(i));
    // The first entry for the property decides: if it is idle, the search ends without a value.
    if (t && t->Prop && t->Prop->ID == PropID) return t->IsActive() ? t : nullptr;
  }
  return nullptr;
}

}  // namespace

TCSSAnimation* TBaseElementStyle::EnsureAnimation() {
  if (!Animation()) {
    EditAnimation() = std::make_unique<TCSSAnimation>();
    Animation()->Iterations = 1;
  }
  Animation()->Active = true;
  return Animation();
}

void TBaseElementStyle::ParseAnimation(TCSSTokenSequence& TS) {
  String name;
  TCSSTiming timing = tmEase;
  // The last identifier before the first time that is no timing keyword becomes the name. Without
  // a time nothing is set.
  for (; TS.T && TS.T->CType != ctDimension; TS.Next()) {
    TCSSTiming unused;
    if (TS.T->CType == ctIdent && !TimingKeyword(*TS.T, unused)) name = TS.T->Name;
  }
  if (!TS.T) return;
  const int32_t duration = CappedMs(*TS.T);
  int32_t delay = 0;
  bool infinite = false;
  if (TS.Next() && TimingKeyword(*TS.T, timing)) TS.Next();
  if (TS.T) {
    if (TS.T->Name == u"infinite") infinite = true;
    else if (TS.T->CType == ctDimension) delay = TokenMs(*TS.T);
  }
  // An animation already present keeps its values and clock and is just switched on, so parsing
  // again does not restart it.
  if (!Animation()) {
    EditAnimation() = std::make_unique<TCSSAnimation>();
    Animation()->Name = name;
    Animation()->Duration = duration;
    Animation()->Delay = delay;
    Animation()->Timing = timing;
    Animation()->Iterations = infinite ? -1 : 1;
  }
  Animation()->Active = true;
}

void TBaseElementStyle::ParseTransition(TCSSTokenSequence& TS) {
  // One round per comma-separated item: "opacity 1s, color 200ms ease 50ms" stores opacity with
  // 1000 and delay -1, then color with 200 and 50. An item without a time ends the parse, keeping
  // the entries made before it.
  while (TS.T) {
    String name = u"all";
    for (; TS.T && TS.T->CType != ctDimension; TS.Next()) {
      TCSSTiming unused;
      if (TS.T->CType == ctIdent && !TimingKeyword(*TS.T, unused)) name = TS.T->Name;
    }
    if (!TS.T) return;
    const int32_t duration = CappedMs(*TS.T);
    TCSSTiming timing = tmEase;
    if (TS.Next() && TimingKeyword(*TS.T, timing)) TS.Next();
    int32_t delay = -1;
    if (TS.T && TS.T->CType == ctDimension) {
      delay = TokenMs(*TS.T);
      TS.Next();
    }
    if (!Transitions()) {
      EditTransitions() = std::make_unique<TFastStringList>();
      Transitions()->OwnsObjects = true;
      Transitions()->SetSorted(true);
    }
    int32_t at = -1;
    if (!Transitions()->Find(name, at)) {
      auto make = [&](const TCSSPropRec* Prop) {
        auto* t = new TCSSTransition;
        t->Duration = duration;
        t->Timing = timing;
        t->Delay = delay;
        t->Prop = Prop;
        return t;
      };
      auto put = [&](std::u16string_view Name, const TCSSPropRec* Prop) {
        int32_t i = -1;
        if (!Transitions()->Find(Name, i)) {
          Transitions()->AddObject(Name, make(Prop));
          return;
        }
        // Kept, not replaced: a running animation writes into the entry.
        auto* t = static_cast<TCSSTransition*>(Transitions()->GetObject(i));
        t->Duration = duration;
        t->Timing = timing;
        t->Delay = delay;
        t->Prop = Prop;
      };
      // The shorthand is stored as its two parts and not under its own name, so the Find above
      // does not notice a repeat; put therefore updates entries that exist.
      if (name == u"background") {
        put(u"background-color", FindPropRec(u"background-color"));
        put(u"background-image", nullptr);
      } else {
        Transitions()->AddObject(name, make(FindPropRec(name)));
      }
    }
    if (TS.T && TS.T->CType == ctComma) TS.Next();
    else return;
  }
}

int32_t TBaseElementStyle::TransitionDelay() const {
  if (!PropertySet.Contains(cspTransitionDelay)) return 0;
  const PCSSValue v = LocalProp(cspTransitionDelay);
  if (!v || v->Tokens.empty()) return 0;
  return TokenMs(v->Tokens[0]);
}

bool TBaseElementStyle::RunningTransitionColor(TCSSProperty PropID, uint32_t& Color) const {
  const TCSSTransition* t = RunningTransition(Transitions(), PropID);
  if (!t) return false;
  Color = t->RunningColor();
  return true;
}

bool TBaseElementStyle::RunningTransitionValue(TCSSProperty PropID, float& Value) const {
  const TCSSTransition* t = RunningTransition(Transitions(), PropID);
  if (!t) return false;
  Value = t->RunningValue();
  return true;
}

bool TBaseElementStyle::RunningTransitionMeasure(TCSSProperty PropID, TMeasure& M) const {
  const TCSSTransition* t = RunningTransition(Transitions(), PropID);
  if (!t) return false;
  const float v = t->RunningValue();
  // The running value includes the zoom, which is divided out: 30 at Zoom 1.5 gives 20.
  M.SetPx(Zoom != 0 ? v / Zoom : v);
  return true;
}

uint32_t TBaseElementStyle::GetLastColorProp(TCSSProperty PropID, bool AInherit) const {
  // Walks up to the nearest ancestor with an entry when inheriting, else looks at this style
  // alone.
  for (const TBaseElementStyle* s = this; s; s = AInherit ? ParentOf(s) : nullptr)
    if (const TCSSPropValueRec* r = LastEntry(s, PropID)) return r->NumBits;
  if (!AInherit) return 0;
  return PropID == cspColor && FElement ? FElement->DefaultTextColor() : 0;
}

bool TBaseElementStyle::GetLastNumberProp(TCSSProperty PropID, float& Value, bool AInherit) const {
  for (const TBaseElementStyle* s = this; s; s = AInherit ? ParentOf(s) : nullptr)
    if (const TCSSPropValueRec* r = LastEntry(s, PropID)) {
      Value = r->Num;
      return true;
    }
  return false;
}

void TBaseElementStyle::SetLastPropValue(std::u16string_view Name, double Value) {
  const TCSSPropRec* prop = FindPropRec(Name);
  if (!prop) return;
  auto store = [&](TCSSPropValueRec& r) {
    if (prop->PropType == cptLength) {
      r.Num = float(Value);
      r.Raw = float(Value);
    } else if (prop->PropType == cptNumber) {
      r.Num = float(Value);
    } else {
      // Goes through int64_t because converting a negative double straight to uint32_t is
      // undefined; -1 becomes 4294967295.
      r.NumBits = std::isfinite(Value) ? uint32_t(int64_t(std::llround(std::clamp(Value, -2147483648.0, 4294967295.0))))
                                       : 0;
    }
  };
  for (TCSSPropValueRec& r : FLastProps)
    if (r.Prop == prop) {
      store(r);
      return;
    }
  // With no entry yet, one is made if the style declares the property; otherwise the value is
  // dropped.
  for (PCSSValue v : FProps)
    if (v && v->Prop == prop) {
      TCSSPropValueRec r;
      r.Value = v;
      r.Prop = prop;
      store(r);
      FLastProps.push_back(r);
      return;
    }
}

}  // namespace vyk
