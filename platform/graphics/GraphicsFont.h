// TGraphicsFont: a face at an em size, as a graphics object draws glyphs with it. Bold
// and slanted styles the face lacks can be made from it (emboldened and sheared
// outlines). Drawing uses a FreeType face of its own, made on first use; a font is used
// by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/graphics/GraphicsTypes.h"

struct _cairo_font_face;

namespace platform::text {
class TFontFace;
}

namespace platform::graphics {

class TGraphicsPath;

class TGraphicsFont {
 public:
  TGraphicsFont(std::shared_ptr<const text::TFontFace> Face, double EmSize, bool MakeBold, bool MakeOblique);
  ~TGraphicsFont();
  TGraphicsFont(const TGraphicsFont&) = delete;
  TGraphicsFont& operator=(const TGraphicsFont&) = delete;

  const std::shared_ptr<const text::TFontFace>& Face() const { return FFace; }
  double EmSize() const { return FEmSize; }
  bool MakeBold() const { return FMakeBold; }
  bool MakeOblique() const { return FMakeOblique; }
  // None when FreeType cannot read the face's bytes.
  _cairo_font_face* FontFace() const;

 private:
  std::shared_ptr<const text::TFontFace> FFace;
  double FEmSize;
  bool FMakeBold;
  bool FMakeOblique;
  mutable _cairo_font_face* FFontFace = nullptr;
  mutable bool FTried = false;
};

// Adds the outlines of the glyphs, each at its origin (on the baseline), to Path.
void AddGlyphOutlines(TGraphicsPath& Path, const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                      std::span<const TPointD> Origins);

}  // namespace platform::graphics
