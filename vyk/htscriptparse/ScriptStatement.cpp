// The statement dispatch, blocks, assignments, if, while, repeat and flow control.
#include "vyk/htscriptparse/ScriptStatement.h"

#include <typeinfo>

#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

bool IsReserved(const TScriptToken& T, TReservedType R) { return T.TokenType == ttReserved && T.ReservedType == R; }

// Asks the node's class, not SType, which cannot tell the nodes apart: a break carries stSequence,
// the same as a block.
bool IsLoop(const TScriptStatement* S) {
  return dynamic_cast<const TForStatement*>(S) || dynamic_cast<const TWhileStatement*>(S) ||
         dynamic_cast<const TRepeatStatement*>(S);
}

// Compiles an expression, when there is one.
void CompileExpression(TScriptExpression* E) {
  if (E) E->Compile(nullptr);
}

// Counts the statement being parsed inside others against kMaxStatementNesting.
class TNestingGuard {
 public:
  // A constructor that throws gets no destructor call, so the count is taken back by hand before
  // the error is raised. With the limit of 200, the 201st level counts to 201, returns to 200 and
  // is refused.
  explicit TNestingGuard(THtScriptParser* P) : FParser(P) {
    if (++FParser->FStatementDepth > kMaxStatementNesting) {
      --FParser->FStatementDepth;
      FParser->Tokenizer->RaiseError(u"Statements nested too deeply");
    }
  }
  ~TNestingGuard() { --FParser->FStatementDepth; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  THtScriptParser* FParser;
};

// The node is owned from the moment it is made, so an error thrown by Parse frees the half-read
// statement.
template <class T>
std::unique_ptr<TScriptStatement> Parsed(TScriptStatementType Kind, THtScriptParser* P, TScriptStatement* Parent) {
  auto s = std::make_unique<T>(Kind, P, Parent);
  s->Parse();
  return s;
}

}  // namespace

// --- the dispatch ---

std::unique_ptr<TScriptStatement> THtScriptParser::ParseStatement(TScriptStatement* AParent) {
  // A null result is not an error in itself: it stands for an empty statement, a const section or
  // a closing end. Callers must accept it.
  TScriptTokenizer* t = Tokenizer.get();
  TNestingGuard nesting(this);
  const TScriptToken& token = t->Token;
  // Where ErrorFmt returns, the token is stepped over. Otherwise the loop of
  // TScriptStatementSequence::Parse would be given the same token again and not end.
  auto unexpected = [&] {
    t->ErrorFmt(u"Unexpected token %s", {t->TokenText()}, -1);
    t->NextNonSpace();
    return std::unique_ptr<TScriptStatement>();
  };
  if (token.TokenType == ttReserved) {
    switch (token.ReservedType) {
      case rtBegin: {
        t->NextNonSpace();
        auto block = std::make_unique<TScriptStatementSequence>(stSequence, this, AParent);
        block->Parse();
        // The sequence also stops at except, finally and until, or where the text runs out, so the
        // closing word has to be checked here.
        if (!IsReserved(t->Token, rtEnd)) t->ErrorFound(u"end expected but '%s' found");
        t->NextNonSpace();
        return block;
      }
      case rtBreak:
      case rtContinue:
      case rtExit:
        return Parsed<TFlowControlStatement>(stSequence, this, AParent);
      case rtConst:
        // The section is read for its declarations alone and leaves no node to run.
        ParseConstSection();
        return nullptr;
      case rtEnd:
        // The word is not consumed. In "begin end" the sequence gets null, sees the same end and
        // stops, and the begin case above steps past it.
        return nullptr;
      case rtFor:
      case rtParallel:
        return Parsed<TForStatement>(stFor, this, AParent);
      case rtFunc:
      case rtProc:
        return Parsed<TAssignStatement>(stAssign, this, AParent);
      case rtIf:
        return Parsed<TIfStatement>(stIf, this, AParent);
      case rtWhile:
        return Parsed<TWhileStatement>(stWhile, this, AParent);
      case rtRepeat:
        return Parsed<TRepeatStatement>(stRepeat, this, AParent);
      case rtCase:
        return Parsed<TCaseStatement>(stCase, this, AParent);
      case rtTry:
        return Parsed<TTryExceptStatement>(stTry, this, AParent);
      case rtRaise:
        return Parsed<TRaiseStatement>(stRaise, this, AParent);
      default:
        return unexpected();
    }
  }
  // An empty statement; the delimiter stays current for the caller to skip.
  if (token.TokenType == ttDelimiter) return nullptr;
  // An assignment and a bare call both start with a name, so one class reads both. Without an
  // assignment operator it is left with no Right.
  if (token.TokenType == ttVar || token.TokenType == ttFunc)
    return Parsed<TAssignStatement>(stAssign, this, AParent);
  return unexpected();
}

// --- the base ---

TScriptStatement::TScriptStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                   TScriptStatement* AParent)
    : fParser(AParser), fParent(AParent), SType(AStatementType) {}

TScriptStatement::~TScriptStatement() = default;

// The default for a statement without children; classes that hold some override it.
void TScriptStatement::GetStatementsAndExpressions(THtObjectList&, bool) {}

// Has to be called before the first Skip, while the statement's opening token is still the current
// one.
void TScriptStatement::TakePosition() {
  StartPos = fParser->Tokenizer->Token.StartPos;
  Line = fParser->Tokenizer->Token.Line;
}

// Going through the dispatch counts the child against the nesting limit and links it to this node,
// which the search for an enclosing loop relies on.
std::unique_ptr<TScriptStatement> TScriptStatement::ParseChild() { return fParser->ParseStatement(this); }

void TScriptStatement::Skip() { fParser->Tokenizer->NextNonSpace(); }

// Drops null, so callers can pass optional parts untested. A child goes in before its own
// children, and expressions are not descended into. The list gets plain pointers to nodes their
// statements own.
void TScriptStatement::AddChild(THtObjectList& L, TObject* Child, bool Recursive) {
  if (!Child) return;
  L.Add(Child);
  if (!Recursive) return;
  if (auto* s = dynamic_cast<TScriptStatement*>(Child)) s->GetStatementsAndExpressions(L, true);
}

// Lists one level and recurses by itself. Ex and ItemIndex are written only on a hit, so they keep
// the caller's values when the answer is false.
bool TScriptStatement::FindExpression(int32_t ScriptPos, TScriptExpression*& Ex, int32_t& ItemIndex) {
  THtObjectList children(false);
  GetStatementsAndExpressions(children, false);
  bool found = false;
  for (TObject* o : children.List()) {
    if (auto* s = dynamic_cast<TScriptStatement*>(o)) {
      // The search goes on after a hit, so a later child replaces an earlier one.
      if (s->FindExpression(ScriptPos, Ex, ItemIndex)) found = true;
    } else if (auto* e = dynamic_cast<TScriptExpression*>(o)) {
      for (int32_t i = 0; i < e->ItemsCount && static_cast<size_t>(i) < e->FItems.size(); ++i) {
        const TPoint& p = e->FItems[static_cast<size_t>(i)].ScriptPos;
        // Both ends count as inside. With spans 4 to 7 and 7 to 9 in one expression, position 7
        // picks the first, because the break ends the scan.
        if (p.X <= ScriptPos && ScriptPos <= p.Y) {
          Ex = e;
          ItemIndex = i;
          found = true;
          break;
        }
      }
    }
  }
  return found;
}

// --- sequence ---

void TScriptStatementSequence::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  while (!t->Empty) {
    // Null results are dropped here, so Run and Compile can use each entry without a test.
    if (std::unique_ptr<TScriptStatement> s = ParseChild()) List.push_back(std::move(s));
    if (t->Empty) break;
    const TScriptTokenType tt = t->Token.TokenType;
    // One separator is skipped per round. A second one in a row comes back from ParseChild as an
    // empty statement and is skipped in the next round.
    if (tt == ttDelimiter || tt == ttComment || tt == ttSpace) t->NextNonSpace();
    if (t->Token.TokenType == ttReserved) {
      const TReservedType r = t->Token.ReservedType;
      // The closing word stays current, because the statement that opened the sequence has to
      // check and consume it.
      if (r == rtEnd || r == rtExcept || r == rtFinally || r == rtUntil) break;
    }
  }
  // The last position before the closing token: if that starts at 40, the sequence ends at 39.
  EndPos = t->Token.StartPos - 1;
}

TScriptExitResult TScriptStatementSequence::Run() {
  for (const std::unique_ptr<TScriptStatement>& s : List) {
    fParser->CountStep();
    const TScriptExitResult r = s->Run();
    // Exit, break and continue leave the remaining statements unrun and go up unchanged to whoever
    // handles them.
    if (r != erNormal) return r;
    // A halt is answered as a normal end; the enclosing loops ask FHalt themselves.
    if (fParser->FHalt) break;
  }
  return erNormal;
}

void TScriptStatementSequence::Compile() {
  for (const std::unique_ptr<TScriptStatement>& s : List) s->Compile();
}

void TScriptStatementSequence::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  for (const std::unique_ptr<TScriptStatement>& s : List) AddChild(L, s.get(), Recursive);
}

// --- assignment ---

TAssignStatement::TAssignStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                   TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

// Defined here because the header only declares TScriptExpression, and deleting the owned
// expressions needs the full class.
TAssignStatement::~TAssignStatement() = default;

void TAssignStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Left = fParser->NewExpression();
  // No operator means a call standing alone: Right stays empty, which the other methods test for.
  if (t->Empty || t->Token.TokenType != ttAssign) return;
  // The operator is read before Skip moves the tokenizer on. Its first character decides: "+="
  // gives eoPlus, while ":=" matches none of the four and gives eoNone.
  const String& op = t->Token.Name;
  const char16_t c = op.empty() ? u'\0' : op[0];
  Operation = c == u'+' ? eoPlus : c == u'-' ? eoMinus : c == u'*' ? eoMul : c == u'/' ? eoDiv : eoNone;
  Skip();
  Right = fParser->NewExpression();
  const TScriptTokenType tt = t->Token.TokenType;
  // A reserved word may follow directly, as in "x := 1 end" or before else and until; another name
  // there is an error.
  if (tt != ttReserved && tt != ttDelimiter && tt != ttComment && tt != ttSpace)
    t->ErrorFound(u"; expected but %s found");
}

void TAssignStatement::Compile() {
  THtTypeStackItem r;
  // The right side is compiled first so that its type is known for the checks below. Left is
  // marked as a target before its own Compile.
  if (Right) {
    Right->Compile(&r);
    Left->fIsAssign = true;
    Left->fAssignOperation = static_cast<TExOperation>(Operation);
  }
  THtTypeStackItem l;
  Left->Compile(&l);
  if (!Right) return;
  const TScriptClass* rc = r.ClassType;
  const TScriptClass* lc = l.ClassType;
  // A class that is the same as the target's or descends from it passes. Putting a parent class
  // into a variable of its child class adds a warning, and compiling goes on.
  if (rc && lc && rc->ClassPtr && lc->ClassPtr && !rc->IsOrdinalHelper && !lc->IsOrdinalHelper &&
      rc->ClassPtr != lc->ClassPtr && !rc->ClassPtr->InheritsFrom(lc->ClassPtr) && Left->ScriptUnit)
    Left->ScriptUnit->AddWarning(platform::FormatString(u"Incompatible types: %s and %s", {rc->Declaration, lc->Declaration}),
                                 Left->Line, Left->ScriptPos, Left->ScriptEnd, THtWarningType::swtWarning);
  // A target ending in a variable takes over the right side's MetaObject, so the assignment
  // compiled last decides what the variable carries.
  if (Left->ItemsCount > 0 && static_cast<size_t>(Left->ItemsCount) <= Left->FItems.size()) {
    const TExItem& last = Left->FItems[static_cast<size_t>(Left->ItemsCount - 1)];
    if (last.ItemType == xtVar && last.Variable) last.Variable->FMetaObject = r.MetaObject;
  }
}

TScriptExitResult TAssignStatement::Run() {
  // A bare call is run for its effects, and its value is dropped.
  if (!Right) {
    Left->Calc();
    return erNormal;
  }
  // Done once per statement, on its first run. A compound operator gets no plain target, since "x
  // += 1" also needs the old value and so goes through Left.
  if (!FPlainChecked) {
    FPlainChecked = true;
    if (Operation == eoNone) FPlainTarget = Left->PlainTarget();
    Right->PrepareAppendTarget(FPlainTarget);
  }
  int32_t scalar = 0;
  bool boolean = false, isScalar = false;
  if (FPlainTarget) {
    Left->fIsAssign = true;
    // True means the value is already stored and nothing is left to do.
    if (Right->AssignDirect(Left.get(), FPlainTarget)) return erNormal;
    // An Integer or a Boolean goes in place, no Variant made.
    bool stored = false;
    platform::Variant value =
        Right->MayRunOverIntegers() ? Right->CalcIntoPlain(Left.get(), FPlainTarget, stored) : Right->Calc();
    if (stored) return erNormal;
    size_t kept = 0;
    // In a case like s := s + 'x' the right side may have taken the text out of s to extend it.
    // Until the store succeeds, s is without its text, so each other way out must put it back.
    if (Right->TookAppendTarget(kept)) {
      // The target's own text, appended to: it goes back unless the store happens.
      bool stored = false;
      try {
        // PutBackAppendTarget reads value after this call, so AssignPlain has to leave it intact
        // whenever it does not store it.
        stored = Left->AssignPlain(FPlainTarget, std::move(value));
      } catch (...) {
        TScriptExpression::PutBackAppendTarget(FPlainTarget, value, kept);
        throw;
      }
      if (!stored) TScriptExpression::PutBackAppendTarget(FPlainTarget, value, kept);
      return erNormal;
    }
    Left->AssignPlain(FPlainTarget, std::move(value));
    if (Right->ResultRecord()) HandRecordToTarget();
    return erNormal;
  }
  Left->fIsAssign = true;
  Left->fAssignOperation = static_cast<TExOperation>(Operation);
  // An indexed target is stored through AssignElement, after the right side has been evaluated.
  if (Left->IsElementTarget()) {
    if (Right->AssignDirect(Left.get(), nullptr)) return erNormal;
    // a[i] := x: into the array's slot in place where the value and the element allow.
    platform::Variant value = Right->CalcScalar(scalar, boolean, isScalar);
    // Working out the target moves the last executed position; it is set back so that it stays
    // where the right side left it.
    const int32_t position = fParser->fDebugLastExecutedPos;
    Left->AssignElement(scalar, boolean, isScalar, std::move(value));
    fParser->fDebugLastExecutedPos = position;
    if (Right->ResultRecord()) HandRecordToTarget();
    return erNormal;
  }
  // The right side runs before the target is evaluated. Left then finds the value in AssignVar and
  // does the store as part of its Calc.
  Left->AssignVar = Right->Calc();
  const int32_t position = fParser->fDebugLastExecutedPos;
  Left->Calc();
  fParser->fDebugLastExecutedPos = position;
  // A record the right side made belongs to the variable that now holds it.
  if (Right->ResultRecord()) HandRecordToTarget();
  return erNormal;
}

namespace {

// V, which now holds the record wrapper E's result holds, owns it from here on.
void TakeRecordInto(TScriptExpression& E, TExVariable* V) {
  // Ownership moves only if V really holds the same wrapper. If the store put something else
  // there, the record stays with E's result.
  if (!V || !V->IsObject() || HtObjectOfHandle(V->FValue.Payload()) != E.ResultRecord()) return;
  // Released from the result before V is marked, so that the wrapper has one owner.
  E.TakeResultRecord();
  V->IsRecord = true;
}

}  // namespace

void TAssignStatement::HandRecordToTarget() {
  // A compound operator computes a new value, so there is no record to hand on. Of plain targets,
  // only one whose last item is a variable becomes an owner.
  if (Operation != eoNone || Left->ItemsCount <= 0) return;
  const TExItem& target = Left->FItems[static_cast<size_t>(Left->ItemsCount - 1)];
  if (target.ItemType == xtVar) TakeRecordInto(*Right, target.Variable);
}

void TAssignStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Left.get(), Recursive);
  AddChild(L, Right.get(), Recursive);
}

// --- if ---

TIfStatement::TIfStatement(TScriptStatementType AStatementType, THtScriptParser* AParser, TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TIfStatement::~TIfStatement() = default;

void TIfStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Skip();
  Condition = fParser->NewExpression();
  if (!IsReserved(t->Token, rtThen)) t->Error(u"then expected");
  Skip();
  // Stays null for an empty branch, which Run treats as nothing to do.
  StThen = ParseChild();
  if (t->Empty) return;
  // The semicolon closes this statement and is consumed, so an else after it is not taken as its
  // branch. Without one, as in "if a then if b then c else d", the inner if reads the else first.
  if (t->Token.TokenType == ttDelimiter) {
    Skip();
  } else if (IsReserved(t->Token, rtElse)) {
    Skip();
    StElse = ParseChild();
    if (!t->Empty && t->Token.TokenType == ttDelimiter) Skip();
  }
}

TScriptExitResult TIfStatement::Run() {
  if (fParser->FHalt) return erNormal;
  TScriptStatement* branch = Condition->CalcCondition() ? StThen.get() : StElse.get();
  // A missing branch counts as a normal end. Otherwise the branch's answer goes up as it is, so a
  // break inside an if reaches its loop.
  return branch ? branch->Run() : erNormal;
}

void TIfStatement::Compile() {
  CompileExpression(Condition.get());
  if (StThen) StThen->Compile();
  if (StElse) StElse->Compile();
}

void TIfStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Condition.get(), Recursive);
  AddChild(L, StThen.get(), Recursive);
  AddChild(L, StElse.get(), Recursive);
}

// --- while ---

TWhileStatement::TWhileStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                 TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TWhileStatement::~TWhileStatement() = default;

void TWhileStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Skip();
  Condition = fParser->NewExpression();
  if (!IsReserved(t->Token, rtDo)) t->Error(u"do expected");
  Skip();
  // Null for an empty body. A semicolon after the body is left to the enclosing statement.
  Loop = ParseChild();
}

namespace {

// The assignments of a loop body run with plans at most.
constexpr int32_t kMaxDirectPlans = 8;

}  // namespace

TScriptExitResult TWhileStatement::Run() {
  // A body of assignments alone (a block of them, or one) whose condition and assignments
  // run over Integers: each pass as below, but the condition and each assignment as
  // CalcCondition and AssignDirect run them where they can, with what no pass can change
  // asked once; any other part of a pass the general way.
  TAssignStatement* assigns[kMaxDirectPlans];
  int32_t count = 0;
  // The exact class is compared, since a derived class could have a Run of its own that the fast
  // way would bypass.
  const bool block = Loop && typeid(*Loop) == typeid(TScriptStatementSequence);
  if (block) {
    for (const std::unique_ptr<TScriptStatement>& s : static_cast<TScriptStatementSequence*>(Loop.get())->List) {
      // One other statement, or a ninth assignment, sets the count to 0 and sends the whole loop
      // the general way. So does an empty block.
      if (count == kMaxDirectPlans || typeid(*s) != typeid(TAssignStatement)) {
        count = 0;
        break;
      }
      assigns[count++] = static_cast<TAssignStatement*>(s.get());
    }
  } else if (Loop && typeid(*Loop) == typeid(TAssignStatement)) {
    assigns[count++] = static_cast<TAssignStatement*>(Loop.get());
  }
  if (count > 0 && Condition->MayRunOverIntegers()) return RunAssignments(assigns, count, block);
  for (;;) {
    // Counted before the condition, so even a loop with an empty body uses up a step on each pass.
    fParser->CountStep();
    if (!Condition->CalcCondition()) return erNormal;
    const TScriptExitResult r = Loop ? Loop->Run() : erNormal;
    // A break ends here and is not passed on, continue falls through to the next pass, and exit or
    // raise goes up to the caller.
    if (r == erBreak) return erNormal;
    if (r != erNormal && r != erContinue) return r;
    if (fParser->FHalt) return erNormal;
  }
}

TScriptExitResult TWhileStatement::RunAssignments(TAssignStatement* const* Assigns, int32_t Count, bool Block) {
  THtScriptParser* p = fParser;
  THtRunLock run(p);
  TScriptExpression::TDirectPlan plans[kMaxDirectPlans];
  // 0 not made yet (an assignment not run so far), 1 made, -1 none.
  int8_t made[kMaxDirectPlans] = {};
  for (;;) {
    p->CountStep();
    bool go = false;
    // DirectCondition answers whether it could run, and go holds the outcome. If it could not, or
    // while a halt or a debug stop is possible, CalcCondition decides.
    if (p->FHalt || p->DebugStopPossible() || !Condition->DirectCondition(go)) go = Condition->CalcCondition();
    if (!go) return erNormal;
    for (int32_t i = 0; i < Count; ++i) {
      TAssignStatement* a = Assigns[i];
      // Keeps the count equal to the general way: a pass over a block of three assignments costs 1
      // + 3 = 4 steps, a pass over a lone assignment 1.
      if (Block) p->CountStep();
      // A plan needs FPlainTarget, which the assignment's own first Run finds, so a statement that
      // has not run yet goes through Run once. A bare call never sets FPlainChecked and keeps
      // using Run. A refused plan is marked -1 and not tried again.
      if (made[i] == 0 && a->FPlainChecked)
        made[i] = a->Right && a->Operation == eoNone &&
                          a->Right->PrepareDirect(a->Left.get(), a->FPlainTarget, plans[i])
                      ? 1
                      : -1;
      // Run is the fallback for the whole assignment when its plan does not apply this time. Its
      // answer can be ignored, as TAssignStatement::Run returns nothing but erNormal.
      if (made[i] <= 0 || p->FHalt || p->DebugStopPossible() || !a->Right->RunDirectPlan(plans[i])) a->Run();
      if (Block && p->FHalt) break;
    }
    if (p->FHalt) return erNormal;
  }
}

void TWhileStatement::Compile() {
  CompileExpression(Condition.get());
  if (Loop) Loop->Compile();
}

void TWhileStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Condition.get(), Recursive);
  AddChild(L, Loop.get(), Recursive);
}

// --- repeat ---

TRepeatStatement::TRepeatStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                   TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TRepeatStatement::~TRepeatStatement() = default;

void TRepeatStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  Skip();
  // The body is always a sequence, so several statements need no begin and end, and Loop is not
  // null after parsing. With this node as parent, a break inside finds its loop.
  auto body = std::make_unique<TScriptStatementSequence>(stSequence, fParser, this);
  Loop = std::move(body);
  Loop->Parse();
  // The sequence may also have stopped at end, except or finally, so the word is checked.
  if (!IsReserved(t->Token, rtUntil)) t->Error(u"until expected");
  Skip();
  Condition = fParser->NewExpression();
}

TScriptExitResult TRepeatStatement::Run() {
  for (;;) {
    fParser->CountStep();
    // The body runs before the first test, and a true condition ends the loop, the reverse of
    // while. After continue the condition is still tested; after a halt it is not evaluated.
    const TScriptExitResult r = Loop->Run();
    if (r == erBreak) return erNormal;
    if (r != erNormal && r != erContinue) return r;
    if (fParser->FHalt) return erNormal;
    if (Condition->CalcCondition()) return erNormal;
  }
}

void TRepeatStatement::Compile() {
  Loop->Compile();
  CompileExpression(Condition.get());
}

void TRepeatStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, Condition.get(), Recursive);
  AddChild(L, Loop.get(), Recursive);
}

// --- flow control ---

TFlowControlStatement::TFlowControlStatement(TScriptStatementType AStatementType, THtScriptParser* AParser,
                                             TScriptStatement* AParent)
    : TScriptStatement(AStatementType, AParser, AParent) {}

TFlowControlStatement::~TFlowControlStatement() = default;

void TFlowControlStatement::Parse() {
  TakePosition();
  TScriptTokenizer* t = fParser->Tokenizer.get();
  // A token that is not reserved is turned into rtNone and so ends in the error case.
  switch (t->Token.TokenType == ttReserved ? t->Token.ReservedType : rtNone) {
    case rtBreak:
      Kind = erBreak;
      break;
    case rtContinue:
      Kind = erContinue;
      break;
    case rtExit:
      Kind = erExit;
      break;
    default:
      t->Error(u"break/continue/exit expected");
      break;
  }
  if (THtScriptUnit* unit = t->ScriptUnit; unit && t->Line >= 0) {
    std::vector<uint8_t>& lines = unit->fCodeLines;
    if (static_cast<size_t>(t->Line) >= lines.size()) lines.resize(static_cast<size_t>(t->Line) + 100, 0);
    lines[static_cast<size_t>(t->Line)] = static_cast<uint8_t>(4u << Kind);
  }
  Skip();
  // Only exit takes a value, and only when a bracket follows it.
  if (Kind == erExit && !t->Empty && t->Token.TokenType == ttBracket) ExitExp = fParser->NewExpression();
  EndPos = t->Token.EndPos;
}

TScriptExitResult TFlowControlStatement::Run() {
  if (!ExitExp) return Kind;
  // Looked up on each run, and before the value is calculated, so a missing variable fails without
  // running the expression.
  TExVariable* result = fParser->FindVariable(u"result", false, false);
  if (!result) throw EHtScriptException(u"No Result variable found for exit()");
  result->SetValue(ExitExp->Calc());
  // A record made by the expression has to pass to the result variable, which holds it after this
  // statement ends.
  if (ExitExp->ResultRecord()) TakeRecordInto(*ExitExp, result);
  return erExit;
}

void TFlowControlStatement::Compile() {
  CompileExpression(ExitExp.get());
  // An exit is allowed anywhere; the other two need a loop somewhere above them.
  if (Kind != erBreak && Kind != erContinue) return;
  // Climbs through blocks, ifs and other statements by fParent, so a break nested deep inside a
  // loop's body is accepted.
  for (const TScriptStatement* s = fParent; s; s = s->fParent)
    if (IsLoop(s)) return;
  const String message = u"BREAK/CONTINUE should be used inside loop only";
  // In tolerant mode the misplaced word is recorded in the unit as an error and compiling
  // continues; otherwise it stops here.
  if (!fParser->TolerantMode) throw EParserError(message);
  fParser->CurrentUnit()->AddWarning(message, Line, StartPos, EndPos, THtWarningType::swtError);
}

void TFlowControlStatement::GetStatementsAndExpressions(THtObjectList& L, bool Recursive) {
  AddChild(L, ExitExp.get(), Recursive);
}

}  // namespace vyk
