// The expression's step that a later stage of the engine provides: the static type check
// of tolerant mode. It fails with a message naming the step until its stage is in.
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptSeams.h"

namespace vyk {

void TScriptExpression::CheckTypes(THtTypeStackItem*) { HtScriptStageMissing(u"checking expression types"); }

}  // namespace vyk
