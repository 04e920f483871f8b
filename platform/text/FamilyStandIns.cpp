#include "platform/text/FamilyStandIns.h"

#include <array>

namespace platform::text {

namespace {

using enum TStandInFit;

// Only families that Debian's font packages install (scripts/setup.sh). A family the
// table leaves out is matched by its own name; when nothing installed has it, callers
// see it as not installed.
constexpr std::array kStandIns = std::to_array<TFamilyStandIn>({
    // Latin text faces: the Liberation, crosextra and URW families are drawn to the
    // widths of the faces they replace.
    {u"Arial", "Liberation Sans", Metric},
    {u"Arial Narrow", "Nimbus Sans Narrow", Metric},
    {u"Helvetica", "Nimbus Sans", Metric},
    {u"Times New Roman", "Liberation Serif", Metric},
    {u"Times", "Nimbus Roman", Metric},
    {u"Courier New", "Liberation Mono", Metric},
    {u"Courier", "Nimbus Mono PS", Metric},
    {u"Calibri", "Carlito", Metric},
    {u"Cambria", "Caladea", Metric},
    {u"Symbol", "Standard Symbols PS", Metric},
    // User-interface and screen faces: no metric twin is packaged.
    {u"Segoe UI", "Noto Sans", LookAlike},
    {u"Segoe UI Symbol", "Noto Sans Symbols2", LookAlike},
    {u"Segoe UI Emoji", "Noto Color Emoji", LookAlike},
    {u"Tahoma", "DejaVu Sans Condensed", LookAlike},
    {u"Verdana", "DejaVu Sans", LookAlike},
    // The canvas's cursive and fantasy families.
    {u"Lucida Calligraphy", "Z003", LookAlike},
    {u"Harrington", "URW Bookman", LookAlike},
    // Chinese, simplified and traditional.
    {u"Microsoft YaHei", "Noto Sans CJK SC", LookAlike},
    {u"SimHei", "Noto Sans CJK SC", LookAlike},
    {u"SimSun", "Noto Serif CJK SC", LookAlike},
    {u"NSimSun", "Noto Serif CJK SC", LookAlike},
    {u"Microsoft JhengHei", "Noto Sans CJK TC", LookAlike},
    {u"PMingLiU", "Noto Serif CJK TC", LookAlike},
    {u"MingLiU", "Noto Serif CJK TC", LookAlike},
    {u"MingLiU_HKSCS", "Noto Serif CJK HK", LookAlike},
    // Japanese: the fixed-pitch Gothic keeps half-width Latin.
    {u"MS Gothic", "Noto Sans Mono CJK JP", LookAlike},
    {u"MS PGothic", "Noto Sans CJK JP", LookAlike},
    {u"MS UI Gothic", "Noto Sans CJK JP", LookAlike},
    {u"Meiryo", "Noto Sans CJK JP", LookAlike},
    {u"Yu Gothic", "Noto Sans CJK JP", LookAlike},
    {u"MS Mincho", "Noto Serif CJK JP", LookAlike},
    {u"MS PMincho", "Noto Serif CJK JP", LookAlike},
    {u"Yu Mincho", "Noto Serif CJK JP", LookAlike},
    // Korean.
    {u"Malgun Gothic", "Noto Sans CJK KR", LookAlike},
    {u"Gulim", "Noto Sans CJK KR", LookAlike},
    {u"Dotum", "Noto Sans CJK KR", LookAlike},
    {u"Batang", "Noto Serif CJK KR", LookAlike},
    {u"Gungsuh", "Noto Serif CJK KR", LookAlike},
    // The rest of the families the PDF writer's script ladders climb: one installed
    // family that holds the script each stands for.
    {u"Microsoft Sans Serif", "DejaVu Sans", LookAlike},
    {u"Lucida Sans Unicode", "DejaVu Sans", LookAlike},
    {u"Sylfaen", "DejaVu Serif", LookAlike},
    {u"Palatino Linotype", "P052", Metric},
    {u"Book Antiqua", "P052", Metric},
    {u"Segoe Script", "Z003", LookAlike},
    {u"Bahnschrift SemiCondensed", "Nimbus Sans Narrow", LookAlike},
    {u"Cambria Math", "Noto Sans Math", LookAlike},
    {u"Segoe UI Historic", "Noto Sans Syriac", LookAlike},
    {u"Estrangelo Edessa", "Noto Sans Syriac", LookAlike},
    {u"MV Boli", "Noto Sans Thaana", LookAlike},
    {u"Ebrima", "Noto Sans NKo", LookAlike},
    {u"Nyala", "Noto Sans Ethiopic", LookAlike},
    {u"Nirmala UI", "Noto Sans Devanagari", LookAlike},
    {u"Mangal", "Noto Sans Devanagari", LookAlike},
    {u"Leelawadee UI", "Noto Sans Thai", LookAlike},
    {u"Lao UI", "Noto Sans Lao", LookAlike},
    {u"DokChampa", "Noto Sans Lao", LookAlike},
    {u"Microsoft Himalaya", "Noto Serif Tibetan", LookAlike},
    {u"Myanmar Text", "Noto Sans Myanmar", LookAlike},
    {u"Gadugi", "Noto Sans Cherokee", LookAlike},
    {u"Euphemia", "Noto Sans Canadian Aboriginal", LookAlike},
    {u"Khmer UI", "Noto Sans Khmer", LookAlike},
    {u"DaunPenh", "Noto Sans Khmer", LookAlike},
    {u"Mongolian Baiti", "Noto Sans Mongolian", LookAlike},
    {u"Microsoft Tai Le", "Noto Sans Tai Le", LookAlike},
    {u"Microsoft New Tai Lue", "Noto Sans New Tai Lue", LookAlike},
    {u"Microsoft Yi Baiti", "Noto Sans Yi", LookAlike},
    {u"Javanese Text", "Noto Sans Javanese", LookAlike},
    {u"Microsoft PhagsPa", "Noto Sans PhagsPa", LookAlike},
});

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

std::span<const TFamilyStandIn> FamilyStandIns() { return kStandIns; }

const TFamilyStandIn* FindStandIn(std::u16string_view Family) {
  for (const TFamilyStandIn& entry : kStandIns)
    if (SameAsciiText(entry.Family, Family)) return &entry;
  return nullptr;
}

}  // namespace platform::text
