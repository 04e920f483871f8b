// TFlow: the inline formatting context of one element, its owner. The owner's line
// blocks are added to it in document order; the line builder breaks the chain into the
// lines of its line table and places every block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/ConstInit.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htmldraw/text/FlowPageUndo.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

struct THtLineSize;

// The last flex layout's inputs and result, valid within one layout run.
struct TFlowFlexMemo {
  float InnerWidth = 0;
  float InnerHeight = 0;
  TRectF OuterRect;
  float ContentBottom = 0;
  uint32_t SizeFlags = 0;
  bool MeasureOnly = false;
  int64_t Stamp = 0;
  int32_t Generation = 0;
  bool Valid = false;
  bool Result = false;
};

// A flow's line-clamp state (LineClamp.cpp): a flow holds one only once line-clamp
// counts or hides its lines.
struct TFlowClamp {
  // Blocks line-clamp hid, shown again by ClampRestore.
  std::vector<THtLineBlock*> ClampHidden;
  THtLineBlock* ClampCut = nullptr;
  int32_t ClampCarry = 0;
  int32_t ClampCount = 0;
  int32_t ClampLastLine = -1;
  bool ClampReached = false;
  TFlow* ClampLastFlow = nullptr;
  THtLineBlock* ClampStartBlock = nullptr;
  int32_t ClampShownBefore = 0;
  int32_t ClampShownOnPage = 0;
  int32_t ClampPageMark = 0;
};
// What Clamp answers for a flow without any.
extern PLATFORM_CONSTINIT const TFlowClamp kNoFlowClamp;

class TFlow : public TObject {
 public:
  // The line table starts with one zeroed line.
  explicit TFlow(TElement* AOwner);

  // One per block container: carved from the tree's block heap with the nodes.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  // The line table; never empty.
  std::vector<THtLineInfo> Lines;
  // Min-content width of the unbreakable stretch being accumulated, max-content width of
  // the line being accumulated, and the floats met on that line.
  float MinChunk = 0;
  float MaxLine = 0;
  float FloatWidth = 0;
  // Content bottom kept for a flex container laid out unpaged.
  float FlexBottom = 0;
  bool FlexBottomSet = false;
  // Paged: the flow printed all its runs on an earlier page and lays out none here (a
  // finished cell of a row that goes on for a neighbour cell's sake); the row sets it.
  bool PrintedThrough = false;
  // The pen along the current line, from its start edge, and the current line's top.
  float CurX = 0;
  float CurY = 0;
  // The largest line bottom reached so far.
  float ContentBottom = 0;
  // The owner's tab-stops value; nil when it declares none. Not owned.
  const void* TabStopList = nullptr;
  bool DecimalTab = false;
  bool UseTabOrigin = false;
  bool TabJumpPending = false;
  bool TabJumping = false;
  float TabOriginX = 0;
  float TabAlignedEnd = -1;
  float DecimalShift = 0;
  // The line-clamp state; made by the first write, as most flows are never clamped.
  std::unique_ptr<TFlowClamp> FClamp;
  // The element whose inline content this is; not owned.
  TElement* Owner;
  float MaxContentWidth = 0;
  float MinWidth = 0;
  // Min-content width as the flex-line builder needs it; -1 when not computed.
  float FlexPureMin = -1;
  // Text indent of the first line in pixels, and the line that carries it (-1 none).
  int32_t TextIndent = 0;
  int32_t IndentLine = -1;
  int32_t ContentWidth = 0;
  float StartY = 0;
  // Index of the current line in Lines.
  int32_t Line = 0;
  // The ends of the chain; not owned (the elements own their blocks).
  THtLineBlock* FirstBlock = nullptr;
  THtLineBlock* LastBlock = nullptr;
  // Paged output: the first block of the page being produced, the block after its last
  // (nil when the flow ends on the page), and the first block not drawn before.
  THtLineBlock* FirstBlocktoPrint = nullptr;
  THtLineBlock* LastBlocktoPrint = nullptr;
  THtLineBlock* FirstNonPrintedBlock = nullptr;
  TRectF ContentRect;
  int32_t CullSkippedPage = 0;
  int32_t RelPassPage = 0;
  // The last flex layout's inputs and result, made by the first memoised flex layout:
  // most flows are no flex containers.
  std::unique_ptr<TFlowFlexMemo> Memo;

  const TFlowClamp& Clamp() const { return FClamp ? *FClamp : kNoFlowClamp; }
  TFlowClamp& EditClamp() {
    if (!FClamp) FClamp = std::make_unique<TFlowClamp>();
    return *FClamp;
  }
  bool HasClamp() const { return FClamp != nullptr; }

  // Ready for a new box build: indent, widths and the chain start again.
  void Reset();
  bool IsLineStart() const { return FirstBlock == nullptr; }
  int32_t LineCount() const { return int32_t(Lines.size()); }
  // Raises "flow line index out of range" outside the table.
  PHtLineInfo GetLine(int32_t Index);
  PHtLineInfo CurrentLine() { return &Lines[size_t(Line)]; }
  // Closes the current line and opens the next, with the owner's line height as strut.
  void NextLine();
  // The owner's child nearest to X on Line; nil when none lies within 10000 px.
  TElement* GetLineElement(int32_t ALine, float X);
  // Shows the blocks line-clamp hid.
  void ClampRestore();

  // --- block accumulation and intrinsic widths (FlowWidths.cpp)
  // What AddBlock reads of the styles for an inline text block of element E: whether
  // its min-content width breaks anywhere, and whether the owner keeps its lines
  // whole. A caller that adds many blocks of one element reads them once.
  struct TTextTraits {
    bool Cuts = false;
    bool OwnerNoWrap = false;
  };
  TTextTraits TextTraitsOf(const TElement* E) const;
  // Links ABlock into the chain in document order, dropping white space that collapses
  // away, and adds it to MinWidth and MaxContentWidth; false when the block was hidden
  // and not linked. Traits, when given, are TextTraitsOf(ABlock->E) for a text block.
  bool AddBlock(THtLineBlock* ABlock, const TTextTraits* Traits = nullptr);
  // AddBlock for a block of text that is no forced break, tab, marker or box
  // (TakesTextPath), with its element's traits and Last, the last block of the chain
  // that is no marker: a text element's box pass adds its words and spaces this way,
  // without the looks at the cases they cannot be.
  static bool TakesTextPath(const THtLineBlock* ABlock) { return (ABlock->Flags.Bits() & kNotTextPath) == kTextBit; }
  [[gnu::always_inline]] inline bool AddTextBlock(THtLineBlock* ABlock, const TTextTraits& Traits,
                                                 const THtLineBlock* Last);
  // The last block of the chain that is no marker (out of flow, or an inline mark).
  THtLineBlock* LastRealBlock() const;
  // What AddBlock last found LastRealBlock to be, for the LastBlock it found it at: a
  // run of markers (floats, nested inline boxes) is not walked back over for each block
  // added after it. Forgotten when the chain changes other than by AddBlock.
  void ForgetRealTail() { FRealTailAt = nullptr; }
  // Once every block is added: trims collapsible space at the end and settles both widths.
  void UpdateMinMax();
  // The pen after the tab block LB that starts at X, never less than X: the next stop of
  // the owner's tab-stops list beyond X, else the next multiple of its tab-interval
  // (TabStops.cpp). LastBox is the last block of the line.
  float CustomTabStop(THtLineBlock* LB, THtLineBlock* LastBox, float X);

  // --- line heights (LineSize.cpp)
  // Adds a block the line breaker puts on the current line, in line order, to LineSize,
  // and keeps LineInfo's height up to date; false (nothing changed) for inline markers
  // and collapsible white space.
  bool AddToLineSize(PHtLineInfo LineInfo, THtLineBlock* Block, THtLineSize& LineSize);
  // A forced break in the cases the line breaker decides: the line and its size stay.
  void FlushLineSize(PHtLineInfo, THtLineBlock*, THtLineSize&) {}
  // Grows ContentRect to hold R: left and top truncated, right rounded up, bottom as is.
  void UpdateContentRect(const TRectF& R);

  // --- the current line builder (LineBuilder.cpp)
  // Finishes the current line (Lines[Line], already open) once the line breaker has
  // chosen its blocks FirstBox to LastBox and accumulated LineSize: trims trailing white
  // space, places every block along the line (StartX the pen at the line start,
  // LineSpace the room of the line) and across it, aligns the line beside the floats and
  // fills its line record; CurY becomes the line's top. Line is not advanced. True for a
  // line of inline content; for a block-level line true when a layout it ran changed.
  bool CalcCurrentLine(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LineSize, float LineSpace,
                       int32_t StartX, bool IsLastLine, bool HasRTL);

  // --- the line breaker (LineBreaker.cpp)
  // Breaks the chain from FirstNonPrintedBlock on into lines and places them; block
  // children met are laid out. True when a layout it ran reported a change.
  bool CalcLines(bool MeasureOnly = false);

  // --- the undo of the last page (FlowPageUndo.cpp)
  // The line builder hung B's width, or marked B processed: noted while a paged
  // document keeps the record, so that the next page undoes it without walking the chain.
  void NoteHungBlock(const THtLineBlock* B) {
    if (FPageUndo) NoteHungSlow(B);
  }
  void NoteProcessedBlock(const THtLineBlock* B) {
    if (FPageUndo) NoteProcessedSlow(B);
  }
  // The flow keeps a record of the last page's changes (only chains long enough to be
  // worth it do).
  bool KeepsPageUndo() const { return FPageUndo != nullptr; }
  // The chain changed: the next undo walks all of it.
  void ForgetPageUndo() {
    if (FPageUndo) ForgetPageUndoSlow();
  }
  // Hanging white space gets its width back, from FirstBlock up to, not including,
  // LastBlock; every block looked at loses its hang mark. Paged, only the blocks hung
  // since the last restore are looked at.
  void RestoreHangingSpace(bool Paged);
  // Paged: no block from FirstNonPrintedBlock to the chain's end keeps trfProcessed.
  void ClearProcessedMarks();

  // --- tab stops (TabStops.cpp)
  // The pen after ACount stops from APen.
  float TabJump(THtLineBlock* LB, THtLineBlock* LastBox, float APen, int32_t ACount);
  // The width of the text after LB (up to LastBox, the next tab or a break) that stands
  // before a decimal stop: up to its decimal separator, or all of it without trailing
  // blanks; the same anchored on the first number of the text.
  float DecimalTabText(THtLineBlock* LB, THtLineBlock* LastBox);
  float DecimalTabFirstNumber(THtLineBlock* LB, THtLineBlock* LastBox);
  // The shift (0 or more) that puts the decimal separator of the first number of the
  // line AFirst..ALast on the owner's "cell decimal" stop.
  float CellDecimalShift(THtLineBlock* AFirst, THtLineBlock* ALast);

  // --- columns and vertical writing (Columns.cpp)
  // Moves every block of line ALine, and the boxes of atomic blocks, by DX and DY.
  void MoveLineBlocks(int32_t ALine, float DX, float DY);
  // Cuts the stack of lines, broken one column wide, into the owner's columns.
  void DistributeColumns();
  // Balances lines First..Last into the columns within Room px; Bottom the lowest line
  // bottom. False when they do not fit or cannot be balanced.
  bool BalanceColumns(int32_t First, int32_t Last, float Room, float& Bottom);
  // Unpaged, from line First: the runs of lines between column-span: all boxes are each
  // balanced, every spanning box below the run before it. False when no box spans.
  bool DistributeColumnSets(int32_t First);
  // Unpaged column-fill: auto, from line First: each column is filled to the owner's
  // definite height before the next one starts (columns past the count overflow to the
  // side); without a definite height all stay in the first. False for other owners.
  bool FillColumnsInOrder(int32_t First);
  // The stretches, in flow y, between one column set's bottom and the next one's top
  // around each column-span: all box of the lines printed: column rules leave them out.
  std::vector<std::pair<float, float>> SpannerStretches();
  // Paged: moves the column bands of the lines of the page side by side.
  bool PlacePagedColumns();
  // Turns the finished lines for a vertical writing mode.
  void ApplyVerticalWriting(TCSSWritingMode WritingMode);

 private:
  void NoteHungSlow(const THtLineBlock* B);
  void NoteProcessedSlow(const THtLineBlock* B);
  void ForgetPageUndoSlow();
  TFlowPageUndo& PageUndo();
  // Made by the first undo of a paged document: most flows never page.
  std::unique_ptr<TFlowPageUndo> FPageUndo;
  const THtLineBlock* FRealTailAt = nullptr;
  THtLineBlock* FRealTail = nullptr;

  static constexpr uint32_t kTextBit = THtTextRunFlags{trfText}.Bits();
  static constexpr uint32_t kNotTextPath =
      THtTextRunFlags{trfText, trfBlock, trfOutofFlow, trfInlineStart, trfInlineEnd, trfLineBreak, trfTab}.Bits();
};

bool TFlow::AddTextBlock(THtLineBlock* ABlock, const TTextTraits& Traits, const THtLineBlock* Last) {
  ForgetPageUndo();
  THtTextRunFlags& flags = ABlock->Flags;
  if (flags.Contains(trfCollapsible) && (!Last || Last->Flags.Contains(trfCollapsible) ||
                                         Last->Flags.Contains(trfBlock) || Last->Flags.Contains(trfLineBreak) ||
                                         Last->WbrAfterBreak())) {
    ABlock->LogicalWidth = 0;
    if ((!flags.Contains(trfBreakBefore) && !flags.Contains(trfBreakAfter)) || !Last ||
        Last->Flags.Contains(trfBreakAfter)) {
      flags.Include(trfHidden);
      return false;
    }
  }
  if (ABlock != LastBlock) {
    ABlock->LinkAfter(FirstBlock ? LastBlock : nullptr);
    if (!FirstBlock) FirstBlock = ABlock;
    LastBlock = ABlock;
  }
  const float width = ABlock->LogicalWidth;
  const float chunk = Traits.Cuts ? 0 : width;
  MaxLine += width;
  if (Traits.OwnerNoWrap && !(Last && Last->Flags.Contains(trfBreakAfter) && Last->IsEmptyWbr())) {
    MinChunk += chunk;
    return true;
  }
  const bool breaks =
      (flags.Contains(trfBreakBefore) && (!Last || !Last->Flags.Contains(trfProhibitRightBreak))) ||
      (!flags.Contains(trfProhibitLeftBreak) && Last && Last->Flags.Contains(trfBreakAfter));
  if (breaks) {
    MinWidth = std::max(MinWidth, MinChunk - ABlock->HangingSpaceAtBreak(Last, MinChunk));
    MinChunk = chunk;
  } else {
    MinChunk += chunk;
  }
  return true;
}

// Markers walked back over to find a chain's last real block, on this thread: a
// deterministic count for the tests.
extern thread_local constinit int64_t HtRealTailSteps;
// Blocks added to flows and collapsed spaces walked back over on the way, on this thread.
extern thread_local constinit int64_t HtAddBlockSteps;

}  // namespace vyk
