#include "vyk/htcanvasGDIP/CanvasGP.h"

#include <cmath>
#include <mutex>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exception.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/StrokeStyle.h"
#include "platform/graphics/Surface.h"
#include "platform/text/FontMatch.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htcanvasGDIP/BrushGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPFontCollection.h"
#include "vyk/htcanvasGDIP/GPMeasure.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htcanvasGDIP/PenGP.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TCompositing;
using platform::graphics::TDashStyle;
using platform::graphics::TGraphics;
using platform::graphics::TGraphicsPath;
using platform::graphics::TLineCap;
using platform::graphics::TPaint;
using platform::graphics::TPaintKind;
using platform::graphics::TRectD;
using platform::graphics::TRectI;
using platform::graphics::TSmoothing;
using platform::graphics::TStrokeStyle;
using platform::graphics::TSurface;

HT_CANVAS_CLASS_IMPL(THtCanvasGP, THtCanvas, THtCanvasGPClass);

namespace {

// The module's process-wide objects, made on first use and freed at shut-down.
struct TShared {
  std::mutex Lock;
  std::unique_ptr<THtGPFontCollection> Fonts;
  std::unique_ptr<THtStringList> AllFonts;

  static TShared& Get() {
    static TShared instance;
    return instance;
  }
};

constexpr int32_t kAllFontsCapacity = 31;
// Beyond this size a dashed rectangle is outlined solid.
constexpr float kLongDashedRect = 1000;

TRectD GPRect(const TRectF& R) { return {R.Left, R.Top, static_cast<double>(R.Right) - R.Left, static_cast<double>(R.Bottom) - R.Top}; }

TRectD GPRect(float X, float Y, float W, float H) { return {X, Y, W, H}; }

float Round(float X) { return static_cast<float>(HtRound(X)); }

// The figures of a path: its own for this canvas's paths, else those of its record
// form.
class TPathFigures {
 public:
  explicit TPathFigures(THtPath* Path) {
    if (auto* gp = dynamic_cast<THtPathGP*>(Path)) {
      FPath = &gp->Path;
    } else if (Path && Path->CustomPath()) {
      FOwned = HtGraphicsPathOf(*Path->CustomPath());
      FPath = &FOwned;
    }
  }
  const TGraphicsPath* operator->() const { return FPath; }
  const TGraphicsPath& operator*() const { return *FPath; }
  explicit operator bool() const { return FPath != nullptr; }

 private:
  const TGraphicsPath* FPath = nullptr;
  TGraphicsPath FOwned;
};

}  // namespace

TStrokeStyle HtStrokeOf(THtPen* Pen) {
  if (auto* gp = dynamic_cast<THtPenGP*>(Pen)) return gp->Pen;
  // A pen of another class strokes as this canvas's pen of the same description.
  THtPenGP copy(Pen->Color(), Pen->Width());
  copy.Assign(*Pen);
  return copy.Pen;
}

TPaint HtPaintOf(THtBrush* Brush) {
  if (auto* gp = dynamic_cast<THtBrushGP*>(Brush); gp && gp->Brush) return *gp->Brush;
  return TPaint(Brush->Color());
}

THtGPFontCollection* HtGPSharedFontCollectionIfMade() {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  return shared.Fonts.get();
}

void FreeCanvasGPShared() {
  TShared& shared = TShared::Get();
  {
    std::lock_guard lock(shared.Lock);
    shared.Fonts.reset();
    shared.AllFonts.reset();
  }
  FreeSharedMeasure();
}

// --- class-level operations ---

THtStringList* THtCanvasGPClass::AllFonts() const {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  if (!shared.AllFonts) shared.AllFonts = std::make_unique<THtStringList>(kAllFontsCapacity, false);
  return shared.AllFonts.get();
}

THtBrushClass THtCanvasGPClass::BrushClass() const { return &THtBrushGP::ClassInfo; }

THtPenClass THtCanvasGPClass::PenClass() const { return &THtPenGP::ClassInfo; }

THtFontClass THtCanvasGPClass::FontClass() const { return &THtFontGP::ClassInfo; }

THtPathClass THtCanvasGPClass::PathClass() const { return &THtPathGP::ClassInfo; }

THtFontCollection* THtCanvasGPClass::SharedFontCollection() const {
  TShared& shared = TShared::Get();
  std::lock_guard lock(shared.Lock);
  if (!shared.Fonts) shared.Fonts = std::make_unique<THtGPFontCollection>(this, true);
  return shared.Fonts.get();
}

THtFontCollection* THtCanvasGPClass::CreateFontCollection() const { return new THtGPFontCollection(this, false); }

THtCanvasFlags THtCanvasGPClass::GetFlags() const {
  return {hcfNeedBuffer, hcfCacheTextWidth, hcfScaleCanvasDrawing, hcfSupportsSimpleLayouts, hcfFullRepaint};
}

void THtCanvasGPClass::GetFonts(TFastStringList& List) const {
  for (const std::u16string& family : platform::text::InstalledFamilies())
    if (!family.empty() && family[0] != u'@') List.Add(family);
}

bool THtCanvasGPClass::PointInPath(float X, float Y, THtPath* Path) const {
  auto* gp = dynamic_cast<THtPathGP*>(Path);
  return gp && gp->VisRegion().Contains({X, Y});
}

// --- the canvas ---

THtCanvasGP::THtCanvasGP() = default;

THtCanvasGP::~THtCanvasGP() = default;

float THtCanvasGP::SnapValue(float X) const {
  const float m11 = FCurrentMatrix.a11();
  if (m11 > 0 && FCurrentMatrix.a12() == 0) return Round(X * m11) / m11;
  return X;
}

float THtCanvasGP::SnapTextX(float X, bool Odd) const {
  const THtMatrixFlag kind = FCurrentMatrix.Flags;
  const float m11 = FCurrentMatrix.a11();
  if ((kind != mfScale && kind != mfNegativeScale) || HtNearlyEqual(m11, 0) || !(m11 < 9)) return X;
  if (Odd) return Round((X - 0.5f) * m11) / m11 + 0.5f / m11;
  return Round(X * m11) / m11;
}

float THtCanvasGP::SnapPenWidth(float W) const {
  if (W == 0) return 0;
  const float m11 = FCurrentMatrix.a11();
  if (m11 > 0 && FCurrentMatrix.a12() == 0) return std::max(1.0f, Round(W * m11 - 0.25f)) / m11;
  return W;
}

void THtCanvasGP::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  if (Scene.Canvas) Canvas = static_cast<platform::graphics::TPaintTarget*>(Scene.Canvas);
  auto* external = dynamic_cast<TGraphics*>(Canvas);
  auto* surface = dynamic_cast<TSurface*>(Canvas);
  if (!external && !surface) throw platform::Exception(std::string_view("No canvas handle provided"));
  FExternalG = external != nullptr;
  std::vector<TRectI> updates;
  for (const TRect& u : Scene.UpdateRects) updates.push_back({u.Left, u.Top, u.Right, u.Bottom});
  if (FExternalG) {
    G = external;
    FCanvasHandle = nullptr;
    FSavedState = G->Save();
    if (!updates.empty()) G->IntersectDeviceClip(updates, false);
  } else {
    FCanvasHandle = surface;
    FOwnedG = std::make_unique<TGraphics>(*surface);
    G = FOwnedG.get();
    // The device's own clip: it holds through every clip the scene sets.
    if (!updates.empty()) G->IntersectDeviceClip(updates, true);
  }
  G->SetSmoothing(TSmoothing::AntiAlias);
  StateStack.clear();
  if (Scene.Transform.Flags != mfIdentity) MatrixTransform(Scene.Transform, false);
  TranslateTransform(static_cast<float>(Scene.ViewPort.Left) + Scene.OffsetX * Scene.Scale,
                     static_cast<float>(Scene.ViewPort.Top) + Scene.OffsetY * Scene.Scale);
  if (!HtNearlyEqual(Scene.Scale, 1)) ScaleTransform(Scene.Scale, Scene.Scale);
}

void THtCanvasGP::EndScene() {
  if (FExternalG && G)
    G->Restore(FSavedState);
  else
    FOwnedG.reset();
  G = nullptr;
  StateStack.clear();
  THtCanvas::EndScene();
  FCanvasHandle = nullptr;
}

void THtCanvasGP::SaveState() {
  THtCanvas::SaveState();
  if (G) StateStack.push_back(G->Save());
}

void THtCanvasGP::RestoreState() {
  if (StateStack.empty()) throw platform::Exception(std::string_view("Restore from empty GDI+ state stack"));
  G->Restore(StateStack.back());
  StateStack.pop_back();
  THtCanvas::RestoreState();
}

void THtCanvasGP::MatrixTransform(const THtMatrixData& M, bool Add) {
  THtCanvas::MatrixTransform(M, Add);
  if (G) G->SetTransform(HtAffine(FCurrentMatrix));
}

void THtCanvasGP::SetClip(const TRectF& R) {
  if (G) G->SetClip(GPRect(R));
}

void THtCanvasGP::IntersectClip(const TRectF& R) {
  if (G) G->IntersectClip(GPRect(R));
}

void THtCanvasGP::IntersectClip(THtPath* ClipPath) {
  if (!G || !ClipPath) return;
  TRectF bounds;
  ClipPath->GetBounds(bounds, nullptr);
  const THtCustomPath* record = ClipPath->CustomPath();
  const bool plainRect = record && record->IsRect() && !record->HasCurves();
  if (!plainRect && DocumentRectInView(bounds)) {
    if (const TPathFigures path(ClipPath); path) {
      G->IntersectClip(*path);
      return;
    }
  }
  G->IntersectClip(GPRect(bounds));
}

void THtCanvasGP::SetSmoothingMode(bool Smooth) {
  if (G) G->SetSmoothing(Smooth ? TSmoothing::AntiAlias : TSmoothing::None);
}

void THtCanvasGP::SetSmoothingLevel(int32_t ALevel) {
  if (!G) return;
  switch (ALevel) {
    case 0: G->SetSmoothing(TSmoothing::None); break;
    case 1:
    case 2: G->SetSmoothing(TSmoothing::AntiAlias); break;
    case 3: G->SetSmoothing(TSmoothing::AntiAlias8x8); break;
    default: break;
  }
}

void THtCanvasGP::SetCompositingMode(bool ModeOver) {
  if (G) G->SetCompositing(ModeOver ? TCompositing::SourceOver : TCompositing::SourceCopy);
}

// --- shapes ---

template <class TAdjust>
void THtCanvasGP::StrokeWith(THtPen* Pen, const TGraphicsPath& Path, TAdjust&& Adjust) {
  // Deliberately a copy: snapping a width or changing a cap for one call must not
  // change the caller's pen.
  TStrokeStyle style = HtStrokeOf(Pen);
  Adjust(style);
  G->StrokePath(style, Path);
}

void THtCanvasGP::DrawPath(THtPen* Pen, THtPath* Path) {
  const TPathFigures path(Path);
  if (G && Pen && path) G->StrokePath(HtStrokeOf(Pen), *path);
}

void THtCanvasGP::FillPath(THtBrush* Brush, THtPath* Path) {
  const TPathFigures path(Path);
  if (!G || !Brush || !path) return;
  if (Brush->Kind != hbRadial) {
    G->FillPath(HtPaintOf(Brush), *path);
    return;
  }
  if (Brush->GradientColors.empty()) return;
  const TRectD box{static_cast<double>(Brush->CX) - Brush->Radius, static_cast<double>(Brush->CY) - Brush->Radius,
                   2.0 * Brush->Radius, 2.0 * Brush->Radius};
  TAffine transform;
  TPointF centre{Brush->FX, Brush->FY};
  if (Brush->Matrix().Flags != mfIdentity) {
    transform = HtAffine(Brush->Matrix());
    centre = Brush->Matrix().TransformPoint(centre);
  }
  // Beyond the ellipse the gradient carries its last colour on, as the outside of a
  // radial gradient shows everywhere else.
  TPaint paint = TPaint::EllipseGradient(box, {centre.X, centre.Y}, transform);
  paint.SetStops(HtGradientStops(*Brush));
  if (auto* gp = dynamic_cast<THtBrushGP*>(Brush)) gp->Brush = std::make_unique<TPaint>(paint);
  G->FillPath(paint, *path);
}

void THtCanvasGP::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!G || !Brush || !(w > 0) || !(h > 0)) return;
  TPaint paint;
  if (Brush->Kind == hbRadial) {
    if (Brush->GradientColors.empty()) return;
    const TRectD box{static_cast<double>(Brush->OffsetX) + Brush->CX - Brush->Radius,
                     static_cast<double>(Brush->OffsetY) + Brush->CY - Brush->Radius, 2.0 * Brush->Radius,
                     2.0 * Brush->Radius};
    paint = TPaint::EllipseGradient(box, {box.X + box.Width / 2, box.Y + box.Height / 2}, TAffine{});
    paint.SetStops(HtGradientStops(*Brush));
    if (auto* gp = dynamic_cast<THtBrushGP*>(Brush)) gp->Brush = std::make_unique<TPaint>(paint);
  } else {
    paint = HtPaintOf(Brush);
  }
  G->FillRectangle(paint, GPRect(SnapValue(X), SnapValue(Y), w, h));
}

void THtCanvasGP::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!G || !Brush) return;
  if (Brush->Kind == hbRadial) {
    std::unique_ptr<THtPath> path(ClassType()->PathClass()->Create(false));
    path->MoveTo(X, Y);
    path->AddArc(X, Y, w, h, 0, 360, 1);
    path->CloseFigure();
    FillPath(Brush, path.get());
    return;
  }
  TGraphicsPath ellipse;
  ellipse.AddEllipse(GPRect(X, Y, w, h));
  G->FillPath(HtPaintOf(Brush), ellipse);
}

void THtCanvasGP::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  if (!G || !Pen) return;
  TGraphicsPath ellipse;
  ellipse.AddEllipse(GPRect(X, Y, w, h));
  G->StrokePath(HtStrokeOf(Pen), ellipse);
}

void THtCanvasGP::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) {
  if (!G || !Pen) return;
  const float half = Pen->Width() / 2;
  TGraphicsPath arc;
  arc.AddArc(GPRect(X + half, Y + half, w, h), StartAngle, SweepAngle);
  G->StrokePath(HtStrokeOf(Pen), arc);
}

void THtCanvasGP::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  if (!G || !Pen) return;
  TGraphicsPath line;
  line.AddLine({x1, y1}, {x2, y2});
  const bool straight = x1 == x2 || y1 == y2;
  const TSmoothing previous = G->Smoothing();
  if (straight) G->SetSmoothing(TSmoothing::None);
  const float width = SnapPenWidth(Pen->Width());
  StrokeWith(Pen, line, [&](TStrokeStyle& s) {
    s.StartCap = s.EndCap = s.DashCap = TLineCap::Flat;
    s.Width = width;
  });
  if (straight) G->SetSmoothing(previous);
}

void THtCanvasGP::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  if (!G || !Pen) return;
  G->SetSmoothing(TSmoothing::AntiAlias);
  TGraphicsPath rect;
  TStrokeStyle style = HtStrokeOf(Pen);
  style.Inset = true;
  if ((w > kLongDashedRect || h > kLongDashedRect) && !style.Dashes().empty()) {
    // A long dashed outline would cost thousands of dashes: it is drawn solid.
    rect.AddRectangle(GPRect(SnapValue(X), SnapValue(Y), SnapValue(w), SnapValue(h)));
    style.DashStyle = TDashStyle::Solid;
  } else {
    rect.AddRectangle(GPRect(X, Y, w, h));
    style.StartCap = TLineCap::Square;
    style.Width = SnapPenWidth(Pen->Width());
  }
  G->StrokePath(style, rect);
  G->SetSmoothing(TSmoothing::AntiAlias);
}

void THtCanvasGP::SetImageColorMatrix(const THtColorMatrix& CM) {
  THtCanvas::SetImageColorMatrix(CM);
  FImageMatrix = CM;
}

void THtCanvasGP::Clear(uint32_t AColor) {
  if (G) G->Clear(AColor);
}

}  // namespace vyk
