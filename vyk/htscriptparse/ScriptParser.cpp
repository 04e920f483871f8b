// The parser's life, its variables, lookups, units and errors.
#include "vyk/htscriptparse/ScriptParser.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <typeinfo>

#include "vyk/htdictionary.h"
#include "vyk/htmlani/MainThreadQueue.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RTTIMethod.h"
#include "vyk/htscriptparse/ScriptAsync.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::FormatString;
using platform::LowerCase;

namespace {

// Gives the unit dictionary its key. The key is read from the unit itself, so a unit's name must
// be set before it is added and must not change while it is in the dictionary.
std::u16string_view UnitKey(const TObject* Obj) { return static_cast<const THtScriptUnit*>(Obj)->UnitNameLower(); }

// Frees each object of an owning list after taking it out of the handle table.
void FreeHandedObjects(std::unique_ptr<THtObjectList>& List) {
  if (!List) return;
  // Every handle goes before the first object is freed, so that while the destructors run no
  // handle in the table leads to an object of this list that is already gone.
  for (TObject* o : List->List()) HtForgetLiveObject(o);
  List.reset();
}

}  // namespace

THtScriptParser::THtScriptParser(const String& s) {
  // 1. The global parser as it stands now; it is not made here.
  fScriptGlobal = HtScriptGlobalIfBuilt();
  // 2.
  Vars = std::make_unique<TExVariables>(this);
  // 3.
  Script = s;
  // The tokenizer is built on the parser's own copy, not on the argument. Its error callback holds
  // a plain pointer to this parser, which Destroy respects by freeing the tokenizer itself.
  Tokenizer = std::make_unique<TScriptTokenizer>(Script);
  Tokenizer->FParser = this;
  Tokenizer->OnError = [this](TScriptTokenizer* T, const String& M) { return TokenizerError(T, M); };
  // 4.
  ProcList = std::make_unique<THtProcList>();
  FClassList = std::make_unique<THtClassList>();
  fConstList = std::make_unique<THtConstList>();
  // This list owns its entries: what is still in it when the parser ends is freed. HtScriptAdopt
  // takes an object out of it for that reason, as otherwise both the list and the new owner would
  // free it.
  ScriptObjects = std::make_unique<THtObjectList>(true);
  // 5.
  FConsole = std::make_unique<THtConsole>();
  RegisterObject(u"console", FConsole.get(), HtFindNativeClass(typeid(THtConsole)), nullptr);
  // 6.
  FThreads = std::make_unique<THtObjectList>(false);
  FUnits = std::make_unique<THtObjectDictionary>(16, true, UnitKey);
  // 7.
  auto main = std::make_unique<THtScriptUnit>();
  main->Owner = this;
  main->SetScriptUnitName(u"Program");
  main->UnitText = s;
  // A plain pointer is kept for direct access, while the release below hands the unit to the
  // dictionary. The name is already set at that point, because the dictionary files the unit under
  // it.
  MainUnit = main.get();
  Tokenizer->ScriptUnit = MainUnit;
  FUnits->AddObject(main.release());
  // 8. The global parser's variables, in order; one of the same name ("console" above)
  // takes the global parser's value.
  THtScriptParser* global = fScriptGlobal;
  // The values are copied once, so a variable assigned in the global parser later is not seen
  // here. The copy also has to come before the next step: a global variable named "scripter" would
  // otherwise replace this parser's own.
  if (global && global != this) {
    for (int32_t i = 0; i < global->Vars->Count(); ++i) {
      TExVariable* v = global->Vars->GetVar(i);
      SetVar(v->Name, v->Value());
    }
  }
  // 9.
  if (global) SetObj(u"scripter", this);
}

THtScriptParser::~THtScriptParser() {
  if (FDestroyed) return;
  // Debugging is switched off first because Destroy refuses a paused script by throwing, and an
  // exception that leaves a destructor ends the process.
  if (Paused()) SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
  Destroy();
}

void THtScriptParser::Destroy() {
  if (FDestroyed) return;
  // 1.
  if (Paused()) throw EHtScriptException(u"Script is paused and cannot be destroyed");
  // Set only after the paused check, so a refused call leaves the parser whole and Destroy can be
  // called again. Set before the debugger is told, so a second call made from OnDestroy, or later
  // by the destructor, returns at once.
  FDestroyed = true;
  // 2.
  if (THtScriptDebugger* d = NotifyTarget()) d->OnDestroy(this);
  // 3. A waiting asynchronous call finds no parser when it wakes. Deliberately the
  // parser then waits for the workers (a running function ends its run, one waiting
  // for the run lock gives up) and frees the calls that free themselves, with their
  // queued completion steps, before it frees anything else.
  std::vector<THtAsync*> pending;
  {
    // The calls are marked and copied under the lock, but waited for after it is released. A
    // worker that enters ClearThread or RemoveThread needs the same lock, and waiting while
    // holding it would block both sides for good. The list does not own its entries, so resetting
    // it frees no call.
    std::lock_guard lock(FThreadsLock);
    for (TObject* o : FThreads->List()) {
      auto* async = static_cast<THtAsync*>(o);
      async->Parser = nullptr;
      async->Cleared = true;
      async->Event.SetEvent();
      pending.push_back(async);
    }
    FThreads.reset();
  }
  for (THtAsync* async : pending) {
    async->WaitFor();
    // A call that does not free itself belongs to someone else and is only waited for. For the
    // others the queued step is cancelled and the handle forgotten before the delete, so that
    // neither can reach freed memory.
    if (!async->FreeOnTerminate) continue;
    THtMainThreadQueue::Instance().Cancel(async);
    HtForgetObject(async);
    delete async;
  }
  // 4. In this order.
  Tree.reset();
  Tokenizer.reset();
  FClassList.reset();
  Vars.reset();
  FreeHandedObjects(ScriptObjects);
  ProcList.reset();
  fConstList.reset();
  DebugStack.clear();
  DebugLineStack.clear();
  HtForgetObject(FConsole.get());
  FConsole.reset();
  // The main unit is owned by the dictionary freed next, so this pointer is cleared rather than
  // deleted.
  MainUnit = nullptr;
  FUnits.reset();
  FLocalProcList.clear();
  HtForgetObject(this);
}

THtScriptDebugger* THtScriptParser::NotifyTarget() const {
  return FInstanceDebugger ? FInstanceDebugger : HtDefaultDebugger();
}

void THtScriptParser::SetProgramName(const String& Value) {
  FProgramName = Value;
  // The unit is taken out under its old key before the rename and filed again after it. Renamed in
  // place, it would stay under the old name and UnitbyName would miss it.
  FUnits->Extract(MainUnit->UnitNameLower());
  MainUnit->SetScriptUnitName(Value);
  FUnits->AddObject(MainUnit);
}

int32_t THtScriptParser::UnitCount() const { return FUnits->Count(); }

// --- variables and objects ---

Variant THtScriptParser::GetVar(const String& VarName) {
  // Looks without creating: an unknown name reads as Null and leaves no variable behind, whereas
  // SetVar creates it. Both go straight to the parser's own variables and pass over a running
  // function's locals.
  TExVariable* v = Vars->GetVariable(VarName, false);
  return v ? v->Value() : Variant::Null();
}

void THtScriptParser::SetVar(const String& VarName, const Variant& Value) {
  Vars->GetVariable(VarName, true)->SetValue(Value);
}

TObject* THtScriptParser::GetObj(const String& ObjName) { return HtVarToObjectOrNil(GetVar(ObjName)); }

void THtScriptParser::SetObj(const String& ObjName, TObject* Value) {
  if (!Value) {
    SetVar(ObjName, HtVarFromObject(nullptr));
    return;
  }
  RegisterObject(ObjName, Value, nullptr, nullptr);
}

bool THtScriptParser::IsObject(const Variant& Value) { return Value.VType() == kScriptObjectType; }

void THtScriptParser::RegisterObject(const String& VarName, TObject* AValue, const THtNativeClass* AClassType,
                                     std::shared_ptr<IScriptMetaClass> AMetaObject) {
  SetVar(VarName, HtVarFromObject(AValue));
  // A caller that knows the class passes it; otherwise it is taken from the object. With neither,
  // the variable keeps its value but gets no class or meta object.
  if (!AClassType && AValue) AClassType = HtNativeClassOf(AValue);
  if (!AClassType) return;
  // The lookup also covers creators and the global parser, so a class is registered here only when
  // none of them has one of that name.
  TScriptClass* c = FindClassbyName(AClassType->ClassName);
  if (!c) c = RegisterClass(String(), nullptr, AClassType);
  TExVariable* v = FindVariable(VarName, false, false);
  v->fDataType = kScriptObjectType;
  v->fDataClass = c;
  v->FMetaObject = std::move(AMetaObject);
}

bool THtScriptParser::TokenizerError(TScriptTokenizer* Sender, const String& AMessage) {
  // False leaves the error unhandled. In tolerant mode it becomes a warning of error kind on the
  // current unit, placed at the current token, and true reports it as dealt with.
  if (!TolerantMode) return false;
  if (Sender->ScriptUnit)
    Sender->ScriptUnit->AddWarning(AMessage, Sender->Token.Line, Sender->Token.StartPos, Sender->Token.EndPos,
                                   THtWarningType::swtError);
  return true;
}

void THtScriptParser::ReportTokenizerError(const String& Msg) {
  if (Tokenizer) {
    Tokenizer->Error(Msg);
    return;
  }
  EHtScriptException e(Msg);
  e.Sender = this;
  throw e;
}

TExVariable* THtScriptParser::FindVariable(const String& Name, bool AutoAdd, bool ForceAdd) {
  if (MainLocalFunc)
    if (TExVariable* v = MainLocalFunc->LocalVars->GetVariable(Name, false)) return v;
  if (LocalFunc)
    if (TExVariable* v = LocalFunc->LocalVars->GetVariable(Name, false)) return v;
  const bool required = fOptions.Contains(THtScriptOption::soRequireVarDeclaration);
  // When declarations are required, AutoAdd alone creates nothing; ForceAdd is what lets a name
  // in. The locals above are searched first, so a local hides a parser variable of the same name.
  TExVariable* v = Vars->GetVariable(Name, AutoAdd && (ForceAdd || !required));
  if (!v && AutoAdd && required) {
    ReportTokenizerError(FormatString(u"Variable '%s' not declared", {Name}));
    // Reached only when the report returned instead of throwing. The variable is then made anyway,
    // so that the caller can go on with a usable one.
    v = Vars->GetVariable(Name, true);
  }
  return v;
}

// --- lookups ---

TScriptFunc* THtScriptParser::FindFunction(const String& FuncName) const { return ProcList->FindProc(FuncName, false); }

TScriptFunc* THtScriptParser::FindAnyFunction(const String& FuncName) const {
  if (TScriptFunc* f = FindFunction(FuncName)) return f;
  // What a creator's host registered, never the creator script's own functions.
  for (const THtScriptParser* c = FCreator; c; c = c->FCreator)
    if (TScriptFunc* f = c->FindFunction(FuncName); f && (f->MagicFunc || f->NativeCaller || f->IsExternal)) return f;
  return fScriptGlobal && fScriptGlobal != this ? fScriptGlobal->FindFunction(FuncName) : nullptr;
}

TScriptClass* THtScriptParser::FindClassbyName(const String& Name) const {
  // The nearest definition wins: this parser, then its creators from the closest outwards, then
  // the global parser. The constant and native class lookups keep the same order.
  if (TScriptClass* c = FClassList->FindByName(Name)) return c;
  for (const THtScriptParser* p = FCreator; p; p = p->FCreator)
    if (TScriptClass* c = p->FClassList->FindByName(Name)) return c;
  const THtScriptParser* global = fScriptGlobal;
  return global && global != this ? global->FClassList->FindByName(Name) : nullptr;
}

bool THtScriptParser::FindAnyConst(const String& Name, Variant& Value) const {
  if (fConstList->FindConst(Name, Value)) return true;
  for (const THtScriptParser* p = FCreator; p; p = p->FCreator)
    if (p->fConstList->FindConst(Name, Value)) return true;
  const THtScriptParser* global = fScriptGlobal;
  return global && global != this && global->fConstList->FindConst(Name, Value);
}

TScriptClass* THtScriptParser::FindClassbyNativeClass(const THtNativeClass* ANativeClass) const {
  if (TScriptClass* c = FClassList->FindByClass(ANativeClass)) return c;
  for (const THtScriptParser* p = FCreator; p; p = p->FCreator)
    if (TScriptClass* c = p->FClassList->FindByClass(ANativeClass)) return c;
  const THtScriptParser* global = fScriptGlobal;
  return global && global != this ? global->FClassList->FindByClass(ANativeClass) : nullptr;
}

CHtScriptEnumerator THtScriptParser::FindEnumeratorClass(const TObject* Obj) const {
  const THtScriptParser* global = fScriptGlobal;
  if (!global || !Obj) return nullptr;
  // Climbs from the object's own class to its ancestors, so a derived class's enumerator is
  // preferred to an inherited one. The root class is never asked.
  for (const THtNativeClass* c = HtNativeClassOf(Obj); c && c != HtRootNativeClass(); c = c->Parent) {
    TScriptClass* sc = global->FClassList->FindByClass(c);
    if (sc && sc->EnumeratorClass) return sc->EnumeratorClass;
  }
  return nullptr;
}

TScriptClass* THtScriptParser::FindGenericHandlerClass(const THtNativeClass* AClass) const {
  const THtScriptParser* global = fScriptGlobal;
  for (const THtNativeClass* c = AClass; c && c != HtRootNativeClass(); c = c->Parent) {
    // The own list, then the global one: a class of its own without a handler does not
    // hide the global parser's that has one.
    TScriptClass* sc = FClassList->FindByClass(c);
    if (sc && sc->FGenericHandler) return sc;
    sc = global ? global->FClassList->FindByClass(c) : nullptr;
    if (sc && sc->FGenericHandler) return sc;
  }
  // No class on the way had a handler, so the global parser's general class answers, or null when
  // there is no global parser.
  return fScriptGlobal ? fScriptGlobal->fTObject : nullptr;
}

// Kind tells the caller what it got and is set only on success. With ftMethod the result is a
// function that belongs to a registered class; with ftHtMethod it is an object newly made for this
// call and kept nowhere here. At each class a registered method comes before a reflected one.
TObject* THtScriptParser::FindNativeMethod(const THtNativeClass* AClass, const String& Name, int32_t IndexType,
                                           TFuncType& Kind) const {
  const THtScriptParser* global = fScriptGlobal ? fScriptGlobal : this;
  for (const THtNativeClass* c = AClass; c && c != HtRootNativeClass(); c = c->Parent) {
    // 1.
    if (TScriptClass* sc = global->FClassList->FindByClass(c)) {
      TScriptFunc* f = nullptr;
      if (Name == u"[" || Name == u"[__set") {
        // The two bracket names stand for reading and writing through the default property that
        // fits IndexType. A property lacking the wanted accessor leaves f null, and the search
        // goes on.
        if (THtClassProperty* p = sc->FindDefaultProperty(IndexType)) f = Name == u"[" ? p->Getter : p->Setter;
      } else {
        f = sc->Methods.FindProc(Name, false);
      }
      if (f) {
        Kind = ftMethod;
        return f;
      }
    }
    // 2.
    if (const THtTypeInfo* t = HtReflectedType(c))
      if (const THtMethodInfo* m = t->FindMethod(Name)) {
        Kind = ftHtMethod;
        return new THtRTTIMethod(m);
      }
  }
  return nullptr;
}

bool THtScriptParser::ObjectContains(const Variant& Value, TObject* Obj) {
  const CHtScriptEnumerator make = FindEnumeratorClass(Obj);
  if (!make) {
    const THtNativeClass* c = HtNativeClassOf(Obj);
    // This throws, so the enumerator function below is never called through a null pointer.
    RaiseScriptErrorFmt(u"No enumerator found for class %s", {c ? c->ClassName : String(u"nil")});
  }
  std::unique_ptr<THtScriptEnumerator> e = make(Obj);
  while (e->Next()) {
    Variant current;
    e->GetCurrent(current);
    if (platform::VarSameValue(current, Value)) return true;
  }
  return false;
}

// --- units ---

THtScriptUnit* THtScriptParser::UnitbyName(const String& AUnitName) const {
  TObject* found = nullptr;
  return FUnits->TryGetValue(LowerCase(AUnitName), found) ? static_cast<THtScriptUnit*>(found) : nullptr;
}

THtScriptUnit* THtScriptParser::GetOrCreateUnit(const String& AUnitName) {
  if (THtScriptUnit* u = UnitbyName(AUnitName)) return u;
  auto* unit = new THtScriptUnit;
  unit->Owner = this;
  unit->SetScriptUnitName(AUnitName);
  FUnits->AddObject(unit);
  return unit;
}

THtScriptUnit* THtScriptParser::GetUnit(int32_t Index) const {
  if (Index < 0) return nullptr;
  int32_t cursor = 0;
  TObject* unit = nullptr;
  // The dictionary has no access by number, so the cursor walks from the start each time: index 2
  // takes three steps. An index past the end gives null.
  for (int32_t i = 0; i <= Index; ++i) {
    unit = FUnits->Next(cursor);
    if (!unit) return nullptr;
  }
  return static_cast<THtScriptUnit*>(unit);
}

TScriptToken THtScriptParser::GetTokenAt(THtScriptUnit* AUnit, int32_t AScriptPos) const {
  (void)AUnit, (void)AScriptPos;
  return TScriptToken();
}

std::unique_ptr<TScriptExpression> THtScriptParser::NewExpression() {
  auto e = std::make_unique<TScriptExpression>(this);
  // If parsing throws, the unique pointer frees the half-built expression.
  e->ParseExpression(this);
  return e;
}

int32_t THtScriptParser::CurrentLine() const { return CurrentExpression ? CurrentExpression->Line : -1; }
int32_t THtScriptParser::CurrentPos() const { return CurrentExpression ? CurrentExpression->ScriptPos : -1; }
THtScriptUnit* THtScriptParser::CurrentUnit() const {
  return CurrentExpression ? CurrentExpression->ScriptUnit : MainUnit;
}

// --- errors and threads ---

void THtScriptParser::FillExceptionInfo() {
  // Only the first call records the stack and the line. An error that passes through several
  // levels therefore keeps the place where it arose, not that of an outer level.
  if (ExceptionStack.empty()) {
    for (size_t i = 0; i < DebugStack.size(); ++i) {
      const TScriptFunc* f = DebugStack[i];
      if (f->ScriptUnit) ExceptionStack += f->ScriptUnit->ScriptUnitName() + u".";
      ExceptionStack += f->Name() + u" [";
      // One entry reads like "Program.Foo [12]". A function with no matching entry in the line
      // stack shows 0.
      ExceptionStack += platform::AsciiToString(std::to_string(i < DebugLineStack.size() ? DebugLineStack[i] : 0));
      ExceptionStack += u"]\r\n";
    }
  }
  if (ExceptionLine == 0) {
    ExceptionLine = CurrentLine();
    THtScriptUnit* unit = CurrentUnit();
    ExceptionLineText = unit ? unit->GetLine(ExceptionLine) : String();
  }
}

void THtScriptParser::PlaceScriptError(EHtScriptException& E) {
  // While running: outside an evaluation there is no line to record.
  if (CurrentExpression) FillExceptionInfo();
  const String msg = E.Message();
  E.Sender = this;
  E.Line = CurrentLine();
  E.SourcePos = CurrentPos();
  E.LastLineText = ExceptionLineText;
  E.ExceptionStack = ExceptionStack;
  E.SetMessage(msg + u" at line " + platform::AsciiToString(std::to_string(E.Line)) + u" \r\n" + ExceptionStack);
}

void THtScriptParser::RaiseScriptError(const String& Msg) {
  EHtScriptException e(Msg);
  PlaceScriptError(e);
  throw e;
}

void THtScriptParser::RaiseLimitError(const String& Fmt, int64_t Limit) {
  const String n = platform::AsciiToString(std::to_string(Limit));
  EHtScriptLimitError e(FormatScriptMessage(Fmt, {std::u16string_view(n)}));
  PlaceScriptError(e);
  throw e;
}

int64_t THtScriptParser::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void THtScriptParser::StartRunLimits() {
  // With BudgetSpansRuns the first run starts the budget and later runs go on using it, steps and
  // deadline alike. Otherwise each run begins afresh: at clock 50000 with a budget of 2000 the
  // deadline is 52000.
  if (BudgetSpansRuns && FBudgetStarted) return;
  FBudgetStarted = true;
  FStepsTaken = 0;
  FDeadline = TimeBudgetMs > 0 ? SteadyMilliseconds() + TimeBudgetMs : 0;
  // 0 means no deadline; a clock that reads 0 is a day one corner case not worth a flag.
  if (TimeBudgetMs > 0 && FDeadline == 0) FDeadline = 1;
}

void THtScriptParser::SleepWithinLimits(int64_t Ms) {
  if (Ms <= 0) return;
  if (FDeadline == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
    return;
  }
  const int64_t left = FDeadline - SteadyMilliseconds();
  // Sleeps no longer than the time left. With 300 ms left, a sleep of 1000 lasts 300 and the check
  // below then raises the limit error.
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(Ms, left)));
  CheckDeadline();
}

void THtScriptParser::CheckDeadline() {
  // To be called only when a deadline is set: 0 means none, and the comparison would hold at once.
  // Reaching the deadline exactly already counts as too long.
  if (SteadyMilliseconds() >= FDeadline) RaiseLimitError(u"The script runs longer than %d ms", TimeBudgetMs);
}

void THtScriptParser::TextTooLong() { RaiseLimitError(u"A text grows longer than %d characters", MaxTextLength); }
void THtScriptParser::ArrayTooLong() { RaiseLimitError(u"An array grows longer than %d elements", MaxArrayLength); }
void THtScriptParser::ListTooLong() { RaiseLimitError(u"A list grows longer than %d entries", MaxListEntries); }

void THtScriptParser::RaiseScriptErrorFmt(const String& Fmt, std::initializer_list<String> Args) {
  // The views point into the caller's strings, which live until this call ends, so nothing is
  // copied.
  const std::vector<std::u16string_view> views(Args.begin(), Args.end());
  RaiseScriptError(FormatScriptMessage(Fmt, views.data(), views.size()));
}

void THtScriptParser::AddThread(THtAsync* Async) {
  std::lock_guard lock(FThreadsLock);
  if (!FThreads || !Async) return;
  for (TObject* o : FThreads->List()) {
    auto* pending = static_cast<THtAsync*>(o);
    // A new call replaces a waiting one with the same After: the older is marked cleared and
    // woken. It stays in the list, and in ThreadCount, until RemoveThread takes it out.
    if (pending->After == Async->After && !pending->Cleared) {
      pending->Cleared = true;
      pending->Event.SetEvent();
    }
  }
  FThreads->Add(Async);
}

int32_t THtScriptParser::ThreadCount() {
  std::lock_guard lock(FThreadsLock);
  return FThreads ? FThreads->Count() : 0;
}

bool THtScriptParser::ClearThread(const TObject* Async) {
  std::lock_guard lock(FThreadsLock);
  if (!FThreads || !Async) return false;
  // The argument serves only to search the list, and the flags are set through the entry found. A
  // call that has already left the list gives false without being touched.
  int32_t i = FThreads->IndexOf(Async);
  if (i < 0) return false;
  auto* pending = static_cast<THtAsync*>(FThreads->Get(i));
  pending->Cleared = true;
  pending->Event.SetEvent();
  return true;
}

void THtScriptParser::RemoveThread(THtAsync* Async) {
  std::lock_guard lock(FThreadsLock);
  if (FThreads) FThreads->Remove(Async);
}

}  // namespace vyk
