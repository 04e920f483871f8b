// Asynchronous calls and timers: the function on a worker, the completion and timer
// functions on the thread that pumps the main-thread queue, clearing and superseding,
// the parser's destruction with calls pending, and failures reported to the sink. No
// assertion is timed: every wait is bounded and pumps the queue itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htmlani/MainThreadQueue.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// Far longer than any step here takes on a loaded machine; reaching it fails the test.
constexpr auto kBound = std::chrono::seconds(30);

// What scripts mark with Mark(text), and on which thread.
struct TMarks {
  // Scripts call this from workers as well as from the pumping thread. Both vectors grow under one
  // lock, so index i in each describes the same mark.
  void Add(const String& Text) {
    std::lock_guard lock(Lock);
    Texts.push_back(StringToUtf8(Text));
    OnTestThread.push_back(std::this_thread::get_id() == TestThread);
  }
  // Returns a copy made under the lock, so a test can compare it while a worker may still be
  // adding marks.
  std::vector<std::string> TextsNow() {
    std::lock_guard lock(Lock);
    return Texts;
  }
  std::vector<bool> ThreadsNow() {
    std::lock_guard lock(Lock);
    return OnTestThread;
  }
  std::mutex Lock;
  // Taken when the struct is constructed, so the thread that creates the TAsyncRun counts as the
  // test thread. Marks compare true only if that same thread also pumps the queue.
  std::thread::id TestThread = std::this_thread::get_id();
  std::vector<std::string> Texts;
  std::vector<bool> OnTestThread;
};

// Collects what the message sink receives, under a lock because workers can report too. Declare it
// before the TAsyncRun: it is then destroyed after the parser, and failures reported during
// teardown still find it.
class TSinkLines {
 public:
  TSinkLines() {
    HtSetMessageSink([this](const String& T) {
      std::lock_guard lock(FLock);
      FLines.push_back(StringToUtf8(T));
    });
  }
  // The installed handler holds this object's address, so it is removed before the lock and the
  // lines are destroyed.
  ~TSinkLines() { HtSetMessageSink(nullptr); }
  std::vector<std::string> Now() {
    std::lock_guard lock(FLock);
    return FLines;
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FLines;
};

// Runs a script to the end of its main block in the constructor; asynchronous calls may still be
// pending when it returns. Marks is declared before Parser and so outlives it, which the Mark
// native needs because it writes through the captured pointer.
struct TAsyncRun {
  explicit TAsyncRun(const String& Text) {
    HtScriptGlobal();
    Parser = std::make_unique<THtScriptParser>(Text);
    // Registered between construction and Run, because the main block itself may call Mark.
    HtRegisterNative(*Parser, u"Mark(s: string)", [this](const String& S) { Marks.Add(S); });
    Parser->Run();
  }
  ~TAsyncRun() { Parser.reset(); }
  // Pumps the queue until Done holds; false when the bound passed first.
  template <class F>
  bool PumpUntil(F Done) {
    // A steady clock keeps the bound right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < end) {
      // Draining comes before the check, so Done sees the effects of the steps just run. The steps
      // run on the calling thread, which is what ThreadsNow records.
      THtMainThreadQueue::Instance().Drain();
      if (Done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Pumps until every call of the parser has ended and its completion step has run.
  bool PumpUntilIdle() {
    // Both halves are needed: a waiting timer is counted by the parser while the queue is still
    // empty, and the queue is one shared instance whose steps must also be gone before a test
    // compares marks.
    return PumpUntil([this] { return Parser->ThreadCount() == 0 && THtMainThreadQueue::Instance().Pending() == 0; });
  }
  TMarks Marks;
  std::unique_ptr<THtScriptParser> Parser;
};

// The script assigns t without declaring it, and the test reads it back through GetVar. The array
// [1, 2] is spread over the parameters, a = 1 and b = 2, so one firing marks "1,2".
const char16_t kTimerScript[] =
    u"procedure Tick(a, b: integer);\n"
    u"begin Mark(IntToStr(a) + ',' + IntToStr(b)) end;\n"
    u"begin\n"
    u"  t := SetTimeout(@Tick, 100, [1, 2]);\n"
    u"end";

TEST(ScriptAsync, ATimerRunsItsFunctionOnceOnTheQueueWithItsArguments) {
  TAsyncRun run(kTimerScript);
  // Holds even if the 100 ms have already passed: the call stays counted until its completion step
  // runs, and nothing has drained the queue yet.
  EXPECT_EQ(run.Parser->ThreadCount(), 1);
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_EQ(run.Marks.TextsNow(), std::vector<std::string>{"1,2"});
  EXPECT_EQ(run.Marks.ThreadsNow(), std::vector<bool>{true});
  // The timer freed itself: its handle names nothing any more.
  EXPECT_EQ(HtVarToObjectOrNil(run.Parser->GetVar(u"t")), nullptr);
}

TEST(ScriptAsync, ACompletionWaitsForTheQueueEvenWithoutAHost) {
  // An attached host could run the step by itself, and the check below that nothing has been
  // marked would then prove nothing.
  ASSERT_FALSE(THtMainThreadQueue::Instance().HostAttached());
  TAsyncRun run(u"procedure Tick; begin Mark('tick') end;\nbegin SetTimeout(@Tick, 0) end");
  // The worker queues the step and ends; nothing runs it until the queue is pumped.
  const auto end = std::chrono::steady_clock::now() + kBound;
  // Only looks at the queue and never drains it, so the step stays queued while the marks are
  // checked.
  while (THtMainThreadQueue::Instance().Pending() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(run.Marks.TextsNow().empty());
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_EQ(run.Marks.TextsNow(), std::vector<std::string>{"tick"});
}

TEST(ScriptAsync, AClearedTimerRunsNothingAndEndsAtOnce) {
  // The second ClearInterval meets a timer that is cleared but whose step has not been drained;
  // ClearIt later meets one that is gone altogether.
  TAsyncRun run(
      u"procedure Tick; begin Mark('tick') end;\n"
      u"procedure ClearIt; begin ClearInterval(t) end;\n"
      u"begin t := SetTimeout(@Tick, 3600000); ClearInterval(t); ClearInterval(t) end");
  // An hour's delay: the thread ends within the bound only because the clearing woke it.
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_TRUE(run.Marks.TextsNow().empty());
  // Its handle is stale now; clearing it again does nothing.
  EXPECT_EQ(ExceptionMessage([&] { run.Parser->RunFunction(u"ClearIt", {}); }), "(no exception)");
}

TEST(ScriptAsync, ClearingATimerThatFiredDoesNothing) {
  TAsyncRun run(
      u"procedure Tick; begin Mark('tick') end;\n"
      u"procedure ClearIt; begin ClearInterval(t) end;\n"
      u"begin t := SetTimeout(@Tick, 0) end");
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_EQ(ExceptionMessage([&] { run.Parser->RunFunction(u"ClearIt", {}); }), "(no exception)");
  EXPECT_EQ(run.Marks.TextsNow(), std::vector<std::string>{"tick"});
}

TEST(ScriptAsync, ASecondTimerWithTheSameFunctionLeavesOnlyTheSecond) {
  // A new timer replaces a pending one with the same function. If the first Tick stayed, its hour
  // would outlast the 30 second bound; Other has its own function and is untouched.
  TAsyncRun run(
      u"procedure Tick(s: string); begin Mark(s) end;\n"
      u"procedure Other(s: string); begin Mark(s) end;\n"
      u"begin SetTimeout(@Tick, 3600000, 'first'); SetTimeout(@Other, 0, 'other');\n"
      u"SetTimeout(@Tick, 0, 'second') end");
  ASSERT_TRUE(run.PumpUntilIdle());
  std::vector<std::string> marks = run.Marks.TextsNow();
  // Both remaining timers have delay 0 and wait on their own workers, so either may be queued
  // first.
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, (std::vector<std::string>{"other", "second"}));
}

TEST(ScriptAsync, TheCompletionGetsTheArgumentsAndTheResult) {
  TAsyncRun run(
      u"function Work(a, b: integer): integer; begin Mark('work'); result := 5 end;\n"
      u"procedure Done(a, b, r: integer); begin Mark(IntToStr(a) + ' ' + IntToStr(b) + ' ' + IntToStr(r)) end;\n"
      u"begin Async(@Work, @Done, [1, 2]) end");
  ASSERT_TRUE(run.PumpUntilIdle());
  // The order is fixed here without sorting: the completion can only be queued after the function
  // has returned. It receives the arguments followed by the result: 1, 2, then 5.
  EXPECT_EQ(run.Marks.TextsNow(), (std::vector<std::string>{"work", "1 2 5"}));
  // The function on the worker, the completion on the pumping thread.
  EXPECT_EQ(run.Marks.ThreadsNow(), (std::vector<bool>{false, true}));
}

TEST(ScriptAsync, AProcedureOrANullResultHasNoCompletion) {
  TAsyncRun run(
      u"procedure Work(a: integer); begin Mark('procedure') end;\n"
      u"function Nothing(a: integer): variant; begin Mark('null'); result := null end;\n"
      u"procedure Done(a, r: variant); begin Mark('done') end;\n"
      u"procedure Done2(a, r: variant); begin Mark('done2') end;\n"
      u"begin Async(@Work, @Done, 1); Async(@Nothing, @Done2, 2) end");
  ASSERT_TRUE(run.PumpUntilIdle());
  std::vector<std::string> marks = run.Marks.TextsNow();
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, (std::vector<std::string>{"null", "procedure"}));
}

TEST(ScriptAsync, TheFunctionWaitsUntilTheRunThatStartedItHasEnded) {
  // The long loop gives a worker that started too early ample time to mark first. Since 'main' is
  // the last statement, seeing it before 'work' shows that the function was held back.
  TAsyncRun run(
      u"function Work: integer; begin Mark('work'); result := 1 end;\n"
      u"procedure Done(r: integer); begin end;\n"
      u"var i, n: integer;\n"
      u"begin Async(@Work, @Done); for i := 1 to 20000 do n := n + i; Mark('main') end");
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_EQ(run.Marks.TextsNow(), (std::vector<std::string>{"main", "work"}));
}

TEST(ScriptAsync, DestroyingTheParserEndsPendingTimersWithoutRunningThem) {
  HtScriptGlobal();
  // The baseline is taken after HtScriptGlobal, so objects made by that call do not look like
  // leaks of the run.
  const int64_t objects = HtLiveObjectCount();
  {
    TAsyncRun run(
        u"procedure Tick; begin Mark('tick') end;\n"
        u"procedure Tock; begin Mark('tock') end;\n"
        u"begin SetTimeout(@Tick, -1); SetTimeout(@Tock, 3600000) end");
    EXPECT_EQ(run.Parser->ThreadCount(), 2);
    // Must wake both waits, the endless one and the hour, or the test would hang here. Only the
    // parser goes; the marks stay readable.
    run.Parser.reset();
    THtMainThreadQueue::Instance().Drain();
    EXPECT_TRUE(run.Marks.TextsNow().empty());
  }
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  EXPECT_EQ(HtLiveObjectCount(), objects);
}

TEST(ScriptAsync, DestroyingTheParserAfterATimerFiredDropsItsQueuedStep) {
  TAsyncRun run(u"procedure Tick; begin Mark('tick') end;\nbegin SetTimeout(@Tick, 0) end");
  const auto end = std::chrono::steady_clock::now() + kBound;
  while (THtMainThreadQueue::Instance().Pending() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The step is known to be queued but not run, which is the state the destruction below has to
  // handle.
  ASSERT_EQ(THtMainThreadQueue::Instance().Pending(), 1u);
  // Takes the parser's step out of the queue. A step left behind would call into a destroyed
  // parser at the next Drain.
  run.Parser.reset();
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  THtMainThreadQueue::Instance().Drain();
  EXPECT_TRUE(run.Marks.TextsNow().empty());
}

TEST(ScriptAsync, ADelayOfMinusOneWaitsUntilCleared) {
  TAsyncRun run(
      u"procedure Tick; begin Mark('tick') end;\n"
      u"procedure ClearIt; begin ClearInterval(t) end;\n"
      u"begin t := SetTimeout(@Tick, -1) end");
  // Twenty rounds of 5 ms give at least 100 ms in which a delay of -1 wrongly taken as zero would
  // fire, and the draining would let its mark show.
  for (int i = 0; i < 20; ++i) {
    THtMainThreadQueue::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(run.Parser->ThreadCount(), 1);
  EXPECT_EQ(THtMainThreadQueue::Instance().Pending(), 0u);
  run.Parser->RunFunction(u"ClearIt", {});
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_TRUE(run.Marks.TextsNow().empty());
}

TEST(ScriptAsync, FailuresReachTheSinkWithTheirLine) {
  TSinkLines sink;
  TAsyncRun run(
      u"function Work: integer;\nbegin\n  result := StrToInt('broken');\nend;\n"
      u"procedure Done(r: integer); begin Mark('done') end;\n"
      u"procedure Tick;\nbegin\n  Mark(1 div 0);\nend;\n"
      u"begin Async(@Work, @Done); SetTimeout(@Tick, 0) end");
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_TRUE(run.Marks.TextsNow().empty());
  std::vector<std::string> lines = sink.Now();
  // The two failures arrive in no fixed order; sorted, "Asynchronous" comes before "Timer", which
  // fixes the indexes used below.
  std::sort(lines.begin(), lines.end());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Asynchronous function failed: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("broken"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" at line 2"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("Timer function failed: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" at line 7"), std::string::npos) << lines[1];
}

TEST(ScriptAsync, ArgumentsThatAreNoFunctionsAreRefused) {
  HtScriptGlobal();
  // A number, nil, and a real function with its delay left out: each must raise from Run and leave
  // no call counted.
  for (const char16_t* s : {u"begin SetTimeout(1, 10) end.", u"begin Async(nil, nil) end.",
                            u"procedure P; begin end; begin SetTimeout(@P) end."}) {
    THtScriptParser p(s);
    EXPECT_NE(ExceptionMessage([&] { p.Run(); }), "(no exception)") << StringToUtf8(s);
    EXPECT_EQ(p.ThreadCount(), 0);
  }
}

TEST(ScriptAsync, PendingCallsAreBounded) {
  // Each new timer clears the one before, but every one holds its place until the queue
  // runs its completion step.
  TAsyncRun run(u"procedure Tick; begin end;\nprocedure Many; var i: integer; begin for i := 1 to 300 do "
                u"SetTimeout(@Tick, -1) end;\nbegin end");
  // The loop asks for 300 timers and nothing drains in between, so 256 places fill up and the
  // 257th call raises out of RunFunction.
  const std::string error = ExceptionMessage([&] { run.Parser->RunFunction(u"Many", {}); });
  EXPECT_EQ(error.rfind("More than 256 asynchronous calls and timers are pending", 0), 0u) << error;
  // The refused call took no place. The timers still held are ended when the run is destroyed,
  // without being pumped.
  EXPECT_EQ(run.Parser->ThreadCount(), kMaxAsyncCalls);
}

}  // namespace
}  // namespace vyk::tests
