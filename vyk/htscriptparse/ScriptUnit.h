// A source unit of a parser (the main program or a unit named in a uses clause), and
// the warnings collected on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

class THtBreakpoint;
class THtScriptParser;

enum class THtWarningType : uint8_t { swtError, swtWarning, swtHint };

class THtScriptWarning : public TObject {
 public:
  String Message;
  // 0-based line; 1-based positions of the token's first and last characters.
  int32_t SourceLine = 0;
  int32_t SourcePos = 0;
  int32_t EndPos = 0;
  THtWarningType WarningType = THtWarningType::swtWarning;
};

class THtScriptWarnings : public THtObjectList {
 public:
  THtScriptWarnings() : THtObjectList(true) {}
  THtScriptWarning* Add(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos, int32_t AEndPos,
                        THtWarningType AType);
  THtScriptWarning* GetItem(int32_t Index) const { return static_cast<THtScriptWarning*>(Get(Index)); }
};

class THtScriptUnit : public TObject {
 public:
  THtScriptUnit() = default;
  ~THtScriptUnit() override;

  const String& ScriptUnitName() const { return FUnitName; }
  const String& UnitNameLower() const { return fUnitNameLower; }
  // Sets the name and its lower-case key together.
  void SetScriptUnitName(const String& Value);

  // One byte per source line: whether it holds code (0, 1, and 8, 16, 32 for exit,
  // break and continue).
  std::vector<uint8_t> fCodeLines;
  // Breakpoints by line, made with the first one.
  std::unique_ptr<THtIdObjectDictionary> fBreakpoints;
  bool Processed = false;
  String UnitText;
  // The parser whose unit this is, told when a breakpoint comes or goes (none for a unit
  // of no parser).
  THtScriptParser* Owner = nullptr;

  THtScriptWarnings* Warnings() const { return FWarnings.get(); }
  void AddWarning(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos, int32_t AEndPos,
                  THtWarningType AType);
  // Line Line (0-based) of UnitText, split at CR LF, LF or CR; empty outside the text.
  String GetLine(int32_t Line) const;

  int32_t BreakpointCount() const { return fBreakpoints ? fBreakpoints->Count() : 0; }
  THtBreakpoint* GetBreakpointAt(int32_t ALine) const;

  // The breakpoints (ScriptDebuggerBreakpoints.cpp). Only a line whose byte is exactly 1
  // holds code a breakpoint can stop at.
  bool HasCodeAt(int32_t ALine) const;
  // None for a line without code and for a line that has a breakpoint already.
  THtBreakpoint* AddBreakPoint(int32_t ALine, int32_t APassCount, const String& ACondition);
  void RemoveBreakpoint(int32_t ALine);
  void ToggleBreakpoint(int32_t ALine);
  bool HasBreakpointAt(int32_t ALine) const { return GetBreakpointAt(ALine) != nullptr; }
  // In the table's own order (not by line); none outside 0 .. BreakpointCount - 1.
  THtBreakpoint* GetBreakpoint(int32_t Index) const;
  // The line bytes with 2 or-ed into every line that has a breakpoint.
  std::vector<uint8_t> GetLinesAttributes() const;

 private:
  String FUnitName;
  String fUnitNameLower;
  std::unique_ptr<THtScriptWarnings> FWarnings;
};

}  // namespace vyk
