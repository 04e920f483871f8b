// TDOCXTableNode: w:tbl, one table of the main part, a header or footer, a cell or a
// text box. It writes an HTML table with collapsed borders, its style class, width,
// float, indent or alignment, one col per grid column, then its rows. Before the rows it
// prepares what every cell shares (the table's borders and cell margins): inline text
// for small tables, one class for large ones. Table properties are looked up in the
// table, then its table style, then that style's basedOn style.
//
// Width and horizontal placement (DOCXTablePlacement.cpp) follow the table's story:
// body, header or footer, cell or text box, and the page band of its section.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXTableRowNode;

// A table with this many children or more shares its cell formatting through a class.
constexpr int32_t kDocxSharedCellClassChildren = 20;
// The compatibility mode of a document whose settings name none.
constexpr int32_t kDocxDefaultCompatibilityMode = 12;

class TDOCXTableNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTableNode)

 public:
  TDOCXTableNode() = default;

  // w:tblPr/w:tblStyle/@w:val.
  String GetStyleId() override;
  void SetStyleId(const String& Value) override;
  void AsHTML(TFastString& Out) override;

  // The node at Path below the table, else below its style, else below the style that
  // one is based on; none when no level has it.
  THtXMLNode* FindTableProp(std::u16string_view Path);
  // Laid out right to left (w:bidiVisual looked up, not switched off).
  bool BidiVisual();
  // 0 no alignment, 1 centred, 2 right-aligned; a floating table is never aligned.
  int32_t AlignJc();
  // The table's own w:tblLook does not switch the horizontal (vertical) bands off.
  bool UseHBand() const;
  bool UseVBand() const;
  // The N-th (from 0) w:gridCol of the table's own w:tblGrid; none past the last.
  THtXMLNode* GridColumn(int32_t N) const;
  int32_t GridColumnCount() const;
  // The default cell margin of one side in pixels (w:tblCellMar, dxa only; else 0).
  float CellMarginTop();
  float CellMarginLeft();
  float CellMarginRight();
  float CellMarginBottom();
  // The looked-up w:tblCellMar side is a strict 0 in dxa.
  bool CellMarginIsZero(std::u16string_view Side);
  // Some cell or row exception of the table (not of nested tables) sets a non-zero
  // margin on Side (left and right also as start and end).
  bool HasCellMarginOverride(std::u16string_view Side);
  // Cells get "0px" on a side the table explicitly zeroes, unless the document-wide
  // default is zero already or a cell of the table sets its own margin there.
  void ZeroCellPaddings(TCSSStyleSet& S);
  // For large tables whose padding differs from the document-wide cell padding: the
  // padding declarations of S, taken out of S; else empty and S unchanged.
  String SplitCellPadding(TCSSStyleSet& S);
  // The room between the cells and around them in pixels, as Word draws w:tblCellSpacing
  // (twice its value): the rows' own (w:trPr, else w:tblPrEx) where every row agrees, else
  // the table's (looked up); 0 without spacing. dxa only.
  float CellSpacingPx();
  // How many leading rows repeat at the top of each page (w:trPr/w:tblHeader); 0 when
  // no row follows them or a merge runs on past them.
  int32_t HeaderRowCount();

  // --- building tables ---
  // A w:gridCol of ColWidth pixels (0: no w:w) in w:tblGrid, created when missing.
  void AddColumn(float ColWidth);
  TDOCXTableRowNode* AddRow();
  // w:tblPr/w:tblW of a CSS width: "n%", "auto" or a length.
  void SetWidth(const String& Width);
  // w:tblPr/w:shd filling with Color: the table's background behind its cells.
  void SetShading(uint32_t Color);

  // --- width and placement (DOCXTablePlacement.cpp) ---
  // The width value of the table's own w:tblW followed by ";"; empty without one.
  String TableWidth();
  // The width of the page band the table stands in (body, header or footer); false in
  // a cell, a text box, a detached tree, or for a band not above 0.
  bool TextBand(float& ABand);
  // "width:<pt>pt;" for a header or footer table whose grid overflows its band.
  String StoryGridWidth();
  // The same for a body table with fixed widths.
  String BodyGridWidth();
  // Fixed layout, or a cell of the table with a positive fixed (dxa) width.
  bool HasFixedColumnWidths();
  // The left indent in pixels.
  float Indent();
  // Whether an indented table moves left by its left cell margin (modes below 15).
  bool CompatShift(float& AShift);
  // The margins that centre or right-align the table; empty when it is not aligned.
  String JcMargin();

  // The borders of a cell of this table on the table's edges and between cells (Word's
  // table borders, ECMA-376 17.4.38): the outside borders on the sides that lie on the
  // table's edge, the row's exceptions (w:tblPrEx/w:tblBorders) over the table's. The
  // inside borders of the table itself come with the shared cell formatting. Only for
  // collapsed borders; the cell's own w:tcBorders go over these.
  void EdgeBorders(const THtNode* Row, bool Top, bool Left, bool Bottom, bool Right, TCSSStyleSet& Set);
  // The first and the last row of the table, rows in content controls and custom XML
  // included; set by AsHTML.
  const THtNode* FFirstRow = nullptr;
  const THtNode* FLastRow = nullptr;

  // Written at the start of every cell's style attribute; set by AsHTML.
  String FCellStyle;
  // The shared class of every cell of a large table; set by AsHTML.
  String FCellClass;

 private:
  float CellMargin(std::u16string_view Side);
  // StoryGridWidth (Story) or BodyGridWidth.
  String GridWidth(bool Story);
  // The page width of a header or footer band: the first section's while none is
  // being written.
  int32_t StoryPageWidthPx();

  // The outside borders a cell on the table's top, left (start), bottom or right (end)
  // edge takes: the border, "none" where the shared inside border must not reach the
  // edge, or empty; set by AsHTML for collapsed borders.
  String FEdgeBorders[4];
  // Cell spacing draws every cell in its own frame: no edges to tell apart.
  bool FSeparateCells = false;

  // 0 not asked yet, 1 no, 2 yes.
  uint8_t FBidiVisualState = 0;
  // 0 not asked yet, else AlignJc + 1.
  uint8_t FAlignState = 0;
};

// The walks over a table's cells enter rows, custom XML and content controls, never a
// cell (so nested tables stay out).
bool DocxEntersTableRows(const THtNode* Node);
// Exchanges border-left and border-right when they differ.
void DocxSwapBorderSides(TCSSStyleSet& S);
// Digits with an optional leading sign and at most one point, at least one digit.
bool DocxStrictNumber(std::u16string_view Text, double& Value);
// "<n>px" as n, "<n>pt" as n * 4 / 3 (strict numbers); false for anything else.
bool DocxCssLengthPx(std::u16string_view Text, double& Px);
// The last declaration Name of a declaration text, its length in pixels (-1 when it is
// none); false when no declaration has the name.
bool DocxFindCssLength(std::u16string_view Declarations, std::u16string_view Name, double& Px);
// The padding declarations of the default table style's cell margins; empty without.
String DefaultCellPaddingCss(TDOCXDocument* Document);
// The left or right cell margin of Table in pixels as paragraphs in its cells read it:
// the looked-up dxa margin, else the default table style's padding, else 1.
float DocxCellMarginPx(TDOCXTableNode* Table, std::u16string_view Side);
// The compatibility mode of the settings part; 12 without one.
int32_t DocxCompatibilityMode(TDOCXDocument* Document);

}  // namespace vyk
