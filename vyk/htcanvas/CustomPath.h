// THtCustomPath: the back-end-neutral form of a path, a list of records (moves, lines,
// curves, arcs ...). Every back end's path keeps one in step, and it serves as a path
// class of its own, so any path can be measured, hit-tested, transformed and written as
// SVG path data (`AsString`, CustomPathText.cpp) the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htcanvas/Path.h"

namespace vyk {

enum THtPathRecKind : uint8_t {
  prMoveTo,
  prLineTo,
  // Points: triples (first control point, second control point, end point) from the
  // end of the record before.
  prCurveTo,
  // Points: (X, Y) and (w, h) of the ellipse's box, then (StartAngle, SweepAngle) in
  // degrees, geometric angles.
  prArc,
  prStartFigure,
  prCloseFigure,
  // Points: (X, Y) and (w, h) of the box.
  prEllipse,
  // Points: pairs (control point, end point).
  prQCurveto,
  // Points: the vertices.
  prPolyline,
};

struct THtPathRec {
  THtPathRecKind Kind = prMoveTo;
  // The target of moves and lines.
  TPointF Point;
  TPointFArray Points;
};

class THtCustomPath : public THtPath {
  HT_PATH_CLASS(THtCustomPath)
 public:
  explicit THtCustomPath(bool AForClip);

  // --- overridden operations of THtPath ---
  void Clear() override { FRecs.clear(); }
  // A new path of the same class, not for clipping, with its own copy of the records.
  THtPath* Clone() const override;
  void StartFigure() override;
  void CloseFigure() override;
  // One arc record; Width is not kept.
  void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width) override;
  // Move, three lines and close, never merged.
  void AddRectangle(float X, float Y, float w, float h) override;
  // One curve record per triple; a triple that stays on its start point is a line.
  void AddBeziers(std::span<const TPointF> APoints) override;
  // APath must be a record path: another class raises EInvalidCast.
  void AddPath(THtPath* APath) override;
  // Every point, control points and whole arc boxes included; (0, 0, 0, 0) when empty.
  void GetBounds(TRectF& R, const THtMatrixData* M) override;
  // Arcs become curves; an ellipse follows a translation exactly and otherwise becomes a
  // closed curve figure.
  void Transform(const THtMatrixData& M) override;
  // Moves onto the end of the figure add nothing; a move after a move replaces it.
  void MoveTo(float CX, float CY) override;
  // Lines that continue the last one in the same direction extend it.
  void LineTo(float X, float Y) override;
  void AddEllipse(float X, float Y, float w, float h) override;
  bool Empty() const override { return FRecs.empty(); }
  String AsString() const override;

  // Even-odd hit test of the figures' lines and curve polygons.
  virtual bool ContainsPoint(float x, float y);

  // Appends an empty record; the pointer holds until the next change of the list.
  THtPathRec* Add();
  THtPathRec* GetRec(int32_t Index) { return &FRecs[static_cast<size_t>(Index)]; }
  const THtPathRec* GetRec(int32_t Index) const { return &FRecs[static_cast<size_t>(Index)]; }
  int32_t Count() const { return static_cast<int32_t>(FRecs.size()); }
  void Assign(const THtCustomPath& ASource) { FRecs = ASource.FRecs; }
  // A move even onto the end of the figure, unless the last record is a move: an
  // explicit move in path data always starts a figure.
  void KeepMoveTo(float CX, float CY);
  // The end of the last figure; (0, 0) when there is none.
  TPointF LastPoint() const;
  // The path is one axis-aligned rectangle drawn with lines.
  bool IsRect() const;
  bool HasCurves() const;
  // Records that path text loses: ellipses and arcs with a box thinner than 0.0001.
  bool HasLossyRecords() const;
  void Translate(float dx, float dy);
  // Res (its records replaced) gets the path with curves and arcs as lines.
  void Flatten(float Tolerance, THtCustomPath& Res) const;
  // Strokes the lines, arcs and ellipses with the canvas.
  void DrawPath(THtCanvas* Canvas, THtPen* Pen) const;

  // The distance below which LineTo and AddBeziers take two points as one.
  float Tolerance = 0.000001f;

 private:
  THtPathRec& Append(THtPathRecKind Kind);
  bool SamePoint(const TPointF& A, const TPointF& B) const;

  std::vector<THtPathRec> FRecs;
};

// The start and end of an arc record on its ellipse, and the arc's parametric start
// and sweep (radians) that run between them.
struct THtArcGeometry {
  TPointF Center;
  float RadiusX = 0, RadiusY = 0;
  TPointF StartPoint, EndPoint;
  double StartAngle = 0, SweepAngle = 0;
};
THtArcGeometry HtArcGeometry(const THtPathRec& Arc);

}  // namespace vyk
