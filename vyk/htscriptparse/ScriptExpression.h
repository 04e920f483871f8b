// A compiled expression of the script engine. This is its ground floor: where it stands
// (line, position, unit) and the run stack's temporaries. The items, the compiler and
// Calc are built on it by the expression compiler and evaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htscriptparse/ExVariable.h"

namespace vyk {

class THtScriptParser;
class THtScriptUnit;

// The variables of a run: arguments, temporaries and borrowed named variables.
using TScriptStack = std::vector<TExVariable*>;

class TScriptExpression : public TObject {
 public:
  explicit TScriptExpression(THtScriptParser* AParser) : FParser(AParser) {}
  ~TScriptExpression() override;

  THtScriptParser* Parser() const { return FParser; }

  // The 0-based line and 1-based position of the expression's first token, and its unit.
  int32_t Line = 0;
  int32_t ScriptPos = 0;
  THtScriptUnit* ScriptUnit = nullptr;

  // The temporary in slot Index, placed in the run stack there: made when the slot is
  // empty, else cleared of what it held as an object; its value stays the old one until
  // the caller stores another. Both stacks grow by 64 slots when Index is past them.
  TExVariable* TempVar(int32_t Index);
  // A temporary the caller may overwrite holding a copy of the run stack's variable in
  // slot Index (the variable itself when it is a temporary already).
  TExVariable* TempCopy(int32_t Index);

  std::vector<std::unique_ptr<TExVariable>> TempStack;
  TScriptStack RunStack;

 private:
  TExVariable* TempAt(int32_t Index);

  THtScriptParser* FParser;
};

}  // namespace vyk
