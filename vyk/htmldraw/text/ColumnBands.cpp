// Paged column bands. A paged owner of several columns breaks its lines one column wide
// into bands stacked below each other, each as tall as the room left on the page (from
// the top of the current segment); the distribution at the end of the call moves the
// bands side by side. A block child that does not fit its band is laid out again: in
// the next band, across all the columns (the lines of the segment so far are balanced
// above it and a new segment starts below it), or on the next page.
#include "vyk/htmldraw/text/ColumnBands.h"

#include <algorithm>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htmldraw/text/LinePaging.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The paged checks run for the owner's lines.
bool BandsApply(TLineBreak& K) {
  return K.Columns > 1 && K.Paged && K.Doc && K.Doc->Page >= 0 && K.Owner && !K.Owner->InFixedBlock();
}

// Lines are kept in bands only where the owner itself breaks across pages.
bool BandsActive(TLineBreak& K, float Limit) {
  TElement* o = K.Owner;
  const TBaseElementStyle* s = o->BaseStyle();
  return Limit > 1 && s && !o->InFixedBlock() && !PositionedForPaging(s) && s->Float() == fNone &&
         !o->IsReplacedElement() && !o->InPositionedBlock();
}

float BandTop(const TLineBreak& K) { return K.SegmentTop + K.BandHeight * float(K.Band); }
float BandBottom(const TLineBreak& K) { return K.SegmentTop + K.BandHeight * float(K.Band + 1); }

void NextBand(TLineBreak& K) {
  ++K.Band;
  K.Flow->CurY = std::max(K.Flow->CurY, BandTop(K));
}

bool BreaksColumnAfter(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->BreakAfter() == cbaColumn;
}

// The owner's whole inner width, across all its columns.
float FullWidth(TElement* O) { return float(HtRoundHalfEven(O->HasFlag(efVertical) ? O->InnerHeight : O->InnerWidth)); }

// Block line K.LI, its box's element E, placed in its band: tried at the trial limits
// the rules give, with the completely-drawn marks put back after each trial, until it
// fits its band, the next band, the full width of the owner, or nowhere on this page
// (K.ColumnError).
class TBandPlacement {
 public:
  TBandPlacement(TLineBreak& K, TElement* E, bool IsLastLine)
      : K(K),
        F(K.Flow),
        D(K.Doc),
        E(E),
        FIsLastLine(IsLastLine),
        FLimit(ColumnLimit(K)),
        FForced(D->FNextForcedPage),
        FShift(D->FPageBottomShift),
        FRecord(*K.LI),
        FSize(K.Size),
        FCurX(F->CurX),
        FY(F->CurY),
        FContentBottom(F->ContentBottom),
        FContentRect(F->ContentRect) {
    for (TElement* p = K.Owner; p; p = p->GetParent())
      if (p->HasFlag(efCompletelyDrawn)) FDrawn.push_back(p);
  }

  void Run() {
    Try();
    // Not on this page: the line is taken back, whatever the trials left.
    if (K.ColumnError) Reset(FY);
  }

 private:
  void Try() {
    const float full = FullWidth(K.Owner);
    const float y = FY;
    const bool firstInSegment = (K.Band == 0 && K.SegmentTop + 0.5f >= y) || F->Line <= K.SegmentFirstLine;
    // column-span: all ends the column set before it, balanced, wherever it stands.
    if (E->SpansAllColumns()) {
      Span(y, firstInSegment, full);
      return;
    }
    if (E->FSpansColumns) {
      K.Band = 0;
      Place(F->CurY, FLimit, full);
      K.NewSegment = true;
      return;
    }
    // The line's room in its column.
    const float column = K.Avail;
    Place(y, BandBottom(K), column);
    if (PageBreakTaken() || !Unfinished()) return;
    bool atTop = BandTop(K) + 0.5f >= K.LI->Y;
    float at = y;
    if (!atTop && K.Band < K.Columns - 1) {
      RestoreMarks();
      ++K.Band;
      at = BandTop(K);
      Place(at, BandBottom(K), column);
      if (PageBreakTaken() || !Unfinished()) return;
      atTop = true;
    }
    // Tried with a whole page below it: still unfinished, the box spans the columns.
    RestoreMarks();
    Place(at, at + PageContentHeight(), column);
    const bool spans = !E->HasFlag(efCompletelyDrawn) && !PageBreakTaken();
    if (PageBreakTaken()) {
      D->FNextForcedPage = FForced;
      E->SetFlag(efPBBeforeProcessed, false, false, true, nullptr);
      E->SetFlag(efPBAfterProcessed, false, false, true, nullptr);
    }
    RestoreMarks();
    if (spans) {
      Span(y, firstInSegment, full);
      return;
    }
    // It would fit a page, not its band: the next page unless nothing comes before it.
    if (atTop && (K.Band > 0 || K.SegmentTop > 0.5f || !firstInSegment || K.PageHoldsContent)) {
      K.ColumnError = true;
      return;
    }
    Place(at, BandBottom(K), column);
  }

  // The line and the flow's pen and extent as they were before the first try, at Y.
  void Reset(float Y) {
    *K.LI = FRecord;
    K.Size = FSize;
    F->CurX = FCurX;
    F->ContentBottom = FContentBottom;
    F->ContentRect = FContentRect;
    F->CurY = Y;
  }

  // The line laid out at Y as if the page ended at Limit in the flow, Space wide.
  void Place(float Y, float Limit, float Space) {
    Reset(Y);
    struct TShiftBack {
      THtDocument* D;
      float Shift;
      ~TShiftBack() { D->FPageBottomShift = Shift; }
    } back{D, FShift};
    D->FPageBottomShift = FShift + (Limit - FLimit);
    if (F->CalcCurrentLine(K.LineStart, K.Cursor, K.Size, Space, 0, FIsLastLine, K.HasRTL)) K.Result = true;
    K.LI->Band = K.Band;
    K.LI->Seg = K.Segment;
  }

  void RestoreMarks() {
    for (TElement* p : FDrawn) p->SetFlag(efCompletelyDrawn, true);
    E->SetFlag(efCompletelyDrawn, true, false, true, nullptr);
  }

  bool PageBreakTaken() const { return D->FNextForcedPage != FForced; }

  bool Unfinished() const { return !E->HasFlag(efCompletelyDrawn) || K.LI->Y + K.LI->Height > BandBottom(K) + 0.5f; }

  float PageContentHeight() const { return D->PageHeightPixels - float(D->PageMargins[0]) - float(D->PageMargins[2]); }

  // The lines of the segment so far go into balanced columns above the box, which is
  // laid out across the owner's full width; the lines after it open a new segment.
  void Span(float Y, bool FirstInSegment, float Full) {
    float top = Y;
    if (!FirstInSegment) {
      const int32_t first = K.SegmentFirstLine;
      float bottom = 0;
      if (first < 0 || first >= F->Line ||
          !F->BalanceColumns(first, F->Line - 1, FLimit - F->Lines[size_t(first)].Y, bottom)) {
        K.ColumnError = true;
        return;
      }
      ++K.Segment;
      K.SegmentTop = bottom;
      K.SegmentFirstLine = F->Line;
      top = bottom;
    }
    K.Band = 0;
    E->FSpansColumns = true;
    Place(top, FLimit, Full);
    K.NewSegment = true;
  }

  TLineBreak& K;
  TFlow* F;
  THtDocument* D;
  TElement* E;
  bool FIsLastLine;
  float FLimit;
  int32_t FForced;
  float FShift;
  THtLineInfo FRecord;
  THtLineSize FSize;
  float FCurX;
  float FY;
  float FContentBottom;
  TRectF FContentRect;
  std::vector<TElement*> FDrawn;
};

}  // namespace

float ColumnLimit(TLineBreak& K) { return K.Doc->PageBottom() - K.Owner->SurfaceTop() - K.Owner->InnerRect().Top; }

void ColumnBandsBeforeLine(TLineBreak& K) {
  if (!BandsApply(K)) return;
  TFlow* f = K.Flow;
  const float limit = ColumnLimit(K);
  const bool active = BandsActive(K, limit);
  if (active && K.NewSegment) {
    K.NewSegment = K.SegmentBreak = false;
    K.SegmentTop = f->CurY;
    ++K.Segment;
    K.SegmentFirstLine = f->Line;
    K.Band = 0;
  }
  K.BandHeight = limit - K.SegmentTop;
  const int32_t last = K.Columns - 1;
  // A line that would cross the bottom of its band starts the next one.
  if (active && K.SegmentTop > 0) {
    const float bottom = BandBottom(K);
    if (K.Band < last && f->CurY <= bottom && f->CurY + K.LI->Height > bottom) {
      ++K.Band;
      f->CurY = BandTop(K);
    }
  } else {
    const float bottom = limit * float(K.Band + 1);
    if (K.Band < last && f->CurY <= bottom && f->CurY + K.LI->Height > bottom) {
      ++K.Band;
      f->CurY = limit * float(K.Band);
    }
  }
  if (!active) return;
  // A block line at or below its band's bottom belongs to a later band.
  if (K.LI->IsBlock)
    while (K.Band < last && f->CurY >= BandBottom(K) - 0.5f) NextBand(K);
  if (K.SegmentBreak) {
    K.SegmentBreak = false;
    if (K.Band >= last)
      StopForPage(K, K.LineStart);
    else
      NextBand(K);
  }
}

float ColumnsPageLimit(TLineBreak& K, float Limit) {
  if (!BandsApply(K)) return Limit;
  const float limit = ColumnLimit(K);
  if (K.SegmentTop > 0 && BandsActive(K, limit))
    return float(HtRoundHalfEven(double(K.SegmentTop + (limit - K.SegmentTop) * float(K.Columns))));
  return Limit * float(K.Columns);
}

bool PlaceColumnLine(TLineBreak& K, bool IsLastLine) {
  if (!BandsApply(K)) return false;
  TFlow* f = K.Flow;
  TElement* e = K.LI->IsBlock && K.LI->FirstBox ? K.LI->FirstBox->E : nullptr;
  if (!e || !BandsActive(K, ColumnLimit(K))) {
    if (f->CalcCurrentLine(K.LineStart, K.Cursor, K.Size, K.Avail, 0, IsLastLine, K.HasRTL)) K.Result = true;
    K.LI->Band = K.Band;
    K.LI->Seg = K.Segment;
    return true;
  }
  TBandPlacement(K, e, IsLastLine).Run();
  if (K.ColumnError) {
    K.ColumnError = false;
    StopForPage(K, K.LineStart);
    return true;
  }
  if (BreaksColumnAfter(e) && e->HasFlag(efCompletelyDrawn)) K.SegmentBreak = true;
  return true;
}

}  // namespace vyk
