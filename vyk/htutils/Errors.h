// Error classes of the utility module's lists and readers.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

// List errors of the string and id lists; the message is the bare error name
// ("SListIndexError", "SSortedListError", "SDuplicateString").
class EStringListError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Index errors of the plain pointer lists.
class EListError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// A malformed number or date met by a strict reader.
using platform::EConvertError;

}  // namespace vyk

namespace vyk {

// An index outside the items of a collection that is not a plain list.
class ERangeError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

}  // namespace vyk
