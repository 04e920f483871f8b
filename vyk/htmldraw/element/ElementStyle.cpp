#include "vyk/htmldraw/element/ElementStyle.h"

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

TElement* TElementStyle::Element() const { return TElement::From(FElement); }

}  // namespace vyk
