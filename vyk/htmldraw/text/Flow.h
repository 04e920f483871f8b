// TFlow: the line builder of one element's content. Here it holds the ends of the chain
// of line blocks built into it; the lines themselves come with the line builder.
#pragma once

#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TFlow : public TObject {
 public:
  explicit TFlow(TElement* AOwner) : Owner(AOwner) {}

  // The element whose content the flow lays out; not owned.
  TElement* Owner;
  // The first and last blocks of the flow's chain; not owned (the elements own them).
  THtLineBlock* FirstBlock = nullptr;
  THtLineBlock* LastBlock = nullptr;
  // In paged output the first block not yet printed on an earlier page.
  THtLineBlock* FirstNonPrintedBlock = nullptr;

  // Forgets the chain, ready for new blocks.
  void Reset() {
    FirstBlock = nullptr;
    LastBlock = nullptr;
    FirstNonPrintedBlock = nullptr;
  }
};

}  // namespace vyk
