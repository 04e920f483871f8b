// The evaluator: runs an expression's postfix list over the run stack. Operands push a
// temporary (or, for a named variable, the variable itself), operators pop theirs, calls
// leave their result in their first argument's slot, and the short-circuit markers skip
// the right operand of an and or an or whose left operand decides.
#include <exception>
#include <mutex>
#include <optional>

#include "platform/rtl/VariantOps.h"

#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

using namespace platform;

namespace {

constexpr size_t kRunStackGrowth = 64;

bool IsDebuggerOn(THtScriptParser* P) { return P->DebuggerMode() != THtScriptDebuggerMode::sdmDisabled; }

// The checkpoint before an evaluation, its first test here: without a debugging mode and
// without breakpoints nothing can pause, and the call is saved. The parser keeps that
// answer for its units (an expression's unit is one of its parser's).
// E is the parser's current expression.
inline void Checkpoint(THtScriptParser* P, const TScriptExpression* E) {
  if (!P->DebugStopPossible()) [[likely]]
    return;
  const THtScriptDebuggerMode mode = P->DebuggerMode();
  if (mode == THtScriptDebuggerMode::sdmDisabled) return;
  if (mode == THtScriptDebuggerMode::sdmNone) {
    const THtScriptUnit* unit = E->ScriptUnit;
    if (!unit || unit->BreakpointCount() == 0) return;
  }
  P->DebugCheckpoint();
}

bool IsComparison(TExOperation Op) { return Op >= eoEq && Op <= eoLessEq; }

// The operators that two Integers can meet directly: the arithmetic ones but the real
// division, and the comparisons.
bool IsIntegerOperation(TExOperation Op) { return (Op >= eoPlus && Op <= eoMod && Op != eoDiv) || IsComparison(Op); }

// An arithmetic Op over two Integers into Out, as the operators' procedures compute it:
// sums, differences and products wrap at 32 bits. False, and Out untouched, where the
// general path decides: a zero divisor, the one quotient past Integer, a remainder by -1.
[[gnu::always_inline]] inline bool IntegerArithmetic(TExOperation Op, int32_t A, int32_t B, int32_t& Out) {
  const uint32_t a = static_cast<uint32_t>(A), b = static_cast<uint32_t>(B);
  switch (Op) {
    case eoPlus:
      Out = static_cast<int32_t>(a + b);
      return true;
    case eoMinus:
      Out = static_cast<int32_t>(a - b);
      return true;
    case eoMul:
      Out = static_cast<int32_t>(a * b);
      return true;
    case eoDivInt:
      if (B == 0 || (B == -1 && A == INT32_MIN)) return false;
      Out = A / B;
      return true;
    case eoMod:
      if (B == 0 || B == -1) return false;
      Out = A % B;
      return true;
    default:
      return false;
  }
}

// Whether the comparison Op holds for two Integers.
[[gnu::always_inline]] inline bool IntegerComparison(TExOperation Op, int32_t A, int32_t B) {
  switch (Op) {
    case eoEq:
      return A == B;
    case eoNotEQ:
      return A != B;
    case eoAbove:
      return A > B;
    case eoAboveEq:
      return A >= B;
    case eoLess:
      return A < B;
    default:
      return A <= B;
  }
}

// The Integer an operand item stands for, when it can be read in place: a literal, or a
// variable holding an Integer that no get hook watches.
[[gnu::always_inline]] inline bool DirectInteger(const TExItem& Item, int32_t& Out) {
  if (Item.ItemType == xtInteger) {
    Out = Item.IntValue;
    return true;
  }
  const TExVariable* v = Item.ItemType == xtVar ? Item.Variable : nullptr;
  if (!v || v->FValue.VType() != varInteger || v->HasGetHook()) return false;
  Out = static_cast<int32_t>(v->FValue.RawInt());
  return true;
}

bool IsOperand(const TExItem& Item) { return Item.ItemType == xtInteger || Item.ItemType == xtVar; }

// A call of Func that TakesPlainCall admits, over the Count slots of Stack: the arguments
// are taken over and the result written into the first one's slot, which stays. False,
// nothing done, for another call.
[[gnu::always_inline]] inline bool RunPlainCall(THtScriptParser* Parser, TScriptStack& Stack, int32_t& Count,
                                                TScriptFunc* Func, int32_t ParamCount) {
  if (ParamCount <= 0 || ParamCount > Count) return false;
  const int32_t first = Count - ParamCount;
  TExVariable* const* arguments = Stack.data() + first;
  if (!Func->TakesPlainCall(arguments, ParamCount)) return false;
  TExVariable* slot = arguments[0];
  Count = first + 1;
  if (Func->RunIntegerCall(Parser, arguments, slot->FValue)) return true;
  Func->RunPlain(Parser, arguments, slot->FValue);
  // A record the function's result owned is the slot's now.
  if (Func->ResultRecordHandedOver) slot->IsRecord = slot->FValue.VType() == kScriptObjectType;
  Func->ResultRecordHandedOver = false;
  return true;
}


}  // namespace

void TScriptExpression::ClearRunStack(int32_t Base) {
  for (int32_t i = Base; i < RunStackCount && static_cast<size_t>(i) < RunStack.size(); ++i) {
    TExVariable*& slot = RunStack[static_cast<size_t>(i)];
    if (slot && slot->IsTemp()) slot->ClearObject();
    slot = nullptr;
  }
  RunStackCount = Base;
}

void TScriptExpression::PushVariable(TExVariable* Variable) {
  if (static_cast<size_t>(RunStackCount) < RunStack.size()) {
    RunStack[static_cast<size_t>(RunStackCount++)] = Variable;
    return;
  }
  while (static_cast<size_t>(RunStackCount) >= RunStack.size()) {
    RunStack.resize(RunStack.size() + kRunStackGrowth, nullptr);
    TempStack.resize(TempStack.size() + kRunStackGrowth);
  }
  RunStack[static_cast<size_t>(RunStackCount++)] = Variable;
}

[[gnu::always_inline]] bool TScriptExpression::StartCalc(THtScriptParser* Parser) {
  // 1.
  if (!fCompiled) Compile(nullptr);
  // 3. and 4.
  Parser->CurrentExpression = this;
  Checkpoint(Parser, this);
  if (Parser->FHalt) return false;
  // 5.
  Parser->fDebugLastExecutedPos = ScriptPos;
  if (FIntegerList == 0) MakeIntegerSteps();
  return true;
}

Variant TScriptExpression::Calc() {
  // One run at a time per parser. A document formula runs on a parser of its own that
  // no asynchronous call can reach (it has no calls at all), so its hot path stays off
  // the lock.
  THtScriptParser* parser = Parser();
  THtRunLock run(Profile != TScriptProfile::spDocument ? parser : nullptr);
  FTookTarget = false;
  if (!StartCalc(parser)) return Variant();
  // 6. A list of Integers alone needs no run stack and cannot fail.
  if (FIntegerList > 0 && !fIsAssign) {
    int32_t value;
    bool boolean;
    if (RunIntegerSteps(FIntegerSteps, value, boolean)) return boolean ? Variant(value != 0) : Variant(value);
  }
  return CalcItems(parser);
}

Variant TScriptExpression::CalcScalar(int32_t& Value, bool& Boolean, bool& Scalar) {
  THtScriptParser* parser = Parser();
  THtRunLock run(Profile != TScriptProfile::spDocument ? parser : nullptr);
  FTookTarget = false;
  Scalar = false;
  if (!StartCalc(parser)) return Variant();
  if (FIntegerList > 0 && !fIsAssign && RunIntegerSteps(FIntegerSteps, Value, Boolean)) {
    Scalar = true;
    return Variant();
  }
  return CalcItems(parser);
}

bool TScriptExpression::CalcCondition() {
  THtScriptParser* parser = Parser();
  THtRunLock run(Profile != TScriptProfile::spDocument ? parser : nullptr);
  if (!StartCalc(parser)) return false;
  // A comparison of Integers gives its Boolean without a Variant.
  if (FIntegerList > 0 && !fIsAssign) {
    int32_t value;
    bool boolean;
    if (RunIntegerSteps(FIntegerSteps, value, boolean)) return value != 0;
  }
  const Variant c = CalcItems(parser);
  return c.VType() == varBoolean ? c.RawBool() : VarToBoolean(c);
}

[[gnu::noinline]] Variant TScriptExpression::CalcItems(THtScriptParser* parser) {
  // 2.
  if (RunStack.size() - static_cast<size_t>(RunStackCount) < kRunStackGrowth) {
    const size_t length = RunStack.size() + kRunStackGrowth;
    RunStack.resize(length, nullptr);
    TempStack.resize(length);
  }
  const int32_t base = RunStackCount;
  // A run inside this one (a call reaching this expression again) has its own base.
  struct TBase {
    int32_t& Field;
    int32_t Saved;
    ~TBase() { Field = Saved; }
  } savedBase{FCalcBase, FCalcBase};
  FCalcBase = base;
  FTookTarget = false;
  Variant result;
  try {
    ExecuteItems(ItemsCount - (fIsAssign ? 2 : 1));
    // 7.
    if (fIsAssign) {
      AssignToTarget();
    } else {
      result = TakeResult(base);
    }
  } catch (const platform::Exception& e) {
    // A text taken over goes back before anything (a debugger among them) can look.
    if (FTookTarget) {
      FTookTarget = false;
      if (TExVariable* slot = RunStack[static_cast<size_t>(base)]; slot && slot->IsTemp())
        PutBackAppendTarget(FAppendTarget, slot->FValue, FTakenLength);
    }
    ClearRunStack(base);
    if (parser->ExceptionLine == 0) parser->ExceptionLine = Line;
    ReportToDebugger(e);
    throw;
  }
  // 8. Most often the result's slot alone.
  if (RunStackCount == base + 1) {
    TExVariable*& slot = RunStack[static_cast<size_t>(base)];
    if (slot && slot->IsTemp()) slot->ClearObject();
    slot = nullptr;
    RunStackCount = base;
  } else {
    ClearRunStack(base);
  }
  return result;
}

[[gnu::always_inline]] void TScriptExpression::ExecuteItems(int32_t Last) {
  THtScriptParser* parser = fParser;
  if (FLiterals.size() != FItems.size()) {
    FLiterals.assign(FItems.size(), Variant());
    FPairs.assign(FItems.size(), 0);
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (FItems[i].ItemType == xtString)
        FLiterals[i] = FItems[i].StringValue ? Variant(*FItems[i].StringValue) : Variant::Null();
      // Two operands and an operator of Integers: no jump lands inside (only the and and
      // or operators are jumped to).
      FPairs[i] = i + 2 < FItems.size() && IsOperand(FItems[i]) && IsOperand(FItems[i + 1]) &&
                  FItems[i + 2].ItemType == xtOperation && IsIntegerOperation(FItems[i + 2].Operation);
    }
  }
  const bool document = Profile == TScriptProfile::spDocument;
  int32_t steps = 0;
  // The lists do not change while they run (a run inside this one finds them made).
  TExItem* const items = FItems.data();
  const uint8_t* const pairs = FPairs.data();
  for (int32_t i = 0; i <= Last; ++i) {
    parser->CurrentExpression = this;
    if (document && ++steps > kMaxDocumentSteps)
      parser->RaiseScriptErrorFmt(u"A document formula takes more than %d steps",
                                  {AsciiToString(std::to_string(kMaxDocumentSteps))});
    TExItem& item = items[i];
    // Two Integer operands and their operator at once, the three steps counted; any other
    // value takes the items one by one.
    if (pairs[i] && i + 2 <= Last && (!document || steps + 2 <= kMaxDocumentSteps)) {
      int32_t a, b, n;
      const TExOperation op = items[i + 2].Operation;
      if (DirectInteger(item, a) && DirectInteger(items[i + 1], b)) {
        if (IsComparison(op)) {
          PushTemp()->FValue.SetBoolean(IntegerComparison(op, a, b));
        } else if (IntegerArithmetic(op, a, b, n)) {
          PushTemp()->FValue.SetInteger(n);
        } else {
          goto general;
        }
        steps += 2;
        i += 2;
        continue;
      }
    }
  general:
    switch (item.ItemType) {
      case xtNone:
      case xtBracket:
        break;
      case xtOperation:
        // Two Integers directly, the result in the left operand's slot.
        if (RunStackCount >= 2 && IsIntegerOperation(item.Operation)) {
          const size_t at = static_cast<size_t>(RunStackCount - 2);
          TExVariable* left = RunStack[at];
          TExVariable* right = RunStack[at + 1];
          if (left && right && left->FValue.VType() == varInteger && right->FValue.VType() == varInteger &&
              !left->HasGetHook() && !right->HasGetHook()) {
            const int32_t a = static_cast<int32_t>(left->FValue.RawInt());
            const int32_t b = static_cast<int32_t>(right->FValue.RawInt());
            int32_t n = 0;
            const bool comparison = IsComparison(item.Operation);
            if (comparison || IntegerArithmetic(item.Operation, a, b, n)) {
              if (left->IsTemp()) {
                left->ClearObject();
              } else {
                left = TempVar(static_cast<int32_t>(at));
              }
              if (comparison) {
                left->FValue.SetBoolean(IntegerComparison(item.Operation, a, b));
              } else {
                left->FValue.SetInteger(n);
              }
              --RunStackCount;
              break;
            }
          }
        }
        (this->*item.Proc)(item.Operation);
        break;
      case xtString:
        PushTemp()->FValue = FLiterals[static_cast<size_t>(i)];
        break;
      case xtInteger:
        PushTemp()->FValue = Variant(item.IntValue);
        break;
      case xtInt64: {
        const int64_t v = item.Int64Value;
        Variant& slot = PushTemp()->FValue;
        if (v >= 0 && v <= 2147483647) {
          slot = Variant(static_cast<int32_t>(v));
        } else if (v > 2147483647 && v <= 4294967295LL) {
          slot = Variant::FromLongWord(static_cast<uint32_t>(v));
        } else {
          slot = Variant(v);
        }
        break;
      }
      case xtFloat:
        PushTemp()->FValue = Variant(item.FloatValue);
        break;
      case xtBoolean:
        PushTemp()->FValue = Variant(item.BoolValue);
        break;
      case xtVar:
        PushVariable(item.Variable);
        break;
      case xtClass:
        PushTemp()->FValue = HtVarFromObject(item.ScriptClass);
        break;
      case xtFunction:
        if (item.FuncType != ftFunction) {
          CallMember(item, i);
        } else if (item.FFunc) {
          auto* func = static_cast<TScriptFunc*>(item.FFunc);
          if (!RunPlainCall(parser, RunStack, RunStackCount, func, item.ParamCount))
            CallScriptFunc(func, item.ParamCount);
        } else {
          CallByName(item);
        }
        break;
      case xtProcRef:
        PushTemp()->FValue = HtVarFromObject(item.SF);
        break;
      case xtStatement: {
        // A fresh slot: a case that matches nothing and has no else leaves it Empty.
        TExVariable* slot = PushTemp();
        slot->FValue = Variant();
        item.Statement->Calc(*slot);
        break;
      }
      case xtIncompleteBool: {
        if (RunStackCount < 1) throw EHtScriptException(u"Error in expression");
        TExVariable* top = RunStack[static_cast<size_t>(RunStackCount - 1)];
        top->RunGetHook();
        const Variant& v = top->FValue;
        if (v.VType() != varBoolean) break;
        const TExOperation op = FItems[static_cast<size_t>(item.LeftIndex)].Operation;
        // The left operand decides: False for and, True for or. The operator then meets
        // two equal operands and gives that value.
        if ((op == eoAnd && !v.RawBool()) || (op == eoOr && v.RawBool())) {
          PushTemp()->FValue = Variant(v.RawBool());
          i = item.LeftIndex - 1;
        }
        break;
      }
    }
  }
}

void TScriptExpression::MakeIntegerSteps() {
  FIntegerList = -1;
  FIntegerSteps.List.clear();
  // A document formula counts its items: one past the bound takes the general path.
  if (fIsAssign || ItemsCount < 1 || static_cast<size_t>(ItemsCount) > FItems.size() ||
      (Profile == TScriptProfile::spDocument && ItemsCount > kMaxDocumentSteps))
    return;
  if (BuildIntegerSteps(FItems.data(), ItemsCount, Profile == TScriptProfile::spDocument, FIntegerSteps))
    FIntegerList = 1;
}

namespace {

// A chain step's kind of operand and operator as one number, so that one dispatch runs
// it; a not has a number of its own.
constexpr uint8_t ChainCode(uint8_t Kind, TExOperation Op) { return static_cast<uint8_t>(Kind * 32 + Op); }
constexpr uint8_t kChainNot = 127;

}  // namespace

bool TScriptExpression::BuildIntegerSteps(const TExItem* Items, int32_t Count, bool Document, TIntegerSteps& Result) {
  std::vector<TIntegerStep>& Steps = Result.List;
  Steps.clear();
  Result.Hook = nullptr;
  Result.Chain = false;
  // What stands on the stack while the steps are made: a value, with the step that
  // pushed it alone (a literal, a variable or an element of such an index, which an
  // operator or an element after it may take in), or an array operand, which pushes
  // nothing (its step is the element's).
  struct TEntry {
    int32_t Pushed = -1;
  };
  std::vector<TEntry> entries;
  auto plainPush = [&](const TEntry& E) {
    if (E.Pushed < 0) return static_cast<TIntegerStep*>(nullptr);
    TIntegerStep& step = Steps[static_cast<size_t>(E.Pushed)];
    return step.Op == eoNone && step.Kind <= TIntegerStep::kElement ? &step : nullptr;
  };
  for (int32_t i = 0; i < Count; ++i) {
    const TExItem& item = Items[i];
    const int32_t at = static_cast<int32_t>(Steps.size());
    TIntegerStep step;
    if (Document && item.ItemType != xtInteger && item.ItemType != xtVar && item.ItemType != xtOperation) return false;
    if (Document && item.ItemType == xtOperation && item.Operation == eoNot) return false;
    if (item.ItemType == xtInteger || item.ItemType == xtBoolean) {
      step.Kind = TIntegerStep::kLiteral;
      step.Boolean = item.ItemType == xtBoolean;
      step.Value = step.Boolean ? (item.BoolValue ? 1 : 0) : item.IntValue;
      entries.push_back({at});
    } else if (item.ItemType == xtVar && item.Variable) {
      step.Kind = TIntegerStep::kVariable;
      step.Variable = item.Variable;
      entries.push_back({at});
      // Variables of two hooks cannot be asked once.
      if (const THtGetSetVarEvent* hook = item.Variable->IsTemp() ? nullptr : item.Variable->fOnGetVar) {
        if (Result.Hook && Result.Hook != hook) return false;
        Result.Hook = hook;
      }
    } else if (item.ItemType == xtFunction && item.FuncType == ftMethod && item.ParamCount == 1 && !item.FFunc &&
               !item.ScriptClass && item.MethodName && *item.MethodName == u"[") {
      // a[i]: the array's variable step becomes the element's, the index on top, or in
      // the element's step when a literal or a variable pushed it alone.
      if (entries.size() < 2) return false;
      TIntegerStep* array = plainPush(entries[entries.size() - 2]);
      if (!array || array->Kind != TIntegerStep::kVariable) return false;
      step.Kind = TIntegerStep::kElement;
      step.Variable = array->Variable;
      const int32_t arrayAt = entries[entries.size() - 2].Pushed;
      TIntegerStep* index = plainPush(entries.back());
      if (index && index->Kind != TIntegerStep::kElement && entries.back().Pushed == at - 1) {
        step.IndexFused = true;
        step.IndexVariable = index->Kind == TIntegerStep::kVariable ? index->Variable : nullptr;
        step.Value = index->Value;
        Steps.pop_back();
      }
      Steps.erase(Steps.begin() + arrayAt);
      entries.pop_back();
      entries.back() = {step.IndexFused ? static_cast<int32_t>(Steps.size()) : -1};
    } else if (item.ItemType == xtOperation && item.Operation == eoNot) {
      if (entries.empty()) return false;
      step.Kind = TIntegerStep::kNot;
      entries.back() = {-1};
    } else if (item.ItemType == xtOperation && IsIntegerOperation(item.Operation)) {
      // A comparison's Boolean is no operand of another operator.
      if (entries.size() < 2 || (IsComparison(item.Operation) && i != Count - 1)) return false;
      const TEntry right = entries.back();
      entries.pop_back();
      entries.back() = {-1};
      // The right operand pushed by the step before, alone: that step applies the
      // operator itself.
      if (right.Pushed >= 0 && right.Pushed == at - 1 && plainPush(right)) {
        Steps.back().Op = item.Operation;
        continue;
      }
      step.Kind = TIntegerStep::kOperator;
      step.Op = item.Operation;
    } else {
      return false;
    }
    if (entries.size() > static_cast<size_t>(kMaxIntegerDepth) || Steps.size() > kMaxIntegerDepth * 16u) return false;
    Steps.push_back(step);
  }
  if (entries.size() != 1 || Steps.empty()) return false;
  // An array operand never indexed stays a variable step pushing its value: an array is
  // no Integer, and the run refuses it.
  auto fusedOperand = [](const TIntegerStep& S) {
    return S.Kind <= TIntegerStep::kVariable || (S.Kind == TIntegerStep::kElement && S.IndexFused);
  };
  Result.Chain = fusedOperand(Steps[0]) && Steps[0].Op == eoNone;
  for (size_t k = 1; k < Steps.size() && Result.Chain; ++k) {
    TIntegerStep& s = Steps[k];
    Result.Chain = s.Kind == TIntegerStep::kNot || (fusedOperand(s) && s.Op != eoNone);
    s.Code = s.Kind == TIntegerStep::kNot ? kChainNot : ChainCode(s.Kind, s.Op);
  }
  return true;
}

namespace {

// Op over two values (A the left, B the right) into A: false where the general path
// decides (a Boolean meeting an arithmetic operator or a comparison, a zero divisor ...).
[[gnu::always_inline]] inline bool ApplyIntegerOp(TExOperation Op, int32_t& A, bool& ABoolean, int32_t B,
                                                  bool BBoolean) {
  if (ABoolean || BBoolean) return false;
  const uint32_t a = static_cast<uint32_t>(A), b = static_cast<uint32_t>(B);
  switch (Op) {
    case eoPlus:
      A = static_cast<int32_t>(a + b);
      return true;
    case eoMinus:
      A = static_cast<int32_t>(a - b);
      return true;
    case eoMul:
      A = static_cast<int32_t>(a * b);
      return true;
    case eoDivInt:
      if (B == 0 || (B == -1 && A == INT32_MIN)) return false;
      A /= B;
      return true;
    case eoMod:
      if (B == 0 || B == -1) return false;
      A %= B;
      return true;
    case eoEq:
      A = A == B;
      break;
    case eoNotEQ:
      A = A != B;
      break;
    case eoAbove:
      A = A > B;
      break;
    case eoAboveEq:
      A = A >= B;
      break;
    case eoLess:
      A = A < B;
      break;
    case eoLessEq:
      A = A <= B;
      break;
    default:
      return false;
  }
  ABoolean = true;
  return true;
}

// The value of a variable that holds an Integer or a Boolean, read in place (its hook
// was asked before).
[[gnu::always_inline]] inline bool ScalarOf(const TExVariable* V, int32_t& Value, bool& Boolean) {
  const Variant& x = V->FValue;
  if (x.VType() == varInteger) {
    Value = static_cast<int32_t>(x.RawInt());
    Boolean = false;
    return true;
  }
  if (x.VType() == varBoolean) {
    Value = x.RawBool() ? 1 : 0;
    Boolean = true;
    return true;
  }
  return false;
}

constexpr TVarType kIntegerArray = varArray | varInteger;
constexpr TVarType kBooleanArray = varArray | varBoolean;

// Element Index of the Integer or Boolean array V holds, read from its slot (the
// variable's hook was asked before).
[[gnu::always_inline]] inline bool ElementOf(const TExVariable* V, int32_t Index, int32_t& Value, bool& Boolean) {
  const Variant& x = V->FValue;
  const TVarType code = x.VType();
  if (code != kIntegerArray && code != kBooleanArray) return false;
  const TVarArrayData* a = x.SlotArray();
  const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(Index) - a->Low);
  if (at >= a->Slots.size()) return false;
  const uint64_t bits = a->Slots[at];
  Boolean = code == kBooleanArray;
  Value = Boolean ? ((bits & 0xFF) != 0 ? 1 : 0) : static_cast<int32_t>(bits);
  return true;
}

using TStep = TScriptExpression::TIntegerStep;

// A literal's or a variable's value.
[[gnu::always_inline]] inline bool ScalarOrLiteral(const TStep& Step, int32_t& Value, bool& Boolean) {
  if (Step.Kind == TStep::kVariable) return ScalarOf(Step.Variable, Value, Boolean);
  Value = Step.Value;
  Boolean = Step.Boolean;
  return true;
}

// An operand step's value: a literal's, a variable's, an element's of a fused index.
[[gnu::always_inline]] inline bool OperandOf(const TStep& Step, int32_t& Value, bool& Boolean) {
  if (Step.Kind == TStep::kLiteral) {
    Value = Step.Value;
    Boolean = Step.Boolean;
    return true;
  }
  if (Step.Kind == TStep::kVariable) return ScalarOf(Step.Variable, Value, Boolean);
  int32_t index = Step.Value;
  bool booleanIndex = false;
  if (Step.IndexVariable && (!ScalarOf(Step.IndexVariable, index, booleanIndex) || booleanIndex)) return false;
  return ElementOf(Step.Variable, index, Value, Boolean);
}

}  // namespace

[[gnu::always_inline]] bool TScriptExpression::RunIntegerSteps(const TIntegerSteps& Steps, int32_t& Value,
                                                               bool& Boolean) {
  if (Steps.Hook && *Steps.Hook) return false;
  const TIntegerStep* step = Steps.List.data();
  const TIntegerStep* const end = step + Steps.List.size();
  if (Steps.Chain) {
    // The common one operand, or two with their operator, of literals and variables.
    const ptrdiff_t count = end - step;
    if (count <= 2 && step[count - 1].Kind <= TIntegerStep::kVariable && step->Kind <= TIntegerStep::kVariable) {
      if (step->Kind == TIntegerStep::kVariable) {
        if (!ScalarOf(step->Variable, Value, Boolean)) return false;
      } else {
        Value = step->Value;
        Boolean = step->Boolean;
      }
      if (count == 1) return true;
      int32_t b;
      bool bBoolean;
      if (step[1].Kind == TIntegerStep::kVariable) {
        if (!ScalarOf(step[1].Variable, b, bBoolean)) return false;
      } else {
        b = step[1].Value;
        bBoolean = step[1].Boolean;
      }
      return ApplyIntegerOp(step[1].Op, Value, Boolean, b, bBoolean);
    }
    return RunIntegerChain(Steps, Value, Boolean);
  }
  return RunIntegerStack(Steps, Value, Boolean);
}

[[gnu::always_inline]] bool TScriptExpression::RunLoopSteps(const TIntegerSteps& Steps, int32_t& Value,
                                                            bool& Boolean) {
  // Two or three operands (literals, variables, elements) and their operators, as a
  // loop's body runs them (r := (r + i) mod n, a[i] := a[i] + i), inline; anything else
  // as RunIntegerSteps runs it.
  const TIntegerStep* step = Steps.List.data();
  const size_t count = Steps.List.size();
  if (Steps.Chain && count == 3 && step[0].Kind <= TIntegerStep::kVariable &&
      step[1].Kind <= TIntegerStep::kVariable && step[2].Kind <= TIntegerStep::kVariable &&
      !(Steps.Hook && *Steps.Hook)) {
    int32_t w;
    bool wBoolean;
    if (!ScalarOrLiteral(step[0], Value, Boolean) || !ScalarOrLiteral(step[1], w, wBoolean) ||
        !ApplyIntegerOp(step[1].Op, Value, Boolean, w, wBoolean) || !ScalarOrLiteral(step[2], w, wBoolean))
      return false;
    return ApplyIntegerOp(step[2].Op, Value, Boolean, w, wBoolean);
  }
  if (Steps.Chain && (count == 2 || count == 3) && step[1].Kind != TIntegerStep::kNot &&
      step[count - 1].Kind != TIntegerStep::kNot && !(Steps.Hook && *Steps.Hook)) {
    int32_t w;
    bool wBoolean;
    if (!OperandOf(step[0], Value, Boolean) || !OperandOf(step[1], w, wBoolean) ||
        !ApplyIntegerOp(step[1].Op, Value, Boolean, w, wBoolean))
      return false;
    if (count == 2) return true;
    return OperandOf(step[2], w, wBoolean) && ApplyIntegerOp(step[2].Op, Value, Boolean, w, wBoolean);
  }
  return RunIntegerSteps(Steps, Value, Boolean);
}

[[gnu::noinline]] bool TScriptExpression::RunIntegerChain(const TIntegerSteps& Steps, int32_t& Value, bool& Boolean) {
  const TIntegerStep* step = Steps.List.data();
  const TIntegerStep* const end = step + Steps.List.size();
  {
    if (!OperandOf(*step, Value, Boolean)) return false;
    int32_t v = Value;
    bool boolean = Boolean;
    for (++step; step != end; ++step) {
      int32_t w;
      bool wBoolean;
      // Each operator with each kind of operand, as ApplyIntegerOp computes it; a Boolean
      // meeting one, a zero divisor and the one quotient past Integer leave it.
#define HT_FETCH_LITERAL \
  w = step->Value;       \
  wBoolean = step->Boolean;
#define HT_FETCH_VARIABLE \
  if (!ScalarOf(step->Variable, w, wBoolean)) return false;
#define HT_FETCH_ELEMENT \
  if (!OperandOf(*step, w, wBoolean)) return false;
#define HT_CHAIN_CASES(KIND, FETCH)                                                  \
  case ChainCode(KIND, eoPlus):                                                      \
    FETCH if (boolean || wBoolean) return false;                                     \
    v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(w));   \
    break;                                                                           \
  case ChainCode(KIND, eoMinus):                                                     \
    FETCH if (boolean || wBoolean) return false;                                     \
    v = static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(w));   \
    break;                                                                           \
  case ChainCode(KIND, eoMul):                                                       \
    FETCH if (boolean || wBoolean) return false;                                     \
    v = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(w));   \
    break;                                                                           \
  case ChainCode(KIND, eoDivInt):                                                    \
    FETCH if (boolean || wBoolean || w == 0 || (w == -1 && v == INT32_MIN)) return false; \
    v /= w;                                                                          \
    break;                                                                           \
  case ChainCode(KIND, eoMod):                                                       \
    FETCH if (boolean || wBoolean || w == 0 || w == -1) return false;                \
    v %= w;                                                                          \
    break;                                                                           \
  case ChainCode(KIND, eoEq):                                                        \
  case ChainCode(KIND, eoNotEQ):                                                     \
  case ChainCode(KIND, eoAbove):                                                     \
  case ChainCode(KIND, eoAboveEq):                                                   \
  case ChainCode(KIND, eoLess):                                                      \
  case ChainCode(KIND, eoLessEq):                                                    \
    FETCH if (!ApplyIntegerOp(step->Op, v, boolean, w, wBoolean)) return false;      \
    break;
      switch (step->Code) {
        HT_CHAIN_CASES(TIntegerStep::kLiteral, HT_FETCH_LITERAL)
        HT_CHAIN_CASES(TIntegerStep::kVariable, HT_FETCH_VARIABLE)
        HT_CHAIN_CASES(TIntegerStep::kElement, HT_FETCH_ELEMENT)
        case kChainNot:
          // A Boolean's not is logical, an Integer's bitwise.
          v = boolean ? (v ^ 1) : ~v;
          break;
        default:
          return false;
      }
#undef HT_CHAIN_CASES
#undef HT_FETCH_ELEMENT
#undef HT_FETCH_VARIABLE
#undef HT_FETCH_LITERAL
    }
    Value = v;
    Boolean = boolean;
    return true;
  }
}

[[gnu::noinline]] bool TScriptExpression::RunIntegerStack(const TIntegerSteps& Steps, int32_t& Value, bool& Boolean) {
  const TIntegerStep* step = Steps.List.data();
  const TIntegerStep* const end = step + Steps.List.size();
  int32_t stack[kMaxIntegerDepth];
  bool booleans[kMaxIntegerDepth];
  int32_t top = -1;
  for (; step != end; ++step) {
    int32_t v = 0;
    bool b = false;
    switch (step->Kind) {
      case TIntegerStep::kLiteral:
      case TIntegerStep::kVariable:
        if (!OperandOf(*step, v, b)) return false;
        break;
      case TIntegerStep::kElement:
        if (step->IndexFused) {
          if (!OperandOf(*step, v, b)) return false;
        } else {
          if (booleans[top] || !ElementOf(step->Variable, stack[top], v, b)) return false;
          --top;
        }
        break;
      case TIntegerStep::kOperator:
        if (!ApplyIntegerOp(step->Op, stack[top - 1], booleans[top - 1], stack[top], booleans[top])) return false;
        --top;
        continue;
      case TIntegerStep::kNot:
        stack[top] = booleans[top] ? (stack[top] ^ 1) : ~stack[top];
        continue;
    }
    if (step->Op == eoNone) {
      ++top;
      stack[top] = v;
      booleans[top] = b;
    } else if (!ApplyIntegerOp(step->Op, stack[top], booleans[top], v, b)) {
      return false;
    }
  }
  Value = stack[0];
  Boolean = booleans[0];
  return true;
}

[[gnu::always_inline]] Variant TScriptExpression::TakeResult(int32_t Base) {
  if (RunStackCount - Base != 1) Parser()->RaiseScriptError(u"Error in expression");
  TExVariable* v = RunStack[static_cast<size_t>(Base)];
  if (!v) return Variant();
  v->RunGetHook();
  // A record wrapper the result's temporary owns would die with it: the expression
  // keeps it instead.
  const bool record = v->IsRecord;
  if (record && v->IsTemp()) {
    v->IsRecord = false;
    KeepResultRecord(HtObjectOfHandle(v->FValue.Payload()));
  }
  // A temporary's plain value is taken over: the slot is written before it is read again.
  if (v->IsTemp() && !record && v->FValue.VType() != kScriptObjectType) return std::move(v->FValue);
  if (v->IsTemp() || v->IsObject() || !v->FValue.IsEmpty()) return v->FValue;
  Parser()->RaiseScriptErrorFmt(u"Variable %s is not initialized", {v->Name});
}

void TScriptExpression::KeepResultRecord(TObject* Wrapper) {
  if (FResultRecord == Wrapper) return;
  if (FResultRecord) {
    HtForgetObject(FResultRecord);
    delete FResultRecord;
  }
  FResultRecord = Wrapper;
}

TObject* TScriptExpression::TakeResultRecord() {
  TObject* kept = FResultRecord;
  FResultRecord = nullptr;
  return kept;
}

void TScriptExpression::CallScriptFunc(TScriptFunc* Func, int32_t ParamCount) {
  // 1.
  if (!Func) throw EAssertionFailed();
  // 2. Deliberately checked: a list compiled in tolerant mode may count more arguments
  // than it pushed.
  if (ParamCount > RunStackCount) throw EHtScriptException(u"Error in expression");
  if (RunPlainCall(fParser, RunStack, RunStackCount, Func, ParamCount)) return;
  const int32_t top = RunStackCount - 1;
  if (ParamCount > 1) {
    RunStackCount -= ParamCount - 1;
  } else if (ParamCount == 0) {
    // The result's slot must exist before the callee runs.
    PushTemp()->FValue = Variant();
  }
  // 3. A script function's result goes straight into the slot it takes when that slot
  // is a temporary holding nothing to let go of.
  if (TExVariable* slot = RunStack[static_cast<size_t>(RunStackCount - 1)];
      slot && slot->IsTemp() && !slot->IsRecord && !slot->FMetaObject && slot->FValue.VType() != kScriptObjectType &&
      Func->ResultIntoArgumentSlot()) {
    Func->Run(fParser, nullptr, RunStack, top, ParamCount, slot->FValue);
    if (Func->ResultRecordHandedOver) slot->IsRecord = slot->FValue.VType() == kScriptObjectType;
    Func->ResultRecordHandedOver = false;
    return;
  }
  Variant res;
  Func->Run(fParser, nullptr, RunStack, top, ParamCount, res);
  // 4.
  if (!res.IsEmpty() || Func->ResultType != 0) {
    TExVariable* slot = TempVar(RunStackCount - 1);
    // A record the function's result owned is the slot's now.
    const bool record = Func->ResultRecordHandedOver && res.VType() == kScriptObjectType;
    slot->FValue = std::move(res);
    if (Func->ResultRecordHandedOver) slot->IsRecord = record;
  }
  Func->ResultRecordHandedOver = false;
}

void TScriptExpression::CallByName(TExItem& Item) {
  const String name = Item.MethodName ? *Item.MethodName : String();
  // 1.
  const Variant v = GetVar(name);
  if (v.VType() == kScriptObjectType) {
    auto* f = dynamic_cast<TScriptFunc*>(HtVarToObject(v));
    if (!f) throw EHtScriptException(u"Invalid class typecast");
    CallScriptFunc(f, Item.ParamCount);
    return;
  }
  // 2.
  TScriptClass* c = fParser->FindClassbyName(name);
  if (!c) fParser->RaiseScriptErrorFmt(u"Function %s not found", {name});
  // 3. A cast; no class test is made. Left open for other argument counts: the stack is
  // adjusted as for a call and the result slot keeps its first argument.
  if (Item.ParamCount > RunStackCount) throw EHtScriptException(u"Error in expression");
  if (Item.ParamCount == 1) {
    const int32_t at = RunStackCount - 1;
    TObject* obj = RunStack[static_cast<size_t>(at)]->AsObject();
    TempCopy(at)->FValue = HtVarFromObject(obj);
    return;
  }
  if (Item.ParamCount > 1) {
    RunStackCount -= Item.ParamCount - 1;
  } else {
    PushTemp()->FValue = Variant();
  }
}

bool TScriptExpression::AssignPlain(TExVariable* Target, Variant&& Value) {
  // What Calc does around the store of an assignment whose target is one variable.
  THtScriptParser* parser = Parser();
  THtRunLock run(Profile != TScriptProfile::spDocument ? parser : nullptr);
  if (!fCompiled) Compile(nullptr);
  parser->CurrentExpression = this;
  Checkpoint(parser, this);
  if (parser->FHalt) return false;
  try {
    Target->SetValue(std::move(Value));
  } catch (const platform::Exception& e) {
    if (parser->ExceptionLine == 0) parser->ExceptionLine = Line;
    ReportToDebugger(e);
    throw;
  }
  return true;
}

Variant TScriptExpression::CalcIntoPlain(TScriptExpression* TargetExpression, TExVariable* Target, bool& Stored) {
  THtScriptParser* parser = Parser();
  THtRunLock run(Profile != TScriptProfile::spDocument ? parser : nullptr);
  FTookTarget = false;
  Stored = false;
  // Halted: the store that follows sees it and stores nothing.
  if (!StartCalc(parser)) return Variant();
  int32_t value;
  bool boolean;
  if (FIntegerList <= 0 || fIsAssign || !RunIntegerSteps(FIntegerSteps, value, boolean)) return CalcItems(parser);
  Stored = true;
  const int32_t code = boolean ? varBoolean : varInteger;
  if ((Target->fDataType != code && Target->fDataType != 0) || Target->FMetaObject || Target->IsRecord ||
      Target->FValue.VType() == kScriptObjectType || Target->HasSetHook()) {
    TargetExpression->AssignPlain(Target, boolean ? Variant(value != 0) : Variant(value));
    return Variant();
  }
  // What AssignPlain does around the store, and SetValue's store of a value of the
  // variable's own kind, or of one without a kind.
  if (!TargetExpression->fCompiled) TargetExpression->Compile(nullptr);
  parser->CurrentExpression = TargetExpression;
  Checkpoint(parser, TargetExpression);
  if (parser->FHalt) return Variant();
  if (boolean) {
    Target->FValue.SetBoolean(value != 0);
  } else {
    Target->FValue.SetInteger(value);
  }
  return Variant();
}

[[gnu::always_inline]] inline bool TScriptExpression::DirectReady(const TScriptExpression* Left) const {
  return fParser && fCompiled && Left->fCompiled && FIntegerList > 0 && !fIsAssign &&
         Profile == TScriptProfile::spScript;
}

[[gnu::always_inline]] inline bool TScriptExpression::FindDirectStore(TScriptExpression* Left, TExVariable* Plain,
                                                                       bool Boolean, uint64_t*& Slot) {
  Slot = nullptr;
  if (Plain) {
    const int32_t code = Boolean ? varBoolean : varInteger;
    return !((Plain->fDataType != code && Plain->fDataType != 0) || Plain->FMetaObject || Plain->IsRecord ||
             Plain->FValue.VType() == kScriptObjectType || Plain->HasSetHook());
  }
  int32_t index;
  bool booleanIndex;
  if (Left->FElementTarget <= 0 || !RunIntegerSteps(Left->FIndexSteps, index, booleanIndex) || booleanIndex)
    return false;
  Variant& array = Left->FItems[0].Variable->FValue;
  const TVarType kind = array.VType();
  if (kind != (Boolean ? kBooleanArray : kIntegerArray)) return false;
  const TVarArrayData* read = array.SlotArray();
  const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(index) - read->Low);
  if (at >= read->Slots.size()) return false;
  Slot = &array.WritableSlotArray()->Slots[at];
  return true;
}

[[gnu::always_inline]] inline void TScriptExpression::StoreDirect(TExVariable* Plain, uint64_t* Slot, int32_t Value,
                                                                   bool Boolean) {
  if (Plain) {
    if (Boolean) {
      Plain->FValue.SetBoolean(Value != 0);
    } else {
      Plain->FValue.SetInteger(Value);
    }
  } else {
    *Slot = Boolean ? Variant::SlotBitsOf(Value != 0) : Variant::SlotBitsOf(Value);
  }
}

bool TScriptExpression::AssignDirect(TScriptExpression* Left, TExVariable* Plain) {
  THtScriptParser* parser = fParser;
  if (!DirectReady(Left) || parser->FHalt || parser->DebugStopPossible()) return false;
  THtRunLock run(parser);
  int32_t value;
  bool boolean;
  uint64_t* slot;
  if (!RunLoopSteps(FIntegerSteps, value, boolean) || !FindDirectStore(Left, Plain, boolean, slot)) return false;
  StoreDirect(Plain, slot, value, boolean);
  // Where the general path leaves the run: at the target, the right side's position.
  parser->CurrentExpression = Left;
  parser->fDebugLastExecutedPos = ScriptPos;
  return true;
}

int64_t TScriptExpression::RunDirectPasses(TScriptExpression* Left, TExVariable* Plain, Variant& Counter,
                                           int32_t From, int64_t Pass, int64_t Passes, bool& Halted) {
  Halted = false;
  if (!DirectReady(Left)) return 0;
  THtScriptParser* parser = fParser;
  THtRunLock run(parser);
  // What no pass can change (only the store runs between them, and no hook is called) is
  // asked once: three operands and their operators without a get hook, as RunLoopSteps
  // runs them inline, and whether the plain target takes a value of each kind.
  const TIntegerStep* step = FIntegerSteps.List.data();
  const bool three = FIntegerSteps.Chain && FIntegerSteps.List.size() == 3 && step[0].Kind <= TIntegerStep::kVariable &&
                     step[1].Kind <= TIntegerStep::kVariable && step[2].Kind <= TIntegerStep::kVariable &&
                     !(FIntegerSteps.Hook && *FIntegerSteps.Hook);
  const bool fixed = Plain && !Plain->FMetaObject && !Plain->IsRecord && !Plain->HasSetHook();
  const bool takesInteger = fixed && (Plain->fDataType == varInteger || Plain->fDataType == 0);
  const bool takesBoolean = fixed && (Plain->fDataType == varBoolean || Plain->fDataType == 0);
  int64_t pass = Pass;
  for (; pass < Passes; ++pass) {
    // As RunPass runs the body: where AssignDirect would not, the pass is the caller's.
    if (parser->FHalt || parser->DebugStopPossible()) break;
    int32_t value, w;
    bool boolean, wBoolean;
    uint64_t* slot = nullptr;
    if (three) {
      if (!ScalarOrLiteral(step[0], value, boolean) || !ScalarOrLiteral(step[1], w, wBoolean) ||
          !ApplyIntegerOp(step[1].Op, value, boolean, w, wBoolean) || !ScalarOrLiteral(step[2], w, wBoolean) ||
          !ApplyIntegerOp(step[2].Op, value, boolean, w, wBoolean))
        break;
    } else if (!RunLoopSteps(FIntegerSteps, value, boolean)) {
      break;
    }
    if (Plain) {
      if (!(boolean ? takesBoolean : takesInteger) || Plain->FValue.VType() == kScriptObjectType) break;
    } else if (!FindDirectStore(Left, nullptr, boolean, slot)) {
      break;
    }
    // The pass's step before its store (the value read changes nothing).
    parser->CountStep();
    StoreDirect(Plain, slot, value, boolean);
    parser->CurrentExpression = Left;
    parser->fDebugLastExecutedPos = ScriptPos;
    if (parser->FHalt) {
      Halted = true;
      break;
    }
    // The loop's count, as RunCounted carries it on.
    const int64_t current = Counter.VType() == varInteger ? Counter.RawInt() : From + pass;
    Counter.SetInteger(static_cast<int32_t>(static_cast<uint32_t>(current) + 1u));
  }
  return pass - Pass;
}

bool TScriptExpression::PrepareDirect(TScriptExpression* Left, TExVariable* Plain, TDirectPlan& Plan) {
  if (!DirectReady(Left)) return false;
  const TIntegerStep* step = FIntegerSteps.List.data();
  Plan.Left = Left;
  Plan.Plain = Plain;
  Plan.Three = FIntegerSteps.Chain && FIntegerSteps.List.size() == 3 && step[0].Kind <= TIntegerStep::kVariable &&
               step[1].Kind <= TIntegerStep::kVariable && step[2].Kind <= TIntegerStep::kVariable &&
               !(FIntegerSteps.Hook && *FIntegerSteps.Hook);
  const bool fixed = Plain && !Plain->FMetaObject && !Plain->IsRecord && !Plain->HasSetHook();
  Plan.TakesInteger = fixed && (Plain->fDataType == varInteger || Plain->fDataType == 0);
  Plan.TakesBoolean = fixed && (Plain->fDataType == varBoolean || Plain->fDataType == 0);
  return true;
}

bool TScriptExpression::RunDirectPlan(const TDirectPlan& Plan) {
  int32_t value, w;
  bool boolean, wBoolean;
  uint64_t* slot = nullptr;
  if (Plan.Three) {
    const TIntegerStep* step = FIntegerSteps.List.data();
    if (!ScalarOrLiteral(step[0], value, boolean) || !ScalarOrLiteral(step[1], w, wBoolean) ||
        !ApplyIntegerOp(step[1].Op, value, boolean, w, wBoolean) || !ScalarOrLiteral(step[2], w, wBoolean) ||
        !ApplyIntegerOp(step[2].Op, value, boolean, w, wBoolean))
      return false;
  } else if (!RunLoopSteps(FIntegerSteps, value, boolean)) {
    return false;
  }
  if (Plan.Plain) {
    if (!(boolean ? Plan.TakesBoolean : Plan.TakesInteger) || Plan.Plain->FValue.VType() == kScriptObjectType)
      return false;
  } else if (!FindDirectStore(Plan.Left, nullptr, boolean, slot)) {
    return false;
  }
  StoreDirect(Plan.Plain, slot, value, boolean);
  fParser->CurrentExpression = Plan.Left;
  fParser->fDebugLastExecutedPos = ScriptPos;
  return true;
}

bool TScriptExpression::DirectCondition(bool& Value) {
  if (!fParser || !fCompiled || FIntegerList <= 0 || fIsAssign || Profile != TScriptProfile::spScript) return false;
  int32_t value;
  bool boolean;
  if (!RunIntegerSteps(FIntegerSteps, value, boolean)) return false;
  // Where CalcCondition leaves the run.
  fParser->CurrentExpression = this;
  fParser->fDebugLastExecutedPos = ScriptPos;
  Value = value != 0;
  return true;
}

void TScriptExpression::MakeElementTarget() {
  FElementTarget = -1;
  FIndexSteps.List.clear();
  if (!fIsAssign || fAssignOperation != eoNone || Profile != TScriptProfile::spScript || ItemsCount < 3 ||
      static_cast<size_t>(ItemsCount) > FItems.size())
    return;
  const TExItem& first = FItems[0];
  const TExItem& last = FItems[static_cast<size_t>(ItemsCount - 1)];
  if (first.ItemType != xtVar || !first.Variable || last.ItemType != xtFunction || last.FuncType != ftMethod ||
      last.ParamCount != 1 || last.FFunc || last.ScriptClass || !last.MethodName || *last.MethodName != u"[")
    return;
  if (BuildIntegerSteps(FItems.data() + 1, ItemsCount - 2, false, FIndexSteps)) FElementTarget = 1;
}

void TScriptExpression::AssignElement(int32_t Value, bool Boolean, bool Scalar, Variant&& General) {
  THtScriptParser* parser = Parser();
  THtRunLock run(Profile != TScriptProfile::spDocument ? parser : nullptr);
  FTookTarget = false;
  if (!StartCalc(parser)) return;
  int32_t index;
  bool booleanIndex;
  if (Scalar && RunIntegerSteps(FIndexSteps, index, booleanIndex) && !booleanIndex) {
    // As the general store does it: the array variable's value changed in place, no hook.
    Variant& array = FItems[0].Variable->FValue;
    const TVarType code = array.VType();
    if ((code == kIntegerArray && !Boolean) || (code == kBooleanArray && Boolean)) {
      const TVarArrayData* read = array.SlotArray();
      const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(index) - read->Low);
      if (at < read->Slots.size()) {
        array.WritableSlotArray()->Slots[at] =
            Boolean ? Variant::SlotBitsOf(Value != 0) : Variant::SlotBitsOf(Value);
        return;
      }
    }
  }
  AssignVar = Scalar ? (Boolean ? Variant(Value != 0) : Variant(Value)) : std::move(General);
  CalcItems(parser);
}

void TScriptExpression::PrepareAppendTarget(TExVariable* Target) {
  FAppendTarget = nullptr;
  FAppendTail.clear();
  if (!Target || fIsAssign || Profile != TScriptProfile::spScript || ItemsCount < 3 ||
      static_cast<size_t>(ItemsCount) > FItems.size() || FItems[0].ItemType != xtVar || FItems[0].Variable != Target)
    return;
  // The operator whose left operand is the first item alone: an operator read right
  // after it (a unary one among them) has it as its left end too and ends the search.
  int32_t first = 1;
  while (first < ItemsCount &&
         !(FItems[static_cast<size_t>(first)].ItemType == xtOperation && FItems[static_cast<size_t>(first)].LeftIndex == 0))
    ++first;
  if (first >= ItemsCount || FItems[static_cast<size_t>(first)].Operation != eoPlus) return;
  for (int32_t i = first + 1; i < ItemsCount; ++i) {
    const TExItem& item = FItems[static_cast<size_t>(i)];
    if (item.ItemType == xtOperation && item.Operation == eoPlus) continue;
    if (item.ItemType == xtString && item.StringValue) continue;
    if (item.ItemType == xtVar && item.Variable && item.Variable != Target) {
      FAppendTail.push_back(item.Variable);
      continue;
    }
    FAppendTail.clear();
    return;
  }
  FAppendTarget = Target;
}

bool TScriptExpression::TakeAppendTarget(int32_t At, TExVariable* Left, const String& B) {
  if (Left != FAppendTarget || At != FCalcBase || Left->IsTemp()) return false;
  // Nothing may see the target without its text: no debugger stop before the store, and
  // after this addition only texts, none read through a hook, so that every later
  // addition appends and none can fail past the point where the text can be cut back.
  const THtScriptDebuggerMode mode = fParser->DebuggerMode();
  if (fParser->DebugStopPossible() && mode != THtScriptDebuggerMode::sdmDisabled &&
      !(mode == THtScriptDebuggerMode::sdmNone && (!ScriptUnit || ScriptUnit->BreakpointCount() == 0)))
    return false;
  for (const TExVariable* v : FAppendTail)
    if (v->HasGetHook() || v->FValue.VType() != varUString) return false;
  String* text = Left->FValue.UnsharedText();
  if (!text) return false;
  FTakenLength = text->size();
  TExVariable* slot = TempVar(At);
  slot->FValue = std::move(Left->FValue);
  slot->FValue.UnsharedText()->append(B);
  FTookTarget = true;
  --RunStackCount;
  return true;
}

void TScriptExpression::PutBackAppendTarget(TExVariable* Target, Variant& Value, size_t Length) {
  String* text = Value.UnsharedText();
  if (!Target || !text || text->size() < Length) return;
  text->resize(Length);
  Target->FValue = std::move(Value);
}

void TScriptExpression::AssignToTarget() {
  TExItem& target = FItems[static_cast<size_t>(ItemsCount - 1)];
  if (target.ItemType == xtVar) {
    TExVariable* v = target.Variable;
    switch (fAssignOperation) {
      case eoNone:
        v->SetValue(AssignVar);
        break;
      case eoPlus: {
        const Variant sum = VarAdd(v->Value(), AssignVar);
        CheckDocumentText(sum);
        v->SetValue(sum);
        break;
      }
      case eoMinus:
        v->SetValue(VarSub(v->Value(), AssignVar));
        break;
      case eoMul:
        v->SetValue(VarMul(v->Value(), AssignVar));
        break;
      case eoDiv:
        v->SetValue(VarRDiv(v->Value(), AssignVar));
        break;
      default:
        break;
    }
    return;
  }
  if (target.ItemType == xtFunction) return AssignMember(target);
  Parser()->RaiseScriptError(u"Variable or property expected");
}

void TScriptExpression::ReportToDebugger(const std::exception& E) {
  THtScriptParser* parser = fParser;
  THtScriptDebugger* d = parser->FInstanceDebugger;
  if (!d || !IsDebuggerOn(parser) || d->CurrentException == &E) {
    d = HtDefaultDebugger();
    if (!d || !IsDebuggerOn(parser) || d->CurrentException == &E) return;
  }
  d->CurrentException = &E;
  d->OnException(parser, E);
  parser->SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
  parser->DebugCheckpoint();
}

}  // namespace vyk
