// TBaseInputElement: the base of the form's input elements. It answers as a replaced
// element with an empty value that cannot be set; the concrete controls override what
// they hold.
#pragma once

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TBaseInputElement : public TElement {
  HT_NODE_CLASS(TBaseInputElement)

 public:
  virtual String Value();
  virtual void SetValue(const String& AValue);
  // The value as shown; here the value itself.
  virtual String DisplayValue();
  virtual bool Disabled();
  virtual void SetDisabled(bool AValue);
  bool IsReplacedElement() override { return true; }
};

}  // namespace vyk
