#include "vyk/htscriptparse/ScriptAsync.h"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htmlani/MainThreadQueue.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

// How often a worker waiting for the run lock looks whether its parser has gone.
constexpr auto kRunLockPoll = std::chrono::milliseconds(2);

}  // namespace

THtAsync::~THtAsync() { WaitFor(); }

void THtAsync::Start() {
  // Deliberately the worker finds its call through the handle table, never by address:
  // the parser's destruction may free the call before its queued completion step runs.
  HtObjectHandle(this);
  FThread = std::thread([this] { ThreadMain(); });
}

void THtAsync::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void THtAsync::ThreadMain() {
  pthread_setname_np(pthread_self(), "HTScriptAsync");
  Execute();
  NotifyFinished();
}

void THtAsync::Execute() {
  if (Func) {
    // One run at a time per parser: the function waits for the script's other runs.
    THtScriptParser* p = Parser.load();
    if (!p) return;
    std::unique_lock lock(p->RunLock(), std::defer_lock);
    while (!lock.try_lock()) {
      if (!Parser.load()) return;
      std::this_thread::sleep_for(kRunLockPoll);
    }
    if (!Parser.load()) return;
    try {
      Res = p->RunFunction(Func, Params);
    } catch (...) {
      Res = Variant::Null();
      HtReportAsyncFailure(p, u"Asynchronous function");
    }
    return;
  }
  const uint32_t wait = static_cast<uint32_t>(SleepTime);
  Event.WaitFor(wait == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(wait));
}

void THtAsync::NotifyFinished() {
  const uint64_t handle = HtObjectHandle(this);
  THtMainThreadQueue::Instance().Enqueue(this, [handle] {
    if (auto* async = dynamic_cast<THtAsync*>(HtObjectOfHandle(handle))) async->ExecAfter();
  });
}

void THtAsync::ExecAfter() {
  // 1. A parser being destroyed frees what its list holds.
  THtScriptParser* p = Parser.load();
  if (!p) return;
  // 2.
  p->RemoveThread(this);
  WaitFor();
  std::unique_ptr<THtAsync> self(FreeOnTerminate ? this : nullptr);
  if (FreeOnTerminate) HtForgetObject(this);
  // 3.
  if (!After || Cleared) return;
  // 4. A procedure, or a function that gave nothing, has no completion call.
  if (Func) {
    if (Res.IsEmpty() || Res.IsNull()) return;
    Params.push_back(Res);
  }
  // 4. and 5. The report reads the failed run's line: still inside the run lock.
  std::lock_guard run(p->RunLock());
  try {
    p->RunFunction(After, Params);
  } catch (...) {
    HtReportAsyncFailure(p, Func ? u"Completion function" : u"Timer function");
  }
}

void HtReportAsyncFailure(THtScriptParser* Parser, const char16_t* What) {
  String message;
  try {
    throw;
  } catch (const platform::Exception& E) {
    message = E.Message();
  } catch (const std::exception& E) {
    message = platform::Utf8ToString(E.what());
  } catch (...) {
    message = u"unknown exception";
  }
  // A platform failure inside the run carries no position of its own: the run recorded
  // the line.
  if (message.find(u" at line ") == String::npos && Parser)
    message += u" at line " + platform::AsciiToString(std::to_string(Parser->ExceptionLine));
  if (Parser) ++Parser->FAsyncFailures;
  HtMessageSinkOutput(String(What) + u" failed: " + message);
}

}  // namespace vyk
