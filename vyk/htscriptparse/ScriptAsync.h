// One asynchronous call (Async) or timer (SetTimeout) of a parser: a worker thread runs
// the call's function, or waits out the timer's delay, and then the completion or timer
// function runs on the thread that drains the main-thread queue (never on the worker),
// so that it touches the script's objects only between the parser's other runs.
//
// A started call frees itself once its completion step has run; the parser that started
// it keeps it in its thread list until then, and on destruction ends a waiting timer,
// waits for a running function and frees what it still holds. Workers run script code
// only under the parser's run lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::Variant;

class THtScriptParser;
class TScriptFunc;

class THtAsync : public TObject {
 public:
  THtAsync() { Event.ResetEvent(); }
  // Waits for a worker still running.
  ~THtAsync() override;

  // The value the asynchronous function returned; Null until then.
  Variant Res = Variant::Null();
  // Cleared by the parser's destruction before the event wakes the call.
  std::atomic<THtScriptParser*> Parser{nullptr};
  std::vector<Variant> Params;
  // The function run on the worker; none for a timer. Not owned.
  TScriptFunc* Func = nullptr;
  // The completion function, or the timer's function, compared by identity. Not owned.
  TScriptFunc* After = nullptr;
  // The timer's delay in milliseconds, read as unsigned (so -1 waits until woken).
  int32_t SleepTime = 0;
  std::atomic<bool> Cleared{false};
  // Manual reset; set to end a timer's wait early.
  platform::TEvent Event;
  // Freed by its completion step, or by the parser's destruction (the built-ins set it).
  bool FreeOnTerminate = false;

  // Starts the worker: Execute, then NotifyFinished. std::system_error when the system
  // has no thread to give.
  void Start();
  // On the worker: the asynchronous function under the parser's run lock, or the
  // timer's wait.
  void Execute();
  // On the worker, when Execute has ended: queues ExecAfter on the main-thread queue.
  void NotifyFinished();
  // On the thread that drains the queue: leaves the parser's list, runs the completion
  // or timer function unless cleared, and frees a self-freeing call.
  void ExecAfter();
  // Waits for the worker to end (nothing when none runs).
  void WaitFor();

 private:
  void ThreadMain();
  std::thread FThread;
};

// Inside a catch handler: reports the exception being handled, a failure of an
// asynchronous, completion or timer function of Parser, to the host's message sink with
// the script position it carries.
void HtReportAsyncFailure(THtScriptParser* Parser, const char16_t* What);

}  // namespace vyk
