// The line height Word gives single-spaced text: from a font's Windows ascent and
// descent plus the external leading its horizontal header leaves beyond them, each
// rounded to Word's 0.12-point step. Font metrics are read once per family and kept in
// a cache that lives with the document; the Word and RTF readers share the formula.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// One cached font, in font units; Descender is a positive distance.
struct TWordLeadFontHolder {
  bool Ok = false;
  int32_t WinAscent = 0;
  int32_t WinDescent = 0;
  int32_t ExtLeading = 0;
  int32_t UnitsPerEm = 0;
  int32_t Ascender = 0;
  int32_t Descender = 0;
  int32_t LineGap = 0;
};

// Holders by lower-cased family name, sorted, owning them.
using TWordLeadFontCache = std::map<String, std::unique_ptr<TWordLeadFontHolder>>;

// The prefixes of the "head", "hhea" and "OS/2" tables the metrics come from.
inline constexpr size_t kLeadHeadBytes = 54;
inline constexpr size_t kLeadHheaBytes = 36;
inline constexpr size_t kLeadOs2Bytes = 78;

// Fills Metrics from the three tables; false, with Metrics zeroed, when one is shorter
// than its prefix. Ok tells whether the values make a usable font.
bool ParseLeadFontTables(std::span<const uint8_t> Head, std::span<const uint8_t> Hhea, std::span<const uint8_t> Os2,
                         TWordLeadFontHolder& Metrics);
// The metrics of an installed family (or of the face installed to stand in for it);
// false when no face answers to the name or its tables are short.
bool ReadFontMetrics(const String& Family, TWordLeadFontHolder& Metrics);
// Where the metrics of installed families come from; tests give a fake.
class TWordFontMetricsSource {
 public:
  virtual ~TWordFontMetricsSource() = default;
  // ReadFontMetrics by default.
  virtual bool Read(const String& Family, TWordLeadFontHolder& Metrics) const;
};
// The installed fonts.
const TWordFontMetricsSource& InstalledFontMetrics();
// The family's metrics, read on first use; a family that failed stays failed.
const TWordLeadFontHolder& FontHolder(TWordLeadFontCache& Cache, const String& Family,
                                      const TWordFontMetricsSource& Source = InstalledFontMetrics());
// Points: ascent, descent and leading each rounded to 0.12 pt, then summed.
double LeadLineHeightPt(const TWordLeadFontHolder& Metrics, double SizePt);

}  // namespace vyk
