// A parser for evaluating expressions in tests: a class TWidget with a descendant
// TGadget, the set constructor _createarray, a function F that counts its calls and
// answers True, and One(a) that answers its argument.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk::tests {

// Neither class has members; the tests need just two native types, one derived from the other, to
// try casts on.
class TEvalWidget : public TObject {};
class TEvalGadget : public TEvalWidget {};

// One counter for all fixtures. The fixture's constructor sets it back to 0, so read it before
// building another fixture.
inline int gFCalls = 0;

inline void CountingF(THtScriptParser*, TScriptStack&, int32_t, int32_t, Variant& Res) {
  ++gFCalls;
  Res = Variant(true);
}

inline void OneArgument(THtScriptParser*, TScriptStack& Stack, int32_t Top, int32_t, Variant& Res) {
  // Top is the slot of the last argument, which for a function of one parameter is that parameter.
  Res = Stack[static_cast<size_t>(Top)]->Value();
}

// The set literal as the built-in library builds it: each range a pair [lower, upper].
inline void CreateArray(THtScriptParser*, TScriptStack& Stack, int32_t Top, int32_t Count, Variant& Res) {
  // An empty literal has Count 0, so the bounds are 0 and -1 and the loop below does not run.
  Res = Variant::CreateArray(0, Count - 1);
  for (int32_t i = 0; i < Count; ++i) {
    // The arguments fill the slots Top - Count + 1 to Top in written order. With Top 5 and Count 3
    // they are read from slots 3, 4 and 5.
    Variant v = Stack[static_cast<size_t>(Top - Count + 1 + i)]->Value();
    Res.PutElement(i, v.VType() == kScriptRangeType ? HtRangeBounds(v) : v);
  }
}

struct TEvalFixture {
  // The names are registered before NewExpression, because parsing already looks functions up by
  // name.
  explicit TEvalFixture(const platform::String& Text) : Parser(Text) {
    Parser.fScriptGlobal = HtScriptGlobal();
    // Static, so the native classes are registered once per process, however many fixtures are
    // built; each parser then gets its own entry for them below.
    static const THtNativeClass* widget = HtRegisterNativeClass<TEvalWidget>(u"TWidget", u"Widgets");
    static const THtNativeClass* gadget = HtRegisterNativeClass<TEvalGadget, TEvalWidget>(u"TGadget", u"Widgets");
    Parser.RegisterClass(platform::String(), nullptr, widget);
    Parser.RegisterClass(platform::String(), nullptr, gadget);
    Parser.RegisterMagicFunc(u"_createarray", CreateArray, -1, u"function _createarray(...): variant");
    Parser.RegisterMagicFunc(u"F", CountingF, 0, u"function F: boolean");
    TScriptFunc* one = Parser.RegisterMagicFunc(u"One", OneArgument, 1, u"function One(a: variant): variant");
    // Makes the argument compulsory: OneArgument reads Stack[Top] without looking at the count.
    one->MinParamCount = 1;
    // NewExpression starts from the current token, so the tokenizer must already stand on the
    // first one.
    Parser.Tokenizer->NextNonSpace();
    gFCalls = 0;
    Expression = Parser.NewExpression();
  }
  // Sets a global the expression names (it exists once compiled).
  TEvalFixture& Set(const platform::String& Name, const platform::Variant& Value) {
    Parser.SetVar(Name, Value);
    // Returning the fixture lets a test build, set and calculate in one statement on a temporary.
    return *this;
  }
  platform::Variant Calc() { return Expression->Calc(); }

  // Declared before Expression, so it is destroyed after it; the expression works on this parser
  // for as long as it lives.
  THtScriptParser Parser;
  std::unique_ptr<TScriptExpression> Expression;
};

// "Kind value" of a result.
inline std::string DescribeValue(const platform::Variant& V) {
  using namespace platform;
  // Null and Empty give their kind alone, as in "Null"; an Integer 3 gives "Integer 3".
  if (V.IsNull() || V.IsEmpty()) return StringToUtf8(VarTypeAsText(V.VType()));
  if (V.VType() == kScriptObjectType) return "Object";
  return StringToUtf8(VarTypeAsText(V.VType())) + " " + StringToUtf8(VarToString(V));
}

// Everything a registration's reading gives a function, classes by name.
inline std::string DescribeRegistration(const TScriptFunc& F) {
  using platform::StringToUtf8;
  auto className = [](const TScriptClass* C) { return C ? StringToUtf8(C->Name) : std::string("-"); };
  std::ostringstream s;
  s << StringToUtf8(F.Name()) << " key " << StringToUtf8(F.FunName) << " [" << StringToUtf8(F.Declaration) << "] "
    << F.ParamCount << "/" << F.MinParamCount << " (";
  // A negative ParamCount prints an empty parameter list.
  for (int32_t i = 0; i < F.ParamCount; ++i) {
    const TFuncParam& p = F.Params[static_cast<size_t>(i)];
    s << (p.VarFlag ? "var " : "") << StringToUtf8(p.Name) << ":" << p.ParamType << ":" << className(p.ParamClass)
      << "=" << DescribeValue(p.DefaultValue) << "; ";
  }
  // Pointers are printed as 1 or 0 for set or not, so the text does not change with addresses from
  // run to run.
  s << ") -> " << F.ResultType << ":" << className(F.ResultClass) << ":" << StringToUtf8(F.DeclaredResultType)
    << " lines " << F.DeclarationLine << "," << F.ImplementationLine << " unit " << (F.ScriptUnit != nullptr)
    << " description [" << StringToUtf8(F.Description) << "] external " << F.IsExternal << " method " << F.IsMethod
    << " magic " << (F.MagicFunc != nullptr) << " public " << F.IsPublic << " body " << (F.Body() != nullptr);
  return s.str();
}

}  // namespace vyk::tests
