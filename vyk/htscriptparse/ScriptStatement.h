// The statements of a script: the main block of a parser and the body of every script
// function. This is the common base the statement family derives from; parsing,
// compiling and running them live with that family.
#pragma once

#include "vyk/htutils/Object.h"

namespace vyk {

class TScriptStatement : public TObject {
 public:
  TScriptStatement() = default;
};

}  // namespace vyk
