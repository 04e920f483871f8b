// THtPathGP: the raster canvas's path. Figures go into a graphics path with the
// desktop path's joining rules: a move is kept pending until the next line, an open
// figure takes the next line or arc as its continuation, rectangles are figures of
// their own half a unit up and left, so that their one-unit outlines cover whole pixels. Every operation also goes to the record path
// (CustomPath), so the path can still be recorded and written as path text.
#pragma once

#include <memory>

#include "platform/graphics/GraphicsPath.h"
#include "vyk/htcanvas/Path.h"

namespace vyk {

class THtPathGP : public THtPath {
  HT_PATH_CLASS(THtPathGP)
 public:
  // Alternate filling.
  explicit THtPathGP(bool AForClip);
  ~THtPathGP() override;

  bool GetFillModeWinding() const override { return Path.Winding(); }
  void SetFillModeWinding(bool Value) override;
  void Clear() override;
  // A path of this class, not for clipping, with the same figures.
  THtPath* Clone() const override;
  void StartFigure() override;
  void CloseFigure() override;
  // Equal ends are a move to the second one.
  void AddLine(float x1, float y1, float x2, float y2) override;
  void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width) override;
  // Half a unit up and left: a one-unit outline of it covers whole pixels.
  void AddRectangle(float X, float Y, float w, float h) override;
  // The outline, then the figure closed.
  void AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) override;
  // Control, control and end point triples from the current point.
  void AddBeziers(std::span<const TPointF> Points) override;
  // APath must be a path of this class; its first figure joins an open one here.
  void AddPath(THtPath* APath) override;
  // The bounds of every point (control points included), mapped by M when given.
  void GetBounds(TRectF& R, const THtMatrixData* M) override;
  void Transform(const THtMatrixData& M) override;
  void MoveTo(float CX, float CY) override;
  void LineTo(float X, float Y) override;
  bool Empty() const override { return Path.Empty(); }

  // The point the next line starts from.
  TPointF CurrentPoint() const;
  // The figures as they were when a hit test first asked; made once and kept.
  const platform::graphics::TGraphicsPath& VisRegion();

  platform::graphics::TGraphicsPath Path;
  TPointF LastMoveTo;
  bool LastIsMoveTo = false;
  bool InFigure = false;

 protected:
  // A figure operation added something.
  void Added();

 private:

  std::unique_ptr<platform::graphics::TGraphicsPath> fVisRegion;
};

platform::graphics::TAffine HtAffine(const THtMatrixData& M);

// The figures of a record path as a graphics path, for paths of other classes.
platform::graphics::TGraphicsPath HtGraphicsPathOf(const THtCustomPath& Path);

}  // namespace vyk
