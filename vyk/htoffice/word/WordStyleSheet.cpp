/*
 * Unpacks the style kind and the 12-bit base index from a style's base bytes; an unlisted kind
 * counts as paragraph.
 */
#include "vyk/htoffice/word/WordStyleSheet.h"

namespace vyk {

int32_t TWordStyleItem::StyleGroup() const {
  switch (Base[2] & 0x0F) {
    case 2:
      return 1;
    case 3:
      return 4;
    case 4:
      return 5;
    default:
      return 0;
  }
}

int32_t TWordStyleItem::IstdBase() const {
  const int32_t base = Base[2] >> 4 | Base[3] << 4;
  return base == 0x0FFF ? -1 : base;
}

}  // namespace vyk
