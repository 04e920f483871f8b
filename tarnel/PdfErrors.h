// The PDF writer's two exceptions: a bad argument, and a call made in the wrong state.
// Both carry a short English message, often the name of the operation.
#pragma once

#include "platform/rtl/Exception.h"

namespace tarnel {

class EPdfInvalidValue : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class EPdfInvalidOperation : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

}  // namespace tarnel
