/*
 * Turns a request for an unsupported step into an exception that names it.
 */
#include "vyk/htscriptparse/ScriptSeams.h"

#include "vyk/htscriptparse/ScriptException.h"

namespace vyk {

void HtScriptStageMissing(std::u16string_view Step) {
  throw EHtScriptException(String(u"The script engine cannot do this yet: ") + String(Step));
}

}  // namespace vyk
