#include "vyk/htoffice/sheets/SXCConverter.h"

#include <algorithm>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TSXCConverter, TOODocument);

namespace {

// The row-number column in front of every row.
constexpr double kRowNumberWidth = 50;

bool IsElement(const THtNode* Node) { return Node && !Node->Tag().empty() && Node->Tag()[0] != u'!'; }

// The element children of Node, in order.
std::vector<THtXMLNode*> ElementChildren(const THtXMLNode& Node) {
  std::vector<THtXMLNode*> out;
  for (int32_t i = 0; i < Node.Count(); ++i) {
    THtNode* child = Node.ChildNodes(i);
    if (IsElement(child)) out.push_back(static_cast<THtXMLNode*>(child));
  }
  return out;
}

// A count attribute of the file ("table:number-columns-repeated" and the spans); 1 when
// absent, and for text that is no positive number (the file's own limits do not go past
// 32 bits, and the callers bound it further).
int64_t CountAttribute(const THtXMLNode& Node, std::u16string_view Name) {
  const int64_t value = Node.GetAttrInt64(Name);
  return value < 1 ? 1 : value;
}

// The pixels of a length written in inches ("0.5inch"); false for any other unit.
bool InchPixels(const String& Length, double& Px) {
  static constexpr std::u16string_view kInch = u"inch";
  if (Length.size() < kInch.size() || std::u16string_view(Length).substr(Length.size() - kInch.size()) != kInch)
    return false;
  Px = HtRoundHalfEven(HtStrToFloat(std::u16string_view(Length).substr(0, Length.size() - kInch.size())) * 96);
  return true;
}

}  // namespace

TSXCConverter::TSXCConverter() = default;
TSXCConverter::~TSXCConverter() = default;

int32_t TSXCConverter::ColumnCap() const { return std::min(kSheetColumnLimit, std::max(MaxColumns, 0)); }
int32_t TSXCConverter::RowCap() const { return std::min(kSheetRowLimit, std::max(MaxRows, 0)); }

THtXMLNode* TSXCConverter::AutoStyle(const String& Name) const {
  if (Name.empty()) return nullptr;
  const auto found = FStyleByName.find(Name);
  return found == FStyleByName.end() ? nullptr : found->second;
}

bool TSXCConverter::HasRoomFor(int64_t Count) {
  if (FCellCount + Count <= kMaxCells) return true;
  Truncated = true;
  return false;
}

TExcelCell& TSXCConverter::Cell(int32_t Row, int32_t Col) {
  TExcelRow& row = FRows.Ensure(Row);
  if (TExcelCell* cell = row.Cells.Find(Col)) return *cell;
  ++FCellCount;
  TExcelCell& cell = row.Cells.Ensure(Col);
  cell.XF = 0;
  return cell;
}

void TSXCConverter::CoverCells(int32_t Row, int32_t First, int32_t Count) {
  for (int32_t c = First; c < First + Count; ++c) {
    if (!HasRoomFor(1)) return;
    Cell(Row, c).Covered = true;
  }
}

void TSXCConverter::ParseDocument() {
  TOODocument::ParseDocument();
  DocumentXml = LoadXMLPart(u"content.xml");
  StylesXml = LoadXMLPart(u"styles.xml");
  THtXMLNode* body = static_cast<THtXMLNode*>(DocumentXml->FindNode(u"office:body"));
  FAutoStyles = static_cast<THtXMLNode*>(DocumentXml->FindNode(u"office:automatic-styles"));
  if (!body) {
    if (IsEncrypted()) throw EHtOfficeFileEncrypted(std::string_view("File is password protected"));
    throw EHtOfficeFileNoContent(
        std::string_view("The spreadsheet has no readable content: its content part is missing or damaged."));
  }
  if (FAutoStyles)
    for (THtXMLNode* style : ElementChildren(*FAutoStyles)) FStyleByName.try_emplace(style->GetAttribute(u"style:name"), style);

  THtXMLNode* table = nullptr;
  for (THtXMLNode* child : ElementChildren(*body)) {
    THtNode* node = child;
    if (child->Tag() == u"office:spreadsheet") node = child->FindNode(u"table:table");
    if (node && node->Tag() == u"table:table") {
      table = static_cast<THtXMLNode*>(node);
      break;
    }
  }
  if (!table) return;

  const std::vector<THtXMLNode*> children = ElementChildren(*table);
  const size_t count = children.size();
  size_t i = 0;
  // The last child is never a column: a table ends with its rows.
  while (i + 1 < count && children[i]->Tag() != u"table:table-column") ++i;
  const bool hasColumns = i + 1 < count;
  const int32_t colCap = ColumnCap();
  for (; i + 1 < count && children[i]->Tag() == u"table:table-column"; ++i) {
    const THtXMLNode& column = *children[i];
    const int64_t start = static_cast<int64_t>(FCols.size());
    const int64_t wanted = start + CountAttribute(column, u"table:number-columns-repeated");
    const int64_t end = std::min<int64_t>(wanted, colCap);
    if (end < wanted) Truncated = true;
    float width = kDefaultColumnWidthPx;
    if (const THtXMLNode* style = AutoStyle(column.GetAttribute(u"table:style-name")))
      for (const THtXMLNode* props : ElementChildren(*style)) {
        double px = 0;
        if (InchPixels(props->GetAttribute(u"style:column-width"), px)) {
          width = static_cast<float>(std::clamp<double>(px, 0, kMaxColumnWidthPx));
          break;
        }
      }
    if (end > start) FCols.resize(static_cast<size_t>(end), TExcelCol{width, false, 0});
  }
  // Deliberately unlike a strict reading, a table without column definitions keeps all
  // its rows rather than only its last child.
  if (!hasColumns) i = 0;
  const int32_t rowCap = RowCap();
  for (int32_t r = 0; i < count; ++i, ++r) {
    if (r >= rowCap) {
      Truncated = true;
      break;
    }
    ReadRow(*children[i], r);
  }
}

void TSXCConverter::ReadRow(THtXMLNode& RowElement, int32_t Row) {
  TExcelRow& row = FRows.Ensure(Row);
  if (const THtXMLNode* style = AutoStyle(RowElement.GetAttribute(u"table:style-name")))
    if (style->Count() > 0) {
      // OpenOffice.org writes the optimal-height flag on the style's properties; the
      // style itself is asked too.
      const std::vector<THtXMLNode*> props = ElementChildren(*style);
      const bool optimal = style->GetAttribute(u"style:use-optimal-row-height") == u"true" ||
                           (!props.empty() && props[0]->GetAttribute(u"style:use-optimal-row-height") == u"true");
      if (!optimal && !props.empty()) {
        double px = 0;
        SetRowHeightPx(row, InchPixels(props[0]->GetAttribute(u"style:row-height"), px)
                                ? static_cast<int32_t>(std::clamp<double>(px, 0, 0xFFFF))
                                : 0);
      }
    }

  const std::vector<THtXMLNode*> cells = ElementChildren(RowElement);
  // Past the last cell with text or a span, repeated empty cells are not expanded: a
  // file may repeat an empty cell to the end of the grid.
  size_t lastFilled = 0;
  std::vector<String> texts(cells.size());
  for (size_t k = 0; k < cells.size(); ++k) {
    if (const THtNode* p = cells[k]->NodebyName(u"text:p")) texts[k] = const_cast<THtNode*>(p)->TextContent();
    if (!texts[k].empty() || cells[k]->HasAttribute(u"table:number-columns-spanned") ||
        cells[k]->HasAttribute(u"table:number-rows-spanned"))
      lastFilled = k + 1;
  }
  const int32_t colCap = ColumnCap();
  const int32_t rowCap = RowCap();
  int64_t cursor = -1;
  for (size_t k = 0; k < cells.size(); ++k) {
    const THtXMLNode& element = *cells[k];
    const int64_t repeat = CountAttribute(element, u"table:number-columns-repeated");
    const int64_t first = cursor + 1;
    cursor = first + repeat - 1;
    const bool trailingRepeat = k >= lastFilled && repeat > 1;
    if (first >= colCap) {
      if (k < lastFilled) Truncated = true;
      break;
    }
    const int32_t col = static_cast<int32_t>(first);
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(cursor, colCap - 1));
    if (cursor > last && !trailingRepeat) Truncated = true;
    if (element.HasAttribute(u"table:number-columns-spanned") && HasRoomFor(1)) {
      const int32_t span = static_cast<int32_t>(
          std::min<int64_t>(CountAttribute(element, u"table:number-columns-spanned"), colCap - first));
      Cell(Row, col).ColSpan = static_cast<uint16_t>(span);
      CoverCells(Row, col + 1, span - 1);
    }
    if (element.HasAttribute(u"table:number-rows-spanned") && HasRoomFor(1)) {
      const int32_t span =
          static_cast<int32_t>(std::min<int64_t>(CountAttribute(element, u"table:number-rows-spanned"), rowCap - Row));
      Cell(Row, col).RowSpan = span;
      const int32_t colSpan = std::max<int32_t>(Cell(Row, col).ColSpan, 1);
      for (int32_t r = Row + 1; r < Row + span && HasRoomFor(colSpan); ++r) CoverCells(r, col, colSpan);
    }
    if (trailingRepeat) continue;
    const String& text = texts[k];
    if (text.empty()) {
      // Cells between given ones read as empty: making the last keeps the row's extent.
      if (HasRoomFor(1)) Cell(Row, last);
      continue;
    }
    for (int32_t c = col; c <= last && HasRoomFor(1); ++c) Cell(Row, c).Text = text;
  }
}

bool TSXCConverter::IsEncrypted() {
  try {
    const std::unique_ptr<THtXMLNode> manifest = LoadXMLPart(u"META-INF/manifest.xml");
    const THtNode* entry = manifest->FindNodebyAttr(u"manifest:file-entry", u"manifest:full-path", u"content.xml");
    return entry && entry->NodebyName(u"manifest:encryption-data");
  } catch (...) {
    return false;
  }
}

bool TSXCConverter::ColHidden(int32_t Col) const {
  return Col >= 0 && static_cast<size_t>(Col) < FCols.size() && FCols[static_cast<size_t>(Col)].Hidden;
}

bool TSXCConverter::ColIsEmpty(int32_t Col) const {
  bool empty = true;
  FRows.ForEachIn(0, FRows.Extent(), [&](int32_t, const TExcelRow& Row) {
    if (Row.Cells.Count() > Col) empty = false;
  });
  return empty;
}

bool TSXCConverter::RowIsEmpty(int32_t Row) const {
  return ExcelRowIsEmpty(FRows, Row, [this](int32_t Col) { return ColHidden(Col); });
}

String TSXCConverter::GetHTML() {
  // The widest row, once: a column is empty exactly when no row reaches it.
  int32_t reach = 0;
  FRows.ForEachIn(0, FRows.Extent(), [&](int32_t, const TExcelRow& Row) { reach = std::max(reach, Row.Cells.Count()); });
  int32_t lastCol = static_cast<int32_t>(FCols.size()) - 1;
  while (lastCol > 0 && (ColHidden(lastCol) || lastCol >= reach)) --lastCol;

  const int32_t rowCount = FRows.Extent();
  int32_t lastRow = rowCount;
  while (lastRow - 1 > 0 && RowIsEmpty(lastRow - 1)) {
    // Rows never made are empty: step over them at once.
    const int32_t made = FRows.LastAtOrBefore(lastRow - 1);
    lastRow = made == lastRow - 1 ? lastRow - 1 : std::max(1, made + 1);
  }
  const int32_t end = std::min(rowCount - 1, lastRow);

  // A sheet wider than an A4 page goes onto it in bands of columns, one table each, every
  // band over all rows and on pages after the band before.
  std::vector<double> widths(static_cast<size_t>(std::max(lastCol, -1) + 1), 0.0);
  for (int32_t c = 0; c <= lastCol; ++c)
    if (!ColHidden(c)) widths[static_cast<size_t>(c)] = std::max(FCols[static_cast<size_t>(c)].Width, 0.0f);
  std::vector<TSheetBand> bands = ColumnBands(widths, SheetPageAcross(String()), kRowNumberWidth);
  if (bands.size() > 1) {
    std::vector<bool> inUse(widths.size());
    FRows.ForEachIn(0, end + 1, [&](int32_t, const TExcelRow& Row) {
      for (int32_t c = 0; c < std::min(Row.Cells.Count(), lastCol + 1); ++c)
        if (!Row.Cells[c].Text.empty() || Row.Cells[c].Covered) inUse[static_cast<size_t>(c)] = true;
    });
    DropEmptyBands(bands, inUse);
  }

  TFastString fs;
  fs.Add(u"<style> body {font-size: 11px;} td {white-space: pre-wrap} </style> ");
  for (size_t band = 0; band < bands.size(); ++band) {
    const int32_t first = bands[band].First, last = bands[band].Last;
    fs.Add(u"<table style=\"border-collapse: collapse; table-layout: fixed;");
    if (band > 0) fs.Add(u"page-break-before: always;");
    fs.Add(u"width:0px;\"><colgroup><col width=\"50\"/>");
    for (int32_t c = first; c <= last; ++c)
      if (!ColHidden(c)) fs.Add(u"<col width=\"").Add(HtFloatToStr(FCols[static_cast<size_t>(c)].Width, 0)).Add(u"\"/>");
    fs.Add(u"</colgroup>");
    for (int32_t r = 0; r <= end; ++r) WriteRow(fs, r, first, last, lastCol);
    fs.Add(u"</table>");
  }
  CheckSheetHtmlSize(fs.TotalLength());
  return fs.AsString();
}

// Row R's cells of columns First .. Last. A band after the first starts with what is
// left of a merge begun in an earlier band of the row: an empty cell over its columns.
void TSXCConverter::WriteRow(TFastString& Out, int32_t R, int32_t First, int32_t Last, int32_t LastCol) const {
  const TExcelRow* row = FRows.Find(R);
  const int32_t height = row ? RowHeightPx(*row) : 0;
  Out.Add(u"<tr ");
  if (height != 0) Out.Add(u"style=\"height: ").Add(height).Add(u"px\"");
  Out.Add(u"><td style=\"font-size: 10px; color: gray\">").Add(R + 1).Add(u"</td>");
  const int32_t count = row ? row->Cells.Count() : 0;
  if (First > 0 && First < count && row->Cells[First].Covered) {
    int32_t c = First - 1;
    while (c >= 0 && row->Cells[c].Covered) --c;
    if (c >= 0 && int64_t{c} + row->Cells[c].ColSpan - 1 >= First) {
      const TExcelCell& anchor = row->Cells[c];
      int32_t cols = 0;
      for (int64_t k = First; k <= std::min<int64_t>(int64_t{c} + anchor.ColSpan - 1, Last); ++k)
        if (!ColHidden(static_cast<int32_t>(k))) ++cols;
      Out.Add(u"<td ");
      if (anchor.RowSpan > 1) Out.Add(u" rowspan=\"").Add(anchor.RowSpan).Add(u"\"");
      if (cols > 1) Out.Add(u" colspan=\"").Add(cols).Add(u"\"");
      Out.Add(u"></td>");
    }
  }
  for (int32_t c = First; c <= std::min(Last, count - 1); ++c) {
    if (ColHidden(c)) continue;
    const TExcelCell& cell = row->Cells[c];
    if (cell.Covered) continue;
    Out.Add(u"<td ");
    if (cell.RowSpan > 1) Out.Add(u" rowspan=\"").Add(cell.RowSpan).Add(u"\"");
    // A merge is cut at its band's edge; in the last band it keeps its own span.
    const int32_t span = Last == LastCol ? int32_t{cell.ColSpan}
                                         : static_cast<int32_t>(std::min<int64_t>(cell.ColSpan, int64_t{Last} - c + 1));
    if (span > 1) Out.Add(u" colspan=\"").Add(span).Add(u"\"");
    Out.Add(u">").Add(HtEncodeEntities(cell.Text)).Add(u"</td>");
  }
  for (int32_t c = std::max(count, First); c <= Last; ++c)
    if (!ColHidden(c)) Out.Add(u"<td></td>");
  Out.Add(u"</tr>");
  CheckSheetHtmlSize(Out.TotalLength());
}

const THtClassInfo* TSXCConverterInt::DocumentClass() { return &TSXCConverter::ClassInfo; }

}  // namespace vyk
