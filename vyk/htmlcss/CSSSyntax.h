// Matching values against the components of an @property syntax, and the small token
// tests around it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"

namespace vyk {

using platform::String;

// Component kinds (0 matches anything).
enum TCSSSyntaxKind : uint8_t {
  sckAny,
  sckIdent,
  sckCustomIdent,
  sckLength,
  sckNumber,
  sckInteger,
  sckPercentage,
  sckLengthPercentage,
  sckColor,
  sckAngle,
  sckTime,
  sckResolution,
  sckString,
  sckUrl,
  sckImage,
  sckTransformFunction,
  sckTransformList,
};

// One component of a syntax: a kind, the identifier of kind 1, and a multiplier ("#" a
// comma-separated list, "+" a space-separated list, 0 one value).
struct TCSSPropSynComp {
  uint8_t Kind = sckAny;
  String Ident;
  char16_t Multiplier = 0;

  bool Matches(const TCSSTokens& Tokens) const;
};

// The index of the last token of the component that starts at First; -1 when its
// parentheses never close.
int32_t SyntaxComponentEnd(const TCSSTokens& Tokens, int32_t First);
bool MatchesSyntaxComponent(const TCSSPropSynComp& C, const TCSSTokens& Tokens, int32_t First, int32_t Last);
// A var(), env() or attr() function, or (FontRelative) a font- or container-relative unit.
bool HasComputedDependency(const TCSSTokens& Tokens, bool FontRelative);

// Exactly one token: "none", or a whole number of at least 1 written without "." or "e".
bool IsNoneOrPositiveInteger(const TCSSTokens& Tokens);
bool IsHexDigits(std::u16string_view S);
// The unit of a dimension's text, lower case.
String DimensionUnit(std::u16string_view S);
// Only "+", "-", "." and "0", with at least one "0".
bool IsZeroNumberText(std::u16string_view S);

}  // namespace vyk
