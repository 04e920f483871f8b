// The debugger's side of the parser: the mode, the pause decision before each
// evaluation and breakpoint hits.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptUnit.h"

namespace vyk {

namespace {

bool OnMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

}  // namespace

void THtScriptParser::SetDebuggerMode(THtScriptDebuggerMode Value) {
  const THtScriptDebuggerMode old = FDebuggerMode.exchange(Value);
  THtScriptDebugger* d = NotifyTarget();
  if (!d) return;
  if (Value == THtScriptDebuggerMode::sdmPaused && old != THtScriptDebuggerMode::sdmPaused) d->OnPause(this);
  if (old == THtScriptDebuggerMode::sdmPaused && Value != THtScriptDebuggerMode::sdmPaused) d->OnResume(this);
}

void THtScriptParser::DebugCheckpoint() {
  const int32_t line = CurrentLine();
  const int32_t pos = CurrentPos();
  THtScriptUnit* unit = CurrentUnit();
  const int32_t depth = static_cast<int32_t>(DebugStack.size());
  bool pause = false;
  // 1. By mode.
  switch (DebuggerMode()) {
    case THtScriptDebuggerMode::sdmStepOver:
      if (!(line == FDebugLastExecutedLine && fDebugLastExecutedPos > pos))
        pause = FDebugLastStackCount == -1 || FDebugLastStackCount == depth;
      break;
    case THtScriptDebuggerMode::sdmTraceInto:
      pause = line != FDebugLastExecutedLine || unit != FDebugLastExecutedUnit || pos >= fDebugLastExecutedPos;
      break;
    case THtScriptDebuggerMode::sdmGotoLine:
      pause = line == fDebugRuntoLine && unit == FDebugRuntoUnit;
      break;
    case THtScriptDebuggerMode::sdmGotoFirstLine:
      pause = true;
      break;
    case THtScriptDebuggerMode::sdmUntilReturn:
      pause = depth < FDebugLastStackCount;
      break;
    default:
      break;
  }
  if (pause) SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
  // 2. Breakpoints.
  const THtScriptDebuggerMode mode = DebuggerMode();
  if (mode != THtScriptDebuggerMode::sdmPaused && mode != THtScriptDebuggerMode::sdmDisabled && unit &&
      unit->BreakpointCount() > 0) {
    THtBreakpoint* b = unit->GetBreakpointAt(line);
    if (b && BreakpointHit(b)) SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
  }
  // 3. The pause lasts until the mode changes; the mode is read afresh every round, so
  // a debugger on another thread ends it.
  const bool isMain = OnMainThread();
  while (DebuggerMode() == THtScriptDebuggerMode::sdmPaused) {
    if (THtScriptDebugger* d = NotifyTarget()) {
      d->ProcessMessages(this, isMain);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

bool THtScriptParser::BreakpointHit(THtBreakpoint* Breakpoint) {
  ++Breakpoint->Counter;
  if (Breakpoint->Counter < Breakpoint->PassCount) return false;
  if (!Breakpoint->Condition.empty()) return platform::VarSameValue(Evaluate(Breakpoint->Condition), Variant(true));
  return true;
}

}  // namespace vyk
