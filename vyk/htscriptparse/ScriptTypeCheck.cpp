// The static type check of tolerant mode: one walk over a compiled expression's postfix
// items with a stack of types in place of values. Problems become diagnostics on the
// expression's unit at the offending item's range and the walk goes on; only a stack
// past its 65 entries (or a constant sum that cannot be formed) ends it.
#include <array>
#include <memory>
#include <vector>

#include "platform/rtl/VariantOps.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptMetaClass.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

using platform::FormatString;

namespace {

// Stack indexes run from 0 to 64, so the push that would make a 66th entry raises.
constexpr int32_t kTypeStackSize = 65;
// Stands on the stack where no type can be told, such as for a statement item or a static call
// without a result, so that later items still find an entry.
constexpr int32_t kUnknownType = 13;

bool IsIntegerCode(int32_t C) { return C == 2 || C == 3 || (C >= 16 && C <= 21); }

// Whether Actual is Expected or descends from it.
bool DescendsFrom(const TScriptClass* Actual, const TScriptClass* Expected) {
  // TypesCompatible calls this only with both classes known; Actual is dereferenced below without
  // a null test.
  if (Actual == Expected) return true;
  // When both script classes wrap a native class, the native inheritance alone decides and the
  // Parent chain is not consulted.
  if (Actual->ClassPtr && Expected->ClassPtr) return Actual->ClassPtr->InheritsFrom(Expected->ClassPtr);
  for (const TScriptClass* c = Actual->Parent; c; c = c->Parent)
    if (c == Expected) return true;
  return false;
}

// Walks the items in postfix order, each taking its operands' entries and leaving its result's.
// Pop only lowers FTop, so a call's arguments stay readable above the top until the next Push
// reuses their slots. The call checks therefore go in a fixed order: pop, copy the arguments,
// check, push the result. The walk also writes ContextType and ContextClass into the expression's
// own items.
class TTypeCheck {
 public:
  TTypeCheck(TScriptExpression& E, THtScriptParser* P) : FEx(E), FParser(P) {}

  void Run(THtTypeStackItem* ResultType) {
    for (int32_t i = 0; i < FEx.ItemsCount; ++i) CheckItem(i, FEx.FItems[static_cast<size_t>(i)]);
    // ResultType is left as the caller set it when the stack ends empty or when an exception ends
    // the walk.
    if (ResultType && FTop >= 0) *ResultType = Top();
  }

 private:
  THtTypeStackItem& Top() { return FStack[static_cast<size_t>(FTop)]; }
  THtTypeStackItem& At(int32_t I) { return FStack[static_cast<size_t>(I)]; }

  void Push(int32_t Type, TScriptClass* Class, std::shared_ptr<IScriptMetaClass> Meta = nullptr) {
    if (FTop + 1 >= kTypeStackSize) throw ERangeError(u"Expression stack overflow");
    // The slot may still hold a popped entry, so each field is reset; a stale constant would
    // otherwise enter a later sum.
    THtTypeStackItem& e = FStack[static_cast<size_t>(++FTop)];
    e.VarType = Type;
    e.ClassType = Class;
    e.ConstValue = Variant::Null();
    e.ArrayTypes.clear();
    e.MetaObject = std::move(Meta);
  }
  void PushConst(int32_t Type, const Variant& Value) {
    Push(Type, nullptr);
    Top().ConstValue = Value;
  }
  void Push(const THtTypeStackItem& Entry) {
    // The first call does the overflow test and moves the top, then the assignment copies what it
    // leaves out, the constant and the array types. Entry must not refer to the slot being filled,
    // which is reset before the copy.
    Push(Entry.VarType, Entry.ClassType, Entry.MetaObject);
    Top() = Entry;
  }
  void Pop(int32_t N) {
    // Taking more entries than there are raises the same error as an overflow and ends the walk,
    // so callers that want a diagnostic instead test FTop first.
    if (N < 0 || FTop + 1 < N) throw ERangeError(u"Expression stack overflow");
    FTop -= N;
  }
  // The N entries just above the top: the arguments Pop left readable.
  std::vector<THtTypeStackItem> Arguments(int32_t N) const {
    std::vector<THtTypeStackItem> args;
    // Slots are read upwards, which gives the arguments in the order they were pushed. With a
    // receiver in slot 0 and two arguments, Pop(2) leaves FTop at 0 and this reads slots 1 and 2.
    // The result is a copy, so it outlives the next Push.
    for (int32_t k = 1; k <= N && FTop + k < kTypeStackSize; ++k) args.push_back(FStack[static_cast<size_t>(FTop + k)]);
    return args;
  }
  static std::vector<int32_t> TypesOf(const std::vector<THtTypeStackItem>& Args) {
    std::vector<int32_t> types;
    for (const THtTypeStackItem& a : Args) types.push_back(a.VarType);
    return types;
  }

  void Report(const TExItem& Item, const String& Text, THtWarningType Kind) {
    // Without a unit the problem is dropped. The line is the whole expression's; only the X and Y
    // range is the item's own.
    if (FEx.ScriptUnit) FEx.ScriptUnit->AddWarning(Text, FEx.Line, Item.ScriptPos.X, Item.ScriptPos.Y, Kind);
  }

  void Notify(int32_t I) {
    // The handler gets a pointer to the top entry itself, so a type it writes there is what the
    // following items are checked against.
    if (FParser->OnExpressionCompile() && FTop >= 0) FParser->OnExpressionCompile()(FParser, &FEx, I, &Top());
  }

  void CheckItem(int32_t I, TExItem& Item) {
    // 1.
    if (Item.ItemType == xtFunction && Item.FuncType == ftFunction && !Item.FFunc && Item.MethodName)
      Report(Item, FormatString(u"Function %s not found", {*Item.MethodName}), THtWarningType::swtWarning);
    // 2.
    switch (Item.ItemType) {
      case xtOperation:
        Operator(Item);
        break;
      case xtString:
        PushConst(256, Variant(Item.Text()));
        break;
      case xtInteger:
        PushConst(3, Variant(Item.IntValue));
        break;
      case xtInt64:
        PushConst(20, Variant(Item.Int64Value));
        break;
      case xtFloat:
        PushConst(5, Variant(Item.FloatValue));
        break;
      case xtBoolean:
        PushConst(11, Variant(Item.BoolValue));
        break;
      case xtVar: {
        TExVariable* v = Item.Variable;
        const int32_t type = v ? v->DataType() : 0;
        // Class and meta object travel with the entry only for the script object type. A missing
        // variable gives type 0 and no class.
        if (type == kScriptObjectType)
          Push(type, v->fDataClass, v->FMetaObject);
        else
          Push(type, nullptr);
        Item.ContextType = type;
        Item.ContextClass = v ? v->fDataClass : nullptr;
        Notify(I);
        break;
      }
      case xtClass:
        Push(kScriptClassRefFlag, Item.ScriptClass);
        break;
      case xtFunction:
        if (Item.FuncType == ftFunction)
          FunctionCall(Item);
        else
          MemberCall(I, Item);
        break;
      case xtProcRef:
        // There is no class on this entry, so a member called on it is not looked up.
        Push(kScriptObjectType, nullptr);
        break;
      case xtStatement:
        Push(kUnknownType, nullptr);
        break;
      default:
        break;
    }
  }

  void Operator(TExItem& Item) {
    const TExOperation op = Item.Operation;
    if (op == eoPlus) {
      // Two operands are needed, thus a top index of at least 1.
      if (FTop >= 1) {
        THtTypeStackItem& lower = At(FTop - 1);
        const THtTypeStackItem& upper = At(FTop);
        const int32_t a = lower.VarType, b = upper.VarType;
        if ((IsNumericTypeCode(a) && IsStringTypeCode(b)) || (IsStringTypeCode(a) && IsNumericTypeCode(b)))
          Report(Item, u"Addition is not applicable to string and integer", THtWarningType::swtError);
        if (a == kScriptObjectType || b == kScriptObjectType)
          Report(Item, u"Addition is not applicable to objects", THtWarningType::swtError);
        // The sum is worked out only when both operands are constants. For 2 + 3 the lower entry's
        // constant becomes 5 and the upper entry is popped below; with a variable on either side
        // the constant is cleared, as the result is no longer known.
        if (lower.ConstValue.IsNull() || upper.ConstValue.IsNull())
          lower.ConstValue = Variant::Null();
        else
          lower.ConstValue = platform::VarAdd(lower.ConstValue, upper.ConstValue);
      } else {
        Report(Item, u"Expression expected", THtWarningType::swtError);
      }
    }
    // These work on a single operand, whose entry stays in place for the result.
    if (op == eoNot || op == eoRef || op == eoAddress || op == eoUnarMinus) return;
    // Tested before Pop, which would raise on an empty stack and end the walk instead of
    // reporting.
    if (FTop < 0) {
      Report(Item, u"Expression expected", THtWarningType::swtError);
      return;
    }
    // The lower operand's entry stands for the result.
    Pop(1);
  }

  // Deliberately a plain call's arguments are checked against the callee's parameters
  // too, as a member call's are; magic functions read the raw run stack and declare none.
  void FunctionCall(TExItem& Item) {
    // Done before the callee is examined, so the arguments leave the stack even when the function
    // is unknown.
    Pop(Item.ParamCount);
    auto* f = dynamic_cast<TScriptFunc*>(Item.FFunc);
    if (!f) return;
    if (!f->MagicFunc) CheckParameters(Item, f, Arguments(Item.ParamCount));
    // A callee without a result pushes nothing.
    if (f->ResultType == 0) return;
    if (f->MagicFunc && f->FunName == u"_createarray") {
      // The copy has to come before Push, which reuses the first argument's slot. For an integer
      // and a string constant, ArrayTypes receives the codes 3 and 256, each with a null class.
      std::vector<THtTypeStackItem> args = Arguments(Item.ParamCount);
      Push(f->ResultType, nullptr);
      for (const THtTypeStackItem& a : args) Top().ArrayTypes.emplace_back(a.VarType, a.ClassType);
      return;
    }
    Push(f->ResultType, f->ResultClass);
  }

  void MemberCall(int32_t I, TExItem& Item) {
    // What is left on top is the receiver, except for a call through a class name, which has none
    // on the stack.
    Pop(Item.ParamCount);
    if (Item.ScriptClass) {
      StaticClassCall(Item);
      return;
    }
    if (FTop < 0) return;
    const int32_t type = Top().VarType;
    if (type == kScriptObjectType) {
      // An object of unknown class is not checked; its entry stays and stands for the member's
      // result too.
      if (Top().ClassType) ObjectMemberCall(Item);
      // Comes after the member check, so the handler sees the result's type and not the
      // receiver's.
      Notify(I);
      return;
    }
    // Members of arrays are not checked, and the array's entry stays on top.
    if ((type & kScriptArrayFlag) != 0) return;
    if (TScriptClass* helper = OrdinalHelper(type))
      HelperMemberCall(Item, type, helper);
    else
      Report(Item, FormatString(u"No ordinal helper for type %s", {DataTypeName(type)}), THtWarningType::swtWarning);
  }

  TScriptClass* OrdinalHelper(int32_t Type) const {
    const char16_t* name = nullptr;
    if (IsIntegerCode(Type))
      name = u"integer";
    else if (Type == 4)
      name = u"single";
    else if (Type == 5)
      name = u"double";
    else if (Type == 8 || Type == 256 || Type == 258)
      name = u"string";
    // Type 11, a boolean constant, is one that ends here. The caller gives the same warning for
    // this null as for a helper class that is not registered under its name.
    if (!name) return nullptr;
    return FParser->FindClassbyName(name);
  }

  // The count and index types of a property against the arguments.
  void CheckProperty(const TExItem& Item, const THtClassProperty* Prop, const std::vector<THtTypeStackItem>& Args) {
    // The count must match exactly; unlike a method's parameters, index types have no optional
    // tail.
    if (static_cast<int32_t>(Prop->IndexTypes.size()) != Item.ParamCount) {
      Report(Item, FormatString(u"Parameter count mismatch for function %s", {*Item.MethodName}),
             THtWarningType::swtWarning);
      return;
    }
    for (size_t k = 0; k < Prop->IndexTypes.size() && k < Args.size(); ++k) {
      // No expected class is passed, so for an object index only the type codes are compared.
      if (TScriptExpression::TypesCompatible(Prop->IndexTypes[k], Args[k].VarType, nullptr, Args[k].ClassType))
        continue;
      Report(Item,
             FormatString(u"Incompatible property %s index type, expected %s got %s",
                          {Prop->Name, DataTypeName(Prop->IndexTypes[k]), DataTypeName(Args[k].VarType)}),
             THtWarningType::swtWarning);
    }
  }

  void CheckParameters(const TExItem& Item, const TScriptFunc* F, const std::vector<THtTypeStackItem>& Args) {
    const int32_t n = static_cast<int32_t>(Args.size());
    // Any count from the minimum to the full number passes: with a minimum of 1 and 3 parameters,
    // calls with 1, 2 or 3 arguments do. A wrong count gives one warning and skips the type
    // comparison.
    if (n < F->MinParamCount || n > F->ParamCount) {
      Report(Item, FormatString(u"Parameter count mismatch for function %s", {F->Name() + u" " + F->Declaration}),
             THtWarningType::swtWarning);
      return;
    }
    for (int32_t k = 0; k < n && k < kMaxScriptParams; ++k) {
      const TFuncParam& p = F->Params[static_cast<size_t>(k)];
      // Deliberately an untyped parameter takes anything.
      if (p.ParamType == 0) continue;
      const THtTypeStackItem& a = Args[static_cast<size_t>(k)];
      // A mismatch does not stop the loop, so each wrong argument gets its own warning.
      if (TScriptExpression::TypesCompatible(p.ParamType, a.VarType, p.ParamClass, a.ClassType)) continue;
      Report(Item,
             FormatString(u"Incompatible method %s parameter type, expected %s got %s",
                          {F->Name(), DataTypeName(p.ParamType), DataTypeName(a.VarType)}),
             THtWarningType::swtWarning);
    }
  }

  // Properties are tried before methods, and the name "[" selects a default property by the type
  // of the first index. The receiver's entry is replaced by exactly one entry whatever the lookup
  // finds.
  void ObjectMemberCall(TExItem& Item) {
    // A copy, because the final Pop and Push overwrite the receiver's slot; it also keeps the meta
    // object alive during the calls below.
    const THtTypeStackItem object = Top();
    TScriptClass* c = object.ClassType;
    const std::vector<THtTypeStackItem> args = Arguments(Item.ParamCount);
    const String& name = *Item.MethodName;
    // 1.
    Item.ContextType = kScriptObjectType;
    Item.ContextClass = c;
    // 2.
    THtClassProperty* prop =
        name == u"[" ? c->FindDefaultProperty(args.empty() ? kUnknownType : args[0].VarType) : c->FindProperty(name);
    TScriptFunc* method = nullptr;
    THtTypeStackItem result;
    if (prop) {
      // 3.
      CheckProperty(Item, prop, args);
    } else {
      // 4.
      method = c->FindMethod(name, false, true);
      if (!method) {
        // A class without such a method can still have the call answered by its meta object, which
        // then fills result. The warning is given only when there is no meta object or it
        // declines.
        if (!object.MetaObject || !object.MetaObject->CheckMethod(&FEx, nullptr, args, FEx.Line, &Item, result))
          Report(Item, FormatString(u"Method %s not found in class %s", {name, c->Declaration}),
                 THtWarningType::swtWarning);
      } else {
        CheckParameters(Item, method, args);
        // The method is already found, so the answer is ignored; the call serves to let the meta
        // object fill in result.
        if (object.MetaObject) object.MetaObject->CheckMethod(&FEx, method, args, FEx.Line, &Item, result);
        // If that left no meta object, a new one comes from the method's result class, so a
        // chained call on the returned object can be checked in turn.
        if (!result.MetaObject && method->ResultClass)
          if (CScriptMetaClass meta = method->ResultClass->GetMetaClass()) result.MetaObject = meta();
      }
    }
    // 5.
    Pop(1);
    // A declared result type wins and takes only the meta object from result. Otherwise result is
    // pushed whole, which is how a type supplied by the meta object alone reaches the stack.
    if (prop && prop->ResultType != 0)
      Push(prop->ResultType, prop->ResultClass, result.MetaObject);
    else if (method && method->ResultType != 0)
      Push(method->ResultType, method->ResultClass, result.MetaObject);
    else
      Push(result);
  }

  void StaticClassCall(TExItem& Item) {
    TScriptClass* s = Item.ScriptClass;
    const std::vector<THtTypeStackItem> args = Arguments(Item.ParamCount);
    const String& name = *Item.MethodName;
    // 1.
    // A class name reaches its class-level methods, as the evaluator does.
    TScriptFunc* method = s->FindMethod(name, TypesOf(args), true);
    // The first search asks for a match on the argument types. Repeating it by name alone lets a
    // call with wrong arguments be reported as a parameter mismatch instead of a missing method.
    if (!method) method = s->FindMethod(name, false, true);
    if (!method)
      Report(Item, FormatString(u"Method %s not found in class %s", {name, s->Declaration}), THtWarningType::swtWarning);
    else
      CheckParameters(Item, method, args);
    // 2.
    if (!method || method->ResultType == 0) {
      Push(kUnknownType, nullptr);
    } else if (method->IsConstructor) {
      CScriptMetaClass meta = s->GetMetaClass();
      // The new object has the class named in the call, not the result class the constructor
      // declares.
      Push(method->ResultType, s, meta ? meta() : nullptr);
      if (Top().MetaObject) {
        // CheckMethod gets the top entry to write to and may replace its MetaObject; this second
        // reference keeps the object alive until its own call returns.
        std::shared_ptr<IScriptMetaClass> m = Top().MetaObject;
        m->CheckMethod(&FEx, method, args, FEx.Line, &Item, Top());
      }
    } else {
      Push(method->ResultType, method->ResultClass);
    }
  }

  // Handles members of plain values such as strings and integers. The receiver's own type is kept
  // as the item's context type, with the helper as its class.
  void HelperMemberCall(TExItem& Item, int32_t Type, TScriptClass* Helper) {
    const std::vector<THtTypeStackItem> args = Arguments(Item.ParamCount);
    const String& name = *Item.MethodName;
    // 1.
    Item.ContextType = Type;
    Item.ContextClass = Helper;
    // 2.
    TScriptFunc* method = nullptr;
    THtClassProperty* prop = Helper->FindProperty(name);
    if (prop) {
      CheckProperty(Item, prop, args);
    } else {
      // Searched by argument types only, with no second search by name as for a class name, so
      // arguments that match no overload are reported as a missing method.
      method = Helper->FindMethod(name, TypesOf(args), false);
      if (!method)
        Report(Item, FormatString(u"Method %s not found in class %s", {name, Helper->Declaration}),
               THtWarningType::swtWarning);
      else
        CheckParameters(Item, method, args);
    }
    // 3.
    Pop(1);
    // A member that is missing or has no result leaves the unknown type, so the receiver's type
    // does not pass for the result.
    if (prop && prop->ResultType != 0)
      Push(prop->ResultType, prop->ResultClass);
    else if (method && method->ResultType != 0)
      Push(method->ResultType, method->ResultClass);
    else
      Push(kUnknownType, nullptr);
  }

  TScriptExpression& FEx;
  THtScriptParser* FParser;
  std::array<THtTypeStackItem, kTypeStackSize> FStack;
  // Index of the top entry; -1 means empty, and the depth is FTop + 1.
  int32_t FTop = -1;
};

}  // namespace

bool TScriptExpression::TypesCompatible(int32_t Expected, int32_t Actual, const TScriptClass* ExpectedClass,
                                        const TScriptClass* ActualClass) {
  // The type codes must agree before classes matter. Descent is then tested only for the object
  // type and code 73, and only when both classes are known; a missing class on either side counts
  // as compatible.
  if (!HtTypesCompatible(Expected, Actual)) return false;
  if ((Expected == kScriptObjectType || Expected == 73) && ExpectedClass && ActualClass)
    return DescendsFrom(ActualClass, ExpectedClass);
  return true;
}

// Each call builds its own checker, so no stack state carries over between expressions. ResultType
// may be null when only the diagnostics are wanted.
void TScriptExpression::CheckTypes(THtTypeStackItem* ResultType) { TTypeCheck(*this, Parser()).Run(ResultType); }

}  // namespace vyk
