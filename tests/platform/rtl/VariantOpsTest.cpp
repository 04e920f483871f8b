// The general operations over Variants: the kind of each result over mixed kinds, Null
// and Empty, the comparisons, and the errors with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/rtl/VariantOps.h"
#include "tests/support/ExceptionMessage.h"

namespace platform::tests {
namespace {

using ::tests::ExceptionMessage;

// "Kind value", as the cases pin results.
std::string Describe(const Variant& V) {
  // These two carry no value, so the kind's name stands alone, as in "Null".
  if (V.IsNull() || V.IsEmpty()) return StringToUtf8(VarTypeAsText(V.VType()));
  return StringToUtf8(VarTypeAsText(V.VType())) + " " + StringToUtf8(VarToString(V));
}

using TBinary = Variant (*)(const Variant&, const Variant&);

struct TBinaryCase {
  const char* Name;
  // A plain function pointer lets one loop run every operator; the operands are held by value in
  // the row.
  TBinary Op;
  Variant A, B;
  const char* Expected;
};

// Text is where the operators differ most. Adding two texts joins them, "12" and "3" giving "123",
// but beside an Integer the text is read as a number and the sum is Double 15. Subtraction reads
// both texts as numbers, so "12" - "2" is Double 10. Null on either side makes the result Null,
// while Empty gives way to the other operand.
TEST(VariantOps, ResultKindsOverMixedOperands) {
  // As a number, true counts as -1, which is why yes + i2 is 1 and not 3.
  const Variant i2(int32_t{2}), i7(int32_t{7}), d(2.5), t12(u"12"), tx(u"x"), yes(true), no(false);
  // A sum that leaves its kind moves to a wider one: 2147483647 + 1 becomes Int64. Currency counts
  // ten-thousandths, so 15000 is 1.5, and 1.5 * 2.5 gives 3.75. Date 1.0 is 12/31/1899, two days
  // before 01/02/1900. VarIntDiv rounds a float operand first: 7.5 becomes 8, and 8 div 2 is 4. An
  // Integer shift takes its count modulo 32, so 33 shifts by 1, and VarShr fills with zeros: -1
  // shifted right by 28 leaves four set bits, 15.
  const TBinaryCase kCases[] = {
      {"int+int", VarAdd, i2, i7, "Integer 9"},
      {"int overflow widens", VarAdd, Variant(int32_t{2147483647}), Variant(int32_t{1}), "Int64 2147483648"},
      {"int+double", VarAdd, i2, d, "Double 4.5"},
      {"text+text", VarAdd, t12, Variant(u"3"), "UnicodeString 123"},
      {"text+int reads a number", VarAdd, t12, Variant(int32_t{3}), "Double 15"},
      {"empty+text", VarAdd, Variant(), tx, "UnicodeString x"},
      {"empty+int", VarAdd, Variant(), i2, "Integer 2"},
      {"null+int", VarAdd, Variant::Null(), i2, "Null"},
      {"int+null", VarSub, i2, Variant::Null(), "Null"},
      {"bool+int", VarAdd, yes, i2, "Integer 1"},
      {"longword+int", VarAdd, Variant::FromLongWord(4294967295u), Variant(int32_t{1}), "Int64 4294967296"},
      {"int64 overflow to uint64", VarAdd, Variant(int64_t{INT64_MAX}), Variant::FromUInt64(1),
       "UInt64 9223372036854775808"},
      {"currency+int", VarAdd, Variant::FromCurrency(15000), i2, "Currency 3.5"},
      {"currency*currency", VarMul, Variant::FromCurrency(15000), Variant::FromCurrency(25000), "Currency 3.75"},
      {"date+int", VarAdd, Variant::FromDate(1.0), i2, "Date 01/02/1900"},
      {"int+date", VarAdd, i2, Variant::FromDate(1.0), "Date 01/02/1900"},
      {"date*int is a double", VarMul, Variant::FromDate(1.0), i2, "Double 2"},
      {"int-int", VarSub, i2, i7, "Integer -5"},
      {"text-text reads numbers", VarSub, t12, Variant(u"2"), "Double 10"},
      {"int*int", VarMul, i7, i2, "Integer 14"},
      {"int/int is real", VarRDiv, i7, i2, "Double 3.5"},
      {"div", VarIntDiv, i7, i2, "Integer 3"},
      {"div negative truncates", VarIntDiv, Variant(int32_t{-7}), i2, "Integer -3"},
      {"div rounds a float", VarIntDiv, Variant(7.5), i2, "Integer 4"},
      {"mod", VarMod, Variant(int32_t{-7}), i2, "Integer -1"},
      {"mod int64", VarMod, Variant(int64_t{7}), i2, "Int64 1"},
      {"and bools", VarAnd, yes, no, "Boolean False"},
      {"or bools", VarOr, yes, no, "Boolean True"},
      {"xor bools", VarXor, yes, yes, "Boolean False"},
      {"or bool and text", VarOr, no, Variant(u"true"), "Boolean True"},
      {"and ints", VarAnd, Variant(int32_t{6}), Variant(int32_t{3}), "Integer 2"},
      {"or ints", VarOr, Variant(int32_t{1}), i2, "Integer 3"},
      {"xor ints", VarXor, Variant(int32_t{6}), Variant(int32_t{3}), "Integer 5"},
      {"or bool and int is bitwise", VarOr, no, Variant(int32_t{5}), "Integer 5"},
      {"and null", VarAnd, Variant::Null(), yes, "Null"},
      {"shl", VarShl, Variant(int32_t{1}), Variant(int32_t{31}), "Integer -2147483648"},
      {"shl count wraps", VarShl, Variant(int32_t{1}), Variant(int32_t{33}), "Integer 2"},
      {"shr is unsigned", VarShr, Variant(int32_t{-1}), Variant(int32_t{28}), "Integer 15"},
      {"shl int64", VarShl, Variant(int64_t{1}), Variant(int32_t{40}), "Int64 1099511627776"},
  };
  // Comparing "Kind value" as text checks the result's kind together with its value, so Integer 2
  // and Double 2 do not pass for each other.
  for (const TBinaryCase& c : kCases) EXPECT_EQ(Describe(c.Op(c.A, c.B)), c.Expected) << c.Name;
}

TEST(VariantOps, UnaryOperations) {
  EXPECT_EQ(Describe(VarNot(Variant(true))), "Boolean False");
  // On numbers this flips the bits, so 0 gives -1. Only a Boolean, or text that reads as one, is
  // negated logically.
  EXPECT_EQ(Describe(VarNot(Variant(int32_t{0}))), "Integer -1");
  EXPECT_EQ(Describe(VarNot(Variant(u"false"))), "Boolean True");
  // Text that is no Boolean word is read as a whole number: flipping the bits of 5 gives -6.
  EXPECT_EQ(Describe(VarNot(Variant(u"5"))), "Integer -6");
  EXPECT_EQ(Describe(VarNot(Variant::Null())), "Null");
  EXPECT_EQ(Describe(VarNeg(Variant(int32_t{5}))), "Integer -5");
  // The negation of the least Integer does not fit one.
  EXPECT_EQ(Describe(VarNeg(Variant(int32_t{INT32_MIN}))), "Int64 2147483648");
  EXPECT_EQ(Describe(VarNeg(Variant(u"2.5"))), "Double -2.5");
  // -10000 ten-thousandths are -1.0000, hence Currency 1.
  EXPECT_EQ(Describe(VarNeg(Variant::FromCurrency(-10000))), "Currency 1");
  EXPECT_EQ(Describe(VarNeg(Variant::Null())), "Null");
  // True is -1 as a number, so its negation is 1.
  EXPECT_EQ(Describe(VarNeg(Variant(true))), "Integer 1");
}

TEST(VariantOps, Comparisons) {
  using enum TVariantRelationship;
  EXPECT_EQ(VarCompareValue(Variant(int32_t{1}), Variant(1.0)), vrEqual);
  // The two differ by one, which a double cannot show at this size; the comparison has to stay in
  // 64-bit integers.
  EXPECT_EQ(VarCompareValue(Variant(int64_t{INT64_MAX}), Variant(int64_t{INT64_MAX - 1})), vrGreaterThan);
  // Case counts here, and "a" has the higher code than "A".
  EXPECT_EQ(VarCompareValue(Variant(u"abc"), Variant(u"ABC")), vrGreaterThan);
  // A number on one side makes the comparison numeric: 10 is above 9.
  EXPECT_EQ(VarCompareValue(Variant(u"10"), Variant(int32_t{9})), vrGreaterThan);
  // As texts, "10" is below "9".
  EXPECT_EQ(VarCompareValue(Variant(u"10"), Variant(u"9")), vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant::Null()), vrEqual);
  // Null ranks below every number tried here, negative ones included, and equals itself.
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant(int32_t{-5})), vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant(int32_t{-5}), Variant::Null()), vrGreaterThan);
  // Empty takes the form of its partner: 0 beside a number, "" beside a text. VarSameValue is
  // stricter and keeps Empty and 0 apart.
  EXPECT_EQ(VarCompareValue(Variant(), Variant(int32_t{0})), vrEqual);
  EXPECT_EQ(VarCompareValue(Variant(), Variant(u"")), vrEqual);
  // NaN has no order, so the answer is neither less nor greater.
  EXPECT_EQ(VarCompareValue(Variant(std::nan("")), Variant(1.0)), vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant::FromRaw(22, 5), Variant::FromRaw(22, 5)), vrEqual);
  // For a code without known meaning only equality of the payload can be told, so 5 against 6 is
  // unequal and not less.
  EXPECT_EQ(VarCompareValue(Variant::FromRaw(22, 5), Variant::FromRaw(22, 6)), vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant::FromCurrency(5), Variant::FromCurrency(6)), vrLessThan);
  EXPECT_TRUE(VarLessEq(Variant(int32_t{1}), Variant(int32_t{1})));
  EXPECT_TRUE(VarGreaterEq(Variant(2.0), Variant(int32_t{1})));
  EXPECT_FALSE(VarLess(Variant(std::nan("")), Variant(1.0)));
  // With NaN both VarLess and VarGreaterEq are false, so neither may be written as the negation of
  // the other.
  EXPECT_FALSE(VarGreaterEq(Variant(std::nan("")), Variant(1.0)));
}

TEST(VariantOps, ErrorsAndTheirMessages) {
  const Variant zero(int32_t{0}), one(int32_t{1});
  EXPECT_EQ(ExceptionMessage([&] { VarIntDiv(one, zero); }), "Division by zero");
  // The text is converted before the divisor is tested, so "0" fails just as the number does.
  EXPECT_EQ(ExceptionMessage([&] { VarMod(one, Variant(u"0")); }), "Division by zero");
  // The quotient would be 2^63, one more than Int64 holds, and the plain C++ division is
  // undefined. The remainder of the same operands is simply 0, so VarMod has to answer without an
  // error.
  EXPECT_EQ(ExceptionMessage([&] { VarIntDiv(Variant(int64_t{INT64_MIN}), Variant(int32_t{-1})); }),
            "Variant overflow");
  EXPECT_EQ(Describe(VarMod(Variant(int64_t{INT64_MIN}), Variant(int32_t{-1}))), "Int64 0");
  // Below the least Int64 there is no wider integer kind to move to, unlike above the greatest,
  // where UInt64 takes over.
  EXPECT_EQ(ExceptionMessage([&] { VarAdd(Variant(int64_t{INT64_MIN}), Variant(int64_t{-1})); }), "Variant overflow");
  EXPECT_EQ(ExceptionMessage([&] { VarMul(Variant::FromUInt64(UINT64_MAX), Variant::FromUInt64(UINT64_MAX)); }),
            "Variant overflow");
  // The message names the kind the operator wanted: Double for adding a text to a number, Int64
  // for the bitwise operators.
  EXPECT_EQ(ExceptionMessage([&] { VarAdd(Variant(u"abc"), one); }),
            "Could not convert variant of type (UnicodeString) into type (Double)");
  // A code the platform does not know has no arithmetic, nor has an array, so the error names the
  // operation and not a conversion.
  EXPECT_EQ(ExceptionMessage([&] { VarAdd(Variant::FromRaw(22, 1), one); }), "Invalid variant operation");
  EXPECT_EQ(ExceptionMessage([&] { VarNeg(Variant::CreateArray(0, 1)); }), "Invalid variant operation");
  EXPECT_EQ(ExceptionMessage([&] { VarAnd(Variant(u"x"), one); }),
            "Could not convert variant of type (UnicodeString) into type (Int64)");
  // A real division by zero is the float's own.
  EXPECT_TRUE(std::isinf(VarRDiv(one, zero).RawDouble()));
}

}  // namespace
}  // namespace platform::tests
