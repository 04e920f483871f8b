// The error of the cryptography layer: the library is missing, or an algorithm, key or
// length it was handed does not fit.
#pragma once

#include "platform/rtl/Exception.h"

namespace platform {

class ECryptoError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace platform
