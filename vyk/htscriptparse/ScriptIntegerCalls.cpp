// Calls of script functions that compute Integers alone, run over native frames of
// Integers (ScriptIntegerCalls.h). Such a run changes nothing outside its frames but the
// step count, so where it meets anything the general path decides (a division by zero, an
// unwritten local, a limit, a halt) it puts the count back and gives up: the general path
// then runs the call from its start and meets that as it always does.
#include "vyk/htscriptparse/ScriptIntegerCalls.h"

#include <typeinfo>

#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"

namespace vyk {

using namespace platform;

namespace {

// The native stack the frames of one run may take beyond where it started.
constexpr uintptr_t kMaxIntegerRunStack = 1024 * 1024;
// Attempts to make a body while some of its expressions are not compiled yet (a branch not
// reached so far), before the function keeps the general path.
constexpr int32_t kMaxIntegerTries = 1000;

bool IsComparison(TExOperation Op) { return Op >= eoEq && Op <= eoLessEq; }

// The operators whose Integer results the general path computes the same way (sums,
// differences and products wrapping at 32 bits).
bool IsIntegerOperator(TExOperation Op) {
  return Op == eoPlus || Op == eoMinus || Op == eoMul || Op == eoDivInt || Op == eoMod || IsComparison(Op);
}

}  // namespace

// One run over native frames, from the call the general path hands over to its end.
class TIntegerRun {
 public:
  TIntegerRun(THtScriptParser* P, uintptr_t Base) : FParser(P), FBase(Base) {}

  // Of another function a body calls: 1 its body made (made here when it can be), 0 not
  // yet (some of its expressions are not compiled yet), -1 none, also where it is being
  // made (a cycle of calls).
  static int32_t CalleeState(TScriptFunc* F) {
    if (F->fIntegerMaking) return -1;
    if (F->fIntegerState == 0) F->MakeIntegerBody();
    return F->fIntegerState;
  }

  // F's activation with Args (its parameters' values): its result in Result.
  bool Call(TScriptFunc* F, const int32_t* Args, int32_t& Result) {
    const TIntegerBody& body = *F->fIntegerBody;
    THtScriptParser* p = FParser;
    // The call depth as the general path counts it (the activations it runs, then these).
    if (static_cast<int64_t>(p->DebugStack.size()) + FDepth >= p->MaxCallDepth) return false;
    // A debugger that may stop now sees the general path's run.
    if (p->DebugStopPossible()) return false;
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (FBase > here && FBase - here > kMaxIntegerRunStack) return false;
    int32_t locals[kMaxIntegerLocals];
    for (int32_t i = 0; i < body.Params; ++i) locals[i] = Args[i];
    for (int32_t i = body.Params; i < body.Count; ++i) locals[i] = body.Start[i];
    uint32_t assigned = body.StartAssigned;
    ++FDepth;
    ++F->fIntegerActive;
    const bool ran = Run(body.Code.data(), locals, assigned);
    --F->fIntegerActive;
    --FDepth;
    // A result never written holds no Integer.
    if (!ran || !(assigned & (1u << body.Params))) return false;
    Result = locals[body.Params];
    // As the general path leaves them: the locals of a function's outermost activation keep
    // its values.
    if (F->RecursionDepth == 0 && F->fIntegerActive == 0) WriteBack(F, locals, assigned);
    return true;
  }

 private:
  static void WriteBack(TScriptFunc* F, const int32_t* Locals, uint32_t Assigned) {
    const TIntegerBody& body = *F->fIntegerBody;
    for (int32_t i = 0; i < body.Count; ++i) {
      Variant& v = F->fLocals[static_cast<size_t>(i)]->FValue;
      if (Assigned & (1u << i)) {
        v.SetInteger(Locals[i]);
      } else {
        v = F->fStartValues[static_cast<size_t>(i - body.Params)];
      }
    }
  }

  // Op over the Integers A and B into A, as the general path computes it; false where that
  // path decides (a zero divisor, the one quotient past Integer, a remainder by -1).
  static bool Apply(TExOperation Op, int32_t& A, int32_t B) {
    const uint32_t ua = static_cast<uint32_t>(A), ub = static_cast<uint32_t>(B);
    switch (Op) {
      case eoPlus:
        A = static_cast<int32_t>(ua + ub);
        return true;
      case eoMinus:
        A = static_cast<int32_t>(ua - ub);
        return true;
      case eoMul:
        A = static_cast<int32_t>(ua * ub);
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
        return true;
      case eoNotEQ:
        A = A != B;
        return true;
      case eoAbove:
        A = A > B;
        return true;
      case eoAboveEq:
        A = A >= B;
        return true;
      case eoLess:
        A = A < B;
        return true;
      case eoLessEq:
        A = A <= B;
        return true;
      default:
        return false;
    }
  }

  // The body's code from Code on to its return; false where the general path must decide:
  // a failing operation, a local read before it is written, the step budget spent, the
  // time over, a halt. Each step jumps to the next one's handler itself (labels as values):
  // an indirect jump of each kind of step is foreseen far better than a switch's one.
  bool Run(const TIntegerBody::TOp* Code, int32_t* Locals, uint32_t& Assigned) {
    static const void* const kHandlers[] = {&&literal, &&local,       &&operation, &&call,   &&step,
                                            &&store,   &&jumpIfFalse, &&jump,      &&finish};
    static_assert(TIntegerBody::TOp::kReturn == 8, "a handler for each kind of step");
    THtScriptParser* p = FParser;
    int32_t stack[kMaxIntegerStack];
    int32_t top = -1;
    int32_t v = 0;
    int32_t result = 0;
    const TIntegerBody::TOp* op = Code;
    goto* kHandlers[op->Kind];
  literal:
    // An operand pushed, or applied by its operator to the value below.
    v = op->Value;
    if (op->Operation == eoNone) {
      stack[++top] = v;
    } else if (!Apply(op->Operation, stack[top], v)) {
      return false;
    }
    goto* kHandlers[(++op)->Kind];
  local:
    // A local not written yet holds no Integer.
    if (!(Assigned & (1u << op->Value))) return false;
    v = Locals[op->Value];
    if (op->Operation == eoNone) {
      stack[++top] = v;
    } else if (!Apply(op->Operation, stack[top], v)) {
      return false;
    }
    goto* kHandlers[(++op)->Kind];
  operation:
    --top;
    if (!Apply(op->Operation, stack[top], stack[top + 1])) return false;
    goto* kHandlers[(++op)->Kind];
  call:
    top -= op->Value - 1;
    if (op->Callee->fIntegerState <= 0 || !Call(op->Callee, stack + top, result)) return false;
    stack[top] = result;
    goto* kHandlers[(++op)->Kind];
  step:
    // As the general path counts it; a halt is that path's to meet.
    if (p->FHalt || (p->StepBudget > 0 && p->FStepsTaken >= p->StepBudget)) return false;
    ++p->FStepsTaken;
    if (p->FDeadline != 0 && (p->FStepsTaken & (kTimeCheckSteps - 1)) == 0 &&
        THtScriptParser::SteadyMilliseconds() >= p->FDeadline)
      return false;
    goto* kHandlers[(++op)->Kind];
  store:
    Locals[op->Value] = stack[top--];
    Assigned |= 1u << op->Value;
    goto* kHandlers[(++op)->Kind];
  jumpIfFalse:
    op = stack[top--] == 0 ? Code + op->Value : op + 1;
    goto* kHandlers[op->Kind];
  jump:
    op = Code + op->Value;
    goto* kHandlers[op->Kind];
  finish:
    return !p->FHalt;
  }

  THtScriptParser* FParser;
  uintptr_t FBase;
  int32_t FDepth = 0;
};

namespace {

// Appends the Integer code of an expression's items, where they make it: its Integer value
// (a comparison's Boolean where Condition) from literals, the locals of Func, operators and
// calls of functions with an Integer body, in at most kMaxIntegerStack values at a time.
bool MakeCode(TScriptFunc* Func, const std::vector<TExVariable*>& Locals, TScriptExpression* E, bool Condition,
              std::vector<TIntegerBody::TOp>& Code, bool& Ready) {
  if (!E || !E->fCompiled) {
    Ready = false;
    return true;
  }
  if (E->fIsAssign || E->Profile != TScriptProfile::spScript || E->ItemsCount < 1 ||
      static_cast<size_t>(E->ItemsCount) > E->FItems.size())
    return false;
  const size_t begin = Code.size();
  // Whether each value on the stack is a Boolean.
  std::vector<bool> stack;
  for (int32_t i = 0; i < E->ItemsCount; ++i) {
    const TExItem& item = E->FItems[static_cast<size_t>(i)];
    TIntegerBody::TOp op;
    if (item.ItemType == xtInteger) {
      op.Kind = TIntegerBody::TOp::kLiteral;
      op.Value = item.IntValue;
      stack.push_back(false);
    } else if (item.ItemType == xtInt64 && item.Int64Value >= 0 && item.Int64Value <= INT32_MAX) {
      // A wide literal the general path runs as an Integer.
      op.Kind = TIntegerBody::TOp::kLiteral;
      op.Value = static_cast<int32_t>(item.Int64Value);
      stack.push_back(false);
    } else if (item.ItemType == xtVar && item.Variable) {
      int32_t index = -1;
      for (size_t k = 0; k < Locals.size(); ++k)
        if (Locals[k] == item.Variable) index = static_cast<int32_t>(k);
      if (index < 0) return false;
      op.Kind = TIntegerBody::TOp::kLocal;
      op.Value = index;
      stack.push_back(false);
    } else if (item.ItemType == xtOperation && IsIntegerOperator(item.Operation)) {
      if (stack.size() < 2 || stack[stack.size() - 1] || stack[stack.size() - 2]) return false;
      stack.pop_back();
      stack.back() = IsComparison(item.Operation);
      // An operand pushed just before is the operator's right side: the two run as one.
      if (Code.size() > begin &&
          (Code.back().Kind == TIntegerBody::TOp::kLiteral || Code.back().Kind == TIntegerBody::TOp::kLocal) &&
          Code.back().Operation == eoNone) {
        Code.back().Operation = item.Operation;
        continue;
      }
      op.Kind = TIntegerBody::TOp::kOperator;
      op.Operation = item.Operation;
    } else if (item.ItemType == xtFunction && item.FuncType == ftFunction && item.FFunc) {
      auto* callee = static_cast<TScriptFunc*>(item.FFunc);
      if (item.ParamCount != callee->ParamCount || item.ParamCount < 1 ||
          static_cast<size_t>(item.ParamCount) > stack.size())
        return false;
      for (int32_t k = 0; k < item.ParamCount; ++k) {
        if (stack.back()) return false;
        stack.pop_back();
      }
      // The function itself, or another whose body can be made (not yet, where some of its
      // expressions are not compiled yet); none of a cycle of others.
      if (callee != Func) {
        const int32_t state = TIntegerRun::CalleeState(callee);
        if (state < 0) return false;
        if (state == 0) Ready = false;
      }
      op.Kind = TIntegerBody::TOp::kCall;
      op.Value = item.ParamCount;
      op.Callee = callee;
      stack.push_back(false);
    } else {
      return false;
    }
    if (stack.size() > static_cast<size_t>(kMaxIntegerStack)) return false;
    Code.push_back(op);
  }
  return stack.size() == 1 && stack[0] == Condition;
}

TIntegerBody::TOp Op(TIntegerBody::TOp::TKind Kind, int32_t Value = 0) {
  TIntegerBody::TOp op;
  op.Kind = Kind;
  op.Value = Value;
  return op;
}

// Appends a statement's code, where it makes it: a block's statements each after its step,
// an if's condition and branches, an assignment's value and store.
bool MakeStatement(TScriptFunc* Func, const std::vector<TExVariable*>& Locals, TScriptStatement* S,
                   std::vector<TIntegerBody::TOp>& Code, bool& Ready) {
  if (typeid(*S) == typeid(TScriptStatementSequence)) {
    for (const std::unique_ptr<TScriptStatement>& child : static_cast<TScriptStatementSequence*>(S)->List) {
      Code.push_back(Op(TIntegerBody::TOp::kStep));
      if (!MakeStatement(Func, Locals, child.get(), Code, Ready)) return false;
    }
    return true;
  }
  if (typeid(*S) == typeid(TIfStatement)) {
    auto* s = static_cast<TIfStatement*>(S);
    if (!MakeCode(Func, Locals, s->Condition.get(), true, Code, Ready)) return false;
    const size_t toElse = Code.size();
    Code.push_back(Op(TIntegerBody::TOp::kJumpIfFalse));
    if (s->StThen && !MakeStatement(Func, Locals, s->StThen.get(), Code, Ready)) return false;
    if (s->StElse) {
      const size_t toEnd = Code.size();
      Code.push_back(Op(TIntegerBody::TOp::kJump));
      Code[toElse].Value = static_cast<int32_t>(Code.size());
      if (!MakeStatement(Func, Locals, s->StElse.get(), Code, Ready)) return false;
      Code[toEnd].Value = static_cast<int32_t>(Code.size());
    } else {
      Code[toElse].Value = static_cast<int32_t>(Code.size());
    }
    return true;
  }
  if (typeid(*S) == typeid(TAssignStatement)) {
    auto* s = static_cast<TAssignStatement*>(S);
    if (!s->Right || !s->Left || s->Operation != eoNone) return false;
    if (!s->Left->fCompiled) {
      Ready = false;
      return true;
    }
    TExVariable* target = s->Left->PlainTarget();
    int32_t index = -1;
    for (size_t k = 0; k < Locals.size(); ++k)
      if (Locals[k] == target) index = static_cast<int32_t>(k);
    if (index < 0 || !MakeCode(Func, Locals, s->Right.get(), false, Code, Ready)) return false;
    Code.push_back(Op(TIntegerBody::TOp::kStore, index));
    return true;
  }
  return false;
}

}  // namespace

void TScriptFunc::ForgetIntegerBody() {
  fIntegerTries = 0;
  // A body a run still reads stays until that run ends; the function keeps the general
  // path from now on.
  if (fIntegerActive > 0) {
    fIntegerState = -1;
    return;
  }
  fIntegerBody.reset();
  fIntegerState = 0;
}

bool TScriptFunc::MakeIntegerBody() {
  const int32_t count = static_cast<int32_t>(fLocals.size());
  const int32_t params = ParamCount;
  // Known after the first activation.
  if (fPreparedCount < 0 || fPreparedCount != LocalVars->Count()) {
    if (++fIntegerTries >= kMaxIntegerTries) fIntegerState = -1;
    return false;
  }
  // What TakesPlainCall admits, Integer parameters, locals and result alone.
  if (!fPlainCall || fPreparedCount != count || count > kMaxIntegerLocals || params >= count || !fBodySequence) {
    fIntegerState = -1;
    return false;
  }
  auto body = std::make_unique<TIntegerBody>();
  body->Params = params;
  body->Count = count;
  for (int32_t i = 0; i < count; ++i) {
    const TExVariable* v = fLocals[static_cast<size_t>(i)];
    if (v->fDataType != varInteger || v->FMetaObject || v->IsRecord || v->HasGetHook() || v->HasSetHook() ||
        (i < params && fParamTypes[static_cast<size_t>(i)] != varInteger)) {
      fIntegerState = -1;
      return false;
    }
    if (i < params) {
      body->StartAssigned |= 1u << i;
    } else if (const Variant& start = fStartValues[static_cast<size_t>(i - params)]; start.VType() == varInteger) {
      body->Start[i] = static_cast<int32_t>(start.RawInt());
      body->StartAssigned |= 1u << i;
    }
  }
  fIntegerMaking = true;
  bool ready = true;
  bool made = MakeStatement(this, fLocals, fBodySequence, body->Code, ready);
  body->Code.push_back(Op(TIntegerBody::TOp::kReturn));
  fIntegerMaking = false;
  if (!made) {
    fIntegerState = -1;
    return false;
  }
  if (!ready) {
    if (++fIntegerTries >= kMaxIntegerTries) fIntegerState = -1;
    return false;
  }
  fIntegerBody = std::move(body);
  fIntegerState = 1;
  return true;
}

bool TScriptFunc::RunIntegerBody(THtScriptParser* Sender, TExVariable* const* Arguments, Variant& Res) {
  // The native frames run where nothing can watch or stop them and the depth is bounded.
  if (!Sender->NativeIntegerCalls || Sender->MaxCallDepth <= 0 || Sender->MaxCallDepth > kMaxIntegerCallDepth ||
      Sender->DebugStopPossible() || Sender->FHalt)
    return false;
  if (fIntegerState == 0 && !MakeIntegerBody()) return false;
  int32_t args[kMaxIntegerLocals];
  for (int32_t i = 0; i < ParamCount; ++i) args[i] = static_cast<int32_t>(Arguments[i]->FValue.RawInt());
  const int64_t steps = Sender->FStepsTaken;
  TIntegerRun run(Sender, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  int32_t result;
  if (!run.Call(this, args, result)) {
    // The general path runs the call from its start: from now on this function's calls
    // take it, so that it is not run twice again.
    Sender->FStepsTaken = steps;
    fIntegerState = -1;
    return false;
  }
  Res.SetInteger(result);
  ResultRecordHandedOver = false;
  return true;
}

}  // namespace vyk
