// Scans of UTF-16 text four units at a time, for the passes every drawn text goes
// through: a word of four units is looked at with a few operations, and only a word
// that may hold what is looked for is looked at unit by unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vyk {

namespace detail {

inline constexpr uint64_t kUnitLow = 0x0001000100010001u;
inline constexpr uint64_t kUnitHigh = 0x8000800080008000u;

inline uint64_t UnitWord(const char16_t* P) {
  uint64_t w;
  std::memcpy(&w, P, sizeof w);
  return w;
}

// Some unit of W may be above Max (at most 0x7FFF): never false when one is, now and
// then true when none is (a carry out of a unit at or above 0x8000).
inline bool MayHaveUnitAbove(uint64_t W, char16_t Max) {
  return (((W + kUnitLow * uint64_t(0x7FFF - Max)) | W) & kUnitHigh) != 0;
}

// Some unit of W is below Limit (at most 0x8000), exactly.
inline bool HasUnitBelow(uint64_t W, char16_t Limit) {
  return ((W - kUnitLow * uint64_t(Limit)) & ~W & kUnitHigh) != 0;
}

// Some unit of W is U, exactly.
inline bool HasUnit(uint64_t W, char16_t U) { return HasUnitBelow(W ^ (kUnitLow * uint64_t(U)), 1); }

}  // namespace detail

// The index of the first unit of Text above Max (at most 0x7FFF), Text.size() when none.
inline size_t HtFirstUnitAbove(std::u16string_view Text, char16_t Max) {
  const size_t n = Text.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    if (detail::MayHaveUnitAbove(detail::UnitWord(Text.data() + i), Max))
      for (size_t k = i; k < i + 4; ++k)
        if (Text[k] > Max) return k;
  for (; i < n; ++i)
    if (Text[i] > Max) return i;
  return n;
}

// The index of the first U in Text, Text.size() when none.
inline size_t HtFindUnit(std::u16string_view Text, char16_t U) {
  const size_t n = Text.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    if (detail::HasUnit(detail::UnitWord(Text.data() + i), U))
      for (size_t k = i; k < i + 4; ++k)
        if (Text[k] == U) return k;
  for (; i < n; ++i)
    if (Text[i] == U) return i;
  return n;
}

// Replaces every unit of Text for which Test holds with By; May(W) answers whether a
// word of four units may hold one (never false when it does).
template <class TMay, class TTest>
void HtReplaceUnits(char16_t* Text, size_t Count, char16_t By, TMay May, TTest Test) {
  size_t i = 0;
  for (; i + 4 <= Count; i += 4)
    if (May(detail::UnitWord(Text + i)))
      for (size_t k = i; k < i + 4; ++k)
        if (Test(Text[k])) Text[k] = By;
  for (; i < Count; ++i)
    if (Test(Text[i])) Text[i] = By;
}

}  // namespace vyk
