// The parser's steps that the engine's later stages provide: reading programs and
// declarations, and compiling and running statement trees. Each fails with a message
// naming the step until its stage is in.
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptSeams.h"

namespace vyk {

void THtScriptParser::ParseProgram() { HtScriptStageMissing(u"parsing a program"); }

void THtScriptParser::RunTree() { HtScriptStageMissing(u"running statements"); }

void THtScriptParser::CompileTree() { HtScriptStageMissing(u"compiling statements"); }

TScriptFunc* THtScriptParser::ParseFunctionFrom(TScriptTokenizer& Source, bool IsGlobal, bool IsAnonymous) {
  (void)Source, (void)IsGlobal, (void)IsAnonymous;
  HtScriptStageMissing(u"parsing a function declaration");
}

}  // namespace vyk
