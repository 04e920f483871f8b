// The undo of the last page's hanging spaces and processed marks (FlowPageUndo.h).
#include "vyk/htmldraw/text/FlowPageUndo.h"

#include <algorithm>

#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

thread_local constinit int64_t HtLinkedBlockFrees = 0;
thread_local constinit int64_t HtPageUndoSteps = 0;

namespace {

// More notes than this between two undos are not kept: the undo walks the whole chain.
constexpr size_t kMaxPageUndoNotes = 4096;
// A chain this short is walked whole at each undo, as cheaply as a record is read: its
// flow keeps none (a long table's cells hold a few blocks each).
constexpr int32_t kPageUndoMinBlocks = 32;

// The chain from B holds fewer than kPageUndoMinBlocks blocks.
bool ShortChain(const THtLineBlock* B) {
  for (int32_t n = 0; B; B = B->NextBlock())
    if (++n >= kPageUndoMinBlocks) return false;
  return true;
}

struct TMetBlock {
  THtLineBlock* Block;
  bool Ahead;  // at or after the anchor
};

// The blocks of Wanted met walking outwards from Anchor, one block each way in turn,
// until all were met or both ways ended. The forward way takes Anchor first and ends
// after Last (nil: at the chain's end); the backward way ends after First (nil: at the
// chain's start). Answers false when a way ended elsewhere than it should, or the
// backward way met Last: Anchor does not lie between First and Last.
bool MeetOutwards(THtLineBlock* Anchor, const THtLineBlock* First, const THtLineBlock* Last,
                  std::vector<const THtLineBlock*>& Wanted, std::vector<TMetBlock>& Met) {
  std::sort(Wanted.begin(), Wanted.end());
  Wanted.erase(std::unique(Wanted.begin(), Wanted.end()), Wanted.end());
  size_t left = Wanted.size();
  const auto wanted = [&Wanted](const THtLineBlock* B) { return std::binary_search(Wanted.begin(), Wanted.end(), B); };
  THtLineBlock* ahead = Anchor;
  THtLineBlock* behind = Anchor && Anchor != First ? Anchor->PreviousBlock() : nullptr;
  bool aheadOpen = ahead != nullptr, behindOpen = behind != nullptr;
  bool sound = true;
  if (!behindOpen && First && Anchor != First) sound = false;
  while (left > 0 && (aheadOpen || behindOpen)) {
    if (aheadOpen) {
      ++HtPageUndoSteps;
      if (wanted(ahead)) {
        Met.push_back({ahead, true});
        --left;
      }
      if (ahead == Last) {
        aheadOpen = false;
      } else {
        ahead = ahead->NextBlock();
        if (!ahead) {
          aheadOpen = false;
          if (Last) sound = false;
        }
      }
    }
    if (behindOpen && left > 0) {
      ++HtPageUndoSteps;
      if (behind == Last && Last) sound = false;
      if (wanted(behind)) {
        Met.push_back({behind, false});
        --left;
      }
      if (behind == First) {
        behindOpen = false;
      } else {
        behind = behind->PreviousBlock();
        if (!behind) {
          behindOpen = false;
          if (First) sound = false;
        }
      }
    }
  }
  return sound;
}

// A space the line builder hung gets its width back; every block looked at loses its
// hang mark.
void RestoreHungBlock(THtLineBlock* R) {
  if (R->LogicalWidth < 0 && R->Flags.Contains(trfSpace) && (R->HangMark || R->Flags.Contains(trfTab)))
    R->LogicalWidth = -R->LogicalWidth;
  R->HangMark = false;
}

}  // namespace

void TFlow::NoteHungSlow(const THtLineBlock* B) {
  if (!FPageUndo) return;
  if (FPageUndo->Hung.size() >= kMaxPageUndoNotes) {
    FPageUndo->HungWhole = true;
    FPageUndo->Hung.clear();
  }
  if (!FPageUndo->HungWhole) FPageUndo->Hung.push_back(B);
}

void TFlow::NoteProcessedSlow(const THtLineBlock* B) {
  if (!FPageUndo) return;
  if (FPageUndo->Processed.size() >= kMaxPageUndoNotes) {
    FPageUndo->ProcessedWhole = true;
    FPageUndo->Processed.clear();
  }
  if (!FPageUndo->ProcessedWhole) FPageUndo->Processed.push_back(B);
}

void TFlow::ForgetPageUndoSlow() {
  FPageUndo->HungWhole = FPageUndo->ProcessedWhole = true;
  FPageUndo->Hung.clear();
  FPageUndo->Processed.clear();
}

TFlowPageUndo& TFlow::PageUndo() {
  if (!FPageUndo) {
    FPageUndo = std::make_unique<TFlowPageUndo>();
    FPageUndo->FreedBlocks = HtLinkedBlockFrees;
  }
  if (FPageUndo->FreedBlocks != HtLinkedBlockFrees) {
    ForgetPageUndoSlow();
    FPageUndo->FreedBlocks = HtLinkedBlockFrees;
  }
  return *FPageUndo;
}

void TFlow::RestoreHangingSpace(bool Paged) {
  if (!Paged) {
    // Unpaged layout notes nothing: the record, if any, starts again.
    if (FPageUndo) ForgetPageUndoSlow();
    for (THtLineBlock* r = FirstBlock; r && r != LastBlock; r = r->NextBlock()) RestoreHungBlock(r);
    return;
  }
  if (!FPageUndo && ShortChain(FirstBlock)) {
    for (THtLineBlock* r = FirstBlock; r && r != LastBlock; r = r->NextBlock()) {
      ++HtPageUndoSteps;
      RestoreHungBlock(r);
    }
    return;
  }
  TFlowPageUndo& undo = PageUndo();
  if (!undo.HungWhole && FirstBlock) {
    THtLineBlock* anchor = FirstNonPrintedBlock ? FirstNonPrintedBlock : LastBlock;
    // The last block is not restored (as the whole walk leaves it): it stays noted, and
    // is not looked for at the far end of the chain.
    const bool lastHung = std::erase(undo.Hung, LastBlock) > 0;
    std::vector<TMetBlock> met;
    if (MeetOutwards(anchor, FirstBlock, LastBlock, undo.Hung, met)) {
      undo.Hung.clear();
      if (lastHung) undo.Hung.push_back(LastBlock);
      for (const TMetBlock& m : met) {
        if (m.Block == LastBlock)
          undo.Hung.push_back(m.Block);
        else
          RestoreHungBlock(m.Block);
      }
      return;
    }
    if (lastHung) undo.Hung.push_back(LastBlock);
  }
  for (THtLineBlock* r = FirstBlock; r && r != LastBlock; r = r->NextBlock()) {
    ++HtPageUndoSteps;
    RestoreHungBlock(r);
  }
  undo.Hung.clear();
  undo.HungWhole = false;
  if (LastBlock) undo.Hung.push_back(LastBlock);
}

void TFlow::ClearProcessedMarks() {
  THtLineBlock* from = FirstNonPrintedBlock;
  if (!from) return;
  if (!FPageUndo && ShortChain(FirstBlock)) {
    for (THtLineBlock* r = from; r; r = r->NextBlock()) {
      ++HtPageUndoSteps;
      r->Flags.Exclude(trfProcessed);
    }
    return;
  }
  TFlowPageUndo& undo = PageUndo();
  if (!undo.ProcessedWhole && undo.ProcessedFrom) {
    // Where the last clear started must lie at or before this start: else the marks
    // between the two were never looked for.
    undo.Processed.push_back(undo.ProcessedFrom);
    std::vector<TMetBlock> met;
    MeetOutwards(from, nullptr, nullptr, undo.Processed, met);
    const auto last = std::find_if(met.begin(), met.end(), [&](const TMetBlock& m) { return m.Block == undo.ProcessedFrom; });
    if (last != met.end() && (!last->Ahead || last->Block == from)) {
      for (const TMetBlock& m : met)
        if (m.Ahead) m.Block->Flags.Exclude(trfProcessed);
      undo.Processed.clear();
      undo.ProcessedFrom = from;
      return;
    }
  }
  for (THtLineBlock* r = from; r; r = r->NextBlock()) {
    ++HtPageUndoSteps;
    r->Flags.Exclude(trfProcessed);
  }
  undo.Processed.clear();
  undo.ProcessedWhole = false;
  undo.ProcessedFrom = from;
}

}  // namespace vyk
