#include "vyk/htfonts/StandardEncodingNames.h"

namespace vyk {

const char* StandardEncodingName(int32_t Code) {
  return Code >= 0 && Code < 256 ? glyph_tables::kStandardEncoding[Code] : nullptr;
}

}  // namespace vyk
