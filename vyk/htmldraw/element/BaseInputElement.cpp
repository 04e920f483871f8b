/*
 * Supplies inert defaults: the setters drop their argument, and DisplayValue calls the virtual
 * Value, so overriding Value alone changes both.
 */
#include "vyk/htmldraw/element/BaseInputElement.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TBaseInputElement, TElement);

String TBaseInputElement::Value() { return {}; }

void TBaseInputElement::SetValue(const String&) {}

String TBaseInputElement::DisplayValue() { return Value(); }

bool TBaseInputElement::Disabled() { return false; }

void TBaseInputElement::SetDisabled(bool) {}

}  // namespace vyk
