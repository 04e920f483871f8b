// Paged line placement: lines and block boxes that cross the page bottom wait for the
// next page once the page holds content; the first content of a page is placed however
// tall it is, so that every page makes progress.
#include "vyk/htmldraw/text/LinePaging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/ColumnBands.h"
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

bool Floated(const TBaseElementStyle* S) { return S->Float() != fNone; }

// The owner breaks its lines across pages itself: in flow, not replaced, not inside a
// positioned box (a float only while it is being split).
bool OwnerBreaks(TElement* O) {
  const TBaseElementStyle* s = O->BaseStyle();
  if (!s || O->IsReplacedElement() || O->InPositionedBlock()) return false;
  return !PositionedForPaging(s) && (!Floated(s) || O->PagingMarks().FFloatSplitArmed);
}

// The owner and its ancestors are not finished on this page.
void NotFinished(TElement* O) { O->SetFlag(efCompletelyDrawn, false, true, false, nullptr); }

float InnerTop(TElement* O) { return O->InnerRect().Top; }

// Whole pixels of the flow above the page bottom; with column bands, of all the bands.
float PageLimit(TLineBreak& K) {
  const float limit = float(HtRoundHalfEven(double(ColumnLimit(K))));
  return K.Columns > 1 ? ColumnsPageLimit(K, limit) : limit;
}

// Footnote height the line's notes would add to the page, less the credit the page has.
float FootnoteGrowth(TLineBreak& K) {
  float growth = 0;
  for (THtLineBlock* b = K.LineStart; b; b = b->NextBlock()) {
    const TBaseElementStyle* s = b->IsText() || !b->E ? nullptr : b->E->BaseStyle();
    if (s && s->Float() == fFootNote && !b->Flags.Contains(trfHidden))
      growth += float(K.Doc->FootNoteGrowth(b->E, true));
    if (b == K.Cursor) break;
  }
  return std::max(0.0f, growth - float(K.Doc->FFootNoteReserve));
}

float PageContentHeight(THtDocument* D) {
  return D->PageHeightPixels - float(D->PageMargins[0]) - float(D->PageMargins[2]);
}

// The line's single image shrinks to stay with its text (at most three times); true when
// the line then fits.
bool KeepImageWithText(TLineBreak& K, float Limit) {
  TElement* o = K.Owner;
  TFlow* f = K.Flow;
  THtDocument* doc = K.Doc;
  const TBaseElementStyle* os = o->BaseStyle();
  const float pageHeight = PageContentHeight(doc);
  if (!K.PageHoldsContent || K.Columns != 1 || o->HasFloatMap() || K.LI->IsBlock || K.HasFlowBox || K.HasFootnote ||
      K.HasRTL || AvoidsInside(o) || !OwnerBreaks(o) || os->Float() != fNone || pageHeight <= 0 ||
      pageHeight < K.LI->Height)
    return false;
  TImageElement* image = nullptr;
  int32_t replaced = 0;
  for (THtLineBlock* b = K.LineStart; b; b = b->NextBlock()) {
    if (b->Flags.Contains(trfTab) || b->Flags.Contains(trfBlock) || !b->InFlow()) return false;
    // An img is not replaced in the element's own sense; it counts here all the same.
    TImageElement* img = b->IsText() || !b->E || b->IsInlineMarker() ? nullptr : TImageElement::AsImageElement(b->E);
    if (img || (!b->IsText() && b->E && b->E->IsReplacedElement() && !b->IsInlineMarker())) {
      ++replaced;
      image = img;
    }
    if (b == K.Cursor) break;
  }
  if (replaced != 1 || !image || image->Tag() != u"img" || !InPlainBodyFlow(image)) return false;
  const auto resize = [&] {
    K.Size = THtLineSize();
    K.LI->Height = 0;
    TElement* last = nullptr;
    for (THtLineBlock* b = K.LineStart; b; b = b->NextBlock()) {
      if (b->E != last && f->AddToLineSize(K.LI, b, K.Size)) last = b->E;
      if (b == K.Cursor) break;
    }
  };
  TMeasure m;
  const_cast<TBaseElementStyle*>(os)->LineHeight(m);
  const float lineHeight = m.FMUnit == muNone ? os->IntFontSize * m.FValue : m.PxF();
  bool shrunk = false;
  for (int32_t i = 0; i < 3; ++i) {
    const float e = f->CurY + K.LI->Height - Limit;
    if (e <= 0) break;
    if (!image->KeepInRoom(e, 2 * lineHeight, pageHeight)) break;
    shrunk = true;
    resize();
  }
  if (!shrunk) return false;
  if (f->CurY + K.LI->Height <= Limit) return true;
  image->KeepUndo();
  resize();
  return false;
}

// Rules A, B and C for a line with an atomic box of its own flow next to the page bottom.
void NearBottomRules(TLineBreak& K, float Limit, bool& A, bool& B, bool& C) {
  TElement* o = K.Owner;
  TFlow* f = K.Flow;
  THtDocument* doc = K.Doc;
  if (!K.HasFlowBox || K.LI->IsBlock || K.Columns != 1) return;
  const THtLineSize& z = K.Size;
  const float bottomMargin = float(doc->PageMargins[2]);
  const float pageHeight = PageContentHeight(doc);
  const bool tall = z.Ascent > 0 && z.Inner > z.Ascent + z.Descent + 0.5f;
  float above = 0, text = 0;
  z.TextBand(above, text);
  A = tall && f->CurY >= Limit && f->CurY < Limit + bottomMargin;
  if (!K.PageHoldsContent) return;
  B = !A && tall && f->CurY < Limit && f->CurY + above + text > Limit && pageHeight >= above + text;
  const float unrounded = doc->PageBottom() - o->SurfaceTop() - InnerTop(o);
  if (z.Ascent > 0 && !tall && f->CurY < unrounded + bottomMargin) {
    float ascent = 0, descent = 0;
    LineTextExtent(K.LineStart, K.Cursor, ascent, descent);
    const float band = above + z.Ascent + descent;
    C = ascent > 0 && f->CurY + band > unrounded + 0.05f && pageHeight >= band;
  }
}

// The chain of the owner and its block containers up to the document, when every one
// of them is a plain single-column horizontal block; P: the pen's distance below the
// top of the chain with the positive top margins; Margins: their sum.
bool MarginChain(TLineBreak& K, std::vector<TElement*>& Chain, float& P, float& Margins) {
  THtDocument* doc = K.Doc;
  P = K.Flow->CurY;
  Margins = 0;
  for (TElement* c = K.Owner; c && c != doc; c = TElement::From(c->Container)) {
    const TBaseElementStyle* s = c->BaseStyle();
    if (!s || (s->Display() != dsBlock && s->Display() != dsListItem) || PositionedForPaging(s) || Floated(s) ||
        c->IsReplacedElement() || c->InPositionedBlock() || c->ColumnCount() > 1 || c->HasFlag(efVertical) ||
        !TElement::From(c->Container) || Chain.size() > 1000)
      return false;
    Chain.push_back(c);
    const float m = std::max(0.0f, c->MarginTop);
    P += c->OuterRect.Top + m;
    Margins += m;
  }
  return !Chain.empty();
}

void MarkMarginChain(THtDocument* D, const std::vector<TElement*>& Chain) {
  for (TElement* c : Chain) c->EditPagingMarks().FMarginBreakPage = D->PageMark();
}

// The first line of a flow, moved to the next page, would fit there once the collapsed
// top margins above it are dropped: those containers are marked to drop them.
void MarkMarginBreakAtTop(TLineBreak& K) {
  THtDocument* doc = K.Doc;
  TElement* o = K.Owner;
  if (K.Columns != 1 || doc->Page < 0 || K.LineStart != K.Flow->FirstBlocktoPrint) return;
  std::vector<TElement*> chain;
  float p = 0, margins = 0;
  if (!MarginChain(K, chain, p, margins)) return;
  const float top = o->SurfaceTop() + InnerTop(o) + K.Flow->CurY - p;
  const float h = K.LI->Height, bottom = doc->PageBottom();
  if (bottom < top + margins + h && bottom >= top + h) MarkMarginChain(doc, chain);
}

// As the first content of a page, a line too tall for it once the margins above it
// count moves to the next page, where they are dropped (once).
bool MarginBreakFirstContent(TLineBreak& K) {
  THtDocument* doc = K.Doc;
  TElement* o = K.Owner;
  if (doc->Page < 0 || doc->MarkIsPreviousPage(o->PagingMarks().FMarginBreakPage)) return false;
  std::vector<TElement*> chain;
  float p = 0, margins = 0;
  if (!MarginChain(K, chain, p, margins) || p <= 0.5f) return false;
  if (o->SurfaceTop() + InnerTop(o) + K.Flow->CurY - p + K.LI->Height > doc->PageBottom()) return false;
  MarkMarginChain(doc, chain);
  return true;
}

// Whether nothing after B in the flow takes room: hidden blocks, collapsible blanks and
// inline end markers only (looked at up to kMaxLooked blocks).
bool NothingShowsAfter(TFlow* F, THtLineBlock* B) {
  constexpr int32_t kMaxLooked = 64;
  int32_t looked = 0;
  for (THtLineBlock* b = B; b != F->LastBlock;) {
    b = b->NextBlock();
    if (!b) return true;
    if (++looked > kMaxLooked) return false;
    if (!b->Flags.Contains(trfHidden) && !b->Flags.Contains(trfInlineEnd) && !b->IsCollapsibleSpace()) return false;
  }
  return true;
}

// page-break-after: always on the block that ended the line: the rest waits for the
// next page once the page holds content. A block whose own flow ended in such a break
// this page pass carries it: the break follows the block.
void BreakAfterBlock(TLineBreak& K, THtLineBlock* B) {
  TElement* e = B->E;
  const TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
  if (!s) return;
  TElement* o = K.Owner;
  THtDocument* doc = K.Doc;
  if (s->PageBreakAfter() == pbAlways && !e->HasFlag(efPBAfterProcessed)) {
    if (o->HasFlag(efCompletelyDrawn)) {
      e->SetFlag(efPBAfterProcessed, true);
      ++doc->FNextForcedPage;
    }
    e->ReadPageOrientation();
  } else if (!e->HasElementRareData() || !doc->MarkIsThisPage(e->PagingMarks().FBreakAfterPage)) {
    return;
  }
  if (!doc->PageHasInlineContent) return;
  // Nothing of the owner is left for the next page, whose pass would otherwise lay it
  // out again from its first block: the owner is done and the break passes on after it.
  if (o->HasFlag(efCompletelyDrawn) && NothingShowsAfter(K.Flow, B)) {
    o->EditPagingMarks().FBreakAfterPage = doc->PageMark();
    return;
  }
  K.Flow->LastBlocktoPrint = B->NextBlock();
  NotFinished(o);
}

// The box's flow holds nothing that takes room in it: no blocks, or only blank text and
// positioned boxes (a page container that holds one absolutely placed picture of its
// page). Past kMaxLooked blocks it counts as holding content.
bool HoldsNoFlowContent(TElement* E) {
  constexpr int32_t kMaxLooked = 64;
  if (!E->SelfFlow) return true;
  int32_t looked = 0;
  for (THtLineBlock* b = E->SelfFlow->FirstBlock; b; b = b->NextBlock()) {
    if (++looked > kMaxLooked) return false;
    if (b->IsText()) {
      if (!b->IsBlankSpace()) return false;
      continue;
    }
    const TBaseElementStyle* s = b->E ? b->E->BaseStyle() : nullptr;
    if (!s || !PositionedForPaging(s)) return false;
  }
  return true;
}

bool HasDefiniteHeight(TElement* E) {
  return (E->SizeFlags & (SizeFlagBit(sfFixedHeight) | SizeFlagBit(sfDefiniteHeight))) != 0;
}

// Whether a box around O that clips its content (overflow other than visible, with a
// set height) ends on this page: what O lays out below that box never shows, so none of
// it needs another page. Boxes further out than kMaxLooked are not looked at.
bool ClippedOnThisPage(TElement* O, THtDocument* Doc) {
  constexpr int32_t kMaxLooked = 32;
  int32_t looked = 0;
  for (TElement* e = O; e && looked < kMaxLooked; e = e->GetParent(), ++looked) {
    const TBaseElementStyle* s = e->BaseStyle();
    if (!s || s->OverflowY() == eoVisible || !HasDefiniteHeight(e)) continue;
    if (e->SurfaceTop() + e->InnerRect().Top + e->InnerHeight <= Doc->PageBottom() + 0.5f) return true;
  }
  return false;
}

// The float and what it holds count as drawn on this page.
void Finished(TElement* E) { E->SetFlag(efCompletelyDrawn, true, false, true, nullptr); }

// The float is laid out again with its lines breaking at the page bottom; when it shows
// nothing here, it waits for the next page once, and is placed the page after however
// little fits.
void SplitFloat(TLineBreak& K, TElement* E, bool HeldInline, bool HeldBlock) {
  THtDocument* doc = K.Doc;
  std::vector<TElement*> drawn;
  for (TElement* p = E->GetParent(); p; p = p->GetParent())
    if (p->HasFlag(efCompletelyDrawn)) drawn.push_back(p);
  const bool moved = doc->Page >= 0 && doc->MarkIsPreviousPage(E->PagingMarks().FFloatMovedPage);
  doc->PageHasInlineContent = HeldInline;
  doc->PageHasBlockContent = HeldBlock;
  const auto layout = [&] {
    E->EditPagingMarks().FFloatSplitArmed = true;
    if (E->CalcLayout()) K.Result = true;
    E->EditPagingMarks().FFloatSplitArmed = false;
  };
  layout();
  TFlow* f = E->SelfFlow.get();
  if (E->HasFlag(efCompletelyDrawn) || !f || f->FirstBlocktoPrint != f->LastBlocktoPrint) return;
  if (!moved) {
    E->EditPagingMarks().FFloatMovedPage = doc->PageMark();
    E->EditPagingMarks().FFloatPageMark = 0;
    return;
  }
  for (TElement* p : drawn) p->SetFlag(efCompletelyDrawn, true);
  Finished(E);
  doc->PageHasInlineContent = false;
  layout();
  doc->PageHasInlineContent = doc->PageHasInlineContent || HeldInline;
}

}  // namespace

bool PositionedForPaging(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

void StopForPage(TLineBreak& K, THtLineBlock* Last) {
  NotFinished(K.Owner);
  K.Flow->LastBlocktoPrint = Last;
  K.PageStop = true;
}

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
  THtDocument* doc = K.Doc;
  if (!o || o->InFixedBlock() || doc->Page < 0) return;
  if (K.Columns > 1) {
    ColumnBandsBeforeLine(K);
    if (K.PageStop) return;
  }
  const bool holds = doc->PageHasInlineContent;
  K.PageHoldsContent = holds;
  const float limit = PageLimit(K);
  const float growth = holds && K.Columns == 1 && K.HasFootnote ? FootnoteGrowth(K) : 0;
  bool over = f->CurY + K.LI->Height + growth > limit;
  if (over && doc->ImgKeepWithText && growth == 0) over = !KeepImageWithText(K, limit);
  bool ruleA = false, ruleB = false, ruleC = false;
  NearBottomRules(K, limit, ruleA, ruleB, ruleC);
  if (!over && !ruleB && !ruleC) return;
  if (ClippedOnThisPage(o, doc)) return;
  // A box with its own flow on the line splits itself across the page.
  if (K.HasFlowBox && !AvoidsInside(o) && !ruleA && !ruleB && !ruleC) return;
  if (!OwnerBreaks(o)) return;
  if (AvoidsInside(o)) {
    NotFinished(o);
    // The whole owner moves to the next page.
    if (holds) StopForPage(K, f->FirstNonPrintedBlock);
    return;
  }
  // The first content of a page stays however tall it is: every page makes progress
  // (in columns too, which would otherwise hold a line taller than a page back forever).
  if (holds) {
    StopForPage(K, K.LineStart);
    MarkMarginBreakAtTop(K);
    return;
  }
  // Unless it fits once the collapsed margins above it go: then it starts the next page
  // without them.
  if (MarginBreakFirstContent(K)) StopForPage(K, K.LineStart);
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
  // The room left is measured only for a replaced block: the owner's place on the page
  // comes from a walk up its ancestors, and every line comes by here.
  const auto roomLeft = [&] { return doc->PageBottom() - o->SurfaceTop() - InnerTop(o) - li->Y; };
  const float pageHeight = doc->PageHeightPixels - float(doc->PageMargins[0]) - float(doc->PageMargins[2]);
  if (K.PageHoldsContent && K.Columns == 1 && OwnerBreaks(o) && e && e->IsReplacedElement() && es &&
      !PositionedForPaging(es) && !Floated(es) && !e->InPositionedBlock() && li->Height > 0 && pageHeight > 0 &&
      li->Height <= pageHeight && li->Height > roomLeft()) {
    const float room = roomLeft();
    ++doc->ReplacedPageBreakCount;
    char text[160];
    std::snprintf(text, sizeof text, "<%s> %.0f px tall did not fit the %.0f px left on the page",
                  platform::StringToUtf8(e->Tag()).c_str(), double(li->Height), double(room));
    doc->ReplacedPageBreakInfo = platform::Utf8ToString(text);
    f->LastBlocktoPrint = K.LineStart;
    NotFinished(o);
    return true;
  }
  // A block box without content of its own (no flow, or one of only positioned boxes)
  // does not split: crossing the page limit on a page that holds content, it moves to
  // the next page whole. The first content of a page stays; one taller than any page
  // goes on by the set-height rule below when it has a flow, and is cut when not.
  if (e && !e->IsReplacedElement() && HoldsNoFlowContent(e) && K.PageHoldsContent &&
      K.Columns == 1 && OwnerBreaks(o) &&
      li->Y + li->Height > PageLimit(K) && li->Height <= pageHeight) {
    NotFinished(o);
    f->LastBlocktoPrint = AvoidsInside(o) ? f->FirstNonPrintedBlock : K.LineStart;
    return true;
  }
  // A block whose set height runs past the page bottom goes on on the next page, content
  // left in it or not: the rest of its height is carried as a slice.
  if (e && e->SelfFlow && e->HasFlag(efCompletelyDrawn) && doc->Page >= 0 && !doc->FMeasuringWrapPins &&
      e->PagedHeightRestApplies()) {
    const float left = doc->PageBottom() - (e->SurfaceTop() + e->InnerRect().Top);
    const bool cut = left > 0.5f && left < e->InnerHeight - 0.5f && !ClippedOnThisPage(e, doc);
    if (cut) {
      NotFinished(e);
      e->RecordPagedHeightSlice();
    }
    // A slice of the height (the first, one between, or the last of a block continued
    // from an earlier page) is what this page shows of the block: content, so that
    // paging goes on when nothing else on the page is, and the line reports it (a table
    // takes the row whose cell holds the block).
    if ((cut || !e->StartsOnCurrentPage()) && left > 0.5f && e->InnerHeight > 0.5f) {
      doc->PageHasBlockContent = true;
      K.Result = true;
    }
  }
  THtLineBlock* c = K.Cursor;
  if (c && !c->IsText()) {
    // A block that closes inlines ends its line with their end markers.
    THtLineBlock* b = c;
    for (int32_t i = 0; b != K.LineStart && b->Flags.Contains(trfInlineEnd) && b->PreviousBlock() && i < 64; ++i)
      b = b->PreviousBlock();
    BreakAfterBlock(K, b->Flags.Contains(trfBlock) ? b : c);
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
             c->E->SelfFlow->FirstBlock && c->E->SelfFlow->FirstBlocktoPrint == c->E->SelfFlow->LastBlocktoPrint &&
             !doc->MarkIsThisPage(c->E->PagingMarks().FPagedSlicePage)) {
    // A block box that shows nothing on this page waits whole; a slice of its set
    // height shows.
    f->LastBlocktoPrint = c;
  }
  return true;
}

void PagedFloat(TLineBreak& K, THtLineBlock* B, bool HeldInline, bool HeldBlock) {
  THtDocument* doc = K.Doc;
  TElement* o = K.Owner;
  TElement* e = B->E;
  if (!K.Paged || !doc || !o || !e) return;
  const int32_t page = doc->Page;
  const bool fixed = o->InFixedBlock();
  const float bottom = doc->PageBottom();
  const float top = e->SurfaceTop();
  const bool pastBottom = !fixed && top + e->OuterRect.Bottom > bottom && HeldInline;
  const bool deferred = doc->MarkIsPreviousPage(e->PagingMarks().FFloatDeferPage);
  const bool split = page >= 0 && doc->MarkIsPreviousPage(e->PagingMarks().FFloatSplitPage);
  bool stuck = false;
  if (pastBottom && page >= 0 && top + e->OuterRect.Top < bottom) {
    // Pushed on the previous page and nothing moved since: pushing again would repeat
    // the page.
    const int64_t pending = e->PagedPendingMark();
    const TElementPagingMarks& marks = e->PagingMarks();
    stuck = doc->MarkIsPreviousPage(marks.FFloatPageMark) && pending == marks.FFloatProgressMark && !deferred;
    e->EditPagingMarks().FFloatPageMark = doc->PageMark();
    e->EditPagingMarks().FFloatProgressMark = pending;
  }
  if (pastBottom && !stuck && !deferred && !split && e->CalcHeight() < doc->PageHeightPixels / 2) {
    // A short float waits for the next page, once.
    B->Flags.Exclude(trfProcessed);
    e->BeforeCalcLayout();
    e->EditPagingMarks().FFloatPageMark = doc->PageMark();
    e->EditPagingMarks().FFloatProgressMark = e->PagedPendingMark();
    e->EditPagingMarks().FFloatDeferPage = doc->PageMark();
    NotFinished(o);
    K.LineEnded = true;
    if (B == K.LineStart || !B->PreviousBlock()) {
      K.Result = false;
      StopForPage(K, K.LineStart);
    } else {
      K.Cursor = B->PreviousBlock();
    }
    return;
  }
  if (stuck) Finished(e);
  const bool breaks = page >= 0 && !fixed && K.Columns == 1;
  const float outerTop = top + e->OuterRect.Top;
  const bool crosses = outerTop + e->MarginTop < bottom && top + e->OuterRect.Bottom > bottom;
  if (breaks && !stuck && !e->InPositionedBlock() && !e->IsReplacedElement() && e->SelfFlow &&
      e->HasFlag(efCompletelyDrawn) && !AvoidsInside(e) && !HasDefiniteHeight(e) && e->MaxHeight() > 1e8f && crosses)
    SplitFloat(K, e, HeldInline, HeldBlock);
  if (breaks && !o->InPositionedBlock() && (!e->HasFlag(efCompletelyDrawn) || crosses)) {
    e->EditPagingMarks().FFloatSplitPage = doc->PageMark();
    K.LineEnded = true;
  }
}

bool PagedTallerLine(TLineBreak& K, THtLineBlock* B) {
  TElement* o = K.Owner;
  THtDocument* doc = K.Doc;
  if (!K.Paged || !o || B->IsText() || !AvoidsInside(B->E)) return false;
  if (o->SurfaceTop() + InnerTop(o) + K.Flow->CurY + B->YSize() <= doc->PageBottom() ||
      B->YSize() >= doc->PageHeightPixels / 2 || AbsoluteAncestorSplits(o) || !doc->PageHasInlineContent)
    return false;
  NotFinished(o);
  // The line ends before the block.
  K.Flow->CurX -= B->LogicalWidth;
  K.Size = K.Saved;
  K.LI->Height = K.Size.InnerHeight();
  K.LineEnded = true;
  if (B == K.LineStart || !B->PreviousBlock()) {
    K.Result = false;
    StopForPage(K, K.LineStart);
  } else {
    K.Cursor = B->PreviousBlock();
  }
  return true;
}

bool PagedBoxContinues(TLineBreak& K, THtLineBlock* B) {
  TElement* o = K.Owner;
  TElement* e = B->E;
  if (!K.Paged || !o || !e || B->IsText() || K.Doc->Page < 0 || K.Columns != 1 || o->InFixedBlock() ||
      !OwnerBreaks(o))
    return false;
  const TBaseElementStyle* s = e->BaseStyle();
  const TDisplayStyle d = s ? s->Display() : dsInline;
  if (d != dsInlineBlock && d != dsInlineFlex && d != dsInlineTable) return false;
  return e->SelfFlow && !e->IsReplacedElement() && !e->InPositionedBlock() && !e->HasFlag(efCompletelyDrawn);
}

void InstallLinePaging() {
  TLineBreakerSeams& seams = LineBreakerSeams();
  seams.PageBreakBefore = PageBreakBeforeBlock;
  seams.PagedLineChecks = PagedLineChecks;
  seams.AfterLine = AfterPagedLine;
  seams.PagedTallerLine = PagedTallerLine;
  seams.PagedBoxContinues = PagedBoxContinues;
  seams.PlaceColumnLine = PlaceColumnLine;
}

}  // namespace vyk
