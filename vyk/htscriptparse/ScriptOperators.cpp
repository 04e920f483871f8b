// The operators of compiled expressions over Variants: each takes its operands from the
// top of the run stack and leaves its result in the left operand's slot, made writable
// first so that a named variable never changes. The common numeric pairs compute in
// place; anything else goes through the platform's general operations (VariantOps.h).
#include <cstdint>

#include "platform/rtl/VariantOps.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

using namespace platform;

namespace {

// Characters a joined text gets room for past its end.
constexpr size_t kJoinHeadroom = 64;

[[noreturn]] void RaiseErrorInExpression() { throw EHtScriptException(u"Error in expression"); }

bool IsNumericCode(TVarType T) { return (T >= varSmallint && T <= varDate) || (T >= varByte && T <= varUInt64); }

// The Int64 result of the general addition in the narrowest kind that holds it; 4294967295
// deliberately stays Int64.
Variant Narrowed(Variant V) {
  if (V.VType() != varInt64) return V;
  const int64_t n = V.RawInt();
  if (n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
  if (n >= 0 && n <= 4294967294LL) return Variant::FromLongWord(static_cast<uint32_t>(n));
  return V;
}

Variant AddGeneral(const Variant& L, const Variant& R) { return Narrowed(VarAdd(L, R)); }

// A Date operand makes the result a Date.
void RetagAsDate(Variant& V) {
  if (V.VType() == varDouble) {
    V.SetVType(varDate);
  } else if (V.VType() != varDate) {
    V = Variant::FromDate(VarToDouble(V));
  }
}

Variant TextAsNumber(const Variant& V) { return Variant(HtStrToFloat(V.RawText())); }

// The script's equality: objects by identity, one Null never equal, texts exactly.
bool ScriptEquals(const Variant& L, const Variant& R) {
  if (L.VType() == kScriptObjectType || R.VType() == kScriptObjectType) return L.Payload() == R.Payload();
  if (L.IsNull() != R.IsNull()) return false;
  const bool lText = L.VType() == varUString || L.VType() == varString;
  const bool rText = R.VType() == varUString || R.VType() == varString;
  if (lText || rText) return VarToString(L) == VarToString(R);
  return VarEquals(L, R);
}

// The order of a document formula, a spreadsheet's: numbers below texts below Booleans,
// texts without letter case, an empty value as 0 beside a number and as an empty text
// beside a text. Never raises.
int DocumentRank(const Variant& V) {
  if (V.VType() == varBoolean) return 2;
  if (V.IsText()) return 1;
  return 0;
}

int Sign(int C) { return C < 0 ? -1 : C > 0 ? 1 : 0; }

// Texts letter case aside: ASCII folded in place, any other text through the full
// lower-casing.
int CompareWithoutCase(const Variant& L, const Variant& R) {
  if (L.VType() == varUString && R.VType() == varUString) {
    const String& a = L.RawText();
    const String& b = R.RawText();
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i) {
      char16_t x = a[i], y = b[i];
      if (x >= 128 || y >= 128) {
        ascii = false;
        break;
      }
      if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
      if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
      if (x != y) return x < y ? -1 : 1;
    }
    if (ascii) {
      // The longer text's rest decides only when it is ASCII too.
      const String& longer = a.size() > b.size() ? a : b;
      bool restAscii = true;
      for (size_t i = n; i < longer.size() && restAscii; ++i) restAscii = longer[i] < 128;
      if (restAscii) return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    }
  }
  return Sign(LowerCase(VarToString(L)).compare(LowerCase(VarToString(R))));
}

int DocumentCompare(const Variant& L, const Variant& R) {
  // The common pairs of a cell's number and a literal, directly.
  const TVarType lt = L.VType(), rt = R.VType();
  if ((lt == varDouble || lt == varInteger) && (rt == varDouble || rt == varInteger)) {
    const double x = lt == varDouble ? L.RawDouble() : static_cast<double>(L.RawInt());
    const double y = rt == varDouble ? R.RawDouble() : static_cast<double>(R.RawInt());
    return x > y ? 1 : x == y ? 0 : -1;
  }
  const bool lEmpty = L.IsEmpty() || L.IsNull(), rEmpty = R.IsEmpty() || R.IsNull();
  if (lEmpty && rEmpty) return 0;
  const Variant& l = lEmpty ? (R.IsText() ? Variant(u"") : Variant(int32_t{0})) : L;
  const Variant& r = rEmpty ? (L.IsText() ? Variant(u"") : Variant(int32_t{0})) : R;
  const int lr = DocumentRank(l), rr = DocumentRank(r);
  if (lr != rr) return lr < rr ? -1 : 1;
  if (lr == 1) return CompareWithoutCase(l, r);
  if (lr == 2) return l.RawBool() == r.RawBool() ? 0 : l.RawBool() ? 1 : -1;
  // Whole numbers exactly; Not-a-Number answers "below" so that no comparison holds twice.
  switch (VarCompareValue(l, r)) {
    case TVariantRelationship::vrEqual:
      return 0;
    case TVariantRelationship::vrGreaterThan:
      return 1;
    default:
      return -1;
  }
}

// Whether the comparison Op holds for the order Sign of left against right.
bool Holds(TExOperation Op, int Sign) {
  switch (Op) {
    case eoEq:
      return Sign == 0;
    case eoNotEQ:
      return Sign != 0;
    case eoAbove:
      return Sign > 0;
    case eoAboveEq:
      return Sign >= 0;
    case eoLess:
      return Sign < 0;
    default:
      return Sign <= 0;
  }
}

bool Compare(TExOperation Op, const Variant& L, const Variant& R, bool Document) {
  if (Document) return Holds(Op, DocumentCompare(L, R));
  if (L.VType() == varInteger && R.VType() == varInteger) {
    const int64_t a = L.RawInt(), b = R.RawInt();
    return Holds(Op, a < b ? -1 : a > b ? 1 : 0);
  }
  if (Op == eoEq || Op == eoNotEQ) return ScriptEquals(L, R) == (Op == eoEq);
  switch (VarCompareValue(L, R)) {
    case TVariantRelationship::vrEqual:
      return Holds(Op, 0);
    case TVariantRelationship::vrLessThan:
      return Holds(Op, -1);
    case TVariantRelationship::vrGreaterThan:
      return Holds(Op, 1);
    default:
      // Values without an order: no magnitude comparison holds.
      return false;
  }
}

bool IsOneCharText(const Variant& V) { return V.VType() == varUString && V.RawText().size() == 1; }

// The bound of a range, as the signed 32-bit field it is stored in.
int32_t RangeField(uint64_t Payload, bool Upper) {
  return static_cast<int32_t>(static_cast<uint32_t>(Upper ? Payload >> 32 : Payload));
}

}  // namespace

bool VarInSet(const Variant& Value, const Variant& Set) {
  const int32_t low = Set.ArrayLow(), high = Set.ArrayHigh();
  for (int32_t i = low; i <= high; ++i) {
    const Variant& e = Set.GetElement(i);
    if (e.IsArray()) {
      const Variant& a = e.GetElement(e.ArrayLow());
      const Variant& b = e.GetElement(e.ArrayLow() + 1);
      if (IsOneCharText(Value)) {
        const int32_t c = Value.RawText()[0];
        if (c >= VarToInteger(a) && c <= VarToInteger(b)) return true;
      } else if (VarGreaterEq(Value, a) && VarLessEq(Value, b)) {
        return true;
      }
    } else if (VarEquals(e, Value)) {
      return true;
    }
  }
  return false;
}

Variant HtRangeBounds(const Variant& Range) {
  Variant pair = Variant::CreateArray(0, 1);
  pair.PutElement(0, Variant(RangeField(Range.Payload(), true)));
  pair.PutElement(1, Variant(RangeField(Range.Payload(), false)));
  return pair;
}

void TScriptExpression::CheckDocumentText(const Variant& V) {
  if (!V.IsText()) return;
  CheckDocumentText(V.VType() == varString ? V.RawAnsi().size() : V.RawText().size());
}

void TScriptExpression::CheckDocumentText(size_t Length) {
  Parser()->CheckTextLength(Length);
  if (Profile == TScriptProfile::spDocument && Length > kMaxDocumentTextLength)
    Parser()->RaiseScriptErrorFmt(u"A document formula's text is longer than %d characters",
                                  {AsciiToString(std::to_string(kMaxDocumentTextLength))});
}

bool TScriptExpression::JoinTexts(int32_t At, TExVariable* Left, const Variant& Right) {
  const Variant& lv = Left->FValue;
  if (lv.VType() != varUString || Right.VType() != varUString) return false;
  const String& b = Right.RawText();
  const size_t length = lv.RawText().size() + b.size();
  // Before the text grows: a text past the limit is never built.
  CheckDocumentText(length);
  // The text of an assignment's target added to first (s := s + a) grows in place.
  if (FAppendTarget && TakeAppendTarget(At, Left, b)) return true;
  // A temporary that alone holds its text grows in place (a + b + c copies a once).
  if (Left->IsTemp())
    if (String* text = Left->FValue.UnsharedText()) {
      text->append(b);
      --RunStackCount;
      return true;
    }
  // A little room past the end, for the next operand of the same chain.
  String joined;
  joined.reserve(length + kJoinHeadroom);
  joined.append(lv.RawText()).append(b);
  TempVar(At)->FValue = Variant(std::move(joined));
  --RunStackCount;
  return true;
}

void TScriptExpression::OpPlus(TExOperation) {
  if (RunStackCount < 2) RaiseErrorInExpression();
  const int32_t at = RunStackCount - 2;
  TExVariable* left = RunStack[static_cast<size_t>(at)];
  left->RunGetHook();
  TExVariable* right = RunStack[static_cast<size_t>(at + 1)];
  right->RunGetHook();
  if (JoinTexts(at, left, right->FValue)) return;
  Variant& l = TempCopy(at)->FValue;
  const Variant& r = right->FValue;
  --RunStackCount;
  const bool date = l.VType() == varDate || r.VType() == varDate;
  switch (l.VType()) {
    case varInteger:
      if (r.VType() == varInteger) {
        l = Variant(static_cast<int32_t>(static_cast<uint32_t>(l.RawInt()) + static_cast<uint32_t>(r.RawInt())));
      } else {
        l = VarAdd(l, r);
      }
      break;
    case varDouble:
      if (r.VType() == varDouble) {
        l = Variant(l.RawDouble() + r.RawDouble());
      } else {
        l = Variant(VarToDouble(VarAdd(r, l)));
      }
      break;
    case varLongWord: {
      const int64_t left = static_cast<int64_t>(l.Payload() & 0xFFFFFFFFu);
      int64_t sum;
      if (r.VType() == varInteger) {
        sum = left + r.RawInt();
      } else if (r.VType() == varWord || r.VType() == varLongWord) {
        sum = left + static_cast<int64_t>(r.Payload());
      } else {
        sum = VarToInt64(VarAdd(l, r));
      }
      l = sum < 0 || sum > 4294967295LL ? Variant(sum) : Variant::FromLongWord(static_cast<uint32_t>(sum));
      break;
    }
    case varUString:
      if (IsNumericCode(r.VType())) {
        l = VarAdd(TextAsNumber(l), r);
      } else if (r.VType() == varUString) {
        l = Variant(l.RawText() + r.RawText());
      } else {
        l = AddGeneral(l, r);
      }
      break;
    default:
      l = AddGeneral(l, r);
      break;
  }
  if (date) RetagAsDate(l);
  CheckDocumentText(l);
}

void TScriptExpression::OpMinus(TExOperation) {
  if (RunStackCount < 2) RaiseErrorInExpression();
  const int32_t at = RunStackCount - 2;
  TExVariable* right = RunStack[static_cast<size_t>(at + 1)];
  right->RunGetHook();
  RunStack[static_cast<size_t>(at)]->RunGetHook();
  Variant& l = TempCopy(at)->FValue;
  --RunStackCount;
  const bool date = l.VType() == varDate || right->FValue.VType() == varDate;
  if (l.VType() == varUString) l = TextAsNumber(l);
  Variant copy;
  const Variant* r = &right->FValue;
  if (r->VType() == varUString) {
    copy = TextAsNumber(*r);
    r = &copy;
  }
  if (l.VType() == varInteger && r->VType() == varInteger) {
    l = Variant(static_cast<int32_t>(static_cast<uint32_t>(l.RawInt()) - static_cast<uint32_t>(r->RawInt())));
  } else if (l.VType() == varDouble) {
    l = r->VType() == varDouble ? Variant(l.RawDouble() - r->RawDouble()) : Variant(VarToDouble(VarSub(l, *r)));
  } else {
    l = VarSub(l, *r);
  }
  if (date) RetagAsDate(l);
}

// Multiplication and real division share their steps: texts (also wide ones) read as
// numbers, the Integer and Double pairs compute in place.
void TScriptExpression::MultiplyOrDivide(bool Divide) {
  if (RunStackCount < 2) RaiseErrorInExpression();
  const int32_t at = RunStackCount - 2;
  TExVariable* right = RunStack[static_cast<size_t>(at + 1)];
  right->RunGetHook();
  RunStack[static_cast<size_t>(at)]->RunGetHook();
  Variant& l = TempCopy(at)->FValue;
  --RunStackCount;
  if (l.VType() == varUString || l.VType() == varOleStr) l = TextAsNumber(l);
  Variant copy;
  const Variant* r = &right->FValue;
  if (r->VType() == varUString || r->VType() == varOleStr) {
    copy = TextAsNumber(*r);
    r = &copy;
  }
  if (Divide) {
    l = l.VType() == varDouble && r->VType() == varDouble ? Variant(l.RawDouble() / r->RawDouble()) : VarRDiv(l, *r);
  } else if (l.VType() == varInteger && r->VType() == varInteger) {
    l = Variant(static_cast<int32_t>(static_cast<uint32_t>(l.RawInt()) * static_cast<uint32_t>(r->RawInt())));
  } else if (l.VType() == varDouble && r->VType() == varDouble) {
    l = Variant(l.RawDouble() * r->RawDouble());
  } else {
    l = VarMul(l, *r);
  }
}

void TScriptExpression::OpMul(TExOperation) { MultiplyOrDivide(false); }
void TScriptExpression::OpDiv(TExOperation) { MultiplyOrDivide(true); }

void TScriptExpression::OpGeneral(TExOperation Op) {
  // Unary.
  if (Op == eoNot || Op == eoRef || Op == eoAddress || Op == eoUnarMinus) {
    if (RunStackCount < 1) RaiseErrorInExpression();
    const int32_t at = RunStackCount - 1;
    RunStack[static_cast<size_t>(at)]->RunGetHook();
    Variant& v = TempCopy(at)->FValue;
    if (Op == eoNot) {
      v = VarNot(v);
    } else if (Op == eoUnarMinus) {
      v = v.VType() == varUString ? Variant(-HtStrToFloat(v.RawText())) : VarNeg(v);
    }
    return;
  }
  // Binary.
  if (RunStackCount < 2) RaiseErrorInExpression();
  const int32_t at = RunStackCount - 2;
  TExVariable* right = RunStack[static_cast<size_t>(at + 1)];
  right->RunGetHook();
  RunStack[static_cast<size_t>(at)]->RunGetHook();
  if (Op == eoIs) {
    const Variant& l = RunStack[static_cast<size_t>(at)]->FValue;
    const Variant& r = right->FValue;
    bool result = false;
    if (r.VType() == kScriptObjectType) {
      if (l.VType() == kScriptObjectType) {
        TObject* obj = HtVarToObject(l);
        auto* c = dynamic_cast<TScriptClass*>(HtObjectOfHandle(r.Payload()));
        if (!c) throw EHtScriptException(u"Invalid class typecast");
        const THtNativeClass* objClass = HtNativeClassOf(obj);
        result = objClass && c->ClassPtr && objClass->InheritsFrom(c->ClassPtr);
      }
    } else if (r.VType() == varInteger) {
      result = l.VType() == r.RawInt();
    }
    TempCopy(at)->FValue = Variant(result);
    --RunStackCount;
    return;
  }
  Variant& l = TempCopy(at)->FValue;
  const Variant& r = right->FValue;
  --RunStackCount;
  const bool document = Profile == TScriptProfile::spDocument;
  switch (Op) {
    case eoDivInt:
      // Two Integers directly; a zero divisor and the one quotient past Integer (the
      // lowest Integer by -1) take the general path with its error and its Int64.
      if (l.VType() == varInteger && r.VType() == varInteger && r.RawInt() != 0 &&
          !(r.RawInt() == -1 && l.RawInt() == INT32_MIN)) {
        l = Variant(static_cast<int32_t>(l.RawInt() / r.RawInt()));
      } else {
        l = VarIntDiv(l, r);
      }
      break;
    case eoMod:
      if (l.VType() == varInteger && r.VType() == varInteger && r.RawInt() != 0 && r.RawInt() != -1) {
        l = Variant(static_cast<int32_t>(l.RawInt() % r.RawInt()));
      } else {
        l = VarMod(l, r);
      }
      break;
    case eoAnd:
      l = VarAnd(l, r);
      break;
    case eoOr:
      if (l.VType() == varBoolean) {
        if (!l.RawBool()) l = Variant(VarToBoolean(r));
      } else {
        l = VarOr(l, r);
      }
      break;
    case eoXor:
      l = VarXor(l, r);
      break;
    case eoShl:
      l = VarShl(l, r);
      break;
    case eoShr:
      l = VarShr(l, r);
      break;
    case eoEq:
    case eoNotEQ:
    case eoAbove:
    case eoAboveEq:
    case eoLess:
    case eoLessEq:
      l = Variant(Compare(Op, l, r, document));
      break;
    case eoIn:
    case eoNotIn: {
      const bool in = r.VType() == kScriptObjectType ? Parser()->ObjectContains(l, HtVarToObject(r)) : VarInSet(l, r);
      l = Variant(Op == eoIn ? in : !in);
      break;
    }
    case eoRange: {
      uint64_t lower, upper;
      if (IsOneCharText(l) && IsOneCharText(r)) {
        lower = l.RawText()[0];
        upper = r.RawText()[0];
      } else {
        lower = static_cast<uint64_t>(VarToInt64(l));
        upper = static_cast<uint32_t>(VarToInteger(r));
      }
      l = Variant::FromRaw(static_cast<TVarType>(kScriptRangeType), (lower << 32) | (upper & 0xFFFFFFFFu));
      break;
    }
    default:
      break;
  }
}

}  // namespace vyk
