// Tables for the table model's tests: markup parsed into a document, the first (or Nth)
// table, and a readable dump of its grid: "rows x columns" and, per row, each visible
// cell as its first column with "+span" and "/rowspan" when above 1.
#pragma once

#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"

namespace vyk::tests {

inline TTableElement* TableIn(const TTestDocument& D, int32_t N = 0) {
  return static_cast<TTableElement*>(D.ByTag(u"table", N));
}

inline std::string CellText(TElement* E) {
  std::string s;
  for (THtNode* n = E; n; n = n->NextNode()) {
    if (n != E && !n->HasAsParent(E)) break;
    if (TTextElement* t = HtAsTextElement(n); t && t->Tag().empty()) s += ElementU8(t->Content());
  }
  return s;
}

inline std::string DumpGrid(TTableElement* T) {
  std::string out = std::to_string(T->RowCount) + "x" + std::to_string(T->ColCount);
  for (int32_t r = 0; r < T->RowCount; ++r) {
    out += " |";
    TTableRow* row = T->Row(r);
    for (int32_t i = 0; row && i < row->Count(); ++i) {
      TTableCell* c = HtAsTableCell(row->ChildNodes(i));
      if (!c || c->BaseStyle()->Display() == dsNone) continue;
      out += " " + std::to_string(c->Col);
      if (c->ColSpan > 1) out += "+" + std::to_string(c->ColSpan);
      if (c->RowSpan() > 1) out += "/" + std::to_string(c->RowSpan());
    }
  }
  return out;
}

// The text of the first cell of every body row, joined by spaces.
inline std::string BodyOrder(TTableElement* T) {
  std::string out;
  for (int32_t i = 0; i < T->Body->Count(); ++i) {
    TTableRow* row = HtAsTableRow(T->Body->Items(i));
    TTableCell* c = row ? row->Cells(0) : nullptr;
    out += (i ? " " : "") + (c ? CellText(c) : std::string("-"));
  }
  return out;
}

inline std::string Num(float X) { return CSSNumberText(X); }

inline std::string RectText(const TRectF& R) {
  return Num(R.Left) + "," + Num(R.Top) + " " + Num(R.Right - R.Left) + "x" + Num(R.Bottom - R.Top);
}

// The laid-out geometry: the table's outer box and column widths, then per row its box
// and each visible cell's box (in the row's space) with its text.
inline std::string DumpTableGeometry(TTableElement* T) {
  std::string out = "table " + RectText(T->OuterRect) + " cols";
  for (const TTableColumn& c : T->Columns->Cols) out += " " + Num(c.Pixels());
  out += "\n";
  for (int32_t r = 0; r < T->RowCount; ++r) {
    TTableRow* row = T->Row(r);
    if (!row) continue;
    out += " tr " + RectText(row->OuterRect) + ":";
    for (int32_t i = 0; i < row->Count(); ++i) {
      TTableCell* c = HtAsTableCell(row->ChildNodes(i));
      if (!c || c->BaseStyle()->Display() == dsNone) continue;
      out += " [" + RectText(c->OuterRect) + " " + CellText(c) + "]";
    }
    out += "\n";
  }
  return out;
}

}  // namespace vyk::tests
