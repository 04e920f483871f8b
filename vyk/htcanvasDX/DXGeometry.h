// TDXGeometry: the stand-in for the drawing interface's geometries: a path geometry
// filled through its open sink (figures of lines, cubic curves and elliptic arcs,
// each begun at a point and ended open or closed) until the sink is closed, or a
// rounded rectangle. The figures live in a graphics path of the graphics layer.
#pragma once

#include <memory>

#include "platform/com/ComTypes.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/GraphicsTypes.h"

struct _cairo;

namespace vyk {

using platform::com::HRESULT;

class TDXGeometry {
 public:
  // An empty path geometry with its sink open, filled alternate.
  TDXGeometry();
  // A closed rounded-rectangle geometry.
  static std::shared_ptr<TDXGeometry> RoundedRectangle(const platform::graphics::TRectD& R, double RadiusX,
                                                       double RadiusY);

  // --- the sink; calls after Close are errors that Close reports ---
  bool SinkOpen() const { return !FClosed; }
  // Deliberately accepted at any time, also after figures were begun: it applies to
  // the whole geometry.
  void SetFillMode(bool Winding);
  void BeginFigure(platform::graphics::TPointD P);
  void AddLine(platform::graphics::TPointD P);
  void AddBezier(platform::graphics::TPointD C1, platform::graphics::TPointD C2, platform::graphics::TPointD End);
  // The elliptic arc from the current point to End (radii, x-axis rotation in
  // degrees, direction on a y-down surface, the larger of the two arcs). An arc onto
  // its own start point adds nothing.
  void AddArc(platform::graphics::TPointD End, double RadiusX, double RadiusY, double Rotation, bool Clockwise,
              bool LargeArc);
  void EndFigure(bool Closed);
  // Closes the sink: S_OK, or kDXWrongState after calls the sink refused.
  HRESULT Close();

  bool Winding() const { return FPath.Winding(); }
  const platform::graphics::TGraphicsPath& Figures() const { return FPath; }
  // The tight bounds of the figures (curves by their extremes) under M when given;
  // empty for no figures.
  platform::graphics::TRectD Bounds(const platform::graphics::TAffine* M = nullptr) const;
  // Under the identity: whether the fill holds P, curves flattened within Tolerance.
  bool FillContainsPoint(platform::graphics::TPointD P, double Tolerance) const;
  // Whether a stroke of Width (flat ends, miter joins) covers P.
  bool StrokeContainsPoint(platform::graphics::TPointD P, double Width, double Tolerance) const;
  // Replaces the context's path with the figures and sets the fill rule.
  void Emit(_cairo* Context) const;

 private:
  platform::graphics::TGraphicsPath FPath;
  platform::graphics::TPointD FCurrent;
  bool FInFigure = false;
  bool FClosed = false;
  bool FError = false;
};

}  // namespace vyk
