// TWordDocument: the reader of Word binary documents ([MS-DOC]). A Word 97-2003 file is
// a compound file: the file information block (FIB) at the start of the WordDocument
// stream addresses every table of the table stream; the text comes through the piece
// table and the formatting through 512-byte property pages (WordFib.cpp). Word 6/95
// files come out as their plain text, Word 2 files (bare, first word 0xA5DB) as plain
// paragraphs. ParseDocument reads all tables first, then builds the body as a node tree
// under FNode and serialises it once.
//
// The text comes through the piece table (WordPieceTable.cpp), Word 6/95 text in code
// pages chosen byte by byte (W95CodePages.cpp); the body converts paragraph by
// paragraph (WordBody.cpp) and its runs into spans (WordRunText.cpp). The style sheet
// and the list tables are read (WordStyleReader.cpp) and paragraphs take their style
// chain (WordStyleResolve.cpp); numbered paragraphs become list items (WordLists.cpp).
// Sections and their columns are read (WordSections.cpp), the special characters and
// fields handled (WordFields.cpp), and line heights follow the fonts' leading
// (WordExtLeading.cpp); the font table gives the runs their families (WordFonts.cpp).
// Footnotes are read and stand in the body as their cleaned text (WordFootnotes.cpp).
// Headers and footers become running boxes written before the body, referenced per
// section by page slot (WordHeaderFooter*.cpp). The drawing group's picture store and
// the drawings' shape trees are read (WordOfficeArt.cpp); the text-box and anchor tables
// too (WordTextBoxes.cpp), and the shapes' text boxes read their Word text through
// IWordTextBoxDocument. Inline pictures (WordPictures.cpp) and floating shapes
// (WordFloatingShapes.cpp, WordFloatPlacement.cpp) are drawn where they are anchored.
// Of the body's seams (the virtual routines below) the paragraph, character and frame
// CSS, the runs, the lists, the tables (WordTables.cpp, WordFloatTables.cpp), the
// sections and the special characters are written; a footnote's formatted runs
// (WordFootnoteRuns.cpp) too, and text boxes with their stories (WordTextBoxWriter.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeBinaryDocument.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtWordTextBox.h"
#include "vyk/htoffice/word/WordHeaderFooter.h"
#include "vyk/htoffice/word/WordLineHeight.h"
#include "vyk/htoffice/word/WordListTables.h"
#include "vyk/htoffice/word/WordParaChars.h"
#include "vyk/htoffice/word/WordRuns.h"
#include "vyk/htoffice/word/WordStyleSheet.h"
#include "vyk/htoffice/word/WordText.h"
#include "vyk/htoffice/word/WordWalk.h"
#include "vyk/htutils/Geometry.h"

namespace platform {
class TMemoryStream;
}  // namespace platform

namespace vyk {

class THtmlNode;
class THtObjectList;
class TOfficeArtShape;
class TOfficeArtShapes;
class TStyleIndexer;
struct TW95CodePages;

// An entry of the font table (WordFonts.cpp).
struct TWordFont {
  // The first bytes of the FFN as stored: the charset at byte 4, ixchSzAlt at byte 5,
  // the PANOSE bytes at 6 to 15.
  std::array<uint8_t, 39> Ffn{};
  String Name;
  String AltName;
  // ff, bits 4-6 of the FFN's second byte: 1 roman, 2 swiss, 3 modern.
  uint8_t Family = 0;
  // prq, bits 0-1 of the FFN's second byte: 1 fixed, 2 variable.
  uint8_t Pitch = 0;
  // The substitute the font-name hook answered, or empty.
  String ResolvedName;
  uint8_t Charset() const { return Ffn[4]; }
};

// A floating shape's anchor (WordTextBoxes.cpp), one per FSPA of the main and the header
// anchor tables: its CP (a header anchor's counted after the main and footnote stories),
// the shape id, its wrapping and its rectangle in twips.
struct TWordFloatPic {
  int32_t Cp = 0;
  uint32_t ShapeId = 0;
  // FspaWrapType and FspaWrapSide.
  uint8_t WrapType = 0;
  uint8_t WrapSide = 0;
  int32_t XaLeft = 0;
  int32_t YaTop = 0;
  int32_t XaRight = 0;
  int32_t YaBottom = 0;
  uint8_t BelowText = 0;
  // 0 margin, 1 page, 2 text column.
  uint8_t HorzRelation = 0;
  // 0 margin, 1 page, 2 paragraph.
  uint8_t VertRelation = 0;
};
// A text box: the 1-based positions of its story's first and last character, the CP of
// the anchor that shows it (0 until one is matched), its shape id, its story text as
// stored, and the rectangle and wrapping of its anchor.
struct TWordTextBox {
  int32_t TextFirst = 0;
  int32_t TextLast = 0;
  int32_t AnchorCp = 0;
  uint32_t ShapeId = 0;
  String Text;
  int32_t XaLeft = 0;
  int32_t YaTop = 0;
  int32_t XaRight = 0;
  int32_t YaBottom = 0;
  uint8_t WrapType = 0;
  uint8_t WrapSide = 0;
  uint8_t BelowText = 0;
  uint8_t HorzRelation = 0;
  // 0 margin, 1 page, 2 paragraph.
  uint8_t VertRelation = 0;
};
// A footnote (WordFootnotes.cpp): its reference mark's CP in the main story, its story's
// cleaned text and the 1-based positions of the story's first and last character.
struct TWordFootnote {
  int32_t RefCp = 0;
  String Text;
  int32_t TextFirst = 0;
  int32_t TextLast = 0;
};
// A footnote story's text without field instructions and dropped control characters.
String StripFootnoteText(const String& Text);
// A text box story's text so cleaned in cell mode; one carriage return when nothing is left of a non-empty text.
String StripTextBoxText(const String& Text);
// A section of the section table (WordSections.cpp): its page geometry in whole pixels,
// its margins in twips as read, its break kind, page numbering, columns and CP range.
struct TWordSection {
  int32_t PageWidthPx = 0;
  int32_t PageHeightPx = 0;
  int32_t TopPx = 0;
  int32_t RightPx = 0;
  int32_t BottomPx = 0;
  int32_t LeftPx = 0;
  int32_t HeaderDistPx = 0;
  int32_t FooterDistPx = 0;
  // The CP after the last, and the first.
  int32_t CpEnd = 0;
  int32_t CpStart = 0;
  bool TitlePage = false;
  // 0 continuous, 1 new column, 2 new page, 3 even page, 4 odd page.
  int32_t BreakCode = 0;
  bool RestartPageNumbers = false;
  int32_t StartPageNumber = 0;
  int32_t LeftTw = 0;
  int32_t RightTw = 0;
  int32_t TopTw = 0;
  int32_t GutterTw = 0;
  // The gutter lies on the right.
  bool RtlGutter = false;
  bool HasEvenMargins = false;
  int32_t EvenLeftPx = 0;
  int32_t EvenTopPx = 0;
  int32_t EvenRightPx = 0;
  int32_t EvenBottomPx = 0;
  // 1 to 45; 0 when not given.
  int32_t ColumnCount = 0;
  int32_t ColumnSpacingTw = 0;
  bool EvenColumns = false;
  bool LineBetween = false;
};
// An inline picture: where its OfficeArtFBSE lies in the stream that stores it.
struct TWordPicture {
  platform::TStream* Stream = nullptr;
  int64_t Offset = 0;
};

// FibRgFcLcb97 pair indexes the reader uses.
namespace wfib {
inline constexpr int32_t kStshf = 1;
inline constexpr int32_t kPlcffndRef = 2;
inline constexpr int32_t kPlcffndTxt = 3;
inline constexpr int32_t kPlcfSed = 6;
inline constexpr int32_t kPlcfBteChpx = 12;
inline constexpr int32_t kPlcfBtePapx = 13;
inline constexpr int32_t kSttbfFfn = 15;
inline constexpr int32_t kDop = 31;
inline constexpr int32_t kClx = 33;
inline constexpr int32_t kPlcSpaMom = 40;
inline constexpr int32_t kPlcSpaHdr = 41;
inline constexpr int32_t kPlcfendRef = 46;
inline constexpr int32_t kPlcfendTxt = 47;
inline constexpr int32_t kDggInfo = 50;
inline constexpr int32_t kPlcftxbxTxt = 56;
inline constexpr int32_t kPlcfHdrtxbxTxt = 58;
inline constexpr int32_t kPlfLst = 73;
inline constexpr int32_t kPlfLfo = 74;
}  // namespace wfib

// A float's placement: 0 not placed, 1 left, 2 right, and its offset from that side.
struct TWordFloatPlacement {
  int32_t Kind = 0;
  int32_t Offset = 10;
};

class TWordDocument : public THtOfficeBinaryDocument,
                      public IOfficeArtPictures,
                      public IWordTextBoxDocument,
                      public IWordTextBoxOwner {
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
  // Header and footer stories convert up to this many characters in all; later boxes
  // stay empty, so that one huge story reused by sections of many geometries ends.
  static constexpr int64_t kMaxHfStoryChars = 4'000'000;
  // Text boxes anchored in text boxes convert their stories this deep; deeper ones are
  // written as their plain text, so boxes anchored in each other end.
  static constexpr int32_t kMaxStoryDepth = 8;
  // Text-box stories convert up to this many characters in all; later boxes stay empty,
  // so that stories anchoring each other many times over end.
  static constexpr int64_t kMaxTextBoxStoryChars = 4'000'000;
  // A style index has 12 bits (0x0FFF is none): the style sheet walk ends after this many.
  static constexpr size_t kMaxStyles = 4095;
  // An FFN's fixed part before its name: a font table's count is cut to the entries of
  // this size its length can hold.
  static constexpr size_t kFfnFixedSize = 40;
  // The fixed part of a PICF, before its name and OfficeArt data.
  static constexpr int64_t kPicfSize = 68;
  // Picture sizes, scaled sizes and crops are held within this many pixels.
  static constexpr int32_t kMaxPicturePx = 32000;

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
  std::vector<TWordListFormat> FLists;
  // The levels of all lists in list order: 1 for a simple list, 9 for any other.
  std::vector<TLVLF> FListLevels;
  std::vector<TWordListOverrideData> FListOverrides;
  // The lists open along the output, innermost last; kept between calls of ConvertParagraphs.
  std::vector<TWordListStackItem> FListStack;
  std::vector<TWordFootnote> FFootnotes;
  // Endnotes, read as footnotes are from their own story (WordFootnotes.cpp).
  std::vector<TWordFootnote> FEndnotes;
  std::vector<TWordFloatPic> FFloatPics;
  // Main-story text boxes first, then the header ones (WordTextBoxes.cpp).
  std::vector<TWordTextBox> FTextBoxes;
  int32_t FMainTextBoxCount = 0;
  // The text box GetText last answered, -1 when none.
  int32_t FCurrentTextBox = -1;
  // The inline pictures written, in the order met: entry n is the picture named "P" + n.
  std::vector<TWordPicture> FPictures;
  // Numbers the shapes AsHTML writes.
  int32_t FShapeCounter = 0;

  // --- DOP ---
  bool FDopRead = false;
  bool FFacingPages = false;
  bool FMirrorMargins = false;
  bool FGutterAtTop = false;
  int32_t FDefaultTabTwips = 0;

  std::vector<TWordSection> FSections;
  // The running boxes (WordHeaderFooter.cpp), owned.
  THtHeaderFooterList FHeaders;
  THtHeaderFooterList FFooters;
  // Six stories per section, in the header story's order (WordHeaderFooterRead.cpp).
  std::vector<std::array<TWordHfStory, kWordHfSlots>> FHfStories;
  // Per-section header and footer slots; empty: the references come from FHeaders and FFooters.
  std::vector<std::vector<TWordSectionSlot>> FSectionSlots;
  // The first section's page size and margins (left, top, right, bottom) in pixels.
  float FPageWidthPx = 0;
  float FPageHeightPx = 0;
  std::array<int32_t, 4> FMarginsPx{16, 16, 16, 16};
  // Some section restarts its page numbers other than at page 1 of the first section.
  bool FRestartsPageNumbers = false;
  // Some section has even-page margins of its own.
  bool FAnyEvenMargins = false;
  // Some shape lies behind the text: the part gets a stacking context of its own.
  bool FHasBackShapes = false;
  // Font metrics by family for the line-height model, made on first use.
  std::unique_ptr<TWordLeadFontCache> FExtLeadingCache;
  // Where the line-height model reads installed fonts; tests put a fake in.
  const TWordFontMetricsSource* FFontMetrics = nullptr;

  // --- conversion state ---
  bool FListsActive = false;
  int32_t FColumnState = 0;
  bool FInHeaderFooter = false;
  bool FInFooter = false;
  // The header or footer being converted serves even pages.
  bool FEvenPageStory = false;
  // The story being converted holds nothing but objects.
  bool FStoryObjectsOnly = false;
  // The section whose geometry the header or footer being converted takes.
  int32_t FHfSection = 0;
  // Characters of header and footer stories converted so far (kMaxHfStoryChars).
  int64_t FHfConverted = 0;
  // Characters of text-box stories converted so far (kMaxTextBoxStoryChars).
  int64_t FTextBoxConverted = 0;
  // The text boxes whose stories are being written (WriteTextBox leaves out one met
  // again inside its own story).
  std::vector<int32_t> FOpenTextBoxes;
  // The geometry of the header or footer being converted, in pixels.
  int32_t FHfHeaderDist = 0;
  int32_t FHfTopMargin = 0;
  int32_t FHfLeftMargin = 0;
  int32_t FHfBodyLimit = 0;
  int32_t FHfTextRight = 0;
  // How far a header frame reaches into the body; the header writer resets and reads it.
  int32_t FHfPushBottom = 0;
  bool FKeepEmptyParas = false;
  int32_t FStoryDepth = 0;
  // The doc-section marker written before the paragraph that ends the section before it;
  // that paragraph's section mark moves it behind its text, so that the paragraph's pages
  // keep their own section's sheet. Only while that paragraph is converted.
  THtNode* FPendingSectionMarker = nullptr;
  // The paragraph being converted and what the run writers need of it.
  const TWordPropertyList* FParaProps = nullptr;
  bool FAnchorOnlyPara = false;
  int32_t FScriptClass = 0;
  bool FHasTabs = false;
  int32_t FSectionSideMargin = 0;
  int32_t FSectionIndex = -1;
  int32_t FFrameId = 0;
  bool FSuppressText = false;
  bool FParaMarkRun = false;
  // Which translation WordCharPropsToCss serves: paragraph level, run level, empty cell.
  bool FParaLevelChars = false;
  bool FRunLevelChars = false;
  bool FEmptyCellChars = false;
  bool FInheritedBold = false;
  bool FInheritedItalic = false;
  bool FInheritedShadow = false;
  bool FInheritedCaps = false;
  bool FInheritedHidden = false;
  // Open fields, innermost last.
  std::vector<TWordFieldEntry> FFieldStack;
  // Texts the frame translator leaves for the wrap attributes of a framed table.
  String FWrapPin;
  String FWrapDrop;
  // The run being written; nested runs (text boxes) put the outer one back.
  TWordRunState* FRun = nullptr;
  int32_t FNumPagesDepth = 0;
  String FNumPagesText;
  // List items and the runs written into them: the element whose class was last
  // combined, its label span, its class before, the serial of the run being written and
  // the one at the combination, the class the last stale run took, and the item whose
  // runs are split by script or small capitals.
  THtNode* FLabelPara = nullptr;
  THtNode* FLabelSpan = nullptr;
  String FParaClass;
  int64_t FParaSerial = 0;
  int64_t FLabelSerial = 0;
  int64_t FRunClassSerial = 0;
  String FRunClass;
  THtNode* FSplitListItem = nullptr;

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
  // The page box, running boxes, counters and tab model, then the document CSS, the
  // style classes and the list markers (WordPageCss.cpp).
  String GetStyles() override;
  // The LVL whose number text makes the marker of level Ilvl under Lfo, or none.
  const TLVLF* MarkerLevel(const TWordListOverrideData& Lfo, int32_t Ilvl) const;
  // The marker content of a number text: its literal runs quoted around the counter, or
  // the item's num attribute when two or more levels show.
  static String ListMarkerContent(const TLVLF& Level);
  // One li::marker rule per override and level with a number text over two characters.
  String ListMarkerCss() const;
  int32_t GetPartCount() override { return 0; }

  // --- node helpers ---
  // A new element appended to FNode; FNode stays.
  THtmlNode* AddChild(const String& Tag);
  // The text without control characters other than TAB, LF and CR, when any is left.
  void AddText(const String& Text);
  void SetNode(THtmlNode* Node) { FNode = Node; }
  // The "Data" stream, opened on first use.
  platform::TMemoryStream& DataStream();
  // The file has a Data stream (or one was given).
  bool HasDataStream();
  // The first floating picture anchored in [CpFrom, CpTo], else -1.
  int32_t FindFloatPic(int32_t CpFrom, int32_t CpTo) const;

  // --- text boxes and floating shapes (WordTextBoxes.cpp, WordFloatingShapes.cpp) ---
  // The CP where the text-box stories begin: after the main, footnote, header, comment
  // and endnote stories, and after the main text boxes' for the header ones.
  static int64_t TextBoxStoryStart(const std::array<int32_t, kMaxFibRgLw>& RgLw, bool ForHeader);
  // FTextBoxes, FMainTextBoxCount and FFloatPics from the text-box and anchor tables;
  // each box's story stays within the text-box story.
  void ReadTextBoxes();
  // The text of text box number (the high word of TextId), cleaned; FCurrentTextBox
  // names the box, or -1.
  TOfficeText GetText(int32_t TextId) override;
  int32_t LastMatchedTextBox() const override { return FCurrentTextBox; }
  // The shape lies behind the document, or below the text without wrapping.
  static bool IsBehindText(const TOfficeArtShape* Shape, int32_t WrapType, bool BelowText);
  // 0 inline, 1 absolute to the paragraph, 2 absolute to the margin, 3 floated.
  int32_t TextBoxPlacementMode(const TWordTextBox& Box, const TOfficeArtShape* Shape, bool Behind) const;
  // The side and offset of a float at X (px of its anchor) of that width in the context
  // of Node; not placed (kind 0) where the context does not allow it.
  TWordFloatPlacement FloatPlacement(int32_t X, int32_t Width, int32_t HorzRelation, const THtNode* Node,
                                     const TOfficeArtShape* Shape);
  // The height of the anchor's line: the run's font size and the paragraph's spacing.
  float AnchorLineHeight(const TWordPropertyList* CharProps);
  // A bottom margin that keeps text below a float lowered by Top.
  static String FloatBottomMarginCss(int32_t Top, int32_t Height, const TOfficeArtShape* Shape);

  // --- IWordTextBoxDocument: what the shapes' text boxes read of this document ---
  int32_t TextBoxCount() const override { return static_cast<int32_t>(FTextBoxes.size()); }
  int64_t TextBoxFirstCp(int32_t Number) const override;
  String TextBoxRawText(int32_t Number) const override;
  const std::vector<TWordPiece>* Pieces() const override;
  const std::vector<TWordFcRange>* ParagraphTable() const override;
  const std::vector<TWordFcRange>* CharacterTable() const override;
  String StripFieldCodes(const String& Raw, std::vector<int32_t>& Positions) override;
  String ParagraphPropsCss(int32_t Index) override;
  void CharacterPropsToStyle(int32_t Index, bool Paragraph, TCSSStyleSet& Style) override;
  // The first footnote from index From on referenced within the CPs of the FC range, else -1.
  int32_t FindFootnote(int32_t FcFrom, int32_t FcTo, int32_t From = 0) const;
  // The same over the endnotes.
  int32_t FindEndnote(int32_t FcFrom, int32_t FcTo, int32_t From = 0) const;
  // Sets data-vyk-numpages from the captured NUMPAGES text and resets the capture.
  void FlushNumPages(THtmlNode* Node);
  // --- sections and columns (WordSections.cpp) ---
  // The section table: FSections, the first section's page and margins, the gutters.
  void ReadSections(uint32_t Fc, uint32_t Lcb);
  // Gutters into the margins; even-page margins of mirrored or facing pages.
  void ApplyGutter();
  // A page size that none was read for becomes the A4 page of a section that sets none.
  void SetDefaultPageSize();
  // Wraps each run of children between column markers of FBodyNode in a CSS column or
  // shifted-margin div; drops the markers.
  void GroupColumns();
  // The section that ends at Cp is followed by a continuous or new-column one.
  bool SectionEndIsContinuous(int32_t Cp) const;

  // --- fields (WordFields.cpp) ---
  // Some open field is a hidden HTML control whose result is being read.
  bool InsideHiddenControl() const;
  // A check box form field's box, with a tick when checked.
  void WriteCheckBox(bool Checked);
  // Explicit line heights for text set in fonts with extra leading (WordExtLeading.cpp).
  void ApplyExtLeading(THtmlNode* Root);

  // Cell shading of the row under FNode: 2-byte Shd80 or 10-byte Shd records, one per td
  // (WordTableFacts.cpp).
  void CellShd80Css(const TWordProperty& Property);
  void CellShdCss(const TWordProperty& Property);

  // --- file structures (WordFib.cpp) ---
  void ReadFib();
  static int32_t FibLidCodePage(int32_t Lid);
  // The code page of 8-bit text pieces.
  static int32_t CompressedCodePage() { return 1252; }
  void ReadParagraphPages(uint32_t Fc, uint32_t Lcb);
  void ReadCharacterPages();
  void ReadDop();

  // --- the font table (WordFonts.cpp) ---
  // FFonts from the SttbfFfn of a Word 97 file; nothing for Word 6/95.
  void ReadFontTable();
  static void ReadFontEntries(std::span<const uint8_t> Table, std::vector<TWordFont>& Fonts);

  // --- the drawing container and picture store (WordOfficeArt.cpp) ---
  // The pictures of the blip store, one per FBSE in file order.
  std::vector<TOfficeArtPicture> FBlips;
  // The header drawing is being read.
  bool FReadingHeaderDrawing = false;
  // FBlips and FShapes from the OfficeArtContent at fcDggInfo of the table stream; a
  // drawing group container that claims to end past the stream raises EHtOfficeFileCorrupted.
  void ReadOfficeArtContent();
  // A shape of this document from the shape container's records up to End.
  std::unique_ptr<TOfficeArtShape> ReadShape(platform::TStream& Stream, int64_t End);
  // Picture Index of the blip store; none outside it.
  const TOfficeArtPicture* GetOfficeArtPicture(int32_t Index) override;
  THtBytes GetPicture(int32_t Index) override;

  // --- footnotes (WordFootnotes.cpp) ---
  // FFootnotes from the footnote reference and text PLCs, each with its cleaned text.
  void ReadFootnotes();
  // FEndnotes so from the endnote PLCs and the endnote story.
  void ReadEndnotes();
  // After the body: each endnote's text as paragraphs behind its number.
  void WriteEndnotes();
  // The number an endnote's reference and text show: lower-case Roman, Word's default.
  static String EndnoteNumber(int32_t Index);

  // --- the style sheet (Word 97 and Word 6/95 forms) and the list tables (WordStyleReader.cpp) ---
  void ReadStyleSheet(uint32_t Fc, uint32_t Lcb);
  void ReadListTables();
  // One LVL from the table stream's position, which ends after it.
  void ReadListLevel(TLVLF& Lvl);
  // Level Ilvl of List (an entry of FLists), or none.
  const TLVLF* FindLevelOfList(const TWordListFormat* List, int32_t Ilvl) const;

  // --- list numbers (WordLists.cpp) ---
  // The level definition of level Ilvl (0..8) under the override: the override's own
  // level when its first entry for Ilvl has formatting, else the list's; none otherwise.
  const TLVLF* ListLevel(const TWordListOverrideData& Lfo, int32_t Ilvl) const;
  // The label of an item at level Ilvl with definition Level (none: decimal numbers)
  // from the override's counters: the number text's placeholders 0..8 become the
  // numbers of those levels (capped at Ilvl), other characters stay.
  String ListNumberText(const TWordListOverrideData& Lfo, const TLVLF* Level, int32_t Ilvl) const;
  // The counters the override counts with: its own, or those of the override it shares them with.
  std::array<int32_t, TWordListOverrideData::kCounters>& CountersOf(TWordListOverrideData& Lfo);
  const std::array<int32_t, TWordListOverrideData::kCounters>& CountersOf(const TWordListOverrideData& Lfo) const;
  // Counts an item of level Ilvl under the override; the level's counter.
  int32_t CountListItem(TWordListOverrideData& Lfo, int32_t Ilvl);
  // A numbered heading's number as a span in front of its text, with the TAB or blank
  // that follows it; the heading keeps its element.
  void HeadingNumber(const TLVLF& Level, const String& Number);
  // The nearest td above Node (Node itself not counted), none outside tables.
  static THtNode* NearestCell(const THtNode* Node);
  // Drops the open lists of table cells that FNode has left.
  void TrimListStack();

  // --- style resolution (WordStyleResolve.cpp) ---
  // Target := the paragraph's own properties under its style chain and, when the chain
  // reaches Normal, under all of Normal's properties; a huge PAPX replaces them all
  // with the properties it points to in the Data stream.
  void ResolveParaProps(const TWordPropertyList& Own, TWordPropertyList& Target);
  // In half-points: the first paragraph style with Sti 0 decides; 20 when a Word 97
  // Normal style gives none.
  int32_t DefaultFontSizeHps() const;
  bool DefaultSize10Applies() const;
  // sprmCHps with DefaultFontSizeHps.
  void AppendDefaultSize(TWordPropertyList& List) const;
  // Combines the element's class with Class, remembering what it was.
  void SetListItemClass(THtNode* Element, const String& Class);
  void ResetListItemClass(THtNode* Element, const String& Class, const String& NewClass);
  // A new run started after the element's class was combined.
  bool IsLabelClassStale(const THtNode* Element) const;
  // The element holds the label span and one other child.
  bool IsLabelOnlyChild(const THtNode* Element) const;

  // Css := the paragraph-level character CSS of Props with its toggles taken, less the
  // letter spacing and small capitals the runs take over (WordParaChars.cpp).
  TWordParaChars ParaLevelCharCss(const TWordPropertyList& Props, TCSSStyleSet& Css);

  // --- runs (WordRunText.cpp) ---
  // The inner steps of WriteRunText, on its run's state.
  void WriteScriptRuns(const String& Text);
  void WriteSmallCaps(const String& Text);
  void WriteRunSpan(const String& Text);
  // Some block of the text holds a complex-script character (answered once).
  bool HasComplexScript();
  // A character word property through the paragraph's and then the run's list.
  bool CharWordProp(const TWordPropertyList* RunProps, uint16_t Sprm, uint16_t& Value) const;
  bool CharToggleProp(const TWordPropertyList* RunProps, uint16_t Sprm) const;
  static bool IsLowerLetter(char16_t C);
  static bool IsCombiningMark(char16_t C);
  // Small capitals are drawn at 80% of the size, rounded.
  static int32_t SmallCapsHalfPoints(int32_t HalfPoints);
  static void CssRemoveAll(TCSSStyleSet& Css, std::u16string_view Name);
  static void CssRemoveLetterSpacing(TCSSStyleSet& Css);

  // The document CSS with the default font family (empty: none) and size in half-points.
  static String DocumentCss(const String& FontFamily, int32_t DefaultSizeHps);
  // The index of the last paragraph run of the main text, -1 without runs.
  int32_t LastBodyParagraph() const;
  // Title, when empty, from the first heading among the children of FBodyNode.
  void TakeTitle();

  // --- the body (WordBody.cpp) ---
  // Paragraphs First..Last of FParaRuns as elements under FNode.
  void ConvertParagraphs(int32_t First, int32_t Last);
  // A header, footer or text-box story: its paragraphs under FNode without section
  // markers; beyond kMaxStoryDepth as its plain text.
  void ConvertStoryRange(int32_t First, int32_t Last);
  // The paragraph runs First..Last that hold the 1-based positions FirstPos..LastPos of a
  // story; false without runs.
  bool StoryParagraphs(int32_t FirstPos, int32_t LastPos, int32_t& First, int32_t& Last) const;

  // --- headers and footers (WordHeaderFooter*.cpp) ---
  // The header story's boxes, their presence and the section slots.
  void ReadHeadersFooters();
  TWordPageHeaderFooter* AddHeaderFooter(int32_t SourceSection, int32_t Slot, int32_t GeometrySection,
                                         const TWordHfStory& Story, const String& Rule, THtHeaderFooterPageType PageType);
  String HeaderFooterBoxCss(bool IsHeader, int32_t Section, bool EvenRule) const;
  void RenderHeaderFooter(TWordPageHeaderFooter& Entry, const TWordHfStory& Story);
  // The header and footer geometry fields from the section.
  void SetHeaderFooterGeometry(int32_t Section);
  // Slot of section: its story counts as present.
  bool HeaderFooterPresent(int32_t Section, int32_t Slot, const TWordHfStory& Story, const String& Text);
  // A paragraph of the story carries a page frame that reaches below the section's top
  // margin into its body.
  bool StoryFrameReachesBody(int32_t Section, const TWordHfStory& Story);
  void BuildSectionSlots();
  // The first section's doc-section element (WordSectionGeometry.cpp).
  void WriteSectionGeometry();
  // The section at or before Section whose story in Slot is its own, -1 when none.
  int32_t LastSectionWithStory(int32_t Section, int32_t Slot) const;
  String SlotGeometryKey(int32_t Section, int32_t Slot, bool Even) const;
  // Every FC of the range lies in a deleted character run; the run of the last FC (the
  // paragraph mark) is deleted. Runs are searched from RunCursor.
  void DeletedRange(const TWordWalk& Walk, int32_t FcFirst, int32_t FcLast, bool& AllDeleted, bool& MarkDeleted) const;
  // Moves every child of Pending to the end of Para and deletes Pending.
  static void JoinPendingParagraph(THtNode* Pending, THtNode* Para);

  // --- tables (WordTables.cpp, WordFloatTables.cpp) ---
  // Paragraphs deeper than this stay in the deepest table: the depth comes from the file.
  static constexpr int32_t kMaxTableDepth = 64;
  // A paragraph's table depth within 0..kMaxTableDepth.
  static int32_t LimitedTableDepth(const TWordPropertyList& Props);
  // The row properties of a row end, applied to the row at or above FNode (nothing
  // without one): cell definitions, inside borders, cell border colours of Side.
  void ApplyTableDef(const TWordProperty& Property);
  void ApplyTableBorders(const TWordProperty& Property);
  void ApplyCellBorderColors(const TWordProperty& Property, std::u16string_view Side);
  // Puts a floating table first in the body into the flow (FloatTableToFlow's style).
  void ApplyFlowTable(THtNode* Table, double Width);
  void SetTableMinWidth(THtNode* Table, double Width);
  // Finishes every table the walk left open and leaves FNode at Home.
  void CloseOpenTables(TWordWalk& Walk, THtmlNode* Home);
  // A floating table first in the body: the style that puts it into the flow.
  bool FloatTableToFlow(THtNode* Table, double GridWidth, String& Style);
  bool FlowTableWithIndent(THtNode* Table, const TWordPropertyList& RowProps, double GridWidth);
  // Twips of the first row's left indent, 0 when it does not apply.
  int32_t TableRowIndent(THtNode* Table, const TWordPropertyList& RowProps);
  // A page-header table that leaves too little room on both sides takes the text width.
  void FitHeaderTable(THtNode* Table, double GridWidth);
  void WidenHeaderTable(THtNode* Table, double GridWidth, double Shift);

 protected:
  void ParseDocument() override;

  // The paragraph, character and frame translators (WordParaCss, WordCharCss, WordFrame)
  // as the body conversion calls them; the seams below with an empty body do nothing yet.
  virtual void WordCharPropsToCss(const TWordPropertyList& Props, TCSSStyleSet& Css);
  virtual String WordParaPropsToCss(const TWordPropertyList& Props, bool AsPadding, bool IsListLevel, bool HasTab);
  virtual String WordFramePropsToCss(const TWordPropertyList& Props, bool AllFrames, const TWordPropertyList* RowProps);
  // The five inherited toggles from the paragraph-level character CSS.
  virtual void InheritedToggles(const TCSSStyleSet& Css);
  // One run's text as text nodes and spans, cut at the special characters
  // (WordRunText.cpp).
  virtual void WriteRunText(const String& Text, int32_t FcStart, int32_t FcEnd, int32_t RunIndex, TCSSStyleSet& Css);
  // A special character of a run (1-8, 10-21; WordFields.cpp): pictures, drawn objects,
  // line and page breaks, and the field marks with the field stack.
  virtual void HandleSpecialChar(uint8_t C, int64_t Fc, int32_t RunIndex);
  // Pictures and drawn objects of the special characters (WordPictures.cpp,
  // WordTextBoxWriter.cpp, WordFloatingShapes.cpp). The picture at that offset of the
  // Data stream: a PICF or picture data past the stream writes nothing.
  virtual void WriteInlinePicture(int32_t DataOffset);
  // One picture into FNode, W by H pixels, its bitmap cut by Crop (pixels at that size);
  // Name is its lazy link's name.
  void WritePicture(const THtBytes& Bytes, const String& Format, int32_t W, int32_t H, const String& Name,
                    const TRect& Crop);
  // The first text box whose anchor is at Cp (above 0), else -1.
  virtual int32_t FindTextBoxAt(int32_t Cp) const;
  // The text box anchored at Cp as a box holding its story, inline, placed on the
  // paragraph or the margin, or floated; true when the box's shape was found.
  virtual bool WriteTextBox(const TWordProperty* Location, int32_t Cp);
  // The floating shape anchored at Cp into FNode; NotInShapeField: no SHAPE field is the
  // innermost open one; CharProps: the anchor character's properties (may be none).
  virtual void WriteFloatingShape(int32_t Cp, bool NotInShapeField, const TWordPropertyList* CharProps);
  // Column markers between two sections (WordSections.cpp); a continuous section's side
  // shifts against its page's first section; that section.
  virtual void WriteColumnMarkers(int32_t From, int32_t To);
  virtual bool SectionSideShift(int32_t Section, int32_t& ShiftLeft, int32_t& ShiftRight);
  virtual bool IsColumnSection(int32_t Section);
  // 1: the paragraph starts with a column break, 2: it ends with one, else 0.
  virtual int32_t ColumnBreakKind(const String& Text);
  virtual int32_t PrevPageSection(int32_t Section);
  // The page-number attributes, the even-page margins and the header and footer slots of
  // a section's doc-section element (WordHeaderFooterSlots.cpp).
  virtual void WritePageNumbering(THtNode* DocSection, int32_t Section);
  virtual void WriteEvenMargins(THtNode* DocSection, int32_t Section);
  virtual void WriteSectionSlots(THtNode* DocSection, int32_t Section);
  // The header and footer children of a doc-section from the box lists: for the first
  // section in list order, for a later one in reverse order without first-page boxes.
  void WriteHeaderFooterRefs(THtNode* DocSection, int32_t Section);
  // Table rows and cells (WordTables.cpp): open or close to the paragraph's depth; end
  // or close a row.
  virtual void SyncTableDepth(TWordWalk& Walk, const TWordPropertyList& Props);
  virtual void EndTableRow(TWordWalk& Walk, int32_t Depth);
  virtual void CloseTableRow(TWordWalk& Walk);
  // Floating tables (WordFloatTables.cpp): the table around FNode, or the Level-th one
  // climbing from FNode, will go into the flow.
  virtual bool FlowTableOfRow(const TWordPropertyList& RowProps);
  virtual bool FlowOuterTable(int32_t Level, int32_t Para, int32_t Last);
  // The properties of the end paragraph of the row that paragraph Para lies in.
  virtual const TWordPropertyList* FrameParaProps(int32_t Para, int32_t Last);
  // The grid, merges and columns of a table that closes (WordTables.cpp).
  virtual void FinishTable(THtNode* Table);
  // Empties the height of a positioned paragraph frame that holds only pictures placed
  // left of it, or nothing at all unless Wrap (WordFrameFlow.cpp).
  virtual void FrameOutFlow(THtNode* Frame, bool Wrap);
  // The paragraphs from Para on that share its paragraph frame.
  virtual int32_t CountFrameParas(int32_t Para, int32_t Last);
  // Lists (WordLists.cpp). Makes paragraph Para's element a list item inside its ol or
  // ul when its properties number it, nesting lists by level.
  virtual void OpenListItem(TWordWalk& Walk, int32_t Para);
  // Moves a paragraph with visible text that is no list item out of this cell's lists.
  virtual void CloseListsForParagraph(TWordWalk& Walk);
  // Writes an item's label as a span of its own, with its TAB or blank, where the
  // browser's marker would not fit the hanging indent.
  virtual void InlineListLabel(TWordWalk& Walk);
  // Pixels of Text in the first family of the CSS list that measures, 0 when none does.
  virtual double ListLabelWidthPx(const String& Families, double SizePt, bool Bold, bool Italic, const String& Text);
  // Writes the footnote's story as formatted runs into Span (WordFootnoteRuns.cpp);
  // false, and nothing written, leaves it to its cleaned text.
  virtual bool WriteFootnoteRuns(THtNode* Span, int32_t Footnote);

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
  // A fast-saved file's pieces out of FC order get new FCs in CP order, with the
  // paragraph and character runs cut at the piece edges and moved with them.
  void PutPiecesInTextOrder();
  // Paragraph pages whose runs mostly end inside the pieces' text but not on a
  // paragraph mark describe other bytes than the text's: their paragraph and character
  // runs are dropped. Then every character of the pieces that no paragraph run holds
  // goes into paragraphs of the Normal style, cut after each paragraph mark, so that no
  // character of the text is lost.
  void MapRunsOntoText();
  // The text from fcMin to fcMac as one piece, for a CLX without a piece table.
  void ReadSinglePiece(TW95CodePages& Model);
  // The first paragraph style with Sti 0, or none.
  const TWordStyleItem* DefaultSizeStyle() const;

  // The tables IWordTextBoxDocument answers, made on first use.
  mutable std::vector<TWordPiece> FPieceTable;
  mutable std::vector<TWordFcRange> FParaFcTable;
  mutable std::vector<TWordFcRange> FCharFcTable;
  mutable bool FFcTablesMade = false;
  void MakeFcTables() const;
  // The picture bytes of the OfficeArtFBSE an FPictures entry points at; none when they
  // cannot be read.
  THtBytes ReadPictureBlip(const TWordPicture& Picture);
};

class TDOCConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
