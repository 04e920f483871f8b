// TDOCXTableRowNode: w:tr, one table row as an HTML tr. Grid columns the row skips at its
// start (w:gridBefore) become empty cells; its cells write themselves.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXTableCellNode;

// w:gridBefore beyond this writes no more empty cells (HTML's column limit).
constexpr int32_t kDocxMaxSkippedColumns = 1000;

class TDOCXTableRowNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTableRowNode)

 public:
  TDOCXTableRowNode() = default;
  void AsHTML(TFastString& Out) override;

  // w:trPr/w:trHeight's w:val / 15 as "<n>px"; empty without the element.
  String Height();
  // The row nodes before this one among its parent's children.
  int32_t Row();
  // w:trPr/w:gridBefore/@w:val; 0 when absent or not a number.
  int32_t SkippedColumns();
  // The w:tc that covers grid column Column (the last one past the row's end); none in
  // a column the row skips and in a row without cells. Cost: the logarithm of the
  // row's cell count once the row's span index is built.
  THtXMLNode* CellAtColumn(int32_t Column);
  // A w:tc with an empty w:tcPr, appended.
  TDOCXTableCellNode* AddCell();

  // CellAtColumn builds its index again (a cell's span changed).
  void ForgetSpans() { FSpanCount = -1; }

  // The row index for its cells while the row is written (-1 outside that).
  int32_t FWritingRow = -1;

 private:
  // The end column of every w:tc in order, built on first use and again when the row's
  // children change.
  std::vector<std::pair<int64_t, THtXMLNode*>> FSpanEnds;
  int32_t FSpanCount = -1;
  const THtNode* FSpanLast = nullptr;
};

}  // namespace vyk
