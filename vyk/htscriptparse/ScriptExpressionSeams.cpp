// The expression's steps that later stages of the engine provide: the operators over
// Variants and the static type check of tolerant mode. Each fails with a message naming
// the step until its stage is in.
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptSeams.h"

namespace vyk {

void TScriptExpression::OpPlus(TExOperation) { HtScriptStageMissing(u"computing an operator"); }
void TScriptExpression::OpMinus(TExOperation) { HtScriptStageMissing(u"computing an operator"); }
void TScriptExpression::OpMul(TExOperation) { HtScriptStageMissing(u"computing an operator"); }
void TScriptExpression::OpDiv(TExOperation) { HtScriptStageMissing(u"computing an operator"); }
void TScriptExpression::OpGeneral(TExOperation) { HtScriptStageMissing(u"computing an operator"); }

void TScriptExpression::CheckTypes(THtTypeStackItem*) { HtScriptStageMissing(u"checking expression types"); }

}  // namespace vyk
