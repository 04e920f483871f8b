// THtFontManager: the fonts installed on the machine, read through fontconfig: the
// family names, and the file bytes of a family in a style.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/FontStyles.h"

namespace vyk {

class TOTFFont;

// A font file and the face in it that was asked for (a collection holds several).
struct THtFontFile {
  THtFontFile() = default;
  THtFontFile(std::vector<uint8_t> ABytes, uint32_t AFaceIndex = 0) : Bytes(std::move(ABytes)), FaceIndex(AFaceIndex) {}
  std::vector<uint8_t> Bytes;
  uint32_t FaceIndex = 0;
};

class THtFontManager {
 public:
  // The bytes of the font file (a whole collection when the face lives in one) that
  // the system chooses for the family and style; empty when it gives no file.
  static std::vector<uint8_t> GetFont(std::u16string_view FontFamily, THtFontStyles FontStyle);
  // The same file with the index of the face chosen in it.
  static THtFontFile GetFontFile(std::u16string_view FontFamily, THtFontStyles FontStyle);
  // Loads the face of a font file into Font: an sfnt font or collection, a WOFF file,
  // or a Type 1 program (PFB or PFA), whose TrueType form is built from it. Raises
  // EHtFontException (or the PostScript interpreter's error) when it cannot be read.
  static void LoadFontFile(TOTFFont& Font, const THtFontFile& File);
  // Adds the installed scalable family names (not those beginning with "@").
  static void GetFonts(std::vector<platform::String>& AList);
  // The weight asked for a style: 700, 900, 300, 200, 600, or 0 for the default.
  static int32_t WeightOf(THtFontStyles FontStyle);
};

}  // namespace vyk
