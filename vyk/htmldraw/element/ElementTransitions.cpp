// Transitions started when an element's style is computed again: every property with a
// transition whose value changed since the last cascade gets an animation from its old
// (or current animated) value to its new one, handed to the document's animation list.
// Also the bridge that lets the animation thread step a style's keyframe animation.
#include <cmath>
#include <vector>

#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

namespace {

// The start of a colour transition from or to no colour.
constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

// Steps a style's keyframe animation from the animation thread; ends with its iterations.
class TKeyframeRun : public THtKeyframeRun {
 public:
  // A is borrowed and never freed here, so it must outlive the run.
  explicit TKeyframeRun(TCSSAnimation* A) : FA(A) {}
  // The run never calls itself finished through this answer; its end shows through Advance and the
  // iteration count.
  bool RunActive() const override { return true; }
  int32_t RunIterations() const override { return FA->Iterations; }
  bool Advance(int32_t StepTime) override { return FA->Advance(StepTime); }

 private:
  TCSSAnimation* FA;
};

class TKeyframeElementRun : public TAnimatedElement {
 public:
  // Run points at this object's own member, so a copied or moved object would keep pointing into
  // the old one. It is set in the body because FRun exists only by then.
  explicit TKeyframeElementRun(TCSSAnimation* A) : FRun(A) { Run = &FRun; }

 private:
  TKeyframeRun FRun;
};

// The element's keyframe animation when it runs and has its keyframes.
TCSSAnimation* RunningKeyframes(TBaseElementStyle* S) {
  TCSSAnimation* a = S->Animation();
  return a && a->Active && !a->Keys.empty() ? a : nullptr;
}

// The entry for every property: named "all", bound to no record or to the registry's
// own "all" (which names no animatable value).
bool IsAllEntry(const String& Name, const TCSSTransition* T) {
  return Name == u"all" && (!T->Prop || (T->Prop->Name == u"all" && T->Prop->Members.empty()));
}

// The cast is unchecked: the list may hold nothing but TCSSTransition objects.
TCSSTransition* TransitionAt(const TFastStringList* L, int32_t I) { return static_cast<TCSSTransition*>(L->GetObject(I)); }

// Carries one ApplyTransitions call: Style, E and D are borrowed and must stay alive for its
// length. Property picks the comparison by kind of property; the start methods then create the
// animation and hand it to the document.
struct TTransitionStart {
  TElementStyle* Style;
  TElement* E;
  THtDocument* D;

  // The entry of Name, made from T for Prop when missing.
  TCSSTransition* EntryFor(std::u16string_view Name, TCSSTransition* T, const TCSSPropRec* Prop) {
    // Under an "all" entry each changed property needs its own entry, since an entry tracks a
    // single running animation. With all 1s and both colour and width changed, two entries are
    // added, each with the duration, delay and timing of "all". They stay in the list, so the next
    // cascade finds them with their running state.
    if (T->Prop && T->Prop->Name == Name) return T;
    TFastStringList* l = Style->Transitions();
    int32_t at = -1;
    if (l->Find(Name, at)) return TransitionAt(l, at);
    auto* t = new TCSSTransition;
    t->Duration = T->Duration;
    t->Delay = T->Delay;
    t->Timing = T->Timing;
    t->Prop = Prop;
    l->AddObject(Name, t);
    return t;
  }

  // The delay: transition-delay when declared, else the one the transition gave.
  int32_t DelayOf(const TCSSTransition* T) const {
    // A declared transition-delay is passed on as it is, while a negative delay stored in the
    // entry counts as 0.
    if (Style->PropertySet.Contains(cspTransitionDelay)) return Style->TransitionDelay();
    return std::max(0, T->Delay);
  }

  void StartNumberTransition(std::u16string_view Name, float Start, float End, TCSSTransition* T,
                             const TCSSPropRec* Prop) {
    TCSSTransition* tr = EntryFor(Name, T, Prop);
    if (tr->IsActive() && tr->Running) {
      // The current value is read before the old animation is removed, as it belongs to the
      // running state. A width on its way from 100 to 200 that is sent back at 150 starts from
      // 150, without a jump.
      Start = tr->RunningValue();
      D->RemoveAnimation(static_cast<TAbstractAnimation*>(tr->Running));
    }
    auto a = std::make_unique<TAnimatedFloat>();
    a->Transition = tr;
    a->Element = E;
    a->Timing = tr->Timing;
    a->NeedRecalc = Prop && Prop->NeedsRecalc;
    int32_t time = tr->Duration;
    if (TCSSAnimation* k = RunningKeyframes(Style)) {
      // A running keyframe animation sets the time, so that both end together.
      time = k->Duration;
      a->Animation = k;
    }
    const int32_t delay = DelayOf(tr);
    tr->Delay = delay;
    a->Start(Start, End, time, delay, tr->ValueTarget());
    // The raw pointer must be taken before the move below, which leaves a empty. From then on the
    // document's list owns the animation and the entry only refers to it.
    tr->Running = a.get();
    tr->SetActive(true);
    D->AddAnimation(std::move(a));
  }

  void Color(const TCSSPropRec* Prop, TCSSTransition* T) {
    uint32_t now = 0;
    if (!Style->GetColorProp(Prop->ID, now, false)) now = 0;
    const uint32_t last = Style->GetLastColorProp(Prop->ID, false);
    if (now == last) return;
    // Zero stands for no colour on either side. From none to 0xFFFF0000 the run starts at
    // 0x00FFFFFF, so the colour fades in from transparent.
    uint32_t start = now == 0 || last == 0 ? kTransparentWhite : last;
    TCSSTransition* tr = EntryFor(Prop->Name, T, Prop);
    if (tr->IsActive() && tr->Running) {
      auto* running = dynamic_cast<TAnimatedColor*>(static_cast<TAbstractAnimation*>(tr->Running));
      // The style can be computed again while the colour is still changing. If the target is the
      // same, the animation goes on instead of starting over.
      if (running && running->EndValue == now) return;
      start = tr->RunningColor();
      D->RemoveAnimation(static_cast<TAbstractAnimation*>(tr->Running));
    }
    auto a = std::make_unique<TAnimatedColor>();
    a->Transition = tr;
    a->Element = E;
    a->Timing = T->Timing;
    int32_t time = tr->Duration;
    if (TCSSAnimation* k = RunningKeyframes(Style)) {
      const int32_t step = k->StepDuration();
      // Keys holds percentages: a duration of 1000 and a key of 25 give 250. A step outside the
      // list counts as 100, the whole duration.
      const int32_t key = step >= 0 && size_t(step) < k->Keys.size() ? k->Keys[size_t(step)] : 100;
      time = int32_t(std::nearbyint(double(k->Duration) * key / 100));
      a->Animation = k;
    }
    const int32_t delay = DelayOf(tr);
    tr->Delay = delay;
    a->Start(start, now, time, delay, tr->ColorTarget());
    tr->Running = a.get();
    tr->SetActive(true);
    D->AddAnimation(std::move(a));
  }

  // A function missing on one side takes Default, the value that changes nothing: 0 for offsets
  // and angles, 1 for scales.
  void CompareAndStart(TMeasure* Old, TMeasure* New, std::u16string_view Name, const TCSSPropRec* Prop,
               TCSSTransition* T, float Default) {
    const float o = Old ? Old->PxF() : Default, n = New ? New->PxF() : Default;
    // The tolerance grows with the values, so float noise starts nothing: around 1000, a
    // difference below about 0.001 is ignored.
    if (std::fabs(o - n) > 1e-6f * std::max(1.0f, std::max(std::fabs(o), std::fabs(n))))
      StartNumberTransition(Name, o, n, T, Prop);
  }

  // The old transform is parsed again from the tokens of the last cascade, with the style set for
  // its units. Each part runs under its own name, so several can be animated at once: from no
  // transform to translateX(100px), only "transform.x" runs, from 0 to 100.
  void StartTransformTransitions(const TCSSPropRec* Prop, TCSSTransition* T) {
    TTransform now, last;
    Style->GetTransform(now, false);
    last.Style = Style;
    for (const TCSSPropValueRec& r : Style->FLastProps)
      if (r.Prop && r.Prop->ID == cspTransform && r.Value) {
        TCSSTokenSequence ts;
        ts.Init(&r.Value->Tokens);
        last.Parse(ts);
        break;
      }
    CompareAndStart(last.TranslateXItem(false), now.TranslateXItem(false), u"transform.x", Prop, T, 0);
    CompareAndStart(last.TranslateYItem(false), now.TranslateYItem(false), u"transform.y", Prop, T, 0);
    CompareAndStart(last.ScaleXItem(false), now.ScaleXItem(false), u"transform.sx", Prop, T, 1);
    CompareAndStart(last.ScaleYItem(false), now.ScaleYItem(false), u"transform.sy", Prop, T, 1);
    CompareAndStart(last.RotateItem(false), now.RotateItem(false), u"transform.r", Prop, T, 0);
    CompareAndStart(last.RotateXItem(false), now.RotateXItem(false), u"transform.rx", Prop, T, 0);
  }

  // The pointer leads into FLastProps and holds only while that list is unchanged.
  const TCSSPropValueRec* Last(TCSSProperty Id) const {
    for (const TCSSPropValueRec& r : Style->FLastProps)
      if (r.Prop && r.Prop->ID == Id) return &r;
    return nullptr;
  }

  void Property(const TCSSPropRec* Prop, TCSSTransition* T) {
    if (Prop->ID == cspTransform) {
      StartTransformTransitions(Prop, T);
      return;
    }
    if (Prop->ID == cspBackgroundImage) {
      const TCSSPropValueRec* r = Last(cspBackgroundImage);
      const PCSSValue v = Style->LocalProp(cspBackgroundImage);
      // Images are compared by the hash kept in NumBits. Without an image record from the last
      // cascade there is nothing to change from, so no transition starts.
      if (!r || (v ? v->Hash() : 0) == r->NumBits) return;
      // Images have no values in between, so the number runs from 0 to 1 as progress, and the old
      // image is kept beside the new one.
      if (TElementBackground* b = Style->GetBackground()) b->LastImage = b->Image;
      StartNumberTransition(Prop->Name, 0, 1, T, Prop);
      return;
    }
    switch (Prop->PropType) {
      case cptLength: {
        TMeasure m;
        Style->GetMeasureProp(Prop->ID, m, Style->GetPropParent(Prop), false);
        float last = 0;
        // A length without an old value starts from 0.
        if (!Style->GetLastNumberProp(Prop->ID, last, false)) last = 0;
        if (const float now = m.PxF(); now != last) StartNumberTransition(Prop->Name, last, now, T, Prop);
        break;
      }
      case cptColor:
        Color(Prop, T);
        break;
      case cptNumber: {
        // The delay steers transitions, through DelayOf, and is not animated itself.
        if (Prop->ID == cspTransitionDelay) break;
        // An undeclared number counts as its initial value: with an initial 1, a newly declared
        // 0.5 runs from 1 to 0.5.
        float now = Prop->InitialValue, last = Prop->InitialValue;
        if (!Style->GetNumberProp(Prop->ID, now, false)) now = Prop->InitialValue;
        if (!Style->GetLastNumberProp(Prop->ID, last, false)) last = Prop->InitialValue;
        if (now != last) StartNumberTransition(Prop->Name, last, now, T, Prop);
        break;
      }
      default:
        // Properties of other types take their new value at once.
        break;
    }
  }
};

}  // namespace

int32_t TElementStyle::ApplyTransitions() {
  TElement* e = Element();
  THtDocument* d = e ? e->Document : nullptr;
  // An empty FLastProps means there is no earlier cascade to compare with, so nothing is animated
  // then.
  if (FLastProps.empty() || !d || d->Paged || !d->EnableAnimations || !Transitions()) return 0;
  TTransitionStart start{this, e, d};
  // Entries may be added while properties are visited: the list is read first.
  TCSSTransition* all = nullptr;
  std::vector<std::pair<const TCSSPropRec*, TCSSTransition*>> visits;
  // When several entries mean "all", the last one wins.
  for (int32_t i = 0; i < Transitions()->Count(); ++i)
    if (TCSSTransition* t = TransitionAt(Transitions(), i); t && IsAllEntry(Transitions()->Get(i), t)) all = t;
  // Only the "all" entry is visited here, but EntryFor still finds a property's own entry by name:
  // with all 1s, color 2s the colour takes 2 seconds.
  if (all) {
    for (const PCSSValue v : FProps)
      if (v && v->Prop && v->Prop->ID != cspUnknown) visits.emplace_back(v->Prop, all);
    // Properties that were declared before and are gone now also change, back to their defaults.
    // The PropertySet test keeps out those still declared, which the first loop has added.
    for (const TCSSPropValueRec& r : FLastProps)
      if (r.Prop && r.Prop->ID != cspUnknown && !PropertySet.Contains(r.Prop->ID)) visits.emplace_back(r.Prop, all);
  } else {
    for (int32_t i = 0; i < Transitions()->Count(); ++i) {
      TCSSTransition* t = TransitionAt(Transitions(), i);
      if (!t || !t->Prop || IsAllEntry(Transitions()->Get(i), t)) continue;
      // A shorthand stands for its members: each is compared on its own and gets an entry of its
      // own when it changes.
      if (t->Prop->Members.empty())
        visits.emplace_back(t->Prop, t);
      else
        for (const TCSSPropRec* m : t->Prop->Members) visits.emplace_back(m, t);
    }
  }
  for (const auto& [prop, t] : visits) start.Property(prop, t);
  return 0;
}

// The caller owns the run, but A stays the style's and must outlive it.
std::unique_ptr<TAnimatedElement> HtKeyframeElementRun(TCSSAnimation* A) {
  return std::make_unique<TKeyframeElementRun>(A);
}

}  // namespace vyk
