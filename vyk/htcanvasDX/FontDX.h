// THtFontDX: the second canvas family's font. It resolves its family against the
// document's custom fonts and the installed fonts, makes a text format, reads the
// design metrics of the face the format matches and reports them in pixels, and
// splits texts into runs of fallback faces through the format's font fallback: a
// fallback of the family's own that sends Hebrew to "Times New Roman", then "Tahoma",
// and Arabic the same way for upright fonts but to "Tahoma" alone for italic ones,
// ahead of the installed fonts' fallback.
//
// THtTextObjectDX is the family's prepared text: a layout to which colour and style
// ranges are applied before the canvas draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {

class THtCanvasDX;
class TDWriteFont;
class TDWriteFontFace;
class TDWriteFontFallback;
class TDWriteFontCollection;
class TDWriteTextFormat;
class TDWriteTextLayout;
class IDWTextAnalysisSource;

class THtFontDXClass : public THtFontClassInfo {
 public:
  using THtFontClassInfo::THtFontClassInfo;

  THtCanvasClass CanvasClass() const override;
};

// What FallbackRunFaces needs for one text.
class THtDXMeterContext : public TObject {
 public:
  THtDXMeterContext();
  ~THtDXMeterContext() override;

  std::shared_ptr<const TDWriteFontFallback> FB;
  std::shared_ptr<const TDWriteFontCollection> FC;
  std::shared_ptr<IDWTextAnalysisSource> Src;
  String Fam;
};

class THtFontDX : public THtFont {
  HT_FONT_CLASS(THtFontDX, THtFontDXClass)
 public:
  THtFontDX(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle);
  ~THtFontDX() override;

  // False for an empty text or a font without format or face, and without a fallback.
  bool CreateMeter(const String& s, TObject*& Meter) override;
  // Runs of one fallback family, scale and colour flag; the font's own face has an
  // empty family.
  THtRunFaces FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject* Meter) override;
  // xHeight over the em of the matched face; 0 when either is unknown.
  float XHeightRatio() const override;
  std::shared_ptr<const platform::text::TFontFace> DocumentFace() const override;

  void BuildFormat();
  // Raises platform::Exception when the matched face has no metrics.
  void LoadMetrics();

  String FFallbackBaseFamily;
  float Underline = 0;
  float Strike = 0;
  int32_t UnderlineHeight = 1;
  float LineSpacing = 0;
  float BaseLine = 0;
  float LineGap = 0;
  bool IsTimes = false;
  std::shared_ptr<TDWriteTextFormat> FontFormat;
  std::shared_ptr<TDWriteFont> Font;
  std::shared_ptr<TDWriteFontFace> FontFace;

 private:
  // The format of Family in the installed fonts at this font's weight and style.
  void ArialFormat(int32_t Weight, int32_t Style);
};

// The face name the platform's font mapper gives a family: the family itself when it
// is installed, else the face the mapper falls back to.
String GdiFaceName(const String& Family);

// The fallback of one kind (0 upright, 1 italic), made once per process: the kind's
// own when it could be made, else the installed fonts' fallback; none without that.
std::shared_ptr<const TDWriteFontFallback> ScriptFontFallback(int32_t Kind);
// Sets the kind's own fallback on the format.
void ApplyScriptFallback(TDWriteTextFormat& Format, int32_t Kind);
// The process's fallbacks go (shut-down).
void FreeScriptFallbacks();

// The family's English name ("en-us", else the first).
String FontFamilyNameEn(const TDWriteFont& Font);

// One underlined range of a text object.
struct THtUnderlineRec {
  int32_t ustart = 0;  // 1-based
  int32_t ulength = 0;
  uint32_t ucolor = 0;
  TCSSTextDecorationStyle ustyle = tsSolid;
};

class THtTextObjectDX : public THtTextObject {
 public:
  THtTextObjectDX();
  ~THtTextObjectDX() override;

  // A brush of the colour becomes the drawing effect of the 1-based range.
  void SetColor(uint32_t AColor, int32_t AFirstChar, int32_t ALength) override;
  // Weight, slant and strike-through of the range; an underline joins the last
  // record when it continues it in the same colour.
  void SetStyle(THtFontStyles Style, int32_t FirstChar, int32_t ALength, uint32_t AUnderlineColor,
                TCSSTextDecorationStyle AUnderlineStyle) override;
  // Only justification changes the layout.
  void SetAlignment(THAlign Align) override;

  std::unique_ptr<TDWriteTextLayout> Layout;
  int32_t TextLength = 0;
  std::vector<THtUnderlineRec> Underlines;
  THtCanvasDX* Owner = nullptr;
  THtTextStyle TextStyle;
};

}  // namespace vyk
