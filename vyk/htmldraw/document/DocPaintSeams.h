// What a document's painting asks of the selection and touch modules: the blended
// selection outline over the rectangles the text painting collected, and the touch
// selection markers. Those modules connect them at start-up; unset, nothing is drawn.
#pragma once

#include <functional>

namespace vyk {

class THtDocument;

struct TDocPaintSeams {
  std::function<void(THtDocument* Doc)> PaintSelectionOutline;
  std::function<void(THtDocument* Doc)> PaintTouchMarkers;
};
TDocPaintSeams& DocPaintSeams();

}  // namespace vyk
