/*
 * Classifies UTF-16 units and code points for text layout: direction, neutrality, mirroring,
 * script and the joining of characters into clusters. Most answers come from fixed ranges, the
 * rest from ICU's general categories. HtIsRTLText judges a whole text by testing each unit,
 * neutrals first. HtClusterContinues combines the code point readers with the extender and
 * pictograph tests to decide whether a position lies inside a cluster. No function keeps state
 * between calls.
 */
#include "vyk/htutils/CharBidi.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

namespace vyk {

namespace {

// Both ends are inclusive. The table below must stay sorted and free of overlaps, because
// HtIsNeutralRange searches it by halving.
struct TCharRange {
  char16_t Lo, Hi;
};

// Symbols and punctuation below U+2000 that take the direction of their neighbours.
constexpr std::array<TCharRange, 45> NeutralRanges = {{
    {0x0080, 0x009F}, {0x00A1, 0x00A9}, {0x00AB, 0x00AC}, {0x00AE, 0x00B4}, {0x00B6, 0x00B9},
    {0x00BB, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x02B9, 0x02BA}, {0x02C2, 0x02CF},
    {0x02D2, 0x02DF}, {0x02E5, 0x02ED}, {0x02EF, 0x02FF}, {0x0374, 0x0375}, {0x037E, 0x037E},
    {0x0384, 0x0385}, {0x0387, 0x0387}, {0x03F6, 0x03F6}, {0x058A, 0x058A}, {0x058D, 0x058F},
    {0x09F2, 0x09F3}, {0x09FB, 0x09FB}, {0x0AF1, 0x0AF1}, {0x0BF3, 0x0BFA}, {0x0C78, 0x0C7E},
    {0x0E3F, 0x0E3F}, {0x0F3A, 0x0F3D}, {0x1390, 0x1399}, {0x1400, 0x1400}, {0x1680, 0x1680},
    {0x169B, 0x169C}, {0x17DB, 0x17DB}, {0x17F0, 0x17F9}, {0x1800, 0x180A}, {0x180E, 0x180E},
    {0x1940, 0x1940}, {0x1944, 0x1945}, {0x19DE, 0x19FF}, {0x1FBD, 0x1FBD}, {0x1FBF, 0x1FC1},
    {0x1FCD, 0x1FCF}, {0x1FDD, 0x1FDF}, {0x1FED, 0x1FEF}, {0x1FFD, 0x1FFE}, {0x2000, 0x2000},
}};

constexpr bool In(char32_t C, char32_t Lo, char32_t Hi) { return Lo <= C && C <= Hi; }

// The blocks the text test counts as right to left: Hebrew to Arabic Extended-A and the
// Hebrew and Arabic presentation forms.
constexpr bool InRTLBlock(char16_t C) {
  return In(C, 0x0590, 0x08FF) || In(C, 0xFB1D, 0xFDFF) || In(C, 0xFE70, 0xFEFF);
}

constexpr bool IsHighSurrogate(char16_t C) { return In(C, 0xD800, 0xDBFF); }
constexpr bool IsLowSurrogate(char16_t C) { return In(C, 0xDC00, 0xDFFF); }

// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The caller must have checked both
// halves, as other values would give a meaningless sum.
constexpr char32_t CombineSurrogates(char16_t Hi, char16_t Lo) {
  return 0x10000 + ((static_cast<char32_t>(Hi) - 0xD800) << 10) + (static_cast<char32_t>(Lo) - 0xDC00);
}

}  // namespace

bool HtIsNeutralRange(char16_t C) {
  if (C < 0x0080 || C > 0x2000) return false;
  // Finds the first range that does not end before C, the only one that can hold it. For U+00AA
  // that is 00AB..00AC, whose start lies above C, so the answer is false.
  auto it = std::lower_bound(NeutralRanges.begin(), NeutralRanges.end(), C,
                             [](const TCharRange& R, char16_t V) { return R.Hi < V; });
  return it != NeutralRanges.end() && it->Lo <= C;
}

// Looks at one unit without its context. In ASCII the digits are weak, the letters left to right
// and the signs between them neutral; further up, what no range claims counts as left to right.
THtTextRunBidi HtCharBidi(char16_t C) {
  if (C <= 0x007E) {
    if (C <= 0x002F) return bdNeutral;
    if (C <= '9') return bdWeakLRT;
    if (C <= 0x0040) return bdNeutral;
    if (C <= 'Z') return bdLTR;
    if (C <= 0x0060) return bdNeutral;
    if (C <= 'z') return bdLTR;
    return bdNeutral;
  }
  if (In(C, 0x0590, 0x05FF) || In(C, 0xFB1D, 0xFB4F)) return bdRTL;
  if (C > 0x2000) {
    // Ideographs and everything else above the general punctuation stay neutral.
    if (In(C, 0xFB50, 0xFDFF) || In(C, 0xFE70, 0xFEFE)) return bdRTL;
    // Surrogate halves end here too, so a character beyond U+FFFF counts as neutral whatever its
    // script. U+FEFF also does, lying just past the last range above.
    return bdNeutral;
  }
  if (In(C, 0x0600, 0x08FF)) return bdRTL;
  if (HtIsNeutralRange(C)) return bdNeutral;
  return bdLTR;
}

// Wider than the neutral class of HtCharBidi: the Arabic comma U+060C is neutral here but right to
// left there. Digits are not neutral here.
bool HtIsBreakNeutral(char16_t C) {
  return In(C, 0x0020, 0x002F) || In(C, 0x003A, 0x0040) || In(C, 0x005B, 0x0060) || In(C, 0x007B, 0x007E) ||
         C == 0x00A0 || C == 0x060C || C == 0x061B || C == 0x061F || C == 0x06D4 || In(C, 0x2000, 0x206F) ||
         HtIsNeutralRange(C) || C == 0x00AD || C == 0xFEFF;
}

// True when at least two right-to-left units stand side by side and such units make up a tenth or
// more of those that are not neutral. Empty or wholly neutral text gives false.
bool HtIsRTLText(std::u16string_view S) {
  size_t rtlCount = 0, neutralCount = 0, run = 0, longestRun = 0;
  for (char16_t c : S) {
    if (HtIsBreakNeutral(c)) {
      ++neutralCount;
      // A space or other neutral breaks the run, so single right-to-left letters set apart by
      // spaces never reach the two required.
      run = 0;
    } else if (InRTLBlock(c)) {
      ++rtlCount;
      longestRun = std::max(longestRun, ++run);
    } else {
      run = 0;
    }
  }
  if (longestRun < 2) return false;
  // Two Hebrew letters with 18 Latin ones pass (20 >= 20), with 19 they do not (20 >= 21). Units
  // are counted as neutral at most once, so the subtraction cannot wrap.
  return 10 * rtlCount >= S.size() - neutralCount;
}

char16_t HtMirrorChar(char16_t C) {
  switch (C) {
    case u'(': return u')';
    case u')': return u'(';
    case u'<': return u'>';
    case u'>': return u'<';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    case 0x2039: return 0x203A;
    case 0x203A: return 0x2039;
    default: return C;
  }
}

bool HtIsArabicMark(char16_t C) { return In(C, 0x064B, 0x0653); }

bool HtHasCJK(std::u16string_view S) {
  return std::any_of(S.begin(), S.end(), [](char16_t c) { return In(c, 0x4E00, 0x9FFF) || In(c, 0xF900, 0xFAFF); });
}

// Takes a single unit, so half of a surrogate pair is never a letter, even where the whole
// character is one.
bool HtIsLetter(char16_t C) { return (U_GET_GC_MASK(C) & U_GC_L_MASK) != 0; }

bool HtIsNumber(char16_t C) { return (U_GET_GC_MASK(C) & U_GC_N_MASK) != 0; }

// P must lie before End, since P[0] is read unchecked. An unpaired surrogate comes back as itself
// with Len 1.
char32_t HtCodePointAt(const char16_t* P, const char16_t* End, int32_t& Len) {
  if (IsHighSurrogate(P[0]) && P + 1 < End && IsLowSurrogate(P[1])) {
    Len = 2;
    return CombineSurrogates(P[0], P[1]);
  }
  Len = 1;
  return P[0];
}

// At the start of the text it returns 0 and leaves CharStart at P, so a caller stepping back must
// stop there by itself.
char32_t HtCodePointBefore(const char16_t* Start, const char16_t* P, const char16_t*& CharStart) {
  if (P <= Start) {
    CharStart = P;
    return 0;
  }
  if (IsLowSurrogate(P[-1]) && P - 1 > Start && IsHighSurrogate(P[-2])) {
    CharStart = P - 2;
    return CombineSurrogates(P[-2], P[-1]);
  }
  CharStart = P - 1;
  return P[-1];
}

bool HtIsPictographic(char32_t CP) {
  if (CP < 0x00A9) return false;
  // The ranges leave out 1F3FB..1F3FF, which HtIsExtender claims, so a skin tone extends an emoji
  // and is not taken for one.
  return CP == 0x00A9 || CP == 0x00AE || CP == 0x203C || CP == 0x2049 || CP == 0x2122 || CP == 0x2139 ||
         In(CP, 0x2194, 0x2199) || In(CP, 0x21A9, 0x21AA) || In(CP, 0x231A, 0x231B) || CP == 0x2328 ||
         CP == 0x2388 || CP == 0x23CF || In(CP, 0x23E9, 0x23F3) || In(CP, 0x23F8, 0x23FA) || CP == 0x24C2 ||
         In(CP, 0x25AA, 0x25AB) || CP == 0x25B6 || CP == 0x25C0 || In(CP, 0x25FB, 0x25FE) ||
         In(CP, 0x2600, 0x27BF) || In(CP, 0x2934, 0x2935) || In(CP, 0x2B05, 0x2B07) || In(CP, 0x2B1B, 0x2B1C) ||
         CP == 0x2B50 || CP == 0x2B55 || CP == 0x3030 || CP == 0x303D || CP == 0x3297 || CP == 0x3299 ||
         In(CP, 0x1F000, 0x1F1E5) || In(CP, 0x1F200, 0x1F3FA) || In(CP, 0x1F400, 0x1FAFF) ||
         In(CP, 0x1FC00, 0x1FFFD);
}

bool HtIsExtender(char32_t CP) {
  if (In(CP, 0x1F3FB, 0x1F3FF) || In(CP, 0xE0020, 0xE007F) || In(CP, 0xE0100, 0xE01EF)) return true;
  if (In(CP, 0xAC00, 0xD7A3) || In(CP, 0xF900, 0xFAFF)) return false;
  if (In(CP, 0xFE00, 0xFE0F)) return true;
  if (CP < 0x0300) return false;
  if (In(CP, 0x20D0, 0x20FF)) return true;
  // Kana and the unified ideographs are common and never marks: skip the table look-up.
  if (In(CP, 0x3040, 0x3098) || In(CP, 0x309B, 0x30FF) || In(CP, 0x3400, 0x4DBF) || In(CP, 0x4E00, 0x9FFF))
    return false;
  // U+3099 and U+309A, the combining kana voicing marks, are left out of the ranges above so that
  // they get here and count as marks.
  return (U_GET_GC_MASK(static_cast<UChar32>(CP)) & U_GC_M_MASK) != 0;
}

// Steps back over at most 32 extenders, which bounds the cost on long runs of marks. The 0
// returned when no base is found is not pictographic, so HtClusterContinues then joins nothing.
char32_t HtBaseBefore(const char16_t* Start, const char16_t* P) {
  for (int step = 0; step < 32 && P > Start; ++step) {
    const char16_t* charStart;
    char32_t cp = HtCodePointBefore(Start, P, charStart);
    if (!HtIsExtender(cp)) return cp;
    P = charStart;
  }
  return 0;
}

// Returns how many units at P belong to the cluster before it, or 0 when a new one may start. For
// 1F469 200D 1F4BB with P at the last character, the unit before is the joiner and HtBaseBefore
// finds 1F469, so the answer is 2.
int32_t HtClusterContinues(const char16_t* Start, const char16_t* P, const char16_t* End) {
  if (P <= Start || P >= End) return 0;
  const char16_t before = P[-1];
  // P stands in the middle of a surrogate pair, so its second half must stay with the first.
  if (IsLowSurrogate(P[0]) && IsHighSurrogate(before)) return 1;
  int32_t len;
  const char32_t c = HtCodePointAt(P, End, len);
  if (c <= 0x02FF) return 0;
  // After a space or control character a mark has nothing to attach to and begins a cluster of its
  // own.
  if ((HtIsExtender(c) || c == 0x200C || c == 0x200D) && before > 0x0020) return len;
  // An emoji joined to the emoji before the zero-width joiner.
  if (before == 0x200D && HtIsPictographic(c) && HtIsPictographic(HtBaseBefore(Start, P - 1))) return len;
  return 0;
}

}  // namespace vyk
