// @supports conditions (https://www.w3.org/TR/css-conditional-3/#at-supports), decided
// on the raw prelude text from the module's own tables. A declaration test is a loose
// plausibility check of the value against the kinds of values the property takes, not a
// full parse. Nothing raises and nothing is kept between calls.
#pragma once

#include <string_view>

namespace vyk {

// True only when Text parses as a supports condition and the condition holds. Text that
// does not follow the grammar, or nests parentheses deeper than
// SupportsMaxNesting, is false.
bool SupportsCondition(std::u16string_view Text);
// Whether the property takes a value like this one.
bool SupportsDeclaration(std::u16string_view Name, std::u16string_view Value);
// Whether every pseudo-class and pseudo-element the selector names is known.
bool SupportsSelector(std::u16string_view Text);

constexpr int SupportsMaxNesting = 64;

}  // namespace vyk
