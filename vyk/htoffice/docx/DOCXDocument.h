// TDOCXDocument: the reader of WordprocessingML packages (.docx). The package base opens
// the zip (or decrypts a protected package); ParseDocument loads the parts in a fixed
// order, the main part as a tree of typed DOCX nodes (DOCXNode.h) that write themselves
// into the HTML buffer, every other part as plain XML. Text mode reads only the text
// of the main part and of the comments, straight from the package.
//
// What later stages add (formatting to CSS, paragraph blocks, sections, lists, fields,
// drawings) hangs on the seams marked below; until then the body writes its text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vyk/htdictionary.h"
#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/ooxml/OODocument.h"

namespace vyk {

class TStyleIndexer;
class TDOCXNode;
class TElement;
class TStyledHTMLNode;
class THtmlImportData;
class TDOCXNumbering;
class TDOCXNumberingList;
class TFastString;
class TOORelations;
struct TCSSStyleSet;

// A style chain: a style, then the styles it is based on.
using TDocxLiNodes = std::vector<THtXMLNode*>;

// One open HTML list: the numbering and the level it was opened for.
struct TDOCXListStackItem {
  TDOCXNumbering* Numbering = nullptr;
  int32_t Level = 0;
};

// A list stack of its own for a nested stretch of output (a header band, a text box)
// while the scope lives: the lists open around it stay open, and the saved stack comes
// back at its end.
class TDOCXListStackScope {
 public:
  explicit TDOCXListStackScope(std::vector<TDOCXListStackItem>& Stack) : FStack(Stack) { std::swap(FStack, FSaved); }
  ~TDOCXListStackScope() { std::swap(FStack, FSaved); }
  TDOCXListStackScope(const TDOCXListStackScope&) = delete;
  TDOCXListStackScope& operator=(const TDOCXListStackScope&) = delete;

 private:
  std::vector<TDOCXListStackItem>& FStack;
  std::vector<TDOCXListStackItem> FSaved;
};

// One part the document loaded: its name and root (not owned: the document's part
// slots own the trees), or the bytes of a part added as data.
class THtFileCatalogItem : public TObject {
 public:
  THtFileCatalogItem(const String& AName, THtXMLNode* ARoot, uint8_t AKind) : Name(AName), Root(ARoot), Kind(AKind) {}
  String Name;
  THtXMLNode* Root;
  THtBytes Data;
  // 0 for an XML part, 1 for a media part.
  uint8_t Kind;
  uint8_t Flag = 0;
};

class TDOCXDocument : public TOODocument {
  HT_OFFICE_DOCUMENT_CLASS(TDOCXDocument)

 public:
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;
  // docProps/app.xml is read for the page-count hint only up to this size.
  static constexpr uint64_t kMaxAppPropertiesSize = 65536;
  // The page-count hint has at most this many digits.
  static constexpr size_t kMaxPageCountDigits = 5;

  TDOCXDocument();
  ~TDOCXDocument() override;

  // --- parts, owned (the main part is DocumentXml, styles StylesXml ...) ---
  std::unique_ptr<THtXMLNode> FNumberingPart;
  std::unique_ptr<THtXMLNode> FCorePart;
  std::unique_ptr<THtXMLNode> FContentTypesPart;
  std::unique_ptr<THtXMLNode> FCommentsPart;

  // Pages from docProps/app.xml; 0 when unknown.
  int32_t FPageCountHint = 0;
  // A paragraph indent with a negative right indent was converted.
  bool FNegativeRightIndent = false;
  // The relationship id of the block-level link being imported; empty outside one.
  String FImportLinkId;
  // Levels of the HTML import open now (DOCXImportHTML.cpp).
  int32_t FImportDepth = 0;
  // The default table style's w:style; not owned.
  THtXMLNode* FDefaultTableStyle = nullptr;
  int32_t FNextId = 0;
  // One rule or declaration block per line.
  String FCss;
  // A frame at the margin's foot was written as the page's foot matter (DOCXFrameCss.cpp).
  bool FFootFrames = false;
  // The frame group being written is one.
  bool FFootFrameOpen = false;
  std::unique_ptr<TStyleIndexer> FStyleIndexer;
  // The declarations of the .docpara rule; the list labels read them.
  std::unique_ptr<TCSSStyleSet> FDefaultParaStyle;
  // The numbering objects by numId text, made on first use.
  std::unique_ptr<TDOCXNumberingList> FNumberingsById;
  // The rule that keeps the marker off items writing their labels is in FCss.
  bool FMarkerOffRuleWritten = false;
  // The print rules that lay MathML out as text lines were appended to the CSS.
  bool FMathCssWritten = false;
  // The open lists; the top is the last.
  std::vector<TDOCXListStackItem> FListStack;
  // The text of the comment whose range is open.
  String FCurrentComment;
  // 1-based number of the section being written.
  int32_t FParagraphCount = 0;
  // Every w:sectPr of the main part in document order; not owned.
  std::vector<THtXMLNode*> FSectPrList;
  // Two page metrics the drawing code caches per conversion.
  bool FPageMetricCached[2] = {false, false};
  float FPageMetric[2] = {0, 0};
  // The VML shape types whose filled attribute reads as false, per node tree
  // (DOCXVmlPaint.cpp): ASCII lower-cased keys, made on first use.
  std::set<String> FVmlShapeTypes;
  // The w:sectPr of the section being written; none before the first section.
  THtXMLNode* FCurrentSectPr = nullptr;
  // w:sectPr elements parsed so far.
  int32_t FSectPrCount = 0;
  // The field node whose begin mark is open (the innermost of FOpenFields); none
  // outside fields.
  THtXMLNode* FCurrentField = nullptr;
  // Fields open inside one another, innermost last, at most kMaxOpenFields; the begin
  // marks beyond that are only counted in FFieldOverflow, so that their end marks
  // close nothing else.
  static constexpr size_t kMaxOpenFields = 32;
  std::vector<THtXMLNode*> FOpenFields;
  int32_t FFieldOverflow = 0;
  // Page geometry of the first section in CSS pixels (the margins follow the section
  // being written).
  float FPageWidth = 793;
  float FPageHeight = 1122;
  float FPageMarginLeft = 0;
  float FPageMarginTop = 0;
  float FPageMarginRight = 0;
  float FPageMarginBottom = 0;
  float FHeaderDistance = 0;
  float FFooterDistance = 0;

  // --- framework operations ---
  int32_t GetPartCount() override { return 0; }
  // The document itself for any index.
  TOfficeObject* GetPart(int32_t Index) override;
  // Text mode: the text the parse collected; otherwise the inner text of the HTML.
  String AsText(const THtTextCallback& OnText) override;
  String GetStyles() override { return FCss; }
  // The bytes of the package entry of exactly that name; empty when there is none.
  THtBytes GetImage(const String& Name) override;
  // The base's load, then the tracked-change clean-up and an entry in the catalogue.
  std::unique_ptr<THtXMLNode> LoadXMLPart(const String& Name, THtNodeClass NodeClass = &THtXMLNode::ClassInfo,
                                          TObject* TagObject = nullptr) override;

  // --- operations of the node classes ---
  void AppendCss(std::u16string_view Text);
  // The first w:style of the style part whose w:styleId is Id; none when there is none.
  THtXMLNode* StyleById(const String& Id);
  // Style, then each w:basedOn ancestor while found, at most kMaxDocxLabelStyleChain
  // (DOCXListLabels.cpp).
  void StyleChain(THtXMLNode* Style, TDocxLiNodes& Nodes);
  // The paragraph style marked w:default (`DocxDefaultParagraphStyle`), looked up once
  // (DOCXComplexScript.cpp); none without one.
  THtXMLNode* DefaultParagraphStyle();
  // 1, 2, 3 ... across the conversion.
  int32_t NextId() { return ++FNextId; }
  // The page size of the current section (or the body's) in CSS pixels, truncated.
  int32_t PageWidthPx();
  int32_t PageHeightPx();
  // The entry of FSectPrList after SectPr; none for the last one and for a stranger.
  THtXMLNode* NextSectionNode(const THtXMLNode* SectPr) const;
  // The index of SectPr in FSectPrList (its size for a stranger); the body asks in
  // document order, near the entry NextSectionNode found last.
  size_t SectionIndex(const THtXMLNode* SectPr) const;
  // What the section at an index of FSectPrList prints, for headers [0] and footers
  // [1]: per kind (default, even, first) the band reference in force, its own or the
  // nearest earlier section's; whether an earlier section asks for a first-page band
  // and has one; whether it or an earlier section has any band. Filled in order on
  // demand, so that each section is looked at once.
  struct TSectionBands {
    const THtXMLNode* Refs[2][3] = {};
    bool EarlierFirst[2] = {false, false};
    bool Any[2] = {false, false};
  };
  std::vector<TSectionBands> FSectionBands;
  // The index in FSectPrList of the first section that starts its page numbers again
  // (w:pgNumType/@w:start), the list's size when none does; -1 until first asked.
  int64_t FFirstRestartingSection = -1;
  // How often each band id has been written, and the characters of their content
  // (TDOCXHeaderFooterNode::kMaxBandCopies, kMaxBandCharacters).
  std::unordered_map<String, int32_t> FBandCopies;
  int64_t FBandCharacters = 0;
  // The main part's w:body; none without one.
  THtXMLNode* BodyNode() const;
  // The page count of docProps/app.xml; 0 when it is missing, too large or not a
  // number of 1 to 5 digits.
  int32_t ReadPageCountHint();
  // --- the open fields (DOCXFields.cpp) ---
  void OpenField(THtXMLNode* Begin);
  // Closes the innermost field and answers it; none when none is open or the end mark
  // belongs to a begin mark beyond the limit.
  THtXMLNode* CloseField();
  // Forgets every open field that is Node or lies inside it (the node is being freed).
  void ForgetFieldsIn(const THtNode* Node);
  // Forgets every open field for which Ends answers true; answers how many.
  size_t CloseFieldsIf(const std::function<bool(THtXMLNode*)>& Ends);
  void ClearFields();

  // The text of the package entry PartName into the HTML buffer (text mode).
  void AppendPartText(const String& PartName);
  const THtFileCatalogItem* CatalogItem(const String& PartName) const;
  // Replaces an entry of the same name; answers the new entry.
  THtFileCatalogItem* AddCatalogItem(const String& Name, THtXMLNode* Root, uint8_t Kind);

  // --- the style sheet and page set-up (DOCXStyleSheet.cpp) ---
  // One child of the style part as its class "s_" + id (or a direct rule with its
  // first-row and first-column rules); other elements are ignored.
  void StyleToClass(const THtXMLNode* Style, bool IsPara);
  // The .docpara rule: document defaults, then the default paragraph and character styles.
  void AddDefaultParagraphRule();
  // w:w / w:h of the body's w:sectPr/w:pgSz (created when missing) as Pixels in twips.
  void SetPageWidth(int32_t Pixels);
  void SetPageHeight(int32_t Pixels);
  // Loads PartName as plain DOCX nodes when the catalogue has no entry for it.
  void EnsureCatalogPart(const String& PartName);

  // --- property containers to declaration text (DOCXPropsCSS.cpp) ---
  // The declarations of one container's children, each ending in ";", in child order.
  String PropsToCSS(const THtNode* Container) const;
  // One "border-<side>: <value>;" for each side child.
  static String BordersCSS(const THtNode* Container);
  // One "padding-<side>:<points>pt;" for each side child (w:w in twips).
  static String PaddingCSS(const THtNode* Container);
  // The short border value: dashed, dotted, none or solid, with colour and width.
  static String BorderValue(const THtNode* Element);

  // --- numbering definitions and the list stack (DOCXNumberingDefs.cpp) ---
  // The numbering object of NumId, made on first use; an id the numbering part does
  // not define gets an empty numbering.
  TDOCXNumbering* NumberingByNumId(const String& NumId);
  void PushList(TDOCXNumbering* Numbering, int32_t Level);
  // The top of the list stack, taken off; EListError on an empty stack.
  TDOCXListStackItem PopList();
  // Appends a one-level abstract numbering of Kind (0 to 10: the list styles bullet,
  // none, bullet with "•", bullet, decimal, lower and upper letter twice, lower and
  // upper roman) and a w:num that refers to it; answers the w:num.
  THtXMLNode* AddNumberingDefinition(int32_t Kind);
  // The first element Tag (w:num or w:abstractNum) of the numbering part at any depth
  // whose id (w:numId or w:abstractNumId) is Id; none when there is none.
  THtXMLNode* FindNumberingElement(std::u16string_view Tag, const String& Id);
  // w:abstractNumId "/" w:numId of Node (each empty when absent).
  static String NumberingKey(const THtXMLNode* Node);
  // The cache of used numbering ids still describes the numbering part.
  bool IsNumberingCacheValid() const;
  void RebuildNumberingCache();
  // FindNumberingElement's index still describes the numbering part.
  bool IsNumberingIndexCurrent() const;

  // --- package parts and relationship targets (DOCXPackageParts.cpp) ---
  // The package path a relationship of the main part points at; empty for an unknown
  // id and for an outside (External) target.
  String RelationTarget(const String& Id);
  // The target's bytes when pictures are embedded or it is a metafile, with its path.
  THtBytes RelationPicture(const String& Id, String& Path);
  // The bytes of a media part added to the catalogue (an imported picture) that the
  // package does not hold; empty when there is none.
  THtBytes AddedMedia(const String& PartName) const;
  // A Default content type for PartName's extension, once per extension.
  void AddContentTypeDefault(const String& PartName);

  // --- laid-out HTML imported into the body (DOCXImportHTML.cpp, DOCXImportTable.cpp,
  // DOCXImportDrawing.cpp) ---
  // Imports Element and its descendants into Parent: paragraphs, runs, links, lists,
  // tables, pictures. ListNumber is the w:numId of list items, Grid the grid of the
  // innermost table.
  virtual void ImportHTML(THtXMLNode* Parent, TStyledHTMLNode* Element, int32_t ListNumber, THtmlImportData* Grid);
  // The page size from Element's minimum content width, Element imported into the body,
  // then paragraphs left directly in tables and rows moved in front of them.
  virtual void ImportElement(TElement* Element);
  // Child I of E and the absolutely positioned children after it as one picture at the
  // page origin (an img alone); I moves past them.
  void ImportPositionedRun(TStyledHTMLNode* E, THtXMLNode* C, int32_t& I);
  // The size an imported picture of intrinsic size NW by NH gets, in whole pixels.
  void FitImportedPicture(TStyledHTMLNode* E, int32_t NW, int32_t NH, int32_t& W, int32_t& H);
  // The svg element's declared size fitted when W or H is not above 0.
  void FitImportedSvg(TStyledHTMLNode* E, int32_t& W, int32_t& H);

  // --- footnotes and endnotes (DOCXNoteNode.cpp) ---
  // A note numbering starts at most here; a larger start is 1.
  static constexpr int32_t kMaxNoteStart = 1000000;
  // A note given its mark: the mark, the note, and the number of its anchors (its
  // reference's and its own, for the links of HTML written for a browser).
  struct TDocxGivenNote {
    String Mark;
    THtXMLNode* Note = nullptr;
    int32_t Anchor = 0;
  };
  // One kind of notes, [0] footnotes and [1] endnotes: the part the main part's
  // relationships name and its own relationships, its notes by w:id (no separators),
  // the numbering (restarted in each section or not; the section of the last number),
  // the notes given marks so far by w:id, and the notes waiting for the end of the body
  // (endnotes, and footnotes too when the HTML is for a browser).
  struct TDocxNoteKind {
    std::unique_ptr<THtXMLNode> Part;
    std::unique_ptr<TOORelations> Relations;
    std::unordered_map<String, THtXMLNode*> ById;
    String Format;
    int32_t Start = 1;
    bool RestartEachSection = false;
    // w:numRestart eachPage: on paper the pager numbers the footnotes of each page.
    bool RestartEachPage = false;
    // The separator the pager draws above a page's footnotes ("data-note-separator":
    // height and rule length in pixels); empty when the separator note draws none.
    String Separator;
    int32_t Section = 0;
    int32_t Numbered = 0;
    std::unordered_map<String, TDocxGivenNote> Marks;
    std::vector<TDocxGivenNote> Waiting;
  };
  TDocxNoteKind FNotes[2];
  // The note being written (0 a footnote, 1 an endnote, -1 none), its mark and anchor,
  // and how many notes are being written inside one another.
  int32_t FNoteKind = -1;
  String FNoteMark;
  int32_t FNoteAnchor = 0;
  int32_t FNoteDepth = 0;
  // Loads both notes parts and reads their numbering (after the sections are listed).
  void LoadNotesParts();
  // The mark of the next numbered note of a kind: ECMA-376's format from its start.
  String NextNoteMark(int32_t Which);
  // A note's text: its paragraphs as the body writes its own.
  void WriteNote(int32_t Which, const TDocxGivenNote& Given, TFastString& Out);
  // The notes waiting for the end of the body, in order of reference, a block of their
  // own for each kind: the endnotes, and the footnotes before them for a browser.
  void WriteEndnotes(TFastString& Out);

  // --- embedded fonts (DOCXEmbeddedFonts.cpp) ---
  // One @font-face rule and CR LF per font of the font table with a usable embedded
  // face; a font that does not read is left out.
  String EmbeddedFontFaces();

 protected:
  void ParseDocument() override;
  // Writes the page and document CSS; the page model comes with the sections.
  virtual void BuildDocumentCSS();

 private:
  void ReadPackage();
  void LoadParts();
  void ReadProperties();
  void WriteBody();
  int32_t PageSizePx(std::u16string_view Attribute);
  // Reads the first section's page size, margins and distances; answers the margin
  // declarations of the page rule.
  String ReadFirstSectionGeometry();
  void SetPageSizeTwips(std::u16string_view Attribute, int32_t Pixels);

  // The used-id cache of the numbering part: per id value 0 .. size, bit 0 a used
  // w:abstractNumId, bit 1 a used w:numId; size 0 is no cache.
  std::vector<uint8_t> FNumberingUsage;
  int32_t FNumberingCacheSize = 0;
  int32_t FNextAbstractNumId = 0;
  int32_t FNextNumId = 0;
  // The numbering root as the cache last saw it.
  int32_t FNumberingChildCount = 0;
  const THtXMLNode* FNumberingCacheRoot = nullptr;
  const THtXMLNode* FNumberingLastChild = nullptr;
  String FNumberingLastKey;
  // FindNumberingElement's index of the first w:num and w:abstractNum of each id, and
  // the state of the root it was built for.
  std::unordered_map<String, THtXMLNode*> FNumIndex;
  std::unordered_map<String, THtXMLNode*> FAbstractNumIndex;
  const THtXMLNode* FNumberingIndexRoot = nullptr;
  int32_t FNumberingIndexCount = -1;
  const THtXMLNode* FNumberingIndexLast = nullptr;
  String FNumberingIndexKey;
  // styleId to the index of its w:style among the style part's children.
  std::unordered_map<String, int32_t> FStyleIndex;
  THtXMLNode* FDefaultParagraphStyle = nullptr;
  bool FDefaultParagraphStyleRead = false;
  // The index in FSectPrList that NextSectionNode found last.
  mutable size_t FSectionCursor = 0;
  THtObjectDictionary FPartCatalog;
  // Parts loaded on demand (EnsureCatalogPart); the catalogue points into them.
  std::vector<std::unique_ptr<THtXMLNode>> FExtraParts;
};

// Text of 1 to 9 digits without a leading zero (but "0") as its value; else -1.
int32_t ParseSmallId(std::u16string_view Text);

// Whether Bytes hold a Windows or enhanced metafile.
bool DocxIsMetafileBytes(const THtBytes& Bytes);

class TDOCXConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
