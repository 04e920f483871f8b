// Glyph names to Unicode: the Adobe Glyph List with the rules that decode any glyph
// name (uniXXXX, uXXXXX, ligature names joined by "_"), and the Adobe StandardEncoding.
// The tables are generated data, read without locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vyk {

namespace glyph_tables {
struct TGlyphNameRow {
  const char* Name;
  uint16_t Code;
};
extern const TGlyphNameRow kAdobeGlyphList[];  // sorted by name
extern const size_t kAdobeGlyphListCount;
extern const char* const kStandardEncoding[256];  // null where the code has no name
}  // namespace glyph_tables

// The glyph tables are built into the program; kept as the one call every user of them
// makes first.
void EnsureGlyphTables();

class TAdobeGlyphList {
 public:
  // The code of a name in the list (also the names "Char" + two hex digits, 20 to FF);
  // false when absent.
  static bool Find(std::string_view Name, uint16_t& Code);
  // The single code point of a glyph name, 0 when unknown.
  static uint32_t GlyphToUnicode(std::string_view Name);
  // The first UTF-16 unit of the name's text, and the whole text when the name stands
  // for more than one unit (ligatures, uniXXXXYYYY, surrogate pairs).
  static void DecodeGlyphName(std::string_view Name, int32_t& Code, std::u16string& Text);
};

// The glyph name of a StandardEncoding code, null when the code has none.
const char* StandardEncodingName(int32_t Code);

}  // namespace vyk
