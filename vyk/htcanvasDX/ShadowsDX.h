// TDXBlurCache: the shadow tiles a canvas of the second family keeps between shadows
// of the same look: for large boxes a blurred corner bitmap and the two one-pixel
// edge strips as bitmap brushes, for small boxes the blurred bitmap of the whole
// shadow; with the key of what they were made for.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::graphics {
class TSurface;
}

namespace vyk {

class TDXBrush;

class TDXBlurCache {
 public:
  TDXBlurCache();
  ~TDXBlurCache();

  // Whether the tiles serve the key: the same corner radius, slice size, colour and
  // kind, a blur within 0.5, the tiles of the kind there, and for small shadows a box
  // and offsets within 0.5. When not, the key is stored (the caller makes the tiles).
  bool Same(int32_t AMaxBorderRadius, float ARadius, uint32_t AColor, bool ASmall, float AW, float AH,
            int32_t ASlice = 0, float AHOffset = 0, float AVOffset = 0);

  // Horizontal and vertical edge strips.
  std::shared_ptr<TDXBrush> BR;
  std::shared_ptr<TDXBrush> BT;
  // The corner tile, or the whole small shadow.
  std::shared_ptr<platform::graphics::TSurface> BA;

  int32_t MaxBorderRadius = 0;
  float Radius = 0;
  uint32_t Color = 0;
  bool Small = false;
  float W = 0, H = 0;
  int32_t Slice = 0;
  float HOffset = 0, VOffset = 0;
  // How many times tiles were made.
  int32_t Builds = 0;
};

}  // namespace vyk
