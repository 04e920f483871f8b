#include "vyk/htcanvas/Path.h"

#include <algorithm>

#include "vyk/htcanvas/CanvasErrors.h"

namespace vyk {

constinit const THtPathClassOf<THtPath> THtPath::ClassInfo{"THtPath", nullptr};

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
  const float dx = std::min(2 * RadiusX, w);
  const float dy = std::min(2 * RadiusY, h);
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

void THtPath::AddPath(THtPath*) { throw EAbstractError(); }

void THtPath::GetBounds(TRectF&, const THtMatrixData*) { throw EAbstractError(); }

void THtPath::Transform(const THtMatrixData&) { throw EAbstractError(); }

void THtPath::MoveTo(float, float) { throw EAbstractError(); }

void THtPath::LineTo(float, float) { throw EAbstractError(); }

void THtPath::AddEllipse(float X, float Y, float w, float h) { AddArc(X, Y, w, h, 0, 360, 1); }

}  // namespace vyk
