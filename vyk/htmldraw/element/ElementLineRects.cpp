// What an element covers on the lines of its container (Rects, RectsEx, StartLine,
// EndLine), and which line block lies under or nearest to a point: the questions
// selection, caret placement, dragging and hit testing ask.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Font.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

bool Hidden(const THtLineBlock* B) { return B->Flags.Contains(trfHidden); }

// Null when E has no container, is its own container, or its container has no flow. Rects and
// EndLine then work from the element's own blocks.
TFlow* ContainerFlow(TElement* E) {
  TElement* c = TElement::From(E->Container);
  return c && c != E ? c->SelfFlow.get() : nullptr;
}

int32_t BlockCount(const TElement* E) { return E->LineBlocks.Count(); }

// A run that could hang past the line end: a collapsible space with width, no break.
bool HangableSpace(const THtLineBlock* B) {
  return B && B->Flags.Contains(trfSpace) && B->Flags.Contains(trfBlank) && B->LogicalWidth > 0 && !B->IsLineBreak();
}

// The deciding white-space style is that of the text element owning the last run, not E's, so an
// inline wrapped around pre-wrap text qualifies too. Nothing hangs when the line's first visible
// run is itself such a space, or in right-to-left text.
bool HangsPastLineEnd(TElement* E, const THtLineBlock* Last, const THtLineBlock* First) {
  if (!HangableSpace(Last) || HangableSpace(First) || Last->Bidi == bdRTL) return false;
  if (E->BaseStyle() && E->BaseStyle()->CalculatedDirection == cdRTL) return false;
  TTextElement* t = HtAsTextElement(Last->E);
  TBaseElementStyle* s = t ? t->BaseStyle() : nullptr;
  return s && s->WhiteSpace == wsPreWrap && t->Font && t->Font->ChromeBox && s->WritingMode() == wmHorizontalTB;
}

// The tag and class filter of GetLineBlockAt.
bool BlockMatches(const THtLineBlock* B, std::u16string_view Tag, std::u16string_view Class) {
  if (!Tag.empty()) {
    if (B->IsText() || !B->E) return false;
    if (Tag == u"*" ? B->E->Tag().empty() : B->E->Tag() != Tag) return false;
  }
  if (!Class.empty() && (B->IsText() || !B->E || !B->E->HasClass(Class))) return false;
  return true;
}

int32_t ZOf(const TElement* E) { return E && E->BaseStyle() ? E->BaseStyle()->ZIndex : 0; }

// Half-open, so a point on the edge shared by two adjoining boxes belongs to one of them: with the
// edge at 50, X = 50 falls in the right-hand box.
bool InsideRect(const TRectF& R, float X, float Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// CharIndex is not measured into the text: values below 2 give the left edge of the element's
// first line, larger ones the point one past its right edge.
TPointF TElement::CharPoint(int32_t CharIndex, bool /*AfterPrevious*/) {
  const TDisplayStyle d = BaseStyle() ? BaseStyle()->Display() : dsInline;
  if (d != dsInline && d != dsInlineBlock && d != dsInlineFlex && d != dsInlineTable)
    return {RealLeft() + InnerRect().Left, RealTop() + InnerRect().Top};
  const TRectF first = Rects(0);
  const float x = RealLeft() + (CharIndex < 2 ? first.Left : first.Right + 1);
  TElement* c = From(Container);
  if (!c || c == this) return {x, RealTop() + first.Top};
  const float pageY = c->RealTop() + c->InnerRect().Top;
  TFlow* f = HtFlowOf(c);
  // Y is the top of the container's line, not of the element, so elements of different height on
  // one line answer the same Y.
  const int32_t line = StartLine();
  if (f && line >= 0 && line < f->LineCount()) return {x, pageY + f->Lines[size_t(line)].Y};
  return {x, pageY + c->InnerRect().Top};
}

int32_t TElement::StartLine() {
  THtLineBlock* b = FirstRun();
  return b ? b->Line : 0;
}

// Line counts from the element's own first line, so 0 means StartLine. A block, or an element with
// fewer than two line blocks, answers its border box whatever Line is.
TRectF TElement::Rects(int32_t Line) {
  if (IsBlock() || BlockCount(this) < 2) return BorderRect();
  THtLineBlock* b0 = FirstRun();
  TFlow* cf = ContainerFlow(this);
  const int32_t s = b0->Line;
  if (!cf || s >= cf->LineCount()) {
    const float w = b0->LogicalWidth, h = b0->LogicalHeight;
    // In vertical writing the logical width runs downwards, so the axes swap: Left 10, Top 5,
    // width 40 and height 12 give the rectangle 5, 10, 17, 50.
    if (HasFlag(efVertical)) return {b0->Top, b0->Left, b0->Top + h, b0->Left + w};
    return {b0->Left, b0->Top, b0->Left + w, b0->Top + h};
  }
  const int32_t target = s + Line;
  TRectF r;
  if (Line == 0 || target >= cf->LineCount()) {
    r.Top = b0->Y();
    r.Bottom = b0->Y() + b0->YSize();
  } else {
    const THtLineInfo& l = cf->Lines[size_t(target)];
    const THtLineInfo& sl = cf->Lines[size_t(s)];
    // The bracket is the distance from the first block's top down to its line's baseline, carried
    // over to the target line. A start line at Y 0 with ascent 16 and a block top of 4 give 12; a
    // target line at Y 20 with ascent 18 then puts the top at 26.
    r.Top = l.Y + l.Ascent - (sl.Y + std::max(sl.Ascent, b0->Ascent) - b0->Top);
    r.Bottom = r.Top + InnerHeight;
  }
  float left = 2147483648.0f, right = 0;
  THtLineBlock* last = nullptr;
  THtLineBlock* first = nullptr;
  THtLineBlock* lastOwn = LineBlocks.GetBlock(BlockCount(this) - 1);
  // Follows the flow's chain instead of LineBlocks, so runs of nested inlines lying between the
  // element's first and last blocks widen the rectangle too. A clamp cut ends the walk early.
  for (THtLineBlock* b = b0; b && b->Line <= target && b != cf->Clamp().ClampCut; b = b->NextBlock()) {
    if (b->Line == target && !b->Flags.Contains(trfBlock)) {
      left = std::min(left, b->X());
      right = std::max(right, b->X() + b->XSize());
      last = b;
      if (!first && !Hidden(b) && !b->IsInlineMarker()) first = b;
    }
    if (b == lastOwn) break;
  }
  const bool lastLine = target == EndLine();
  if (last && last->Flags.Contains(trfSpace) && !lastLine) {
    if (last->XSize() > 0)
      right -= last->XSize();
    else
      right = std::max(right, left);
  }
  // FHangWidth is a side result for RectsEx, which clears it first because it is written here only
  // when something hangs. HangableSpace refuses null, so last is set when its width is read.
  if (!lastLine && HangsPastLineEnd(this, last, first)) FHangWidth = last->LogicalWidth;
  r.Left = left;
  r.Right = right;
  // The left margin is taken off on the first line and the right margin on the last, while
  // vertical padding is added on whichever line is asked for.
  if (Line == 0) r.Left += MarginLeft;
  if (lastLine) r.Right -= MarginRight;
  r.Top -= PaddingTop;
  r.Bottom += PaddingBottom;
  return r;
}

// Rects has already cut the trailing space off. With runs ending at 100 and a hanging space 4
// wide, it ends at 96, HangW is 4, and KeepHang brings the right edge back to 100.
TRectF TElement::RectsEx(int32_t Line, bool KeepHang, float& HangW) {
  FHangWidth = 0;
  TRectF r = Rects(Line);
  HangW = FHangWidth;
  if (KeepHang && HangW > 0) r.Right += HangW;
  return r;
}

int32_t TElement::EndLine() {
  const int32_t n = BlockCount(this);
  if (n == 0) return StartLine();
  THtLineBlock* first = LineBlocks.GetBlock(0);
  THtLineBlock* last = LineBlocks.GetBlock(n - 1);
  TFlow* cf = ContainerFlow(this);
  // When a clamp has hidden the tail of an inline, the walk goes back along the flow's chain,
  // which also reaches visible runs of nested elements that are not in this element's own
  // LineBlocks.
  if (n > 1 && Hidden(last) && BaseStyle() && BaseStyle()->Display() == dsInline && cf && !cf->Clamp().ClampHidden.empty()) {
    THtLineBlock* b = last;
    while (b != first && b->PreviousBlock() && Hidden(b)) b = b->PreviousBlock();
    if (!Hidden(b) && b->Line >= first->Line) return b->Line;
  }
  int32_t i = n - 1;
  while (i > 0 && Hidden(LineBlocks.GetBlock(i))) --i;
  return LineBlocks.GetBlock(i)->Line;
}

void TElement::GetLineBlockAt(float X, float Y, std::u16string_view ATag, std::u16string_view AStyleClass,
                              THtLineBlock*& Res, const THtDrawInfo& DI, bool Outside) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  TPointF p{X, Y};
  PointToLocal(p);
  THtDrawInfo d = DI;
  AdjustDrawInfo(d);
  const float lx = X - d.CX - OuterRect.Left, ly = Y - d.CY - OuterRect.Top;
  // Past the clip of an axis that does not show its overflow, the children are still called, but
  // with Outside set, and then neither a run nor a box is taken as the result.
  const bool inside = !((s->OverflowX() != eoVisible && (lx < 0 || lx > CalcWidth())) ||
                        (s->OverflowY() != eoVisible && (ly < 0 || ly > CalcHeight())));
  TFlow* f = SelfFlow.get();
  bool band = true;
  if (f && !HasFlag(efHasOutOfFlowElements) && s->Display() != dsTableRowGroup)
    band = ly >= f->ContentRect.Top && ly <= f->ContentRect.Bottom;
  if (band && f) {
    THtDrawInfo children = d;
    children.CX = d.CX;
    children.CY = d.CY;
    AddClientOrigin(children.CX, children.CY);
    THtDrawInfo offsets = children;
    TElement* owner = this;
    for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock()) {
      if (b->IsText() || (b->E && b->E->IsLineElement())) {
        TElement* bo = b->IsText() ? (b->E ? From(b->E->Container) : nullptr) : b->E;
        if (!bo || !b->E->Visible()) continue;
        // The offsets are kept while consecutive runs share an owner and are rebuilt from the
        // children's origin when it changes.
        if (bo != owner) {
          owner = bo;
          offsets = children;
          if (owner != this) {
            owner->AdjustDrawInfo(offsets);
            if (b->IsText()) owner->AddClientOrigin(offsets.CX, offsets.CY);
          }
        }
        const bool under = p.X >= offsets.CX + b->Left && p.X < offsets.CX + b->X() + b->XSize() &&
                           p.Y >= offsets.CY + b->Top && p.Y < offsets.CY + b->Y() + b->YSize();
        if (!under || Outside || !inside) continue;
        THtLineBlock* m = b;
        // Climbs from the run through its ancestors' first runs until the filter matches, stopping
        // below the document. If nothing matches, Res stays as the caller passed it.
        while (m && !BlockMatches(m, ATag, AStyleClass)) {
          TElement* parent = m->E ? m->E->GetParent() : nullptr;
          m = parent && parent != Document ? parent->FirstRun() : nullptr;
        }
        if (!m || (m->E && m->E->HasFlag(efDragMoved))) return;
        if (!Res || ZOf(Res->E) <= ZOf(m->E)) Res = m;
        return;
      }
      if (!b->IsText() && !b->IsInlineMarker() && b->E && b->E != this) {
        TBaseElementStyle* bs = b->E->BaseStyle();
        if (bs && bs->Position() == epRunning) continue;
        b->E->GetLineBlockAt(p.X, p.Y, ATag, AStyleClass, Res, children, Outside || !inside);
      }
    }
  }
  // Res carries what was found so far through the nested calls, so a result with at least this
  // element's z-index stays; otherwise the element's own box may replace it.
  if (Res && ZOf(Res->E) >= ZOf(this)) return;
  const TRectF outer{OuterRect.Left + d.CX, OuterRect.Top + d.CY, OuterRect.Right + d.CX, OuterRect.Bottom + d.CY};
  if (!InsideRect(outer, p.X, p.Y) || Outside) return;
  THtLineBlock* own = FirstRun();
  if (own && BlockMatches(own, ATag, AStyleClass) && !HasFlag(efDragMoved)) Res = own;
}

THtLineBlock* TElement::GetNearestLineBlockAt(float X, float Y) {
  THtLineBlock* result = FirstRun();
  TFlow* f = SelfFlow.get();
  if (!f || !f->FirstBlock || f->LineCount() == 0) return result;
  const float lx = X - RealLeft() - OuterRect.Left - LeftDelta();
  const float ly = Y - RealTop() - OuterRect.Top - TopDelta();
  const bool columns = ColumnCount() >= 2;
  int32_t line = f->LineCount() - 1;
  for (; line > 0; --line) {
    const THtLineInfo& l = f->Lines[size_t(line)];
    if (!columns ? l.Y <= ly : (ly >= l.Y && ly <= l.Y + l.Height && float(l.LeftOffset) <= lx)) break;
  }
  const THtLineInfo& chosen = f->Lines[size_t(line)];
  THtLineBlock* found = nullptr;
  if (ly > chosen.Y + chosen.Height) {
    THtLineBlock* b = f->LastBlock ? f->LastBlock->Last() : nullptr;
    while (b && Hidden(b)) b = b->PreviousVisible();
    while (b) {
      THtLineBlock* prev = b->PreviousVisible();
      if (!prev || !prev->SameLine(b) || b->Left <= lx) break;
      b = prev;
    }
    found = b;
  } else {
    THtLineBlock* b = f->FirstBlock;
    while (b && b->Line != line) b = b->NextBlock();
    // Zero inside the run, else the gap to its nearer edge: for a run from 10 to 30, lx 34 gives 4
    // and lx 7 gives 3. On a tie the earlier run stays.
    const auto distance = [lx](const THtLineBlock* B) {
      if (lx >= B->Left && lx <= B->Left + B->LogicalWidth) return 0.0f;
      return lx < B->Left ? B->Left - lx : lx - (B->Left + B->LogicalWidth);
    };
    found = b;
    float best = b ? distance(b) : 0;
    for (b = b ? b->NextBlock() : nullptr; b && b->Line == line && best != 0; b = b->NextBlock())
      if (const float dd = distance(b); dd < best) {
        best = dd;
        found = b;
      }
  }
  if (!found) return nullptr;
  // A block with a flow of its own is asked again with the same X and Y, since each call subtracts
  // its own origin. The test against this keeps the call from recursing into itself.
  if (found->IsLineElement() || !found->E || !found->E->SelfFlow || found->E == this) return found;
  return found->E->GetNearestLineBlockAt(X, Y);
}

}  // namespace vyk
