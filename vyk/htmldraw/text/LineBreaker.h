// The line breaker: TFlow::CalcLines breaks the chain of a flow into lines at its break
// opportunities (UAX #14 classes as the canvas split the text, CSS white-space,
// word-break, overflow-wrap and hyphens), and hands every line to CalcCurrentLine.
// Floats beside lines, paged placement, line-clamp, columns, tab stops and flex lines
// plug in through LineBreakerSeams until they are part of the flow.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htmldraw/text/LineSize.h"

namespace vyk {

class THtLanguage;
class THtLineBlock;
struct THtLineInfo;

// The working state of one CalcLines call.
struct TLineBreak {
  TFlow* Flow = nullptr;
  TElement* Owner = nullptr;
  THtDocument* Doc = nullptr;
  bool MeasureOnly = false;
  // First block of the line, the block being examined (at the end of a scan the last
  // block of the line) and the last block accepted.
  THtLineBlock* LineStart = nullptr;
  THtLineBlock* Cursor = nullptr;
  THtLineBlock* Prev = nullptr;
  // The block after which the line may end; a text block that may be cut inside, the
  // break candidate current when it was chosen, and the block tried for hyphens.
  THtLineBlock* Candidate = nullptr;
  THtLineBlock* CutBlock = nullptr;
  THtLineBlock* WordFallback = nullptr;
  THtLineBlock* Hyphenated = nullptr;
  THtLineInfo* LI = nullptr;
  // Whole pixels: the room of the line beside the floats.
  float Avail = 0;
  // What the floats beside the line take (set by the float seam).
  float FloatLeft = 0;
  float FloatRight = 0;
  // The top of the lowest float placed in this call; no later float goes above it.
  float FloatFloor = 0;
  THtLineSize Size;
  THtLineSize Saved;
  TCSSWordBreak WordBreak = wbNormal;
  bool CutsWords = false;
  bool LineEnded = false;
  bool HasContent = false;
  bool OverflowStop = false;
  bool HasRTL = false;
  bool HasFootnote = false;
  bool HasFlowBox = false;
  bool HasInlineFlow = false;
  TElement* LastSized = nullptr;
  bool Paged = false;
  // The page rules stop the call: the rest waits for the next page.
  bool PageStop = false;
  // The page held content when the call began.
  bool PageHadContent = false;
  // The page held content before the current line.
  bool PageHoldsContent = false;
  int32_t Columns = 1;
  float ColumnGap = 0;
  THtLanguage* Language = nullptr;
  bool Result = false;
  // Tab runs (TabRuns.cpp): tab wrap may pull a tab onto the next line with fewer stops
  // when the owner declares tab-origin and tab-wrap and is left to right.
  bool TabWrapMode = false;
  // The pen after the last tab run (-1 none); the x up to which the line may extend
  // because text is aligned to the last tab stop (-1 none).
  float PrevTabEnd = -1;
  float TabOverflowEnd = -1;
  // Stops the current tab run jumps, and the pen where it started.
  int32_t TabCount = 0;
  float TabPen = 0;
  // The tab run tab wrap may move to the next line, the block before it, its stops, the
  // stops it keeps there, and the width of the text accepted after it.
  THtLineBlock* TabStart = nullptr;
  THtLineBlock* TabWrapBlock = nullptr;
  int32_t TabCountAtStart = 0;
  int32_t TabFitCount = 0;
  float TabWrapWidth = 0;
  bool TabWrapActive = false;
  bool TabWrapEnabled = false;
  // The line end moved before the tab start; the break candidate it replaced.
  bool TabSubstituted = false;
  THtLineBlock* KeptCandidate = nullptr;
  // line-clamp (LineClamp.cpp): lines still to show, the y at which a fixed-height
  // owner is full, the clamp used up on earlier pages, lines counted in this call, and
  // the state of the line just placed.
  int32_t ClampLeft = 0;
  float ClampStopY = 0;
  bool ClampExhaustedNow = false;
  int32_t LinesCounted = 0;
  bool LineCounted = false;
  bool NestedClamp = false;
  bool ChildReached = false;
  // Paged column bands (ColumnBands.cpp): the segment's number, top and first line; the
  // band of the current line and the height of each band of the segment. A spanning box
  // asks for a new segment at the next line, a break-after: column for the next band; a
  // block line that has no room on this page sets the column error.
  int32_t Segment = 0;
  float SegmentTop = 0;
  int32_t SegmentFirstLine = 0;
  int32_t Band = 0;
  float BandHeight = 0;
  bool NewSegment = false;
  bool SegmentBreak = false;
  bool ColumnError = false;
};

// Unset seams are skipped, answer false, or behave as noted.
struct TLineBreakerSeams {
  // Flex containers: true when the flex-line builder built the lines (K.Result its answer).
  bool (*FlexLines)(TLineBreak& K) = nullptr;
  // Tab stops: set-up of the call, and a tab run met by the scan (which does not test
  // it for overflow).
  void (*SetUpTabs)(TLineBreak& K) = nullptr;
  void (*TabRun)(TLineBreak& K, THtLineBlock* B) = nullptr;
  // The shift of the first line that aligns a table cell's numbers on its decimal tab.
  float (*CellDecimalShift)(TLineBreak& K) = nullptr;
  // Floats: K.FloatLeft and K.FloatRight for the current line; a float met by the scan
  // (unset: kept at the pen without taking room; K.LineEnded ends the line after it); a
  // line that overflows beside floats moves down (true: the scan goes on at K.Cursor on
  // the same line); the line moves down to where atomic box B fits; the line, grown by
  // what follows B, still fits beside the floats (unset: true).
  void (*FloatsBeside)(TLineBreak& K) = nullptr;
  void (*PlaceFloat)(TLineBreak& K, THtLineBlock* B) = nullptr;
  bool (*MoveDownBesideFloats)(TLineBreak& K) = nullptr;
  void (*FitBoxBesideFloats)(TLineBreak& K, THtLineBlock* B) = nullptr;
  bool (*FitsWithGrowth)(TLineBreak& K, THtLineBlock* B) = nullptr;
  // Paged output: page-break-before of B, and the page-break-inside test of a line that
  // grew taller: true ends the line before B (the seam sets K.Cursor and K.LineEnded);
  // the checks before a line is placed; after a line, true ends the call. K.PageStop
  // set by any of them ends the call before the line.
  bool (*PageBreakBefore)(TLineBreak& K, THtLineBlock* B) = nullptr;
  bool (*PagedTallerLine)(TLineBreak& K, THtLineBlock* B) = nullptr;
  void (*PagedLineChecks)(TLineBreak& K) = nullptr;
  bool (*AfterLine)(TLineBreak& K) = nullptr;
  // line-clamp: set-up, exhausted before a line (true ends the call), and the stop
  // after a placed line (true ends the call).
  void (*SetUpClamp)(TLineBreak& K) = nullptr;
  bool (*ClampExhausted)(TLineBreak& K) = nullptr;
  bool (*ClampStop)(TLineBreak& K) = nullptr;
  // Columns and vertical writing rearrange the finished lines.
  void (*ArrangeLines)(TLineBreak& K) = nullptr;
  // The owner's wrap pins are dropped before its lines are built again.
  void (*ForgetWrapPins)(TElement* Owner) = nullptr;
  // Paged output: true when the inline box of B, just accepted, continues on the next
  // page (the line ends after it). Not asked for a text block, which is no box.
  bool (*PagedBoxContinues)(TLineBreak& K, THtLineBlock* B) = nullptr;
  // Paged columns: places the line in its column band instead of the plain placement
  // (false: not handled); K.PageStop set ends the call after it.
  bool (*PlaceColumnLine)(TLineBreak& K, bool IsLastLine) = nullptr;
  // line-clamp: before a line is placed (a block line hands the clamp to its child),
  // and right after it is placed (the line is counted).
  void (*ClampBeforeLine)(TLineBreak& K) = nullptr;
  void (*ClampCountLine)(TLineBreak& K) = nullptr;
};
TLineBreakerSeams& LineBreakerSeams();

}  // namespace vyk
