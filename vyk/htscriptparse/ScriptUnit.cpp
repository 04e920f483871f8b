/*
 * Keeps a source unit's name, warnings and text lines, and finds its breakpoints. The warning list
 * is created by the first warning and the breakpoint table may be absent too, so readers must
 * expect null for either. Line lookup scans the text from its start on each call, so its cost
 * grows with the line number.
 */
#include "vyk/htscriptparse/ScriptUnit.h"

#include "vyk/htscriptparse/ScriptDebugger.h"

namespace vyk {

THtScriptWarning* THtScriptWarnings::Add(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos,
                                         int32_t AEndPos, THtWarningType AType) {
  auto* w = new THtScriptWarning;
  w->Message = AMessage;
  w->SourceLine = ASourceLine;
  w->SourcePos = ASourcePos;
  w->EndPos = AEndPos;
  w->WarningType = AType;
  // The qualified name is needed because this class's own Add hides the base list's. The returned
  // pointer refers to the object now in the list.
  THtObjectList::Add(w);
  return w;
}

THtScriptUnit::~THtScriptUnit() {
  fBreakpoints.reset();
  FWarnings.reset();
}

void THtScriptUnit::SetScriptUnitName(const String& Value) {
  FUnitName = Value;
  fUnitNameLower = platform::LowerCase(Value);
}

void THtScriptUnit::AddWarning(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos, int32_t AEndPos,
                               THtWarningType AType) {
  if (!FWarnings) FWarnings = std::make_unique<THtScriptWarnings>();
  FWarnings->Add(AMessage, ASourceLine, ASourcePos, AEndPos, AType);
}

String THtScriptUnit::GetLine(int32_t Line) const {
  if (Line < 0) return String();
  int32_t current = 0;
  size_t start = 0;
  const size_t n = UnitText.size();
  // Running to i == n lets the end of the text close a last line that has no line break.
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && UnitText[i] != u'\r' && UnitText[i] != u'\n') continue;
    if (current == Line) return UnitText.substr(start, i - start);
    if (i == n) break;
    if (UnitText[i] == u'\r' && i + 1 < n && UnitText[i + 1] == u'\n') ++i;
    start = i + 1;
    ++current;
    // A final line break ends the last line; no empty line follows it.
    if (start == n) break;
  }
  return String();
}

THtBreakpoint* THtScriptUnit::GetBreakpointAt(int32_t ALine) const {
  if (!fBreakpoints) return nullptr;
  TObject* found = nullptr;
  return fBreakpoints->TryGetValue(ALine, found) ? static_cast<THtBreakpoint*>(found) : nullptr;
}

}  // namespace vyk
