/*
 * Makes a DirectWrite text format for a requested family and turns the matched face's design units
 * into pixel metrics. BuildFormat chooses the font collection, creates the format and calls
 * LoadMetrics, which needs that format and can throw; one retry with Arial comes before the
 * failure reaches the constructor's caller. Fallback measuring takes two calls: CreateMeter packs
 * a text and its fallback into a context, then FallbackRunFaces walks it. The script fallbacks are
 * shared by the whole process under one lock. Text objects pass colour and style to a layout but
 * gather underlines in a list.
 */
#include "vyk/htcanvasDX/FontDX.h"

#include <cmath>
#include <mutex>

#include "platform/rtl/Exception.h"
#include "platform/text/FontFace.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/CanvasDXModule.h"
#include "vyk/htcanvasDX/DXCustomFonts.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/DXWriteLayout.h"
#include "vyk/htcanvasDX/TextDX.h"

namespace vyk {

HT_FONT_CLASS_IMPL(THtFontDX, THtFont, THtFontDXClass);

THtCanvasClass THtFontDXClass::CanvasClass() const { return &THtCanvasDX::ClassInfo; }

namespace {

constexpr float kUnbounded = 2147483648.0f;
constexpr size_t kMaxFaceName = 64;

// --- the script fallbacks ---

constexpr TDWriteUnicodeRange kHebrewRanges[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}};
constexpr TDWriteUnicodeRange kArabicRanges[] = {
    {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFC}};
// The two tables above joined. A range added to one of them must be added here too, or upright
// text would miss it.
constexpr TDWriteUnicodeRange kBothRanges[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}, {0x0600, 0x06FF}, {0x0750, 0x077F},
                                               {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFC}};

// Lock guards the other fields. The Made flags are kept apart from the pointers so that a failed
// attempt, which leaves a null pointer, is remembered and not repeated on each call.
struct TFallbacks {
  std::mutex Lock;
  bool SystemMade = false;
  std::shared_ptr<const TDWriteFontFallback> System;
  bool Made[2] = {false, false};
  std::shared_ptr<const TDWriteFontFallback> Own[2];

  static TFallbacks& Get() {
    static TFallbacks instance;
    return instance;
  }
};

// The caller holds F.Lock. Taking it here would deadlock, because std::mutex is not recursive.
std::shared_ptr<const TDWriteFontFallback> SystemFallback(TFallbacks& F) {
  if (!F.SystemMade) {
    F.SystemMade = true;
    F.System = DWriteFactory().GetSystemFontFallback();
  }
  return F.System;
}

// Needs F.Lock held. Kind 1 picks slot 1, any other value slot 0. If a step fails the slot stays
// null, and later calls return that null until FreeScriptFallbacks clears the flag.
std::shared_ptr<const TDWriteFontFallback> OwnFallback(TFallbacks& F, int32_t Kind) {
  const size_t k = Kind == 1 ? 1 : 0;
  if (!F.Made[k]) {
    F.Made[k] = true;
    const auto system = SystemFallback(F);
    if (system) {
      const std::u16string timesThenTahoma[] = {u"Times New Roman", u"Tahoma"};
      const std::u16string tahoma[] = {u"Tahoma"};
      auto builder = DWriteFactory().CreateFontFallbackBuilder();
      bool ok = true;
      if (k == 0) {
        ok = builder->AddMapping(kBothRanges, timesThenTahoma, nullptr, 1) >= 0;
      } else {
        ok = builder->AddMapping(kHebrewRanges, timesThenTahoma, nullptr, 1) >= 0 &&
             builder->AddMapping(kArabicRanges, tahoma, nullptr, 1) >= 0;
      }
      // The system's mappings go in last: earlier ones win, so the Hebrew and Arabic entries take
      // precedence and other characters still find a face.
      ok = ok && builder->AddMappings(*system) >= 0;
      std::shared_ptr<TDWriteFontFallback> made;
      if (ok && builder->CreateFontFallback(made) >= 0) F.Own[k] = std::move(made);
    }
  }
  return F.Own[k];
}

// Bold wins over the other weight flags unless HeavyBold is set. Bold with Light gives 700; with
// HeavyBold the bold flag is passed over and Light gives 300, or 400 if no other flag is there.
int32_t FormatWeight(const THtFont& Font) {
  const THtFontStyles s = Font.Style();
  if (s.Contains(hfsBold) && !Font.HeavyBold()) return 700;
  if (s.Contains(hfsThin)) return 100;
  if (s.Contains(hfsUltraLight)) return 200;
  if (s.Contains(hfsLight)) return 300;
  if (s.Contains(hfsMedium)) return 500;
  if (s.Contains(hfsSemibold)) return 600;
  if (s.Contains(hfsExtrabold)) return 800;
  if (s.Contains(hfsBlack)) return 900;
  return 400;
}

bool FindFamily(const TDWriteFontCollection& Collection, std::u16string_view Name, uint32_t& Index) {
  bool exists = false;
  return Collection.FindFamilyName(Name, Index, exists) >= 0 && exists;
}

}  // namespace

std::shared_ptr<const TDWriteFontFallback> ScriptFontFallback(int32_t Kind) {
  TFallbacks& f = TFallbacks::Get();
  std::lock_guard guard(f.Lock);
  auto own = OwnFallback(f, Kind);
  return own ? own : SystemFallback(f);
}

// Getting the installed fonts' fallback back means the kind's own could not be made, and the
// format is left as it is. The lock is taken only after ScriptFontFallback has returned, since
// that function locks it too.
void ApplyScriptFallback(TDWriteTextFormat& Format, int32_t Kind) {
  const auto fallback = ScriptFontFallback(Kind);
  TFallbacks& f = TFallbacks::Get();
  std::shared_ptr<const TDWriteFontFallback> system;
  {
    std::lock_guard guard(f.Lock);
    system = f.System;
  }
  if (fallback && fallback != system) Format.SetFontFallback(fallback);
}

void FreeScriptFallbacks() {
  TFallbacks& f = TFallbacks::Get();
  std::lock_guard guard(f.Lock);
  // The flags go together with the pointers; a flag left true would make later calls return null
  // instead of building again.
  f.SystemMade = false;
  f.System.reset();
  for (int k = 0; k < 2; ++k) {
    f.Made[k] = false;
    f.Own[k].reset();
  }
}

// Makes a device font of the name and reads back which face was chosen; height and weight serve
// only this probe. If no font can be made, the family comes back unchanged.
String GdiFaceName(const String& Family) {
  platform::text::TLogFont lf;
  lf.FaceName = Family;
  lf.Height = 13;
  lf.Weight = 400;
  const auto font = platform::text::TDeviceFont::Create(lf);
  if (!font) return Family;
  return font->FaceName().substr(0, kMaxFaceName);
}

String FontFamilyNameEn(const TDWriteFont& Font) { return Font.FamilyName(); }

// --- meter contexts ---

THtDXMeterContext::THtDXMeterContext() = default;

THtDXMeterContext::~THtDXMeterContext() = default;

// --- the font ---

THtFontDX::THtFontDX(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  BuildFormat();
}

THtFontDX::~THtFontDX() = default;

void THtFontDX::ArialFormat(int32_t Weight, int32_t Style) {
  const auto style = static_cast<TDWriteFontStyle>(Style);
  const auto system = HtDXSystemFontCollection();
  if (DWriteCreateTextFormat(u"Arial", system, Weight, style, 5, std::max(1.0f, FHeight), u"en-us", FontFormat) < 0)
    DWriteCreateTextFormat(u"Arial", system, Weight, style, 5, 10, u"en-us", FontFormat);
}

// Asks the owner's custom fonts, then the shared collection's, then the installed fonts; the first
// to yield a collection wins. Only a name missing from the installed fonts is replaced through
// GdiFaceName, while a custom family keeps its name.
void THtFontDX::BuildFormat() {
  FontFormat.reset();
  FontFace.reset();
  Font.reset();
  String family = FFamily;
  const int32_t style = FStyle.Contains(hfsItalic) ? 2 : 0;
  const int32_t weight = FormatWeight(*this);
  const int32_t stretch = Stretch >= 1 && Stretch <= 9 ? static_cast<int32_t>(Stretch) : 5;

  std::shared_ptr<TDWriteFontCollection> collection;
  auto* own = dynamic_cast<THtDXFontCollection*>(FOwner);
  if (own && own->CustomFontsIfMade()) own->CustomFontsIfMade()->HasFont(FName, FStyle, collection);
  if (!collection) {
    THtDXFontCollection* shared = HtDXSharedFontCollectionIfMade();
    if (shared && shared != own && shared->CustomFontsIfMade())
      shared->CustomFontsIfMade()->HasFont(FName, FStyle, collection);
  }
  if (!collection) {
    collection = HtDXSystemFontCollection();
    uint32_t index = 0;
    if (!FindFamily(*collection, family, index)) family = GdiFaceName(FFamily);
  }
  // DirectWrite refuses a font size of zero, so the format is made at 1 or more; a zero height is
  // dealt with at the end.
  DWriteCreateTextFormat(family, collection, weight, static_cast<TDWriteFontStyle>(style), stretch,
                         std::max(1.0f, FHeight), u"en-us", FontFormat);
  if (!FontFormat) ArialFormat(weight, style);
  if (!FontFormat) throw platform::Exception(std::string_view("Invalid font parameter"));
  FontFormat->SetWordWrapping(TDWriteWordWrapping::NoWrap);
  ApplyScriptFallback(*FontFormat, style == 2 ? 1 : 0);
  const String lower = AnsiLowerCase(FFamily);
  IsTimes = lower.rfind(u"times", 0) == 0;
  try {
    LoadMetrics();
  } catch (const std::exception&) {
    // A face that cannot be matched or measured is replaced by Arial once. This is a new format,
    // so wrapping and fallback must be set again; a second failure of LoadMetrics reaches the
    // caller.
    ArialFormat(weight, style);
    if (!FontFormat) throw;
    FontFormat->SetWordWrapping(TDWriteWordWrapping::NoWrap);
    ApplyScriptFallback(*FontFormat, style == 2 ? 1 : 0);
    LoadMetrics();
  }
  if (FHeight == 0) {
    FSize = 0;
    FHeight = 0;
    SpaceWidth = 0;
    Ascent = 0;
    Descent = 0;
  }
}

void THtFontDX::LoadMetrics() {
  std::shared_ptr<const TDWriteFontCollection> collection = FontFormat->GetFontCollection();
  if (!collection) collection = HtDXSystemFontCollection();
  const String& name = FontFormat->GetFontFamilyName();
  uint32_t index = 0;
  // Tries the format's name, then the part before its last comma, then the name as DecodeFontName
  // reads it, then Arial, and at last the first family. "Foo,Bar" is thus also looked up as "Foo".
  // Only a hit on the decoded name changes FFamily.
  if (!FindFamily(*collection, name, index)) {
    const size_t comma = name.rfind(u',');
    if (comma == String::npos || !FindFamily(*collection, name.substr(0, comma), index)) {
      String decoded;
      THtFontStyles decodedStyle;
      THtFontStretch decodedStretch;
      DecodeFontName(name, decoded, decodedStyle, decodedStretch);
      if (FindFamily(*collection, decoded, index))
        FFamily = decoded;
      else if (!FindFamily(*collection, u"Arial", index))
        index = 0;
    }
  }
  const auto family = collection->GetFontFamily(index);
  Font = family ? family->GetFirstMatchingFont(FontFormat->GetFontWeight(), FontFormat->GetFontStretch(),
                                               FontFormat->GetFontStyle())
                : nullptr;
  if (!Font) throw platform::Exception(std::string_view("The font has no face to match"));
  const TDWriteFontMetrics m = Font->GetMetrics();
  if (m.designUnitsPerEm == 0) throw platform::Exception(std::string_view("The font's metrics cannot be read"));
  const float upm = m.designUnitsPerEm;
  // Points to pixels at 96 per inch: 12 becomes 16. Underline and strike scale with this, ascent,
  // descent and gap with FHeight.
  const float pt = FSize * 96 / 72;
  Fixed = false;
  // Design positions grow upwards, so the sign is turned, and half the thickness is taken off.
  // Position -200, thickness 100, em 1000 and pt 16 give (200 - 50) / 1000 * 16 = 2.4 below the
  // baseline.
  Underline = (-static_cast<float>(m.underlinePosition) - static_cast<float>(m.underlineThickness) / 2) / upm * pt;
  UnderlineHeight = std::max(1, static_cast<int32_t>(std::trunc(m.underlineThickness / upm * pt)));
  Strike = m.strikethroughPosition / upm * pt;
  Ascent = m.ascent / upm * FHeight;
  Descent = m.descent / upm * FHeight;
  LineGap = m.lineGap / upm * FHeight;

  std::unique_ptr<TDWriteTextLayout> layout;
  TDWriteTextMetrics metrics;
  DWriteCreateTextLayout(u"i", FontFormat, kUnbounded, kUnbounded, layout);
  TDWriteLineMetrics line;
  uint32_t lines = 0;
  if (layout && layout->GetLineMetrics(&line, 1, lines) >= 0) {
    TDWriteLineSpacingMethod method;
    FontFormat->GetLineSpacing(method, LineSpacing, BaseLine);
    LineHeight = Ascent + Descent + LineSpacing;
  } else {
    LineSpacing = 0;
    BaseLine = Ascent + LineGap;
    LineHeight = Ascent + Descent + LineGap;
  }
  MinCharWidth = layout && layout->GetMetrics(metrics) >= 0 ? metrics.widthIncludingTrailingWhitespace : 0;

  SpaceWidth = 0;
  FontFace = Font->CreateFontFace();
  if (FontFace)
    if (const uint16_t space = FontFace->GlyphIndex(U' '))
      SpaceWidth = static_cast<float>(FontFace->DesignAdvance(space)) / upm * FHeight;
  // Without a usable space glyph, five spaces are measured and averaged. The canvas class receives
  // this font while it is still loading, so FontFormat must be set by now; with no owner or canvas
  // class the width stays 0.
  if (SpaceWidth == 0 && FOwner && FOwner->CanvasClass)
    SpaceWidth = FOwner->CanvasClass->MeasureString(u"     ", this, HtDefaultTextStyle(), 1, 1, -1) / 5;
}

std::shared_ptr<const platform::text::TFontFace> THtFontDX::DocumentFace() const {
  if (!Font || !Font->Face() || Font->Face()->Installed()) return nullptr;
  return Font->Face();
}

float THtFontDX::XHeightRatio() const {
  if (!Font) return 0;
  const TDWriteFontMetrics m = Font->GetMetrics();
  if (m.xHeight == 0 || m.designUnitsPerEm == 0) return 0;
  return static_cast<float>(m.xHeight) / m.designUnitsPerEm;
}

bool THtFontDX::CreateMeter(const String& s, TObject*& Meter) {
  Meter = nullptr;
  if (s.empty() || !FontFormat || !FontFace) return false;
  auto context = std::make_unique<THtDXMeterContext>();
  context->FB = ScriptFontFallback(FStyle.Contains(hfsItalic) ? 1 : 0);
  if (!context->FB) return false;
  context->FC = FontFormat->GetFontCollection();
  if (!context->FC) return false;
  context->Fam = FontFormat->GetFontFamilyName();
  if (context->Fam.empty()) return false;
  // FallbackRunFaces compares with this name to recognise the font's own face, so it has to be
  // filled before a meter is used.
  if (FFallbackBaseFamily.empty() && Font) FFallbackBaseFamily = FontFamilyNameEn(*Font);
  // The text fallback reads: the whole text, left to right, one locale.
  context->Src = std::make_shared<TDWTextSource>(s, false, u"en-us");
  Meter = context.release();
  return true;
}

// Meter must come from CreateMeter for the same text: characters are read from the meter's source,
// while s only bounds the range. A null or foreign meter gives no runs.
THtRunFaces THtFontDX::FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject* Meter) {
  THtRunFaces runs;
  auto* context = dynamic_cast<THtDXMeterContext*>(Meter);
  if (!context || !context->FB || Start < 1) return runs;
  uint32_t p = static_cast<uint32_t>(Start - 1);
  // Widened to 64 bits so that a large Count cannot overflow. Ten characters with Start 4 and
  // Count 20 give p = 3 and end = 10.
  const uint32_t end = static_cast<uint32_t>(std::min<int64_t>(int64_t{Start} - 1 + std::max(Count, 0), s.size()));
  while (p < end) {
    uint32_t mapped = 0;
    std::shared_ptr<TDWriteFont> font;
    float scale = 1;
    if (context->FB->MapCharacters(*context->Src, p, end - p, context->FC, context->Fam, FontFormat->GetFontWeight(),
                                   FontFormat->GetFontStyle(), FontFormat->GetFontStretch(), mapped, font,
                                   scale) < 0 ||
        mapped == 0) {
      // A failed mapping, or one that covers nothing, gives the rest to the font's own face. It
      // also makes sure that p advances, so the loop ends.
      font.reset();
      mapped = end - p;
      scale = 1;
    }
    mapped = std::min(mapped, end - p);
    String family = font ? FontFamilyNameEn(*font) : String();
    if (platform::SameText(family, FFallbackBaseFamily)) family.clear();
    const bool color = !family.empty() && font && font->IsColorFont();
    if (!runs.empty() && platform::SameText(runs.back().Family, family) && runs.back().Color == color &&
        runs.back().Scale == scale) {
      runs.back().Count += static_cast<int32_t>(mapped);
    } else {
      THtRunFace face;
      // Offsets count from the requested start: with Start 4 and p = 5 the run begins at 2.
      face.Offs = static_cast<int32_t>(p) - Start + 1;
      face.Count = static_cast<int32_t>(mapped);
      face.Family = family;
      face.Scale = scale;
      face.Color = color;
      face.X = 0;
      face.W = -1;
      runs.push_back(std::move(face));
    }
    p += mapped;
  }
  return runs;
}

// --- text objects ---

THtTextObjectDX::THtTextObjectDX() = default;

THtTextObjectDX::~THtTextObjectDX() = default;

namespace {

// Turns 1-based positions into the layout's 0-based ranges: (3, 4) becomes {2, 4}. Negative values
// are raised to 0 first, since the unsigned cast would make them huge.
TDWriteTextRange RangeOf(int32_t FirstChar, int32_t Length) {
  return {static_cast<uint32_t>(std::max(FirstChar - 1, 0)), static_cast<uint32_t>(std::max(Length, 0))};
}

}  // namespace

void THtTextObjectDX::SetAlignment(THAlign Align) {
  if (Layout && Align == thJustify) Layout->SetTextAlignment(TDWriteTextAlignment::Justified);
}

void THtTextObjectDX::SetColor(uint32_t AColor, int32_t AFirstChar, int32_t ALength) {
  if (!Layout || !Owner) return;
  Layout->SetDrawingEffect(TDXBrush::Solid(AColor), RangeOf(AFirstChar, ALength));
}

void THtTextObjectDX::SetStyle(THtFontStyles Style, int32_t FirstChar, int32_t ALength, uint32_t AUnderlineColor,
                               TCSSTextDecorationStyle AUnderlineStyle) {
  if (Layout) {
    // The order differs from FormatWeight: Black or Extrabold wins over Bold here, so Bold with
    // Black gives 900. Without a weight flag the range is set to 400, whatever the format's
    // weight.
    int32_t weight = 400;
    if (Style.Contains(hfsThin))
      weight = 100;
    else if (Style.Contains(hfsMedium))
      weight = 500;
    else if (Style.Contains(hfsSemibold))
      weight = 600;
    else if (Style.Contains(hfsExtrabold))
      weight = 800;
    else if (Style.Contains(hfsBlack))
      weight = 900;
    else if (Style.Contains(hfsBold))
      weight = 700;
    else if (Style.Contains(hfsLight))
      weight = 300;
    else if (Style.Contains(hfsUltraLight))
      weight = 200;
    const TDWriteTextRange range = RangeOf(FirstChar, ALength);
    Layout->SetFontWeight(weight, range);
    Layout->SetFontStyle(Style.Contains(hfsItalic) ? TDWriteFontStyle::Italic : TDWriteFontStyle::Normal, range);
    Layout->SetStrikethrough(Style.Contains(hfsStrikeOut), range);
  }
  if (!Style.Contains(hfsUnderline)) return;
  // A range that starts where the last one ended extends it: {1, 3} followed by start 4, length 2
  // becomes {1, 5}. Only the last record is tested.
  if (!Underlines.empty() && Underlines.back().ustart + Underlines.back().ulength == FirstChar &&
      Underlines.back().ucolor == AUnderlineColor) {
    Underlines.back().ulength += ALength;
    return;
  }
  Underlines.push_back({FirstChar, ALength, AUnderlineColor, AUnderlineStyle});
}

}  // namespace vyk
