#include "vyk/htcanvas/Font.h"

#include <array>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htdictionary.h"

namespace vyk {

namespace {

struct TFamilyWeightSuffix {
  std::u16string_view Suffix;
  int32_t Weight;
};

struct TFamilyStretchSuffix {
  std::u16string_view Suffix;
  THtFontStretch Stretch;
};

struct TFamilyStyleSuffix {
  std::u16string_view Suffix;
  bool Bold;
  bool Italic;
};

// In match order: the first entry whose suffix ends the lower-cased name applies.
constexpr std::array<TFamilyWeightSuffix, 12> kWeightSuffixes{{
    {u" thin", 100},
    {u" extralight", 200},
    {u" ultralight", 200},
    {u" light", 300},
    {u" regular", 400},
    {u" medium", 500},
    {u" demibold", 600},
    {u" semibold", 600},
    {u" extrabold", 800},
    {u" ultrabold", 800},
    {u" black", 900},
    {u" heavy", 900},
}};

constexpr std::array<TFamilyStretchSuffix, 9> kStretchSuffixes{{
    {u" ultracondensed", fsUltraCondensed},
    {u" extracondensed", fsExtraCondensed},
    {u" condensed", fsCondensed},
    {u" narrow", fsCondensed},
    {u" semicondensed", fsSemiCondensed},
    {u" semiexpanded", fsSemiExpanded},
    {u" expanded", fsExpanded},
    {u" extraexpanded", fsExtraExpanded},
    {u" ultraexpanded", fsUltraExpanded},
}};

constexpr std::array<TFamilyStyleSuffix, 18> kStyleSuffixes{{
    {u" bold italic", true, true},
    {u" bold oblique", true, true},
    {u" bolditalic", true, true},
    {u" boldoblique", true, true},
    {u"-bolditalic", true, true},
    {u"-boldoblique", true, true},
    {u",bolditalic", true, true},
    {u",bold italic", true, true},
    {u" bold", true, false},
    {u"-bold", true, false},
    {u",bold", true, false},
    {u" italic", false, true},
    {u"-italic", false, true},
    {u",italic", false, true},
    {u" oblique", false, true},
    {u"-oblique", false, true},
    {u"-roman", false, false},
    {u"-regular", false, false},
}};

constexpr uint32_t kWeightBits = 0x7F0;  // hfsThin .. hfsBlack

bool EndsWith(std::u16string_view S, std::u16string_view Suffix) {
  return S.size() >= Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

// Cuts the first matching stretch suffix off Name (untrimmed).
String CutStretch(std::u16string_view Name, THtFontStretch& Stretch) {
  const String lower = AnsiLowerCase(Name);
  for (const auto& entry : kStretchSuffixes)
    if (EndsWith(lower, entry.Suffix)) {
      Stretch = entry.Stretch;
      return String(Name.substr(0, Name.size() - entry.Suffix.size()));
    }
  Stretch = fsStretchNormal;
  return String(Name);
}

String CutWeight(std::u16string_view Name, int32_t& Weight) {
  const String lower = AnsiLowerCase(Name);
  for (const auto& entry : kWeightSuffixes)
    if (EndsWith(lower, entry.Suffix)) {
      Weight = entry.Weight;
      return String(Name.substr(0, Name.size() - entry.Suffix.size()));
    }
  Weight = 400;
  return String(Name);
}

void AddWeightBit(int32_t Weight, THtFontStyles& Style) {
  switch (Weight) {
    case 100: Style.Include(hfsThin); break;
    case 200: Style.Include(hfsUltraLight); break;
    case 300: Style.Include(hfsLight); break;
    case 500: Style.Include(hfsMedium); break;
    case 600: Style.Include(hfsSemibold); break;
    case 700: Style.Include(hfsBold); break;
    case 800: Style.Include(hfsExtrabold); break;
    case 900: Style.Include(hfsBlack); break;
    default: break;
  }
}

THtFontStyles StylesOfBits(uint32_t Bits) {
  THtFontStyles s;
  for (int b = hfsBold; b <= hfsBlack; ++b)
    if ((Bits >> b) & 1) s.Include(static_cast<THtFontStyle>(b));
  return s;
}

}  // namespace

constinit const THtFontClassOf<THtFont> THtFont::ClassInfo{"THtFont", nullptr};

THtFont::THtFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
    : FSize(AHeight * 72 / 96), FHeight(AHeight), FName(AFamily), FStyle(AStyle), FOwner(AOwner) {
  if (FOwner) FLocale = FOwner->Locale;
  THtFontStyles decoded;
  DecodeFontName(FName, FFamily, decoded, Stretch);
  FStyle = StylesOfBits(FStyle.Bits() | decoded.Bits());
  FNameWeight = StylesOfBits(decoded.Bits() & kWeightBits);
  FNameHeavy = decoded.Contains(hfsExtrabold) || decoded.Contains(hfsBlack);
  String stripped;
  StripFamilyStyleSuffix(FName, stripped, FNameStyle);
  if (FOwner && FOwner->CanvasClass) {
    FOwner->CanvasClass->DecodeFontFamily(FFamily);
    FOwner->CanvasClass->DecodeFontFamily(FName);
  }
  FScale = 1;
}

THtFont::~THtFont() = default;

bool THtFont::CreateMeter(const String&, TObject*& Meter) {
  Meter = nullptr;
  return true;
}

THtRunFaces THtFont::FallbackRunFaces(const String&, int32_t, int32_t, TObject*) { return {}; }

bool THtFont::MeasureFallbackMap(const String& s, THtFallbackMap& AMap) { return MeasureFallbackMapEx(s, AMap, false); }

void THtFont::DecodeFontName(std::u16string_view AName, String& AFamily, THtFontStyles& AStyle,
                             THtFontStretch& AStretch) {
  String base;
  StripFamilyStyleSuffix(AName, base, AStyle);
  int32_t weight = 400;
  AFamily = CutWeight(CutStretch(base, AStretch), weight);
  AddWeightBit(weight, AStyle);
}

bool THtFont::StripFamilyStyleSuffix(std::u16string_view Name, String& Base, THtFontStyles& Style) {
  Base = String(Name);
  if (!HtFamilyKnown) return false;
  const String lower = AnsiLowerCase(Name);
  for (const auto& entry : kStyleSuffixes) {
    if (entry.Suffix.size() >= lower.size() || !EndsWith(lower, entry.Suffix)) continue;
    // An installed family keeps its full name.
    if (HtFamilyKnown(Name)) return false;
    std::u16string_view cut = Name.substr(0, Name.size() - entry.Suffix.size());
    while (!cut.empty() && cut.back() <= u' ') cut.remove_suffix(1);
    if (!HtFamilyKnown(cut)) {
      THtFontStretch stretch;
      int32_t weight;
      if (!HtFamilyKnown(CutWeight(CutStretch(cut, stretch), weight))) return false;
    }
    Base = String(cut);
    if (entry.Bold) Style.Include(hfsBold);
    if (entry.Italic) Style.Include(hfsItalic);
    return true;
  }
  return false;
}

void THtFont::SetStyle(THtFontStyles Value) {
  ApplyStyle(StylesOfBits(Value.Bits() | FNameStyle.Bits() | FNameWeight.Bits()));
}

bool THtFont::HeavyBold() const {
  return FNameHeavy && FStyle.Contains(hfsBold) && (FStyle.Contains(hfsExtrabold) || FStyle.Contains(hfsBlack));
}

int32_t THtFont::Weight() const {
  if (HeavyBold()) return FStyle.Contains(hfsBlack) ? 900 : 800;
  if (FStyle.Contains(hfsBold)) return 700;
  static constexpr std::array<std::pair<THtFontStyle, int32_t>, 7> kOrder{{{hfsThin, 100},
                                                                          {hfsUltraLight, 200},
                                                                          {hfsLight, 300},
                                                                          {hfsMedium, 500},
                                                                          {hfsSemibold, 600},
                                                                          {hfsExtrabold, 800},
                                                                          {hfsBlack, 900}}};
  for (const auto& [style, weight] : kOrder)
    if (FStyle.Contains(style)) return weight;
  return 400;
}

}  // namespace vyk
