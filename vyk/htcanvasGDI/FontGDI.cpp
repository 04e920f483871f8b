#include "vyk/htcanvasGDI/FontGDI.h"

#include <cmath>

#include "platform/graphics/PrivateFontCollection.h"
#include "platform/rtl/Exception.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/LineMetrics.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontLinksGDI.h"
#include "vyk/htcanvasGDI/TextGDI.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPFontCollection.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::text::TDeviceFont;
using platform::text::TLogFont;
using platform::text::TTextMetrics;

HT_FONT_CLASS_IMPL(THtFontGDI, THtFont, THtFontGDIClass);

THtCanvasClass THtFontGDIClass::CanvasClass() const { return &THtCanvasGDI::ClassInfo; }

namespace {

// Every style bit but the underline, which the canvas draws itself.
constexpr uint32_t kRebuildBits = ~(1u << hfsUnderline);
// The face a family nothing has is drawn with.
constexpr std::u16string_view kDefaultFace = u"Arial";
// OS/2 fsSelection: the typographic metrics are the line metrics.
constexpr uint16_t kUseTypoMetrics = 0x80;

// The private family of a collection: by the full name, then by the family name.
std::unique_ptr<platform::graphics::TFontFamily> PrivateFamily(THtFontCollection* Collection, const String& Name,
                                                               const String& Family, THtFontStyles Style) {
  auto* gp = dynamic_cast<THtGPFontCollection*>(Collection);
  if (!gp || !gp->PrivateFonts) return nullptr;
  auto found = gp->PrivateFonts->GetFont(Name, Style);
  if (!found) found = gp->PrivateFonts->GetFont(Family, Style);
  return found;
}

int16_t BigEndianS16(std::span<const uint8_t> Table, size_t Offset) {
  return Offset + 2 <= Table.size() ? static_cast<int16_t>(Table[Offset] << 8 | Table[Offset + 1]) : 0;
}

}  // namespace

THtFontGDI::THtFontGDI(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  UpdateFont();
}

THtFontGDI::~THtFontGDI() = default;

void THtFontGDI::ApplyStyle(THtFontStyles Value) {
  const uint32_t changed = (Value.Bits() ^ FStyle.Bits()) & kRebuildBits;
  FStyle = Value;
  if (changed) UpdateFont();
}

TLogFont THtFontGDI::LogFont() const {
  TLogFont lf;
  lf.FaceName = FFamily;
  lf.Height = -1000;
  lf.Weight = HtGdiBold(FStyle) ? 700 : 400;
  lf.Italic = FStyle.Contains(hfsItalic);
  lf.StrikeOut = FStyle.Contains(hfsStrikeOut);
  return lf;
}

std::shared_ptr<TDeviceFont> THtFontGDI::CreateProbeFont(const String& Face) const {
  TLogFont lf = Font ? Font->LogFont() : LogFont();
  lf.FaceName = Face;
  lf.Height = -1000;
  return TDeviceFont::Create(lf);
}

void THtFontGDI::UpdateFont() {
  TLogFont lf = LogFont();
  std::shared_ptr<TDeviceFont> font;
  std::unique_ptr<platform::graphics::TFontFamily> family = PrivateFamily(FOwner, FName, FFamily, FStyle);
  if (!family) family = PrivateFamily(HtGDISharedFontCollectionIfMade(), FName, FFamily, FStyle);
  if (family) {
    bool makeBold = false, makeOblique = false;
    if (auto face = family->FaceFor(lf.Weight >= 600, lf.Italic, makeBold, makeOblique)) {
      lf.FaceName = String(family->Name());
      font = std::make_shared<TDeviceFont>(lf, std::move(face), lf.FaceName);
      Custom = true;
    }
  }
  if (!font) font = TDeviceFont::Create(lf);
  if (!font) {
    lf.FaceName = String(kDefaultFace);
    font = TDeviceFont::Create(lf);
    if (!font) throw platform::Exception(std::string_view("Invalid font parameter"));
  }
  Font = font;
  FFontDC.Select(Font);
  // The family is what the device says it drew with.
  FFamily = FFontDC.TextFace();
  FMapFaces.clear();
  FLinkedRuns.reset();
  FHanCaches.clear();
  FTallAstral.clear();
  FTallAstralRead = false;
  FTallFallback.reset();
  FChromeTimes.reset();
  FChromeTahoma.reset();

  TTextMetrics tm;
  FFontDC.GetTextMetrics(tm);
  const float u = FHeight / 1000;
  Ascent = static_cast<float>(tm.Ascent) * u;
  Descent = static_cast<float>(tm.Descent) * u;
  LineHeight = static_cast<float>(tm.Height + tm.ExternalLeading) * u;
  Fixed = tm.FixedPitch;
  FDrawShift = 0;
  FTallCellAscent = 0;
  const platform::text::TFaceMetrics& m = Font->Face()->Metrics();
  const float k = FHeight / static_cast<float>(m.UnitsPerEm);
  if (std::abs(Font->LogFont().Height) * 2 < tm.Ascent + tm.Descent) {
    const std::span<const uint8_t> os2 = Font->Face()->TableData("OS/2");
    const bool typo = os2.size() >= 74 && (static_cast<uint16_t>(BigEndianS16(os2, 62)) & kUseTypoMetrics) != 0;
    if (typo) {
      Ascent = static_cast<float>(BigEndianS16(os2, 68)) * k;
      Descent = -static_cast<float>(BigEndianS16(os2, 70)) * k;
      LineHeight = Ascent + Descent + static_cast<float>(BigEndianS16(os2, 72)) * k;
    } else {
      // The cell brought down to the em, in its own proportions.
      Ascent = FHeight * static_cast<float>(tm.Ascent) / static_cast<float>(tm.Ascent + tm.Descent);
      Descent = FHeight - Ascent;
      LineHeight = FHeight;
    }
    FDrawShift = Ascent - static_cast<float>(tm.Ascent) * u;
    FTallCellAscent = tm.Ascent;
  } else if (!NoChromeLineBox()) {
    float ascent = 0, descent = 0, spacing = 0;
    const int32_t gap = ChromeFontMetrics(FHeight, m.Ascent, m.Descent, m.LineGap, m.UnitsPerEm, ascent, descent, spacing);
    SetChromeGap(gap);
    FDrawShift = ascent - static_cast<float>(tm.Ascent) * u;
  }
  UnderlinePosition = -static_cast<float>(m.UnderlinePosition) * k;
  UnderlineThikness = static_cast<float>(m.UnderlineThickness) * k;
  StrikeoutPosition = -static_cast<float>(m.StrikeoutPosition) * k;

  const THtTextStyle& style = HtDefaultTextStyle();
  MinCharWidth = THtCanvasGDI::ClassInfo.MeasureString(u"i", this, style, 1, 1, -1);
  SpaceWidth = THtCanvasGDI::ClassInfo.MeasureString(u" ", this, style, 1, 1, -1);
  FixedCharWidth = SpaceWidth;
}

std::shared_ptr<const platform::text::TFontFace> THtFontGDI::DocumentFace() const {
  if (!Font || !Font->Face() || Font->Face()->Installed()) return nullptr;
  return Font->Face();
}

float THtFontGDI::XHeightRatio() const {
  if (!Font) return 0;
  const std::span<const uint8_t> os2 = Font->Face()->TableData("OS/2");
  const std::span<const uint8_t> head = Font->Face()->TableData("head");
  if (os2.size() < 88 || head.size() < 20) return 0;
  const int16_t version = BigEndianS16(os2, 0), xHeight = BigEndianS16(os2, 86);
  const auto unitsPerEm = static_cast<uint16_t>(BigEndianS16(head, 18));
  if (version <= 1 || xHeight <= 0 || unitsPerEm == 0) return 0;
  return static_cast<float>(xHeight) / unitsPerEm;
}

bool THtFontGDI::CreateMeter(const String& s, TObject*& Meter) {
  Meter = nullptr;
  if (s.empty() || !(FHeight > 0) || FTallCellAscent != 0) return false;
  return !HasRtlText(s, static_cast<int32_t>(s.size()));
}

THtRunFaces THtFontGDI::FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject*) {
  THtRunFaces faces;
  if (Start < 1 || Count <= 0 || int64_t{Start} + Count - 1 > static_cast<int64_t>(s.size())) return faces;
  bool linked = false;
  for (const THtGdiMapPiece& piece : FontLinkPieces(*this, s.substr(static_cast<size_t>(Start - 1),
                                                                   static_cast<size_t>(Count)),
                                                    linked)) {
    THtRunFace face;
    face.Offs = piece.Offs;
    face.Count = piece.Count;
    face.Family = piece.Family;
    face.Scale = piece.Scale;
    face.Color = piece.Color;
    face.X = static_cast<float>(piece.X);
    face.W = static_cast<float>(piece.W);
    face.Slot = piece.Slot;
    faces.push_back(std::move(face));
  }
  return faces;
}

}  // namespace vyk
