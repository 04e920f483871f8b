// TTableCell: the "td" and "th" elements. A cell holds its place in the grid (first
// column and column span), reads its row span from the markup, answers its neighbours,
// takes padding, display and attribute borders from its table while its style is
// normalised, and merges or splits itself when its spans are changed on a live table.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TTableElement;
class TTableRow;

class TTableCell : public TElement {
  HT_NODE_CLASS(TTableCell)

 public:
  TTableCell();

  // --- fields, in declared order
  uint16_t Col = 0;
  uint16_t ColSpan = 1;

  // The grid row of the parent row; 0 outside a row.
  int32_t Row() const;
  // The parent row's table, else the nearest "table" ancestor; nil without one.
  TTableElement* Table() const;
  // The parent as a table row with display table-row, else nil.
  TTableRow* ParentRow() const;
  // "rowspan" read: at least 1, at most the rows left in the table.
  int32_t GetRowSpan() const;
  int32_t RowSpan() const { return GetRowSpan(); }
  // Grows the span by absorbing the neighbour cells, or shrinks it by adding cells.
  void SetColSpan(int32_t Value);
  void SetRowSpan(int32_t Value);
  TTableCell* GetNextRowCell() const;
  TTableCell* GetNextCell() const;
  TTableCell* GetPreviousRowCell() const;
  TTableCell* GetPreviousCell() const;
  // The width given to the cell and, through the shared id, to the same column of
  // tables with the table's id.
  void ApplyCellWidth(int32_t NewWidth);
  // Sets the attribute border widths of the cell (TableBorderAttrs.cpp).
  void ApplyAttrBorders();

  // --- overrides
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  THAlign DefaultTextAlign() override;
  TLineStyle DefaultBorderStyle() override;
  uint32_t DefaultBorderColor() override;
  bool RelativeWidth() override;
  bool HangContentTable() override;
  void FillBackground(const THtDrawInfo& DI) override;
  void NormalizeComputedStyle() override;
  void SetUserWidth(int32_t Value) override;
  void ApplyUserSize() override;

 private:
  // The row's background copied into a cell without one.
  void TakeRowBackground();
};

// N as a table cell, nil when it is none.
TTableCell* HtAsTableCell(THtNode* N);
TTableRow* HtAsTableRow(THtNode* N);

}  // namespace vyk
