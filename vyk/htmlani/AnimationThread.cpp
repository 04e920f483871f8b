#include "vyk/htmlani/AnimationThread.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/rtl/Exception.h"
#include "vyk/htmlani/MainThreadQueue.h"

namespace vyk {

namespace {

class TSteadyTimeSource : public THtTimeSource {
 public:
  int64_t Counter() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t Frequency() override { return 1'000'000'000; }
};

template <typename T>
bool Contains(const std::vector<T>& List, const T& Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

}  // namespace

THtTimeSource& HtSteadyTimeSource() {
  static TSteadyTimeSource source;
  return source;
}

TBaseAnimationThread::TBaseAnimationThread(THtTimeSource* Source)
    : FSource(Source ? Source : &HtSteadyTimeSource()) {
  FLast = FSource->Counter();
  QPFrequency = std::max<int64_t>(1, FSource->Frequency() / 1000);
}

TBaseAnimationThread::~TBaseAnimationThread() { Stop(); }

void TBaseAnimationThread::Start() {
  if (FThread.joinable()) return;
  FTerminated = false;
  FThread = std::thread([this] { Execute(); });
}

void TBaseAnimationThread::Stop() {
  {
    std::lock_guard lock(FSleepLock);
    FTerminated = true;
  }
  FSleep.notify_all();
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  THtMainThreadQueue::Instance().Cancel(this);
  FRepaintQueued = false;
}

void TBaseAnimationThread::RegisterDoc(TObject* Doc) {
  std::lock_guard lock(FDocsLock);
  std::erase(Unr, Doc);
  if (!Contains(Docs, Doc)) Docs.push_back(Doc);
}

void TBaseAnimationThread::UnregisterDoc(TObject* Doc) {
  std::lock_guard lock(FDocsLock);
  Unr.push_back(Doc);
}

void TBaseAnimationThread::Subscribe(THtAnimationProc Proc) {
  std::lock_guard lock(FProcsLock);
  Procs.push_back(Proc);
}

void TBaseAnimationThread::Unsubscribe(THtAnimationProc Proc) {
  std::lock_guard lock(FProcsLock);
  Unp.push_back(Proc);
}

size_t TBaseAnimationThread::DocCount() {
  std::lock_guard lock(FDocsLock);
  return Docs.size();
}

size_t TBaseAnimationThread::ProcCount() {
  std::lock_guard lock(FProcsLock);
  return Procs.size();
}

void TBaseAnimationThread::Pass() {
  const int64_t now = FSource->Counter();
  if (Disabled.load()) return;
  const int64_t span = now > FLast ? now - FLast : FLast - now;
  const int64_t ms = span / QPFrequency;
  bool needRepaint = false;
  {
    std::lock_guard lock(FDocsLock);
    for (TObject* doc : Unr) std::erase(Docs, doc);
    Unr.clear();
    const auto elapsed = static_cast<int32_t>(std::clamp<int64_t>(ms, 1, INT32_MAX));
    for (size_t i = 0; i < Docs.size();) {
      if (AnimateDocument(Docs[i], elapsed, needRepaint)) ++i;
      else Docs.erase(Docs.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  {
    std::lock_guard lock(FProcsLock);
    for (const THtAnimationProc& gone : Unp) {
      const auto at = std::find(Procs.begin(), Procs.end(), gone);
      if (at != Procs.end()) Procs.erase(at);
    }
    Unp.clear();
    const auto tick = static_cast<int32_t>(std::clamp<int64_t>(ms, Step.load(), INT32_MAX));
    for (size_t i = 0; i < Procs.size();) {
      try {
        Procs[i].Code(Procs[i].Object, tick);
        ++i;
      } catch (...) {
        // A procedure that raises is not called again.
        Procs.erase(Procs.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  FLast = now;
  // Queued, so the clock never waits for painting and never paints: styles, layout and
  // painting belong to the documents' own thread. One pass waits at a time, so a host
  // that drains late (or never) holds one, not one a tick.
  if (needRepaint && !FRepaintQueued.exchange(true))
    THtMainThreadQueue::Instance().Enqueue(this, [this] {
      FRepaintQueued = false;
      RepaintPass();
    });
}

void TBaseAnimationThread::RepaintPass() {
  std::vector<TObject*> docs;
  {
    std::lock_guard lock(FDocsLock);
    docs = Docs;
  }
  // The list lock is not held while a document paints: painting computes styles, which
  // may start animations and register documents. Documents are freed on this thread, so
  // one still listed when its turn comes lives through its repaint.
  for (TObject* doc : docs) {
    if (Terminated()) break;
    {
      std::lock_guard lock(FDocsLock);
      if (!Contains(Docs, doc) || Contains(Unr, doc)) continue;
    }
    try {
      RepaintDocument(doc);
    } catch (...) {
      // One document failing to paint leaves the others to paint.
    }
  }
}

void TBaseAnimationThread::Execute() {
  pthread_setname_np(pthread_self(), "HTAnimation");
  FLast = FSource->Counter();
  while (!Terminated()) {
    try {
      Pass();
    } catch (const platform::Exception& e) {
      const platform::String text = u"HtAnimationThread: " + e.Message();
      if (DebugOutput) DebugOutput(text);
      else std::fprintf(stderr, "%s\n", platform::StringToUtf8(text).c_str());
      continue;
    } catch (...) {
      return;
    }
    std::unique_lock lock(FSleepLock);
    FSleep.wait_for(lock, std::chrono::milliseconds(Step.load()), [this] { return Terminated(); });
  }
}

}  // namespace vyk
