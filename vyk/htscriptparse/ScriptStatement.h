// The statements of a script: the main block of a parser and the body of every script
// function, a tree of these nodes over compiled expressions. Each node parses itself
// from the parser's tokenizer, binds and checks its expressions in Compile and runs in
// Run, answering how control goes on.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TExVariable;
class THtObjectList;
class THtScriptParser;
class TScriptExpression;

enum TScriptStatementType : uint8_t {
  stSequence,
  stAssign,
  stIf,
  stFor,
  stWhile,
  stRepeat,
  stTry,
  stRaise,
  stCase,
};

// How a statement's run ends: the enclosing statement goes on, or the run unwinds to a
// script function or the top (exit), the nearest loop (break, continue) or handler.
enum TScriptExitResult : uint8_t { erNormal, erExit, erBreak, erContinue, erRaise };

// Statements nested inside one another deeper than this are refused while parsing, so
// that neither parsing nor running exhausts the stack.
constexpr int32_t kMaxStatementNesting = 200;

class TScriptStatement : public TObject {
 public:
  TScriptStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TScriptStatement() override;

  THtScriptParser* fParser;
  TScriptStatement* fParent;
  TScriptStatementType SType;
  int32_t StartPos = 0;
  int32_t Line = 0;
  int32_t EndPos = 0;

  virtual void Parse() = 0;
  virtual TScriptExitResult Run() { return erExit; }
  // Of the inline statements (if and case inside an expression): writes their value into
  // Res. The others have no value and leave Res alone.
  virtual void Calc(TExVariable& Res) { (void)Res; }
  virtual void Compile() = 0;
  // Appends the direct children (statements and expressions, none nil); with Recursive
  // each child statement is followed by its own children.
  virtual void GetStatementsAndExpressions(THtObjectList& L, bool Recursive);
  // The last compiled item below this statement whose source span holds ScriptPos.
  bool FindExpression(int32_t ScriptPos, TScriptExpression*& Ex, int32_t& ItemIndex);
  // The statement as JavaScript text (ScriptJSStatements.cpp): Offset indents the block,
  // ReturnVar is what a bare exit returns. What JavaScript cannot say is refused with
  // platform::Exception.
  virtual platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) = 0;

 protected:
  // StartPos and Line from the tokenizer's current token.
  void TakePosition();
  // A child statement read by the parser's dispatch with this one as parent.
  std::unique_ptr<TScriptStatement> ParseChild();
  // Skips blank space and comments to the next token.
  void Skip();
  static void AddChild(THtObjectList& L, TObject* Child, bool Recursive);
};

class TScriptStatementSequence : public TScriptStatement {
 public:
  TScriptStatementSequence(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent)
      : TScriptStatement(AStatementType, AParser, AParent) {}
  std::vector<std::unique_ptr<TScriptStatement>> List;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

class TAssignStatement : public TScriptStatement {
 public:
  TAssignStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TAssignStatement() override;
  std::unique_ptr<TScriptExpression> Left;
  std::unique_ptr<TScriptExpression> Right;
  // TExOperation: the operator of a compound assignment, or none.
  uint8_t Operation = 0;
  // Of a plain assignment to one variable, found on the first run: stored without a run
  // of Left.
  TExVariable* FPlainTarget = nullptr;
  bool FPlainChecked = false;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;

 private:
  // Makes the variable a plain assignment stored into the owner of the record wrapper
  // the right side's result holds.
  void HandRecordToTarget();
};

class TIfStatement : public TScriptStatement {
 public:
  TIfStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TIfStatement() override;
  std::unique_ptr<TScriptExpression> Condition;
  std::unique_ptr<TScriptStatement> StThen;
  std::unique_ptr<TScriptStatement> StElse;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

class TForStatement : public TScriptStatement {
 public:
  TForStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TForStatement() override;
  // Not owned; IndexVar none unless an index variable was given.
  TExVariable* LoopVar = nullptr;
  TExVariable* IndexVar = nullptr;
  int32_t ConstFromValue = 0;
  std::unique_ptr<TScriptExpression> FromValue;
  std::unique_ptr<TScriptExpression> ToValue;
  bool IsIn = false;
  std::unique_ptr<TScriptStatement> Loop;
  bool IsDownto = false;
  bool IsParallel = false;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;

 private:
  void FindLoopVariable(bool Declares);
  TScriptExitResult RunCounted();
  TScriptExitResult RunIn();
  // Runs the body once; false when the loop is to stop, with Result what it answers.
  bool RunPass(TScriptExitResult& Result);
  // The body when it is one assignment, which a pass may run at once.
  TAssignStatement* FDirectBody = nullptr;
};

class TWhileStatement : public TScriptStatement {
 public:
  TWhileStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TWhileStatement() override;
  std::unique_ptr<TScriptExpression> Condition;
  std::unique_ptr<TScriptStatement> Loop;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;

 private:
  // Run of a body of Count assignments alone (Block: a block of them, each its own step).
  TScriptExitResult RunAssignments(TAssignStatement* const* Assigns, int32_t Count, bool Block);
};

class TRepeatStatement : public TScriptStatement {
 public:
  TRepeatStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TRepeatStatement() override;
  std::unique_ptr<TScriptExpression> Condition;
  std::unique_ptr<TScriptStatement> Loop;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

class TFlowControlStatement : public TScriptStatement {
 public:
  TFlowControlStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TFlowControlStatement() override;
  TScriptExitResult Kind = erExit;
  std::unique_ptr<TScriptExpression> ExitExp;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

class TCaseStatement : public TScriptStatement {
 public:
  TCaseStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TCaseStatement() override;
  struct TCaseItem {
    std::vector<std::unique_ptr<TScriptExpression>> Values;
    std::unique_ptr<TScriptStatement> Statement;
  };
  std::unique_ptr<TScriptExpression> Selector;
  std::vector<TCaseItem> Cases;
  std::unique_ptr<TScriptStatement> ElseItem;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

// case inside an expression: one label per branch, each branch a value.
class TExCaseStatement : public TScriptStatement {
 public:
  TExCaseStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TExCaseStatement() override;
  struct TExCaseItem {
    std::unique_ptr<TScriptExpression> Value;
    std::unique_ptr<TScriptExpression> Expression;
  };
  std::unique_ptr<TScriptExpression> Selector;
  std::vector<TExCaseItem> Cases;
  std::unique_ptr<TScriptExpression> ElseItem;
  void Parse() override;
  void Calc(TExVariable& Res) override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

// if inside an expression: only the chosen branch is evaluated.
class TTernaryStatement : public TScriptStatement {
 public:
  TTernaryStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TTernaryStatement() override;
  std::unique_ptr<TScriptExpression> Condition;
  std::unique_ptr<TScriptExpression> StThen;
  std::unique_ptr<TScriptExpression> StElse;
  void Parse() override;
  void Calc(TExVariable& Res) override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

class TTryExceptStatement : public TScriptStatement {
 public:
  TTryExceptStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TTryExceptStatement() override;
  bool IsFinally = false;
  std::unique_ptr<TScriptStatement> StTry;
  // The handler, or the finally part.
  std::unique_ptr<TScriptStatement> StExcept;
  // Of an on clause; belongs to its scope.
  TExVariable* ExceptVar = nullptr;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;

 private:
  TScriptExitResult RunFinally();
  TScriptExitResult RunHandler(std::exception_ptr Caught, bool TakesPlace);
};

class TRaiseStatement : public TScriptStatement {
 public:
  TRaiseStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent);
  ~TRaiseStatement() override;
  // Empty for a bare raise.
  std::unique_ptr<TScriptExpression> Ex;
  void Parse() override;
  TScriptExitResult Run() override;
  void Compile() override;
  void GetStatementsAndExpressions(THtObjectList& L, bool Recursive) override;
  platform::String AsJScript(const platform::String& Offset, const platform::String& ReturnVar) override;
};

}  // namespace vyk
