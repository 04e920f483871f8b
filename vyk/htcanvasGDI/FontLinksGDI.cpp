#include "vyk/htcanvasGDI/FontLinksGDI.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

#include "platform/text/Coverage.h"
#include "platform/text/DisplayOrder.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvasGDI/FontGDI.h"
#include "vyk/htcanvasGDI/MapPainterGDI.h"
#include "vyk/htcanvasGDI/TextGDI.h"

namespace vyk {

using platform::text::kMissingGlyph;
using platform::text::TLogFont;
using platform::text::TTextMetrics;
using platform::text::TTextOutRecord;

namespace {

// Width tolerances: 1.5 units plus 1 % of a whole text, 2 % of one cluster.
constexpr double kFitUnits = 1.5;
constexpr double kFitShare = 0.01;
constexpr double kClusterFitShare = 0.02;
// A Han candidate draws the ideograph within this share of the reference width.
constexpr double kHanFit = 0.1;
constexpr char16_t kReferenceIdeograph = 0x4E00;
constexpr char16_t kNoBreakSpace = 0x00A0;

bool IsSurrogate(char16_t C) { return U16_IS_SURROGATE(C); }

bool NonSpacing(char16_t C) { return !IsSurrogate(C) && platform::text::IsNonSpacingMark(C); }

int32_t Extent(platform::text::TTextDevice& DC, std::u16string_view Text) {
  int32_t w = 0;
  return DC.TextExtent(Text, w) ? w : -1;
}

// The end of the cluster starting at I: a character (a pair as one) and the non-spacing
// marks and variation selectors after it.
int32_t ClusterEnd(std::u16string_view Text, int32_t I) {
  const int32_t n = static_cast<int32_t>(Text.size());
  int32_t end = I + 1;
  if (U16_IS_LEAD(Text[static_cast<size_t>(I)]) && end < n && U16_IS_TRAIL(Text[static_cast<size_t>(end)])) ++end;
  while (end < n) {
    const int32_t vs = VariationSelectorLen(Text, end);
    if (vs > 0)
      end += vs;
    else if (NonSpacing(Text[static_cast<size_t>(end)]))
      ++end;
    else
      break;
  }
  return end;
}

// The text less its selectors and, after the first character, its non-spacing marks;
// false when that drops nothing or leaves nothing.
bool ExtentWithoutMarks(THtFontGDI& Font, std::u16string_view Text, int32_t& Width) {
  String kept;
  const std::vector<bool> mask = SelectorMask(Text);
  for (size_t i = 0; i < Text.size(); ++i) {
    if (mask[i] || (i > 0 && NonSpacing(Text[i]))) continue;
    kept += Text[i];
  }
  if (kept.size() == Text.size() || kept.empty()) return false;
  Width = Extent(Font.FFontDC, kept);
  return Width > 0;
}

int64_t Sum(std::span<const int32_t> Widths) {
  int64_t s = 0;
  for (int32_t w : Widths) s += w;
  return s;
}

bool LocaleApplies(const THtFontGDI& Font) { return !Font.Locale().empty() && HtLocaleFamiliesHook != nullptr; }

void AddPiece(THtGdiMapPieces& Pieces, int32_t Offs, int32_t Count, const String& Family, float Scale, bool Color,
              bool Slot = false) {
  THtGdiMapPiece piece;
  piece.Offs = Offs;
  piece.Count = Count;
  piece.Family = Family;
  piece.Scale = Scale;
  piece.Color = Color;
  piece.Slot = Slot;
  Pieces.push_back(std::move(piece));
}

// The first of Links from K that draws the range: its glyphs there and its widths fit at
// the link's scale.
bool TryLinkFaces(THtFontGDI& Font, const std::vector<THtGdiLink>& Links, const std::vector<int32_t>& Faces,
                  size_t K, std::u16string_view Text, int32_t Offs, int32_t Count, std::span<const int32_t> Widths,
                  float Ratio, THtGdiMapPieces& Pieces) {
  const std::u16string_view range = Text.substr(static_cast<size_t>(Offs), static_cast<size_t>(Count));
  const std::vector<bool> mask = SelectorMask(range);
  for (size_t k = K; k < Links.size(); ++k) {
    const int32_t face = Faces[k];
    if (face < 0) continue;
    Font.FFontDC.Select(Font.FMapFaces[static_cast<size_t>(face)].Handle);
    std::vector<uint16_t> glyphs;
    bool ok = Font.FFontDC.GlyphIndices(range, glyphs);
    for (size_t i = 0; ok && i < range.size(); ++i)
      if (!mask[i]) ok = !IsSurrogate(range[i]) && glyphs[i] != kMissingGlyph;
    if (!ok) continue;
    TTextMetrics tm;
    if (!Font.FFontDC.GetTextMetrics(tm) || tm.Height <= 0) continue;
    float scale = Ratio * 1000 / static_cast<float>(tm.Height) * Links[k].Factor;
    if (scale > 0 && FaceFitsWidths(Font, range, Widths, true, scale)) {
      AddPiece(Pieces, Offs, Count, Links[k].Face, scale, FontHasColorTables(Font));
      Font.ReselectFont();
      return true;
    }
  }
  Font.ReselectFont();
  return false;
}

// The Han slots and locale-preferred faces over the pieces from First on; Widths are
// those of the range from RangeOffs.
void ApplyHanSlots(THtFontGDI& Font, std::u16string_view Text, int32_t RangeOffs, std::span<const int32_t> Widths,
                   THtGdiMapPieces& Pieces, size_t First) {
  if (!LocaleApplies(Font) || First >= Pieces.size()) return;
  THtGdiMapPieces source(Pieces.begin() + static_cast<ptrdiff_t>(First), Pieces.end());
  Pieces.resize(First);
  for (const THtGdiMapPiece& piece : source) {
    if (piece.Family.empty() || piece.Slot || piece.Color || piece.Scale <= 0) {
      Pieces.push_back(piece);
      continue;
    }
    for (int32_t i = piece.Offs; i < piece.Offs + piece.Count;) {
      const int32_t end = std::min(ClusterEnd(Text, i), piece.Offs + piece.Count);
      String family = piece.Family;
      float scale = piece.Scale;
      THtGdiHanSlot slot;
      if (end - i == 1 && HanSlotFor(Font, Text[static_cast<size_t>(i)], slot) && HanSlotUsable(Text, i)) {
        family = slot.Family;
        scale = slot.Scale;
      } else if (!IsSurrogate(Text[static_cast<size_t>(i)])) {
        const std::u16string_view cluster = Text.substr(static_cast<size_t>(i), static_cast<size_t>(end - i));
        const auto widths = Widths.subspan(static_cast<size_t>(i - RangeOffs), static_cast<size_t>(end - i));
        for (const String& candidate : HtLocaleFamiliesHook(Text[static_cast<size_t>(i)], Font.Locale())) {
          if (platform::SameText(candidate, piece.Family)) break;
          const int32_t face = FindOrAddMapFace(Font, candidate, 1);
          if (face < 0) continue;
          Font.FFontDC.Select(Font.FMapFaces[static_cast<size_t>(face)].Handle);
          float ratio = piece.Scale;
          const bool fits = !MapFaceIsColor(Font, face) && FaceFitsWidths(Font, cluster, widths, true, ratio);
          Font.ReselectFont();
          if (fits) {
            family = candidate;
            break;
          }
        }
      }
      THtGdiMapPiece* last = Pieces.size() > First ? &Pieces.back() : nullptr;
      if (last && !last->Slot && !last->Color && platform::SameText(last->Family, family) && last->Scale == scale &&
          last->Offs + last->Count == i) {
        last->Count += end - i;
      } else {
        THtGdiMapPiece copy = piece;
        copy.Offs = i;
        copy.Count = end - i;
        copy.Family = family;
        copy.Scale = scale;
        Pieces.push_back(std::move(copy));
      }
      i = end;
    }
  }
  Font.ReselectFont();
}

// Pieces for Count characters of Text from Offs, drawn by the font of L (the font
// itself when Main) with Widths, one per character of the range.
void BuildLinkPieces(THtFontGDI& Font, const TLogFont& L, bool Main, std::u16string_view Text, int32_t Offs,
                     int32_t Count, std::span<const int32_t> Widths, bool SlotFlag, THtGdiMapPieces& Pieces) {
  const size_t first = Pieces.size();
  int32_t face = -1;
  if (!Main) {
    face = L.FaceName.empty() ? -1 : FindOrAddMapFace(Font, L.FaceName, 1);
    if (face < 0) {
      AddPiece(Pieces, Offs, Count, {}, 1, false);
      return;
    }
  }
  Font.FFontDC.Select(Main ? Font.Font : Font.FMapFaces[static_cast<size_t>(face)].Handle);
  float r = 0;
  TTextMetrics tm;
  if (L.Height < 0)
    r = static_cast<float>(-L.Height) / 1000;
  else if (L.Height > 0 && Font.FFontDC.GetTextMetrics(tm) && tm.Height > 0)
    r = Main ? static_cast<float>(tm.Height - tm.InternalLeading) / 1000 : static_cast<float>(L.Height) / tm.Height;
  const std::u16string_view range = Text.substr(static_cast<size_t>(Offs), static_cast<size_t>(Count));
  std::vector<uint16_t> glyphs;
  if (!Font.FFontDC.GlyphIndices(range, glyphs)) {
    AddPiece(Pieces, Offs, Count, {}, 1, false);
    Font.ReselectFont();
    return;
  }
  const std::vector<bool> mask = SelectorMask(range);
  // Clusters with their missing state.
  struct TCluster {
    int32_t Start, End;
    bool Missing;
  };
  std::vector<TCluster> clusters;
  for (int32_t i = 0; i < Count;) {
    const int32_t end = ClusterEnd(range, i);
    bool missing = false;
    for (int32_t k = i; k < end; ++k) {
      if (mask[static_cast<size_t>(k)]) continue;
      const char16_t c = range[static_cast<size_t>(k)];
      if (IsSurrogate(c))
        missing = missing || Main;
      else
        missing = missing || glyphs[static_cast<size_t>(k)] == kMissingGlyph;
    }
    clusters.push_back({i, end, missing});
    i = end;
  }
  const bool faceColor = !Main && FontHasColorTables(Font);
  std::vector<THtGdiLink> links;
  std::vector<int32_t> linkFaces;
  bool linksRead = false;
  for (size_t c = 0; c < clusters.size();) {
    size_t e = c + 1;
    while (e < clusters.size() && clusters[e].Missing == clusters[c].Missing) ++e;
    const int32_t runStart = clusters[c].Start, runEnd = clusters[e - 1].End;
    const std::span<const int32_t> runWidths = Widths.subspan(static_cast<size_t>(runStart), static_cast<size_t>(runEnd - runStart));
    if (!clusters[c].Missing) {
      if (Main) {
        AddPiece(Pieces, Offs + runStart, runEnd - runStart, {}, 1, false);
      } else {
        float ratio = r;
        Font.FFontDC.Select(Font.FMapFaces[static_cast<size_t>(face)].Handle);
        if (r > 0 && FaceFitsWidths(Font, range.substr(static_cast<size_t>(runStart), static_cast<size_t>(runEnd - runStart)),
                                    runWidths, false, ratio))
          AddPiece(Pieces, Offs + runStart, runEnd - runStart, L.FaceName, r, faceColor);
        else
          AddPiece(Pieces, Offs + runStart, runEnd - runStart, {}, 1, false);
      }
      c = e;
      continue;
    }
    if (!linksRead) {
      linksRead = true;
      // Links that hold none of the missing characters can take no cluster: they are
      // left out before any face is made for them.
      std::vector<char16_t> wanted;
      for (const TCluster& cl : clusters)
        for (int32_t k = cl.Start; cl.Missing && k < cl.End; ++k)
          if (!mask[static_cast<size_t>(k)] && !IsSurrogate(range[static_cast<size_t>(k)]))
            wanted.push_back(range[static_cast<size_t>(k)]);
      for (THtGdiLink& link : ReadFontLinks(L.FaceName)) {
        const auto location = platform::text::FindFace(link.Face, {});
        if (!location || !location->Coverage) continue;
        if (std::none_of(wanted.begin(), wanted.end(), [&](char16_t c) { return location->Coverage->Has(c); })) continue;
        links.push_back(std::move(link));
      }
      for (const THtGdiLink& link : links) {
        int32_t index = FindOrAddMapFace(Font, link.Face, 1);
        if (index >= 0) {
          Font.FFontDC.Select(Font.FMapFaces[static_cast<size_t>(index)].Handle);
          std::vector<uint16_t> probe;
          if (!Font.FFontDC.GlyphIndices(range, probe)) index = -1;
        }
        linkFaces.push_back(index);
      }
      Font.FFontDC.Select(Main ? Font.Font : Font.FMapFaces[static_cast<size_t>(face)].Handle);
    }
    // Each cluster's first link that has all its glyphs; clusters of one link group.
    std::vector<int32_t> choice;
    for (size_t k = c; k < e; ++k) {
      const TCluster& cl = clusters[k];
      const std::u16string_view text = range.substr(static_cast<size_t>(cl.Start), static_cast<size_t>(cl.End - cl.Start));
      int32_t chosen = -1;
      bool surrogate = false;
      for (char16_t ch : text) surrogate = surrogate || IsSurrogate(ch);
      const std::vector<bool> clusterMask = SelectorMask(text);
      for (size_t l = 0; !surrogate && chosen < 0 && l < links.size(); ++l) {
        if (linkFaces[l] < 0) continue;
        Font.FFontDC.Select(Font.FMapFaces[static_cast<size_t>(linkFaces[l])].Handle);
        std::vector<uint16_t> g;
        bool all = Font.FFontDC.GlyphIndices(text, g);
        for (size_t i = 0; all && i < text.size(); ++i)
          if (!clusterMask[i]) all = g[i] != kMissingGlyph;
        if (all) chosen = static_cast<int32_t>(l);
      }
      choice.push_back(chosen);
    }
    Font.ReselectFont();
    for (size_t k = c; k < e;) {
      size_t g = k + 1;
      while (g < e && choice[g - c] == choice[k - c]) ++g;
      const int32_t start = clusters[k].Start, end = clusters[g - 1].End;
      const auto groupWidths = Widths.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));
      const bool grouped = choice[k - c] >= 0 && TryLinkFaces(Font, links, linkFaces, static_cast<size_t>(choice[k - c]),
                                                               range, start, end - start, groupWidths, r, Pieces);
      if (grouped) {
        for (size_t i = Pieces.size() - 1; i < Pieces.size(); ++i) Pieces[i].Offs += Offs;
      } else {
        for (size_t one = k; one < g; ++one) {
          const int32_t s = clusters[one].Start, t = clusters[one].End;
          const auto w = Widths.subspan(static_cast<size_t>(s), static_cast<size_t>(t - s));
          if (choice[one - c] >= 0 &&
              TryLinkFaces(Font, links, linkFaces, static_cast<size_t>(choice[one - c]), range, s, t - s, w, r, Pieces))
            Pieces.back().Offs += Offs;
          else
            AddPiece(Pieces, Offs + s, t - s, {}, 1, false, SlotFlag);
        }
      }
      k = g;
    }
    c = e;
  }
  ApplyHanSlots(Font, Text, Offs, Widths.subspan(0, static_cast<size_t>(Count)), Pieces, first);
  Font.ReselectFont();
}

}  // namespace

// --- link lists ---

std::vector<THtGdiLink> ReadFontLinks(const String& Face) {
  std::vector<THtGdiLink> links;
  if (Face.empty()) return links;
  for (const std::u16string& family : platform::text::FontLinks(Face, {})) links.push_back({family, 1});
  return links;
}

bool FaceFitsWidths(THtFontGDI& Font, std::u16string_view Text, std::span<const int32_t> Widths, bool Strict,
                    float& Ratio) {
  std::vector<uint16_t> glyphs;
  if (Text.empty() || !Font.FFontDC.GlyphIndices(Text, glyphs)) return false;
  const std::vector<bool> mask = SelectorMask(Text);
  for (size_t i = 0; i < Text.size(); ++i) {
    if (mask[i]) continue;
    if (IsSurrogate(Text[i])) {
      if (Strict) return false;
      continue;
    }
    if (glyphs[i] == kMissingGlyph) return false;
  }
  const double s = static_cast<double>(Sum(Widths.first(std::min(Widths.size(), Text.size()))));
  const int32_t e = Extent(Font.FFontDC, Text);
  if (e <= 0) return false;
  if (Ratio <= 0) Ratio = static_cast<float>(s / e);
  const double tolerance = std::fabs(s) * kFitShare + kFitUnits;
  int32_t bare = 0;
  const bool fits = std::fabs(s - Ratio * e) <= tolerance ||
                    (ExtentWithoutMarks(Font, Text, bare) && std::fabs(s - Ratio * bare) <= tolerance);
  if (!fits || !Strict) return fits;
  for (int32_t i = 0; static_cast<size_t>(i) < Text.size();) {
    const int32_t end = ClusterEnd(Text, i);
    const std::u16string_view cluster = Text.substr(static_cast<size_t>(i), static_cast<size_t>(end - i));
    const double cs = static_cast<double>(
        Sum(Widths.subspan(std::min(Widths.size(), static_cast<size_t>(i)),
                           std::min(Widths.size(), static_cast<size_t>(end)) - std::min(Widths.size(), static_cast<size_t>(i)))));
    const int32_t ce = Extent(Font.FFontDC, cluster);
    if (ce < 0) return false;
    const double t = std::fabs(cs) * kClusterFitShare + kFitUnits;
    int32_t cb = 0;
    if (!(std::fabs(cs - Ratio * ce) <= t || (ExtentWithoutMarks(Font, cluster, cb) && std::fabs(cs - Ratio * cb) <= t)))
      return false;
    i = end;
  }
  return true;
}

bool ExtentDeltas(THtFontGDI& Font, std::u16string_view Text, std::vector<int32_t>& Widths) {
  Widths.clear();
  std::vector<int32_t> partial;
  int32_t total = 0;
  if (Text.empty() || !Font.FFontDC.TextExtentEx(Text, partial) || !Font.FFontDC.TextExtent(Text, total)) return false;
  if (partial.empty() || partial.back() != total) return false;
  Widths.resize(partial.size());
  for (size_t i = 0; i < partial.size(); ++i) Widths[i] = partial[i] - (i > 0 ? partial[i - 1] : 0);
  return true;
}

THtGdiMapPieces FontLinkPieces(THtFontGDI& Font, std::u16string_view Source, bool& Linked) {
  Linked = false;
  String text(Source);
  for (char16_t& c : text)
    if (c == kNoBreakSpace || c == u'\r' || c == u'\n') c = u' ';
  String marked = text;
  if (text.empty() || MarkControlChars(marked)) return {};
  const size_t before = text.size();
  std::vector<int32_t> map;
  StripVisibleSelectors(Font, text, map);
  const bool stripped = text.size() != before;
  Font.ReselectFont();
  std::vector<uint16_t> glyphs;
  // Text the face has every glyph of needs no pieces, unless an emoji in emoji
  // presentation takes the colour face from it.
  if (text.empty() || !Font.FFontDC.GlyphIndices(text, glyphs) ||
      (std::find(glyphs.begin(), glyphs.end(), kMissingGlyph) == glyphs.end() &&
       (Font.Font->Face()->Color() || !platform::text::MayShowEmoji(text))))
    return {};
  std::vector<TTextOutRecord> records = Font.FFontDC.RecordDrawText(text, false);
  for (const TTextOutRecord& r : records)
    if (r.GlyphIndices || !r.Font) return {};
  std::stable_sort(records.begin(), records.end(), [](const TTextOutRecord& A, const TTextOutRecord& B) { return A.X < B.X; });
  int32_t at = 0;
  for (TTextOutRecord& r : records) {
    if (std::u16string_view(text).substr(static_cast<size_t>(at), r.Text.size()) != r.Text) return {};
    r.Start = at;
    at += static_cast<int32_t>(r.Text.size());
  }
  if (at != static_cast<int32_t>(text.size())) return {};
  std::vector<int32_t> main;
  if (!ExtentDeltas(Font, text, main)) return {};
  const TLogFont mainLog = Font.Font->LogFont();
  THtGdiMapPieces pieces;
  for (const TTextOutRecord& r : records) {
    const int32_t n = static_cast<int32_t>(r.Text.size());
    bool same = true;
    for (int32_t k = 0; same && k < n; ++k)
      same = std::abs(r.Advances[static_cast<size_t>(k)] - main[static_cast<size_t>(r.Start + k)]) <= 1;
    if (same) {
      const TLogFont& l = r.Font->LogFont();
      const bool isMain = platform::SameText(l.FaceName, Font.Font->FaceName()) && l.Height == mainLog.Height;
      BuildLinkPieces(Font, l, isMain, text, r.Start, n, r.Advances, false, pieces);
    } else {
      Linked = true;
      BuildLinkPieces(Font, mainLog, true, text, r.Start, n, std::span(main).subspan(static_cast<size_t>(r.Start),
                                                                                         static_cast<size_t>(n)),
                      true, pieces);
    }
  }
  THtGdiMapPieces out;
  int32_t x = 0;
  for (const THtGdiMapPiece& piece : pieces) {
    int32_t w = 0;
    for (int32_t k = piece.Offs; k < piece.Offs + piece.Count; ++k) w += main[static_cast<size_t>(k)];
    if (!piece.Family.empty() && !piece.Slot && !piece.Color) {
      for (int32_t k = piece.Offs; k < piece.Offs + piece.Count; ++k) {
        THtGdiHanSlot slot;
        if (HanSlotFor(Font, text[static_cast<size_t>(k)], slot) && HanSlotUsable(text, k) &&
            platform::SameText(slot.Family, piece.Family) && slot.Scale == piece.Scale)
          w += slot.Delta;
      }
    }
    if (!out.empty() && !out.back().Slot && !piece.Slot && platform::SameText(out.back().Family, piece.Family) &&
        out.back().Scale == piece.Scale && out.back().Color == piece.Color) {
      out.back().Count += piece.Count;
      out.back().W += w;
    } else {
      THtGdiMapPiece p = piece;
      p.X = x;
      p.W = w;
      out.push_back(std::move(p));
    }
    x += w;
  }
  if (stripped) {
    for (THtGdiMapPiece& p : out) {
      const int32_t offs = p.Offs == 0 ? 0 : map[static_cast<size_t>(p.Offs)];
      const size_t end = static_cast<size_t>(p.Offs + p.Count);
      const int32_t last = end < map.size() ? map[end] : static_cast<int32_t>(before);
      p.Offs = offs;
      p.Count = last - offs;
    }
  }
  Font.ReselectFont();
  return out;
}

// --- Han slots ---

int32_t HanIndex(char16_t C) {
  if (C >= 0x3400 && C <= 0x4DBF) return C - 0x3400;
  if (C >= 0x4E00 && C <= 0x9FFF) return 6592 + (C - 0x4E00);
  if (C >= 0xF900 && C <= 0xFAFF) return 27584 + (C - 0xF900);
  return -1;
}

THtGdiHanCache& HanCacheFor(THtFontGDI& Font) {
  const int32_t style = (Font.Font && Font.Font->LogFont().Weight >= 600 ? 1 : 0) | (Font.Style().Contains(hfsItalic) ? 2 : 0);
  for (auto& cache : Font.FHanCaches)
    if (cache->Style == style) return *cache;
  Font.FHanCaches.push_back(std::make_unique<THtGdiHanCache>());
  Font.FHanCaches.back()->Style = style;
  return *Font.FHanCaches.back();
}

int32_t HanRefWidth(THtFontGDI& Font, THtGdiHanCache& Cache) {
  if (Cache.Ref == 0) {
    Cache.Ref = -1;
    Font.ReselectFont();
    const char16_t ideograph[] = {kReferenceIdeograph};
    const int32_t w = Extent(Font.FFontDC, std::u16string_view(ideograph, 1));
    if (w >= kHanRefMin && w <= kHanRefMax) Cache.Ref = w;
  }
  return Cache.Ref < 1 ? 0 : Cache.Ref;
}

bool HanSlotFor(THtFontGDI& Font, char16_t C, THtGdiHanSlot& Slot) {
  const int32_t index = HanIndex(C);
  if (!LocaleApplies(Font) || index < 0) return false;
  THtGdiHanCache& cache = HanCacheFor(Font);
  auto& page = cache.Pages[static_cast<size_t>(index / 256)];
  if (!page) {
    page = std::make_unique<std::array<int32_t, 256>>();
    page->fill(0);
  }
  int32_t& code = (*page)[static_cast<size_t>(index % 256)];
  if (code == 0) {
    const int32_t f = HanRefWidth(Font, cache);
    code = 1;
    Font.ReselectFont();
    const char16_t ch[] = {C};
    const std::u16string_view one(ch, 1);
    const int32_t w = Extent(Font.FFontDC, one);
    if (f > 0 && 2 * w >= f && w < f - 2) {
      const int32_t widths[] = {f};
      for (const String& family : HtLocaleFamiliesHook(C, Font.Locale())) {
        const int32_t face = FindOrAddMapFace(Font, family, 1);
        if (face < 0) continue;
        Font.FFontDC.Select(Font.FMapFaces[static_cast<size_t>(face)].Handle);
        float ratio = 0;
        const bool fits = !MapFaceIsColor(Font, face) && FaceFitsWidths(Font, one, widths, true, ratio) &&
                          ratio * 1000 >= (1 - kHanFit) * f && ratio * 1000 <= (1 + kHanFit) * f;
        Font.ReselectFont();
        if (!fits) continue;
        size_t j = 0;
        while (j < cache.Faces.size() && !(platform::SameText(cache.Faces[j].Family, family) && cache.Faces[j].Scale == ratio))
          ++j;
        if (j == cache.Faces.size() && j < static_cast<size_t>(kHanMaxFaces)) cache.Faces.push_back({family, ratio, 0});
        if (j < static_cast<size_t>(kHanMaxFaces)) code = static_cast<int32_t>(j + 2) + (f - w) * 256;
        break;
      }
    }
    Font.ReselectFont();
  }
  if (code < 2) return false;
  const THtGdiHanSlot& face = cache.Faces[static_cast<size_t>((code & 255) - 2)];
  Slot.Family = face.Family;
  Slot.Scale = face.Scale;
  Slot.Delta = code >> 8;
  return true;
}

bool HanSlotUsable(std::u16string_view Text, int32_t Index) {
  const size_t next = static_cast<size_t>(Index) + 1;
  if (next >= Text.size()) return true;
  const char16_t c = Text[next];
  if (c < 0x0300 || HanIndex(c) >= 0) return true;
  return !(NonSpacing(c) || VariationSelectorLen(Text, static_cast<int32_t>(next)) > 0);
}

int32_t HanExtraWidth(THtFontGDI& Font, std::u16string_view Text, int32_t Count) {
  if (!LocaleApplies(Font)) return 0;
  int32_t extra = 0;
  const int32_t n = std::min<int32_t>(Count, static_cast<int32_t>(Text.size()));
  for (int32_t i = 0; i < n; ++i) {
    THtGdiHanSlot slot;
    if (HanIndex(Text[static_cast<size_t>(i)]) >= 0 && HanSlotFor(Font, Text[static_cast<size_t>(i)], slot) &&
        HanSlotUsable(Text, i))
      extra += slot.Delta;
  }
  return extra;
}

bool HasHanSlot(THtFontGDI& Font, std::u16string_view Text) {
  if (!LocaleApplies(Font)) return false;
  for (int32_t i = 0; static_cast<size_t>(i) < Text.size(); ++i) {
    THtGdiHanSlot slot;
    if (HanIndex(Text[static_cast<size_t>(i)]) >= 0 && HanSlotFor(Font, Text[static_cast<size_t>(i)], slot) &&
        HanSlotUsable(Text, i))
      return true;
  }
  return false;
}

}  // namespace vyk
