// The document module's animation clock: the process-wide CSS animation thread ticking
// the registered documents and repainting them on the main thread.
#pragma once

#include "vyk/htmlani/AnimationThread.h"

namespace vyk {

class TAnimationThread : public TBaseAnimationThread {
 public:
  // Source nil: the steady clock. Start is the caller's.
  explicit TAnimationThread(THtTimeSource* Source = nullptr) : TBaseAnimationThread(Source) {}
  ~TAnimationThread() override { Stop(); }

 protected:
  // An invisible document keeps its place; one with nothing left to animate is dropped.
  bool AnimateDocument(TObject* Doc, int32_t Elapsed, bool& NeedRepaint) override;
  // Restyles, lays out and repaints a document that asked for it.
  void RepaintDocument(TObject* Doc) override;

};

// The process's instance, made and started on first use.
TAnimationThread* DocAnimationThread();
// The instance when it exists.
TAnimationThread* DocAnimationThreadIfExists();
// Stops and frees the instance (module shut-down).
void StopDocAnimationThread();
// Documents do not register with the thread while set; their owners step them.
bool AnimationsDisabled();
void SetAnimationsDisabled(bool Value);

}  // namespace vyk
