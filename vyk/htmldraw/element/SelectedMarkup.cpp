// TElement's markup while the document writes only its selection: what the selection
// does not touch is left out, and an element's own tags are kept only where they mean
// something for the copied fragment.
#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/DocSelectionCells.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

bool InlineLevel(TDisplayStyle D) {
  return D == dsInline || D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable;
}

bool BlockLike(TDisplayStyle D) {
  return D == dsBlock || D == dsTable || D == dsTableRow || D == dsTableRowGroup || D == dsListItem || D == dsFlex;
}

bool Inside(const TElement* E, const TElement* Ancestor) { return E && (E == Ancestor || E->HasAsParent(Ancestor)); }

// A row of a cell selection keeps its tags: between the rows of the end cells in one
// table; from the start cell down, or from the top to the end cell, across several.
bool RowInCellSelection(TTableRow* Row, TElement* Start, TElement* End, bool SingleTable) {
  TTableCell* sc = HtAsTableCell(selection::CellOrAncestor(Start));
  TTableCell* ec = HtAsTableCell(selection::CellOrAncestor(End));
  if (SingleTable) {
    if (!sc || !ec || sc->Table() != Row->Table || ec->Table() != Row->Table) return false;
    const int32_t a = sc->Row(), b = ec->Row();
    return Row->Row >= std::min(a, b) && Row->Row <= std::max(a, b);
  }
  if (sc && sc->Table() == Row->Table) return Row->Row >= sc->Row();
  if (ec && ec->Table() == Row->Table) return Row->Row <= ec->Row();
  return false;
}

}  // namespace

void TElement::FastInnerHTML(TFastString& FS) {
  TDocSelection* sel = Document && Document->FSelectedOnly ? Document->Selection.get() : nullptr;
  if (!sel) {
    THtmlNode::FastInnerHTML(FS);
    return;
  }
  if (!sel->PartiallyInSelection(this)) return;
  TElement* start = sel->RealStartElement();
  TElement* end = sel->RealEndElement();
  const TDisplayStyle display = BaseStyle() ? BaseStyle()->Display() : dsInline;
  bool keep =
      start->GetParent() == this && (InlineLevel(display) || !HtStrInArray(FTag, {u"p", u"div", u"td", u"th", u"tr"}));
  if (HtStrInArray(FTag, {u"p", u"li", u"blockquote"}))
    keep = start->Container == end->Container ? keep || sel->FullSelected(this) : true;
  if (FTag == u"table" && sel->CellMode) keep = Inside(start, this) || Inside(end, this);
  // The selection ends before the first character of this block: nothing of it is written.
  if (BlockLike(display) && !sel->CellMode && sel->RealEndPos() <= 1)
    if (TElement* first = NextLineElement();
        first && first->HasAsParent(this) && first->Index >= end->Index && !first->IsReplacedElement())
      return;
  if (sel->CellMode)
    if (TTableRow* row = HtAsTableRow(this); row && row->Table && RowInCellSelection(row, start, end, sel->SingleTable))
      keep = true;
  if (FTag == u"col" && sel->CellMode) keep = true;
  const bool body = Document->BodyElement == this;
  if (((!keep && !sel->FullSelected(this)) || body) && !HtStrInArray(FTag, {u"span", u"b", u"i", u"u", u"s"})) {
    for (int32_t i = 0; i < Count(); ++i)
      if (HtIsHtmlNode(ChildNodes(i))) static_cast<THtmlNode*>(ChildNodes(i))->FastInnerHTML(FS);
    return;
  }
  THtmlNode::FastInnerHTML(FS);
}

}  // namespace vyk
