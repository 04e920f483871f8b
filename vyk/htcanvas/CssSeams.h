// The style engine's values that pages and canvases carry. The orientation is declared
// here until the style engine declares it itself.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"

namespace vyk {

enum TCSSOrientation : uint8_t {
  coPortrait,
  coLandscape,
  coDefault,
};

}  // namespace vyk
