// The presentational border attributes of tables ("border", "bordercolor", "frame",
// "rules", "cellspacing", "cellpadding") as declarations of the table's virtual style
// and as border widths of its cells, with the row and column groups that rules="groups"
// draws between (HTML 4.01, 11.3 "Table formatting by visual user agents").
#include <algorithm>
#include <array>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PresentationalAttrs.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Bounds one span, so span="5000" counts as 1000 columns.
constexpr int32_t kMaxGroupSpan = 1000;
constexpr int64_t kMaxGroupSum = 1000000;

struct TSideIds {
  TCSSProperty Shorthand, Width, Style;
};
// The order top, right, bottom, left is the side number used throughout: side 2 here is also
// SideField's bottom and bit 1 << 2 of AttrFrameSides. Reordering the rows would pair a side with
// another side's properties.
constexpr std::array<TSideIds, 4> kSideIds = {{{cspBorderTop, cspBorderTopWidth, cspBorderTopStyle},
                                               {cspBorderRight, cspBorderRightWidth, cspBorderRightStyle},
                                               {cspBorderBottom, cspBorderBottomWidth, cspBorderBottomStyle},
                                               {cspBorderLeft, cspBorderLeftWidth, cspBorderLeftStyle}}};

// The number of a "border" value: a bare or empty attribute is 1, a negative one 1,
// digits stop counting once the value reaches 10000.
int32_t BorderNumber(std::u16string_view V) {
  size_t i = 0;
  while (i < V.size() && (V[i] == u' ' || V[i] == u'\t' || V[i] == u'\n' || V[i] == u'\f' || V[i] == u'\r')) ++i;
  bool negative = false;
  if (i < V.size() && (V[i] == u'+' || V[i] == u'-')) negative = V[i++] == u'-';
  if (i >= V.size() || V[i] < u'0' || V[i] > u'9') return 1;
  int32_t n = 0;
  // All digits are consumed, but none are added once n has five of them, so "123456" gives 12345
  // and n cannot overflow. Text after the digits is ignored: "12px" gives 12.
  for (; i < V.size() && V[i] >= u'0' && V[i] <= u'9'; ++i)
    if (n < 10000) n = n * 10 + (V[i] - u'0');
  // The test on n keeps "-0" at 0, which means no border, while "-5" becomes 1.
  return negative && n != 0 ? 1 : n;
}

int32_t GroupSpan(THtNode* E) {
  int32_t v = 1;
  if (!TableWholeNumber(E->GetAttribute(u"span"), v) || v < 1) v = 1;
  return std::min(v, kMaxGroupSpan);
}

// Dropping empty spans keeps each entry at 1 or more. BuildGroupEdges relies on that: with a span
// of 0 its last-column index would fall before the group's first column.
void AddGroup(std::vector<int64_t>& Groups, int64_t Span) {
  if (Span > 0) Groups.push_back(std::min(Span, kMaxGroupSum));
}

// The col children of a colgroup replace its own span: one plain col and one with span="3" make a
// single group of 4, whatever G's span says. Without any col or nested colgroup, G's span counts.
// Nesting is followed 32 levels down, which bounds the recursion; deeper colgroups are passed
// over.
void ColgroupGroups(THtNode* G, std::vector<int64_t>& Groups, int32_t Depth) {
  int64_t own = 0;
  bool hadCols = false;
  for (int32_t i = 0; i < G->Count(); ++i) {
    THtNode* c = G->ChildNodes(i);
    if (HtAsTextElement(c)) continue;
    if (c->Tag() == u"col") {
      own = std::min(own + GroupSpan(c), kMaxGroupSum);
      hadCols = true;
    } else if (c->Tag() == u"colgroup" && Depth < 32) {
      // A nested colgroup ends the group gathered so far, so this must be added before the
      // recursion to keep Groups in column order.
      AddGroup(Groups, own > 0 ? own : GroupSpan(G));
      own = 0;
      hadCols = true;
      ColgroupGroups(c, Groups, Depth + 1);
    }
  }
  if (!hadCols)
    AddGroup(Groups, GroupSpan(G));
  else
    AddGroup(Groups, own);
}

// Ranks styles only to settle a tie between borders of equal width. None and hidden fall to 0, so
// callers have to treat hidden separately.
int32_t Priority(TLineStyle S) {
  switch (S) {
    case lsDouble:
      return 6;
    case lsSolid:
      return 5;
    case lsDashed:
      return 4;
    case lsDotted:
      return 3;
    case lsRidge:
    case lsInset:
      return 2;
    case lsGroove:
    case lsOutset:
      return 1;
    default:
      return 0;
  }
}

float* SideField(TElement* E, int32_t Side) {
  switch (Side) {
    case 0:
      return &E->BorderTop;
    case 1:
      return &E->BorderRight;
    case 2:
      return &E->BorderBottom;
    default:
      return &E->BorderLeft;
  }
}

}  // namespace

// The base class handles the attribute first, because ApplyBorderAttributes reads the values back
// from the element and not from Value.
void TTableElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  TElement::ParseAttribute(Param, Value);
  if (Param == u"cellspacing") {
    // The text goes into CSS only when it cannot close the declaration.
    if (CSSAttrValueIsInert(Value)) AddVirtualCSS2(u"border-spacing", String(Value) + u"px");
  } else if (Param == u"cellpadding") {
    int32_t v = 0;
    if (TableWholeNumber(Value, v)) CellPadding = v;
  } else if (Param == u"border" || Param == u"frame" || Param == u"rules") {
    ApplyBorderAttributes();
  } else if (Param == u"bordercolor") {
    if (CSSAttrValueIsInert(Value)) AddVirtualCSS2(u"border-color", String(Value));
    // A border colour also changes the style that the border attribute gives, from outset to
    // solid, so the declarations are derived again.
    ApplyBorderAttributes();
  }
}

// Everything is reset and derived from all the attributes together, since this runs once for each
// of them as it is parsed and they may come in any order. An AttrBorder of -1 means there is no
// border attribute, as distinct from border="0".
void TTableElement::ApplyBorderAttributes() {
  AttrBorder = -1;
  AttrBorderColor = false;
  AttrFrame = false;
  AttrFrameSides = 0;
  AttrRules = htrUnset;
  if (HasAttribute(u"border")) AttrBorder = BorderNumber(GetAttribute(u"border"));
  if (HasAttribute(u"bordercolor")) {
    const String c = GetAttribute(u"bordercolor");
    AttrBorderColor = !c.empty() && !platform::SameText(c, u"bordercolor");
  }
  if (HasAttribute(u"frame")) {
    // The numbers are bit sets of sides: 1 top, 2 right, 4 bottom, 8 left, so "vsides" is 2 + 8 =
    // 10. An unknown name leaves AttrFrame false, whereas "void" sets it with no side drawn.
    static constexpr std::pair<std::u16string_view, uint8_t> kFrames[] = {
        {u"void", 0}, {u"above", 1},   {u"below", 4}, {u"hsides", 5}, {u"lhs", 8},
        {u"rhs", 2},  {u"vsides", 10}, {u"box", 15},  {u"border", 15}};
    const String f = GetAttribute(u"frame");
    for (const auto& [name, sides] : kFrames)
      if (platform::SameText(f, name)) {
        AttrFrame = true;
        AttrFrameSides = sides;
      }
  }
  if (HasAttribute(u"rules")) {
    static constexpr std::pair<std::u16string_view, THtTableRules> kRules[] = {
        {u"none", htrNone}, {u"groups", htrGroups}, {u"rows", htrRows}, {u"cols", htrCols}, {u"all", htrAll}};
    const String r = GetAttribute(u"rules");
    for (const auto& [name, rule] : kRules)
      if (platform::SameText(r, name)) AttrRules = rule;
  }
  // A valid frame outranks the border number: frame="above" with border="3" gives a width of 1px
  // and the styles "solid hidden hidden hidden". Rules alone hide the table's own border, which in
  // the collapsed model also removes the cells' borders along the outer edge.
  if (AttrFrame) {
    String styles;
    for (int32_t side = 0; side < 4; ++side) {
      if (side) styles += u" ";
      styles += AttrFrameSides & (1 << side) ? u"solid" : u"hidden";
    }
    AddVirtualCSS2(u"border-width", u"1px");
    AddVirtualCSS2(u"border-style", styles);
  } else if (AttrBorder > 0) {
    AddVirtualCSS2(u"border-width", TableDecimal(AttrBorder) + u"px");
    AddVirtualCSS2(u"border-style", AttrBorderColor ? u"solid" : u"outset");
  } else if (AttrRules != htrUnset) {
    AddVirtualCSS2(u"border-style", u"hidden");
  }
  if (AttrRules != htrUnset) AddVirtualCSS2(u"border-collapse", u"collapse");
  // Cells get 1 px however thick the table's border is: border="5" alone draws 5 px round the
  // table and 1 px round cells. With rules="none" the cells get nothing.
  CellBorderWidth =
      (AttrBorder > 0 && AttrRules == htrUnset) || (AttrRules != htrUnset && AttrRules != htrNone) ? 1 : 0;
}

bool TTableElement::HasBorderAttrs() const { return AttrBorder > 0 || AttrFrame || AttrRules != htrUnset; }

uint32_t TTableElement::DefaultBorderColor() {
  if (HasBorderAttrs() && BaseStyle()) return BaseStyle()->TextColor();
  return TElement::DefaultBorderColor();
}

// Marks where column and row groups begin (bit 1) and end (bit 2). Groups of 2 and 3 columns in a
// table of 4 give the column edges 1, 2, 1, 2, the second group being cut at the last column.
// Columns beyond the declared groups keep 0. ColCount and RowCount must be settled before the
// call.
void TTableElement::BuildGroupEdges() {
  ColGroupEdges.clear();
  RowGroupEdges.clear();
  if (AttrRules != htrGroups) return;
  std::vector<int64_t> groups;
  int64_t current = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* c = ChildNodes(i);
    if (HtAsTextElement(c)) continue;
    if (c->Tag() == u"col") {
      current = std::min(current + GroupSpan(c), kMaxGroupSum);
      continue;
    }
    // Neighbouring col elements directly in the table form one group; any other element ends the
    // run. Text was skipped above so that white space does not split it.
    AddGroup(groups, current);
    current = 0;
    if (c->Tag() == u"colgroup") ColgroupGroups(c, groups, 0);
  }
  AddGroup(groups, current);
  ColGroupEdges.assign(ColCount, 0);
  int64_t s = 0;
  for (int64_t g : groups) {
    if (s >= ColCount) break;
    ColGroupEdges[size_t(s)] |= 1;
    ColGroupEdges[size_t(std::min<int64_t>(s + g, ColCount) - 1)] |= 2;
    s += g;
  }
  RowGroupEdges.assign(size_t(std::max(0, RowCount)), 0);
  for (int32_t i = 0; i < RowCount; ++i) {
    TTableRow* r = Row(i);
    TTableRow* above = Row(i - 1);
    TTableRow* below = Row(i + 1);
    if (!r) continue;
    // A row group is a run of rows with the same parent, so a change of parent, or a missing
    // neighbour, is an edge.
    if (i == 0 || !above || above->Parent() != r->Parent()) RowGroupEdges[size_t(i)] |= 1;
    if (i == RowCount - 1 || !below || below->Parent() != r->Parent()) RowGroupEdges[size_t(i)] |= 2;
  }
}

// The order matters: the cells read the group edges, and AttrBorderCollapses then reads the border
// widths the cells have stored.
void TTableElement::ApplyAttrCellBorders() {
  AttrCellBorders = false;
  if (!HasBorderAttrs()) return;
  BuildGroupEdges();
  for (int32_t r = 0; r < RowCount; ++r)
    if (TTableRow* row = Row(r))
      for (int32_t i = 0; i < row->Count(); ++i)
        if (TTableCell* c = HtAsTableCell(row->ChildNodes(i));
            c && c->BaseStyle() && c->BaseStyle()->Display() != dsNone && !c->IsAnonymousTableBox())
          c->ApplyAttrBorders();
  AttrCellBorders = BordersCollapse() && AttrBorderCollapses(0) && AttrBorderCollapses(1) && AttrBorderCollapses(2) &&
                    AttrBorderCollapses(3);
}

// Walks up to find a cell whose row span reaches down to RowIndex. A cell starting in row 1 with a
// span of 3 answers for row 3 but not for row 4. The first cell met decides, and null means a gap
// in the grid.
TTableCell* TTableElement::CellAtOrAbove(int32_t Col, int32_t RowIndex) const {
  for (int32_t r = std::min(RowIndex, RowCount - 1); r >= 0; --r)
    if (TTableCell* c = GetCells(Col, r)) return r + c->RowSpan() - 1 >= RowIndex ? c : nullptr;
  return nullptr;
}

// True when the table's border on Side can give way to the cells': it is not visible, or each edge
// cell has a wider border, an equal one of no lower priority, or a hidden one. Against a 1 px
// solid table border, a 1 px double cell wins and a 1 px dashed one loses. One losing cell or gap
// fails the whole side.
bool TTableElement::AttrBorderCollapses(int32_t Side) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  const float tableWidth = s->BorderWidthPxOf(Side);
  const TLineStyle tableStyle = s->BorderStyleOf(Side);
  if (tableWidth <= 0 || tableStyle == lsNone || tableStyle == lsHidden) return true;
  if (RowCount <= 0 || ColCount <= 0) return false;
  const bool horizontal = Side == 0 || Side == 2;
  const int32_t n = horizontal ? ColCount : RowCount;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t col = horizontal ? k : (Side == 1 ? ColCount - 1 : 0);
    const int32_t row = horizontal ? (Side == 0 ? 0 : RowCount - 1) : k;
    TTableCell* c = CellAtOrAbove(col, row);
    if (!c || !c->BaseStyle()) return false;
    const TLineStyle cs = c->BaseStyle()->BorderStyleOf(Side);
    if (cs == lsHidden) continue;
    // The width comes from the cell's field, where ApplyAttrBorders puts the attribute borders,
    // and not from its style.
    const float cw = *SideField(c, Side);
    if (cw <= 0 || cs == lsNone || tableWidth > cw || (tableWidth == cw && Priority(cs) < Priority(tableStyle)))
      return false;
  }
  return true;
}

// Works out the width each side gets from the table's attributes, then lets the cell's own
// declarations override it side by side.
void TTableCell::ApplyAttrBorders() {
  TTableElement* t = Table();
  TBaseElementStyle* s = BaseStyle();
  if (!t || !s || !t->HasBorderAttrs()) return;
  const int32_t r = HtAsTableRow(FParent) ? Row() : 0;
  const int32_t rows = std::max(1, RowSpan());
  const int32_t c = Col, cols = std::max<int32_t>(1, ColSpan);
  std::array<float, 4> w{};
  if (t->CellBorderWidth > 0) {
    // An index outside the vector counts as no edge, so a call made before BuildGroupEdges has
    // filled them draws no group borders.
    const auto edge = [](const std::vector<uint8_t>& E, int32_t I, uint8_t Bit) {
      return I >= 0 && size_t(I) < E.size() && (E[size_t(I)] & Bit);
    };
    switch (t->AttrRules) {
      case htrUnset:
        if (t->AttrBorder >= 1) w = {1, 1, 1, 1};
        break;
      case htrRows:
        w[0] = w[2] = 1;
        break;
      case htrCols:
        w[1] = w[3] = 1;
        break;
      case htrAll:
        w = {1, 1, 1, 1};
        break;
      case htrGroups:
        // A spanning cell is tested at its first and last row and column. With column edges 1, 2,
        // 1, 2, a cell over columns 1 and 2 straddles two groups and gets neither a left nor a
        // right border.
        w[0] = edge(t->RowGroupEdges, r, 1) ? 1 : 0;
        w[2] = edge(t->RowGroupEdges, r + rows - 1, 2) ? 1 : 0;
        w[3] = edge(t->ColGroupEdges, c, 1) ? 1 : 0;
        w[1] = edge(t->ColGroupEdges, c + cols - 1, 2) ? 1 : 0;
        break;
      default:
        break;
    }
  }
  const bool collapse = t->BordersCollapse();
  TBaseElementStyle* ts = t->BaseStyle();
  const bool outer[4] = {r == 0, c + cols >= t->ColCount, r + rows >= t->RowCount, c == 0};
  bool any = false;
  for (int32_t side = 0; side < 4; ++side) {
    // With collapsed borders a hidden table side beats the cell's, so frame="void" rules="all"
    // keeps the inner lines and drops the outer ones.
    const bool suppressed = collapse && outer[side] && ts && ts->BorderStyleOf(side) == lsHidden;
    const TCSSproperties& p = s->PropertySet;
    const TSideIds& ids = kSideIds[size_t(side)];
    const bool styleSet =
        p.Contains(cspBorder) || p.Contains(cspBorderStyle) || p.Contains(ids.Style) || p.Contains(ids.Shorthand);
    const bool widthSet =
        p.Contains(cspBorder) || p.Contains(cspBorderWidth) || p.Contains(ids.Width) || p.Contains(ids.Shorthand);
    float m = w[size_t(side)];
    // The cell's style decides the width alone when it declares both style and width, or when the
    // attributes give this side nothing.
    if (styleSet && (w[size_t(side)] == 0 || widthSet)) {
      m = s->BorderWidthPxOf(side);
    } else if (styleSet) {
      const TLineStyle ls = s->BorderStyleOf(side);
      // A declared style without a width keeps the attribute's width, unless that style draws
      // nothing.
      m = ls == lsNone || ls == lsHidden ? 0 : w[size_t(side)];
    } else if (widthSet && w[size_t(side)] != 0) {
      // Only a width is declared, so it replaces the attribute's: border-width: 4px in a table
      // with border="1" gives 4. An auto measure counts as 3 px.
      TMeasure declared;
      s->BorderSideWidth(ids.Shorthand, ids.Width, declared);
      m = declared.GetAuto() ? 3 : declared.PxF();
    } else if (widthSet) {
      // A width with neither a declared style nor an attribute border draws nothing.
      m = 0;
    }
    *SideField(this, side) = suppressed ? 0 : m;
    any = any || *SideField(this, side) != 0;
  }
  // The bit is needed even when the cell declares no border itself and the widths come from the
  // table's attributes alone.
  if (any) s->GeneralProps |= CSSGeneralBit(cgBorder);
}

}  // namespace vyk
