#include "vyk/htscriptparse/NativeCall.h"

#include <limits>
#include <tuple>
#include <string>

#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

using platform::TVarType;

namespace {

String Decimal(int64_t N) {
  std::string s = std::to_string(N);
  return String(s.begin(), s.end());
}

using native_detail::SingleOf;

bool IsTextCode(TVarType Code) { return Code == 8 || Code == 256 || Code == 258; }

}  // namespace

int64_t HtSetBits(const Variant& Value) {
  int64_t bits = 0;
  for (int32_t i = 0; i <= Value.ArrayHigh(); ++i) {
    const int32_t member = VarToInteger(Value.GetElement(i));
    if (member < 0 || member > 31)
      throw EHtScriptException(FormatScriptMessage(u"Set member %d is out of range 0..31", {Decimal(member)}));
    bits |= int64_t{1} << member;
  }
  return bits;
}

namespace {

// The compiler reads nil as the Integer 0: given for an object it names none. Any other
// number still names no object.
bool IsNilLiteral(const Variant& V) { return V.VType() == platform::varInteger && V.RawInt() == 0; }

// The Variant a by-reference parameter of Code becomes before the call.
Variant MadeType(const Variant& V, int32_t Code) {
  switch (Code) {
    case 2: return Variant::FromSmallInt(static_cast<int16_t>(VarToInteger(V)));
    case 3: return Variant(VarToInteger(V));
    case 4: return Variant::FromSingle(SingleOf(HtVariantToDouble(V)));
    case 5:
    case 10: return Variant(HtVariantToDouble(V));
    case 7: return Variant::FromDate(V.VType() == 7 ? V.RawDouble() : HtVariantToDouble(V));
    case 11: return Variant(VarToInt64(V) != 0);
    case 17: return Variant::FromByte(static_cast<uint8_t>(VarToInt64(V)));
    case 18: return Variant::FromWord(static_cast<uint16_t>(VarToInt64(V)));
    case 19: return Variant::FromLongWord(static_cast<uint32_t>(VarToInt64(V)));
    case 20: return Variant(VarToInt64(V));
    case 22: return HtVarFromObject(IsNilLiteral(V) ? nullptr : HtVarToObjectOrNil(V));
    case 8: return Variant::FromOleStr(VarToString(V));
    default: return Variant(V.IsEmpty() || V.IsNull() ? String() : VarToString(V));
  }
}

// The native slot of a value for a parameter of Code (the direct caller's table).
void FillSlot(const TScriptFunc* F, const Variant& V, int32_t Code, bool IsArrayValueAsSet, THtNativeValue& Slot) {
  if (IsArrayValueAsSet) {
    Slot.Int = HtSetBits(V);
    Slot.Float = static_cast<double>(Slot.Int);
    Slot.Single = SingleOf(static_cast<double>(Slot.Int));
    return;
  }
  switch (Code) {
    case 2:
    case 3:
    case 20: Slot.Int = VarToInt64(V); break;
    case 19: Slot.Int = V.VType() == 19 ? V.RawInt() : (VarToInt64(V) & 0xFFFFFFFF); break;
    case 4: Slot.Single = V.VType() == 4 ? V.RawSingle() : SingleOf(VarToDouble(V)); break;
    case 5:
      Slot.Float = V.VType() == 5 ? V.RawDouble() : HtVariantToDouble(V);
      break;
    case 7: Slot.Float = V.VType() == 7 ? V.RawDouble() : HtVariantToDouble(V); break;
    case 10: Slot.Float = HtVariantToDouble(V); break;
    case 11: {
      // The magnitude, so that true (-1 as a number) arrives as 1.
      const int64_t n = VarToInt64(V);
      Slot.Int = static_cast<int64_t>(n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
      break;
    }
    case 12: Slot.Var = V; break;
    // A text for a Byte or a character parameter gives its first character.
    case 17:
    case 18:
      if (IsTextCode(V.VType())) {
        const String t = VarToString(V);
        Slot.Int = t.empty() ? 0 : t[0];
      } else {
        Slot.Int = VarToInt64(V);
      }
      break;
    case 22: Slot.Object = IsNilLiteral(V) ? nullptr : HtVarToObjectOrNil(V); break;
    case 8:
    case 256:
    case 258: Slot.Text = V.IsEmpty() || V.IsNull() ? String() : VarToString(V); break;
    default:
      throw EHtScriptException(
          FormatScriptMessage(u"Incorrect function %s parameter type: %d", {F->Name(), Decimal(Code)}));
  }
}

// The Variant a by-reference slot of Code leaves in the script variable.
Variant SlotAsVariant(const THtNativeValue& Slot, int32_t Code) {
  switch (Code) {
    case 2: return Variant::FromSmallInt(static_cast<int16_t>(Slot.Int));
    case 3: return Variant(static_cast<int32_t>(Slot.Int));
    case 4: return Variant::FromSingle(Slot.Single);
    case 5:
    case 10: return Variant(Slot.Float);
    case 7: return Variant::FromDate(Slot.Float);
    case 8: return Variant::FromOleStr(Slot.Text);
    case 11: return Variant(Slot.Int != 0);
    case 12: return Slot.Var;
    case 17: return Variant::FromByte(static_cast<uint8_t>(Slot.Int));
    case 18: return Variant::FromWord(static_cast<uint16_t>(Slot.Int));
    case 19: return Variant::FromLongWord(static_cast<uint32_t>(Slot.Int));
    case 20: return Variant(Slot.Int);
    case 22: return HtVarFromObject(Slot.Object);
    default: return Variant(Slot.Text);
  }
}

// The result of a routine of result Code.
Variant ResultAsVariant(const THtNativeValue& Slot, int32_t Code) {
  switch (Code) {
    case 0: return Variant::FromByte(0);
    case 2: return Variant::FromSmallInt(static_cast<int16_t>(Slot.Int & 0xFFFF));
    case 3: return Variant(static_cast<int32_t>(Slot.Int & 0xFFFFFFFF));
    case 4: return Variant(static_cast<double>(Slot.Single));
    case 5:
    case 10: return Variant(Slot.Float);
    case 7: return Variant::FromDate(Slot.Float);
    case 8: return Variant::FromOleStr(Slot.Text);
    case 11: return Variant((Slot.Int & 1) != 0);
    case 12: return Slot.Var;
    case 17: return Variant::FromByte(static_cast<uint8_t>(Slot.Int & 0xFF));
    case 18: return Variant::FromWord(static_cast<uint16_t>(Slot.Int & 0xFFFF));
    case 19: return Variant::FromLongWord(static_cast<uint32_t>(Slot.Int & 0xFFFFFFFF));
    case 20:
    case kScriptArrayFlag: return Variant(Slot.Int);
    case kScriptArrayFlag | 3:
    case kScriptArrayFlag | 4:
    case kScriptArrayFlag | 5:
    case kScriptArrayFlag | 12:
    case kScriptArrayFlag | 17:
    case kScriptArrayFlag | 20:
    case kScriptArrayFlag | 22:
    case kScriptArrayFlag | 258: return Slot.Var;
    case 22: return HtVarFromObject(Slot.Object);
    case 256: return Variant::FromAnsi(std::string(Slot.Text.begin(), Slot.Text.end()));
    case 258: return Variant(Slot.Text);
    default:
      // An array of an element type with no Variant array kind.
      if ((Code & kScriptArrayFlag) != 0)
        throw EHtScriptException(
            FormatScriptMessage(u"Array type %s not supported", {Decimal(Code & ~kScriptArrayFlag)}));
      throw EHtScriptException(u"Incorrect function result type");
  }
}

bool IsArrayElementCode(int32_t Code) {
  switch (Code) {
    case 3: case 4: case 5: case 12: case 17: case 18: case 20: case 22: case 36: case 258: return true;
    default: return false;
  }
}

// Argument i of AParamCount read with its get hook, or none when it was not given.
TExVariable* Argument(TScriptStack& Params, int32_t StackTop, int32_t AParamCount, int32_t I) {
  if (I >= AParamCount) return nullptr;
  const int32_t at = StackTop - AParamCount + 1 + I;
  if (at < 0 || static_cast<size_t>(at) >= Params.size() || !Params[static_cast<size_t>(at)]) return nullptr;
  TExVariable* v = Params[static_cast<size_t>(at)];
  v->RunGetHook();
  return v;
}

// The direct caller, and with WithArrays the reflection caller: an array argument
// takes its slot (the Variant array) and one more with its high bound.
void CallNative(TScriptFunc* F, bool WithArrays, TObject* AObject, TScriptStack& Params, int32_t StackTop,
                int32_t AParamCount, Variant& Res) {
  THtNativeRoutine& r = *F->Native;
  std::vector<THtNativeValue> slots(r.ParamCodes.size());
  // 1. The instance of a method comes first. (A constructor is a C++ function that
  // returns the object: no class and no allocation flag are passed.)
  size_t next = 0;
  if (F->IsMethod || F->ObjectPtr) {
    slots[0].Object = AObject ? AObject : F->ObjectPtr;
    next = 1;
  }
  // Each var argument with its slot and declared type.
  std::vector<std::tuple<TExVariable*, size_t, int32_t>> byRef;
  for (int32_t i = 0; i < F->ParamCount; ++i) {
    const TFuncParam& p = F->Params[static_cast<size_t>(i)];
    if (i < AParamCount && StackTop - AParamCount + 1 + i < 0)
      throw EHtScriptException(FormatScriptMessage(u"Not enough parameters in stack when calling function %s", {F->Name()}));
    TExVariable* arg = Argument(Params, StackTop, AParamCount, i);
    THtNativeValue& slot = slots[next++];
    if (WithArrays && (p.ParamType & kScriptArrayFlag) != 0) {
      const int32_t element = p.ParamType & ~kScriptArrayFlag;
      if (!IsArrayElementCode(element))
        throw EHtScriptException(FormatScriptMessage(u"Array type %s not supported", {Decimal(element)}));
      const Variant v = arg ? arg->FValue : p.DefaultValue;
      if (v.IsArray()) slot.Var = v;
      slots[next++].Int = v.IsArray() ? v.ArrayHigh() : -1;
      continue;
    }
    if (p.VarFlag) {
      // Missing: the routine works on a copy of the default, never the default itself.
      Variant copy;
      Variant& v = arg ? arg->FValue : (copy = p.DefaultValue);
      if (p.ParamType != 12) v = MadeType(v, p.ParamType);
      FillSlot(F, v, p.ParamType, false, slot);
      if (arg) byRef.emplace_back(arg, next - 1, p.ParamType);
      continue;
    }
    const Variant v = arg ? arg->FValue : p.DefaultValue;
    FillSlot(F, v, p.ParamType, v.IsArray() && (p.ParamType & kScriptArrayFlag) == 0, slot);
  }
  THtNativeValue result;
  r.Invoke(slots, result);
  for (auto& [variable, at, code] : byRef) variable->FValue = SlotAsVariant(slots[at], code);
  Res = ResultAsVariant(result, F->ResultType);
}

void CallNativeDirect(TScriptFunc* F, TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                      Variant& Res) {
  CallNative(F, false, AObject, Params, StackTop, AParamCount, Res);
}

const Variant& Top(TScriptStack& Params, int32_t StackTop, int32_t Back) {
  TExVariable* v = Params.at(static_cast<size_t>(StackTop - Back));
  v->RunGetHook();
  return v->FValue;
}

// The declaration's codes against the C++ signature; the instance of a method is an
// object, and an array parameter is followed by its high bound (Int64).
bool SameShape(const TScriptFunc* F, const THtNativeRoutine& R, String& Why) {
  auto fits = [](int32_t Declared, int32_t Native) {
    if (Declared == Native) return true;
    if (Native == 5) return Declared == 7 || Declared == 10;
    if (Native == 258) return Declared == 8 || Declared == 256;
    return false;
  };
  size_t at = 0;
  if (F->IsMethod || F->ObjectPtr) {
    if (R.ParamCodes.empty() || R.ParamCodes[0] != kScriptObjectType) {
      Why = u"a method's first parameter is its object";
      return false;
    }
    at = 1;
  }
  bool tooFew = false;
  for (int32_t i = 0; i < F->ParamCount; ++i, ++at) {
    const TFuncParam& p = F->Params[static_cast<size_t>(i)];
    const bool isArray = (p.ParamType & kScriptArrayFlag) != 0;
    if (at >= R.ParamCodes.size()) {
      tooFew = true;
      break;
    }
    if (!fits(p.ParamType, R.ParamCodes[at]) || p.VarFlag != R.ParamByRef[at] ||
        (isArray && (at + 1 >= R.ParamCodes.size() || R.ParamCodes[at + 1] != 20 || R.ParamByRef[at + 1]))) {
      Why = u"parameter " + Decimal(i + 1) + u" differs from the native routine's";
      return false;
    }
    if (isArray) ++at;
  }
  if (tooFew || at != R.ParamCodes.size()) {
    Why = u"the native routine takes " + Decimal(static_cast<int64_t>(R.ParamCodes.size())) + u" parameters";
    return false;
  }
  if (!fits(F->ResultType, R.ResultCode)) {
    Why = u"the result differs from the native routine's";
    return false;
  }
  return true;
}

}  // namespace

double HtVariantToDouble(const Variant& Value) {
  switch (Value.VType()) {
    case platform::varEmpty:
    case platform::varNull: return 0;
    case platform::varOleStr:
    case platform::varString:
    case platform::varUString: return HtStrToFloatStrict(VarToString(Value), u'.', u' ');
    default: return VarToDouble(Value);
  }
}

void HtSelectNativeCaller(TScriptFunc* F) {
  auto shape = [F](int32_t Result, std::initializer_list<int32_t> Codes) {
    if (F->ResultType != Result || F->ParamCount != static_cast<int32_t>(Codes.size())) return false;
    int32_t i = 0;
    for (int32_t c : Codes)
      if (F->Params[static_cast<size_t>(i++)].ParamType != c) return false;
    return true;
  };
  bool hasArray = false;
  bool hasVar = false;
  for (int32_t i = 0; i < F->ParamCount; ++i) {
    const TFuncParam& p = F->Params[static_cast<size_t>(i)];
    hasArray = hasArray || (p.ParamType & kScriptArrayFlag) != 0 || p.ParamType == kScriptRecordType;
    hasVar = hasVar || p.VarFlag;
  }
  std::shared_ptr<THtNativeRoutine> r = F->Native;
  // 1. and 2. Arrays, records and Variant results go through the reflection caller.
  if ((F->ResultType & kScriptArrayFlag) != 0 || F->ResultType == kScriptRecordType || F->ResultType == 12 ||
      hasArray) {
    F->CallerKind = THtNativeCallerKind::Invoke;
    F->NativeCaller = [F](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                          Variant& Res) { CallNative(F, true, AObject, Params, StackTop, AParamCount, Res); };
    return;
  }
  F->CallerKind = THtNativeCallerKind::Direct;
  F->NativeCaller = [F](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount, Variant& Res) {
    CallNativeDirect(F, AObject, Params, StackTop, AParamCount, Res);
  };
  // 3.
  if (F->ClassPtr || F->ObjectPtr || F->IsConstructor || F->IsDestructor || F->IsMethod || hasVar) return;
  // 4. The fast callers take exactly their argument count (a default is no argument).
  if (shape(10, {10}) && r->ExtOfExt) {
    F->CallerKind = THtNativeCallerKind::ExtOfExt;
    F->NativeCaller = [F, r](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                             Variant& Res) {
      if (AParamCount != 1) return CallNativeDirect(F, AObject, Params, StackTop, AParamCount, Res);
      Res = Variant(r->ExtOfExt(VarToDouble(Top(Params, StackTop, 0))));
    };
  } else if (shape(258, {3}) && r->StrOfInt) {
    F->CallerKind = THtNativeCallerKind::StrOfInt;
    F->NativeCaller = [F, r](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                             Variant& Res) {
      if (AParamCount != 1) return CallNativeDirect(F, AObject, Params, StackTop, AParamCount, Res);
      Res = Variant(r->StrOfInt(VarToInteger(Top(Params, StackTop, 0))));
    };
  } else if (shape(258, {258}) && r->StrOfStr) {
    F->CallerKind = THtNativeCallerKind::StrOfStr;
    F->NativeCaller = [F, r](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                             Variant& Res) {
      if (AParamCount != 1) return CallNativeDirect(F, AObject, Params, StackTop, AParamCount, Res);
      Res = Variant(r->StrOfStr(VarToString(Top(Params, StackTop, 0))));
    };
  } else if (shape(3, {258, 258}) && r->IntOfStrStr) {
    F->CallerKind = THtNativeCallerKind::IntOfStrStr;
    F->NativeCaller = [F, r](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                             Variant& Res) {
      if (AParamCount != 2) return CallNativeDirect(F, AObject, Params, StackTop, AParamCount, Res);
      Variant& a = Params.at(static_cast<size_t>(StackTop - 1))->FValue;
      Variant& b = Params.at(static_cast<size_t>(StackTop))->FValue;
      Top(Params, StackTop, 1);
      Top(Params, StackTop, 0);
      if (a.VType() == 258 && b.VType() == 258) {
        Res = Variant(r->IntOfStrStr(a.RawText(), b.RawText()));
        return;
      }
      // A Null argument becomes the empty text in the argument variable itself.
      if (a.IsNull()) a = Variant(String());
      if (b.IsNull()) b = Variant(String());
      Res = Variant(r->IntOfStrStr(VarToString(a), VarToString(b)));
    };
  } else if (shape(3, {5}) && r->IntOfDouble) {
    F->CallerKind = THtNativeCallerKind::IntOfDouble;
    F->NativeCaller = [F, r](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                             Variant& Res) {
      if (AParamCount != 1) return CallNativeDirect(F, AObject, Params, StackTop, AParamCount, Res);
      const Variant& v = Top(Params, StackTop, 0);
      Res = Variant(r->IntOfDouble(v.VType() == 5 ? v.RawDouble() : VarToDouble(v)));
    };
  }
}

namespace {
thread_local THtScriptParser* gCallingParser = nullptr;
}  // namespace

THtScriptParser* HtCallingParser() { return gCallingParser; }

namespace native_detail {

void HtCheckCallersArrayLength(size_t Length) {
  if (gCallingParser) gCallingParser->CheckArrayLength(Length);
}

}  // namespace native_detail

THtCallingParserScope::THtCallingParserScope(THtScriptParser* Parser) : FPrevious(gCallingParser) {
  gCallingParser = Parser;
}
THtCallingParserScope::~THtCallingParserScope() { gCallingParser = FPrevious; }

namespace native_detail {

TObject* HtArrayElementObject(const Variant& V) { return HtVarToObjectOrNil(V); }
Variant HtArrayObjectElement(TObject* O) { return HtVarFromObject(O); }

}  // namespace native_detail

TScriptFunc* HtRegisterNativeRoutine(THtScriptParser& Parser, const String& Declaration,
                                     std::shared_ptr<THtNativeRoutine> Routine, TObject* AObject, bool AIsMethod,
                                     bool Autofree) {
  TScriptFunc* f = Parser.RegisterFunc(Declaration, nullptr, AObject, nullptr, true, Autofree, AIsMethod);
  try {
    HtAttachNativeRoutine(f, std::move(Routine), Declaration);
  } catch (const EHtScriptException&) {
    // Only this function leaves its bucket: earlier ones of the same name stay.
    if (THtProcBucket* b = Parser.Procedures()->FindBucket(f->FunName)) b->Items.Remove(f);
    throw;
  }
  return f;
}

void HtAttachNativeRoutine(TScriptFunc* F, std::shared_ptr<THtNativeRoutine> Routine, const String& Declaration) {
  String why;
  if (!SameShape(F, *Routine, why))
    throw EHtScriptException(FormatScriptMessage(u"Error registering function %s: %s", {Declaration, why}));
  F->Native = std::move(Routine);
  HtSelectNativeCaller(F);
}

}  // namespace vyk
