// The style engine's values that pages and canvases carry. Declared here until the
// style engine declares them itself; then this header includes that one instead.
#pragma once

#include <cstdint>

namespace vyk {

enum TCSSOrientation : uint8_t {
  coPortrait,
  coLandscape,
  coDefault,
};

}  // namespace vyk
