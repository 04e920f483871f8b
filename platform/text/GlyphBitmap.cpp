/*
 * Selects a face's largest colour strike once, on construction, and then decodes glyphs from it
 * one by one into pixels with the alpha divided out. FPixelsPerEm is set last, after the other
 * steps of the set-up have succeeded, so while it is 0 a read answers false without touching the
 * face.
 */
#include "platform/text/GlyphBitmap.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace platform::text {

TColorBitmapReader::TColorBitmapReader(const TFontFace& Face) : FFace(Face.NewFreeTypeFace()) {
  if (!FFace) return;
  FT_Face face = FFace.Handle();
  if (!FT_HAS_COLOR(face) || !FT_HAS_FIXED_SIZES(face) || face->num_fixed_sizes <= 0) return;
  // The largest strike: the others only repeat its pictures smaller.
  int best = 0;
  for (int i = 1; i < face->num_fixed_sizes; ++i)
    if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem) best = i;
  if (FT_Select_Size(face, best) != 0) return;
  FPixelsPerEm = face->size->metrics.y_ppem;
}

bool TColorBitmapReader::Read(uint32_t Glyph, int32_t MaxSide, TColorGlyphBitmap& Out) {
  Out = {};
  if (FPixelsPerEm <= 0) return false;
  FT_Face face = FFace.Handle();
  if (Glyph >= static_cast<uint32_t>(face->num_glyphs) || FT_Load_Glyph(face, Glyph, FT_LOAD_COLOR) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) return false;
  const auto width = static_cast<int32_t>(bitmap.width), height = static_cast<int32_t>(bitmap.rows);
  // The pitch test also turns away bitmaps stored bottom-up, whose pitch FreeType gives as
  // negative: the row walk below counts from the top.
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || bitmap.pitch < 4 * width) return false;
  Out.Width = width;
  Out.Height = height;
  Out.PixelsPerEm = FPixelsPerEm;
  Out.Left = slot->bitmap_left;
  Out.Top = slot->bitmap_top;
  Out.Pixels.resize(size_t(width) * size_t(height) * 4);
  uint8_t* to = Out.Pixels.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
    for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
      // FreeType's pixels are premultiplied.
      const unsigned a = from[3];
      // Rounded to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap holds a
      // colour above its alpha to 255, and alpha 0 must not divide.
      for (int c = 0; c < 3; ++c) to[c] = a ? static_cast<uint8_t>(std::min(255u, (from[c] * 255u + a / 2) / a)) : 0;
      to[3] = static_cast<uint8_t>(a);
    }
  }
  return true;
}

}  // namespace platform::text
