// Errors of the drawing layer.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

// An operation that a drawing class must provide and did not: calling the base of an
// abstract slot raises it.
class EAbstractError : public platform::Exception {
 public:
  EAbstractError() : platform::Exception(std::string_view("Abstract Error")) {}
};

}  // namespace vyk
