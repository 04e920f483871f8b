#include "vyk/htscriptparse/ScriptClass.h"

namespace vyk {

TScriptClass::TScriptClass(const String& AName, THtScriptParser* AParser)
    : FParser(AParser), Name(platform::LowerCase(AName)), Declaration(AName) {}

TScriptClass::~TScriptClass() = default;

void TScriptClass::SetGenericHandler(THtGenericMethodHandler Value) {
  FGenericHandler = Value;
  if (Value) FInheritedGenericHandler = Value;
}

void TScriptClass::GetClassMethods() {
  // The reflection service describes no members of native classes yet: registered
  // classes carry only what their registration adds.
}

}  // namespace vyk
