// A record value boxed as an object, so that a script can hold a record a native
// method gave back. Its fields and reading come with native method binding; here it
// is what a variable owns when it is stored through TExVariable::SetAsObject.
#pragma once

#include "vyk/htutils/Object.h"

namespace vyk {

class THtRecordWrapper : public TObject {
 public:
  THtRecordWrapper() = default;
};

}  // namespace vyk
