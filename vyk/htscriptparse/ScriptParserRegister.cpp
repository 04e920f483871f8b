// What a host registers with a parser: functions, objects, constants, enumerations and
// classes.
#include <algorithm>
#include <atomic>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptReservedWords.h"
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

std::atomic<bool> gFullRegistrationParse{false};
std::atomic<int64_t> gPlainRegistrations{0};

// Reads a plain registration as the tokenizer would split it: names of ASCII letters,
// digits and "_", single spaces between tokens, and nothing it would read otherwise
// (comments, other blanks, dotted names, operators). Every reader answers false where
// the text holds anything else, and the full parser then reads it.
class TPlainDeclaration {
 public:
  explicit TPlainDeclaration(std::u16string_view Text) : FText(Text) {}

  void SkipSpaces() {
    while (FAt < FText.size() && FText[FAt] == u' ') ++FAt;
  }
  char16_t Peek() {
    SkipSpaces();
    return FAt < FText.size() ? FText[FAt] : u'\0';
  }
  // At least as many as the parameters the text declares: one more than the separators
  // after the first "(" (a quoted default may hold more).
  size_t ParameterBound() const {
    const size_t open = FText.find(u'(');
    if (open == std::u16string_view::npos) return 0;
    size_t n = 1;
    for (size_t i = open + 1; i < FText.size() && FText[i] != u')'; ++i)
      if (FText[i] == u',' || FText[i] == u';') ++n;
    return std::min<size_t>(n, kMaxScriptParams);
  }
  // The character after the next one, without moving.
  char16_t PeekSecond() const { return FAt + 1 < FText.size() ? FText[FAt + 1] : u'\0'; }
  bool Take(char16_t C) {
    if (Peek() != C) return false;
    ++FAt;
    return true;
  }
  bool AtEnd() {
    SkipSpaces();
    return FAt == FText.size();
  }
  // A name, as a view of the text; its lower-case form (A to Z only, as the tokenizer
  // makes it) is Lower() until the next name, and Word its entry in the word table. A
  // name the tokenizer would read as a call (followed by "(") is refused where Call is
  // false. Read without making texts: most of a registration is names.
  bool Name(std::u16string_view& Original, const TReservedWord*& Word, bool Call = false) {
    SkipSpaces();
    const size_t from = FAt;
    if (FAt >= FText.size() || !IsNameStart(FText[FAt])) return false;
    while (FAt < FText.size() && (IsNameStart(FText[FAt]) || (FText[FAt] >= u'0' && FText[FAt] <= u'9'))) ++FAt;
    if (FAt < FText.size() && (FText[FAt] >= 128 || FText[FAt] == u'.')) return false;
    if (FAt - from > kLongestName) return false;
    Original = FText.substr(from, FAt - from);
    for (size_t i = 0; i < Original.size(); ++i) {
      const char16_t c = Original[i];
      FLower[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }
    FLowerSize = Original.size();
    Word = FindReservedWord(Lower());
    return Call || Peek() != u'(';
  }
  std::u16string_view Lower() const { return {FLower, FLowerSize}; }
  // A default value: a decimal number, a quoted text without quotes inside, true,
  // false, nil or null.
  bool Value(TScriptToken& Token) {
    const char16_t c = Peek();
    if (c >= u'0' && c <= u'9') {
      const size_t from = FAt;
      int64_t n = 0;
      while (FAt < FText.size() && FText[FAt] >= u'0' && FText[FAt] <= u'9') n = n * 10 + (FText[FAt++] - u'0');
      // Not 012: the number reader's to refuse.
      if (FAt - from > 9 || (FText[from] == u'0' && FAt - from > 1) ||
          (FAt < FText.size() && (FText[FAt] == u'.' || FText[FAt] >= 128 || IsNameStart(FText[FAt]))))
        return false;
      Token.TokenType = ttInt;
      Token.AsInt64 = n;
      return true;
    }
    if (c == u'\'') {
      const size_t close = FText.find(u'\'', FAt + 1);
      if (close == std::u16string_view::npos || (close + 1 < FText.size() && FText[close + 1] == u'\''))
        return false;
      for (size_t i = FAt + 1; i < close; ++i)
        if (FText[i] < u' ') return false;
      Token.TokenType = ttStr;
      Token.Name.assign(FText.substr(FAt + 1, close - FAt - 1));
      FAt = close + 1;
      return true;
    }
    std::u16string_view original;
    const TReservedWord* word = nullptr;
    if (!Name(original, word)) return false;
    Token.Name.assign(Lower());
    if (word) {
      if (word->TokenType != ttBoolValue) return false;
      Token.TokenType = ttBoolValue;
      return true;
    }
    Token.TokenType = ttVar;
    return Token.Name == u"nil" || Token.Name == u"null";
  }

 private:
  static bool IsNameStart(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C == u'_'; }

  // Longer names go to the full parser.
  static constexpr size_t kLongestName = 64;
  std::u16string_view FText;
  size_t FAt = 0;
  char16_t FLower[kLongestName];
  size_t FLowerSize = 0;
};

}  // namespace

void HtSetFullRegistrationParse(bool Full) { gFullRegistrationParse.store(Full, std::memory_order_relaxed); }

int64_t HtPlainRegistrationCount() { return gPlainRegistrations.load(std::memory_order_relaxed); }

TScriptFunc* THtScriptParser::ReadPlainRegistration(const String& Declaration, bool IsGlobal) {
  if (gFullRegistrationParse.load(std::memory_order_relaxed)) return nullptr;
  TPlainDeclaration d(Declaration);
  std::u16string_view name;
  const TReservedWord* word = nullptr;
  if (!d.Name(name, word, true) || word) return nullptr;
  // A second global function of the name is the full parser's to refuse.
  if (IsGlobal) {
    const std::u16string_view lower = d.Lower();
    auto holds = [lower](const THtProcList* List) {
      const THtProcBucket* b = List->FindLowerBucket(lower);
      return b && b->Items.Count() > 0;
    };
    THtScriptParser* global = fScriptGlobal;
    if (holds(ProcList.get()) || (global && global != this && holds(global->ProcList.get()))) return nullptr;
  }
  auto f = std::make_unique<TScriptFunc>(false);
  f->SetName(name, d.Lower());
  // A type name: its code and class, and its lower-case name where TypeName is given;
  // an array type is the full parser's.
  auto readType = [&](int32_t& Code, TScriptClass*& Class, String* TypeName) {
    std::u16string_view original;
    const TReservedWord* w = nullptr;
    if (!d.Name(original, w) || (w && w->TokenType != ttVarType)) return false;
    const std::u16string_view lower = d.Lower();
    Code = TypeCodeOfName(lower);
    Class = nullptr;
    if (Code == 8192) return false;
    if (TypeName) TypeName->assign(lower);
    if (Code == kScriptObjectType) Class = FindClassbyName(String(lower));
    return true;
  };
  f->Owner = this;
  f->Params.Reserve(d.ParameterBound());
  if (d.Take(u'(') && !d.Take(u')')) {
    for (;;) {
      // A group: names, each after its own modifier (var or const), then their type and
      // a default value.
      do {
        std::u16string_view original;
        const TReservedWord* w = nullptr;
        if (!d.Name(original, w)) return nullptr;
        bool byReference = false;
        if (w) {
          if (w->TokenType != ttReserved || (w->Kind != rtVar && w->Kind != rtConst)) return nullptr;
          byReference = w->Kind == rtVar;
          if (!d.Name(original, w) || w) return nullptr;
        }
        if (f->ParamCount >= kMaxScriptParams) return nullptr;
        TFuncParam& p = f->Params[static_cast<size_t>(f->ParamCount)];
        p.VarFlag = byReference;
        p.Name.assign(original);
        ++f->ParamCount;
      } while (d.Take(u','));
      if (!d.Take(u':') || d.Peek() == u'=') return nullptr;
      int32_t code = 0;
      TScriptClass* c = nullptr;
      if (!readType(code, c, nullptr)) return nullptr;
      for (int32_t i = f->ParamCount - 1; i >= 0 && f->Params[static_cast<size_t>(i)].ParamType == 0; --i) {
        f->Params[static_cast<size_t>(i)].ParamType = code;
        f->Params[static_cast<size_t>(i)].ParamClass = c;
      }
      if (d.Peek() == u'=') {
        if (d.PeekSecond() == u'=' || d.PeekSecond() == u'>') return nullptr;
        d.Take(u'=');
        TScriptToken value;
        if (!d.Value(value)) return nullptr;
        TokenToValue(value, f->Params[static_cast<size_t>(f->ParamCount - 1)].DefaultValue);
      } else {
        f->MinParamCount = f->ParamCount;
      }
      if (d.Take(u';')) continue;
      if (d.Take(u')')) break;
      return nullptr;
    }
  }
  if (d.Take(u':')) {
    if (d.Peek() == u'=') return nullptr;
    if (!readType(f->ResultType, f->ResultClass, &f->DeclaredResultType)) return nullptr;
  }
  d.Take(u';');
  if (!d.AtEnd()) return nullptr;
  gPlainRegistrations.fetch_add(1, std::memory_order_relaxed);
  if (!IsGlobal) return f.release();
  TScriptFunc* added = f.release();
  ProcList->AddProc(added);
  return added;
}

TScriptFunc* THtScriptParser::ParseRegistration(const String& Declaration, bool IsGlobal) {
  if (TScriptFunc* f = ReadPlainRegistration(Declaration, IsGlobal)) return f;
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
