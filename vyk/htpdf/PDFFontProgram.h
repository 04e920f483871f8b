// A face the pages drew with, as the PDF file embeds it: a Type 0 font over a
// CIDFontType2 whose CIDs are the glyph ids the content streams hold (ISO 32000-1,
// 9.7.4), the TrueType program of the glyphs drawn (9.9), the widths, the descriptor's
// metrics and the ToUnicode map (9.10.3) made from the text each glyph was drawn for.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

class TPDFFontData;
using platform::String;

struct TPDFFontProgram {
  // BaseFont and FontName: the subset tag, "+", and the embedded font's PostScript name.
  std::string Name;
  // FontFile2: the glyphs drawn (with glyph 0 and components), renumbered.
  std::vector<uint8_t> Program;
  // CIDToGIDMap: for each CID from 0 to the largest drawn, its glyph in Program as two
  // big-endian bytes (0 for CIDs not drawn). Empty when Program keeps the glyph ids.
  std::vector<uint8_t> CIDToGIDMap;
  // The CMap program mapping each CID drawn to its text.
  std::string ToUnicode;
  // Each CID drawn (glyph 0 included) with its advance in thousandths of an em.
  std::vector<std::pair<uint16_t, float>> Widths;
  // Descriptor values in thousandths of an em.
  std::array<float, 4> BBox{};
  float Ascent = 0, Descent = 0, CapHeight = 0, ItalicAngle = 0;
  int32_t Flags = 4;  // symbolic; italic and fixed pitch added where the font says so
};

// The face's font as embedded. The face's TOTFFont is subset in place: call once, when
// the pages are done. Face is the face's number (it seeds the subset tag).
TPDFFontProgram PdfFontProgram(TPDFFontData& Data, int32_t Face);

// The ToUnicode CMap program (Adobe Technical Note 5411) for glyphs and their texts;
// glyphs without text are left out.
std::string PdfToUnicodeCMap(const std::map<uint16_t, String>& GlyphTexts);

}  // namespace vyk
