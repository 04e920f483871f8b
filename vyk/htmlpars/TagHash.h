// The hash a node keeps of its tag: HtRSHash of the tag with A to Z lower-cased, made
// without a lower-cased copy. Equal tags give equal hashes, so a mismatch rules a tag out.
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

constexpr uint32_t HtTagHash(std::u16string_view Tag) {
  uint32_t h = 0, a = 63689;
  for (char16_t c : Tag) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    h = h * a + c;
    a *= 378551u;
  }
  return h;
}

}  // namespace vyk
