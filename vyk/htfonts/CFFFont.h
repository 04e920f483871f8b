// TCFFFont: a font program in the Compact Font Format (a bare CFF file, the CFF table of
// an OpenType font, an embedded PDF font program) or in the Type 1 format, with what the
// TrueType builder needs: charstrings, subroutines, glyph names with their Unicode
// values, codes, metrics and names.
// https://adobe-type-tools.github.io/font-tech-notes/pdfs/5176.CFF.pdf
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vyk/htfonts/ByteStrings.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk {

using TCFFIndex = TByteStrings;
using TPSSubroutines = TByteStrings;

struct TCFFDictValue {
  int32_t Operator;  // two-byte operators as 12 * 256 + the second byte
  std::vector<double> Operands;
};
using TCFFDict = std::vector<TCFFDictValue>;

struct TCFFGlyph {
  uint16_t Unicode = 0;
  uint16_t Code = 0;  // the SID or CID of a CFF glyph, the encoding code of a Type 1 glyph
  std::string Name;
  std::u16string Text;  // the characters a ligature glyph stands for
};

struct TCFFFDSelect {
  uint16_t FirstGlyph;
  uint8_t FontDict;
};

// The charstring widths of a Private DICT.
struct TCFFWidths {
  int16_t DefaultWidthX = 0;
  int16_t NominalWidthX = 0;
};

// The 391 standard strings of the format (SIDs 0 to 390).
inline constexpr int32_t kCFFStandardStrings = 391;
const char* CFFStandardString(int32_t SID);

// DICT operators used by the reader.
inline constexpr int32_t CFFOp(int32_t Escaped) { return 12 * 256 + Escaped; }

class TCFFFont {
 public:
  TCFFFont() = default;
  // The INDEXes may point into the program's bytes the font keeps: it moves but is not
  // copied.
  TCFFFont(const TCFFFont&) = delete;
  TCFFFont& operator=(const TCFFFont&) = delete;
  TCFFFont(TCFFFont&&) = default;
  TCFFFont& operator=(TCFFFont&&) = default;

  // A CFF program; Data starts at its header. The font keeps a copy of the bytes.
  void LoadCFF(const uint8_t* Data, size_t Size);
  void LoadCFF(const std::vector<uint8_t>& Data) { LoadCFF(Data.data(), Data.size()); }
  // The same, reading the INDEXes in place: Data must outlive the font.
  void LoadCFFInPlace(const uint8_t* Data, size_t Size);
  // A Type 1 program, run through the PostScript interpreter.
  void LoadType1(const std::vector<uint8_t>& Data);

  // The glyph index of a glyph name (the last glyph of that name), -1 when unknown.
  int32_t GlyphIndex(std::string_view Name) const;
  // The first glyph whose Unicode value is Unicode, -1 when none is.
  int32_t GlyphOfUnicode(uint32_t Unicode) const;
  std::string SIDString(int32_t SID) const;
  // The Font DICT of a glyph by FDSelect; -1 without a match.
  int32_t FontDictFor(int32_t Gid) const;
  // The local subroutines of a glyph; null when there are none.
  const TPSSubroutines* LocalSubrsFor(int32_t Gid) const;
  // The widths of the Private DICT that serves a glyph.
  TCFFWidths WidthsFor(int32_t Gid) const;
  int32_t AverageWidth() const;
  void AddGlyph(uint16_t Unicode, uint16_t Code, std::string Name, std::u16string Text);
  void AddCode(uint16_t Code) { Codes.push_back(Code); }

  // The last entry of an operator, null when absent.
  static const TCFFDictValue* FindEntry(const TCFFDict& Dict, int32_t Operator);
  // Its first operand rounded (0 without operands), or Default when absent.
  static int32_t DictInteger(const TCFFDict& Dict, int32_t Operator, int32_t Default);
  static TCFFDict ParseDict(const uint8_t* Data, size_t Size);

  // Set before loading a CFF program: false leaves the charset's glyph names unread, for a program
  // whose font maps its characters itself (an OpenType CFF table): Glyphs then hold
  // their codes alone, and GlyphIndex and GlyphOfUnicode read the names when first
  // asked.
  bool DecodeNames = true;
  // Set before loading a CFF program without DecodeNames: false leaves Glyphs empty too
  // (GlyphIndex and GlyphOfUnicode still read the charset when first asked), for a
  // program turned into outlines: a CJK program's 65,000 glyph records are megabytes.
  bool ListGlyphs = true;
  // The glyphs of the charset or of the Type 1 program: Glyphs' count, also where
  // ListGlyphs left Glyphs empty.
  size_t GlyphCount() const { return Glyphs.size() > FCharset.size() ? Glyphs.size() : FCharset.size(); }
  std::unordered_map<std::string, int32_t> GlyphNames;
  TCFFIndex NameIndex;
  TCFFIndex TopDictIndex;
  TCFFIndex StringIndex;
  TPSSubroutines GlobalSubrs;
  TPSSubroutines CharStrings;
  TCFFIndex FDArray;
  std::vector<TPSSubroutines> LocalSubrs;
  TCFFDict TopDict;
  std::vector<TCFFDict> PrivateDicts;
  std::vector<TCFFDict> FDDicts;
  int32_t CharsetOffset = 0;
  std::vector<TCFFGlyph> Glyphs;
  std::vector<uint16_t> Codes;

  // Set by a caller before building; not read from the program.
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t XHeight = 0;
  int32_t CapHeight = 0;
  std::vector<uint16_t> Widths;       // per glyph, in 1/1000 em
  std::vector<TOTFCodeRange> CodeMap;  // Unicode ranges to glyph ids

  int32_t UnderlinePosition = -100;
  int32_t UnderlineThickness = 50;
  int32_t ItalicAngle = 0;
  int32_t CharstringType = 2;
  int16_t DefaultWidthX = 0;
  int16_t NominalWidthX = 0;
  // Per Font DICT (index 0 also for the Top DICT's Private DICT), like LocalSubrs.
  std::vector<TCFFWidths> FontDictWidths;
  bool IsType2 = false;
  bool IsCID = false;
  std::vector<TCFFFDSelect> FDSelect;
  std::string EncodingName;
  float FontMatrix[6] = {0.001f, 0, 0, 0.001f, 0, 0};
  // A Type 1 program's FontBBox (left, bottom, right, top in glyph units); zeros when
  // it gives none.
  float FontBBox[4] = {};
  std::string FontName;
  std::string Version;
  std::string Notice;
  std::string Copyright;
  std::string FullName;
  std::string FamilyName;
  std::string Weight;
  bool IsFixedPitch = false;

 private:
  void ReadCharset(const uint8_t* Data, size_t Size, int32_t Offset);
  std::vector<uint8_t> FProgram;  // the bytes LoadCFF copied
  void AddNamedGlyph(uint16_t Code, std::string Name);
  // Appends the charset's glyphs (FCharset) to Out, named and decoded, their names
  // to Names.
  void NameGlyphs(std::vector<TCFFGlyph>& Out, std::unordered_map<std::string, int32_t>& Names) const;
  // Without DecodeNames: the glyphs and names NameGlyphs gives, made when first asked.
  const std::vector<TCFFGlyph>& NamedGlyphs() const;
  const std::unordered_map<std::string, int32_t>& NamedIndex() const;
  bool FFDSelectSorted = true;
  // The charset's codes in glyph order: all 391 standard strings, or .notdef then
  // the codes read.
  std::vector<uint16_t> FCharset;
  bool FCharsetStandard = false;
  mutable std::unique_ptr<std::vector<TCFFGlyph>> FNamedGlyphs;
  mutable std::unique_ptr<std::unordered_map<std::string, int32_t>> FNamedIndex;
};

}  // namespace vyk
