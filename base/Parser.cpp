/*
 * Converts between the store's text forms and integers, booleans, rectangles and points. The
 * rectangle and point readers cut the text into fields and hand each one to StrToIntDef with the
 * matching fallback coordinate, so one bad field does not spoil the others. Malformed numbers are
 * not reported; they turn into the fallback.
 */
#include "base/Parser.h"

#include <charconv>
#include <string>

#include "base/Tokens.h"

namespace base {

namespace {

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int32_t StrToIntDef(std::u16string_view text, int32_t fallback) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Empty text and a lone sign or prefix, such as "-" or "$", end here.
  if (i >= text.size()) return fallback;
  std::string digits;
  for (; i < text.size(); ++i) {
    // Tested before the narrowing cast, which would turn U+0131 into the digit '1'.
    if (text[i] > 0x7F) return fallback;
    digits += static_cast<char>(text[i]);
  }
  uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The end must be reached, so "12 " is refused. A second sign fails too, because from_chars
  // takes none for an unsigned type.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return fallback;
  if (base == 10) {
    // The negative side reaches one further: "-2147483648" is a value, "2147483648" gives the
    // fallback.
    if (value > (negative ? 2147483648ull : 2147483647ull)) return fallback;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
  }
  // Hexadecimal text may fill all 32 bits: "$FFFFFFFF" gives -1.
  if (value > 0xFFFFFFFFull) return fallback;
  // Negated in unsigned arithmetic: "-$80000000" wraps to itself instead of overflowing.
  const uint32_t bits = static_cast<uint32_t>(value);
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

bool StrToBoolText(std::u16string_view text) { return text == u"1" || TextEquals(text, u"true"); }

platform::String RectToStr(const TRect& r) {
  std::string s = "[" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                  std::to_string(r.Bottom) + "]";
  return platform::AsciiToString(s);
}

TRect StrToRect(std::u16string_view text, const TRect& fallback) {
  if (text.size() >= 2 && text.front() == u'[' && text.back() == u']') text = text.substr(1, text.size() - 2);
  int32_t fields[4] = {fallback.Left, fallback.Top, fallback.Right, fallback.Bottom};
  for (int i = 0; i < 4; ++i) {
    std::u16string_view field;
    if (i < 3) {
      size_t comma = text.find(u',');
      // For "5,6" only Left is read, as 5; the 6 has no comma after it.
      if (comma == text.npos) break;
      field = text.substr(0, comma);
      text.remove_prefix(comma + 1);
    } else {
      // The last field takes all the rest, so "1,2,3,4,5" leaves "4,5" here and Bottom keeps the
      // fallback.
      field = text;
    }
    field = TrimBlanks(field);
    // Ten characters hold any digits of a 32-bit value; a sign comes on top, or
    // "[-2147483648,...]" as written by RectToStr would not read back.
    const bool hasSign = !field.empty() && (field.front() == u'-' || field.front() == u'+');
    field = field.substr(0, hasSign ? 11 : 10);
    fields[i] = StrToIntDef(field, fields[i]);
  }
  return TRect{fields[0], fields[1], fields[2], fields[3]};
}

platform::String PointToStr(const TPoint& p) {
  return platform::AsciiToString("[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "]");
}

TPoint StrToPoint(std::u16string_view text, const TPoint& fallback) {
  TPoint p;
  // For "[3,4]" this split yields "3" and "4]", the next one "[3" and "4". Each delimiter set
  // removes just the bracket beside its own number.
  p.X = StrToIntDef(GetToken(text, 1, TCharSet{',', '['}), fallback.X);
  p.Y = StrToIntDef(GetToken(text, 2, TCharSet{',', ']'}), fallback.Y);
  return p;
}

}  // namespace base
