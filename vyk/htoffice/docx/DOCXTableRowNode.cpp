/*
 * Writes a table row and finds the cell that covers a grid column. Writing goes from the height
 * and the skipped columns to the children; each cell receives its column and whether it is the
 * last one just before it is written, and loses both right after. The row's index builds on that
 * of the row before, so rows are best written in document order. Column lookups use a cached list
 * of span ends that is rebuilt when the child count or last child changes, or after ForgetSpans.
 */
#include "vyk/htoffice/docx/DOCXTableRowNode.h"

#include <algorithm>

#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXTableRowNode, TDOCXNode);

void TDOCXTableRowNode::AsHTML(TFastString& Out) {
  Out.Add(u"<tr");
  if (const String height = Height(); !height.empty()) Out.Add(u" style=\"height:").Add(height).AddChar(u'"');
  Out.AddChar(u'>');
  const int32_t skipped = std::min(SkippedColumns(), kDocxMaxSkippedColumns);
  for (int32_t i = 0; i < skipped; ++i) Out.Add(u"<td></td>");
  // The rows are written in order, so the index follows from the row written before;
  // counting the siblings for every row would make long tables quadratic.
  FWritingRow = -1;
  for (const THtNode* node = PreviousSibling(); node; node = node->PreviousSibling())
    if (const auto* row = dynamic_cast<const TDOCXTableRowNode*>(node)) {
      if (row->FWritingRow >= 0) FWritingRow = row->FWritingRow + 1;
      break;
    }
  // The first row, or one whose predecessor has not been written, counts its siblings instead.
  if (FWritingRow < 0) FWritingRow = Row();
  int64_t column = 0;
  const THtNode* lastCell = nullptr;
  for (int32_t i = Count() - 1; i >= 0 && !lastCell; --i)
    if (dynamic_cast<TDOCXTableCellNode*>(GetNode(i))) lastCell = GetNode(i);
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = dynamic_cast<TDOCXNode*>(GetNode(i));
    if (!child || child->Tag().empty()) continue;
    auto* cell = dynamic_cast<TDOCXTableCellNode*>(child);
    if (cell) {
      // Columns are counted from the row's first real cell, without the skipped ones. The 64-bit
      // sum is capped because huge spans could exceed the hint's range.
      cell->FColumnHint = int32_t(std::min<int64_t>(column, INT32_MAX));
      cell->FLastInRowHint = cell == lastCell ? 1 : -1;
    }
    child->AsHTML(Out);
    if (cell) {
      cell->FColumnHint = -1;
      cell->FLastInRowHint = 0;
      column += cell->GridSpan();
    }
  }
  Out.Add(u"</tr>");
}

String TDOCXTableRowNode::Height() {
  const THtXMLNode* height = NodebyName(u"w:trPr/w:trHeight");
  if (!height) return {};
  // 15 twips make a pixel: 567 gives 37.8px.
  return HtFloatToStr(DocxWholeNumber(height->GetAttribute(u"w:val")) / 15.0, 2) + u"px";
}

int32_t TDOCXTableRowNode::Row() {
  int32_t rows = 0;
  for (const THtNode* node = PreviousSibling(); node; node = node->PreviousSibling())
    if (dynamic_cast<const TDOCXTableRowNode*>(node)) ++rows;
  return rows;
}

int32_t TDOCXTableRowNode::SkippedColumns() {
  const THtXMLNode* before = NodebyName(u"w:trPr/w:gridBefore");
  return before ? std::max(DocxWholeNumber(before->GetAttribute(u"w:val")), 0) : 0;
}

THtXMLNode* TDOCXTableRowNode::CellAtColumn(int32_t Column) {
  const int64_t column = int64_t(Column) - SkippedColumns();
  if (column < 0) return nullptr;
  // A span changed in place alters neither the count nor the last child, so that case needs
  // ForgetSpans.
  if (FSpanCount != Count() || FSpanLast != LastChild()) {
    FSpanEnds.clear();
    int64_t end = 0;
    for (int32_t i = 0; i < Count(); ++i) {
      THtXMLNode* child = GetNode(i);
      if (child->Tag() != u"w:tc") continue;
      end += DocxCellGridSpan(child);
      FSpanEnds.emplace_back(end, child);
    }
    FSpanCount = Count();
    FSpanLast = LastChild();
  }
  if (FSpanEnds.empty()) return nullptr;
  // The first end above the column marks its cell. Spans 2, 1, 3 end at 2, 3, 6: column 1 finds
  // the first cell, column 2 the second, and column 6 falls back to the last.
  const auto it = std::upper_bound(FSpanEnds.begin(), FSpanEnds.end(), column,
                                   [](int64_t C, const std::pair<int64_t, THtXMLNode*>& E) { return C < E.first; });
  return it == FSpanEnds.end() ? FSpanEnds.back().second : it->second;
}

TDOCXTableCellNode* TDOCXTableRowNode::AddCell() {
  auto* cell = dynamic_cast<TDOCXTableCellNode*>(Add(u"w:tc"));
  if (cell) cell->Add(u"w:tcPr");
  return cell;
}

}  // namespace vyk
