// TTableRow: the "tr" element. It lays its cells out side by side in the table's
// columns, measures its height from its single-row cells, records the heights its
// row-spanning cells need and places its cells vertically once the table knows the
// final row heights.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TTableCell;
class TTableElement;

class TTableRow : public TElement {
  HT_NODE_CLASS(TTableRow)

 public:
  TTableRow();

  // --- fields, in declared order
  // Entry k: the height cells spanning k + 2 rows need.
  std::vector<float> SpanHeights;
  bool HeightDefinite = false;
  bool HeightRelative = false;
  int32_t Row = 0;
  float MaxTopBorder = 0;
  float MaxBottomBorder = 0;
  TTableElement* Table = nullptr;
  // The table's picture serial when a walk found no picture in the row: a page slice
  // asks the row again on every page, and the walk costs the row's whole content.
  uint32_t NoPicturesSerial = 0;

  // The first cell child whose columns hold Index.
  TTableCell* Cells(int32_t Index) const;
  // A new "td" at the end holding CellHTML.
  TTableCell* AddCell(const String& CellHTML);
  // Moves the cell covering column Index to the place of the cell covering NewIndex.
  void MoveCell(int32_t Index, int32_t NewIndex);
  int32_t MaxRowSpan() const { return int32_t(SpanHeights.size()) + 1; }
  float MaxSpanHeight() const;
  float GetSpanHeight(int32_t ARowSpan) const;
  void SetSpanHeight(int32_t ARowSpan, float Value);
  // The final height; cells are placed vertically. RowsHeight answers the height of S
  // rows from this one with the spacing between them (the table layout's).
  void UpdateHeight(float NewHeight);
  // Every row above has room for the spans that reach this row.
  bool SpansSatisfiedAbove() const;
  // The pass that lays the cells out side by side.
  bool RowLayout();
  // Paged, once the row drew on the page: a shown cell of it that reaches grid row
  // Reaching still holds content to print.
  bool HoldsContentLeft(int32_t Reaching) const;

  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  bool CalcLayout() override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  // The row's area with its bottom at the last row its spanning cells reach.
  TRectF SpanArea() const;
  // Whether the bottom edge may be dragged at (X, Y): not above a row-spanning cell.
  bool CanSizeAt(float X, float Y, float OffsetX, float OffsetY);
};

}  // namespace vyk
