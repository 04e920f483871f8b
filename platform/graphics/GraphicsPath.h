// TGraphicsPath: figures of lines and cubic Bézier curves, the path a graphics object
// fills, strokes and clips with. Figures behave as a desktop graphics path's do: a
// line or arc added to an open figure joins it from the figure's last point, a
// rectangle or ellipse is a closed figure of its own, and after StartFigure or
// CloseFigure the next point starts a new figure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"

struct _cairo;

namespace platform::graphics {

class TGraphicsPath {
 public:
  enum class TPointKind : uint8_t { Start, Line, Bezier };

  struct TFigure {
    std::vector<TPointD> Points;
    // One per point: where a Bézier point is the first of three.
    std::vector<TPointKind> Kinds;
    bool Closed = false;
  };

  // Alternate (even-odd) filling until told otherwise.
  TGraphicsPath() = default;

  void Reset();
  void StartFigure();
  void CloseFigure();
  void AddLine(TPointD From, TPointD To);
  // Joined lines through the points.
  void AddLines(std::span<const TPointD> Points);
  // The part of the ellipse in the box from StartAngle over SweepAngle, in degrees
  // clockwise from the x axis, angles taken at the ellipse's own points (a sweep of 360
  // or more is the whole ellipse).
  void AddArc(const TRectD& Box, double StartAngle, double SweepAngle);
  // A start point followed by control, control and end point triples.
  void AddBeziers(std::span<const TPointD> Points);
  // Closed figures; nothing for an empty box.
  void AddRectangle(const TRectD& R);
  void AddEllipse(const TRectD& Box);
  // Other's figures; with Connect its first figure joins this path's open figure.
  void AddPath(const TGraphicsPath& Other, bool Connect);
  // The figures of a cairo path (as cairo_copy_path gives them).
  void AddCairoPath(const void* CairoPath);
  void Transform(const TAffine& M);

  // Every point, control points included, mapped by M when given; an empty rectangle
  // for an empty path.
  TRectD Bounds(const TAffine* M = nullptr) const;
  bool Empty() const;
  // The last point of the last figure, (0, 0) for an empty path.
  TPointD LastPoint() const;
  bool FigureOpen() const { return !FFigures.empty() && !FNewFigure; }
  const std::vector<TFigure>& Figures() const { return FFigures; }

  bool Winding() const { return FWinding; }
  void SetWinding(bool Value) { FWinding = Value; }

  // Whether P lies inside the figures under the path's fill rule.
  bool Contains(TPointD P) const;

  // Replaces the cairo context's path with this one (in the context's user space) and
  // sets its fill rule.
  void Emit(_cairo* Context) const;

 private:
  TFigure& Open();
  // Starts or continues the open figure at P: a jump within an open figure is a line.
  void JoinAt(TPointD P);

  std::vector<TFigure> FFigures;
  bool FNewFigure = true;
  bool FWinding = false;
};

}  // namespace platform::graphics
