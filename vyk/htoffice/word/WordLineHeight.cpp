/*
 * Turns a font family name into the height of a single-spaced line. FontHolder looks the family up
 * in the caller's cache and on a miss asks the metrics source, which by default selects the font
 * into a text device and parses three of its tables. LeadLineHeightPt then scales the resulting
 * font units to a point size. A family that cannot be read is cached with zeroed metrics, so it is
 * not tried again and yields a height of 0.
 */
#include "vyk/htoffice/word/WordLineHeight.h"

#include <algorithm>
#include <cmath>

#include "platform/text/TextDevice.h"

namespace vyk {

namespace {

// The face name a desktop font context reports holds at most this many characters.
constexpr size_t kMaxSelectedFaceName = 32;

int32_t U16(std::span<const uint8_t> T, size_t At) { return T[At] << 8 | T[At + 1]; }
// The cast restores the sign: bytes FF 38 read as -200.
int32_t S16(std::span<const uint8_t> T, size_t At) { return static_cast<int16_t>(U16(T, At)); }

}  // namespace

// OpenType "head", "hhea" and "OS/2" tables (big-endian): unitsPerEm at 18 of head;
// ascender, descender and lineGap at 4, 6 and 8 of hhea; fsSelection at 62,
// sTypoAscender/Descender/LineGap at 68/70/72, usWinAscent/Descent at 74/76 of OS/2.
bool ParseLeadFontTables(std::span<const uint8_t> Head, std::span<const uint8_t> Hhea, std::span<const uint8_t> Os2,
                         TWordLeadFontHolder& Metrics) {
  Metrics = TWordLeadFontHolder();
  // These lengths cover the fixed offsets read below, which U16 does not check itself; the last
  // one takes bytes 76 and 77 of OS/2.
  if (Head.size() < kLeadHeadBytes || Hhea.size() < kLeadHheaBytes || Os2.size() < kLeadOs2Bytes) return false;
  Metrics.UnitsPerEm = U16(Head, 18);
  const int32_t ascender = S16(Hhea, 4), descender = S16(Hhea, 6), lineGap = S16(Hhea, 8);
  Metrics.WinAscent = U16(Os2, 74);
  Metrics.WinDescent = U16(Os2, 76);
  // With 1854, -434 and 67 in hhea and Windows values of 1854 and 434, 67 units remain. A negative
  // remainder counts as none.
  Metrics.ExtLeading = std::max(0, ascender - descender + lineGap - Metrics.WinAscent - Metrics.WinDescent);
  // USE_TYPO_METRICS: the typographic values are the face's own line metrics.
  if (U16(Os2, 62) & 0x80) {
    Metrics.Ascender = S16(Os2, 68);
    Metrics.Descender = -S16(Os2, 70);
    Metrics.LineGap = S16(Os2, 72);
  } else {
    Metrics.Ascender = ascender;
    Metrics.Descender = -descender;
    Metrics.LineGap = lineGap;
  }
  Metrics.Ok = Metrics.UnitsPerEm > 0 && Metrics.WinAscent + Metrics.WinDescent > 0;
  return true;
}

bool ReadFontMetrics(const String& Family, TWordLeadFontHolder& Metrics) {
  Metrics = TWordLeadFontHolder();
  platform::text::TLogFont lf;
  lf.FaceName = Family;
  lf.Height = -100;
  lf.Weight = 400;
  auto font = platform::text::TDeviceFont::Create(lf);
  if (!font) return false;
  platform::text::TTextDevice device;
  device.Select(std::move(font));
  const std::u16string face = device.TextFace();
  // A device may select a different face from the one asked for; the name check keeps its metrics
  // from being taken for Family's.
  if (!platform::SameText(std::u16string_view(face).substr(0, kMaxSelectedFaceName), Family)) return false;
  return ParseLeadFontTables(device.FontData("head"), device.FontData("hhea"), device.FontData("OS/2"), Metrics);
}

bool TWordFontMetricsSource::Read(const String& Family, TWordLeadFontHolder& Metrics) const {
  return ReadFontMetrics(Family, Metrics);
}

const TWordFontMetricsSource& InstalledFontMetrics() {
  static const TWordFontMetricsSource installed;
  return installed;
}

const TWordLeadFontHolder& FontHolder(TWordLeadFontCache& Cache, const String& Family,
                                      const TWordFontMetricsSource& Source) {
  const String key = platform::LowerCase(Family);
  auto found = Cache.find(key);
  if (found != Cache.end()) return *found->second;
  auto holder = std::make_unique<TWordLeadFontHolder>();
  Source.Read(Family, *holder);
  // The map owns each holder through a pointer, so the returned reference stays valid while other
  // families are added.
  return *Cache.emplace(key, std::move(holder)).first->second;
}

double LeadLineHeightPt(const TWordLeadFontHolder& Metrics, double SizePt) {
  if (Metrics.UnitsPerEm <= 0) return 0;
  // At 12 points and 2048 units per em, 1854, 434 and 67 become 91, 21 and 3 steps, which gives
  // 115 * 0.12 = 13.8 points.
  auto steps = [&](int32_t M) { return std::trunc(static_cast<double>(M) / Metrics.UnitsPerEm * SizePt / 0.12 + 0.5); };
  return (steps(Metrics.WinAscent) + steps(Metrics.WinDescent) + steps(Metrics.ExtLeading)) * 0.12;
}

}  // namespace vyk
