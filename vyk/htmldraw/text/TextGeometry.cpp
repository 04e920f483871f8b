// Where a text element is: it has no box of its own, so its origin is the inner corner
// of the block whose flow holds its runs, its rectangles are its runs, and it is hit
// only on them. Also its neighbours among the texts, and its place among the text
// positions of the document.
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

int32_t BlockCount(const TTextElement* E) { return E->LineBlocks.Count(); }
THtLineBlock* Block(const TTextElement* E, int32_t I) { return E->LineBlocks.GetBlock(I); }
bool Shown(const THtLineBlock* B) { return !B->Flags.Contains(trfHidden); }
bool HasPoint(const TRectF& R, float X, float Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// The block whose flow holds the element's runs; nil at the root.
TElement* FlowBlock(const TTextElement* E) {
  TElement* c = TElement::From(E->Container);
  return c == E ? nullptr : c;
}

TDisplayStyle DisplayOf(TElement* E) { return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline; }

}  // namespace

// The runs are placed in the inner box of the flow's block: the text takes no offsets,
// drags or positioning of its own (its style is its parent's).
float TTextElement::RealLeft() {
  TElement* c = FlowBlock(this);
  if (!c) return 0;
  const float scrolled = c->OverflowData() ? float(c->OverflowData()->HOffset) : 0;
  return c->RealLeft() + c->OuterRect.Left + c->LeftDelta() - scrolled;
}

float TTextElement::RealTop() {
  TElement* c = FlowBlock(this);
  if (!c) return 0;
  const float scrolled = c->OverflowData() ? float(c->OverflowData()->VOffset) : 0;
  return c->RealTop() + c->OuterRect.Top + c->TopDelta() + c->VDelta - scrolled;
}

float TTextElement::SurfaceLeft() {
  TElement* c = FlowBlock(this);
  if (!c) return 0;
  const float scrolled = c->OverflowData() ? float(c->OverflowData()->HOffset) : 0;
  return c->SurfaceLeft() + c->OuterRect.Left + c->LeftDelta() - scrolled;
}

float TTextElement::SurfaceTop() {
  TElement* c = FlowBlock(this);
  if (!c) return 0;
  const float scrolled = c->OverflowData() ? float(c->OverflowData()->VOffset) : 0;
  return c->SurfaceTop() + c->InnerRect().Top + c->VDelta - scrolled;
}

TRectF TTextElement::Rects(int32_t Line) {
  if (BlockCount(this) == 0) {
    TElement* p = GetParent();
    if (p && BaseStyle() != p->BaseStyle() && DisplayOf(this) != dsInline) return TElement::Rects(Line);
    return {};
  }
  return LineRect(Line);
}

TRectF TTextElement::InnerRect() { return Rects(0); }

bool TTextElement::Visible() {
  if (Empty && HasTextFlag(tfNearBlock)) return false;
  if (TElement* p = GetParent(); p && !p->HasFlag(efVisible)) return false;
  if (BlockCount(this) == 1) return Shown(Block(this, 0));
  return true;
}

bool TTextElement::ContainsPoint(float X, float Y, float OriginX, float OriginY, bool, bool Clipped) {
  const int32_t n = BlockCount(this);
  if (Clipped || DisplayOf(this) == dsNone || !HasFlag(efDrawn) || n == 0) return false;
  const float px = X - OriginX, py = Y - OriginY;
  if (py < Block(this, 0)->R().Top || py >= Block(this, n - 1)->R().Bottom) return false;
  for (int32_t i = 0; i < n; ++i)
    if (HasPoint(Block(this, i)->R(), px, py)) return true;
  return false;
}

int32_t TTextElement::AbsoluteCharPosition(int32_t CharIndex) {
  int32_t position = AbsoluteLinePosition();
  for (int32_t i = 0; i < BlockCount(this); ++i) {
    const THtLineBlock* b = Block(this, i);
    if (CharIndex >= b->Start && CharIndex < b->Start + b->Count) return position + CharIndex - b->Start;
    if (Shown(b)) position += b->Count;
  }
  return position;
}

TTextElement* TTextElement::NextTextElement() const {
  for (TElement* e = NextElement(); e; e = e->NextElement())
    if (TTextElement* t = HtAsTextElement(e); t && t->Visible()) return t;
  return nullptr;
}

TTextElement* TTextElement::PreviousTextElement() const {
  for (TElement* e = PreviousElement(); e; e = e->PreviousElement())
    if (TTextElement* t = HtAsTextElement(e); t && t->Visible()) return t;
  return nullptr;
}

bool TTextElement::IsNext(TTextElement* TE) {
  if (!TE) return false;
  for (TElement* e = TE->NextElement(); e && e != this; e = e->NextElement()) {
    if (!e->Visible()) continue;
    TTextElement* t = HtAsTextElement(e);
    if (t ? BlockCount(t) > 0 : DisplayOf(e) != dsInline) return false;
  }
  return true;
}

bool TTextElement::IsLineStart() {
  TElement* prev = PreviousElement();
  while (prev && !(prev->Visible() && (prev->IsText() || DisplayOf(prev) != dsInline))) prev = prev->PreviousElement();
  if (!prev || prev->Container != Container || prev->Tag() == u"br") return true;
  return prev->EndLine() < StartLine();
}

bool TTextElement::IsLineEnd() {
  TElement* next = NextVisibleElement();
  if (!next || next->Container != Container || next->HasFlag(efLineBreak)) return true;
  return EndLine() < next->StartLine();
}

}  // namespace vyk
