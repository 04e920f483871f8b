// THtScriptAdapter: what a document hands its scripts and element events to. A script
// engine derives from it and is registered as the process's adapter class; the base
// class only sends "form." handlers to the host form.
#pragma once

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// The owner of a document's host control: the methods it publishes by name.
class THtHostForm {
 public:
  virtual ~THtHostForm() = default;
  // Calls the published method Name with Sender; false when there is none.
  virtual bool CallPublished(const String& Name, TElement* Sender) = 0;
};

class THtScriptAdapter {
 public:
  virtual ~THtScriptAdapter() = default;
  virtual void AddScript(const String& /*Script*/, const String& /*ScriptType*/) {}
  virtual void Compile() {}
  virtual void Clear() {}
  virtual void OnLoad(THtDocument* /*ADocument*/) {}
  // Runs Code, the inline handler of EventName: "form.Name" (prefix in any case) calls
  // the host form's published method Name with the element.
  virtual void Run(TElement* Element, const String& EventName, const String& Code);
  virtual void RegisterObject(const String& /*Name*/, TObject* /*Value*/) {}
  // Runs a registered function object with no arguments.
  virtual void RunFunction(TElement* /*Element*/, TObject* /*Func*/) {}
  // Runs a registered function object with two arguments; answers its result as an
  // integer (0 when it gives none).
  virtual int64_t RunFunctionWith(TElement* /*Element*/, TObject* /*Func*/, int64_t /*Arg1*/, int64_t /*Arg2*/) {
    return 0;
  }
};

}  // namespace vyk
