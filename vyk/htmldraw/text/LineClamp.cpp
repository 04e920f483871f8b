// line-clamp in the line breaker: the lines that show something are counted, nested
// block children's lines included, and once the owner's count is reached every later
// block is hidden until the next pass. An owner of fixed height shows lines until it is
// full; in paged output the count goes on from page to page.
#include "vyk/htmldraw/text/LineClamp.h"

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/LineBlockPainting.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBreaker.h"

namespace vyk {

namespace {

// How deep the test for a nested element continued from an earlier page descends.
constexpr int32_t kContinuationDepth = 32;
// Walks from the clamp's first block to the page end stop after this many blocks.
constexpr int32_t kWalkLimit = 1 << 20;

// An empty string is blank, and so is one made only of code units up to U+0020. A no-break space
// (U+00A0) lies above that and counts as content.
bool IsBlank(const String& S) {
  for (char16_t c : S)
    if (c > u' ') return false;
  return true;
}

// The walk stops at LastBlock even where the chain goes on, and gives null when the flow is empty
// or everything up to there is hidden.
THtLineBlock* FirstShown(TFlow* F) {
  THtLineBlock* b = F->FirstBlock;
  while (b && b->Flags.Contains(trfHidden) && b != F->LastBlock) b = b->NextBlock();
  return b && !b->Flags.Contains(trfHidden) ? b : nullptr;
}

THtLineBlock* FirstShownFrom(THtLineBlock* B, TFlow* F) {
  while (B && B->Flags.Contains(trfHidden) && B != F->LastBlock) B = B->NextBlock();
  return B && !B->Flags.Contains(trfHidden) ? B : nullptr;
}

// Null also when the element's flow is Not, so a descent from flow to flow cannot enter the one it
// just came from.
TFlow* OwnFlowOf(const THtLineBlock* B, const TFlow* Not) {
  if (!B || !B->Flags.Contains(trfBlock) || !B->E || !B->E->SelfFlow) return nullptr;
  TFlow* f = B->E->SelfFlow.get();
  return f == Not ? nullptr : f;
}

// S is a block box whose element (or one nested at its start) began on an earlier page.
bool ContinuesNested(THtLineBlock* S, TFlow* F) {
  TFlow* g = OwnFlowOf(S, F);
  for (int32_t depth = 0; g && depth < kContinuationDepth; ++depth) {
    THtLineBlock* first = FirstShown(g);
    // Two nulls compare equal here; OwnFlowOf then gets a null block and ends the descent.
    if (g->FirstNonPrintedBlock != first) return true;
    g = OwnFlowOf(first, g);
  }
  return false;
}

bool IsPositioned(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

// The lines of the clamp already shown before this call; -1 when they cannot be told.
int32_t ShownBefore(TLineBreak& K, THtLineBlock* S) {
  TFlow* f = K.Flow;
  const TFlowClamp& c = f->Clamp();
  THtDocument* doc = K.Doc;
  // Must match the value SetUpLineClamp stores in ClampPageMark, as the two are compared below.
  const int32_t mark = doc ? doc->Page + 3 : 3;
  if (K.Paged && !(doc && doc->FMeasuringWrapPins) && ContinuesNested(S, f)) {
    if (!c.ClampStartBlock) return -1;
    // The same page laid out again must not add its own lines. With 2 lines shown before and 3 on
    // the page, a repeat answers 2 and a later page 5.
    if (c.ClampPageMark == mark) return c.ClampShownBefore;
    if (mark > c.ClampPageMark) return c.ClampShownBefore + c.ClampShownOnPage;
    return -1;
  }
  if (S == FirstShown(f)) return 0;
  // A call starting at the same block as the last set-up repeats that layout, so the count before
  // it still holds.
  if (S == c.ClampStartBlock) return c.ClampShownBefore;
  if (!c.ClampStartBlock) return -1;
  const int32_t next = c.ClampShownBefore + c.ClampShownOnPage;
  if (f->LastBlocktoPrint && S == FirstShownFrom(f->LastBlocktoPrint, f)) return next;
  // A start inside the stretch last set up, short of LastBlocktoPrint, also continues from the
  // lines counted there. With LastBlocktoPrint null the walk runs to the flow's last block.
  int32_t steps = 0;
  for (THtLineBlock* b = c.ClampStartBlock; b && b != f->LastBlocktoPrint && steps < kWalkLimit;
       b = b->NextBlock(), ++steps) {
    if (b == S) return next;
    if (b == f->LastBlock) break;
  }
  return -1;
}

bool LineShowsContent(THtLineBlock* First, THtLineBlock* Last) {
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    if (BlockShowsContent(b)) return true;
    if (b == Last) break;
  }
  return false;
}

void MarkLastCounted(TFlow* F) {
  const TFlowClamp& c = F->Clamp();
  TFlow* g = c.ClampLastFlow;
  // The last counted line may belong to a nested flow, so the mark goes on that flow's record. The
  // index is checked against the present line count before it is used.
  if (g && c.ClampLastLine >= 0 && c.ClampLastLine < g->LineCount())
    g->Lines[size_t(c.ClampLastLine)].ClampMark = true;
}

// Hides what follows the line just placed; false when the lines go on.
bool Cut(TLineBreak& K, bool AlreadyFound) {
  TFlow* f = K.Flow;
  THtLineBlock* last = K.Cursor;
  THtLineBlock* after = last && last != f->LastBlock ? last->NextBlock() : nullptr;
  // ClampStopAfterLine passes true when a nested child has already cut its own content. The cut
  // then stands even if nothing in this flow follows the line.
  if (!AlreadyFound) {
    bool found = false;
    for (THtLineBlock* b = after; b && !found; b = b->NextBlock()) {
      found = BlockShowsContent(b);
      if (b == f->LastBlock) break;
    }
    if (!found) return false;
  }
  TElement* o = K.Owner;
  const float lineBottom = f->CurY + K.LI->Height + K.LI->BottomMargin;
  // The count is used up but the fixed-height owner still has room. With InnerHeight 100,
  // PaddingBottom 10 and a line bottom of 60, ClampStopY becomes 110 and the lines go on. Testing
  // ClampStopY for 0 lets this happen once per call.
  if (K.ClampStopY == 0 && o && (o->SizeFlags & (SizeFlagBit(sfFixedHeight) | SizeFlagBit(sfDefiniteHeight))) != 0 &&
      o->InnerHeight > 0 && o->InnerHeight + o->PaddingBottom - 0.01f > lineBottom) {
    MarkLastCounted(f);
    K.ClampStopY = o->InnerHeight + o->PaddingBottom;
    // Zero ends the counting and sends ClampStopAfterLine to its height test for the remaining
    // lines.
    K.ClampLeft = 0;
    return false;
  }
  TFlowClamp& c = f->EditClamp();
  for (THtLineBlock* b = after; b; b = b->NextBlock()) {
    // Only blocks hidden here enter ClampHidden; one that was hidden already stays out, so the
    // list tells the two apart.
    if (!b->Flags.Contains(trfHidden)) {
      b->Flags.Include(trfHidden);
      c.ClampHidden.push_back(b);
    }
    if (b == f->LastBlock) break;
  }
  MarkLastCounted(f);
  c.ClampCut = after;
  f->LastBlocktoPrint = nullptr;
  c.ClampReached = true;
  return true;
}

}  // namespace

bool BlockShowsContent(const THtLineBlock* B) {
  if (B->Flags.Contains(trfHidden) || !B->InFlow()) return false;
  if (B->Flags.Contains(trfBlock) || B->IsLineBreak()) return true;
  if (B->IsText()) return !IsSpaceOrBreak(B) && !IsBlank(B->DisplayText());
  return !B->IsInlineMarker() && B->LogicalWidth > 0;
}

void SetUpLineClamp(TLineBreak& K) {
  TFlow* f = K.Flow;
  TElement* o = K.Owner;
  THtLineBlock* s = f->FirstBlocktoPrint;
  K.ClampLeft = 0;
  K.ClampStopY = 0;
  K.ClampExhaustedNow = false;
  K.LinesCounted = 0;
  K.LineCounted = K.NestedClamp = K.ChildReached = false;
  // A flow never clamped has nothing to start again.
  if (f->HasClamp()) {
    TFlowClamp& c = f->EditClamp();
    c.ClampCount = 0;
    c.ClampReached = false;
    c.ClampLastFlow = nullptr;
    c.ClampLastLine = -1;
  }
  if (!s) return;
  K.Paged = K.Doc && K.Doc->Paged;
  int32_t shown = 0;
  // A share handed down by a parent's ClampBeforeLine takes precedence over the owner's own style.
  // It is cleared on reading, so it serves one call only.
  if (f->Clamp().ClampCarry > 0) {
    K.ClampLeft = f->Clamp().ClampCarry;
    f->EditClamp().ClampCarry = 0;
  } else {
    const TBaseElementStyle* os = o ? o->BaseStyle() : nullptr;
    if (!os || !os->PropertySet.Contains(cspVykLineClamp)) return;
    const int32_t n = o->LineClampLines();
    if (n <= 0) return;
    // ShownBefore reads the start block, counts and page mark of the previous call, so it has to
    // run before they are overwritten below.
    shown = ShownBefore(K, s);
    if (shown < 0) return;
    if (shown >= n) {
      K.ClampExhaustedNow = true;
      return;
    }
    // With a clamp of 5 and 2 lines shown on earlier pages, 3 are left for this call.
    K.ClampLeft = n - shown;
  }
  TFlowClamp& c = f->EditClamp();
  c.ClampStartBlock = s;
  c.ClampShownBefore = shown;
  c.ClampShownOnPage = 0;
  c.ClampPageMark = K.Doc ? K.Doc->Page + 3 : 3;
}

bool ClampExhaustedLine(TLineBreak& K) {
  TFlow* f = K.Flow;
  // ClampExhaustedNow stays set for the whole call; the second test limits the hiding to the line
  // that starts at the first block to print.
  if (!K.ClampExhaustedNow || K.LineStart != f->FirstBlocktoPrint) return false;
  TFlowClamp& c = f->EditClamp();
  for (THtLineBlock* b = f->FirstBlocktoPrint; b; b = b->NextBlock()) {
    if (!b->Flags.Contains(trfHidden)) {
      b->Flags.Include(trfHidden);
      c.ClampHidden.push_back(b);
    }
    if (b == f->LastBlock) break;
  }
  // Unlike Cut, which keeps the line just placed, this hides the starting block too, so the cut
  // lies at that block.
  c.ClampCut = f->FirstBlocktoPrint;
  f->LastBlocktoPrint = nullptr;
  c.ClampReached = true;
  return true;
}

void ClampBeforeLine(TLineBreak& K) {
  K.LineCounted = K.NestedClamp = K.ChildReached = false;
  if (K.ClampLeft <= 0 || !K.LI->IsBlock || !K.LI->FirstBox) return;
  TElement* e = K.LI->FirstBox->E;
  const TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
  if (!s || !e->SelfFlow || e->SelfFlow.get() == K.Flow) return;
  const TDisplayStyle d = s->Display();
  // These boxes get no share, and ClampCountLine adds nothing for their lines. A child with its
  // own line-clamp is among them and follows its own count.
  if ((d != dsBlock && d != dsListItem) || OfClassNamed(e, "TTableElement") || e->IsReplacedElement() ||
      IsPositioned(s) || s->Float() != fNone || e->ColumnCount() > 1 || e->HasFlag(efVertical) ||
      e->LineClampLines() > 0)
    return;
  TFlowClamp& c = e->SelfFlow->EditClamp();
  // With ClampLeft 5 and 2 lines counted so far, the child may show 3. Its results are reset as
  // well, so that ClampCountLine cannot pick up those of an earlier layout.
  c.ClampCarry = K.ClampLeft - K.LinesCounted;
  c.ClampCount = 0;
  c.ClampReached = false;
  c.ClampLastFlow = nullptr;
  c.ClampLastLine = -1;
  K.NestedClamp = true;
}

void ClampCountLine(TLineBreak& K) {
  TFlow* f = K.Flow;
  if (K.NestedClamp) {
    TFlow* c = K.LI->FirstBox->E->SelfFlow.get();
    TFlowClamp& child = c->EditClamp();
    TFlowClamp& own = f->EditClamp();
    int32_t n = child.ClampCount;
    // In paged output a child whose first and last blocks to print coincide adds no lines,
    // whatever its count says.
    if (K.Paged && c->FirstBlocktoPrint == c->LastBlocktoPrint) n = 0;
    K.LinesCounted += n;
    if (n > 0) {
      // Passing on the child's last flow and line lets MarkLastCounted reach the innermost line
      // through several levels of nesting.
      own.ClampLastFlow = child.ClampLastFlow;
      own.ClampLastLine = child.ClampLastLine;
    }
    own.ClampCount = own.ClampShownOnPage = K.LinesCounted;
    K.ChildReached = child.ClampReached;
    // A share the child did not take up must not linger, or a later SetUpLineClamp on its flow
    // would use it.
    child.ClampCarry = 0;
  } else if (K.ClampLeft > 0 && !K.LI->IsBlock && LineShowsContent(K.LineStart, K.Cursor)) {
    ++K.LinesCounted;
    TFlowClamp& own = f->EditClamp();
    own.ClampCount = own.ClampShownOnPage = K.LinesCounted;
    own.ClampLastFlow = f;
    own.ClampLastLine = f->Line;
    K.LineCounted = true;
  }
}

bool ClampStopAfterLine(TLineBreak& K) {
  // Without lines left there is either no clamp or a height to fill. In the second case the cut
  // comes at the first line whose bottom reaches ClampStopY, within 0.01.
  if (K.ClampLeft < 1) {
    if (K.ClampStopY > 0 && K.Flow->CurY + K.LI->Height + K.LI->BottomMargin >= K.ClampStopY - 0.01f)
      return Cut(K, false);
    return false;
  }
  if (K.LI->IsBlock) return K.NestedClamp && K.LinesCounted >= K.ClampLeft && Cut(K, K.ChildReached);
  // A line that shows nothing leaves LineCounted false and so cannot trigger the cut.
  return K.LineCounted && K.LinesCounted >= K.ClampLeft && Cut(K, false);
}

// Only the clamp members are assigned, so the float seams set by InstallLineFloats stay in place
// whichever is installed first.
void InstallLineClamp() {
  TLineBreakerSeams& seams = LineBreakerSeams();
  seams.SetUpClamp = SetUpLineClamp;
  seams.ClampExhausted = ClampExhaustedLine;
  seams.ClampBeforeLine = ClampBeforeLine;
  seams.ClampCountLine = ClampCountLine;
  seams.ClampStop = ClampStopAfterLine;
}

}  // namespace vyk
