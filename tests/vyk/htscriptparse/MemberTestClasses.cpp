/*
 * Sets up native classes for scripts to reach and runs scripts against them. Registration has two
 * parts: the reflection and native class entries are made once per process, while the script
 * classes are added again whenever the current global parser lacks them. A TMemberRun does the
 * registration before its parser is built, takes host objects as globals, then parses and runs the
 * text. Some registered setters and the destructor report to one static recorder, which keeps its
 * values from test to test.
 */
#include "tests/vyk/htscriptparse/MemberTestClasses.h"

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptEventProperty.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk::tests {

using namespace platform;

namespace {

// The arguments are the top Count slots of the stack, the last one at Top: with Top 4 and Count 3
// they are slots 2, 3 and 4. Copying upwards from the lowest keeps the order in which they were
// written.
void CreateArray(THtScriptParser*, TScriptStack& Stack, int32_t Top, int32_t Count, Variant& Res) {
  Res = Variant::CreateArray(0, Count - 1);
  for (int32_t i = 0; i < Count; ++i) Res.PutElement(i, Stack[static_cast<size_t>(Top - Count + 1 + i)]->Value());
}

// Answers true when it has dealt with the name and false to pass it on to the ordinary lookup. A
// call on the class itself comes with a null Instance, for which the cast gives null too, so Magic
// needs an object and Sum needs none.
bool GenericMembers(THtScriptParser*, TObject* Instance, const String& MethodName, TScriptStack& Params,
                    int32_t StackTop, int32_t AParamCount, bool IsSetter, Variant& Res) {
  auto* g = dynamic_cast<TMemberGeneric*>(Instance);
  if (SameText(MethodName, u"Magic") && g) {
    if (IsSetter) {
      // On a write, Res carries the value in; on a read it carries the result out.
      g->Stored = Res;
    } else {
      Res = Variant(int32_t{42});
    }
    return true;
  }
  if (SameText(MethodName, u"Sum") && !Instance) {
    int32_t sum = 0;
    for (int32_t i = 0; i < AParamCount; ++i) sum += VarToInteger(Params[static_cast<size_t>(StackTop - AParamCount + 1 + i)]->FValue);
    Res = Variant(sum);
    return true;
  }
  return false;
}

}  // namespace

// The count of -1 goes with the open parameter list of the declaration: a literal may have any
// number of elements.
void AddSetConstructor(THtScriptParser& Parser) {
  Parser.RegisterMagicFunc(u"_createarray", CreateArray, -1, u"function _createarray(...): variant");
}

// Members are initialised in the order they are declared, and FRegistered stands before P, so the
// comma expression registers the classes before the parser is built. Moving P ahead of it would
// undo that.
TMemberRun::TMemberRun(const String& Text) : FRegistered((RegisterMemberClasses(), true)), P(Text) {
  AddSetConstructor(P);
}

// Runs while P still exists, since members are destroyed after this body. The objects are not
// deleted; their owners keep them.
TMemberRun::~TMemberRun() {
  for (TObject* o : Forget) HtForgetObject(o);
}

// Makes the object a global of the script and notes it for the destructor. Answers the run itself
// so that calls can be chained.
TMemberRun& TMemberRun::Obj(const String& Name, TObject* O) {
  P.SetObj(Name, O);
  Forget.push_back(O);
  return *this;
}

void TMemberRun::Run() {
  P.Parse();
  P.Run();
}

std::string TMemberRun::Failure() {
  return ::tests::ExceptionMessage([&] { Run(); });
}

// Can be called as often as wanted: the static initialiser does its part on the first call only,
// and the script classes are added just when the current global parser does not have them.
TMemberSetterCalls& RegisterMemberClasses() {
  static TMemberSetterCalls calls;
  static bool done = [] {
    // A set type handed to the Style property, whose C++ type is a plain uint32_t, so that it is
    // treated as a set of bits.
    const THtTypeInfo* styles = HtNewTypeInfo(u"TMemberStyles", THtTypeKind::Set);
    // The closing true makes Items the default property, which lets a script write bar.Lines[1].
    // An index outside the vector throws from at() instead of touching other memory.
    HtRegisterClass<TMemberLines>(u"TMemberLines")
        .IndexedProperty(
            u"Items", [](const TMemberLines& L, int32_t I) { return L.Items.at(static_cast<size_t>(I)); },
            [](TMemberLines& L, int32_t I, const String& V) { L.Items.at(static_cast<size_t>(I)) = V; }, true);
    // Count, Other and Lines are given no setter and so are read-only. OnKey is registered under
    // the type name TKeyEvent, which the assignment test expects to see refused.
    HtRegisterClass<TMemberBar>(u"TMemberBar")
        .Property(u"Count", [](const TMemberBar& B) { return B.Count; })
        .Property(u"Other", [](const TMemberBar& B) { return B.Other; })
        .Property(
            u"Caption", [](const TMemberBar& B) { return B.Caption; }, [](TMemberBar& B, const String& S) { B.Caption = S; },
            THtVisibility::Public)
        .Property(
            u"Style", [](const TMemberBar& B) { return B.Style; }, [](TMemberBar& B, uint32_t S) { B.Style = S; },
            THtVisibility::Published, styles)
        .Property(u"Lines", [](const TMemberBar& B) { return static_cast<TMemberLines*>(B.Lines.get()); },
                  THtVisibility::Public)
        .Member(HtEventProperty(u"OnClick", &TMemberBar::OnClick))
        .Member(HtEventProperty(u"OnKey", &TMemberBar::OnKey, u"TKeyEvent"))
        .Method(u"Twice", &TMemberBar::Twice, u"function Twice(A: Integer): Integer")
        .Method(u"GetValue", &TMemberBar::GetValue, u"function GetValue(I: Integer): string")
        .Method(u"Swap", &TMemberBar::Swap, u"procedure Swap")
        .Method(u"Echo", &TMemberBar::Echo, u"function Echo(V: Variant): Variant")
        .Property(
            u"Data", [](const TMemberBar& B) { return B.Data; },
            [](TMemberBar& B, const Variant& V) { B.Data = V; }, THtVisibility::Public)
        .ClassMethod(u"Half", +[](int32_t A) { return A / 2; }, u"class function Half(A: Integer): Integer")
        .IndexedProperty(u"Values", [](const TMemberBar& B, int32_t I) { return B.GetValue(I); })
        .AccessMethods(u"GetValue", String())
        .Field(u"Tag", &TMemberBar::Tag)
        .Field(u"Ratio", &TMemberBar::Ratio);
    HtRegisterClass<TMemberBaz>(u"TMemberBaz").Property(u"Count", [](const TMemberBaz& B) { return B.Count; });
    HtRegisterClass<TMemberFoo>(u"TMemberFoo").Field(u"Value", &TMemberFoo::Value);
    HtRegisterClass<TMemberGeneric>(u"TMemberGeneric");
    // Both fields are pointers to objects, so an index on them goes to the default property of the
    // object they point to: TMemberLines has one, TMemberGeneric has none.
    HtRegisterClass<TMemberHolder>(u"TMemberHolder")
        .Field(u"Lines", &TMemberHolder::Lines)
        .Field(u"Plain", &TMemberHolder::Plain);
    HtRegisterNativeClass<TMemberLines>(u"TMemberLines", u"Members");
    HtRegisterNativeClass<TMemberBar>(u"TMemberBar", u"Members");
    HtRegisterNativeClass<TMemberBaz>(u"TMemberBaz", u"Members");
    HtRegisterNativeClass<TMemberFoo>(u"TMemberFoo", u"Members");
    HtRegisterNativeClass<TMemberGeneric>(u"TMemberGeneric", u"Members");
    HtRegisterNativeClass<TMemberHolder>(u"TMemberHolder", u"Members");
    return true;
  }();
  (void)done;
  // The script classes belong to the global parser, which a test may end and another
  // start afresh: registered again in each new one.
  THtScriptGlobal* global = HtScriptGlobal();
  const THtNativeClass* bar = HtFindNativeClass(typeid(TMemberBar));
  // The bar class stands for all three script classes here, because they are registered together
  // in this block. One registered elsewhere would need a check of its own.
  if (global->FindClassbyNativeClass(bar) == nullptr) {
    const THtNativeClass* foo = HtFindNativeClass(typeid(TMemberFoo));
    const THtNativeClass* generic = HtFindNativeClass(typeid(TMemberGeneric));
    TScriptClass* b = global->RegisterClass(String(), nullptr, bar);
    // The getter reads the real caption, but the setter only records the text, so a write to Title
    // is seen in calls and not in the bar. As calls is static, the lambdas use it without
    // capturing it.
    b->RegisterProperty(u"Title", u"string", HtNativeRoutineOf([](TMemberBar* B) { return B->Caption; }),
                        HtNativeRoutineOf([](TMemberBar*, const String& S) { calls.Caption = S; }), String(), false);
    // The u"Integer" at the end declares the index, which reaches both routines ahead of the
    // value: bar.Cells[3] := 'v' arrives as I = 3, S = 'v', and reading Cells[4] gives cell4.
    b->RegisterProperty(
        u"Cells", u"string", HtNativeRoutineOf([](TMemberBar*, int32_t I) { return u"cell" + AsciiToString(std::to_string(I)); }),
        HtNativeRoutineOf([](TMemberBar*, int32_t I, const String& S) {
          calls.Index = I;
          calls.Item = S;
        }),
        u"Integer", false);
    TScriptFunc* destroy = b->RegisterMethod(u"Destroy", HtNativeRoutineOf([](TMemberBar* B) {
                                               ++calls.Destroyed;
                                               delete B;
                                             }),
                                             false);
    // With this flag a script's call leaves the variable Null, so it does not keep pointing at the
    // deleted object.
    destroy->IsDestructor = true;
    global->RegisterClass(String(), nullptr, generic)->SetGenericHandler(GenericMembers);
    // The routine answers a TObject*, and the parser that runs the script takes ownership of the
    // new object.
    global->RegisterClass(u"Create(A: Integer)",
                          HtNativeRoutineOf([](int32_t A) -> TObject* { return new TMemberFoo(A); }), foo);
  }
  return calls;
}

}  // namespace vyk::tests
