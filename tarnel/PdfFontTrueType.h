// TPdfFontTrueType: an installed TrueType or OpenType font in the file, as a pair of
// PDF fonts over one device font. The WinAnsi face is a simple TrueType font for text
// that fits Windows-1252; the Unicode face, made on first need, a Type0 font with
// Identity-H encoding whose codes are glyph indexes (ISO 32000-1, 9.7). Both note what
// page content used; at save each is completed with its widths, the CID font with its
// W array and ToUnicode map, and the font program, subset to the glyphs used.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarnel/PdfFont.h"

namespace platform::text {
class TDeviceFont;
class TFontFace;
}  // namespace platform::text

namespace tarnel {

class TPdfDictionary;
class TPdfDocument;
class TPdfFontBitmap;
class TPdfStream;
class TShapedWords;

enum TPdfFontStyle : uint8_t { pfsBold = 1, pfsItalic = 2, pfsUnderline = 4, pfsStrikeOut = 8 };
using TPdfFontStyles = uint8_t;

inline constexpr uint8_t kSymbolCharSet = 2;

// The Windows-1252 code of a character; false when it has none.
bool WinAnsiCode(char16_t Ch, uint8_t& Code);
// The character of a Windows-1252 code; 0 for the unassigned ones.
char16_t WinAnsiToUnicode(uint8_t Code);

// The logical description of a requested font, also that of a metafile's
// font-creation record (92 bytes, UTF-16 face name).
struct TPdfLogFont {
  std::u16string FaceName;
  int32_t Height = 0, Width = 0, Escapement = 0, Orientation = 0;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint8_t CharSet = 1;  // default
  uint8_t OutPrecision = 0, ClipPrecision = 0, Quality = 0, PitchAndFamily = 0;
};

struct TUsedWide {
  uint16_t Width = 0;
  uint16_t Glyph = 0;
  bool Empty() const { return Width == 0 && Glyph == 0; }
};

class TPdfFontTrueType : public TPdfFontWinAnsi {
 public:
  // The WinAnsi face of the family at AFontIndex of the document's installed list,
  // registered in the document; none when no face of the family can be opened.
  static TPdfFontTrueType* Create(TPdfDocument* ADoc, int32_t AFontIndex, TPdfFontStyles AStyle,
                                  const TPdfLogFont& ALogFont);
  // The same for a document's own face (a font file it carries), under the family at
  // AFontIndex; none when the face is missing.
  static TPdfFontTrueType* CreateFromFace(TPdfDocument* ADoc, int32_t AFontIndex, TPdfFontStyles AStyle,
                                          const TPdfLogFont& ALogFont,
                                          std::shared_ptr<const platform::text::TFontFace> AFace);
  ~TPdfFontTrueType() override;
  TPdfFontTrueType* AsTrueType() override { return this; }

  TPdfFontStyles Style() const { return fStyle; }
  bool FixedWidth() const { return fFixedWidth; }
  bool IsSymbolFont() const { return WinAnsiFont()->fIsSymbolFont; }
  // The face has a glyph for the character of a WinAnsi code (the no-break space and
  // the soft hyphen of a fixed-pitch face count as the characters they show).
  bool WinAnsiCodeDrawn(uint8_t Code) const { return WinAnsiFont()->fWinAnsiDrawn[Code]; }
  const TPdfLogFont& LogFont() const { return fLogFont; }
  TPdfFontTrueType* WinAnsiFont() const { return fWinAnsiFont; }
  // The Unicode face, none before it is needed.
  TPdfFontTrueType* UnicodeFont() const { return fUnicodeFont; }
  TPdfFontTrueType* CreateUnicodeFont();
  bool WideCharUsed() const { return !fUsedWideChar.empty(); }
  TPdfDictionary* FontDescriptor() const { return WinAnsiFont()->fFontDescriptor; }
  // The embedded program, none when the font is not embedded.
  TPdfStream* FontFile2() const { return WinAnsiFont()->fFontFile2; }

  // Character operations; the Unicode face forwards them to the WinAnsi face.
  int32_t FindOrAddUsedWideChar(char16_t aWideChar);
  // -1 when the font has no glyph for the code point.
  int32_t FindOrAddUsedAstral(uint32_t aCodePoint);
  uint16_t GetWideCharWidth(char16_t aWideChar);
  uint16_t GetGlyphOfChar(char16_t aWideChar);
  void AddPresentationForms(std::vector<uint16_t>& CmapChars);
  // Whether the font lacks the character measured at Width (1/1000 em): a WinAnsi
  // character when its width is 0; any other one, registered in the table of used
  // characters, when its entry has neither a width nor a glyph.
  bool IsCharMissing(char16_t aWideChar, uint16_t aWidth);
  uint16_t GetAstralGlyph(uint32_t aCodePoint);
  int32_t FindOrAddUsedShaped(uint16_t Glyph);
  // A glyph of a shaped run: the glyph to write, with its width.
  uint16_t RegisterGlyph(uint16_t Glyph, uint16_t& Width);
  uint16_t GetCidOf(char16_t aWideChar, uint16_t Glyph) const;
  const TUsedWide& UsedWide(int32_t Index) const { return WinAnsiFont()->fUsedWide[static_cast<size_t>(Index)]; }
  bool FakeBoldNeeded();
  // The astral entry made by FindOrAddUsedAstral.
  void UsedAstral(int32_t Index, uint16_t& Glyph, uint16_t& Width) const;
  const platform::text::TFontFace& Face() const;
  // The words shaped with the face before (the WinAnsi face's, made on first use).
  TShapedWords& ShapedWords();
  // The face made for the device at an em of 1000, as the desktop measures with it.
  const std::shared_ptr<platform::text::TDeviceFont>& DeviceFont() const { return fHGDI; }

  // --- the logical text of glyphs that no character reaches (PdfGlyphText.cpp) ---
  // Records a glyph's text: 1 to 8 units, once a glyph; glyph 0 and a lone control
  // character are ignored.
  void AddGlyphLogicalText(uint16_t Glyph, std::u16string_view Text);
  // -1 when the glyph has no text.
  int32_t GlyphLogicalTextIndex(uint16_t Glyph) const;
  std::u16string GlyphLogicalText(uint16_t Glyph) const;
  // The character map reaches the glyph, from an ordinary or a presentation-form character.
  bool GlyphHasCharacter(uint16_t Glyph);
  // The glyph's presentation-form character is an Arabic form of the FE70 block.
  bool IsArabicFormB(uint16_t Glyph);
  // The glyph to write for U+200B: one of zero width without outline, else 0.
  uint16_t GetZwspGlyph();
  // Gives the glyphs of a run their text, before the run is shown.
  void RecordGlyphsLogicalText(std::span<const uint16_t> Glyphs);
  // Settles the glyphs shared by Arabic and Persian or Urdu letters by the document's
  // evidence.
  void ResolveGlyphChoices();
  // Compatibility composition (NFKC) of one unit; empty when it stays the same.
  static std::u16string NormalizeKC(char16_t Unit);

  void PrepareForSaving() override;

  // --- faces of colour bitmaps (PdfFontStandIn.cpp) ---
  // The face has colour bitmaps (CBDT, sbix) and no outlines: its glyphs are drawn
  // through Type 3 fonts.
  bool DrawsBitmaps() const;
  // The Type 3 font and code that draw a glyph of such a face, with the glyph's width;
  // the code is given on first use, and a font made when the last one is full.
  TPdfFontBitmap* BitmapFontOf(uint16_t Glyph, uint8_t& Code, uint16_t& Width);
  // The text a glyph reads as: what shaping recorded, else a used character's that has
  // it, else the first character of the map that reaches it; empty for none.
  std::u16string TextOfGlyph(uint16_t Glyph);
  // A bitmap glyph's text of more units than a glyph's text holds; the first one stays.
  void AddBitmapGlyphText(uint16_t Glyph, std::u16string_view Text);

 private:
  struct TPdfGsubEdge {
    uint16_t Dst;
    uint8_t Kind;  // 0 single, alternate or reverse; 1 ligature; 2 first and 3 later glyph of a multiple
    uint8_t Prio;  // feature class of the lookup
    uint16_t Src;
    uint16_t CompCount;
    uint32_t Comp;
  };
  struct TPdfGlyphTextChoice {
    uint16_t Glyph;
    std::u16string Arabic, Persian;
    bool Urdu;
  };
  struct TPdfFormChar {
    uint16_t Glyph;
    char16_t Ch;
  };
  void BuildReverseMaps();
  void BuildGsubGraph();
  std::u16string ResolveGlyphText(uint16_t Glyph, int32_t Depth, bool Normalize);
  bool GlyphTextChoice(uint16_t Glyph, TPdfGlyphTextChoice& Choice);

  TPdfFontTrueType(TPdfDocument* ADoc, int32_t AFontIndex, TPdfFontStyles AStyle, const TPdfLogFont& ALogFont,
                   std::shared_ptr<platform::text::TDeviceFont> AFont, TPdfFontTrueType* AWinAnsiFont);
  bool Embedded() const;
  void ReadWinAnsiWidths();
  void ReadCharacterMap();
  void AddCidAlias(size_t Index);
  int32_t NumGlyphs();
  uint16_t GlyphWidth(uint16_t Glyph) const;
  void PrepareWinAnsiFace();
  void PrepareUnicodeFace();
  void EmbedFontProgram();
  // --- faces without outlines (PdfFontStandIn.cpp) ---
  // The face holds no outlines (glyf, CFF), only bitmaps or colour layers: no reader
  // takes it as a font program.
  bool FaceLacksOutlines() const;
  // Picks the installed face with outlines that holds the most of the used characters
  // and maps each used glyph to its glyph there (fStandIn, fStandInGlyph); none when no
  // installed face has outlines.
  void ChooseOutlineStandIn();
  // The stand-in's glyph for a glyph of the face; the glyph itself without a stand-in.
  uint16_t StandInGlyph(uint16_t Glyph) const;
  // The codes the WinAnsi face used, as a ToUnicode stream.
  void AddWinAnsiToUnicode();
  std::string ToUnicodeText(int32_t First, int32_t Last) const;

  struct TMapEntry {
    uint16_t Code;
    TUsedWide Used;
  };
  struct TAstral {
    uint32_t CodePoint;
    uint16_t Glyph, Width;
  };
  struct TShaped {
    uint16_t Glyph, Width;
  };
  struct TCidAlias {
    char16_t Code;
    uint16_t Glyph, Cid;
  };

  TPdfFontStyles fStyle;
  TPdfDocument* fDoc;
  TPdfLogFont fLogFont;
  std::shared_ptr<platform::text::TDeviceFont> fHGDI;
  // WinAnsi face: the code units used, ascending, with their widths and glyphs.
  std::vector<char16_t> fUsedWideChar;
  std::vector<TUsedWide> fUsedWide;
  // Unicode face: the whole Unicode map, by code.
  std::vector<TMapEntry> fCharMap;
  std::vector<TAstral> fUsedAstral;
  std::vector<TShaped> fUsedShaped;
  // Indexes of RegisterGlyph's: the glyphs of the used characters with their widths, the
  // shaped glyphs' places in fUsedShaped, and each glyph's first character of the map
  // (the code plus one; 0 for none), built on first need.
  std::unordered_map<uint16_t, uint16_t> fUsedWideGlyphs;
  std::unordered_map<uint16_t, uint32_t> fUsedShapedIndex;
  std::vector<uint32_t> fGlyphFirstChar;
  bool fGlyphFirstCharBuilt = false;
  std::vector<TCidAlias> fCidAlias;
  std::vector<uint16_t> fSharedGlyphOwners;
  int32_t fNumGlyphs = 0;
  std::vector<uint8_t> fCmap12;
  uint32_t fCmap12Ofs = 0;
  bool fCmap12Read = false;
  bool fFixedWidth = false;
  TPdfDictionary* fFontDescriptor = nullptr;
  TPdfStream* fFontFile2 = nullptr;
  TPdfFontTrueType* fUnicodeFont = nullptr;
  TPdfFontTrueType* fWinAnsiFont = nullptr;
  bool fIsSymbolFont = false;
  std::bitset<256> fWinAnsiDrawn;
  std::unique_ptr<TShapedWords> fShapedWords;
  uint8_t fFakeBold = 0;
  // Whether an installed stand-in draws the family: 0 not asked yet, 1 no, 2 yes.
  mutable uint8_t fDrawnByStandIn = 0;
  bool fPrepared = false;
  // The embedded subset's glyphs: the old number of each new one; empty for a whole font.
  std::vector<uint16_t> fSubsetGlyphs;
  // The face whose outlines are embedded for a face that has none, and its glyph for
  // each glyph of the face (0 where it lacks the character).
  std::shared_ptr<const platform::text::TFontFace> fStandIn;
  std::vector<uint16_t> fStandInGlyph;
  // Outline metrics in thousandths of an em.
  int32_t fItalicAngle = 0;
  int32_t fBBox[4] = {};
  // Glyph texts (on the WinAnsi face).
  std::vector<std::pair<uint16_t, std::u16string>> fGlyphLogicalText;
  std::vector<uint16_t> fGlyphTextTried;
  bool fRevBuilt = false;
  bool fGsubBuilt = false;
  std::vector<char16_t> fRevBase, fRevForm;
  std::vector<TPdfGsubEdge> fGsubEdges;
  std::vector<uint32_t> fGsubStart;
  std::vector<uint16_t> fGsubComp;
  int32_t fGsubBudget = 0;
  std::vector<TPdfFormChar> fFormChars;
  std::vector<TPdfGlyphTextChoice> fGlyphChoices;
  uint16_t fZwspGlyph = 0;
  bool fZwspChecked = false;
  // Whether the face draws through Type 3 fonts: 0 not asked yet, 1 no, 2 yes.
  mutable uint8_t fDrawsBitmaps = 0;
  // Those fonts, and each glyph's place in them (font index times 256 plus the code).
  std::vector<TPdfFontBitmap*> fBitmapFonts;
  // The WinAnsi face of the same face whose Type 3 fonts draw this one's glyphs (itself
  // when it came first); none before the first glyph.
  TPdfFontTrueType* fBitmapOwner = nullptr;
  std::unordered_map<uint16_t, std::u16string> fBitmapGlyphText;
  std::unordered_map<uint16_t, uint32_t> fBitmapCodes;
};

// A ToUnicode map of one-byte codes, each with its text.
std::string ByteCodesToUnicode(std::string_view Name, const std::vector<std::pair<uint8_t, std::u16string>>& Codes);

// The characters of a format 4 "cmap" subtable (at Sub) with their glyphs, ascending,
// each once; none when the subtable is not format 4 or runs past the table.
struct TFormat4Entry {
  char16_t Code;
  uint16_t Glyph;
};
std::vector<TFormat4Entry> Format4Characters(std::span<const uint8_t> Cmap, size_t Sub);

}  // namespace tarnel
