// A compiled expression of the script engine: the text of one expression turned into a
// flat postfix list of items, in the manner of the shunting-yard method. Operands go
// straight to the output, operators wait on a stack by priority, calls are frames on
// that stack that count their arguments, and names are resolved as they are read.
// Compile binds the functions declared after the expression. The evaluator runs the list
// over a stack of variables.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;
using platform::Variant;

class IScriptMetaClass;
class THtScriptParser;
class THtScriptUnit;
class TScriptClass;
class TScriptExpression;
class TScriptStatement;
struct THtIndexedPropertyInfo;
struct THtMemberInfo;
struct THtMethodInfo;
struct THtNativeClass;
struct THtTypeInfo;

enum TExItemType : uint8_t {
  // No operation: a class operand taken over by the member call after it.
  xtNone,
  xtOperation,
  xtString,
  // A 32-bit literal, also a type code.
  xtInteger,
  xtInt64,
  xtFloat,
  xtBoolean,
  xtVar,
  xtClass,
  // A function or member call.
  xtFunction,
  // An open bracket (operator stack only).
  xtBracket,
  // A script function, or an inline anonymous one the expression owns.
  xtProcRef,
  // An inline if or case.
  xtStatement,
  // The short-circuit marker in front of the right operand of an and or an or.
  xtIncompleteBool,
};

enum TExOperation : uint8_t {
  eoNone,
  eoPlus,
  eoMinus,
  eoMul,
  eoDiv,
  eoDivInt,
  eoMod,
  eoAnd,
  eoOr,
  eoXor,
  eoShl,
  eoShr,
  eoEq,
  eoNotEQ,
  eoAbove,
  eoAboveEq,
  eoLess,
  eoLessEq,
  // Never produced: indexing is a member call named "[".
  eoIndex,
  eoIs,
  eoIn,
  eoNotIn,
  eoRange,
  eoNot,
  // ^ after its operand.
  eoRef,
  // @ before its operand.
  eoAddress,
  eoUnarMinus,
};

// How tightly each operation binds (higher binds tighter): relational operators least,
// then the adding ones, the multiplying ones and the unary ones.
int32_t OperationPriority(TExOperation Op);

// An operator's procedure; the evaluator calls it on the item's expression with the
// item's Operation.
using TOpProc = void (TScriptExpression::*)(TExOperation Op);

// One item of the postfix list or of the operator stack. Move-only: it owns its texts,
// an inline statement, an anonymous function and a callee of kind ftHtMethod.
struct TExItem {
  TExItem() = default;
  ~TExItem();
  TExItem(TExItem&& Other) noexcept;
  TExItem& operator=(TExItem&& Other) noexcept;
  TExItem(const TExItem&) = delete;
  TExItem& operator=(const TExItem&) = delete;

  // The bound callee of a call item (see FuncType).
  TObject* FFunc = nullptr;
  TExItemType ItemType = xtNone;
  TOpProc Proc = nullptr;
  // Start and end positions of the token the item came from (for a member call, from the
  // dot to the end of the name).
  TPoint ScriptPos;
  // Not owned.
  TExVariable* Variable = nullptr;
  // Of a class operand, or the static class of a member call on a class name.
  TScriptClass* ScriptClass = nullptr;
  // Run-time caches of member access.
  TScriptClass* GenericHandlerClass = nullptr;
  const THtNativeClass* LastClass = nullptr;
  TScriptFunc* SF = nullptr;
  // SF is an inline anonymous function the item owns.
  bool IsAnonymous = false;
  // Run-time caches of member access: the reflection service's accessors (not owned).
  const void* Getter = nullptr;
  const void* Setter = nullptr;
  // What the cache was resolved for: the object's own C++ class, or a helper type.
  const void* LastKey = nullptr;
  // The reflected property or field (ftPropertyInfo, ftRttiProperty, ftRTTIField) and
  // the reflected indexed property (ftRttiProperty with indexes).
  const THtMemberInfo* RttiMember = nullptr;
  const THtIndexedPropertyInfo* RttiIndexed = nullptr;
  // Of a bracket item: ttBracket or ttSquare.
  TScriptTokenType TokenType = ttReserved;
  // Owned.
  TScriptStatement* Statement = nullptr;
  bool Nullable = false;
  // The member name of a member call, "[" for indexing, or the name of a function not
  // found while parsing.
  std::unique_ptr<String> MethodName;
  // None for a constant of no value (Null, Unassigned), which runs as Null.
  std::unique_ptr<String> StringValue;
  TExOperation Operation = eoNone;
  int32_t IntValue = 0;
  int64_t Int64Value = 0;
  double FloatValue = 0;
  bool BoolValue = false;
  TFuncType FuncType = ftFunction;
  int32_t ParamCount = 0;
  // Recorded by the type check.
  int32_t ContextType = 0;
  TScriptClass* ContextClass = nullptr;
  // Of an operator, the index of the last output item when it was read (the end of its
  // left operand); of a short-circuit marker, the index of its and or or.
  int32_t LeftIndex = 0;

  // Binds a new callee, freeing the one it owns first.
  void SetFunc(TObject* Func);
  // Forgets what member resolution found (a binding the compiler made stays).
  void ClearMemberCache();
  String Text() const { return StringValue ? *StringValue : String(); }

 private:
  void ReleaseOwned() noexcept;
};

using TExItems = std::vector<TExItem>;
using TExFunctions = std::vector<int32_t>;

// The static type of a value, as the type check computes it.
struct THtTypeStackItem {
  // 13 ("Unknown") when no type is known; 0x4000 a class reference, 0x2000 the array flag.
  int32_t VarType = 13;
  TScriptClass* ClassType = nullptr;
  // The value of a constant, Null otherwise.
  Variant ConstValue = Variant::Null();
  // The element types of an array built by the array constructor.
  std::vector<std::pair<int32_t, TScriptClass*>> ArrayTypes;
  std::shared_ptr<IScriptMetaClass> MetaObject;
};

// The bounds of one expression's work: past them compiling stops with "Expression too
// complex" at the place it got to.
constexpr int32_t kMaxExpressionItems = 65536;
constexpr int32_t kMaxExpressionStack = 4096;
constexpr int32_t kMaxExpressionNesting = 256;
// Expressions compiled inside others (inline statements, anonymous functions).
constexpr int32_t kMaxExpressionDepth = 64;

// What an expression may use. Under spDocument (a formula read from a document) only
// number and string literals, the variable "value", arithmetic (+ - * / div mod),
// comparisons, and, or, not and brackets compile; anything else is refused while
// compiling with the reason. Its comparisons are a spreadsheet's: numbers below texts
// below Booleans, texts without letter case, an empty value as 0 or an empty text, and
// none of them raises.
enum class TScriptProfile : uint8_t { spScript, spDocument };
// The bounds of one Calc of a document formula: items executed, and the length of a text
// it computes.
constexpr int32_t kMaxDocumentSteps = 4096;
constexpr size_t kMaxDocumentTextLength = 32767;

// Membership of Value in a set: the elements of a one-dimensional Variant array, a
// two-element array among them standing for a range [lower, upper].
bool VarInSet(const Variant& Value, const Variant& Set);
// The two bounds of a range value (type code 23) as the pair VarInSet reads.
Variant HtRangeBounds(const Variant& Range);

// The bit mask of a set given as a Variant array of element ordinals (bit ordinal mod
// 32); EHtScriptException "\"Set of\" value expected" for any other value.
int64_t VarToSetBits(const Variant& Value);

class TScriptExpression : public TObject {
 public:
  explicit TScriptExpression(THtScriptParser* AParser = nullptr);
  ~TScriptExpression() override;

  // A stand-alone text compiled with a parser of its own; what parsing raises propagates
  // (under spDocument also the refusal of what the profile does not allow, and of text
  // after the expression).
  static std::unique_ptr<TScriptExpression> CreateAndParse(const String& Text,
                                                           TScriptProfile AProfile = TScriptProfile::spScript);

  // --- fields, in the design's order ---
  TExItems FItems;
  TExItems Stack;
  int32_t StackLength = 0;
  int32_t StackCount = 0;
  int32_t ItemsLength = 0;
  int32_t FuncLength = 0;
  // Open calls.
  int32_t FuncCount = 0;
  THtScriptParser* fParser;
  std::unique_ptr<THtScriptParser> fInternalParser;
  TScriptTokenizer* Tokenizer = nullptr;
  bool fCompiled = false;
  TScriptStack RunStack;
  std::vector<std::unique_ptr<TExVariable>> TempStack;
  int32_t RunStackCount = 0;
  // For each open call, the index of its item in Stack.
  TExFunctions FuncStack;
  Variant AssignVar;
  bool fIsAssign = false;
  TExOperation fAssignOperation = eoNone;
  int32_t ItemsCount = 0;
  // The 0-based line and 1-based position where the expression starts, and its unit.
  int32_t Line = 0;
  int32_t ScriptPos = 0;
  // The position before the token that ended the expression.
  int32_t ScriptEnd = 0;
  THtScriptUnit* ScriptUnit = nullptr;
  TScriptProfile Profile = TScriptProfile::spScript;

  // Runs the compiled list (compiling it first, once) and answers the one value left, or
  // stores AssignVar into the target of an assignment. Every failure restores
  // RunStackCount and fills the parser's error line before it propagates.
  Variant Calc();
  // Calc's value read as a Boolean (False when halted), as a condition reads it.
  bool CalcCondition();
  // Calc for a store: where the list runs over Integers, its value as Value (Boolean says
  // whether it is a Boolean) and Scalar set, no Variant made; otherwise Calc's value.
  Variant CalcScalar(int32_t& Value, bool& Boolean, bool& Scalar);
  // Of the right side of an assignment to Target alone (TargetExpression its left side):
  // where the list runs over Integers, its value stored as AssignPlain stores it (an
  // Integer or a Boolean in place into a variable of that kind, or of none, without
  // hooks), Stored set, no Variant made; otherwise Calc's value, nothing stored.
  Variant CalcIntoPlain(TScriptExpression* TargetExpression, TExVariable* Target, bool& Stored);
  // Of an assignment's right side (Left its target): the whole assignment at once where
  // nothing can stop or watch it (no debugger stop possible, the run not halted, both
  // sides compiled) and this list runs over Integers: into Plain in place (a variable of
  // the value's kind, or of none, without hooks), or, with Plain none, into the element
  // of Left's array target (an Integer into an Integer array, a Boolean into a Boolean
  // array, its index inside). False, nothing done, otherwise.
  bool AssignDirect(TScriptExpression* Left, TExVariable* Plain);
  // The passes Pass .. Passes - 1 of an ascending counted loop whose body is that
  // assignment, each as the loop runs it (its step counted, AssignDirect's store, Counter,
  // the loop variable, carried on from From + pass as the loop carries it), up to the first
  // pass AssignDirect would not run (left to the caller, its step not counted) or a halt
  // after a store (Halted set, Counter not carried on). Answers the passes run through.
  int64_t RunDirectPasses(TScriptExpression* Left, TExVariable* Plain, Variant& Counter, int32_t From, int64_t Pass,
                          int64_t Passes, bool& Halted);
  // For a loop that runs this assignment (to Plain, or to Left's element) pass after pass:
  // what no pass can change, asked once (false where AssignDirect never runs it), and one
  // pass as AssignDirect runs it, the caller having found the run neither halted nor able
  // to stop (false, nothing done, where AssignDirect would not run it).
  struct TDirectPlan {
    TScriptExpression* Left = nullptr;
    TExVariable* Plain = nullptr;
    bool Three = false;
    bool TakesInteger = false;
    bool TakesBoolean = false;
  };
  bool PrepareDirect(TScriptExpression* Left, TExVariable* Plain, TDirectPlan& Plan);
  bool RunDirectPlan(const TDirectPlan& Plan);
  // A condition's value where its list runs over Integers, as CalcCondition gives it, the
  // caller having found the run neither halted nor able to stop; false, nothing done,
  // otherwise.
  bool DirectCondition(bool& Value);
  // Whether the list runs over Integers, as far as is known before its first run.
  bool MayRunOverIntegers() const { return FIntegerList >= 0; }
  // Whether this expression, an assignment's target, is one element of an array variable
  // (a[i]) whose index is an Integer list.
  bool IsElementTarget() {
    if (FElementTarget == 0) MakeElementTarget();
    return FElementTarget > 0;
  }
  // The store of an assignment into that element (this expression being the target,
  // fIsAssign set), with Calc's checkpoint, error line and halt: an Integer into an
  // Integer array or a Boolean into a Boolean array in its slot in place, when the index
  // is inside; anything else (General, or the scalar as a Variant) through AssignVar and
  // the general store.
  void AssignElement(int32_t Value, bool Boolean, bool Scalar, Variant&& General);
  // The store of an assignment whose target is the one variable Target (this expression
  // being that target), with Calc's checkpoint, error line and halt, without a run of the
  // list.
  // False, Value untouched, when the run is halted.
  bool AssignPlain(TExVariable* Target, Variant&& Value);
  // Of the right side of an assignment to Target alone: where the list begins with Target
  // added to by a + and nothing after that operator reads a variable through a hook or
  // calls anything, the text of Target (when it alone holds it) is taken over by that
  // first addition and appended to in place, no copy made. The caller then stores the
  // result into Target, or gives the text back with PutBackAppendTarget.
  void PrepareAppendTarget(TExVariable* Target);
  // Whether the last Calc took Target's text over (asked once: it clears the mark), and
  // its length then.
  bool TookAppendTarget(size_t& Length) {
    Length = FTakenLength;
    const bool took = FTookTarget;
    FTookTarget = false;
    return took;
  }
  // Value, the text taken over with what was appended, cut back to Length into Target.
  static void PutBackAppendTarget(TExVariable* Target, Variant& Value, size_t Length);
  // The variable an assignment to this expression stores into directly: the list is that
  // variable alone. None otherwise.
  TExVariable* PlainTarget() const {
    return ItemsCount == 1 && !FItems.empty() && FItems[0].ItemType == xtVar ? FItems[0].Variable : nullptr;
  }
  // Lets go of the run stack's slots from Base on; RunStackCount becomes Base.
  void ClearRunStack(int32_t Base);
  // The record wrapper a result of Calc holds, kept by the expression until its next
  // Calc or its end so that the value stays readable; the caller that takes it (an
  // assignment storing it into a variable) owns it from then on. None when none is kept.
  TObject* TakeResultRecord();
  const TObject* ResultRecord() const { return FResultRecord; }

  // EHtScriptException "Parser not created or assigned to expression" without one.
  THtScriptParser* Parser() const {
    if (!fParser) NoParser();
    return fParser;
  }
  // The parser's hooks, read and written on the parser.
  const THtGetSetVarEvent& OnGetVar() const;
  void SetOnGetVar(THtGetSetVarEvent Value);
  const THtGetSetVarEvent& OnSetVar() const;
  void SetOnSetVar(THtGetSetVarEvent Value);

  // Compiles Text with a new parser of its own (made after the global parser).
  void Parse(const String& Text, TScriptProfile AProfile = TScriptProfile::spScript);
  // The compiler proper: reads from AParser's current token and stops at the first token
  // that is not part of the expression, which stays current.
  void ParseExpression(THtScriptParser* AParser);
  // Binds functions declared after the expression; in tolerant mode the type check runs
  // and gives ResultType (when given) the expression's static type.
  void Compile(THtTypeStackItem* ResultType);
  // Whether a value of type Actual (of class ActualClass) may stand where Expected (of
  // class ExpectedClass) is declared; the classes count only when both are given.
  static bool TypesCompatible(int32_t Expected, int32_t Actual, const TScriptClass* ExpectedClass,
                              const TScriptClass* ActualClass);
  bool Empty() const { return ItemsCount == 0; }
  // ERangeError "Item index out of range" outside 0 .. ItemsCount - 1.
  TExItem* GetItem(int32_t AIndex);
  // The value of the parser's variable (through its get hook); unassigned when there is
  // none. Nothing is created.
  Variant GetVar(const String& VarName);
  // Stores into the parser's variable of that name with conversion and hook (SmallInt,
  // ShortInt, Byte and Word values as Integers); a name not found is ignored.
  void SetVar(const String& VarName, const Variant& Value);
  // One literal item.
  bool IsConstant() const;
  // For an editor: the text of the string literals joined by "+" around AScriptPos, which
  // becomes the position inside that text (0 when no literal holds it).
  String GetStringAt(int32_t& AScriptPos);
  // A range of that joined text mapped back to source positions, from the chain's first
  // item on.
  TPoint StringPostoScriptPos(TPoint P, int32_t FirstItemIndex);
  // Records that a line of the unit being compiled holds code (1), exit (8), break (16)
  // or continue (32).
  void MarkCodeLine(int32_t ALine, uint8_t Value);

  // The expression as JavaScript text (ScriptJSExpression.cpp): Offset is handed to inline
  // statements, AssignExp (when not empty) becomes the last argument of a call that is
  // the last item (a setter receiving the assigned value). Refusals raise
  // platform::Exception.
  String AsJScript(const String& Offset, const String& AssignExp);
  // The items for diagnostics: operations by name, literals by value, each and a blank.
  String AsString() const;

  // The operators' procedures.
  void OpPlus(TExOperation Op);
  void OpMinus(TExOperation Op);
  void OpMul(TExOperation Op);
  void OpDiv(TExOperation Op);
  void OpGeneral(TExOperation Op);

  // Calls Func with the ParamCount slots at the top of the run stack; the result takes
  // the first argument's slot.
  void CallScriptFunc(TScriptFunc* Func, int32_t ParamCount);
  // Runs the member item at FItems[Index] over the run stack (obj.Name, obj.M(a),
  // obj[i], s[i], TFoo.Create(x), n.ToString): the result takes the object's slot.
  void CallMember(TExItem& Item, int32_t Index);
  // Stores AssignVar into the member the last item names (obj.P := v, a[i] := v ...).
  void AssignMember(TExItem& Item);

  // The reflection lookups of member access, on Obj's class and its ancestors.
  static const THtIndexedPropertyInfo* FindIndexedProperty(const TObject* Obj, const String& Name);
  static const THtMemberInfo* FindRttiProperty(const TObject* Obj, const String& Name);
  static const THtMemberInfo* FindRttiField(const TObject* Obj, const String& Name);
  // Published (reflected as published) properties only.
  static const THtMemberInfo* FindPublishedProperty(const TObject* Obj, const String& Name);
  const THtMethodInfo* FindRttiMethod(const TObject* Obj, const TExItem& Item, int32_t Top);

  // The temporary in slot Index, placed in the run stack there: made when the slot is
  // empty, else cleared of what it held as an object; its value stays the old one until
  // the caller stores another. Both stacks grow by 64 slots when Index is past them.
  TExVariable* TempVar(int32_t Index) {
    // Inline for the common case of a slot whose temporary exists.
    const size_t at = static_cast<size_t>(Index);
    if (at < TempStack.size() && at < RunStack.size())
      if (TExVariable* temp = TempStack[at].get()) {
        temp->ClearObject();
        RunStack[at] = temp;
        return temp;
      }
    return TempVarOf(Index);
  }
  // A temporary the caller may overwrite holding a copy of the run stack's variable in
  // slot Index (the variable itself when it is a temporary already).
  TExVariable* TempCopy(int32_t Index) {
    // Inline for the common case of a temporary in the slot already.
    const size_t at = static_cast<size_t>(Index);
    if (at < RunStack.size())
      if (TExVariable* current = RunStack[at]; current && current->IsTemp()) {
        // Deliberately a plain object operand stays an object value (clearing would
        // retag it Integer): comparing a member's object result then compares the
        // objects, not the low half of a handle.
        if (current->FValue.VType() != kScriptObjectType || current->IsRecord || current->FMetaObject)
          current->ClearObject();
        return current;
      }
    return TempCopyOf(Index);
  }

 private:
  [[noreturn]] static void NoParser();
  TExVariable* TempAt(int32_t Index);
  // TempVar of a slot without its temporary yet, or past the stacks.
  TExVariable* TempVarOf(int32_t Index);
  // TempCopy of a slot that holds no temporary.
  TExVariable* TempCopyOf(int32_t Index);

  // The evaluator's steps (ScriptExpressionCalc.cpp, ScriptOperators.cpp).
  // Inline: defined, and called only, in ScriptExpressionCalc.cpp.
  inline void ExecuteItems(int32_t Last);
  TExVariable* PushTemp() { return TempVar(RunStackCount++); }
  void PushVariable(TExVariable* Variable);
  void CallByName(TExItem& Item);
  void AssignToTarget();
  // Inline: defined, and called only, in ScriptExpressionCalc.cpp.
  inline Variant TakeResult(int32_t Base);
  // Frees the wrapper kept by the last Calc and keeps Wrapper (none for none).
  void KeepResultRecord(TObject* Wrapper);
  TObject* FResultRecord = nullptr;
  void ReportToDebugger(const std::exception& E);
  // Member access (ScriptMemberAccess.cpp, ScriptMemberAssign.cpp).
  void CallClassMember(TExItem& Item, int32_t Top);
  void CallValueMember(TExItem& Item, int32_t Index, int32_t Top);
  void CallObjectMember(TExItem& Item, int32_t Index, int32_t Top, TObject* Obj);
  // Fills the item's cache for Obj; an object-valued property read through its default
  // property replaces Obj by the property's object.
  void ResolveMember(TExItem& Item, TObject*& Obj, int32_t Top);
  // A member of a helper type for the helped value Helped (written back when Writable).
  void CallHelper(TExItem& Item, const THtTypeInfo* Helper, Variant& Helped, bool Writable, int32_t Top,
                  Variant& Res);
  void InvokeHelper(TExItem& Item, const THtMethodInfo* Method, Variant& Helped, bool Writable, int32_t Top,
                    Variant& Res);
  // Stores Value into the temporary of slot Index, owning a record wrapper it holds.
  void StoreResult(int32_t Index, const Variant& Value);
  // The type codes of the Count argument slots ending at Top.
  std::vector<int32_t> ArgumentTypes(int32_t Top, int32_t Count);
  // The cache check of member access: another class clears what was found.
  void CheckMemberCache(TExItem& Item, const void* Key, const THtNativeClass* Class);
  void AssignStringChar(TExItem& Item, TExVariable* Target, int32_t Top);
  void SetIndexedProperty(TObject* Obj, const THtIndexedPropertyInfo* Prop, TExVariable* IndexVar,
                          const Variant& Value);
  void AssignPublished(TExItem& Item, TObject* Obj, const THtMemberInfo* Prop);
  void AssignReflected(TObject* Obj, const THtMemberInfo* Member, bool IsField);
  void MultiplyOrDivide(bool Divide);
  // A text longer than the document bound ends a document formula.
  void CheckDocumentText(const Variant& V);
  void CheckDocumentText(size_t Length);
  // The addition of two UTF-16 texts, the left operand in slot At: false for other
  // operands. The left text grows in place when its temporary alone holds it.
  bool JoinTexts(int32_t At, TExVariable* Left, const Variant& Right);
  // In the first addition of an assignment's right side: takes the target's text over
  // into the slot At and appends B, when PrepareAppendTarget allows it.
  bool TakeAppendTarget(int32_t At, TExVariable* Left, const String& B);
  TExVariable* FAppendTarget = nullptr;
  // The variables read after the first addition, each to hold a text without a hook.
  std::vector<const TExVariable*> FAppendTail;
  int32_t FCalcBase = 0;
  bool FTookTarget = false;
  size_t FTakenLength = 0;
  // Refuses the current token when the profile does not allow it.
  void CheckDocumentToken();
  // The texts of the string items as Variants, made on the first Calc.
  std::vector<Variant> FLiterals;
  // Where two operands and an Integer operator follow one another, made with FLiterals.
  std::vector<uint8_t> FPairs;

 public:
  // A list of Integer and Boolean literals, variables, elements of Integer and Boolean
  // arrays (a[i]), operators and not alone (a comparison only last) runs over a stack of
  // Integers: the values read in place, nothing pushed, no Variant made.
  struct TIntegerStep {
    enum TKind : uint8_t { kLiteral, kVariable, kElement, kOperator, kNot };
    TKind Kind = kLiteral;
    // Of an operand: eoNone pushes it; an operator applies it to the value below (the
    // operand is the operator's right side, the two steps made one).
    TExOperation Op = eoNone;
    // A Boolean literal.
    bool Boolean = false;
    // An element whose index is IndexVariable, or the literal Value when that is none,
    // instead of the value on top.
    bool IndexFused = false;
    // Of a chain's step after the first: its kind and operator in one (ChainCode).
    uint8_t Code = 0;
    // The variable, or the array of an element.
    const TExVariable* Variable = nullptr;
    const TExVariable* IndexVariable = nullptr;
    int32_t Value = 0;
  };
  // The steps, and the one get hook their variables may have (the parser's, which its
  // globals share; none when every variable is a local): the hook is asked once a run,
  // not once a variable. A chain is an operand, then operands that each apply their
  // operator to the value so far, or nots: it runs without a stack.
  struct TIntegerSteps {
    std::vector<TIntegerStep> List;
    const THtGetSetVarEvent* Hook = nullptr;
    bool Chain = false;
  };

 private:
  static constexpr int32_t kMaxIntegerDepth = 16;
  TIntegerSteps FIntegerSteps;
  // 0 not looked at yet, 1 such a list, -1 another.
  int8_t FIntegerList = 0;
  void MakeIntegerSteps();
  // The steps of Count items from Items, or false where an item is of another kind (for
  // a document formula, whose not and Booleans are a spreadsheet's, Integers alone).
  static bool BuildIntegerSteps(const TExItem* Items, int32_t Count, bool Document, TIntegerSteps& Steps);
  // The value the steps leave (Boolean says whether it is a Boolean: a comparison, a not
  // of one, a Boolean operand); false, having changed nothing, where a value is of
  // another kind, the variables have a get hook, an element is outside its array or an
  // operator leaves it to the general path.
  // Inline: defined, and called only, in ScriptExpressionCalc.cpp.
  static inline bool RunIntegerSteps(const TIntegerSteps& Steps, int32_t& Value, bool& Boolean);
  // The steps that are no chain, over a stack of their own (out of line, so that its
  // stack stays out of the frames of the callers' calls).
  static bool RunIntegerStack(const TIntegerSteps& Steps, int32_t& Value, bool& Boolean);
  // A chain of more than two steps, or of elements (out of line, so that the callers'
  // code stays short).
  static bool RunIntegerChain(const TIntegerSteps& Steps, int32_t& Value, bool& Boolean);
  // RunIntegerSteps for an assignment's right side, a loop's body most often.
  static inline bool RunLoopSteps(const TIntegerSteps& Steps, int32_t& Value, bool& Boolean);

  // Of an assignment's target that is one element of an array variable alone (a[i], its
  // index an Integer list of its own): that index's steps; 0 not looked at yet, 1 such a
  // target, -1 another.
  TIntegerSteps FIndexSteps;
  int8_t FElementTarget = 0;
  void MakeElementTarget();
  // AssignDirect's steps: whether both sides are ready for it; the store its value of that
  // kind takes (into Plain, or with Plain none into the slot of Left's element found,
  // Slot), false where the store is another's; the store.
  inline bool DirectReady(const TScriptExpression* Left) const;
  inline bool FindDirectStore(TScriptExpression* Left, TExVariable* Plain, bool Boolean, uint64_t*& Slot);
  static inline void StoreDirect(TExVariable* Plain, uint64_t* Slot, int32_t Value, bool Boolean);
  // What every Calc does first (compile, checkpoint, the debugger's position); false
  // when the run is halted.
  inline bool StartCalc(THtScriptParser* Parser);
  // The run of the list over the run stack, from step 2 on. Out of line: the callers'
  // Integer paths stay short.
  Variant CalcItems(THtScriptParser* Parser);
  // The variable SetVar and GetVar found last, with the scopes it was looked up in: a
  // host sets the same name for each cell of a sheet.
  TExVariable* LookUpVar(const String& VarName);
  String FLastVarName;
  TExVariable* FLastVar = nullptr;
  const TScriptFunc* FLastScopes[2] = {nullptr, nullptr};

  // The compiler's steps (ScriptExpressionCompile.cpp).
  TExItem& AppendItem(TExItemType T);
  TExItem& PushItem(TExItemType T);
  void MoveTopToOutput();
  void DropTop();
  // The bookkeeping of a top item of type T leaving the stack, and its removal.
  void ForgetTop(TExItemType T);
  void PopUntil(TExItemType T);
  void PopByPriority(int32_t P);
  TExItem* InnermostCall();
  TExItem& PushCall(TFuncType Kind);
  void PushMemberCall(const String& Name);
  void PushFunctionCall();
  void ReadOperator(TScriptTokenType PrevType, bool& KeepPrev);
  void ReadName();
  void AppendConstant(const Variant& Value);
  // False when the bracket is the caller's.
  bool CloseBracket();
  void FinishExpression();
  void InsertShortCircuitMarkers();
  [[noreturn]] void TooComplex();
  // The static type check of tolerant mode (ScriptTypeCheck.cpp): diagnostics on the
  // unit, the types found on the items, the static type in ResultType. ERangeError
  // "Expression stack overflow" past 65 pending values.
  void CheckTypes(THtTypeStackItem* ResultType);

  // Brackets open on the stack.
  int32_t FNesting = 0;
  bool FEverPushed = false;
};

}  // namespace vyk
