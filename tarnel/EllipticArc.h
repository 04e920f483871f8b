// Elliptic arcs, pies and chords as cubic Bézier path commands, with as many segments
// as keep the curve within half a unit of the ellipse (L. Maisonobe, "Drawing an
// elliptical arc using polylines, quadratic or cubic Bézier curves", 2003, with its
// error estimate for cubic curves).
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htutils/Geometry.h"

namespace tarnel {

enum tcaRes : uint8_t {
  caMoveto,
  caLine,
  caCurve,
  caPosition,  // sets the current position without drawing
};

// A move, line or position uses the first point; a curve its two control points and
// its end point.
struct teaDrawtype {
  tcaRes res;
  vyk::TPointF pts[3];
};
using teaDrawArray = std::vector<teaDrawtype>;

// What BuildEllipticArc draws around the curves.
enum TEllipticArcKind : int32_t {
  eakArc = 0,    // a move to the start, the curves
  eakArcTo = 1,  // a line to the start, a move, the curves, the position at the end
  eakPie = 3,    // from the centre to the start, the curves, back to the centre
  eakChord = 4,  // the curves closed by a line to the start
  // 5 and above: the curves alone
};

// The arc of the ellipse centred at (CenterX, CenterY) in a Width x Height box between
// the rays through the start and end points, clockwise or not. True when more than
// one command came out.
bool BuildEllipticArc(double CenterX, double CenterY, double Width, double Height, double StartX, double StartY,
                      double EndX, double EndY, bool Clockwise, int32_t Kind, teaDrawArray& Commands);

}  // namespace tarnel
