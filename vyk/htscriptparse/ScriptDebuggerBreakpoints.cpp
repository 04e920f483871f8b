// The breakpoints of a unit and the parser's requests that reach them by unit name.
#include <memory>
#include <vector>

#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptUnit.h"

namespace vyk {

namespace {

// Keeps a unit's breakpoints in a table keyed by line number, which is made along with the first
// breakpoint. A line must hold code before it takes a breakpoint, and it holds at most one. Adding
// or removing one is announced to the owning parser. The parser's own methods find the unit by
// name, creating it if need be, and pass the request on.
constexpr int64_t kBreakpointTableCapacity = 4;

}  // namespace

bool THtScriptUnit::HasCodeAt(int32_t ALine) const {
  // Just the value 1 counts as code. The sign is tested before the cast, since -1 would turn into
  // a huge index.
  return ALine >= 0 && static_cast<size_t>(ALine) < fCodeLines.size() && fCodeLines[static_cast<size_t>(ALine)] == 1;
}

THtBreakpoint* THtScriptUnit::AddBreakPoint(int32_t ALine, int32_t APassCount, const String& ACondition) {
  if (HasBreakpointAt(ALine) || !HasCodeAt(ALine)) return nullptr;
  if (!fBreakpoints) fBreakpoints = std::make_unique<THtIdObjectDictionary>(kBreakpointTableCapacity, true);
  auto b = std::make_unique<THtBreakpoint>();
  b->ScriptUnitName = FUnitName;
  b->Line = ALine;
  b->PassCount = APassCount;
  b->Condition = ACondition;
  THtBreakpoint* r = b.get();
  // The table takes over the object. The caller gets a borrowed pointer, good until the line's
  // breakpoint is removed.
  fBreakpoints->Put(ALine, b.release());
  if (Owner) {
    Owner->NoteBreakpointsChanged();
  } else {
    HtOwnerlessBreakpoints.store(true, std::memory_order_relaxed);
  }
  return r;
}

void THtScriptUnit::RemoveBreakpoint(int32_t ALine) {
  if (!fBreakpoints || !HasBreakpointAt(ALine)) return;
  fBreakpoints->Delete(ALine);
  if (Owner) Owner->NoteBreakpointsChanged();
}

void THtScriptUnit::ToggleBreakpoint(int32_t ALine) {
  if (HasBreakpointAt(ALine))
    RemoveBreakpoint(ALine);
  else
    AddBreakPoint(ALine, 0, String());
}

THtBreakpoint* THtScriptUnit::GetBreakpoint(int32_t Index) const {
  if (!fBreakpoints || Index < 0 || Index >= fBreakpoints->Count()) return nullptr;
  int32_t cursor = 0;
  TObject* b = nullptr;
  // Next moves a cursor from entry to entry, so Index 2 takes three calls from the start.
  for (int32_t i = 0; i <= Index; ++i) b = fBreakpoints->Next(cursor);
  return static_cast<THtBreakpoint*>(b);
}

std::vector<uint8_t> THtScriptUnit::GetLinesAttributes() const {
  std::vector<uint8_t> r = fCodeLines;
  for (int32_t i = 0; i < BreakpointCount(); ++i) {
    const THtBreakpoint* b = GetBreakpoint(i);
    // Bit 2 is added to a copy: a code line of 1 becomes 3, while fCodeLines keeps the 1 that
    // HasCodeAt tests for.
    if (b && b->Line >= 0 && static_cast<size_t>(b->Line) < r.size()) r[static_cast<size_t>(b->Line)] |= 2;
  }
  return r;
}

bool THtScriptParser::HasCodeAt(const String& AUnitName, int32_t ALine) {
  return GetOrCreateUnit(AUnitName)->HasCodeAt(ALine);
}

THtBreakpoint* THtScriptParser::AddBreakPoint(const String& AUnitName, int32_t ALine, int32_t APassCount,
                                              const String& ACondition) {
  return GetOrCreateUnit(AUnitName)->AddBreakPoint(ALine, APassCount, ACondition);
}

void THtScriptParser::ToggleBreakpoint(const String& AUnitName, int32_t ALine) {
  GetOrCreateUnit(AUnitName)->ToggleBreakpoint(ALine);
}

void THtScriptParser::RemoveBreakpoint(const String& AUnitName, int32_t ALine) {
  GetOrCreateUnit(AUnitName)->RemoveBreakpoint(ALine);
}

}  // namespace vyk
