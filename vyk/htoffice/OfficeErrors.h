// Errors of the office-document readers.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

// Damaged input found by a reader's checks; the message names what was wrong.
class EHtOfficeFileCorrupted : public platform::EInOutError {
 public:
  using platform::EInOutError::EInOutError;
};

}  // namespace vyk
