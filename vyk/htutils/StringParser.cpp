/*
 * Reads words, parameters, lines and numbers from one UTF-16 text by moving the cursor p towards
 * pend. Reset sets the start, cursor and end together, whether the text is owned in s or borrowed
 * from the caller. Readers leave the cursor where they stopped, so successive calls walk through
 * the text. The number readers test digits without comparing against pend and rely on the zero
 * after the text to stop them. RaiseException makes several of them raise on malformed input where
 * they would otherwise answer a value.
 */
#include "vyk/htutils/StringParser.h"

#include <cmath>

#include "vyk/htutils/Errors.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The terminating zero counts as blank too, so loops that skip blanks must also test for the end.
inline bool IsBlank(char16_t c) { return c <= u' '; }

inline bool IsIdeographic(char16_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

inline bool IsWordBreak(char16_t c) { return c == u' ' || c == u'-' || c == u'/' || IsIdeographic(c); }

// Marks that must not begin a line.
constexpr std::u16string_view kClosingMarks = u"!),.:;?]}，、。—ˇЁ〃々～…’”〕〉》」』〗】";

// Indexed by the number of digits ReadFraction counted, 0 to 7.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// Negative exponents divide by a positive power, since 10 is exact in binary and 0.1 is not. The
// cast before the minus keeps the smallest int32_t from overflowing when negated.
double Scale10(double value, int32_t n) {
  return n >= 0 ? value * std::pow(10.0, n) : value / std::pow(10.0, -static_cast<double>(n));
}

}  // namespace

// An empty text points all three pointers at fNull, so reading *p is still valid and gives 0.
void TStringParser::Reset(const String& Text) {
  fNull = 0;
  if (Text.empty()) {
    FStart = p = pend = &fNull;
  } else {
    FStart = p = Text.data();
    pend = p + Text.size();
  }
}

void TStringParser::Init(const String& A) {
  s = A;
  Reset(s);
}

void TStringParser::Borrow(const String& A) {
  String().swap(s);
  Reset(A);
}

// The pointers are set from s after the move, not from A, whose buffer is no longer its own.
void TStringParser::Adopt(String&& A) {
  s = std::move(A);
  Reset(s);
}

bool TStringParser::TakeSign() {
  // "+" first, then "-": "+-5" reads as -5, as the number readers always did.
  if (*p == u'+') ++p;
  if (*p != u'-') return false;
  ++p;
  return true;
}

void TStringParser::Fail() const { throw EConvertError("Incorrect number"); }

// Zero-based, and counted from the start on each call, so the cost grows with the position. Only
// line feeds count.
int32_t TStringParser::Line() const {
  int32_t lines = 0;
  for (const char16_t* q = Start(); q < p; ++q) lines += *q == u'\n';
  return lines;
}

int32_t TStringParser::CharPos(char16_t c) const {
  return HtCharSearch(p, static_cast<int32_t>(pend - p), c);
}


// Stops on c, not after it. CharPos is used as a distance counted from 1, with 0 for absent, so a
// hit of 1 leaves the cursor in place.
void TStringParser::Skipto(char16_t c) {
  const int32_t hit = CharPos(c);
  p = hit ? p + hit - 1 : pend;
}

void TStringParser::SkipEndBlanks() {
  if (p >= pend) return;
  // A borrowed text is copied before it is cut.
  if (FStart != s.data()) {
    // Reset moves the cursor to the start, so its offset is saved and applied to the copy.
    const auto at = p - FStart;
    s.assign(FStart, pend);
    Reset(s);
    p = FStart + at;
  }
  const auto offset = p - s.data();
  // Cuts line ends and spaces but not tabs, and keeps at least one unit. A cursor inside the cut
  // part is pulled back to the new end.
  size_t n = s.size();
  while (n > 1 && (s[n - 1] == u'\n' || s[n - 1] == u'\r' || s[n - 1] == u' ')) --n;
  s.resize(n);
  FStart = s.data();
  p = s.data() + (offset < static_cast<ptrdiff_t>(n) ? offset : static_cast<ptrdiff_t>(n));
  pend = s.data() + n;
}

// Only the parsed text is folded, so a capital in the argument cannot match. An empty argument
// answers false.
bool TStringParser::StartsWith(std::u16string_view text) const {
  if (text.empty() || p >= pend || static_cast<size_t>(pend - p) < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = p[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != text[i]) return false;
  }
  return true;
}

void TStringParser::ReadWord(String& out, bool DoSkipBlanks) {
  if (DoSkipBlanks) SkipBlanks();
  if (p >= pend) {
    out.clear();
    return;
  }
  // The first unit is taken whatever it is, so a call before the end always advances: "(ab)" gives
  // "(ab" and leaves the ")".
  const char16_t* from = p++;
  while (p < pend) {
    const char16_t c = *p;
    if (c == 9 || c == 10 || c == 13 || c == u' ' || c == u'(' || c == u')' || c == u',') break;
    ++p;
  }
  out.assign(from, p);
}

// Called repeatedly, "(a,b)" gives "a", then "b", then false with the cursor past the ")". An
// empty parameter still answers true, as in "(,b)". Blanks after the separator stay in the
// parameter.
bool TStringParser::ReadParam(String& out) {
  SkipBlanks();
  out.clear();
  if (p >= pend) return false;
  if (*p == u',' || *p == u'(') ++p;
  if (*p == u')') {
    ++p;
    return false;
  }
  const char16_t* from = p;
  while (p < pend && *p != u'(' && *p != u')' && *p != u',') ++p;
  out.assign(from, p);
  return true;
}

// A run of c at the cursor belongs to the piece. With DoSkipBlanks one closing c is consumed, so
// "a,b" split at ',' gives "a" and "b"; without it the cursor stays on c and the second piece is
// ",b".
void TStringParser::ReadtoChar(char16_t c, String& out, bool DoSkipBlanks) {
  if (DoSkipBlanks) SkipBlanks();
  if (p >= pend) {
    out.clear();
    return;
  }
  const char16_t* from = p;
  while (p < pend && *p == c) ++p;
  while (p < pend && *p != c) ++p;
  const char16_t* to = p;
  if (DoSkipBlanks) {
    while (to > from && IsBlank(to[-1])) --to;
    if (p < pend) ++p;
  }
  out.assign(from, to);
}

// Units above 255 are not in any set and so do not stop the reading. The stopping unit is left
// unread.
void TStringParser::ReadtoChars(const THtCharSet& Chars, String& s1) {
  SkipBlanks();
  const char16_t* from = p;
  while (p < pend && !Chars.Contains(*p)) ++p;
  s1.assign(from, p);
}

void TStringParser::ReadLn(String& out) {
  const char16_t* from = p;
  while (p < pend && *p != u'\r' && *p != u'\n') ++p;
  out.assign(from, p);
  if (p < pend) {
    // CR LF, a lone CR and a lone LF each end one line; the line end is consumed but not returned.
    if (*p++ == u'\r' && p < pend && *p == u'\n') ++p;
  }
}

// A break character opens the next piece instead of closing the last one: "ab cd-ef" gives "ab", "
// cd" and "-ef".
void TStringParser::ReadtoWordBreak(String& out) {
  if (p >= pend) {
    out.clear();
    return;
  }
  const char16_t* from = p;
  if (*p == u'-' || *p == u'/' || IsIdeographic(*p)) ++p;
  while (p < pend && *p == u' ') ++p;
  while (p < pend && !IsWordBreak(*p)) ++p;
  // A closing mark is not left at the start of a line: the ideograph before it joins.
  if (p + 1 < pend && IsIdeographic(*p) && kClosingMarks.find(p[1]) != std::u16string_view::npos) {
    ++p;
    while (p < pend && !IsWordBreak(*p)) ++p;
  }
  out.assign(from, p);
}

// Stops at a space or comparison sign outside quotes and brackets, so the caller must skip spaces
// first. From @name="x" it takes name and stops on the "=". Attribute is only ever set to true
// here; the caller must clear it beforehand.
void TStringParser::ReadOperand(String& out, bool& Quoted, bool& Attribute) {
  const char16_t* from = p;
  int depth = 0;
  bool inQuotes = false;
  while (p < pend) {
    const char16_t c = *p;
    if (c == u'"' || c == u'\'') {
      inQuotes = !inQuotes;
    } else if (!inQuotes) {
      if (c == u'[') ++depth;
      else if (c == u']') --depth;
      else if (depth == 0 && (c == u' ' || c == u'!' || c == u'<' || c == u'=' || c == u'>')) break;
    }
    ++p;
  }
  std::u16string_view operand(from, static_cast<size_t>(p - from));
  while (!operand.empty() && IsBlank(operand.front())) operand.remove_prefix(1);
  while (!operand.empty() && IsBlank(operand.back())) operand.remove_suffix(1);
  if (!operand.empty() && (operand.front() == u'"' || operand.front() == u'\'')) {
    Quoted = true;
    operand.remove_prefix(1);
    if (!operand.empty()) operand.remove_suffix(1);
  } else {
    Quoted = false;
    if (!operand.empty() && operand.front() == u'@') {
      Attribute = true;
      operand.remove_prefix(1);
    }
  }
  out.assign(operand);
}

void TStringParser::SkipListSeparator() {
  SkipBlanks();
  if (p < pend && *p == u',') {
    ++p;
    SkipBlanks();
  }
}

int32_t TStringParser::ReadInt() {
  SkipListSeparator();
  if (p >= pend) return 0;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  if (!IsDigit(*p)) {
    if (RaiseException) Fail();
    return 0;
  }
  // Deliberately reads up to the full 32-bit range: a digit is left unread only when
  // it would overflow.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  while (IsDigit(*p)) {
    const int64_t next = value * 10 + (*p - u'0');
    // Past the limit the digit stays unread: "2147483648" gives 214748364 with the cursor on the
    // 8, while "-2147483648" is read whole.
    if (next > limit) break;
    value = next;
    ++p;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Takes a single digit: "-12" gives -1 with the cursor on the 2.
int32_t TStringParser::ReadInt1() {
  SkipListSeparator();
  if (p >= pend) return 0;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  if (p >= pend || !IsDigit(*p)) {
    if (RaiseException) Fail();
    if (p >= pend) return 0;
  }
  const int32_t value = *p++ - u'0';
  return negative ? -value : value;
}

int64_t TStringParser::ReadHex() {
  SkipListSeparator();
  if (p >= pend) return 0;
  const bool negative = TakeSign();
  uint64_t value = 0;
  for (;; ++p) {
    const char16_t c = *p;
    unsigned d;
    if (IsDigit(c)) d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    value = value * 16 + d;
  }
  // Negating while unsigned avoids signed overflow. Beyond 16 significant digits the highest ones
  // are shifted out.
  return static_cast<int64_t>(negative ? 0 - value : value);
}

// Unlike ReadHex it does not step over a comma. "101" gives 5.
int64_t TStringParser::ReadBin() {
  SkipBlanks();
  if (p >= pend) return 0;
  const bool negative = TakeSign();
  uint64_t value = 0;
  while (*p == u'0' || *p == u'1') value = value * 2 + (*p++ - u'0');
  return static_cast<int64_t>(negative ? 0 - value : value);
}

// The caller must stand on the point. Digits gather in an integer and are divided once, so ".25"
// is 25 / 100. Digits after the seventh are consumed but dropped, without rounding.
double TStringParser::ReadFraction() {
  ++p;  // '.'
  int64_t fraction = 0;
  int counted = 0;
  while (IsDigit(*p)) {
    if (counted < 7) {
      fraction = fraction * 10 + (*p - u'0');
      ++counted;
    }
    ++p;
  }
  return static_cast<double>(fraction) / kPow10[counted];
}

double TStringParser::ReadNum() {
  SkipListSeparator();
  if (p >= pend) return 0;
  const bool negative = TakeSign();
  int64_t whole = 0;
  while (IsDigit(*p) && whole <= 214748364) whole = whole * 10 + (*p++ - u'0');
  double value = static_cast<double>(whole);
  if (*p == u'.') value += ReadFraction();
  // The sign is applied last, so "-0.5" keeps it although its whole part is 0.
  return negative ? -value : value;
}

double TStringParser::ReadNumEx() {
  SkipListSeparator();
  if (p >= pend) {
    if (RaiseException) Fail();
    return 0;
  }
  const bool negative = TakeSign();
  // Strict reading refuses a missing digit and a leading zero: "007" fails, "0.7" passes.
  if (RaiseException && (!IsDigit(*p) || (*p == u'0' && IsDigit(p[1])))) Fail();
  double value = 0;
  while (IsDigit(*p)) value = value * 10 + (*p++ - u'0');
  if (*p == u'.') {
    if (RaiseException && !IsDigit(p[1])) Fail();
    value += ReadFraction();
  }
  // An "e" counts as an exponent only before a sign or digit, so "2em" gives 2 and leaves "em" for
  // the caller.
  if ((*p == u'e' || *p == u'E') && (p[1] == u'+' || p[1] == u'-' || IsDigit(p[1]))) {
    ++p;
    const int32_t n = ReadInt();
    // A lenient reading consumes an exponent of 38 or more but leaves the value unscaled.
    if (n < 38 || RaiseException) value = Scale10(value, n);
  }
  return negative ? -value : value;
}

bool TStringParser::ReadIntOrFloat(int64_t& IntValue, double& ExtValue) {
  IntValue = 0;
  SkipBlanks();
  if (p >= pend) {
    if (RaiseException) Fail();
    return true;
  }
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  if (RaiseException && (!IsDigit(*p) || (*p == u'0' && IsDigit(p[1])))) Fail();
  bool isInt = true;
  while (IsDigit(*p)) {
    const int d = *p++ - u'0';
    if (isInt) {
      // Tests for overflow before multiplying. 9223372036854775807 still fits; a last digit of 8
      // turns the number into a float, and later digits go to ExtValue.
      if (IntValue > (INT64_MAX - d) / 10) {
        isInt = false;
        ExtValue = static_cast<double>(IntValue) * 10 + d;
      } else {
        IntValue = IntValue * 10 + d;
      }
    } else {
      ExtValue = ExtValue * 10 + d;
    }
  }
  // Does nothing once the digits have overflowed into ExtValue, which a second conversion would
  // overwrite with the shorter IntValue.
  auto toFloat = [&] {
    if (isInt) {
      ExtValue = static_cast<double>(IntValue);
      isInt = false;
    }
  };
  // Two points are not a fraction: "1..5" gives the integer 1 and leaves "..5" unread.
  if (*p == u'.' && p[1] != u'.') {
    toFloat();
    if (RaiseException && !IsDigit(p[1])) Fail();
    ExtValue += ReadFraction();
  }
  if ((*p == u'e' || *p == u'E') && (p[1] == u'+' || p[1] == u'-' || IsDigit(p[1]))) {
    ++p;
    // An exponent makes the result a float even when it is whole: "1e3" answers false with 1000 in
    // ExtValue.
    toFloat();
    const int32_t n = ReadInt();
    if (n < 300) ExtValue = Scale10(ExtValue, n);
  }
  if (negative) {
    if (isInt) IntValue = -IntValue;
    else ExtValue = -ExtValue;
  }
  return isInt;
}

}  // namespace vyk
