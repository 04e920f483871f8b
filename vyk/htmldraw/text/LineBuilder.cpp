// The current line builder: one line of a flow is finished. Its blocks get their places
// along the line (a right-to-left line runs its pen below zero and is mirrored at the
// end), trailing white space is trimmed, and the line is aligned beside the floats.
#include "vyk/htmldraw/text/LineBuilder.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/Justify.h"
#include "vyk/htmldraw/text/LineMetrics.h"
#include "vyk/htmldraw/text/LineSize.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// Finishing a line is a chain of passes over one TCurrentLine, driven by TFlow::CalcCurrentLine.
// Directions and justification are settled first, then a walk along the blocks sets each Left and
// leaves the pen in the flow's CurX. Trailing space is then taken back off that pen and the rest
// becomes the line's width. Float offsets, alignment and final block positions follow, and they
// need that width. CurX is signed (negative on a right-to-left line) up to the trim and a plain
// width afterwards, so the passes cannot be swapped. Steps that belong to other parts are optional
// function pointers, tested before they are called.
TLineBuilderSeams& LineBuilderSeams() {
  static TLineBuilderSeams seams;
  return seams;
}

namespace {

int32_t Round(float V) { return int32_t(HtRoundHalfEven(double(V))); }

// Spaces under pre and pre-wrap are not in this list, so they keep their width at a line end where
// this is asked.
bool Collapses(TWhiteSpace Ws) { return Ws == wsNormal || Ws == wsNowrap || Ws == wsPreLine; }

bool IsTab(const THtLineBlock* B) { return B->Flags.Contains(trfTab); }

bool IsRtl(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Direction() == cdRTL;
}

// Reads the alignment from the style, not from the line, so the last line of a justified paragraph
// still counts although its own Align has been changed to left or right.
bool IsRtlOrJustified(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && (s->Direction() == cdRTL || s->TextAlign() == thJustify);
}

bool DeclaresLtr(TElement* E) {
  return LineBuilderSeams().DeclaresLtrDirection && LineBuilderSeams().DeclaresLtrDirection(E);
}

// The tolerance grows with the smaller magnitude but never drops below 0.0001: 200 and 200.01 are
// the same (0.01 against 0.02), 1 and 1.01 are not.
bool SameWithin(float A, float B) {
  return std::fabs(A - B) <= std::max(0.0001f, 0.0001f * std::min(std::fabs(A), std::fabs(B)));
}

bool IsAtomicInline(const THtLineBlock* B) {
  if (B->IsText() || !B->E) return false;
  if (B->E->IsReplacedElement()) return true;
  const TBaseElementStyle* s = B->E->BaseStyle();
  const TDisplayStyle d = s ? s->Display() : dsInline;
  return d == dsInlineBlock || d == dsInlineFlex || d == dsInlineTable;
}

// Closes the opposite-direction run from L.RunStart: laid out in reverse order, ending
// at the pen. Current is the block that closed it (the block after the line at the end).
void PlaceReversedRun(TCurrentLine& L, THtLineBlock* Current) {
  // The pen stands just past the run. On a left-to-right line a run of widths 30 and 20 that began
  // at 100 has its pen at 150, so its blocks get Left 120 and 100: the first block ends up
  // rightmost.
  float x = L.Flow->CurX;
  THtLineBlock* stop = Current && Current->Bidi == L.RunStart->Bidi ? Current->NextBlock() : Current;
  // TrimTrailingSpace later takes the trailing spaces off the pen, so the run is shifted by their
  // width beforehand. Otherwise its visible text would stand off by that width once the line has
  // shrunk.
  if (L.TrailStart) {
    const float d = HangingTrailWidth(L.RunStart, stop, L.TrailStart, L.LastBox->NextBlock());
    x += L.LineRTL ? d : -d;
  }
  for (THtLineBlock* t = L.RunStart; t && t != stop; t = t->NextBlock()) {
    // Only a left-to-right line needs this: on a mixed right-to-left line CalcCurrentLine has
    // already turned such numbers into bdLTR and cleared the flag.
    if (!L.LineRTL && t->NumberInRtl && t->Bidi == bdRTL) {
      // A number inside the right-to-left text keeps its own order, first digit leftmost.
      THtLineBlock* last = t;
      float w = t->InFlow() ? t->LogicalWidth : 0;
      for (THtLineBlock* u = t->NextBlock(); u && u != stop && u->NumberInRtl && u->Bidi == bdRTL; u = u->NextBlock()) {
        last = u;
        if (u->InFlow()) w += u->LogicalWidth;
      }
      // The whole group of numbers is stepped over at once, then filled forwards. Numbers 10 and
      // 12 wide that end at 150 start at 128 and get Left 128 and 138.
      x -= w;
      float p = x;
      for (THtLineBlock* u = t;; u = u->NextBlock()) {
        u->Left = p;
        if (u->InFlow()) p += u->LogicalWidth;
        if (u == last) break;
      }
      // Resumes at the end of the group; the loop's own step then moves to the block after it.
      t = last;
      continue;
    }
    // On a right-to-left line Left holds the block's right edge, below zero, until PlaceInlineLine
    // mirrors it, hence the opposite sign here. Out-of-flow blocks take the current x without
    // moving it.
    if (t->InFlow()) x += L.LineRTL ? t->LogicalWidth : -t->LogicalWidth;
    t->Left = x;
  }
  // Without the reset the next block of the base direction would lay this run out a second time.
  L.RunStart = nullptr;
}

// Moves tab block B to its tab stop; the pen has passed B already.
void JumpTab(TCurrentLine& L, THtLineBlock* B) {
  TFlow* f = L.Flow;
  const TLineBuilderSeams& seams = LineBuilderSeams();
  L.HasTab = true;
  float origin = 0;
  int32_t n = 1;
  if (f->UseTabOrigin) {
    origin = f->TabOriginX + (f->Line == f->IndentLine ? float(f->TextIndent) : 0);
    // The stops to jump are the run's count less those skipped, but at least one: a count of 3
    // with 1 skipped jumps 2, and a count of 0 still jumps 1.
    n = std::max(1, std::max(B->Count, 1) - B->TabSkip());
  }
  // The number of stops matters only to the seam; the fallback call to CustomTabStop does not
  // receive it.
  auto jump = [&](float X) {
    return seams.TabJump ? seams.TabJump(f, B, L.LastBox, X, n) : f->CustomTabStop(B, L.LastBox, X);
  };
  if (L.LineRTL) {
    // Turns the negative pen into the positive distance at which the tab starts: a pen of -60
    // after a tab 10 wide gives 50. The stop found is negated again when it goes back into CurX.
    float x = -f->CurX - B->LogicalWidth;
    if (f->UseTabOrigin) {
      x = jump(x + origin) - origin;
    } else {
      // A second tab landing on the same stop goes on to the next one.
      if (SameWithin(x + origin, L.LastTabPen)) x += 2;
      x = f->CustomTabStop(B, L.LastBox, x + origin) - origin;
    }
    L.LastTabPen = x;
    f->CurX = -x;
    B->LogicalWidth = B->X() - f->CurX;
  } else {
    if (f->UseTabOrigin) {
      f->CurX = jump(f->CurX - B->LogicalWidth + origin) - origin;
    } else {
      // The tab's own width is subtracted because PenWalk has already added it. This also lets a
      // second walk start from the same place, though the first one changed the width.
      if (SameWithin(f->CurX - B->LogicalWidth + origin, L.LastTabPen)) f->CurX += 2;
      f->CurX = f->CustomTabStop(B, L.LastBox, f->CurX - B->LogicalWidth + origin) - origin;
    }
    L.LastTabPen = f->CurX;
    B->LogicalWidth = f->CurX - B->X();
  }
  L.LastTabBlock = B;
  // Still signed here; CalcCurrentLine takes the absolute value when it justifies the text after
  // the last tab.
  L.TabEndPen = f->CurX;
}

// May run twice for one line, when text after a tab is justified, so it resets the pen, the open
// run and the tab state before it starts.
void PenWalk(TCurrentLine& L) {
  TFlow* f = L.Flow;
  f->CurX = float(L.StartX);
  if (f->Line == f->IndentLine && f->DecimalShift > 0) f->CurX += f->DecimalShift;
  const float lineStart = f->CurX;
  L.RunStart = nullptr;
  L.LastTabPen = -1;
  L.HasTab = false;
  f->DecimalTab = false;
  L.LastTabBlock = nullptr;
  for (THtLineBlock* b = L.FirstBox; b; b = b->NextBlock()) {
    b->Left = f->CurX;
    b->Line = f->Line;
    b->NestLvl = 0;
    if (b->Flags.Contains(trfInlineStart) && b->E && b->E->LineBlocks.Count() > 1)
      b->E->LineBlocks.GetBlock(1)->Line = f->Line;
    // An out-of-flow block records the pen as its Left but does not advance it. The trfProcessed
    // flag keeps its layout from being asked for again on the second walk.
    if (b->Flags.Contains(trfOutofFlow)) {
      if (!b->Flags.Contains(trfProcessed)) {
        if (LineBuilderSeams().CalcLayout && b->E && LineBuilderSeams().CalcLayout(b->E)) L.Result = true;
        b->Flags.Include(trfProcessed);
        f->NoteProcessedBlock(b);
      }
    } else {
      if (b->Flags.Contains(trfBlock)) {
        // Only the marks of inline boxes it is inside can stand before a block box on its
        // line; their edges are not on that line (CSS 2.1 9.2.1.1), so they push it nowhere.
        b->Left = lineStart;
        // From here on the line is no longer treated as inline: CalcCurrentLine skips float
        // offsets, alignment and inline placement and leaves the line to the PlaceBlockLine seam.
        L.IsBlockLine = true;
        L.LI->FirstBox = b;
        L.LI->IsBlock = true;
        L.AddsToBottom = true;
      } else {
        // A line of nothing but blanks and inline end marks leaves ContentBottom alone; a line
        // break is enough to make the line count.
        if (b->IsLineBreak() || (!b->Flags.Contains(trfBlank) && !b->Flags.Contains(trfInlineEnd)))
          L.AddsToBottom = true;
        if (b->IsText()) {
          if (!L.HasTextContent) {
            const TBaseElementStyle* s = b->E ? b->E->BaseStyle() : nullptr;
            // Blanks count as text only where white space is preserved, under pre or pre-wrap.
            if (!b->Flags.Contains(trfBlank) || (s && (s->WhiteSpace == wsPre || s->WhiteSpace == wsPreWrap)))
              L.HasTextContent = true;
          }
        } else if (IsAtomicInline(b)) {
          L.HasAtomicInline = true;
          if (!b->E->IsReplacedElement() && b->E->SelfFlow) L.HasInlineBlockFlow = true;
        }
        // A block whose direction is neither bdLTR nor bdRTL is neither opposite nor base: it
        // stays inside a run that is open but does not open or close one.
        const bool opposite = (L.LineRTL && b->Bidi == bdLTR) || (!L.LineRTL && b->Bidi == bdRTL);
        const bool base = (L.LineRTL && b->Bidi == bdRTL) || (!L.LineRTL && b->Bidi == bdLTR);
        // A lone opposite block at the line end needs no reversal, so it opens no run. If a run is
        // already open, the last box joins it and the call after the loop closes it.
        if (opposite && b != L.LastBox) {
          if (!L.RunStart) L.RunStart = b;
        } else if (base && L.RunStart) {
          // Called before the pen passes b, so the run ends exactly where b starts.
          PlaceReversedRun(L, b);
        }
      }
      f->CurX += L.LineRTL ? -b->LogicalWidth : b->LogicalWidth;
      // Unlike only under the owner's own stops, every tab: without them it goes to the
      // default stops (TFlow::CustomTabStop).
      if (IsTab(b)) JumpTab(L, b);
    }
    if (b == L.LastBox) break;
  }
  if (L.RunStart) PlaceReversedRun(L, L.LastBox->NextBlock());
}

bool IsSpaceOrWbr(const THtLineBlock* B) { return B->IsBlankSpace() || B->IsEmptyWbr(); }

// Takes trailing blank spaces and empty wbr runs back from the pen, from B backwards.
THtLineBlock* TrimBack(TCurrentLine& L, THtLineBlock* B) {
  // Stops at the first box, so a line that starts with a blank keeps that blank's width. Only the
  // pen moves back; the blocks keep their own widths and places.
  while (B && B != L.FirstBox && IsSpaceOrWbr(B)) {
    L.Flow->CurX += L.LineRTL ? B->LogicalWidth : -B->LogicalWidth;
    B = B->PreviousBlock();
  }
  return B;
}

void TrimTrailingSpace(TCurrentLine& L) {
  TElement* owner = L.Flow->Owner;
  // Without a scan, trimming starts at the very last box, and any block there that is not a space
  // or empty wbr stops it at once.
  THtLineBlock* b = L.LastBox;
  if (L.TrailScan) b = LastContentBlock(L.FirstBox, L.LastBox, L.IsLastLine, L.MarkPlacement && IsRtlOrJustified(owner));
  const bool plainLtr = L.FirstBox != L.LastBox && !L.LineRTL && !L.HasRTL && !L.EmbeddedReorder;
  if (plainLtr) b = LastContentBlock(L.FirstBox, L.LastBox, L.IsLastLine, false);
  const THtLineBlock* start = b;
  b = TrimBack(L, b);
  // Goes on only if a space was really trimmed and another collapsible one hides behind a
  // transparent block.
  if (!(L.TrailScan || plainLtr) || b == start || !FollowsCollapsibleSpace(b, L.FirstBox)) return;
  if (owner && owner->KeepsHangingSpace(L.LastBox)) return;
  // Spaces hidden behind inline end marks are trimmed too.
  do {
    while (b && b != L.FirstBox && b->IsTransparent()) b = b->PreviousBlock();
    // For text, space, end mark, space: the first trim takes the last space and stops at the mark,
    // then this step passes the mark and takes the other space. The loop ends at the first box at
    // the latest.
    b = TrimBack(L, b);
  } while (FollowsCollapsibleSpace(b, L.FirstBox));
}

// A list item whose marker stands inside, on its first line.
bool InsideMarkerLine(TCurrentLine& L) {
  TFlow* f = L.Flow;
  TBaseElementStyle* s = f->Owner ? f->Owner->BaseStyle() : nullptr;
  return f->Line == f->IndentLine && s && s->Display() == dsListItem && s->ListStylePosition() == lspInside &&
         s->ListStyleType() != lstNone;
}

// An inline marker or text run of a relatively positioned inline element moves by its
// top and left offsets.
void ShiftRelative(THtLineBlock* B) {
  TBaseElementStyle* s = B->E ? B->E->BaseStyle() : nullptr;
  if (!s || s->Position() != epRelative || s->Display() != dsInline) return;
  TMeasure m;
  s->TopOffset(m);
  if (!m.GetAuto()) B->Top += m.PxF();
  s->LeftOffset(m);
  if (!m.GetAuto()) B->Left += m.PxF();
}

// Floats and display: block boxes keep the Left they already have; the other blocks take the
// alignment shift and, on a right-to-left line, the mirroring.
bool MovesAlongLine(const THtLineBlock* B) {
  if (B->IsText()) return true;
  const TBaseElementStyle* s = B->E ? B->E->BaseStyle() : nullptr;
  return !s || (s->Float() == fNone && s->Display() != dsBlock);
}

void PlaceInlineLine(TCurrentLine& L) {
  TFlow* f = L.Flow;
  const TLineBuilderSeams& seams = LineBuilderSeams();
  L.Result = true;
  // The margin has to be in Y before the blocks are placed vertically on the line.
  L.LI->Y += L.LI->TopMargin;
  PagedLineAscent(L);
  for (THtLineBlock* b = L.FirstBox; b; b = b->NextBlock()) {
    PlaceVertically(L, b);
    if (MovesAlongLine(b)) {
      // Mirrors the walk, with CurX now the positive line width. At width 150 the first block,
      // Left 0 and 30 wide, lands at 120; the next, Left -30 and 20 wide, at 100.
      if (L.LineRTL)
        b->Left += f->CurX - b->LogicalWidth + L.AlignX;
      else
        b->Left += L.AlignX;
    }
    // Runs after Left is final, so relative offsets and the positions handed to boxes include the
    // alignment.
    if (b->IsText() || b->IsInlineMarker())
      ShiftRelative(b);
    else if (seams.PositionFromLine && b->E)
      seams.PositionFromLine(b->E, b);
    if (b == L.LastBox) break;
  }
}

// The line's offsets beside the floats; a line that does not fit beside a left float
// moves down to where it does.
void OffsetBesideFloats(TCurrentLine& L) {
  TFlow* f = L.Flow;
  TElement* owner = f->Owner;
  PHtLineInfo li = L.LI;
  if (THtDocument* doc = owner ? owner->Document : nullptr; doc && doc->Paged && !owner->InFixedBlock())
    doc->PageHasInlineContent = true;
  if (!owner) return;
  li->LeftOffset = Round(owner->GetLeft(f->CurY, f->CurY + li->Height - 0.1f));
  // Half a pixel of overflow is tolerated: offset 100 and pen 200.4 in a space of 300 give 299.9,
  // and the line stays. Only a line with a left offset is moved.
  if (li->LeftOffset > 0 && float(li->LeftOffset) + f->CurX - 0.5f > L.LineSpace) {
    float lw = 0, rw = 0;
    f->CurY = owner->FloatMap()->FitBox(float(li->Width), f->CurY, li->Height, nullptr, lw, rw, false, false);
    // FitBox has changed CurY, so both sides are read again at the new height.
    li->LeftOffset = Round(owner->GetLeft(f->CurY, f->CurY + li->Height));
    li->RightOffset = Round(owner->GetRight(f->CurY, f->CurY + li->Height));
    li->Y = std::max(li->Y, f->CurY);
  }
  // Added after the fit test, so the indent does not push a line down. On the first line of a
  // right-to-left owner the indent belongs on the right, and AlignCurrentLine takes it off there.
  if (f->Line == f->IndentLine && !L.RtlFirstLine) li->LeftOffset += f->TextIndent;
  li->RightOffset = Round(owner->GetRight(f->CurY, f->CurY + li->Height));
  f->ContentWidth = std::max(f->ContentWidth, li->Width);
  if (f->Line == f->IndentLine) f->ContentWidth = std::max(f->ContentWidth, li->Width + f->TextIndent);
}

}  // namespace

void AlignCurrentLine(TCurrentLine& L) {
  TFlow* f = L.Flow;
  PHtLineInfo li = L.LI;
  const float indent = L.RtlFirstLine && !L.IsBlockLine ? float(f->TextIndent) : 0;
  const float left = float(li->LeftOffset);
  const float right = float(li->RightOffset);
  const float width = float(li->Width);
  // The width between the floats, less a right-hand indent; a left-hand indent is already part of
  // LeftOffset.
  const float room = L.LineSpace - left - right - indent;
  switch (li->Align) {
    case thRight:
      L.AlignX = L.LineSpace - right - indent - width;
      // An overlong line starts at the left edge instead of spilling over it: space 300 and width
      // 320 give -20, which becomes 0. A right-to-left line keeps the negative value.
      if (!L.LineRTL && L.AlignX < left) L.AlignX = left;
      break;
    case thCenter:
    case thXCenter:
      L.AlignX = left + std::max(0.0f, (room - width) / 2);
      break;
    default:
      L.AlignX = left;
      break;
  }
  const bool rtlInline = !L.IsBlockLine && L.OwnerRTL && !L.HasTab && L.LineSpace > 0;
  // An overflowing right-to-left line ends at the right edge and overflows to the left.
  if (L.LineRTL && rtlInline && width - 1 > room) L.AlignX = L.LineSpace - right - indent - width;
  // A justified line that still falls short of the room is set against the right edge, except
  // beside an inside list marker or when the owner has automatic direction.
  if (L.Justify && rtlInline && room > width && !InsideMarkerLine(L) && !TTextElement::HasAutoDirection(f->Owner))
    L.AlignX = L.LineSpace - right - indent - width;
  const THtCanvas* surface = f->Owner && f->Owner->Document ? f->Owner->Document->Surface : nullptr;
  // Whole pixels are kept only at scale 1 or without a surface; at other scales the fraction
  // stays.
  if (!surface || std::fabs(surface->ScaleFactor() - 1) <= 0.0001f) L.AlignX = float(Round(L.AlignX));
}

bool TFlow::CalcCurrentLine(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LineSize, float LineSpace,
                            int32_t StartX, bool IsLastLine, bool HasRTL) {
  const TLineBuilderSeams& seams = LineBuilderSeams();
  DecimalTab = false;
  if (!FirstBox) return false;
  if (!LastBox) LastBox = FirstBox;
  // Hidden blocks at the end are left out of the line, but at least the first box remains.
  while (LastBox != FirstBox && LastBox->Flags.Contains(trfHidden) && LastBox->PreviousBlock())
    LastBox = LastBox->PreviousBlock();
  // Has to precede any reading of Bidi, because the resolver and the number step below may change
  // it for this line only.
  RestoreRunBidi(FirstBox, LastBox);

  TCurrentLine L;
  L.Flow = this;
  L.FirstBox = FirstBox;
  L.LastBox = LastBox;
  L.LineSize = &LineSize;
  L.LineSpace = LineSpace;
  L.StartX = StartX;
  L.IsLastLine = IsLastLine;
  L.HasRTL = HasRTL;
  L.OwnerRTL = IsRtl(Owner);
  // A line of one block has nothing to reorder, so the direction passes are skipped for it.
  const bool mixed = FirstBox != LastBox && (HasRTL || L.OwnerRTL);
  if (mixed && seams.ResolveBidiRuns) seams.ResolveBidiRuns(this, FirstBox, LastBox);

  L.LI = CurrentLine();
  L.LI->FirstBox = FirstBox;
  L.LI->IsBlock = false;
  L.LI->Y = CurY;

  // The base direction: the first text run with a strong direction.
  THtLineBlock* strong = FirstBox;
  // If there is no strong text run the scan ends on the last box, and that box's direction is
  // tested instead.
  while (!(strong->IsText() && (strong->Bidi == bdLTR || strong->Bidi == bdRTL)) && strong != LastBox &&
         strong->NextBlock())
    strong = strong->NextBlock();
  L.LineRTL = L.OwnerRTL || (strong->Bidi == bdRTL && !DeclaresLtr(Owner));
  // On a right-to-left line a number reads left to right as the opposite direction does.
  if (L.LineRTL && mixed)
    for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
      if (b->NumberInRtl && b->Bidi == bdRTL) b->Bidi = bdLTR;
      b->NumberInRtl = false;
      if (b == LastBox) break;
    }

  if (mixed) {
    L.MarkPlacement = seams.HasBaseRunInOpposingDir && !seams.HasBaseRunInOpposingDir(Owner, FirstBox, LastBox, L.LineRTL);
    if (L.MarkPlacement) {
      if ((L.OwnerRTL || DeclaresLtr(Owner)) && seams.IsolateMarkedInlines)
        seams.IsolateMarkedInlines(FirstBox, LastBox, Owner, L.LineRTL);
      if (seams.PlaceInlineMarks) seams.PlaceInlineMarks(FirstBox, LastBox, L.LineRTL);
    }
    // The scan behind marks is used only when the line runs in the owner's direction. TrailStart
    // must be known before PenWalk, which uses it while placing reversed runs.
    L.TrailScan = L.OwnerRTL == L.LineRTL;
    if (L.TrailScan)
      L.TrailStart = TrailingSpaceStart(FirstBox, LastBox, IsLastLine, L.MarkPlacement && IsRtlOrJustified(Owner));
  }
  L.RtlFirstLine = Line == IndentLine && L.OwnerRTL;

  TBaseElementStyle* os = Owner ? Owner->BaseStyle() : nullptr;
  L.LI->Align = os ? os->TextAlign() : thLeft;
  // The last line of a justified paragraph, and a line that ends before a continued tab, is set to
  // its starting side instead of being stretched.
  if (L.LI->Align == thJustify &&
      (IsLastLine || (UseTabOrigin && seams.EndsBeforeContinuedTab && seams.EndsBeforeContinuedTab(this, LastBox))))
    L.LI->Align = L.LineRTL ? thRight : thLeft;
  L.Justify = L.LI->Align == thJustify;
  L.JustifyTabs = L.Justify && UseTabOrigin && LineHasTabs(L);
  // With tabs under a tab origin only the text after the last tab is stretched, and where that
  // starts is known only after a first walk.
  if (L.Justify && !L.JustifyTabs) JustifyLine(L, FirstBox, float(StartX));

  // Right-to-left elements inside a left-to-right paragraph.
  L.EmbeddedReorder = FirstBox != LastBox && !HasRTL && !L.OwnerRTL && seams.NeedsEmbeddedReorder &&
                      seams.NeedsEmbeddedReorder(Owner, FirstBox, LastBox);
  if (L.EmbeddedReorder) {
    // Stores the present directions as both old and current; the second call, after resolving,
    // replaces only the current ones.
    SnapshotRunBidi(FirstBox, LastBox, false);
    if (seams.ResolveBidiRuns) seams.ResolveBidiRuns(this, FirstBox, LastBox);
    // The next layout of these blocks starts from the directions they had before.
    SnapshotRunBidi(FirstBox, LastBox, true);
  }

  PenWalk(L);
  if (L.JustifyTabs && L.LastTabBlock && L.LastTabBlock != LastBox) {
    // The wider text needs new places, so the line is walked again. A tab that is the last box has
    // nothing after it to stretch.
    JustifyLine(L, L.LastTabBlock->NextBlock(), std::fabs(L.TabEndPen));
    PenWalk(L);
  }

  TrimTrailingSpace(L);
  // From here on CurX is the width of the line: the sign used on right-to-left lines is dropped,
  // and an excess trim cannot leave it negative.
  CurX = L.LineRTL ? std::fabs(CurX) : std::max(CurX, 0.0f);
  L.LI->Width = int32_t(std::ceil(CurX));

  FinishLineMetrics(L);

  L.Avail = LineSpace;
  if (!L.IsBlockLine && !L.Justify && Owner)
    L.Avail -= Owner->GetLeft(CurY, CurY + L.LI->Height - 0.1f) + Owner->GetRight(CurY, CurY + L.LI->Height);
  if (Line == IndentLine) L.Avail -= float(TextIndent);
  // In effect no limit, so a justified line does not count as too wide in the reordering.
  if (L.Justify) L.Avail = 1000000000;
  if (!L.IsBlockLine && (mixed || L.EmbeddedReorder) && seams.ReorderDirElements)
    seams.ReorderDirElements(Owner, FirstBox, LastBox, L.LineRTL, L.Avail);

  if (L.IsBlockLine) {
    if (seams.PlaceBlockLine) seams.PlaceBlockLine(L);
  } else {
    OffsetBesideFloats(L);
    AlignCurrentLine(L);
    PlaceInlineLine(L);
  }

  // Until now this held the space taken by the left float and indent; afterwards it is the x at
  // which the line really starts.
  L.LI->LeftOffset = Round(L.AlignX);
  if (L.AddsToBottom) ContentBottom = std::max(ContentBottom, L.LI->Y + L.LI->Height + L.LI->BottomMargin);
  // The flow is left at the top of the line, after any move below floats and the top margin, not
  // at its bottom.
  CurY = L.LI->Y;
  return L.Result;
}

// Both ends are included; a null Last runs to the end of the chain.
void RestoreRunBidi(THtLineBlock* First, THtLineBlock* Last) {
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    b->RestoreBidi();
    if (b == Last) break;
  }
}

void SnapshotRunBidi(THtLineBlock* First, THtLineBlock* Last, bool OnlyNow) {
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    b->IsoNow = b->Bidi;
    if (!OnlyNow) b->IsoWas = b->Bidi;
    if (b == Last) break;
  }
}

THtLineBlock* LastContentBlock(THtLineBlock* First, THtLineBlock* Last, bool LastLine, bool Marks) {
  THtLineBlock* b = Last;
  // Inline marks are passed over when the caller asks for it, or when their width on this line
  // differs from the element's own.
  while (b && b != First && (b->IsTransparent() || (b->IsInlineMark() && (Marks || b->MarkWidthChanged()))))
    b = b->PreviousBlock();
  // A tab is not trimmed or looked behind: the line then counts as ending at its real last box.
  if (!b || IsTab(b)) return Last;
  // Preserved (or hidden) spaces ending a paragraph stay on its last line.
  if (LastLine && b->IsBlankSpace() && b->LogicalWidth > 0 && !b->IsLineBreak() &&
      (b->Flags.Contains(trfHidden) || !Collapses(b->WhiteSpace())))
    return Last;
  return b;
}

// Gives the earliest block of the trailing space, or null if there is none. For text, space, mark,
// space it is the first space: the mark is passed because a collapsible space stands before it.
// The first box is never returned.
THtLineBlock* TrailingSpaceStart(THtLineBlock* First, THtLineBlock* Last, bool LastLine, bool Marks) {
  THtLineBlock* found = nullptr;
  for (THtLineBlock* b = LastContentBlock(First, Last, LastLine, Marks);
       b && b != First && !IsTab(b) && (IsSpaceOrWbr(b) || (found && FollowsCollapsibleSpace(b, First)));
       b = b->PreviousBlock())
    if (!b->IsTransparent()) found = b;
  return found;
}

// Answers only for a transparent block and looks back past its transparent neighbours. A space
// that is the line's first box does not count, since trimming never removes that one.
bool FollowsCollapsibleSpace(const THtLineBlock* B, const THtLineBlock* First) {
  if (!B || B == First || !B->IsTransparent()) return false;
  const THtLineBlock* p = B->PreviousBlock();
  while (p && p != First && p->IsTransparent()) p = p->PreviousBlock();
  if (!p || p == First) return false;
  // A block box's spaces count as nowrap, a br's as pre-line: both collapse.
  return p->IsBlankSpace() && !IsTab(p) && !p->IsLineBreak() && Collapses(p->WhiteSpace());
}

// A run of text 50 wide and a trailing space of 5 gives 5, but a run of nothing but spaces gives 0
// and is not shifted. Limit keeps blocks after the line's last box out of the sum.
float HangingTrailWidth(THtLineBlock* From, THtLineBlock* Stop, THtLineBlock* Trail, THtLineBlock* Limit) {
  float sum = 0;
  bool content = false;
  bool trailing = false;
  for (THtLineBlock* b = From; b && b != Stop && b != Limit; b = b->NextBlock()) {
    trailing = trailing || b == Trail;
    if (trailing && b->InFlow() && IsSpaceOrWbr(b))
      sum += b->LogicalWidth;
    else if (!b->IsTransparent())
      content = true;
  }
  return content ? sum : 0;
}

// Tells whether the mark's width on the line differs by more than 0.01 from what its element
// reports for that side. Vertical blocks and blocks without an element answer false.
bool THtLineBlock::MarkWidthChanged() const {
  if (!E || Vertical()) return false;
  return std::fabs(LogicalWidth - E->InlineMarkWidth(Flags.Contains(trfInlineEnd))) > 0.01f;
}

}  // namespace vyk
