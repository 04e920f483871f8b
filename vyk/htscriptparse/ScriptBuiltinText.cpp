/*
 * Implements the text and number routines of the script library: substrings and searching,
 * rounding, number formatting, and reading numbers and Booleans from text. Floats are printed by
 * snprintf into a local buffer, reworked as plain ASCII by SignificantDigits or Fixed, and widened
 * to String at the end. The readers check the characters themselves and raise EConvertError
 * quoting the caller's text as it came, blanks included. Routines that answer an Int64 check the
 * range before the cast, because casting a double that does not fit is undefined in C++. Apart
 * from HtBuiltinStateOf, which makes the state a parser keeps, the functions hold nothing between
 * calls.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

using platform::EConvertError;

namespace {

// Control characters such as tab and line feed count as blank along with the space; a no-break
// space (U+00A0) does not.
bool IsBlankUnit(char16_t C) { return C <= u' '; }

// The result is a view into the caller's text, so it must not outlive that text.
std::u16string_view Stripped(std::u16string_view S) {
  while (!S.empty() && IsBlankUnit(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlankUnit(S.back())) S.remove_suffix(1);
  return S;
}

String Quoted(std::u16string_view S) { return u"'" + String(S) + u"'"; }

[[noreturn]] void InvalidOp() { throw platform::Exception(std::string_view("Invalid floating point operation")); }

// Beyond ±2^63 no Int64 holds the value.
void CheckWhole(double X) {
  // The bounds differ on purpose: 2^63 itself does not fit an Int64, while -2^63 does.
  if (!std::isfinite(X) || X >= 9223372036854775808.0 || X < -9223372036854775808.0) InvalidOp();
}

String Ascii(const std::string& S) { return String(S.begin(), S.end()); }

// Significant digits of |Value| rounded to Precision, and the decimal exponent of the
// first one (Value = 0.d1d2... × 10^Exponent).
void SignificantDigits(double Value, int32_t Precision, std::string& Out, int32_t& Exponent) {
  char buffer[64];
  // "%.*e" prints one digit before the point, hence Precision - 1. With Precision 3, 1234.5 prints
  // as "1.23e+03", which gives the digits "123" and Exponent 3 + 1 = 4, that is 0.123 × 10^4.
  std::snprintf(buffer, sizeof buffer, "%.*e", Precision - 1, std::fabs(Value));
  const std::string text(buffer);
  const size_t e = text.find('e');
  Out.clear();
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') Out += text[i];
  Exponent = std::stoi(text.substr(e + 1)) + 1;
  while (Out.size() > 1 && Out.back() == '0') Out.pop_back();
  // Zero prints with exponent 0 and would come out as 1 after the shift; it is set to 0 so that
  // zero has one fixed form.
  if (Out == "0") Exponent = 0;
}

// MinDigits pads but does not cut: 3 with a plus sign and two digits gives "E+03", 120 gives
// "E+120".
String ExponentText(int32_t Exponent, bool PlusSign, int32_t MinDigits) {
  std::string digits = std::to_string(std::abs(Exponent));
  while (static_cast<int32_t>(digits.size()) < MinDigits) digits.insert(digits.begin(), '0');
  return Ascii(std::string("E") + (Exponent < 0 ? "-" : PlusSign ? "+" : "") + digits);
}

// Value with exactly Decimals places, "," between thousands when Grouped.
String Fixed(double Value, int32_t Decimals, bool Grouped) {
  // The largest double has 309 digits before the point, so 400 bytes also hold the point and the
  // 18 decimals the caller allows.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", Decimals, std::fabs(Value));
  std::string text(buffer);
  if (Grouped) {
    const size_t point = text.find('.');
    size_t whole = point == std::string::npos ? text.size() : point;
    // Works from the point to the left, so an inserted comma does not shift the positions still to
    // come: "1234567" becomes "1234,567", then "1,234,567".
    while (whole > 3) {
      whole -= 3;
      text.insert(whole, ",");
    }
  }
  // A value that rounds to nothing loses its sign: -0.004 with two decimals is "0.00".
  const bool zero = text.find_first_not_of("0.,") == std::string::npos;
  return Ascii((Value < 0 && !zero ? "-" : "") + text);
}

// Reads S as digits of Base and answers false for empty text, a foreign character or a value above
// Limit. Value may hold a partial number after a failure.
bool ParseDigits(std::u16string_view S, int32_t Base, uint64_t Limit, uint64_t& Value) {
  if (S.empty()) return false;
  Value = 0;
  for (char16_t c : S) {
    int32_t d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (Base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (Base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    if (d < 0) return false;
    Value = Value * static_cast<uint64_t>(Base) + static_cast<uint64_t>(d);
    // Testing after each digit keeps the product from wrapping: with a Limit of at most 32 bits,
    // one more digit cannot overflow 64.
    if (Value > Limit) return false;
  }
  return true;
}

}  // namespace

THtBuiltinState& HtBuiltinStateOf(THtScriptParser& Parser) {
  if (!Parser.FBuiltinState) Parser.FBuiltinState = std::make_unique<THtBuiltinState>();
  return *Parser.FBuiltinState;
}

String HtScriptCopy(std::u16string_view S, int32_t Index, int32_t Count) {
  // An Index below 1 counts as 1 without shortening Count, so index -1 and count 2 on "abc" give
  // "ab". A Count past the end is cut by substr.
  const int64_t from = std::max<int64_t>(Index, 1) - 1;
  if (Count <= 0 || from >= static_cast<int64_t>(S.size())) return String();
  return String(S.substr(static_cast<size_t>(from), static_cast<size_t>(Count)));
}

int32_t HtScriptPosEx(std::u16string_view Substr, std::u16string_view Str, int32_t Offset) {
  if (Substr.empty() || Str.empty() || Offset < 1) return 0;
  const size_t from = static_cast<size_t>(Offset) - 1;
  if (from + Substr.size() > Str.size()) return 0;
  // The search starts at Offset, but the answer counts from the start of Str: "a" in "banana" from
  // 3 is found at 4.
  const size_t at = Str.find(Substr, from);
  return at == std::u16string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}

int64_t HtScriptRound(double X) {
  CheckWhole(X);
  // nearbyint follows the current rounding mode, by default nearest with halves to even: 2.5 gives
  // 2 and 3.5 gives 4.
  const double r = std::nearbyint(X);
  CheckWhole(r);
  return static_cast<int64_t>(r);
}

int64_t HtScriptTrunc(double X) {
  CheckWhole(X);
  return static_cast<int64_t>(X);
}

int64_t HtScriptCeil(double X) {
  CheckWhole(std::ceil(X));
  return static_cast<int64_t>(std::ceil(X));
}

int64_t HtScriptFloor(double X) {
  CheckWhole(std::floor(X));
  return static_cast<int64_t>(std::floor(X));
}

double HtScriptRoundTo(double Value, int32_t Digit) {
  if (Digit < -20 || Digit > 20)
    throw EHtRoundingError(u"Rounding digit " + Ascii(std::to_string(Digit)) + u" is outside -20..20");
  // Negative digits scale by multiplying with an exact power of ten, so that 0.125 at
  // -2 sees 12.5 and not 12.499...
  const double factor = std::pow(10.0, std::abs(Digit));
  const double scaled = Digit < 0 ? Value * factor : Value / factor;
  // From 2^52 up a double has no fractional part, so nearbyint would change nothing. NaN,
  // infinities and products that overflow leave here too, with Value as it came.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return Value;
  const double whole = std::nearbyint(scaled);
  return Digit < 0 ? whole / factor : whole * factor;
}

double HtScriptSimpleRoundTo(double Value, int32_t Digit) {
  const double factor = std::pow(10.0, std::abs(Digit));
  const double scaled = Digit < 0 ? Value * factor : Value / factor;
  // Halves go away from zero: at digit 0, 2.5 gives 3 and -2.5 gives -3, where HtScriptRoundTo
  // gives 2 and -2.
  const double whole = std::trunc(Value < 0 ? scaled - 0.5 : scaled + 0.5);
  return Digit < 0 ? whole / factor : whole * factor;
}

String HtScriptFloatToStr(double Value, int32_t Precision) {
  if (std::isnan(Value)) return u"NAN";
  if (std::isinf(Value)) return Value < 0 ? u"-INF" : u"INF";
  Precision = std::clamp(Precision, 1, 18);
  std::string digits;
  int32_t exponent = 0;
  SignificantDigits(Value, Precision, digits, exponent);
  const std::string sign = Value < 0 && digits != "0" ? "-" : "";
  if (digits == "0") return u"0";
  // Fixed notation while the number fits the precision and is not tiny.
  if (exponent > Precision || exponent < -3) {
    // Scientific form has one digit before the point, hence exponent - 1: 1.5e-5 has digits "15"
    // and exponent -4 and is written "1.5E-5".
    std::string m = digits.substr(0, 1);
    if (digits.size() > 1) m += "." + digits.substr(1);
    return Ascii(sign + m) + ExponentText(exponent - 1, false, 0);
  }
  std::string text;
  // The three cases place the point before, after or inside the digits: "1" with exponent -3 gives
  // "0.0001", "15" with 4 gives "1500", "125" with 2 gives "12.5".
  if (exponent <= 0) {
    text = "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
  } else if (static_cast<int32_t>(digits.size()) <= exponent) {
    text = digits + std::string(static_cast<size_t>(exponent) - digits.size(), '0');
  } else {
    text = digits.substr(0, static_cast<size_t>(exponent)) + "." + digits.substr(static_cast<size_t>(exponent));
  }
  return Ascii(sign + text);
}

String HtScriptFloatToStrF(double Value, int32_t Format, int32_t Precision, int32_t Digits) {
  if (!std::isfinite(Value) || Format == 0) return HtScriptFloatToStr(Value, Precision);
  Precision = std::clamp(Precision, 1, 18);
  Digits = std::clamp(Digits, 0, 18);
  switch (Format) {
    case 1: {
      std::string digits;
      int32_t exponent = 0;
      SignificantDigits(Value, Precision, digits, exponent);
      // Puts back the trailing zeros SignificantDigits dropped, since this format shows exactly
      // Precision digits: 1500 with Precision 4 and Digits 2 is "1.500E+03".
      digits.resize(static_cast<size_t>(Precision), '0');
      // For zero, 1 makes the written exponent 1 - 1 = 0.
      if (digits.find_first_not_of('0') == std::string::npos) exponent = 1;
      std::string m = (Value < 0 ? "-" : "") + digits.substr(0, 1);
      if (digits.size() > 1) m += "." + digits.substr(1);
      return Ascii(m) + ExponentText(exponent - 1, true, std::min(Digits, 4));
    }
    case 2:
    case 3:
    case 4: {
      // Beyond its precision a number is written in the general format.
      if (std::fabs(Value) >= std::pow(10.0, Precision)) return HtScriptFloatToStr(Value, Precision);
      const String number = Fixed(Value, Digits, Format != 2);
      if (Format != 4) return number;
      // The invariant currency sign, before the number.
      return number[0] == u'-' ? u"-\u00A4" + number.substr(1) : u"\u00A4" + number;
    }
    default: return HtScriptFloatToStr(Value, Precision);
  }
}

String HtScriptIntToHex(int32_t Value, int32_t Digits) {
  char buffer[16];
  // The unsigned cast prints a negative number as its 32-bit pattern: -1 is "FFFFFFFF".
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<uint32_t>(Value));
  std::string text(buffer);
  const int32_t wanted = std::min(Digits, 32);
  if (static_cast<int32_t>(text.size()) < wanted) text.insert(0, static_cast<size_t>(wanted) - text.size(), '0');
  return Ascii(text);
}

int32_t HtScriptStrToInt(std::u16string_view S) {
  std::u16string_view t = Stripped(S);
  bool negative = false;
  if (!t.empty() && (t[0] == u'-' || t[0] == u'+')) {
    negative = t[0] == u'-';
    t.remove_prefix(1);
  }
  uint64_t value = 0;
  bool ok = false;
  if (!t.empty() && t[0] == u'$') {
    ok = ParseDigits(t.substr(1), 16, 0xFFFFFFFF, value);
  } else if (t.size() > 1 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
    ok = ParseDigits(t.substr(2), 16, 0xFFFFFFFF, value);
  } else {
    // The negative limit is one higher so that "-2147483648" is accepted.
    ok = ParseDigits(t, 10, negative ? 2147483648u : 2147483647u, value);
    if (ok) return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
  }
  if (!ok) throw EConvertError(Quoted(S) + u" is not a valid integer value");
  // Hexadecimal text covers the 32 bits, a top bit set reading negative.
  const auto bits = static_cast<uint32_t>(negative ? 0 - value : value);
  return static_cast<int32_t>(bits);
}

// Checks the grammar while copying to ASCII, so strtod receives just a sign, digits, a point and
// an exponent; words such as "inf" are refused here.
double HtScriptStrToFloat(std::u16string_view S) {
  const std::u16string_view t = Stripped(S);
  std::string ascii;
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ascii += static_cast<char>(t[i++]);
    return i - from;
  };
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii += static_cast<char>(t[i++]);
  // Digits on both sides of the point are counted together: ".5" and "5." pass, "." alone does
  // not.
  size_t mantissa = digits();
  if (i < t.size() && t[i] == u'.') {
    ascii += t[i++];
    mantissa += digits();
  }
  bool ok = mantissa > 0;
  if (ok && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii += static_cast<char>(t[i++]);
    ok = digits() > 0;
  }
  if (!ok || i != t.size()) throw EConvertError(Quoted(S) + u" is not a valid floating point value");
  const double value = std::strtod(ascii.c_str(), nullptr);
  // Text can be well formed and still too large: "1e999" becomes infinity in strtod and is
  // refused.
  if (!std::isfinite(value)) throw EConvertError(Quoted(S) + u" is not a valid floating point value");
  return value;
}

bool HtScriptStrToBool(std::u16string_view S) {
  if (platform::SameText(S, u"True")) return true;
  if (platform::SameText(S, u"False")) return false;
  try {
    return HtScriptStrToFloat(S) != 0;
  } catch (const EConvertError&) {
    // Text other than the two words is read as a number, any nonzero value being true; the error
    // is raised anew so that its message speaks of a Boolean.
    throw EConvertError(Quoted(S) + u" is not a valid boolean value");
  }
}

}  // namespace vyk
