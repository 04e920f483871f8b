// THtFont: the device-independent font of a canvas. The requested family name is
// decoded into the family used plus the weight, stretch and slant its suffixes
// imply; a back end binds the font to its device and fills in the metrics. Fonts are
// made and cached by a font collection, through the font class of its canvas class.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/FallbackMap.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"

namespace platform::text {
class TFontFace;
}

namespace vyk {

using platform::String;

constexpr THtFontStretch fsStretchNormal = fsNormal;

// The font family's class reference: the virtual constructor and the class-level
// operations.
class THtFontClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtFont* Create(THtFontCollection* AOwner, const String& AFamily, float AHeight,
                          THtFontStyles AStyle) const = 0;
  // The canvas class whose MeasureString measures with fonts of this class; none in
  // the base.
  virtual THtCanvasClass CanvasClass() const { return nullptr; }
  // Fonts of this class take the collection's locale into account.
  virtual bool LocaleSensitive() const { return false; }
};

template <class T, class TInfo = THtFontClassInfo>
class THtFontClassOf final : public TInfo {
 public:
  using TInfo::TInfo;

  THtFont* Create(THtFontCollection* AOwner, const String& AFamily, float AHeight,
                  THtFontStyles AStyle) const override {
    return new T(AOwner, AFamily, AHeight, AStyle);
  }
};

// In a font class derived from THtFont (it must offer the constructor of THtFont).
// TInfoName is the record type with the class-level operations.
#define HT_FONT_CLASS(TName, TInfoName)                             \
 public:                                                            \
  static const ::vyk::THtFontClassOf<TName, TInfoName> ClassInfo;   \
  ::vyk::THtFontClass ClassType() const override { return &ClassInfo; }

#define HT_FONT_CLASS_IMPL(TName, TParentName, TInfoName) \
  constinit const ::vyk::THtFontClassOf<TName, TInfoName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtFont : public TObject {
 public:
  static const THtFontClassOf<THtFont> ClassInfo;
  virtual THtFontClass ClassType() const { return &ClassInfo; }

  // Decodes the family name (its suffixes, then the canvas class's family decoding)
  // and takes the collection's locale.
  THtFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle);
  ~THtFont() override;

  // --- virtual operations, in slot order (the constructor and the class-level
  // operations sit on the class reference) ---
  virtual void SetScale(float Value) { FScale = Value; }
  // Back ends also rebuild their device font.
  virtual void ApplyStyle(THtFontStyles Value) { FStyle = Value; }
  THtCanvasClass CanvasClass() const { return ClassType()->CanvasClass(); }
  // A measuring context for s, freed by the caller; none in the base.
  virtual bool CreateMeter(const String& s, TObject*& Meter);
  // The faces of Count characters of s from Start (1-based); none: no split.
  virtual THtRunFaces FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject* Meter);
  // Whether measured runs are kept in FMeterRuns.
  virtual bool CachesMeterRuns() const { return false; }
  // Meter units per unit of the run faces' X and W.
  virtual float FaceUnitScale() const { return 1; }
  // 0: unknown.
  virtual float XHeightRatio() const { return 0; }
  virtual bool MeasureFallbackMap(const String& s, THtFallbackMap& AMap);
  // The document's own face the font measures and draws with (a web or embedded font),
  // which an exporter must embed as it is; none for an installed face.
  virtual std::shared_ptr<const platform::text::TFontFace> DocumentFace() const { return nullptr; }

  // --- static operations ---
  // Cuts a style, a stretch and a weight suffix off AName.
  static void DecodeFontName(std::u16string_view AName, String& AFamily, THtFontStyles& AStyle,
                             THtFontStretch& AStretch);
  // Cuts a style suffix off Name when the family-known hook knows what remains;
  // false (Base = Name) otherwise.
  static bool StripFamilyStyleSuffix(std::u16string_view Name, String& Base, THtFontStyles& Style);
  // The style and weight that the family name carried stay in force.
  void SetStyle(THtFontStyles Value);
  bool HeavyBold() const;
  int32_t Weight() const;
  void SetChromeGap(int32_t AGap) {
    ChromeBox = true;
    ChromeGap = AGap;
  }
  // The text as segments of one face each (font fallback planning).
  bool MeasureFallbackMapEx(const String& s, THtFallbackMap& AMap, bool AKeepSlots);

  // --- properties ---
  const String& Name() const { return FName; }
  const String& Family() const { return FFamily; }
  float Size() const { return FSize; }
  float Height() const { return FHeight; }
  const String& FontKey() const { return FFontKey; }
  void SetFontKey(const String& Value) { FFontKey = Value; }
  THtFontCollection* Owner() const { return FOwner; }
  const String& Locale() const { return FLocale; }
  THtFontStyles Style() const { return FStyle; }
  float Scale() const { return FScale; }
  THtFontStyles NameStyle() const { return FNameStyle; }
  THtFontStyles NameWeight() const { return FNameWeight; }
  bool NameHeavy() const { return FNameHeavy; }

  // --- public fields ---
  THtFontStretch Stretch = fsStretchNormal;
  std::vector<String> FontFeatureSettings;
  float FixedCharWidth = 0;
  float MinCharWidth = 0;
  float SpaceWidth = 0;
  bool Custom = false;
  bool Fixed = false;
  float Ascent = 0;
  float Descent = 0;
  float LineHeight = 0;
  float UnderlinePosition = 0;
  float UnderlineThikness = 0;
  float StrikeoutPosition = 0;
  bool ChromeBox = false;
  int32_t ChromeGap = 0;

 protected:
  String FFontKey;
  float FSize = 0;
  float FHeight = 0;
  String FName;
  String FFamily;
  float FScale = 1;
  THtFontStyles FStyle;
  THtFontStyles FNameStyle;
  THtFontStyles FNameWeight;
  bool FNameHeavy = false;
  THtFontCollection* FOwner = nullptr;
  // Measured word runs by weight, slant and text; made on first use.
  std::unique_ptr<THtStringList> FMeterRuns;
  String FLocale;
};

}  // namespace vyk
