// List labels of the body: level definitions under their overrides and the label text
// built from a level's number text ([MS-DOC] LVL xst) and the override's counters.
#include <algorithm>

#include "vyk/htoffice/word/ListNumberFormats.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

// Only the first characters of a number text are read.
constexpr size_t kMaxNumberTextChars = 64;

}  // namespace

const TLVLF* TWordDocument::ListLevel(const TWordListOverrideData& Lfo, int32_t Ilvl) const {
  if (Ilvl < 0 || Ilvl > 8) return nullptr;
  // Only the first entry for the level counts, with or without its own formatting.
  for (const TWordLfoLevel& level : Lfo.Levels)
    if (level.Level == Ilvl) {
      if (level.Formatting) return &level.Lvl;
      break;
    }
  // Deliberately none, not another list's level, when the list's levels are missing.
  return FindLevelOfList(Lfo.List, Ilvl);
}

String TWordDocument::ListNumberText(const TWordListOverrideData& Lfo, const TLVLF* Level, int32_t Ilvl) const {
  String out;
  const size_t count = std::min(Level ? Level->Text.size() : 0, kMaxNumberTextChars);
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = Level->Text[i];
    if (c > 8) {
      out.push_back(c);
      continue;
    }
    // A placeholder for a deeper level than the item's counts as the item's own.
    const int32_t m = std::min<int32_t>(c, Ilvl);
    if (m < 0) continue;
    const TLVLF* def = m == Ilvl ? Level : ListLevel(Lfo, m);
    const int32_t counter = static_cast<size_t>(m) < Lfo.Counters.size() ? Lfo.Counters[static_cast<size_t>(m)] : 0;
    const int64_t n = counter > 0 ? counter : 1;
    if (def) out += FormatListNumber(def->Nfc(), n + def->StartAt() - 1);
    else out += FormatListNumber(0, n);
  }
  return out;
}

}  // namespace vyk
