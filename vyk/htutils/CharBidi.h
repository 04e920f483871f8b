// Character classes for splitting text into writing-direction runs and for finding
// user-perceived characters (clusters). Pure lookups on UTF-16 code units or code points.
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

enum THtTextRunBidi : uint8_t {
  bdLTR = 0,
  bdNeutral = 1,
  bdWeakLRT = 2,  // digits
  bdRTL = 3,
};

// In one of the neutral ranges between U+0080 and U+2000.
bool HtIsNeutralRange(char16_t C);
THtTextRunBidi HtCharBidi(char16_t C);
// Punctuation, spaces and the neutral ranges: characters that end a run of letters.
bool HtIsBreakNeutral(char16_t C);
// Whether a text reads right to left: at least two right-to-left letters in a row and
// right-to-left letters making a tenth of the characters that are not neutral.
bool HtIsRTLText(std::u16string_view S);
// The bracket of the other direction; any other code unit unchanged.
char16_t HtMirrorChar(char16_t C);
// Arabic harakat (U+064B..U+0653).
bool HtIsArabicMark(char16_t C);
// Holds a CJK unified or compatibility ideograph.
bool HtHasCJK(std::u16string_view S);
// Unicode general category L*, respectively N*.
bool HtIsLetter(char16_t C);
bool HtIsNumber(char16_t C);

// The code point at P (P < End); Len becomes 2 for a surrogate pair, else 1.
char32_t HtCodePointAt(const char16_t* P, const char16_t* End, int32_t& Len);
// The code point ending just before P (Start < P); CharStart becomes its first unit.
// 0 with CharStart = P when P is not after Start.
char32_t HtCodePointBefore(const char16_t* Start, const char16_t* P, const char16_t*& CharStart);

// Emoji and pictographic symbols that join through U+200D.
bool HtIsPictographic(char32_t CP);
// Code points that attach to the character before them: marks, variation selectors,
// skin-tone modifiers, tags.
bool HtIsExtender(char32_t CP);
// The nearest code point before P that is not an extender, looking back at most 32
// code points; 0 when none is found.
char32_t HtBaseBefore(const char16_t* Start, const char16_t* P);
// The number of code units at P that continue the cluster ending before P (0 when a new
// cluster starts at P). Start..End is the text.
int32_t HtClusterContinues(const char16_t* Start, const char16_t* P, const char16_t* End);

}  // namespace vyk
