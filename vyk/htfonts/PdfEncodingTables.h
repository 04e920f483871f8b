// The static encoding tables of ISO 32000-1, Annex D (generated into
// PdfEncodingTables.generated.cpp by scripts/generate/font_resources.py).
#pragma once

#include <array>
#include <cstdint>

namespace vyk {

// A glyph of the Latin character set with its code in each encoding (0: absent).
struct TPdfLatinGlyph {
  const char* Name;
  uint16_t Unicode;
  uint8_t Std, Mac, Win, Pdf;
};

struct TPdfSymbolGlyph {
  const char* Name;
  uint16_t Unicode;
  uint8_t Code;
};

extern const std::array<TPdfLatinGlyph, 229> kPdfLatinGlyphs;
extern const std::array<TPdfSymbolGlyph, 189> kPdfSymbolGlyphs;

}  // namespace vyk
