// The output map of a font whose ToUnicode map is its only code map: every code gets a
// character of its own, because the page's HTML text is drawn with a web font made from
// the embedded program, and two codes that draw different glyphs must not meet in one
// character. Colliding codes take private values; Arabic positional glyphs that share
// one letter in ToUnicode take the presentation forms the program's cmap gives them.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace vyk {

class THtCMap;
struct THtCMapRec;
class TPDFFont;
class TCMAPFormatTable;
class TOTFFont;

// A code that must leave its range: the record's index in the map and the code.
struct TPdfCodeSplit {
  int32_t Index;
  uint32_t Code;
};
using TPdfCodeSplits = std::vector<TPdfCodeSplit>;

// The sorted values the visited records start with.
using TPdfSeenValues = std::set<uint32_t>;

// The Private Use Area of the Basic Multilingual Plane, where codes that need a value of
// their own go.
inline constexpr int64_t kPdfPrivateFirst = 0xE000;
inline constexpr int64_t kPdfPrivateLast = 0xF8FF;
// Ranges are split code by code only while the map covers at most this many codes in
// all; a larger map has its colliding records moved whole.
inline constexpr int64_t kPdfMaxSplitCodes = int64_t{1} << 18;

// Arabic presentation forms (Forms-A and -B) and the Arabic block's letters.
inline constexpr uint32_t kArabicFormFirst = 0xFB50;
inline constexpr uint32_t kArabicFormLast = 0xFEFC;
inline constexpr uint32_t kArabicLetterFirst = 0x0620;
inline constexpr uint32_t kArabicLetterLast = 0x06FF;

// The program's first (3, 1) or (3, 10) cmap subtable, else its first Unicode-platform
// one; none without.
const TCMAPFormatTable* UnicodeSubtable(const TOTFFont& Program);
// For a font with a ToUnicode map and no encoding map: the output map becomes the
// font's encoding map (its own), and the font decodes through it.
void BuildOutputMap(TPDFFont& Font);
// True when, with the plain output map, no two glyphs of the embedded program would
// show the same character (true at once for a program without glyphs).
bool CheckUniqueOutput(TPDFFont& Font);
// The presentation form of Letter that the program's cmap maps to the glyph Code
// draws, not yet in UsedForms (indexed from kArabicFormFirst) and clear of the values
// the font's codes take themselves; 0 when there is none.
uint32_t FindPresentationForm(TPDFFont& Font, uint32_t Code, uint32_t Letter, const std::vector<bool>& UsedForms);
// Rebuilds Map's records: each split code becomes a record of its own with the value
// code + CodeOffset, the codes around it keep their values. Splits is in record and
// code order.
void SplitRanges(THtCMap& Map, const TPdfCodeSplits& Splits, int32_t CodeOffset);
// Visits one record without text; true when it collides: its first value was seen
// before, or it is a single code whose value is used and that has room for a private
// value. Otherwise the first value joins Seen, and each code of a range whose value is
// used goes to Splits (when it has room), the others mark their values in ValueBits.
bool MarkRange(const THtCMapRec& Rec, int32_t Index, int32_t CodeOffset, TPdfSeenValues& Seen,
               std::vector<bool>& ValueBits, TPdfCodeSplits& Splits);
// Each range starts above every earlier code and ends at or after its start.
bool RangesSortedAndDisjoint(const THtCMap& Map);
// A Type0 font whose ToUnicode ranges are sorted and disjoint and cover at most
// kPdfMaxSplitCodes codes.
bool CanSplitRanges(const TPDFFont& Font);
// Both absent, or the same records (codes and values) in order.
bool MapsEqual(const THtCMap* A, const THtCMap* B);

}  // namespace vyk
