/*
 * Turns a string and its format into one shaped, placed line of glyph runs, which can then be
 * measured, hit-tested or drawn. A change to a layout's attributes or options marks the line
 * stale, and Build makes it again the next time metrics, a hit test or drawing need it. Build cuts
 * the text into runs through MakeRuns, trims them if asked, puts them in display order and stores
 * the extents that the queries read. The two free functions at the end need no layout: they turn a
 * glyph run into glyph origins or a path.
 */
#include "vyk/htcanvasDX/DXWriteLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/text/DisplayOrder.h"
#include "vyk/htcanvasDX/DXTarget.h"

namespace vyk {

using platform::graphics::TPointD;

namespace {

bool Succeeded(HRESULT hr) { return hr >= 0; }

// The no-break space (0x00A0) and the ideographic space (0x3000) count too. Line breaks do not, so
// one at the end of the text stops the search for trailing white space in Build.
bool IsWhiteSpace(char16_t C) { return C == u' ' || C == u'\t' || C == 0x00A0 || C == 0x3000; }

// Tries the format's family in its own collection, then Arial among the installed fonts, and
// returns null if neither gives a font. Callers must handle null.
std::shared_ptr<TDWriteFont> FormatFont(const TDWriteTextFormat& Format, int32_t Weight, TDWriteFontStyle Style) {
  std::shared_ptr<const TDWriteFontCollection> collection = Format.GetFontCollection();
  if (!collection) collection = DWriteFactory().GetSystemFontCollection();
  uint32_t index = 0;
  bool exists = false;
  for (std::u16string_view family : {std::u16string_view(Format.GetFontFamilyName()), std::u16string_view(u"Arial")}) {
    // Arial is looked up among the installed fonts even when the format has its own collection,
    // which need not contain it.
    const TDWriteFontCollection& c = family == u"Arial" ? *DWriteFactory().GetSystemFontCollection() : *collection;
    if (Succeeded(c.FindFamilyName(family, index, exists)) && exists)
      if (auto f = c.GetFontFamily(index))
        if (auto font = f->GetFirstMatchingFont(Weight, Format.GetFontStretch(), Style)) return font;
  }
  return nullptr;
}

}  // namespace

// --- typographies ---

HRESULT TDWriteTypography::AddFontFeature(TDWriteFontFeature Feature) {
  FFeatures.push_back(Feature);
  return 0;
}

// An index past the end fails and leaves Feature as it was.
HRESULT TDWriteTypography::GetFontFeature(uint32_t Index, TDWriteFontFeature& Feature) const {
  if (Index >= FFeatures.size()) return kDWriteInvalidArg;
  Feature = FFeatures[Index];
  return 0;
}

std::vector<platform::text::TFeatureSetting> TDWriteTypography::Settings() const {
  std::vector<platform::text::TFeatureSetting> out;
  for (const TDWriteFontFeature& f : FFeatures) {
    platform::text::TFeatureSetting s;
    // The tag's first character is in the lowest byte, so 0x6167696C gives 'l', 'i', 'g', 'a' for
    // k = 0 to 3.
    for (int k = 0; k < 4; ++k) s.Tag[k] = static_cast<char>((f.nameTag >> (8 * k)) & 0xFF);
    s.Value = f.parameter;
    out.push_back(s);
  }
  return out;
}

// --- text formats ---

TDWriteTextFormat::TDWriteTextFormat(std::u16string AFamily, std::shared_ptr<const TDWriteFontCollection> ACollection,
                                     int32_t AWeight, TDWriteFontStyle AStyle, int32_t AStretch, float ASize,
                                     std::u16string ALocale)
    : FFamily(std::move(AFamily)),
      FCollection(std::move(ACollection)),
      FWeight(AWeight),
      FStyle(AStyle),
      FStretch(AStretch),
      FSize(ASize),
      FLocale(std::move(ALocale)) {}

HRESULT TDWriteTextFormat::SetWordWrapping(TDWriteWordWrapping Value) {
  FWrapping = Value;
  return 0;
}

HRESULT TDWriteTextFormat::SetLineSpacing(TDWriteLineSpacingMethod Method, float Spacing, float Baseline) {
  // The check comes before any assignment, so a refused call keeps the earlier spacing.
  if (Spacing < 0 || Baseline < 0) return kDWriteInvalidArg;
  FSpacingMethod = Method;
  FSpacing = Spacing;
  FBaseline = Baseline;
  return 0;
}

HRESULT TDWriteTextFormat::GetLineSpacing(TDWriteLineSpacingMethod& Method, float& Spacing, float& Baseline) const {
  Method = FSpacingMethod;
  Spacing = FSpacing;
  Baseline = FBaseline;
  return 0;
}

HRESULT TDWriteTextFormat::SetFontFallback(std::shared_ptr<const TDWriteFontFallback> Value) {
  FFallback = std::move(Value);
  return 0;
}

HRESULT DWriteCreateTextFormat(std::u16string_view Family, std::shared_ptr<const TDWriteFontCollection> Collection,
                               int32_t Weight, TDWriteFontStyle Style, int32_t Stretch, float Size,
                               std::u16string_view Locale, std::shared_ptr<TDWriteTextFormat>& Format) {
  // Cleared first, so the caller holds null after a failure and not an older format.
  Format.reset();
  // Writing !(Size > 0) instead of Size <= 0 also refuses NaN, for which every comparison is
  // false. Infinity needs the separate isfinite test.
  if (Family.empty() || !(Size > 0) || !std::isfinite(Size) || Weight < 1 || Weight > 999 || Stretch < 1 ||
      Stretch > 9)
    return kDWriteInvalidArg;
  Format = std::make_shared<TDWriteTextFormat>(std::u16string(Family), std::move(Collection), Weight, Style, Stretch,
                                               Size, std::u16string(Locale));
  return 0;
}

// --- text layouts ---

struct TDWriteTextLayout::TAttributes {
  // Weight, Style, Typography, Effect and Strike hold one entry per UTF-16 unit of the text.
  // Typography and Effect hold indexes into the tables next to them, so MakeRuns can compare small
  // numbers to find where a run ends.
  std::vector<int32_t> Weight;
  std::vector<TDWriteFontStyle> Style;
  std::vector<uint16_t> Typography;
  // Slot 0 is null and means no typography. The constructor fills the indexes with 0, so this
  // entry must stay first; Effects follows the same rule.
  std::vector<std::shared_ptr<const TDWriteTypography>> Typographies{nullptr};
  std::vector<uint16_t> Effect;
  std::vector<std::shared_ptr<TDXBrush>> Effects{nullptr};
  std::vector<uint8_t> Strike;
};

// A stretch of text with one font, level and set of attributes. MakeRuns fills everything but X,
// which Build sets once the display order is known.
struct TDWriteTextLayout::TRun {
  uint32_t Start = 0;
  uint32_t Length = 0;
  std::shared_ptr<TDWriteFont> Font;
  std::shared_ptr<const TDWriteFontFace> Face;
  float EmSize = 0;
  uint8_t Level = 0;
  std::vector<uint16_t> Glyphs;
  std::vector<float> Advances;
  std::vector<TDWriteGlyphOffset> Offsets;
  std::vector<uint32_t> Clusters;    // per glyph: its first character in the text
  std::vector<uint16_t> ClusterMap;  // per character of the run
  float X = 0;
  float Width = 0;
  bool Strike = false;
  std::shared_ptr<TDXBrush> Effect;
  // The trimming sign's own text; empty for a run of the layout's text.
  std::u16string OwnText;
};

// Format must not be null, because it is read here at once; DWriteCreateTextLayout checks that.
// Weight, style and line spacing are copied, so the setters can change them for this layout
// without touching a format that others may share.
TDWriteTextLayout::TDWriteTextLayout(std::u16string_view Text, std::shared_ptr<const TDWriteTextFormat> Format,
                                     float MaxWidth, float MaxHeight)
    : FText(Text), FFormat(std::move(Format)), FMaxWidth(MaxWidth), FMaxHeight(MaxHeight),
      FAttributes(std::make_unique<TAttributes>()) {
  const size_t n = FText.size();
  FAttributes->Weight.assign(n, FFormat->GetFontWeight());
  FAttributes->Style.assign(n, FFormat->GetFontStyle());
  FAttributes->Typography.assign(n, 0);
  FAttributes->Effect.assign(n, 0);
  FAttributes->Strike.assign(n, 0);
  TDWriteLineSpacingMethod method;
  FFormat->GetLineSpacing(method, FSpacing, FBaseline);
  FSpacingMethod = method;
}

// Defined here because TRun and TAttributes are complete types only in this file, and destroying
// the members needs them complete.
TDWriteTextLayout::~TDWriteTextLayout() = default;

HRESULT DWriteCreateTextLayout(std::u16string_view Text, const std::shared_ptr<const TDWriteTextFormat>& Format,
                               float MaxWidth, float MaxHeight, std::unique_ptr<TDWriteTextLayout>& Layout) {
  Layout.reset();
  // The negated comparisons refuse NaN as well as negative sizes. Zero and infinity are accepted.
  if (!Format || !(MaxWidth >= 0) || !(MaxHeight >= 0)) return kDWriteInvalidArg;
  Layout = std::make_unique<TDWriteTextLayout>(Text, Format, MaxWidth, MaxHeight);
  return 0;
}

namespace {

// Clips the range to the text: with 5 values, start 3 and length 10 change entries 3 and 4, and a
// start past the end changes nothing. The sum is formed in size_t so that, where that is 64 bits
// wide, a huge length cannot wrap round.
template <class T>
HRESULT SetOver(std::vector<T>& Values, TDWriteTextRange Range, const T& Value) {
  const size_t first = std::min<size_t>(Range.startPosition, Values.size());
  const size_t last = std::min<size_t>(static_cast<size_t>(Range.startPosition) + Range.length, Values.size());
  std::fill(Values.begin() + static_cast<ptrdiff_t>(first), Values.begin() + static_cast<ptrdiff_t>(last), Value);
  return 0;
}

// Returns the slot of an equal entry or appends a new one. Shared pointers compare by address, so
// two typographies with the same features take two slots, and MakeRuns splits a run between them.
// Entries are not removed, which keeps the stored indexes valid.
template <class T>
uint16_t IndexOf(std::vector<T>& Table, const T& Value) {
  const auto it = std::find(Table.begin(), Table.end(), Value);
  if (it != Table.end()) return static_cast<uint16_t>(it - Table.begin());
  Table.push_back(Value);
  return static_cast<uint16_t>(Table.size() - 1);
}

}  // namespace

// Clears only the flag. The old runs and extents stay in place until Build replaces them, so code
// that reads them must call Build first.
void TDWriteTextLayout::Invalidate() { FBuilt = false; }

// A null typography finds slot 0 and so takes the features off the range again.
HRESULT TDWriteTextLayout::SetTypography(std::shared_ptr<const TDWriteTypography> Typography, TDWriteTextRange Range) {
  Invalidate();
  return SetOver(FAttributes->Typography, Range, IndexOf(FAttributes->Typographies, Typography));
}

HRESULT TDWriteTextLayout::SetDrawingEffect(std::shared_ptr<TDXBrush> Effect, TDWriteTextRange Range) {
  Invalidate();
  return SetOver(FAttributes->Effect, Range, IndexOf(FAttributes->Effects, Effect));
}

HRESULT TDWriteTextLayout::SetStrikethrough(bool Value, TDWriteTextRange Range) {
  Invalidate();
  return SetOver(FAttributes->Strike, Range, static_cast<uint8_t>(Value));
}

HRESULT TDWriteTextLayout::SetFontWeight(int32_t Weight, TDWriteTextRange Range) {
  // Refused before Invalidate, so a bad weight does not cost a rebuild.
  if (Weight < 1 || Weight > 999) return kDWriteInvalidArg;
  Invalidate();
  return SetOver(FAttributes->Weight, Range, Weight);
}

HRESULT TDWriteTextLayout::SetFontStyle(TDWriteFontStyle Style, TDWriteTextRange Range) {
  Invalidate();
  return SetOver(FAttributes->Style, Range, Style);
}

// The direction is the base for the bidirectional levels and also decides which side leading and
// trailing alignment mean.
HRESULT TDWriteTextLayout::SetReadingDirection(bool RightToLeft) {
  Invalidate();
  FRTL = RightToLeft;
  return 0;
}

// Accepted without effect, since a layout is one line whatever the wrapping; the built line stays
// valid.
HRESULT TDWriteTextLayout::SetWordWrapping(TDWriteWordWrapping) { return 0; }

HRESULT TDWriteTextLayout::SetTextAlignment(TDWriteTextAlignment Value) {
  Invalidate();
  FAlignment = Value;
  return 0;
}

HRESULT TDWriteTextLayout::SetLineSpacing(TDWriteLineSpacingMethod Method, float Spacing, float Baseline) {
  if (Spacing < 0 || Baseline < 0) return kDWriteInvalidArg;
  Invalidate();
  FSpacingMethod = Method;
  FSpacing = Spacing;
  FBaseline = Baseline;
  return 0;
}

HRESULT TDWriteTextLayout::SetEllipsisTrimming(bool Value) {
  Invalidate();
  FEllipsis = Value;
  return 0;
}

// Positions past the end use slot 0 and give null. The result refers into a table that a later
// SetTypography may reallocate, so copy the pointer if it has to outlive that call.
const std::shared_ptr<const TDWriteTypography>& TDWriteTextLayout::TypographyAt(uint32_t Position) const {
  return FAttributes->Typographies[Position < FText.size() ? FAttributes->Typography[Position] : 0];
}

bool TDWriteTextLayout::StrikethroughAt(uint32_t Position) const {
  return Position < FText.size() && FAttributes->Strike[Position] != 0;
}

const std::shared_ptr<TDXBrush>& TDWriteTextLayout::DrawingEffectAt(uint32_t Position) const {
  return FAttributes->Effects[Position < FText.size() ? FAttributes->Effect[Position] : 0];
}

namespace {

// Shapes Text[Start, Start + Length) into the run with the face at the em size.
void ShapeInto(std::u16string_view Text, uint32_t Start, uint32_t Length, bool RTL,
               const std::vector<platform::text::TFeatureSetting>& Features, const TDWriteFontFace& Face, float Em,
               std::vector<uint16_t>& Glyphs, std::vector<float>& Advances, std::vector<TDWriteGlyphOffset>& Offsets,
               std::vector<uint32_t>& Clusters, std::vector<uint16_t>& ClusterMap) {
  platform::text::TGlyphPlacement placed;
  Face.Face()->ShapeRun(Text, static_cast<int32_t>(Start), static_cast<int32_t>(Length), RTL, Features, placed);
  // The shaper's advances and offsets are in thousandths of the em: an advance of 500 at an em
  // size of 12 becomes 6.
  const float unit = Em / 1000;
  Glyphs.clear();
  Advances.clear();
  Offsets.clear();
  Clusters.clear();
  for (size_t g = 0; g < placed.Count(); ++g) {
    // Glyph runs carry 16-bit indexes, so a larger one becomes glyph 0 rather than being cut to
    // the number of some unrelated glyph.
    Glyphs.push_back(placed.Glyphs[g] > 0xFFFF ? 0 : static_cast<uint16_t>(placed.Glyphs[g]));
    Advances.push_back(static_cast<float>(placed.Advances[g]) * unit);
    Offsets.push_back({static_cast<float>(placed.OffsetsX[g]) * unit, static_cast<float>(placed.OffsetsY[g]) * unit});
    // Clusters stay positions in the whole Text, not in the run. Build and HitTestTextRange
    // compare them directly with text positions.
    Clusters.push_back(static_cast<uint32_t>(placed.Clusters[g]));
  }
  // UINT16_MAX marks characters that no glyph names yet.
  ClusterMap.assign(Length, UINT16_MAX);
  for (size_t g = 0; g < Clusters.size(); ++g) {
    // A cluster before Start wraps to a large unsigned number and fails the c < Length test. When
    // several glyphs share a cluster, the first one is kept.
    const uint32_t c = Clusters[g] - Start;
    if (c < Length && ClusterMap[c] == UINT16_MAX) ClusterMap[c] = static_cast<uint16_t>(g);
  }
  // Characters inside a cluster take the glyph of the character before them. With 4 characters and
  // glyph clusters 0, 0, 2 the map is first 0, unset, 2, unset and ends as 0, 0, 2, 2.
  uint16_t last = 0;
  for (uint16_t& m : ClusterMap) {
    if (m == UINT16_MAX) m = last;
    last = m;
  }
}

}  // namespace

// Cuts in three steps: by weight and style, then by the font the fallback maps, then by level,
// typography, effect and strikethrough. The runs come back in logical order, and Build relies on
// that. It changes no member, so the trimming loop can call it for ever shorter texts.
std::vector<TDWriteTextLayout::TRun> TDWriteTextLayout::MakeRuns(uint32_t Length) const {
  std::vector<TRun> runs;
  if (Length == 0) return runs;
  const std::u16string_view text = std::u16string_view(FText).substr(0, Length);
  const TDWriteTextFormat& format = *FFormat;
  std::shared_ptr<const TDWriteFontFallback> fallback = format.GetFontFallback();
  if (!fallback) fallback = DWriteFactory().GetSystemFontFallback();
  std::shared_ptr<const TDWriteFontCollection> collection = format.GetFontCollection();
  if (!collection) collection = DWriteFactory().GetSystemFontCollection();
  TDWTextSource source(std::u16string(text), FRTL, format.GetLocaleName());
  std::vector<uint8_t> levels;
  // Levels are indexed by character below, so a result of the wrong size is replaced by one level
  // for the whole text.
  if (!platform::text::BidiLevels(text, FRTL, levels) || levels.size() != Length) levels.assign(Length, FRTL ? 1 : 0);
  const TAttributes& a = *FAttributes;
  uint32_t p = 0;
  while (p < Length) {
    uint32_t q = p + 1;
    while (q < Length && a.Weight[q] == a.Weight[p] && a.Style[q] == a.Style[p]) ++q;
    uint32_t mapped = 0;
    std::shared_ptr<TDWriteFont> font;
    float scale = 1;
    // A failed mapping or one of zero characters takes the whole stretch. Without that, p would
    // not advance and the loop would not end.
    if (!Succeeded(fallback->MapCharacters(source, p, q - p, collection, format.GetFontFamilyName(), a.Weight[p],
                                           a.Style[p], format.GetFontStretch(), mapped, font, scale)) ||
        mapped == 0)
      mapped = q - p;
    mapped = std::min(mapped, q - p);
    // Characters nothing holds are drawn with the format's own font.
    if (!font) font = FormatFont(format, a.Weight[p], a.Style[p]);
    // With no font at all the characters get no run: they take no room and are not drawn.
    if (!font) {
      p += mapped;
      continue;
    }
    const auto face = font->CreateFontFace();
    // These cuts do not change the font, so all runs of the mapped stretch share one face.
    for (uint32_t s = p; s < p + mapped;) {
      uint32_t e = s + 1;
      while (e < p + mapped && levels[e] == levels[s] && a.Typography[e] == a.Typography[s] &&
             a.Effect[e] == a.Effect[s] && a.Strike[e] == a.Strike[s])
        ++e;
      TRun run;
      run.Start = s;
      run.Length = e - s;
      run.Font = font;
      run.Face = face;
      // The fallback may scale its font, so runs of one line can differ in em size; the line's
      // extents are therefore taken per run.
      run.EmSize = format.GetFontSize() * scale;
      run.Level = levels[s];
      run.Strike = a.Strike[s] != 0;
      run.Effect = a.Effects[a.Effect[s]];
      const auto& typography = a.Typographies[a.Typography[s]];
      ShapeInto(text, s, run.Length, (run.Level & 1) != 0,
                typography ? typography->Settings() : std::vector<platform::text::TFeatureSetting>{}, *face,
                run.EmSize, run.Glyphs, run.Advances, run.Offsets, run.Clusters, run.ClusterMap);
      for (float adv : run.Advances) run.Width += adv;
      runs.push_back(std::move(run));
      s = e;
    }
    p += mapped;
  }
  return runs;
}

namespace {

// The parameter is auto because TRun is private to the layout and a free function cannot name it.
float RunsWidth(const auto& Runs) {
  float w = 0;
  for (const auto& r : Runs) w += r.Width;
  return w;
}

}  // namespace

// The order of steps matters. Trimming comes first because it replaces the runs, the trailing
// white space is found while they are still in logical order, and they are moved to FRuns last.
void TDWriteTextLayout::Build() {
  if (FBuilt) return;
  FBuilt = true;
  ++FBuildCount;
  const uint32_t n = static_cast<uint32_t>(FText.size());
  std::vector<TRun> runs = MakeRuns(n);
  // The width includes trailing white space, so spaces at the end can by themselves cause
  // trimming.
  if (FEllipsis && RunsWidth(runs) > FMaxWidth && n > 0) {
    // Characters go from the end until the rest and the sign fit.
    TRun sign;
    sign.OwnText = u"\u2026";
    sign.Font = FormatFont(*FFormat, FFormat->GetFontWeight(), FFormat->GetFontStyle());
    // If no font is found for the sign, the text stays whole and overflows the width.
    if (sign.Font) {
      sign.Face = sign.Font->CreateFontFace();
      sign.EmSize = FFormat->GetFontSize();
      sign.Level = FRTL ? 1 : 0;
      ShapeInto(sign.OwnText, 0, 1, FRTL, {}, *sign.Face, sign.EmSize, sign.Glyphs, sign.Advances, sign.Offsets,
                sign.Clusters, sign.ClusterMap);
      for (float adv : sign.Advances) sign.Width += adv;
      uint32_t keep = n;
      // The text is shaped again after each cut, since a cut can change ligatures and the fonts
      // chosen, so widths cannot simply be subtracted. If nothing fits, keep reaches 0 and the
      // sign stands alone, even if it is wider than the line.
      while (keep > 0) {
        --keep;
        // When the cut falls before a low surrogate, its high half goes too. For two letters and a
        // surrogate pair, n is 4: keep becomes 3, which is a low surrogate, and then 2.
        if (keep > 0 && FText[keep] >= 0xDC00 && FText[keep] <= 0xDFFF) --keep;
        runs = MakeRuns(keep);
        if (RunsWidth(runs) + sign.Width <= FMaxWidth) break;
      }
      sign.Start = keep;
      // The sign goes last in logical order; its level then decides with the others where it is
      // displayed. It has no effect brush and no strikethrough.
      runs.push_back(std::move(sign));
    }
  }
  // Display order.
  std::vector<uint8_t> levels;
  for (const TRun& r : runs) levels.push_back(r.Level);
  std::vector<int32_t> order = platform::text::VisualOrder(levels);
  // The loop below moves each run out by its index, so an order of the wrong size is replaced by
  // the logical order.
  if (order.size() != runs.size()) {
    order.resize(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  }
  // Trailing white space: the last characters of the text, in the logically last runs.
  FTrailingWhitespace = 0;
  uint32_t trailing = n;
  // After trimming the sign ends the line, so trailing stays n and no glyph counts as trailing
  // white space. Otherwise "ab  " gives 2, and the glyphs of clusters 2 and 3 are counted.
  if (runs.empty() || runs.back().OwnText.empty())
    while (trailing > 0 && IsWhiteSpace(FText[trailing - 1])) --trailing;
  FAscent = FDescent = 0;
  float gap = 0;
  for (const TRun& r : runs) {
    const TDWriteFontMetrics m = r.Font->GetMetrics();
    // Skipped because the scale below divides by this value.
    if (m.designUnitsPerEm == 0) continue;
    // Design units to layout units: with 2048 units per em and an em size of 16, k is 1/128, so an
    // ascent of 1920 gives 15.
    const float k = r.EmSize / m.designUnitsPerEm;
    FAscent = std::max(FAscent, m.ascent * k);
    FDescent = std::max(FDescent, m.descent * k);
    gap = std::max(gap, m.lineGap * k);
    if (r.OwnText.empty())
      for (size_t g = 0; g < r.Glyphs.size(); ++g)
        if (r.Clusters[g] >= trailing) FTrailingWhitespace += r.Advances[g];
  }
  // An empty text has no runs, yet it still needs a line height, which comes from the format's own
  // font.
  if (runs.empty()) {
    if (auto font = FormatFont(*FFormat, FFormat->GetFontWeight(), FFormat->GetFontStyle())) {
      const TDWriteFontMetrics m = font->GetMetrics();
      if (m.designUnitsPerEm != 0) {
        FAscent = m.ascent * FFormat->GetFontSize() / m.designUnitsPerEm;
        FDescent = m.descent * FFormat->GetFontSize() / m.designUnitsPerEm;
      }
    }
  }
  // The largest line gap goes below the line, so FAscent remains the distance from the top to the
  // baseline.
  FDescent += gap;
  FRuns.clear();
  float x = 0;
  for (int32_t i : order) {
    // The run is moved from here, so only FRuns may be read after this loop.
    TRun& r = runs[static_cast<size_t>(i)];
    r.X = x;
    x += r.Width;
    FRuns.push_back(std::move(r));
  }
  FLineWidth = x;
  FLineLeft = 0;
  // A width of 1e8 or more, infinity included, leaves the line at 0 whatever the alignment;
  // infinite room would give an infinite offset.
  if (FMaxWidth < 1e8f) {
    // With a width of 100 and a line of 60, room is 40: centred text starts at 20 and
    // right-aligned text at 40. A line of 120 gives -20, so right-aligned text sticks out on the
    // left.
    const float room = FMaxWidth - FLineWidth;
    // Leading and trailing follow the reading direction: trailing is the right side only in
    // left-to-right text. Justified is placed like leading.
    const bool toRight = FAlignment == TDWriteTextAlignment::Trailing ? !FRTL
                         : FAlignment == TDWriteTextAlignment::Center ? false
                                                                       : FRTL;
    if (FAlignment == TDWriteTextAlignment::Center)
      FLineLeft = room / 2;
    else if (toRight)
      FLineLeft = room;
  }
  for (TRun& r : FRuns) r.X += FLineLeft;
}

HRESULT TDWriteTextLayout::GetMetrics(TDWriteTextMetrics& Metrics) {
  Build();
  Metrics = {};
  Metrics.left = FLineLeft;
  Metrics.widthIncludingTrailingWhitespace = FLineWidth;
  Metrics.width = FLineWidth - FTrailingWhitespace;
  Metrics.height = FSpacingMethod == TDWriteLineSpacingMethod::Uniform ? FSpacing : FAscent + FDescent;
  Metrics.layoutWidth = FMaxWidth;
  Metrics.layoutHeight = FMaxHeight;
  Metrics.lineCount = 1;
  return 0;
}

HRESULT TDWriteTextLayout::GetLineMetrics(TDWriteLineMetrics* Metrics, uint32_t MaxCount, uint32_t& Count) {
  Build();
  // Set before the check, so a caller can pass null to learn the count, although the call then
  // fails.
  Count = 1;
  if (!Metrics || MaxCount < 1) return kDWriteInvalidArg;
  Metrics[0].length = static_cast<uint32_t>(FText.size());
  const bool uniform = FSpacingMethod == TDWriteLineSpacingMethod::Uniform;
  Metrics[0].height = uniform ? FSpacing : FAscent + FDescent;
  Metrics[0].baseline = uniform ? FBaseline : FAscent;
  return 0;
}

// Gives one box from the leftmost to the rightmost matching glyph. In text of mixed direction it
// can therefore also cover characters outside the range that are displayed in between.
HRESULT TDWriteTextLayout::HitTestTextRange(uint32_t Position, uint32_t Length, float OriginX, float OriginY,
                                            TDWriteHitTestMetrics& Metrics, uint32_t& Count) {
  Build();
  Count = 1;
  const uint32_t end = Position + Length;
  float lo = INFINITY, hi = -INFINITY;
  for (const TRun& r : FRuns) {
    if (!r.OwnText.empty() || r.Start >= end || r.Start + r.Length <= Position) continue;
    const bool rtl = (r.Level & 1) != 0;
    float pen = 0;
    for (size_t g = 0; g < r.Glyphs.size(); ++g) {
      // Glyphs are in logical order, so a right-to-left run is walked from its right end. With X
      // 10, width 30 and advances 10 and 20, the left edges are 30 and then 10.
      const float left = rtl ? r.X + r.Width - pen - r.Advances[g] : r.X + pen;
      pen += r.Advances[g];
      if (r.Clusters[g] < Position || r.Clusters[g] >= end) continue;
      lo = std::min(lo, left);
      hi = std::max(hi, left + r.Advances[g]);
    }
  }
  Metrics = {};
  Metrics.textPosition = Position;
  Metrics.length = Length;
  // With no matching glyph, lo is still infinite; the box becomes one of zero width at the line's
  // left edge.
  if (lo > hi) lo = hi = FLineLeft;
  Metrics.left = OriginX + lo;
  Metrics.top = OriginY;
  Metrics.width = hi - lo;
  Metrics.height = FSpacingMethod == TDWriteLineSpacingMethod::Uniform ? FSpacing : FAscent + FDescent;
  return 0;
}

// Draws all glyph runs before any strikethrough, so the lines lie above the text. The first
// failing renderer call ends the drawing and its result is returned.
HRESULT TDWriteTextLayout::Draw(void* Context, IDWTextRenderer& Renderer, float OriginX, float OriginY) {
  Build();
  const float baseline =
      OriginY + (FSpacingMethod == TDWriteLineSpacingMethod::Uniform ? FBaseline : FAscent);
  for (const TRun& r : FRuns) {
    const bool rtl = (r.Level & 1) != 0;
    TDWriteGlyphRun run;
    run.fontFace = r.Face;
    run.fontEmSize = r.EmSize;
    run.glyphIndices = r.Glyphs;
    run.glyphAdvances = r.Advances;
    run.glyphOffsets = r.Offsets;
    run.bidiLevel = r.Level;
    // The description points into this layout's text and runs and does not own them. A renderer
    // that keeps the data must copy it, since a rebuild replaces the cluster maps.
    TDWriteGlyphRunDescription description;
    description.string = r.OwnText.empty() ? FText.data() + r.Start : r.OwnText.data();
    description.stringLength = r.OwnText.empty() ? r.Length : static_cast<uint32_t>(r.OwnText.size());
    description.clusterMap = r.ClusterMap.data();
    description.textPosition = r.Start;
    // A right-to-left run starts at its right end, as DWriteGlyphOrigins expects.
    const HRESULT hr = Renderer.DrawGlyphRun(Context, OriginX + r.X + (rtl ? r.Width : 0), baseline,
                                             TDWriteMeasuringMode::Natural, run, description, r.Effect);
    if (!Succeeded(hr)) return hr;
  }
  for (const TRun& r : FRuns) {
    if (!r.Strike) continue;
    const TDWriteFontMetrics m = r.Font->GetMetrics();
    if (m.designUnitsPerEm == 0) continue;
    const float k = r.EmSize / m.designUnitsPerEm;
    TDWriteStrikethrough strike;
    strike.width = r.Width;
    strike.thickness = std::max<float>(m.strikethroughThickness * k, 0);
    // The font measures the position upwards and the renderer downwards from the baseline, hence
    // the sign.
    strike.offset = -m.strikethroughPosition * k;
    strike.rightToLeft = (r.Level & 1) != 0;
    // Unlike a glyph run, the line starts at the run's left end for both directions.
    const HRESULT hr = Renderer.DrawStrikethrough(Context, OriginX + r.X, baseline, strike, r.Effect);
    if (!Succeeded(hr)) return hr;
  }
  return 0;
}

// --- glyph runs ---

std::vector<TPointD> DWriteGlyphOrigins(const TDWriteGlyphRun& Run, double X, double Y) {
  std::vector<TPointD> origins(Run.glyphIndices.size());
  const bool rtl = (Run.bidiLevel & 1) != 0;
  double pen = X;
  for (size_t g = 0; g < origins.size(); ++g) {
    // Missing advances count as 0 and missing offsets as none, so the arrays may be shorter than
    // the list of glyphs.
    const double advance = g < Run.glyphAdvances.size() ? Run.glyphAdvances[g] : 0;
    const TDWriteGlyphOffset offset = g < Run.glyphOffsets.size() ? Run.glyphOffsets[g] : TDWriteGlyphOffset{};
    // The pen moves before the glyph in right-to-left runs and after it otherwise. From X 100 with
    // advances 10 and 20, the origins are 90 and 70, against 100 and 110 left to right.
    if (rtl) pen -= advance;
    // Y grows downwards while ascenderOffset points up, so it is subtracted.
    origins[g] = {pen + offset.advanceOffset, Y - offset.ascenderOffset};
    if (!rtl) pen += advance;
  }
  return origins;
}

HRESULT DWriteGlyphRunOutline(const TDWriteGlyphRun& Run, platform::graphics::TGraphicsPath& Path) {
  // A run without a face fails even if it has no glyphs; an empty run with a face succeeds and
  // leaves Path unchanged.
  if (!Run.fontFace) return kDWriteInvalidArg;
  if (Run.glyphIndices.empty()) return 0;
  const platform::graphics::TGraphicsFont font(Run.fontFace->Face(), Run.fontEmSize, Run.fontFace->SimulateBold(),
                                               Run.fontFace->SimulateOblique());
  std::vector<uint32_t> glyphs(Run.glyphIndices.begin(), Run.glyphIndices.end());
  const std::vector<TPointD> origins = DWriteGlyphOrigins(Run, 0, 0);
  platform::graphics::AddGlyphOutlines(Path, font, glyphs, origins);
  return 0;
}

}  // namespace vyk
