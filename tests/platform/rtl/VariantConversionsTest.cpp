// The Variant's conversions against the table scripts/generate/variant_conversions.py
// takes from Free Pascal's Variants unit: one case per source value and target kind.
// Rows where we depart carry Free Pascal's value and the reason; they are checked for
// our value, and listed so that a departure stays visible.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/rtl/Variant.h"

namespace platform::tests {
namespace {

// Each field is text, so a row can be printed as it stands in a failure. Reason is dereferenced
// for every row and so must not be null; an empty one means no departure.
struct TConversionCase {
  const char* Kind;
  const char* Literal;
  const char* Target;
  const char* Expected;
  const char* FreePascal;  // its own value where we depart
  const char* Reason;
};

const TConversionCase kCases[] = {
#include "tests/platform/rtl/VariantConversions.generated.inc"
};

// Builds the source value of a row. Literal must fit the kind, because the narrowing casts would
// cut a larger number without a word. An unknown kind fails the test but still returns a value, so
// the remaining rows run.
Variant MakeSource(const std::string& Kind, const std::string& Literal) {
  if (Kind == "Empty") return Variant();
  if (Kind == "Null") return Variant::Null();
  if (Kind == "Integer") return Variant(static_cast<int32_t>(std::stoll(Literal)));
  if (Kind == "SmallInt") return Variant::FromSmallInt(static_cast<int16_t>(std::stoll(Literal)));
  if (Kind == "ShortInt") return Variant::FromShortInt(static_cast<int8_t>(std::stoll(Literal)));
  if (Kind == "Byte") return Variant::FromByte(static_cast<uint8_t>(std::stoll(Literal)));
  if (Kind == "Word") return Variant::FromWord(static_cast<uint16_t>(std::stoll(Literal)));
  if (Kind == "LongWord") return Variant::FromLongWord(static_cast<uint32_t>(std::stoull(Literal)));
  if (Kind == "Int64") return Variant(static_cast<int64_t>(std::stoll(Literal)));
  // Read as unsigned, since values above the Int64 range would make stoll throw.
  if (Kind == "UInt64") return Variant::FromUInt64(std::stoull(Literal));
  if (Kind == "Single") return Variant::FromSingle(std::stof(Literal));
  if (Kind == "Double") return Variant(std::stod(Literal));
  if (Kind == "Currency") {
    // Exact ten-thousandths from the literal's digits.
    const size_t dot = Literal.find('.');
    // The digits are taken as text, not through a double: 922337203685477.5807 becomes exactly
    // 9223372036854775807, which a double cannot hold.
    std::string frac = dot == std::string::npos ? "" : Literal.substr(dot + 1);
    // Pads or cuts to four places: "2.5" leaves "5", which becomes "5000", and so 25000 units in
    // all.
    frac.resize(4, '0');
    const std::string whole = Literal.substr(0, dot);
    // The sign comes from the text because "-0" parses to plain 0: "-0.5" has to give -5000.
    const bool negative = whole.starts_with("-");
    // The fraction must move away from zero with the whole part: "-1.25" is -10000 - 2500 =
    // -12500.
    const int64_t units = std::stoll(whole) * 10000 + (negative ? -1 : 1) * std::stoll(frac);
    return Variant::FromCurrency(negative && std::stoll(whole) == 0 ? -std::stoll(frac) : units);
  }
  if (Kind == "Date") return Variant::FromDate(std::stod(Literal));
  if (Kind == "Boolean") return Variant(Literal == "True");
  if (Kind == "UString") return Variant(AsciiToString(Literal));
  if (Kind == "AnsiString") return Variant::FromAnsi(Literal);
  if (Kind == "OleStr") return Variant::FromOleStr(AsciiToString(Literal));
  ADD_FAILURE() << "unknown source kind " << Kind;
  return Variant();
}

// Padded with zeros to a fixed width, so equal bits always give equal text. The callers ask for 16
// and 8 digits, well within the buffer.
std::string Hex(uint64_t Bits, int Digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", Digits, static_cast<unsigned long long>(Bits));
  return buf;
}

// Our result written as the table writes Free Pascal's: whole numbers in decimal,
// floats as their bits, Currency as its ten-thousandths, "ERR" for a conversion error.
std::string Convert(const Variant& V, const std::string& Target) {
  // Only EVariantError counts as a conversion error. Another exception leaves the function and
  // fails the test instead of passing for "ERR".
  try {
    if (Target == "Integer") return std::to_string(VarToInteger(V));
    if (Target == "Int64") return std::to_string(VarToInt64(V));
    if (Target == "UInt64") return std::to_string(VarToUInt64(V));
    // The narrower targets go through Integer and then keep the low bits: 300 as a Byte is 300 -
    // 256 = 44. A value that does not fit Integer fails in VarToInteger, before the cast.
    if (Target == "LongWord") return std::to_string(static_cast<uint32_t>(VarToInteger(V)));
    if (Target == "SmallInt") return std::to_string(static_cast<int16_t>(VarToInteger(V)));
    if (Target == "ShortInt") return std::to_string(static_cast<int8_t>(VarToInteger(V)));
    if (Target == "Byte") return std::to_string(static_cast<uint8_t>(VarToInteger(V)));
    if (Target == "Word") return std::to_string(static_cast<uint16_t>(VarToInteger(V)));
    if (Target == "Double") {
      const double d = VarToDouble(V);
      uint64_t bits;
      // Comparing bits tells -0.0 from 0.0 and catches a difference in the last place that printed
      // decimals could hide. memcpy reads them without breaking the aliasing rules.
      std::memcpy(&bits, &d, sizeof bits);
      return Hex(bits, 16);
    }
    if (Target == "Single") {
      // The value is read from a Variant of the target kind, so the rounding to single precision
      // is the conversion's own and not a cast made here.
      const float f = VarAsType(V, varSingle).RawSingle();
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      return Hex(bits, 8);
    }
    if (Target == "Currency") return std::to_string(VarToCurrency(V));
    if (Target == "Date") {
      const double d = VarAsType(V, varDate).RawDouble();
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return Hex(bits, 16);
    }
    if (Target == "Boolean") return VarToBoolean(V) ? "True" : "False";
    if (Target == "String") return StringToUtf8(VarToString(V));
  } catch (const EVariantError&) {
    return "ERR";
  }
  // Reached only when no target name matched, so a new target in the table cannot go by unnoticed.
  ADD_FAILURE() << "unknown target " << Target;
  return "";
}

TEST(VariantConversions, EveryCaseGivesTheTablesValue) {
  int checked = 0;
  for (const TConversionCase& c : kCases) {
    const Variant source = MakeSource(c.Kind, c.Literal);
    EXPECT_EQ(Convert(source, c.Target), c.Expected)
        << c.Kind << " " << c.Literal << " -> " << c.Target << (*c.Reason ? " (departs: " : "") << c.Reason
        << (*c.Reason ? ")" : "");
    ++checked;
  }
  // A table that came out empty or cut short would otherwise pass, as the loop would find nothing
  // wrong.
  EXPECT_GT(checked, 1000);
}

// The departures, pinned by name: each must stay marked in the generator.
TEST(VariantConversions, DeparturesAreTheMarkedOnes) {
  std::string listed;
  // The list follows the order of the rows, so moving a marked row changes the expected text as
  // much as adding or removing one.
  for (const TConversionCase& c : kCases)
    if (*c.Reason) listed += std::string(c.Kind) + " '" + c.Literal + "' -> " + c.Target + "\n";
  EXPECT_EQ(listed,
            "Currency '922337203685477.5807' -> String\n"
            "UString '12' -> Date\n"
            "UString ' 12' -> Date\n"
            "UString '12 ' -> Date\n"
            "UString '1/2' -> Date\n"
            "OleStr '7' -> Date\n");
}

}  // namespace
}  // namespace platform::tests
