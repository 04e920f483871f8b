// What a drawing scene can paint on: a surface of pixels (the stand-in for a window's
// or printer's device), a graphics object over one that a caller made and keeps, or a
// back end's own off-screen bitmap. A canvas tells them apart by their class.
#pragma once

namespace platform::graphics {

class TPaintTarget {
 public:
  virtual ~TPaintTarget() = default;
};

}  // namespace platform::graphics
