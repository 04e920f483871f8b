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

// An object of another class where an operation needs a particular one.
class EInvalidCast : public platform::Exception {
 public:
  EInvalidCast() : platform::Exception(std::string_view("Invalid class typecast")) {}
};

}  // namespace vyk
