// Element events queued on the document and handed, in order, to the scripts and the
// host; the end of an animation; the clicks, entering and leaving the host hears of.
#include <mutex>
#include <utility>

#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"

namespace vyk {

namespace {

// The value a "disabled" attribute must have for the element to hear events still.
bool Disabled(TElement* E) { return E->HasAttribute(u"disabled") && E->GetAttribute(u"disabled") != u"false"; }

int32_t ButtonOf(uint32_t Shift) {
  if (Shift & hssLeft) return 1;
  if (Shift & hssRight) return 3;
  if (Shift & hssMiddle) return 2;
  return 0;
}

}  // namespace

void THtDocument::ClearElementsEvents() {
  std::lock_guard<std::mutex> guard(FEventLock);
  FElementEvents.clear();
}

void THtDocument::DispatchElementEvents() {
  if (FDispatching) return;
  {
    std::lock_guard<std::mutex> guard(FEventLock);
    if (FElementEvents.empty()) return;
  }
  THtScriptAdapter* adapter = GetScriptAdapter();
  if (!adapter) return;
  FDispatching = true;
  {
    std::lock_guard<std::mutex> guard(FEventLock);
    FDispatchQueue = std::move(FElementEvents);
    FElementEvents.clear();
  }
  struct TDone {
    THtDocument* D;
    ~TDone() {
      D->FDispatchQueue.clear();
      D->FDispatching = false;
      D->Event.Stopped = false;
    }
  } done{this};
  // A stop holds for one dispatch: a link clicked or a handler stops the rest of it.
  Event.Stopped = false;
  // A handler may destroy elements; ElementDestroyed clears them in the working queue,
  // so the element is read from it again after each handler.
  const auto current = [this](size_t I) { return FDispatchQueue[I].E; };
  for (size_t i = 0; i < FDispatchQueue.size() && !Event.Stopped; ++i) {
    const THtElementEvent ev = FDispatchQueue[i];
    TElement* e = ev.E;
    if (!e) continue;
    // Following a link leaves the page: what was queued after it is dropped.
    if (ev.Event == u"click" && e->Tag() == u"a") Event.StopPropagation();
    if (Disabled(e)) continue;
    Event.Button = ButtonOf(ev.Shift);
    Event.Shift = ev.Shift;
    Event.Target = ev.Target;
    if (const String code = e->GetAttribute(u"on" + ev.Event); !code.empty()) adapter->Run(e, ev.Event, code);
    if (current(i) && e->ElementRareData().FEventListeners)
      for (const TElementEventListener& l : *e->ElementRareData().FEventListeners)
        if (l.EventName == ev.Event) {
          adapter->RunFunction(e, l.Func);
          break;
        }
    if (current(i) && (ev.Event == u"click" || ev.Event == u"dblclick") && OnClick) OnClick(e);
  }
}

void THtDocument::DoOnClick(TElement* E, uint32_t Shift) {
  if (!E) return;
  E->RunEvent(u"click", Shift);
  if (Shift & hssDouble) E->RunEvent(u"dblclick", Shift);
}

void THtDocument::DoElementEnter(TElement* E) {
  if (!E) return;
  if (OnElementEnter) OnElementEnter(E);
  E->RunEvent(u"mouseover", 0);
}

void THtDocument::DoElementExit(TElement* E) {
  if (!E) return;
  if (OnElementExit) OnElementExit(E);
  E->RunEvent(u"mouseout", 0);
}

void THtDocument::AnimationEnded(TAbstractAnimation* Animation) {
  if (!Animation) return;
  if (OnAnimationEnd) OnAnimationEnd(this, Animation);
  // Queued from the animation thread: the element itself is the event's target, not
  // whatever the document's thread is dispatching now.
  if (auto* e = dynamic_cast<TElement*>(Animation->Element)) AddElementEvent(e, e, u"transitionend", 0);
  if (auto* t = dynamic_cast<TCSSTransition*>(Animation->Transition); t && t->Running == Animation) t->SetActive(false);
}

void THtDocument::DeleteAllAnimations() {
  std::lock_guard<std::mutex> guard(FAnimationLock);
  EraseAnimations([](const TAbstractAnimation*) { return true; });
}

}  // namespace vyk
