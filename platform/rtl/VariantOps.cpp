// The general operations over Variants (VariantOps.h): each operand is first sorted into
// one numeric class, the operation then runs in the wider class of the two.
#include "platform/rtl/VariantOps.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

using Int128 = __int128;

// The class an operand computes in; the order is the widening order of arithmetic.
enum class TNum { Int, Currency, Float, Date };

// Kind tells which member counts: Int for whole numbers, Scaled for a Currency, Float for both
// Float and Date. The others keep their defaults.
struct TOperand {
  TNum Kind = TNum::Int;
  // At most 32 bits wide (Booleans, Empty and the small integers among them).
  bool Narrow = true;
  bool Unsigned64 = false;
  // 128 bits hold both the signed and the unsigned 64-bit range, so sums and differences are exact
  // before IntResult picks a kind.
  Int128 Int = 0;
  // Ten-thousandths of a Currency.
  int64_t Scaled = 0;
  double Float = 0;
};

[[noreturn]] void RaiseInvalidOp() { throw EVariantInvalidOpError(std::string_view("Invalid variant operation")); }
[[noreturn]] void RaiseOverflow() { throw EVariantOverflowError(std::string_view("Variant overflow")); }
[[noreturn]] void RaiseDivByZero() { throw EDivByZero(std::string_view("Division by zero")); }

// Null is not among these codes, so callers must deal with it first.
bool IsUnknownCode(TVarType T) {
  if (T & varArray) return true;
  switch (T) {
    case varDispatch:
    case varError:
    case varVariant:
    case varUnknown:
    case varDecimal:
    case varAny:
      return true;
    default:
      return T > varUInt64 && T != varString && T != varUString;
  }
}

TOperand ReadOperand(const Variant& V) {
  TOperand o;
  switch (V.VType()) {
    // The defaults already describe Empty: a narrow whole number 0.
    case varEmpty:
      break;
    case varSmallint:
    case varInteger:
    case varShortInt:
      o.Int = V.RawInt();
      break;
    case varByte:
    case varWord:
      o.Int = static_cast<int64_t>(V.Payload());
      break;
    case varBoolean:
      o.Int = V.RawBool() ? -1 : 0;
      break;
    case varLongWord:
      o.Int = static_cast<int64_t>(V.Payload() & 0xFFFFFFFFu);
      // A LongWord can exceed the signed 32-bit range, so it counts as wide even when its value is
      // small.
      o.Narrow = false;
      break;
    case varInt64:
      o.Int = V.RawInt();
      o.Narrow = false;
      break;
    case varUInt64:
      o.Int = static_cast<Int128>(V.Payload());
      o.Narrow = false;
      o.Unsigned64 = true;
      break;
    case varSingle:
      o.Kind = TNum::Float;
      o.Float = V.RawSingle();
      break;
    case varDouble:
      o.Kind = TNum::Float;
      o.Float = V.RawDouble();
      break;
    case varCurrency:
      o.Kind = TNum::Currency;
      o.Scaled = V.RawInt();
      break;
    case varDate:
      o.Kind = TNum::Date;
      o.Float = V.RawDouble();
      break;
    case varOleStr:
    case varString:
    case varUString:
      o.Kind = TNum::Float;
      // A text beside a number is read as a Double, so "2" times 3 gives a Double 6. A text that
      // is no number raises the type cast error from VarToDouble.
      o.Float = VarToDouble(V);
      break;
    default:
      RaiseInvalidOp();
  }
  return o;
}

double AsFloat(const TOperand& O) {
  switch (O.Kind) {
    case TNum::Int:
      return static_cast<double>(O.Int);
    case TNum::Currency:
      return static_cast<double>(O.Scaled) / 10000.0;
    default:
      return O.Float;
  }
}

// A whole-number result in the narrowest kind the operands allow.
Variant IntResult(Int128 Value, bool Narrow, bool Unsigned64) {
  // Two narrow operands give an Integer while it fits: 2147483647 + 1 moves on to an Int64. A wide
  // operand rules out Integer even for small results, and an unsigned one makes results of zero or
  // more UInt64, so UInt64 5 minus 7 is the Int64 -2 but 5 plus 1 is a UInt64.
  if (Narrow && Value >= INT32_MIN && Value <= INT32_MAX) return Variant(static_cast<int32_t>(Value));
  if (Value >= INT64_MIN && Value <= INT64_MAX && !(Unsigned64 && Value >= 0))
    return Variant(static_cast<int64_t>(Value));
  if (Value >= 0 && Value <= static_cast<Int128>(UINT64_MAX)) return Variant::FromUInt64(static_cast<uint64_t>(Value));
  RaiseOverflow();
}

Variant CurrencyResult(Int128 Scaled) {
  if (Scaled < INT64_MIN || Scaled > INT64_MAX) RaiseOverflow();
  return Variant::FromCurrency(static_cast<int64_t>(Scaled));
}

// Meant for whole numbers and Currencies only, as Float is not looked at. Whole numbers beyond
// 922337203685477 raise.
int64_t ToScaled(const TOperand& O) {
  if (O.Kind == TNum::Currency) return O.Scaled;
  const Int128 s = O.Int * 10000;
  if (s < INT64_MIN || s > INT64_MAX) RaiseOverflow();
  return static_cast<int64_t>(s);
}

enum class TArith { Add, Sub, Mul };

Variant Arithmetic(const Variant& A, const Variant& B, TArith Op) {
  // Null is tested ahead of the unknown kinds, so Null beside one of them still gives Null.
  if (A.IsNull() || B.IsNull()) return Variant::Null();
  if (IsUnknownCode(A.VType()) || IsUnknownCode(B.VType())) RaiseInvalidOp();
  const TOperand a = ReadOperand(A), b = ReadOperand(B);
  // The enumerators are compared by position, so reordering TNum would change the result kinds.
  TNum kind = a.Kind > b.Kind ? a.Kind : b.Kind;
  // A product involving a Date is no longer a date and comes back as a Double.
  if (Op == TArith::Mul && kind == TNum::Date) kind = TNum::Float;
  switch (kind) {
    case TNum::Int: {
      const bool narrow = a.Narrow && b.Narrow, unsigned64 = a.Unsigned64 || b.Unsigned64;
      if (Op == TArith::Add) return IntResult(a.Int + b.Int, narrow, unsigned64);
      if (Op == TArith::Sub) return IntResult(a.Int - b.Int, narrow, unsigned64);
      // Two 64-bit factors may leave 128 bits.
      const long double approx = static_cast<long double>(a.Int) * static_cast<long double>(b.Int);
      // The estimate only has to keep the real product within 128 bits. The limit lies a little
      // above the UInt64 maximum of about 1.845e19, so IntResult would refuse whatever is refused
      // here, and it judges the rest exactly.
      if (std::fabs(approx) > 1.9e19L) RaiseOverflow();
      return IntResult(a.Int * b.Int, narrow, unsigned64);
    }
    case TNum::Currency: {
      const Int128 x = ToScaled(a), y = ToScaled(b);
      if (Op == TArith::Add) return CurrencyResult(x + y);
      if (Op == TArith::Sub) return CurrencyResult(x - y);
      // A whole factor scales directly; two Currencies drop one scale, rounding half away.
      if (a.Kind == TNum::Int) return CurrencyResult(a.Int * b.Scaled);
      if (b.Kind == TNum::Int) return CurrencyResult(a.Scaled * b.Int);
      // The product carries the scale twice. 1.5 times 0.0001 is 15000 * 1; adding 5000 and
      // dividing by 10000 gives 2, which is 0.0002. The offset takes the sign of p because the
      // division truncates toward zero.
      const Int128 p = x * y;
      return CurrencyResult((p + (p >= 0 ? 5000 : -5000)) / 10000);
    }
    case TNum::Float:
    case TNum::Date: {
      const double x = AsFloat(a), y = AsFloat(b);
      const double r = Op == TArith::Add ? x + y : Op == TArith::Sub ? x - y : x * y;
      // Sums and differences stay Dates, even one Date minus another.
      return kind == TNum::Date ? Variant::FromDate(r) : Variant(r);
    }
  }
  RaiseInvalidOp();
}

// Both operands of a whole-number operation, with whether the result may stay 32 bits.
struct TWhole {
  int64_t A = 0, B = 0;
  bool Narrow = true;
};

// Only the 64-bit kinds (LongWord among them, as its values pass 32 bits) widen a
// whole-number result; floats, Currency and texts give Integers where the result fits.
bool IsNarrowWhole(TVarType T) { return T != varLongWord && T != varInt64 && T != varUInt64; }

// Floats and Currencies are rounded half to even before the operation, so 2.5 enters as 2. Callers
// handle Null first, as VarToInt64 would raise on it.
TWhole ReadWhole(const Variant& A, const Variant& B) {
  if (IsUnknownCode(A.VType()) || IsUnknownCode(B.VType())) RaiseInvalidOp();
  TWhole w;
  w.A = VarToInt64(A);
  w.B = VarToInt64(B);
  w.Narrow = IsNarrowWhole(A.VType()) && IsNarrowWhole(B.VType());
  return w;
}

// A logical operation is Boolean when both sides are Booleans, or one is and the other a
// text that reads as one.
bool LogicalIsBoolean(const Variant& A, const Variant& B, bool& X, bool& Y) {
  const bool aBool = A.VType() == varBoolean, bBool = B.VType() == varBoolean;
  if (!aBool && !bBool) return false;
  // A Boolean beside a number is left to the bitwise path. Beside a text the choice is final: if
  // the text does not read as a Boolean, VarToBoolean raises and nothing falls back to numbers.
  if (!(aBool || A.IsText()) || !(bBool || B.IsText())) return false;
  X = VarToBoolean(A);
  Y = VarToBoolean(B);
  return true;
}

enum class TLogic { And, Or, Xor };

Variant Logical(const Variant& A, const Variant& B, TLogic Op) {
  if (A.IsNull() || B.IsNull()) return Variant::Null();
  bool x = false, y = false;
  if (LogicalIsBoolean(A, B, x, y))
    return Variant(Op == TLogic::And ? (x && y) : Op == TLogic::Or ? (x || y) : (x != y));
  // True enters as -1 here, so True and 6 gives 6.
  const TWhole w = ReadWhole(A, B);
  const int64_t r = Op == TLogic::And ? (w.A & w.B) : Op == TLogic::Or ? (w.A | w.B) : (w.A ^ w.B);
  return IntResult(r, w.Narrow, false);
}

Variant Shift(const Variant& A, const Variant& B, bool Left) {
  if (A.IsNull() || B.IsNull()) return Variant::Null();
  const TWhole w = ReadWhole(A, B);
  // The left operand alone sets the width and the result kind; the kind of the count plays no
  // part.
  if (IsNarrowWhole(A.VType())) {
    // Masking makes a count of 33 act as 1 and avoids shifting by the full width, which C++ leaves
    // undefined. The value is unsigned, so right shifts fill with zeros: -1 shifted right by 1
    // gives 2147483647.
    const uint32_t v = static_cast<uint32_t>(w.A), n = static_cast<uint32_t>(w.B) & 31u;
    return Variant(static_cast<int32_t>(Left ? v << n : v >> n));
  }
  const uint64_t v = static_cast<uint64_t>(w.A), n = static_cast<uint64_t>(w.B) & 63u;
  return Variant(static_cast<int64_t>(Left ? v << n : v >> n));
}

int CompareOrdinal(const String& X, const String& Y) {
  const int c = X.compare(Y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TVariantRelationship FromSign(int Sign) {
  return Sign < 0 ? TVariantRelationship::vrLessThan
                  : Sign > 0 ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual;
}

}  // namespace

Variant VarAdd(const Variant& A, const Variant& B) {
  // Texts concatenate; Empty beside a text is an empty text.
  if ((A.IsText() || A.IsEmpty()) && (B.IsText() || B.IsEmpty()) && (A.IsText() || B.IsText()))
    return Variant(VarToString(A) + VarToString(B));
  // A text beside a number is added and not joined: "2" plus 3 gives 5. A text beside Null ends
  // here as well and gives Null.
  return Arithmetic(A, B, TArith::Add);
}

Variant VarSub(const Variant& A, const Variant& B) { return Arithmetic(A, B, TArith::Sub); }

Variant VarMul(const Variant& A, const Variant& B) { return Arithmetic(A, B, TArith::Mul); }

Variant VarRDiv(const Variant& A, const Variant& B) {
  if (A.IsNull() || B.IsNull()) return Variant::Null();
  if (IsUnknownCode(A.VType()) || IsUnknownCode(B.VType())) RaiseInvalidOp();
  // Both sides become doubles even when they are whole numbers, so 7 / 2 gives 3.5.
  return Variant(AsFloat(ReadOperand(A)) / AsFloat(ReadOperand(B)));
}

Variant VarIntDiv(const Variant& A, const Variant& B) {
  if (A.IsNull() || B.IsNull()) return Variant::Null();
  const TWhole w = ReadWhole(A, B);
  if (w.B == 0) RaiseDivByZero();
  // The quotient would be 2^63, which int64_t cannot hold, and the division itself would be
  // undefined.
  if (w.A == INT64_MIN && w.B == -1) RaiseOverflow();
  // Division truncates toward zero: -7 by 2 gives -3.
  return IntResult(w.A / w.B, w.Narrow, false);
}

Variant VarMod(const Variant& A, const Variant& B) {
  if (A.IsNull() || B.IsNull()) return Variant::Null();
  const TWhole w = ReadWhole(A, B);
  if (w.B == 0) RaiseDivByZero();
  // The remainder by -1 is 0 for any number, and answering early avoids the undefined INT64_MIN %
  // -1.
  if (w.B == -1) return IntResult(0, w.Narrow, false);
  // The remainder takes the sign of the left operand: -7 by 2 leaves -1.
  return IntResult(w.A % w.B, w.Narrow, false);
}

Variant VarAnd(const Variant& A, const Variant& B) { return Logical(A, B, TLogic::And); }
Variant VarOr(const Variant& A, const Variant& B) { return Logical(A, B, TLogic::Or); }
Variant VarXor(const Variant& A, const Variant& B) { return Logical(A, B, TLogic::Xor); }
Variant VarShl(const Variant& A, const Variant& B) { return Shift(A, B, true); }
Variant VarShr(const Variant& A, const Variant& B) { return Shift(A, B, false); }

Variant VarNot(const Variant& A) {
  if (A.IsNull()) return Variant::Null();
  if (A.VType() == varBoolean) return Variant(!A.RawBool());
  if (A.IsText()) {
    // A text that is a whole number is bitwise; "true" and "false" are logical.
    int64_t i = 0;
    bool b = false;
    // The whole-number reading comes first because TextToBoolean would accept "5" as well; as it
    // is, "5" gives -6.
    if (TextToInt64(VarToString(A), i)) return IntResult(~static_cast<Int128>(i), true, false);
    // TextToBoolean also takes fractions, so "1.5" gives False. A text that neither reader accepts
    // goes on to VarToInt64, which raises.
    if (TextToBoolean(VarToString(A), b)) return Variant(!b);
  }
  if (IsUnknownCode(A.VType())) RaiseInvalidOp();
  return IntResult(~VarToInt64(A), IsNarrowWhole(A.VType()), false);
}

Variant VarNeg(const Variant& A) {
  if (A.IsNull()) return Variant::Null();
  if (IsUnknownCode(A.VType())) RaiseInvalidOp();
  const TOperand o = ReadOperand(A);
  switch (o.Kind) {
    case TNum::Int:
      // Negated in 128 bits, so the lowest Integer becomes the Int64 2147483648 and the lowest
      // Int64 becomes a UInt64 of 2^63.
      return IntResult(-o.Int, o.Narrow, false);
    case TNum::Currency:
      return CurrencyResult(-static_cast<Int128>(o.Scaled));
    case TNum::Float:
      return Variant(-o.Float);
    case TNum::Date:
      return Variant::FromDate(-o.Float);
  }
  RaiseInvalidOp();
}

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
  using enum TVariantRelationship;
  // Null sorts below everything else and equals another Null, unlike in the arithmetic operations,
  // where it makes the result Null.
  if (A.IsNull() || B.IsNull()) return A.IsNull() && B.IsNull() ? vrEqual : A.IsNull() ? vrLessThan : vrGreaterThan;
  if (A.IsEmpty() && B.IsEmpty()) return vrEqual;
  // These kinds have no order, so the answer is only equal or not equal.
  if (IsUnknownCode(A.VType()) || IsUnknownCode(B.VType())) return VarSameValue(A, B) ? vrEqual : vrNotEqual;
  // Two texts compare by their characters, so "10" is less than "9". Against a number a text is
  // read as one instead, and Empty counts as an empty text here but as 0 beside a number.
  if ((A.IsText() || A.IsEmpty()) && (B.IsText() || B.IsEmpty()))
    return FromSign(CompareOrdinal(VarToString(A), VarToString(B)));
  const TOperand a = ReadOperand(A), b = ReadOperand(B);
  // Compared in 128 bits, so a large UInt64 ranks above a negative Int64, with no loss through
  // doubles.
  if (a.Kind == TNum::Int && b.Kind == TNum::Int) return FromSign(a.Int < b.Int ? -1 : a.Int > b.Int ? 1 : 0);
  if (a.Kind == TNum::Currency && b.Kind == TNum::Currency) return FromSign(a.Scaled < b.Scaled ? -1 : a.Scaled > b.Scaled);
  const double x = AsFloat(a), y = AsFloat(b);
  // NaN has no place in the order; vrNotEqual makes all five comparison functions below return
  // false.
  if (std::isnan(x) || std::isnan(y)) return vrNotEqual;
  return FromSign(x < y ? -1 : x > y ? 1 : 0);
}

bool VarEquals(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == TVariantRelationship::vrEqual; }
bool VarLess(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == TVariantRelationship::vrLessThan; }
bool VarGreater(const Variant& A, const Variant& B) {
  return VarCompareValue(A, B) == TVariantRelationship::vrGreaterThan;
}
bool VarLessEq(const Variant& A, const Variant& B) {
  // Both accepted outcomes are named, as the opposite of VarGreater would be true for vrNotEqual
  // too.
  const TVariantRelationship r = VarCompareValue(A, B);
  return r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual;
}
bool VarGreaterEq(const Variant& A, const Variant& B) {
  const TVariantRelationship r = VarCompareValue(A, B);
  return r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual;
}

}  // namespace platform
