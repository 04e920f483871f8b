// The Variant's storage: kinds and payloads, 8-bit text with its code page, arrays with
// their bounds and copies, codes the platform does not know, errors and equality.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/rtl/Variant.h"
#include "tests/support/ExceptionMessage.h"

namespace platform::tests {
namespace {

using ::tests::ExceptionMessage;

TEST(Variant, KindsAndPayloads) {
  EXPECT_EQ(Variant().VType(), varEmpty);
  EXPECT_EQ(Variant::Null().VType(), varNull);
  // Narrow integers are stored without extending the sign: -1 fills 32 bits as an Integer and 8
  // bits as a ShortInt, and the upper bits stay zero.
  EXPECT_EQ(Variant(int32_t{-1}).Payload(), 0xFFFFFFFFu);
  EXPECT_EQ(Variant(int64_t{-1}).Payload(), ~uint64_t{0});
  EXPECT_EQ(Variant::FromShortInt(-1).Payload(), 0xFFu);
  // Stored as 1, although true counts as -1 once it is converted to a number.
  EXPECT_EQ(Variant(true).Payload(), 1u);
  EXPECT_TRUE(Variant(u"").PayloadIsNil());
  EXPECT_FALSE(Variant(u"x").PayloadIsNil());
  EXPECT_TRUE(Variant::FromAnsi("").PayloadIsNil());
  EXPECT_TRUE(Variant(0.0).PayloadIsNil());
  // -0.0 equals 0.0 but has its sign bit set, so the payload is not all zero.
  EXPECT_FALSE(Variant(-0.0).PayloadIsNil());
  EXPECT_EQ(Variant::FromOleStr(u"ab").VType(), varOleStr);
  EXPECT_EQ(Variant::FromOleStr(u"ab").RawText(), u"ab");
  // The raw getters do not convert: asking a UnicodeString for its 8-bit text gives an empty one.
  EXPECT_EQ(Variant(u"x").RawAnsi(), "");
}

TEST(Variant, SetVTypeKeepsThePayloadBytes) {
  // An engine's own code over a 64-bit value, then turned into Integer: the low 32 bits.
  Variant v(int64_t{0x1234567890});
  v.SetVType(22);
  EXPECT_EQ(v.VType(), 22);
  EXPECT_EQ(v.Payload(), 0x1234567890u);
  v.SetVType(varInteger);
  EXPECT_EQ(v.RawInt(), 0x34567890);
  Variant w(int32_t{200});
  w.SetVType(varShortInt);
  // The low byte of 200 is 0xC8, which as a signed 8-bit number is 200 - 256 = -56.
  EXPECT_EQ(w.RawInt(), -56);
  Variant text(u"abc");
  // A text's payload cannot be taken for a number, so the change is refused, and the refusal must
  // leave the Variant as it was.
  EXPECT_THROW(text.SetVType(varInteger), EVariantTypeCastError);
  EXPECT_EQ(text.RawText(), u"abc");
}

TEST(Variant, CodesThePlatformDoesNotKnowConvertToNothing) {
  const Variant raw = Variant::FromRaw(22, 42);
  EXPECT_EQ(raw.Payload(), 42u);
  EXPECT_EQ(ExceptionMessage([&] { VarToString(raw); }),
            "Could not convert variant of type ($0016) into type (UnicodeString)");
  EXPECT_THROW(VarToInteger(raw), EVariantTypeCastError);
  // Two unknown values are the same when code and payload both match; the same 42 under varInteger
  // is a different value.
  EXPECT_TRUE(VarSameValue(raw, Variant::FromRaw(22, 42)));
  EXPECT_FALSE(VarSameValue(raw, Variant::FromRaw(22, 43)));
  EXPECT_FALSE(VarSameValue(raw, Variant(int32_t{42})));
}

// The kind names in these messages are those VarTypeAsText gives. Which error is raised depends on
// the target: a number too large for Int64 or Currency is an overflow, but one outside the range
// of dates is a failed conversion.
TEST(Variant, ErrorMessagesNameBothKinds) {
  EXPECT_EQ(ExceptionMessage([] { VarToInteger(Variant::Null()); }),
            "Could not convert variant of type (Null) into type (Integer)");
  EXPECT_EQ(ExceptionMessage([] { VarToDouble(Variant(u"abc")); }),
            "Could not convert variant of type (UnicodeString) into type (Double)");
  EXPECT_EQ(ExceptionMessage([] { VarToBoolean(Variant::FromAnsi("x")); }),
            "Could not convert variant of type (String) into type (Boolean)");
  EXPECT_EQ(ExceptionMessage([] { VarToInt64(Variant(1e30)); }), "Variant overflow");
  // Currency stores ten-thousandths, so the value would have to be multiplied by 10000 and no
  // longer fits 64 bits.
  EXPECT_EQ(ExceptionMessage([] { VarToCurrency(Variant(int64_t{INT64_MAX})); }), "Variant overflow");
  EXPECT_EQ(ExceptionMessage([] { VarToDate(Variant(1e10)); }),
            "Could not convert variant of type (Double) into type (Date)");
}

TEST(Variant, TypeNames) {
  const struct {
    TVarType Code;
    const char16_t* Name;
  } kNames[] = {{varEmpty, u"Empty"},
                {varSmallint, u"Smallint"},
                {varOleStr, u"OleStr"},
                {varShortInt, u"ShortInt"},
                {varUInt64, u"UInt64"},
                {varString, u"String"},
                {varUString, u"UnicodeString"},
                {varArray | varVariant, u"Array Variant"},
                {varArray | varInteger, u"Array Integer"},
                {15, u"$000F"},
                {23, u"$0017"}};
  // The array flag becomes a word in front of the element kind's name. A code without a name is
  // shown as "$" and four hex digits, so 23 gives "$0017".
  for (const auto& n : kNames) EXPECT_EQ(VarTypeAsText(n.Code), n.Name) << n.Code;
}

TEST(Variant, AnsiTextKeepsItsCodePage) {
  // Without a code page argument the bytes are taken as 1252, where E9 is the accented e.
  const Variant latin = Variant::FromAnsi("caf\xE9");
  EXPECT_EQ(latin.CodePage(), 1252);
  EXPECT_EQ(VarToString(latin), u"caf\u00E9");
  // The same conversion has to follow the stored page: in 1251 these two bytes are Cyrillic
  // letters.
  const Variant cyrillic = Variant::FromAnsi("\xE4\xE0", 1251);
  EXPECT_EQ(VarToString(cyrillic), u"\u0434\u0430");
  // Into the system code page: the euro sign has a byte there, CJK text has none.
  EXPECT_EQ(VarToAnsiString(Variant(u"\u20AC1")),
            "\x80"
            "1");
  EXPECT_EQ(VarToAnsiString(Variant(u"\u4E2D")), "?");
  EXPECT_EQ(VarToAnsiString(latin), "caf\xE9");
  EXPECT_EQ(VarAsType(Variant(u"4"), varString).RawAnsi(), "4");
}

TEST(Variant, ArraysKeepTheirBoundsAndConvertTypedElements) {
  // Both bounds are inclusive, so 2 to 4 makes three elements; those of a Variant array start out
  // Empty.
  Variant a = Variant::CreateArray(2, 4, varVariant);
  EXPECT_EQ(a.VType(), varArray | varVariant);
  EXPECT_EQ(a.ArrayLow(), 2);
  EXPECT_EQ(a.ArrayHigh(), 4);
  EXPECT_TRUE(a.GetElement(3).IsEmpty());
  a.PutElement(3, Variant(u"x"));
  EXPECT_EQ(a.GetElement(3).RawText(), u"x");
  EXPECT_EQ(ExceptionMessage([&] { a.GetElement(5); }), "Variant or safe array index out of bounds");
  EXPECT_THROW(a.PutElement(1, Variant()), EVariantBadIndexError);

  Variant ints = Variant::CreateArray(0, 1, varInteger);
  EXPECT_EQ(ints.GetElement(0).VType(), varInteger);
  // A typed array converts what is put into it, so the text "12" is stored as Integer 12.
  ints.PutElement(1, Variant(u"12"));
  EXPECT_EQ(ints.GetElement(1).VType(), varInteger);
  EXPECT_EQ(ints.GetElement(1).RawInt(), 12);
  EXPECT_THROW(ints.PutElement(1, Variant(u"x")), EVariantTypeCastError);
  // The failed conversion must happen before the element is touched, so the earlier 12 is still
  // there.
  EXPECT_EQ(ints.GetElement(1).RawInt(), 12);

  // The argument is the new upper bound and not a count: the array now runs from 0 to 3, with
  // added elements at zero.
  ints.ArrayRedim(3);
  EXPECT_EQ(ints.ArrayHigh(), 3);
  EXPECT_EQ(ints.GetElement(3).RawInt(), 0);
  // An upper bound one below the lower one makes an array without elements, and is no error.
  EXPECT_EQ(Variant::CreateArray(0, -1).ArrayHigh(), -1);
  EXPECT_EQ(ExceptionMessage([] { Variant(int32_t{1}).ArrayLow(); }), "Variant is not an array");
  EXPECT_THROW(VarToString(a), EVariantTypeCastError);
}

TEST(Variant, CopiesOfAnArrayAreIndependent) {
  Variant a = Variant::CreateArray(0, 1);
  a.PutElement(0, Variant(int32_t{1}));
  Variant b = a;
  // Writing to the copy must not reach the first array, as arrays behave as values here.
  b.PutElement(0, Variant(int32_t{2}));
  EXPECT_EQ(a.GetElement(0).RawInt(), 1);
  EXPECT_EQ(b.GetElement(0).RawInt(), 2);
  Variant moved = std::move(b);
  // A Variant that was moved from is Empty and can still be asked for its state.
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(moved.GetElement(0).RawInt(), 2);
}

// VarSameValue compares values across kinds, so Integer 5, Int64 5 and 5.0 are the same and -1 is
// the same as true. Int64 -1 and the greatest UInt64 share all 64 bits, yet differ as numbers.
// Null and Empty each match only themselves in these cases. A text that is no number is merely
// unequal to 0 and raises no conversion error.
TEST(Variant, Equality) {
  const struct {
    Variant A, B;
    bool Same;
  } kCases[] = {
      {Variant(), Variant(), true},
      {Variant::Null(), Variant::Null(), true},
      {Variant::Null(), Variant(int32_t{0}), false},
      {Variant(), Variant(int32_t{0}), false},
      {Variant(int32_t{5}), Variant(int64_t{5}), true},
      {Variant(int32_t{5}), Variant(5.0), true},
      {Variant(int32_t{-1}), Variant(true), true},
      {Variant(int64_t{-1}), Variant::FromUInt64(~uint64_t{0}), false},
      {Variant::FromCurrency(25000), Variant(2.5), true},
      {Variant(u"abc"), Variant(u"abc"), true},
      {Variant(u"abc"), Variant(u"ABC"), false},
      {Variant(u"abc"), Variant::FromAnsi("abc"), true},
      {Variant(u"12"), Variant(int32_t{12}), true},
      {Variant(u"x"), Variant(int32_t{0}), false},
      {Variant::FromDate(2.5), Variant(2.5), true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(VarSameValue(c.A, c.B), c.Same) << StringToUtf8(VarToStr(c.A)) << " / " << StringToUtf8(VarToStr(c.B));
    // The swapped call checks that the answer does not depend on which operand's kind comes first.
    EXPECT_EQ(VarSameValue(c.B, c.A), c.Same);
  }
  Variant a = Variant::CreateArray(0, 1), b = Variant::CreateArray(0, 1);
  a.PutElement(0, Variant(int32_t{3}));
  // Element 0 of b is still Empty, which is not the same as 3.
  EXPECT_FALSE(VarSameValue(a, b));
  // Elements are compared by value as well, so 3.0 matches the Integer 3.
  b.PutElement(0, Variant(3.0));
  EXPECT_TRUE(VarSameValue(a, b));
}

TEST(Variant, TextForms) {
  EXPECT_EQ(FloatToText(1.5e-10), u"1.5E-10");
  EXPECT_EQ(FloatToText(-1e15), u"-1E15");
  // The largest whole number still written out, with 15 digits; from 1E15 on the exponent form is
  // used.
  EXPECT_EQ(FloatToText(999999999999999.0), u"999999999999999");
  EXPECT_EQ(FloatToText(std::nan("")), u"NaN");
  // One unit below zero has a whole part of 0, so the minus sign cannot come from that part.
  EXPECT_EQ(CurrencyToText(-1), u"-0.0001");
  // The least value has no positive counterpart in 64 bits, so the text cannot be made by negating
  // it first.
  EXPECT_EQ(CurrencyToText(INT64_MIN), u"-922337203685477.5808");
  // The time is 0.00001 of a day, about 0.86 seconds, before midnight, and must not round up into
  // the next day.
  EXPECT_EQ(DateToText(2958465.99999), u"12/31/9999 23:59:59");
  // Day 1 is 12/31/1899, so day 0 falls on 12/30/1899.
  EXPECT_EQ(DateToText(1.0), u"12/31/1899");
  EXPECT_EQ(DateToText(-693593.0), u"01/01/0001");
  double d;
  ASSERT_TRUE(TextToDate(u"2/29/2000", d));
  EXPECT_EQ(DateToText(d), u"02/29/2000");
  // 1900 is no leap year and 2000 is, by the rule for centuries.
  EXPECT_FALSE(TextToDate(u"2/29/1900", d));
  // A time must be separated from the date; run together, the digits are refused.
  EXPECT_FALSE(TextToDate(u"1/2/200013:30", d));
  EXPECT_FALSE(TextToDate(u"24:00", d));
  // Two-digit years split between 49 and 50: 49 is read as 2049 and 50 as 1950.
  ASSERT_TRUE(TextToDate(u"1/1/49", d));
  EXPECT_EQ(DateToText(d), u"01/01/2049");
  ASSERT_TRUE(TextToDate(u"1/1/50", d));
  EXPECT_EQ(DateToText(d), u"01/01/1950");
  int64_t i;
  EXPECT_TRUE(TextToInt64(u"-$1", i));
  EXPECT_EQ(i, -1);
  // Hex digits may fill all 64 bits and are then read as signed, so all ones give -1.
  EXPECT_TRUE(TextToInt64(u"$FFFFFFFFFFFFFFFF", i));
  EXPECT_EQ(i, -1);
  EXPECT_FALSE(TextToInt64(u"$", i));
  EXPECT_FALSE(TextToInt64(u"1 2", i));
  double f;
  EXPECT_TRUE(TextToDouble(u"-inf", f));
  EXPECT_TRUE(std::isinf(f) && f < 0);
  EXPECT_FALSE(TextToDouble(u"1e", f));
  EXPECT_FALSE(TextToDouble(u".", f));
  // Too large a number is still a valid one and becomes infinity, while an exponent without digits
  // is refused.
  EXPECT_TRUE(TextToDouble(u"1e400", f));
  EXPECT_TRUE(std::isinf(f));
}

// A text changes in place only while one Variant alone holds it.
TEST(Variant, UnsharedTextIsOnlyTheSoleOwnersText) {
  Variant a(String(u"ab"));
  ASSERT_NE(a.UnsharedText(), nullptr);
  a.UnsharedText()->append(u"c");
  EXPECT_EQ(a.RawText(), u"abc");
  Variant b = a;
  // Both refuse while the text is shared, since an append through one would show in the other.
  EXPECT_EQ(a.UnsharedText(), nullptr);
  EXPECT_EQ(b.UnsharedText(), nullptr);
  // Dropping the second holder makes a the sole owner again, so it gets its pointer back.
  b = Variant();
  ASSERT_NE(a.UnsharedText(), nullptr);
  EXPECT_EQ(Variant(int32_t{1}).UnsharedText(), nullptr);
  // Only the UnicodeString kind offers its text for change; the other text kinds give null even
  // with a single owner.
  EXPECT_EQ(Variant::FromOleStr(u"x").UnsharedText(), nullptr);
  EXPECT_EQ(Variant::FromAnsi("x").UnsharedText(), nullptr);
}

}  // namespace
}  // namespace platform::tests
