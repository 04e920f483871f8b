// The reference canvas's text slots and their machinery: text prepared for the font
// space, measured as placed glyphs (or as the text extent where the face cannot place
// it), and drawn with a world transform that maps font units onto the canvas at the
// text's origin, trying in order: the placed glyphs, the fallback painter, the
// tall-cell substitute runs, linked drawing, the replay of the system's string-drawing
// records, and the system's string drawing itself.
#include "vyk/htcanvasGDI/TextGDI.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/text/DisplayOrder.h"
#include "platform/text/FontFace.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontGDI.h"
#include "vyk/htcanvasGDI/FontLinksGDI.h"
#include "vyk/htcanvasGDI/MapPainterGDI.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using platform::graphics::TGraphicsFont;
using platform::graphics::TGraphicsPath;
using platform::graphics::TPaint;
using platform::graphics::TPointD;
using platform::graphics::TStrokeStyle;
using platform::text::TDeviceFont;
using platform::text::TTextDevice;
using platform::text::TTextMetrics;
using platform::text::TTextOutRecord;

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kMarkedControl = 0xFFFF;
// Record sizes of a desktop recording, for the size bound of a probe.
constexpr int64_t kHeaderRecordBytes = 108;
constexpr int64_t kEndRecordBytes = 20;
constexpr int64_t kFontRecordBytes = 332 + 12 + 12;
constexpr int64_t kTextRecordBytes = 76;

int32_t Round(double V) { return HtRoundToInt(V); }

// The text with its ignorable characters taken out; Map as HtStripIgnorableMap gives it.
String WithoutIgnorables(std::u16string_view Text, std::vector<int32_t>& Map) {
  Map.clear();
  const String range(Text);
  if (!HtHasIgnorableChars(range, 1, -1)) return range;
  return HtStripIgnorableMap(range, Map);
}

void PlainSpaces(String& Text, bool LineEndsToo) {
  for (char16_t& c : Text)
    if (c == kNoBreakSpace || (LineEndsToo && (c == u'\r' || c == u'\n'))) c = u' ';
}

// Measuring places every run it is asked about: one placement per thread is kept for it
// instead of five buffers allocated and freed each time (placing fills every entry it
// reads). A nested measurement gets a fresh one; buffers grown past the limit go.
constexpr size_t kKeptPlacementLimit = 4096;

class TMeasurePlacement {
 public:
  TMeasurePlacement() : FLeased(!tBusy) {
    if (FLeased) tBusy = true;
  }
  ~TMeasurePlacement() {
    if (!FLeased) return;
    tBusy = false;
    if (tKept.Glyphs.capacity() > kKeptPlacementLimit || tKept.GR.Glyphs.capacity() > kKeptPlacementLimit)
      tKept = THtCharPlacement();
  }
  TMeasurePlacement(const TMeasurePlacement&) = delete;
  TMeasurePlacement& operator=(const TMeasurePlacement&) = delete;
  THtCharPlacement& Get() { return FLeased ? tKept : FOwn; }

 private:
  static thread_local THtCharPlacement tKept;
  static thread_local bool tBusy;
  bool FLeased;
  THtCharPlacement FOwn;
};

thread_local THtCharPlacement TMeasurePlacement::tKept;
thread_local bool TMeasurePlacement::tBusy = false;

// The placement of the font the device has selected, scaled to its em.
int32_t PlaceOn(TTextDevice& DC, std::u16string_view Text, int32_t Count, THtCharPlacement& P, bool RTL, bool Editor) {
  const auto& font = DC.Selected();
  if (!font) return 0;
  const int32_t r = THtCanvasGP::PlaceGlyphs(*font->Face(), Text, Count, P, RTL, Editor);
  if (r > 0 && font->Em() != 1000) {
    const double k = font->Em() / 1000;
    for (int32_t g = 0; g < r; ++g) {
      P.CharWidths[static_cast<size_t>(g)] = Round(P.CharWidths[static_cast<size_t>(g)] * k);
      P.GlyphOffsetsX[static_cast<size_t>(g)] = Round(P.GlyphOffsetsX[static_cast<size_t>(g)] * k);
      P.GlyphOffsetsY[static_cast<size_t>(g)] = Round(P.GlyphOffsetsY[static_cast<size_t>(g)] * k);
    }
  }
  return r;
}

bool EveryCharPlaced(const THtCharPlacement& P, int32_t Placed, int32_t Count) {
  if (Placed <= 0) return false;
  for (int32_t i = 0; i < Count; ++i)
    if (P.GlyphIndices[static_cast<size_t>(i)] < 0) return false;
  return true;
}

// Glyphs up to the first empty one.
int32_t LeadingGlyphs(const THtCharPlacement& P, int32_t Placed) {
  int32_t n = 0;
  while (n < Placed && P.Glyphs[static_cast<size_t>(n)] != 0) ++n;
  return n;
}

int32_t Extent(TTextDevice& DC, std::u16string_view Text) {
  int32_t width = 0;
  return DC.TextExtent(Text, width) ? width : 0;
}

// The glyphs and advances of the first Count placed glyphs.
void DrawPlaced(THtCanvasGDI& DC, const THtCharPlacement& P, int32_t Count, int32_t X, int32_t Y) {
  std::vector<uint32_t> glyphs(P.Glyphs.begin(), P.Glyphs.begin() + Count);
  DC.ExtTextOutGlyphs(X, Y, glyphs, std::span(P.CharWidths).first(static_cast<size_t>(Count)),
                      std::span(P.GlyphOffsetsX).first(static_cast<size_t>(Count)),
                      std::span(P.GlyphOffsetsY).first(static_cast<size_t>(Count)));
}

// The per-glyph advances of a record.
std::vector<int32_t> GlyphAdvances(const TTextOutRecord& R) {
  if (R.GlyphIndices) return R.Advances;
  std::vector<int32_t> out;
  for (size_t i = 0; i < R.Text.size();) {
    int32_t a = R.Advances[i];
    const bool pair = U16_IS_LEAD(R.Text[i]) && i + 1 < R.Text.size() && U16_IS_TRAIL(R.Text[i + 1]);
    if (pair) a += R.Advances[i + 1];
    out.push_back(a);
    i += pair ? 2 : 1;
  }
  out.resize(R.Glyphs.size(), 0);
  return out;
}

}  // namespace

// --- text preparation ---

int32_t VariationSelectorLen(std::u16string_view Text, int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= Text.size()) return 0;
  const char16_t c = Text[static_cast<size_t>(Index)];
  if (c >= 0xFE00 && c <= 0xFE0F) return 1;
  if (c == 0xDB40 && static_cast<size_t>(Index) + 1 < Text.size()) {
    const char16_t low = Text[static_cast<size_t>(Index) + 1];
    if (low >= 0xDD00 && low <= 0xDDEF) return 2;
  }
  return 0;
}

std::vector<bool> SelectorMask(std::u16string_view Text) {
  std::vector<bool> mask(Text.size(), false);
  for (int32_t i = 0; static_cast<size_t>(i) < Text.size();) {
    const int32_t len = VariationSelectorLen(Text, i);
    for (int32_t k = 0; k < len; ++k) mask[static_cast<size_t>(i + k)] = true;
    i += std::max(len, 1);
  }
  return mask;
}

void StripVisibleSelectors(THtFontGDI& Font, String& Text, std::vector<int32_t>& Map) {
  Font.ReselectFont();
  const auto charAt = [&](int32_t I) -> std::u16string_view {
    if (I < 0 || static_cast<size_t>(I) >= Text.size()) return {};
    return std::u16string_view(Text).substr(static_cast<size_t>(I), U16_IS_LEAD(Text[static_cast<size_t>(I)]) &&
                                                                            static_cast<size_t>(I) + 1 < Text.size() &&
                                                                            U16_IS_TRAIL(Text[static_cast<size_t>(I) + 1])
                                                                        ? 2
                                                                        : 1);
  };
  String out;
  std::vector<int32_t> map;
  const int32_t n = static_cast<int32_t>(Text.size());
  for (int32_t i = 0; i < n;) {
    int32_t len = VariationSelectorLen(Text, i);
    if (len == 0) {
      out += Text[static_cast<size_t>(i)];
      map.push_back(i);
      ++i;
      continue;
    }
    int32_t end = i;
    while (end < n && (len = VariationSelectorLen(Text, end)) > 0) end += len;
    // The base before the run (a whole pair when it is one) and the character after it.
    int32_t baseStart = i - 1;
    if (baseStart > 0 && U16_IS_TRAIL(Text[static_cast<size_t>(baseStart)]) &&
        U16_IS_LEAD(Text[static_cast<size_t>(baseStart - 1)]))
      --baseStart;
    const String base(charAt(baseStart)), after(charAt(end));
    const String selectors = Text.substr(static_cast<size_t>(i), static_cast<size_t>(end - i));
    // The emoji and text selectors after an emoji choose its face: a heart with the emoji
    // selector is wider as the colour face's, not for a box drawn for the selector.
    UChar32 baseChar = 0;
    if (!base.empty()) {
      int32_t at = 0;
      U16_NEXT(base.data(), at, static_cast<int32_t>(base.size()), baseChar);
    }
    const bool presentation =
        (selectors == u"\uFE0F" || selectors == u"\uFE0E") && u_hasBinaryProperty(baseChar, UCHAR_EMOJI);
    const int32_t with = presentation ? 0 : Extent(Font.FFontDC, base + selectors + after);
    const int32_t without = presentation ? 0 : Extent(Font.FFontDC, base + after);
    if (!(without < with)) {
      for (int32_t k = i; k < end; ++k) {
        out += Text[static_cast<size_t>(k)];
        map.push_back(k);
      }
    }
    i = end;
  }
  Text = std::move(out);
  Map = std::move(map);
}

bool StripSelectors(THtFontGDI& Font, std::u16string_view Text, int32_t Count, String& Out, std::vector<int32_t>& Map) {
  Out = String(Text.substr(0, static_cast<size_t>(std::clamp<int32_t>(Count, 0, static_cast<int32_t>(Text.size())))));
  Map.clear();
  bool any = false;
  for (int32_t i = 0; static_cast<size_t>(i) < Out.size() && !any; ++i) any = VariationSelectorLen(Out, i) > 0;
  if (!any) return false;
  StripVisibleSelectors(Font, Out, Map);
  return true;
}

bool MarkControlChars(String& Text) {
  bool any = false;
  for (char16_t& c : Text)
    if (c <= 9 || c == 11 || (c >= 14 && c <= 31) || c == 127) {
      c = kMarkedControl;
      any = true;
    }
  return any;
}

bool HasRtlText(std::u16string_view Text, int32_t Count) {
  const size_t n = std::min(Text.size(), static_cast<size_t>(std::max(Count, 0)));
  for (size_t i = 0; i < n; ++i)
    if (platform::text::IsRightToLeftType(Text[i])) return true;
  return false;
}

bool NeedsChromeFace(bool Substituted, char16_t C) { return Substituted && HtIsRTLChar(C); }

// --- letter spacing ---

float LetterSpacingUnits(const THtTextStyle& Style, const THtFont& Font) {
  if (Style.LetterSpacing == 0 || Font.Height() <= 0.001f) return 0;
  return Style.LetterSpacing * 1000 / Font.Height();
}

int32_t SpreadShare(double X, int64_t A, int64_t C) {
  return Round(X * static_cast<double>(A + C)) - Round(X * static_cast<double>(A));
}

void AddLetterSpacing(THtCharPlacement& P, int32_t GlyphCount, int32_t CharCount, float Spacing, bool RTL,
                      int32_t& Lead) {
  Lead = 0;
  if (GlyphCount <= 0 || CharCount <= 0 || Spacing == 0) return;
  std::vector<int32_t> chars(static_cast<size_t>(GlyphCount), 0);
  for (int32_t c = 0; c < CharCount; ++c) {
    int32_t g = P.GlyphIndices[static_cast<size_t>(c)];
    if (g < 0 || g >= GlyphCount) g = GlyphCount - 1;
    ++chars[static_cast<size_t>(g)];
  }
  int64_t handled = 0;
  for (int32_t k = 0; k < GlyphCount;) {
    int32_t end = k;
    if (!RTL) {
      while (end + 1 < GlyphCount && P.CharWidths[static_cast<size_t>(end + 1)] == 0) ++end;
    } else {
      while (P.CharWidths[static_cast<size_t>(end)] == 0 && end + 1 < GlyphCount) ++end;
    }
    int64_t count = 0;
    for (int32_t g = k; g <= end; ++g) count += chars[static_cast<size_t>(g)];
    const int32_t share = SpreadShare(Spacing, handled, count);
    if (!RTL)
      P.CharWidths[static_cast<size_t>(end)] += share;
    else if (k == 0)
      Lead = share;
    else
      P.CharWidths[static_cast<size_t>(k - 1)] += share;
    handled += count;
    k = end + 1;
  }
}

// --- fonts and runs ---

THtFont* FontForShift(THtFontGDI& Font, THtFont* Meter) { return Font.FDrawShift != 0 && Meter ? Meter : &Font; }

float DrawShiftFor(THtFontGDI& Font, THtFont* Meter) {
  THtFont* f = FontForShift(Font, Meter);
  return f == &Font ? Font.FDrawShift : Font.FDrawShift + (Meter->Ascent - Font.Ascent);
}

int32_t RunWidth(TTextDevice& DC, std::u16string_view Text, int32_t Count, bool RTL, THtCharPlacement& P) {
  const std::u16string_view text = Text.substr(0, static_cast<size_t>(std::max(Count, 0)));
  const int32_t r = PlaceOn(DC, text, Count, P, RTL, false);
  if (r <= 0) return Extent(DC, text);
  int64_t sum = 0;
  for (int32_t g = 0; g < r; ++g) sum += P.CharWidths[static_cast<size_t>(g)];
  return static_cast<int32_t>(sum);
}

int32_t DrawRun(THtCanvasGDI& DC, TTextDevice& FontDC, std::u16string_view Text, int32_t Count, bool RTL, bool Editor,
                int32_t X, int32_t Y, bool RTLReading, THtCharPlacement& P, float Spacing) {
  const std::u16string_view text = Text.substr(0, static_cast<size_t>(std::max(Count, 0)));
  const int32_t r = PlaceOn(FontDC, text, Count, P, RTL, Editor);
  if (EveryCharPlaced(P, r, Count)) {
    int32_t lead = 0;
    AddLetterSpacing(P, r, Count, Spacing, RTL, lead);
    const int32_t glyphs = LeadingGlyphs(P, r);
    DrawPlaced(DC, P, glyphs, X + lead, Y);
    int64_t sum = lead;
    for (int32_t g = 0; g < r; ++g) sum += P.CharWidths[static_cast<size_t>(g)];
    return static_cast<int32_t>(sum);
  }
  if (!DrawTextViaMetafile(DC, FontDC, text, X, Y, RTLReading, Spacing)) SystemDrawText(DC, FontDC, text, X, Y, RTLReading);
  return Extent(FontDC, text) + SpreadShare(Spacing, 0, Count);
}

void ApplyEmfLetterSpacing(std::vector<TTextOutRecord>& Records, float Spacing, int32_t Length) {
  if (Records.empty()) return;
  // Display order; a stable sort keeps records at one place in their order.
  std::stable_sort(Records.begin(), Records.end(), [](const TTextOutRecord& A, const TTextOutRecord& B) { return A.X < B.X; });
  int64_t a = 0;
  for (TTextOutRecord& r : Records) {
    r.X += Round(static_cast<double>(Spacing) * a);
    for (size_t k = 0; k < r.Advances.size(); ++k) r.Advances[k] += SpreadShare(Spacing, a + static_cast<int64_t>(k), 1);
    a += static_cast<int64_t>(r.Advances.size());
  }
  if (a != Length && !Records.back().Advances.empty())
    Records.back().Advances.back() += Round(static_cast<double>(Spacing) * Length) - Round(static_cast<double>(Spacing) * a);
}

bool DrawTextViaMetafile(THtCanvasGDI& DC, TTextDevice& FontDC, std::u16string_view Text, int32_t X, int32_t Y, bool RTL,
                         float Spacing) {
  if (Text.empty() || !FontDC.Selected()) return false;
  std::vector<TTextOutRecord> records = FontDC.RecordDrawText(Text, RTL);
  // The recording's size as a desktop recording would take it, and its font table.
  int64_t bytes = kHeaderRecordBytes + kEndRecordBytes;
  std::vector<const TDeviceFont*> fonts;
  bool text = false;
  for (const TTextOutRecord& r : records) {
    if (std::find(fonts.begin(), fonts.end(), r.Font.get()) == fonts.end()) {
      fonts.push_back(r.Font.get());
      bytes += kFontRecordBytes;
    }
    const int64_t n = static_cast<int64_t>(r.Advances.size());
    bytes += kTextRecordBytes + (2 * n + 3) / 4 * 4 + 4 * n;
    text = text || n > 0;
  }
  if (!text || bytes > kMaxProbeBytes || fonts.size() >= static_cast<size_t>(kMaxProbeFonts)) return false;
  if (Spacing != 0) ApplyEmfLetterSpacing(records, Spacing, static_cast<int32_t>(Text.size()));
  const auto saved = DC.TextFont();
  for (const TTextOutRecord& r : records)
    if (!r.Glyphs.empty()) DC.ReplayTextRecord(r, X, Y);
  DC.SelectTextFont(saved);
  return true;
}

void SystemDrawText(THtCanvasGDI& DC, TTextDevice& FontDC, std::u16string_view Text, int32_t X, int32_t Y, bool RTL) {
  const auto saved = DC.TextFont();
  for (const TTextOutRecord& r : FontDC.RecordDrawText(Text, RTL))
    if (!r.Glyphs.empty()) DC.ReplayTextRecord(r, X, Y);
  DC.SelectTextFont(saved);
}

// --- the canvas's text output ---

std::shared_ptr<TDeviceFont> THtCanvasGDI::SelectTextFont(std::shared_ptr<TDeviceFont> Font) {
  std::swap(FDC.TextFont, Font);
  return Font;
}

namespace {

// The drawing fonts a thread's canvases draw glyph runs with, by face, em and the
// style to be made; each keeps its face open. The cache starts over when it is full.
struct TGlyphFontCache {
  static constexpr size_t kMaxFonts = 64;
  std::map<std::tuple<const platform::text::TFontFace*, double, bool, bool>, std::unique_ptr<TGraphicsFont>> Fonts;

  const TGraphicsFont& For(const TDeviceFont& Font) {
    const auto key = std::make_tuple(Font.Face().get(), Font.Em(), Font.MakeBold(), Font.MakeOblique());
    if (auto hit = Fonts.find(key); hit != Fonts.end()) return *hit->second;
    if (Fonts.size() >= kMaxFonts) Fonts.clear();
    auto& slot = Fonts[key];
    slot = std::make_unique<TGraphicsFont>(Font.Face(), Font.Em(), Font.MakeBold(), Font.MakeOblique());
    return *slot;
  }
};

thread_local TGlyphFontCache tGlyphFonts;

}  // namespace

void THtCanvasGDI::ExtTextOutGlyphs(int32_t X, int32_t Y, std::span<const uint32_t> Glyphs,
                                    std::span<const int32_t> Advances, std::span<const int32_t> OffsetsX,
                                    std::span<const int32_t> OffsetsY) {
  if (!FCanvasHandle || !FDC.TextFont || Glyphs.empty()) return;
  const double baseline = static_cast<double>(Y) + FDC.TextFont->Metrics().Ascent;
  std::vector<TPointD> origins(Glyphs.size());
  double pen = X;
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    const double ox = i < OffsetsX.size() ? OffsetsX[i] : 0, oy = i < OffsetsY.size() ? OffsetsY[i] : 0;
    origins[i] = {pen + ox, baseline - oy};
    pen += i < Advances.size() ? Advances[i] : 0;
  }
  const TPaint paint(FDC.TextColor);
  FCanvasHandle->DrawGlyphs(tGlyphFonts.For(*FDC.TextFont), Glyphs, origins, paint);
  if (FDC.TextFont->LogFont().StrikeOut) {
    // A struck-out font strikes its own text, across the advances it drew.
    const platform::text::TFaceMetrics& m = FDC.TextFont->Face()->Metrics();
    const double k = FDC.TextFont->Em() / std::max(1, m.UnitsPerEm);
    const double size = std::max(1.0, std::round(m.StrikeoutSize * k));
    const double top = std::round(baseline - m.StrikeoutPosition * k - size / 2);
    FCanvasHandle->FillRectangle(paint, {static_cast<double>(X), top, pen - X, size});
  }
}

void THtCanvasGDI::ReplayTextRecord(const TTextOutRecord& Record, int32_t X, int32_t Y) {
  SelectTextFont(Record.Font);
  const std::vector<int32_t> advances = GlyphAdvances(Record);
  ExtTextOutGlyphs(X + Record.X, Y + Record.Y, Record.Glyphs, advances, Record.OffsetsX, Record.OffsetsY);
}

// --- measuring ---

float THtCanvasGDIClass::MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float,
                                       int32_t AFirstChar, int32_t ALength) const {
  auto* font = dynamic_cast<THtFontGDI*>(Font);
  if (!font || s.empty() || ALength == 0 || ALength < -1) return 0;
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
  if (range.empty()) return 0;
  std::vector<int32_t> map;
  String text = WithoutIgnorables(range, map);
  if (text.empty()) return 0;
  PlainSpaces(text, true);
  MarkControlChars(text);
  String stripped;
  if (StripSelectors(*font, text, static_cast<int32_t>(text.size()), stripped, map)) text = std::move(stripped);
  if (text.empty()) return 0;
  const int32_t n = static_cast<int32_t>(text.size());
  font->ReselectFont();
  TMeasurePlacement lease;
  THtCharPlacement& placement = lease.Get();
  const int32_t r = PlaceOn(font->FFontDC, text, n, placement, TextStyle.RTL, false);
  const double h = font->Height();
  double width = 0;
  if (r < 0) {
    int32_t w = 0;
    if (TallMeasure(*font, text, n, TextStyle.RTL, placement, w))
      width = h * w / 1000;
    else
      width = h * (Extent(font->FFontDC, text) + HanExtraWidth(*font, text, n)) / 1000;
  } else if (r == 0) {
    width = h * Extent(font->FFontDC, text) / 1000;
  } else {
    int64_t sum = 0;
    for (int32_t g = 0; g < r; ++g) sum += placement.CharWidths[static_cast<size_t>(g)];
    width = h * static_cast<double>(sum) / 1000;
  }
  if (TextStyle.LetterSpacing != 0) width += static_cast<double>(TextStyle.LetterSpacing) * n;
  return static_cast<float>(width);
}

// --- drawing ---

namespace {

// What DrawString and DrawStringEx share once the text is prepared.
struct TTextJob {
  String Text;
  // Per kept code unit its index in the text before the selectors went; empty when
  // none went.
  std::vector<int32_t> SelectorMap;
  // Per-character spacing, indexed from 1 with AFirstChar; none for DrawString.
  std::span<const float> Spacing;
  int32_t FirstChar = 1;
  bool Ex = false;
};

}  // namespace

void THtCanvasGDI::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                              int32_t AFirstChar, int32_t ALength) {
  DrawStringEx(s, R, Font, TextStyle, {}, nullptr, nullptr, AFirstChar, ALength);
}

void THtCanvasGDI::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                                std::span<const float> ASpacing, THtBrush*, THtPen*, int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontGDI*>(Font);
  if (!FCanvasHandle || !font) return;
  // Deliberately with the colour's alpha and the opacity: translucent text stays
  // translucent.
  const uint32_t color = HtApplyOpacity(TextStyle.Color, TextStyle.Opacity);
  if ((TextStyle.Color >> 24) == 0 || TextStyle.Opacity == 0 || (color >> 24) == 0) return;
  if (ALength == 0 || ALength < -1) return;
  const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
  if (range.empty()) return;
  const bool ex = ASpacing.data() != nullptr || !ASpacing.empty();
  const TRect d = HtRectFToRect(R);
  std::vector<int32_t> ignorableMap;
  String text = WithoutIgnorables(range, ignorableMap);
  // The spacing array follows the stripped text: one entry more, the first 0.
  std::vector<float> spacing;
  std::span<const float> S = ASpacing;
  int32_t firstChar = AFirstChar;
  if (ex && !ignorableMap.empty()) {
    spacing.assign(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
      const int64_t index = int64_t{ignorableMap[i]} + AFirstChar;
      spacing[i + 1] = index >= 0 && index < static_cast<int64_t>(ASpacing.size()) ? ASpacing[static_cast<size_t>(index)] : 0;
    }
    S = spacing;
    firstChar = 1;
  }
  PlainSpaces(text, false);
  std::vector<int32_t> selectorMap;
  String stripped;
  if (StripSelectors(*font, text, static_cast<int32_t>(text.size()), stripped, selectorMap)) text = std::move(stripped);
  SetTextColor(color);
  SelectTextFont(font->Font);
  if (!text.empty()) {
    const int32_t n = static_cast<int32_t>(text.size());
    font->ReselectFont();
    const int32_t r = PlaceOn(font->FFontDC, text, n, FCP, TextStyle.RTL, Scene.EditorMode);
    const double u = font->Height() / 1000.0;
    const float c = LetterSpacingUnits(TextStyle, *font);
    const float e = DrawShiftFor(*font, MeasureFont);
    THtMatrixData t;
    t.Init(static_cast<float>(u), 0, 0, static_cast<float>(u), static_cast<float>(d.Left), static_cast<float>(d.Top) + e);
    THtMatrixData world = InitialMatrix;
    world.Multiply(FCurrentMatrix);
    world.Multiply(t);
    const platform::graphics::TAffine saved = FCanvasHandle->Transform();
    FCanvasHandle->SetTransform(HtAffine(world));
    const bool placed = EveryCharPlaced(FCP, r, n);
    if (placed) {
      int32_t lead = 0;
      AddLetterSpacing(FCP, r, n, c, TextStyle.RTL, lead);
      int32_t glyphs = LeadingGlyphs(FCP, r);
      if (ex) {
        const double k = font->Height() <= 0.001f ? 1 : 1000 / font->Height();
        for (int32_t i = 0; i < r; ++i) {
          const int64_t j = selectorMap.empty() ? i : (static_cast<size_t>(i) < selectorMap.size() ? selectorMap[static_cast<size_t>(i)] : i);
          const int64_t index = j + firstChar;
          if (index >= 0 && index < static_cast<int64_t>(S.size()))
            FCP.CharWidths[static_cast<size_t>(i)] += Round(S[static_cast<size_t>(index)] * k);
        }
        glyphs = r;
      }
      DrawPlaced(*this, FCP, glyphs, lead, 0);
    } else {
      const bool plainRun = !TextStyle.RTL && TextStyle.WritingMode == wmHorizontalTB && TextStyle.Overflow != toEllipsis &&
                            (!ex || SinglesAllZero(S, firstChar, n));
      const float box = R.Right - R.Left;
      bool done = plainRun && TryPainterDraw(*this, *font, MeasureFont, text, n, box, Scene.EditorMode, FCP, c);
      done = done || TallDraw(*this, *font, text, n, TextStyle.RTL, Scene.EditorMode, FCP, c);
      done = done || (!MeasureFont && plainRun && TryLinkedDraw(*this, *font, text, n, box, Scene.EditorMode, FCP, c));
      done = done || DrawTextViaMetafile(*this, font->FFontDC, text, 0, 0, TextStyle.RTL, c);
      if (!done) SystemDrawText(*this, font->FFontDC, text, 0, 0, TextStyle.RTL);
      SelectTextFont(font->Font);
      font->ReselectFont();
    }
    FCanvasHandle->SetTransform(saved);
  }
  if (font->Style().Contains(hfsUnderline)) {
    THtFont* f = FontForShift(*font, MeasureFont);
    const double y = Round(R.Top + f->Ascent + f->Descent) - 1;
    TStrokeStyle pen;
    pen.Paint = TPaint(HtApplyOpacity(TextStyle.DecorationColor, TextStyle.Opacity));
    pen.Width = 0;
    TGraphicsPath line;
    line.AddLine({static_cast<double>(Round(R.Left)), y}, {static_cast<double>(Round(R.Right)), y});
    FCanvasHandle->StrokePath(pen, line);
  }
}

}  // namespace vyk
