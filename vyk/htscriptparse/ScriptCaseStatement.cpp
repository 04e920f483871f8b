// The case statement, and the case and if that stand inside expressions.
#include "platform/rtl/VariantOps.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

bool IsReserved(const TScriptToken& T, TReservedType R) { return T.TokenType == ttReserved && T.ReservedType == R; }

// Accepts null because an else value is optional: TExCaseStatement::Compile passes ElseItem
// without testing it.
void CompileExpression(TScriptExpression* E) {
  if (E) E->Compile(nullptr);
}

// From case to past of: the selector.
std::unique_ptr<TScriptExpression> ParseCaseHead(THtScriptParser* P) {
  // Expects the tokenizer on the word case and leaves it on the first token of the first branch.
  // NewExpression reads the selector and stops at the token it cannot use, which should be of.
  TScriptTokenizer* t = P->Tokenizer.get();
  t->NextNonSpace();
  std::unique_ptr<TScriptExpression> selector = P->NewExpression();
  if (!IsReserved(t->Token, rtOf)) t->Error(u"of expected");
  t->NextNonSpace();
  return selector;
}

}  // namespace

// --- case ---

TCaseStatement::TCaseStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                               TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TCaseStatement::~TCaseStatement() = default;

// Each round of the outer loop reads one branch, or the else part. A branch is a list of labels
// divided by ttParamdiv and closed by ttTypePref, then one statement. The loop ends at end, at the
// end of the text, or at a reserved word that cannot start a branch.
void TCaseStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Selector = ParseCaseHead(fParser);
  while (!t->Empty) {
    if (IsReserved(t->Token, rtElse)) {
      Skip();
      ElseItem = ParseChild();
      if (!t->Empty && t->Token.TokenType == ttDelimiter) Skip();
    } else if (t->Token.TokenType != ttReserved) {
      TCaseItem& branch = Cases.emplace_back();
      while (!t->Empty) {
        std::unique_ptr<TScriptExpression> label = fParser->NewExpression();
        if (label->Empty()) t->Error(u"Expression expected");
        branch.Values.push_back(std::move(label));
        // When the text ends inside the labels, the labels read so far stay in the branch and the
        // loops run out through their Empty tests.
        if (t->Empty) break;
        if (t->Token.TokenType == ttParamdiv) {
          Skip();
          continue;
        }
        if (t->Token.TokenType == ttTypePref) {
          Skip();
          break;
        }
        // If Error returns, skipping the unexpected token makes sure the label loop moves forward
        // instead of meeting the same token again.
        t->Error(u": expected");
        Skip();
      }
      // Cases may have moved: the branch is the last one.
      std::unique_ptr<TScriptStatement> statement = ParseChild();
      Cases.back().Statement = std::move(statement);
      // The delimiter is optional, so the last statement before else or end can stand without one.
      if (!t->Empty && t->Token.TokenType == ttDelimiter) Skip();
    }
    if (t->Empty) break;
    if (IsReserved(t->Token, rtEnd)) break;
    // Deliberately an error: no rule reads another reserved word here (an until, a then),
    // and going round again would never move on.
    if (t->Token.TokenType == ttReserved && !IsReserved(t->Token, rtElse)) {
      t->ErrorFound(u"end expected but '%s' found");
      break;
    }
  }
  if (IsReserved(t->Token, rtEnd)) Skip();
  // The tokenizer is already on the token after the statement, so the statement ends one position
  // before that token's start. Blanks between the two fall inside the range.
  EndPos = t->Token.StartPos - 1;
}

// The selector is calculated once, then labels are calculated in source order up to the first
// equal one. Labels behind it are not evaluated, and if 2 stands in two branches the earlier
// branch runs. The exit result of the statement that ran goes back to the caller unchanged.
TScriptExitResult TCaseStatement::Run() {
  const Variant selector = Selector->Calc();
  for (TCaseItem& branch : Cases) {
    for (const std::unique_ptr<TScriptExpression>& label : branch.Values) {
      if (!platform::VarEquals(selector, label->Calc())) continue;
      // A matching branch with no statement still ends the search: the result is erNormal and the
      // else part does not run.
      return branch.Statement ? branch.Statement->Run() : erNormal;
    }
  }
  return ElseItem ? ElseItem->Run() : erNormal;
}

void TCaseStatement::Compile() {
  CompileExpression(Selector.get());
  for (TCaseItem& branch : Cases) {
    for (const std::unique_ptr<TScriptExpression>& label : branch.Values) CompileExpression(label.get());
    if (branch.Statement) branch.Statement->Compile();
  }
  if (ElseItem) ElseItem->Compile();
}

// Lists the children in source order: the selector, each branch's labels followed by its
// statement, and the else part last.
void TCaseStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Selector.get(), Recursive);
  for (TCaseItem& branch : Cases) {
    for (const std::unique_ptr<TScriptExpression>& label : branch.Values) AddChild(L, label.get(), Recursive);
    AddChild(L, branch.Statement.get(), Recursive);
  }
  AddChild(L, ElseItem.get(), Recursive);
}

// --- case inside an expression ---

TExCaseStatement::TExCaseStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                   TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TExCaseStatement::~TExCaseStatement() = default;

// Reads the form that yields a value. Unlike the statement form, a branch has a single value
// instead of a label list, and an expression stands where the statement would.
void TExCaseStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Selector = ParseCaseHead(fParser);
  // Each branch value is followed by one separator token, whatever it is (normally ;),
  // and the else value directly by end.
  while (!t->Empty && !IsReserved(t->Token, rtEnd)) {
    if (IsReserved(t->Token, rtElse)) {
      Skip();
      // After the else value the loop test is reached again and normally finds end.
      ElseItem = fParser->NewExpression();
      continue;
    }
    std::unique_ptr<TScriptExpression> value = fParser->NewExpression();
    if (value->Empty()) t->Error(u"Expression expected");
    if (t->Token.TokenType != ttTypePref) t->Error(u": expected");
    // Steps over the colon, or over the token standing in its place if Error returned. This step
    // also guarantees that each branch consumes at least one token, so the loop cannot stand
    // still.
    Skip();
    std::unique_ptr<TScriptExpression> expression = fParser->NewExpression();
    // Must be asked before the push_back below, which moves the pointer away and leaves expression
    // null.
    const bool empty = expression->Empty();
    Cases.push_back({std::move(value), std::move(expression)});
    if (empty) {
      // Here the current token is not skipped: it may be the end or else that the loop test has to
      // see.
      t->Error(u"Expression expected");
    } else {
      Skip();
    }
  }
  if (IsReserved(t->Token, rtEnd)) Skip();
  EndPos = t->Token.StartPos - 1;
}

// Without a match and without an else part, Res is left as the caller passed it.
void TExCaseStatement::Calc(TExVariable& Res) {
  const Variant selector = Selector->Calc();
  for (TExCaseItem& branch : Cases) {
    if (!platform::VarEquals(selector, branch.Value->Calc())) continue;
    Res.SetValue(branch.Expression->Calc());
    return;
  }
  if (ElseItem) Res.SetValue(ElseItem->Calc());
}

// Compiles all branches, although Calc evaluates the expression of at most one.
void TExCaseStatement::Compile() {
  CompileExpression(Selector.get());
  for (TExCaseItem& branch : Cases) {
    CompileExpression(branch.Value.get());
    CompileExpression(branch.Expression.get());
  }
  CompileExpression(ElseItem.get());
}

void TExCaseStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Selector.get(), Recursive);
  for (TExCaseItem& branch : Cases) {
    AddChild(L, branch.Value.get(), Recursive);
    AddChild(L, branch.Expression.get(), Recursive);
  }
  AddChild(L, ElseItem.get(), Recursive);
}

// --- if inside an expression ---

TTernaryStatement::TTernaryStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                     TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TTernaryStatement::~TTernaryStatement() = default;

// Reads a condition, then and else; both parts are required, since the result needs a value either
// way. Each Skip passes the keyword, or whatever token stands there if Error returned.
void TTernaryStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Skip();
  Condition = fParser->NewExpression();
  if (!IsReserved(t->Token, rtThen)) t->Error(u"then expected");
  Skip();
  StThen = fParser->NewExpression();
  if (!IsReserved(t->Token, rtElse)) t->Error(u"else expected");
  Skip();
  StElse = fParser->NewExpression();
  EndPos = t->Token.StartPos - 1;
}

void TTernaryStatement::Calc(TExVariable& Res) {
  // Just the chosen side is calculated, so in "if x <> 0 then 10 / x else 0" the division does not
  // take place for x = 0.
  TScriptExpression* branch = platform::VarToBoolean(Condition->Calc()) ? StThen.get() : StElse.get();
  Res.SetValue(branch->Calc());
}

void TTernaryStatement::Compile() {
  CompileExpression(Condition.get());
  CompileExpression(StThen.get());
  CompileExpression(StElse.get());
}

// Hands over both sides, not just the one a run would choose, after the condition.
void TTernaryStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Condition.get(), Recursive);
  AddChild(L, StThen.get(), Recursive);
  AddChild(L, StElse.get(), Recursive);
}

}  // namespace vyk
