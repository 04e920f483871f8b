#include "vyk/htmldraw/document/DocAnimation.h"

#include <memory>
#include <mutex>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmlani/AnimatedProperty.h"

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
  std::lock_guard<std::mutex> guard(FAnimationLock);
  bool any = false;
  for (auto& a : FAnimations) {
    if (!a->Active() || !a->NextStep(ElapsedMS)) continue;
    any = true;
    if (a->ChangeStyle) Changed = true;
    if (a->NeedRecalc) NeedRecalc = true;
  }
  EraseAnimations([](const TAbstractAnimation* A) { return !A->Active(); });
  if (any) RepaintWanted = NeedRepaint = true;
  return any;
}

void THtDocument::SubscribeToAnimation() {
  if (SubscribedtoAnimation) return;
  SubscribedtoAnimation = true;
  DocAnimationThread()->RegisterDoc(this);
}

}  // namespace vyk
