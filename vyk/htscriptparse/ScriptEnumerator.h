// What for-in loops and the "in" operator walk: the elements of one object, given by an
// enumerator that the object's script class names.
#pragma once

#include <memory>

#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtScriptEnumerator {
 public:
  virtual ~THtScriptEnumerator() = default;
  virtual bool Next() = 0;
  virtual void GetCurrent(platform::Variant& Value) = 0;
};

// The enumerator class: makes an enumerator over Instance.
using CHtScriptEnumerator = std::unique_ptr<THtScriptEnumerator> (*)(TObject* Instance);

}  // namespace vyk
