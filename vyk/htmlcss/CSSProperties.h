// TCSSproperties: a set of property identifiers, one bit per identifier.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "vyk/htmlcss/CSSTypes.generated.h"

namespace vyk {

class TCSSproperties {
 public:
  constexpr TCSSproperties() = default;
  // A set made from a list is a mask to test or drop members with, never a style's own
  // set: it notes nothing as held (hot lookups make one per call).
  constexpr TCSSproperties(std::initializer_list<TCSSProperty> Members) {
    for (auto m : Members) FWords[static_cast<size_t>(m) >> 6] |= uint64_t(1) << (m & 63);
  }
  constexpr bool Contains(int32_t Id) const {
    return Id >= 0 && Id < kBits && ((FWords[static_cast<size_t>(Id) >> 6] >> (Id & 63)) & 1);
  }
  constexpr void Include(TCSSProperty Id) {
    const uint64_t bit = uint64_t(1) << (Id & 63);
    if (!std::is_constant_evaluated()) NoteHeld(Id >> 6, bit);
    FWords[Id >> 6] |= bit;
  }
  constexpr void Exclude(TCSSProperty Id) { FWords[Id >> 6] &= ~(uint64_t(1) << (Id & 63)); }
  // Drops every member of Other.
  constexpr void ExcludeAll(const TCSSproperties& Other) {
    for (size_t i = 0; i < FWords.size(); ++i) FWords[i] &= ~Other.FWords[i];
  }
  constexpr bool Empty() const { return !(FWords[0] | FWords[1] | FWords[2] | FWords[3]); }
  constexpr bool Intersects(const TCSSproperties& Other) const {
    return (FWords[0] & Other.FWords[0]) | (FWords[1] & Other.FWords[1]) | (FWords[2] & Other.FWords[2]) |
           (FWords[3] & Other.FWords[3]);
  }
  constexpr bool operator==(const TCSSproperties&) const = default;

  // Whether any set, in any thread, has held Id since start-up. Styles' sets gain members
  // only through Include (sets made from a list are masks), so a property never held is
  // in no style, and a walk up the tree looking for it finds nothing.
  static bool EverHeld(int32_t Id) {
    return Id >= 0 && Id < 256 && (FEverHeld[static_cast<size_t>(Id) >> 6].load(std::memory_order_relaxed) >> (Id & 63)) & 1;
  }

 private:
  static void NoteHeld(int32_t Word, uint64_t Bit) {
    std::atomic<uint64_t>& w = FEverHeld[static_cast<size_t>(Word)];
    if (!(w.load(std::memory_order_relaxed) & Bit)) w.fetch_or(Bit, std::memory_order_relaxed);
  }
  static inline std::array<std::atomic<uint64_t>, 4> FEverHeld{};

  // Room for the 240 ids a computed style may test; only the first 235 are named.
  static constexpr int32_t kBits = 240;
  std::array<uint64_t, 4> FWords{};
};

}  // namespace vyk
