// What the second canvas family's text shares process-wide: the installed fonts'
// collection, the two typographies (the default feature set and the editor's empty
// one), the measuring cache, and the renderer that draws layouts with per-character
// spacing and outlines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvasDX/DXWriteLayout.h"

namespace vyk {

using platform::String;

class THtFont;
class THtPen;
class TFastStringList;
struct THtTextStyle;

// The installed fonts' collection, made on first use and kept for the process.
std::shared_ptr<TDWriteFontCollection> HtDXSystemFontCollection();
// The English (else the first) name of every family of the collection that can be read.
void ListFontFamilies(const TDWriteFontCollection& Collection, TFastStringList& List);

// Makes the default and the editor typographies (once).
void InitTypographies();
const std::shared_ptr<const TDWriteTypography>& DefaultTypography();
const std::shared_ptr<const TDWriteTypography>& EditorTypography();
// The font's feature settings ("tag=value" each, value 1 when missing or not a
// number; "auto" and tags not four characters long skipped), then the default features
// they do not name; the default typography for a font without settings.
std::shared_ptr<const TDWriteTypography> TypographyForFont(const THtFont& Font);

// The measuring cache: widths by font format, size, weight, slant, Times, editor mode,
// family and text; emptied when it reaches kDXWidthCacheLimit entries.
inline constexpr size_t kDXWidthCacheLimit = 0x40000;
void HtDXClearWidthCache();
size_t HtDXWidthCacheCount();
// How many layouts measuring made so far.
int64_t HtDXMeasureLayoutCount();

// Shut-down: the typographies, the cache and the installed fonts' collection go.
void FreeDXText();

class THtCanvasDX;

// Draws a layout's glyph runs on the canvas passed as context: every glyph advance
// grows by the letter spacing and by the spacing given after its character, glyphs
// are outlined with the pen when asked, strike-through lines are drawn in the text
// colour; underlines and inline objects are the canvas's. Glyphs without a drawing
// effect are filled with Fill when it is set (a gradient or picture fill), else with
// the canvas's solid brush.
class TDXCustomTextRenderer : public IDWTextRenderer {
 public:
  bool IsPixelSnappingDisabled(void* Context) override;
  platform::graphics::TAffine GetCurrentTransform(void* Context) override;
  float GetPixelsPerDip(void* Context) override;
  HRESULT DrawGlyphRun(void* Context, float BaselineOriginX, float BaselineOriginY, TDWriteMeasuringMode Mode,
                       const TDWriteGlyphRun& Run, const TDWriteGlyphRunDescription& Description,
                       const std::shared_ptr<TDXBrush>& Effect) override;
  HRESULT DrawUnderline(void*, float, float, float, const std::shared_ptr<TDXBrush>&) override { return 0; }
  HRESULT DrawStrikethrough(void* Context, float BaselineOriginX, float BaselineOriginY,
                            const TDWriteStrikethrough& Strikethrough, const std::shared_ptr<TDXBrush>& Effect) override;
  HRESULT DrawInlineObject(void*, float, float) override { return 0; }

  const THtTextStyle* TextStyle = nullptr;
  std::vector<float> Spacing;
  THtFont* Font = nullptr;
  THtPen* OutlinePen = nullptr;
  bool Outline = false;
  // False for outlined text without a fill (SVG fill none): only the outline is drawn.
  bool FillGlyphs = true;
  std::shared_ptr<TDXBrush> Fill;
};

}  // namespace vyk
