// Inside the graphics layer: how glyph runs reach cairo.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <cairo.h>

#include "platform/graphics/GraphicsTypes.h"

namespace platform::graphics {

class TGraphicsFont;

// The font's face and em size on the context, unhinted outlines with grey
// anti-aliasing and unrounded positions, so glyphs land where they were placed.
void SelectFont(cairo_t* Context, const TGraphicsFont& Font);
// As many glyphs as both spans hold.
std::vector<cairo_glyph_t> CairoGlyphs(std::span<const uint32_t> Glyphs, std::span<const TPointD> Origins);

}  // namespace platform::graphics
