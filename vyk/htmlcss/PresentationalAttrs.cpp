/*
 * Turns the raw text of presentational HTML attributes into CSS text and looks up named page
 * sizes. The readers share no mutable state: each takes a view of the text and answers with a new
 * String, an enum member or a flag. They follow the prefix rule of HTML attribute parsing, reading
 * what is well formed at the start and ignoring the rest. Text that ends up in a CSS string or
 * url() is escaped character by character on the way, while the inertness test only inspects it.
 */
#include "vyk/htmlcss/PresentationalAttrs.h"

#include <vector>

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

// The row order is the index that PageSizeByIndex takes and PageSizeIndex answers, so a row
// inserted in the middle renumbers those after it. PageSizeCount must grow with the table: a count
// above the rows written leaves rows with an empty name and zero sizes.
const TPageSize PageSizes[PageSizeCount] = {
    {u"A5", 148, 210},         {u"A4", 210, 297},       {u"A3", 297, 420},        {u"A2", 420, 594},
    {u"B5", 176, 250},         {u"B4", 250, 353},       {u"letter", 215.9f, 279.4f}, {u"legal", 215.9f, 355.6f},
    {u"ledger", 279.4f, 431.8f}, {u"9x11", 228.6f, 279.4f}, {u"10x11", 254, 279.4f}, {u"folio", 215.9f, 330.2f},
    {u"executive", 184.15f, 266.7f},
};

namespace {

// Larger presentational lengths are cut to this many px, as layout keeps sizes below it.
constexpr int64_t kMaxPresentationalLength = 33554428;
// 33554428 has eight digits, so a longer number without leading zeros is over the limit and need
// not be computed.
constexpr size_t kMaxLengthDigits = 8;
// Digits behind the ninth are cut off, not rounded.
constexpr size_t kMaxFractionDigits = 9;

constexpr bool IsAttrSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Answers s.size() when the text is all blanks, so callers check the bound before reading the
// character there.
size_t SkipAttrSpace(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsAttrSpace(s[i])) ++i;
  return i;
}

// Compares exactly; the tag has to arrive in lower case, as the lists are written.
bool TagIn(std::u16string_view Tag, std::initializer_list<std::u16string_view> Tags) {
  for (std::u16string_view t : Tags)
    if (t == Tag) return true;
  return false;
}

// Strips every character up to U+0020, control characters included, which is more than IsAttrSpace
// accepts.
std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// A generic family has to stay unquoted in CSS, because in quotes it would name an actual font.
bool IsGenericFamily(std::u16string_view s) {
  for (std::u16string_view g : {u"serif", u"sans-serif", u"monospace", u"cursive", u"fantasy", u"system-ui"})
    if (CSSKeywordIs(s, g)) return true;
  return false;
}

}  // namespace

// Width and Height keep their old values when the answer is false.
bool PageSizeByIndex(int32_t Index, float& Width, float& Height) {
  if (Index < 0 || Index >= PageSizeCount) return false;
  Width = PageSizes[Index].Width;
  Height = PageSizes[Index].Height;
  return true;
}

int32_t PageSizeIndex(std::u16string_view Name) {
  for (int32_t i = 0; i < PageSizeCount; ++i)
    if (PageSizes[i].Name == Name) return i;
  return -1;
}

THAlign AlignAttrKind(std::u16string_view Value) {
  if (Value.empty()) return thLeft;
  switch (CSSLower(Value[0])) {
    case u'c': return thCenter;
    case u'j': return thJustify;
    case u'r': return thRight;
    case u'x': return thXCenter;
    default: return thLeft;
  }
}

// A signed number counts from 3, the medium size: "+1" becomes 4 and gives large, "-1" becomes 2
// and gives small. The result is then held to 1..7, so "10" gives xxx-large.
String FontSizeAttrToKeyword(std::u16string_view Value) {
  static constexpr std::u16string_view kKeywords[] = {u"x-small", u"small",    u"medium",   u"large",
                                                      u"x-large", u"xx-large", u"xxx-large"};
  size_t i = SkipAttrSpace(Value);
  char16_t sign = 0;
  if (i < Value.size() && (Value[i] == u'+' || Value[i] == u'-')) sign = Value[i++];
  if (i >= Value.size() || !CSSIsDigit(Value[i])) return {};
  int64_t n = 0;
  for (; i < Value.size() && CSSIsDigit(Value[i]); ++i) {
    n = n * 10 + (Value[i] - u'0');
    // A number over 2147483647 counts as 0, which also keeps the multiplication from overflowing:
    // unsigned it ends as x-small, signed as medium.
    if (n > 2147483647) {
      n = 0;
      break;
    }
  }
  if (sign == u'+') n += 3;
  else if (sign == u'-') n = 3 - n;
  if (n > 7) n = 7;
  if (n < 1) n = 1;
  return String(kKeywords[n - 1]);
}

// Reads digits, an optional fraction and one character behind them: "050.5%" on a td gives
// "50.5%", "12abc" gives "12px".
String PresentationalLengthToCSS(std::u16string_view Value, std::u16string_view Tag, bool IsWidth) {
  const bool takesLength =
      IsWidth ? TagIn(Tag, {u"td", u"th", u"table", u"col", u"colgroup", u"img", u"hr", u"iframe", u"embed", u"object",
                            u"video", u"marquee"})
              : TagIn(Tag, {u"td", u"th", u"table", u"tr", u"tbody", u"thead", u"tfoot", u"col", u"colgroup", u"img",
                            u"iframe", u"embed", u"object", u"video", u"marquee"});
  if (!takesLength) return String(Value);
  size_t i = SkipAttrSpace(Value);
  // The number must start with a digit, so "-5" and ".5" declare nothing.
  if (i >= Value.size() || !CSSIsDigit(Value[i])) return {};
  const size_t intStart = i;
  while (i < Value.size() && CSSIsDigit(Value[i])) ++i;
  std::u16string_view intPart = Value.substr(intStart, i - intStart);
  std::u16string_view fraction;
  bool hasFraction = false;
  // A dot without digits behind it is passed over: "12." gives "12px".
  if (i < Value.size() && Value[i] == u'.') {
    const size_t fracStart = ++i;
    while (i < Value.size() && CSSIsDigit(Value[i])) ++i;
    fraction = Value.substr(fracStart, i - fracStart);
    hasFraction = !fraction.empty();
  }
  const char16_t after = i < Value.size() ? Value[i] : 0;
  if (after == u'*') return {};
  const bool percent = after == u'%';
  bool zero = intPart.find_first_not_of(u'0') == std::u16string_view::npos &&
              fraction.find_first_not_of(u'0') == std::u16string_view::npos;
  // A zero declares nothing on cells and as a table's width; elsewhere it is written out, as "0px"
  // or "0%".
  if (zero && (Tag == u"td" || Tag == u"th" || (IsWidth && Tag == u"table"))) return {};
  while (intPart.size() > 1 && intPart.front() == u'0') intPart.remove_prefix(1);
  String out;
  int64_t value = 0;
  // The digit count is tested before the value is used, so value cannot overflow.
  if (intPart.size() <= kMaxLengthDigits)
    for (char16_t c : intPart) value = value * 10 + (c - u'0');
  if (intPart.size() > kMaxLengthDigits || value >= kMaxPresentationalLength) {
    out = u"33554428";
  } else {
    out.assign(intPart);
    if (hasFraction) {
      out.push_back(u'.');
      out.append(fraction.substr(0, kMaxFractionDigits));
    }
  }
  out.append(percent ? u"%" : u"px");
  return out;
}

// The blank behind each hexadecimal escape ends it. Without it, a following character such as "b"
// would be read as one more hex digit.
String CSSQuotedString(std::u16string_view Value, char16_t Quote) {
  String out(1, Quote);
  for (char16_t c : Value) {
    if (c == Quote || c == u'\\') {
      out.push_back(u'\\');
      out.push_back(c);
    } else if (c == u'\n' || c == u'\r' || c == u'\f') {
      out.append(c == u'\n' ? u"\\a " : c == u'\r' ? u"\\d " : u"\\c ");
    } else if (c == 0) {
      out.append(u"\\fffd ");
    } else {
      out.push_back(c);
    }
  }
  out.push_back(Quote);
  return out;
}

String FontFamilyFromFace(std::u16string_view Face) {
  const String fallback = CSSQuotedString(Face, u'\'');
  if (Face.find(u',') == std::u16string_view::npos) {
    const std::u16string_view name = TrimBlanks(Face);
    if (CSSKeywordIs(name, u"monospace")) return u"monospace";
    // A face written quoted names the family inside the quotes.
    if (name.size() > 1 && (name.front() == u'\'' || name.front() == u'"') && name.back() == name.front()) {
      // The quotes are taken off first, or they would be escaped as part of the name.
      const std::u16string_view inner = TrimBlanks(name.substr(1, name.size() - 2));
      if (!inner.empty())
        return CSSQuotedString(inner, inner.find(u'\'') == std::u16string_view::npos ? u'\'' : u'"');
    }
    return fallback;
  }
  String out;
  size_t from = 0;
  // The bound is inclusive so that the last item is read too; from then becomes size + 1 and ends
  // the loop. Empty items, as in "a,,b", are skipped.
  while (from <= Face.size()) {
    size_t comma = Face.find(u',', from);
    if (comma == std::u16string_view::npos) comma = Face.size();
    std::u16string_view item = TrimBlanks(Face.substr(from, comma - from));
    from = comma + 1;
    if (item.size() > 1 && (item.front() == u'\'' || item.front() == u'"') && item.back() == item.front())
      item = TrimBlanks(item.substr(1, item.size() - 2));
    if (item.empty()) continue;
    if (!out.empty()) out.append(u", ");
    if (IsGenericFamily(item)) out.append(CSSLowerText(item));
    else out.append(CSSQuotedString(item, item.find(u'\'') == std::u16string_view::npos ? u'\'' : u'"'));
  }
  // A list of nothing but commas and blanks still gives a value: the whole face text, quoted.
  return out.empty() ? fallback : out;
}

// Two hex digits are enough, since every character encoded here is below U+0080: "(" becomes %28.
// A "%" passes unchanged, so escapes already in the address are not encoded twice.
String CSSAttrURL(std::u16string_view Value) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String out(u"url(\"");
  for (char16_t c : Value) {
    if (c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\') {
      out.push_back(u'%');
      out.push_back(kHex[(c >> 4) & 15]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.append(u"\")");
  return out;
}

bool CSSAttrValueIsInert(std::u16string_view Value) {
  for (size_t i = 0; i < Value.size(); ++i) {
    switch (Value[i]) {
      case u';': case u'{': case u'}': case u'(': case u')': case u'"': case u'\'': case u'\\': case u'!':
      case u'\0':
        return false;
      case u'/':
        if (i + 1 < Value.size() && Value[i + 1] == u'*') return false;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace vyk
