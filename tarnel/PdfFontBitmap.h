// TPdfFontBitmap: a Type 3 font (ISO 32000-1, 9.6.5) over a face that has colour bitmaps
// and no outlines (a colour emoji face of CBDT strikes), which no PDF reader takes as a
// TrueType program. Each glyph's procedure paints the glyph's bitmap, an image XObject
// of the font's resources, in the box the strike's metrics give it; the widths are the
// face's advances, which layout measured. Codes are one byte: a face's glyphs fill as
// many fonts of 255 codes as they need, made by the face on first use
// (TPdfFontTrueType::BitmapFontOf) and shared by every page.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnel/PdfFont.h"

namespace tarnel {

class TPdfDocument;
class TPdfFontTrueType;

class TPdfFontBitmap : public TPdfFont {
 public:
  // Glyphs a font: codes 1 to 255 (0 is kept for text extraction).
  static constexpr size_t kGlyphs = 255;
  // A bitmap wider or taller than this (pixels) is not drawn.
  static constexpr int32_t kMaxBitmapSide = 512;

  // AFace: the WinAnsi face whose glyphs the font draws.
  TPdfFontBitmap(TPdfDocument* ADoc, TPdfFontTrueType* AFace);

  bool Full() const { return fGlyphs.size() >= kGlyphs; }
  // The next code, given to Glyph drawn at Width (1/1000 em); the font must not be full.
  uint8_t AddGlyph(uint16_t Glyph, uint16_t Width);
  // The glyph procedures, their pictures, widths and ToUnicode map.
  void PrepareForSaving() override;

 private:
  TPdfDocument* fDoc;
  TPdfFontTrueType* fFace;
  // By code.
  std::vector<uint16_t> fGlyphs, fWidths;
  bool fPrepared = false;
};

}  // namespace tarnel
