// TWordDocument: the reader of Word binary documents ([MS-DOC]). A Word 97-2003 file is
// a compound file: the file information block (FIB) at the start of the WordDocument
// stream addresses every table of the table stream; the text comes through the piece
// table and the formatting through 512-byte property pages (WordFib.cpp). Word 6/95
// files come out as their plain text, Word 2 files (bare, first word 0xA5DB) as plain
// paragraphs. ParseDocument reads all tables first, then builds the body as a node tree
// under FNode and serialises it once.
//
// The text comes through the piece table (WordPieceTable.cpp), Word 6/95 text in code
// pages chosen byte by byte (W95CodePages.cpp). Not read yet, each a step of
// ParseDocument that does nothing: the font table, footnotes, list tables, text boxes,
// drawings, the style sheet, the style resolution of paragraph exceptions, sections,
// headers and footers, and the body conversion, in whose place the main story comes out
// as plain paragraphs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeBinaryDocument.h"
#include "vyk/htoffice/word/WordRuns.h"
#include "vyk/htoffice/word/WordStyleSheet.h"
#include "vyk/htoffice/word/WordText.h"

namespace platform {
class TMemoryStream;
}  // namespace platform

namespace vyk {

class THtmlNode;
class THtObjectList;
class TOfficeArtShapes;
class TStyleIndexer;
struct TW95CodePages;

// An entry of the font table.
struct TWordFont {
  String Name;
};

// A floating picture's anchor and a footnote's reference, as the readers of those
// tables will fill them.
struct TWordFloatPic {
  int32_t AnchorCp = 0;
};
struct TWordFootnote {
  int32_t RefCp = 0;
};
// An inline picture: where its OfficeArtFBSE lies in the stream that stores it.
struct TWordPicture {
  platform::TStream* Stream = nullptr;
  int64_t Offset = 0;
};

// FibRgFcLcb97 pair indexes the reader uses.
namespace wfib {
inline constexpr int32_t kStshf = 1;
inline constexpr int32_t kPlcfSed = 6;
inline constexpr int32_t kPlcfBteChpx = 12;
inline constexpr int32_t kPlcfBtePapx = 13;
inline constexpr int32_t kSttbfFfn = 15;
inline constexpr int32_t kDop = 31;
inline constexpr int32_t kClx = 33;
}  // namespace wfib

class TWordDocument : public THtOfficeBinaryDocument {
  HT_OFFICE_DOCUMENT_CLASS(TWordDocument)

 public:
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;

  static constexpr uint16_t kWord2Ident = 0xA5DB;
  static constexpr uint16_t kWord97Ident = 0xA5EC;
  static constexpr size_t kFibBaseSize = 32;
  static constexpr size_t kFib95Size = 392;
  static constexpr int32_t kMaxFibRgW = 14;
  static constexpr int32_t kMaxFibRgLw = 22;
  static constexpr int32_t kMaxFibRgFcLcb = 93;
  static constexpr int32_t kPageSize = 512;
  // The default tab stop is kept only within these twips.
  static constexpr int32_t kMinDefaultTab = 120;
  static constexpr int32_t kMaxDefaultTab = 4000;
  // Font sizes at or above this many half-points are not believed.
  static constexpr int32_t kMaxDefaultFontHps = 3288;

  TWordDocument();
  ~TWordDocument() override;

  // --- streams and trees ---
  std::unique_ptr<platform::TMemoryStream> FWordStream;
  std::unique_ptr<platform::TMemoryStream> FTableStream;
  std::unique_ptr<platform::TMemoryStream> FDataStream;
  std::unique_ptr<THtmlNode> FRoot;
  THtmlNode* FBodyNode = nullptr;
  THtmlNode* FNode = nullptr;
  std::unique_ptr<TStyleIndexer> FStyleIndexer;
  String FDocCss;
  std::unique_ptr<TOfficeArtShapes> FShapes;

  // --- the FIB (WordFib.cpp) ---
  std::array<uint8_t, kFibBaseSize> FFib{};
  uint16_t FCsw = 0;
  std::array<uint16_t, kMaxFibRgW> FFibRgW{};
  uint16_t FCslw = 0;
  std::array<int32_t, kMaxFibRgLw> FFibRgLw{};
  uint16_t FCbRgFcLcb = 0;
  // fc, lcb of each pair.
  std::array<std::array<uint32_t, 2>, kMaxFibRgFcLcb> FFibRgFcLcb{};
  std::array<uint8_t, kFib95Size> FFib95{};
  int32_t FCodePage = 0;

  // --- text and runs ---
  TWordText FText;
  std::vector<TWordPara> FParaRuns;
  std::vector<TWordPara> FCharRuns;
  std::unique_ptr<THtObjectList> FPropertySets;
  bool FHasDeletedRuns = false;
  int32_t FComplexScript = 0;

  // --- tables of the table stream ---
  std::vector<TWordFont> FFonts;
  TWordStyleSheet FStyleSheet;
  std::vector<TWordFootnote> FFootnotes;
  std::vector<TWordFloatPic> FFloatPics;
  std::vector<TWordPicture> FPictures;

  // --- DOP ---
  bool FDopRead = false;
  bool FFacingPages = false;
  bool FMirrorMargins = false;
  bool FGutterAtTop = false;
  int32_t FDefaultTabTwips = 0;

  // --- conversion state ---
  bool FListsActive = false;
  int32_t FColumnState = 0;
  int32_t FNumPagesDepth = 0;
  String FNumPagesText;

  // --- FIB fields ---
  uint16_t FibIdent() const { return static_cast<uint16_t>(FFib[0] | FFib[1] << 8); }
  uint16_t FibLid() const { return static_cast<uint16_t>(FFib[6] | FFib[7] << 8); }
  bool FibEncrypted() const;
  bool FibWhichTableStream() const;
  bool FibFarEast() const;
  bool IsWord95() const { return FibIdent() < kWord97Ident; }
  uint32_t PairFc(int32_t Pair) const { return FFibRgFcLcb[static_cast<size_t>(Pair)][0]; }
  uint32_t PairLcb(int32_t Pair) const { return FFibRgFcLcb[static_cast<size_t>(Pair)][1]; }
  int32_t CcpText() const { return FFibRgLw[3]; }

  // --- overrides ---
  String GetFontName(int32_t Index) override;
  String AsText(const THtTextCallback& OnText) override;
  THtBytes GetImage(const String& Name) override;
  // The document CSS; the page CSS of the sections joins it when sections are read.
  String GetStyles() override { return FDocCss; }
  int32_t GetPartCount() override { return 0; }

  // --- node helpers ---
  // A new element appended to FNode; FNode stays.
  THtmlNode* AddChild(const String& Tag);
  // The text without control characters other than TAB, LF and CR, when any is left.
  void AddText(const String& Text);
  void SetNode(THtmlNode* Node) { FNode = Node; }
  // The "Data" stream, opened on first use.
  platform::TMemoryStream& DataStream();
  // The first floating picture anchored in [CpFrom, CpTo], else -1.
  int32_t FindFloatPic(int32_t CpFrom, int32_t CpTo) const;
  // The first footnote referenced within the CPs of the FC range, else -1.
  int32_t FindFootnote(int32_t FcFrom, int32_t FcTo) const;
  // Sets data-vyk-numpages from the captured NUMPAGES text and resets the capture.
  void FlushNumPages(THtmlNode* Node);

  // --- file structures (WordFib.cpp) ---
  void ReadFib();
  static int32_t FibLidCodePage(int32_t Lid);
  // The code page of 8-bit text pieces.
  static int32_t CompressedCodePage() { return 1252; }
  void ReadParagraphPages(uint32_t Fc, uint32_t Lcb);
  void ReadCharacterPages();
  void ReadDop();

  // The document CSS with the default font family (empty: none) and size in half-points.
  static String DocumentCss(const String& FontFamily, int32_t DefaultSizeHps);
  // The index of the last paragraph run of the main text, -1 without runs.
  int32_t LastBodyParagraph() const;
  // Title, when empty, from the first heading among the children of a converted "body" element.
  void TakeTitle();

 protected:
  void ParseDocument() override;

 private:
  void ParseWord2();
  void ChooseTableStream();
  void WriteDocumentCss();
  void MakeSkeleton();
  void WriteWord95Text();
  // The PLC's page numbers, read from the table stream within its bytes.
  std::vector<uint32_t> ReadBtePages(uint32_t Fc, uint32_t Lcb) const;

  // The text through the piece table (WordPieceTable.cpp).
  void ReadText();
  // The text from fcMin to fcMac as one piece, for a CLX without a piece table.
  void ReadSinglePiece(TW95CodePages& Model);
  // Until paragraphs convert with their properties: the main story as plain paragraphs.
  void WritePlainParagraphs();

  // Steps that later readers fill; each does nothing yet.
  void ReadFontTable() {}
  void ReadFootnotes() {}
  void ReadListTables() {}
  void ReadTextBoxes() {}
  void ReadOfficeArtContent() {}
  void ReadStyleSheet(uint32_t, uint32_t) {}
  void ReadSections(uint32_t, uint32_t) {}
  void ReadHeadersFooters() {}
  void ResolveParaProps(TWordParaStyle&) {}
  int32_t DefaultFontSizeHps() const { return 0; }
  String FontFamilyCss(const TWordFont& Font) const;
  void WriteSectionGeometry() {}
  void ConvertParagraphs(int32_t, int32_t) {}
  void GroupColumns() {}
  void ApplyLineHeights() {}
  // The BLIP after a picture's OfficeArtFBSE; the blip-store reader is not built yet.
  THtBytes ReadPictureBlip(const TWordPicture&) { return {}; }
};

class TDOCConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
