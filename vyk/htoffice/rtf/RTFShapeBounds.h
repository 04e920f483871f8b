// The box around a set of boxes, widened one box at a time; the DOCX reader takes the
// extents of its drawing groups from it.
#pragma once

namespace vyk {

struct TRTFShapeBounds {
  double MinX = 0;
  double MinY = 0;
  double MaxX = 0;
  double MaxY = 0;
  bool Valid = false;
};

// The first box is taken as it is; each later one only widens the bounds. A NaN side
// changes nothing.
void ExtendBounds(TRTFShapeBounds& Bounds, double Left, double Top, double Right, double Bottom);

}  // namespace vyk
