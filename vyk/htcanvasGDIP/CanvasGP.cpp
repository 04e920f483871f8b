#include "vyk/htcanvasGDIP/CanvasGP.h"

#include <algorithm>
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
#include "vyk/htcanvas/Blur.h"
#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvasGDIP/BitmapGP.h"
#include "vyk/htcanvasGDIP/BrushGP.h"
#include "vyk/htcanvasGDIP/ImageGP.h"
#include "vyk/htcanvasGDIP/MetaCanvasGP.h"
#include "vyk/htcanvasGDIP/PageGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPFontCollection.h"
#include "vyk/htcanvasGDIP/GPMeasure.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htcanvasGDIP/PenGP.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TColorMatrix;
using platform::graphics::TCompositing;
using platform::graphics::TInterpolation;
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

THtImageClass THtCanvasGPClass::ImageClass() const { return &THtImageGP::ClassInfo; }

THtBitmapClass THtCanvasGPClass::BitmapClass() const { return &THtBitmapGP::ClassInfo; }

THtPageClass THtCanvasGPClass::PageClass() const { return &THtPageGP::ClassInfo; }

THtCanvasClass THtCanvasGPClass::PrintCanvasClass() const { return &THtMetaCanvasGP::ClassInfo; }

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

bool THtCanvasGPClass::PointOnPath(float X, float Y, THtPath* Path, float w) const {
  const THtCustomPath* record = Path ? Path->CustomPath() : nullptr;
  if (!record) return false;
  THtCustomPath flat(false);
  record->Flatten(0.25f, flat);
  const double reach = w / 2.0;
  const auto near = [&](TPointF A, TPointF B) {
    const double dx = B.X - A.X, dy = B.Y - A.Y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((X - A.X) * dx + (Y - A.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(A.X + t * dx - X, A.Y + t * dy - Y) <= reach;
  };
  TPointF start, at;
  for (int32_t i = 0; i < flat.Count(); ++i) {
    const THtPathRec& r = *flat.GetRec(i);
    if (r.Kind == prMoveTo) {
      start = at = r.Point;
      if (near(at, at)) return true;
    } else if (r.Kind == prLineTo) {
      if (near(at, r.Point)) return true;
      at = r.Point;
    } else if (r.Kind == prCloseFigure) {
      if (near(at, start)) return true;
      at = start;
    }
  }
  return false;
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

THtBitmapGP* THtCanvasGP::BackBuffer() const {
  return Scene.Bitmap ? dynamic_cast<THtBitmapGP*>(static_cast<THtBitmap*>(Scene.Bitmap)) : nullptr;
}

void THtCanvasGP::PrepareForPrinter(THtCanvas& Canvas) {
  if (auto* gp = dynamic_cast<THtCanvasGP*>(&Canvas)) gp->SetPrinting(true);
}

void THtCanvasGP::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  const int32_t dx = -HtRoundToInt(Scene.ScrollX), dy = -HtRoundToInt(Scene.ScrollY);
  if (THtBitmapGP* buffer = BackBuffer(); buffer && buffer->Valid && (dx != 0 || dy != 0) && buffer->Handle()) {
    // The pixels move over themselves; the strips they leave are painted again.
    TSurface& pixels = *buffer->Handle();
    const std::unique_ptr<TSurface> before = pixels.Copy();
    {
      TGraphics copy(pixels);
      copy.SetCompositing(TCompositing::SourceCopy);
      const TRectD all{0, 0, static_cast<double>(pixels.Width()), static_cast<double>(pixels.Height())};
      copy.DrawImage(*before, all, {static_cast<double>(dx), static_cast<double>(dy), all.Width, all.Height});
    }
    Scene.AddScrollUpdateRects(dx, dy, pixels.Width(), pixels.Height(), 0, nullptr, nullptr);
  }
  if (Scene.Canvas) Canvas = static_cast<platform::graphics::TPaintTarget*>(Scene.Canvas);
  auto* external = dynamic_cast<TGraphics*>(Canvas);
  TSurface* surface = dynamic_cast<TSurface*>(Canvas);
  if (auto* bitmap = dynamic_cast<THtBitmapGP*>(Canvas)) surface = bitmap->Handle();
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
  if (Scene.Bitmap)
    if (THtBitmapGP* buffer = BackBuffer()) buffer->Valid = true;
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

// The paint of a radial brush: from the focal point out to the circle of Radius round
// (CX, CY), in the canvas's user space, under the brush's matrix. Deliberately the one
// rule of every fill: the offset is where the brush's box began and moves nothing.
TPaint THtCanvasGP::RadialPaint(THtBrush* Brush) {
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
  return paint;
}

namespace {

// A linear brush whose gradient line must be kept as it is (start at the left and top of
// its GradientRect, end at the right and bottom), the end colours carried on beyond it.
TPaint ExactLinearPaint(const THtBrush& Brush) {
  const TRectF& g = Brush.GradientRect;
  const double dx = double(g.Right) - g.Left, dy = double(g.Bottom) - g.Top;
  TPaint paint = TPaint::LinearInRect({g.Left, g.Top, dx, dy}, std::atan2(dy, dx) * 180 / M_PI, 0, 0);
  paint.SetStops(HtGradientStops(Brush));
  paint.SetExtend(platform::graphics::TPaintExtend::Pad);
  return paint;
}

}  // namespace

void THtCanvasGP::FillPath(THtBrush* Brush, THtPath* Path) {
  const TPathFigures path(Path);
  if (!G || !Brush || !path) return;
  if (Brush->Kind == hbGradient && Brush->ExactGeometry && !Brush->GradientColors.empty()) {
    G->FillPath(ExactLinearPaint(*Brush), *path);
    return;
  }
  if (Brush->Kind != hbRadial) {
    G->FillPath(HtPaintOf(Brush), *path);
    return;
  }
  if (!Brush->GradientColors.empty()) G->FillPath(RadialPaint(Brush), *path);
}

void THtCanvasGP::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!G || !Brush || !(w > 0) || !(h > 0)) return;
  if (Brush->Kind == hbRadial && Brush->GradientColors.empty()) return;
  // An exact linear brush keeps its gradient line, as in FillPath.
  const bool exact = Brush->Kind == hbGradient && Brush->ExactGeometry && !Brush->GradientColors.empty();
  const TPaint paint =
      Brush->Kind == hbRadial ? RadialPaint(Brush) : (exact ? ExactLinearPaint(*Brush) : HtPaintOf(Brush));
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
  // On the ellipse (X, Y, w, h) itself, where the base's arc path lies: a dashed
  // ellipse drawn as an arc must cover the solid one.
  TGraphicsPath arc;
  arc.AddArc(GPRect(X, Y, w, h), StartAngle, SweepAngle);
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
  if (THtBitmapGP* buffer = BackBuffer()) {
    if (Scene.UpdateRects.empty())
      buffer->FillRect(Scene.ClipRect, AColor);
    else
      for (const TRect& u : Scene.UpdateRects) buffer->FillRect(u, AColor);
    return;
  }
  if (G) G->Clear(AColor);
}

bool THtCanvasGP::FastScale(const THtCanvasScene& AScene, const TRectF& NewRect) {
  THtBitmapGP* buffer = BackBuffer();
  if (!buffer) return false;
  const TRect& v = AScene.ViewPort;
  buffer->SetSize(v.Right - v.Left, v.Bottom - v.Top);
  buffer->ScaleIntoRect(NewRect);
  if (NewRect.Right - NewRect.Left > static_cast<float>(v.Right - v.Left) && AScene.Canvas)
    buffer->DrawOnCanvas(AScene.Canvas, HtRectToRectF(v), 255, false);
  return true;
}

// --- pictures ---

void THtCanvasGP::TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                            bool RepeatX, bool RepeatY, float Opacity, float Radius) {
  if (Image && Image->IsVector) {
    THtCanvas::TileImage(Image, TileWidth, TileHeight, R, Origin, RepeatX, RepeatY, Opacity, Radius);
    return;
  }
  auto* image = dynamic_cast<THtImageGP*>(Image);
  if (!G || !image || !image->GPImage) return;
  TPaint tiles = TPaint::Tiles(image->GPImage, Opacity);
  // The picture's edges, not its pixel centres, at the moved origin, as a picture drawn
  // there lies; only aliased drawing counts pixel centres on whole coordinates.
  const double centring = G->Smoothing() == TSmoothing::None ? 0.5 : 0;
  tiles.SetTransform(TAffine::Translation(static_cast<double>(R.Left) - Origin.X - centring,
                                          static_cast<double>(R.Top) - Origin.Y - centring));
  TRectD area = GPRect(R);
  if (!RepeatY) area.Height = std::min(area.Height, static_cast<double>(image->GPImage->Height() - 1));
  if (!RepeatX) area.Width = std::min(area.Width, static_cast<double>(image->GPImage->Width() - 1));
  G->FillRectangle(tiles, area);
}

void THtCanvasGP::DrawImage(THtImage* Image, const TRectF& DestR, float Opacity) {
  if (Image && Image->IsVector) {
    THtCanvas::DrawImage(Image, DestR, Opacity);
    return;
  }
  auto* image = dynamic_cast<THtImageGP*>(Image);
  if (!G || !image || !image->GPImage) return;
  const THtMatrixFlag kind = FCurrentMatrix.Flags;
  if (kind != mfIdentity && kind != mfTranslation) G->SetInterpolation(TInterpolation::Bilinear);
  const TSurface& picture = *image->GPImage;
  const TRectD source{0, 0, static_cast<double>(picture.Width()), static_cast<double>(picture.Height())};
  if (Opacity == 1 && !HasImageColorMatrix() && !FPrinting) {
    G->DrawImage(picture, source, GPRect(DestR));
  } else {
    TColorMatrix colors;
    if (HasImageColorMatrix())
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) colors.M[r][c] = FImageMatrix.M[r][c];
    colors.M[3][3] = Opacity;
    G->DrawImage(picture, source, GPRect(DestR), &colors);
  }
  if (!HtNearlyEqual(std::fabs(FCurrentMatrix.a11()) + std::fabs(FCurrentMatrix.a12()), 1))
    G->SetInterpolation(TInterpolation::Default);
}

void THtCanvasGP::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) {
  auto* bitmap = dynamic_cast<THtBitmapGP*>(B);
  if (!G || !bitmap || !bitmap->Handle() || SrcR.Left >= SrcR.Right || SrcR.Top >= SrcR.Bottom || FPrinting) return;
  bitmap->Handle()->Flush();
  TColorMatrix alpha;
  alpha.M[3][3] = Opacity;
  const TRectD source{static_cast<double>(SrcR.Left), static_cast<double>(SrcR.Top),
                      static_cast<double>(SrcR.Right - SrcR.Left), static_cast<double>(SrcR.Bottom - SrcR.Top)};
  const THtMatrixFlag kind = FCurrentMatrix.Flags;
  if (kind == mfNegativeScale || kind == mfRotation) {
    const TInterpolation previous = G->Interpolation();
    G->SetInterpolation(TInterpolation::Default);
    G->DrawImage(*bitmap->Handle(), source, GPRect(DestR), &alpha);
    G->SetInterpolation(previous);
    return;
  }
  // In whole device pixels; deliberately inside the scene's clip like every other drawing.
  const TRect d = HtRectFToRect(FCurrentMatrix.TransformRect(DestR));
  alpha.M[3][3] = static_cast<float>(HtRoundToInt(static_cast<double>(Opacity) * 255)) / 255;
  const uint32_t saved = G->Save();
  G->SetTransform({});
  G->DrawImage(*bitmap->Handle(), source,
               {static_cast<double>(d.Left), static_cast<double>(d.Top), static_cast<double>(d.Right - d.Left),
                static_cast<double>(d.Bottom - d.Top)},
               &alpha);
  G->Restore(saved);
}

void THtCanvasGP::BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) {
  if (!G) return;
  const TRect d = HtRectFToRect(FCurrentMatrix.TransformRect(R));
  const int32_t radius = HtRoundToInt(BlurRadius);
  THtBitmapGP* buffer = BackBuffer();
  if (buffer && !BorderPath && buffer->Handle()) {
    TSurface& pixels = *buffer->Handle();
    pixels.Flush();
    const int32_t h = buffer->Height();
    // The buffer's rows run bottom-up.
    BlurPixels32(static_cast<uint8_t*>(buffer->GetBuffer()), buffer->Width(), h, buffer->Width() * 4,
                 {d.Left, h - d.Bottom, d.Right, h - d.Top}, radius);
    pixels.MarkDirty();
    return;
  }
  TSurface* device = FExternalG ? &G->Target() : FCanvasHandle;
  if (!device) return;
  // Only pixels the device has are blurred: the cost stays that of the device.
  const TRect c = HtIntersectRect(d, {0, 0, device->Width(), device->Height()});
  if (c.Right <= c.Left || c.Bottom <= c.Top) return;
  std::unique_ptr<THtBitmap> copy(ClassType()->BitmapClass()->Create(c.Right - c.Left, c.Bottom - c.Top, true));
  auto* gp = static_cast<THtBitmapGP*>(copy.get());
  device->Flush();
  gp->CopyFromCanvas(static_cast<platform::graphics::TPaintTarget*>(device), c);
  gp->Handle()->Flush();
  BlurPixels32(static_cast<uint8_t*>(gp->GetBuffer()), gp->Width(), gp->Height(), gp->Width() * 4,
               {0, 0, gp->Width(), gp->Height()}, radius);
  gp->Handle()->MarkDirty();
  SaveState();
  // Only the element's own area takes the blurred pixels.
  if (BorderPath) IntersectClip(BorderPath);
  // Back where they were copied from, in device pixels.
  MatrixTransform(HtIdentityMatrix(), false);
  DrawBitmap(copy.get(), HtRectToRectF(c), {0, 0, gp->Width(), gp->Height()}, 1);
  RestoreState();
}

}  // namespace vyk
