// The console object every parser owns and offers to scripts as "console": log, info,
// warn, error, assert, time and timeend. Messages go to the parser's debugger, else the
// process-wide one, else the host's message sink (standard error unless the host sets
// a callback). The console is also the millisecond clock of its timers; tests replace
// the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class TFastStringList;
class THtScriptParser;

// When a console timer was started.
class TTimeObject : public TObject {
 public:
  explicit TTimeObject(int64_t ATicks) : Ticks(ATicks) {}
  int64_t Ticks;
};

class THtConsole : public TObject {
 public:
  using TClock = std::function<int64_t()>;

  THtConsole();
  ~THtConsole() override;

  // Ticks of the steady clock per millisecond; the steady clock always reports one.
  int64_t FFrequency = 0;
  bool FIsHighResolution = false;
  // Timer labels (sorted, without regard to case), each with its TTimeObject; owned.
  std::unique_ptr<TFastStringList> TimeList;

  // Milliseconds on the console's clock.
  int64_t GetTicks() const;
  // Replaces the clock (tests); an empty one puts the steady clock back.
  void SetClock(TClock Clock) { FClock = std::move(Clock); }
  // Deliberately the timers take a lock: every parser names the global parser's console
  // as "console", and the runs of different parsers (an asynchronous call's among them)
  // may go on at once.
  std::mutex& TimersLock() { return FTimersLock; }

 private:
  TClock FClock;
  std::mutex FTimersLock;
};

// The generic member handler of consoles: log, info, warn, error, assert, time and
// timeend (ASCII letter case ignored); false for any other name, left to the class's
// ordinary members.
bool ConsoleMethod(THtScriptParser* Sender, TObject* Instance, const String& MethodName, TScriptStack& Params,
                   int32_t StackTop, int32_t AParamCount, bool IsSetter, Variant& Res);

// Where messages go that no debugger takes. May be called from any thread (the
// failures of asynchronous calls are reported from their workers).
using THtMessageSink = std::function<void(const String& Text)>;
// An empty sink puts standard error back.
void HtSetMessageSink(THtMessageSink Sink);
// Hands Text to the host's sink.
void HtMessageSinkOutput(const String& Text);
// A message of Sender's scripts: to its instance debugger, else the process-wide one,
// else the sink (where the type is lost). Answers whether a debugger took it.
bool HtConsoleOutput(THtScriptParser* Sender, THtConsoleMessageType Kind, const String& Text);

}  // namespace vyk
