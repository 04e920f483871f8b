// The second canvas family's text: measuring through one-line layouts with a
// process-wide width cache, plain and extended strings, text objects, decorations,
// strings drawn glyph by glyph under a bidi override, the typographies, the installed
// fonts, and the renderer that adds spacing and outlines.
#include "vyk/htcanvasDX/TextDX.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/graphics/GraphicsPath.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/CanvasDXModule.h"
#include "vyk/htcanvasDX/DXCustomFonts.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/FontDX.h"
#include "vyk/htcanvasDX/MetaCanvasDX.h"
#include "vyk/htcanvasDX/PathDX.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr float kUnbounded = 2147483648.0f;
constexpr char16_t kStraightQuote = 0x0022;
constexpr char16_t kLeftQuote = 0x201C;

struct TTextShared {
  std::mutex Lock;
  std::shared_ptr<TDWriteFontCollection> System;
  std::shared_ptr<const TDWriteTypography> Default;
  std::shared_ptr<const TDWriteTypography> Editor;
  std::unordered_map<String, float> Widths;
  int64_t Layouts = 0;

  static TTextShared& Get() {
    static TTextShared instance;
    return instance;
  }
};

struct TDefaultFeature {
  char Tag[5];
  uint32_t Value;
};

constexpr TDefaultFeature kDefaultFeatures[] = {{"lnum", 0}, {"pnum", 0}, {"onum", 0}, {"tnum", 0}, {"kern", 1},
                                                {"liga", 1}, {"clig", 1}, {"calt", 1}, {"ccmp", 1}, {"locl", 0}};

uint32_t TagOf(std::u16string_view Tag) {
  return DWriteFeatureTag(static_cast<char>(Tag[0]), static_cast<char>(Tag[1]), static_cast<char>(Tag[2]),
                          static_cast<char>(Tag[3]));
}

void AppendHex(String& Out, uint64_t Value, int Digits) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (int i = Digits - 1; i >= 0; --i) Out += kHex[(Value >> (4 * i)) & 0xF];
}

bool HasFeatureSettings(const THtFont& Font) { return !Font.FontFeatureSettings.empty(); }

// Italic Times fonts show a straight double quote as a left curly one.
String QuotesForTimes(std::u16string_view Text, const THtFontDX& Font) {
  String out(Text);
  if (Font.IsTimes && Font.Style().Contains(hfsItalic))
    for (char16_t& c : out)
      if (c == kStraightQuote) c = kLeftQuote;
  return out;
}

TDWriteTextRange Whole(size_t Length) { return {0, static_cast<uint32_t>(Length)}; }

// What both string operations give their layout of ALength characters: the font's
// baseline, strike-through, the reading direction, one line and the font's features.
void SetUpStringLayout(TDWriteTextLayout& Layout, const THtFontDX& Font, const THtTextStyle& TextStyle,
                       int32_t ALength) {
  const TDWriteTextRange all{0, static_cast<uint32_t>(ALength)};
  Layout.SetLineSpacing(TDWriteLineSpacingMethod::Uniform, 0, Font.Ascent);
  if (Font.Style().Contains(hfsStrikeOut)) Layout.SetStrikethrough(true, all);
  if (TextStyle.RTL) Layout.SetReadingDirection(true);
  Layout.SetWordWrapping(TDWriteWordWrapping::NoWrap);
  if (HasFeatureSettings(Font)) Layout.SetTypography(TypographyForFont(Font), all);
}

}  // namespace

// --- process-wide pieces ---

std::shared_ptr<TDWriteFontCollection> HtDXSystemFontCollection() {
  TTextShared& shared = TTextShared::Get();
  std::lock_guard guard(shared.Lock);
  if (!shared.System) shared.System = DWriteFactory().GetSystemFontCollection();
  return shared.System;
}

void ListFontFamilies(const TDWriteFontCollection& Collection, TFastStringList& List) {
  for (uint32_t i = 0; i < Collection.GetFontFamilyCount(); ++i) {
    const auto family = Collection.GetFontFamily(i);
    if (!family) continue;
    const auto& names = family->GetFamilyNames();
    if (names.empty()) continue;
    size_t index = 0;
    for (size_t k = 0; k < names.size(); ++k)
      if (platform::SameText(names[k].Locale, u"en-us")) index = k;
    if (!names[index].Name.empty()) List.Add(names[index].Name);
  }
}

void InitTypographies() {
  TTextShared& shared = TTextShared::Get();
  std::lock_guard guard(shared.Lock);
  if (shared.Default) return;
  auto typography = std::make_shared<TDWriteTypography>();
  for (const TDefaultFeature& f : kDefaultFeatures)
    typography->AddFontFeature({DWriteFeatureTag(f.Tag[0], f.Tag[1], f.Tag[2], f.Tag[3]), f.Value});
  shared.Default = std::move(typography);
  shared.Editor = std::make_shared<TDWriteTypography>();
}

const std::shared_ptr<const TDWriteTypography>& DefaultTypography() {
  InitTypographies();
  return TTextShared::Get().Default;
}

const std::shared_ptr<const TDWriteTypography>& EditorTypography() {
  InitTypographies();
  return TTextShared::Get().Editor;
}

std::shared_ptr<const TDWriteTypography> TypographyForFont(const THtFont& Font) {
  std::vector<TDWriteFontFeature> features;
  for (String entry : Font.FontFeatureSettings) {
    const String tag = HtFetchToken(entry, u"=", true);
    if (tag.size() != 4 || tag == u"auto") continue;
    const std::string digits = platform::StringToUtf8(entry);
    int32_t value = 1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) value = 1;
    features.push_back({TagOf(tag), static_cast<uint32_t>(value)});
  }
  if (features.empty()) return DefaultTypography();
  auto typography = std::make_shared<TDWriteTypography>();
  for (const TDWriteFontFeature& f : features) typography->AddFontFeature(f);
  for (const TDefaultFeature& d : kDefaultFeatures) {
    const uint32_t tag = DWriteFeatureTag(d.Tag[0], d.Tag[1], d.Tag[2], d.Tag[3]);
    if (std::none_of(features.begin(), features.end(), [&](const TDWriteFontFeature& f) { return f.nameTag == tag; }))
      typography->AddFontFeature({tag, d.Value});
  }
  return typography;
}

void HtDXClearWidthCache() {
  TTextShared& shared = TTextShared::Get();
  std::lock_guard guard(shared.Lock);
  shared.Widths.clear();
}

size_t HtDXWidthCacheCount() {
  TTextShared& shared = TTextShared::Get();
  std::lock_guard guard(shared.Lock);
  return shared.Widths.size();
}

int64_t HtDXMeasureLayoutCount() {
  TTextShared& shared = TTextShared::Get();
  std::lock_guard guard(shared.Lock);
  return shared.Layouts;
}

void FreeDXText() {
  TTextShared& shared = TTextShared::Get();
  std::lock_guard guard(shared.Lock);
  shared.Widths.clear();
  shared.Default.reset();
  shared.Editor.reset();
  shared.System.reset();
}

// --- class-level operations ---

THtStringList* THtCanvasDXClass::AllFonts() const { return HtDXInstalledFamilies(); }

THtFontClass THtCanvasDXClass::FontClass() const { return &THtFontDX::ClassInfo; }

THtCanvasClass THtCanvasDXClass::PrintCanvasClass() const { return &THtMetaCanvasDX::ClassInfo; }

THtFontCollection* THtCanvasDXClass::SharedFontCollection() const { return HtDXSharedFontCollection(this); }

THtFontCollection* THtCanvasDXClass::CreateFontCollection() const { return new THtDXFontCollection(this, false); }

void THtCanvasDXClass::GetFonts(TFastStringList& List) const { ListFontFamilies(*HtDXSystemFontCollection(), List); }

float THtCanvasDXClass::MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                                      int32_t AFirstChar, int32_t ALength) const {
  auto* font = dynamic_cast<THtFontDX*>(Font);
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength == -1 ? -1 : std::max(ALength, 0));
  if (!THtCanvasDX::IsDirectXSupported() || !font || !font->FontFormat || range.empty()) return 0;
  const int32_t length = static_cast<int32_t>(range.size());
  if (HtHasIgnorableChars(s, AFirstChar, length)) {
    const String stripped = HtStripIgnorable(String(range));
    if (stripped.empty()) return 0;
    return MeasureString(stripped, Font, TextStyle, Scale, 1, static_cast<int32_t>(stripped.size()));
  }
  String key;
  key.reserve(32 + font->Family().size() + range.size());
  AppendHex(key, reinterpret_cast<uintptr_t>(font->FontFormat.get()), 16);
  AppendHex(key, static_cast<uint32_t>(HtRoundToInt(100.0 * font->Height())), 8);
  key += static_cast<char16_t>(font->Style().Contains(hfsBold) ? 1 : 0);
  key += static_cast<char16_t>(font->Style().Contains(hfsItalic) ? 1 : 0);
  key += static_cast<char16_t>(font->IsTimes ? 1 : 0);
  key += static_cast<char16_t>(TextStyle.EditorMode ? 1 : 0);
  key += font->Family();
  key += u'\t';
  key += range;
  TTextShared& shared = TTextShared::Get();
  float width = 0;
  bool hit = false;
  {
    std::lock_guard guard(shared.Lock);
    if (auto it = shared.Widths.find(key); it != shared.Widths.end()) {
      width = it->second;
      hit = true;
    }
  }
  if (!hit) {
    String text = QuotesForTimes(range, *font);
    if (text.find(u'\r') != String::npos)
      for (char16_t& c : text)
        if (c == u'\r') c = u' ';
    std::unique_ptr<TDWriteTextLayout> layout;
    if (DWriteCreateTextLayout(text, font->FontFormat, kUnbounded, kUnbounded, layout) >= 0 && layout) {
      layout->SetWordWrapping(TDWriteWordWrapping::NoWrap);
      if (TextStyle.EditorMode)
        layout->SetTypography(EditorTypography(), Whole(text.size()));
      else if (HasFeatureSettings(*font))
        layout->SetTypography(TypographyForFont(*font), Whole(text.size()));
      TDWriteTextMetrics metrics;
      if (layout->GetMetrics(metrics) >= 0) width = metrics.widthIncludingTrailingWhitespace;
    }
    std::lock_guard guard(shared.Lock);
    ++shared.Layouts;
    if (shared.Widths.size() >= kDXWidthCacheLimit) shared.Widths.clear();
    shared.Widths.emplace(std::move(key), width);
  }
  return width + TextStyle.LetterSpacing * static_cast<float>(length);
}

// --- strings ---

void THtCanvasDX::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                             int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontDX*>(Font);
  if (ALength < 0) ALength = static_cast<int32_t>(s.size()) - AFirstChar + 1;
  if (ALength <= 0 || TextStyle.Opacity == 0 || !FContext || !font || !font->FontFormat) return;
  TDXBrush& brush = SetSolidColor(TextStyle.Color);
  if (TextStyle.Opacity != 1) brush.SetOpacity(TextStyle.Opacity);
  const float a = SnapCoord(R.Top + font->Ascent, true);
  if (!HtIsBlank(s)) {
    const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
    FTextLayout.reset();
    DWriteCreateTextLayout(range, font->FontFormat, R.Right - R.Left, R.Bottom - R.Top, FTextLayout);
    if (!FTextLayout) {
      brush.SetOpacity(1);
      return;
    }
    SetUpStringLayout(*FTextLayout, *font, TextStyle, ALength);
    FContext->DrawTextLayout({SnapCoord(R.Left - 0.5f, true), a - font->Ascent}, *FTextLayout, brush);
  }
  if (font->Style().Contains(hfsUnderline))
    DrawDecoration(R.Left, static_cast<float>(HtRoundToInt(a + font->Underline)) + 0.5f, R.Right,
                   TextStyle.DecorationStyle, HtApplyOpacity(TextStyle.DecorationColor, TextStyle.Opacity), Font);
  if (TextStyle.Opacity != 1) SetSolidColor(FLastSolidColor).SetOpacity(1);
}

void THtCanvasDX::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                               std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                               int32_t ALength) {
  auto* font = dynamic_cast<THtFontDX*>(Font);
  if (ALength < 0) ALength = static_cast<int32_t>(s.size()) - AFirstChar + 1;
  if (ALength <= 0 || TextStyle.Opacity == 0 || !FContext || !font || !font->FontFormat) return;
  // A gradient or picture fill has no colour of its own: its brush fills the glyphs.
  // Without a fill the text takes its own colour, not whatever was drawn last.
  std::shared_ptr<TDXBrush> fill;
  if (AFill && AFill->Kind != hbSolid) fill = GetDXBrush(AFill);
  else SetSolidColor(AFill ? AFill->Color() : TextStyle.Color);
  TDXBrush& brush = SetSolidColor(FLastSolidColor);
  if (TextStyle.Opacity != 1) {
    brush.SetOpacity(TextStyle.Opacity);
    if (fill) fill->SetOpacity(TextStyle.Opacity);
  }
  const float a = SnapCoord(R.Top + font->Ascent, true);
  FRenderer->Fill = fill;
  FRenderer->TextStyle = &TextStyle;
  FRenderer->Font = Font;
  FRenderer->Spacing.assign(ASpacing.begin(), ASpacing.end());
  FRenderer->Outline = AStroke != nullptr;
  FRenderer->OutlinePen = AStroke;
  FRenderer->FillGlyphs = AFill || !AStroke;
  bool drawn = false;
  if (TextStyle.UnicodeBidi == ubBidiOverride) drawn = DrawGlyphRuns(s, R, Font, TextStyle, AFirstChar, ALength);
  if (!drawn && !HtIsBlank(s)) {
    const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
    FTextLayout.reset();
    DWriteCreateTextLayout(range, font->FontFormat, R.Right - R.Left, R.Bottom - R.Top, FTextLayout);
    if (!FTextLayout) {
      brush.SetOpacity(1);
      if (fill) fill->SetOpacity(1);
      FRenderer->Spacing.clear();
      FRenderer->Fill.reset();
      FRenderer->FillGlyphs = true;
      return;
    }
    SetUpStringLayout(*FTextLayout, *font, TextStyle, ALength);
    FTextLayout->Draw(this, *FRenderer, SnapCoord(R.Left, true), a - font->Ascent);
  }
  FRenderer->Spacing.clear();
  FRenderer->Fill.reset();
  FRenderer->FillGlyphs = true;
  if (fill) fill->SetOpacity(1);
  if (font->Style().Contains(hfsUnderline))
    DrawDecoration(R.Left, static_cast<float>(HtRoundToInt(a + font->Underline)) + 0.5f, R.Right,
                   TextStyle.DecorationStyle, HtApplyOpacity(TextStyle.DecorationColor, TextStyle.Opacity), Font);
  if (TextStyle.Opacity != 1) SetSolidColor(FLastSolidColor).SetOpacity(1);
}

bool THtCanvasDX::DrawGlyphRuns(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle&,
                                int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontDX*>(Font);
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
  if (!font || !font->FontFace || range.empty()) return false;
  const size_t count = range.size();
  // One glyph a character (a surrogate pair's second half has none), nominal glyphs
  // from the character map, design advances at the font's height.
  std::vector<uint16_t> glyphs;
  std::vector<float> advances;
  std::vector<bool> zeroWidth;
  std::vector<uint16_t> clusterMap(count);
  const TDWriteFontMetrics metrics = font->FontFace->GetMetrics();
  if (metrics.designUnitsPerEm == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    clusterMap[i] = static_cast<uint16_t>(glyphs.size());
    char32_t c = range[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && range[i + 1] >= 0xDC00 && range[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (range[i + 1] - 0xDC00);
      clusterMap[i + 1] = static_cast<uint16_t>(glyphs.size());
      ++i;
    }
    const uint16_t glyph = font->FontFace->GlyphIndex(c);
    glyphs.push_back(glyph);
    advances.push_back(static_cast<float>(font->FontFace->DesignAdvance(glyph)) * font->Height() /
                       metrics.designUnitsPerEm);
    zeroWidth.push_back(HtIsIgnorableChar(range[i]) || c == 0x200B);
  }
  if (glyphs.empty()) return false;
  float x = SnapCoord(R.Left, true);
  const float y = R.Top + font->Ascent;
  size_t lastGlyph = 0;
  size_t i = 0;
  while (i < count) {
    if (zeroWidth[clusterMap[i]]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < count && !zeroWidth[clusterMap[end]]) ++end;
    const size_t firstGlyph = clusterMap[i];
    const size_t endGlyph = clusterMap[end - 1] + 1;
    for (size_t g = lastGlyph; g < firstGlyph; ++g) x += advances[g];
    TDWriteGlyphRun run;
    run.fontFace = font->FontFace;
    run.fontEmSize = font->Height();
    run.glyphIndices.assign(glyphs.begin() + static_cast<ptrdiff_t>(firstGlyph),
                            glyphs.begin() + static_cast<ptrdiff_t>(endGlyph));
    run.glyphAdvances.assign(advances.begin() + static_cast<ptrdiff_t>(firstGlyph),
                             advances.begin() + static_cast<ptrdiff_t>(endGlyph));
    run.glyphOffsets.assign(run.glyphIndices.size(), {});
    std::vector<uint16_t> clusters(clusterMap.begin() + static_cast<ptrdiff_t>(i),
                                   clusterMap.begin() + static_cast<ptrdiff_t>(end));
    for (uint16_t& c : clusters) c = static_cast<uint16_t>(c - firstGlyph);
    TDWriteGlyphRunDescription description;
    description.string = range.data() + i;
    description.stringLength = static_cast<uint32_t>(end - i);
    description.clusterMap = clusters.data();
    description.textPosition = static_cast<uint32_t>(i);
    if (FRenderer->DrawGlyphRun(this, x, y, TDWriteMeasuringMode::Natural, run, description, nullptr) < 0)
      return false;
    for (size_t g = firstGlyph; g < endGlyph; ++g) x += advances[g];
    lastGlyph = endGlyph;
    i = end;
  }
  return true;
}

// --- text objects ---

THtTextObject* THtCanvasDX::CreateTextObject(const String& s, THtFont* Font, const THtTextStyle& TextStyle,
                                             const TRectF& R, int32_t, int32_t ALength) {
  auto* font = dynamic_cast<THtFontDX*>(Font);
  auto object = std::make_unique<THtTextObjectDX>();
  object->Owner = this;
  object->TextStyle = TextStyle;
  if (!font || !font->FontFormat) return object.release();
  const float w = R.Right - R.Left, h = R.Bottom - R.Top;
  if (font->IsTimes && font->Style().Contains(hfsItalic))
    DWriteCreateTextLayout(QuotesForTimes(s, *font), font->FontFormat, w, h, object->Layout);
  else if (!s.empty())
    DWriteCreateTextLayout(s, font->FontFormat, std::max(0.0f, w), std::max(0.0f, h), object->Layout);
  if (TDWriteTextLayout* layout = object->Layout.get()) {
    object->TextLength = ALength;
    const TDWriteTextRange all = Whole(s.size());
    if (Scene.EditorMode)
      layout->SetTypography(EditorTypography(), all);
    else if (HasFeatureSettings(*font))
      layout->SetTypography(TypographyForFont(*font), all);
    else
      layout->SetTypography(DefaultTypography(), all);
    if (TextStyle.RTL) layout->SetReadingDirection(true);
    layout->SetWordWrapping(TDWriteWordWrapping::NoWrap);
    layout->SetLineSpacing(TDWriteLineSpacingMethod::Uniform, 0, font->Ascent);
  }
  return object.release();
}

void THtCanvasDX::DrawTextObject(THtTextObject* TextObject, const TRectF& R, THtFont* Font) {
  auto* object = dynamic_cast<THtTextObjectDX*>(TextObject);
  auto* font = dynamic_cast<THtFontDX*>(Font);
  if (!object || !font || !FContext) return;
  const float opacity = object->TextStyle.Opacity;
  if (opacity <= 0) return;
  if (opacity != 1) SetSolidColor(FLastSolidColor).SetOpacity(opacity);
  const float e = SnapLength(R.Top + font->Ascent);
  for (const THtUnderlineRec& u : object->Underlines) {
    float left = SnapCoord(R.Left, true), width = R.Right - R.Left;
    if ((u.ustart != 1 || u.ulength != object->TextLength) && object->Layout) {
      const TDWriteTextRange range{static_cast<uint32_t>(std::max(u.ustart - 1, 0)),
                                   static_cast<uint32_t>(std::max(u.ulength, 0))};
      if (HasFeatureSettings(*font)) object->Layout->SetTypography(TypographyForFont(*font), range);
      TDWriteHitTestMetrics hit;
      uint32_t hits = 0;
      object->Layout->HitTestTextRange(range.startPosition, range.length, R.Left, R.Top, hit, hits);
      left = hit.left;
      width = hit.width;
    }
    DrawDecoration(left, SnapCoord(e + font->Underline + 0.5f, true), left + width, u.ustyle,
                   HtApplyOpacity(u.ucolor, opacity), Font);
  }
  const TCSSWritingMode mode = object->TextStyle.WritingMode;
  const bool rotated = mode == wmVerticalRL || mode == wmVerticalLR || mode == wmSidewaysRL || mode == wmSidewaysLR;
  TAffine kept;
  if (rotated) {
    SaveState();
    kept = FContext->Transform();
    const TAffine about = TAffine::Translation(-R.Left, -R.Top)
                              .Then(TAffine::Rotation(mode == wmSidewaysLR ? -90 : 90))
                              .Then(TAffine::Translation(R.Left, R.Top));
    const TAffine shift = mode == wmSidewaysLR ? TAffine::Translation(R.Left - R.Right, font->Height())
                                               : TAffine::Translation(0, -font->Height());
    FContext->SetTransform(shift.Then(about).Then(kept));
  }
  if (TDWriteTextLayout* layout = object->Layout.get()) {
    const float x = SnapCoord(R.Left, true);
    if (object->Ellipsis) layout->SetEllipsisTrimming(true);
    if (object->Shadow) {
      auto shadow = TDXBrush::Solid(object->ShadowColor);
      if (opacity != 1) shadow->SetOpacity(opacity);
      FContext->DrawTextLayout({x + object->ShadowX, e - font->Ascent + object->ShadowY}, *layout, *shadow);
    }
    TDXBrush& brush = SetSolidColor(object->TextStyle.Color);
    if (object->TextStyle.LetterSpacing == 0) {
      FContext->DrawTextLayout({x, e - font->Ascent}, *layout, brush);
    } else {
      FRenderer->TextStyle = &object->TextStyle;
      FRenderer->Font = Font;
      FRenderer->Outline = false;
      FRenderer->OutlinePen = nullptr;
      layout->Draw(this, *FRenderer, x, e - font->Ascent);
    }
  }
  if (rotated) {
    FContext->SetTransform(kept);
    RestoreState();
  }
  if (opacity != 1) SetSolidColor(FLastSolidColor).SetOpacity(1);
}

// --- decorations ---

std::shared_ptr<const TDXStrokeStyle> THtCanvasDX::DecorationStrokeStyle(TCSSTextDecorationStyle Style) {
  auto style = std::make_shared<TDXStrokeStyle>();
  style->StartCap = style->EndCap = TDXCap::Flat;
  style->DashCap = TDXCap::Square;
  style->LineJoin = TDXJoin::Miter;
  style->MiterLimit = 0;
  style->DashOffset = 0.5f;
  switch (Style) {
    case tsDotted: style->DashStyle = TDXDashStyle::Dot; break;
    case tsDashed: style->DashStyle = TDXDashStyle::Dash; break;
    case tsWavy: style->DashStyle = TDXDashStyle::DashDotDot; break;
    default: style->DashStyle = TDXDashStyle::Solid; break;
  }
  return style;
}

void THtCanvasDX::DrawDecoration(float x1, float y, float x2, TCSSTextDecorationStyle Style, uint32_t Color,
                                 THtFont* Font) {
  auto* font = dynamic_cast<THtFontDX*>(Font);
  if (!FContext || !font) return;
  if (Style == tsWavy) {
    DrawWavyLine(x1, y, x2, y, GetPen(Color, static_cast<float>(font->UnderlineHeight)));
    return;
  }
  TDXBrush& brush = SetSolidColor(Color);
  FContext->DrawLine({x1, y}, {x2, y}, brush, static_cast<float>(font->UnderlineHeight), *DecorationStrokeStyle(Style));
}

// --- the renderer ---

bool TDXCustomTextRenderer::IsPixelSnappingDisabled(void*) { return false; }

platform::graphics::TAffine TDXCustomTextRenderer::GetCurrentTransform(void* Context) {
  auto* canvas = static_cast<THtCanvasDX*>(Context);
  return canvas && canvas->Context() ? canvas->Context()->Transform() : TAffine{};
}

float TDXCustomTextRenderer::GetPixelsPerDip(void* Context) {
  auto* canvas = static_cast<THtCanvasDX*>(Context);
  return canvas ? static_cast<float>(canvas->DPI()) / 96 : 1;
}

HRESULT TDXCustomTextRenderer::DrawGlyphRun(void* Context, float BaselineOriginX, float BaselineOriginY,
                                            TDWriteMeasuringMode, const TDWriteGlyphRun& Run,
                                            const TDWriteGlyphRunDescription& Description,
                                            const std::shared_ptr<TDXBrush>& Effect) {
  auto* canvas = static_cast<THtCanvasDX*>(Context);
  if (!canvas || !canvas->FContext) return 0;
  const float letterSpacing = TextStyle ? TextStyle->LetterSpacing : 0;
  TDWriteGlyphRun run = Run;
  float dx = 0;
  if ((letterSpacing != 0 || !Spacing.empty()) && !run.glyphIndices.empty()) {
    const int64_t position = Description.textPosition;
    dx = letterSpacing * static_cast<float>(position);
    const int64_t n = std::min<int64_t>(position, static_cast<int64_t>(Spacing.size()) - 1);
    for (int64_t k = 1; k <= n; ++k) dx += Spacing[static_cast<size_t>(k)];
    for (uint32_t c = 0; c < Description.stringLength; ++c) {
      const int64_t p = position + c;
      if (p < static_cast<int64_t>(Spacing.size()) - 1 && Description.clusterMap) {
        const uint16_t g = Description.clusterMap[c];
        if (g < run.glyphAdvances.size()) run.glyphAdvances[g] += Spacing[static_cast<size_t>(p + 1)];
      }
    }
    if (letterSpacing != 0)
      for (float& advance : run.glyphAdvances) advance += letterSpacing;
  }
  if (FillGlyphs) {
    const TDXBrush& brush = Effect ? *Effect : Fill ? *Fill : canvas->SetSolidColor(canvas->FLastSolidColor);
    canvas->FContext->DrawGlyphRun({BaselineOriginX + dx, BaselineOriginY}, run, brush);
  }
  if (Outline && OutlinePen && Font) {
    TDWriteGlyphRun outlined = run;
    outlined.fontEmSize = Font->Height();
    platform::graphics::TGraphicsPath glyphs;
    if (DWriteGlyphRunOutline(outlined, glyphs) >= 0) {
      glyphs.Transform(TAffine::Translation(BaselineOriginX + dx, BaselineOriginY));
      THtPathDX path(false);
      for (const auto& figure : glyphs.Figures()) {
        for (size_t i = 0; i < figure.Points.size();) {
          const auto kind = figure.Kinds[i];
          const TPointD p = figure.Points[i];
          if (kind == platform::graphics::TGraphicsPath::TPointKind::Bezier && i + 2 < figure.Points.size()) {
            const TPointF points[] = {
                {static_cast<float>(figure.Points[i - 1].X), static_cast<float>(figure.Points[i - 1].Y)},
                {static_cast<float>(p.X), static_cast<float>(p.Y)},
                {static_cast<float>(figure.Points[i + 1].X), static_cast<float>(figure.Points[i + 1].Y)},
                {static_cast<float>(figure.Points[i + 2].X), static_cast<float>(figure.Points[i + 2].Y)}};
            path.AddBeziers(points);
            i += 3;
            continue;
          }
          if (kind == platform::graphics::TGraphicsPath::TPointKind::Start)
            path.MoveTo(static_cast<float>(p.X), static_cast<float>(p.Y));
          else
            path.LineTo(static_cast<float>(p.X), static_cast<float>(p.Y));
          ++i;
        }
        if (figure.Closed) path.CloseFigure();
      }
      path.EndPath();
      canvas->DrawPath(OutlinePen, &path);
    }
  }
  return 0;
}

HRESULT TDXCustomTextRenderer::DrawStrikethrough(void* Context, float BaselineOriginX, float BaselineOriginY,
                                                 const TDWriteStrikethrough& Strikethrough,
                                                 const std::shared_ptr<TDXBrush>&) {
  auto* canvas = static_cast<THtCanvasDX*>(Context);
  if (!canvas || !canvas->FContext) return 0;
  const float x = canvas->SnapLength(BaselineOriginX);
  const float y = BaselineOriginY + Strikethrough.offset;
  canvas->FContext->DrawLine({x, y}, {x + Strikethrough.width, y}, canvas->SetSolidColor(canvas->FLastSolidColor),
                             canvas->SnapWidth(Strikethrough.thickness), *THtCanvasDX::DecorationStrokeStyle(tsSolid));
  return 0;
}

}  // namespace vyk
