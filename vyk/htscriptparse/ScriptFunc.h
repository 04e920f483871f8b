// Every callable thing of the script engine: a function declared in a script, an
// anonymous function, a magic function (a native handler that reads the raw argument
// stack), a registered native routine and an external routine of a shared library.
// This is the function object with its fields and its Run entry; magic functions run
// here, the other kinds through the activation and native callers built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class THtScriptParser;
class THtScriptUnit;
class TScriptClass;
class TScriptExpression;
class TScriptStatement;
class TScriptStatementSequence;
struct THtNativeClass;
struct THtNativeRoutine;
struct TIntegerBody;
class TIntegerRun;

// Which caller a registered routine got.
enum class THtNativeCallerKind : uint8_t {
  None,
  Direct,
  Invoke,
  IntOfDouble,
  ExtOfExt,
  StrOfStr,
  IntOfStrStr,
  StrOfInt,
};

// Reads its arguments from Params (argument i of ParamCount at StackTop - ParamCount + 1
// + i) and writes its result into Res.
using TMagicFunc = void (*)(THtScriptParser* Sender, TScriptStack& Params, int32_t StackTop, int32_t ParamCount,
                            Variant& Res);

// Calls a registered routine the way its declaration asks (chosen by the native-call
// layer): its arguments are the top AParamCount entries of Params, AObject the instance.
using TCallNativeFunc =
    std::function<void(TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount, Variant& Res)>;

struct TFuncParam {
  int32_t ParamType = 0;
  TScriptClass* ParamClass = nullptr;
  String Name;
  // Passed by reference (var, and out for reflected methods).
  bool VarFlag = false;
  Variant DefaultValue;
  TExVariable* Value = nullptr;
};

constexpr int32_t kMaxScriptParams = 30;

// The declared parameters of a routine (at most kMaxScriptParams), made as they are first
// reached: most routines take few, and each of the hundreds a parser registers keeps room
// for no more than it uses. Read beyond them, a parameter is the default one.
class TFuncParams {
 public:
  TFuncParam& operator[](size_t Index) {
    if (Index >= FItems.size()) FItems.resize(Index + 1);
    return FItems[Index];
  }
  const TFuncParam& operator[](size_t Index) const { return Index < FItems.size() ? FItems[Index] : None(); }
  // Room for N, made in one go where the count is known beforehand.
  void Reserve(size_t N) { FItems.reserve(N); }

 private:
  static const TFuncParam& None() {
    static const TFuncParam none;
    return none;
  }
  std::vector<TFuncParam> FItems;
};

// What the callee of a call item of a compiled expression is. The compiler sets
// ftFunction (a TScriptFunc) or ftMethod (a member called by name, bound at run time);
// member resolution at run time sets the others. An item of kind ftHtMethod owns its
// callee.
enum TFuncType : uint8_t {
  ftFunction,
  ftPropertyInfo,
  ftMethodInfo,
  ftMethod,
  ftRttiProperty,
  ftRTTIField,
  ftRTTIMethod,
  ftHtMethod,
};

class TScriptFunc : public TObject {
 public:
  explicit TScriptFunc(bool AIsExternal = false);
  ~TScriptFunc() override;

  bool IsExternal;
  TMagicFunc MagicFunc = nullptr;
  uint64_t DllInstance = 0;
  // The native routine's entry as the host registered it.
  const void* FuncPtr = nullptr;
  TObject* ObjectPtr = nullptr;
  // The name lower-cased, the key of the function lists.
  String FunName;
  String DllName;
  int32_t RecursionDepth = 0;
  // The last activation's result is a record wrapper its result local owned and let go
  // of: the caller that stores the result takes it over (and clears this).
  bool ResultRecordHandedOver = false;
  // None until the native-call layer chooses one; the routine cannot be called before.
  TCallNativeFunc NativeCaller;
  THtNativeCallerKind CallerKind = THtNativeCallerKind::None;
  // The host's callable of a registered routine (NativeCall.h).
  std::shared_ptr<THtNativeRoutine> Native;
  std::unique_ptr<TExVariables> LocalVars;
  std::vector<Variant> LocalVarsValues;
  const THtNativeClass* ClassPtr = nullptr;
  THtScriptParser* Owner = nullptr;
  bool AutoFreeResult = false;
  String Declaration;
  String Description;
  THtScriptUnit* ScriptUnit = nullptr;
  int32_t DeclarationLine = 0;
  int32_t ImplementationLine = 0;
  bool IsPublic = false;
  bool IsConstructor = false;
  bool IsDestructor = false;
  bool IsMethod = false;
  // 0 to 30; -1 for a magic function of any number of arguments.
  int32_t ParamCount = 0;
  int32_t MinParamCount = 0;
  int32_t ResultType = 0;
  String DeclaredResultType;
  TScriptClass* ResultClass = nullptr;
  TFuncParams Params;

  const String& Name() const { return fName; }
  // Sets the name as written and its lower-case key.
  void SetName(const String& Value);
  // The same with the lower-case form already made (a name of ASCII alone).
  void SetName(std::u16string_view Value, std::u16string_view Lower) {
    FunName.assign(Lower);
    fName.assign(Value);
  }
  TScriptStatement* Body() const { return fBody.get(); }
  void SetBody(std::unique_ptr<TScriptStatement> ABody);
  // Counts as class-level in lookups: a constructor, a class method or one bound to no
  // object.
  bool IsClassLevel() const { return IsConstructor || ClassPtr || !ObjectPtr; }

  // Runs the function with the top AParamCount entries of Stack as its arguments and
  // AObject as the instance; the result goes into Res.
  void Run(THtScriptParser* Sender, TObject* AObject, TScriptStack& Stack, int32_t StackTop, int32_t AParamCount,
           Variant& Res);
  // Whether Run may write the result into the slot of the first argument before the call
  // is over: a script function with a result and no var parameter (known after its first
  // activation) reads its arguments first and writes nothing else there.
  bool ResultIntoArgumentSlot() const {
    return fPreparedCount >= 0 && !fHasVarParams && ResultType != 0 && !MagicFunc && !IsExternal && fBodySequence;
  }
  // Whether a call with these Count arguments (the run stack's top slots) takes the
  // plain path: a script function with a result, known after its first activation,
  // whose parameters are all values of a declared kind other than an object, each
  // argument a temporary holding a value of its parameter's kind.
  bool TakesPlainCall(TExVariable* const* Arguments, int32_t Count) const {
    if (!fPlainCall || Count != ParamCount || fPreparedCount != LocalVars->Count()) return false;
    const int32_t* types = fParamTypes.data();
    for (int32_t i = 0; i < Count; ++i) {
      const TExVariable* a = Arguments[i];
      if (!a->IsTemp() || a->IsRecord || a->FMetaObject || a->FValue.VType() != types[i]) return false;
    }
    return true;
  }
  // Run of such a call: the arguments are taken over, the result goes into Res (the
  // first argument's value).
  void RunPlain(THtScriptParser* Sender, TExVariable* const* Arguments, Variant& Res);
  // Such a call of a function that computes Integers alone (ScriptIntegerCalls.h), run
  // over native frames of Integers: the result into Res. False, nothing changed, for
  // another function, or where the run must take the general path after all (a failing
  // operation, a limit, a halt: that path then meets it as it would have).
  bool RunIntegerCall(THtScriptParser* Sender, TExVariable* const* Arguments, Variant& Res) {
    return fIntegerState >= 0 && RunIntegerBody(Sender, Arguments, Res);
  }
  // Whether its calls run so: its body made, and no run of it given up.
  bool RunsOverIntegers() const { return fIntegerState > 0; }
  // Compiles the body, when there is one.
  void Compile();
  // The last compiled item of the body whose source span holds ScriptPos; false for an
  // external function and for a missing or empty body.
  bool FindExpression(int32_t ScriptPos, TScriptExpression*& Ex, int32_t& ItemIndex);

  // The function as JavaScript text (ScriptJSStatements.cpp); BodyOnly leaves out the
  // header and the closing brace.
  String AsJScript(bool BodyOnly);

  // The event adapters (ScriptEvents.h): each runs the function on its owning parser with
  // the event's arguments (objects as object values) and does nothing without one; the
  // close query and the wheel take back what a var parameter left.
  void AsNotifyEvent(TObject* Sender);
  void AsCloseQueryEvent(TObject* Sender, bool& CanClose);
  void AsMouseDown(TObject* Sender, uint8_t Button, uint16_t Shift, int32_t X, int32_t Y);
  void AsMouseMove(TObject* Sender, uint16_t Shift, int32_t X, int32_t Y);
  void AsMouseWheel(TObject* Sender, uint16_t Shift, int32_t WheelDelta, int32_t MouseX, int32_t MouseY,
                    bool& Handled);

 private:
  // The activation of a script function: parameters, locals, body, result and var
  // arguments.
  // Inline: defined, and called only, in ScriptFunc.cpp.
  inline void RunScript(THtScriptParser* Sender, TScriptStack& Stack, int32_t StackTop, int32_t AParamCount,
                        Variant& Res);
  // A registered native routine: its argument count, the object a destructor frees, the
  // call, and the object result the parser takes over.
  void RunNative(THtScriptParser* Sender, TObject* AObject, TScriptStack& Stack, int32_t StackTop,
                 int32_t AParamCount, Variant& Res);
  // Puts an interrupted activation's values back into the locals.
  // From the frames' storage at Base.
  inline void RestoreFrame(size_t Base);

  String fName;
  std::unique_ptr<TScriptStatement> fBody;
  // The body as a statement sequence (none for another statement), found by SetBody.
  TScriptStatementSequence* fBodySequence = nullptr;
  // The saved frames of re-entrant activations, one after another by depth (each the
  // locals' count long), kept for reuse.
  std::vector<Variant> fFrames;
  // What every activation starts from, made on the first one: the start values of the
  // locals after the parameters, and whether a parameter is passed by reference.
  void PrepareActivations();
  std::vector<Variant> fStartValues;
  std::vector<int32_t> fParamTypes;
  // The locals in their order, read without the list.
  std::vector<TExVariable*> fLocals;
  int32_t fPreparedCount = -1;
  bool fHasVarParams = false;
  // Temporaries of the parameters' kinds are taken over as arguments.
  bool fTakesArguments = false;
  // Such a function of one parameter or more, none passed by reference (TakesPlainCall).
  bool fPlainCall = false;
  // The steps of an activation: the interrupted activation's values moved aside (its
  // place in the frames' storage answered), the body run from the locals' start values,
  // and the result taken.
  inline size_t SaveFrame(int32_t Count);
  struct TActivation;
  inline void RunBody(THtScriptParser* Sender, int32_t Params, int32_t Count);
  inline void TakeResultValue(Variant& Res, int32_t Params, int32_t Count, bool Reentrant);
  // Inside a handler of a call's failure: fills a script error's place and the parser's
  // exception details while the function is on the call stack.
  static void NoteFailure(THtScriptParser* Sender);

  // The Integer body (ScriptIntegerCalls.cpp): 0 not made yet, 1 made, -1 none (the
  // function is of another kind, or a run of it took the general path after all).
  friend class TIntegerRun;
  bool RunIntegerBody(THtScriptParser* Sender, TExVariable* const* Arguments, Variant& Res);
  // Makes the body where every expression of it is compiled already; false when it cannot
  // be made yet.
  bool MakeIntegerBody();
  void ForgetIntegerBody();
  std::unique_ptr<TIntegerBody> fIntegerBody;
  int32_t fIntegerState = 0;
  // Attempts made while some expression of the body was not compiled yet.
  int32_t fIntegerTries = 0;
  // Native activations running, and whether the body is being made.
  int32_t fIntegerActive = 0;
  bool fIntegerMaking = false;
};

}  // namespace vyk
