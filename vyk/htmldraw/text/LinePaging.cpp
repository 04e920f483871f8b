// Paged line placement: lines and block boxes that cross the page bottom wait for the
// next page once the page holds content; the first content of a page is placed however
// tall it is, so that every page makes progress.
#include "vyk/htmldraw/text/LinePaging.h"

#include <cmath>
#include <cstdio>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool AvoidsInside(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->PageBreakInside() == pbAvoid;
}

bool Positioned(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

bool Floated(const TBaseElementStyle* S) { return S->Float() != fNone; }

// The owner breaks its lines across pages itself: in flow, not replaced, not inside a
// positioned box (a float only while it is being split).
bool OwnerBreaks(TElement* O) {
  const TBaseElementStyle* s = O->BaseStyle();
  if (!s || O->IsReplacedElement() || O->InPositionedBlock()) return false;
  return !Positioned(s) && (!Floated(s) || O->FFloatSplitArmed);
}

// The owner and its ancestors are not finished on this page.
void NotFinished(TElement* O) { O->SetFlag(efCompletelyDrawn, false, true, false, nullptr); }

float InnerTop(TElement* O) { return O->InnerRect().Top; }

// Whole pixels of the flow above the page bottom.
float PageLimit(TLineBreak& K) {
  return float(HtRoundHalfEven(double(K.Doc->PageBottom() - K.Owner->SurfaceTop() - InnerTop(K.Owner))));
}

void StopForPage(TLineBreak& K, THtLineBlock* Last) {
  NotFinished(K.Owner);
  K.Flow->LastBlocktoPrint = Last;
  K.PageStop = true;
}

// page-break-after: always on the block that ended the line: the rest waits for the
// next page once the page holds content.
void BreakAfterBlock(TLineBreak& K, THtLineBlock* B) {
  TElement* e = B->E;
  const TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
  if (!s || s->PageBreakAfter() != pbAlways || e->HasFlag(efPBAfterProcessed)) return;
  if (K.Owner->HasFlag(efCompletelyDrawn)) {
    e->SetFlag(efPBAfterProcessed, true);
    ++K.Doc->FNextForcedPage;
  }
  e->ReadPageOrientation();
  if (!K.Doc->PageHasInlineContent) return;
  K.Flow->LastBlocktoPrint = B->NextBlock();
  NotFinished(K.Owner);
}

}  // namespace

bool PageBreakBeforeBlock(TLineBreak& K, THtLineBlock* B) {
  TElement* e = B->E;
  const TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
  if (!K.Paged || !s || s->PageBreakBefore() != pbAlways || e->HasFlag(efPBBeforeProcessed)) return false;
  e->SetFlag(efPBBeforeProcessed, true);
  ++K.Doc->FNextForcedPage;
  e->ReadPageOrientation();
  // A break at the top of a page would leave it empty; content before it on the line
  // counts.
  if (!K.Doc->PageHasInlineContent && !K.HasContent) return false;
  NotFinished(K.Owner);
  K.LineEnded = true;
  if (B == K.LineStart || !B->PreviousBlock()) {
    K.Flow->LastBlocktoPrint = B;
    K.PageStop = true;
    return true;
  }
  K.Cursor = B->PreviousBlock();
  K.Flow->LastBlocktoPrint = K.Cursor;
  return true;
}

void PagedLineChecks(TLineBreak& K) {
  TElement* o = K.Owner;
  TFlow* f = K.Flow;
  if (!o || o->InFixedBlock() || K.Doc->Page < 0) return;
  K.PageHoldsContent = K.Doc->PageHasInlineContent;
  if (f->CurY + K.LI->Height <= PageLimit(K)) return;
  if (!OwnerBreaks(o)) return;
  // A box with its own flow on the line splits itself across the page.
  if (K.HasFlowBox && !AvoidsInside(o)) return;
  const bool holds = K.Doc->PageHasInlineContent;
  if (AvoidsInside(o)) {
    NotFinished(o);
    // The whole owner moves to the next page.
    if (holds) StopForPage(K, f->FirstNonPrintedBlock);
    return;
  }
  // The first content of a page stays however tall it is: every page makes progress
  // (in columns too, which would otherwise hold a line taller than a page back forever).
  if (holds) StopForPage(K, K.LineStart);
}

bool AfterPagedLine(TLineBreak& K) {
  if (!K.Paged) return false;
  TElement* o = K.Owner;
  TFlow* f = K.Flow;
  THtDocument* doc = K.Doc;
  if (!o || o->InFixedBlock()) return false;
  const PHtLineInfo li = f->CurrentLine();
  // A replaced block too tall for the rest of a page that holds content goes to the
  // next page and is counted; as the first content of a page it stays.
  TElement* e = li->IsBlock && li->FirstBox ? li->FirstBox->E : nullptr;
  const TBaseElementStyle* es = e ? e->BaseStyle() : nullptr;
  const float room = doc->PageBottom() - o->SurfaceTop() - InnerTop(o) - li->Y;
  const float pageHeight = doc->PageHeightPixels - float(doc->PageMargins[0]) - float(doc->PageMargins[2]);
  if (K.PageHoldsContent && K.Columns == 1 && OwnerBreaks(o) && e && e->IsReplacedElement() && es && !Positioned(es) &&
      !Floated(es) && !e->InPositionedBlock() && li->Height > 0 && pageHeight > 0 && li->Height <= pageHeight &&
      li->Height > room) {
    ++doc->ReplacedPageBreakCount;
    char text[160];
    std::snprintf(text, sizeof text, "<%s> %.0f px tall did not fit the %.0f px left on the page",
                  platform::StringToUtf8(e->Tag()).c_str(), double(li->Height), double(room));
    doc->ReplacedPageBreakInfo = platform::Utf8ToString(text);
    f->LastBlocktoPrint = K.LineStart;
    NotFinished(o);
    return true;
  }
  THtLineBlock* c = K.Cursor;
  if (c && !c->IsText()) {
    BreakAfterBlock(K, c);
    // Content that avoids breaks inside and crossed the limit is not finished here,
    // unless it is taller than half a page.
    if (AvoidsInside(o) && f->ContentBottom > PageLimit(K) && f->ContentBottom < doc->PageBottom() / 2 &&
        !AbsoluteAncestorSplits(o)) {
      o->SetFlag(efCompletelyDrawn, false, true, true, nullptr);
    }
  }
  if (o->HasFlag(efCompletelyDrawn)) return false;
  if (AvoidsInside(o) && K.PageHadContent && doc->PageHasInlineContent) {
    f->LastBlocktoPrint = f->FirstNonPrintedBlock;
  } else if (c && c == K.LineStart && !c->IsText() && c->Flags.Contains(trfBlock) && c->E && c->E->SelfFlow &&
             c->E->SelfFlow->FirstBlocktoPrint == c->E->SelfFlow->LastBlocktoPrint) {
    // A block box that shows nothing on this page waits whole.
    f->LastBlocktoPrint = c;
  }
  return true;
}

void InstallLinePaging() {
  TLineBreakerSeams& seams = LineBreakerSeams();
  seams.PageBreakBefore = PageBreakBeforeBlock;
  seams.PagedLineChecks = PagedLineChecks;
  seams.AfterLine = AfterPagedLine;
}

}  // namespace vyk
