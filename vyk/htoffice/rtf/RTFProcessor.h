// TRTFProcessor: reads the token stream of one RTF document, follows its groups with
// a stack of states, dispatches control words through the process-wide table
// (RTFCommands.h) and collects text into paragraphs held by destinations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/rtf/RTFDestination.h"
#include "vyk/htoffice/rtf/RTFFonts.h"
#include "vyk/htoffice/rtf/RTFFootnotes.h"
#include "vyk/htoffice/rtf/RTFHeaderFooter.h"
#include "vyk/htoffice/rtf/RTFLists.h"
#include "vyk/htoffice/rtf/RTFPictures.h"
#include "vyk/htoffice/rtf/RTFSections.h"
#include "vyk/htoffice/rtf/RTFShapes.h"
#include "vyk/htoffice/rtf/RTFState.h"
#include "vyk/htoffice/rtf/RTFTokenizer.h"
#include "vyk/htoffice/word/WordLineHeight.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

class TRTFDocument;

// Named groups kept on the stack; deeper groups count as content of the deepest one,
// so nesting costs neither stack nor quadratic time.
inline constexpr int32_t kRTFMaxDestNames = 1025;

// Style-sheet entries kept; later ones are read and dropped, so that a sheet of a
// million entries costs no more than this.
inline constexpr int32_t kRTFMaxStyles = 32768;

// Cells of one row definition; \cellx past it redefines the last cell.
inline constexpr int32_t kRTFMaxRowCells = 1024;

enum class TRTFTextMode : uint8_t { Html, PlainText };

class TRTFProcessor {
 public:
  // Reads into Document, in its text mode.
  TRTFProcessor(std::vector<uint8_t> Data, TRTFDocument& Document);
  // Reads into a document of its own.
  explicit TRTFProcessor(std::vector<uint8_t> Data, TRTFTextMode Mode = TRTFTextMode::Html);
  ~TRTFProcessor();
  TRTFProcessor(const TRTFProcessor&) = delete;
  TRTFProcessor& operator=(const TRTFProcessor&) = delete;

  void Parse();
  // Reads up to the "}" that closes the group at the name depth of entry (left unread).
  void ProcessGroup();
  // Consumes the rest of the current group with its "}".
  void SkipGroup();
  void PushGroup();
  void PopGroup();
  void PushDestName();
  void PopDestName();
  // The pending run is hidden text (\v): it is dropped, and true.
  bool HiddenRun();
  void FlushText();
  void NewPara();
  void EndPara();
  TRTFPara* CurrentPara();
  // An empty value removes the property.
  void SetCharProp(std::u16string_view Name, std::u16string_view Value);
  void SetCodePage(int32_t CodePage);
  // The run is written with the line height of X points; the paragraph keeps the
  // smallest such height.
  void FlushTextLineHeight(double X);
  // A run's text as HTML: outside a symbol font, Symbol's private-use codes (Word's
  // U+F0B7 bullet) as what they show, since no installed face draws them.
  String RunHtmlText(const String& Run) const;
  bool TextMode() const { return FTextMode; }

  // --- lists ---
  // The handlers of \listtable and \listoverridetable, on the word.
  void ReadListTable();
  void ReadListOverrideTable();
  // One definition or override, on its "{"; one level, on its word.
  void ReadList();
  void ReadListLevel(TRTFListStyle& Style);
  void ReadListOverride();

  // --- the style sheet and line heights ---
  void ReadStyleSheet();
  // One entry, on its "{".
  void ReadStyleEntry();
  void ApplyStyle();
  // The name of the \deff font; empty when the table lacks it.
  String DefaultFontName() const;
  // Points: the single line height of the family at Size points.
  double NaturalLineHeight(const String& Family, double Size);
  // The paragraph's line height from \sl and \slmult, with the default font at 11pt.
  void ApplyLineHeight();
  // Points: the line height of a run in the current character style; 0 when the
  // paragraph's rule leaves it to the font.
  double ParagraphLineHeight();
  // At the end of a paragraph: the smallest run's height becomes the paragraph's.
  void ApplyParagraphLineHeight();

  // --- sections ---
  void ResetSectionGeometry();
  TRTFSecGeom ComputeSectionGeometry(const TRTFSecGeom& Raw) const;
  // Decides the boundary made by the previous \sect from the section it closes.
  void EmitSectionBreak();
  // After the last paragraph: a \sect at the very end breaks nothing.
  void FinishLastSection();
  // After BuildAllSectionHF: the first doc-section element takes the first section's
  // geometry, later header sections their own, boundaries without headers of their
  // own the latest ones, and page-number continuation spreads.
  void FixupSections();
  String GetDocumentCss() const;

  // --- headers and footers (RTFHeaderFooter.cpp) ---
  // Kind 0 headers, 1 footers; the current word names the variant.
  void OpenHeaderFooter(int32_t Kind);
  // The tokenizer has counted a \sect since the last record was made.
  bool IsNewHFSection() const;
  void AddHFSectionPara(TRTFPara* Para);
  // The header and footer references of Slots, with the title-page ones when asked.
  String BuildHFRefs(const TRTFHFSlots& Slots, bool TitlePage) const;
  void BuildSectionHFTags(int32_t Index);
  // Before FixupSections: the doc-section text of every record.
  void BuildAllSectionHF();
  // The side padding FixupSections recorded for a running block, empty when none.
  String RefPadding(const String& Name) const;

  // --- footnotes (RTFFootnotes.cpp) ---
  // \footnote: its destination becomes current, the reference's context is kept.
  void DoFootnote();
  // After the footnote's group closed: the context from before it, with the footnote
  // written into the reference's paragraph.
  void RestoreFootnoteContext();

  // --- fields (RTFFields.cpp) ---
  // \fldinst, on its word: reads the instruction and writes what it evaluates to.
  void ReadFieldInstruction();
  // \fldrslt, on its word: drops the group when the instruction replaced it.
  void SkipFieldResult();

  // --- pictures (RTFPictures.cpp) ---
  // On \pict or \shppict (or the shape word of a shape that holds one): reads the
  // picture and writes it into the current paragraph; with pictures off, or in text
  // mode, the rest of the group goes unread, its "}" included.
  void ReadRtfPicture();
  // The body of a \pict group; returns on its "}", left unread.
  void ReadPictGroup(TRTFPicture& Picture);
  // A \shpinst group's bounds and properties; returns on its "}".
  void ReadShapeInstance(TRTFPicture& Picture);
  void ReadShapeProperty(TRTFPicture& Picture);
  String ReadShapeValue(TRTFPicture& Picture);

  // --- shapes (RTFShapes.cpp) ---
  // \shpinst: the shape's destination becomes current.
  void BeginRtfShape();
  // \sp: one property of the shape being read.
  void ReadShapeSp();
  TRTFShapeDestination* AcquireShapeDest();
  void SaveShapeContext(TRTFShapeDestination& Dest);
  // After the instance's group closed: the paragraph context from before the shape,
  // and the box where it belongs.
  void RestoreShapeContext(TRTFShapeDestination& Dest);
  // The place of a box against the page; Reserved the height it keeps in the text,
  // -1 when none.
  String ShapePositionCss(const TRTFShapeDestination& Dest, int32_t& Reserved);
  // The properties a group child takes from its group.
  String CopyInheritedCss() const;
  void DoShpLeft();
  void DoShpTop();
  void DoShpRight();
  void DoShpBottom();
  void DoShpWr();
  // \shpbxpage ... \shpbypara, \shpbxignore, \shpbyignore.
  void DoShpAnchor();

  // --- handlers of the control-word table: no arguments, they read the token ---
  // Words the reader knows and that have no effect of their own.
  void NoEffect() {}
  void DoInfo();
  void DoHtmlTag();
  void DoPn();
  void DoSkipDestination();
  void DoPar();
  void DoUc();
  void DoBold();
  void DoAnsiCpg();
  void DoFontTable();
  void DoColorTable();
  void DoDeff();
  void DoLang();
  void DoItalic();
  void DoCaps();
  // \v: hidden text, written nowhere until \v0; \scaps: small capitals.
  void DoHidden();
  void DoSmallCaps();
  void DoEmbo();
  void DoFontSize();
  void DoFont();
  void DoColor();
  void DoHighlight();
  void DoLtrch();
  void DoRtlch();
  void DoDn();
  void DoCbpat();
  void DoFi();
  void DoBorderTop();
  void DoBorderRight();
  void DoBorderBottom();
  void DoBorderLeft();
  void DoBorderSingle();
  void DoBorderDotted();
  void DoBorderDashed();
  // \brdrth: a thick line; \brdrdb: a double one.
  void DoBorderDouble();
  void DoBorderDoubleLine();
  void DoBorderNone();
  void DoBorderWidth();
  void DoBorderColor();
  void DoBullet();
  void DoEmDash();
  void DoEnDash();
  void DoLQuote();
  void DoRQuote();
  void DoLDblQuote();
  void DoRDblQuote();
  void DoPaperW();
  void DoPaperH();
  void DoMargL();
  void DoMargR();
  void DoMargT();
  void DoMargB();
  void DoSectd();
  void DoPgwsxn();
  void DoPghsxn();
  void DoMarglsxn();
  void DoMargrsxn();
  void DoMargtsxn();
  void DoMargbsxn();
  void DoSbkPage();
  void DoSbkNone();
  void DoSbkCol();
  void DoSbkEven();
  void DoSbkOdd();
  void DoSect();
  // \pict and \shppict.
  void DoPicture();
  void DoObjattph();
  void DoHeader();
  void DoFooter();
  // The page colour from the fill of the group's shape; the rest of the group goes.
  void DoBackground();
  void DoIntbl();
  void DoTrowd();
  void DoTrqc();
  void DoTrql();
  void DoTrqr();
  void DoLastRow();
  void DoCellx();
  void DoCellWidth();
  void DoCellWidthType();
  void DoCellVMerge();
  void DoClcbpat();
  void DoClcfpat();
  void DoCell();
  void DoRow();
  void DoItap();
  void DoPard();
  void DoPlain();
  void DoLi();
  void DoSb();
  void DoSa();
  void DoQc();
  void DoQj();
  void DoQl();
  void DoQr();
  void DoPage();
  void DoTx();
  void DoSl();
  void DoSlMult();
  void DoLine();
  void DoTab();
  void DoStrike();
  void DoUl();
  void DoUlNone();
  void DoUp();
  void DoSub();
  void DoSuper();
  void DoNoSuperSub();
  void DoLs();
  void DoIlvl();
  void DoPnLvlBlt();

  // The document read into, and the one of its own when none was given.
  std::unique_ptr<TRTFDocument> FOwnDocument;
  TRTFDocument* FDocument = nullptr;
  std::unique_ptr<TRTFTokenizer> FTokenizer;
  bool FTextMode = false;
  // The document wraps HTML (\fromhtml1 in its header; \htmlrtf regions say so too).
  bool FFromHtml = false;

  TRTFDestination* FDest = nullptr;
  std::unique_ptr<TRTFMainDestination> FMainDest;
  std::unique_ptr<TRTFInfoDestination> FInfoDest;
  std::unique_ptr<TRTFNoneDestination> FNoneDest;
  std::unique_ptr<TRTFListDestination> FPnDest;
  std::unique_ptr<TRTFHTMLDestination> FHTMLDest;
  std::unique_ptr<TRTFFootnoteDestination> FFootnoteDest;
  // Header and footer destinations in order of creation; owning.
  THtObjectList FHFDests{true};
  TRTFDestination* FLastHeader = nullptr;
  TRTFDestination* FLastFooter = nullptr;

  TRTFState* FState = nullptr;
  TRTFStack FStack;
  std::array<String, kRTFMaxDestNames> FDestNames;
  int32_t FDestDepth = 0;
  String FDestName;
  // Groups opened past the last name entry and not closed yet.
  int32_t FUnnamedDepth = 0;
  TFastString FText{0xFFFF};
  TRTFPara* FPara = nullptr;
  bool FParaReset = false;

  int32_t FAnsiCodePage = 0;
  TRTFFontTable FFonts;
  int32_t FDefaultFont = 0;
  int32_t FPnLevel = -1;
  TRTFListTable FLists;
  TRTFListOverrideTable FOverrides;
  // A bordered block written by the paragraph writer is open; it belongs to the
  // processor, not to one destination's paragraphs.
  bool FBorderDivOpen = false;
  // The vertical alignment and size before \sub or \super.
  String FSavedFontSize;
  String FSavedVAlign;
  // "s", "cs" or "ts" and the number to the style's formatting; the first
  // definition of a key wins.
  std::unordered_map<String, std::unique_ptr<TRTFState>> FStyles;
  // Made on first use.
  std::unique_ptr<TWordLeadFontCache> FFontMetrics;
  // A hyperlink field wrote its "<a>" and waits for its group to close.
  bool FLinkOpen = false;
  // The instruction just read replaced its field's result (PAGE, NUMPAGES).
  bool FSkipFieldResult = false;
  std::vector<int32_t> FColors;

  // The row definition being read: its holder paragraph, the next cell, whether
  // \trowd opened it, and the last \itap.
  TRTFPara* FRowPara = nullptr;
  int32_t FCellIndex = 0;
  bool FInRowDef = false;
  int32_t FItap = 0;

  // Sections: the raw values of the one being read and its break kind (0 page,
  // 1 none, 2 column, 3 even, 4 odd); the boundary paragraph of the last \sect; the
  // first section's geometry and the last one written; the geometry after each
  // section; the boundary paragraphs that got geometry, with their section counts.
  TRTFSecGeom FSecRaw;
  int32_t FSecBreak = 0;
  int32_t FSectionCount = 0;
  TRTFPara* FSectionPara = nullptr;
  TRTFSecGeom FFirstGeom;
  TRTFSecGeom FLastGeom;
  bool FGeomSet = false;
  bool FGeomEmitted = false;
  std::vector<TRTFSecGeom> FSecGeoms;
  std::vector<TRTFPara*> FSecParas;
  std::vector<int32_t> FSecParaSections;
  std::vector<int32_t> FSecParaTokSections;
  int32_t FTokSection = 0;
  // The page background as "#rrggbb", empty when none.
  String FBackground;

  // The properties of the shape being read, by name.
  TRTFShapeProps FShapeProps;
  // The destination of every top-level shape, and those of shapes below it, taken
  // from the pool as deep as the nesting goes.
  std::unique_ptr<TRTFShapeDestination> FShapeDest;
  std::vector<std::unique_ptr<TRTFShapeDestination>> FShapePool;

  // Headers and footers: the tokenizer section of the last record; the records; the
  // current record's slots and which were filled since it was made; the body's
  // paragraph count when the last group opened; the current record's doc-section
  // paragraph; every such paragraph with the section count when it was made; the
  // side padding of blocks whose section has other side margins than the first.
  int32_t FHFSection = 0;
  std::vector<TRTFHFRec> FHFRecs;
  TRTFHFSlots FHFSlots{};
  std::array<bool, kRTFHFSlots> FHFSlotSet{};
  int32_t FHFParaCount = 0;
  TRTFPara* FHFSectionPara = nullptr;
  std::vector<TRTFPara*> FHFParas;
  std::vector<int32_t> FHFParaSections;
  std::vector<String> FPadRefs;
  std::vector<String> FPadCss;
  // Entry of each FPadRefs name.
  std::unordered_map<String, size_t> FPadIndex;

 private:
  TRTFCellProp& RowCell();
  // A holder paragraph for the row definition, kept in FRowPara.
  void NewRowHolder();
  // The handler of the current word, null when the table does not have it.
  using THandler = void (TRTFProcessor::*)();
  THandler Lookup() const;
  // Reads one font-table entry, on its "{" (consumed with its "}") or on its first
  // word (the table's "}" is left).
  void ReadFontEntry();
  // The current state's border side gets Width and, when given, Style.
  void SetBorder(int32_t Width, std::u16string_view Style);
  // Closes the group whose "}" is the current token.
  void CloseGroup();
  // The entries of a list table, each read by Entry on its "{", up to the table's "}".
  void ReadListEntries(void (TRTFProcessor::*Entry)());
  void Init();
  int32_t Param32() const;
  // FixupSections' steps for boundaries without headers of their own and for the side
  // padding of running blocks.
  void InheritSectionHF();
  void PadSectionHF();
  // The picture's HTML into the current paragraph, unless it lies behind the text.
  void WriteRtfPicture(TRTFPicture& Picture);
  // \sub or \super.
  void SetVerticalAlign(std::u16string_view Align);
  // Whether a word's handler may run inside a style-sheet entry: words that read
  // groups of their own, switch destinations or make paragraphs do not.
  static bool RunsInStyleEntry(THandler Handler);
};

}  // namespace vyk
