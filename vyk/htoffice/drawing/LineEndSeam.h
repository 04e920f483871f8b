// What the geometry engine asks of the line-end model: a record of the sub-paths of one
// drawn path, from which it places the arrow heads, ovals and diamonds at the open ends.
// The model itself belongs to the presentation readers; until one is registered here no
// model is made and no markers are drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// A line end as the line reader fills it from a:headEnd or a:tailEnd: the kind (0 none,
// then triangle, stealth, diamond, oval and arrow), its width and its length.
struct TOOLineEnd {
  uint8_t Type = 0;
  uint8_t Width = 0;
  uint8_t Length = 0;
};

class IOOLineEndModel {
 public:
  virtual ~IOOLineEndModel() = default;

  // Coordinates in pixels.
  virtual void MoveTo(double X, double Y) = 0;
  virtual void LineTo(double X, double Y) = 0;
  virtual void QuadTo(double X1, double Y1, double X2, double Y2) = 0;
  virtual void CubicTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) = 0;
  virtual void ArcTo(double Rx, double Ry, bool LargeArc, bool Sweep, double X, double Y) = 0;
  // The sub-path is closed and gets no markers.
  virtual void ClosePath() = 0;
  // The marker markup for the open sub-paths; PathData becomes the data of the lines
  // shortened under their markers when any marker was made.
  virtual String LineEndsSvg(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, float LineWidth, const String& Color,
                             String& PathData) = 0;
  // The stroke width the markers need, 0 when the path keeps its own.
  virtual float ReplacementWidth() const = 0;
};

// The word-processing readers draw the line ends of their DrawingML shapes.
inline bool DocxLineEndsEnabled() { return true; }

// Makes the model of one path; DocxStyle selects the word-processing reader's marker
// sizes. Null (the default) makes none.
using TOOLineEndModelFactory = std::unique_ptr<IOOLineEndModel> (*)(bool DocxStyle);
TOOLineEndModelFactory& OOLineEndModelFactory();

}  // namespace vyk
