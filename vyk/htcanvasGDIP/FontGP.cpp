#include "vyk/htcanvasGDIP/FontGP.h"

#include <cmath>

#include "platform/graphics/GraphicsFont.h"
#include "platform/rtl/Exception.h"
#include "platform/graphics/PrivateFontCollection.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/GPFontCollection.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"

namespace vyk {

using platform::graphics::FaceIsBold;
using platform::graphics::TFontFamily;
using platform::graphics::TGraphicsFont;
using platform::text::TFontFace;

HT_FONT_CLASS_IMPL(THtFontGP, THtFont, THtFontGPClass);

THtCanvasClass THtFontGPClass::CanvasClass() const { return &THtCanvasGP::ClassInfo; }

namespace {

constexpr uint32_t kRebuildBits = 0xFFF3;  // every style bit but underline and strike-out

std::shared_ptr<const TFontFace> InstalledFace(std::u16string_view Family, bool Bold, bool Italic) {
  platform::text::TFaceRequest request;
  request.Weight = Bold ? 700 : 400;
  request.Italic = Italic;
  const auto location = platform::text::FindFace(Family, request);
  return location ? TFontFace::OpenInstalled(*location) : nullptr;
}

String Trimmed(const String& S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] <= u' ') ++b;
  while (e > b && S[e - 1] <= u' ') --e;
  return S.substr(b, e - b);
}

// The family among the private fonts of a collection: by the full name, then by the
// family name.
std::unique_ptr<TFontFamily> PrivateFamily(THtFontCollection* Collection, const String& Name, const String& Family,
                                           THtFontStyles Style) {
  auto* gp = dynamic_cast<THtGPFontCollection*>(Collection);
  if (!gp || !gp->PrivateFonts) return nullptr;
  auto found = gp->PrivateFonts->GetFont(Name, Style);
  if (!found) found = gp->PrivateFonts->GetFont(Family, Style);
  return found;
}

// M("Z Z") - M("ZZ") with the canvas class's measuring.
float SpaceOf(THtFont* Font, THtCanvasClass Class) {
  const THtTextStyle& style = HtDefaultTextStyle();
  return Class->MeasureString(u"Z Z", Font, style, 1, 1, -1) - Class->MeasureString(u"ZZ", Font, style, 1, 1, -1);
}

}  // namespace

bool HtGdiBold(THtFontStyles AStyle) {
  return AStyle.Contains(hfsBold) || AStyle.Contains(hfsExtrabold) || AStyle.Contains(hfsBlack);
}

THtFontGP::THtFontGP(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  UpdateFont();
}

THtFontGP::~THtFontGP() = default;

std::shared_ptr<const platform::text::TFontFace> THtFontGP::DocumentFace() const {
  if (!GDIFont || GDIFont->Installed()) return nullptr;
  return GDIFont;
}

void THtFontGP::ApplyStyle(THtFontStyles Value) {
  const uint32_t changed = (Value.Bits() ^ FStyle.Bits()) & kRebuildBits;
  FStyle = Value;
  if (changed) UpdateFont();
}

const TGraphicsFont& THtFontGP::GlyphRunFont() {
  if (!FGlyphRunFont) {
    const bool makeBold = GDIFontBold && !FaceIsBold(*GDIFont);
    const bool makeOblique = GDIFontItalic && !GDIFont->Metrics().Italic;
    FGlyphRunFont = std::make_unique<TGraphicsFont>(GDIFont, FHeight, makeBold, makeOblique);
  }
  return *FGlyphRunFont;
}

const TGraphicsFont& THtFontGP::FaceFont(const std::shared_ptr<const TFontFace>& Face) {
  if (Face == Font->Face()) return *Font;
  auto& slot = FFaceFonts[Face.get()];
  if (!slot) slot = std::make_unique<TGraphicsFont>(Face, std::max(1.0f, FHeight), false, false);
  return *slot;
}

const TGraphicsFont& THtFontGP::OutlineFont(bool Bold, bool Italic) {
  auto& slot = FOutlineFonts[(Bold ? 2 : 0) + (Italic ? 1 : 0)];
  if (!slot) {
    const auto& face = Font->Face();
    slot = std::make_unique<TGraphicsFont>(face, FHeight, Bold && !FaceIsBold(*face), Italic && !face->Metrics().Italic);
  }
  return *slot;
}

void THtFontGP::UpdateFont() {
  UnderlinePosition = 0;
  StrikeoutPosition = 0;
  const bool bold = HtGPBold(FStyle), italic = FStyle.Contains(hfsItalic);
  const bool glyphBold = HtGdiBold(FStyle);
  const float em = std::max(1.0f, FHeight);

  std::unique_ptr<TFontFamily> family = PrivateFamily(FOwner, FName, FFamily, FStyle);
  if (!family) family = PrivateFamily(HtGPSharedFontCollectionIfMade(), FName, FFamily, FStyle);

  std::unique_ptr<TGraphicsFont> font;
  std::shared_ptr<const TFontFace> glyphFace;
  String familyName;
  if (family) {
    bool makeBold = false, makeOblique = false;
    auto face = family->FaceFor(bold, italic, makeBold, makeOblique);
    font = std::make_unique<TGraphicsFont>(face, em, makeBold, makeOblique);
    // Deliberately the private family's own face: a glyph font looked up by name
    // elsewhere could number its glyphs differently from the face that draws them.
    glyphFace = family->FaceFor(glyphBold, italic, makeBold, makeOblique);
    if (!glyphFace) glyphFace = face;
    familyName = String(family->Name());
    Custom = true;
    Fixed = false;
    FSize = em;
    MinCharWidth = FHeight / 3;
  } else {
    String name = Trimmed(FName);
    auto face = InstalledFace(name, bold, italic);
    if (!face) {
      name = u"Arial";
      face = InstalledFace(name, bold, italic);
      if (!face) throw platform::Exception(std::string_view("Invalid font parameter"));
    }
    font = std::make_unique<TGraphicsFont>(face, em, bold && !FaceIsBold(*face), italic && !face->Metrics().Italic);
    glyphFace = InstalledFace(Trimmed(FName), glyphBold, italic);
    if (!glyphFace) glyphFace = InstalledFace(u"Arial", glyphBold, italic);
    if (!glyphFace) glyphFace = face;
    familyName = platform::text::InstalledFamilyName(name);
    if (familyName.empty()) familyName = name;
    FSize = std::fabs(std::nearbyint(std::nearbyint(FHeight) * 72 / 96));
  }
  Font = std::move(font);
  FFamily = familyName;

  const platform::text::TFaceMetrics& m = Font->Face()->Metrics();
  const float k = FHeight / static_cast<float>(m.UnitsPerEm);
  LineHeight = static_cast<float>(m.LineSpacing) * k;
  Ascent = static_cast<float>(m.CellAscent) * k;
  Descent = static_cast<float>(m.CellDescent) * k;
  EMHeight = static_cast<float>(m.UnitsPerEm) * k;
  CellHeight = Ascent + Descent;
  LineSpasing = static_cast<float>(m.LineSpacing) * k;
  ExternalLeading = LineSpasing - CellHeight;

  if (!Custom) {
    const platform::text::TFaceMetrics& g = glyphFace->Metrics();
    const float s = FHeight / static_cast<float>(g.UnitsPerEm);
    Fixed = g.FixedPitch;
    if (Fixed) Ascent = std::ceil(Ascent);
    if (Ascent == 0) Ascent = std::nearbyint(static_cast<float>(g.CellAscent) * s);
    if (Descent == 0) Descent = std::nearbyint(static_cast<float>(g.CellDescent) * s);
    UnderlinePosition = -static_cast<float>(g.UnderlinePosition) * s;
    StrikeoutPosition = -static_cast<float>(g.StrikeoutPosition) * s;
    MinCharWidth = static_cast<float>(glyphFace->Advance(u"i", FHeight));
    SpaceWidth = static_cast<float>(glyphFace->Advance(u"Z Z", FHeight) - glyphFace->Advance(u"ZZ", FHeight));
  }

  GDIFont = glyphFace;
  GDIFontBold = glyphBold;
  GDIFontItalic = italic;
  FGlyphRunFont.reset();
  FFaceFonts.clear();
  for (auto& outline : FOutlineFonts) outline.reset();

  if (UnderlinePosition == 0) UnderlinePosition = Descent / 2 - std::trunc(std::fabs(FHeight) / 18) / 2;
  if (StrikeoutPosition == 0) StrikeoutPosition = Ascent * 0.7f - Ascent;
  THtCanvasClass measuring = CanvasClass();
  if (FOwner && FOwner->CanvasClass) measuring = FOwner->CanvasClass;
  SpaceWidth = FixedCharWidth = SpaceOf(this, measuring);
}

}  // namespace vyk
