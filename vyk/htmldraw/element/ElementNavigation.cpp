// Walks of the element tree in document order and across lines, for caret movement,
// selection and search, and the document-order counters of text positions.
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

bool LeavesLine(TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || S->Float() != fNone;
}

// Whether E can hold the caret on a line; Backward leaves empty inline tables out.
bool HoldsCaret(TElement* E, bool Backward) {
  // Text qualifies unless it is marked empty. Other elements qualify when they are childless
  // inline boxes; one with children is left out, and the walk goes on into its content. An element
  // without a run has no place on a line.
  if (!E->Visible()) return false;
  TBaseElementStyle* s = E->BaseStyle();
  if (s && LeavesLine(s)) return false;
  if (!E->FirstRun() || E->HasFlag(efDestroying)) return false;
  if (TTextElement* t = HtAsTextElement(E)) return !t->Empty;
  const TDisplayStyle d = s ? s->Display() : dsInline;
  if (E->Count() > 0) return false;
  return d == dsInlineBlock || d == dsInlineFlex || (d == dsInlineTable && !Backward);
}

}  // namespace

TElement* TElement::Next() const { return From(NextSibling()); }

TElement* TElement::Previous() const { return From(PreviousSibling()); }

TElement* TElement::NextElement() const { return From(NextNode()); }

// The reverse of a document-order step: to the end of the previous sibling's subtree, or up to the
// parent when there is no previous sibling.
TElement* TElement::PreviousElement() const {
  if (THtNode* p = PreviousSibling()) return From(p->Last());
  return GetParent();
}

// An invisible element is passed over, but its descendants are still visited and judged by their
// own Visible.
TElement* TElement::NextVisibleElement() const {
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (TElement* e = From(n); e && e->Visible()) return e;
  return nullptr;
}

TElement* TElement::NextLineElement() {
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (HoldsCaret(e, false)) return e;
  return nullptr;
}

TElement* TElement::PreviousLineElement() {
  for (TElement* e = PreviousElement(); e; e = e->PreviousElement())
    if (HoldsCaret(e, true)) return e;
  return nullptr;
}

// Text elements alone add to the position. A line break counts a fixed 2, and hidden blocks count
// nothing: blocks of 5 and 3 with a hidden one of 4 give 8.
int32_t TElement::AbsolutePositionDelta() {
  TTextElement* t = HtAsTextElement(this);
  if (!t) return 0;
  if (HasFlag(efLineBreak)) return 2;
  int32_t n = 0;
  for (int32_t i = 0; i < LineBlocks.Count(); ++i)
    if (THtLineBlock* b = LineBlocks.GetBlock(i); !b->Flags.Contains(trfHidden)) n += b->Count;
  return n;
}

// Sums what precedes this element, without its own share: after a text of 2 and a line break the
// answer is 4. The walk starts at the root on each call, so its cost grows with the distance into
// the document.
int32_t TElement::AbsoluteLinePosition() {
  THtNode* root = Document ? static_cast<THtNode*>(Document) : Root();
  int32_t sum = 0;
  for (THtNode* n = root; n && n != this; n = n->NextNode())
    if (TElement* e = From(n)) sum += e->AbsolutePositionDelta();
  return sum;
}

}  // namespace vyk
