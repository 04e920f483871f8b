// TXLSXDocument: the reader of SpreadsheetML workbooks (.xlsx). The package base opens
// the zip (or decrypts a protected package); ParseDocument then reads the theme, the
// workbook, the style part and the shared strings, and streams each worksheet into a
// TExcelSheet of its own. The sheets write themselves; the workbook's HTML is the
// sequence of sheet parts.
//
// Each cell format of the style part becomes one class of the style sheet
// (XLSXStyles.cpp). Numeric values are written through their number format
// (XLSXNumberFormats.cpp, NumberFormats.h); conditional formats of the cellIs kind
// style the cells whose values meet them (XLSXConditional.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/sheets/SheetSeams.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

class TExcelSheet;
class THtSAXXMLParser;
struct TCSSStyleSet;
struct TExcelCell;
struct TSheetFill;

struct TXlsxSharedString {
  String Text;
  // Text is markup of formatted runs.
  bool IsHtml = false;
};

// Builds the SpreadsheetML-shaped tree of a binary part from its bytes.
using TXlsbPartBuilder = std::function<std::unique_ptr<THtXMLNode>(platform::TStream& Stream)>;

class TXLSXDocument : public TOODocument, public ISheetWorkbook {
  HT_OFFICE_DOCUMENT_CLASS(TXLSXDocument)

 public:
  static constexpr bool kHasTextMode = true;
  // The shared string table is pre-sized from its declared count at most to this many
  // entries (and to one entry per 8 bytes of the part); it grows by the items read.
  static constexpr int32_t kMaxSharedStringPresize = 65536;
  // The pre-size of a table that declares no count.
  static constexpr int32_t kDefaultSharedStringCount = 1024;
  // The cells of a workbook hold at most this many characters (and no more than the
  // HTML may): many cells naming one long shared string would otherwise each copy it.
  static constexpr int64_t kMaxCellTextChars = int64_t{256} << 20;

  TXLSXDocument();
  ~TXLSXDocument() override;

  // The workbook's "sheets" element (inside DocumentXml).
  THtXMLNode* FSheetsNode = nullptr;
  bool FReadDrawings = true;
  // The sheet being read.
  TExcelSheet* FSheet = nullptr;
  std::vector<std::unique_ptr<TExcelSheet>> FSheets;
  // The workbook's own indexed palette ("colors/indexedColors"), ARGB.
  std::vector<uint32_t> FIndexedColors;
  // Elements of StylesXml, null when absent.
  THtXMLNode* FNumFmts = nullptr;
  THtXMLNode* FCellXfs = nullptr;
  THtXMLNode* FCellStyleXfs = nullptr;
  THtXMLNode* FFills = nullptr;
  THtXMLNode* FFonts = nullptr;
  THtXMLNode* FDxfs = nullptr;
  // The pixels of a column-width character (SheetDigitPx of the first font).
  float FDigitPx = 7;
  std::vector<TXlsxSharedString> FSharedStrings;
  // The package holds "xl/workbook.bin".
  bool FBinary = false;
  // Dates count from 1904-01-01 ("workbookPr" "date1904").
  bool FDate1904 = false;
  // The characters of every cell's text read so far.
  int64_t FCellTextChars = 0;
  // The builders of the binary workbook, style and sheet parts; without one a binary
  // workbook is refused.
  TXlsbPartBuilder WorkbookBuilder;
  TXlsbPartBuilder StylesBuilder;
  TXlsbPartBuilder SheetBuilder;

  String GetHTML() override;
  String AsText(const THtTextCallback& OnText) override;
  int32_t GetPartCount() override { return SheetCount(); }
  // Raises std::out_of_range outside the sheets.
  TOfficeObject* GetPart(int32_t Index) override;
  String GetStyles() override;

  TExcelSheet& Sheet(int32_t Index) const { return *FSheets.at(static_cast<size_t>(Index)); }
  int32_t SheetCount() const { return static_cast<int32_t>(FSheets.size()); }
  // The cell of FSheet at 0-based (Row, Col), made on demand.
  TExcelCell& CellAt(int32_t Row, int32_t Col);
  // The tree Builder makes of the entry Name; the "<dummy/>" tree when there is none.
  std::unique_ptr<THtXMLNode> LoadBinaryPart(const String& Name, const TXlsbPartBuilder& Builder);

  // --- the worksheet reader (XLSXWorksheet.cpp) ---
  void ReadWorksheet(const String& PartName);
  // The worksheet XML of Stream into FSheet.
  void ReadWorksheetStream(platform::TStream& Stream);
  // Each with the parser on the element's start tag.
  void ReadColumns(THtSAXXMLParser& Parser);
  void ReadPageSetup(THtSAXXMLParser& Parser);
  void ReadSheetData(THtSAXXMLParser& Parser);
  void ReadMergeCells(THtSAXXMLParser& Parser);

  // --- drawings (XLSXDrawing.cpp) ---
  // Every two-cell anchor of the drawing part Tree (file name Name, in xl/drawings/)
  // into the cells of FSheet, which grows to the rows the drawings reach.
  void ReadDrawing(THtXMLNode& Tree, const String& Name);
  // The width of a column the sheet does not size: its plain width, or 64 px.
  float PlainColumnPx() const;
  // FSheet has columns 0 .. LastCol (within the grid): new columns take the width of
  // the column ranges that reach them, PlainColumnPx without one.
  void EnsureColumns(int32_t LastCol);

  // --- cell formats (XLSXStyles.cpp) ---
  void LoadIndexedColors(const THtXMLNode& Colors);
  // "#rrggbb" of an indexed colour: the workbook's palette entry, else the default
  // palette's (empty outside both).
  String IndexedColor(int64_t Index) const;
  // The CSS of cellXfs entry Index; NumFmtId takes its applied number format. Raises
  // EConvertError for an applied numFmtId that is no integer.
  void XfCss(int32_t Index, int32_t& NumFmtId, TCSSStyleSet& Css);
  // Border, font and fill entry Id (an integer text; other text raises EConvertError).
  void BorderCss(const String& Id, TCSSStyleSet& Css);
  void FontCss(const String& Id, TCSSStyleSet& Css);
  void FillCss(const String& Id, TCSSStyleSet& Css);
  // Any font or fill element (also those of differential formats).
  void FontNodeCss(const THtXMLNode& Font, TCSSStyleSet& Css);
  void FillNodeCss(const THtXMLNode& Fill, TCSSStyleSet& Css);
  // Nothing for a null element.
  void AlignmentCss(const THtXMLNode* Alignment, TCSSStyleSet& Css);
  // A custom format (none built in has the id) whose code holds y, d or m.
  bool IsDateFormat(int32_t Id);
  // A colour element ("indexed", else "rgb", else "theme" with "tint") as colour text;
  // Found is false when it has none of them. Indexed 64 is automatic: empty.
  String ElementColor(const THtXMLNode& Color, bool& Found) const;
  // Theme colour Theme tinted by Color's "tint" when it has one.
  String ThemeColorOf(const THtXMLNode& Color, int32_t Theme) const;

  // --- number formats (XLSXNumberFormats.cpp) ---
  // The number-format id cell format XF renders with; 0 when the text is shown as it is.
  int32_t CellNumFmtId(int32_t XF);
  // The code of format Id: the custom one (General's Japanese spelling normalised),
  // else the built-in one; Custom says which.
  String NumFmtCode(int32_t Id, bool& Custom);
  // The display text of value text ValueText under format Id.
  String FormatCellValue(const String& ValueText, int32_t Id, bool TextCell, TSheetFill* Fill = nullptr);

  // --- conditional formats (XLSXConditional.cpp) ---
  // Conditional formatting rules a sheet applies at most, counted once per range.
  static constexpr int32_t kMaxConditionalRuleRanges = 4096;
  // With the parser on a "conditionalFormatting" start tag; reads to its end.
  void ReadConditionalFormatting(THtSAXXMLParser& Parser);
  // The cell's Style := the fill and font of differential format DxfId.
  void ApplyDxf(TExcelCell& Cell, int32_t DxfId);

  // --- ISheetWorkbook ---
  void CellFormatCss(int32_t XF, TCSSStyleSet& Css) override;
  int32_t TextRotation(int32_t XF) override;

  // --- strings (XLSXStrings.cpp) ---
  void LoadSharedStrings();
  // The table from the "sst" XML of Stream, PartSize bytes long.
  void ReadSharedStrings(platform::TStream& Stream, int64_t PartSize);
  // The parser on an "si" or "is" start tag; reads to the end of that element.
  void ReadRichText(THtSAXXMLParser& Parser, String& Text, bool& IsHtml);
  // Counts Chars more characters of cell text; raises EHtOfficeTooLarge past the limit.
  void CountCellText(int64_t Chars);

  // --- the binary parts (XLSBSheet.cpp, XLSBParts.h) ---
  // FSharedStrings from "xl/sharedStrings.bin"; nothing when the part is absent.
  void LoadBinarySharedStrings();
  // The table from the records of Stream.
  void ReadBinarySharedStrings(platform::TStream& Stream);
  // The worksheet records of Stream into FSheet.
  void XlsbReadSheet(platform::TStream& Stream);
  // The CSS of font Index of the style tree for a rich-text run; empty outside the fonts.
  String XlsbFontCss(int32_t Index);

 protected:
  void ParseDocument() override;

 private:
  // The codes of the custom number formats by their "numFmtId" text (the first of an
  // id), read once: every cell format asks.
  std::unordered_map<String, String> FCustomFormats;
  bool FCustomFormatsRead = false;
  // The number-format ids of the cell formats by XF, worked out on first use.
  std::unordered_map<int32_t, int32_t> FXfNumFmtIds;
  // The rule-range pairs of the sheet being read.
  int32_t FConditionalRuleRanges = 0;
  // The relationship id of the drawing of the sheet being read; empty when none.
  String FDrawingRelId;
  // The custom code of Id, null when none.
  const String* CustomFormat(int32_t Id);
  // ParseDocument's steps; a zip error of any of them is the workbook's damage.
  void ReadWorkbook();
  // The worksheet part of one "sheet" element into a new sheet.
  void ReadSheet(THtXMLNode& SheetNode);
  // The workbook's print areas, each onto the sheet it is local to.
  void ReadPrintAreas(const THtXMLNode& Workbook);
  // The drawing FDrawingRelId names among the relationships of worksheet part PartName,
  // read once the sheet's columns have their widths.
  void ReadSheetDrawing(const String& PartName);
  // The pivot tables among the relationships of worksheet part PartName: the data
  // cells they fill in the plain format show in their data field's format.
  void ReadSheetPivotTables(const String& PartName);
  void ApplyPivotFormats(const THtXMLNode& Definition);
};

class TXLSXConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

// A rectangle of cells, 0-based; -1 for a corner that names no cell.
struct TSheetRange {
  int32_t FirstRow = -1;
  int32_t LastRow = -1;
  int32_t FirstCol = -1;
  int32_t LastCol = -1;
};
// The ranges of an "sqref" value: references or corner pairs ("A1:B2") between blanks.
std::vector<TSheetRange> ParseSqref(std::u16string_view Text);
// An A1 reference to 0-based Row and Col; both -1 when it is none.
void ParseCellRef(std::u16string_view Text, int32_t& Row, int32_t& Col);
// The xf's "numFmtId", "0" when it has none.
String XfNumFmtId(const THtXMLNode& Xf);
// Every character is 0..9 (true for the empty text).
bool IsDigitString(std::u16string_view Text);
// Legacy relationship lookups are not used: always false.
bool OOLegacyRelLookup();
// The node has no tag.
bool IsTextXmlNode(const THtXMLNode& Node);
// A streaming parser over the worksheet or shared-string XML of Stream. Raises
// EHtOfficeFileCorrupted for a part in UTF-16, which the streaming parser does not read.
std::unique_ptr<THtSAXXMLParser> SheetPartParser(platform::TStream& Stream);
// The "r:id" of Node's child at Index; empty when that child has no attributes.
String ChildRelId(const THtXMLNode& Node, int32_t Index);

}  // namespace vyk
