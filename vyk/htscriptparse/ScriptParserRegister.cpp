// What a host registers with a parser: functions, objects, constants, enumerations and
// classes.
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/ObjectList.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

using platform::FormatString;

namespace {

// Puts the parser's tokenizer back however the temporary one's work ends.
class TTokenizerSwap {
 public:
  TTokenizerSwap(std::unique_ptr<TScriptTokenizer>& Slot, std::unique_ptr<TScriptTokenizer> Temporary)
      : FSlot(Slot), FSaved(std::move(Slot)) {
    FSlot = std::move(Temporary);
  }
  ~TTokenizerSwap() { FSlot = std::move(FSaved); }
  TTokenizerSwap(const TTokenizerSwap&) = delete;
  TTokenizerSwap& operator=(const TTokenizerSwap&) = delete;

 private:
  std::unique_ptr<TScriptTokenizer>& FSlot;
  std::unique_ptr<TScriptTokenizer> FSaved;
};

// A tokenizer over a registration's declaration: no error handler, no unit.
std::unique_ptr<TScriptTokenizer> DeclarationTokenizer(THtScriptParser* Parser, const String& Text) {
  auto t = std::make_unique<TScriptTokenizer>(Text);
  t->FParser = Parser;
  t->NextNonSpace();
  return t;
}

}  // namespace

TScriptFunc* THtScriptParser::ParseRegistration(const String& Declaration, bool IsGlobal) {
  // Closed by ";" so that a declaration without parameters or result ("Beep") reads whole.
  String text = u"function " + Declaration;
  size_t last = text.find_last_not_of(u" \t\r\n");
  if (last == String::npos || text[last] != u';') text += u";";
  TTokenizerSwap swap(Tokenizer, DeclarationTokenizer(this, text));
  try {
    TScriptFunc* f = ParseFunctionFrom(*Tokenizer, IsGlobal, false);
    if (!f) Tokenizer->RaiseError(u"Function name expected");
    return f;
  } catch (EHtScriptException& e) {
    e.SetMessage(FormatString(u"Error registering function %s: %s", {Declaration, e.Message()}));
    throw;
  }
}

TScriptFunc* THtScriptParser::RegisterFunc(const String& Declaration, const void* Addr, TObject* AObject,
                                           const THtNativeClass* AClass, bool IsGlobal, bool Autofree, bool AIsMethod) {
  TScriptFunc* f = ParseRegistration(Declaration, IsGlobal);
  f->Declaration = (f->ResultType != 0 ? u"function " : u"procedure ") + Declaration;
  f->IsMethod = AIsMethod;
  f->IsExternal = true;
  f->FuncPtr = Addr;
  f->ObjectPtr = AObject;
  f->ClassPtr = AClass;
  f->AutoFreeResult = Autofree;
  return f;
}

TScriptFunc* THtScriptParser::RegisterMagicFunc(const String& AName, TMagicFunc Func, int32_t AParamCount,
                                                const String& Declaration) {
  auto* f = new TScriptFunc(false);
  f->Declaration = Declaration;
  f->MagicFunc = Func;
  f->SetName(AName);
  f->ParamCount = AParamCount;
  ProcList->AddProc(f);
  return f;
}

bool THtScriptParser::UnregisterFunc(const String& FuncName) { return ProcList->DeleteBucket(FuncName); }

void THtScriptParser::RegisterConst(const String& Name, const Variant& Value) { fConstList->AddConst(Name, Value); }

void THtScriptParser::RegisterEnum(const THtTypeInfo* EnumClass) {
  if (!EnumClass || EnumClass->Kind == THtTypeKind::Integer) return;
  const std::vector<String>& names = EnumClass->EnumNames;
  for (size_t i = 0; i < names.size(); ++i) RegisterConst(names[i], Variant(static_cast<int32_t>(i)));
}

TObject* THtScriptParser::CreateObject(TObject* A) {
  ScriptObjects->Add(A);
  return A;
}

void THtScriptParser::RegisterConstructor(TScriptClass* AClass, const String& AConstructor, const void* ConstPtr,
                                          std::shared_ptr<THtNativeRoutine> Routine) {
  TScriptFunc* f = ParseRegistration(AConstructor, false);
  std::unique_ptr<TScriptFunc> owned(f);
  f->Declaration = u"constructor " + AConstructor;
  f->ResultType = kScriptObjectType;
  f->IsExternal = true;
  f->FuncPtr = ConstPtr;
  f->ClassPtr = AClass->ClassPtr;
  f->IsConstructor = true;
  if (Routine) HtAttachNativeRoutine(f, std::move(Routine), AConstructor);
  AClass->Methods.AddProc(owned.release());
}

TScriptClass* THtScriptParser::RegisterClass(const String& AConstructor, std::shared_ptr<THtNativeRoutine> Constructor,
                                             const THtNativeClass* AClass) {
  TScriptClass* c = RegisterClass(String(), nullptr, AClass);
  if (Constructor) RegisterConstructor(c, AConstructor, nullptr, std::move(Constructor));
  return c;
}

TScriptClass* THtScriptParser::RegisterClass(const String& AConstructor, const void* ConstPtr,
                                             const THtNativeClass* AClass) {
  // 1.
  const String n = AClass->ClassName;
  String name = n;
  // 2. A second class of the same name: the earlier one, or the new one when the earlier
  // is a helper, is told apart by its unit.
  if (TScriptClass* e = FClassList->FindByName(n)) {
    if (e->ClassPtr == AClass) {
      if (ConstPtr) RegisterConstructor(e, AConstructor, ConstPtr);
      return e;
    }
    if (e->IsOrdinalHelper) {
      name = AClass->UnitName + u"." + n;
    } else {
      // Deliberately re-keyed: left under its old key the earlier class would be found by
      // neither name; it is found under its new one.
      FClassList->Rename(e, (e->ClassPtr ? e->ClassPtr->UnitName : String()) + u"." + e->Name);
    }
  }
  // 3.
  auto* c = new TScriptClass(name, this);
  c->ClassPtr = AClass;
  FClassList->AddScriptClass(name, c);
  // 4.
  TScriptClass* h = FindGenericHandlerClass(AClass);
  if (h && (!fScriptGlobal || h != fScriptGlobal->fTObject)) c->FInheritedGenericHandler = h->FGenericHandler;
  // 5.
  if (ConstPtr) RegisterConstructor(c, AConstructor, ConstPtr);
  // 6. Ancestors are registered without constructors.
  if (AClass->Parent) {
    c->Parent = FindClassbyNativeClass(AClass->Parent);
    if (!c->Parent) c->Parent = RegisterClass(String(), nullptr, AClass->Parent);
  }
  // 7.
  c->GetClassMethods();
  return c;
}

TScriptClass* THtScriptParser::RegisterControlClass(const void* ConstPtr, const THtNativeClass* AClass) {
  return RegisterClass(u"Create(AOwner: TObject)", ConstPtr, AClass);
}

TScriptClass* THtScriptParser::RegisterHelperClass(const String& AName, const THtNativeClass* AHelperClass) {
  auto* c = new TScriptClass(AName, this);
  c->ClassPtr = AHelperClass;
  c->IsOrdinalHelper = true;
  FClassList->AddScriptClass(AName, c);
  c->GetClassMethods();
  return c;
}

}  // namespace vyk
