// The character sets of text splitting. Those that are classes of the Unicode
// line-breaking algorithm (UAX #14) come from ICU's line-break, East Asian width and
// general-category properties; the few short lists the splitting rules name
// themselves are written out here.
#pragma once

#include <cstdint>

namespace vyk::linebreak {

inline bool IsAsciiDigit(char32_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsAsciiLetter(char32_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }
inline bool IsAlphanumeric(char32_t c) { return IsAsciiDigit(c) || IsAsciiLetter(c); }
inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Tab, LF, CR, space, the ASCII punctuation !"#$%&()*+,-./:;<=>? and U+00A0.
bool IsWordSeparator(char32_t c);
// Apostrophe, '-', digits, '_' and the grave accent.
bool IsWordJoiner(char32_t c);
bool IsCJK(char32_t c);
bool IsHangul(char32_t c);
// Pictographs and wide symbols that break like ideographs when Hangul breaks.
bool IsWideSymbol(char32_t c);
bool IsDash(char32_t c);
bool IsGlue(char32_t c);
bool IsHyphenLike(char32_t c);
bool IsHebrewLetter(char32_t c);
bool IsBlank(char32_t c);
bool IsViramaOrStacker(char32_t c);
bool IsFormatControl(char32_t c);
bool IsMark(char32_t c);
bool IsLetter(char32_t c);
bool IsNumber(char32_t c);
// A decimal digit of any script.
bool IsDigitAnyScript(char32_t c);
bool IsEastAsianWide(char32_t c);
bool IsInitialQuote(char32_t c);
bool IsFinalQuote(char32_t c);
// Characters before which a break is not taken: closing punctuation, exclamation,
// infix separators, non-starters, postfix signs, glue and final quotation marks.
bool IsNoBreakBefore(char32_t c);
// Break-after and closing classes outside ASCII.
bool IsNonLatinBreakPunct(char32_t c);
// The break-after class outside ASCII.
bool IsBreakAfterClass(char32_t c);
bool IsClosingPunct(char32_t c);
// Prefix and postfix numeric signs (in ASCII $ % + \).
bool IsNumericSign(char32_t c);
bool IsNumericPrefix(char32_t c);
bool IsNumericPostfix(char32_t c);
bool IsCurrencyOrPerMille(char32_t c);
// East Asian characters that may end a line before a quotation mark.
bool IsWideClosing(char32_t c);
bool IsCJKClosing(char32_t c);
bool IsCJKOpenBracket(char32_t c);
// The opening, prefix and quotation characters nothing may break after.
bool IsNoBreakAfterChar(char32_t c);
// Characters no break may come before in the punctuation rules.
bool IsNoBreakChar(char32_t c);
// What may come after a hyphenation point.
bool MayFollowHyphenationPoint(char32_t c);
// Characters a break may come before after a comma, a percent sign or a hyphen after
// a blank: openings, numeric signs, ideographs and the like.
bool IsBreakableBeforeAfterInfix(char32_t c);
// Glue and numbers outside ASCII.
bool IsGlueOrNumber(char32_t c);
// Opening characters for the dash rule.
bool IsOpeningForDash(char32_t c);

}  // namespace vyk::linebreak
