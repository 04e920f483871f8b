#include "vyk/htscriptparse/CellCondition.h"

#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk {

using namespace platform;

std::u16string_view THtCellCondition::OperatorText(std::u16string_view OperatorName) {
  if (OperatorName == u"greaterThan") return u">";
  if (OperatorName == u"lessThan") return u"<";
  if (OperatorName == u"greaterThanOrEqual") return u">=";
  if (OperatorName == u"lessThanOrEqual") return u"<=";
  if (OperatorName == u"notEqual") return u"<>";
  return u"=";
}

THtCellCondition::THtCellCondition(std::u16string_view OperatorName, const String& Formula)
    : FText(u"value" + String(OperatorText(OperatorName)) + Formula) {
  FExpression = TScriptExpression::CreateAndParse(FText, TScriptProfile::spDocument);
}

THtCellCondition::~THtCellCondition() = default;

std::unique_ptr<THtCellCondition> THtCellCondition::TryCreate(std::u16string_view OperatorName, const String& Formula,
                                                              String& Reason) {
  try {
    auto c = std::make_unique<THtCellCondition>(OperatorName, Formula);
    Reason.clear();
    return c;
  } catch (const EHtScriptException& e) {
    Reason = e.Message();
    return nullptr;
  }
}

bool THtCellCondition::Matches(const Variant& CellValue) {
  static const String kValue = u"value";
  FExpression->SetVar(kValue, CellValue);
  Variant result;
  try {
    result = FExpression->Calc();
  } catch (const EHtScriptException&) {
    throw;
  } catch (const platform::Exception& e) {
    // The platform's errors (a division by zero) end the rule as the engine's own do.
    throw EHtScriptException(e.Message());
  }
  if (result.VType() == varBoolean) return result.RawBool();
  // Whatever else converts to True holds; what converts to nothing does not.
  try {
    return VarToBoolean(result);
  } catch (const EVariantError&) {
    return false;
  }
}

}  // namespace vyk
