// The console object every parser owns and offers to scripts as "console". Logging and
// timing come with the console proper; here it is the object the variable names.
#pragma once

#include "vyk/htutils/Object.h"

namespace vyk {

class THtConsole : public TObject {
 public:
  THtConsole() = default;
};

}  // namespace vyk
