// THtLineBlock: one piece of inline content on the lines of a flow (a word, spaces, a
// break, an inline marker, an atomic box or the whole box of a block-level or
// out-of-flow child), and THtLineBlocks, the owning list of an element's blocks in text
// order.
#pragma once

#include <cstdint>

#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

class THtLineBlock : public THtTextRun {
  HT_TEXT_RUN_CLASS(THtLineBlock)

 public:
  // Neighbours in the chain of the flow that holds the block.
  THtLineBlock* NextBlock = nullptr;
  THtLineBlock* PreviousBlock = nullptr;
  int8_t BidiScope = 0;
  int8_t NestLvl = 0;
  THtTextRunBidi IsoWas = bdNeutral;
  THtTextRunBidi IsoNow = bdNeutral;
  // The block hangs past the end of its line.
  bool HangMark = false;
  // The element the block belongs to.
  TElement* E = nullptr;
  float Left = 0;
  float Top = 0;
  float LogicalHeight = 0;
  float Ascent = 0;
  TVAlign VAlign = vaBaseLine;
  int32_t TabSkip = 0;
  bool TabTwin = false;
};

class THtLineBlocks : public THtObjectList {
 public:
  THtLineBlocks() : THtObjectList(true) {}

  // A new block of Element appended to the list.
  THtLineBlock* CreateBlock(TElement* Element);
  THtLineBlock* GetBlock(int32_t Index) const { return static_cast<THtLineBlock*>(Get(Index)); }
};

}  // namespace vyk
