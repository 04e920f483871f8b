#include "vyk/htutils/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberFormat.h"
#include "vyk/htutils/DigitWriter.h"

namespace vyk {

namespace {

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// Beyond this a double no longer fits a 64-bit integer.
constexpr double kInt64Limit = 9.2e18;

int64_t ToInt64Clamped(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kInt64Limit) return static_cast<int64_t>(kInt64Limit);
  if (v <= -kInt64Limit) return -static_cast<int64_t>(kInt64Limit);
  return static_cast<int64_t>(v);
}

// Writes the digits of a whole, non-negative magnitude so that they end just before
// End; answers the first. Beyond the 64-bit range the double's exact digits are
// written rather than a clamped value.
char* MagnitudeDigits(char* End, double Magnitude) {
  if (Magnitude < kInt64Limit) return detail::WriteDigitsBackward(End, static_cast<uint64_t>(Magnitude));
  char text[HtFormatFixedRoom];
  const auto res = std::to_chars(text, text + sizeof text, Magnitude, std::chars_format::fixed, 0);
  const auto n = res.ptr - text;
  std::memcpy(End - n, text, static_cast<size_t>(n));
  return End - n;
}

// Beyond 2^53 a double no longer holds every integer.
constexpr double kExactProduct = 9007199254740992.0;

// The digits of Magnitude with Digits decimals (halves to even on its exact binary
// value), without the point or leading zeros, ending just before End.
char* ExactScaledDigits(char* End, double Magnitude, int Digits) {
  char text[HtFormatFixedRoom];
  const auto res = std::to_chars(text, text + sizeof text, Magnitude, std::chars_format::fixed, Digits);
  char* p = End;
  for (const char* q = res.ptr; q-- > text;)
    if (*q != '.') *--p = *q;
  while (End - p > 1 && *p == '0') ++p;
  return p;
}

// Shared by the builders and HtFloatToStr: whole numbers (and values within half a
// unit of the last decimal) are written without a point.
template <class Char>
int FormatScaled(Char* Out, double Value, double Scale, int Digits, bool Zero) {
  if (!std::isfinite(Value)) return detail::WriteInt(Out, ToInt64Clamped(Value));
  const double r = HtRoundHalfEven(Value);
  const bool whole = Digits <= 0 || std::fabs(Value - r) * Scale < 0.5;
  const double product = Value * Scale;
  char scratch[HtFormatFixedRoom];
  char* end = scratch + sizeof scratch;
  const char* first;
  int len = 0;
  if (whole || std::fabs(product) < kExactProduct) {
    // Halves to even on the scaled value.
    const double scaled = whole ? r : HtRoundHalfEven(product);
    // No sign for a value that rounds to zero.
    if (scaled < 0) Out[len++] = static_cast<Char>('-');
    first = MagnitudeDigits(end, std::fabs(scaled));
  } else {
    // The product has lost units of the last decimal: the value's own digits, rounded
    // once. Such a value is far from zero, so it keeps its sign.
    if (Value < 0) Out[len++] = static_cast<Char>('-');
    first = ExactScaledDigits(end, std::fabs(Value), Digits);
  }
  const int count = static_cast<int>(end - first);
  if (whole) {
    while (first < end) Out[len++] = static_cast<Char>(*first++);
    return len;
  }
  if (count <= Digits) {
    if (Zero) Out[len++] = static_cast<Char>('0');
    Out[len++] = static_cast<Char>('.');
    for (int i = count; i < Digits; ++i) Out[len++] = static_cast<Char>('0');
    while (first < end) Out[len++] = static_cast<Char>(*first++);
  } else {
    for (int i = 0; i < count - Digits; ++i) Out[len++] = static_cast<Char>(*first++);
    Out[len++] = static_cast<Char>('.');
    while (first < end) Out[len++] = static_cast<Char>(*first++);
  }
  while (Out[len - 1] == static_cast<Char>('0')) --len;
  // Deliberately also drop a bare point: a value just at half a unit can round to a
  // whole number here.
  if (Out[len - 1] == static_cast<Char>('.')) --len;
  if (len == 0 || (len == 1 && Out[0] == static_cast<Char>('-'))) Out[len++] = static_cast<Char>('0');
  return len;
}

template <class Char>
int FormatFixedImpl(Char* Out, double Value, int64_t Digits, bool Zero) {
  const int digits = Digits >= 0 && Digits <= 7 ? static_cast<int>(Digits) : 8;
  return FormatScaled(Out, Value, kPow10[digits], digits, Zero);
}

[[noreturn]] void RaiseInvalidNumber(std::u16string_view S) {
  throw platform::Exception(platform::FormatString(u"Invalid number %s", {S}));
}

// The common body of both float parsers. Lenient mode answers 0 where strict raises.
template <bool Strict>
double ParseFloat(std::u16string_view S, char16_t DecimalSep, char16_t ThousandSep) {
  const char16_t* p = S.data();
  const char16_t* end = p + S.size();
  if (p == end) return 0;
  while (p < end && *p == u' ') ++p;
  auto fail = [&]() -> double {
    if constexpr (Strict) RaiseInvalidNumber(S);
    return 0;
  };
  if (p == end) return fail();
  const char16_t first = *p;
  if (!(first == u'+' || first == u'-' || first == u'.' || first == u',' || IsDigit(first) ||
        (Strict && first == DecimalSep)))
    return fail();
  bool negative = false;
  if (first == u'+' || first == u'-') {
    negative = first == u'-';
    ++p;
  }
  double value = 0;
  while (p < end) {
    if (IsDigit(*p)) {
      value = value * 10 + (*p - u'0');
      ++p;
    } else if (Strict && *p == ThousandSep && ThousandSep != DecimalSep) {
      ++p;
    } else {
      break;
    }
  }
  const bool fractionStart = Strict ? (p < end && *p == DecimalSep) : (p < end && (*p == u'.' || *p == u','));
  if (fractionStart) {
    ++p;
    int64_t fraction = 0;
    int counted = 0;
    while (p < end && IsDigit(*p)) {
      if (counted < 7) {
        fraction = fraction * 10 + (*p - u'0');
        ++counted;
      }
      ++p;
    }
    value += static_cast<double>(fraction) / kPow10[counted];
  }
  if (p < end && (*p == u'E' || *p == u'e')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && *p == u'-') {
      negativeExponent = true;
      ++p;
    }
    int exponent = 0;
    int counted = 0;
    while (p < end && IsDigit(*p)) {
      if (counted < 7) {
        exponent = exponent * 10 + (*p - u'0');
        ++counted;
      }
      ++p;
    }
    if (exponent > 16) {
      if constexpr (Strict) RaiseInvalidNumber(S);
      value = 0;
    } else {
      // Deliberately single precision: "1e16" reads as 10000000272564224.
      const float power = std::pow(10.0f, static_cast<float>(negativeExponent ? -exponent : exponent));
      value *= power;
    }
  }
  if (p != end) return fail();
  return negative ? -value : value;
}

}  // namespace

double HtRoundHalfEven(double X) { return std::nearbyint(X); }

int HtFormatFixed(char16_t* Out, double Value, int64_t Digits, bool Zero) {
  return FormatFixedImpl(Out, Value, Digits, Zero);
}

int HtFormatFixed(char* Out, double Value, int64_t Digits, bool Zero) {
  return FormatFixedImpl(Out, Value, Digits, Zero);
}

double HtStrToFloat(std::u16string_view S) { return ParseFloat<false>(S, u'.', 0); }

double HtStrToFloatStrict(std::u16string_view S, char16_t DecimalSep, char16_t ThousandSep) {
  return ParseFloat<true>(S, DecimalSep, ThousandSep);
}

int32_t HtHexToInt(std::u16string_view S) {
  if (S.size() >= 2 && S[0] == u'0' && S[1] == u'x') S.remove_prefix(2);
  if (!S.empty() && (S.back() == u'h' || S.back() == u'H')) S.remove_suffix(1);
  uint32_t sum = 0;
  uint32_t place = 1;
  for (size_t i = S.size(); i-- > 0;) {
    char16_t c = S[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    int32_t digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'z') digit = c - u'a' + 10;
    sum += static_cast<uint32_t>(digit) * place;
    place *= 16;
  }
  return static_cast<int32_t>(sum);
}

int64_t HtRound(double X) { return ToInt64Clamped(X < 0 ? std::trunc(X - 0.5) : std::trunc(X + 0.5)); }

String HtFloatToStr(double X, int32_t Digits) {
  if (Digits < 0) Digits = 0;
  if (Digits > 18) Digits = 18;
  char16_t buffer[HtFormatFixedRoom];
  const int n = FormatScaled(buffer, X, kPow10[Digits], Digits, false);
  return String(buffer, n);
}

namespace {

struct PictureSection {
  std::u16string_view Text;
  int IntDigits = 0;     // all placeholders before the point
  int IntZeros = 0;      // '0' placeholders before the point
  int FracZeros = 0;     // '0' placeholders after the point
  int FracDigits = 0;    // all placeholders after the point
  bool Thousands = false;
  bool Scientific = false;  // "E+", "E-", "e+" or "e-" outside quotes
  int ExpDigits = 0;        // the '0's after the exponent sign: its least digit count (at most 4)
};

// An exponent marker at i: 'E' or 'e' directly followed by '+' or '-'.
bool IsExponentAt(std::u16string_view text, size_t i) {
  return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-');
}

PictureSection ScanSection(std::u16string_view text) {
  PictureSection s;
  s.Text = text;
  bool afterPoint = false;
  char16_t quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (IsExponentAt(text, i)) {
      // Only the first marker counts; placeholders after it are no mantissa digits.
      s.Scientific = true;
      i += 2;
      while (i < text.size() && text[i] == u'0') {
        ++s.ExpDigits;
        ++i;
      }
      if (s.ExpDigits > 4) s.ExpDigits = 4;
      break;
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',' && !afterPoint) {
      s.Thousands = true;
    } else if (c == u'0' || c == u'#') {
      if (afterPoint) {
        ++s.FracDigits;
        if (c == u'0') s.FracZeros = s.FracDigits;
      } else {
        ++s.IntDigits;
        if (c == u'0') ++s.IntZeros;
      }
    }
  }
  // Scientific numbers are not grouped.
  if (s.Scientific) s.Thousands = false;
  return s;
}

// Adds one to a string of decimal digits; answers true when it grew by a digit.
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// Rounds the shortest decimal text of |X| to Frac places, halves away from zero.
void DecimalDigits(double X, int Frac, std::string& intPart, std::string& fracPart) {
  char buffer[400];
  auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(X), std::chars_format::fixed);
  std::string text(buffer, res.ptr);
  const size_t point = text.find('.');
  intPart = text.substr(0, point);
  fracPart = point == std::string::npos ? std::string() : text.substr(point + 1);
  if (static_cast<int>(fracPart.size()) > Frac) {
    const bool up = fracPart[Frac] >= '5';
    fracPart.resize(Frac);
    if (up) {
      std::string all = intPart + fracPart;
      IncrementDigits(all);
      intPart = all.substr(0, all.size() - Frac);
      fracPart = all.substr(all.size() - Frac);
    }
  }
  fracPart.resize(Frac, '0');
  while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
}

// The mantissa of |X| for a scientific picture: the shortest decimal digits rounded
// (halves away from zero) to as many significant digits as the picture has
// placeholders, IntDigits of them before the point; Exponent is the power of ten
// that goes with them. Zero has all-zero digits and exponent 0.
void ScientificDigits(double X, int IntDigits, int FracDigits, std::string& intPart, std::string& fracPart,
                      int& Exponent) {
  const int precision = IntDigits + FracDigits;
  std::string digits;
  int pointAt = 0;  // |X| = 0.digits * 10^pointAt
  if (X != 0) {
    char buffer[64];
    auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(X), std::chars_format::scientific);
    const std::string text(buffer, res.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
      if (text[i] != '.') digits.push_back(text[i]);
    int exponent10 = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent10);
    pointAt = exponent10 + 1;
    const int keep = precision > 0 ? precision : 1;
    if (static_cast<int>(digits.size()) > keep) {
      const bool up = digits[static_cast<size_t>(keep)] >= '5';
      digits.resize(static_cast<size_t>(keep));
      if (up && IncrementDigits(digits)) {
        digits.pop_back();
        ++pointAt;
      }
    }
  }
  digits.resize(static_cast<size_t>(precision), '0');
  Exponent = X != 0 ? pointAt - IntDigits : 0;
  intPart = digits.substr(0, static_cast<size_t>(IntDigits));
  fracPart = digits.substr(static_cast<size_t>(IntDigits));
  // Only zero has leading zeros here; it keeps one digit.
  while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
}

}  // namespace

String HtFormatFloat(std::u16string_view Format, double X, char ThousandSep) {
  if (Format.empty() || std::isnan(X) || std::isinf(X))
    return platform::AsciiToString(platform::FormatFloatInvariant(X));
  std::vector<std::u16string_view> sections;
  {
    size_t from = 0;
    char16_t quote = 0;
    for (size_t i = 0; i < Format.size(); ++i) {
      const char16_t c = Format[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u';' && sections.size() < 2) {
        sections.push_back(Format.substr(from, i - from));
        from = i + 1;
      }
    }
    sections.push_back(Format.substr(from));
  }
  PictureSection section = ScanSection(sections[0]);
  bool writeSign = X < 0;
  if (X < 0 && sections.size() > 1 && !sections[1].empty()) {
    section = ScanSection(sections[1]);
    writeSign = false;
  }
  std::string intPart, fracPart;
  int exponent = 0;
  auto digitsFor = [&](double value) {
    if (section.Scientific) ScientificDigits(value, section.IntDigits, section.FracDigits, intPart, fracPart, exponent);
    else DecimalDigits(value, section.FracDigits, intPart, fracPart);
  };
  digitsFor(X);
  const bool isZero = section.Scientific ? X == 0
                                         : intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  if (isZero) {
    writeSign = false;
    if (sections.size() > 2 && !sections[2].empty()) {
      section = ScanSection(sections[2]);
      digitsFor(0);
    }
  }
  if (!section.Scientific && intPart == "0" && section.IntZeros == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < section.IntZeros) intPart.insert(intPart.begin(), '0');
  while (static_cast<int>(fracPart.size()) > section.FracZeros && !fracPart.empty() && fracPart.back() == '0')
    fracPart.pop_back();
  if (section.Thousands) {
    std::string grouped;
    for (size_t i = 0; i < intPart.size(); ++i) {
      if (i > 0 && (intPart.size() - i) % 3 == 0) grouped.push_back(ThousandSep);
      grouped.push_back(intPart[i]);
    }
    intPart = grouped;
  }
  String out;
  if (writeSign) out.push_back(u'-');
  bool intWritten = false, afterPoint = false, exponentWritten = false;
  size_t fracIndex = 0;
  char16_t quote = 0;
  const std::u16string_view text = section.Text;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out.push_back(c);
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (section.Scientific && !exponentWritten && IsExponentAt(text, i)) {
      if (!intWritten) out.append(intPart.begin(), intPart.end());
      intWritten = true;
      exponentWritten = true;
      out.push_back(c);
      if (exponent < 0) out.push_back(u'-');
      else if (text[i + 1] == u'+') out.push_back(u'+');
      i += 2;
      while (i < text.size() && text[i] == u'0') ++i;
      --i;
      char digits[16];
      const auto res = std::to_chars(digits, digits + sizeof digits, exponent < 0 ? -exponent : exponent);
      for (auto n = res.ptr - digits; n < section.ExpDigits; ++n) out.push_back(u'0');
      out.append(digits, res.ptr);
    } else if (c == u'0' || c == u'#') {
      if (exponentWritten) continue;
      if (!afterPoint) {
        if (!intWritten) out.append(intPart.begin(), intPart.end());
        intWritten = true;
      } else if (fracIndex < fracPart.size()) {
        out.push_back(static_cast<char16_t>(fracPart[fracIndex++]));
      }
    } else if (c == u'.') {
      if (!afterPoint && !exponentWritten) {
        if (!intWritten) out.append(intPart.begin(), intPart.end());
        intWritten = true;
        afterPoint = true;
        if (!fracPart.empty()) out.push_back(u'.');
      }
    } else if (c != u',') {
      out.push_back(c);
    }
  }
  return out;
}

bool HtStrToEnum(std::u16string_view Prefix, std::u16string_view Keyword, std::span<const std::u16string_view> Names,
                 int32_t& Value) {
  // Prefix + Keyword without its "-" is compared in place: this runs for every keyword
  // a style sheet names.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  size_t length = Prefix.size();
  for (char16_t c : Keyword)
    if (c != u'-') ++length;
  for (size_t i = 0; i < Names.size(); ++i) {
    const auto candidate = Names[i];
    if (candidate.size() != length) continue;
    size_t k = 0;
    while (k < Prefix.size() && lower(candidate[k]) == lower(Prefix[k])) ++k;
    if (k < Prefix.size()) continue;
    bool same = true;
    for (char16_t c : Keyword) {
      if (c == u'-') continue;
      if (lower(candidate[k]) != lower(c)) {
        same = false;
        break;
      }
      ++k;
    }
    if (same) {
      Value = static_cast<int32_t>(i);
      return true;
    }
  }
  Value = -1;
  return false;
}

void HtFillDWord(uint32_t Value, uint32_t* P, int32_t Count) {
  // A plain loop: the compiler emits the wide stores.
  for (int32_t i = 0; i < Count; ++i) P[i] = Value;
}

}  // namespace vyk
