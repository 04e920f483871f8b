/*
 * Decides when a flex container is really laid out, when an earlier layout is reused, and how such
 * a container meets a page break. The line breaker enters through the hook installed at the end:
 * unpaged flows go to the memo, paged ones first to a fit attempt that turns paging off and runs
 * through the same memo. A memo entry holds while the layout generation, the container's content
 * stamp and its size inputs are unchanged, so box re-sizing must stamp the containers above it. A
 * separate pass counts the text that stays visible on the recorded pages.
 */
#include "vyk/htmldraw/text/FlexMemo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/text/FlexLines.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

constexpr int32_t kMaxStampedContainers = 100000;
// Each attempt adds at most kFitBudget to the document's FitWork. With attempts that use their
// full 4000, the sum reaches 300000 after 75; the test is strict, so one more still runs.
constexpr int32_t kFitWorkLimit = 300000;
constexpr int32_t kFitBudget = 4000;
constexpr int32_t kMaxFitDepth = 10;

bool HasSize(const TStyledHTMLNode* N, TCSSSizeFlag F) { return N && (N->SizeFlags & SizeFlagBit(F)) != 0; }

// Restores a counter or flag when the scope ends, also on an exception.
template <class T>
class TRestore {
 public:
  TRestore(T& Ref, T During) : FRef(Ref), FSaved(Ref) { Ref = During; }
  ~TRestore() { FRef = FSaved; }

 private:
  T& FRef;
  T FSaved;
};

// Exact comparison on purpose for a memo key: the slightest difference means a fresh layout.
bool SameRect(const TRectF& A, const TRectF& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// Blocks may be linked beyond LastBlock, so the walk ends there; null when the flow is empty or
// all its blocks are hidden.
THtLineBlock* FirstShownBlock(TFlow* F) {
  for (THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) {
    if (!b->Flags.Contains(trfHidden)) return b;
    if (b == F->LastBlock) break;
  }
  return nullptr;
}

// Looks at every container above O, because columns, fixed blocks and table parts up there rule
// out a fit attempt however simple O itself is. The step bound ends a damaged chain.
bool BlocksFit(TElement* O) {
  int32_t steps = 0;
  for (TStyledHTMLNode* c = O->Container; c && steps < 99999; c = c->Container, ++steps) {
    TBaseElementStyle* s = c->BaseStyle();
    if (c->ColumnCount() > 1 || c->InFixedBlock()) return false;
    if (s) {
      const TDisplayStyle d = s->Display();
      if (d == dsTable || d == dsTableRow || d == dsTableRowGroup || d == dsTableCell || d == dsInlineTable)
        return false;
    }
    if (c->Container == c) break;
  }
  return true;
}

}  // namespace

bool CalcFlexLinesMemo(TFlow* Flow, bool MeasureOnly) {
  TElement* o = Flow->Owner;
  THtDocument* d = o ? o->Document : nullptr;
  // While paging, or after a timeout, the memo is neither read nor written.
  if (!d || !d->FlexMemoOn || d->Paged || d->LayoutTimedOut) {
    if (d) ++d->FlexLineRuns;
    return CalcFlexLines(Flow, MeasureOnly);
  }
  // From here on, changes stamp their containers; without stamps an entry could not notice changed
  // content.
  d->StampingOn = true;
  ++d->FlexMemoCalls;
  if (!Flow->Memo) Flow->Memo = std::make_unique<TFlowFlexMemo>();
  TFlowFlexMemo& memo = *Flow->Memo;
  if (memo.Generation != d->LayoutGeneration) {
    memo.Generation = d->LayoutGeneration;
    memo.Valid = false;
  }
  // The inputs are copied before the layout runs, since it may change these very fields; the entry
  // must describe what went in.
  const float iw = o->InnerWidth, ih = o->InnerHeight, bottom = Flow->ContentBottom;
  const TRectF outer = o->OuterRect;
  const uint32_t flags = o->SizeFlags;
  // A negative document fuse means the default. With 200000, the first call that may be answered
  // from memory is number 200001.
  const int64_t fuse = d->FlexMemoFuse() >= 0 ? d->FlexMemoFuse() : kFlexMemoFuse;
  if (memo.Valid && d->FlexMemoCalls > fuse && memo.Stamp == o->ContentStamp && memo.InnerWidth == iw &&
      memo.InnerHeight == ih && SameRect(memo.OuterRect, outer) && memo.ContentBottom == bottom &&
      memo.SizeFlags == flags && memo.MeasureOnly == MeasureOnly) {
    ++d->FlexLineRunsSkipped;
    // Only the answer is returned; the flow's line table stays as the last run left it.
    return memo.Result;
  }
  ++d->FlexLineRuns;
  const bool result = CalcFlexLines(Flow, MeasureOnly);
  memo.InnerWidth = iw;
  memo.InnerHeight = ih;
  memo.OuterRect = outer;
  memo.ContentBottom = bottom;
  memo.SizeFlags = flags;
  memo.MeasureOnly = MeasureOnly;
  // Taken after the layout, unlike the sizes: stamps set during the run itself must not make the
  // new entry stale at once.
  memo.Stamp = o->ContentStamp;
  memo.Result = result;
  memo.Valid = true;
  return result;
}

// E itself is not stamped, only what contains it. All of them get the same new number, and the
// walk ends at the document or at a node that is its own container.
void StampContainers(TElement* E) {
  THtDocument* d = E ? E->Document : nullptr;
  if (!d) return;
  const int64_t stamp = ++d->ContentStamp;
  int32_t n = 0;
  for (TStyledHTMLNode* c = E->Container; c && n < kMaxStampedContainers; c = c->Container, ++n) {
    if (TElement* e = TElement::From(c)) e->ContentStamp = stamp;
    if (c == d || c->Container == c) break;
  }
}

float TElement::RecalcBoxWidth() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return OuterRect.Right;
  if (Document && Document->StampingOn) {
    StampContainers(this);
    // The walk above starts at the container, so the element takes the stamp itself; its own memo
    // depends on the box being changed here.
    ContentStamp = Document->ContentStamp;
  }
  const float dx = InnerDeltaX() + OuterDeltaX(), dy = InnerDeltaY() + OuterDeltaY();
  // Good for one call only: the flag is cleared at once, and the right edge is saved before the
  // sizes are recomputed.
  const bool keepRight = FKeepBoxRight;
  FKeepBoxRight = false;
  const float right = OuterRect.Right;
  CalcReplacedSize(dx, dy, TStyledHTMLNode::MinWidth(), MaxWidth());
  const TDisplayStyle d = s->Display();
  // Without a definite width these shrink to their content instead of filling the container.
  if ((d == dsInlineBlock || d == dsInlineFlex) && !HasSize(this, sfDefiniteWidth)) InnerWidth = MaxContentWidth();
  OuterRect.Right = keepRight ? right : OuterRect.Left + InnerWidth + dx;
  if (d == dsInline) return OuterRect.Right;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = ChildElement(i);
    TBaseElementStyle* cs = c ? c->BaseStyle() : nullptr;
    if (!cs) continue;
    const TDisplayStyle cd = cs->Display();
    const bool block = cd == dsBlock || cd == dsTable || cd == dsTableRow || cd == dsTableRowGroup ||
                       cd == dsListItem || cd == dsFlex;
    if ((!c->IsText() && block) || c->IsReplacedElement()) c->RecalcBoxWidth();
  }
  return OuterRect.Right;
}

void RecalcBoxWidth(TElement* E) { E->RecalcBoxWidth(); }

// All or nothing: either the whole container fits and its unpaged lines stay, or the flow's line
// state is put back. The cheap refusals come first and leave Needed at -1, so the caller does not
// move the container to the next page because of them.
bool FlexFitOnPage(TFlow* Flow, bool MeasureOnly, bool& FlexResult, float* Needed) {
  FlexResult = false;
  if (Needed) *Needed = -1;
  TElement* o = Flow->Owner;
  THtDocument* d = o ? o->Document : nullptr;
  TBaseElementStyle* s = o ? o->BaseStyle() : nullptr;
  if (!d || !s || !d->Paged || d->FMeasuringWrapPins || d->LayoutTimedOut || d->FitWork > kFitWorkLimit) return false;
  const TElementPosition pos = s->Position();
  if ((pos != epStatic && pos != epRelative) || s->Float() != fNone || o->InFixedBlock() || o->ColumnCount() > 1 ||
      o->HasFlag(efVertical) || o->IsReplacedElement() || o->Before() || o->After())
    return false;
  // Part of the container was printed on an earlier page, so it can no longer be placed as a
  // whole.
  if (!Flow->FirstBlock || FirstShownBlock(Flow) != Flow->FirstNonPrintedBlock) return false;
  if (!BlocksFit(o)) return false;

  const float bottom = d->PageBottom();
  const float top = o->SurfaceTop() + o->InnerRect().Top;
  // With a page of 1000 and margins of 50 and 50 this is 450: a container whose known bottom lies
  // further than that below the page end is not tried.
  const float halfBody = (d->PageHeightPixels - float(d->PageMargins[0] + d->PageMargins[2])) / 2;
  // A document paged from the start has no unpaged bottom yet: the attempt itself finds
  // it (only the quick distance check needs it).
  // Deliberately not refused for items aligned to the end or the centre, or for text
  // straight in the container: the line breaker, which would take over, lays the items
  // out one under the other, and a row or a centred cover is lost.
  if (Flow->FlexBottomSet && top + Flow->FlexBottom > bottom + halfBody) return false;

  // One budget is shared by all children, so many small subtrees cost no more than one large one.
  int32_t budget = kFitBudget, maxLevel = 0;
  bool inlineContent = false;
  for (int32_t i = 0; i < o->Count(); ++i) {
    TElement* c = o->ChildElement(i);
    if (!c) continue;
    if (!c->IsPlainFlowContent(o, 1, maxLevel, budget, inlineContent) || maxLevel > kMaxFitDepth) return false;
  }
  d->FitWork += kFitBudget - std::max(0, budget);
  ++d->FlexFitTried;

  const int32_t line = Flow->Line;
  const std::vector<THtLineInfo> lines = Flow->Lines;
  const float curX = Flow->CurX, curY = Flow->CurY, contentBottom = Flow->ContentBottom;
  {
    TRestore<bool> unpaged(d->Paged, false);
    // Tells flex containers nested in this one that they are laid out inside an attempt; the hook
    // then clears their stopping block.
    TRestore<int32_t> depth(d->UnpagedFitDepth, d->UnpagedFitDepth + 1);
    FlexResult = CalcFlexLinesMemo(Flow, MeasureOnly);
  }
  d->Paged = true;
  // Kept even when the attempt fails, so that the distance check above can refuse the next one
  // without a layout.
  Flow->FlexBottom = Flow->ContentBottom;
  Flow->FlexBottomSet = true;
  float end = top;
  if (!d->LayoutTimedOut) {
    float h = HasSize(o, sfDefiniteHeight) ? o->InnerHeight : std::max(o->ContentHeight, Flow->ContentBottom);
    // The minimum wins over the maximum: height 250, maximum 200 and minimum 300 give 300.
    h = std::max(std::min(h, o->MaxHeight()), o->MinHeight());
    end = top + h;
    if (bottom + 0.6f >= end) {
      // Descendants can stick out of the container's own box, for instance below a definite
      // height, so their bottoms must fit too. The walk is only paid for once the box itself fits.
      int32_t left = kFitBudget;
      for (int32_t i = 0; i < o->Count(); ++i)
        if (TElement* c = o->ChildElement(i)) end = std::max(end, DescendantsBottom(c, left));
      if (bottom + 0.6f >= end) {
        Flow->LastBlocktoPrint = nullptr;
        d->PageHasBlockContent = true;
        if (inlineContent) d->PageHasInlineContent = true;
        ++d->FlexFitKept;
        return true;
      }
    }
  }
  if (Needed && !d->LayoutTimedOut) *Needed = std::max(0.0f, end - top);
  Flow->Line = line;
  Flow->Lines = lines;
  Flow->CurX = curX;
  Flow->CurY = curY;
  Flow->ContentBottom = contentBottom;
  return false;
}

bool WaitForNextPage(TFlow* Flow, float Needed) {
  TElement* o = Flow->Owner;
  THtDocument* d = o ? o->Document : nullptr;
  // The page must already hold something. Deferring from an empty page would gain no room and
  // could repeat on every page.
  if (!d || !d->Paged || d->Page < 0 || !(d->PageHasBlockContent || d->PageHasInlineContent)) return false;
  const float body = d->PageHeightPixels - float(d->PageMargins[0] + d->PageMargins[2]);
  // With a body of 900, a container of 700 waits, while one of 950 would not fit on the next page
  // either and is left to be split.
  if (Needed <= 0 || Needed > body) return false;
  // Nothing of the container is printed on this page; it starts the next one whole.
  o->SetFlag(efCompletelyDrawn, false, true, false, nullptr);
  Flow->LastBlocktoPrint = Flow->FirstNonPrintedBlock;
  // One blank line remains, because Line is 0 and must index an existing entry.
  Flow->Lines.assign(1, THtLineInfo());
  Flow->Line = 0;
  Flow->CurY = 0;
  Flow->ContentBottom = 0;
  return true;
}

// Replays each page's records in order, tracking matrix and clip as drawing would, and counts the
// characters of text records that the clip leaves visible.
int32_t THtDocument::SeenTextLength() {
  if (!Surface) return 0;
  THtCanvas* g = Surface->G();
  int32_t seen = 0;
  struct TState {
    THtMatrixData M;
    TRectF Clip;
    bool HasClip;
  };
  for (int32_t p = 0; p < g->PageCount(); ++p) {
    auto* page = dynamic_cast<THtPageMeta*>(g->GetPage(p));
    if (!page || !page->Meta) continue;
    TState cur{HtIdentityMatrix(), TRectF{}, false};
    std::vector<TState> stack;
    for (int32_t i = 0; i < page->Meta->Count(); ++i) {
      THtMetaCanvasRec* r = page->Meta->GetRec(i);
      if (auto* st = dynamic_cast<THtMetaStateRec*>(r)) {
        if (st->Save) {
          stack.push_back(cur);
        } else if (!stack.empty()) {
          // A restore without a matching save is ignored.
          cur = stack.back();
          stack.pop_back();
        }
      } else if (auto* m = dynamic_cast<THtMetaMatrixRec*>(r)) {
        cur.M.Multiply(m->M);
      } else if (auto* c = dynamic_cast<THtMetaClipRec*>(r)) {
        TRectF clip;
        if (c->Path) {
          c->Path->GetBounds(clip, nullptr);
          // A path with empty bounds leaves the clip as it was.
          if (clip.Right <= clip.Left && clip.Bottom <= clip.Top) continue;
          clip = cur.M.TransformRect(clip);
        } else {
          clip = cur.M.TransformRect(c->Clip);
        }
        if (cur.HasClip) {
          clip = TRectF{std::max(clip.Left, cur.Clip.Left), std::max(clip.Top, cur.Clip.Top),
                        std::min(clip.Right, cur.Clip.Right), std::min(clip.Bottom, cur.Clip.Bottom)};
        }
        cur.Clip = clip;
        cur.HasClip = true;
      } else if (auto* t = dynamic_cast<THtMetaTextRec*>(r)) {
        if (cur.HasClip) {
          const TRectF tr = cur.M.TransformRect(t->R);
          // Only the vertical overlap counts, and it must exceed half a unit: with a clip from 0
          // to 100, text starting at 99.6 is left out.
          if (!(tr.Bottom > cur.Clip.Top + 0.5f && tr.Top < cur.Clip.Bottom - 0.5f)) continue;
        }
        // Control characters, spaces, no-break and zero-width spaces do not count. Units are
        // UTF-16, so a surrogate pair counts as two.
        for (char16_t ch : t->Text)
          if (ch > 0x20 && ch != 0xA0 && ch != 0x200B) ++seen;
      }
    }
  }
  return seen;
}

void InstallFlexLayout() {
  ElementLayoutSeams().StampContainers = [](TElement* E) {
    if (E->Document && E->Document->StampingOn) StampContainers(E);
  };
  LineBreakerSeams().FlexLines = [](TLineBreak& K) {
    TElement* o = K.Owner;
    TBaseElementStyle* s = o ? o->BaseStyle() : nullptr;
    if (!s || (s->Display() != dsFlex && s->Display() != dsInlineFlex)) return false;
    TFlow* f = K.Flow;
    THtDocument* d = K.Doc;
    const bool paged = d && d->Paged;
    // A justified column skips the fit attempt even while paging; the memo call then goes straight
    // to the flex builder.
    if (!paged || o->JustifiedColumnFlex()) {
      K.Result = CalcFlexLinesMemo(f, K.MeasureOnly);
      if (!paged) {
        f->FlexBottom = f->ContentBottom;
        f->FlexBottomSet = true;
        if (d && d->UnpagedFitDepth > 0) f->LastBlocktoPrint = nullptr;
      }
      return true;
    }
    bool result = false;
    float needed = -1;
    if (FlexFitOnPage(f, K.MeasureOnly, result, &needed)) {
      K.Result = result;
      return true;
    }
    if (needed >= 0 && WaitForNextPage(f, needed)) {
      K.Result = false;
      return true;
    }
    // Neither kept nor deferred: the line breaker lays the container out itself.
    return false;
  };
}

}  // namespace vyk
