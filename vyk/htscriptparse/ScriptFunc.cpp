#include "vyk/htscriptparse/ScriptFunc.h"

#include <cstdint>
#include <string>

#include "vyk/htscriptparse/ExternalCall.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptIntegerCalls.h"
#include "vyk/htscriptparse/ScriptEvents.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptOwnership.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using namespace platform;

namespace {

// The stack the activations of one thread may take, measured from the outermost one: well
// inside the 8 MB a thread has, also under AddressSanitizer.
constexpr int64_t kMaxActivationStackBytes = 4 * 1024 * 1024;
// This thread's running activations and where the outermost one's frame is.
struct TThreadCalls {
  int32_t Activations = 0;
  uintptr_t StackBase = 0;
};
thread_local TThreadCalls gCalls;

// An argument that is Empty or Null becomes the zero of its parameter's type; any
// other code keeps the value.
bool ZeroOfParamType(int32_t Code, Variant& V) {
  switch (Code) {
    case varInteger:
      V = Variant(int32_t{0});
      return true;
    case varSingle:
    case varDouble:
      V = Variant(0.0);
      return true;
    case varDate:
      V = Variant::FromDate(0);
      return true;
    case varOleStr:
      V = Variant::FromOleStr(u"");
      return true;
    case varString:
      V = Variant::FromAnsi("");
      return true;
    case varUString:
      V = Variant(String());
      return true;
    default:
      return false;
  }
}

// An argument of another type is converted to the parameter's; a Single parameter keeps
// a Double rounded to single precision.
void ConvertToParamType(int32_t Code, Variant& V) {
  if (V.VType() == Code) return;
  switch (Code) {
    case varInteger:
      V = Variant(VarToInteger(V));
      break;
    case varSingle:
      V = Variant(static_cast<double>(static_cast<float>(VarToDouble(V))));
      break;
    case varDouble:
      V = Variant(VarToDouble(V));
      break;
    case varDate:
      V = Variant::FromDate(VarToDate(V));
      break;
    case varOleStr:
      V = Variant::FromOleStr(VarToString(V));
      break;
    case varString:
      V = Variant::FromAnsi(VarToAnsiString(V));
      break;
    case varUString:
      V = Variant(VarToString(V));
      break;
    default:
      break;
  }
}

// The start value of a local without an initial value, by its declared type (made once,
// copied into each activation).
const Variant& LocalStartValue(int32_t Code) {
  static const Variant byte = Variant::FromByte(0);
  static const Variant currency = Variant::FromCurrency(0);
  static const Variant text = Variant(String());
  static const Variant null = Variant::Null();
  switch (Code) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return byte;
    case 4:
    case 5:
    case 10:
      return currency;
    case 8:
    case 256:
    case 258:
      return text;
    default:
      return null;
  }
}

// The moves and copies of an activation's values, the common values without a heap part
// inline and the others out of line.
[[gnu::noinline]] void MoveHeapValue(Variant& To, Variant& From) { To = std::move(From); }
[[gnu::noinline]] void CopyHeapValue(Variant& To, const Variant& From) { To = From; }

[[gnu::always_inline]] inline void MoveValue(Variant& To, Variant& From) {
  if (To.HasHeapPart() || From.HasHeapPart()) [[unlikely]]
    return MoveHeapValue(To, From);
  To = std::move(From);
}

[[gnu::always_inline]] inline void CopyValue(Variant& To, const Variant& From) {
  if (To.HasHeapPart() || From.HasHeapPart()) [[unlikely]]
    return CopyHeapValue(To, From);
  To = From;
}

}  // namespace

TScriptFunc::TScriptFunc(bool AIsExternal)
    : IsExternal(AIsExternal), LocalVars(std::make_unique<TExVariables>(nullptr)) {}

TScriptFunc::~TScriptFunc() {
  // A script may hold the function as a value (@F): its handle must name nothing now.
  HtForgetObject(this);
  HtReleaseExternal(this);
  LocalVars.reset();
  fBodySequence = nullptr;
  fBody.reset();
}

void TScriptFunc::SetName(const String& Value) {
  FunName = platform::LowerCase(Value);
  fName = Value;
}

namespace {

// Deliberately bounded: a script's recursion ends as a script error long before the
// native stack does. The count alone is not enough where every activation nests many
// statements, so the stack this thread's activations take is bounded too.
[[gnu::always_inline]] inline void CheckCallDepth(THtScriptParser* Sender) {
  if (Sender->MaxCallDepth > 0 && static_cast<int64_t>(Sender->DebugStack.size()) >= Sender->MaxCallDepth)
      [[unlikely]]
    Sender->RaiseLimitError(u"Call depth exceeds %d", Sender->MaxCallDepth);
}

// Counts this thread's activations, the outermost one's frame address (Address) kept.
struct TThreadActivation {
  TThreadCalls& Calls;
  [[gnu::always_inline]] TThreadActivation(THtScriptParser* Sender, uintptr_t Address) : Calls(gCalls) {
    if (Calls.Activations > 0 && Calls.StackBase > Address && Calls.StackBase - Address > kMaxActivationStackBytes)
        [[unlikely]]
      Sender->RaiseLimitError(u"Calls take more than %d KB of stack", kMaxActivationStackBytes / 1024);
    if (Calls.Activations++ == 0) Calls.StackBase = Address;
  }
  ~TThreadActivation() { --Calls.Activations; }
};

// The call stack the error messages and the debugger show: this function and the line
// it was called from, removed again however the call ends.
struct TDebugFrame {
  THtScriptParser* P;
  [[gnu::always_inline]] TDebugFrame(THtScriptParser* AP, TScriptFunc* F) : P(AP) {
    P->DebugStack.push_back(F);
    P->DebugLineStack.push_back(P->CurrentExpression ? P->CurrentExpression->Line : -1);
  }
  ~TDebugFrame() {
    P->DebugStack.pop_back();
    P->DebugLineStack.pop_back();
  }
};

// Names in the body find the function's locals through LocalFunc.
struct TLocalScope {
  THtScriptParser* P;
  TScriptFunc* Saved;
  TLocalScope(THtScriptParser* AP, TScriptFunc* F) : P(AP), Saved(AP->LocalFunc) { P->LocalFunc = F; }
  ~TLocalScope() { P->LocalFunc = Saved; }
};

}  // namespace

void TScriptFunc::Run(THtScriptParser* Sender, TObject* AObject, TScriptStack& Stack, int32_t StackTop,
                      int32_t AParamCount, Variant& Res) {
  CheckCallDepth(Sender);
  // The arguments must be on the stack: a list compiled in tolerant mode may count more
  // than it pushed.
  if (AParamCount > 0 && (StackTop - AParamCount + 1 < 0 || static_cast<size_t>(StackTop) >= Stack.size()))
    Sender->RaiseScriptErrorFmt(u"Not enough parameters in stack when calling function %s", {fName});
  // The frame address, not a local's: under AddressSanitizer locals may live elsewhere.
  TThreadActivation threadActivation(Sender, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  TDebugFrame frame(Sender, this);
  if (MagicFunc) {
    MagicFunc(Sender, Stack, StackTop, AParamCount, Res);
    return;
  }
  try {
    if (!IsExternal) {
      TLocalScope scope(Sender, this);
      RunScript(Sender, Stack, StackTop, AParamCount, Res);
      return;
    }
    if (!DllName.empty()) return HtRunExternal(this, Sender, Stack, StackTop, AParamCount, Res);
    RunNative(Sender, AObject, Stack, StackTop, AParamCount, Res);
  } catch (...) {
    NoteFailure(Sender);
    throw;
  }
}

void TScriptFunc::NoteFailure(THtScriptParser* Sender) {
  try {
    throw;
  } catch (EHtScriptException& e) {
    // Where the error happened, while this function is still on the call stack.
    if (e.Line == 0) {
      e.Line = Sender->CurrentLine();
      e.SourcePos = Sender->CurrentPos();
      e.Sender = Sender;
      if (THtScriptUnit* unit = Sender->CurrentUnit()) e.ScriptUnit = unit->ScriptUnitName();
    }
    Sender->FillExceptionInfo();
    if (e.LastLineText.empty()) e.LastLineText = Sender->ExceptionLineText;
    if (e.ExceptionStack.empty()) e.ExceptionStack = Sender->ExceptionStack;
  } catch (const platform::Exception&) {
    Sender->FillExceptionInfo();
  } catch (...) {
    // Anything else passes as it is.
  }
}

[[gnu::always_inline]] void TScriptFunc::RestoreFrame(size_t Base) {
  const int32_t count = static_cast<int32_t>(std::min(fLocals.size(), fFrames.size() - Base));
  TExVariable* const* variables = fLocals.data();
  Variant* frame = fFrames.data() + Base;
  for (int32_t i = 0; i < count; ++i) MoveValue(variables[i]->FValue, frame[i]);
}

void TScriptFunc::PrepareActivations() {
  // The Integer body reads what this prepares.
  ForgetIntegerBody();
  const TExVariables& locals = *LocalVars;
  const int32_t count = locals.Count();
  const int32_t params = std::min(ParamCount, kMaxScriptParams);
  fStartValues.clear();
  for (int32_t i = params; i < count; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (at < LocalVarsValues.size() && !LocalVarsValues[at].IsEmpty() && !LocalVarsValues[at].IsNull()) {
      fStartValues.push_back(LocalVarsValues[at]);
    } else {
      fStartValues.push_back(LocalStartValue(locals.At(i)->fDataType));
    }
  }
  fLocals.clear();
  for (int32_t i = 0; i < count; ++i) fLocals.push_back(locals.At(i));
  fHasVarParams = false;
  fParamTypes.clear();
  // Arguments are taken over as they are only by parameters of a declared kind other than
  // an object.
  fTakesArguments = params <= count;
  for (int32_t i = 0; i < params; ++i) {
    const TFuncParam& p = Params[static_cast<size_t>(i)];
    fHasVarParams = fHasVarParams || p.VarFlag;
    fParamTypes.push_back(p.ParamType);
    fTakesArguments = fTakesArguments && p.ParamType != 0 && p.ParamType != kScriptObjectType;
  }
  fTakesArguments = fTakesArguments && !fHasVarParams;
  // A function has its body, result type and kind once it first runs.
  fPlainCall = fTakesArguments && params > 0 && params == ParamCount && !IsExternal && DllName.empty() && !MagicFunc &&
               fBodySequence && ResultType != 0;
  fPreparedCount = count;
}

namespace {

// Up to this many values of one activation (its arguments while they are read, its var
// parameters' values while they go back) are held on the native stack, allocating
// nothing; more take the heap.
constexpr int32_t kInlineValues = 8;

class TValueBuffer {
 public:
  explicit TValueBuffer(int32_t Count) : FCount(Count) {
    if (Count > kInlineValues) {
      FHeap.resize(static_cast<size_t>(Count));
      FValues = FHeap.data();
    } else {
      FValues = reinterpret_cast<Variant*>(FRaw);
      for (int32_t i = 0; i < Count; ++i) new (FValues + i) Variant();
    }
  }
  ~TValueBuffer() {
    if (FCount <= kInlineValues)
      for (int32_t i = 0; i < FCount; ++i) FValues[i].~Variant();
  }
  TValueBuffer(const TValueBuffer&) = delete;
  TValueBuffer& operator=(const TValueBuffer&) = delete;
  Variant& operator[](int32_t Index) { return FValues[Index]; }

 private:
  int32_t FCount;
  Variant* FValues;
  alignas(Variant) unsigned char FRaw[kInlineValues * sizeof(Variant)];
  std::vector<Variant> FHeap;
};

}  // namespace

[[gnu::always_inline]] size_t TScriptFunc::SaveFrame(int32_t Count) {
  TExVariables& locals = *LocalVars;
  if (RecursionDepth == 0) {
    // No frame keeps the last activation's values: the records its locals owned go,
    // before any argument is written into them.
    for (int32_t i = 0; i < Count; ++i)
      if (TExVariable* v = locals.At(i); v->IsRecord) v->ClearObject();
    return 0;
  }
  // The values of the activation this one interrupts, moved aside and put back however
  // this one ends. Each depth keeps its place for the next activation at that depth, so
  // that recursion allocates nothing once it has been deep.
  const size_t base = static_cast<size_t>(RecursionDepth - 1) * static_cast<size_t>(Count);
  if (fFrames.size() < base + static_cast<size_t>(Count)) fFrames.resize(base + static_cast<size_t>(Count));
  Variant* frame = fFrames.data() + base;
  TExVariable* const* variables = fLocals.data();
  for (int32_t i = 0; i < Count; ++i) MoveValue(frame[i], variables[i]->FValue);
  return base;
}

[[gnu::always_inline]] void TScriptFunc::RunBody(THtScriptParser* Sender, int32_t Params, int32_t Count) {
  // 4.
  const Variant* start = fStartValues.data();
  TExVariable* const* variables = fLocals.data();
  for (int32_t i = Params; i < Count; ++i) CopyValue(variables[i]->FValue, start[i - Params]);
  // 5.
  for (const std::unique_ptr<TScriptStatement>& s : fBodySequence->List) {
    Sender->CountStep();
    if (s->Run() != erNormal || Sender->FHalt) break;
  }
}

[[gnu::always_inline]] void TScriptFunc::TakeResultValue(Variant& Res, int32_t Params, int32_t Count, bool Reentrant) {
  // 6. and 7. Taken before the interrupted activation's values come back. The result is
  // no script variable: it is written at once, moved when the interrupted activation's
  // value comes back over it.
  ResultRecordHandedOver = false;
  if (ResultType == 0) return;
  if (Params >= Count) {
    Res = Variant();
    return;
  }
  TExVariable* holder = LocalVars->At(Params);
  // A record the result owns goes with it to the caller.
  if (holder->IsRecord) {
    holder->IsRecord = false;
    ResultRecordHandedOver = true;
  }
  if (Reentrant) {
    Res = std::move(holder->FValue);
  } else {
    Res = holder->FValue;
  }
}

// Counts the activation and puts the interrupted one's values back however it ends.
struct TScriptFunc::TActivation {
  TScriptFunc* F;
  size_t Base;
  ~TActivation() {
    if (F && --F->RecursionDepth > 0) F->RestoreFrame(Base);
  }
};

[[gnu::always_inline]] void TScriptFunc::RunScript(THtScriptParser* Sender, TScriptStack& Stack,
                                                         int32_t StackTop, int32_t AParamCount, Variant& Res) {
  // Deliberately unlike a call without a body: a routine declared in an interface and
  // never implemented cannot run.
  if (!fBodySequence) Sender->RaiseScriptErrorFmt(u"Function %s has no body", {fName});
  TExVariables& locals = *LocalVars;
  const int32_t count = locals.Count();
  if (fPreparedCount != count) PrepareActivations();
  const int32_t params = std::min(ParamCount, kMaxScriptParams);
  const int32_t first = StackTop - AParamCount + 1;
  // Read before the body runs: a recursive run of the calling expression may move its
  // stack.
  TExVariable* const* arguments = Stack.data() + first;
  // Every argument a temporary (a value computed for the call) holding a plain value of
  // its parameter's kind: each is taken over, as no other holder reads it again (its slot
  // is written before it is read; the first one's is the result's when there is one).
  bool take = fTakesArguments && AParamCount == params && (params == 0 || ResultType != 0);
  for (int32_t i = 0; i < params && take; ++i) {
    const TExVariable* a = arguments[i];
    take = a->IsTemp() && !a->IsRecord && !a->FMetaObject && a->FValue.VType() == fParamTypes[static_cast<size_t>(i)];
  }
  if (take) {
    const bool reentrant = RecursionDepth > 0;
    TActivation activation{this, SaveFrame(count)};
    ++RecursionDepth;
    TExVariable* const* variables = fLocals.data();
    for (int32_t i = 0; i < params; ++i) variables[i]->FValue = std::move(arguments[i]->FValue);
    RunBody(Sender, params, count);
    TakeResultValue(Res, params, count, reentrant);
    if (--RecursionDepth > 0) RestoreFrame(activation.Base);
    activation.F = nullptr;
    return;
  }
  // 3. Every argument is read before any parameter is written: an argument may be a
  // parameter of the activation it comes from (f(b, a) inside f). Arguments that are all
  // temporaries cannot be, and go straight to the parameters.
  const int32_t given = std::min(params, AParamCount);
  bool direct = params <= count;
  for (int32_t i = 0; i < given && direct; ++i) direct = arguments[i]->IsTemp();
  // Read only: reading makes no parameter.
  const TFuncParams& declared = Params;
  auto readArgument = [&](int32_t i, Variant& v) {
    const TFuncParam& p = declared[static_cast<size_t>(i)];
    if (i < AParamCount) {
      arguments[i]->ReadValue(v);
    } else {
      v = p.DefaultValue;
    }
    // A value of the parameter's own type stays as it is.
    if (v.VType() == p.ParamType) return;
    if (v.IsEmpty() || v.IsNull()) {
      ZeroOfParamType(p.ParamType, v);
    } else {
      ConvertToParamType(p.ParamType, v);
    }
  };
  TValueBuffer buffered(direct ? 0 : params);
  if (!direct)
    for (int32_t i = 0; i < params; ++i) readArgument(i, buffered[i]);
  // 1. The frame of a re-entrant activation (the arguments are read already). 2. and 8.
  const bool reentrant = RecursionDepth > 0;
  TActivation activation{this, SaveFrame(count)};
  ++RecursionDepth;
  if (direct) {
    for (int32_t i = 0; i < params; ++i) readArgument(i, locals.At(i)->FValue);
  } else {
    for (int32_t i = 0; i < params && i < count; ++i) locals.At(i)->FValue = std::move(buffered[i]);
  }
  RunBody(Sender, params, count);
  TakeResultValue(Res, params, count, reentrant);
  // A var argument that is one of the interrupted activation's locals receives this
  // activation's value: taken before that activation's values come back.
  const int32_t byReference = fHasVarParams ? std::min({params, AParamCount, count}) : 0;
  TValueBuffer passedBack(byReference);
  for (int32_t i = 0; i < byReference; ++i)
    if (declared[static_cast<size_t>(i)].VarFlag) passedBack[i] = locals.At(i)->FValue;
  if (--RecursionDepth > 0) RestoreFrame(activation.Base);
  activation.F = nullptr;
  for (int32_t i = 0; i < byReference; ++i)
    if (declared[static_cast<size_t>(i)].VarFlag) Stack[static_cast<size_t>(first + i)]->FValue = std::move(passedBack[i]);
}

void TScriptFunc::RunPlain(THtScriptParser* Sender, TExVariable* const* Arguments, Variant& Res) {
  // Run and RunScript's steps for a call TakesPlainCall admits.
  CheckCallDepth(Sender);
  TThreadActivation threadActivation(Sender, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  TDebugFrame frame(Sender, this);
  try {
    TLocalScope scope(Sender, this);
    const int32_t count = fPreparedCount;
    const int32_t params = ParamCount;
    const bool reentrant = RecursionDepth > 0;
    TExVariable* const* variables = fLocals.data();
    const Variant* start = fStartValues.data() - params;
    size_t base = 0;
    if (reentrant) {
      // SaveFrame, each local's old value moved aside as its new one comes in (no
      // argument is a local: they are all temporaries).
      base = static_cast<size_t>(RecursionDepth - 1) * static_cast<size_t>(count);
      if (fFrames.size() < base + static_cast<size_t>(count)) fFrames.resize(base + static_cast<size_t>(count));
      Variant* frame = fFrames.data() + base;
      for (int32_t i = 0; i < params; ++i) {
        MoveValue(frame[i], variables[i]->FValue);
        MoveValue(variables[i]->FValue, Arguments[i]->FValue);
      }
      for (int32_t i = params; i < count; ++i) {
        MoveValue(frame[i], variables[i]->FValue);
        CopyValue(variables[i]->FValue, start[i]);
      }
    } else {
      SaveFrame(count);
      for (int32_t i = 0; i < params; ++i) MoveValue(variables[i]->FValue, Arguments[i]->FValue);
      for (int32_t i = params; i < count; ++i) CopyValue(variables[i]->FValue, start[i]);
    }
    TActivation activation{this, base};
    ++RecursionDepth;
    // RunBody's statements.
    for (const std::unique_ptr<TScriptStatement>& s : fBodySequence->List) {
      Sender->CountStep();
      if (s->Run() != erNormal || Sender->FHalt) break;
    }
    TakeResultValue(Res, params, count, reentrant);
    if (--RecursionDepth > 0) RestoreFrame(activation.Base);
    activation.F = nullptr;
  } catch (...) {
    NoteFailure(Sender);
    throw;
  }
}

namespace {

String ClassNameOfObject(const TObject* O) {
  const THtNativeClass* c = HtNativeClassOf(O);
  return c ? c->ClassName : String(u"TObject");
}

}  // namespace

void TScriptFunc::RunNative(THtScriptParser* Sender, TObject* AObject, TScriptStack& Stack, int32_t StackTop,
                            int32_t AParamCount, Variant& Res) {
  // 1. The declaration follows the message as it is, never read as a format.
  if (AParamCount > ParamCount)
    Sender->RaiseScriptError(FormatScriptMessage(u"Parameter count mismatch for function %s", {FunName}) + u"\r\n" +
                             Declaration);
  // 2. The object a destructor frees leaves the parser's list first, so that the parser
  // does not free it again.
  TObject* dying = nullptr;
  if (IsDestructor) {
    if (StackTop < 0 || static_cast<size_t>(StackTop) >= Stack.size() || !Stack[static_cast<size_t>(StackTop)])
      throw EHtScriptException(u"Object instance expected");
    TExVariable* holder = Stack[static_cast<size_t>(StackTop)];
    holder->RunGetHook();
    dying = HtVarToObject(holder->FValue);
    // The engine's own objects are freed by their owners only.
    // A parser the script itself made is its own to free.
    const auto* parser = dynamic_cast<THtScriptParser*>(dying);
    if (dynamic_cast<TScriptFunc*>(dying) || dynamic_cast<TScriptClass*>(dying) ||
        (parser && parser->FCreator != Sender) || dynamic_cast<TExVariable*>(dying))
      throw EHtScriptException(u"An object of the script engine cannot be freed by a script");
    // Deliberately, free() frees only what the script owns (what its constructors made or
    // the host handed to the parser): an object of the host's would be freed under it.
    // An owned object leaves its owner first, so that the owner never frees it again.
    THtScriptGlobal* global = Sender->ScriptGlobal();
    if (!HtScriptTakeForFree(*Sender, dying) && global && this == global->fFreeMethod)
      Sender->RaiseScriptErrorFmt(u"Object of class %s is not the script's to free", {ClassNameOfObject(dying)});
  }
  // 3.
  // Deliberately no call through a bare code address: only a routine registered with its
  // callable (HtRegisterNative) has typed arguments to call it with.
  if (!NativeCaller) Sender->RaiseScriptErrorFmt(u"Function %s was registered without a native routine", {fName});
  {
    THtCallingParserScope calling(Sender);
    NativeCaller(AObject, Stack, StackTop, AParamCount, Res);
  }
  // The freed object's handle ends with it (only its address is compared): every other
  // holder then finds no object instead of freed memory.
  if (dying) HtForgetObject(dying);
  // 4. An object made for the script is the parser's to free, never the exception a
  // handler is handling (that one belongs to the exception mechanism). Deliberately one
  // made with an owner is its owner's alone, even with soAutoFreeComponents: owner and
  // parser would each free it.
  if ((IsConstructor || AutoFreeResult) && Res.VType() == kScriptObjectType) {
    TObject* made = HtVarToObjectOrNil(Res);
    if (made && !dynamic_cast<TScriptExceptionObject*>(made) && !HtOwnerOf(made) &&
        Sender->ScriptObjects->IndexOf(made) < 0)
      Sender->CreateObject(made);
  }
}

bool TScriptFunc::FindExpression(int32_t ScriptPos, TScriptExpression*& Ex, int32_t& ItemIndex) {
  if (IsExternal) return false;
  auto* body = dynamic_cast<TScriptStatementSequence*>(fBody.get());
  if (!body || body->List.empty()) return false;
  return body->FindExpression(ScriptPos, Ex, ItemIndex);
}

void TScriptFunc::AsNotifyEvent(TObject* Sender) {
  if (Owner) Owner->RunFunction(this, {HtVarFromObject(Sender)});
}

void TScriptFunc::AsCloseQueryEvent(TObject* Sender, bool& CanClose) {
  if (!Owner) return;
  TVariantArray params{HtVarFromObject(Sender), Variant(CanClose)};
  Owner->RunVarFunction(this, params);
  CanClose = VarToBoolean(params[1]);
}

void TScriptFunc::AsMouseDown(TObject* Sender, uint8_t Button, uint16_t Shift, int32_t X, int32_t Y) {
  if (Owner)
    Owner->RunFunction(this, {HtVarFromObject(Sender), Variant::FromByte(Button), Variant::FromWord(Shift), Variant(X),
                              Variant(Y)});
}

void TScriptFunc::AsMouseMove(TObject* Sender, uint16_t Shift, int32_t X, int32_t Y) {
  if (Owner) Owner->RunFunction(this, {HtVarFromObject(Sender), Variant::FromWord(Shift), Variant(X), Variant(Y)});
}

void TScriptFunc::AsMouseWheel(TObject* Sender, uint16_t Shift, int32_t WheelDelta, int32_t MouseX, int32_t MouseY,
                               bool& Handled) {
  if (!Owner) return;
  TVariantArray params{HtVarFromObject(Sender), Variant::FromWord(Shift), Variant(WheelDelta),
                       Variant(MouseX),         Variant(MouseY),          Variant(Handled)};
  Owner->RunVarFunction(this, params);
  Handled = VarToBoolean(params[5]);
}

TNotifyEvent NotifyEventOf(TScriptFunc* F) {
  return [F](TObject* Sender) { F->AsNotifyEvent(Sender); };
}

TCloseQueryEvent CloseQueryEventOf(TScriptFunc* F) {
  return [F](TObject* Sender, bool& CanClose) { F->AsCloseQueryEvent(Sender, CanClose); };
}

TMouseEvent MouseEventOf(TScriptFunc* F) {
  return [F](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    F->AsMouseDown(Sender, static_cast<uint8_t>(Button), Shift, X, Y);
  };
}

TMouseMoveEvent MouseMoveEventOf(TScriptFunc* F) {
  return [F](TObject* Sender, TShiftState Shift, int32_t X, int32_t Y) { F->AsMouseMove(Sender, Shift, X, Y); };
}

TMouseWheelEvent MouseWheelEventOf(TScriptFunc* F) {
  return [F](TObject* Sender, TShiftState Shift, int32_t WheelDelta, const TPoint& MousePos, bool& Handled) {
    F->AsMouseWheel(Sender, Shift, WheelDelta, MousePos.X, MousePos.Y, Handled);
  };
}

void TScriptFunc::SetBody(std::unique_ptr<TScriptStatement> ABody) {
  ForgetIntegerBody();
  fBody = std::move(ABody);
  fBodySequence = dynamic_cast<TScriptStatementSequence*>(fBody.get());
}

void TScriptFunc::Compile() {
  if (!fBody) return;
  // Calls may be bound anew.
  ForgetIntegerBody();
  // The body's names are this function's locals first.
  THtScriptParser* parser = Owner;
  TScriptFunc* saved = parser ? parser->LocalFunc : nullptr;
  if (parser) parser->LocalFunc = this;
  try {
    fBody->Compile();
  } catch (...) {
    if (parser) parser->LocalFunc = saved;
    throw;
  }
  if (parser) parser->LocalFunc = saved;
}

}  // namespace vyk
