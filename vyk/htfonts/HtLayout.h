// A glyph run made from text: the characters, the glyphs the font gives them, and
// their placement.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htfonts/forward.h"

namespace vyk {

struct THtLayoutGlyph {
  TOTFFont* Font = nullptr;  // the font that draws the glyph
  uint32_t Code = 0;         // code point
  uint16_t Glyph = 0;
  float XOffset = 0;
  float YOffset = 0;
  float Advance = 0;
};

struct THtLayout {
  TOTFFont* Font = nullptr;
  float Size = 0;  // pixels
  std::vector<THtLayoutGlyph> Glyphs;
};

}  // namespace vyk
