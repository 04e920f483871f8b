#include "vyk/htcanvasGDI/PathGDI.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htutils/Numbers.h"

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
  CopyUseAndFillMode(*copy);
  copy->LastMoveTo = LastMoveTo;
  copy->LastIsMoveTo = LastIsMoveTo;
  copy->InFigure = InFigure;
  copy->FSnaps = FSnaps;
  copy->fSealedClone = true;
  return copy;
}

void THtPathGDI::Clear() {
  THtPathGP::Clear();
  FSnaps.clear();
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
  if ((x1 != x2 && y1 != y2) || Path.Figures().empty()) return;
  // Half a unit back, then half away from zero: (0.5, 2.5) is the pixel at (0, 2).
  const auto pixel = [](float X, float Y) {
    return TPoint{static_cast<int32_t>(HtRound(double{X} - 0.5)), static_cast<int32_t>(HtRound(double{Y} - 0.5))};
  };
  const size_t figure = Path.Figures().size() - 1;
  const TGraphicsPath::TFigure& f = Path.Figures().back();
  const size_t n = f.Points.size();
  if (n >= 1 && f.Points[n - 1].X == x2 && f.Points[n - 1].Y == y2) FSnaps.push_back({figure, n - 1, pixel(x2, y2)});
  if (n >= 2 && f.Points[n - 2].X == x1 && f.Points[n - 2].Y == y1) FSnaps.push_back({figure, n - 2, pixel(x1, y1)});
}

void THtPathGDI::Transform(const THtMatrixData& M) {
  THtPathGP::Transform(M);
  // The snapped ends were for the old places.
  FSnaps.clear();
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
  std::vector<size_t> firsts;
  for (const TGraphicsPath::TFigure& f : Path.Figures()) {
    firsts.push_back(Points.size());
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
  for (const TSnap& snap : FSnaps)
    if (snap.Figure < firsts.size() && firsts[snap.Figure] + snap.Index < Points.size())
      Points[firsts[snap.Figure] + snap.Index] = snap.To;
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
