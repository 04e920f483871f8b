// THtScriptAdapter: what runs script code for the elements of a document.
#pragma once

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtScriptAdapter {
 public:
  virtual ~THtScriptAdapter() = default;
  // Runs Code, the inline handler of EventName.
  virtual void Run(TElement* Element, const String& EventName, const String& Code) = 0;
  // Runs a registered function object with no arguments.
  virtual void RunFunction(TElement* Element, TObject* Func) = 0;
  // Takes a script of the document (a script element's text and its type attribute).
  virtual void AddScript(const String& /*Text*/, const String& /*Type*/) {}
};

}  // namespace vyk
