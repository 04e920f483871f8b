// The general operations over Variants: arithmetic, integer division and modulus, the
// logical and bitwise operators, shifts, negation and the comparisons, over any mix of
// kinds.
//
// Rules: Null in an arithmetic or logical operation gives Null. Empty stands for 0 beside
// a number and for an empty text beside a text. Two texts add by concatenation; a text
// beside a number reads as a Double (the conversion error when it reads as none).
// Booleans count as the integers -1 and 0, except that two Booleans (or a Boolean and a
// text that reads as one) give a Boolean in and, or, xor and not. Whole numbers compute
// exactly: the result is an Integer while both operands are of at most 32 bits and it
// fits, else an Int64 (a UInt64 past that range), else "Variant overflow". Currency stays
// Currency beside whole numbers, a Date stays a Date in addition and subtraction, any
// float gives a Double. Objects, arrays and codes the platform does not know take part in
// no operation ("Invalid variant operation"); they compare only for equality, by code and
// payload.
#pragma once

#include "platform/rtl/Variant.h"

namespace platform {

// "Invalid variant operation".
class EVariantInvalidOpError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};
// "Division by zero": integer division or modulus by 0.
class EDivByZero : public Exception {
 public:
  using Exception::Exception;
};

Variant VarAdd(const Variant& A, const Variant& B);
Variant VarSub(const Variant& A, const Variant& B);
Variant VarMul(const Variant& A, const Variant& B);
// Real division: a Double (IEEE infinities and NaN for a zero divisor).
Variant VarRDiv(const Variant& A, const Variant& B);
// Both operands as whole numbers (floats rounded half to even).
Variant VarIntDiv(const Variant& A, const Variant& B);
Variant VarMod(const Variant& A, const Variant& B);
Variant VarAnd(const Variant& A, const Variant& B);
Variant VarOr(const Variant& A, const Variant& B);
Variant VarXor(const Variant& A, const Variant& B);
// The count is taken modulo the operand's width (32 or 64 bits).
Variant VarShl(const Variant& A, const Variant& B);
Variant VarShr(const Variant& A, const Variant& B);
Variant VarNot(const Variant& A);
// A text reads as a Double first.
Variant VarNeg(const Variant& A);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// Null equals Null and stands below every other value; texts compare code unit by code
// unit (letter case counts); a text beside a number reads as a Double. vrNotEqual for
// values that have no order (NaN, objects, arrays, unknown codes that differ).
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
bool VarEquals(const Variant& A, const Variant& B);
bool VarLess(const Variant& A, const Variant& B);
bool VarLessEq(const Variant& A, const Variant& B);
bool VarGreater(const Variant& A, const Variant& B);
bool VarGreaterEq(const Variant& A, const Variant& B);

}  // namespace platform
