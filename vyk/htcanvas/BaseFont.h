// THtBaseFont: the least a font offers the PDF side (metrics, glyph and code
// conversions, a ToUnicode map). The PDF reader's fonts implement it; the base
// answers 0 everywhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class THtCMap;

class THtBaseFont : public TObject {
 public:
  // --- virtual operations, in slot order ---
  virtual int32_t GetGlyphCount() { return 0; }
  virtual int32_t GetWidths(int32_t /*GID*/) { return 0; }
  virtual uint32_t UnicodetoGID(uint32_t /*Code*/) { return 0; }
  virtual uint16_t GIDtoUnicode(uint16_t /*Code*/) { return 0; }
  virtual uint16_t GIDtoCID(uint16_t /*GID*/) { return 0; }
  // Not owned by the caller.
  virtual THtCMap* ToUnicode() { return nullptr; }

  int32_t GlyphCount() { return GetGlyphCount(); }
  int32_t Widths(int32_t GID) { return GetWidths(GID); }
  // The sum of the widths of the glyphs of Text's code units, in font units.
  float TextWidth(std::u16string_view Text);

  String FontName;
  String FamilyName;
  // Font units.
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
  int32_t ItalicAngle = 0;
  int32_t MissingWidth = 0;
  THtFontStyles Style;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  bool IsTrueType = false;
};

}  // namespace vyk
