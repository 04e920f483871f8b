// The debugger's side of the parser: the mode, the pause decision before each
// evaluation and breakpoint hits.
#include <sys/syscall.h>
#include <unistd.h>

#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptUnit.h"

namespace vyk {

namespace {

bool OnMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

}  // namespace

void THtScriptParser::UpdateDebugStopPossible() {
  std::lock_guard lock(FDebugStopLock);
  const THtScriptDebuggerMode mode = DebuggerMode();
  bool possible = mode != THtScriptDebuggerMode::sdmDisabled;
  if (possible && mode == THtScriptDebuggerMode::sdmNone) {
    possible = false;
    int32_t cursor = 0;
    while (TObject* unit = FUnits ? FUnits->Next(cursor) : nullptr)
      if (static_cast<const THtScriptUnit*>(unit)->BreakpointCount() > 0) {
        possible = true;
        break;
      }
  }
  FDebugStopPossible.store(possible, std::memory_order_relaxed);
}

void THtScriptParser::StoreDebuggerMode(THtScriptDebuggerMode Value) {
  FDebuggerMode = Value;
  UpdateDebugStopPossible();
}

void THtScriptParser::SetDebuggerMode(THtScriptDebuggerMode Value) {
  const THtScriptDebuggerMode old = FDebuggerMode.exchange(Value);
  UpdateDebugStopPossible();
  THtScriptDebugger* d = NotifyTarget();
  if (!d) return;
  if (Value == THtScriptDebuggerMode::sdmPaused && old != THtScriptDebuggerMode::sdmPaused) d->OnPause(this);
  if (old == THtScriptDebuggerMode::sdmPaused && Value != THtScriptDebuggerMode::sdmPaused) d->OnResume(this);
}

void THtScriptParser::DebugCheckpoint() {
  // Without a debugging mode and without breakpoints nothing can pause: the common case,
  // before every evaluation.
  {
    const THtScriptDebuggerMode mode = DebuggerMode();
    if (mode == THtScriptDebuggerMode::sdmNone || mode == THtScriptDebuggerMode::sdmDisabled) {
      const THtScriptUnit* unit = CurrentUnit();
      if (mode == THtScriptDebuggerMode::sdmDisabled || !unit || unit->BreakpointCount() == 0) return;
    }
  }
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
  // 2. Breakpoints. The target of an assignment is evaluated after its right side, on
  // the same pass over the line: only the right side counts as the pass, so that a pass
  // count counts passes and a breakpoint stops once on each.
  const THtScriptDebuggerMode mode = DebuggerMode();
  const bool target = CurrentExpression && CurrentExpression->fIsAssign;
  if (!target && mode != THtScriptDebuggerMode::sdmPaused && mode != THtScriptDebuggerMode::sdmDisabled && unit &&
      unit->BreakpointCount() > 0) {
    THtBreakpoint* b = unit->GetBreakpointAt(line);
    if (b && BreakpointHit(b)) SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
  }
  // 3. The pause lasts until the mode changes; the mode is read afresh every round, so
  // a debugger on another thread ends it.
  // Asked only while paused: the thread test costs two system calls, and the checkpoint
  // runs before every evaluation.
  if (DebuggerMode() != THtScriptDebuggerMode::sdmPaused) return;
  // Nobody could end a pause without a debugger: the script runs on.
  if (!NotifyTarget()) {
    SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
    return;
  }
  const bool isMain = OnMainThread();
  while (DebuggerMode() == THtScriptDebuggerMode::sdmPaused) {
    if (THtScriptDebugger* d = NotifyTarget()) {
      d->ProcessMessages(this, isMain);
    } else {
      // The debugger was taken away during the pause.
      SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
    }
  }
}

bool THtScriptParser::BreakpointHit(THtBreakpoint* Breakpoint) {
  ++Breakpoint->Counter;
  if (Breakpoint->Counter < Breakpoint->PassCount) return false;
  if (!Breakpoint->Condition.empty()) return platform::VarSameValue(Evaluate(Breakpoint->Condition), Variant(true));
  return true;
}

void THtScriptParser::Continue() { SetDebuggerMode(THtScriptDebuggerMode::sdmNone); }

void THtScriptParser::Halt() { FHalt = true; }

void THtScriptParser::TraceInto() {
  FDebugLastExecutedLine = CurrentLine();
  fDebugLastExecutedPos = CurrentPos();
  FDebugLastExecutedUnit = CurrentUnit();
  SetDebuggerMode(THtScriptDebuggerMode::sdmTraceInto);
}

void THtScriptParser::StepOver() {
  FDebugLastExecutedLine = CurrentLine();
  fDebugLastExecutedPos = CurrentPos();
  FDebugLastStackCount = static_cast<int32_t>(DebugStack.size());
  SetDebuggerMode(THtScriptDebuggerMode::sdmStepOver);
}

void THtScriptParser::RunUntilReturn() {
  FDebugLastExecutedLine = CurrentLine();
  fDebugLastExecutedPos = CurrentPos();
  FDebugLastExecutedUnit = CurrentUnit();
  FDebugLastStackCount = static_cast<int32_t>(DebugStack.size());
  SetDebuggerMode(THtScriptDebuggerMode::sdmUntilReturn);
}

void THtScriptParser::RuntoCursor(const String& AUnitName, int32_t ALine) {
  FDebugRuntoUnit = GetOrCreateUnit(AUnitName);
  fDebugRuntoLine = ALine;
  SetDebuggerMode(THtScriptDebuggerMode::sdmGotoLine);
}

void THtScriptParser::RuntoFirstLine() {
  if (DebuggerMode() != THtScriptDebuggerMode::sdmDisabled) SetDebuggerMode(THtScriptDebuggerMode::sdmGotoFirstLine);
}

TExVariable* THtScriptParser::GetDebugVariable(const String& Name) {
  for (auto f = DebugStack.rbegin(); f != DebugStack.rend(); ++f)
    if (*f && (*f)->LocalVars)
      if (TExVariable* v = (*f)->LocalVars->GetVariable(Name, false)) return v;
  return FindVariable(Name, false, false);
}

}  // namespace vyk
