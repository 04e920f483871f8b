// The glyph-name tables: the Adobe Glyph List with the rules that decode any glyph
// name, and the code maps of the ZapfDingbats and Wingdings symbol fonts, of
// PDFDocEncoding for PDF text strings and of the ISO Latin glyph set. Loaded from the
// program's resources on first need (EnsureGlyphTables), freed at the font unit's
// shut-down.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"

namespace vyk {

class THtCMap;
using platform::String;

class TGlyphNameRec : public TObject {
 public:
  TGlyphNameRec(std::u16string_view AName, uint16_t ACode) : Name(AName), Code(ACode) {}
  String Name;
  uint16_t Code;
};

class TAdobeGlyphList : public THtObjectDictionary {
 public:
  TAdobeGlyphList();

  void Add(std::u16string_view Name, uint16_t Code);
  // The record of a name, or null.
  const TGlyphNameRec* Find(std::u16string_view Name) const;
  // The single code point of a glyph name; 0 when unknown.
  uint32_t GlyphToUnicode(std::u16string_view Name) const;
  // The first code unit of the name's text, and the whole text when the name stands
  // for more than one unit (at most four units).
  void DecodeGlyphName(std::u16string_view Name, int32_t& Code, String& Text) const;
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
