// Which installed families can show which characters. For a code point: its script
// class and the ordered list of desktop families (a ladder) to climb; for a text: the
// East Asian language it is most likely written in; for a family that is not
// installed: an installed family to use instead. Family names are the desktop's
// (Arial, MS Gothic ...); the platform's font layer maps them to installed stand-ins.
//
// Everything may be called from several threads. The installed-family list is read
// once; the font-system probes are answered once per name and cached for the process.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace tarnel {

using platform::String;
using TFamilyList = std::vector<String>;

enum TZvCJKHint : uint8_t { zvHintNone = 0, zvHintChinese = 1, zvHintJapanese = 2, zvHintKorean = 3 };

// Script classes of characters. Callers keep sets of them as 32-bit masks (bit n is
// value n), so the numbering is fixed.
enum TZvScript : uint8_t {
  zvScOther = 0,
  zvScLatin,
  zvScArmenian,
  zvScHebrew,
  zvScArabic,
  zvScSyriac,
  zvScThaana,
  zvScAfrican,
  zvScIndic,
  zvScThai,
  zvScLao,
  zvScTibetan,
  zvScMyanmar,
  zvScGeorgian,
  zvScHangul,
  zvScEthiopic,
  zvScCherokee,
  zvScKhmer,
  zvScMongolian,
  zvScTaiLe,
  zvScNewTaiLue,
  zvScYi,
  zvScJavanese,
  zvScPhagsPa,
  zvScKana,
  zvScBopomofo,
  zvScHan,
  zvScHanSMP,
  zvScEmoji,
  zvScSPUA,
  zvScPUA,
  zvScSymbol,
};

// Counts of kana, Hangul and Han characters seen.
struct TZvCJKCensus {
  int32_t Kana = 0;
  int32_t Hangul = 0;
  int32_t Han = 0;

  // Adds the text's characters, stopping at Length code units (negative: the whole
  // text) or at a NUL; true when any was counted.
  bool Count(std::u16string_view Text, int32_t Length = -1);
  TZvCJKHint Verdict() const;
};

TZvScript ScriptClassOf(uint32_t CodePoint);
// A value outside the enumeration gives the common tail.
TFamilyList ScriptFamilyLadder(TZvScript Script, TZvCJKHint Hint);
TFamilyList CodePointFamilyLadder(uint32_t CodePoint, TZvCJKHint Hint);
// Primary, then the names of Tail that are not in Primary (letter case ignored).
TFamilyList MergeFamilyLists(std::span<const String> Primary, std::span<const String> Tail);

bool IsCurrencySymbol(uint32_t CodePoint);
TFamilyList CurrencyFamilyLadder();
bool IsMathAlphanumeric(uint32_t CodePoint);
TFamilyList MathFamilyLadder();
bool IsArialUnicodeMS(std::u16string_view Family);

// The name is an installed family (letter case ignored, whole name); false for "".
bool FamilyInstalled(std::u16string_view Family);

// 0 other, 1 kana, 2 Hangul, 3 Han, 4 Bopomofo.
int32_t CJKClassOf(uint32_t CodePoint);
// "ja-jp", "ko-kr", "zh-cn", "zh-tw" or empty. Locale and CodePage break a tie between
// simplified and traditional Chinese.
String GuessCJKLocale(std::u16string_view Text, std::u16string_view Locale, uint32_t CodePage);
TZvCJKHint CJKHintOfText(std::u16string_view Text);

// Generic kinds of ResolveFamilyStandIn.
enum TZvGenericKind : int32_t { zvGenericNone, zvGenericSerif, zvGenericSans, zvGenericMono, zvGenericCursive, zvGenericFantasy };

// An installed family for a family that is not installed (a subset tag and style
// words are taken off, then known keywords, the generic kind, the fixed-pitch flag (1)
// and the PANOSE bytes decide); empty when none fits or the character set (-1 any)
// is not one Latin faces serve.
String ResolveFamilyStandIn(std::u16string_view Family, int32_t GenericKind, int32_t FixedPitch,
                            std::span<const uint8_t> Panose, int32_t CharSet);
// ResolveFamilyStandIn with the web's family keywords besides; empty for symbol faces.
String FamilyStandIn(std::u16string_view Family);
// A substitute for Names[0..Last]: mode 0 the first stand-in of the list, mode 1 a
// condensed face for a narrow family, mode 2 a last resort for Names[Last]. Cached.
String CachedFamilyStandIn(std::span<const String> Names, int32_t Last, int32_t Mode);
// The installed face a family name in another script (a localised name) stands for.
String GdiFaceSubstitute(std::u16string_view Family);

// For tests and shut-down: forgets the caches and the installed-family list.
void ResetScriptFontLadder();

// Named internals, exposed for their tests.
String StripStyleSuffix(std::u16string_view Name);
bool HasWord(std::u16string_view Text, std::u16string_view Word, bool Whole);

}  // namespace tarnel
