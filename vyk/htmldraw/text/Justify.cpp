// Justification: the free room of a line goes to its space runs, in proportion to their
// widths, or to their character counts when the spaces differ in width per character
// (several fonts) or word-spacing is set.
#include "vyk/htmldraw/text/Justify.h"

#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool IsSpaceRun(const THtLineBlock* B) { return B->Flags.Contains(trfSpace) && B->InFlow(); }

float WordSpacingOf(const THtLineBlock* B) {
  const TTextElement* t = HtAsTextElement(B->E);
  return t ? t->TextStyle->WordSpacing : 0;
}

// A block of the line's end that takes no part in justification.
bool TrailsLine(const THtLineBlock* B, bool CollapseAll) {
  // A space run without trfBlank trails the line only once CollapseAll is off.
  return (IsSpaceRun(B) && (B->Flags.Contains(trfBlank) || !CollapseAll)) || B->IsEmptyWbr();
}

}  // namespace

// Sums the line, takes its trailing spaces off, then grows the remaining space runs by a common
// ratio or by character count. With a room of 300, a pen of 280 and spaces of 40 in all, the ratio
// is (20 + 40) / 40 = 1.5, and a space of 10 becomes 15.
void JustifyLine(TCurrentLine& L, THtLineBlock* From, float StartPen) {
  TFlow* f = L.Flow;
  TElement* owner = f->Owner;
  PHtLineInfo li = L.LI;
  THtLineBlock* const S = From;
  if (!S) return;
  float pen = StartPen;
  if (S == L.FirstBox && f->Line == f->IndentLine && f->DecimalShift > 0) pen += f->DecimalShift;
  if (owner) {
    // The offsets are whole pixels, and the room below is worked out from these rounded values.
    // Without an owner they keep what the line info already holds.
    li->LeftOffset = int32_t(HtRoundHalfEven(owner->GetLeft(f->CurY, f->CurY + li->Height)));
    li->RightOffset = int32_t(HtRoundHalfEven(owner->GetRight(f->CurY, f->CurY + li->Height)));
  }
  float room = L.LineSpace - float(li->LeftOffset) - float(li->RightOffset);
  if (f->Line == f->IndentLine) room -= float(f->TextIndent);

  float spaceSum = 0;
  for (THtLineBlock* b = S; b; b = b->NextBlock()) {
    if (IsSpaceRun(b)) spaceSum += b->LogicalWidth;
    if (!b->Flags.Contains(trfBlock) && b->InFlow()) pen += b->LogicalWidth;
    if (b == L.LastBox) break;
  }
  // Kept so that a second round of the loop starts from the untrimmed sums.
  const float pen0 = pen, sum0 = spaceSum;
  bool collapseAll = true;
  float ratio = 1;
  THtLineBlock* e = L.LastBox;
  // Runs at most twice: only a negative ratio with collapseAll set asks for another round, and
  // that round clears collapseAll.
  for (;;) {
    spaceSum = sum0;
    pen = pen0;
    e = L.LastBox;
    while (e && e != S && (TrailsLine(e, collapseAll) || e->Flags.Contains(trfInlineEnd))) {
      if (!e->Flags.Contains(trfInlineEnd)) spaceSum -= e->LogicalWidth;
      pen -= e->LogicalWidth;
      e = e->PreviousBlock();
    }
    // End marks of inline boxes stay on the line with their widths.
    bool trailingEnds = false;
    // The walk back took the widths of these marks off the pen, so they are added again here.
    for (THtLineBlock* b = e; b && b != L.LastBox;) {
      b = b->NextBlock();
      if (b->Flags.Contains(trfInlineEnd) && b->LogicalWidth != 0) {
        pen += b->LogicalWidth;
        trailingEnds = trailingEnds || L.MarkPlacement;
      }
    }
    const float free = room - pen;
    ratio = spaceSum > 0 ? (free + spaceSum) / spaceSum : 1;
    // A line too long by more than one pixel keeps its spaces as they are. A smaller excess
    // shrinks them: free -0.5 with spaces of 10 gives 0.95.
    if (free < -1 || (trailingEnds && free < 0)) ratio = 1;
    if (!(collapseAll && ratio < 0)) break;
    collapseAll = false;
  }

  // Unlike e, fEnd stops at an inline end mark, so the last loop can reach further than the
  // counting loop.
  THtLineBlock* fEnd = L.LastBox;
  while (fEnd && fEnd != S && TrailsLine(fEnd, collapseAll)) fEnd = fEnd->PreviousBlock();

  int32_t count = 0;
  float totalWidth = 0, minChar = 1e30f, maxChar = -1e30f;
  bool hasTab = false, spacedWords = false;
  for (THtLineBlock* b = S; b; b = b->NextBlock()) {
    if (IsSpaceRun(b)) {
      count += b->Count;
      // Runs without characters are left out, as the width per character divides by Count.
      if (b->Count > 0) {
        totalWidth += b->LogicalWidth;
        minChar = std::min(minChar, b->LogicalWidth / float(b->Count));
        maxChar = std::max(maxChar, b->LogicalWidth / float(b->Count));
      }
      hasTab = hasTab || b->Flags.Contains(trfTab);
      spacedWords = spacedWords || WordSpacingOf(b) != 0;
    }
    if (b == e) break;
  }
  // Runs of 5 and 6 pixels per character differ by more than 0.01 and go by count. A tab rules
  // that case out, but word-spacing goes by count even with a tab.
  const bool byCount = spacedWords || (count > 0 && !hasTab && (totalWidth <= 0 || maxChar - minChar > 0.01f));
  // With a room of 300, a pen of 288 and 4 space characters each character gets 3, so a run of two
  // grows by 6.
  const float extra = byCount && count > 0 ? room - pen : 0;
  for (THtLineBlock* b = S; b; b = b->NextBlock()) {
    if (IsSpaceRun(b)) {
      // When there is nothing to hand out by count, the ratio applies instead, except on a line
      // with word-spacing, which stays as it is.
      if (byCount && extra > 0)
        b->LogicalWidth += extra * float(b->Count) / float(count);
      else if (!byCount || !spacedWords)
        b->LogicalWidth *= ratio;
    }
    if (b == fEnd) break;
  }
}

// The style and tab stop tests come first, so lines of other owners are not walked.
bool LineHasTabs(TCurrentLine& L) {
  TFlow* f = L.Flow;
  const TBaseElementStyle* s = f->Owner ? f->Owner->BaseStyle() : nullptr;
  if (!f->TabStopList && !(s && s->PropertySet.Contains(cspTabInterval))) return false;
  for (THtLineBlock* b = L.FirstBox; b; b = b->NextBlock()) {
    if (b->Flags.Contains(trfTab) && b->InFlow()) return true;
    if (b == L.LastBox) break;
  }
  return false;
}

}  // namespace vyk
