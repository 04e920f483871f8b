// TPDFFont: one PDF font resource as the reader sees it: its widths, how the bytes of
// a shown string become codes and characters (a ToUnicode map, an encoding map, or raw
// codes moved by an offset), and its embedded program. TPDFType0Font adds the parts of
// a composite font (the descendant CIDFont, DW and W, CIDToGIDMap and CIDSet).
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vyk/htcanvas/BaseFont.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class IPDFDocument;
class THtCMap;
class TOTFFont;
class TPDFDocument;
class TPDFDictionary;
class TPDFFontStream;
class TPDFLine;
class TPDFObject;

// The font dictionary's Subtype.
enum TPDFFontKind : uint8_t {
  fkType0 = 0,
  fkType1 = 1,
  fkType3 = 2,
  fkOtherSimple = 3,
  fkCIDFontType0 = 4,
  fkCIDFontType2 = 5,
};

// How a string's codes become characters.
enum TPDFDecodeMode : uint8_t { dmRawCodes = 0, dmEncodingMap = 1, dmToUnicode = 2 };

// "W" names no CID above this (CIDs are 16-bit); a larger one is refused so the widths
// never grow from a lying entry.
inline constexpr int64_t kPdfMaxCID = 0xFFFF;
// "W" stores at most this many widths in all, however its ranges overlap.
inline constexpr int64_t kPdfMaxWidthStores = int64_t{1} << 22;

// Every character below U+0020 becomes "_", so a name stays one token in style sheets
// and file names.
String SanitizeFontName(std::u16string_view Name);
// Grows Bytes to Index / 8 + 1 bytes when needed and sets bit 7 - Index % 8 of byte
// Index / 8.
void SetBitInBytes(THtBytes& Bytes, uint32_t Index);

class TPDFFont : public THtBaseFont {
 public:
  // Reads FontDescriptor, FirstChar, LastChar, Encoding and BaseFont (or Name). A
  // FontDescriptor that is no dictionary fails with EInvalidCast.
  TPDFFont(IPDFDocument* ADocument, TPDFDictionary* AFontDict, TPDFFontKind AFontKind);
  ~TPDFFont() override;
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // --- THtBaseFont ---
  int32_t GetGlyphCount() override { return static_cast<int32_t>(Widths.size()); }
  // Widths[Code - FirstChar] inside the array, else MissingWidth.
  int32_t GetWidths(int32_t Code) override;
  uint32_t UnicodetoGID(uint32_t Code) override;
  uint16_t GIDtoUnicode(uint16_t GID) override;
  uint16_t GIDtoCID(uint16_t GID) override;
  THtCMap* ToUnicode() override { return ToUnicodeMap; }

  // Widths, rounded, or those of the standard font BaseFont names.
  virtual void LoadWidths();
  // The ToUnicode stream's map (shared with the stream); an unambiguous one decodes
  // the text. A Type 1 font with a descriptor and no map moves its codes to U+E000.
  virtual void LoadToUnicode();
  // Appends the codes and characters of one string to Line.
  virtual void DecodeText(std::span<const uint8_t> Bytes, TPDFLine& Line);

  // --- output: a font the library writes into a PDF file of its own ---
  // A Type 0 font with Identity-H codes over a CIDFontType2 whose CIDs are Font's
  // glyph ids, and its descriptor with Font's metrics in thousandths of an em; all
  // three dictionaries are registered in Document. CIDSystemInfo is the number of the
  // shared CIDSystemInfo dictionary.
  static std::unique_ptr<TPDFFont> CreateForOutput(TPDFDocument& Document, const TOTFFont& Font, const String& Name,
                                                   int32_t CIDSystemInfo);
  // The descendant's W: the advances of glyphs First to Last.
  void WriteWidths(int32_t First, int32_t Last, const TOTFFont& Font);
  // ToUnicodeMap from Font's format 4 cmap: the glyphs used of the segments that reach
  // the characters First to Last. With Drawn (each glyph drawn with the text it stood
  // for), "used" means drawn, and a drawn glyph the cmap does not reach (a ligature, a
  // contextual form) maps to its text.
  void WriteToUnicode(int32_t First, int32_t Last, const TOTFFont& Font,
                      const std::map<uint16_t, String>* Drawn = nullptr);

  // The width of Line's codes in text space at FontSize.
  float TextWidth(const TPDFLine& Line, float FontSize) const;
  // One code's width in thousandths of the font size (the missing width for none).
  int32_t CodeWidth(uint32_t Code) const;
  using THtBaseFont::TextWidth;
  bool HasCID(uint32_t CID) const;
  bool HasFontProgram() const { return FontProgram != nullptr; }

  // The maps; Shared ones belong to someone else (a stream's cache, a standard
  // encoding) and stay when the font goes.
  void SetEncodingMap(THtCMap* Map, bool Shared);
  void SetToUnicodeMap(THtCMap* Map, bool Shared);

  std::vector<int32_t> Widths;
  THtCMap* ToUnicodeMap = nullptr;
  int32_t FirstCID = -1;
  IPDFDocument* Document = nullptr;
  bool EncodingMapShared = false;
  bool ToUnicodeShared = false;
  int32_t FontObjectNumber = 0;
  String BaseFont;
  TPDFDictionary* FontDict = nullptr;
  TPDFDictionary* FontDescriptor = nullptr;
  THtBytes CIDSet;
  TPDFObject* Encoding = nullptr;
  uint8_t EncodingKind = 0;
  TPDFFontKind FontKind = fkOtherSimple;
  // Owned by the font-file stream's cache.
  TPDFFontStream* FontProgram = nullptr;
  int32_t BytesPerCode = 1;
  // With two bytes per code, the first bytes that are codes of one byte (a predefined
  // CMap of mixed widths); owned by the CMap cache.
  const std::bitset<256>* SingleByteCodes = nullptr;
  // The codes' CIDs when an encoding CMap gives them (a predefined or embedded one):
  // a composite font's widths are by CID. Null where codes are CIDs.
  const THtCMap* CIDMap = nullptr;
  // The character each CID of the embedded program is written as, by ascending CID,
  // where the codes read through their character collection's Unicode values (a
  // predefined or Identity CMap without ToUnicode); the web font maps these characters
  // to the CIDs' glyphs. Empty otherwise.
  std::optional<std::vector<std::pair<uint32_t, uint32_t>>> CIDOutput;
  // The character CID is written as by CIDOutput; 0 for none.
  uint32_t CIDOutputCharacter(uint32_t CID) const;
  int32_t CodeOffset = 0;
  TPDFDecodeMode DecodeMode = dmRawCodes;
  THtCMap* EncodingMap = nullptr;
  int32_t CIDCount = 0;
  THtBytes CIDToGIDMap;

  // --- set by LoadPDFFont ---
  // The map came from the ToUnicode stream; the encoding map from a CMap.
  bool HasToUnicode = false;
  bool HasEncodingCMap = false;
  int32_t Flags = 0;
  // llx, lly, urx, ury.
  float FontBBox[4] = {};
  int32_t EmSpan = 1000;
  int32_t SpaceWidth = 0;
  uint32_t SpaceCode = 0xFFFF;
  THtMatrixData FontMatrix = HtIdentityMatrix();
  TPDFDictionary* CharProcs = nullptr;

 protected:
  void DecodeRawCodes(std::span<const uint8_t> Bytes, TPDFLine& Line) const;

 private:
  void ReleaseEncodingMap();
  void ReleaseToUnicodeMap();
};

class TPDFType0Font : public TPDFFont {
 public:
  // As TPDFFont, then the first of DescendantFonts (a dictionary; DescendantFonts an
  // array, else EInvalidCast) with its FontDescriptor, CIDToGIDMap and CIDSet; two
  // bytes per code.
  TPDFType0Font(IPDFDocument* ADocument, TPDFDictionary* AFontDict, TPDFFontKind AFontKind);

  // DW and W of the descendant.
  void LoadWidths() override;

  TPDFDictionary* Descendant = nullptr;
  // The descendant's DW: the width of every CID that W does not name.
  int32_t DefaultWidth = 1000;
};

}  // namespace vyk
