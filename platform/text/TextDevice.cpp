/*
 * Measures and records text with one selected font, scaling from thousandths of the em to whole
 * pixels at the end. Text takes one of two paths: the extents go through TDeviceFont::Advances,
 * which splits it between the font's face and the link list LinkFaceFor reads on first need, while
 * RecordDrawText lets LayOutWithFallback choose the faces and turns each run with glyphs into a
 * record. The link list and the advance cache are filled inside const methods without a lock, so
 * one font must not be measured from two threads at once.
 */
#include "platform/text/TextDevice.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

#include "platform/rtl/String.h"
#include "platform/text/Coverage.h"
#include "platform/text/FallbackLayout.h"
#include "platform/text/FontFace.h"

namespace platform::text {

namespace {

int32_t RoundHalfAway(double V) { return static_cast<int32_t>(std::lround(V)); }

char32_t NextCodePoint(std::u16string_view Text, size_t& i) {
  char32_t c = Text[i++];
  if (U16_IS_LEAD(c) && i < Text.size() && U16_IS_TRAIL(Text[i])) c = U16_GET_SUPPLEMENTARY(c, Text[i++]);
  return c;
}

TFaceRequest RequestOf(const TLogFont& L) {
  TFaceRequest request;
  request.Weight = L.Weight;
  request.Italic = L.Italic;
  return request;
}

// Texts up to this long are kept in a font's advance cache, up to this many of them.
constexpr size_t kMaxCachedAdvanceText = 32;
constexpr size_t kMaxCachedAdvanceTexts = 4096;

}  // namespace

// --- fonts ---

std::shared_ptr<TDeviceFont> TDeviceFont::Create(const TLogFont& LogFont) {
  if (LogFont.FaceName.empty()) return nullptr;
  const auto location = FindFace(LogFont.FaceName, RequestOf(LogFont));
  if (!location) return nullptr;
  auto face = TFontFace::OpenInstalled(*location);
  if (!face) return nullptr;
  std::u16string name = InstalledFamilyName(LogFont.FaceName);
  if (name.empty()) name = LogFont.FaceName;
  return std::make_shared<TDeviceFont>(LogFont, std::move(face), std::move(name));
}

// A Height of -16 is an em of 16 pixels. A positive one is shared out over the cell: 24 with 1000
// units to the em and a cell of 1200 gives 24 * 1000 / 1200 = 20. A Height of 0, or a positive one
// on a face whose cell is not above 0, keeps the default em of 1000.
TDeviceFont::TDeviceFont(const TLogFont& LogFont, std::shared_ptr<const TFontFace> Face, std::u16string FaceName)
    : FLogFont(LogFont), FFace(std::move(Face)), FFaceName(std::move(FaceName)) {
  const TFaceMetrics& m = FFace->Metrics();
  const double upem = m.UnitsPerEm > 0 ? m.UnitsPerEm : 1000;
  const int32_t cell = m.CellAscent + m.CellDescent;
  if (LogFont.Height < 0)
    FEm = -static_cast<double>(LogFont.Height);
  else if (LogFont.Height > 0 && cell > 0)
    FEm = static_cast<double>(LogFont.Height) * upem / cell;
  FMakeBold = LogFont.Weight >= 600 && m.Weight < 600;
  FMakeOblique = LogFont.Italic && !m.Italic;
  const double k = FEm / upem;
  FMetrics.Ascent = RoundHalfAway(m.CellAscent * k);
  FMetrics.Descent = RoundHalfAway(m.CellDescent * k);
  // The sum of the rounded parts, not the rounded sum, so that Ascent + Descent holds exactly:
  // 14.4 and 4.4 give 14 + 4 = 18, though 18.8 would round to 19.
  FMetrics.Height = FMetrics.Ascent + FMetrics.Descent;
  FMetrics.InternalLeading = FMetrics.Height - RoundHalfAway(FEm);
  FMetrics.ExternalLeading = std::max(0, RoundHalfAway(m.LineSpacing * k) - FMetrics.Height);
  FMetrics.FixedPitch = m.FixedPitch;
}

std::shared_ptr<const TFontFace> TDeviceFont::LinkFaceFor(std::u16string_view Text) const {
  // An emoji measures in the colour face the drawn records give it (LayOutWithFallback):
  // measured in the first link with a plain glyph, its record would not match its
  // advances, and the text would lose its fallback faces.
  if (IsEmojiCluster(Text)) return FallbackFaceFor(Text, FFace, RequestOf(FLogFont));
  const TFaceRequest styled = RequestOf(FLogFont);
  if (!FLinksRead) {
    FLinksRead = true;
    for (std::u16string& family : FontLinks(FFaceName, styled))
      FLinks.push_back({std::move(family), false, std::nullopt, nullptr, std::nullopt});
    // A styled face often lacks a script its family's upright face holds (an italic
    // without Arabic): after the styled links that have the style, the family's and the
    // links' upright faces, the way the PDF writer falls back.
    TFaceRequest upright = styled;
    upright.Italic = false;
    for (const int weight : {styled.Weight, 400}) {
      // Bold italic adds upright bold, then upright 400; upright bold adds only the 400 pass;
      // upright 400 adds neither. The break below keeps an italic of weight 400 from adding the
      // same links twice.
      if (upright.Italic == styled.Italic && weight == styled.Weight) continue;
      upright.Weight = weight;
      FLinks.push_back({FFaceName, false, std::nullopt, nullptr, upright});
      for (std::u16string& family : FontLinks(FFaceName, upright))
        FLinks.push_back({std::move(family), false, std::nullopt, nullptr, upright});
      if (weight == 400) break;
    }
  }
  for (TLink& link : FLinks) {
    if (!link.LookedUp) {
      link.LookedUp = true;
      if (auto location = FindFace(link.Family, link.Request ? *link.Request : styled); location && location->Coverage)
        link.Location = std::move(location);
    }
    if (!link.Location) continue;
    // When upright links follow, a styled link counts only if its face has the slant asked for and
    // lies on the same side of weight 600. Otherwise another family's upright face could be taken
    // before the font's own family is tried upright.
    if (!link.Request && FLinks.back().Request &&
        (link.Location->Italic != styled.Italic || (link.Location->Weight >= 600) != (styled.Weight >= 600)))
      continue;
    bool holds = true;
    // The indexed coverage is asked first, so a font file is opened only for a link said to hold
    // the whole text; the opened face then has to confirm it.
    for (size_t i = 0; holds && i < Text.size();) {
      const char32_t c = NextCodePoint(Text, i);
      holds = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
              link.Location->Coverage->Has(c);
    }
    if (!holds) continue;
    if (!link.Face) link.Face = TFontFace::OpenInstalled(*link.Location);
    if (link.Face && link.Face != FFace && FaceHoldsText(*link.Face, Text)) return link.Face;
  }
  return nullptr;
}

void TDeviceFont::Advances(std::u16string_view Text, std::vector<int32_t>& Out) const {
  const bool cached = Text.size() <= kMaxCachedAdvanceText;
  if (cached) {
    if (const auto hit = FAdvanceCache.find(std::u16string(Text)); hit != FAdvanceCache.end()) {
      Out = hit->second;
      return;
    }
  }
  Out.assign(Text.size(), 0);
  const double k = FEm / 1000;
  TGlyphPlacement placed;
  const auto pick = [&](std::u16string_view Cluster) { return LinkFaceFor(Cluster); };
  for (const TCoverRun& run : SplitByFaces(Text, FFace, pick)) {
    const std::u16string_view piece = Text.substr(static_cast<size_t>(run.Offset), static_cast<size_t>(run.Count));
    run.Face->PlaceText(piece, false, TShapeFeatures::ReorderOnly, placed);
    for (size_t g = 0; g < placed.Count(); ++g) {
      // Clusters count from the start of the piece; the run's offset turns them into places in
      // Text. Several glyphs of one cluster add up on the same unit.
      const int32_t at = std::clamp(placed.Clusters[g], 0, run.Count - 1) + run.Offset;
      Out[static_cast<size_t>(at)] += placed.Advances[g];
    }
  }
  // Rounded only after a cluster's glyphs are summed: at an em of 16, advances of 530 and 280 give
  // 12.96, so 13, where rounding each would give 8 + 4 = 12.
  for (int32_t& a : Out) a = RoundHalfAway(a * k);
  if (!cached) return;
  if (FAdvanceCache.size() >= kMaxCachedAdvanceTexts) FAdvanceCache.clear();
  FAdvanceCache.emplace(Text, Out);
}

// --- the device ---

std::shared_ptr<TDeviceFont> TTextDevice::Select(std::shared_ptr<TDeviceFont> Font) {
  std::swap(FFont, Font);
  return Font;
}

bool TTextDevice::GetTextMetrics(TTextMetrics& Metrics) const {
  if (!FFont) return false;
  Metrics = FFont->Metrics();
  return true;
}

std::u16string TTextDevice::TextFace() const { return FFont ? FFont->FaceName() : std::u16string(); }

bool TTextDevice::GlyphIndices(std::u16string_view Text, std::vector<uint16_t>& Out) const {
  if (!FFont) return false;
  Out.resize(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    const uint32_t glyph = U16_IS_SURROGATE(c) ? 0 : FFont->Face()->GlyphIndex(c);
    // Glyph 0 is the font's missing glyph, and an index of 0xFFFF or more would clash with the
    // marker or not fit in 16 bits; both become kMissingGlyph.
    Out[i] = glyph == 0 || glyph >= kMissingGlyph ? kMissingGlyph : static_cast<uint16_t>(glyph);
  }
  return true;
}

bool TTextDevice::TextExtent(std::u16string_view Text, int32_t& Width) const {
  Width = 0;
  if (!FFont) return false;
  std::vector<int32_t> advances;
  FFont->Advances(Text, advances);
  int64_t sum = 0;
  for (int32_t a : advances) sum += a;
  Width = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  return true;
}

bool TTextDevice::TextExtentEx(std::u16string_view Text, std::vector<int32_t>& Partial) const {
  Partial.clear();
  if (!FFont) return false;
  FFont->Advances(Text, Partial);
  int64_t sum = 0;
  // Turns the advances into running totals in place: 5, 0, 7 become 5, 5, 12. The 64-bit sum keeps
  // a long text from overflowing before the cap.
  for (int32_t& p : Partial) {
    sum += p;
    p = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  }
  return true;
}

std::span<const uint8_t> TTextDevice::FontData(std::string_view Tag) const {
  return FFont ? FFont->Face()->TableData(Tag) : std::span<const uint8_t>();
}

std::vector<TTextOutRecord> TTextDevice::RecordDrawText(std::u16string_view Text, bool RTL) const {
  std::vector<TTextOutRecord> records;
  if (!FFont || Text.empty()) return records;
  const double k = FFont->Em() / 1000;
  const auto runs = LayOutWithFallback(Text, FFont->Face(), RequestOf(FFont->LogFont()), RTL, TShapeFeatures::ReorderOnly);
  // The cluster starts of all runs together: the cluster that follows a run's last one may lie in
  // another run, and display order need not be text order, hence the sort.
  std::vector<int32_t> starts;
  for (const TPlacedRun& run : runs) starts.insert(starts.end(), run.Glyphs.Clusters.begin(), run.Glyphs.Clusters.end());
  std::sort(starts.begin(), starts.end());
  for (const TPlacedRun& run : runs) {
    if (run.Glyphs.Count() == 0) continue;
    TTextOutRecord r;
    // The run's characters: from its first to its last cluster, to where the next
    // cluster of the text starts.
    int32_t first = INT32_MAX, last = -1;
    for (int32_t c : run.Glyphs.Clusters) {
      first = std::min(first, c);
      last = std::max(last, c);
    }
    // With starts 0, 2 and 3 in a text of 5 units, a run whose last cluster is 2 ends at 3, and
    // one whose last is 3 ends at 5.
    const auto next = std::upper_bound(starts.begin(), starts.end(), last);
    const int32_t end = next == starts.end() ? static_cast<int32_t>(Text.size()) : *next;
    r.Start = first;
    r.Text = std::u16string(Text.substr(static_cast<size_t>(first), static_cast<size_t>(end - first)));
    r.X = RoundHalfAway(static_cast<double>(run.X) * k);
    if (run.Face == FFont->Face()) {
      r.Font = FFont;
    } else {
      // Keeps the size, weight and slant asked for, so the new font works out for itself what bold
      // or slant the linked face lacks.
      TLogFont linked = FFont->LogFont();
      linked.FaceName = Utf8ToString(run.Face->FamilyName());
      r.Font = std::make_shared<TDeviceFont>(linked, run.Face, linked.FaceName);
    }
    // Ascents of 15 for the line and 12 for the linked font put the record 3 pixels down; a linked
    // font with the larger ascent gives a negative Y.
    r.Y = FFont->Metrics().Ascent - r.Font->Metrics().Ascent;
    // The characters' own glyphs in their order, unmoved, make a record in characters.
    bool plain = true;
    size_t g = 0;
    for (size_t i = 0; i < r.Text.size() && plain;) {
      const size_t at = i;
      const char32_t c = NextCodePoint(r.Text, i);
      plain = g < run.Glyphs.Count() && run.Glyphs.Clusters[g] == first + static_cast<int32_t>(at) &&
              run.Glyphs.Glyphs[g] == run.Face->GlyphIndex(c) && run.Glyphs.OffsetsX[g] == 0 &&
              run.Glyphs.OffsetsY[g] == 0;
      ++g;
    }
    plain = plain && g == run.Glyphs.Count();
    r.GlyphIndices = !plain;
    for (size_t i = 0; i < run.Glyphs.Count(); ++i) {
      r.Glyphs.push_back(run.Glyphs.Glyphs[i]);
      r.OffsetsX.push_back(RoundHalfAway(run.Glyphs.OffsetsX[i] * k));
      r.OffsetsY.push_back(RoundHalfAway(run.Glyphs.OffsetsY[i] * k));
    }
    if (r.GlyphIndices) {
      for (int32_t a : run.Glyphs.Advances) r.Advances.push_back(RoundHalfAway(a * k));
    } else {
      // A plain run has one glyph to a character, so g steps by characters while i steps by code
      // units, and the second half of a pair keeps its 0.
      r.Advances.assign(r.Text.size(), 0);
      g = 0;
      for (size_t i = 0; i < r.Text.size(); ++g) {
        r.Advances[i] = RoundHalfAway(run.Glyphs.Advances[g] * k);
        NextCodePoint(r.Text, i);
      }
    }
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace platform::text
