// The raster canvas's text: glyph placement at an em of 1000 units, glyph runs, the
// string path for text the glyph font cannot show, decorations, outlined text and
// measuring.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/PrivateFontCollection.h"
#include "platform/graphics/StrokeStyle.h"
#include "platform/text/Coverage.h"
#include "platform/text/FallbackLayout.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDIP/BrushGP.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPMeasure.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"
#include "vyk/htcanvasGDIP/PageGP.h"
#include "vyk/htcanvasGDIP/PenGP.h"
#include "vyk/htutils/ColorUtils.h"

namespace vyk {

using platform::graphics::TGraphicsFont;
using platform::graphics::TGraphicsPath;
using platform::graphics::TLineCap;
using platform::graphics::TPaint;
using platform::graphics::TPointD;
using platform::graphics::TRectD;
using platform::graphics::TSmoothing;
using platform::text::TFontFace;
using platform::text::TShapeFeatures;

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kEllipsis = 0x2026;

String WithPlainSpaces(std::u16string_view Text, bool LineEndsToo) {
  String out(Text);
  for (char16_t& c : out)
    if (c == kNoBreakSpace || (LineEndsToo && (c == u'\r' || c == u'\n'))) c = u' ';
  return out;
}

platform::text::TFaceRequest RequestOf(const THtFont& Font) {
  platform::text::TFaceRequest request;
  request.Weight = HtGPBold(Font.Style()) ? 700 : 400;
  request.Italic = Font.Style().Contains(hfsItalic);
  return request;
}

uint32_t WithOpacity(uint32_t Color, float Opacity) { return HtApplyOpacity(Color, Opacity); }

}  // namespace

// --- placement ---

int32_t THtCanvasGP::PlaceGlyphs(const TFontFace& Face, std::u16string_view Text, int32_t Count,
                                 THtCharPlacement& P, bool RTL, bool EditorMode) {
  Count = std::min<int32_t>(Count, static_cast<int32_t>(Text.size()));
  if (Count <= 0) return 0;
  Text = Text.substr(0, static_cast<size_t>(Count));
  const size_t n = static_cast<size_t>(Count);
  if (P.Glyphs.size() < n) {
    P.CharWidths.resize(n);
    P.GlyphOffsetsX.resize(n);
    P.GlyphOffsetsY.resize(n);
    P.Glyphs.resize(n);
    P.GlyphIndices.resize(n);
  }
  std::fill_n(P.Glyphs.begin(), n, uint16_t{0});
  std::fill_n(P.GlyphIndices.begin(), n, -1);
  P.GlyphCount = Count;
  // An emoji in emoji presentation is the colour face's even where this face has a plain
  // glyph for it: the text is placed as one with a character this face lacks.
  if (!Face.HasGlyphsFor(Text) || (!Face.Color() && platform::text::MayShowEmoji(Text))) return -1;
  Face.PlaceText(Text, RTL, EditorMode ? TShapeFeatures::ReorderOnly : TShapeFeatures::KerningAndLigatures, P.GR);
  const size_t glyphs = P.GR.Count();
  // More glyphs than characters do not fit the buffers: the placement fails.
  if (glyphs == 0 || glyphs > n) return 0;
  for (size_t g = 0; g < glyphs; ++g) {
    if (P.GR.Glyphs[g] > 0xFFFF) return 0;
    P.Glyphs[g] = static_cast<uint16_t>(P.GR.Glyphs[g]);
    P.CharWidths[g] = P.GR.Advances[g];
    P.GlyphOffsetsX[g] = P.GR.OffsetsX[g];
    P.GlyphOffsetsY[g] = P.GR.OffsetsY[g];
    const int32_t cluster = P.GR.Clusters[g];
    if (cluster >= 0 && cluster < Count && P.GlyphIndices[static_cast<size_t>(cluster)] < 0)
      P.GlyphIndices[static_cast<size_t>(cluster)] = static_cast<int32_t>(g);
  }
  // A character inside a cluster shows through the cluster's glyph.
  for (size_t i = 1; i < n; ++i)
    if (P.GlyphIndices[i] < 0) P.GlyphIndices[i] = P.GlyphIndices[i - 1];
  P.GlyphCount = static_cast<int32_t>(glyphs);
  return P.GlyphCount;
}

void THtCanvasGP::DrawPlacedGlyphs(THtFontGP& Font, int32_t Count, const TPaint& Paint, std::u16string_view Text) {
  std::vector<uint32_t> glyphs(static_cast<size_t>(Count));
  std::vector<TPointD> origins(static_cast<size_t>(Count));
  const double unit = Font.Height() / 1000.0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    glyphs[i] = FCharPlacement.Glyphs[i];
    origins[i] = {FGPos[i].X + FCharPlacement.GlyphOffsetsX[i] * unit, FGPos[i].Y - FCharPlacement.GlyphOffsetsY[i] * unit};
  }
  if (auto* page = dynamic_cast<THtPageCanvasGP*>(G)) LeaveCountPlaces(*page, Font, Text, Paint, glyphs, origins);
  G->DrawGlyphs(Font.GlyphRunFont(), glyphs, origins, Paint);
}

void THtCanvasGP::LeaveCountPlaces(THtPageCanvasGP& Page, THtFontGP& Font, std::u16string_view Text,
                                   const TPaint& Paint, std::vector<uint32_t>& Glyphs, std::vector<TPointD>& Origins) {
  const size_t at = Text.find(HtPageCountMarker);
  if (at == std::u16string_view::npos || !Font.GDIFont) return;
  // Only a marker whose characters each have a glyph of their own can take the count
  // in their places; any other is drawn as it is.
  std::array<size_t, HtPageCountMarker.size()> marker{};
  for (size_t k = 0; k < marker.size(); ++k) {
    const int32_t g = FCharPlacement.GlyphIndices[at + k];
    if (g < 0 || static_cast<size_t>(g) >= Glyphs.size() || FCharPlacement.GR.Clusters[static_cast<size_t>(g)] !=
                                                                 static_cast<int32_t>(at + k))
      return;
    if (k > 0 && static_cast<size_t>(g) == marker[k - 1]) return;
    marker[k] = static_cast<size_t>(g);
  }
  THtPageCountPlace place;
  const TGraphicsFont& runFont = Font.GlyphRunFont();
  place.Face = runFont.Face();
  place.EmSize = runFont.EmSize();
  place.MakeBold = runFont.MakeBold();
  place.MakeOblique = runFont.MakeOblique();
  for (size_t k = 0; k < marker.size(); ++k) place.Origins[k] = Origins[marker[k]];
  place.Transform = G->Transform();
  place.Paint = Paint;
  const uint32_t token = G->Save();
  G->SetTransform({});
  place.DeviceClip = G->ClipExtents();
  G->Restore(token);
  Page.CountPlaces.push_back(std::move(place));
  std::sort(marker.begin(), marker.end());
  for (size_t k = marker.size(); k-- > 0;) {
    Glyphs.erase(Glyphs.begin() + static_cast<ptrdiff_t>(marker[k]));
    Origins.erase(Origins.begin() + static_cast<ptrdiff_t>(marker[k]));
  }
}

// --- drawing ---

void THtCanvasGP::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                             int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  const std::u16string_view text = HtTextRange(s, AFirstChar, ALength < 0 ? -1 : ALength);
  int32_t length = static_cast<int32_t>(text.size());
  if (!G || !font || length <= 0 || font->Height() == 0) return;
  font->Brush.SetColor(WithOpacity(TextStyle.Color, TextStyle.Opacity));
  if (PlaceGlyphs(*font->GDIFont, text, length, FCharPlacement, TextStyle.RTL, Scene.EditorMode) <= 0) {
    DrawStringGP(s, R, Font, TextStyle, AFirstChar, length);
    return;
  }
  while (length > 0 && FCharPlacement.Glyphs[static_cast<size_t>(length - 1)] == 0) --length;
  FGPos.resize(static_cast<size_t>(std::max(length, 0)));
  const double unit = font->Height() / 1000.0;
  const double y = static_cast<double>(R.Top) + font->Ascent;
  double x = R.Left;
  for (int32_t i = 0; i < length; ++i) {
    if (i > 0) x += FCharPlacement.CharWidths[static_cast<size_t>(i - 1)] * unit + TextStyle.LetterSpacing;
    FGPos[static_cast<size_t>(i)] = {x, y};
  }
  if (FCharPlacement.GlyphCount != 0) DrawPlacedGlyphs(*font, length, font->Brush, text);
  if (font->Style().Contains(hfsUnderline) || font->Style().Contains(hfsStrikeOut))
    DrawTextDecorations(R, Font, TextStyle);
}

void THtCanvasGP::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                               std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                               int32_t ALength) {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  const std::u16string_view text = HtTextRange(s, AFirstChar, ALength < 0 ? -1 : ALength);
  int32_t length = static_cast<int32_t>(text.size());
  if (!G || !font || length <= 0 || font->Height() == 0) return;
  font->Brush.SetColor(WithOpacity(TextStyle.Color, TextStyle.Opacity));
  if (AStroke && (!AFill || AStroke->Color() != AFill->Color())) {
    THtPen* pen = GetPen(WithOpacity(AStroke->Color(), TextStyle.Opacity), AStroke->Width());
    DrawTextOutline(s, R, Font, TextStyle, AFill, pen, AFirstChar, length);
    return;
  }
  if (PlaceGlyphs(*font->GDIFont, text, length, FCharPlacement, TextStyle.RTL, Scene.EditorMode) <= 0) {
    DrawStringGP(s, R, Font, TextStyle, AFirstChar, length);
    return;
  }
  FGPos.resize(static_cast<size_t>(length));
  const double unit = font->Height() / 1000.0;
  const double y = static_cast<double>(R.Top) + font->Ascent;
  double x = R.Left;
  for (int32_t i = 0; i < length; ++i) {
    if (i > 0) {
      // The letter spacing as DrawString and measuring take it, the spacing list's on top.
      x += FCharPlacement.CharWidths[static_cast<size_t>(i - 1)] * unit + TextStyle.LetterSpacing;
      const int32_t order = FCharPlacement.GlyphIndices[static_cast<size_t>(i)];
      const int64_t index = int64_t{AFirstChar} + order - 1;
      if (order > 0 && index >= 0 && index < static_cast<int64_t>(ASpacing.size()))
        x += ASpacing[static_cast<size_t>(index)];
    }
    FGPos[static_cast<size_t>(i)] = {x, y};
  }
  const int32_t count = std::min(FCharPlacement.GlyphCount, length);
  // Without a fill the text takes its own colour.
  if (count != 0 && font->Font) DrawPlacedGlyphs(*font, count, AFill ? HtPaintOf(AFill) : font->Brush, text);
  if (font->Style().Contains(hfsUnderline) || font->Style().Contains(hfsStrikeOut))
    DrawTextDecorations(R, Font, TextStyle);
}

void THtCanvasGP::DrawStringGP(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                               int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  if (!G || !font) return;
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength <= 0 ? -1 : ALength);
  const float h = font->Height();
  if (range.empty() || h == 0) return;
  const bool ellipsis = TextStyle.Overflow == toEllipsis;
  const float pad = std::nearbyint(h / 6);
  const float width = R.Right - R.Left + 100 + (ellipsis ? 3 : 0);
  float x = SnapTextX(R.Left - pad, true);
  if (TextStyle.RTL) x = SnapTextX(R.Right + pad, true) - width;
  const float y = SnapValue(R.Top + font->Ascent) - font->Ascent;
  font->Brush.SetColor(WithOpacity(TextStyle.Color, TextStyle.Opacity));
  String text = WithPlainSpaces(range, false);
  const auto request = RequestOf(*font);
  auto runs = platform::text::LayOutWithFallback(text, font->Font->Face(), request, TextStyle.RTL);
  const double unit = h / 1000.0;
  // The string format keeps a sixth of the em free at either end of the line.
  const double margin = h / 6.0;
  const double room = width - 2 * margin;
  if (ellipsis && platform::text::LineWidth(runs) * unit > room) {
    // Characters go from the end until the rest and the ellipsis fit.
    while (!text.empty()) {
      text.pop_back();
      String trimmed = text + kEllipsis;
      runs = platform::text::LayOutWithFallback(trimmed, font->Font->Face(), request, TextStyle.RTL);
      if (platform::text::LineWidth(runs) * unit <= room) break;
    }
  }
  const double total = platform::text::LineWidth(runs) * unit;
  const double left = TextStyle.RTL ? x + width - margin - total : x + margin;
  const double baseline = static_cast<double>(y) + font->Ascent;
  std::vector<TPointD> origins;
  for (const auto& run : runs) {
    origins.resize(run.Glyphs.Count());
    double pen = left + run.X * unit;
    for (size_t g = 0; g < run.Glyphs.Count(); ++g) {
      origins[g] = {pen + run.Glyphs.OffsetsX[g] * unit, baseline - run.Glyphs.OffsetsY[g] * unit};
      pen += run.Glyphs.Advances[g] * unit;
    }
    G->DrawGlyphs(font->FaceFont(run.Face), run.Glyphs.Glyphs, origins, font->Brush);
  }
  if (font->Style().Contains(hfsUnderline) || font->Style().Contains(hfsStrikeOut))
    DrawTextDecorations(R, Font, TextStyle);
}

void THtCanvasGP::DrawTextDecorations(const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle) {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  if (!G || !font) return;
  const bool underline = font->Style().Contains(hfsUnderline);
  const bool strikeOut = font->Style().Contains(hfsStrikeOut);
  const float thickness = std::ceil(std::fabs(font->Height()) / 18);
  const uint32_t color = WithOpacity(TextStyle.DecorationColor, TextStyle.Opacity);
  const float underY = R.Top + font->Ascent + font->UnderlinePosition;
  const float strikeY = R.Top + font->Ascent + font->StrikeoutPosition;
  if (TextStyle.DecorationStyle == tsSolid) {
    const TSmoothing previous = G->Smoothing();
    G->SetSmoothing(TSmoothing::None);
    font->Brush.SetColor(color);
    if (underline) G->FillRectangle(font->Brush, {R.Left, SnapValue(underY), R.Right - R.Left, thickness});
    if (strikeOut) G->FillRectangle(font->Brush, {R.Left, SnapValue(strikeY), R.Right - R.Left, thickness});
    G->SetSmoothing(previous == TSmoothing::None ? TSmoothing::AntiAlias : previous);
    return;
  }
  THtPen* pen = GetPen(color, thickness);
  if (TextStyle.DecorationStyle == tsWavy) {
    if (underline) DrawWavyLine(R.Left, underY, R.Right, underY, pen);
    if (strikeOut) DrawWavyLine(R.Left, strikeY, R.Right, strikeY, pen);
    return;
  }
  if (TextStyle.DecorationStyle == tsDotted) pen->SetStyle(hpsDot);
  if (TextStyle.DecorationStyle == tsDashed) pen->SetStyle(hpsDash);
  for (auto [on, y] : {std::pair{underline, underY}, std::pair{strikeOut, strikeY}}) {
    if (!on) continue;
    TGraphicsPath line;
    const double snapped = SnapValue(y);
    line.AddLine({R.Left, snapped}, {R.Right, snapped});
    G->StrokePath(HtStrokeOf(pen), line);
  }
  pen->SetStyle(hpsSolid);
}

void THtCanvasGP::DrawTextOutline(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                                  THtBrush* AFill, THtPen* APen, int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  const std::u16string_view text = HtTextRange(s, AFirstChar, ALength < 0 ? -1 : ALength);
  if (!G || !font || text.empty()) return;
  const bool bold = font->Style().Contains(hfsBold), italic = font->Style().Contains(hfsItalic);
  const auto& face = font->Font->Face();
  const TGraphicsFont& outlineFont = font->OutlineFont(bold, italic);
  platform::text::TGlyphPlacement placed;
  face->PlaceText(text, TextStyle.RTL, TShapeFeatures::KerningAndLigatures, placed);
  // The layout box's top at R's top: the baseline one cell ascent below it.
  const double unit = font->Height() / 1000.0;
  const double baseline =
      static_cast<double>(R.Top) + face->Metrics().CellAscent * static_cast<double>(font->Height()) / face->Metrics().UnitsPerEm;
  std::vector<TPointD> origins(placed.Count());
  double pen = R.Left;
  for (size_t g = 0; g < placed.Count(); ++g) {
    origins[g] = {pen + placed.OffsetsX[g] * unit, baseline - placed.OffsetsY[g] * unit};
    pen += placed.Advances[g] * unit;
  }
  TGraphicsPath outline;
  G->AddGlyphOutlines(outline, outlineFont, placed.Glyphs, origins);
  if (AFill) G->FillPath(HtPaintOf(AFill), outline);
  if (APen) G->StrokePath(HtStrokeOf(APen), outline);
}

// --- measuring ---

float THtCanvasGPClass::MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                                      int32_t AFirstChar, int32_t ALength) const {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength == -1 ? -1 : std::max(ALength, 0));
  if (!font || range.empty()) return 0;
  const String text = WithPlainSpaces(range, true);
  THtCharPlacement placement;
  const int32_t count = static_cast<int32_t>(text.size());
  if (THtCanvasGP::PlaceGlyphs(*font->GDIFont, text, count, placement, TextStyle.RTL, false) <= 0)
    return MeasureStringGP(s, Font, TextStyle, Scale, AFirstChar, count);
  int64_t units = 0;
  for (int32_t g = 0; g < placement.GlyphCount; ++g) units += placement.CharWidths[static_cast<size_t>(g)];
  // The letter spacing after every glyph, the last one too, as CSS sets it: a run
  // measured so ends where the next run's first glyph stands once drawn, spacing and
  // all, and a letter-spaced span followed by another keeps the spacing between them.
  return static_cast<float>(static_cast<double>(units) * font->Height() / 1000 +
                            static_cast<double>(TextStyle.LetterSpacing) * placement.GlyphCount);
}

float THtCanvasGPClass::MeasureStringGP(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                                        int32_t AFirstChar, int32_t ALength) const {
  auto* font = dynamic_cast<THtFontGP*>(Font);
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
  if (!font || range.empty()) return 0;
  if (font->Fixed) return font->FixedCharWidth * static_cast<float>(range.size());
  return SharedMeasure().Measure(WithPlainSpaces(range, false), *font, TextStyle.RTL, Scale);
}

}  // namespace vyk
