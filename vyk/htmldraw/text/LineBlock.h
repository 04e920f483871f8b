// THtLineBlock: one piece of inline content on the lines of a flow (a word, spaces, a
// break, an inline marker, an atomic box or the whole box of a block-level or
// out-of-flow child), and THtLineBlocks, the owning list of an element's blocks in text
// order. The flow links the blocks of all its elements into one chain; an element with
// its own flow (an inline-block) has one block outside and its content in its own chain.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/ObjectList.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

class THtLineBlock final : public THtTextRun {
  HT_TEXT_RUN_CLASS(THtLineBlock)

 public:
  THtLineBlock() = default;
  // Unlinks the block from its chain, unless the element's container goes too.
  ~THtLineBlock() override;

  // The line, in the line table of the flow that holds the block. It and the one-byte
  // fields come first, in the room the run leaves after its own: a long document has a
  // hundred thousand blocks.
  int32_t Line = 0;
  // The small fields share one word, in bits as narrow as their values (LineBlock.cpp
  // checks that the enumerations fit).
  // THtBidiScope, 0 to 3.
  int8_t BidiScope : 3 = 0;
  THtTextRunBidi IsoWas : 2 = bdNeutral;
  THtTextRunBidi IsoNow : 2 = bdNeutral;
  // The block hangs past the end of its line.
  bool HangMark : 1 = false;
  // A piece of a number inside right-to-left text of a left-to-right paragraph: resolved
  // right to left, so that it stays inside that text, and laid out left to right there
  // (UAX #9 I1 raises such digits one level above the text round them).
  int8_t NestLvl : 7 = 0;
  bool NumberInRtl : 1 = false;
  TVAlign VAlign : 3 = vaBaseLine;
  bool TabTwin : 1 = false;

 private:
  // TabSkip, or kTabSkipAside when the value is kept aside (TabStops.cpp): only a
  // tab run thousands of tabs long consumes that many.
  static constexpr uint16_t kTabSkipAside = 0xFFF;
  uint16_t FTabSkip : 12 = 0;

 public:
  // The element the block belongs to.
  TElement* E = nullptr;
  float Left = 0;
  float Top = 0;
  float LogicalHeight = 0;
  float Ascent = 0;

  // Neighbours in the chain of the flow that holds the block. The setters keep the two
  // links symmetric: A's successor is B exactly when B's predecessor is A.
  THtLineBlock* NextBlock() const { return FNextBlock; }
  THtLineBlock* PreviousBlock() const { return FPreviousBlock; }
  void SetNextBlock(THtLineBlock* Value) {
    if (Value == this) RaiseSelfLink();
    if (FNextBlock && FNextBlock != Value && FNextBlock->FPreviousBlock == this) FNextBlock->FPreviousBlock = nullptr;
    FNextBlock = Value;
    if (Value && Value->FPreviousBlock != this) Value->SetPreviousBlock(this);
  }
  void SetPreviousBlock(THtLineBlock* Value) {
    if (Value == this) RaiseSelfLink();
    if (FPreviousBlock && FPreviousBlock != Value && FPreviousBlock->FNextBlock == this)
      FPreviousBlock->FNextBlock = nullptr;
    FPreviousBlock = Value;
    if (Value && Value->FNextBlock != this) Value->SetNextBlock(this);
  }
  // What SetNextBlock(nil), SetPreviousBlock(nil) and then After->SetNextBlock(this)
  // leave (After nil: the block stands alone), in one step: the flow links every block
  // again on each box pass.
  void LinkAfter(THtLineBlock* After) {
    if (After == this) RaiseSelfLink();
    if (FNextBlock && FNextBlock->FPreviousBlock == this) FNextBlock->FPreviousBlock = nullptr;
    if (FPreviousBlock && FPreviousBlock->FNextBlock == this) FPreviousBlock->FNextBlock = nullptr;
    FNextBlock = nullptr;
    FPreviousBlock = After;
    if (!After) return;
    THtLineBlock* next = After->FNextBlock;
    if (next && next != this && next->FPreviousBlock == After) next->FPreviousBlock = nullptr;
    After->FNextBlock = this;
  }

  // Position and sizes along and across the line; in vertical writing they read Top,
  // Left and the two sizes swapped.
  inline bool Vertical() const;
  float X() const { return Vertical() ? Top : Left; }
  float Y() const { return Vertical() ? Left : Top; }
  float XSize() const { return Vertical() ? LogicalHeight : LogicalWidth; }
  float YSize() const { return Vertical() ? LogicalWidth : LogicalHeight; }
  void SetX(float Value) { (Vertical() ? Top : Left) = Value; }
  void SetY(float Value) { (Vertical() ? Left : Top) = Value; }
  void SetXSize(float Value) { (Vertical() ? LogicalHeight : LogicalWidth) = Value; }
  void SetYSize(float Value) { (Vertical() ? LogicalWidth : LogicalHeight) = Value; }
  // The block's rectangle in its flow.
  TRectF R() const {
    const bool v = Vertical();
    const float x = v ? Top : Left, y = v ? Left : Top;
    return {x, y, x + (v ? LogicalHeight : LogicalWidth), y + (v ? LogicalWidth : LogicalHeight)};
  }
  TRectF LogicalR() const { return R(); }
  float Descent() const { return LogicalHeight - Ascent; }

  // Characters of a tab run already consumed by tab-stop positioning.
  int32_t TabSkip() const { return FTabSkip != kTabSkipAside ? int32_t(FTabSkip) : TabSkipAside(); }
  void SetTabSkip(int32_t Value) {
    if (Value >= 0 && Value < kTabSkipAside && FTabSkip != kTabSkipAside)
      FTabSkip = uint16_t(Value);
    else
      SetTabSkipAside(Value);
  }

  bool IsText() const { return Flags.Contains(trfText); }
  bool IsLineBreak() const { return Flags.Contains(trfLineBreak); }
  bool InFlow() const { return !Flags.Contains(trfOutofFlow); }
  bool IsInlineMarker() const { return Flags.Contains(trfInlineStart) || Flags.Contains(trfInlineEnd); }
  // Characters of a text element, neither spaces nor blank, no break, shown.
  bool IsPlainTextRun() const;
  bool IsLineElement() const;
  // The first character is a Unicode letter / an ASCII digit.
  bool IsLetters() const;
  bool IsNumbers() const;
  int32_t LastChar() const { return Start + Count - 1; }
  int32_t VisibleLength() const;
  // The block's characters of the element's content.
  String Text() const;
  // The block's characters of the element's display text (after text-transform).
  String DisplayText() const;
  // Text of every block of the block's line.
  String FullLineText() const;
  TWhiteSpace WhiteSpace() const;
  // The word spacing of the element's text style.
  float WordSpacing() const;
  bool CanBreakBefore() const { return CanBreak(trfBreakBefore); }
  bool CanBreakAfter() const { return CanBreak(trfBreakAfter); }

  // Chain neighbours across nested flows.
  THtLineBlock* Next() const;
  THtLineBlock* Previous() const;
  THtLineBlock* NextVisible() const;
  THtLineBlock* PreviousVisible() const;
  // The last block of the element's own-flow content, descending; the block itself
  // when the element has none.
  THtLineBlock* Last();
  THtLineBlock* LineStart();
  THtLineBlock* LineEnd();
  THtLineBlock* WrappedLineStart();
  // The block of the same element nearest to document x X.
  THtLineBlock* Nearestto(float X);
  bool SameLine(const THtLineBlock* Block) const;
  bool SameBlock(const THtLineBlock* Block) const;
  // The word around the block; false unless it is a plain text run.
  bool GetWord(struct THtWord& Word);
  // Moves the selection's start (Left) and end (Right) to word boundaries around CharPos.
  void SelectWordAt(int32_t CharPos, bool Left, bool Right);
  // Flags from the element: block-level and out-of-flow boxes.
  void UpdateFlags();
  void RemoveFromFlow();
  void ResetIsolation() { IsoWas = IsoNow = Bidi; }
  // Undoes a direction override of an earlier layout still in force.
  void RestoreBidi() {
    if (IsoWas == IsoNow) return;
    if (Bidi == IsoNow) Bidi = IsoWas;
    IsoNow = IsoWas;
  }
  // An inline mark whose width is no longer its element's mark width (horizontal only).
  bool MarkWidthChanged() const;
  // Spaces (trfSpace and trfBlank).
  bool IsBlankSpace() const { return Flags.Contains(trfSpace) && Flags.Contains(trfBlank); }
  // Adds the kerning the text element keeps for the space run the block starts with.
  void AddSpaceKerning();
  // Asked of nearly every block: the element is looked at only for a text block of no
  // width.
  bool IsEmptyWbr() const { return LogicalWidth == 0 && IsText() && IsWbrElement(); }
  // An empty wbr that starts a line: nothing shown before it since a break.
  bool WbrAfterBreak() const { return IsEmptyWbr() && NothingShownBefore(); }
  // Nothing shown of positive width lies between From and this empty wbr.
  bool WbrLeadsFrom(const THtLineBlock* From) const;

  // --- collapsible white space that hangs at a break
  // An out-of-flow block, or an inline mark of no width.
  bool IsTransparent() const;
  // A collapsible blank space (no tab, no forced break) whose white space collapses.
  bool IsCollapsibleSpace() const;
  // Walks over trailing space pass it: an empty wbr, or a transparent block other than
  // a float.
  bool IsSkippableInTrail() const;
  // The width of the collapsible spaces that hang before this forced break.
  float TrailingSpaceBeforeBreak() const;
  // For the block being added after Last: the width of the collapsible space that hangs
  // at the break between them, when the min-content chunk Chunk holds more than it.
  float HangingSpaceAtBreak(const THtLineBlock* Last, float Chunk) const {
    if (!(Last && Last->IsEmptyWbr()) && !(Flags.Contains(trfCollapsible) && LogicalWidth <= 0)) return 0;
    return HangingSpaceBefore(Last, Chunk);
  }
  // Stepping back from the block over skippable blocks reaches a collapsible space, and
  // stepping forward over skippable blocks and collapsible spaces a forced break.
  bool SpaceBeforeForcedBreak() const;
  // The widths of the collapsible spaces from the block backwards.
  float CollapsibleSpaceRun() const;
  // A line that uses Used of Room still fits: its overflow is collapsible space before a
  // forced break.
  bool FitsWithHangingSpace(float Room, float Used) const;
  // Behind the transparent blocks at the block lies no forced break, or one after
  // collapsible space.
  bool NotBareBreak() const;
  // A run without text that starts or ends an inline element.
  bool IsInlineMark() const { return !IsText() && IsInlineMarker(); }

  // --- tab runs (TabStops.cpp)
  // The first block after this one, past inline marks, when it is a tab run; else nil.
  THtLineBlock* NextTabRun() const;
  bool FollowedByTabSkip() const;
  // Clears the TabSkip of NextTabRun and answers that run.
  THtLineBlock* ClearNextTabSkip() const;
  // Splits a tab run of a text element before its character CharPos (1 to Count - 1):
  // the second part, a tab twin, shares the width by character count. Nil when not split.
  THtLineBlock* SplitTabRun(int32_t CharPos);
  // Joins the tab twin that follows back into this run (the twin is freed; it must not
  // be the last block of its flow).
  void MergeTabTwin();

 private:
  THtLineBlock* FNextBlock = nullptr;
  THtLineBlock* FPreviousBlock = nullptr;

  bool CanBreak(THtTextRunFlag Flag) const;
  int32_t TabSkipAside() const;
  void SetTabSkipAside(int32_t Value);
  void ForgetTabSkipAside();

 public:
  // Whether any block of any tree keeps its tab skip aside: while none does, a block
  // whose chain goes with it (its element's container is being destroyed) has nothing
  // for its destructor to do.
  static bool AnyTabSkipAside();

 private:
  bool IsWbrElement() const;
  // WbrAfterBreak's walk back, and HangingSpaceAtBreak's, once the block qualifies.
  bool NothingShownBefore() const;
  float HangingSpaceBefore(const THtLineBlock* Last, float Chunk) const;
  // A block linked to itself: a fault of the caller.
  [[noreturn]] static void RaiseSelfLink();
};

// A text run, no tab, whose text is only spaces and no-break spaces.
bool IsBlankTextRun(const THtLineBlock* Run);
// Run (or the run its inline marks lead to) is blank text after a tab and nothing but
// blank text and inline marks follows it.
bool IsBlankAfterTab(const THtLineBlock* Run);
// Whether spaces at the end of a line hang in E: its width is not definite, or it is
// content of a table cell sized to its max-content widths.
bool HangsInTableCell(TElement* E);

class THtLineBlocks : public THtObjectList {
 public:
  THtLineBlocks() : THtObjectList(true) {}

  // A new block of Element appended to the list, its flags set from the element.
  THtLineBlock* CreateBlock(TElement* Element);
  THtLineBlock* GetBlock(int32_t Index) const { return static_cast<THtLineBlock*>(Get(Index)); }
  // The first block on Line, nil when none is.
  THtLineBlock* GetLineBlock(int32_t Line) const;
  // Frees the blocks and empties the list without reading a block: only when their
  // destructors have nothing to do (see THtLineBlock::AnyTabSkipAside).
  void FreeWithoutDestructors();

 private:
  // Blocks come only from CreateBlock, so that every one is exactly a THtLineBlock.
  using THtObjectList::Add;
  using THtObjectList::Insert;
  using THtObjectList::Put;
};

// A word of the text: a stretch of blocks, both ends inclusive.
struct THtWord {
  THtLineBlock* StartBlock = nullptr;
  THtLineBlock* EndBlock = nullptr;

  String Text() const;
  bool InSelection() const;
  // Makes the word the document's selection.
  void Select() const;
  // Text positions over the whole document of the first and last character.
  int32_t AbsoluteStart() const;
  int32_t AbsoluteEnd() const;
};

// One line of a flow's line table.
struct THtLineInfo {
  float Y = 0;
  float Height = 0;
  float Ascent = 0;
  float TopMargin = 0;
  float BottomMargin = 0;
  // Whole pixels: the pen extent of the trimmed line, rounded up.
  int32_t Width = 0;
  // Whole pixels: room taken by left floats while placing, then the alignment offset.
  int32_t LeftOffset = 0;
  int32_t RightOffset = 0;
  THAlign Align = thInherit;
  // The first block of the line; for a line holding a block-level box, its block.
  THtLineBlock* FirstBox = nullptr;
  bool IsBlock = false;
  // Column band within the segment, and the segment.
  int32_t Band = 0;
  int32_t Seg = 0;
  // The last line counted by line-clamp.
  bool ClampMark = false;
};
using PHtLineInfo = THtLineInfo*;

}  // namespace vyk

// The element holds its blocks by value; THtLineBlock::Vertical, inline, is defined there
// once the element is complete.
#include "vyk/htmldraw/element/Element.h"
