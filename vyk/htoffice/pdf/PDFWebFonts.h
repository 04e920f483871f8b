// The embedded font programs as web fonts: each PDF font that has a program gets an
// @font-face rule whose font maps exactly the characters the page text writes for the
// font's codes to the glyphs those codes draw, with only the glyphs reached. Also the
// CIDToGIDMap questions the font loader and the output maps ask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vyk {

class TFastString;
class THtCMap;
class TPDFDocument;
class TPDFFont;

// The font has CIDToGIDMap bytes and its encoding is no CMap.
bool UsesCIDToGIDMap(const TPDFFont& Font);
// The glyph a CID draws (its CIDToGIDMap entry, else the CID); -1 when that is no glyph
// of the program, or an empty glyph without advance.
int32_t GlyphForCID(const TPDFFont& Font, int64_t CID);
bool HasGlyphForCode(const TPDFFont& Font, int64_t Code);
// The character the page text writes for Code through Map: the record's value, or
// the code moved by the font's offset; a tab is written as U+2005.
uint32_t CodeToCharacter(const TPDFFont& Font, const THtCMap* Map, uint32_t Code);
// Single-code ligature records of a composite font's output map take the code's own
// private value when nothing else takes it and the code draws a glyph, so that the
// web font can reach the ligature glyph.
void AssignLigatureCodes(TPDFFont& Font);
// The @font-face rules, one UTF-8 string each, in the order written.
using TWebFontRules = std::vector<std::string>;

// Appends the @font-face rules of every font with a program to CSS.
void BuildWebFonts(TPDFDocument& Document, TFastString& CSS);
// The same for the fonts loaded since the last call (each stream counts the fonts it
// has written), so that a document written page by page gives each rule once; each
// program written is then released (TPDFFontStream::Release).
void BuildNewWebFonts(TPDFDocument& Document, TWebFontRules& CSS);

}  // namespace vyk
