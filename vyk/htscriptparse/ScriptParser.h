// THtScriptParser: the object a host holds to run a script in the engine's language (a
// Pascal syntax). One parser owns one main program text and everything made from it:
// the tokenizer, the registered and declared functions, classes and constants, the
// global variables, the source units, the main block's statements, the console object
// and the debugging state. A host creates it over a text, registers what scripts may
// use, parses, runs the main block or single functions, and reads and writes globals
// between runs; errors arrive as EHtScriptException.
//
// Names a parser does not know itself are looked up in the process-wide global parser
// (HtScriptGlobal, ScriptGlobal.h), whose variables are copied into each new parser.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htscriptparse/ScriptEnumerator.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class EHtScriptException;
class IScriptMetaClass;
class THtAsync;
class THtClassList;
class THtConsole;
class THtConstList;
class THtObjectDictionary;
class THtObjectList;
class THtProcList;
class THtScriptGlobal;
class THtScriptUnit;
class TScriptClass;
class TScriptFunc;
class TScriptStatement;
class TScriptTokenizer;
class TStrings;
struct THtMethodInfo;
struct THtNativeClass;
struct THtNativeRoutine;
struct THtTypeInfo;

enum class THtScriptOption : uint8_t {
  // An undeclared name is an error instead of a new global variable.
  soRequireVarDeclaration,
  // A constructed component with an owner is handed to the parser for freeing.
  soAutoFreeComponents,
};

class THtScriptOptions {
 public:
  THtScriptOptions() = default;
  THtScriptOptions(std::initializer_list<THtScriptOption> Options) {
    for (THtScriptOption o : Options) Include(o);
  }
  bool Contains(THtScriptOption O) const { return (FBits & Bit(O)) != 0; }
  void Include(THtScriptOption O) { FBits = static_cast<uint8_t>(FBits | Bit(O)); }
  void Exclude(THtScriptOption O) { FBits = static_cast<uint8_t>(FBits & ~Bit(O)); }

 private:
  static uint8_t Bit(THtScriptOption O) { return static_cast<uint8_t>(1u << static_cast<unsigned>(O)); }
  uint8_t FBits = 0;
};

// Supplies the text of a unit a uses clause names; answers whether it knows the unit.
using THtGetUnitEvent = std::function<bool(THtScriptParser* Sender, const String& ScriptUnitName, String& UnitText)>;
// Lets a host refine the static type the type check found for item ItemIndex of Ex
// (ResultType, the top of the type stack, may be changed).
using THtExpressionCompileEvent =
    std::function<void(THtScriptParser* Sender, TScriptExpression* Ex, int32_t ItemIndex, THtTypeStackItem* ResultType)>;
// A dynamic array of Variants passed by reference.
using TVariantArray = std::vector<Variant>;

// The run limits' defaults. The call depth keeps the native stack well inside its 8 MB
// (an activation takes a few kilobytes, more under AddressSanitizer); a text of 16 M
// characters is far past what a document's script needs.
constexpr int32_t kDefaultMaxCallDepth = 256;
constexpr int64_t kDefaultMaxTextLength = 16 * 1024 * 1024;
// An array of 4 M elements takes 32 MB in typed slots, 128 MB as Variants; a list of 1 M
// entries about as much as its strings or objects take.
constexpr int64_t kDefaultMaxArrayLength = 4 * 1024 * 1024;
constexpr int64_t kDefaultMaxListEntries = 1024 * 1024;
// How many steps pass between two looks at the clock (a power of two).
constexpr int64_t kTimeCheckSteps = 256;
// Asynchronous calls and timers of one parser pending at once: each holds a thread.
constexpr int32_t kMaxAsyncCalls = 256;

// How deep parsers that scripts make (THtScriptParser.Create) nest inside one another.
constexpr int32_t kMaxScriptParserNesting = 8;

struct THtBuiltinState;

// Whether a unit of no parser ever had a breakpoint: then every parser's checkpoint asks
// its expression's unit again.
inline std::atomic<bool> HtOwnerlessBreakpoints{false};

class THtScriptParser : public TObject {
 public:
  explicit THtScriptParser(const String& s);
  // A paused parser is let go of its pause first (the debugger hears OnResume), then
  // freed as by Destroy.
  ~THtScriptParser() override;

  // Frees everything the parser holds, in the fixed order; its owner then frees the
  // object. Refuses while the script is paused ("Script is paused and cannot be
  // destroyed"), freeing nothing, so the parser stays usable. A C++ destructor cannot
  // refuse, so the refusal lives here.
  void Destroy();

  // --- fields, in the design's order ---
  THtScriptDebugger* FInstanceDebugger = nullptr;
  std::unique_ptr<TScriptTokenizer> Tokenizer;
  std::unique_ptr<THtProcList> ProcList;
  std::unique_ptr<THtClassList> FClassList;
  std::unique_ptr<THtConstList> fConstList;
  THtGetSetVarEvent fOnGetVar;
  THtGetSetVarEvent fOnSetVar;
  THtScriptGlobal* fScriptGlobal = nullptr;
  String fName;
  THtScriptOptions fOptions;
  THtGetUnitEvent fOnGetUnit;
  THtExpressionCompileEvent fOnExpressionCompile;
  // Every script function whose body was parsed, in parse order (not owned).
  std::vector<TScriptFunc*> FLocalProcList;
  TScriptFunc* LocalFunc = nullptr;
  TScriptFunc* MainLocalFunc = nullptr;
  // Objects handed to the parser, freed with it.
  std::unique_ptr<THtObjectList> ScriptObjects;
  int32_t FDebugLastExecutedLine = -1;
  int32_t fDebugLastExecutedPos = -1;
  int32_t fDebugRuntoLine = -1;
  THtScriptUnit* FDebugRuntoUnit = nullptr;
  THtScriptUnit* FDebugLastExecutedUnit = nullptr;
  int32_t FDebugLastStackCount = -1;
  // The exception a try-except statement is handling.
  std::exception_ptr CurrentException;
  std::atomic<bool> FHalt{false};
  std::unique_ptr<THtConsole> FConsole;
  // Running asynchronous calls (not owned).
  std::unique_ptr<THtObjectList> FThreads;
  // Every unit, the main one included, by lower-case name; owning.
  std::unique_ptr<THtObjectDictionary> FUnits;
  String FProgramName;
  std::unique_ptr<TScriptStatement> Tree;
  String Script;
  std::unique_ptr<TExVariables> Vars;
  int32_t ExceptionLine = 0;
  String ExceptionLineText;
  String ExceptionStack;
  // The functions being run, outermost first, and the lines they were called from.
  std::vector<TScriptFunc*> DebugStack;
  std::vector<int32_t> DebugLineStack;
  std::exception_ptr ExceptionObject;
  TScriptExpression* CurrentExpression = nullptr;
  THtScriptUnit* MainUnit = nullptr;
  String ScriptID;
  // Errors the tokenizer reports become warnings of the unit and parsing goes on.
  bool TolerantMode = false;
  int64_t Tag = 0;
  TObject* TagObject = nullptr;
  // Expressions being compiled inside one another (TScriptExpression bounds it).
  int32_t FExpressionDepth = 0;
  // Statements being parsed inside one another (kMaxStatementNesting bounds it).
  int32_t FStatementDepth = 0;
  // Units being loaded inside one another through uses clauses.
  int32_t FUnitDepth = 0;
  // Loop passes and statements a run may take; 0 for no bound. FStepsTaken counts the
  // current run's.
  int64_t StepBudget = 0;
  int64_t FStepsTaken = 0;
  // The shared libraries a script's external routines may load, each exactly as the
  // script names it; none (the default) keeps external routines off.
  std::vector<String> AllowedLibraries;
  // What the parser's text may do. Under spDocument (a text that came with a document)
  // no external routine is called or loaded, whatever AllowedLibraries lists.
  TScriptProfile Profile = TScriptProfile::spScript;
  // The argument list a host hands its scripts (ParamStr, ParamCount), the program's
  // path first; none by default, so that a script sees nothing of the process's own.
  std::vector<String> HostArguments;
  // The folders a script's file routines may reach (with everything below them), and the
  // folder relative paths start from (SetCurrentDir moves it, never the process's own);
  // with no roots, the default, every file routine is refused. An empty base is the
  // first root.
  std::vector<String> GrantedRoots;
  String BaseFolder;
  // What the built-in routines keep per parser (the random generator, open files), made
  // on first use.
  std::unique_ptr<THtBuiltinState> FBuiltinState;
  // The run limits a host sets; a script cannot change them. Function activations
  // running inside one another (0 for no bound, which leaves the native stack to decide);
  // milliseconds one run may take (0 for no bound), read on the steady clock with the
  // step count; characters a text the script builds may hold, elements an array may
  // hold, entries a list (TStrings, TList, TObjectList, a stack, a queue, a collection,
  // a component's components) may hold (each 0 for no bound).
  int32_t MaxCallDepth = kDefaultMaxCallDepth;
  // Whether calls of functions that compute Integers alone run over native frames of
  // Integers (ScriptIntegerCalls.h); off, every call takes the general path (the tests
  // compare the two).
  bool NativeIntegerCalls = true;
  int64_t TimeBudgetMs = 0;
  int64_t MaxTextLength = kDefaultMaxTextLength;
  // The steady clock's milliseconds at which the current run's time is up; 0 for none.
  int64_t FDeadline = 0;
  // Host runs inside one another (Evaluate inside a run ...); only the outermost one
  // starts the limits afresh, so that no script restarts its own budget.
  int32_t FRunNesting = 0;
  // The parser whose script made this one (none for a host's) and how deep such parsers
  // nest (0 for a host's). A made parser finds what its creator's host registered
  // (functions, classes, constants) after its own and before the global parser's.
  THtScriptParser* FCreator = nullptr;
  int32_t FNestingLevel = 0;

  // --- properties ---
  THtScriptDebugger* InstanceDebugger() const { return FInstanceDebugger; }
  void SetInstanceDebugger(THtScriptDebugger* Value) { FInstanceDebugger = Value; }
  THtProcList* Procedures() const { return ProcList.get(); }
  THtClassList* Classes() const { return FClassList.get(); }
  THtConstList* Consts() const { return fConstList.get(); }
  THtScriptGlobal* ScriptGlobal() const { return fScriptGlobal; }
  const THtScriptOptions& Options() const { return fOptions; }
  void SetOptions(const THtScriptOptions& Value) { fOptions = Value; }
  void SetOnGetVar(THtGetSetVarEvent Value) { fOnGetVar = std::move(Value); }
  void SetOnSetVar(THtGetSetVarEvent Value) { fOnSetVar = std::move(Value); }
  void SetOnGetUnit(THtGetUnitEvent Value) { fOnGetUnit = std::move(Value); }
  const THtExpressionCompileEvent& OnExpressionCompile() const { return fOnExpressionCompile; }
  void SetOnExpressionCompile(THtExpressionCompileEvent Value) { fOnExpressionCompile = std::move(Value); }
  const String& ProgramName() const { return FProgramName; }
  // Also renames the main unit (and its key among the units).
  void SetProgramName(const String& Value);
  THtScriptDebuggerMode DebuggerMode() const { return FDebuggerMode.load(); }
  // The debugger hears OnPause when the mode becomes paused and OnResume when it stops
  // being paused.
  void SetDebuggerMode(THtScriptDebuggerMode Value);
  bool Paused() const { return DebuggerMode() == THtScriptDebuggerMode::sdmPaused; }
  // Whether a debugger stop can happen at all: a mode other than none and disabled, or
  // none with a breakpoint in one of the parser's units. Kept by the mode's setters and
  // the units' breakpoint setters; the evaluation's checkpoint asks nothing else while
  // it is false.
  bool DebugStopPossible() const {
    return FDebugStopPossible.load(std::memory_order_relaxed) || HtOwnerlessBreakpoints.load(std::memory_order_relaxed);
  }
  // A unit of this parser gained or lost a breakpoint.
  void NoteBreakpointsChanged() { UpdateDebugStopPossible(); }
  int32_t UnitCount() const;

  // --- parsing and running ---
  // Parses the main text into Tree and declarations into the lists; the global parser
  // is made first when there is none.
  void Parse();
  // Compiles every parsed function's body, then the main block.
  void Compile();
  // Runs the main block (parsing first while there is none); OnRun before, OnStop after
  // a normal end.
  void Run();
  // A function of this parser's own list (not the global parser's); the script error
  // "Function %s not found" when it has none.
  Variant RunFunction(const String& FuncName, const std::vector<Variant>& Params);
  Variant RunFunction(TScriptFunc* Func, const std::vector<Variant>& Params);
  // "Script is not parsed" before Parse; Null when the function does not exist.
  Variant RunFunctionIfExists(const String& FuncName, const std::vector<Variant>& Params);
  // As RunFunction; by-reference parameters are copied back into Params (object values
  // as the object values they are), also when the run fails.
  Variant RunVarFunction(const String& FuncName, TVariantArray& Params);
  Variant RunVarFunction(TScriptFunc* Func, TVariantArray& Params);
  // The value of the global of that name, or of the text run as an expression.
  Variant Evaluate(const String& Expression);
  // The parsed script as JavaScript text: its script functions, then the main block
  // (ScriptJSStatements.cpp). Refusals raise platform::Exception.
  String AsJScript();
  // A function object parsed from a text: a whole function, or statements wrapped as one.
  TScriptFunc* CreateAnonymousFunction(const String& Text, bool AutoFree, const String& AResultType);

  // --- the declaration and statement parsers ---
  // One statement at the tokenizer's current token, or none (an empty statement, an end,
  // a const section among statements).
  std::unique_ptr<TScriptStatement> ParseStatement(TScriptStatement* AParent);
  void LoadUnit(const String& Name);
  // Each returns with the first token past the section as the current one.
  void ParseConstSection();
  void ParseVarSection();
  // A routine from its keyword to the end of its declaration; none when the text ends
  // right after its name.
  TScriptFunc* ParseFunction(bool IsGlobal, bool Anonymous);
  // The value of a literal token (a constant's name gives the constant's value).
  void TokenToValue(const TScriptToken& Token, Variant& Value);
  // The type code of a lower-case type name; "array" is 8192, completed by "of".
  static int32_t TypeCodeOfName(std::u16string_view Name);
  // Reads to the next token that is no comment or blank and reports Msg when it is not of
  // an allowed type; false when the text ended without RaiseAtEnd.
  bool ExpectToken(std::initializer_list<TScriptTokenType> Allowed, std::u16string_view Msg, bool RaiseAtEnd);
  // The same check from the current token on.
  void SkipToToken(std::initializer_list<TScriptTokenType> Allowed, std::u16string_view Msg);
  // Counts one step of the run against StepBudget, and every kTimeCheckSteps steps
  // looks at the clock against TimeBudgetMs.
  // A run past its budget keeps failing (a finally part runs no further) and the count
  // stays at the budget.
  void CountStep() {
    if (StepBudget > 0 && FStepsTaken >= StepBudget) StepBudgetExceeded();
    ++FStepsTaken;
    if (FDeadline != 0 && (FStepsTaken & (kTimeCheckSteps - 1)) == 0) CheckDeadline();
  }
  // Suspends the running thread for Ms milliseconds, never past the run's time limit: a
  // sleep that reaches it ends there with the limit's error.
  void SleepWithinLimits(int64_t Ms);
  // Starts the time and step count of a host's run (Run, RunFunction, RunVarFunction);
  // with BudgetSpansRuns only the first run's start counts.
  void StartRunLimits();
  // The next run starts the budget afresh, also when it spans runs.
  void ResetRunLimits() { FBudgetStarted = false; }
  // The steady clock's milliseconds, as the time budget reads them.
  static int64_t SteadyMilliseconds();
  // A text the script built, against MaxTextLength.
  void CheckTextLength(size_t Length) {
    if (MaxTextLength > 0 && Length > static_cast<uint64_t>(MaxTextLength)) TextTooLong();
  }
  // An array's length, against MaxArrayLength, before it is made or grows.
  void CheckArrayLength(size_t Length) {
    if (MaxArrayLength > 0 && Length > static_cast<uint64_t>(MaxArrayLength)) ArrayTooLong();
  }
  // A list's count after it grew, against MaxListEntries, before it grows.
  void CheckListEntries(size_t Count) {
    if (MaxListEntries > 0 && Count > static_cast<uint64_t>(MaxListEntries)) ListTooLong();
  }
  // Raises EHtScriptLimitError with Fmt's %d filled by Limit, placed like RaiseScriptError.
  [[noreturn]] void RaiseLimitError(const String& Fmt, int64_t Limit);

  // --- registration (visible to scripts parsed afterwards) ---
  // A native routine described by its declaration text. For hosts only: scripts never
  // reach an operation that takes or gives an address.
  TScriptFunc* RegisterFunc(const String& Declaration, const void* Addr, TObject* AObject, const THtNativeClass* AClass,
                            bool IsGlobal, bool Autofree, bool AIsMethod);
  TScriptFunc* RegisterMagicFunc(const String& AName, TMagicFunc Func, int32_t AParamCount, const String& Declaration);
  bool UnregisterFunc(const String& FuncName);
  void RegisterObject(const String& VarName, TObject* AValue, const THtNativeClass* AClassType,
                      std::shared_ptr<IScriptMetaClass> AMetaObject);
  void RegisterConst(const String& Name, const Variant& Value);
  // Each value name of an enumeration as a constant of its ordinal; an integer type
  // registers nothing.
  void RegisterEnum(const THtTypeInfo* EnumClass);
  TScriptClass* RegisterClass(const String& AConstructor, const void* ConstPtr, const THtNativeClass* AClass);
  // As above with a C++ constructor routine (Constructor makes and answers the object).
  TScriptClass* RegisterClass(const String& AConstructor, std::shared_ptr<THtNativeRoutine> Constructor,
                              const THtNativeClass* AClass);
  TScriptClass* RegisterControlClass(const void* ConstPtr, const THtNativeClass* AClass);
  TScriptClass* RegisterHelperClass(const String& AName, const THtNativeClass* AHelperClass);
  // Hands A to the parser, which frees it with itself.
  TObject* CreateObject(TObject* A);

  // --- variables and objects ---
  // The global's value (read with its get hook), Null when there is none.
  Variant GetVar(const String& VarName);
  // Creates the global when missing; stores with conversion and set hook.
  void SetVar(const String& VarName, const Variant& Value);
  // None for an unassigned or Null value; "Object instance expected" for a value that
  // is no object (an Integer or Int64 is none).
  TObject* GetObj(const String& ObjName);
  void SetObj(const String& ObjName, TObject* Value);
  static bool IsObject(const Variant& Value);
  TExVariable* FindVariable(const String& Name, bool AutoAdd, bool ForceAdd);

  // --- lookups ---
  TScriptFunc* FindFunction(const String& FuncName) const;
  TScriptFunc* FindAnyFunction(const String& FuncName) const;
  TScriptClass* FindClassbyName(const String& Name) const;
  // A constant of this parser, of a creator's or of the global parser's.
  bool FindAnyConst(const String& Name, Variant& Value) const;
  TScriptClass* FindClassbyNativeClass(const THtNativeClass* ANativeClass) const;
  // The enumerator class the global parser has for Obj's class or its nearest ancestor.
  CHtScriptEnumerator FindEnumeratorClass(const TObject* Obj) const;
  TScriptClass* FindGenericHandlerClass(const THtNativeClass* AClass) const;
  // What Name means for AClass or its nearest ancestor below the root class: a method
  // (or, for "[" and "[__set", the default property's getter or setter for IndexType) of
  // the global parser's script class, Kind ftMethod; else a declared reflected method,
  // wrapped in a new THtRTTIMethod the caller owns, Kind ftHtMethod; none otherwise.
  TObject* FindNativeMethod(const THtNativeClass* AClass, const String& Name, int32_t IndexType,
                            TFuncType& Kind) const;
  // Whether walking Obj's enumerator meets an element equal to Value.
  bool ObjectContains(const Variant& Value, TObject* Obj);
  // An expression compiled from the tokenizer's current token on; the tokenizer stands
  // on the first token after it. What compiling raises propagates.
  std::unique_ptr<TScriptExpression> NewExpression();
  // Reads a routine from its keyword, the current token of Source, to the end of its
  // declaration (the declaration parser's entry; the compiler reads anonymous functions
  // through it).
  TScriptFunc* ParseFunctionFrom(TScriptTokenizer& Source, bool IsGlobal, bool IsAnonymous);

  // --- units ---
  THtScriptUnit* UnitbyName(const String& AUnitName) const;
  THtScriptUnit* GetOrCreateUnit(const String& AUnitName);
  // In the units' enumeration order; none outside 0 .. UnitCount - 1.
  THtScriptUnit* GetUnit(int32_t Index) const;
  // Of the expression being evaluated; -1, -1 and the main unit when there is none.
  int32_t CurrentLine() const;
  int32_t CurrentPos() const;
  THtScriptUnit* CurrentUnit() const;
  // Deliberately empty: the token record as it is made, whatever the unit and position.
  TScriptToken GetTokenAt(THtScriptUnit* AUnit, int32_t AScriptPos) const;

  // --- errors, threads and debugging ---
  // Raises EHtScriptException with Msg, " at line %d" (the 0-based line of the current
  // expression, -1 without one) and the call stack.
  [[noreturn]] void RaiseScriptError(const String& Msg);
  // Records where the first failure of a run happened: the call stack of script functions
  // ("Unit.Name [line]" lines) and the current line with its text, each only when not
  // yet recorded.
  void FillExceptionInfo();
  // "%s" and "%d" placeholders filled in order by Args.
  [[noreturn]] void RaiseScriptErrorFmt(const String& Fmt, std::initializer_list<String> Args);
  // One run at a time per parser: Run, RunFunction, RunVarFunction, an expression's Calc
  // and an asynchronous function hold it (recursively: runs nest on one thread). A host
  // that reads or writes the parser's variables while asynchronous calls may run holds
  // it too.
  std::recursive_mutex& RunLock() { return FRunLock; }
  // The mark (HtRunThreadMark) of the thread that holds the run lock through a
  // THtRunLock, none when none does.
  std::atomic<const void*> FRunOwner{nullptr};
  // A newer call with the same completion function clears and wakes a pending one.
  void AddThread(THtAsync* Async);
  int32_t ThreadCount();
  void RemoveThread(THtAsync* Async);
  // Clears and wakes Async when it is in the thread list (compared by address only, so
  // a call that already ended is never touched); false otherwise.
  bool ClearThread(const TObject* Async);
  // Before each evaluation: pauses as the debugger's mode and the breakpoints say.
  void DebugCheckpoint();
  bool BreakpointHit(THtBreakpoint* Breakpoint);
  // The stepping requests (ScriptParserDebug.cpp); each changes the mode, so that a
  // paused script goes on (the debugger hears OnResume).
  void Continue();
  // Running statements and expressions stop at their next test of the flag.
  void Halt();
  void StepOver();
  void TraceInto();
  void RunUntilReturn();
  void RuntoCursor(const String& AUnitName, int32_t ALine);
  // Nothing changes while debugging is disabled.
  void RuntoFirstLine();
  // The unit of that name (made when unknown) and its operation of the same name.
  bool HasCodeAt(const String& AUnitName, int32_t ALine);
  THtBreakpoint* AddBreakPoint(const String& AUnitName, int32_t ALine, int32_t APassCount, const String& ACondition);
  void ToggleBreakpoint(const String& AUnitName, int32_t ALine);
  void RemoveBreakpoint(const String& AUnitName, int32_t ALine);
  // The editor's services (ScriptDebuggerEditor.cpp); a position is a character offset
  // in the unit's text. The compiled expression under ScriptPos and its item there.
  bool GetExpressionAt(THtScriptUnit* AScriptUnit, int32_t ScriptPos, TScriptExpression*& Ex, int32_t& ItemIndex);
  // The script function of the unit whose body encloses ScriptPos (both ends included).
  bool GetFunctionAt(THtScriptUnit* AScriptUnit, int32_t ScriptPos, TScriptFunc*& Res);
  // The declaration of the function whose call the position is in; empty for none.
  String GetFunctionHintAt(THtScriptUnit* AUnit, int32_t ScriptPos);
  // The members of the class the position's item belongs to; else the variables (the
  // function's locals, then the globals) and, with a filter, the functions and classes
  // whose names begin with it (letter case aside).
  void GetCompletionAt(THtScriptUnit* AScriptUnit, int32_t ScriptPos, TStrings* L, const String& Filter);
  // The class-level members of the position's class; nothing elsewhere.
  void GetVariableCompletionAt(THtScriptUnit* AUnit, int32_t ScriptPos, TStrings* L, const String& Filter);
  // The declaration text of a reflected method ("class function Find(const S: string):
  // Integer").
  static String RttiMethodDeclaration(const THtMethodInfo& M);
  // The local of the innermost running function that has one of that name, else the
  // global; none when neither exists.
  TExVariable* GetDebugVariable(const String& Name);
  // The handler of the tokenizers' errors: in tolerant mode the error becomes an error
  // warning of the tokenizer's unit and the tokenizer carries on (true); otherwise false,
  // and the tokenizer raises it.
  bool TokenizerError(TScriptTokenizer* Sender, const String& AMessage);

 protected:
  // The debugger notifications go to: the instance debugger, else the default one.
  THtScriptDebugger* NotifyTarget() const;

 private:
  void RegisterConstructor(TScriptClass* AClass, const String& AConstructor, const void* ConstPtr,
                           std::shared_ptr<THtNativeRoutine> Routine = nullptr);
  // A registration's declaration read by a tokenizer of its own (the parser's put back
  // afterwards); a failure's message names the declaration.
  TScriptFunc* ParseRegistration(const String& Declaration, bool IsGlobal);
  // The same for a plain declaration (a name, simple parameters and types, plain
  // defaults) read without a tokenizer; none, with nothing changed, for any other, which
  // the full parser then reads.
  TScriptFunc* ReadPlainRegistration(const String& Declaration, bool IsGlobal);
  // Runs Func over temporaries holding Params; CopyBack receives them afterwards.
  Variant RunWithParams(TScriptFunc* Func, const std::vector<Variant>& Params, TVariantArray* CopyBack);
  // Reports an error of declarations through the tokenizer's handler: answers when the
  // handler took it (tolerant mode), raises otherwise.
  void ReportTokenizerError(const String& Msg);
  void ParseProgram();
  // A type name at the current token: its code and, for a class name, its class.
  int32_t ReadTypeCode(TScriptClass*& AClass, bool WarnUnknownClass);
  void ParseLocalVarSection(TScriptFunc* F);
  [[noreturn]] void StepBudgetExceeded();
  [[noreturn]] void TextTooLong();
  [[noreturn]] void ArrayTooLong();
  [[noreturn]] void ListTooLong();
  // Gives E the line, position and call stack of where the run is, into its message too.
  void PlaceScriptError(EHtScriptException& E);
  void CheckDeadline();

  // The mode set without the debugger's notifications (an evaluation's own run).
  void StoreDebuggerMode(THtScriptDebuggerMode Value);
  void UpdateDebugStopPossible();

  std::atomic<THtScriptDebuggerMode> FDebuggerMode{THtScriptDebuggerMode::sdmNone};
  std::atomic<bool> FDebugStopPossible{false};
  // Each update reads the mode and the breakpoints afresh under it: the last one to
  // store has seen every change before it.
  std::mutex FDebugStopLock;
  // AddThread runs on the starting thread and RemoveThread on the ending call's thread.
  std::mutex FThreadsLock;
  std::recursive_mutex FRunLock;
  bool FDestroyed = false;

 public:
  // Further run limits (see MaxTextLength); after the fields the evaluator reads on
  // every step, which keep their places.
  int64_t MaxArrayLength = kDefaultMaxArrayLength;
  int64_t MaxListEntries = kDefaultMaxListEntries;
  // One budget for every host run from the first on: the step count and the deadline
  // start with the first run and carry on through later ones (the asynchronous functions
  // and the completion and timer functions a host runs after the script), instead of
  // starting afresh with each. ResetRunLimits starts them again.
  bool BudgetSpansRuns = false;
  bool FBudgetStarted = false;
  // Asynchronous, completion and timer functions of this parser that failed (reported to
  // the message sink): a host that drains them learns so.
  std::atomic<int32_t> FAsyncFailures{0};
};

// The calling thread's mark: an address of its own, read without a call, as every
// evaluation compares it.
inline thread_local const char gRunThreadMark = 0;
inline const void* HtRunThreadMark() { return &gRunThreadMark; }

// The parser's run lock as a run or an evaluation holds it: an evaluation inside a run
// or an evaluation of the same parser on the same thread, which holds the lock already,
// does not take it again.
class THtRunLock {
 public:
  // None for P takes no lock.
  explicit THtRunLock(THtScriptParser* P) {
    if (P && P->FRunOwner.load(std::memory_order_relaxed) != HtRunThreadMark()) Take(P);
  }
  // Put back before the lock is let go: no lock the owner holds other than through a
  // THtRunLock marks it.
  ~THtRunLock() {
    if (!FParser) return;
    FParser->FRunOwner.store(nullptr, std::memory_order_relaxed);
    FParser->RunLock().unlock();
  }
  THtRunLock(const THtRunLock&) = delete;
  THtRunLock& operator=(const THtRunLock&) = delete;

 private:
  [[gnu::noinline]] void Take(THtScriptParser* P) {
    P->RunLock().lock();
    P->FRunOwner.store(HtRunThreadMark(), std::memory_order_relaxed);
    FParser = P;
  }
  // The parser whose lock this one took, none when it took none.
  THtScriptParser* FParser = nullptr;
};

// Whether registrations are read by the full declaration parser only (off: plain ones
// are read without it), and how many this process has read without it: for the tests
// that compare the two readings.
void HtSetFullRegistrationParse(bool Full);
int64_t HtPlainRegistrationCount();

}  // namespace vyk
