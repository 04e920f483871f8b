// Word tables in the body: the table, tr and td elements that follow the paragraphs'
// table depths, cell marks and row ends ([MS-DOC] 2.4.3 "Overview of Tables"), the row
// properties of each row end applied to its cells, and the column grid, merged cells and
// col elements of a table that closes.
#include "vyk/htoffice/word/WordTables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/word/WordBorders.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kTDefTable = 0xD608;
constexpr uint16_t kTDefTableShd80 = 0xD609;
constexpr uint16_t kTDefTableShd = 0xD612;
constexpr uint16_t kTTableBorders = 0xD613;
constexpr uint16_t kTCellTopColor = 0xD61A;
constexpr uint16_t kTCellLeftColor = 0xD61B;
constexpr uint16_t kTCellBottomColor = 0xD61C;
constexpr uint16_t kTCellRightColor = 0xD61D;
}  // namespace sprm

// Two flag bytes, two more bytes, then four borders of 4 bytes each at offsets 4, 8, 12 and 16.
constexpr size_t kTc80Size = 20;
// Six borders of 8 bytes; the last two, at 32 and 40, are the inner horizontal and inner vertical
// ones.
constexpr size_t kTableBordersSize = 48;

bool IsTag(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }
bool IsCell(const THtNode* Node) { return IsTag(Node, u"td"); }

// With equal CSS properties the later declaration wins, so appended text overrides what the node
// has.
void AppendStyle(THtNode* Node, const String& Css) {
  if (!Css.empty()) Node->SetAttr(u"style", Node->GetAttribute(u"style") + Css);
}
// Prepended text acts as a default: a declaration already in the style comes later and wins.
void PrependStyle(THtNode* Node, const String& Css) {
  if (!Css.empty()) Node->SetAttr(u"style", Css + Node->GetAttribute(u"style"));
}
bool StyleHas(const THtNode* Node, std::u16string_view Text) {
  // A plain text search, so it depends on the exact spelling that the code here writes into
  // styles.
  return Node->GetAttribute(u"style").find(Text) != String::npos;
}

String Px2(double V) { return HtFloatToStr(V, 2) + u"px"; }

// The nearest tr at or above Node.
THtNode* RowAtOrAbove(THtNode* Node) {
  while (Node && !IsTag(Node, u"tr")) Node = Node->Parent();
  return Node;
}

// The open lists kept for later paragraphs lose those inside Gone, which is deleted next.
void ForgetListsIn(TWordDocument& Doc, const THtNode* Gone) {
  std::erase_if(Doc.FListStack,
                [&](const TWordListStackItem& E) { return E.Node == Gone || (E.Node && E.Node->HasAsParent(Gone)); });
}

void DeleteChild(TWordDocument& Doc, THtNode* Parent, THtNode* Child) {
  // The lists must be dropped while Child still exists, as the search compares their ancestors
  // with it.
  ForgetListsIn(Doc, Child);
  Parent->DeleteChild(Child);
}

// Frees the children at the rising positions At in one pass over the list.
void DeleteChildrenAt(TWordDocument& Doc, THtNode* Parent, const std::vector<int32_t>& At) {
  if (At.empty()) return;
  std::vector<THtNode*> leaving;
  leaving.reserve(At.size());
  // The nodes are collected before any leaves the list, because taking one out would shift the
  // later positions.
  for (const int32_t i : At) leaving.push_back(Parent->GetNode(i));
  if (!Doc.FListStack.empty())
    for (const THtNode* node : leaving) ForgetListsIn(Doc, node);
  // This only detaches the nodes; they are freed below, once the parent no longer lists them.
  Parent->Nodes()->ExtractPositions(At);
  HtBumpIdGeneration();
  for (THtNode* node : leaving) delete node;
}

int32_t ColSpanOf(const THtNode* Cell) {
  if (!Cell->HasAttribute(u"colspan")) return 1;
  // A value below 1 counts as one column, so the running column moves forward with each cell.
  return std::max(1, Cell->GetAttrI(u"colspan"));
}

// The direct tr children of a table.
std::vector<THtNode*> TableRows(THtNode* Table) {
  std::vector<THtNode*> rows;
  for (int32_t i = 0; i < Table->Count(); ++i)
    if (IsTag(Table->GetNode(i), u"tr")) rows.push_back(Table->GetNode(i));
  return rows;
}

std::vector<THtNode*> RowCells(THtNode* Row) {
  std::vector<THtNode*> cells;
  for (int32_t i = 0; i < Row->Count(); ++i)
    if (IsCell(Row->GetNode(i))) cells.push_back(Row->GetNode(i));
  return cells;
}

}  // namespace

String Tc80VertAlignCss(uint16_t Flags) {
  // The alignment sits in bits 7 and 8: 0x0080 gives middle, 0x0100 gives bottom, and 0 or 3 gives
  // top.
  switch ((Flags >> 7) & 3) {
    case 1:
      return u"middle";
    case 2:
      return u"bottom";
    default:
      return u"top";
  }
}

// --- the grid ---

void TWordTableGrid::Add(double X) {
  // Edges no further apart than kJoin are one boundary, and the first one added keeps its place.
  // Rows whose widths differ by rounding thus share columns.
  const auto near = FAdded.lower_bound(X - kJoin);
  if (near != FAdded.end() && *near <= X + kJoin) return;
  FAdded.insert(X);
}

const std::vector<double>& TWordTableGrid::Close() {
  // StartOf and EndOf search this sorted copy, so Close has to run after the last Add and before
  // either of them.
  FBounds.assign(FAdded.begin(), FAdded.end());
  return FBounds;
}

int32_t TWordTableGrid::StartOf(double Edge) const {
  // Finds the first boundary not below Edge - kJoin; if it lies beyond Edge + kJoin, no column
  // starts here and the answer is -1.
  const auto at = std::lower_bound(FBounds.begin(), FBounds.end(), Edge - kJoin);
  if (at == FBounds.end() || *at > Edge + kJoin) return -1;
  return static_cast<int32_t>(at - FBounds.begin());
}

int32_t TWordTableGrid::EndOf(int32_t Start, double Edge) const {
  // Only boundaries after Start are candidates, so a found end is at least one column further on.
  // Start must be an index that StartOf returned, not its -1.
  const auto from = FBounds.begin() + Start + 1;
  if (from >= FBounds.end()) return -1;
  const auto at = std::upper_bound(from, FBounds.end(), Edge - kJoin);
  if (at == FBounds.end() || *at >= Edge + kJoin) return -1;
  return static_cast<int32_t>(at - FBounds.begin());
}

// --- row properties ---

int32_t TWordDocument::LimitedTableDepth(const TWordPropertyList& Props) {
  // Deeper nesting is folded into the deepest level allowed, and a negative depth counts as the
  // body.
  return std::clamp(Props.TableDepth(), 0, kMaxTableDepth);
}

void TWordDocument::ApplyTableDef(const TWordProperty& Property) {
  THtNode* row = RowAtOrAbove(FNode);
  if (!row) return;
  const std::vector<uint8_t>& op = Property.Operand;
  const int32_t itcMac = Property.Byte(0);
  const auto center = [&](int32_t I) {
    const size_t at = 1 + 2 * static_cast<size_t>(I);
    return static_cast<int16_t>(Property.Byte(at) | Property.Byte(at + 1) << 8);
  };
  // The operand is a cell count, one more boundary than cells at two bytes each, then the cell
  // records. For 2 cells the boundaries are at 1, 3 and 5 and the records start at 7; 47 bytes
  // then hold (47 - 7) / 20 = 2 records.
  const size_t tcFirst = 1 + 2 * (static_cast<size_t>(itcMac) + 1);
  const size_t tcCount = op.size() > tcFirst ? (op.size() - tcFirst) / kTc80Size : 0;
  // j counts cells while i counts nodes, since line breaks between the cells are children of the
  // row too.
  int32_t j = 0;
  for (int32_t i = 0; i < row->Count() && j <= itcMac; ++i) {
    THtNode* cell = row->GetNode(i);
    if (cell->Tag().empty()) continue;
    // There may be fewer records than cells. The cells beyond them get no borders, alignment or
    // merge marks here, but still their width.
    if (static_cast<size_t>(j) < tcCount) {
      const uint8_t* tc = op.data() + tcFirst + kTc80Size * static_cast<size_t>(j);
      const auto brc = [&](size_t At) { return CellBrcCss(std::span<const uint8_t>(tc + At, 4)); };
      const String top = brc(4), left = brc(8), bottom = brc(12), right = brc(16);
      String css;
      if (top == left && top == bottom && top == right) {
        if (!top.empty()) css = u"border: " + top + u";";
      } else {
        if (!top.empty()) css += u"border-top: " + top + u";";
        if (!right.empty()) css += u"border-right: " + right + u";";
        if (!bottom.empty()) css += u"border-bottom: " + bottom + u";";
        if (!left.empty()) css += u"border-left: " + left + u";";
      }
      const uint16_t flags = static_cast<uint16_t>(tc[0] | tc[1] << 8);
      css += u" vertical-align: " + Tc80VertAlignCss(flags) + u";";
      AppendStyle(cell, css);
      // The merge marks are placeholders that FinishTable turns into numbers. For rowspan, "f" is
      // the cell that starts the merge and "s" one that continues it.
      if (Tc80VertMergeStart(flags))
        cell->SetAttr(u"rowspan", u"f");
      else if (Tc80VertMergeContinue(flags))
        cell->SetAttr(u"rowspan", u"s");
      // For colspan the letters are the other way round: "f" continues a merge and "s" starts it.
      // FinishTable reads them in this sense.
      if (Tc80HorzMergeContinue(flags))
        cell->SetAttr(u"colspan", u"f");
      else if (Tc80HorzMergeStart(flags))
        cell->SetAttr(u"colspan", u"s");
    }
    // A width needs a boundary on both sides, so a cell past the count gets none. Twips become
    // pixels at 15 to one: boundaries 0 and 1440 give 96. Boundaries that run backwards give 0.
    if (j < itcMac) cell->SetAttrF(u"width", std::max(0.0, (center(j + 1) - center(j)) / 15.0));
    ++j;
  }
}

void TWordDocument::ApplyTableBorders(const TWordProperty& Property) {
  THtNode* row = RowAtOrAbove(FNode);
  if (!row) return;
  std::array<uint8_t, kTableBordersSize> op{};
  // A short operand is filled up with zeros, so both border slices can be read at their fixed
  // places.
  std::copy_n(Property.Operand.begin(), std::min(Property.Operand.size(), op.size()), op.begin());
  const String h = BrcCss(std::span<const uint8_t>(op.data() + 32, 8));
  const String v = BrcCss(std::span<const uint8_t>(op.data() + 40, 8));
  String css;
  // Each cell carries the inner borders on its own edges: the horizontal one above and below, the
  // vertical one left and right. When both are equal, one shorthand does.
  if (h != v) {
    if (!h.empty()) css += u"border-top: " + h + u"; border-bottom: " + h + u";";
    if (!v.empty()) css += u"border-left: " + v + u"; border-right: " + v + u";";
  } else if (!h.empty()) {
    css = u"border: " + h + u";";
  }
  for (THtNode* cell : RowCells(row)) AppendStyle(cell, css);
}

void TWordDocument::ApplyCellBorderColors(const TWordProperty& Property, std::u16string_view Side) {
  THtNode* row = RowAtOrAbove(FNode);
  if (!row) return;
  const std::vector<uint8_t>& op = Property.Operand;
  size_t at = 0;
  for (THtNode* cell : RowCells(row)) {
    // Colours may run out before the cells do; the remaining cells keep the border colour they
    // have.
    if (at + 4 > op.size()) break;
    // The first three bytes go into the colour from high to low under a full alpha, and the fourth
    // is skipped: 0x12, 0x34, 0x56 gives 0xFF123456.
    const uint32_t color = 0xFF000000u | static_cast<uint32_t>(op[at]) << 16 | static_cast<uint32_t>(op[at + 1]) << 8 |
                           op[at + 2];
    AppendStyle(cell, u"border-" + String(Side) + u"-color:" + HtColorToHTML(color) + u";");
    at += 4;
  }
}

// --- the table that closes ---

void TWordDocument::FinishTable(THtNode* Table) {
  // The steps build on each other. Widths give the grid and the first spans, then horizontal
  // merges settle the colspans, which the vertical merges need to find the cell below. Only then
  // may widths and continuing cells go. Running it on a node that is not a table does nothing.
  if (!IsTag(Table, u"table")) return;
  const std::vector<THtNode*> rows = TableRows(Table);
  // 1. The grid from every row's running cell edges.
  TWordTableGrid grid;
  for (THtNode* row : rows) {
    double edge = 0;
    for (THtNode* cell : RowCells(row)) {
      edge += cell->GetAttrF(u"width");
      grid.Add(edge);
    }
  }
  const std::vector<double>& bounds = grid.Close();
  // 2. Spans from widths.
  for (THtNode* row : rows) {
    double edge = 0;
    for (THtNode* cell : RowCells(row)) {
      const double width = cell->GetAttrF(u"width");
      // A cell is measured by where its two edges fall among the shared boundaries. With
      // boundaries at 100, 200 and 300, a cell from 100 to 300 ends two places after its start and
      // gets colspan 2. If either edge is not found, its colspan stays as it was.
      const int32_t start = grid.StartOf(edge);
      if (start >= 0) {
        const int32_t end = grid.EndOf(start, edge + width);
        if (end >= 0 && end - start > 1) cell->SetAttrI(u"colspan", end - start);
      }
      edge += width;
    }
  }
  // 3. Horizontal merges.
  for (THtNode* row : rows) {
    std::vector<int32_t> merged;
    for (int32_t i = 0; i < row->Count(); ++i) {
      THtNode* cell = row->GetNode(i);
      const String span = cell->GetAttribute(u"colspan");
      if (span == u"f") {
        // Only noted for now: the cell that starts the merge has still to count it, and removal
        // would shift the positions this loop uses.
        merged.push_back(i);
        continue;
      }
      if (span != u"s") continue;
      int32_t count = 0;
      // Counts the continuing cells up to the next ordinary td and steps over text between them. A
      // start followed by two continuing cells becomes colspan 3, and those two are then removed
      // with their content.
      for (int32_t k = i + 1; k < row->Count(); ++k) {
        THtNode* next = row->GetNode(k);
        if (next->GetAttribute(u"colspan") == u"f")
          ++count;
        else if (IsCell(next))
          break;
      }
      cell->SetAttrI(u"colspan", count + 1);
    }
    DeleteChildrenAt(*this, row, merged);
  }
  // 4. Vertical merges: each row's cells with the grid column after each, so that the
  // cell at a column is a binary search.
  struct TRowCells {
    // Built after the horizontal merges, so these pointers name cells that are still in the row;
    // nothing may be deleted until the lookups are done.
    std::vector<THtNode*> Cells;
    std::vector<int32_t> Ends;
  };
  std::vector<TRowCells> table(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    table[r].Cells = RowCells(rows[r]);
    int32_t end = 0;
    // Colspans of 1, 2 and 1 give the ends 1, 3 and 4.
    for (THtNode* cell : table[r].Cells) table[r].Ends.push_back(end += ColSpanOf(cell));
  }
  const auto cellAt = [&](const TRowCells& Row, int32_t Column) -> THtNode* {
    if (Row.Cells.empty()) return nullptr;
    // The first end greater than Column belongs to the cell covering it: with ends 1, 3 and 4,
    // columns 1 and 2 both find the second cell.
    const auto at = std::upper_bound(Row.Ends.begin(), Row.Ends.end(), Column);
    // A shorter row answers its last cell.
    return at == Row.Ends.end() ? Row.Cells.back() : Row.Cells[static_cast<size_t>(at - Row.Ends.begin())];
  };
  bool rowSpans = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    int32_t column = 0;
    for (THtNode* cell : table[r].Cells) {
      // A merge runs down while the cell at the same starting column is marked as continuing; the
      // first row without that mark ends it. Two such rows below give rowspan 3, and a start with
      // none below gets rowspan 1.
      if (cell->GetAttribute(u"rowspan") == u"f") {
        int32_t count = 0;
        for (size_t k = r + 1; k < rows.size(); ++k) {
          const THtNode* below = cellAt(table[k], column);
          if (!below || below->GetAttribute(u"rowspan") != u"s") break;
          ++count;
        }
        cell->SetAttrI(u"rowspan", count + 1);
        rowSpans = rowSpans || count > 0;
      }
      column += ColSpanOf(cell);
    }
  }
  // Set only when some cell really covers more than one row.
  if (rowSpans) Table->SetAttr(u"data-vyk-rowspan", u"last");
  // 5. Clean-up.
  for (THtNode* row : rows) {
    std::vector<int32_t> continued;
    for (int32_t i = 0; i < row->Count(); ++i) {
      THtNode* cell = row->GetNode(i);
      // Cells that continue a vertical merge are removed only now, since the counting above looks
      // for their marks. One without a start above it is removed as well.
      if (cell->GetAttribute(u"rowspan") == u"s")
        continued.push_back(i);
      else if (THtAttributes* attributes = cell->Attributes())
        attributes->ClearAttr(u"width");
    }
    DeleteChildrenAt(*this, row, continued);
  }
  // 6. Columns.
  for (size_t i = 1; i < bounds.size(); ++i) {
    THtmlNode* col = THtmlNode::Create(u"col");
    Table->AddNode(col);
    col->SetAttr(u"width", HtFloatToStr(bounds[i] - bounds[i - 1], 2));
  }
  // 7.
  if (bounds.size() >= 2) {
    const double width = bounds.back() - bounds.front();
    // This may replace the table's whole style attribute, so the minimum width is added after it.
    ApplyFlowTable(Table, width);
    SetTableMinWidth(Table, width);
    FitHeaderTable(Table, width);
  }
}

void TWordDocument::ApplyFlowTable(THtNode* Table, double Width) {
  String style;
  // On false the table and its cells stay as they are.
  if (!FloatTableToFlow(Table, Width, style)) return;
  Table->SetAttr(u"style", style);
  // The exact text that TableRowCss writes and CloseTableRow puts on the cells; a change of its
  // format there would make this search miss it.
  static constexpr std::u16string_view kAvoid = u"page-break-inside:avoid;";
  for (THtNode* row : TableRows(Table)) {
    for (THtNode* cell : RowCells(row)) {
      String css = cell->GetAttribute(u"style");
      bool changed = false;
      // After an erase the search goes on from the same position, because the following text has
      // moved up to it.
      for (size_t at = css.find(kAvoid); at != String::npos; at = css.find(kAvoid, at)) {
        css.erase(at, kAvoid.size());
        changed = true;
      }
      if (changed) cell->SetAttr(u"style", css);
    }
  }
}

void TWordDocument::SetTableMinWidth(THtNode* Table, double Width) {
  // A table inside a cell gets no minimum width, nor does one narrower than a pixel.
  if (!IsTag(Table, u"table") || Width < 1 || Table->HasParentTag(u"td")) return;
  PrependStyle(Table, u"min-width:" + Px2(Width) + u";");
}

// --- rows and cells along the body ---

void TWordDocument::SyncTableDepth(TWordWalk& Walk, const TWordPropertyList& Props) {
  // Brings FNode to the place where the paragraph belongs. The counters in Walk must change with
  // every table, tr and td that FNode enters or leaves, as the later branches choose by them. A
  // call closes one level at most but opens as many as needed: from 0 to depth 2 it nests table,
  // tr and td twice, and all three counters end at 2.
  const int32_t target = LimitedTableDepth(Props);
  if (target < Walk.OpenTables) {
    // One level closes. A cell left without its cell mark is left from within its
    // paragraph's element too, so that the table still finishes.
    while (FNode->Parent() && !IsCell(FNode) && !IsTag(FNode, u"tr") && !IsTag(FNode, u"table"))
      FNode = FNode->Parent();
    if (IsCell(FNode)) {
      FNode = FNode->Parent();
      --Walk.OpenCells;
    }
    if (IsTag(FNode, u"tr")) {
      FNode = FNode->Parent();
      --Walk.OpenRows;
    }
    THtmlNode* parent = FNode->Parent();
    // With deletions tracked, all rows of a table may have been removed; such a table goes as a
    // whole. The parent is read beforehand, since FNode must leave the table before it is freed.
    if (Walk.TrackDeleted && IsTag(FNode, u"table") && FNode->Countof(u"tr") == 0 && parent) {
      THtmlNode* empty = FNode;
      FNode = parent;
      DeleteChild(*this, parent, empty);
    } else {
      FinishTable(FNode);
      if (IsTag(FNode, u"table") && parent) FNode = parent;
    }
    --Walk.OpenTables;
  }
  if (Walk.OpenTables < target) {
    // A nested table has to stand in a cell, so a missing tr and td are added first when the last
    // row or cell has already closed.
    if (IsTag(FNode, u"table")) {
      FNode = AddChild(u"tr");
      ++Walk.OpenRows;
    }
    if (IsTag(FNode, u"tr")) {
      FNode = AddChild(u"td");
      ++Walk.OpenCells;
    }
    while (Walk.OpenTables < target) {
      FNode = AddChild(u"table");
      FNode = AddChild(u"tr");
      FNode = AddChild(u"td");
      ++Walk.OpenTables;
      ++Walk.OpenRows;
      ++Walk.OpenCells;
    }
  } else if (target > 0 && Walk.OpenRows < target) {
    // A new row.
    FNode = AddChild(u"tr");
    // CloseTableRow left FNode at the table and took one from OpenRows, which is how the missing
    // row was noticed.
    ++Walk.OpenRows;
    FNode = AddChild(u"td");
    ++Walk.OpenCells;
    if (!Walk.CellEnd) FNode = AddChild(u"div");
  } else if (Walk.CellEnd && target >= 1 && !Props.IsRowEnd() && !Props.IsInnerRowEnd()) {
    if (IsTag(FNode, u"tr")) {
      // This line break becomes a child of the row, so code that pairs cells with records has to
      // skip nodes that are not cells.
      AddText(u"\r\n");
      FNode = AddChild(u"td");
      ++Walk.OpenCells;
    } else {
      FNode = AddChild(u"div");
    }
  }
}

void TWordDocument::EndTableRow(TWordWalk& Walk, int32_t Depth) {
  THtNode* rowNode = nullptr;
  if (Walk.TrackDeleted && Depth > 0 && static_cast<size_t>(Depth) < Walk.RowSeen.size() &&
      static_cast<size_t>(Depth) < Walk.RowLive.size()) {
    // The row must be looked up before it is closed, because CloseTableRow moves FNode up to the
    // table.
    if (Walk.RowSeen[Depth] == 1 && Walk.RowLive[Depth] == 0) rowNode = RowAtOrAbove(FNode);
    // Cleared for the next row at the same depth, whether or not this one is removed.
    Walk.RowSeen[Depth] = 0;
    Walk.RowLive[Depth] = 0;
  }
  CloseTableRow(Walk);
  // Goes on only if the climb ended at the table that owns this row; otherwise FNode is not its
  // parent and could not delete it.
  if (!rowNode || rowNode->Parent() != FNode) return;
  for (THtNode* cell : RowCells(rowNode))
    if (!cell->GetAttribute(u"rowspan").empty()) return;
  DeleteChild(*this, FNode, rowNode);
}

void TWordDocument::CloseTableRow(TWordWalk& Walk) {
  // Without a table of this walk the climb would leave the story.
  if (Walk.OpenTables <= 0) return;
  static const TWordPropertyList kNoProps;
  // Without paragraph properties the row still closes and the counters still fall; it just gets no
  // formatting.
  const TWordPropertyList& props = FParaProps ? *FParaProps : kNoProps;
  while (FNode->Parent() && !IsTag(FNode, u"table")) {
    if (IsCell(FNode))
      --Walk.OpenCells;
    else if (IsTag(FNode, u"tr"))
      --Walk.OpenRows;
    // The table's inner borders go on in a pass of their own, before the cell definitions,
    // whatever their order in the list. Both are appended, so a cell's own border overrides the
    // table's.
    for (const TWordProperty& p : props.Props)
      if (p.Sprm == sprm::kTTableBorders) ApplyTableBorders(p);
    for (const TWordProperty& p : props.Props) {
      switch (p.Sprm) {
        case sprm::kTDefTable:
          ApplyTableDef(p);
          break;
        case sprm::kTCellTopColor:
          ApplyCellBorderColors(p, u"top");
          break;
        case sprm::kTCellLeftColor:
          ApplyCellBorderColors(p, u"left");
          break;
        case sprm::kTCellBottomColor:
          ApplyCellBorderColors(p, u"bottom");
          break;
        case sprm::kTCellRightColor:
          ApplyCellBorderColors(p, u"right");
          break;
        default:
          break;
      }
    }
    if (IsTag(FNode, u"tr")) {
      const std::vector<THtNode*> cells = RowCells(FNode);
      const String rowCss = props.TableRowCss();
      // Row properties are written on each cell rather than on the tr, as defaults that the cell's
      // own style can override.
      if (!rowCss.empty())
        for (THtNode* cell : cells) PrependStyle(cell, rowCss);
      for (size_t k = 0; k < cells.size(); ++k) {
        int32_t top = 0, left = 0, bottom = 0, right = 0;
        // k counts td elements only, which is what the cell ranges of the padding records refer
        // to. Twips are divided by 15, so 108 gives 7.2px.
        if (props.TableCellPadding(static_cast<int32_t>(k), top, left, bottom, right))
          PrependStyle(cells[k], u"padding-top:" + Px2(top / 15.0) + u";padding-right:" + Px2(right / 15.0) +
                                     u";padding-bottom:" + Px2(bottom / 15.0) + u";padding-left:" + Px2(left / 15.0) +
                                     u";");
      }
      THtNode* table = FNode->Parent();
      // Only the table's first row places the table; later rows leave its margins and direction
      // alone.
      if (IsTag(table, u"table") && table->FirstChildTag() == FNode) {
        int32_t jc = 0, offset = 0;
        if (!StyleHas(table, u"direction:") && props.TableRtlGeometry(jc, offset)) {
          String css = u"direction:rtl;";
          // A max-width in the style marks a floating table here, as in the call of
          // TableLeftOffset below. Otherwise each of the three branches writes a margin-left, so
          // the steps for left-to-right tables that follow find it and stay out.
          if (!StyleHas(table, u"max-width")) {
            if (jc == 1) {
              css += u"margin-left:auto;margin-right:auto;";
            } else if (jc == 2) {
              css += u"margin-left:auto;";
              if (offset != 0) css += u"margin-right:" + Px2(offset / 15.0) + u";";
            } else {
              css += u"margin-left:0;";
            }
          }
          PrependStyle(table, css);
        }
        int32_t indent = 0;
        // An offset is tried before the alignment. TableLeftOffset refuses a justified table, and
        // so leaves margin-left free for the next step.
        if (!StyleHas(table, u"margin-left") && props.TableLeftOffset(StyleHas(table, u"max-width"), indent))
          PrependStyle(table, u"margin-left:" + Px2(indent / 15.0) + u";");
        if (!StyleHas(table, u"margin-left") && !StyleHas(table, u"max-width")) {
          const int32_t align = props.TableAlign();
          if (align == 1)
            PrependStyle(table, u"margin-left:auto;margin-right:auto;");
          else if (align == 2)
            PrependStyle(table, u"margin-left:auto;");
        }
      }
      const TWordProperty* shd80 = nullptr;
      const TWordProperty* shd = nullptr;
      for (const TWordProperty& p : props.Props) {
        // If a kind of shading occurs more than once, its last record is used.
        if (p.Sprm == sprm::kTDefTableShd80) shd80 = &p;
        if (p.Sprm == sprm::kTDefTableShd) shd = &p;
      }
      // The older shading comes first, so that a colour from the newer records follows it in the
      // style and wins.
      if (shd80) CellShd80Css(*shd80);
      if (shd) CellShdCss(*shd);
    }
    FNode = FNode->Parent();
  }
}

void TWordDocument::CloseOpenTables(TWordWalk& Walk, THtmlNode* Home) {
  // If nothing is open, or FNode is not below Home, climbing would miss Home; only the counters
  // are reset.
  if (Walk.OpenTables <= 0 || !FNode || FNode == Home || !FNode->HasAsParent(Home)) {
    Walk.OpenTables = Walk.OpenRows = Walk.OpenCells = 0;
    return;
  }
  while (FNode != Home && FNode->Parent()) {
    // Read first, because the table may be freed before the climb goes on.
    THtmlNode* parent = FNode->Parent();
    if (IsTag(FNode, u"table")) {
      if (Walk.TrackDeleted && FNode->Countof(u"tr") == 0)
        DeleteChild(*this, parent, FNode);
      else
        FinishTable(FNode);
    }
    FNode = parent;
  }
  Walk.OpenTables = Walk.OpenRows = Walk.OpenCells = 0;
}

}  // namespace vyk
