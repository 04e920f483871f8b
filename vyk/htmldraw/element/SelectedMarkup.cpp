// TElement's markup while the document writes only its selection: what the selection
// does not touch is left out, and an element's own tags are kept only where they mean
// something for the copied fragment.
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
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
