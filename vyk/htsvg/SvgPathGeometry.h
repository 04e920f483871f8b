// Geometry the SVG shapes share on top of the canvas's path classes: rounded rectangle
// and ellipse outlines, the replay of a record path through a matrix (arcs become
// Bezier curves, as clip paths need), the tight bounds of a path with curves, the tests
// for straight (degenerate) and simple paths, the hit test of a thick segment and the
// test whether a stroke would only repaint its fill.
#pragma once

#include <cstdint>

#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtCustomPath;

// Moves, lines and quarter arcs clockwise from the top edge, then closes.
void SvgAddRoundRectPath(THtPath& Path, const TRectF& R, float Rx, float Ry);
// One arc of 359.9 degrees from the right-hand middle, then closes: a full circle would
// be dropped as empty by some back ends.
void SvgAddEllipsePath(THtPath& Path, const TRectF& R);
// Only moves, lines, curves, arcs, figure marks and ellipses (what SvgReplayPath knows).
bool SvgPathIsSimple(const THtCustomPath& P);
// Appends Source to Target with every point mapped through M; arcs and ellipses become
// Bezier curves so that any matrix maps them exactly.
void SvgReplayPath(THtPath& Target, const THtCustomPath& Source, const THtMatrixData& M);
// One elliptic arc (degrees) as mapped Bezier curves; the first point is reached with a
// line when a figure is open, else with a move. Adds nothing when the arc gives fewer
// than four points.
void SvgArcToPath(THtPath& Target, const THtMatrixData& M, bool& FigureOpen, const TPointF& Centre, float Rx,
                  float Ry, float StartAngle, float SweepAngle);
// The bounds of the curves and lines of Shape's record path (curves and arcs sampled);
// Src for a path without one, without curves, or without points.
TRectF SvgPathTightBounds(const THtPath* Shape, const TRectF& Src);
// Every figure lies on one straight line and some figure has a segment.
bool SvgPathIsDegenerate(const THtPath& Path);
// Points on one line within a tolerance relative to their spread and magnitude; false
// with any NaN or infinite coordinate.
bool SvgPointsCollinear(const TPointF* Points, int32_t N);
// Whether (PX, PY) lies within D of the segment (X1, Y1)-(X2, Y2), by its bounding box
// widened to D and, for a box wider and taller than D, the distance to the line.
bool SvgPointNearSegment(float X1, float Y1, float X2, float Y2, float PX, float PY, float D);
// A solid brush of the pen's colour under an opaque (or zero-width) pen: the stroke
// would only repaint the fill.
bool SameSolidStroke(const THtBrush* Brush, const THtPen& Pen);

}  // namespace vyk
