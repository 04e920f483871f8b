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
inline bool IntegerArithmetic(TExOperation Op, int32_t A, int32_t B, int32_t& Out) {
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
inline bool IntegerComparison(TExOperation Op, int32_t A, int32_t B) {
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
    bool comparison;
    if (RunIntegerSteps(value, comparison)) return comparison ? Variant(value != 0) : Variant(value);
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
    bool comparison;
    if (RunIntegerSteps(value, comparison)) return value != 0;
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
  FIntegerSteps.clear();
  // A document formula counts its items: one past the bound takes the general path.
  if (fIsAssign || ItemsCount < 1 || static_cast<size_t>(ItemsCount) > FItems.size() ||
      (Profile == TScriptProfile::spDocument && ItemsCount > kMaxDocumentSteps))
    return;
  int32_t depth = 0;
  for (int32_t i = 0; i < ItemsCount; ++i) {
    const TExItem& item = FItems[static_cast<size_t>(i)];
    TIntegerStep step;
    if (item.ItemType == xtInteger) {
      step.Value = item.IntValue;
      ++depth;
    } else if (item.ItemType == xtVar && item.Variable) {
      step.Variable = item.Variable;
      ++depth;
    } else if (item.ItemType == xtOperation && IsIntegerOperation(item.Operation)) {
      // A comparison's Boolean is no operand of another operator.
      if (depth < 2 || (IsComparison(item.Operation) && i != ItemsCount - 1)) return;
      step.Op = item.Operation;
      --depth;
    } else {
      return;
    }
    if (depth > kMaxIntegerDepth) return;
    FIntegerSteps.push_back(step);
  }
  if (depth == 1) FIntegerList = 1;
  FIntegerTriple = FIntegerList == 1 && FIntegerSteps.size() == 3;
  FIntegerSingle = FIntegerList == 1 && FIntegerSteps.size() == 1;
}

[[gnu::always_inline]] bool TScriptExpression::RunIntegerSteps(int32_t& Value, bool& Comparison) const {
  auto operand = [](const TIntegerStep& Step, int32_t& Out) {
    if (!Step.Variable) {
      Out = Step.Value;
      return true;
    }
    const Variant& v = Step.Variable->FValue;
    if (v.VType() != varInteger || Step.Variable->HasGetHook()) return false;
    Out = static_cast<int32_t>(v.RawInt());
    return true;
  };
  if (FIntegerSingle) {
    Comparison = false;
    return operand(FIntegerSteps[0], Value);
  }
  if (FIntegerTriple) {
    const TIntegerStep* steps = FIntegerSteps.data();
    int32_t a, b;
    if (!operand(steps[0], a) || !operand(steps[1], b)) return false;
    Comparison = IsComparison(steps[2].Op);
    if (Comparison) {
      Value = IntegerComparison(steps[2].Op, a, b);
      return true;
    }
    return IntegerArithmetic(steps[2].Op, a, b, Value);
  }
  int32_t stack[kMaxIntegerDepth];
  int32_t top = -1;
  for (const TIntegerStep& step : FIntegerSteps) {
    if (step.Op == eoNone) {
      if (!step.Variable) {
        stack[++top] = step.Value;
        continue;
      }
      const Variant& v = step.Variable->FValue;
      if (v.VType() != varInteger || step.Variable->HasGetHook()) return false;
      stack[++top] = static_cast<int32_t>(v.RawInt());
      continue;
    }
    const int32_t b = stack[top--];
    // Only the last operator may be a comparison.
    if (IsComparison(step.Op)) {
      Value = IntegerComparison(step.Op, stack[top], b);
      Comparison = true;
      return true;
    }
    if (!IntegerArithmetic(step.Op, stack[top], b, stack[top])) return false;
  }
  Value = stack[0];
  Comparison = false;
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
