/*
 * Checks the animation thread: how a pass measures time, ticks documents and subscribers, and
 * queues repaints for the main thread. Most tests call Pass themselves under a hand-moved clock,
 * so tick lengths are exact; two start the real thread and wait for its results. A pass calls
 * AnimateDocument for the listed documents, and a requested repaint waits in the main thread queue
 * until Drain runs it. That queue is shared by the whole process, so a test must not leave entries
 * in it for the next one.
 */
#include "vyk/htmlani/AnimationThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlani/MainThreadQueue.h"

namespace vyk::tests {
namespace {

// A counter that moves only when told: one tick per microsecond.
class FakeTime : public THtTimeSource {
 public:
  std::atomic<int64_t> Now{0};
  int64_t Counter() override { return Now.load(); }
  int64_t Frequency() override { return 1'000'000; }
  // At 1,000,000 counts a second one millisecond is 1000 counts, so Advance(250) adds 250,000.
  void Advance(int64_t Ms) { Now += Ms * 1000; }
};

// A document that records its ticks and repaints and lets a test choose when it leaves the
// thread's list.
class FakeDoc : public TObject {
 public:
  explicit FakeDoc(bool AKeep = true) : Keep(AKeep) {}
  // The answer AnimateDocument gives for this document; false takes it off the list after the
  // tick.
  bool Keep;
  // The document's own animations, guarded against the main thread as a document does.
  std::mutex Lock;
  // Not owned: a run must outlive the last pass that ticks this document.
  std::vector<TAnimatedProperty*> Runs;
  std::vector<int32_t> Ticks;
  std::atomic<int> Repaints{0};
};

class TestThread : public TBaseAnimationThread {
 public:
  explicit TestThread(THtTimeSource* Source) : TBaseAnimationThread(Source) {}
  // Stops here and not just in the base class, because once this destructor has finished a running
  // loop could no longer reach the overrides below.
  ~TestThread() override { Stop(); }
  bool FailWithPlatformError = false;
  std::atomic<std::thread::id> RepaintThread{};

 protected:
  bool AnimateDocument(TObject* Doc, int32_t Elapsed, bool& NeedRepaint) override {
    // Thrown before the document is touched, so a failed pass records no tick.
    if (FailWithPlatformError) throw platform::Exception(std::string_view("bad document"));
    auto* d = static_cast<FakeDoc*>(Doc);
    // Held over the whole tick, so a test that takes the same lock sees the ticks and the animated
    // values in step.
    std::lock_guard lock(d->Lock);
    d->Ticks.push_back(Elapsed);
    for (TAnimatedProperty* r : d->Runs)
      if (r->NextStep(Elapsed)) NeedRepaint = true;
    return d->Keep;
  }
  void RepaintDocument(TObject* Doc) override {
    RepaintThread = std::this_thread::get_id();
    ++static_cast<FakeDoc*>(Doc)->Repaints;
  }
};

// Detaches the test's host loop whatever happens.
struct HostGuard {
  explicit HostGuard(std::function<void()> Wake) { THtMainThreadQueue::Instance().AttachHost(std::move(Wake)); }
  // The host is detached first, so the wake function is not called after the locals it captures
  // are gone. The drain then empties the shared queue even when a test has failed half way.
  ~HostGuard() {
    THtMainThreadQueue::Instance().AttachHost(nullptr);
    THtMainThreadQueue::Instance().Drain();
  }
};

TEST(AnimationThread, FakeClockAdvancesRunsAndQueuesRepaints) {
  FakeTime time;
  TestThread thread(&time);
  FakeDoc doc;
  TAnimatedFloat width;
  float value = 0;
  width.Start(0, 100, 1000, 0, &value);
  doc.Runs.push_back(&width);
  thread.RegisterDoc(&doc);
  int wakes = 0;
  HostGuard host([&] { ++wakes; });

  time.Advance(250);
  thread.Pass();
  // 250 of 1000 ms on a range of 100 gives 25.
  EXPECT_NEAR(value, 25, 1e-3);
  EXPECT_EQ(doc.Repaints, 0);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 1u);
  EXPECT_EQ(THtMainThreadQueue::Instance().Drain(), 1u);
  EXPECT_EQ(doc.Repaints, 1);

  // No time passed: the document still gets 1 ms.
  thread.Pass();
  EXPECT_EQ(doc.Ticks.back(), 1);
  time.Advance(800);
  thread.Pass();
  // 250 + 1 + 800 is 1051 ms, past the duration of 1000, so the value lands exactly on the end.
  EXPECT_EQ(value, 100);
  EXPECT_FALSE(width.Active());
  // Empties the queue so that the count below can come only from the next pass.
  THtMainThreadQueue::Instance().Drain();

  // Nothing changed: no repaint is queued.
  time.Advance(10);
  thread.Pass();
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  EXPECT_EQ(doc.Ticks, (std::vector<int32_t>{250, 1, 800, 10}));
}

TEST(AnimationThread, DisabledPauseIsCoveredByTheNextTick) {
  FakeTime time;
  TestThread thread(&time);
  FakeDoc doc;
  thread.RegisterDoc(&doc);
  thread.Disabled = true;
  time.Advance(40);
  // A disabled pass ticks nothing and leaves the last tick's time where it was, so the 40 and 30
  // ms add up to the 70 expected below.
  thread.Pass();
  time.Advance(30);
  thread.Pass();
  EXPECT_TRUE(doc.Ticks.empty());
  thread.Disabled = false;
  thread.Pass();
  EXPECT_EQ(doc.Ticks, (std::vector<int32_t>{70}));
}

TEST(AnimationThread, RegistrationIsIdempotentAndUnregistrationDeferred) {
  FakeTime time;
  TestThread thread(&time);
  FakeDoc a, b, dropped(false);
  thread.RegisterDoc(&a);
  // Registering a document twice keeps one entry, which is why the count below is 3 and not 4.
  thread.RegisterDoc(&a);
  thread.RegisterDoc(&b);
  thread.RegisterDoc(&dropped);
  EXPECT_EQ(thread.DocCount(), 3u);

  // Unregistered and registered again before the tick: stays.
  thread.UnregisterDoc(&a);
  thread.RegisterDoc(&a);
  // Unregistered: no tick and no repaint reach it, and it goes at the tick.
  thread.UnregisterDoc(&b);
  thread.RepaintPass();
  EXPECT_EQ(b.Repaints, 0);
  EXPECT_EQ(a.Repaints, 1);
  time.Advance(10);
  thread.Pass();
  EXPECT_EQ(a.Ticks.size(), 1u);
  EXPECT_TRUE(b.Ticks.empty());
  // A document answering false is dropped after its tick.
  EXPECT_EQ(dropped.Ticks.size(), 1u);
  // Only a is left: b was unregistered and dropped answered false.
  EXPECT_EQ(thread.DocCount(), 1u);
}

struct Counter {
  std::vector<int32_t> Calls;
  bool Raise = false;
  static void Tick(void* Self, int32_t Ms) {
    auto* c = static_cast<Counter*>(Self);
    c->Calls.push_back(Ms);
    // Raised after the call is recorded, so the failing call still shows in Calls.
    if (c->Raise) throw std::runtime_error("tick failed");
  }
};

TEST(AnimationThread, SubscribersTickAndOneThatRaisesIsRemoved) {
  FakeTime time;
  TestThread thread(&time);
  Counter good, bad, later;
  bad.Raise = true;
  // The failing subscriber comes first, so the test also shows that the ones behind it are still
  // called in the same pass.
  thread.Subscribe({&Counter::Tick, &bad});
  thread.Subscribe({&Counter::Tick, &good});
  thread.Subscribe({&Counter::Tick, &later});
  // Procedures get at least Step ms.
  time.Advance(3);
  thread.Pass();
  time.Advance(25);
  thread.Pass();
  // The 3 ms of the first pass are raised to 10; the 25 ms of the second are passed on unchanged.
  EXPECT_EQ(bad.Calls, (std::vector<int32_t>{10}));
  EXPECT_EQ(good.Calls, (std::vector<int32_t>{10, 25}));
  EXPECT_EQ(thread.ProcCount(), 2u);

  thread.Unsubscribe({&Counter::Tick, &later});
  // Unsubscribing only marks the entry: the count stays at 2 until the next pass, which removes it
  // without calling it.
  EXPECT_EQ(thread.ProcCount(), 2u);
  time.Advance(10);
  thread.Pass();
  EXPECT_EQ(later.Calls.size(), 2u);
  EXPECT_EQ(good.Calls.size(), 3u);
  EXPECT_EQ(thread.ProcCount(), 1u);
}

TEST(AnimationThread, RealThreadTicksButRepaintsOnlyWhereTheQueueIsDrained) {
  ASSERT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  TestThread thread(nullptr);
  std::vector<platform::String> reports;
  // Filled without a lock, so it is read only after Stop.
  thread.DebugOutput = [&](const platform::String& S) { reports.push_back(S); };
  FakeDoc doc;
  TAnimatedFloat run;
  float value = 0;
  run.Start(0, 100, 60, 0, &value);
  {
    std::lock_guard lock(doc.Lock);
    doc.Runs.push_back(&run);
  }
  thread.RegisterDoc(&doc);
  thread.Start();
  EXPECT_TRUE(thread.Running());
  ::tests::WaitUntil([&] {
    std::lock_guard lock(doc.Lock);
    // Waits for four ticks as well as the end of the run, so that the single queued pass below
    // stands for several ticks.
    return !run.Active() && doc.Ticks.size() >= 4;
  });
  {
    std::lock_guard lock(doc.Lock);
    EXPECT_EQ(value, 100);
  }
  // Many ticks asked for a repaint, none painted on the animation thread, and one pass
  // waits for the document's own thread however long nobody drains.
  EXPECT_EQ(doc.Repaints, 0);
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 1u);
  EXPECT_EQ(THtMainThreadQueue::Instance().Drain(), 1u);
  EXPECT_EQ(doc.Repaints, 1);
  EXPECT_EQ(thread.RepaintThread.load(), std::this_thread::get_id());
  // The document and the run are declared after the thread and so are destroyed before it; the
  // loop must have stopped by then.
  thread.Stop();
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  EXPECT_TRUE(reports.empty());
}

TEST(AnimationThread, ARepaintPassPaintsOnlyDocumentsStillListedWhenTheirTurnComes) {
  FakeTime time;
  FakeDoc first, second;
  // The first document's repaint unregisters the second (its host closed it).
  class UnlistingThread : public TestThread {
   public:
    using TestThread::TestThread;
    FakeDoc* Gone = nullptr;

   protected:
    void RepaintDocument(TObject* Doc) override {
      TestThread::RepaintDocument(Doc);
      if (Gone) UnregisterDoc(Gone);
      // Painting may register a document: the list's lock is free meanwhile.
      RegisterDoc(Doc);
    }
  } thread(&time);
  thread.Gone = &second;
  // The order matters: first has to be painted before second for its repaint to take second off
  // the list in time.
  thread.RegisterDoc(&first);
  thread.RegisterDoc(&second);
  thread.RepaintPass();
  EXPECT_EQ(first.Repaints, 1);
  EXPECT_EQ(second.Repaints, 0);
}

TEST(AnimationThread, RealThreadNamedAndReportsPlatformErrors) {
  TestThread thread(nullptr);
  std::mutex lock;
  std::vector<platform::String> reports;
  std::atomic<bool> named{false};
  thread.DebugOutput = [&](const platform::String& S) {
    char name[32] = {};
    // Reads the name of the calling thread, which shows that reports are made on the animation
    // thread itself.
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::string(name) == "HTAnimation") named = true;
    std::lock_guard guard(lock);
    reports.push_back(S);
  };
  thread.FailWithPlatformError = true;
  FakeDoc doc;
  thread.RegisterDoc(&doc);
  thread.Start();
  ::tests::WaitUntil([&] {
    std::lock_guard guard(lock);
    return reports.size() >= 2;
  });
  // After Stop nothing writes to reports any more, so the checks below read it without the lock.
  thread.Stop();
  // The loop goes on after a failed pass.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(platform::StringToUtf8(reports[0]), "HtAnimationThread: bad document");
  EXPECT_TRUE(named);
}

TEST(AnimationThread, QueuedRepaintsOfAStoppedThreadAreDropped) {
  FakeTime time;
  FakeDoc doc;
  HostGuard host([] {});
  {
    TestThread thread(&time);
    TAnimatedFloat run;
    float value = 0;
    run.Start(0, 1, 100, 0, &value);
    doc.Runs.push_back(&run);
    thread.RegisterDoc(&doc);
    time.Advance(10);
    thread.Pass();
    EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 1u);
  }
  // The host is still attached here, so it was the end of the thread that removed its pass, not
  // the guard's drain.
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  EXPECT_EQ(doc.Repaints, 0);
}

}  // namespace
}  // namespace vyk::tests
