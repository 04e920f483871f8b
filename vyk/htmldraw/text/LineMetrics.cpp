// Line metrics and vertical alignment: the line-height and half-leading of a finished
// line (CSS 2 10.8), the paged move of leading below a line at the page bottom, and the
// Top of every block of an inline line.
#include "vyk/htmldraw/text/LineMetrics.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmldraw/text/LineSize.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

TLineMetricsSeams& LineMetricsSeams() {
  static TLineMetricsSeams seams;
  return seams;
}

namespace {

TDisplayStyle DisplayOf(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->Display() : dsInline;
}

bool Explicit(const TMeasure& M) { return M.Flags.Contains(mfNotAuto) && !M.Flags.Contains(mfInitial); }

bool PositionedOut(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

// What block B asks of the line's height under an explicit line-height of the owner.
float BlockLineHeight(const THtLineBlock* B) {
  TElement* e = B->E;
  TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
  if (!s) return 0;
  const TDisplayStyle d = s->Display();
  if (e->IsReplacedElement() || (!B->IsText() && (d == dsInlineBlock || d == dsInlineFlex))) return B->LogicalHeight;
  TMeasure m;
  s->LineHeight(m);
  const THtTextRunFlags& f = B->Flags;
  if (Explicit(m) && m.FMUnit == muNone) {
    if (B->IsText()) {
      const TWhiteSpace ws = s->WhiteSpace;
      const bool kept = ws == wsNowrap || ws == wsPre || ws == wsPreWrap;
      if (!f.Contains(trfHidden) && (!f.Contains(trfBlank) || kept)) return s->IntFontSize * m.FValue;
      return 0;
    }
    if (!f.Contains(trfBlank) && !f.Contains(trfHidden) && B->InFlow() && (d == dsInlineBlock || d == dsInlineTable))
      return B->LogicalHeight;
    return 0;
  }
  if (Explicit(m)) return m.PxF();
  // line-height normal: the font's.
  if (TTextElement* t = HtAsTextElement(e)) return t->LineHeight();
  return 0;
}

bool OwnerLineHeightExplicit(TElement* Owner) {
  TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr;
  if (!s) return false;
  TMeasure m;
  s->LineHeight(m);
  return Explicit(m);
}

}  // namespace

void FinishLineMetrics(TCurrentLine& L) {
  THtLineSize& ls = *L.LineSize;
  PHtLineInfo li = L.LI;
  ls.Inner = std::max(ls.Inner, ls.Ascent + ls.Descent);
  ls.NegBelow = 0;
  if (ls.Union && !ls.Legacy && !ls.Boxed && ls.UBelowSet && ls.UBelow < 0) ls.NegBelow = ls.UBelow;

  if ((L.HasTextContent || L.HasAtomicInline) && OwnerLineHeightExplicit(L.Flow->Owner) && (!ls.Union || ls.Legacy)) {
    float m = 0;
    for (THtLineBlock* b = L.FirstBox; b; b = b->NextBlock()) {
      if (b->InFlow()) m = std::max(m, BlockLineHeight(b));
      if (b == L.LastBox) break;
    }
    ls.Inner = L.HasAtomicInline ? std::max(ls.Inner, m) : m;
  }

  L.ContentAscent = -1;
  L.ContentHeight = ls.Ascent + ls.Descent;
  const float leading = ls.Inner - (ls.Ascent + ls.Descent);
  if (leading != 0) {
    if (leading > 0 && ls.Ascent > 0) L.ContentAscent = ls.Ascent;
    ls.Ascent += leading / 2;
    ls.Descent += leading / 2;
    // A negative leading shrinks the line; neither side goes below 0.
    if (ls.Descent < 0) {
      ls.Ascent += ls.Descent;
      ls.Descent = 0;
    }
    if (ls.Ascent < 0) {
      ls.Descent += ls.Ascent;
      ls.Ascent = 0;
    }
  }
  ls.AboveTop = std::max(ls.AboveTop, ls.MarginAscent - ls.Ascent);
  ls.BelowBottom = std::max(ls.BelowBottom, ls.MarginDescent - ls.Descent);
  const float h = ls.Outer - (ls.Ascent + ls.Descent + ls.AboveTop + ls.BelowBottom);
  if (h > 0) {
    ls.AboveTop += h / 2;
    ls.BelowBottom += h / 2;
  }
  li->Height = std::max(0.0f, ls.Ascent + ls.Descent + ls.NegBelow);
  li->Ascent = ls.Ascent;
  li->TopMargin = ls.AboveTop;
  li->BottomMargin = ls.BelowBottom;
}

void PagedLineAscent(TCurrentLine& L) {
  TElement* owner = L.Flow->Owner;
  PHtLineInfo li = L.LI;
  THtDocument* doc = owner ? owner->Document : nullptr;
  if (!L.HasInlineBlockFlow || L.ContentAscent <= 0 || li->Ascent <= L.ContentAscent || !doc || !doc->Paged ||
      doc->Page < 0)
    return;
  TBaseElementStyle* s = owner->BaseStyle();
  if (!s || owner->ColumnCount() > 1 || owner->InFixedBlock() || owner->IsReplacedElement() ||
      owner->InPositionedBlock())
    return;
  if ((s->Float() != fNone || PositionedOut(s)) && !owner->PagingMarks().FFloatSplitArmed) return;
  const float room = doc->PageBottom() - owner->SurfaceTop() - owner->InnerRect().Top;
  const float contentTop = li->Y + li->Ascent - L.ContentAscent;
  if (room > li->Y - li->TopMargin && (contentTop >= room || contentTop + L.ContentHeight > room)) {
    L.LineSize->Descent += li->Ascent - L.ContentAscent;
    li->Ascent = L.ContentAscent;
  }
}

void PlaceVertically(TCurrentLine& L, THtLineBlock* B) {
  PHtLineInfo li = L.LI;
  TElement* e = B->E;
  if (!B->InFlow()) {
    TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
    B->Top = li->Y;
    // A fixed box with auto offsets takes its static position as an absolute one does.
    if (s && (s->Position() == epAbsolute || s->Position() == epFixed)) {
      const TDisplayStyle d = s->Display();
      // A box that was a block starts the line; one made a block from an inline keeps its
      // place along the line.
      if (!B->IsText() && !e->FStaticInline &&
          (d == dsBlock || d == dsTable || d == dsTableRow || d == dsTableRowGroup || d == dsListItem ||
           d == dsFlex))
        B->Left = float(li->LeftOffset);
      // The static position in the coordinates of the containing element.
      for (TElement* p = e->GetParent(); p && p != e->Container; p = p->GetParent()) {
        B->Left += p->OuterRect.Left;
        B->Top += p->OuterRect.Top;
      }
    }
    THtDocument* doc = e ? e->Document : nullptr;
    if (s && s->Float() == fFootNote && doc && doc->Paged && LineMetricsSeams().AddFootNote)
      LineMetricsSeams().AddFootNote(doc, e);
    return;
  }
  const float y = li->Y;
  // An atomic inline box (inline-block, picture, inline table) is aligned by its margin
  // box (CSS 2 10.8.1); B->Top is its border box's top, as its place is taken from it.
  float mt = 0, mb = 0;
  if (!B->IsText() && e) {
    const TDisplayStyle d = DisplayOf(e);
    if (d == dsInlineBlock || d == dsInlineFlex || d == dsInlineTable) {
      mt = e->MarginTop;
      mb = e->MarginBottom;
    }
  }
  switch (B->VAlign) {
    case vaBaseLine:
      // The ascent runs from the border box's top (to the bottom margin edge for a box
      // without lines): the top margin lies above it.
      B->Top = y + li->Ascent - B->Ascent - BaselineRaise(B);
      break;
    case vaTop:
      B->Top = y - li->TopMargin + mt;
      break;
    case vaBottom:
      B->Top = y + std::max(-li->TopMargin + mt, li->Height + li->BottomMargin - B->LogicalHeight - mb);
      break;
    case vaMiddle: {
      TBaseElementStyle* os = L.Flow->Owner ? L.Flow->Owner->BaseStyle() : nullptr;
      const double font = os ? os->IntFontSize : 0;
      // The margin box's middle where the border box's would be.
      B->Top = float(double(y) + std::max(0.0, double(li->Ascent) - font / 3.5 - double(B->LogicalHeight) / 2 +
                                                     double(mt - mb) / 2));
      // A box taller than the line ends at the line bottom.
      if (B->Top + B->LogicalHeight + mb > y + li->Height) B->Top = y + li->Height - B->LogicalHeight - mb;
      break;
    }
    case vaSub:
      B->Top = y + li->Ascent - B->Ascent + B->LogicalHeight / 4;
      break;
    case vaSuper:
      B->Top = y + li->Ascent - B->Ascent - B->LogicalHeight / 4;
      break;
    case vaTextTop:
      // A picture or box hangs from the top of its parent's text (CSS 2 10.8.1).
      if (float a = 0, d = 0; !B->IsText() && ParentTextExtent(B, a, d))
        B->Top = y + std::max(-li->TopMargin, li->Ascent - a) + mt;
      else
        B->Top = y + std::max(-li->TopMargin, li->Ascent - B->LogicalHeight);
      break;
    case vaTextBottom:
      // A picture or box ends at the bottom of its parent's text.
      if (float a = 0, d = 0; !B->IsText() && ParentTextExtent(B, a, d))
        B->Top = y + li->Ascent + d - B->LogicalHeight - mb;
      else
        B->Top = y + li->Ascent + L.LineSize->Descent - B->LogicalHeight;
      break;
  }
  L.Flow->UpdateContentRect(B->R());
}

}  // namespace vyk
