// Colour glyphs of a face's bitmap strikes (CBDT/CBLC, sbix), as FreeType decodes them
// with FT_LOAD_COLOR: for writers that draw a face without outlines as pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text/FontFace.h"

namespace platform::text {

struct TColorGlyphBitmap {
  int32_t Width = 0, Height = 0;
  // The strike's pixels to the em; the bitmap's left edge right of the pen and its top
  // above the baseline, in pixels.
  int32_t PixelsPerEm = 0, Left = 0, Top = 0;
  // Rows top-down, four bytes a pixel: blue, green, red, alpha (not premultiplied).
  std::vector<uint8_t> Pixels;
};

// Reads the glyphs of one face from its largest strike; not shared between threads.
class TColorBitmapReader {
 public:
  explicit TColorBitmapReader(const TFontFace& Face);
  // The glyph's bitmap; false when the face has no strike, the glyph no colour bitmap,
  // or one wider or taller than MaxSide pixels.
  bool Read(uint32_t Glyph, int32_t MaxSide, TColorGlyphBitmap& Out);

 private:
  TFreeTypeFace FFace;
  int32_t FPixelsPerEm = 0;
};

}  // namespace platform::text
