// THtFontManager: the fonts installed on the machine, read through fontconfig: the
// family names, and the file bytes of a family in a style.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/FontStyles.h"

namespace vyk {

class THtFontManager {
 public:
  // The bytes of the font file (a whole collection when the face lives in one) that
  // the system chooses for the family and style; empty when it gives no file.
  static std::vector<uint8_t> GetFont(std::u16string_view FontFamily, THtFontStyles FontStyle);
  // Adds the installed scalable family names (not those beginning with "@").
  static void GetFonts(std::vector<platform::String>& AList);
  // The weight asked for a style: 700, 900, 300, 200, 600, or 0 for the default.
  static int32_t WeightOf(THtFontStyles FontStyle);
};

}  // namespace vyk
