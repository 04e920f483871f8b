// TDOCXTableCellNode: w:tc, one table cell as an HTML td. A horizontal merge (w:gridSpan)
// becomes colspan; a vertical merge is a restart cell followed by continuing cells in
// the rows below: the restart cell writes the rowspan, the continuing ones nothing. The
// cell's CSS is its table's shared text, the table style's bands, then its own w:tcPr.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TBaseElementStyle;
class TCSSStyleSet;
class TDOCXTableNode;
enum TVAlign : uint8_t;
enum TLineStyle : uint8_t;

// The element depth past which a cell's content is read as its text alone.
constexpr int32_t kDocxFlatCellDepth = 192;
// HTML's limits of a cell's spans.
constexpr int32_t kDocxMaxColSpan = 1000;
constexpr int32_t kDocxMaxRowSpan = 65534;

class TDOCXTableCellNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTableCellNode)

 public:
  TDOCXTableCellNode() = default;
  void AsHTML(TFastString& Out) override;
  // A cell standing this deep in the part's elements (tables nested in cells past about
  // sixty levels) is read flat: its text, paragraph by paragraph, in one paragraph of
  // its own; deeper still the part's tree would stop and the text be lost.
  void Parse(THtmlParser* P) override;

  // The grid spans of the cells before this one in its row (skipped columns not added).
  int32_t Column();
  // w:tcPr/w:gridSpan/@w:val within 1 to kDocxMaxColSpan; 1 without the element or for
  // a value that is not a whole number.
  int32_t GridSpan();
  // w:tcPr/w:vMerge other than "restart" (no w:val continues).
  bool VMerged();
  bool VMergeRestart();
  // w:tcPr, created when missing.
  THtXMLNode* Props();
  void SetShading(uint32_t Color);
  void SetGridSpan(int32_t N);
  void SetVMergeRestart();
  // w:tcMar in pixels.
  void SetMargins(float Left, float Top, float Right, float Bottom);
  void SetVerticalAlign(TVAlign Align);
  // One side ("top", "end", "bottom", "start") of w:tcBorders; the width in pixels.
  void SetBorder(std::u16string_view Side, TLineStyle Style, float WidthPx, uint32_t Color);
  // The computed style of a laid-out HTML table cell into w:tcPr: its borders (when one
  // shows), shading, vertical alignment, and its box's margins plus paddings as cell
  // margins.
  void ApplyHTMLCellStyle(TBaseElementStyle* ASource);

  // The cell's own w:tcMar sides, else its row's w:tblPrEx/w:tblCellMar sides, over the
  // table's margins as paddings, and a dxa width (which holds the side margins in Word)
  // less them.
  void ApplyOwnMargins(TDOCXTableNode* Table, TCSSStyleSet& Set);

  // No other cell follows in the row.
  bool IsLastCellOfRow() const;

  // The cell's column while its row writes it (-1 outside that).
  int32_t FColumnHint = -1;
  // While its row writes it: 1 the row's last cell, -1 not; 0 outside that.
  int8_t FLastInRowHint = 0;
  // Set and read only by the HTML import: the element's text-align, and the paragraph
  // the cell's inline content opened (inline content after it goes on there while it is
  // the cell's last child).
  String FImportTextAlign;
  THtXMLNode* FImportInlineParagraph = nullptr;
};

// The grid span of any w:tc (the same rule as TDOCXTableCellNode::GridSpan).
int32_t DocxCellGridSpan(const THtNode* Cell);
// Any w:tc continues a vertical merge.
bool DocxCellVMerged(const THtNode* Cell);
// The spacing (before, after, line) of a paragraph in a table cell: what its own
// properties or its paragraph style chain (the default paragraph style when it names
// none) set stays; what neither sets, its table style's paragraph properties give, over
// the document defaults.
void DocxCellParagraphSpacing(THtXMLNode* Paragraph, TCSSStyleSet& Style);

}  // namespace vyk
