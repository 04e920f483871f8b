#include "vyk/htscriptparse/ScriptFunc.h"

#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptSeams.h"
#include "vyk/htscriptparse/ScriptStatement.h"

namespace vyk {

TScriptFunc::TScriptFunc(bool AIsExternal)
    : IsExternal(AIsExternal), LocalVars(std::make_unique<TExVariables>(nullptr)) {}

TScriptFunc::~TScriptFunc() {
  LocalVars.reset();
  fBody.reset();
}

void TScriptFunc::SetName(const String& Value) {
  FunName = platform::LowerCase(Value);
  fName = Value;
}

void TScriptFunc::Run(THtScriptParser* Sender, TObject* AObject, TScriptStack& Stack, int32_t StackTop,
                      int32_t AParamCount, Variant& Res) {
  (void)AObject;
  // The call stack the error messages and the debugger show: this function and the line
  // it was called from, removed again however the call ends.
  struct TDebugFrame {
    THtScriptParser* P;
    TDebugFrame(THtScriptParser* AP, TScriptFunc* F) : P(AP) {
      P->DebugStack.push_back(F);
      P->DebugLineStack.push_back(P->CurrentLine());
    }
    ~TDebugFrame() {
      P->DebugStack.pop_back();
      P->DebugLineStack.pop_back();
    }
  } frame(Sender, this);
  if (MagicFunc) {
    MagicFunc(Sender, Stack, StackTop, AParamCount, Res);
    return;
  }
  if (!IsExternal) HtScriptStageMissing(u"running a script function");
  if (!DllName.empty()) HtScriptStageMissing(u"calling a routine of a shared library");
  HtScriptStageMissing(u"calling a registered native routine");
}

void TScriptFunc::SetBody(std::unique_ptr<TScriptStatement> ABody) { fBody = std::move(ABody); }

void TScriptFunc::Compile() {
  if (!fBody) return;
  // The body's names are this function's locals first.
  THtScriptParser* parser = Owner;
  TScriptFunc* saved = parser ? parser->LocalFunc : nullptr;
  if (parser) parser->LocalFunc = this;
  try {
    fBody->Compile();
  } catch (...) {
    if (parser) parser->LocalFunc = saved;
    throw;
  }
  if (parser) parser->LocalFunc = saved;
}

}  // namespace vyk
