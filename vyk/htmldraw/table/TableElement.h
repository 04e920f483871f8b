// TTableElement: the "table" element. It keeps non-owning lists of its header and body
// rows, the grid column every cell starts in, the column descriptors of its "col" and
// "colgroup" children, its caption and row groups, and the structure edits a program
// or the editing code runs on a live table (sorting, ungrouping, deleting rows and
// columns, styling a column). The lists are always rebuilt from the tree (Prepare).
// The grid and the edits are in TableElement.cpp and TableEdits.cpp, the border
// attributes in TableBorderAttrs.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TTableCell;
class TTableRow;
class TTableColumns;

enum TTableFlag : uint8_t { tfHasColspans, tfHasRowspans, tfHasAutoColumns, tfNeedPrepare };
// A set of TTableFlag; member n is bit n.
using TTableFlags = uint8_t;
constexpr TTableFlags TableFlagBit(TTableFlag F) { return TTableFlags(1u << F); }

enum THtTableRules : uint8_t { htrUnset, htrNone, htrGroups, htrRows, htrCols, htrAll };

// A table never has this many grid columns: reaching it raises "Too many table columns".
constexpr int32_t kTableColumnLimit = 2048;
// The largest "colspan" a cell takes.
constexpr int32_t kMaxCellColSpan = 1024;

class TTableElement : public TElement {
  HT_NODE_CLASS(TTableElement)

 public:
  TTableElement();
  ~TTableElement() override;

  // --- fields, in declared order
  int16_t SortColumn = -1;
  uint16_t ColCount = 0;
  bool SortAscending = false;
  bool RowsReordered = false;
  bool Collapsed = false;
  bool LastRowWhole = false;
  bool HeaderWhole = false;
  int32_t FirstBodyRow = 0;
  int32_t LastBodyRow = -1;
  int32_t LastDoneBodyRow = -1;
  int32_t FirstHeaderRow = 0;
  int32_t LastHeaderRow = -1;
  int32_t LastDoneHeaderRow = -1;
  int32_t RowCount = 0;
  // The width the columns share; percent columns refer to it.
  float ColumnSpace = 0;
  bool FixedLayout = false;
  bool RowSpanLast = false;
  bool SpanCut = false;
  bool RowCut = false;
  int32_t SpanCutFirst = 0;
  int32_t RowCutIndex = 0;
  int32_t SpanCutLast = 0;
  int32_t SkipFirst = 0;
  int32_t SkipCount = 0;
  int32_t RepeatFirst = 0;
  int32_t RepeatCount = 0;
  int32_t RepeatLast = 0;
  // Paged: the body row the last page cut while content was left in it; the next page
  // goes on with it, its cells that finished drawing only their box. -1: none.
  int32_t CutRowGoesOn = -1;
  // Paged: the height of the cut row's box below the page foot, which the next page
  // shows before the rows after it (CutRowRest), and as the page slice measured it
  // (CutRowCutOff).
  float CutRowRest = 0;
  float CutRowCutOff = 0;
  int32_t CutRowCutOffAt = -1;
  // Grows at each layout run and each rebuild of the rows: a row's NoPicturesSerial of
  // an earlier value says nothing.
  uint32_t PictureSerial = 1;
  void NextPictureSerial() { PictureSerial = PictureSerial == UINT32_MAX ? 1 : PictureSerial + 1; }
  // Per column (row): bit 0 first of its group, bit 1 last of its group.
  std::vector<uint8_t> ColGroupEdges;
  std::vector<uint8_t> RowGroupEdges;
  bool AttrCellBorders = false;
  std::unique_ptr<TElementList> Header;
  std::unique_ptr<TElementList> Body;
  TTableFlags TableFlags = 0;
  std::unique_ptr<TTableColumns> Columns;
  // The "col" element covering each column; ColDescCount entries are in use.
  std::vector<TElement*> ColDesc;
  int32_t CellBorderWidth = 0;
  int32_t ColDescCount = 0;
  int32_t HCellSpacing = 2;
  int32_t VCellSpacing = 2;
  int32_t CellPadding = 1;
  int32_t BorderHeight = 0;
  int32_t BorderWidth = 0;
  int32_t SelectedColumn = -1;
  TElement* THead = nullptr;
  TElement* TFoot = nullptr;
  int32_t TFootFrom = 0;
  int32_t TFootTo = -1;
  std::unique_ptr<TElementList> TBodies;
  TElement* Caption = nullptr;
  // Paged fitting of the row groups (FitGroups): all at the next fit, and the groups
  // whose rectangle drawing changed since the last.
  bool FitAllGroups = true;
  std::vector<TElement*> GroupsToFit;
  // Every "tr" child of every tbody is a row of the grid: a group's first and last rows
  // are then the first and last of its grid rows.
  bool BodyGroupsPlain = true;
  // The first this many of TBodies carry efDrawn.
  int32_t GroupsMarkedDrawn = 0;
  int32_t AddRowMark = -1;
  int32_t AddColMark = -1;
  bool HeaderFit = false;
  bool HeaderRepeat = false;
  // Paged: the header did not fit on a page it started at the top of (HeaderCutAtTop):
  // it is drawn as far as it fits and goes on with the next page (HeaderGoesOn) instead
  // of waiting for a page where it fits, which never comes.
  bool HeaderCutAtTop = false;
  bool HeaderGoesOn = false;
  // As CutRowRest and CutRowCutOff, for the header row that goes on.
  float HeaderRest = 0;
  float HeaderCutOff = 0;
  int32_t AttrBorder = -1;
  bool AttrBorderColor = false;
  bool AttrFrame = false;
  // Bit 0 top, 1 right, 2 bottom, 3 left.
  uint8_t AttrFrameSides = 0;
  THtTableRules AttrRules = htrUnset;

  bool HasTableFlag(TTableFlag F) const { return (TableFlags & TableFlagBit(F)) != 0; }
  void SetTableFlag(TTableFlag F, bool Value) {
    TableFlags = Value ? TTableFlags(TableFlags | TableFlagBit(F)) : TTableFlags(TableFlags & ~TableFlagBit(F));
  }

  // --- structure (TableElement.cpp)
  // Rebuilds the row lists, caption, row groups, column descriptors and the grid from the
  // children.
  void Prepare();
  // Assigns every visible cell its column and sizes ColCount; raises "Too many table
  // columns" when 2048 columns would be needed.
  void BuildColumnGrid();
  // The row with grid index Index: a header row, else a body row; nil outside the grid.
  TTableRow* Row(int32_t Index) const;
  // The cell covering column Col in grid row RowIndex (row spans from above not included).
  TTableCell* GetCells(int32_t Col, int32_t RowIndex) const;
  // The last cell of the last row.
  TTableCell* LastCell() const;
  // Width of Span columns from Col with the spacing between them.
  float ColWidth(int32_t Col, int32_t Span) const;
  // Height of Count rows from grid row First with the spacing between them.
  float RowsHeight(int32_t First, int32_t Count) const;
  // The content width the table's own style asks for; 0 for auto.
  float StyleInnerWidth();
  // An HTML "table", not an element of display table: HTML's defaults (2 px spacing,
  // the cells' padding and border colour) apply to it only.
  bool IsHtmlTable() const { return Tag() == u"table"; }
  // Border-collapse is collapse in the computed style.
  bool BordersCollapse() const;

  // --- row heights of the table layout (TableRow.cpp)
  // Extra shared by the rows First .. Last (grid indexes) without a definite height, or
  // by all of them when each has one; rows keep their tops.
  void GrowRowHeights(int32_t First, int32_t Last, float Extra);
  // The rows of the range whose height is definite but relative all shrink in the same
  // proportion, by Excess in total at most.
  void ShrinkRowHeights(int32_t First, int32_t Last, float Excess);

  // --- structure edits (TableEdits.cpp)
  void SetColumnStyle(int32_t ColumnIndex, const String& AStyle);
  // Sorts the body rows by column Col; sorting by the same column again reverses.
  void Sort(int32_t Col, bool Asc);
  void SetSortColumn(int32_t Value) { Sort(Value, true); }
  void Ungroup(const String& ColName, int32_t NewIndex);
  void DeleteRow(int32_t RowIndex);
  void DeleteCol(int32_t ColIndex);
  void RemoveUnecessaryColspans();
  // Appends empty columns or deletes the last ones.
  void SetColCount(int32_t Value);
  // Appends empty rows or deletes the last ones.
  void SetRowCount(int32_t Value);
  // The body-row comparison of Sort: negative when A comes first.
  int32_t CompareRows(TTableRow* A, TTableRow* B) const;

  // --- border attributes (TableBorderAttrs.cpp)
  void ApplyBorderAttributes();
  bool HasBorderAttrs() const;
  void ApplyAttrCellBorders();
  void BuildGroupEdges();
  TTableCell* CellAtOrAbove(int32_t Col, int32_t RowIndex) const;
  // Side 0 top, 1 right, 2 bottom, 3 left.
  bool AttrBorderCollapses(int32_t Side);

  // --- overrides
  void SetInnerHTML(const String& s) override;
  void SetOuterHTML(const String& s) override;
  void FastInnerHTML(TFastString& FS) override;
  uint32_t DefaultBorderColor() override;
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  int64_t PagerStateMark() override;
  int64_t PagerProgressMark() override;
  int64_t WithOwnPagerRows(int64_t Mark) const override { return WithPagedRows(Mark); }
  // The inherited pass, the structure rebuilt when stale, the spacing, layout kind and
  // paged state reset (TableLayout.cpp).
  bool CalcStyle(TCSSStyleSheet* Sheet) override;

  // Raises "Too many table columns" for Value >= 2048, else sets ColCount.
  void GrowColCount(int32_t Value);

  // --- layout (TableLayout.cpp)
  // Rebuilds the column records from the descriptors and what the cells need.
  void PrepareColumns();
  // Records what the cells of Row need; CellDecided marks the columns whose width a
  // cell of span 1 already set.
  void MeasureRowCells(TTableRow* Row, std::vector<bool>& CellDecided);
  // Gives the columns widths that fill Available (the table's outer content width).
  void DistributeTableWidth(float Available);
  // The rows under the row-spanning cells of grid row I get the height those cells need.
  void DistributeSpanHeight(int32_t I);
  // A row group's rectangle spans its first to its last row.
  void FitGroupToRows(TElement* Group);
  // Every group fitted (unpaged, and paged when the page may have moved any row), or
  // only the groups of the rows from FirstTouched on that this page laid out, and those
  // drawn since: a table paged over many pages would fit all its groups on each.
  void FitGroups(bool AllRows, int32_t FirstTouched);
  // G is one of TBodies: a "tbody" child of the table.
  bool IsBodyGroup(const TElement* G) const;
  // R at (0, Top) with its cells laid out; the row's report.
  bool LayRowOut(TTableRow* R, float Top);
  void CalcMinMaxWidth(float MinW, float MaxW) override;
  void CalcBoxes(TFlow* Flow) override;
  void CalcTableColumns() override;
  // False when a paged table moves to the next page whole.
  bool CalcLayout() override;
  // Something was placed on the current page already.
  bool PageContentMark() const;
  void SetPageContentMark(bool Block, bool Inline);

  // --- the page slice (TablePaging.cpp)
  // Chooses the header and body rows of the current page; false when the table moves to
  // the next page whole.
  bool ChoosePageSlice(bool FixedBlock, bool MarkBefore, float CaptionH, bool CaptionMarked);
  bool RowMustStayWhole(int32_t GridRow);
  // The row starts with a picture at least half its height.
  bool KeepRowForImage(TTableRow* R);
  // The estimated height exceeds 1.15 times the page bottom.
  bool TooTallForPage();
  // The smallest row span of the row's unfinished cells; 0 when one spans a single row.
  int32_t SmallestRowSpan(TTableRow* R) const;
  // The page foot cuts Height px off the box of body row BodyRow, which shows Shown px.
  void NoteCutOff(int32_t BodyRow, float Height, float Shown);

  // --- painting (TableDraw.cpp)
  void DrawTable(TFlow* Flow, const THtDrawInfo& DI) override;
  // A table painted as a block or inline box still paints its grid.
  void DrawBlock(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void FillBackground(const THtDrawInfo& DI) override;
  void DrawBorder(const THtDrawInfo& DI) override;
  void BeforeCalcLayout() override;
  // The point lies in the border box (left and top inclusive).
  bool ContainsPoint(float X, float Y, float OffsetX, float OffsetY, bool SelfOnly, bool Outside) override;
  // The line block of the row under Y; else the element's answer.
  THtLineBlock* GetNearestLineBlockAt(float X, float Y) override;
  // Backgrounds of grid rows First .. Last: groups and columns, rows, cells.
  void FillRowBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI);
  void FillGroupBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI);

  // --- editing (TableEdits.cpp)
  TTableCell* HeaderCell(int32_t Col) const;
  TTableCell* BodyCell(int32_t Col) const;
  int32_t HeaderHeight() const;
  TTableRow* AddRow();
  void InsertRow(int32_t NewRowIndex, const String& CellContent);
  // The "col" element of the new column.
  TElement* InsertCol(int32_t NewColIndex, const String& CellContent, const String& AWidth);
  void MoveColumn(int32_t Index, int32_t NewIndex);
  void Group(int32_t Col);
  // The cells as tab-separated quoted texts, rows separated by CR LF.
  String AsCSV() const;
  void ClearCellWidths();
  void ApplyUserSize() override;

  // --- designer marks (TableEdits.cpp): the add-row and add-column marks under the pointer
  void MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) override;
  // The designer grid shows which table is hovered.
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  int64_t WithPagedRows(int64_t Mark) const;
  void RegisterRow(TElement* R, TElementList* Target);
  void AddColDesc(TElement* Col);
  void ResetStructure();
  // The display-none state of the row groups at the last Prepare.
  std::vector<std::pair<TElement*, bool>> FGroupHidden;
  bool RowGroupVisibilityChanged() const;
  // TableDraw.cpp
  void DrawPagedTable(TFlow* Flow, const THtDrawInfo& L, const THtDrawInfo& DI);
  void DrawTableLayer(int32_t Z, const THtDrawInfo& L, const THtDrawInfo& DI);
  void DrawBox(const THtDrawInfo& DI, bool Border);
  void DrawMarks(const THtDrawInfo& L);
  void ContinueSpanningCell(int32_t C, const THtDrawInfo& L);
  // The body row Last, cut by the page, has no cell (its own or one spanning into it
  // from a row of the slice) left to print.
  bool CutRowPrintedThrough(int32_t Last) const;
  void InsertGroupRow(int32_t BodyIndex, const String& Title);
};

// Children looked at by FitGroupToRows on this thread: a deterministic count for the tests.
extern thread_local constinit int64_t HtTableGroupFitSteps;
// Elements looked at by the page slice's search for a row's pictures on this thread.
extern thread_local constinit int64_t HtRowPictureSteps;

// A body row group: a "tbody", the group a table makes for rows outside one, or a plain
// element of display table-row-group.
bool HtIsBodyGroup(const TElement* G);

// The text as a whole number, as attribute values are read: surrounding blanks are
// skipped and an optional sign taken; false when it is not one. Values beyond the 32-bit
// range are clamped.
bool TableWholeNumber(std::u16string_view S, int32_t& Value);
// N in decimal.
String TableDecimal(int64_t N);
// Removes attribute Name of N when it has it.
void TableRemoveAttr(THtNode* N, std::u16string_view Name);

}  // namespace vyk
