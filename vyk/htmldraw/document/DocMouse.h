// What mouse and touch input of a document asks of parts that live elsewhere: the event
// dispatch, hits on the selection's touch markers and nearest-element lookups. Each is a
// seam with a plain default, so that input works on its own and the fuller parts can
// take over when they are connected.
#pragma once

#include <cstdint>
#include <functional>

#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtDocument;
class TElement;

struct TDocMouseSeams {
  // Runs the queued element events; unset, the document dispatches them.
  std::function<void(THtDocument* Doc)> DispatchElementEvents;
  // Whether the viewport point hits a touch selection marker, and which (Left). Unset:
  // the selection is asked at the document point, near the handles painted last.
  std::function<bool(THtDocument* Doc, int32_t X, int32_t Y, bool& Left)> SelectionMarkerAt;
  // The line element and caret position nearest to a document point; false for none.
  // Unset: the nearest line blocks, from the body down.
  std::function<bool(THtDocument* Doc, float X, float Y, TElement*& E, int32_t& Pos)> NearestElement;
};
TDocMouseSeams& DocMouseSeams();

// The caret position nearest to document point (X, Y), down from Root's lines.
bool NearestLineElement(TElement* Root, float X, float Y, TElement*& E, int32_t& Pos);

}  // namespace vyk
