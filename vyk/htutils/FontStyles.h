// Font specifications "Name|Weight|Style" and the font-style set.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

enum THtFontStyle : uint8_t {
  hfsBold,
  hfsItalic,
  hfsUnderline,
  hfsStrikeOut,
  hfsThin,
  hfsUltraLight,
  hfsLight,
  hfsMedium,
  hfsSemibold,
  hfsExtrabold,
  hfsBlack,
};

// A set of THtFontStyle, one bit per member.
class THtFontStyles {
 public:
  constexpr THtFontStyles() = default;
  constexpr THtFontStyles(std::initializer_list<THtFontStyle> styles) {
    for (auto s : styles) FBits |= 1u << s;
  }
  constexpr bool Contains(THtFontStyle s) const { return (FBits >> s) & 1; }
  constexpr void Include(THtFontStyle s) { FBits |= 1u << s; }
  constexpr void Exclude(THtFontStyle s) { FBits &= ~(1u << s); }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool operator==(const THtFontStyles&) const = default;

 private:
  uint32_t FBits = 0;
};

enum THtFontStretch : uint8_t {
  fsUndefined,
  fsUltraCondensed,
  fsExtraCondensed,
  fsCondensed,
  fsSemiCondensed,
  fsNormal,
  fsSemiExpanded,
  fsExpanded,
  fsExtraExpanded,
  fsUltraExpanded,
};

// Answers the name part; Weight and Style are set only with exactly three parts.
platform::String HtParseFontSpec(std::u16string_view Spec, int32_t& Weight, int32_t& Style);
int32_t HtFontStylesToWeight(THtFontStyles Styles);

}  // namespace vyk
