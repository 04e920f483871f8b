#include "vyk/htscriptparse/RTTIMethod.h"

#include <string>
#include <vector>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk {

namespace {

bool IsText(THtTypeKind K) { return K == THtTypeKind::ShortString || K == THtTypeKind::UString; }

String Decimal(int64_t N) {
  std::string s = std::to_string(N);
  return String(s.begin(), s.end());
}

const Variant& ArgumentValue(TScriptStack& RunStack, int32_t At) {
  if (At < 0 || static_cast<size_t>(At) >= RunStack.size() || !RunStack[static_cast<size_t>(At)])
    throw EHtScriptException(u"Not enough parameters in stack");
  TExVariable* v = RunStack[static_cast<size_t>(At)];
  v->RunGetHook();
  return v->FValue;
}

// The name of a class type and of an object's class as the registry knows them.
String ClassNameOf(const TObject* O) {
  const THtTypeInfo* t = HtFindTypeInfo(typeid(*O));
  return t ? t->Name : String(u"TObject");
}

bool IsOfClass(const TObject* O, const THtTypeInfo* Class) {
  if (!Class || Class == HtTypeObject()) return true;
  for (const THtTypeInfo* t = HtFindTypeInfo(typeid(*O)); t; t = t->Parent)
    if (t == Class) return true;
  return false;
}

// One element of an open-array argument as the element type takes it.
THtValue ArrayElement(const THtTypeInfo* Type, const Variant& V) {
  THtValue out;
  switch (Type->Kind) {
    case THtTypeKind::Char:
    case THtTypeKind::WideChar:
      if (V.IsText()) {
        const String t = VarToString(V);
        out.Int = t.empty() ? 0 : t[0];
      } else {
        out.Int = static_cast<uint16_t>(VarToInteger(V));
      }
      return out;
    case THtTypeKind::Float:
      if (Type != HtTypeSingle() && Type != HtTypeDouble())
        throw EHtScriptException(FormatScriptMessage(u"Array type %s not supported", {u"float"}));
      break;
    case THtTypeKind::Integer:
    case THtTypeKind::ShortString:
    case THtTypeKind::LString:
    case THtTypeKind::WString:
    case THtTypeKind::UString:
    case THtTypeKind::Class:
    case THtTypeKind::Variant:
    case THtTypeKind::Int64: break;
    default: throw EHtScriptException(FormatScriptMessage(u"Array type %s not supported", {Type->Name}));
  }
  HtCommonArgument(Type, V, out);
  return out;
}

// An open-array argument: the script's array value, each element converted (Empty and
// Null pass no elements).
THtValue ArrayArgument(const THtTypeInfo* Type, const Variant& V) {
  const THtTypeInfo* element = Type->ElementTypeOf ? Type->ElementTypeOf() : nullptr;
  if (!element) throw EHtScriptException(u"Parameter type is not supported");
  THtValue out;
  if (V.IsEmpty() || V.IsNull()) return out;
  if (!V.IsArray()) throw EHtScriptException(u"Array value expected");
  for (int32_t i = V.ArrayLow(); i <= V.ArrayHigh(); ++i) out.Items.push_back(ArrayElement(element, V.GetElement(i)));
  return out;
}

// The argument value of a parameter from a script value.
THtValue Converted(const THtRTTIMethod& M, const THtParamInfo& P, TExVariable* Var) {
  const Variant& v = Var->FValue;
  const THtTypeInfo* type = P.GetType();
  THtValue out;
  if (!type) throw EHtScriptException(u"Parameter type is not supported");
  // The array carries its own length: no high-bound argument follows.
  if ((P.Flags & pfArray) != 0) return ArrayArgument(type, v);
  switch (type->Kind) {
    case THtTypeKind::Integer: out.Int = v.VType() == platform::varInteger ? v.RawInt() : VarToInteger(v); break;
    case THtTypeKind::Char: out.Int = static_cast<uint16_t>(VarToInteger(v)); break;
    case THtTypeKind::WideChar:
      if (v.IsText()) {
        const String t = VarToString(v);
        out.Int = t.empty() ? 0 : t[0];
      }
      break;
    case THtTypeKind::Class: {
      TObject* o = HtVarToObjectOrNil(v);
      if (o && !IsOfClass(o, type))
        throw EHtScriptException(FormatScriptMessage(u"Cannot cast %s to %s when calling %s",
                                                     {ClassNameOf(o), type->Name, M.Method->Name}));
      // A var or out object: the variable holds the object as its owner would.
      if ((P.Flags & (pfVar | pfOut)) != 0) Var->SetAsObject(o);
      out.Object = o;
      break;
    }
    default:
      if (!HtCommonArgument(type, v, out)) throw EHtScriptException(u"Parameter type is not supported");
  }
  return out;
}

}  // namespace

bool HtCommonArgument(const THtTypeInfo* Type, const Variant& V, THtValue& Out) {
  switch (Type ? Type->Kind : THtTypeKind::Procedure) {
    case THtTypeKind::Integer: Out.Int = VarToInteger(V); return true;
    case THtTypeKind::Enumeration:
      Out.Int = Type == HtTypeBoolean() ? (VarToBoolean(V) ? 1 : 0) : VarToInteger(V);
      return true;
    case THtTypeKind::Float:
      if (Type == HtTypeCurrency()) {
        Out.Int = VarToCurrency(V);
        Out.Float = static_cast<double>(Out.Int) / 10000;
      } else {
        Out.Float = Type == HtTypeSingle() ? static_cast<double>(static_cast<float>(VarToDouble(V))) : VarToDouble(V);
      }
      return true;
    case THtTypeKind::ShortString:
    case THtTypeKind::UString:
    case THtTypeKind::LString:
    case THtTypeKind::WString: Out.Text = V.IsEmpty() || V.IsNull() ? String() : VarToString(V); return true;
    case THtTypeKind::Int64: Out.Int = VarToInt64(V); return true;
    case THtTypeKind::Variant: Out.Var = V; return true;
    // A set as the bits of its members, or as the ordinal value itself.
    case THtTypeKind::Set: Out.Int = V.IsArray() ? HtSetBits(V) : VarToInt64(V); return true;
    case THtTypeKind::Class: Out.Object = HtVarToObjectOrNil(V); return true;
    // Deliberately none for pointers: a number from a script is no address.
    default: return false;
  }
}

THtRTTIMethod::THtRTTIMethod(const THtMethodInfo* AMethod) : Method(AMethod) {
  // 1.
  IsStatic = Method->IsStatic;
  IsConstructor = Method->IsConstructor();
  IsClassMethod = Method->IsClassMethod();
  ParamCount = static_cast<int32_t>(Method->Params.size());
  for (const THtParamInfo& p : Method->Params)
    if (const THtTypeInfo* t = p.GetType(); t && t->Kind == THtTypeKind::StaticArray) HasArrayParam = true;
  // 2.
  ReturnType = Method->ResultType();
  // 4. Every method of ours has one calling convention.
  if (IsStatic || IsConstructor || IsClassMethod) return;
  const THtTypeKind rk = ReturnType ? ReturnType->Kind : THtTypeKind::Procedure;
  if (ParamCount == 0) {
    if (!ReturnType) {
      SimpleCallerResult = smProc;
    } else if (rk == THtTypeKind::Integer) {
      SimpleCallerResult = smInteger;
    } else if (rk == THtTypeKind::Enumeration && ReturnType == HtTypeBoolean()) {
      SimpleCallerResult = smBoolean;
    } else if (rk == THtTypeKind::Float && ReturnType == HtTypeSingle()) {
      SimpleCallerResult = smSingle;
    } else if (rk == THtTypeKind::Float && ReturnType == HtTypeDouble()) {
      SimpleCallerResult = smDouble;
    } else if (IsText(rk)) {
      SimpleCallerResult = smString;
    } else if (rk == THtTypeKind::Class) {
      SimpleCallerResult = smObject;
    } else if (rk == THtTypeKind::Int64) {
      SimpleCallerResult = smInt64;
    }
  } else if (ParamCount == 1 && ReturnType) {
    const THtParamInfo& p = Method->Params[0];
    const THtTypeInfo* pt = p.GetType();
    if ((p.Flags & (pfVar | pfOut | pfArray)) != 0 || !pt) return;
    if (pt->Kind == THtTypeKind::Integer && rk == THtTypeKind::Class) SimpleCallerResult = smIntObject;
    if (IsText(pt->Kind) && IsText(rk)) SimpleCallerResult = smStringString;
  }
}

void THtRTTIMethod::DoSimpleCaller(TObject* Obj, TScriptStack& RunStack, int32_t StackTop, Variant& Res) {
  std::vector<THtValue> args;
  if (SimpleCallerResult == smIntObject) {
    args.emplace_back().Int = VarToInteger(ArgumentValue(RunStack, StackTop));
  } else if (SimpleCallerResult == smStringString) {
    args.emplace_back().Text = VarToString(ArgumentValue(RunStack, StackTop));
  }
  THtValue r;
  switch (SimpleCallerResult) {
    case smNone: return;
    case smProc: Method->Invoke(Obj, args, r); return;
    default: Method->Invoke(Obj, args, r); break;
  }
  switch (SimpleCallerResult) {
    case smInteger: Res = Variant(static_cast<int32_t>(r.Int)); break;
    case smInt64: Res = Variant(r.Int); break;
    case smBoolean: Res = Variant(r.Int != 0); break;
    case smString:
    case smStringString: Res = Variant(r.Text); break;
    case smSingle:
    case smDouble:
    case smExtended: Res = Variant(r.Float); break;
    default: Res = HtVarFromObject(const_cast<TObject*>(r.Object)); break;
  }
}

void THtRTTIMethod::DoInvoke(TObject* Obj, int32_t ArgCount, TScriptStack& RunStack, int32_t StackTop, Variant& Res) {
  // 1. Declared defaults are not used.
  if (ArgCount != ParamCount)
    throw EHtScriptException(FormatScriptMessage(u"Parameter count mismatch for function %s", {Method->Name}) +
                             u"\r\n" + Method->Declaration);
  // 2.
  if (SimpleCallerResult != smNone) return DoSimpleCaller(Obj, RunStack, StackTop, Res);
  // 3. and 4. (A constructor's slot for its class is not needed by our invokers.)
  std::vector<THtValue> args;
  args.reserve(static_cast<size_t>(ParamCount));
  std::vector<TExVariable*> vars;
  for (int32_t i = 0; i < ParamCount; ++i) {
    const THtParamInfo& p = Method->Params[static_cast<size_t>(i)];
    const String where = FormatScriptMessage(u". Method: %s, parameter: %d", {Method->Declaration, Decimal(i + 1)});
    try {
      ArgumentValue(RunStack, StackTop - ParamCount + 1 + i);
      TExVariable* var = RunStack[static_cast<size_t>(StackTop - ParamCount + 1 + i)];
      args.push_back(Converted(*this, p, var));
      vars.push_back(var);
    } catch (EHtScriptException& e) {
      e.SetMessage(e.Message() + where);
      throw;
    } catch (const platform::Exception& e) {
      throw EHtScriptException(e.Message() + where);
    }
  }
  // 5.
  THtValue r;
  Method->Invoke(IsStatic || IsClassMethod ? nullptr : Obj, args, r);
  // Only object parameters are passed by reference: what the method stored goes back.
  for (int32_t i = 0; i < ParamCount; ++i) {
    const THtParamInfo& p = Method->Params[static_cast<size_t>(i)];
    const THtTypeInfo* t = p.GetType();
    if ((p.Flags & (pfVar | pfOut)) != 0 && t && t->Kind == THtTypeKind::Class)
      vars[static_cast<size_t>(i)]->SetAsObject(const_cast<TObject*>(args[static_cast<size_t>(i)].Object));
  }
  // 6.
  if (ReturnType) Res = HtValueToVariant(ReturnType, r);
}

}  // namespace vyk
