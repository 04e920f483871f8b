// The page slot a running header or footer serves, shared by the office readers.
#pragma once

#include <cstdint>

namespace vyk {

enum class THtHeaderFooterPageType : uint8_t { hfpNone, hfpDefault, hfpFirst, hfpEven, hfpOdd };

}  // namespace vyk
