#include "vyk/htoffice/rtf/RTFShapeBounds.h"

namespace vyk {

void ExtendBounds(TRTFShapeBounds& Bounds, double Left, double Top, double Right, double Bottom) {
  if (!Bounds.Valid) {
    Bounds = TRTFShapeBounds{Left, Top, Right, Bottom, true};
    return;
  }
  // Comparisons with a NaN are false: the side stays.
  if (Left < Bounds.MinX) Bounds.MinX = Left;
  if (Top < Bounds.MinY) Bounds.MinY = Top;
  if (Right > Bounds.MaxX) Bounds.MaxX = Right;
  if (Bottom > Bounds.MaxY) Bounds.MaxY = Bottom;
}

}  // namespace vyk
