// The compile-time hook a script class may attach to values of its class. Its checks
// (CheckMethod, GetCompletionList) come with the script classes; a variable holds one
// while it is set.
#pragma once

namespace vyk {

class IScriptMetaClass {
 public:
  virtual ~IScriptMetaClass() = default;
};

}  // namespace vyk
