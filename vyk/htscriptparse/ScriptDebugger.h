// What the engine tells a host's debugger and what a breakpoint holds. A host derives
// its debugger from THtScriptDebugger; every notification is empty here.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class THtScriptParser;
class TScriptFunc;

enum class THtScriptDebuggerMode : uint8_t {
  sdmNone,
  sdmPaused,
  sdmStepOver,
  sdmTraceInto,
  sdmGotoLine,
  sdmGotoFirstLine,
  sdmUntilReturn,
  sdmDisabled,
};

// The kind of a console message (ScriptConsole.h).
enum class THtConsoleMessageType : uint8_t { cmtNone, cmtLog, cmtInfo, cmtWarn, cmtError };

class THtScriptDebugger : public TObject {
 public:
  THtScriptDebugger() = default;

  virtual void OnCreate(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnDestroy(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnRun(THtScriptParser* Sender) { (void)Sender; }
  // Params: the arguments, as an array of Variants.
  virtual void OnRunFunction(THtScriptParser* Sender, TScriptFunc* ScriptFunc, const Variant& Params) {
    (void)Sender, (void)ScriptFunc, (void)Params;
  }
  virtual void OnStop(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnPause(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnResume(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnException(THtScriptParser* Sender, const std::exception& E) { (void)Sender, (void)E; }
  // A message of the script's console (or of Write and Writeln).
  virtual void OnConsoleLog(THtScriptParser* Sender, THtConsoleMessageType MessageType, const String& Text) {
    (void)Sender, (void)MessageType, (void)Text;
  }
  // The exception last reported through OnException, so that each expression it passes
  // through on its way out reports it only once (not owned, compared only).
  const std::exception* CurrentException = nullptr;
  // Called again and again while a script is paused; IsMain tells whether the script
  // runs on the program's main thread.
  virtual void ProcessMessages(THtScriptParser* Sender, bool IsMain) { (void)Sender, (void)IsMain; }
};

class THtBreakpoint : public TObject {
 public:
  String ScriptID;
  String ScriptUnitName;
  int32_t Line = 0;
  // Passes to let by before the breakpoint fires.
  int32_t PassCount = 0;
  int32_t Counter = 0;
  // A script expression; empty for none.
  String Condition;
  String LogMessage;
};

}  // namespace vyk
