// Big-endian numbers of font tables, read in bounds: past the end they read 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnel {

inline uint16_t Get16(std::span<const uint8_t> b, size_t at) {
  return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0;
}

inline uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return at + 4 <= b.size() ? uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]
                            : 0;
}

}  // namespace tarnel
