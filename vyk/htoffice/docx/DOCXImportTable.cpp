// The HTML import's tables: HTML describes a row by its cells and lets row spans reach
// into later rows, while WordprocessingML wants one w:tc per grid position in every
// row. The grid work object of each table remembers the open row spans per column,
// writes the continuation cells (w:vMerge without a value) as rows come, and gives the
// table its w:tblGrid when it is complete.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXImportHTML.h"
#include "vyk/htoffice/docx/DOCXImportWidth.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr int32_t kLastGridColumn = kDocxImportGridColumns - 1;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int64_t RoundedWhole(double X) {
  if (!std::isfinite(X)) return 0;
  return static_cast<int64_t>(std::clamp(HtRoundHalfEven(X), -2147483648.0, 2147483647.0));
}

// Deliberately every span is at least one column and ends at the grid's last column:
// a span of 0 or below would never move past its column, and a wide one would pass the
// grid's arrays. Cells that start past the grid keep no span at all.
int32_t ClampedSpan(int32_t Span, int32_t Column) {
  if (Column > kLastGridColumn) return 1;
  return std::clamp(Span, 1, kDocxImportGridColumns - Column);
}

// A continuation cell for grid column FCurrentCol, appended to Row.
void AddContinuationCell(THtXMLNode* Row, THtmlImportData& G) {
  const int32_t k = G.FCurrentCol;
  THtXMLNode* cell = Row->Add(u"w:tc");
  THtXMLNode* props = cell->Add(u"w:tcPr");
  const int32_t span = ClampedSpan(G.FMergeSpan[size_t(k)], k);
  if (span > 1) DocxOrderedChild(props, u"w:gridSpan")->SetAttr(u"w:val", Decimal(span));
  DocxOrderedChild(props, u"w:vMerge");
  for (int32_t c = k; c < k + span; ++c) --G.FRowsLeft[size_t(c)];
  cell->Add(u"w:p/w:pPr");
  G.FCurrentCol = k + span;
}

// Continuation cells while the current column is still covered from above.
void AddContinuationCells(THtXMLNode* Row, THtmlImportData& G) {
  while (G.FCurrentCol <= kLastGridColumn && G.FRowsLeft[size_t(G.FCurrentCol)] > 0) AddContinuationCell(Row, G);
}

// The background a cell shows where it has none of its own: its row's, its row group's
// or its table's, then those of the static blocks the table stands in (as a paragraph
// takes them), the body's aside. 0 when all are transparent.
uint32_t LaidOutCellBackground(TStyledHTMLNode* Cell) {
  bool pastTable = false;
  for (TStyledHTMLNode* n = Cell->StyledParent(); n && !n->IsText(); n = n->StyledParent()) {
    TBaseElementStyle* style = n->BaseStyle();
    if (!style || n->Tag() == u"body" || n->Tag() == u"html") break;
    const TDisplayStyle d = style->Display();
    if (pastTable && (style->Position() != epStatic || (d != dsBlock && d != dsListItem && d != dsTableCell))) break;
    if (const uint32_t color = style->BackgroundColor(); color != 0) return color;
    // A cell of a table nested in a cell shows the outer cell's background.
    if (d == dsTable || n->Tag() == u"table") pastTable = true;
  }
  return 0;
}

// The background of the static blocks a table stands in, which shows between its cells
// where they stand apart; 0 when all are transparent.
uint32_t SurroundingBackground(TStyledHTMLNode* Table) {
  for (TStyledHTMLNode* n = Table->StyledParent(); n && !n->IsText(); n = n->StyledParent()) {
    TBaseElementStyle* style = n->BaseStyle();
    if (!style || n->Tag() == u"body" || n->Tag() == u"html" || style->Position() != epStatic) break;
    const TDisplayStyle d = style->Display();
    if (d != dsBlock && d != dsListItem) break;
    if (const uint32_t color = style->BackgroundColor(); color != 0) return color;
  }
  return 0;
}

// A table whose cells stand apart (separate borders with spacing) keeps that: Word's
// w:tblCellSpacing is half the room it draws between cells and around them, and the
// table's own border goes round them all (w:tblBorders' outside sides, which the reader
// puts on the table itself only when its cells stand apart).
void ImportCellSpacing(TStyledHTMLNode* E, TDOCXTableNode* Table) {
  auto* laidOut = dynamic_cast<TTableElement*>(E);
  TBaseElementStyle* style = E->BaseStyle();
  if (!laidOut || !style || laidOut->Collapsed || laidOut->HCellSpacing <= 0) return;
  THtXMLNode* spacing = DocxOrderedPath(Table, u"w:tblPr/w:tblCellSpacing");
  spacing->SetAttr(u"w:w", Decimal(RoundedWhole(double(std::min(laidOut->HCellSpacing, 1000)) * 15 / 2)));
  spacing->SetAttr(u"w:type", u"dxa");
  if (!style->BorderPresent()) return;
  for (const auto& [tag, side] : kDocxImportBorderSides)
    if (ImportedBorderDrawn(style, side))
      SetImportedBorder(DocxOrderedPath(Table, u"w:tblPr/w:tblBorders"), tag, style, side, 0);
}

// The rows of a header group (thead) at the table's start are its header rows, which
// Word repeats at the top of each page; a header group after body rows is not.
bool IsLeadingHeaderRow(TStyledHTMLNode* Row, const THtXMLNode* Table) {
  const TStyledHTMLNode* group = Row->StyledParent();
  if (!group || group->Tag() != u"thead") return false;
  for (int32_t i = 0; i < Table->Count(); ++i) {
    const THtXMLNode* row = Table->GetNode(i);
    if (row->Tag() == u"w:tr" && !row->NodebyName(u"w:trPr/w:tblHeader")) return false;
  }
  return true;
}

TMeasure WidthOf(TStyledHTMLNode* E) {
  TMeasure m;
  m.Init(E->BaseStyle());
  if (E->BaseStyle()) E->BaseStyle()->Width(m);
  return m;
}

// The box whose borders, background and margins the cell of E takes: E's own, or, where
// the layout wrapped a lone inline block in an anonymous cell (a td that a style sheet
// made inline-block, as print styles do with badges), that block's: the cell stands for
// it, and its padding would be lost in the cell's runs.
TStyledHTMLNode* CellBox(TStyledHTMLNode* E) {
  if (!E->IsAnonymousTableBox()) return E;
  TStyledHTMLNode* lone = nullptr;
  for (int32_t i = 0; i < E->Count(); ++i) {
    TStyledHTMLNode* child = HtAsStyledNode(E->GetNode(i));
    if (!child) continue;
    if (child->IsText()) {
      if (HtIsBlank(child->InnerText())) continue;
      return E;
    }
    if (DocxImportDisplay(child) == dsNone) continue;
    if (lone || DocxImportDisplay(child) != dsInlineBlock || child->Tag() == u"img" || child->Tag() == u"svg")
      return E;
    lone = child;
  }
  return lone && lone->BaseStyle() ? lone : E;
}

}  // namespace

void ImportTableStep(TDocxImportCall& S) {
  // 1. A table inside a paragraph lands after it.
  THtXMLNode* holder = DocxImportNearest(S.C, u"w:tc", u"w:body");
  if (!holder) holder = S.Doc->BodyNode();
  auto* table = holder ? dynamic_cast<TDOCXTableNode*>(holder->Add(u"w:tbl")) : nullptr;
  if (!table) return;
  S.C = table;
  S.Table = table;
  // 2. The width.
  table->SetWidth(u"auto");
  THtXMLNode* tblW = table->NodebyName(u"w:tblPr/w:tblW");
  TMeasure width = WidthOf(S.E);
  if (tblW && S.E->BaseStyle() && !width.GetAuto()) {
    if (width.FMUnit == muPercent) {
      tblW->SetAttr(u"w:w", Decimal(RoundedWhole(double(width.FValue) * 50)));
      tblW->SetAttr(u"w:type", u"pct");
    } else {
      tblW->SetAttr(u"w:w", Decimal(RoundedWhole(double(width.Px()) * 1440 / 96)));
      tblW->SetAttr(u"w:type", u"dxa");
    }
  }
  // Deliberately the table's background too: it shows behind every cell without one.
  if (TBaseElementStyle* style = S.E->BaseStyle(); style && style->BackgroundColor() != 0)
    table->SetShading(style->BackgroundColor());
  else if (const uint32_t around = SurroundingBackground(S.E); around != 0)
    table->SetShading(around);
  ImportCellSpacing(S.E, table);
  // 3. and 4.
  if (S.E->GetAttribute(u"align") == u"center") DocxOrderedPath(table, u"w:tblPr/w:jc")->SetAttr(u"w:val", u"center");
  table->Add(u"w:tblGrid");
  // 5.
  S.OwnGrid = std::make_unique<THtmlImportData>();
  S.G = S.OwnGrid.get();
}

void ImportRowStep(TDocxImportCall& S) {
  // 1.
  THtXMLNode* found = DocxImportNearest(S.C, u"w:tbl");
  auto* table = dynamic_cast<TDOCXTableNode*>(found);
  if (!table || !S.G) {
    StartImportParagraph(S);
    return;
  }
  // 2. and 3.
  const bool header = IsLeadingHeaderRow(S.E, table);
  TDOCXTableRowNode* row = table->AddRow();
  if (!row) return;
  if (header) DocxOrderedPath(row, u"w:trPr/w:tblHeader");
  S.C = row;
  S.G->FCurrentCol = 0;
  AddContinuationCells(row, *S.G);
}

void ImportCellStep(TDocxImportCall& S) {
  // 1.
  auto* row = dynamic_cast<TDOCXTableRowNode*>(DocxImportNearest(S.C, u"w:tr"));
  if (!row || !S.G) {
    StartImportParagraph(S);
    return;
  }
  THtmlImportData& g = *S.G;
  // 2. Deliberately into the row found, which is the current node in ordinary markup.
  TDOCXTableCellNode* cell = row->AddCell();
  if (!cell) return;
  S.C = cell;
  S.Cell = cell;
  if (TBaseElementStyle* style = S.E->BaseStyle()) {
    cell->FImportTextAlign = String(THAlignNames[style->TextAlign()]);
    cell->ApplyHTMLCellStyle(CellBox(S.E)->BaseStyle());
  }
  // Deliberately a cell without a background of its own gets the one it shows: its row's,
  // group's or table's was lost otherwise (Word paints no row and not every reader the
  // table's).
  if (!cell->NodebyName(u"w:tcPr/w:shd"))
    if (const uint32_t color = LaidOutCellBackground(S.E); color != 0) cell->SetShading(color);
  const int32_t k = g.FCurrentCol;
  const bool inGrid = k <= kLastGridColumn;
  // 3.
  int32_t span = 1;
  if (const String colspan = S.E->GetAttribute(u"colspan"); !colspan.empty()) {
    span = ClampedSpan(DocxImportWholeNumber(colspan, 1), k);
    cell->SetGridSpan(span);
  }
  // 4.
  if (inGrid && span == 1) g.FColWidths[size_t(k)] = std::max(g.FColWidths[size_t(k)], S.E->CalcWidth());
  // 5.
  if (const String rowspan = S.E->GetAttribute(u"rowspan"); !rowspan.empty()) {
    cell->SetVMergeRestart();
    const int32_t rows = DocxImportWholeNumber(rowspan, 1);
    if (inGrid) {
      const int32_t left = rows > INT32_MIN ? rows - 1 : INT32_MIN;
      for (int32_t c = k; c < k + span; ++c) g.FRowsLeft[size_t(c)] = left;
      g.FMergeSpan[size_t(k)] = span;
    }
  }
  // 6. and 7.
  if (!inGrid) return;
  g.FLastCol = std::max(g.FLastCol, k + span - 1);
  g.FCurrentCol = k + span;
  AddContinuationCells(row, g);
}

void ImportColumnStep(TDocxImportCall& S) {
  if (!S.G) return;
  THtmlImportData& g = *S.G;
  if (g.FColSpecIndex > kLastGridColumn) return;
  if (const String width = S.E->GetAttribute(u"width"); !width.empty()) {
    const double px = HtStrToFloat(width);
    g.FColWidths[size_t(g.FColSpecIndex)] = std::isfinite(px) ? float(std::clamp(px, -1.0e7, 1.0e7)) : 0.0f;
  }
  ++g.FColSpecIndex;
}

void ImportClosingSteps(TDocxImportCall& S) {
  // The table: its grid, then a table without rows goes.
  if (auto* table = dynamic_cast<TDOCXTableNode*>(S.Table); table && S.OwnGrid) {
    const THtmlImportData& g = *S.OwnGrid;
    for (int32_t k = table->GridColumnCount(); k <= g.FLastCol; ++k) table->AddColumn(g.FColWidths[size_t(k)]);
    S.OwnGrid.reset();
    if (!table->NodebyName(u"w:tr")) {
      // Deliberately its paragraphs (a caption) are moved in front of it first: they
      // would go with it, while they are the table's only content.
      if (THtXMLNode* parent = table->XMLParent()) HoistTableParagraphs(parent, table);
      if (S.C == table) S.C = table->XMLParent();
      table->Delete();
      S.Table = nullptr;
    }
  }
  // The cell ends with a paragraph. One the source has not (an empty cell's, one after a
  // table) takes no line of text: its mark is a point high, as Word gives an empty
  // paragraph the height of its mark's font.
  if (S.Cell && (S.Cell->Count() == 0 || S.Cell->GetNode(S.Cell->Count() - 1)->Tag() != u"w:p"))
    DocxOrderedPath(S.Cell->Add(u"w:p/w:pPr"), u"w:rPr/w:sz")->SetAttr(u"w:val", u"2");
  // A row that got no cell goes.
  if (DocxImportDisplay(S.E) == dsTableRow && S.C && S.C != S.Doc->BodyNode() && !S.C->NodebyName(u"w:tc")) {
    if (auto* node = dynamic_cast<TDOCXNode*>(S.C)) node->Delete();
    S.C = nullptr;
  }
}

}  // namespace vyk
