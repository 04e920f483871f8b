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
#include "vyk/htutils/Errors.h"

namespace vyk {

using namespace platform;

namespace {

constexpr size_t kRunStackGrowth = 64;

bool IsDebuggerOn(THtScriptParser* P) { return P->DebuggerMode() != THtScriptDebuggerMode::sdmDisabled; }


}  // namespace

void TScriptExpression::ClearRunStack(int32_t Base) {
  for (int32_t i = Base; i < RunStackCount && static_cast<size_t>(i) < RunStack.size(); ++i) {
    TExVariable*& slot = RunStack[static_cast<size_t>(i)];
    if (slot && slot->IsTemp()) slot->ClearObject();
    slot = nullptr;
  }
  RunStackCount = Base;
}

TExVariable* TScriptExpression::PushTemp() {
  // The common case inline: the slot's temporary exists already.
  const size_t at = static_cast<size_t>(RunStackCount++);
  if (at < TempStack.size() && at < RunStack.size())
    if (TExVariable* temp = TempStack[at].get()) {
      temp->ClearObject();
      RunStack[at] = temp;
      return temp;
    }
  return TempVar(static_cast<int32_t>(at));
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

Variant TScriptExpression::Calc() {
  // One run at a time per parser. A document formula runs on a parser of its own that
  // no asynchronous call can reach (it has no calls at all), so its hot path stays off
  // the lock.
  std::optional<THtRunLock> run;
  if (Profile != TScriptProfile::spDocument) run.emplace(Parser());
  // 1.
  if (!fCompiled) Compile(nullptr);
  // 2.
  if (RunStack.size() - static_cast<size_t>(RunStackCount) < kRunStackGrowth) {
    const size_t length = RunStack.size() + kRunStackGrowth;
    RunStack.resize(length, nullptr);
    TempStack.resize(length);
  }
  // 3. and 4.
  THtScriptParser* parser = Parser();
  parser->CurrentExpression = this;
  parser->DebugCheckpoint();
  if (parser->FHalt) return Variant();
  // 5.
  parser->fDebugLastExecutedPos = ScriptPos;
  const int32_t base = RunStackCount;
  Variant result;
  try {
    // 6.
    ExecuteItems(ItemsCount - (fIsAssign ? 2 : 1));
    // 7.
    if (fIsAssign) {
      AssignToTarget();
    } else {
      result = TakeResult(base);
    }
  } catch (const platform::Exception& e) {
    ClearRunStack(base);
    if (parser->ExceptionLine == 0) parser->ExceptionLine = Line;
    ReportToDebugger(e);
    throw;
  }
  // 8.
  ClearRunStack(base);
  return result;
}

void TScriptExpression::ExecuteItems(int32_t Last) {
  THtScriptParser* parser = fParser;
  if (FLiterals.size() != FItems.size()) {
    FLiterals.assign(FItems.size(), Variant());
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].ItemType == xtString)
        FLiterals[i] = FItems[i].StringValue ? Variant(*FItems[i].StringValue) : Variant::Null();
  }
  const bool document = Profile == TScriptProfile::spDocument;
  int32_t steps = 0;
  for (int32_t i = 0; i <= Last; ++i) {
    parser->CurrentExpression = this;
    if (document && ++steps > kMaxDocumentSteps)
      parser->RaiseScriptErrorFmt(u"A document formula takes more than %d steps",
                                  {AsciiToString(std::to_string(kMaxDocumentSteps))});
    TExItem& item = FItems[static_cast<size_t>(i)];
    switch (item.ItemType) {
      case xtNone:
      case xtBracket:
        break;
      case xtOperation:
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
          CallScriptFunc(static_cast<TScriptFunc*>(item.FFunc), item.ParamCount);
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

Variant TScriptExpression::TakeResult(int32_t Base) {
  if (RunStackCount - Base != 1) Parser()->RaiseScriptError(u"Error in expression");
  TExVariable* v = RunStack[static_cast<size_t>(Base)];
  if (!v) return Variant();
  v->RunGetHook();
  // A record wrapper the result's temporary owns would die with it: the expression
  // keeps it instead.
  if (v->IsRecord && v->IsTemp()) {
    v->IsRecord = false;
    KeepResultRecord(HtObjectOfHandle(v->FValue.Payload()));
  }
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
  const int32_t top = RunStackCount - 1;
  if (ParamCount > 1) {
    RunStackCount -= ParamCount - 1;
  } else if (ParamCount == 0) {
    // The result's slot must exist before the callee runs.
    PushTemp()->FValue = Variant();
  }
  // 3.
  Variant res;
  Func->Run(fParser, nullptr, RunStack, top, ParamCount, res);
  // 4.
  if (!res.IsEmpty() || Func->ResultType != 0) {
    TExVariable* slot = TempVar(RunStackCount - 1);
    slot->FValue = res;
    // A record the function's result owned is the slot's now.
    if (Func->ResultRecordHandedOver) slot->IsRecord = res.VType() == kScriptObjectType;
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
