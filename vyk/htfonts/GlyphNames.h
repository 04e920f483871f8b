// The glyph-name tables: the Adobe Glyph List with the rules that decode any glyph
// name, and the code maps of the ZapfDingbats and Wingdings symbol fonts, of
// PDFDocEncoding for PDF text strings and of the ISO Latin glyph set. Loaded from the
// program's resources on first need (EnsureGlyphTables), freed at the font unit's
// shut-down.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

class THtCMap;
using platform::String;

// The Adobe Glyph List read in place from the program's resource: its rows are sorted by
// name, so a name is found by binary search over the bytes and nothing is copied. The
// "Char" names (Char20 .. CharFF, two upper-case hex digits) stand for their codes.
class TAdobeGlyphList {
 public:
  TAdobeGlyphList();

  // The list's names and the 224 "Char" names.
  int32_t Count() const { return FRows + 224; }
  // The code of a name; false when the list has no such name.
  bool Find(std::u16string_view Name, uint16_t& Code) const;
  // The single code point of a glyph name; 0 when unknown.
  uint32_t GlyphToUnicode(std::u16string_view Name) const;
  // The first code unit of the name's text, and the whole text when the name stands
  // for more than one unit (at most four units).
  void DecodeGlyphName(std::u16string_view Name, int32_t& Code, String& Text) const;

 private:
  std::string_view FText;  // "name;code" rows, CR LF separated, sorted by name
  int32_t FRows = 0;
};

// Set by LoadGlyphTables; read after EnsureGlyphTables.
extern TAdobeGlyphList* AdobeGlyphList;
extern THtCMap* DingbatsMap;
extern THtCMap* PdfDocTextMap;
extern THtCMap* IsoEncodingMap;
extern THtCMap* WingdingsMap;

// Loads the glyph tables once, under the font unit's write lock.
void EnsureGlyphTables();
void FreeGlyphTables();

}  // namespace vyk
