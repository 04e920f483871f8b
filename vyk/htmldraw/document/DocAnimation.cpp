#include "vyk/htmldraw/document/DocAnimation.h"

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
  if (doc->FAnimations.empty() && !doc->HasAnimatedImages) {
    doc->SubscribedtoAnimation = false;
    return false;
  }
  return true;
}

void TAnimationThread::RepaintDocument(TObject* Object) {
  auto* doc = static_cast<THtDocument*>(Object);
  if (!doc->NeedRepaint) return;
  if (doc->Changed) doc->CalcStyle(doc->Styles.get());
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
  std::lock_guard<std::mutex> guard(FAnimationLock);
  if ((HasAnimatedImages || HasFlag(efHasAnimatedImages)) && FImages)
    for (int32_t i = 0; i < FImages->Count(); ++i)
      if (auto* image = static_cast<THtImage*>(FImages->Objects(i)); image && image->Animated &&
                                                                      image->AdvanceFrame(ElapsedMS)) {
        image->SelectFrame();
        changed = true;
      }
  for (size_t i = 0; i < FAnimations.size();) {
    TAbstractAnimation* a = FAnimations[i].get();
    const bool stepped = a->NextStep(ElapsedMS);
    if (stepped) {
      changed = true;
      relayout = a->NeedRecalc;
      if (a->ChangeStyle) {
        if (TElement* e = dynamic_cast<TElement*>(a->Element)) e->SetFlag(efStyleCalculated, false);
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
    ResetCache();
  return true;
}

void THtDocument::SubscribeToAnimation() {
  if (SubscribedtoAnimation) return;
  if (!AnimationsDisabled()) DocAnimationThread()->RegisterDoc(this);
  SubscribedtoAnimation = true;
}

namespace {
std::atomic<bool> Disabled{false};
}  // namespace

bool AnimationsDisabled() { return Disabled.load(); }

void SetAnimationsDisabled(bool Value) { Disabled.store(Value); }

}  // namespace vyk
