// The for statement: counted loops up and down, the parallel form run as an ascending
// loop, and for-in over arrays, enumerable objects and strings.
#include <algorithm>
#include <string>

#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

using platform::AsciiToString;
using platform::Variant;

namespace {

bool IsReserved(const TScriptToken& T, TReservedType R) { return T.TokenType == ttReserved && T.ReservedType == R; }

// Only the token's name is lowered, so W must be given in lower case.
bool IsWord(const TScriptToken& T, const char16_t* W) { return platform::LowerCase(T.Name) == W; }

// A loop body that is one assignment of an Integer list, run at once where nothing can
// stop or watch it (TScriptExpression::AssignDirect); false, nothing done, otherwise.
[[gnu::always_inline]] inline bool RunDirectly(TAssignStatement* A) {
  // A is null when the loop body is no assignment. The tests before AssignDirect must stay in
  // front of it: they guard the pointers and admit only a plain assignment, without a combined
  // operation.
  return A && A->FPlainChecked && A->Right && A->Operation == eoNone &&
         A->Right->AssignDirect(A->Left.get(), A->FPlainTarget);
}

}  // namespace

TForStatement::TForStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TForStatement::~TForStatement() = default;

// Expects the variable's name as the current token. Inside a function the locals come first, and a
// name declared with var becomes a local at once, so it never binds to a script variable of the
// same name. Without var a script variable is tried before a new local is made. LoopVar stays null
// for an undeclared name under soRequireVarDeclaration, which Parse reports.
void TForStatement::FindLoopVariable(bool Declares) {
  TScriptTokenizer* t = fParser->Tokenizer.get();
  const String name = t->Token.Name;
  const bool required = fParser->Options().Contains(THtScriptOption::soRequireVarDeclaration);
  if (TScriptFunc* f = fParser->LocalFunc) {
    TExVariables& locals = *f->LocalVars;
    LoopVar = locals.GetVariable(name, false);
    if (!LoopVar && Declares) LoopVar = locals.AddLocalVariable(name, 0);
    if (!LoopVar) LoopVar = fParser->FindVariable(name, false, false);
    if (!LoopVar && (Declares || !required)) LoopVar = locals.AddLocalVariable(name, 0);
  } else {
    LoopVar = fParser->FindVariable(name, Declares || !required, Declares);
  }
}

// Reads the header from left to right, then the body. In tolerant mode parsing goes on after an
// error, so LoopVar is tested before each use and Run checks again for the parts it cannot do
// without.
void TForStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  // 1.
  if (IsReserved(t->Token, rtParallel)) {
    IsParallel = true;
    Skip();
  }
  // Passes the for itself; a leading parallel has been skipped above.
  Skip();
  // 2.
  const bool declares = IsReserved(t->Token, rtVar);
  if (declares) Skip();
  // 3. to 5.
  if (t->Token.TokenType != ttVar) {
    t->Error(u"Variable expected");
  } else {
    const TScriptToken variableToken = t->Token;
    FindLoopVariable(declares);
    Skip();
    if (!LoopVar) {
      // The parser already stands behind the name. The variable's token is put back for the
      // message, which takes the name from it, and the current one is restored so that parsing
      // goes on from the same place.
      const TScriptToken current = t->Token;
      t->Token = variableToken;
      t->ErrorFound(u"Variable '%s' not declared");
      t->Token = current;
    }
  }
  // 6.
  if (declares && t->Token.TokenType == ttTypePref) {
    Skip();
    // This type lasts only for a for-in loop: a counted loop sets its own type code below.
    if (LoopVar) LoopVar->fDataType = THtScriptParser::TypeCodeOfName(t->Token.Name);
    Skip();
  }
  if (t->Token.TokenType == ttAssign) {
    // 7.
    if (declares && LoopVar) LoopVar->fDataType = 3;
    Skip();
    FromValue = fParser->NewExpression();
    // A constant start is computed once at parse time and its expression dropped. RunCounted takes
    // a null FromValue as the sign to use ConstFromValue.
    if (FromValue->IsConstant()) {
      ConstFromValue = platform::VarToInteger(FromValue->Calc());
      FromValue.reset();
    }
    if (!IsReserved(t->Token, rtTo) && !IsReserved(t->Token, rtDownto)) t->Error(u"to expected");
    IsDownto = IsReserved(t->Token, rtDownto);
    Skip();
    ToValue = fParser->NewExpression();
  } else if (IsWord(t->Token, u"in")) {
    // 8.
    Skip();
    FromValue = fParser->NewExpression();
    IsIn = true;
    if (IsWord(t->Token, u"index")) {
      Skip();
      if (t->Token.TokenType != ttVar) {
        t->Error(u"Variable expected");
      } else {
        const String name = t->Token.Name;
        // Inside a function, an index name that is no local becomes one without a look at the
        // script's variables, unlike the loop variable's name.
        if (TScriptFunc* f = fParser->LocalFunc) {
          IndexVar = f->LocalVars->GetVariable(name, false);
          if (!IndexVar) IndexVar = f->LocalVars->AddLocalVariable(name, 0);
        } else {
          IndexVar = fParser->FindVariable(name, true, false);
        }
        if (IndexVar) IndexVar->fDataType = 3;
        Skip();
      }
    }
  } else {
    // 9.
    t->Error(u":= expected.");
  }
  // 10.
  if (!IsReserved(t->Token, rtDo)) t->Error(u"do expected");
  Skip();
  Loop = ParseChild();
}

// Returns whether the loop goes on; when it does not, Result is what the loop must return. A break
// or a halt ends it with erNormal, while any other result, such as leaving the function, is handed
// on. The step is counted before the body, so a loop without a body counts its passes too.
[[gnu::always_inline]] inline bool TForStatement::RunPass(TScriptExitResult& Result) {
  fParser->CountStep();
  if (RunDirectly(FDirectBody)) {
    Result = erNormal;
    return !fParser->FHalt;
  }
  const TScriptExitResult r = Loop ? Loop->Run() : erNormal;
  // The break is used up here, so an enclosing loop does not end with this one.
  if (r == erBreak) {
    Result = erNormal;
    return false;
  }
  if (r != erNormal && r != erContinue) {
    Result = r;
    return false;
  }
  Result = erNormal;
  return !fParser->FHalt;
}

TScriptExitResult TForStatement::Run() {
  // A tree parsed in tolerant mode may hold a loop whose variable was never found.
  if (!LoopVar) throw EHtScriptException(u"Variable expected");
  // Or one with neither bounds nor a collection.
  if (!IsIn && !ToValue) throw EHtScriptException(u":= expected.");
  return IsIn ? RunIn() : RunCounted();
}

// Both bounds are computed once, the start first, and the number of passes is fixed from them.
// Nothing the body does to the variable or to the bounds' operands changes that number.
TScriptExitResult TForStatement::RunCounted() {
  FDirectBody = dynamic_cast<TAssignStatement*>(Loop.get());
  int32_t from = FromValue ? platform::VarToInteger(FromValue->Calc()) : ConstFromValue;
  int32_t to = platform::VarToInteger(ToValue->Calc());
  // The parallel form runs as an ordinary ascending loop over its ordered bounds.
  bool down = IsDownto;
  if (IsParallel) {
    if (from > to) std::swap(from, to);
    down = false;
  }
  TScriptExitResult result = erNormal;
  Variant& stored = LoopVar->FValue;
  if (!down) {
    // An empty range returns before the variable is written, so it keeps its earlier value.
    if (to < from) return erNormal;
    stored = Variant(from);
    // Counted in 64 bits, as the full Integer range has 4294967296 passes.
    const int64_t passes = static_cast<int64_t>(to) - from + 1;
    for (int64_t pass = 0; pass < passes; ++pass) {
      // A body RunDirectly runs: its passes at once, up to one it does not run.
      if (FDirectBody && FDirectBody->FPlainChecked && FDirectBody->Right && FDirectBody->Operation == eoNone) {
        bool halted = false;
        // The passes already run are added to the count, so RunPass below continues with the first
        // one left over.
        pass += FDirectBody->Right->RunDirectPasses(FDirectBody->Left.get(), FDirectBody->FPlainTarget, stored, from,
                                                    pass, passes, halted);
        if (halted) return erNormal;
        if (pass >= passes) break;
      }
      if (!RunPass(result)) return result;
      // The body may have stored an integer of its own, which is carried on; a value of
      // another kind gives way to the count.
      const int64_t current = stored.VType() == platform::varInteger ? stored.RawInt() : from + pass;
      // The addition is unsigned because a loop up to 2147483647 steps past the largest Integer
      // after its last pass; signed arithmetic would overflow there.
      stored.SetInteger(static_cast<int32_t>(static_cast<uint32_t>(current) + 1u));
    }
    return erNormal;
  }
  if (from < to) return erNormal;
  stored = Variant(from);
  const int64_t passes = static_cast<int64_t>(from) - to + 1;
  for (int64_t pass = 0; pass < passes; ++pass) {
    // Counting down, the value is set from the pass number each time, so what the body stored is
    // not carried on. From 3 down to 1 the passes see 3, 2 and 1.
    stored.SetInteger(static_cast<int32_t>(from - pass));
    if (!RunPass(result)) return result;
  }
  return erNormal;
}

// The collection is computed once and held for the whole loop. The index variable counts
// differently by kind: an array gives its own indexes, an object's enumerator counts from 0, a
// text from 1.
TScriptExitResult TForStatement::RunIn() {
  const Variant collection = FromValue ? FromValue->Calc() : Variant();
  TScriptExitResult result = erNormal;
  if (collection.IsArray()) {
    const int32_t low = collection.ArrayLow();
    const int32_t high = collection.ArrayHigh();
    // The 64-bit counter can pass a high bound of 2147483647 and so end the loop.
    for (int64_t i = low; i <= high; ++i) {
      LoopVar->FValue = collection.GetElement(static_cast<int32_t>(i));
      if (IndexVar) IndexVar->FValue = Variant(static_cast<int32_t>(i));
      if (!RunPass(result)) return result;
    }
    return erNormal;
  }
  if (collection.VType() == kScriptObjectType) {
    TObject* obj = HtVarToObject(collection);
    const CHtScriptEnumerator make = fParser->FindEnumeratorClass(obj);
    if (!make) {
      const THtNativeClass* c = HtNativeClassOf(obj);
      fParser->RaiseScriptErrorFmt(u"No enumerator found for class %s", {c ? c->ClassName : String(u"nil")});
    }
    // Owned here, so the enumerator is freed after a break, an exit or an exception as well.
    std::unique_ptr<THtScriptEnumerator> e = make(obj);
    for (int32_t pass = 0; e->Next(); ++pass) {
      e->GetCurrent(LoopVar->FValue);
      if (IndexVar) IndexVar->FValue = Variant(pass);
      if (!RunPass(result)) return result;
    }
    return erNormal;
  }
  if (collection.IsText()) {
    const String s = platform::VarToString(collection);
    for (size_t i = 0; i < s.size(); ++i) {
      // One UTF-16 code unit per pass: "ab" gives "a" with index 1 and "b" with index 2, and a
      // character outside the basic plane takes two passes.
      LoopVar->FValue = Variant(String(1, s[i]));
      if (IndexVar) IndexVar->FValue = Variant(static_cast<int32_t>(i + 1));
      if (!RunPass(result)) return result;
    }
    return erNormal;
  }
  fParser->RaiseScriptErrorFmt(u"No enumerator found for simple type %s",
                               {AsciiToString(std::to_string(collection.VType()))});
}

void TForStatement::Compile() {
  if (FromValue) FromValue->Compile(nullptr);
  if (ToValue) ToValue->Compile(nullptr);
  if (Loop) Loop->Compile();
}

// A constant start has no expression left and so does not appear among the children as one.
void TForStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, FromValue.get(), Recursive);
  AddChild(L, ToValue.get(), Recursive);
  AddChild(L, Loop.get(), Recursive);
}

}  // namespace vyk
