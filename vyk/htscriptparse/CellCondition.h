// The test of a spreadsheet's "cellIs" conditional format: "value", the rule's operator
// and its formula, compiled once under the document profile (ScriptExpression.h), then
// evaluated for each cell with the cell's value. A formula from a file reaches nothing
// but its own literals and the cell's value; what the profile refuses fails while
// compiling, with the reason, and the caller skips the rule.
#pragma once

#include <memory>
#include <string_view>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

namespace vyk {

using platform::String;
using platform::Variant;

class TScriptExpression;

class THtCellCondition {
 public:
  // Compiles the rule; EHtScriptException with the reason when the formula is refused or
  // broken.
  THtCellCondition(std::u16string_view OperatorName, const String& Formula);
  ~THtCellCondition();
  THtCellCondition(const THtCellCondition&) = delete;
  THtCellCondition& operator=(const THtCellCondition&) = delete;

  // As the constructor, but a refusal gives none with its message in Reason.
  static std::unique_ptr<THtCellCondition> TryCreate(std::u16string_view OperatorName, const String& Formula,
                                                     String& Reason);
  // "=" for "equal" and for any name not known, ">" "greaterThan", "<" "lessThan", ">="
  // "greaterThanOrEqual", "<=" "lessThanOrEqual", "<>" "notEqual".
  static std::u16string_view OperatorText(std::u16string_view OperatorName);

  // Whether the rule holds for a cell of that value (a number, a text or Empty): the
  // result converts to True. A failure of the evaluation (a division by zero, the step
  // or text bound) raises EHtScriptException.
  bool Matches(const Variant& CellValue);
  // The expression text compiled.
  const String& Text() const { return FText; }

 private:
  String FText;
  std::unique_ptr<TScriptExpression> FExpression;
};

}  // namespace vyk
