// Forward declarations of the CSS engine's types, for headers that only refer to them.
#pragma once

#include <cstdint>
#include <vector>

namespace vyk {

struct TCSSToken;
struct TCSSTokenSequence;
class TCSSTokenizer;
struct TMeasure;
class TCSSPropRec;
struct TCSSValue;
using PCSSValue = TCSSValue*;
using TCSSValuePtrs = std::vector<PCSSValue>;
class TCSSCalcValueObject;
class TCSSSection;
class TBaseElementStyle;
class TStyledHTMLNode;
class TCSSSelector;
class TCSSSelectors;
class TCSSMediaSet;
class TCSSParser;
// A set of TCSSPseudoClass members: bit n stands for member n.
using TCSSPseudo = uint32_t;

}  // namespace vyk
