// THtPathDX: the path of the second canvas family. It builds a path geometry through
// the geometry's open sink and records every operation in its record path as well,
// so that the same path draws through the drawing interface and records, measures and
// exports through the canvas-independent path. Figures are begun filled; one ended
// by MoveTo or EndPath stays open, one ended by CloseFigure or AddRectangle is
// closed. After EndPath the geometry is final; the record path still takes
// operations.
#pragma once

#include <memory>

#include "vyk/htcanvas/Path.h"

namespace vyk {

class TDXGeometry;

class THtPathDX : public THtPath {
  HT_PATH_CLASS(THtPathDX)
 public:
  explicit THtPathDX(bool AForClip);
  ~THtPathDX() override;

  bool GetFillModeWinding() const override { return FFillModeWindings; }
  // Sets the sink's fill mode while it is open.
  void SetFillModeWinding(bool Value) override;
  // Ends an open figure (open) and closes the sink; the bounds are taken then.
  void EndPath() override;
  void Clear() override;
  // A path sharing this one's final geometry, with a copy of the record path.
  THtPath* Clone() const override;
  void CloseFigure() override;
  void AddLine(float x1, float y1, float x2, float y2) override;
  // From where the ray at StartAngle (degrees, geometric) meets the ellipse in the box,
  // over SweepAngle; a box without area adds a line to (X, Y). A whole turn or more
  // is the whole ellipse.
  void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width) override;
  // The first figure of an empty path makes the path fill winding.
  void AddRectangle(float X, float Y, float w, float h) override;
  // The geometry becomes the rounded rectangle alone.
  void AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) override;
  void AddBeziers(std::span<const TPointF> Points) override;
  // Replays APath's record path through this path's operations.
  void AddPath(THtPath* APath) override;
  // The geometry's bounds under M (the path ended first); zero for an empty path.
  void GetBounds(TRectF& R, const THtMatrixData* M) override;
  // The record path only: what the geometry draws does not move.
  void Transform(const THtMatrixData& M) override;
  void MoveTo(float CX, float CY) override;
  // On an empty path, or after a figure ended, begins a figure there.
  void LineTo(float X, float Y) override;
  bool Empty() const override { return FEmpty; }
  using THtPath::AddRectangle;
  using THtPath::AddRoundRect;

  // The geometry drawn; final once the path is ended.
  const std::shared_ptr<TDXGeometry>& Geometry() const { return FGeometry; }
  bool Closed() const { return FClosed; }
  // The bounds taken when the path was ended.
  const TRectF& Bounds() const { return R; }

 private:
  // Begins a figure at P unless one is open.
  void EnsureFigure(float X, float Y);
  // Ends the open figure through the sink.
  void EndFigure(bool Closed);

  std::shared_ptr<TDXGeometry> FGeometry;
  // The geometry whose sink is open; none once ended.
  std::shared_ptr<TDXGeometry> Sink;
  bool FEmpty = true;
  bool FClosed = false;
  bool FEnded = true;
  TRectF R;
};

}  // namespace vyk
