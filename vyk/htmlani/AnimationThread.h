// The clock of all CSS animations and transitions in the process: one thread named
// "HTAnimation" that, every Step ms, lets each registered document advance its
// animations, calls the subscribed tick procedures and, when something changed, hands a
// repaint pass to the main thread.
//
// Locks: Docs (with Unr) and Procs (with Unp) each have their own, and the two are never
// held together. The main-thread queue's lock is a leaf below both. AnimateDocument runs
// with the Docs lock held; a repaint pass, always queued to the main thread, takes it
// only to pick each document, never while one paints.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

// A tick procedure bound to its object; Ms is the time since the last tick. Two
// references are the same when code and object are.
struct THtAnimationProc {
  void (*Code)(void* Object, int32_t Ms) = nullptr;
  void* Object = nullptr;
  bool operator==(const THtAnimationProc&) const = default;
};

// The high-resolution counter the clock reads; tests give a fake one.
class THtTimeSource {
 public:
  virtual ~THtTimeSource() = default;
  virtual int64_t Counter() = 0;
  // Counter ticks per second.
  virtual int64_t Frequency() = 0;
};

// The monotonic clock of the process, in nanoseconds.
THtTimeSource& HtSteadyTimeSource();

class TBaseAnimationThread : public TObject {
 public:
  // Source nil: the steady clock; it must outlive the thread.
  explicit TBaseAnimationThread(THtTimeSource* Source = nullptr);
  // Stops the thread (see Stop).
  ~TBaseAnimationThread() override;

  // Starts the thread. A subclass calls it as the last step of its constructor, so the
  // thread never sees a half-made object.
  void Start();
  // Asks the thread to end and waits for it; drops its queued repaint passes. A
  // subclass calls it first thing in its destructor, for the same reason.
  void Stop();

  void RegisterDoc(TObject* Doc);
  // The document is dropped at the next tick; no tick or repaint reaches it meanwhile.
  void UnregisterDoc(TObject* Doc);
  void Subscribe(THtAnimationProc Proc);
  // The matching entry goes at the next tick.
  void Unsubscribe(THtAnimationProc Proc);

  // One pass of the loop without the sleep: advances the documents and procedures by
  // the counter's time since the last pass. The thread runs it every Step ms; tests
  // call it themselves on a thread they never start.
  void Pass();
  // Repaints the registered documents; runs on the main thread (a host drains the
  // main-thread queue), never on the animation thread.
  void RepaintPass();

  bool Running() const { return FThread.joinable() && !FTerminated.load(); }
  size_t DocCount();
  size_t ProcCount();

  // Tick length in ms.
  std::atomic<int32_t> Step{10};
  // Counter ticks per millisecond.
  int64_t QPFrequency = 1;
  // When set the thread only sleeps; the first tick after covers the whole pause.
  std::atomic<bool> Disabled{false};
  // Where the thread reports a failed pass ("HtAnimationThread: " and the message);
  // stderr when empty. Set before Start.
  std::function<void(const platform::String&)> DebugOutput;

 protected:
  // Advances Doc's animations by Elapsed ms, setting NeedRepaint when it must be
  // painted again; false drops the document. Runs with the Docs lock held.
  virtual bool AnimateDocument(TObject* Doc, int32_t Elapsed, bool& NeedRepaint) = 0;
  virtual void RepaintDocument(TObject* Doc) = 0;

 private:
  void Execute();
  bool Terminated() const { return FTerminated.load(); }

  THtTimeSource* FSource;
  int64_t FLast = 0;
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  // A repaint pass waits in the main-thread queue.
  std::atomic<bool> FRepaintQueued{false};
  std::mutex FSleepLock;
  std::condition_variable FSleep;

  std::mutex FDocsLock;
  std::vector<TObject*> Docs;
  std::vector<TObject*> Unr;
  std::mutex FProcsLock;
  std::vector<THtAnimationProc> Procs;
  std::vector<THtAnimationProc> Unp;
};

}  // namespace vyk
