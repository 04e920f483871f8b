#include "vyk/htcanvas/LineBreakSets.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace vyk::linebreak {

namespace {

int32_t Lb(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK); }
int32_t Ea(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH); }
int8_t Gc(char32_t c) { return u_charType(static_cast<UChar32>(c)); }

// A set of ASCII characters as 128 bits, for the membership tests on the hot path.
class TAsciiSet {
 public:
  constexpr explicit TAsciiSet(std::u16string_view Chars) {
    for (char16_t c : Chars) FBits[c >> 6] |= uint64_t{1} << (c & 63);
  }
  constexpr bool Has(char32_t c) const { return c < 128 && (FBits[c >> 6] >> (c & 63)) & 1; }

 private:
  uint64_t FBits[2] = {};
};

constexpr TAsciiSet kWordSeparators(u"\t\n\r !\"#$%&()*+,-./:;<=>?");
constexpr TAsciiSet kNoBreakBefore(u"!\"%'),-./:;?]|}");
constexpr TAsciiSet kNoBreakAfter(u"\"$'(+[\\{");
constexpr TAsciiSet kNoBreak(u"!\"'),-./:;?]|}\u007F");
constexpr TAsciiSet kOpeningForDash(u"\"'([{");

bool IsPunctOrSymbol(char32_t c) {
  switch (Gc(c)) {
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

bool IsClosingClass(int32_t lb) { return lb == U_LB_CLOSE_PUNCTUATION || lb == U_LB_CLOSE_PARENTHESIS; }

}  // namespace

bool IsWordSeparator(char32_t c) { return c < 128 ? kWordSeparators.Has(c) : c == 0xA0; }

bool IsWordJoiner(char32_t c) { return c == u'\'' || c == u'-' || IsAsciiDigit(c) || c == u'_' || c == u'`'; }

bool IsCJK(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x3000 && c <= 0x30FF);
}

bool IsHangul(char32_t c) { return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3130 && c <= 0x318F); }

bool IsWideSymbol(char32_t c) {
  if (c <= 0x2319) return false;
  const int32_t lb = Lb(c);
  if (lb == U_LB_OPEN_PUNCTUATION) return Ea(c) == U_EA_WIDE || Ea(c) == U_EA_FULLWIDTH;
  return (lb == U_LB_IDEOGRAPHIC || lb == U_LB_E_BASE || lb == U_LB_E_MODIFIER) && Gc(c) == U_OTHER_SYMBOL;
}

bool IsDash(char32_t c) { return c >= 0x2000 && Lb(c) == U_LB_BREAK_BOTH; }

bool IsGlue(char32_t c) {
  switch (c) {
    case 0x00A0: case 0x0F08: case 0x0F0C: case 0x0F12: case 0x180E: case 0x2007: case 0x2011: case 0x202F:
      return true;
    default:
      return false;
  }
}

bool IsHyphenLike(char32_t c) {
  switch (c) {
    case 0x058A: case 0x05BE: case 0x1400: case 0x2010: case 0x2012: case 0x2013: case 0x2E17: case 0x2E40:
    case 0x2E5D:
      return true;
    default:
      return false;
  }
}

bool IsHebrewLetter(char32_t c) { return Lb(c) == U_LB_HEBREW_LETTER; }

bool IsBlank(char32_t c) {
  static constexpr std::array<char16_t, 32> kBlanks{
      0x0020, 0x0085, 0x00A0, 0x0F08, 0x0F0C, 0x0F12, 0x0FD9, 0x0FDA, 0x180E, 0x1AEB, 0x1DCD,
      0x1DFC, 0x2007, 0x200B, 0x2011, 0x2028, 0x2029, 0x202F, 0xFE20, 0xFE22, 0xFE24, 0xFE26,
      0xFE27, 0xFE29, 0xFE2B, 0xFE2D, 0xFE2E, 0xFFFC, 0x0009, 0x000A, 0x000D, 0x000B};
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x035C && c <= 0x0362)) return true;
  return c < 0x10000 && std::find(kBlanks.begin(), kBlanks.end(), static_cast<char16_t>(c)) != kBlanks.end();
}

bool IsViramaOrStacker(char32_t c) {
  return c == 0x0F7F || c == 0x1B44 || c == 0x1BF2 || c == 0x1BF3 || (c >= 0x20F1 && c <= 0x20FF) || c == 0xA9C0;
}

bool IsFormatControl(char32_t c) { return Gc(c) == U_FORMAT_CHAR; }

bool IsMark(char32_t c) {
  const int8_t g = Gc(c);
  return g == U_NON_SPACING_MARK || g == U_COMBINING_SPACING_MARK || g == U_ENCLOSING_MARK;
}

bool IsLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

bool IsNumber(char32_t c) {
  const int8_t g = Gc(c);
  return g == U_DECIMAL_DIGIT_NUMBER || g == U_LETTER_NUMBER || g == U_OTHER_NUMBER;
}

bool IsDigitAnyScript(char32_t c) { return Gc(c) == U_DECIMAL_DIGIT_NUMBER; }

bool IsEastAsianWide(char32_t c) {
  const int32_t e = Ea(c);
  return e == U_EA_WIDE || e == U_EA_FULLWIDTH || e == U_EA_HALFWIDTH;
}

bool IsInitialQuote(char32_t c) { return Gc(c) == U_INITIAL_PUNCTUATION; }

bool IsFinalQuote(char32_t c) { return Gc(c) == U_FINAL_PUNCTUATION; }

bool IsNoBreakBefore(char32_t c) {
  if (c < 0x80) return kNoBreakBefore.Has(c);
  const int32_t lb = Lb(c);
  return IsClosingClass(lb) || lb == U_LB_EXCLAMATION || lb == U_LB_INFIX_NUMERIC || lb == U_LB_NONSTARTER ||
         lb == U_LB_POSTFIX_NUMERIC || lb == U_LB_GLUE || (lb == U_LB_QUOTATION && IsFinalQuote(c));
}

bool IsNonLatinBreakPunct(char32_t c) {
  if (c < 0x80 || !IsPunctOrSymbol(c)) return false;
  const int32_t lb = Lb(c);
  return lb == U_LB_BREAK_AFTER || lb == U_LB_EXCLAMATION || IsClosingClass(lb);
}

bool IsBreakAfterClass(char32_t c) { return c >= 0x80 && IsPunctOrSymbol(c) && Lb(c) == U_LB_BREAK_AFTER; }

bool IsClosingPunct(char32_t c) { return c >= 0x80 && IsClosingClass(Lb(c)); }

bool IsNumericSign(char32_t c) { return IsNumericPrefix(c) || IsNumericPostfix(c); }

bool IsNumericPrefix(char32_t c) { return Lb(c) == U_LB_PREFIX_NUMERIC; }

bool IsNumericPostfix(char32_t c) { return Lb(c) == U_LB_POSTFIX_NUMERIC; }

bool IsCurrencyOrPerMille(char32_t c) {
  if (c <= 0xFF) return false;
  return Gc(c) == U_CURRENCY_SYMBOL || c == 0x2030 || c == 0x2031 || c == 0x0609 || c == 0x060A;
}

bool IsWideClosing(char32_t c) { return IsEastAsianWide(c) && Lb(c) != U_LB_OPEN_PUNCTUATION; }

bool IsCJKClosing(char32_t c) {
  if (c == 0x3000 || c == 0x3005) return true;
  const int32_t e = Ea(c);
  return (e == U_EA_WIDE || e == U_EA_FULLWIDTH) && IsClosingClass(Lb(c));
}

bool IsCJKOpenBracket(char32_t c) {
  if (Lb(c) != U_LB_OPEN_PUNCTUATION) return false;
  const int32_t e = Ea(c);
  return e == U_EA_WIDE || e == U_EA_FULLWIDTH;
}

bool IsNoBreakAfterChar(char32_t c) {
  if (c < 0x80) return kNoBreakAfter.Has(c);
  const int32_t lb = Lb(c);
  return lb == U_LB_OPEN_PUNCTUATION || lb == U_LB_PREFIX_NUMERIC || lb == U_LB_GLUE ||
         (lb == U_LB_QUOTATION && !IsFinalQuote(c));
}

bool IsNoBreakChar(char32_t c) {
  if (c < 0x80) return kNoBreak.Has(c);
  if (c >= 0x80 && c <= 0xA0) return true;
  if (c > 0x589 && IsNonLatinBreakPunct(c)) return true;
  if (c == 0x00AD) return true;
  const int32_t lb = Lb(c);
  return lb == U_LB_COMBINING_MARK || lb == U_LB_ZWJ || lb == U_LB_WORD_JOINER || lb == U_LB_GLUE ||
         lb == U_LB_QUOTATION || lb == U_LB_INFIX_NUMERIC || lb == U_LB_NONSTARTER || lb == U_LB_EXCLAMATION ||
         IsClosingClass(lb);
}

bool MayFollowHyphenationPoint(char32_t c) {
  if ((c >= 0x80 && c <= 0xA0) || IsFormatControl(c)) return true;
  switch (c) {
    case 0x0F08: case 0x0F0C: case 0x0F12: case 0x0FD9: case 0x0FDA: case 0x180E: case 0x1AEB: case 0x2007:
    case 0x200B: case 0x2011: case 0x2028: case 0x2029: case 0x202F:
      return true;
    default:
      return !IsNoBreakChar(c);
  }
}

bool IsBreakableBeforeAfterInfix(char32_t c) {
  switch (Lb(c)) {
    case U_LB_OPEN_PUNCTUATION:
    case U_LB_PREFIX_NUMERIC:
    case U_LB_POSTFIX_NUMERIC:
    case U_LB_BREAK_BEFORE:
    case U_LB_IDEOGRAPHIC:
    case U_LB_H2:
    case U_LB_H3:
    case U_LB_JL:
    case U_LB_JV:
    case U_LB_JT:
    case U_LB_E_BASE:
    case U_LB_E_MODIFIER:
    case U_LB_BREAK_BOTH:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
      return c >= 0x80;
    default:
      return false;
  }
}

bool IsGlueOrNumber(char32_t c) {
  const int32_t lb = Lb(c);
  return c >= 0x80 && (lb == U_LB_GLUE || lb == U_LB_NUMERIC);
}

bool IsOpeningForDash(char32_t c) {
  if (c < 0x80) return kOpeningForDash.Has(c);
  const int32_t lb = Lb(c);
  return c == 0x00AD || lb == U_LB_OPEN_PUNCTUATION || lb == U_LB_QUOTATION || lb == U_LB_GLUE ||
         lb == U_LB_BREAK_BEFORE;
}

}  // namespace vyk::linebreak
