// The Variant's conversions between kinds and its text forms.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"

namespace platform {

namespace {

// Both powers of two are exact as doubles, while INT64_MAX is not and would round up to 2^63.
// Range checks therefore accept -kTwo63 but test strictly below kTwo63 or kTwo64.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;
// A Currency is an int64_t count of ten-thousandths, so 1.5 is held as 15000 and the largest whole
// amount is 922337203685477.
constexpr int64_t kCurrencyScale = 10000;

[[noreturn]] void RaiseCannotConvert(TVarType From, TVarType To) {
  throw EVariantTypeCastError(
      FormatString(u"Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(From), VarTypeAsText(To)}));
}

// Kinds whose stored 64-bit integer is their value as it stands (UInt64 aside).
bool HoldsWholeNumber(TVarType T) { return T == varSmallint || T == varInteger || (T >= varShortInt && T <= varInt64); }

[[noreturn]] void RaiseOverflow() { throw EVariantOverflowError(std::string_view("Variant overflow")); }

// Text of codes 8, 256 and 258 as UTF-16.
String TextOf(const Variant& V) {
  // Only varString holds bytes that need decoding. A stored code page of 0 falls back to
  // kAnsiCodePage.
  if (V.VType() == varString) return DecodeCodePage(V.CodePage() ? V.CodePage() : kAnsiCodePage, V.RawAnsi());
  return V.RawText();
}

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

std::u16string_view SkipLeadingBlanks(std::u16string_view T) {
  while (!T.empty() && IsBlank(T.front())) T.remove_prefix(1);
  return T;
}

std::u16string_view TrimBlanks(std::u16string_view T) {
  T = SkipLeadingBlanks(T);
  while (!T.empty() && IsBlank(T.back())) T.remove_suffix(1);
  return T;
}

// Digits of an unsigned number: decimal, or hexadecimal after "$" or "0x". False on an
// empty digit run, any other character, or more than 64 bits.
bool ReadUnsigned(std::u16string_view T, uint64_t& Value) {
  int base = 10;
  if (!T.empty() && T.front() == u'$') {
    base = 16;
    T.remove_prefix(1);
  } else if (T.size() >= 2 && T[0] == u'0' && (T[1] == u'x' || T[1] == u'X')) {
    base = 16;
    T.remove_prefix(2);
  }
  // Tested after the prefix is gone, so "$" or "0x" alone fails just as an empty text does.
  if (T.empty()) return false;
  uint64_t v = 0;
  for (char16_t c : T) {
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    // The limit is tested before multiplying, since the product itself could wrap unnoticed. With
    // v at 1844674407370955161 in decimal, a further digit 5 still fits and gives the 64-bit
    // maximum, while a 6 lowers the quotient to 1844674407370955160 and fails.
    if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
      return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  // Value is written on success alone, so a failed read leaves the caller's variable as it was.
  Value = v;
  return true;
}

// Only T is folded, and only its ASCII letters, so Word must be passed in lower case.
bool AsciiEqualsNoCase(std::u16string_view T, std::string_view Word) {
  if (T.size() != Word.size()) return false;
  for (size_t i = 0; i < T.size(); ++i) {
    char16_t c = T[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<unsigned char>(Word[i])) return false;
  }
  return true;
}

// A float written with a point, digits and an optional exponent, or nan / inf; the
// whole text. No blanks and no thousands separators.
bool ReadPlainFloat(std::u16string_view T, double& Value) {
  // The special words are matched on a copy without its sign. The number scan below starts again
  // from T, because the sign has to reach the parser.
  std::u16string_view body = T;
  bool negative = false;
  if (!body.empty() && (body.front() == u'+' || body.front() == u'-')) {
    negative = body.front() == u'-';
    body.remove_prefix(1);
  }
  if (AsciiEqualsNoCase(body, "nan")) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (AsciiEqualsNoCase(body, "inf") || AsciiEqualsNoCase(body, "infinity")) {
    Value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // Characters are copied one by one as they pass the grammar, so the parser sees plain ASCII and
  // nothing that was not checked here.
  std::string ascii;
  ascii.reserve(T.size());
  bool digits = false;
  size_t i = 0;
  if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) ascii += static_cast<char>(T[i++]);
  while (i < T.size() && T[i] >= u'0' && T[i] <= u'9') {
    ascii += static_cast<char>(T[i++]);
    digits = true;
  }
  if (i < T.size() && T[i] == u'.') {
    ascii += '.';
    ++i;
    while (i < T.size() && T[i] >= u'0' && T[i] <= u'9') {
      ascii += static_cast<char>(T[i++]);
      digits = true;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "e5" do not.
  if (!digits) return false;
  if (i < T.size() && (T[i] == u'e' || T[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) ascii += static_cast<char>(T[i++]);
    bool expDigits = false;
    while (i < T.size() && T[i] >= u'0' && T[i] <= u'9') {
      ascii += static_cast<char>(T[i++]);
      expDigits = true;
    }
    // An exponent mark without digits, as in "1e" or "1e+", refuses the whole text instead of
    // reading as 1.
    if (!expDigits) return false;
  }
  if (i != T.size()) return false;
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  // std::from_chars takes a leading minus but no plus, so the plus is stepped over.
  if (*first == '+') ++first;
  double v = 0;
  const auto result = std::from_chars(first, last, v);
  // Out of range reads as the infinity or zero it tends to, as a float parser does.
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves v unchanged when the result is out of range, so strtod supplies the limit:
    // 1e400 gives infinity and 1e-400 gives zero. It needs a terminated string, hence the copy.
    const std::string copy(first, last);
    v = std::strtod(copy.c_str(), nullptr);
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  Value = v;
  return true;
}

// Whole numbers from floats: half to even, and none outside the 64-bit range.
int64_t RoundToInt64(double D) {
  // nearbyint follows the current rounding mode, which by default takes halves to even: 2.5 gives
  // 2 and 3.5 gives 4.
  const double r = std::nearbyint(D);
  // The negated form also catches NaN, which fails both comparisons. Casting such a value, or one
  // out of range, to int64_t would be undefined.
  if (!(r >= -kTwo63 && r < kTwo63)) RaiseOverflow();
  return static_cast<int64_t>(r);
}

// Rounds half to even in integers alone. 25000 (2.5) splits into 2 and 5000, an exact half beside
// an even number, and stays 2; 35000 becomes 4. Division truncates toward zero and the rest keeps
// the sign, so -15000 splits into -1 and -5000 and becomes -2.
int64_t CurrencyToInt64(int64_t Scaled) {
  int64_t whole = Scaled / kCurrencyScale;
  const int64_t rest = Scaled % kCurrencyScale;
  const int64_t twice = (rest < 0 ? -rest : rest) * 2;
  if (twice > kCurrencyScale || (twice == kCurrencyScale && (whole & 1) != 0)) whole += rest < 0 ? -1 : 1;
  return whole;
}

int64_t DoubleToCurrency(double D) {
  // Rounding happens after scaling, so it falls on the fourth decimal. Infinity and NaN reach the
  // range check below and raise there.
  const double scaled = std::nearbyint(D * kCurrencyScale);
  if (!(scaled >= -kTwo63 && scaled < kTwo63)) RaiseOverflow();
  return static_cast<int64_t>(scaled);
}

int64_t Int64ToCurrency(int64_t I) {
  int64_t out;
  // The builtin returns true when the product does not fit, which happens for whole amounts beyond
  // 922337203685477 on either side of zero.
  if (__builtin_mul_overflow(I, kCurrencyScale, &out)) RaiseOverflow();
  return out;
}

double CheckDate(double D, TVarType From) {
  // The lower bound is included and the upper one is not; NaN fails both tests and is refused too.
  // From serves only to name the source kind in the error.
  if (!(D >= kMinVarDate && D < kMaxVarDate)) RaiseCannotConvert(From, varDate);
  return D;
}

// Digits of a date or time field: 1 to MaxDigits of them.
bool ReadField(std::u16string_view& T, int MaxDigits, int& Value) {
  // Digits are taken off the front of T, and T stays untouched when there are none. Reading stops
  // at MaxDigits, so in "123/1/2000" a two-digit month takes 12 and the caller then finds a 3
  // where it needs the slash.
  int n = 0, v = 0;
  while (n < static_cast<int>(T.size()) && n < MaxDigits && T[n] >= u'0' && T[n] <= u'9') {
    v = v * 10 + (T[n] - u'0');
    ++n;
  }
  if (n == 0) return false;
  T.remove_prefix(static_cast<size_t>(n));
  Value = v;
  return true;
}

bool IsLeapYear(int Y) { return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0; }

// M indexes the table and must be 1 to 12; callers check it first.
int DaysInMonth(int Y, int M) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return M == 2 && IsLeapYear(Y) ? 29 : kDays[M - 1];
}

// Days since 1899-12-30 of a valid date.
double EncodeDays(int Y, int M, int D) {
  // The day number counts from 0001-01-01 as day 1: the days of this year, then 365 for each full
  // year before it plus the Gregorian leap days among them. On that count 1899-12-30 is 693594, so
  // 1900-01-01, which is 693596, encodes as 2.
  int64_t days = D;
  for (int m = 1; m < M; ++m) days += DaysInMonth(Y, m);
  const int64_t y = Y - 1;
  days += y * 365 + y / 4 - y / 100 + y / 400;
  return static_cast<double>(days - 693594);
}

// The inverse of EncodeDays, peeling off cycles of 400, 100, 4 and 1 years. It holds for dates
// from 0001-01-01 on, that is Days of at least -693593; an earlier day would make n negative and
// break the divisions.
void DecodeDays(int64_t Days, int& Y, int& M, int& D) {
  // Day 1 is 0001-01-01.
  int64_t n = Days + 693594;
  int64_t y = 1;
  const int64_t d400 = 146097, d100 = 36524, d4 = 1461;
  // Counting from zero makes each quotient below the number of full periods already passed.
  n -= 1;
  y += (n / d400) * 400;
  n %= d400;
  int64_t c = n / d100;
  // The fourth century of a cycle has one day more than 36524. On the last day of the cycle n is
  // 146096, which divides to 4, and without the cap that 31 December would land in the next cycle.
  if (c == 4) c = 3;
  y += c * 100;
  n -= c * d100;
  y += (n / d4) * 4;
  n %= d4;
  int64_t a = n / 365;
  // The same cap for the leap day of a four-year group: on its last day n is 1460, and 1460 / 365
  // gives 4 where the group has years 0 to 3.
  if (a == 4) a = 3;
  y += a;
  n -= a * 365;
  Y = static_cast<int>(y);
  M = 1;
  // n is now the zero-based day of the year and loses one month's length per step.
  while (n >= DaysInMonth(Y, M)) {
    n -= DaysInMonth(Y, M);
    ++M;
  }
  D = static_cast<int>(n) + 1;
}

// Takes hours and minutes with optional seconds on a 24-hour clock. T is a copy of the caller's
// view, and Fraction is set on success alone.
bool ReadTime(std::u16string_view T, double& Fraction) {
  int h, n, s = 0;
  if (!ReadField(T, 2, h) || T.empty() || T.front() != u':') return false;
  T.remove_prefix(1);
  if (!ReadField(T, 2, n)) return false;
  if (!T.empty() && T.front() == u':') {
    T.remove_prefix(1);
    if (!ReadField(T, 2, s)) return false;
  }
  // Anything left over fails, including a third digit in the last field. For "12:30" the result is
  // 45000 / 86400, about 0.52083.
  if (!T.empty() || h > 23 || n > 59 || s > 59) return false;
  Fraction = (h * 3600.0 + n * 60.0 + s) / 86400.0;
  return true;
}

// V must lie in 0 to 99, as each half becomes a single digit.
void AppendTwoDigits(std::string& Out, int V) {
  Out += static_cast<char>('0' + V / 10);
  Out += static_cast<char>('0' + V % 10);
}

}  // namespace

String VarTypeAsText(TVarType Code) {
  // The index is the type code itself, so the order must not change and code 15 needs its
  // placeholder entry to keep the later names in place.
  static const char* const kNames[] = {"Empty",    "Null",     "Smallint", "Integer",  "Single",   "Double",
                                       "Currency", "Date",     "OleStr",   "Dispatch", "Error",    "Boolean",
                                       "Variant",  "Unknown",  "Decimal",  "$000F",    "ShortInt", "Byte",
                                       "Word",     "LongWord", "Int64",    "UInt64"};
  String prefix;
  if (Code & varArray) prefix = u"Array ";
  const TVarType base = Code & varTypeMask;
  if (base < std::size(kNames)) return prefix + AsciiToString(kNames[base]);
  if (base == varString) return prefix + u"String";
  if (base == varAny) return prefix + u"Any";
  if (base == varUString) return prefix + u"UnicodeString";
  static const char kHex[] = "0123456789ABCDEF";
  String hex = u"$0000";
  // The lowest four bits go to index 4 and the loop works leftward, so a base of 0x0123 fills the
  // text to "$0123".
  for (int i = 0; i < 4; ++i) hex[static_cast<size_t>(4 - i)] = static_cast<char16_t>(kHex[(base >> (4 * i)) & 15]);
  return prefix + hex;
}

bool TextToUInt64(std::u16string_view Text, uint64_t& Value) {
  std::u16string_view t = SkipLeadingBlanks(Text);
  // Only a plus is taken off. A minus reaches ReadUnsigned and is refused there, as is a trailing
  // blank.
  if (!t.empty() && t.front() == u'+') t.remove_prefix(1);
  return ReadUnsigned(t, Value);
}

bool TextToInt64(std::u16string_view Text, int64_t& Value) {
  std::u16string_view t = SkipLeadingBlanks(Text);
  bool negative = false;
  if (!t.empty() && (t.front() == u'+' || t.front() == u'-')) {
    negative = t.front() == u'-';
    t.remove_prefix(1);
  }
  // Noted before the digits are read, because ReadUnsigned accepts both bases without reporting
  // which it found.
  const bool hex =
      !t.empty() && (t.front() == u'$' || (t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')));
  uint64_t u;
  if (!ReadUnsigned(t, u)) return false;
  // "$FFFFFFFFFFFFFFFF" therefore gives -1, while the same number in decimal,
  // 18446744073709551615, is refused below.
  if (hex) {
    // Hexadecimal gives the bits as they are.
    Value = negative ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
    return true;
  }
  if (negative) {
    // The negative side reaches one further than the positive: "-9223372036854775808" passes and
    // the same digits without the minus fail. Negating in unsigned arithmetic avoids the signed
    // overflow this value would cause.
    if (u > (uint64_t{1} << 63)) return false;
    Value = static_cast<int64_t>(0 - u);
  } else {
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    Value = static_cast<int64_t>(u);
  }
  return true;
}

bool TextToDouble(std::u16string_view Text, double& Value) {
  // Commas separate thousands and are left out wherever they stand.
  String t;
  t.reserve(Text.size());
  // Trailing blanks are kept, and ReadPlainFloat then refuses the text.
  for (char16_t c : SkipLeadingBlanks(Text))
    if (c != u',') t += c;
  return ReadPlainFloat(t, Value);
}

bool TextToCurrency(std::u16string_view Text, int64_t& Value) {
  String t;
  t.reserve(Text.size());
  for (char16_t c : SkipLeadingBlanks(Text))
    if (c != u',') t += c;
  // Plain decimals read exactly, rounding half to even past the fourth decimal; other
  // forms (an exponent, nan) go through a double.
  std::u16string_view body = t;
  bool negative = false;
  if (!body.empty() && (body.front() == u'+' || body.front() == u'-')) {
    negative = body.front() == u'-';
    body.remove_prefix(1);
  }
  bool plain = !body.empty();
  int digits = 0;
  for (char16_t c : body) {
    if (c >= u'0' && c <= u'9')
      ++digits;
    else if (c != u'.')
      plain = false;
  }
  // A lone "." or a second point drops out of the exact path and is then refused by
  // ReadPlainFloat.
  if (plain && digits > 0 && std::count(body.begin(), body.end(), u'.') <= 1) {
    const size_t dot = body.find(u'.');
    const std::u16string_view whole = body.substr(0, dot);
    const std::u16string_view frac = dot == std::u16string_view::npos ? std::u16string_view() : body.substr(dot + 1);
    // 128 bits leave room to scale and round before the range is judged, so a text just past the
    // limit is refused instead of wrapping.
    __int128 v = 0;
    for (char16_t c : whole) {
      v = v * 10 + (c - u'0');
      // Stopping here keeps a long run of digits from overflowing even 128 bits. The bound is
      // loose; the exact check follows after scaling.
      if (v > static_cast<__int128>(INT64_MAX) * 2) return false;
    }
    // Missing decimals count as zeros, so "1.5" becomes 15000.
    for (size_t i = 0; i < 4; ++i) v = v * 10 + (i < frac.size() ? frac[i] - u'0' : 0);
    if (frac.size() > 4) {
      // The fifth decimal decides, with the later ones breaking a tie. "1.00005" is a tie beside
      // the even 10000 and stays, "1.00015" goes from 10001 to 10002, and "1.000051" is above the
      // half and gives 10001.
      const int next = frac[4] - u'0';
      const bool restNonZero = frac.find_first_not_of(u'0', 5) != std::u16string_view::npos;
      if (next > 5 || (next == 5 && (restNonZero || (v & 1) != 0))) ++v;
    }
    // The sign is applied after rounding, so a negative text rounds to the mirror image of the
    // positive one.
    if (negative) v = -v;
    if (v < INT64_MIN || v > INT64_MAX) return false;
    Value = static_cast<int64_t>(v);
    return true;
  }
  double d;
  if (!ReadPlainFloat(t, d)) return false;
  const double scaled = std::nearbyint(d * kCurrencyScale);
  // NaN and infinity end here with false; unlike DoubleToCurrency, this function reports failure
  // instead of raising.
  if (!(scaled >= -kTwo63 && scaled < kTwo63)) return false;
  Value = static_cast<int64_t>(scaled);
  return true;
}

bool TextToBoolean(std::u16string_view Text, bool& Value) {
  const std::u16string_view t = TrimBlanks(Text);
  if (AsciiEqualsNoCase(t, "true")) {
    Value = true;
    return true;
  }
  if (AsciiEqualsNoCase(t, "false")) {
    Value = false;
    return true;
  }
  double d;
  // Numbers count as well: "0" is false, "-1" and "2.5" are true. The text goes to ReadPlainFloat
  // directly, so a thousands comma, which TextToDouble would drop, is refused here.
  if (!ReadPlainFloat(t, d) || std::isnan(d)) return false;
  Value = d != 0;
  return true;
}

bool TextToDate(std::u16string_view Text, double& Value) {
  std::u16string_view t = TrimBlanks(Text);
  double days = 0, time = 0;
  const size_t colon = t.find(u':');
  const size_t slash = t.find(u'/');
  // A slash ahead of any colon means a date, perhaps with a time after it. Otherwise a colon means
  // a time alone, and a time written before a date fails in ReadTime.
  if (slash != std::u16string_view::npos && (colon == std::u16string_view::npos || slash < colon)) {
    // The fields stand in the order month, day, year.
    int m, d, y;
    std::u16string_view rest = t;
    if (!ReadField(rest, 2, m) || rest.empty() || rest.front() != u'/') return false;
    rest.remove_prefix(1);
    if (!ReadField(rest, 2, d) || rest.empty() || rest.front() != u'/') return false;
    rest.remove_prefix(1);
    // The number of digits used, not the value, decides whether a century is added: "50" is 1950
    // but "0050" is the year 50.
    const size_t before = rest.size();
    if (!ReadField(rest, 4, y)) return false;
    // Two digits or fewer: 00 to 49 in this century, 50 to 99 in the last, fixed so that
    // no reading depends on today's date.
    if (before - rest.size() <= 2) y += y < 50 ? 2000 : 1900;
    // The month is checked ahead of the day because DaysInMonth uses it as an index.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    days = EncodeDays(y, m, d);
    if (!rest.empty()) {
      // A time follows after blanks.
      if (!IsBlank(rest.front()) || !ReadTime(SkipLeadingBlanks(rest), time)) return false;
    }
  } else if (colon != std::u16string_view::npos) {
    if (!ReadTime(t, time)) return false;
  } else {
    return false;
  }
  // The fraction is a time of day that counts away from zero. 06:00 on 1899-12-29 is day -1 with
  // 0.25 and is stored as -1.25, not -0.75; DateToText undoes this with fabs.
  Value = days >= 0 ? days + time : days - time;
  return true;
}

String FloatToText(double Value) {
  if (std::isnan(Value)) return u"NaN";
  if (std::isinf(Value)) return Value > 0 ? u"+Inf" : u"-Inf";
  // Catches negative zero too, which thus prints without a sign.
  if (Value == 0) return u"0";
  char buf[64];
  // Fourteen digits after the point make 15 significant ones, enough to hide binary noise: 0.1 +
  // 0.2 prints as 0.3. The exponent is read from this rounded form, so 999999999999999.9 has
  // already become 1 with exponent 15.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);
  const size_t e = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + e + 1);
  std::string sign;
  std::string mantissa = sci.substr(0, e);
  if (mantissa.front() == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = sign;
  // Plain notation covers exponents -5 to 14: 0.00001 stays as it is, 0.000001 becomes "1E-6" and
  // 10^15 becomes "1E15".
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // The exponent tells how many zeros follow the point: digits "25" with exponent -3 give
    // "0.0025".
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // This many digits stand before the point. With exponent 2, "12345" becomes "123.45"; with
    // exponent 4, "12" is filled up to "12000".
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return AsciiToString(out);
}

String CurrencyToText(int64_t Scaled) {
  const bool negative = Scaled < 0;
  // Negating as unsigned gives the lowest int64_t a magnitude too, which a signed negation could
  // not hold.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(Scaled) : static_cast<uint64_t>(Scaled);
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / kCurrencyScale);
  uint64_t rest = magnitude % kCurrencyScale;
  if (rest) {
    // Adding the scale keeps leading zeros: a rest of 500 turns into "10500", then "0500", and
    // after trimming "05". As rest is not zero, the trimming stops before the text runs empty.
    std::string frac = std::to_string(rest + kCurrencyScale).substr(1);
    while (frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  return AsciiToString(out);
}

String DateToText(double Days) {
  // Truncation goes toward zero, so the time is the distance from the whole day on both sides of
  // day 0.
  const double whole = std::trunc(Days);
  // Seconds of the day, rounded to the nearest second.
  int64_t seconds = std::llround(std::fabs(Days - whole) * 86400.0);
  int64_t day = static_cast<int64_t>(whole);
  // Rounding can fill up the day: 2.999999 gives 86400 seconds and turns into day 3 at midnight
  // instead of an hour of 24.
  if (seconds >= 86400) {
    seconds -= 86400;
    day += Days < 0 ? -1 : 1;
  }
  std::string out;
  // Day 0 has no date part, so 0.5 prints as "12:00:00" alone.
  if (day != 0) {
    int y, m, d;
    DecodeDays(day, y, m, d);
    AppendTwoDigits(out, m);
    out += '/';
    AppendTwoDigits(out, d);
    out += '/';
    const std::string year = std::to_string(y);
    // Padding the year to four digits lets TextToDate read early years back without adding a
    // century.
    out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
  }
  // Midnight is left out after a date, but on day 0 it is all there is to print, so 0 gives
  // "00:00:00".
  if (seconds != 0 || day == 0) {
    if (!out.empty()) out += ' ';
    AppendTwoDigits(out, static_cast<int>(seconds / 3600));
    out += ':';
    AppendTwoDigits(out, static_cast<int>(seconds / 60 % 60));
    out += ':';
    AppendTwoDigits(out, static_cast<int>(seconds % 60));
  }
  return AsciiToString(out);
}

namespace {

// Errors name Target, the kind the caller asked for.
int64_t WholeNumberOf(const Variant& V, TVarType Target) {
  // A UInt64 passes as its bits, so values from 2^63 up come out negative. Callers for whom that
  // matters look at the kind themselves.
  if (HoldsWholeNumber(V.VType()) || V.VType() == varUInt64) return V.RawInt();
  switch (V.VType()) {
    case varEmpty:
      return 0;
    case varBoolean:
      // True is -1, all bits set, which lets bitwise operations on it act like logical ones.
      return V.RawBool() ? -1 : 0;
    case varSingle:
      return RoundToInt64(V.RawSingle());
    case varDouble:
    case varDate:
      return RoundToInt64(V.RawDouble());
    case varCurrency:
      return CurrencyToInt64(V.RawInt());
    case varOleStr:
    case varString:
    case varUString: {
      int64_t v;
      if (!TextToInt64(TextOf(V), v)) RaiseCannotConvert(V.VType(), Target);
      return v;
    }
    default:
      RaiseCannotConvert(V.VType(), Target);
  }
}

}  // namespace

int64_t VarToInt64(const Variant& V) { return WholeNumberOf(V, varInt64); }

int32_t VarToInteger(const Variant& V) {
  if (V.VType() == varInteger) return static_cast<int32_t>(V.RawInt());
  // Keeps the low 32 bits without a range check: 4294967297 gives 1. Only values that
  // WholeNumberOf cannot bring into 64 bits raise.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(WholeNumberOf(V, varInteger))));
}

uint64_t VarToUInt64(const Variant& V) {
  // Texts have their own reader because WholeNumberOf would refuse decimals above the signed
  // range. It also means the text "-1" is refused, while an Integer -1 wraps to
  // 18446744073709551615.
  if (V.IsText()) {
    uint64_t v;
    if (!TextToUInt64(TextOf(V), v)) RaiseCannotConvert(V.VType(), varUInt64);
    return v;
  }
  if (V.VType() == varUInt64) return static_cast<uint64_t>(V.RawInt());
  if (V.VType() == varDouble || V.VType() == varSingle || V.VType() == varDate) {
    const double d = std::nearbyint(V.VType() == varSingle ? V.RawSingle() : V.RawDouble());
    // Covers the upper half of the unsigned range, which RoundToInt64 would reject. Smaller
    // values, and those that fit neither range, go on to WholeNumberOf, which converts or raises.
    if (d >= kTwo63 && d < kTwo64) return static_cast<uint64_t>(d);
  }
  return static_cast<uint64_t>(WholeNumberOf(V, varUInt64));
}

double VarToDouble(const Variant& V) {
  if (HoldsWholeNumber(V.VType())) return static_cast<double>(V.RawInt());
  switch (V.VType()) {
    case varEmpty:
      return 0;
    case varUInt64:
      // Without the unsigned cast, values from 2^63 up would turn negative.
      return static_cast<double>(static_cast<uint64_t>(V.RawInt()));
    case varBoolean:
      return V.RawBool() ? -1 : 0;
    case varSingle:
      return V.RawSingle();
    case varDouble:
    case varDate:
      return V.RawDouble();
    case varCurrency:
      return static_cast<double>(V.RawInt()) / kCurrencyScale;
    case varOleStr:
    case varString:
    case varUString: {
      double d;
      if (!TextToDouble(TextOf(V), d)) RaiseCannotConvert(V.VType(), varDouble);
      return d;
    }
    default:
      RaiseCannotConvert(V.VType(), varDouble);
  }
}

int64_t VarToCurrency(const Variant& V) {
  if (HoldsWholeNumber(V.VType())) return Int64ToCurrency(V.RawInt());
  switch (V.VType()) {
    case varCurrency:
      return V.RawInt();
    case varUInt64:
      // A negative raw value is an unsigned one of 2^63 or more, far beyond what a Currency can
      // hold.
      if (V.RawInt() < 0) RaiseOverflow();
      return Int64ToCurrency(V.RawInt());
    case varBoolean:
    case varEmpty:
      return Int64ToCurrency(WholeNumberOf(V, varCurrency));
    case varOleStr:
    case varString:
    case varUString: {
      int64_t c;
      // Read straight from the text and not through a double, so "922337203685477.5807" keeps all
      // its digits.
      if (!TextToCurrency(TextOf(V), c)) RaiseCannotConvert(V.VType(), varCurrency);
      return c;
    }
    case varSingle:
    case varDouble:
    case varDate:
      return DoubleToCurrency(VarToDouble(V));
    default:
      RaiseCannotConvert(V.VType(), varCurrency);
  }
}

// A text must be written as a date or time, so "36526" is refused, while the number 36526 is taken
// as a count of days.
double VarToDate(const Variant& V) {
  if (V.IsText()) {
    double d;
    if (!TextToDate(TextOf(V), d)) RaiseCannotConvert(V.VType(), varDate);
    return CheckDate(d, V.VType());
  }
  // Refused here so that the error names varDate; for a Null, VarToDouble would name varDouble as
  // the target.
  if (V.VType() == varNull || V.IsArray()) RaiseCannotConvert(V.VType(), varDate);
  return CheckDate(VarToDouble(V), V.VType());
}

bool VarToBoolean(const Variant& V) {
  if (HoldsWholeNumber(V.VType())) return V.RawInt() != 0;
  switch (V.VType()) {
    case varEmpty:
      return false;
    case varBoolean:
      return V.RawBool();
    case varSingle:
      // Tested unrounded, so 0.5 is true even though it converts to the whole number 0.
      return V.RawSingle() != 0;
    case varDouble:
    case varDate:
      return V.RawDouble() != 0;
    case varUInt64:
    case varCurrency:
      return V.RawInt() != 0;
    case varOleStr:
    case varString:
    case varUString: {
      bool b;
      if (!TextToBoolean(TextOf(V), b)) RaiseCannotConvert(V.VType(), varBoolean);
      return b;
    }
    default:
      RaiseCannotConvert(V.VType(), varBoolean);
  }
}

String VarToString(const Variant& V) {
  if (HoldsWholeNumber(V.VType())) return AsciiToString(std::to_string(V.RawInt()));
  switch (V.VType()) {
    case varEmpty:
      return String();
    case varUInt64:
      return AsciiToString(std::to_string(static_cast<uint64_t>(V.RawInt())));
    case varBoolean:
      return V.RawBool() ? u"True" : u"False";
    case varSingle:
      // The Single is widened first and then shown to 15 digits, so a Single 0.1 prints as
      // 0.100000001490116.
      return FloatToText(V.RawSingle());
    case varDouble:
      return FloatToText(V.RawDouble());
    case varCurrency:
      return CurrencyToText(V.RawInt());
    case varDate:
      return DateToText(V.RawDouble());
    case varOleStr:
    case varString:
    case varUString:
      return TextOf(V);
    default:
      RaiseCannotConvert(V.VType(), varUString);
  }
}

std::string VarToAnsiString(const Variant& V) {
  // Bytes already in the ANSI code page are returned as stored. Other texts are decoded by their
  // own code page and encoded again.
  if (V.VType() == varString && (V.CodePage() == kAnsiCodePage || V.CodePage() == 0)) return V.RawAnsi();
  return StringToAnsi(VarToString(V));
}

// A Null gives an empty text here, where VarToString raises.
String VarToStr(const Variant& V) { return V.IsNull() ? String() : VarToString(V); }

Variant VarAsType(const Variant& V, TVarType Code) {
  // The same kind comes back as it is, so a varString keeps its own code page instead of being
  // encoded again.
  if (V.VType() == Code && !V.IsArray()) return V;
  switch (Code) {
    case varEmpty:
      return Variant();
    case varNull:
      return Variant::Null();
    case varVariant:
      return V;
    case varSmallint:
      // The kinds of 32 bits and fewer go through VarToInteger and are then cut to width without a
      // range check: 40000 becomes the Smallint -25536, and 300 becomes the Byte 44.
      return Variant::FromSmallInt(static_cast<int16_t>(VarToInteger(V)));
    case varInteger:
      return Variant(VarToInteger(V));
    case varShortInt:
      return Variant::FromShortInt(static_cast<int8_t>(VarToInteger(V)));
    case varByte:
      return Variant::FromByte(static_cast<uint8_t>(VarToInteger(V)));
    case varWord:
      return Variant::FromWord(static_cast<uint16_t>(VarToInteger(V)));
    case varLongWord:
      return Variant::FromLongWord(static_cast<uint32_t>(VarToInteger(V)));
    case varInt64:
      return Variant(VarToInt64(V));
    case varUInt64:
      return Variant::FromUInt64(VarToUInt64(V));
    case varSingle:
      return Variant::FromSingle(static_cast<float>(VarToDouble(V)));
    case varDouble:
      return Variant(VarToDouble(V));
    case varCurrency:
      return Variant::FromCurrency(VarToCurrency(V));
    case varDate:
      return Variant::FromDate(VarToDate(V));
    case varBoolean:
      return Variant(VarToBoolean(V));
    case varOleStr:
      return Variant::FromOleStr(VarToString(V));
    case varString:
      return Variant::FromAnsi(VarToAnsiString(V));
    case varUString:
      return Variant(VarToString(V));
    default:
      RaiseCannotConvert(V.VType(), Code);
  }
}

namespace {

bool IsNumberKind(TVarType T) {
  return HoldsWholeNumber(T) || T == varUInt64 || T == varSingle || T == varDouble || T == varCurrency ||
         T == varDate || T == varBoolean;
}

bool IsWholeKind(TVarType T) { return HoldsWholeNumber(T) || T == varUInt64 || T == varBoolean; }

}  // namespace

bool VarSameValue(const Variant& A, const Variant& B) {
  const TVarType ta = A.VType(), tb = B.VType();
  // Empty and Null each match only their own kind, so Empty is not the same value as 0 or an empty
  // text.
  if (ta == varEmpty || tb == varEmpty || ta == varNull || tb == varNull) return ta == tb;
  if (A.IsArray() || B.IsArray()) {
    // Both bounds must agree, not just the length; the elements are then compared by this same
    // function.
    if (!A.IsArray() || !B.IsArray() || A.ArrayLow() != B.ArrayLow() || A.ArrayHigh() != B.ArrayHigh()) return false;
    for (int32_t i = A.ArrayLow(); i <= A.ArrayHigh(); ++i)
      if (!VarSameValue(A.GetElement(i), B.GetElement(i))) return false;
    return true;
  }
  if (A.IsText() && B.IsText()) return TextOf(A) == TextOf(B);
  // Whole numbers are compared as integers, since doubles would merge neighbours beyond 2^53.
  // Booleans take part as -1 and 0, so True matches -1.
  if (IsWholeKind(ta) && IsWholeKind(tb)) {
    // Unsigned 64-bit values above the signed range equal no signed value.
    const bool aBig = ta == varUInt64 && A.RawInt() < 0, bBig = tb == varUInt64 && B.RawInt() < 0;
    if (aBig != bBig) return false;
    return VarToInt64(A) == VarToInt64(B);
  }
  if (ta == varCurrency && tb == varCurrency) return A.RawInt() == B.RawInt();
  if ((IsNumberKind(ta) || A.IsText()) && (IsNumberKind(tb) || B.IsText())) {
    double x, y;
    // The comma expression assigns x and yields false, so a number goes on to the comparison. A
    // text that is not a number makes the values differ instead of raising.
    if (A.IsText() ? !TextToDouble(TextOf(A), x) : (x = VarToDouble(A), false)) return false;
    if (B.IsText() ? !TextToDouble(TextOf(B), y) : (y = VarToDouble(B), false)) return false;
    return x == y;
  }
  // What is left, such as a text beside an object, matches only with the same type code and the
  // same payload bits.
  return ta == tb && A.Payload() == B.Payload();
}

}  // namespace platform
