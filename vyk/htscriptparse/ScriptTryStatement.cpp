// The try statement in its except and finally forms, and raise.
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/ObjectList.h"

#include <utility>

namespace vyk {

namespace {

bool IsReserved(const TScriptToken& T, TReservedType R) { return T.TokenType == ttReserved && T.ReservedType == R; }

// Where the exception being handled happened, recorded once per run.
void RecordFailure(THtScriptParser* P) {
  if (P->ExceptionLine == 0) P->ExceptionLine = P->CurrentLine();
  P->FillExceptionInfo();
}

}  // namespace

// --- try ---

TTryExceptStatement::TTryExceptStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                         TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TTryExceptStatement::~TTryExceptStatement() = default;

void TTryExceptStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Skip();
  StTry = std::make_unique<TScriptStatementSequence>(stSequence, fParser, this);
  StTry->Parse();
  if (!IsReserved(t->Token, rtExcept) && !IsReserved(t->Token, rtFinally)) t->Error(u"except of finally expected");
  IsFinally = IsReserved(t->Token, rtFinally);
  Skip();
  if (!IsFinally && IsReserved(t->Token, rtOn)) {
    Skip();
    ExceptVar = fParser->FindVariable(t->Token.OriginalName.empty() ? t->Token.Name : t->Token.OriginalName, true, true);
    Skip();
    if (t->Token.TokenType != ttTypePref) t->Error(u": expected");
    Skip();
    if (ExceptVar) {
      ExceptVar->fDataType = kScriptObjectType;
      ExceptVar->fDataClass = fParser->FindClassbyName(t->Token.Name);
    }
    Skip();
    if (!IsReserved(t->Token, rtDo)) t->Error(u"do expected");
    Skip();
  }
  StExcept = std::make_unique<TScriptStatementSequence>(stSequence, fParser, this);
  StExcept->Parse();
  if (!IsReserved(t->Token, rtEnd)) t->ErrorFound(u"end expected but '%s' found");
  Skip();
  EndPos = t->Token.StartPos - 1;
}

TScriptExitResult TTryExceptStatement::Run() {
  if (IsFinally) return RunFinally();
  if (!StTry) return erNormal;
  // The recorded place is filled only while empty: when it was empty here, it belongs to
  // this try part's failure, and a handler that takes the failure gives it back.
  const bool clean = fParser->ExceptionLine == 0 && fParser->ExceptionStack.empty();
  std::exception_ptr caught;
  try {
    return StTry->Run();
  } catch (const EHtScriptLimitError&) {
    // A limit the host set is never the script's to handle.
    throw;
  } catch (const platform::Exception&) {
    caught = std::current_exception();
  }
  RecordFailure(fParser);
  return RunHandler(caught, clean);
}

TScriptExitResult TTryExceptStatement::RunHandler(std::exception_ptr Caught, bool TakesPlace) {
  // While the handler runs, the on clause's variable and the parser name the exception;
  // afterwards neither does (the object is gone), and an outer handler's exception is
  // named again: by the parser, and by the variable when the outer handler's is the
  // same one (a handler of the same function that called itself).
  struct THandling {
    THtScriptParser* P;
    TExVariable* Var;
    std::exception_ptr Outer;
    std::unique_ptr<TScriptExceptionObject> Object;
    Variant OuterValue;
    ~THandling() {
      if (Var) {
        if (OuterValue.VType() == kScriptObjectType && HtObjectOfHandle(OuterValue.Payload())) {
          Var->FValue = std::move(OuterValue);
        } else {
          Var->SetNull();
        }
      }
      if (Object) HtForgetObject(Object.get());
      P->ExceptionObject = Outer;
      P->CurrentException = Outer;
    }
  } handling{fParser, ExceptVar, fParser->ExceptionObject, nullptr, Variant()};
  if (ExceptVar) {
    handling.OuterValue = ExceptVar->FValue;
    handling.Object = std::make_unique<TScriptExceptionObject>(Caught);
    ExceptVar->FValue = HtVarFromObject(handling.Object.get());
  }
  fParser->ExceptionObject = Caught;
  // What ExceptionMessage reads.
  fParser->CurrentException = Caught;
  // A later failure, in the handler or after it, records its own place; a raise in the
  // handler sends this one on with its place.
  int32_t placeLine = 0;
  String placeText, placeStack;
  if (TakesPlace) {
    placeLine = std::exchange(fParser->ExceptionLine, 0);
    placeText = std::move(fParser->ExceptionLineText);
    placeStack = std::move(fParser->ExceptionStack);
    fParser->ExceptionLineText.clear();
    fParser->ExceptionStack.clear();
  }
  const TScriptExitResult r = StExcept ? StExcept->Run() : erNormal;
  switch (r) {
    case erRaise:
      if (TakesPlace) {
        fParser->ExceptionLine = placeLine;
        fParser->ExceptionLineText = std::move(placeText);
        fParser->ExceptionStack = std::move(placeStack);
      }
      std::rethrow_exception(Caught);
    case erExit:
    case erBreak:
      return r;
    default:
      return erNormal;
  }
}

TScriptExitResult TTryExceptStatement::RunFinally() {
  TScriptExitResult r = erNormal;
  try {
    if (StTry) r = StTry->Run();
  } catch (...) {
    RecordFailure(fParser);
    // The exception goes on outward whatever the finally part answers.
    if (StExcept) StExcept->Run();
    throw;
  }
  if (!StExcept) return r;
  const TScriptExitResult f = StExcept->Run();
  if (r == erNormal && (f == erExit || f == erBreak || f == erRaise)) r = f;
  return r;
}

void TTryExceptStatement::Compile() {
  if (StTry) StTry->Compile();
  if (StExcept) StExcept->Compile();
}

void TTryExceptStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, StTry.get(), Recursive);
  AddChild(L, StExcept.get(), Recursive);
}

// --- raise ---

TRaiseStatement::TRaiseStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                 TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TRaiseStatement::~TRaiseStatement() = default;

void TRaiseStatement::Parse() {
  TakePosition();
  Skip();
  Ex = fParser->NewExpression();
  EndPos = fParser->Tokenizer->Token.StartPos - 1;
}

TScriptExitResult TRaiseStatement::Run() {
  if (!Ex || Ex->Empty()) return erRaise;
  TObject* obj = HtVarToObject(Ex->Calc());
  if (auto* e = dynamic_cast<TScriptExceptionObject*>(obj)) std::rethrow_exception(e->Exception);
  const THtNativeClass* c = HtNativeClassOf(obj);
  throw THtRaisedObject(obj, c ? c->ClassName : String(u"object"));
}

void TRaiseStatement::Compile() {
  if (Ex) Ex->Compile(nullptr);
}

void TRaiseStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Ex.get(), Recursive);
}

}  // namespace vyk
