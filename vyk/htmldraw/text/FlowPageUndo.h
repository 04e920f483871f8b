// TFlowPageUndo: what the line builder did to a flow's blocks that the next page of a
// paged document undoes before it builds its lines again: spaces it hung past their
// line's end, and boxes it marked processed. Without the record, each page undid them
// by walking the whole chain; with it, a page looks at the blocks it changed, found by
// walking outwards from where the page starts, and the walk costs what the last page
// held. The recorded blocks are only compared, never read: a block may have gone
// since it was noted.
#pragma once

#include <cstdint>
#include <vector>

namespace vyk {

class THtLineBlock;
class TFlow;

struct TFlowPageUndo {
  // Hung since the last restore of the hanging spaces.
  std::vector<const THtLineBlock*> Hung;
  // Marked processed since the last clear of the marks, and where that clear started:
  // no block from there to the chain's end carried the mark after it.
  std::vector<const THtLineBlock*> Processed;
  const THtLineBlock* ProcessedFrom = nullptr;
  // A change the record may not hold happened (a chain built again, a block in a chain
  // freed, too many notes): the next undo walks the whole chain as before.
  bool HungWhole = true;
  bool ProcessedWhole = true;
  // The count of freed linked blocks when the record was last brought up to date.
  int64_t FreedBlocks = 0;
};

// Blocks freed while linked into a chain, on this thread: a freed block may have been
// recorded, and its address taken by a new block.
extern thread_local constinit int64_t HtLinkedBlockFrees;

// Chain blocks the undo walks looked at on this thread: a deterministic count for the
// tests.
extern thread_local constinit int64_t HtPageUndoSteps;

}  // namespace vyk
