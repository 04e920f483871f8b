#include "vyk/htcanvasGDI/PathGDI.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CustomPath.h"

namespace vyk {

using platform::graphics::TGraphicsPath;

HT_PATH_CLASS_IMPL(THtPathGDI, THtPathGP);

namespace {

int32_t RoundToEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

}  // namespace

THtPathGDI::THtPathGDI(bool AForClip) : THtPathGP(AForClip), fCD(AForClip ? 1 : 0) {}

THtPath* THtPathGDI::Clone() const {
  auto* copy = new THtPathGDI(FForClip);
  copy->Path = Path;
  delete copy->FCustomPath;
  copy->FCustomPath = static_cast<THtCustomPath*>(FCustomPath->Clone());
  copy->FFillModeWindings = FFillModeWindings;
  copy->FEvenOdd = FEvenOdd;
  copy->LastMoveTo = LastMoveTo;
  copy->LastIsMoveTo = LastIsMoveTo;
  copy->InFigure = InFigure;
  copy->fSealedClone = true;
  return copy;
}

void THtPathGDI::Clear() {
  THtPathGP::Clear();
  Points.clear();
  PointTypes.clear();
  PointCount = 0;
  fHasCurves = false;
  NotAShape();
  FEndedAt = SIZE_MAX;
}

void THtPathGDI::AddLine(float x1, float y1, float x2, float y2) {
  NotAShape();
  THtPathGP::AddLine(x1, y1, x2, y2);
}

void THtPathGDI::LineTo(float X, float Y) {
  NotAShape();
  THtPathGP::LineTo(X, Y);
}

void THtPathGDI::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width) {
  NotAShape();
  THtPathGP::AddArc(X, Y, w, h, StartAngle, SweepAngle, Width);
}

void THtPathGDI::AddBeziers(std::span<const TPointF> APoints) {
  NotAShape();
  THtPathGP::AddBeziers(APoints);
}

void THtPathGDI::AddPath(THtPath* APath) {
  THtPathGP::AddPath(APath);
  if (const auto* other = dynamic_cast<const THtPathGDI*>(APath)) {
    fIsRect = other->fIsRect;
    fIsRoundRect = other->fIsRoundRect;
    fRect = other->fRect;
    fRadiusX = other->fRadiusX;
    fRadiusY = other->fRadiusY;
  }
}

void THtPathGDI::AddRectangle(float X, float Y, float w, float h) {
  Path.AddRectangle({X, Y, w, h});
  FCustomPath->AddRectangle(X, Y, w, h);
  Added();
  if (IsShape()) return;
  fIsRect = true;
  fRect = {RoundToEven(X), RoundToEven(Y), RoundToEven(double{X} + w), RoundToEven(double{Y} + h)};
}

void THtPathGDI::AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) {
  const bool shape = IsShape();
  const float dx = 2 * std::min(RadiusX, w / 2), dy = 2 * std::min(RadiusY, h / 2);
  if (dx == w && dy == h) {
    Path.AddEllipse({X, Y, w, h});
    FCustomPath->AddRoundRect(X, Y, w, h, RadiusX, RadiusY);
    Added();
  } else {
    THtPathGP::AddRoundRect(X, Y, w, h, RadiusX, RadiusY);
  }
  if (shape) return;
  // Nudged off the half so that a box on whole units stays there.
  constexpr double kNudge = 0.01;
  fIsRoundRect = true;
  fIsRect = false;
  fRect = {RoundToEven(X - kNudge), RoundToEven(Y - kNudge), RoundToEven(double{X} + w - kNudge),
           RoundToEven(double{Y} + h - kNudge)};
  fRadiusX = RoundToEven(2.0 * RadiusX);
  fRadiusY = RoundToEven(2.0 * RadiusY);
}

size_t THtPathGDI::Signature() const {
  size_t points = 0;
  for (const TGraphicsPath::TFigure& f : Path.Figures()) points += f.Points.size() + (f.Closed ? 1 : 0);
  return Path.Figures().size() * 1000003 + points;
}

bool THtPathGDI::Ended() const { return FEndedAt == Signature(); }

void THtPathGDI::EndPath() {
  Points.clear();
  PointTypes.clear();
  fHasCurves = false;
  for (const TGraphicsPath::TFigure& f : Path.Figures()) {
    for (size_t i = 0; i < f.Points.size(); ++i) {
      const auto kind = f.Kinds[i];
      uint8_t type = kLineTo;
      if (i == 0 || kind == TGraphicsPath::TPointKind::Start)
        type = kMoveTo;
      else if (kind == TGraphicsPath::TPointKind::Bezier)
        type = kBezierTo;
      if (type == kBezierTo) fHasCurves = true;
      Points.push_back({RoundToEven(f.Points[i].X), RoundToEven(f.Points[i].Y)});
      PointTypes.push_back(type);
    }
    if (f.Closed && !PointTypes.empty()) PointTypes.back() |= kCloseFigure;
  }
  PointCount = static_cast<int32_t>(Points.size());
  FEndedAt = Signature();
}

const TGraphicsPath& THtPathGDI::GPath() {
  Path.SetWinding(FillsWinding());
  return Path;
}

bool THtPathGDI::RegionContains(float X, float Y) {
  return GPath().Contains({std::nearbyint(static_cast<double>(X)), std::nearbyint(static_cast<double>(Y))});
}

THtPathGDIOf::THtPathGDIOf(THtPath* Path) {
  FPath = dynamic_cast<THtPathGDI*>(Path);
  if (FPath || !Path || !Path->CustomPath()) return;
  FOwned = std::make_unique<THtPathGDI>(Path->ForClip());
  FOwned->Parse(Path->CustomPath()->AsString());
  FOwned->SetFillModeWinding(Path->FillModeWinding());
  FOwned->SetEvenOdd(Path->EvenOdd());
  FOwned->SetClipTransferLossy(Path->ClipTransferLossy());
  FPath = FOwned.get();
}

}  // namespace vyk
