// TCSSproperties: a set of property identifiers, one bit per identifier.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "vyk/htmlcss/CSSTypes.generated.h"

namespace vyk {

class TCSSproperties {
 public:
  constexpr TCSSproperties() = default;
  constexpr TCSSproperties(std::initializer_list<TCSSProperty> Members) {
    for (auto m : Members) Include(m);
  }
  constexpr bool Contains(int32_t Id) const {
    return Id >= 0 && Id < kBits && ((FWords[static_cast<size_t>(Id) >> 6] >> (Id & 63)) & 1);
  }
  constexpr void Include(TCSSProperty Id) { FWords[Id >> 6] |= uint64_t(1) << (Id & 63); }
  constexpr void Exclude(TCSSProperty Id) { FWords[Id >> 6] &= ~(uint64_t(1) << (Id & 63)); }
  // Drops every member of Other.
  constexpr void ExcludeAll(const TCSSproperties& Other) {
    for (size_t i = 0; i < FWords.size(); ++i) FWords[i] &= ~Other.FWords[i];
  }
  constexpr bool Empty() const { return !(FWords[0] | FWords[1] | FWords[2] | FWords[3]); }
  constexpr bool operator==(const TCSSproperties&) const = default;

 private:
  // Room for the 240 ids a computed style may test; only the first 235 are named.
  static constexpr int32_t kBits = 240;
  std::array<uint64_t, 4> FWords{};
};

}  // namespace vyk
