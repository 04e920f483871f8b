#include "vyk/htcanvas/Path.h"

#include <algorithm>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"

namespace vyk {

constinit const THtPathClassOf<THtPath> THtPath::ClassInfo{"THtPath", nullptr};

THtPath::~THtPath() {
  if (FCustomPath && static_cast<THtPath*>(FCustomPath) != this) delete FCustomPath;
}

void THtPath::Clear() { throw EAbstractError(); }

THtPath* THtPath::Clone() const { throw EAbstractError(); }

void THtPath::AddLine(float x1, float y1, float x2, float y2) {
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

void THtPath::AddArc(float, float, float, float, float, float, float) { throw EAbstractError(); }

void THtPath::AddRectangle(float X, float Y, float w, float h) {
  AddLine(X, Y, X + w, Y);
  LineTo(X + w, Y + h);
  LineTo(X, Y + h);
  LineTo(X, Y);
}

void THtPath::AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) {
  // Deliberately the edges use the reduced radii too: with radii beyond half the box
  // the edges would run backwards and the outline would cross itself.
  RadiusX = std::min(RadiusX, w / 2);
  RadiusY = std::min(RadiusY, h / 2);
  const float dx = 2 * RadiusX;
  const float dy = 2 * RadiusY;
  const float r = X + w, b = Y + h;
  AddLine(X + RadiusX, Y, r - RadiusX, Y);
  AddArc(r - dx, Y, dx, dy, 270, 90, 1);
  LineTo(r, b - RadiusY);
  AddArc(r - dx, b - dy, dx, dy, 360, 90, 1);
  LineTo(X + RadiusX, b);
  AddArc(X, b - dy, dx, dy, 90, 90, 1);
  LineTo(X, b - RadiusY);
  AddArc(X, Y, dx, dy, 180, 90, 1);
}

void THtPath::AddQBeziers(std::span<const TPointF> Points) {
  const size_t n = Points.size() / 2;
  if (n == 0) return;
  TPointF q0 = FCustomPath ? FCustomPath->LastPoint() : TPointF{};
  TPointFArray cubic;
  cubic.reserve(3 * n);
  for (size_t i = 0; i < n; ++i) {
    const TPointF& q1 = Points[2 * i];
    const TPointF& q2 = Points[2 * i + 1];
    cubic.push_back({(q0.X + 2 * q1.X) / 3, (q0.Y + 2 * q1.Y) / 3});
    cubic.push_back({(q2.X + 2 * q1.X) / 3, (q2.Y + 2 * q1.Y) / 3});
    cubic.push_back(q2);
    q0 = q2;
  }
  AddBeziers(cubic);
}

void THtPath::AddPath(THtPath*) { throw EAbstractError(); }

void THtPath::GetBounds(TRectF&, const THtMatrixData*) { throw EAbstractError(); }

void THtPath::Transform(const THtMatrixData&) { throw EAbstractError(); }

void THtPath::MoveTo(float, float) { throw EAbstractError(); }

void THtPath::LineTo(float, float) { throw EAbstractError(); }

void THtPath::AddEllipse(float X, float Y, float w, float h) { AddArc(X, Y, w, h, 0, 360, 1); }

String THtPath::AsString() const { return FCustomPath ? FCustomPath->AsString() : String(); }

}  // namespace vyk
