#include "vyk/htcanvas/BaseFont.h"

namespace vyk {

float THtBaseFont::TextWidth(std::u16string_view Text) {
  float width = 0;
  for (char16_t unit : Text) width += static_cast<float>(GetWidths(static_cast<uint16_t>(UnicodetoGID(unit))));
  return width;
}

}  // namespace vyk
