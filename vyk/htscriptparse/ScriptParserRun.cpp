// Parsing and running: the host's entry points.
#include <mutex>

#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::LowerCase;

namespace {

bool IsBlankText(std::u16string_view T) {
  for (char16_t c : T)
    if (c > u' ') return false;
  return true;
}

String TrimBlanks(const String& T) {
  size_t a = 0, b = T.size();
  while (a < b && T[a] <= u' ') ++a;
  while (b > a && T[b - 1] <= u' ') --b;
  return T.substr(a, b - a);
}

// The arguments as the debugger hears them: one array of Variants.
Variant ParamsAsArray(const std::vector<Variant>& Params) {
  Variant a = Variant::CreateArray(0, static_cast<int32_t>(Params.size()) - 1);
  for (size_t i = 0; i < Params.size(); ++i) a.PutElement(static_cast<int32_t>(i), Params[i]);
  return a;
}

// A host's run, under the parser's run lock: the outermost one starts the run limits
// afresh.
class TRunScope {
 public:
  explicit TRunScope(THtScriptParser* P) : FParser(P), FLock(P) {
    if (FParser->FRunNesting++ == 0) FParser->StartRunLimits();
  }
  ~TRunScope() { --FParser->FRunNesting; }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  THtScriptParser* FParser;
  THtRunLock FLock;
};

}  // namespace

void THtScriptParser::Parse() {
  fScriptGlobal = HtScriptGlobal();
  // Nothing to read in an empty text: no tree, no declarations.
  if (IsBlankText(Script)) return;
  ParseProgram();
}

void THtScriptParser::Compile() {
  for (TScriptFunc* f : FLocalProcList) f->Compile();
  if (Tree) Tree->Compile();
}

void THtScriptParser::Run() {
  std::lock_guard run(FRunLock);
  if (!Tree) Parse();
  FHalt = false;
  FDebugLastExecutedLine = -1;
  fDebugLastExecutedPos = -1;
  ExceptionLine = 0;
  ExceptionStack.clear();
  ExceptionLineText.clear();
  if (THtScriptDebugger* d = NotifyTarget()) d->OnRun(this);
  TRunScope limits(this);
  if (Tree) Tree->Run();
  FHalt = false;
  if (THtScriptDebugger* d = NotifyTarget()) d->OnStop(this);
}

Variant THtScriptParser::RunFunction(const String& FuncName, const std::vector<Variant>& Params) {
  TScriptFunc* f = FindFunction(FuncName);
  if (!f) RaiseScriptErrorFmt(u"Function %s not found", {FuncName});
  return RunFunction(f, Params);
}

Variant THtScriptParser::RunFunction(TScriptFunc* Func, const std::vector<Variant>& Params) {
  std::lock_guard run(FRunLock);
  CurrentExpression = nullptr;
  return RunWithParams(Func, Params, nullptr);
}

Variant THtScriptParser::RunFunctionIfExists(const String& FuncName, const std::vector<Variant>& Params) {
  if (!Tree) RaiseScriptError(u"Script is not parsed");
  TScriptFunc* f = FindFunction(FuncName);
  return f ? RunFunction(f, Params) : Variant::Null();
}

Variant THtScriptParser::RunVarFunction(const String& FuncName, TVariantArray& Params) {
  TScriptFunc* f = FindFunction(FuncName);
  if (!f) RaiseScriptErrorFmt(u"Function %s not found", {FuncName});
  return RunVarFunction(f, Params);
}

Variant THtScriptParser::RunVarFunction(TScriptFunc* Func, TVariantArray& Params) {
  std::lock_guard run(FRunLock);
  return RunWithParams(Func, Params, &Params);
}

Variant THtScriptParser::RunWithParams(TScriptFunc* Func, const std::vector<Variant>& Params, TVariantArray* CopyBack) {
  // 1.
  ExceptionLine = 0;
  ExceptionStack.clear();
  ExceptionLineText.clear();
  // 2.
  if (THtScriptDebugger* d = NotifyTarget()) d->OnRunFunction(this, Func, ParamsAsArray(Params));
  // 3. One temporary per value, holding a copy. Deliberately no integer is retyped as an
  // object for an object parameter, so that no number can name an object: a host passes
  // objects as object values.
  std::vector<std::unique_ptr<TExVariable>> temps;
  TScriptStack stack;
  temps.reserve(Params.size());
  for (const Variant& p : Params) {
    temps.push_back(std::make_unique<TExVariable>(String(), 0, true));
    temps.back()->FValue = p;
    stack.push_back(temps.back().get());
  }
  const int32_t count = static_cast<int32_t>(Params.size());
  // 5. By-reference parameters go back into the host's array however the run ends.
  auto copyBack = [&] {
    if (!CopyBack) return;
    const int32_t declared = std::min(count, std::min<int32_t>(Func->ParamCount, kMaxScriptParams));
    for (int32_t i = 0; i < declared; ++i)
      if (Func->Params[static_cast<size_t>(i)].VarFlag)
        (*CopyBack)[static_cast<size_t>(i)] = stack[static_cast<size_t>(i)]->FValue;
  };
  // 4.
  TRunScope limits(this);
  Variant result;
  try {
    Func->Run(this, nullptr, stack, count - 1, count, result);
  } catch (...) {
    copyBack();
    throw;
  }
  copyBack();
  return result;
}

Variant THtScriptParser::Evaluate(const String& Expression) {
  // 1. A global's name: its value, compiling nothing.
  if (TExVariable* v = Vars->GetVariable(Expression, false)) return v->Value();
  // 2.
  MainLocalFunc = LocalFunc;
  TScriptFunc* f;
  try {
    f = CreateAnonymousFunction(u"result := " + Expression, false, u"variant");
  } catch (...) {
    MainLocalFunc = nullptr;
    throw;
  }
  MainLocalFunc = nullptr;
  // 3.
  const THtScriptDebuggerMode savedMode = DebuggerMode();
  TScriptExpression* savedExpression = CurrentExpression;
  StoreDebuggerMode(THtScriptDebuggerMode::sdmDisabled);
  // 5. The function leaves the list the declaration parser put it in, whatever happens.
  auto restore = [&] {
    std::erase(FLocalProcList, f);
    delete f;
    CurrentExpression = savedExpression;
    StoreDebuggerMode(savedMode);
  };
  // 4.
  Variant result;
  try {
    result = RunFunction(f, {});
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

TScriptFunc* THtScriptParser::CreateAnonymousFunction(const String& Text, bool AutoFree, const String& AResultType) {
  // 2.
  const String t = LowerCase(TrimBlanks(Text));
  String source;
  if (t.starts_with(u"function") || t.starts_with(u"procedure"))
    source = Text;
  else if (!AResultType.empty())
    source = u"function(): " + AResultType + u";begin " + Text + u" end;";
  else
    source = u"function();begin " + Text + u" end;";
  // 1., 3. and 6.: a tokenizer of its own, the parser's put back afterwards.
  auto temporary = std::make_unique<TScriptTokenizer>(source);
  temporary->FParser = this;
  temporary->NextNonSpace();
  std::unique_ptr<TScriptTokenizer> saved = std::move(Tokenizer);
  Tokenizer = std::move(temporary);
  TScriptFunc* f;
  try {
    // 4.
    f = ParseFunctionFrom(*Tokenizer, false, true);
  } catch (...) {
    Tokenizer = std::move(saved);
    throw;
  }
  Tokenizer = std::move(saved);
  // 5.
  if (f && AutoFree) CreateObject(f);
  return f;
}

}  // namespace vyk
