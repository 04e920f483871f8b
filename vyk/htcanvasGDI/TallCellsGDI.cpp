// Tall-cell fonts (a cell more than twice the em): the characters they lack are
// measured and drawn in a substitute face, standing on the font's own baseline.
// Hebrew and Arabic take a serif face (or a sans face lacking it), everything else the
// interface face.
#include <unicode/utf16.h>

#include <algorithm>

#include "platform/text/DisplayOrder.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontGDI.h"
#include "vyk/htcanvasGDI/TextGDI.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using platform::text::TDeviceFont;
using platform::text::TTextMetrics;

namespace {

constexpr uint32_t kFirstAstral = 0x10000;

uint32_t U16(std::span<const uint8_t> T, size_t Offset) { return static_cast<uint32_t>(T[Offset] << 8 | T[Offset + 1]); }

uint32_t U32(std::span<const uint8_t> T, size_t Offset) { return U16(T, Offset) << 16 | U16(T, Offset + 2); }

std::shared_ptr<TDeviceFont>& ProbeSlot(THtFontGDI& Font, std::shared_ptr<TDeviceFont>& Slot, const char16_t* Face) {
  if (!Slot) Slot = Font.CreateProbeFont(Face);
  return Slot;
}

// The face for a substituted run, selected into the font's device; Ascent its cell
// ascent.
std::shared_ptr<TDeviceFont> SelectTallFace(THtFontGDI& Font, int32_t& Ascent, bool Chrome, std::u16string_view Text) {
  std::shared_ptr<TDeviceFont> face;
  if (Chrome) {
    face = ProbeSlot(Font, Font.FChromeTimes, u"Times New Roman");
    std::vector<uint16_t> glyphs;
    platform::text::TTextDevice probe;
    probe.Select(face);
    bool lacks = !face || !probe.GlyphIndices(Text, glyphs);
    for (uint16_t g : glyphs) lacks = lacks || g == platform::text::kMissingGlyph;
    if (lacks) face = ProbeSlot(Font, Font.FChromeTahoma, u"Tahoma");
  } else {
    face = ProbeSlot(Font, Font.FTallFallback, u"Segoe UI");
  }
  if (!face) face = Font.Font;
  Font.FFontDC.Select(face);
  TTextMetrics tm;
  Ascent = Font.FFontDC.GetTextMetrics(tm) ? tm.Ascent : Font.FTallCellAscent;
  return face;
}

}  // namespace

void LoadAstralRanges(THtFontGDI& Font) {
  Font.FTallAstralRead = true;
  Font.FTallAstral.clear();
  const std::span<const uint8_t> cmap = Font.Font ? Font.Font->Face()->TableData("cmap") : std::span<const uint8_t>();
  if (static_cast<int64_t>(cmap.size()) < kMinCmapBytes || static_cast<int64_t>(cmap.size()) > kMaxCmapBytes) return;
  const uint32_t records = U16(cmap, 2);
  if (4 + static_cast<size_t>(records) * 8 > cmap.size()) return;
  int32_t bestRank = 0;
  size_t best = 0;
  for (uint32_t i = 0; i < records; ++i) {
    const size_t at = 4 + static_cast<size_t>(i) * 8;
    const uint32_t platformId = U16(cmap, at), encoding = U16(cmap, at + 2);
    const size_t offset = U32(cmap, at + 4);
    int32_t rank = 0;
    if (platformId == 3 && encoding == 10) rank = 2;
    if (platformId == 0 && (encoding == 4 || encoding == 6)) rank = 1;
    if (rank <= bestRank || offset + 16 > cmap.size()) continue;
    const uint32_t format = U16(cmap, offset);
    if (format != 12 && format != 13) continue;
    bestRank = rank;
    best = offset;
  }
  if (bestRank == 0) return;
  const bool format13 = U16(cmap, best) == 13;
  const uint32_t groups = U32(cmap, best + 12);
  if (best + 16 + static_cast<size_t>(groups) * 12 > cmap.size()) return;
  for (uint32_t g = 0; g < groups; ++g) {
    const size_t at = best + 16 + static_cast<size_t>(g) * 12;
    const uint32_t first = U32(cmap, at), last = U32(cmap, at + 4), glyph = U32(cmap, at + 8);
    if (last < kFirstAstral || last < first || (format13 && glyph == 0)) continue;
    Font.FTallAstral.push_back(std::max(first, kFirstAstral));
    Font.FTallAstral.push_back(last);
  }
}

bool HasAstralGlyph(THtFontGDI& Font, char32_t CodePoint) {
  if (!Font.FTallAstralRead) LoadAstralRanges(Font);
  const auto& r = Font.FTallAstral;
  size_t lo = 0, hi = r.size() / 2;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (CodePoint < r[mid * 2])
      hi = mid;
    else if (CodePoint > r[mid * 2 + 1])
      lo = mid + 1;
    else
      return true;
  }
  return false;
}

bool BuildTallRuns(THtFontGDI& Font, std::u16string_view Text, int32_t Count, bool RTL, THtGdiTallRuns& Runs) {
  Runs.clear();
  const std::u16string_view text = Text.substr(0, static_cast<size_t>(std::clamp<int32_t>(Count, 0, static_cast<int32_t>(Text.size()))));
  const int32_t n = static_cast<int32_t>(text.size());
  if (n == 0) return false;
  Font.ReselectFont();
  std::vector<uint16_t> glyphs;
  if (!Font.FFontDC.GlyphIndices(text, glyphs)) return false;
  const auto nonspacing = [&](int32_t I) {
    const char16_t c = text[static_cast<size_t>(I)];
    return !U16_IS_SURROGATE(c) && platform::text::IsNonSpacingMark(c);
  };
  // Clusters: a character or pair and the non-spacing marks after it.
  std::vector<bool> missing(static_cast<size_t>(n), false);
  bool any = false;
  for (int32_t i = 0; i < n;) {
    int32_t end = i + 1;
    if (U16_IS_LEAD(text[static_cast<size_t>(i)]) && end < n && U16_IS_TRAIL(text[static_cast<size_t>(end)])) ++end;
    while (end < n && nonspacing(end)) ++end;
    bool lacks = false;
    for (int32_t k = i; k < end; ++k) {
      const char16_t c = text[static_cast<size_t>(k)];
      if (U16_IS_LEAD(c) && k + 1 < end && U16_IS_TRAIL(text[static_cast<size_t>(k + 1)])) {
        lacks = lacks || !HasAstralGlyph(Font, U16_GET_SUPPLEMENTARY(c, text[static_cast<size_t>(k + 1)]));
        ++k;
      } else if (!U16_IS_SURROGATE(c)) {
        lacks = lacks || glyphs[static_cast<size_t>(k)] == platform::text::kMissingGlyph;
      }
    }
    for (int32_t k = i; k < end; ++k) missing[static_cast<size_t>(k)] = lacks;
    any = any || lacks;
    i = end;
  }
  if (!any) return false;
  std::vector<uint8_t> levels;
  if (!platform::text::BidiLevels(text, RTL, levels)) return false;
  for (int32_t k = 0; k < n;) {
    THtGdiTallRun run;
    run.Start = k;
    run.Level = levels[static_cast<size_t>(k)];
    run.Subst = missing[static_cast<size_t>(k)];
    run.Chrome = NeedsChromeFace(run.Subst, text[static_cast<size_t>(k)]);
    int32_t end = k + 1;
    while (end < n && levels[static_cast<size_t>(end)] == run.Level && missing[static_cast<size_t>(end)] == run.Subst &&
           (nonspacing(end) || NeedsChromeFace(missing[static_cast<size_t>(end)], text[static_cast<size_t>(end)]) == run.Chrome))
      ++end;
    run.Count = end - k;
    Runs.push_back(run);
    k = end;
  }
  return true;
}

bool TallMeasure(THtFontGDI& Font, std::u16string_view Text, int32_t Count, bool RTL, THtCharPlacement& P,
                 int32_t& Width) {
  Width = 0;
  THtGdiTallRuns runs;
  if (Font.FTallCellAscent == 0 || !BuildTallRuns(Font, Text, Count, RTL, runs)) return false;
  int64_t sum = 0;
  for (const THtGdiTallRun& run : runs) {
    if (!run.Subst) continue;
    const std::u16string_view piece = Text.substr(static_cast<size_t>(run.Start), static_cast<size_t>(run.Count));
    int32_t ascent = 0;
    SelectTallFace(Font, ascent, run.Chrome, piece);
    sum += RunWidth(Font.FFontDC, piece, run.Count, (run.Level & 1) != 0, P);
    Font.ReselectFont();
  }
  for (const THtGdiTallRun& run : runs)
    if (!run.Subst)
      sum += RunWidth(Font.FFontDC, Text.substr(static_cast<size_t>(run.Start), static_cast<size_t>(run.Count)), run.Count,
                      (run.Level & 1) != 0, P);
  Width = static_cast<int32_t>(sum);
  return true;
}

bool TallDraw(THtCanvasGDI& DC, THtFontGDI& Font, std::u16string_view Text, int32_t Count, bool RTL, bool Editor,
              THtCharPlacement& P, float Spacing) {
  THtGdiTallRuns runs;
  if (Font.FTallCellAscent == 0 || !BuildTallRuns(Font, Text, Count, RTL, runs)) return false;
  std::vector<uint8_t> levels;
  for (const THtGdiTallRun& run : runs) levels.push_back(run.Level);
  const std::vector<int32_t> order = platform::text::VisualOrder(levels);
  if (order.size() != runs.size()) return false;
  for (int32_t i : order)
    if (i < 0 || static_cast<size_t>(i) >= runs.size()) return false;
  Font.ReselectFont();
  int32_t x = 0;
  for (int32_t i : order) {
    const THtGdiTallRun& run = runs[static_cast<size_t>(i)];
    const std::u16string_view piece = Text.substr(static_cast<size_t>(run.Start), static_cast<size_t>(run.Count));
    const bool rtl = (run.Level & 1) != 0;
    if (run.Subst) {
      int32_t ascent = 0;
      DC.SelectTextFont(SelectTallFace(Font, ascent, run.Chrome, piece));
      x += DrawRun(DC, Font.FFontDC, piece, run.Count, rtl, Editor, x, Font.FTallCellAscent - ascent, rtl, P, Spacing);
      Font.ReselectFont();
      DC.SelectTextFont(Font.Font);
    } else {
      x += DrawRun(DC, Font.FFontDC, piece, run.Count, rtl, Editor, x, 0, rtl, P, Spacing);
    }
  }
  return true;
}

}  // namespace vyk
