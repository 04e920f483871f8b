#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk {

namespace {
constexpr size_t kStackGrowth = 64;
}

TScriptExpression::~TScriptExpression() = default;

TExVariable* TScriptExpression::TempAt(int32_t Index) {
  const size_t at = static_cast<size_t>(Index);
  if (at >= TempStack.size()) {
    TempStack.resize(TempStack.size() + kStackGrowth);
    RunStack.resize(RunStack.size() + kStackGrowth, nullptr);
  }
  std::unique_ptr<TExVariable>& slot = TempStack[at];
  if (!slot) {
    slot = std::make_unique<TExVariable>(String(), 0, true);
  } else {
    slot->ClearObject();
  }
  return slot.get();
}

TExVariable* TScriptExpression::TempVar(int32_t Index) {
  TExVariable* temp = TempAt(Index);
  RunStack[static_cast<size_t>(Index)] = temp;
  return temp;
}

TExVariable* TScriptExpression::TempCopy(int32_t Index) {
  const size_t at = static_cast<size_t>(Index);
  TExVariable* current = at < RunStack.size() ? RunStack[at] : nullptr;
  if (current && current->IsTemp()) {
    current->ClearObject();
    return current;
  }
  TExVariable* temp = TempAt(Index);
  if (current) temp->FValue = current->FValue;
  RunStack[at] = temp;
  return temp;
}

}  // namespace vyk
