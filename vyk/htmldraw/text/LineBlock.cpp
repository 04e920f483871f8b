#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

HT_TEXT_RUN_CLASS_IMPL(THtLineBlock, THtTextRun);

THtLineBlock* THtLineBlocks::CreateBlock(TElement* Element) {
  auto* block = new THtLineBlock();
  block->E = Element;
  Add(block);
  return block;
}

}  // namespace vyk
