// Reordering a line by embedding levels when inline elements carry a dir attribute
// opposite to their paragraph (text of the paragraph's direction inside them is
// reversed twice), with the inline box edges of the elements re-seated at the visual
// edges of their content afterwards. Trailing white space stays at the paragraph level
// (UAX #9 rule L1).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

// --- block predicates; text predicates answer false unless the block is a text run of a
// text element with a valid slice.
// A European digit: ASCII, superscript, subscript, circled-number and full-width digits.
bool HasEuropeanDigit(const THtLineBlock* B);
bool StartsWithTerminator(const THtLineBlock* B);
// Only ignorable characters and joiners (and space-like characters with SpacesToo).
bool IsIgnorableRun(const THtLineBlock* B, bool SpacesToo);
bool IsSpaceLikeRun(const THtLineBlock* B);
// Blank space, empty wbr, out-of-flow box, forced break, inline mark or space-like run.
bool IsLineEndNeutral(const THtLineBlock* B);
// The block's element is E or lies inside E.
bool LiesWithin(const THtLineBlock* B, TElement* E);

// --- element predicates
// dir="rtl" and a computed direction of rtl.
bool IsDirRtlElement(TElement* E);
// Declares unicode-bidi normal itself.
bool DeclaresNormalUnicodeBidi(TElement* E);

// For a left-to-right owner whose paragraph holds no right-to-left text: whether the
// line's rtl-dir elements need their runs resolved (neutral edges take their direction).
bool NeedsEmbeddedReorder(TElement* Owner, THtLineBlock* First, THtLineBlock* Last);
// Moves the in-flow blocks of the line to their visual places by embedding levels when
// a paragraph-direction run sits inside an opposing dir element; true when blocks moved.
bool ReorderDirElements(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL, float Avail);

// --- re-seating of inline box edges (used by ReorderDirElements)
struct TLineTail {
  std::vector<bool> KeepTail;
  std::vector<bool> Stretch;
  std::vector<bool> ContinuesAfter;
};
// Flags for the items from C on (the line-end tail) and for start marks whose end mark
// follows directly after the line.
TLineTail AnalyseLineTail(std::span<THtLineBlock* const> Items, int32_t C, THtLineBlock* Last, TElement* Owner,
                          THtTextRunBidi Base, float Avail);
// Moves the seated inline marks of Order (visual order of Items) to the visual edges of
// their elements' content; Order stays when some mark cannot be placed.
void ReseatBoxEdges(std::span<THtLineBlock* const> Items, int32_t C, const std::vector<bool>& Seated,
                    const TLineTail& Tail, std::vector<int32_t>& Order);

// --- trailing-analysis block predicates
THtLineBlock* NextVisibleBlock(const THtLineBlock* B);
THtLineBlock* NextAfterLine(const THtLineBlock* B);
bool ZwspFollows(const THtLineBlock* B);
bool AfterContextStart(const THtLineBlock* B);
bool NextStartsWord(const THtLineBlock* B);
bool StartsWithBreakable(const THtLineBlock* B);
bool IsSpaceOrFormatRun(const THtLineBlock* B);
bool HasParagraphSeparator(const THtLineBlock* B);
// E is B's element or one of its ancestors (false for a nil E).
bool LiesInside(TElement* E, const THtLineBlock* B);
// The bidi-context elements from the block (its parent for inline marks) up to Owner.
int32_t BidiContextCount(const THtLineBlock* B, TElement* Owner, TElement*& Innermost);

}  // namespace vyk
