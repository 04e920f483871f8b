// What the paging driver raises when it stops before the document's end.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

// Paging reached the document's page cap (THtDocument::MaxPages): the pages made stay
// on the canvas, paging closed, for a caller that delivers them cut.
class EPageCapReached : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

}  // namespace vyk
