// The line breaker: for each line, blocks are taken from the chain while they fit; the
// line ends at the last break opportunity, inside a word when word-break or hyphens ask
// for it, before a block box or at a forced break; trailing spaces hang past the end.
#include "vyk/htmldraw/text/LineBreaker.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Hyphenation.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TabStops.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// Builds the lines of a flow from its chain of blocks. CalcLines makes one breaker, and Run
// repeats the same steps for each line: StartLine resets the line's record and room, Scan moves
// K.Cursor forward while adding widths to the flow's CurX, and ChooseLineEnd moves the cursor back
// to a break unless the line ended definitely. The end is then settled by hanging spaces and
// marking a soft hyphen before CalcCurrentLine lays the line out. The steps share their state in
// K, which is also handed to the optional hooks in the table returned here; an unset hook is
// skipped. The next line starts after K.Cursor, so the cursor must never end up before
// K.LineStart.
TLineBreakerSeams& LineBreakerSeams() {
  static TLineBreakerSeams seams;
  return seams;
}

namespace {

// Walks over trailing white space stop here.
constexpr int32_t kTrailWalkLimit = 512;
// Scans of one line again after a word could not be hyphenated.
constexpr int32_t kMaxRescans = 8;
// A tab counts this many px a character in a justified paragraph.
constexpr float kJustifiedTabWidth = 24;

TBaseElementStyle* StyleOf(const THtLineBlock* B) { return B && B->E ? B->E->BaseStyle() : nullptr; }

TDisplayStyle DisplayOf(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->Display() : dsInline;
}

// The word-break values that let a line end inside a word. Cutting asked for by overflow-wrap is
// kept apart, in K.CutsWords.
bool Cuts(TCSSWordBreak W) { return W == wbBreakWord || W == wbBreakAll || W == wbHyphens; }

// ScanInline sets trfProcessed once it has laid the box out. A box that then moves to the next
// line is no longer atomic here: it goes through the ordinary overflow test with the width it
// already has, without a second layout.
bool IsAtomicBox(const THtLineBlock* B) {
  if (B->IsText() || B->Flags.Contains(trfProcessed)) return false;
  const TDisplayStyle d = DisplayOf(B->E);
  return d == dsInlineBlock || d == dsTableCell || d == dsInlineFlex || d == dsInlineTable;
}

bool IsFloat(const THtLineBlock* B) {
  const TBaseElementStyle* s = B->E && !B->IsText() ? B->E->BaseStyle() : nullptr;
  return s && (s->Float() == fLeft || s->Float() == fRight);
}

bool OwnerWraps(TElement* Owner) {
  const TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr;
  const TWhiteSpace ws = s ? s->WhiteSpace : wsNormal;
  return ws == wsNormal || ws == wsPreLine || ws == wsPreWrap;
}

// Not the same set as OwnerWraps: pre-wrap wraps but keeps its spaces, nowrap collapses them but
// does not wrap. An owner without a style counts as normal in both.
bool CollapsesOwner(TElement* Owner) {
  const TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr;
  const TWhiteSpace ws = s ? s->WhiteSpace : wsNormal;
  return ws == wsNormal || ws == wsNowrap || ws == wsPreLine;
}

// No-break spaces and soft hyphens count as white too, so MarkSoftHyphen shows no hyphen next to
// them.
bool IsWhiteChar(char16_t C) {
  return C == u'\t' || C == u'\n' || C == u'\r' || C == u' ' || C == 0xA0 || C == 0xAD;
}

class TLineBreaker {
 public:
  TLineBreaker(TFlow* F, bool MeasureOnly) {
    K.Flow = F;
    K.Owner = F->Owner;
    K.Doc = F->Owner ? F->Owner->Document : nullptr;
    K.MeasureOnly = MeasureOnly;
  }
  bool Run();

 private:
  TLineBreak K;
  const TLineBreakerSeams& Seams = LineBreakerSeams();

  TFlow* F() const { return K.Flow; }
  // A break at an empty wbr is allowed even when the owner's white-space forbids wrapping.
  bool Wraps() const { return OwnerWraps(K.Owner) || (K.Candidate && K.Candidate->IsEmptyWbr()); }
  // Half a pixel of excess is tolerated. With Avail 100 and CurX 60, a width of 40.4 gives 99.9
  // and fits, while 40.6 gives 100.1 and overflows unless the tab rules allow it.
  bool Overflows(float Width) const {
    return F()->CurX + Width - 0.5f > K.Avail && !TabOverflowAllowed(K, F()->CurX + Width);
  }
  void ComputeAvail(bool WithFloats);
  void StartLine();
  // The room the line is laid out in: one column's, or all the owner's for a spanning box.
  float LineSpace() const;
  void RemeasureJustifiedSpaces();
  // Scans from the cursor on; false when the call is to end.
  void Scan();
  bool ScanInline(THtLineBlock* B);
  // False when the scan stops.
  bool PlaceOutOfFlow(THtLineBlock* B);
  bool OverflowMayStay(THtLineBlock* B) const;
  bool TrailingSpaceOnlyOverflow(THtLineBlock* B) const;
  // Chooses where a line that did not end definitely ends; true when the scan is to
  // resume at the cursor on the same line.
  bool ChooseLineEnd();
  void CutAtCursor();
  void Hyphenate();
  void CutOrWrap();
  void StepBack() {
    if (K.Cursor->PreviousBlock()) K.Cursor = K.Cursor->PreviousBlock();
  }
  bool MoreThanMarkersBack() const;
  bool NextRunSameWhiteSpace() const;
  void Split(THtLineBlock* Rest);
  void HangTrailingSpaces();
  void MarkSoftHyphen();
  void CollapseLastBottomMargin();
};

// Sets K.Avail from the owner's inner size along the line, 0 without an owner. It has to be called
// again whenever floats, or the line height they are matched against, may have changed. The float
// widths are cleared first, so without floats the result is the full column.
void TLineBreaker::ComputeAvail(bool WithFloats) {
  TElement* o = K.Owner;
  float w = o ? float(HtRoundHalfEven(o->HasFlag(efVertical) ? o->InnerHeight : o->InnerWidth)) : 0;
  // Whole pixels, rounded down: 610 wide with 3 columns and a gap of 10 gives (610 - 20) / 3 =
  // 196.
  if (K.Columns > 1) w = float((int64_t(w) - int64_t(K.Columns - 1) * int64_t(K.ColumnGap)) / K.Columns);
  K.FloatLeft = K.FloatRight = 0;
  if (WithFloats && Seams.FloatsBeside) Seams.FloatsBeside(K);
  K.Avail = std::max(0.0f, w - K.FloatLeft - K.FloatRight);
}

// Uses K.Avail as last computed. Run recomputes it without floats just before, so CalcCurrentLine
// gets the full column width rather than the room left beside floats.
float TLineBreaker::LineSpace() const {
  TElement* o = K.Owner;
  TElement* e = K.Columns > 1 && K.LI->IsBlock && K.LI->FirstBox ? K.LI->FirstBox->E : nullptr;
  if (!o || !e || !e->SpansAllColumns()) return K.Avail;
  return float(HtRoundHalfEven(o->HasFlag(efVertical) ? o->InnerHeight : o->InnerWidth));
}

// Expects the flow to stand on the new line already, since K.LI is taken from its current line.
// Clearing K.LastSized makes the first block size the line even if it belongs to the same element
// as the end of the line before.
void TLineBreaker::StartLine() {
  K.LI = F()->CurrentLine();
  *K.LI = THtLineInfo();
  K.Size = THtLineSize();
  K.HasContent = K.HasFlowBox = K.HasInlineFlow = false;
  ComputeAvail(true);
  K.LastSized = nullptr;
  K.HasRTL = false;
}

// Run calls this once, before the first scan, and it covers the space runs up to the flow's last
// block. Lines are then filled using natural space widths instead of whatever an earlier layout
// left in the blocks.
void TLineBreaker::RemeasureJustifiedSpaces() {
  for (THtLineBlock* b = K.LineStart; b; b = b->NextBlock()) {
    if (b->Flags.Contains(trfSpace)) {
      b->HangMark = false;
      TTextElement* t = HtAsTextElement(b->E);
      const float space = t && t->Font ? t->Font->SpaceWidth : 0;
      const float ls = t ? t->TextStyle->LetterSpacing : 0;
      const float ws = t ? t->TextStyle->WordSpacing : 0;
      const TWhiteSpace mode = t ? t->GetWhiteSpace() : wsNormal;
      // A collapsible run counts as one space however many characters it has. For 3 characters
      // with space 4, letter spacing 1 and word spacing 2 it is 4 + 3 + 2 = 9; preserved spaces
      // give (4 + 1 + 2) * 3 = 21.
      if (b->Flags.Contains(trfTab))
        b->LogicalWidth = kJustifiedTabWidth * float(b->Count);
      else if (b->Flags.Contains(trfBlank) && (mode == wsNormal || mode == wsNowrap || mode == wsPreLine))
        b->LogicalWidth = space + ls * float(b->Count) + ws;
      else
        b->LogicalWidth = (space + ls + ws) * float(b->Count);
      // Kerning is added to the width, so it must follow the assignment above or it would build up
      // with each layout.
      b->AddSpaceKerning();
    }
    if (b == F()->LastBlock) break;
  }
}

// Tells whether something other than inline markers lies between the line start, inclusive, and
// the cursor. If not, ending the line before the cursor would leave a line of bare markers, so
// callers keep the block on this line.
bool TLineBreaker::MoreThanMarkersBack() const {
  if (K.Cursor == K.LineStart) return false;
  for (const THtLineBlock* b = K.Cursor->PreviousBlock(); b; b = b->PreviousBlock()) {
    if (!b->IsInlineMarker()) return true;
    if (b == K.LineStart) break;
  }
  return false;
}

// Looks past inline markers for a forced break, or for text with the cursor's white-space that is
// no space. ChooseLineEnd asks this before it rescans a word that could not be hyphenated.
bool TLineBreaker::NextRunSameWhiteSpace() const {
  const THtLineBlock* n = K.Cursor->NextBlock();
  while (n && n->IsInlineMarker()) n = n->NextBlock();
  if (!n) return false;
  if (n->IsLineBreak()) return true;
  return n->IsText() && !n->Flags.Contains(trfSpace) && !n->Flags.Contains(trfBlank) &&
         n->WhiteSpace() == K.Cursor->WhiteSpace();
}

bool TLineBreaker::PlaceOutOfFlow(THtLineBlock* B) {
  TFlow* f = F();
  if (IsFloat(B)) {
    if (Seams.PlaceFloat) {
      Seams.PlaceFloat(K, B);
      ComputeAvail(true);
      if (K.LineEnded) return false;
      // The float took the room of what is on the line already: the line ends at its
      // last break.
      if (f->CurX > K.Avail && Wraps() && (K.Candidate || K.CutBlock)) {
        // Stepping back matters even though ChooseLineEnd picks the break: where words are not
        // cut, it leaves a cursor on the flow's last block in place, taking it that the rest
        // fitted.
        StepBack();
        K.OverflowStop = true;
        return false;
      }
      return true;
    }
  } else if (const TBaseElementStyle* s = StyleOf(B); s && s->Position() == epAbsolute) {
    // The static position is at the left edge, below the height the line has so far. The loop then
    // adds the offsets of the ancestors up to the box's container, which turns it into the
    // container's coordinates.
    B->Top = f->CurY + K.LI->Height;
    B->Left = 0;
    for (TElement* p = B->E->GetParent(); p && p != B->E->Container; p = p->GetParent()) {
      B->Left += p->OuterRect.Left;
      B->Top += p->OuterRect.Top;
    }
    return true;
  }
  B->Left = f->CurX;
  B->Top = f->CurY;
  if (const TBaseElementStyle* s = StyleOf(B); s && !B->IsText() && s->Float() == fFootNote) K.HasFootnote = true;
  return true;
}

// Called once CurX already includes B, so B's width is taken off again to see whether the text
// before it fits. Beside floats the blocks that follow decide as well: an inline end, an
// out-of-flow block or an empty wbr reached before other content, a break or a tab gives false.
bool TLineBreaker::TrailingSpaceOnlyOverflow(THtLineBlock* B) const {
  if (!IsTrailingWhiteSpace(B, nullptr)) return false;
  if (F()->CurX - B->LogicalWidth - 0.02f > K.Avail) return false;
  if (K.FloatLeft == 0 && K.FloatRight == 0) return true;
  int32_t steps = 0;
  for (const THtLineBlock* b = B->NextBlock(); b && steps < kTrailWalkLimit; b = b->NextBlock(), ++steps) {
    if (b->IsLineBreak() || b->Flags.Contains(trfTab)) return true;
    if (b->Flags.Contains(trfInlineEnd) || !b->InFlow() || b->IsEmptyWbr()) return false;
    if (!(b->IsText() && b->Flags.Contains(trfBlank)) && !b->Flags.Contains(trfInlineStart)) return true;
    if (b == F()->LastBlock) break;
  }
  return true;
}

// Unlike TrailingSpaceOnlyOverflow, this is asked before B's width is added to CurX. It lets blank
// text after a tab, trailing white space, and spaces hanging before a forced break run past the
// edge without wrapping.
bool TLineBreaker::OverflowMayStay(THtLineBlock* B) const {
  TFlow* f = F();
  if (f->UseTabOrigin && IsBlankAfterTab(B)) return true;
  if (IsTrailingWhiteSpace(B, nullptr)) return true;
  if (B->FitsWithHangingSpace(K.Avail, f->CurX + B->LogicalWidth) &&
      (!Seams.FitsWithGrowth || Seams.FitsWithGrowth(const_cast<TLineBreak&>(K), B)))
    return true;
  return false;
}

// One inline block; false when the scan stops.
bool TLineBreaker::ScanInline(THtLineBlock* B) {
  TFlow* f = F();
  // A break opportunity between the last accepted block and this one.
  if (THtLineBlock* p = K.Prev) {
    // An empty wbr offers its break even under nowrap; other blocks lose theirs.
    const bool after = p->Flags.Contains(trfBreakAfter) && (p->WhiteSpace() != wsNowrap || p->IsEmptyWbr());
    const bool before = B->Flags.Contains(trfBreakBefore) && B->WhiteSpace() != wsNowrap;
    // A prohibiting flag on either side overrides both opportunities. A wbr with nothing shown
    // between the line start and itself gives no break either, as the line would end up empty.
    if ((after || before) && !p->Flags.Contains(trfProhibitRightBreak) && !B->Flags.Contains(trfProhibitLeftBreak) &&
        !(p->IsEmptyWbr() && p->WbrLeadsFrom(K.LineStart))) {
      // Not always K.Prev: out-of-flow blocks may lie between it and B, and they stay on the line
      // before the break.
      K.Candidate = B->PreviousBlock();
      TabWrapCandidate(K);
    }
  }
  // For break-all and hyphens the block itself becomes the place to cut, and the break found so
  // far is only kept as a fallback. Under hyphens, words of up to 3 characters keep the ordinary
  // break. A word that already failed to hyphenate is not offered for cutting again.
  if ((K.WordBreak == wbBreakAll || K.WordBreak == wbHyphens) && B->IsText() &&
      (K.WordBreak == wbBreakAll || B->Count > 3)) {
    if (K.Candidate) K.WordFallback = K.Candidate;
    if (B != K.Hyphenated) K.CutBlock = B;
    K.Candidate = nullptr;
  }

  bool tested = false;
  // The box's width is known only after its layout, and the layout needs its position. So the box
  // is placed and laid out first, and only then tested for overflow.
  if (IsAtomicBox(B)) {
    tested = true;
    if (K.Avail <= 0 && Seams.FitBoxBesideFloats) {
      Seams.FitBoxBesideFloats(K, B);
      ComputeAvail(true);
    }
    B->Left = f->CurX;
    B->Top = f->CurY;
    // The box's layout may widen the document; a box that goes to the next line takes that back.
    const float docWidth = K.Doc ? K.Doc->ContentWidth : 0;
    if (TElement* e = B->E) {
      const float w = e->OuterRect.Right - e->OuterRect.Left, h = e->OuterRect.Bottom - e->OuterRect.Top;
      e->OuterRect = TRectF{B->Left, B->Top, B->Left + w, B->Top + h};
      if (e->CalcLayout()) K.Result = true;
    }
    B->Flags.Include(trfProcessed);
    f->NoteProcessedBlock(B);
    if (Overflows(B->LogicalWidth) && Wraps() && (K.Candidate || K.CutBlock)) {
      if (K.Doc) K.Doc->ContentWidth = docWidth;
      StepBack();
      K.OverflowStop = true;
      return false;
    }
    const bool ownFlow = B->E && B->E->SelfFlow && !B->E->IsReplacedElement();
    if (ownFlow) K.HasFlowBox = true;
    if (ownFlow && DisplayOf(B->E) != dsTableCell) K.HasInlineFlow = true;
  }
  // Every tab run, as the line builder places every one (the owner's stops or the
  // default ones).
  if (B->Flags.Contains(trfTab)) {
    // A tab run counts as tested and so does not trigger the overflow stop below, however wide it
    // gets.
    tested = true;
    if (Seams.TabRun) Seams.TabRun(K, B);
  }
  // Without a break, a cut block or a rule that cuts words, there is nowhere to end the line. The
  // block is then accepted and sticks out: a 500 px word in a 300 px line stays whole.
  if (!tested && Overflows(B->LogicalWidth) && Wraps() &&
      (K.Candidate || K.CutBlock || K.WordBreak == wbBreakWord || (K.CutsWords && K.WordBreak == wbHyphens)) &&
      !B->IsEmptyWbr() && !OverflowMayStay(B)) {
    if (K.TabWrapMode) TabWrapAtOverflow(K, B);
    // When the word is to be cut, the cursor stays on it and its height already counts, because a
    // part of it should remain on this line. Otherwise the cursor moves off it so that the
    // candidate is used.
    if (Cuts(K.WordBreak) && !K.Candidate) {
      // Kept for cutting inside the word.
      if (B->E != K.LastSized && f->AddToLineSize(K.LI, B, K.Size)) K.LastSized = B->E;
    } else {
      StepBack();
    }
    K.OverflowStop = true;
    return false;
  }

  f->CurX += B->LogicalWidth;
  TabWrapAccepted(K, B);
  if (!B->IsInlineMarker()) K.HasContent = true;
  // The line's metrics change only when the block's element is sized; the copy kept to
  // undo that is read only below.
  bool taller = false;
  if (B->E != K.LastSized) {
    K.Saved = K.Size;
    if (f->AddToLineSize(K.LI, B, K.Size)) K.LastSized = B->E;
    taller = std::fabs(K.Size.MarginHeight() - K.Saved.MarginHeight()) > 1;
  }
  // A line that grew by more than a pixel may now reach floats further down and lose room, so a
  // block that fitted a moment ago is checked again.
  if (taller) {
    if (Seams.PagedTallerLine && Seams.PagedTallerLine(K, B)) return false;
    if (Seams.FloatsBeside) ComputeAvail(true);
    if (f->CurX - 0.5f > K.Avail && !TabOverflowAllowed(K, f->CurX) && Wraps() && K.Candidate) {
      if (TrailingSpaceOnlyOverflow(B)) {
        K.Candidate = B;
      } else if (!B->FitsWithHangingSpace(K.Avail, f->CurX) && !(f->UseTabOrigin && IsBlankAfterTab(B))) {
        // Takes the block back: its width, its effect on the line's size, and then the room, which
        // has to be computed after the old size is restored.
        f->CurX -= B->LogicalWidth;
        StepBack();
        K.Size = K.Saved;
        ComputeAvail(true);
        return false;
      }
    }
  }

  K.Prev = B;
  // Must come before Bidi is read, or a direction override left by an earlier layout would decide
  // K.HasRTL.
  B->RestoreBidi();
  if (B->Bidi == bdRTL && !IsBidiObjectRun(B)) K.HasRTL = true;
  return true;
}

// Returns with K.LineEnded set when the end is definite, such as a forced break, a block box or
// the end of the flow. Otherwise it normally returns at an overflow, and Run has to look for a
// break.
void TLineBreaker::Scan() {
  TFlow* f = F();
  // The breaking rules of the last style read: most blocks share their neighbour's.
  const TBaseElementStyle* ruled = nullptr;
  TCSSWordBreak ruledBreak = K.WordBreak;
  bool ruledCuts = K.CutsWords;
  const bool nowrapWhole = K.Doc && K.Doc->NoWrapRunsWhole;
  for (THtLineBlock* b = K.Cursor; b; b = b->NextBlock()) {
    K.Cursor = b;
    if (TBaseElementStyle* s = StyleOf(b); s && s != ruled) {
      ruledBreak = s->EffectiveWordBreak();
      ruledCuts = s->OverflowWrapCuts();
      ruled = s;
    }
    // Written again for each block, because the two exceptions below change K but not the cached
    // rules. A pre run thus does not switch off cutting for the next block of the same style.
    K.WordBreak = ruledBreak;
    K.CutsWords = ruledCuts;
    // A nowrap run is kept whole under this option: its word-break does not cut it.
    if (nowrapWhole && Cuts(ruledBreak) && b->IsText() && b->WhiteSpace() == wsNowrap) {
      K.WordBreak = wbNormal;
      K.CutsWords = false;
      if (f->CurX + b->LogicalWidth - 0.5f > K.Avail) K.Doc->NoWrapRunKept = true;
    }
    // A pre run has no soft wrap opportunity: its word-break and overflow-wrap cut nothing.
    if (b->IsText() && (Cuts(ruledBreak) || ruledCuts) && b->WhiteSpace() == wsPre) {
      K.WordBreak = wbNormal;
      K.CutsWords = false;
    }
    if (!b->IsText() && Seams.PageBreakBefore && Seams.PageBreakBefore(K, b)) return;
    // A block box after content ends the line before it and is met again as the start of the next
    // line. Without content before it, it takes the current line for itself, even if inline
    // markers precede it.
    if (b->Flags.Contains(trfBlock) && b->InFlow()) {
      if (K.HasContent && b != K.LineStart) {
        StepBack();
      } else {
        K.LI->FirstBox = b;
        K.LI->IsBlock = true;
        K.HasFlowBox = b->E && b->E->SelfFlow;
      }
      K.LineEnded = true;
      return;
    }
    if (!b->InFlow()) {
      if (!PlaceOutOfFlow(b)) return;
    } else if (b->IsLineBreak()) {
      // On a line with nothing in it, the break itself gives the line its height.
      if (!K.HasContent && b->E != K.LastSized)
        f->AddToLineSize(K.LI, b, K.Size);
      else
        f->FlushLineSize(K.LI, b, K.Size);
      K.LineEnded = true;
      return;
    } else if (!ScanInline(b)) {
      return;
    } else if (K.Paged && !b->IsText() && Seams.PagedBoxContinues && Seams.PagedBoxContinues(K, b)) {
      K.LineEnded = true;
      return;
    }
    if (!b->IsText() && !b->IsInlineMarker() && b->E) {
      const TBaseElementStyle* s = b->E->BaseStyle();
      const bool pageAfter = K.Paged && s && s->PageBreakAfter() == pbAlways && !b->E->HasFlag(efPBAfterProcessed);
      if (pageAfter || (s && s->BreakAfter() == cbaColumn)) {
        K.LineEnded = true;
        return;
      }
    }
    if (b == f->LastBlock) break;
  }
  // Reaching the end of the flow counts as a definite end, so no break is looked for.
  K.Cursor = f->LastBlock;
  K.LineEnded = true;
}

// Rest is the part after the cut, or the cursor itself when nothing was cut. If the flow's last
// block was divided, LastBlock moves to the rest; otherwise Run would stop at the first part and
// the rest would get no line.
void TLineBreaker::Split(THtLineBlock* Rest) {
  K.Candidate = Rest;
  if (Rest != K.Cursor && K.Cursor == F()->LastBlock) F()->LastBlock = Rest;
}

// Tries the mildest way first: the break before the word when there is content to leave behind,
// then the whole block if it fits after all, and only then a cut at the room that is left.
void TLineBreaker::CutOrWrap() {
  TTextElement* t = HtAsTextElement(K.Cursor->E);
  if (MoreThanMarkersBack() && K.WordFallback) {
    K.Cursor = K.Candidate = K.WordFallback;
  } else if (K.Avail >= F()->CurX + K.Cursor->LogicalWidth - 0.5f && K.Cursor->NextBlock()) {
    K.Candidate = K.Cursor->NextBlock();
  } else if (t) {
    Split(t->SplitBlock(K.Cursor, K.Avail - F()->CurX));
  }
}

void TLineBreaker::Hyphenate() {
  TTextElement* t = HtAsTextElement(K.Cursor->E);
  // The rest of a word hyphenated on an earlier line is looked up as the whole word:
  // dictionaries know words, not their tails.
  int32_t wordStart = K.Cursor->Start;
  for (const THtLineBlock* p = K.Cursor->PreviousBlock();
       p && p->E == K.Cursor->E && p->Flags.Contains(trfHyphen) && p->Start + p->Count == wordStart;
       p = p->PreviousBlock())
    wordStart = p->Start;
  // Positions refer to the whole word and are moved back to the rest. If 6 characters went to an
  // earlier line, position 9 becomes 3, which puts 2 characters before the cut. Results of 1 or
  // less are dropped, as they would leave nothing before it.
  const int32_t shift = K.Cursor->Start - wordStart;
  const String& text = t->DisplayText();
  const String word = wordStart >= 1 && size_t(wordStart - 1) <= text.size()
                          ? text.substr(size_t(wordStart - 1), size_t(K.Cursor->Count + shift))
                          : String();
  TCardinalArray positions;
  for (const uint32_t p : K.Language->GetHyphenationPositions(word))
    if (int64_t(p) - shift > 1) positions.push_back(uint32_t(int64_t(p) - shift));
  if (positions.empty()) {
    if (K.CutsWords)
      CutOrWrap();
    else if (MoreThanMarkersBack())
      StepBack();
    return;
  }
  // Keeps one space width free, as room for the hyphen.
  const float room = K.Avail - (t->Font ? t->Font->SpaceWidth : 0);
  int32_t chosen = 0;
  // Goes from the last position back, so the longest part that fits wins. With positions 4 and 7
  // it tries 6 characters first, then 3.
  for (auto it = positions.rbegin(); it != positions.rend() && !chosen; ++it) {
    const int32_t p = int32_t(*it);
    if (p > 1 && p <= K.Cursor->Count && F()->CurX + t->TextWidth(K.Cursor->Start, p - 1) <= room) chosen = p;
  }
  if (chosen) {
    Split(t->SplitBlockAtChar(K.Cursor, chosen - 1));
    // The flag goes on the first part, which is still the cursor. The walk at the top of this
    // method follows it when the rest is hyphenated again on a later line.
    K.Cursor->Flags.Include(trfHyphen);
  } else if (K.CutsWords) {
    CutOrWrap();
  } else if (MoreThanMarkersBack()) {
    StepBack();
    K.Candidate = K.Cursor;
  }
}

void TLineBreaker::CutAtCursor() {
  TTextElement* t = HtAsTextElement(K.CutBlock->E);
  // A single character, or a block that is not of a text element, cannot be divided, so the line
  // ends before it if there is content there.
  if (K.CutBlock->Count <= 1 || !t) {
    if (MoreThanMarkersBack()) StepBack();
    return;
  }
  THtLineBlock* const before = K.Cursor;
  bool hyphenLeft = false;
  if (K.WordBreak == wbHyphens && K.Language) {
    Hyphenate();
    const THtLineBlock* c = K.Cursor;
    hyphenLeft = K.CutBlock != c && c->IsText() && !c->Flags.Contains(trfHidden) &&
                 c->Flags.Contains(trfBreakAfter) && !c->Flags.Contains(trfSpace) && !c->Flags.Contains(trfBlank) &&
                 !c->IsInlineMarker() && c->LogicalWidth > 0;
  } else {
    Split(t->SplitBlock(K.Cursor, K.Avail - F()->CurX));
  }
  // Nothing could be cut off: the line ends before the block, unless it starts the line.
  if (K.Cursor == before && K.Candidate == before && K.Cursor->PreviousBlock() && MoreThanMarkersBack() &&
      !hyphenLeft)
    StepBack();
}

// Where words are not cut, or a candidate exists, the candidate settles the end. Otherwise a word
// is cut, which needs CurX at the start of that word.
bool TLineBreaker::ChooseLineEnd() {
  TFlow* f = F();
  if (!Cuts(K.WordBreak)) {
    if (K.Cursor != f->LastBlock && K.Candidate) K.Cursor = K.Candidate;
    return false;
  }
  if (K.Candidate) {
    K.Cursor = K.Candidate;
    return false;
  }
  if (!K.CutBlock && K.Cursor->IsText()) K.CutBlock = K.Cursor;
  // The cut block counts only if it lies between the line start and the cursor; one outside that
  // stretch is dropped.
  if (K.CutBlock) {
    THtLineBlock* b = K.Cursor;
    while (b && b != K.CutBlock && b != K.LineStart) b = b->PreviousBlock();
    if (b != K.CutBlock) K.CutBlock = nullptr;
  }
  if (!K.CutBlock) return false;
  while (K.Cursor != K.CutBlock) {
    K.Cursor = K.Cursor->PreviousBlock();
    // Takes off the widths of the blocks stepped back over. If a cut block 30 wide was accepted at
    // 80 and the next block overflowed at 110, CurX returns to 80.
    f->CurX -= K.Cursor->LogicalWidth;
  }
  CutAtCursor();
  if (K.WordBreak == wbHyphens && K.Cursor == K.CutBlock && !K.Candidate && K.Cursor != f->LastBlock &&
      K.Cursor != K.Hyphenated && !MoreThanMarkersBack() && NextRunSameWhiteSpace()) {
    // A word that cannot be hyphenated stays whole: scanned again, not as a cut block.
    K.Hyphenated = K.Cursor;
    K.CutBlock = K.WordFallback = nullptr;
    return true;
  }
  return false;
}

// Moves the end of the line over the collapsible spaces after it, so that the next line does not
// begin with them.
void TLineBreaker::HangTrailingSpaces() {
  TFlow* f = F();
  THtLineBlock*& c = K.Cursor;
  if (!CollapsesOwner(K.Owner)) {
    // Through fabs the width stays negative when the same break is handled again; a plain sign
    // change would flip it back.
    if (c->IsLineBreak()) c->LogicalWidth = -std::fabs(c->LogicalWidth);
    return;
  }
  const auto hang = [&] {
    if (c->Flags.Contains(trfBlank) && !c->IsLineBreak()) {
      MarkHanging(c);
      f->NoteHungBlock(c);
    }
    while (c != f->LastBlock && c->NextBlock()) {
      THtLineBlock* n = c->NextBlock();
      if (!((n->Flags.Contains(trfBlank) && !n->IsLineBreak()) || (n->IsEmptyWbr() && !K.LineEnded))) break;
      c = n;
      MarkHanging(c);
      f->NoteHungBlock(c);
      c->Line = f->Line;
    }
  };
  hang();
  bool moved = false;
  // Inline ends behind the spaces stay on this line with the text they close. Spaces behind those
  // ends hang as well, so a space on both sides of a closing edge disappears from the next line's
  // start.
  while (c != f->LastBlock && c->NextBlock() && c->NextBlock()->Flags.Contains(trfInlineEnd)) {
    c = c->NextBlock();
    c->Line = f->Line;
    moved = true;
  }
  if (moved) hang();
}

void TLineBreaker::MarkSoftHyphen() {
  // The soft hyphen may end an inline box the line ends after, or stand alone in one.
  THtLineBlock* c = K.Cursor;
  while (c && c != K.LineStart && c->IsInlineMark()) c = c->PreviousBlock();
  TTextElement* t = c ? HtAsTextElement(c->E) : nullptr;
  if (!t || !c->IsText() || c->Count < 1) return;
  const String& text = t->DisplayText();
  const size_t last = size_t(c->LastChar());  // 1-based
  if (last < 1 || last > text.size() || text[last - 1] != 0xAD) return;
  // The characters around it may be another text element's, past inline box edges.
  const auto beside = [&](bool Before) -> char16_t {
    // With last = 5 the soft hyphen is text[4], its neighbours text[3] and text[5]. Outside this
    // text the walk goes on to other blocks, but not before the line start or past the flow's last
    // block.
    const size_t i = Before ? last - 2 : last;
    if (Before ? last >= 2 : last < text.size()) return text[i];
    THtLineBlock* b = c;
    for (int32_t steps = 0; steps < kTrailWalkLimit; ++steps) {
      if (b == (Before ? K.LineStart : F()->LastBlock)) return 0;
      b = Before ? b->PreviousBlock() : b->NextBlock();
      if (!b || !(b->IsInlineMark() || (b->IsText() && b->Count < 1))) break;
    }
    const TTextElement* o = b && b->IsText() ? HtAsTextElement(b->E) : nullptr;
    if (!o || b->Count < 1) return 0;
    const String& s = o->DisplayText();
    const size_t at = size_t(Before ? b->LastChar() : b->Start);  // 1-based
    return at >= 1 && at <= s.size() ? s[at - 1] : 0;
  };
  const char16_t before = beside(true);
  // The two sides differ when no character is found: before the soft hyphen it means no hyphen,
  // after it the hyphen is still shown.
  if (before == 0 || IsWhiteChar(before)) return;
  if (IsWhiteChar(beside(false))) return;
  c->Flags.Include(trfHyphen);
}

void TLineBreaker::CollapseLastBottomMargin() {
  TFlow* f = F();
  THtLineInfo* li = f->CurrentLine();
  TElement* o = K.Owner;
  if (!li->IsBlock || !li->FirstBox || !li->FirstBox->E || !o) return;
  if ((o->SizeFlags & (SizeFlagBit(sfFixedHeight) | SizeFlagBit(sfDefiniteHeight))) != 0) return;
  // The smaller of the two margins comes off the last line. If the child passes on 20 and the
  // owner's margin is 12, the line and the content bottom shrink by 12. Owners of fixed or
  // definite height are left as they are.
  const float m = std::min(float(li->FirstBox->E->PropagateBottomMargin(f)), o->MarginBottom);
  li->Height -= m;
  f->ContentBottom -= m;
}

bool TLineBreaker::Run() {
  TFlow* f = F();
  TElement* o = K.Owner;
  TBaseElementStyle* os = o ? o->BaseStyle() : nullptr;
  f->ClampRestore();
  f->CurX = float(f->TextIndent);
  f->CurY = f->StartY;
  if (o && Seams.ForgetWrapPins) Seams.ForgetWrapPins(o);
  if (Seams.SetUpTabs) Seams.SetUpTabs(K);

  THtLineBlock* first = f->FirstNonPrintedBlock ? f->FirstNonPrintedBlock : f->FirstBlock;
  // A box that goes on on a later page by its set height alone, its lines all printed,
  // shows no lines there. A table cell is not such a box: its table decides whether a
  // row cut by the page bottom goes on or is done.
  if (!f->FirstNonPrintedBlock && K.Doc && K.Doc->Paged && K.Doc->Page >= 0 && o && !o->StartsOnCurrentPage() &&
      o->BaseStyle() && o->BaseStyle()->Display() != dsTableCell && o->PagedHeightRestApplies())
    first = nullptr;
  if (!f->FirstNonPrintedBlock && f->PrintedThrough && K.Doc && K.Doc->Paged) first = nullptr;
  while (first && first->Flags.Contains(trfHidden) && first != f->LastBlock) first = first->NextBlock();
  if (first && first->Flags.Contains(trfHidden)) first = nullptr;
  f->FirstBlocktoPrint = first;
  f->RelPassPage = 0;
  K.LineStart = first;
  if (Seams.SetUpClamp) Seams.SetUpClamp(K);

  THtLineBlock* firstShown = f->FirstBlock;
  while (firstShown && firstShown->Flags.Contains(trfHidden) && firstShown != f->LastBlock)
    firstShown = firstShown->NextBlock();
  // The indent belongs to the line with the flow's first shown block. When a later call starts
  // further on in the chain, -1 matches no line and CurX goes back to 0.
  f->IndentLine = f->Line == 0 ? 0 : (firstShown == K.LineStart ? f->Line : -1);
  if (f->IndentLine != f->Line) f->CurX = 0;
  f->DecimalShift = 0;
  if (f->IndentLine == f->Line && f->TabStopList && Seams.CellDecimalShift) {
    f->DecimalShift = Seams.CellDecimalShift(K);
    f->CurX += f->DecimalShift;
  }

  if (Seams.FlexLines && Seams.FlexLines(K)) return K.Result;

  f->ContentBottom = 0;
  K.Paged = K.Doc && K.Doc->Paged;
  K.PageHadContent = K.Doc && K.Doc->PageHasInlineContent;
  K.Columns = o ? std::max(1, o->ColumnCount()) : 1;
  K.SegmentFirstLine = f->Line;
  if (K.Columns > 1 && os) {
    TMeasure gap;
    os->ColumnGap(gap);
    K.ColumnGap = gap.GetAuto() ? os->IntFontSize : float(HtRoundHalfEven(gap.PxF()));
  }
  // Starts inside out, so the first box merged into it by minimum and maximum sets its edges.
  f->ContentRect = TRectF{400000, 400000, -400000, -400000};
  f->ContentRect.Left = std::min(400000.0f, f->CurX);
  if (!K.LineStart) return false;
  // Kept across StartLine, whose float hook gets K and through it the flow, so the first line
  // keeps its indent.
  const float indentX = f->CurX;
  StartLine();
  f->CurX = indentX;

  if (os && os->EffectiveWordBreak() == wbHyphens && o) K.Language = THtLanguage::GetLanguage(o->Lang());
  if (os && os->TextAlign() == thJustify) RemeasureJustifiedSpaces();

  K.Cursor = K.LineStart;
  int32_t rescans = 0;
  for (;;) {
    if (Seams.ClampExhausted && Seams.ClampExhausted(K)) break;
    K.LineEnded = K.HasFootnote = K.OverflowStop = false;
    Scan();
    if (K.PageStop) break;
    // The hook runs before the count is tested, and the count is shared with rescans for
    // hyphenation. After kMaxRescans the line takes the best end it has, which keeps the loop
    // finite.
    if (!K.LineEnded && Seams.MoveDownBesideFloats && Seams.MoveDownBesideFloats(K) && ++rescans <= kMaxRescans) {
      TabWrapUndo(K);
      ComputeAvail(true);
      continue;
    }
    if (!K.LineEnded) {
      if (ChooseLineEnd() && ++rescans <= kMaxRescans) continue;
      // The line never ends before its start.
      THtLineBlock* b = K.Cursor;
      while (b && b != K.LineStart) b = b->PreviousBlock();
      // The walk back did not meet the line start, so the cursor lies before it. Putting it on the
      // start leaves at least one block on the line and moves the chain forward.
      if (!b) K.Cursor = K.LineStart;
    }
    TabWrapLineEnd(K);
    HangTrailingSpaces();
    if (K.Paged && Seams.PagedLineChecks) Seams.PagedLineChecks(K);
    if (K.PageStop) break;
    if (Seams.FloatsBeside) ComputeAvail(false);
    // Must follow HangTrailingSpaces: if spaces hang after a soft hyphen, the line no longer ends
    // at it and shows no hyphen.
    MarkSoftHyphen();
    // True for a forced break or block box too, not only at the end of the flow.
    const bool last = K.Cursor == f->LastBlock || K.LineEnded;
    if (Seams.ClampBeforeLine) Seams.ClampBeforeLine(K);
    if (K.Paged && Seams.PlaceColumnLine && Seams.PlaceColumnLine(K, last)) {
      if (K.PageStop) break;
    } else if (f->CalcCurrentLine(K.LineStart, K.Cursor, K.Size, LineSpace(), 0, last, K.HasRTL)) {
      K.Result = true;
    }
    if (Seams.ClampCountLine) Seams.ClampCountLine(K);
    // Hidden blocks the line builder dropped from the line's end still belong to it.
    for (THtLineBlock* b = K.Cursor; b && b != K.LineStart && b->Flags.Contains(trfHidden); b = b->PreviousBlock())
      b->Line = f->Line;
    f->LastBlocktoPrint = K.Cursor->NextBlock();
    if (Seams.AfterLine && Seams.AfterLine(K)) break;
    if (Seams.ClampStop && Seams.ClampStop(K)) break;
    if (K.Cursor == f->LastBlock || !K.Cursor->NextBlock()) break;
    K.LineStart = K.Cursor->NextBlock();
    rescans = 0;
    f->CurX = 0;
    // These point into the finished line. A leftover candidate would pull the new line's end back
    // before its start.
    K.Candidate = K.CutBlock = K.Hyphenated = K.WordFallback = K.Prev = nullptr;
    f->NextLine();
    StartLine();
    K.Cursor = K.LineStart;
    if (K.Paged && o && !o->InFixedBlock() && !(os && os->PageBreakInside() == pbAvoid))
      K.Doc->PageHasInlineContent = true;
  }
  if (Seams.ArrangeLines) Seams.ArrangeLines(K);
  CollapseLastBottomMargin();
  // Line is an index, so one more than it is kept; entries of a longer earlier layout are cut off.
  f->Lines.resize(size_t(f->Line) + 1);
  return K.Result;
}

}  // namespace

// The result is true when the layout of a box, a line or a hook reported so, and false when there
// was nothing to lay out.
bool TFlow::CalcLines(bool MeasureOnly) {
  // The line breaker splits and moves blocks.
  ForgetRealTail();
  const bool result = TLineBreaker(this, MeasureOnly).Run();
  ForgetRealTail();
  return result;
}

}  // namespace vyk
