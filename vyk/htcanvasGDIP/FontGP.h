// THtFontGP: the raster canvas's font. It carries two faces: the drawing font at the
// font's pixel height (the string path draws and measures with it, and its family's
// cell gives the line metrics), and the glyph font that places text as glyphs at an em
// of 1000 units. A family registered as a private font of the collection (or of the
// shared collection) wins over the installed fonts.
#pragma once

#include <map>
#include <memory>

#include "platform/graphics/Paint.h"
#include "vyk/htcanvas/Font.h"

namespace platform {
namespace graphics {
class TGraphicsFont;
}
namespace text {
class TFontFace;
}
}  // namespace platform

namespace vyk {

class THtFontGPClass : public THtFontClassInfo {
 public:
  using THtFontClassInfo::THtFontClassInfo;

  THtCanvasClass CanvasClass() const override;
};

class THtFontGP : public THtFont {
  HT_FONT_CLASS(THtFontGP, THtFontGPClass)
 public:
  // Raises platform::Exception "Invalid font parameter" when neither the family nor
  // "Arial" gives a font.
  THtFontGP(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle);
  ~THtFontGP() override;

  // Rebuilds the fonts unless only underline or strike-out changed.
  void ApplyStyle(THtFontStyles Value) override;
  std::shared_ptr<const platform::text::TFontFace> DocumentFace() const override;
  // Chooses both fonts and computes the metrics.
  virtual void UpdateFont();

  // The glyph font at the font's height: what the glyph font placed is drawn with it.
  const platform::graphics::TGraphicsFont& GlyphRunFont();
  // The drawing font's face made bold or slanted as asked, at the font's height: the
  // face outlined text is drawn with.
  const platform::graphics::TGraphicsFont& OutlineFont(bool Bold, bool Italic);
  // Face at the font's height, kept for this font: the string path's fallback faces.
  const platform::graphics::TGraphicsFont& FaceFont(const std::shared_ptr<const platform::text::TFontFace>& Face);

  // The drawing font.
  std::unique_ptr<platform::graphics::TGraphicsFont> Font;
  // The colour of text drawn with this font; opaque black at first.
  platform::graphics::TPaint Brush;
  // The glyph font: text placed on it at an em of 1000 units.
  std::shared_ptr<const platform::text::TFontFace> GDIFont;
  bool GDIFontBold = false;
  bool GDIFontItalic = false;
  float EMHeight = 0;
  float CellHeight = 0;
  float LineSpasing = 0;
  float InternalLeading = 0;
  float ExternalLeading = 0;

 private:
  std::unique_ptr<platform::graphics::TGraphicsFont> FGlyphRunFont;
  std::map<const platform::text::TFontFace*, std::unique_ptr<platform::graphics::TGraphicsFont>> FFaceFonts;
  std::unique_ptr<platform::graphics::TGraphicsFont> FOutlineFonts[4];
};

// Bold and italic of the glyph font (bold also for extra bold and black).
bool HtGdiBold(THtFontStyles AStyle);

}  // namespace vyk
