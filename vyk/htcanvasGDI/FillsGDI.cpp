// The reference canvas's fills (solid, gradient, translucent), shapes, the shadow
// clip, the state stack, clipping, transforms and its class-level slots. The gradient
// rasterisers themselves are in GradientsGDI.cpp.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Switches.h"
#include "platform/text/FontMatch.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontCollectionGDI.h"
#include "vyk/htcanvasGDI/FontGDI.h"
#include "vyk/htcanvasGDI/GradientsGDI.h"
#include "vyk/htcanvasGDI/ImageGDI.h"
#include "vyk/htcanvasGDI/PathGDI.h"
#include "vyk/htcanvasGDI/PenGDI.h"
#include "vyk/htcanvasGDIP/BrushGP.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TGraphicsPath;
using platform::graphics::TPaint;
using platform::graphics::TRectD;
using platform::graphics::TRectI;
using platform::graphics::TStrokeStyle;

namespace {

constexpr int32_t kAllFontsCapacity = 31;
// Drawn where no clip region is set, around the shadow's box.
constexpr int32_t kShadowClipMargin = 100;
// A transform without a linear part keeps this scale so that it stays invertible.
constexpr float kDegenerateScale = 1e-6f;

struct TShared {
  std::mutex Lock;
  std::unique_ptr<THtFontCollectionGDI> Fonts;
  std::unique_ptr<THtStringList> AllFonts;

  static TShared& Get() {
    static TShared instance;
    return instance;
  }
};

int32_t Round(double V) { return HtRoundToInt(V); }

TRectD RectD(const TRect& R) {
  return {static_cast<double>(R.Left), static_cast<double>(R.Top), static_cast<double>(R.Right) - R.Left,
          static_cast<double>(R.Bottom) - R.Top};
}

bool NoGradientAlpha() {
  static const bool value = platform::SwitchIsSet("VYKGRADALPHA");
  return value;
}

bool NoRadialGradient() {
  static const bool value = platform::SwitchIsSet("RADIALGRAD");
  return value;
}

}  // namespace

THtFontCollection* HtGDISharedFontCollectionIfMade() {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  return shared.Fonts.get();
}

void FreeCanvasGDIShared() {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  shared.Fonts.reset();
  shared.AllFonts.reset();
}

// --- class slots ---

THtStringList* THtCanvasGDIClass::AllFonts() const {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  if (!shared.AllFonts) shared.AllFonts = std::make_unique<THtStringList>(kAllFontsCapacity, false);
  return shared.AllFonts.get();
}

THtPenClass THtCanvasGDIClass::PenClass() const { return &THtPenGDI::ClassInfo; }

THtFontClass THtCanvasGDIClass::FontClass() const { return &THtFontGDI::ClassInfo; }

THtImageClass THtCanvasGDIClass::ImageClass() const { return &THtImageGDI::ClassInfo; }

THtPathClass THtCanvasGDIClass::PathClass() const { return &THtPathGDI::ClassInfo; }

THtFontCollection* THtCanvasGDIClass::SharedFontCollection() const {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  if (!shared.Fonts) shared.Fonts = std::make_unique<THtFontCollectionGDI>(this, true);
  return shared.Fonts.get();
}

THtFontCollection* THtCanvasGDIClass::CreateFontCollection() const { return new THtFontCollectionGDI(this, false); }

THtCanvasFlags THtCanvasGDIClass::GetFlags() const {
  return {hcfNeedBuffer, hcfCacheTextWidth, hcfScaleCanvasDrawing, hcfSupportsSimpleLayouts, hcfFullRepaint,
          hcfIntCoordinates};
}

void THtCanvasGDIClass::GetFonts(TFastStringList& List) const {
  for (const std::u16string& family : platform::text::InstalledFamilies())
    if (!family.empty() && family[0] != u'@') List.Add(family);
}

bool THtCanvasGDIClass::PointInPath(float X, float Y, THtPath* Path) const {
  const THtPathGDIOf path(Path);
  return path.get() && path->RegionContains(X, Y);
}

bool THtCanvasGDI::Print(void*, const String&) { return false; }

// --- scene end, state and clipping ---

void THtCanvasGDI::EndScene() {
  if (FCanvasHandle) {
    RestoreDC(FSavedState);
    FDC = FSaveDC;
  }
  FOwnedDC.reset();
  FCanvasHandle = nullptr;
  StateStack.clear();
  FDCStack.clear();
  THtCanvas::EndScene();
}

void THtCanvasGDI::SaveState() {
  THtCanvas::SaveState();
  StateStack.push_back(FCanvasHandle ? SaveDC() : 0);
}

void THtCanvasGDI::RestoreState() {
  if (StateStack.empty()) throw platform::Exception(std::string_view("Restore from empty GDI state stack"));
  const uint32_t token = StateStack.back();
  if (token != 0 && FCanvasHandle) RestoreDC(token);
  StateStack.pop_back();
  THtCanvas::RestoreState();
}

namespace {

// Clip changes belong to the open state: a level without a saved device state gets
// one first. Without an open level the change lasts to the end of the scene.
void OpenStateForClip(THtCanvasGDI& C) {
  if (!C.StateStack.empty() && C.StateStack.back() == 0) C.StateStack.back() = C.SaveDC();
}

}  // namespace

void THtCanvasGDI::IntersectClip(const TRectF& R) {
  if (!FCanvasHandle) return;
  OpenStateForClip(*this);
  const int32_t l = Round(R.Left), t = Round(R.Top), r = Round(R.Right), b = Round(R.Bottom);
  FCanvasHandle->IntersectClip({static_cast<double>(std::min(l, r)), static_cast<double>(std::min(t, b)),
                                static_cast<double>(std::abs(r - l)), static_cast<double>(std::abs(b - t))});
}

void THtCanvasGDI::ClipToPath(THtPathGDI& Path) {
  SelectNullPen();
  if (!Path.Ended()) Path.EndPath();
  FCanvasHandle->IntersectClip(Path.GPath());
}

void THtCanvasGDI::IntersectClip(THtPath* ClipPath) {
  if (!FCanvasHandle || !ClipPath) return;
  const THtCustomPath* record = ClipPath->CustomPath();
  if (record && record->IsRect() && !record->HasCurves()) {
    TRectF bounds;
    ClipPath->GetBounds(bounds, nullptr);
    IntersectClip(bounds);
    return;
  }
  const THtPathGDIOf path(ClipPath);
  if (!path.get()) return;
  OpenStateForClip(*this);
  if (!path->Ended()) {
    if (path->ClipTransferLossy()) return;
    path->EndPath();
    if (PathOutsideClip(*path.get())) return;
  }
  if (path->PointCount < 2) return;
  ClipToPath(*path.get());
}

void THtCanvasGDI::SetClip(const TRectF& R) {
  if (!FCanvasHandle) return;
  OpenStateForClip(*this);
  // A region of the rounded edges, in device pixels, replaces the clip.
  const TRect d = HtRectFToRect(R);
  const TAffine world = FCanvasHandle->Transform();
  FCanvasHandle->SetTransform({});
  FCanvasHandle->SetClip(RectD(d));
  FCanvasHandle->SetTransform(world);
}

void THtCanvasGDI::SetSmoothingMode(bool Smooth) { FSmoothing = Smooth; }

void THtCanvasGDI::MatrixTransform(const THtMatrixData& M, bool Add) {
  if (Add && M.Flags == mfIdentity) return;
  THtMatrixData m = M;
  if (m.a11() == 0 && m.a12() == 0 && m.a21() == 0 && m.a22() == 0) {
    m.Init(kDegenerateScale, 0, 0, kDegenerateScale, M.a31(), M.a32());
    m.UpdateFlags();
  }
  if (FCanvasHandle) {
    const TAffine x = HtAffine(m);
    FCanvasHandle->SetTransform(Add ? x.Then(FCanvasHandle->Transform()) : x);
  }
  THtCanvas::MatrixTransform(m, Add);
}

void THtCanvasGDI::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  if (!FCanvasHandle) return;
  const uint32_t token = SaveDC();
  const TRect d = HtRectFToRect(FCurrentMatrix.TransformRect(Props.R));
  if (!FCanvasHandle->HasClip()) {
    const TAffine world = FCanvasHandle->Transform();
    FCanvasHandle->SetTransform({});
    FCanvasHandle->IntersectClip(RectD({d.Left - kShadowClipMargin, d.Top - kShadowClipMargin,
                                        d.Right + kShadowClipMargin, d.Bottom + kShadowClipMargin}));
    FCanvasHandle->SetTransform(world);
  }
  FCanvasHandle->ExcludeDeviceClip({d.Left, d.Top, d.Right, d.Bottom});
  try {
    THtCanvas::DrawShadow(Path, Props);
  } catch (...) {
    RestoreDC(token);
    throw;
  }
  RestoreDC(token);
}

// --- fills ---

void THtCanvasGDI::FillPath(THtBrush* Brush, THtPath* Path) {
  if (!FCanvasHandle || !Brush || !Path) return;
  const THtPathGDIOf path(Path);
  if (!path.get()) return;
  if (!path->Ended()) path->EndPath();
  if (FPaged || !path->fHasCurves || !FAllowGDIP || Brush->ExactGeometry || Brush->Kind == hbImage) {
    FillPathGDI(Brush, path.get());
    return;
  }
  TGdiPlusRoad road(*this);
  TRectF bounds;
  path->GetBounds(bounds, nullptr);
  switch (Brush->Kind) {
    case hbSolid:
      road.G().FillPath(TPaint(Brush->Color()), path->GPath());
      break;
    case hbGradient: {
      const TRectD box{bounds.Left, bounds.Top, static_cast<double>(bounds.Right) - bounds.Left,
                       static_cast<double>(bounds.Bottom) - bounds.Top};
      TPaint paint = TPaint::LinearInRect(box, static_cast<double>(Brush->Angle) - 90, 0, 0);
      paint.SetStops(HtGradientStops(*Brush));
      road.G().FillPath(paint, path->GPath());
      break;
    }
    case hbRadial: {
      if (Brush->GradientColors.empty()) return;
      road.G().FillPath(TPaint(Brush->GradientColors.back()), path->GPath());
      const TRectD box{static_cast<double>(Brush->CX) - Brush->Radius, static_cast<double>(Brush->CY) - Brush->Radius,
                       2.0 * Brush->Radius, 2.0 * Brush->Radius};
      TAffine transform;
      TPointF centre{Brush->CX, Brush->CY};
      if (Brush->Matrix().Flags != mfIdentity) {
        transform = HtAffine(Brush->Matrix());
        centre = Brush->Matrix().TransformPoint(centre);
      }
      TPaint paint = TPaint::EllipseGradient(box, {centre.X, centre.Y}, transform);
      paint.SetStops(HtGradientStops(*Brush));
      road.G().FillPath(paint, path->GPath());
      break;
    }
    case hbImage:
      break;
  }
}

void THtCanvasGDI::FillPathGDI(THtBrush* Brush, THtPath* Path) {
  SelectNullPen();
  const THtPathGDIOf arg(Path);
  THtPathGDI* path = arg.get();
  if (!path || !Brush || !FCanvasHandle) return;
  if (!path->Ended()) path->EndPath();
  if ((Brush->Kind == hbSolid && (Brush->Color() >> 24) == 0) || path->Empty() || path->PointCount < 3) return;
  const bool gradient = Brush->Kind == hbGradient || Brush->Kind == hbRadial;
  if (gradient && !NoGradientAlpha() && (HasTranslucentStops(*Brush) || FocalOutsideCircle(*Brush))) {
    FillGradientBitmap(Brush, *path, Brush->Kind == hbRadial);
    return;
  }
  if (Brush->Kind == hbRadial && !NoRadialGradient()) {
    FillRadialEllipses(Brush, *path);
    return;
  }
  if (Brush->Kind == hbGradient || (Brush->Color() >> 24) == 0xFF || !FShadeBlendCaps) {
    FillWithGradientFill(Brush, *path);
    return;
  }
  TRectF b;
  path->GetBounds(b, nullptr);
  if (b.Right - b.Left == 0 || b.Bottom - b.Top == 0) return;
  const uint32_t token = SaveDC();
  ClipToPath(*path);
  const TRect r = HtRectFToRect(b);
  FCanvasHandle->FillRectangle(TPaint(Brush->Color()),
                               {static_cast<double>(r.Left), static_cast<double>(r.Top),
                                static_cast<double>(r.Right) - r.Left + 2, static_cast<double>(r.Bottom) - r.Top + 2});
  RestoreDC(token);
}

void THtCanvasGDI::FillWithGradientFill(THtBrush* Brush, THtPathGDI& Path) {
  if (Brush->Kind != hbGradient) {
    SelectFillBrush(Brush);
    SetPolyFillWinding(Path.FillsWinding());
    DCFillPath(Path.GPath());
    SetPolyFillWinding(false);
    return;
  }
  TRectF b;
  Path.GetBounds(b, nullptr);
  TRect r = HtRectFToRect(b);
  r.Right += 2;
  r.Bottom += 2;
  const uint32_t token = SaveDC();
  ClipToPath(Path);
  if (!(IsObliqueGradient(*Brush) && FillObliqueGradient(*FCanvasHandle, *Brush, r))) FillGradientBands(*FCanvasHandle, *Brush, r);
  RestoreDC(token);
}

// --- shapes ---

void THtCanvasGDI::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FCanvasHandle || !Brush || !(w > 0) || !(h > 0)) return;
  if (Brush->Kind != hbSolid) {
    THtPathGDI path(false);
    path.AddRectangle(X, Y, w, h);
    FillPath(Brush, &path);
    return;
  }
  const uint32_t color = Brush->Color();
  if ((color >> 24) == 0) return;
  if ((color >> 24) == 0xFF) {
    SelectFillBrush(Brush);
    DCRectangle(Round(X), Round(Y), Round(X + w), Round(Y + h));
    return;
  }
  if (FAllowGDIP) {
    TGdiPlusRoad road(*this);
    road.G().FillRectangle(TPaint(color), {X, Y, w, h});
    return;
  }
  if (w > 0.5f && h > 0.5f)
    FCanvasHandle->FillRectangle(TPaint(color), {static_cast<double>(SnapStart(X)), static_cast<double>(SnapStart(Y)),
                                                 static_cast<double>(Round(w)), static_cast<double>(Round(h))});
}

void THtCanvasGDI::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FCanvasHandle || !Brush) return;
  if (Brush->Kind != hbSolid) {
    THtPathGDI path(false);
    path.MoveTo(X + w, Y + h / 2);
    path.AddEllipse(X, Y, w, h);
    FillPathGDI(Brush, &path);
    return;
  }
  if (FAllowGDIP) {
    TGdiPlusRoad road(*this);
    TGraphicsPath ellipse;
    ellipse.AddEllipse({X, Y, w, h});
    road.G().FillPath(TPaint(Brush->Color()), ellipse);
    return;
  }
  SelectFillBrush(Brush);
  const int32_t l = Round(X), t = Round(Y);
  DCEllipse(l, t, l + Round(w), t + Round(h));
}

void THtCanvasGDI::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  if (!FCanvasHandle || !Pen) return;
  const float w = Pen->Width();
  if (FPaged || !FAllowGDIP) {
    SelectStrokePen(Pen);
    const double l = Round(R.Left + w / 2 - 0.01f), t = Round(R.Top + w / 2 - 0.01f);
    const double r = Round(R.Right - w / 2 + 0.01f), b = Round(R.Bottom - w / 2 + 0.01f);
    const double rx = Round(2 * RadiusX) / 2.0, ry = Round(2 * RadiusY) / 2.0;
    THtPathGDI path(false);
    path.AddRoundRect(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l), static_cast<float>(b - t),
                      static_cast<float>(rx), static_cast<float>(ry));
    DCStrokePath(path.GPath());
    return;
  }
  THtPathGDI path(false);
  path.AddRoundRect(R.Left + w / 2, R.Top + w / 2, R.Right - R.Left - w, R.Bottom - R.Top - w, RadiusX, RadiusY);
  DrawPath(Pen, &path);
}

}  // namespace vyk
