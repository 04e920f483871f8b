#include "vyk/htcanvasGDI/PathGDI.h"

#include <cmath>

#include "vyk/htcanvas/CustomPath.h"

namespace vyk {

using platform::graphics::TGraphicsPath;

HT_PATH_CLASS_IMPL(THtPathGDI, THtPathGP);

namespace {

int32_t RoundToEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

}  // namespace

THtPathGDI::THtPathGDI(bool AForClip) : THtPathGP(AForClip) {}

THtPath* THtPathGDI::Clone() const {
  auto* copy = new THtPathGDI(false);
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

void THtPathGDI::AddRectangle(float X, float Y, float w, float h) {
  Path.AddRectangle({X, Y, w, h});
  FCustomPath->AddRectangle(X, Y, w, h);
  Added();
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
