// The error of the font toolkit: a font that cannot be read, built or written.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

class EHtFontException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

}  // namespace vyk
