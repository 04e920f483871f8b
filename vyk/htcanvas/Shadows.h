// Box shadows as the canvas draws them by default: the shape blurred in an off-screen
// bitmap of the canvas's bitmap class and copied onto the canvas, whole for small
// boxes, in nine slices of a small cached tile for large ones.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtBitmap;

struct THtShadowProps {
  // The box casting the shadow, in document units.
  TRectF R;
  // The largest corner radius; 0 for square corners.
  float MaxBorderRadius = 0;
  bool OneBorderRadius = false;
  float HOffset = 0;
  float VOffset = 0;
  float Blur = 0;
  float Spread = 0;
  uint32_t Color = 0;
  uint32_t BackgroundColor = 0;
  uint8_t Opacity = 0;
  bool Inset = false;
  bool HasBackground = false;
};

// The given values and Spread 0; BackgroundColor and HasBackground stay as they were.
void MakeShadowProps(THtShadowProps& Props, const TRectF& R, float MaxBorderRadius, bool OneBorderRadius,
                     float HOffset, float VOffset, float Blur, uint32_t Color, uint8_t Opacity, bool Inset);

// The last shadow tile a canvas sliced, kept for the next shadow of the same look.
class THtShadowCache : public TObject {
 public:
  THtShadowCache();
  ~THtShadowCache() override;

  std::unique_ptr<THtBitmap> B;
  // What the tile in B was drawn for.
  THtShadowProps Props;
};

// Boxes below this area are always drawn whole.
inline constexpr float HtShadowWholeArea = 40000;
// Thin boxes are drawn whole while the shadow's outer area stays below this; a whole
// shadow larger than this is drawn at a lower resolution that brings it to this area.
inline constexpr float HtShadowMaxWholeArea = 8000000;
// Blur radii are cut to the side of the largest pixel buffer.
inline constexpr float HtShadowMaxBlur = 16384;

}  // namespace vyk
