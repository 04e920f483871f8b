// The current line builder: TFlow::CalcCurrentLine finishes one line of a flow. Its
// working state is shared with the steps it hands over to (line metrics, justification,
// block-level lines, mixed-direction reordering, tab stops), which plug in through
// LineBuilderSeams until they are part of the flow.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/forward.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

struct THtLineSize;

// The state of one CalcCurrentLine call.
struct TCurrentLine {
  TFlow* Flow = nullptr;
  // The line's record, Flow->Lines[Flow->Line].
  PHtLineInfo LI = nullptr;
  THtLineBlock* FirstBox = nullptr;
  // The last block, hidden blocks at the end already dropped.
  THtLineBlock* LastBox = nullptr;
  THtLineSize* LineSize = nullptr;
  float LineSpace = 0;
  int32_t StartX = 0;
  bool IsLastLine = false;
  bool HasRTL = false;
  // The owner's direction is rtl; the line is laid out right to left.
  bool OwnerRTL = false;
  bool LineRTL = false;
  bool IsBlockLine = false;
  bool Justify = false;
  // Justification applies only after the last tab.
  bool JustifyTabs = false;
  // The line holds more than blank runs and inline end marks; only then it raises the
  // flow's content bottom.
  bool AddsToBottom = false;
  bool HasTextContent = false;
  bool HasAtomicInline = false;
  bool HasInlineBlockFlow = false;
  // A tab run moved to a tab stop.
  bool HasTab = false;
  bool RtlFirstLine = false;
  // Mixed-direction treatments.
  bool MarkPlacement = false;
  bool TrailScan = false;
  bool EmbeddedReorder = false;
  // First block of an opposite-direction run not yet placed; first block of the line's
  // trailing white space.
  THtLineBlock* RunStart = nullptr;
  THtLineBlock* TrailStart = nullptr;
  THtLineBlock* LastTabBlock = nullptr;
  float LastTabPen = -1;
  float TabEndPen = 0;
  // The alignment offset of the line, and the width the direction reordering may use.
  float AlignX = 0;
  float Avail = 0;
  bool Result = false;
  // The line's ascent before half-leading (-1 when no leading was added), and its ascent
  // plus descent before it: where the paged rule finds the content.
  float ContentAscent = -1;
  float ContentHeight = 0;
};

// The steps CalcCurrentLine hands over to; an unset seam is skipped (or answers false).
struct TLineBuilderSeams {
  // Gives every run from First to Last bdLTR or bdRTL.
  void (*ResolveBidiRuns)(TFlow* Flow, THtLineBlock* First, THtLineBlock* Last) = nullptr;
  // E's style declares direction ltr, itself or inherited.
  bool (*DeclaresLtrDirection)(TElement* E) = nullptr;
  bool (*HasBaseRunInOpposingDir)(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL) = nullptr;
  void (*IsolateMarkedInlines)(THtLineBlock* First, THtLineBlock* Last, TElement* Owner, bool LineRTL) = nullptr;
  void (*PlaceInlineMarks)(THtLineBlock* First, THtLineBlock* Last, bool LineRTL) = nullptr;
  bool (*NeedsEmbeddedReorder)(TElement* Owner, THtLineBlock* First, THtLineBlock* Last) = nullptr;
  void (*ReorderDirElements)(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL,
                             float Avail) = nullptr;
  // The pen after tab B starting at X, the N-th stop on; CustomTabStop when unset.
  float (*TabJump)(TFlow* Flow, THtLineBlock* B, THtLineBlock* LastBox, float X, int32_t N) = nullptr;
  // The line ends just before a tab run that continues on the next line.
  bool (*EndsBeforeContinuedTab)(TFlow* Flow, THtLineBlock* LastBox) = nullptr;
  // Lays out the block-level box of the line (L.LI->FirstBox) and sets L.AlignX.
  void (*PlaceBlockLine)(TCurrentLine& L) = nullptr;
  // The own layout of an out-of-flow box; true when something changed.
  bool (*CalcLayout)(TElement* E) = nullptr;
  // Places E from its block on the line.
  void (*PositionFromLine)(TElement* E, THtLineBlock* B) = nullptr;
  // A wrap pin applies to block box E at Y of the flow: true with the pin's band top.
  bool (*ApplyWrapPin)(TFlow* Flow, TElement* E, float Y, float& BandTop) = nullptr;
  // Notes block box E, placed, while wrap pins are being recorded.
  void (*RecordWrapPin)(TFlow* Flow, TElement* E) = nullptr;
};
TLineBuilderSeams& LineBuilderSeams();

// The seams in force while the object lives (start-up installs them): whoever replaces
// one holds a scope, and the ones before come back when it ends.
class TLineBuilderSeamScope {
 public:
  TLineBuilderSeamScope() : FSaved(LineBuilderSeams()) {}
  ~TLineBuilderSeamScope() { LineBuilderSeams() = FSaved; }
  TLineBuilderSeamScope(const TLineBuilderSeamScope&) = delete;
  TLineBuilderSeamScope& operator=(const TLineBuilderSeamScope&) = delete;

 private:
  TLineBuilderSeams FSaved;
};

// The alignment offset of the line in L.AlignX, from its align value, width and offsets.
void AlignCurrentLine(TCurrentLine& L);

// Undoes the direction overrides an earlier layout made on the blocks First to Last.
void RestoreRunBidi(THtLineBlock* First, THtLineBlock* Last);
// Records the blocks' directions: IsoNow, and IsoWas too unless OnlyNow.
void SnapshotRunBidi(THtLineBlock* First, THtLineBlock* Last, bool OnlyNow);
// The last block of the line that trailing white space is looked for from: Last, or the
// block before its transparent blocks (and inline marks, with Marks).
THtLineBlock* LastContentBlock(THtLineBlock* First, THtLineBlock* Last, bool LastLine, bool Marks);
// The first block of the line's trailing white space; nil when there is none.
THtLineBlock* TrailingSpaceStart(THtLineBlock* First, THtLineBlock* Last, bool LastLine, bool Marks);
// B is transparent and the first block before its transparent run is a collapsible
// space (not past First).
bool FollowsCollapsibleSpace(const THtLineBlock* B, const THtLineBlock* First);
// The trailing spaces of the run From..Stop (from Trail on), when the run holds content.
float HangingTrailWidth(THtLineBlock* From, THtLineBlock* Stop, THtLineBlock* Trail, THtLineBlock* Limit);

}  // namespace vyk
