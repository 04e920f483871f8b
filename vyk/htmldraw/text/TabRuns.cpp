// Tab runs in the line breaker. Without a tab origin each tab run goes to the next stop
// from the pen; with one, a run of n tab characters jumps over n stops measured from the
// origin, and under tab-wrap a word after a tab that does not fit pulls the tab onto the
// next line with the stops that still fit there.
#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmldraw/text/TabStops.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The display value or the element flag is enough alone, so an element without a style can still
// count as a cell.
bool IsCell(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return E && ((s && s->Display() == dsTableCell) || (E->Flags & ElementFlagBit(efTableCell)));
}

// A box that keeps its own width whatever the page: tab-aligned text may not run past it.
bool ConfinesTabs(TElement* E) {
  // Without a style nothing confines the tabs, not even several columns. The caller must pass an
  // element, since E is used unchecked.
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const TDisplayStyle d = s->Display();
  return d == dsInlineBlock || d == dsTableCell || d == dsFlex || d == dsInlineFlex || s->Float() != fNone ||
         s->Position() == epAbsolute || s->Position() == epFixed || E->ColumnCount() > 1;
}

// Text aligned to a tab stop may end at x (line coordinates) without leaving the page.
bool TabEndFitsPage(const TLineBreak& K, float X) {
  // For left-to-right text the room is counted from the owner's inner left edge to the document's
  // right edge plus its margin. A document 600 wide with a margin of 50, SurfaceLeft 100 and inner
  // left 10 leaves 540, and an X up to 540.5 passes. Vertical owners get no overflow.
  TElement* o = K.Owner;
  THtDocument* doc = K.Doc;
  if (!o || !doc || o->HasFlag(efVertical)) return false;
  const TRectF inner = o->InnerRect();
  const float room = IsRtlElement(o) ? o->SurfaceLeft() + inner.Left + o->InnerWidth + float(doc->PageMargins[3])
                                     : doc->OuterRect.Right - doc->OuterRect.Left + float(doc->PageMargins[1]) -
                                           o->SurfaceLeft() - inner.Left;
  if (X - 0.5f > room) return false;
  int32_t depth = 0;
  // One confining box among the owner and its containers is enough to refuse. The depth bound ends
  // the walk in a very deep tree.
  for (TElement* e = o; e && depth < 4096; e = TElement::From(e->Container), ++depth)
    if (ConfinesTabs(e)) return false;
  return true;
}

bool OnlyMarkersBefore(const THtLineBlock* B, const THtLineBlock* LineStart) {
  if (B == LineStart) return true;
  // Running out of blocks without meeting LineStart counts as false, so B must really follow
  // LineStart on this line.
  for (const THtLineBlock* b = B->PreviousBlock(); b; b = b->PreviousBlock()) {
    if (!b->IsInlineMarker()) return false;
    if (b == LineStart) return true;
  }
  return false;
}

void ClearTabWrap(TLineBreak& K) {
  K.TabStart = K.TabWrapBlock = nullptr;
  K.TabWrapWidth = 0;
  K.TabWrapActive = false;
}

// After a tab run in tab-wrap mode: the run becomes the tab start when the line may
// end just before it.
void RememberTabStart(TLineBreak& K, THtLineBlock* B, int32_t N) {
  // Cleared before the checks, so a tab run that fails them also drops the tab start of an earlier
  // run.
  ClearTabWrap(K);
  const TBaseElementStyle* os = K.Owner->BaseStyle();
  const TCSSWordBreak wb = os ? os->EffectiveWordBreak() : wbNormal;
  if (wb == wbBreakAll || wb == wbHyphens || B == K.LineStart) return;
  THtLineBlock* q = B->PreviousBlock();
  while (q && q != K.LineStart && q->IsInlineMarker()) q = q->PreviousBlock();
  // The line would end at q, so q must be ordinary shown content in the flow that permits a break
  // after it. A marker here means the tab opens the line, and moving it down would leave nothing
  // behind.
  if (!q || q->Flags.Contains(trfTab) || q->IsInlineMarker() || !q->InFlow() || q->Flags.Contains(trfBlock) ||
      q->Flags.Contains(trfHidden) || q->IsLineBreak() || q->Flags.Contains(trfProhibitRightBreak) ||
      B->Flags.Contains(trfProhibitLeftBreak) || q->WhiteSpace() == wsNowrap)
    return;
  K.TabStart = B;
  K.TabWrapBlock = q;
  K.TabCountAtStart = N;
  K.TabWrapActive = K.TabWrapEnabled = true;
}

bool IsShownText(const THtLineBlock* B) {
  return B->IsText() && !B->Flags.Contains(trfBlank) && !B->Flags.Contains(trfSpace) && B->LogicalWidth > 0;
}

// A break opportunity after B, as the scan would take it.
bool BreaksAfter(const THtLineBlock* B) {
  if (B->Flags.Contains(trfProhibitRightBreak)) return false;
  const THtLineBlock* n = B->NextBlock();
  // Either side may offer the break and either side may forbid it; nowrap only cancels the offer
  // of the block that has it.
  const bool after = B->Flags.Contains(trfBreakAfter) && B->WhiteSpace() != wsNowrap;
  const bool before = n && n->Flags.Contains(trfBreakBefore) && n->WhiteSpace() != wsNowrap;
  if (!after && !before) return false;
  return !(n && n->Flags.Contains(trfProhibitLeftBreak));
}

// The tab start may move to the next line together with the text from B on.
bool TabWrapFits(TLineBreak& K, THtLineBlock* B) {
  TFlow* f = K.Flow;
  // TabJump overwrites DecimalTab on each step. This is only a trial, so the flow's value is put
  // back afterwards.
  const bool decimal = f->DecimalTab;
  int32_t i = 0;
  while (i < K.TabCountAtStart &&
         K.Avail >= f->TabJump(K.TabStart, f->LastBlock, K.TabPen + f->TabOriginX, i + 1) - f->TabOriginX - 0.5f)
    ++i;
  // The stops that did not fit on this line are left for the next, at least one. With three tabs
  // of which one fits, i is 1 and two are carried over; if all three fit, one still is.
  K.TabFitCount = std::max(K.TabCountAtStart - i, 1);
  const float j = f->TabJump(K.TabStart, f->LastBlock, f->TabOriginX, K.TabFitCount);
  f->DecimalTab = decimal;
  // The next line is taken to be as wide as this one. It must hold the carried jump, the text
  // already placed after the tab, and the text from B up to the first break opportunity.
  float e = K.TabWrapWidth;
  for (THtLineBlock* b = B; b; b = b->NextBlock()) {
    if (!b->IsInlineMarker()) {
      if (b->Flags.Contains(trfTab) || b->Flags.Contains(trfBlank) || !b->IsText()) break;
      e += b->LogicalWidth;
      if (BreaksAfter(b)) break;
    }
    if (b == f->LastBlock) break;
  }
  return K.Avail >= j - f->TabOriginX + e - 0.5f;
}

}  // namespace

void SetUpTabRuns(TLineBreak& K) {
  TFlow* f = K.Flow;
  TElement* o = K.Owner;
  TBaseElementStyle* os = o ? o->BaseStyle() : nullptr;
  f->TabStopList = os ? os->TabStops() : nullptr;
  f->UseTabOrigin = os && os->PropertySet.Contains(cspTabOrigin);
  // Wrap mode implies an owner with a style, which is why the wrap functions use K.Owner without a
  // null check.
  K.TabWrapMode = f->UseTabOrigin && os->PropertySet.Contains(cspTabWrap) && !IsRtlElement(o);
  ClearTabWrap(K);
  K.TabSubstituted = false;
  K.KeptCandidate = nullptr;
  K.PrevTabEnd = K.TabOverflowEnd = -1;
  K.TabCount = 0;
  f->TabOriginX = 0;
  f->DecimalTab = f->TabJumping = f->TabJumpPending = false;
  if (f->UseTabOrigin) {
    TMeasure origin;
    os->TabOrigin(origin);
    // TabOriginX is added to a line position to get its distance from the tab origin, and
    // subtracted to come back. An origin of 10 and a LeftDelta of 4 give -6, so a pen at 30 is 24
    // from the origin.
    f->TabOriginX = -float(origin.Px());
    if (!IsCell(o)) f->TabOriginX += IsRtlElement(o) ? o->RightDelta() : o->LeftDelta();
  }
}

// Passing the flow's last block is enough, because the measuring itself stops at a tab run, line
// break or block run.
float CellDecimalShiftOfLine(TLineBreak& K) { return K.Flow->CellDecimalShift(K.LineStart, K.Flow->LastBlock); }

void TabRunInLine(TLineBreak& K, THtLineBlock* B) {
  TFlow* f = K.Flow;
  if (f->UseTabOrigin) {
    // Merging removes the twin from its element's blocks, so it is not done when the twin is
    // LastBlock, which would be left pointing at it.
    if (K.TabWrapMode && B != f->LastBlock && B->NextBlock() != f->LastBlock) B->MergeTabTwin();
    int32_t n = std::max(B->Count, 1);
    // A skip counts only where the run opens the line: three tabs with a skip of 1 jump two stops.
    // Anywhere else the whole run counts and the next statement resets the skip to 0.
    if (K.TabWrapMode && OnlyMarkersBefore(B, K.LineStart)) n = std::max(n - B->TabSkip(), 1);
    B->SetTabSkip(std::max(B->Count, 1) - n);
    K.TabCount = n;
    K.TabPen = f->CurX;
    const float j = f->TabJump(B, f->LastBlock, f->CurX + f->TabOriginX, n);
    // The pen is set back by the run's own width, so that the run ends exactly on the stop.
    f->CurX = j - B->LogicalWidth - f->TabOriginX;
    K.PrevTabEnd = f->CurX + B->LogicalWidth;
    K.TabOverflowEnd = -1;
    if (f->TabAlignedEnd >= 0 && K.Avail > 0) {
      const float a = f->TabAlignedEnd - f->TabOriginX;
      if (a - 0.5f > K.Avail && TabEndFitsPage(K, a)) K.TabOverflowEnd = a;
    }
    if (K.TabWrapMode) RememberTabStart(K, B, n);
    return;
  }
  K.TabOverflowEnd = -1;
  const float tol = std::max(0.0001f, 0.0001f * std::min(std::fabs(f->CurX), std::fabs(K.PrevTabEnd)));
  // A pen still on the last stop would find it again: with an interval of 40, trunc(39 / 40) + 1
  // leads back to 40, while from 42 the result is 80.
  if (std::fabs(f->CurX - K.PrevTabEnd) <= tol) f->CurX += 2;
  // On the indented line stops are measured from the end of the indent, so it is taken off the pen
  // and added back.
  if (f->Line == f->IndentLine)
    f->CurX =
        f->CustomTabStop(B, f->LastBlock, f->CurX - float(f->TextIndent)) - B->LogicalWidth + float(f->TextIndent);
  else
    f->CurX = f->CustomTabStop(B, f->LastBlock, f->CurX) - B->LogicalWidth;
  K.PrevTabEnd = f->CurX + B->LogicalWidth;
}

bool TabOverflowAllowed(const TLineBreak& K, float PenAfter) {
  if (K.TabOverflowEnd < 0 || K.TabOverflowEnd - 0.5f <= K.Avail) return false;
  // A line narrower than the owner's rounded inner width gets no overflow, and the pen may not
  // pass the aligned end by more than half a pixel.
  const float inner = K.Owner ? float(HtRoundHalfEven(K.Owner->InnerWidth)) : 0;
  return K.Avail >= inner && K.TabOverflowEnd + 0.5f >= PenAfter;
}

void TabWrapCandidate(TLineBreak& K) {
  if (!K.TabWrapActive || !K.Candidate) return;
  // A candidate separated from the tab start by nothing but markers and empty text leaves wrapping
  // active. Real content between them means the line can break after the tab, so the tab stays.
  for (const THtLineBlock* b = K.Candidate; b; b = b->PreviousBlock()) {
    if (b == K.TabStart) return;
    const bool emptyText = b->IsText() && !b->Flags.Contains(trfBlank) && b->LogicalWidth <= 0;
    if (!b->IsInlineMarker() && !emptyText) break;
  }
  K.TabWrapActive = false;
}

void TabWrapAccepted(TLineBreak& K, THtLineBlock* B) {
  if (!K.TabWrapActive || B == K.TabStart) return;
  if (!B->IsInlineMarker()) {
    // This sum is what TabWrapFits later adds to the carried jump, so each block placed after the
    // tab must pass through here once.
    K.TabWrapWidth += B->LogicalWidth;
    if (!B->IsText()) K.TabWrapEnabled = false;
  } else if (B->Flags.Contains(trfInlineStart) && B->E && B->E->Tag() == u"div") {
    K.TabWrapEnabled = false;
  }
}

bool TabWrapAtOverflow(TLineBreak& K, THtLineBlock* B) {
  if (!K.TabWrapActive || !K.TabWrapEnabled || !K.TabWrapBlock || !B->IsText() || B->Flags.Contains(trfBlank))
    return false;
  const THtLineBlock* v = B;
  while (v && v != K.Flow->LastBlock && (v->IsInlineMarker() || !v->InFlow() || v->LogicalWidth <= 0) &&
         !IsShownText(v))
    v = v->NextBlock();
  if (!v || !IsShownText(v)) return false;
  if (!TabWrapFits(K, B)) return false;
  // The old candidate is kept for TabWrapUndo. The skip records the stops used up on this line:
  // three tabs with two carried over give 1.
  K.KeptCandidate = K.Candidate;
  K.Candidate = K.TabWrapBlock;
  K.TabSubstituted = true;
  K.TabStart->SetTabSkip(K.TabCountAtStart - K.TabFitCount);
  return true;
}

void TabWrapUndo(TLineBreak& K) {
  if (!K.TabSubstituted) return;
  K.Candidate = K.KeptCandidate;
  // Zero is also the value from before the substitution, since a run that opens the line, the only
  // kind to keep a skip, never becomes the tab start.
  if (K.TabStart) K.TabStart->SetTabSkip(0);
  K.TabSubstituted = false;
}

void TabWrapLineEnd(TLineBreak& K) {
  if (!K.TabWrapMode) return;
  TFlow* f = K.Flow;
  if (K.TabSubstituted) {
    TBaseElementStyle* os = K.Owner->BaseStyle();
    const THAlign align = os ? os->TextAlign() : thLeft;
    THtLineBlock* start = K.TabStart;
    if (start && start->TabSkip() > 0 && K.Cursor == K.TabWrapBlock && align != thEnd && align != thRight &&
        align != thCenter && align != thXCenter) {
      // The skipped tabs stay at the end of this line and the twin takes the rest to the next:
      // three tabs with a skip of 1 split into one and two. LastBlock must follow the twin, or the
      // flow would end before it.
      if (THtLineBlock* twin = start->SplitTabRun(start->TabSkip())) {
        if (f->LastBlock == start) f->LastBlock = twin;
        K.Cursor = start;
      }
    }
  } else if (K.Cursor) {
    // A skip left on the following tab run by an earlier pass would shorten its jump on the next
    // line.
    K.Cursor->ClearNextTabSkip();
  }
  ClearTabWrap(K);
  K.TabSubstituted = false;
  K.KeptCandidate = nullptr;
}

void InstallTabRuns() {
  TLineBreakerSeams& seams = LineBreakerSeams();
  seams.SetUpTabs = SetUpTabRuns;
  seams.TabRun = TabRunInLine;
  seams.CellDecimalShift = CellDecimalShiftOfLine;
  LineBuilderSeams().TabJump = [](TFlow* Flow, THtLineBlock* B, THtLineBlock* LastBox, float X, int32_t N) {
    return Flow->TabJump(B, LastBox, X, N);
  };
  // True for both forms of a carried run: one moved whole with a skip, and a twin directly after
  // LastBox.
  LineBuilderSeams().EndsBeforeContinuedTab = [](TFlow*, THtLineBlock* LastBox) {
    return LastBox && LastBox->FollowedByTabSkip();
  };
}

}  // namespace vyk
