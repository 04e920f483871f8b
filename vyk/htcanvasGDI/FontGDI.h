// THtFontGDI: the reference canvas's font. Its device font has an em of 1000 pixels and
// sits in a text device of its own (FFontDC), so everything measured with it is in
// thousandths of the em; FHeight / 1000 turns that into canvas units. A family the
// collection holds as a private font wins over the installed fonts; a family nothing
// has gives the default face, whose name the font then carries.
//
// Beside that it keeps what the text machinery learns about it: the substitute faces
// of tall-cell fonts, the map faces fallback pieces draw with, the cached verdicts on
// linked drawing and the Han slot caches.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/Font.h"

namespace vyk {

// A substitute face of a font, at a scale of its em.
struct THtGdiMapFace {
  String Family;
  float Scale = 1;
  int32_t Weight = 400;
  uint8_t Italic = 0;
  uint8_t StrikeOut = 0;
  // None when the face could not be made; the entry stays so it is not tried again.
  std::shared_ptr<platform::text::TDeviceFont> Handle;
  int32_t Ascent = 0;
  bool ColorRead = false;
  bool IsColor = false;
};

// A face preferred for ideographs in the document's locale.
struct THtGdiHanSlot {
  String Family;
  float Scale = 1;
  int32_t Delta = 0;
};

constexpr int32_t kHanPageCount = 110;
constexpr int32_t kHanMaxFaces = 250;

// The Han slots of one style.
struct THtGdiHanCache {
  int32_t Style = 0;  // the bold and italic bits
  int32_t Ref = 0;    // reference ideograph width; 0 not measured, -1 unusable
  std::array<std::unique_ptr<std::array<int32_t, 256>>, kHanPageCount> Pages;
  std::vector<THtGdiHanSlot> Faces;
};

class THtFontGDIClass : public THtFontClassInfo {
 public:
  using THtFontClassInfo::THtFontClassInfo;

  THtCanvasClass CanvasClass() const override;
  bool LocaleSensitive() const override { return true; }
};

class THtFontGDI : public THtFont {
  HT_FONT_CLASS(THtFontGDI, THtFontGDIClass)
 public:
  // Raises platform::Exception "Invalid font parameter" when neither the family nor
  // the default face gives a font.
  THtFontGDI(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle);
  ~THtFontGDI() override;

  // Rebuilds the device font unless only the underline changed.
  void ApplyStyle(THtFontStyles Value) override;
  // False for an empty text, no height, a tall-cell font or right-to-left text.
  bool CreateMeter(const String& s, TObject*& Meter) override;
  // The face pieces of Count characters of s from Start (1-based).
  THtRunFaces FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject* Meter) override;
  bool CachesMeterRuns() const override { return true; }
  float FaceUnitScale() const override { return FHeight / 1000; }
  // sxHeight over the em from the face's OS/2 table (version 2 on); 0 without.
  float XHeightRatio() const override;
  std::shared_ptr<const platform::text::TFontFace> DocumentFace() const override;

  // Makes the device font and the metrics.
  void UpdateFont();
  // Font selected into FFontDC again.
  void ReselectFont() { FFontDC.Select(Font); }
  // The description Font was made from.
  platform::text::TLogFont LogFont() const;
  // A probe face of the family with the style of Font and an em of 1000 pixels; none
  // when the family is not installed.
  std::shared_ptr<platform::text::TDeviceFont> CreateProbeFont(const String& Face) const;

  // The 1000-pixel font.
  std::shared_ptr<platform::text::TDeviceFont> Font;
  platform::text::TTextDevice FFontDC;
  float FDrawShift = 0;
  // The cell ascent of a tall-cell font (cell more than twice its em); 0 otherwise.
  int32_t FTallCellAscent = 0;
  std::shared_ptr<platform::text::TDeviceFont> FTallFallback;
  std::shared_ptr<platform::text::TDeviceFont> FChromeTimes;
  std::shared_ptr<platform::text::TDeviceFont> FChromeTahoma;
  // Supplementary-plane ranges (first, last pairs) the font maps.
  std::vector<uint32_t> FTallAstral;
  bool FTallAstralRead = false;
  std::vector<THtGdiMapFace> FMapFaces;
  // Linked-drawing verdicts by weight, slant and text; made on first use.
  std::unique_ptr<THtStringList> FLinkedRuns;
  std::vector<std::unique_ptr<THtGdiHanCache>> FHanCaches;
};

}  // namespace vyk
