// The style engine's base of images, with what the canvas reads of it. Declared here
// until the style engine declares it itself; then this header includes that one
// instead.
#pragma once

#include <cstdint>

#include "vyk/htutils/Object.h"

namespace vyk {

class TBaseHtImage : public TObject {
 public:
  // Pixels; written by the image back ends and the HTML document.
  int32_t Width = 0;
  int32_t Height = 0;
};

}  // namespace vyk
