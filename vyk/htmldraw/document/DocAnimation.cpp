#include "vyk/htmldraw/document/DocAnimation.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htcanvas/Image.h"

namespace vyk {

namespace {

std::mutex ThreadLock;
std::unique_ptr<TAnimationThread> Thread;

}  // namespace

void THtScriptAdapter::Run(TElement* Element, const String&, const String& Code) {
  if (Code.size() < 5 || !Element || !Element->Document) return;
  if (CSSLowerText(std::u16string_view(Code).substr(0, 5)) != u"form." || !Element->Document->HostForm) return;
  Element->Document->HostForm->CallPublished(Code.substr(5), Element);
}

bool TAnimationThread::AnimateDocument(TObject* Object, int32_t Elapsed, bool& NeedRepaint) {
  auto* doc = static_cast<THtDocument*>(Object);
  if (!doc->Visible) return true;
  doc->Animate(Elapsed, NeedRepaint);
  if (doc->NeedRepaint || doc->Changed) {
    NeedRepaint = true;
    return true;
  }
  return !doc->UnsubscribeWhenIdle();
}

void TAnimationThread::RepaintDocument(TObject* Object) {
  auto* doc = static_cast<THtDocument*>(Object);
  if (doc->StepAnimatedImages()) doc->NeedRepaint = true;
  if (!doc->NeedRepaint) return;
  // Steps may have queued restyles after another pass cleared Changed (a mouse move).
  if (doc->Changed || doc->AnimatedStylesPending()) doc->CalcStyle(doc->Styles.get());
  if (doc->NeedRecalc) doc->Recalc();
  doc->Repaint();
}

TAnimationThread* DocAnimationThread() {
  std::lock_guard<std::mutex> guard(ThreadLock);
  if (!Thread) {
    Thread = std::make_unique<TAnimationThread>();
    Thread->Start();
  }
  return Thread.get();
}

TAnimationThread* DocAnimationThreadIfExists() {
  std::lock_guard<std::mutex> guard(ThreadLock);
  return Thread.get();
}

void StopDocAnimationThread() {
  std::unique_ptr<TAnimationThread> t;
  {
    std::lock_guard<std::mutex> guard(ThreadLock);
    t = std::move(Thread);
  }
  t.reset();
}

// --- the document's side

bool THtDocument::Animate(int32_t ElapsedMS, bool& RepaintWanted) {
  // Pages are laid out once: nothing moves on them.
  if (Paged) return false;
  bool changed = false, relayout = false;
  // The frames move on the document's own thread, which paints them.
  if (HasAnimatedImages || FAnimatedImagesSeen) {
    FImageClockMs.fetch_add(ElapsedMS);
    RepaintWanted = true;
  }
  std::lock_guard<std::mutex> guard(FAnimationLock);
  for (size_t i = 0; i < FAnimations.size();) {
    TAbstractAnimation* a = FAnimations[i].get();
    const bool stepped = a->NextStep(ElapsedMS);
    if (stepped) {
      changed = true;
      relayout = a->NeedRecalc;
      if (a->ChangeStyle) {
        if (TElement* e = dynamic_cast<TElement*>(a->Element);
            e && std::find(FAnimatedStyles.begin(), FAnimatedStyles.end(), e) == FAnimatedStyles.end())
          FAnimatedStyles.push_back(e);
        Changed = true;
      }
    }
    // A step that reached the end ends the animation at once, not one tick later.
    if (a->Active()) {
      ++i;
      continue;
    }
    // Ended: told first, then freed; the next entry moves into its place.
    THtDocument* doc = this;
    if (TElement* e = dynamic_cast<TElement*>(a->Element); e && e->Document) doc = e->Document;
    doc->AnimationEnded(a);
    relayout = relayout || a->NeedRecalc;
    EraseAnimations([a](const TAbstractAnimation* B) { return B == a; });
    changed = true;
  }
  if (!changed) return false;
  RepaintWanted = NeedRepaint = true;
  if (relayout)
    NeedRecalc = true;
  else
    FAnimatedCacheStale = true;
  return true;
}

void THtDocument::TakeAnimatedStyles() {
  std::lock_guard<std::mutex> guard(FAnimationLock);
  for (TElement* e : FAnimatedStyles) e->SetFlag(efStyleCalculated, false);
  FAnimatedStyles.clear();
}

bool THtDocument::AnimatedStylesPending() {
  std::lock_guard<std::mutex> guard(FAnimationLock);
  return !FAnimatedStyles.empty();
}

bool THtDocument::StepAnimatedImages() {
  const int32_t elapsed = FImageClockMs.exchange(0);
  if (elapsed <= 0 || !FImages || Paged) return false;
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(FAnimationLock);
    for (int32_t i = 0; i < FImages->Count(); ++i)
      if (auto* image = static_cast<THtImage*>(FImages->Objects(i));
          image && image->Animated && image->AdvanceFrame(elapsed)) {
        image->SelectFrame();
        changed = true;
      }
  }
  if (changed) ResetCache();
  return changed;
}

bool THtDocument::UnsubscribeWhenIdle() {
  // Under the lock, so an animation added meanwhile is either seen here or finds the
  // document unsubscribed and registers it again.
  std::lock_guard<std::mutex> guard(FAnimationLock);
  if (!FAnimations.empty() || HasAnimatedImages || FAnimatedImagesSeen) return false;
  SubscribedtoAnimation = false;
  return true;
}

void THtDocument::NoteAnimatedImages() {
  SetFlag(efHasAnimatedImages, true);
  FAnimatedImagesSeen = true;
}

void THtDocument::SubscribeToAnimation() {
  // Once: the animation thread clears the mark when it drops the document.
  if (SubscribedtoAnimation.exchange(true)) return;
  if (AnimationsDisabled()) return;
  FEverSubscribed = true;
  DocAnimationThread()->RegisterDoc(this);
}

namespace {
std::atomic<bool> Disabled{false};
}  // namespace

bool AnimationsDisabled() { return Disabled.load(); }

void SetAnimationsDisabled(bool Value) { Disabled.store(Value); }

}  // namespace vyk
