// The reference canvas's device context, scene set-up and the drawing that is neither
// text nor fills: lines, arcs, ellipses, rectangles, paths and strokes, pictures and
// bitmaps, tiles, blur and form controls.
#include "vyk/htcanvasGDI/CanvasGDI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/Surface.h"
#include "platform/rtl/Exception.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/Blur.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasGDI/ImageGDI.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htcanvasGDI/PathGDI.h"
#include "vyk/htcanvasGDI/PenGDI.h"
#include "vyk/htcanvasGDIP/BitmapGP.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TCompositing;
using platform::graphics::TColorMatrix;
using platform::graphics::TGraphics;
using platform::graphics::TGraphicsPath;
using platform::graphics::TInterpolation;
using platform::graphics::TLineCap;
using platform::graphics::TLineJoin;
using platform::graphics::TPaint;
using platform::graphics::TPointD;
using platform::graphics::TRectD;
using platform::graphics::TRectI;
using platform::graphics::TSmoothing;
using platform::graphics::TStrokeStyle;
using platform::graphics::TSurface;

// Draws shapes, strokes, pictures, tiles, blur and form controls onto a platform graphics object.
// BeginScene comes first: it takes the target from the scene's bitmap or canvas, stores it in
// FCanvasHandle and sets clip, transform, pen and brush. The selected pen, brush and winding rule
// live in FDC, beside the graphics object's own state, so SaveDC and RestoreDC handle the two
// together. A typical shape selects a pen or brush, rounds its coordinates to whole units and
// hands a path to the DC methods. Ellipses and curved paths can instead take the anti-aliased
// TGdiPlusRoad, which keeps fractions and the colour's alpha.
HT_CANVAS_CLASS_IMPL(THtCanvasGDI, THtCanvas, THtCanvasGDIClass);

namespace {

// The widen pen's nominal width and the largest dash entry it takes.
constexpr int32_t kWidenNominal = 1024;
constexpr int32_t kMaxStyleEntry = 32767;
constexpr size_t kMaxStyleEntries = 16;
constexpr float kWidenMiterLimit = 4;

int32_t Round(double V) { return HtRoundToInt(V); }

int32_t RoundAway(double V) {
  // NaN is caught first because clamping cannot bring it into range. Other values are clamped in
  // 64 bits, so a coordinate beyond the int32 range stops at its end instead of wrapping.
  if (std::isnan(V)) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(HtRound(V), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Pens and brushes in FDC carry no transparency: 0x80FF0000 becomes 0xFFFF0000. Callers that need
// the alpha paint with the unchanged colour themselves, as DrawRectangle does.
uint32_t Opaque(uint32_t Color) { return Color | 0xFF000000; }

TRectD RectD(const TRect& R) {
  // The edges become doubles before the subtraction, so a rectangle spanning nearly the whole
  // int32 range does not overflow when its width is taken.
  return {static_cast<double>(R.Left), static_cast<double>(R.Top), static_cast<double>(R.Right) - R.Left,
          static_cast<double>(R.Bottom) - R.Top};
}

TRectD RectD(int32_t L, int32_t T, int32_t W, int32_t H) {
  return {static_cast<double>(L), static_cast<double>(T), static_cast<double>(W), static_cast<double>(H)};
}

// The device pen of a pen of any class, as this canvas's pen of the same description.
class TPenOf {
 public:
  // A THtPenGDI is used directly, so a changed scale or a rebuilt handle stays with the caller's
  // pen. Any other class is copied into FOwned, which dies with this object; keep the TPenOf alive
  // while using its pointer. A null pen gives a null get().
  explicit TPenOf(THtPen* Pen) {
    FPen = dynamic_cast<THtPenGDI*>(Pen);
    if (!FPen && Pen) {
      FOwned = std::make_unique<THtPenGDI>(Pen->Color(), Pen->Width());
      FOwned->Assign(*Pen);
      FPen = FOwned.get();
    }
  }
  THtPenGDI* operator->() const { return FPen; }
  THtPenGDI* get() const { return FPen; }

 private:
  THtPenGDI* FPen = nullptr;
  std::unique_ptr<THtPenGDI> FOwned;
};

// The collected points of a path as figures of whole points.
TGraphicsPath PolyDrawFigures(const THtPathGDI& Path) {
  // Points and PointTypes are read in step. Three consecutive Bezier points complete one curve,
  // with the current point as its start: after a move to (0,0), the points (1,0), (2,1) and (3,1)
  // give a single segment of four points. A type that is neither move nor Bezier counts as a line.
  TGraphicsPath out;
  std::vector<TPointD> bezier;
  TPointD current;
  for (size_t i = 0; i < Path.Points.size(); ++i) {
    const TPointD p{static_cast<double>(Path.Points[i].X), static_cast<double>(Path.Points[i].Y)};
    // The close flag shares the byte with the point type, so it is masked off before comparing and
    // tested on the whole byte below.
    const uint8_t type = Path.PointTypes[i] & ~THtPathGDI::kCloseFigure;
    if (type == THtPathGDI::kMoveTo) {
      out.StartFigure();
      current = p;
    } else if (type == THtPathGDI::kBezierTo) {
      // Only the first control point of a segment needs the start added. Current moves on with
      // each control point, but it is read again only once the segment is complete and then holds
      // its end point.
      if (bezier.empty()) bezier.push_back(current);
      bezier.push_back(p);
      if (bezier.size() == 4) {
        out.AddBeziers(bezier);
        bezier.clear();
      }
      current = p;
    } else {
      out.AddLine(current, p);
      current = p;
    }
    // Closing comes after the point's own segment has been added; done earlier, the figure would
    // close without its last edge.
    if (Path.PointTypes[i] & THtPathGDI::kCloseFigure) out.CloseFigure();
  }
  return out;
}

}  // namespace

// --- the anti-aliased road ---

TGdiPlusRoad::TGdiPlusRoad(THtCanvasGDI& Canvas) : FCanvas(Canvas), FG(Canvas.FCanvasHandle) {
  // The state is saved before the smoothing is changed, and the destructor restores by this token.
  // Keep the object in a narrow scope: drawing done while it lives is still under its smoothing
  // setting.
  FToken = FG->Save();
  FG->SetSmoothing(Canvas.FSmoothing ? TSmoothing::AntiAlias : TSmoothing::None);
}

TGdiPlusRoad::~TGdiPlusRoad() { FG->Restore(FToken); }

// --- class-level operations (the rest are in FillsGDI.cpp) ---

void THtCanvasGDIClass::DecodeFontFamily(String& Family) const {
  // The comparison ignores case, and this one family is settled here without asking the base
  // class; other names go through the general decoding.
  if (platform::SameText(Family, u"Font Awesome 5 Free")) {
    Family = u"Font Awesome 5 Free Solid";
    return;
  }
  THtCanvasClassInfo::DecodeFontFamily(Family);
}

THtBitmapClass THtCanvasGDIClass::BitmapClass() const { return &THtBitmapGP::ClassInfo; }

THtCanvasClass THtCanvasGDIClass::PrintCanvasClass() const { return &THtMetaCanvasGDI::ClassInfo; }

TPoint ArcPoint(float Angle, const TPoint& Centre, int32_t Radius) {
  // Degrees are turned into radians and the result is rounded to whole units. With y growing
  // downwards, positive angles run clockwise: angle 90, centre (10,10) and radius 5 give (10,15).
  const double a = static_cast<double>(Angle) * M_PI / 180;
  return {Round(Centre.X + Radius * std::cos(a)), Round(Centre.Y + Radius * std::sin(a))};
}

// --- the canvas ---

THtCanvasGDI::THtCanvasGDI() = default;

THtCanvasGDI::~THtCanvasGDI() = default;

THtBitmapGP* THtCanvasGDI::SceneBitmap() const {
  // Null means that the scene has no bitmap and draws on a canvas it was given. A bitmap of
  // another class throws instead of returning null, so the two cases cannot be confused.
  if (!Scene.Bitmap) return nullptr;
  auto* bitmap = dynamic_cast<THtBitmapGP*>(static_cast<THtBitmap*>(Scene.Bitmap));
  if (!bitmap) throw EInvalidCast();
  return bitmap;
}

void THtCanvasGDI::PrepareForPrinter(THtCanvas& Canvas) {
  // Canvases of another class are left as they are. With FAllowGDIP off, ellipses and curved paths
  // are stroked with the device pen, and PrintMode makes DrawImage blend only when FShadeBlendCaps
  // allows it.
  if (auto* gdi = dynamic_cast<THtCanvasGDI*>(&Canvas)) {
    gdi->FAllowGDIP = false;
    gdi->PrintMode = true;
  }
}

void THtCanvasGDI::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  THtBitmapGP* bitmap = SceneBitmap();
  const int32_t sx = Round(Scene.ScrollX), sy = Round(Scene.ScrollY);
  // Old pixels are worth moving only in a bitmap already marked Valid, which the end of this
  // method does. A ScrollX of 10 draws the copy at -10, so the picture shifts left by ten pixels.
  if ((sx != 0 || sy != 0) && bitmap && bitmap->Valid && bitmap->Handle()) {
    // The pixels move over themselves; the strips they leave are painted again.
    TSurface& pixels = *bitmap->Handle();
    // Source and destination overlap, so the pixels are read from a separate copy; otherwise the
    // move could pick up pixels it had already overwritten.
    const std::unique_ptr<TSurface> before = pixels.Copy();
    {
      TGraphics copy(pixels);
      // The moved pixels replace the old ones, alpha included. Blending would let the former
      // contents show through translucent places.
      copy.SetCompositing(TCompositing::SourceCopy);
      const TRectD all = RectD(0, 0, pixels.Width(), pixels.Height());
      copy.DrawImage(*before, all, {static_cast<double>(-sx), static_cast<double>(-sy), all.Width, all.Height});
    }
    Scene.AddScrollUpdateRects(-sx, -sy, pixels.Width(), pixels.Height(), 0, nullptr, nullptr);
  }
  TSurface* surface = nullptr;
  TGraphics* external = nullptr;
  // The scene's bitmap takes precedence over a canvas. Otherwise the target may be a graphics
  // object, used as it is, or a surface or bitmap, for which a graphics object is made below. If
  // none of these yields something to draw on, the scene ends with an exception.
  if (bitmap) {
    surface = bitmap->Handle();
  } else {
    if (Scene.Canvas) Canvas = static_cast<platform::graphics::TPaintTarget*>(Scene.Canvas);
    external = dynamic_cast<TGraphics*>(Canvas);
    surface = dynamic_cast<TSurface*>(Canvas);
    if (auto* b = dynamic_cast<THtBitmapGP*>(Canvas)) surface = b->Handle();
  }
  if (!external && !surface) throw platform::Exception(std::string_view("No canvas handle provided"));
  FExternalDC = external != nullptr;
  if (external) {
    FCanvasHandle = external;
  } else {
    // FOwnedDC owns the graphics made for a surface, and FCanvasHandle merely points at it. An
    // external graphics object stays the property of whoever supplied it.
    FOwnedDC = std::make_unique<TGraphics>(*surface);
    FCanvasHandle = FOwnedDC.get();
  }
  FSaveDC = FDC;
  // Both stacks are emptied before the first save, so no token from an earlier scene can be
  // restored into this one. FSavedState is taken before the clip and the transforms are set, hence
  // restoring it undoes both.
  FDCStack.clear();
  StateStack.clear();
  FSavedState = SaveDC();
  if (!Scene.UpdateRects.empty()) {
    std::vector<TRectI> updates;
    for (const TRect& u : Scene.UpdateRects) updates.push_back({u.Left, u.Top, u.Right, u.Bottom});
    // The update rectangles are device pixels, so they are applied as a device clip, not through
    // the transform. An empty list adds no clip at all.
    FCanvasHandle->IntersectDeviceClip(updates, false);
  }
  FSmoothing = true;
  FCanvasHandle->SetSmoothing(TSmoothing::None);
  // This reads the transform the target arrived with, before the viewport and scale are added; an
  // external graphics object may already have one of its own.
  const TAffine& world = FCanvasHandle->Transform();
  InitialMatrix.Init(static_cast<float>(world.A11), static_cast<float>(world.A12), static_cast<float>(world.A21),
                     static_cast<float>(world.A22), static_cast<float>(world.Dx), static_cast<float>(world.Dy));
  InitialMatrix.UpdateFlags();
  // The offset is multiplied by the scale here because scaling is applied only afterwards, while
  // the viewport is already in target units. Left 10, OffsetX 5 and Scale 2 move the origin by 20.
  TranslateTransform(static_cast<float>(Scene.ViewPort.Left) + Scene.OffsetX * Scene.Scale,
                     static_cast<float>(Scene.ViewPort.Top) + Scene.OffsetY * Scene.Scale);
  ScaleTransform(Scene.Scale, Scene.Scale);
  SelectDCPen(0xFF000000);
  SelectDCBrush(0xFFFFFFFF);
  if (bitmap) bitmap->Valid = true;
}

// --- the device context ---

uint32_t THtCanvasGDI::SaveDC() {
  const uint32_t token = FCanvasHandle->Save();
  // The graphics object knows nothing of the selected pen, brush and winding rule, so a copy of
  // FDC is kept under the same token.
  FDCStack.emplace_back(token, FDC);
  return token;
}

bool THtCanvasGDI::RestoreDC(uint32_t Token) {
  // An unknown token changes nothing and returns false. A known one also drops the states saved
  // after it: with A, B and C saved in that order, restoring A makes B and C unusable.
  const auto it = std::find_if(FDCStack.begin(), FDCStack.end(), [&](const auto& e) { return e.first == Token; });
  if (it == FDCStack.end()) return false;
  FCanvasHandle->Restore(Token);
  FDC = it->second;
  FDCStack.erase(it, FDCStack.end());
  return true;
}

void THtCanvasGDI::SelectNullPen() { FDC.Pen.reset(); }

void THtCanvasGDI::SelectNullBrush() { FDC.Brush.reset(); }

void THtCanvasGDI::SelectDCPen(uint32_t Color) {
  TStrokeStyle pen;
  pen.Paint = TPaint(Opaque(Color));
  // Width zero stands for a hairline, which DCLine treats as one device pixel at whatever scale is
  // set.
  pen.Width = 0;
  FDC.Pen = std::move(pen);
}

void THtCanvasGDI::SelectDCBrush(uint32_t Color) { FDC.Brush = Opaque(Color); }

void THtCanvasGDI::DCFillPath(const TGraphicsPath& Path) {
  // No brush means no fill, which is how the outline methods get an unfilled shape. The path is
  // copied only if its winding rule differs from the selected one, as the caller's path must stay
  // unchanged.
  if (!FDC.Brush || !FCanvasHandle) return;
  const TPaint paint(*FDC.Brush);
  if (Path.Winding() == FDC.Winding) {
    FCanvasHandle->FillPath(paint, Path);
    return;
  }
  TGraphicsPath ruled = Path;
  ruled.SetWinding(FDC.Winding);
  FCanvasHandle->FillPath(paint, ruled);
}

void THtCanvasGDI::DCStrokePath(const TGraphicsPath& Path) {
  if (FDC.Pen && FCanvasHandle) FCanvasHandle->StrokePath(*FDC.Pen, Path);
}

void THtCanvasGDI::DCLine(const TPoint& A, const TPoint& B) {
  if (!FDC.Pen || !FCanvasHandle) return;
  TPointD a{static_cast<double>(A.X), static_cast<double>(A.Y)}, b{static_cast<double>(B.X), static_cast<double>(B.Y)};
  const TAffine& m = FCanvasHandle->Transform();
  // Adding both terms keeps the scale right under a quarter turn, where A11 is 0 and A12 carries
  // the whole factor.
  const double scale = std::fabs(m.A11) + std::fabs(m.A12);
  if (!(FDC.Pen->Width * scale > 1)) {
    // A line one device pixel wide: half a pixel back along it, so that the first
    // pixel's centre comes inside the stroke and the last one's leaves it.
    const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
    if (len > 0 && scale > 0) {
      // The shift is half a device pixel expressed in drawing units. At scale 1, a line from (0,5)
      // to (10,5) has k = 0.05 and runs from (-0.5,5) to (9.5,5); at scale 2 it would shift by
      // 0.25. A zero length is excluded above because it would divide by zero.
      const double k = 0.5 / scale / len;
      a = {a.X - dx * k, a.Y - dy * k};
      b = {b.X - dx * k, b.Y - dy * k};
    }
  }
  TGraphicsPath line;
  line.AddLine(a, b);
  FCanvasHandle->StrokePath(*FDC.Pen, line);
}

void THtCanvasGDI::DCRectangle(int32_t L, int32_t T, int32_t R, int32_t B) {
  TGraphicsPath rect;
  // The corners may come in either order. Filling precedes stroking so that the outline lies on
  // top; DCEllipse follows the same rules.
  rect.AddRectangle(RectD(std::min(L, R), std::min(T, B), std::abs(R - L), std::abs(B - T)));
  DCFillPath(rect);
  DCStrokePath(rect);
}

void THtCanvasGDI::DCEllipse(int32_t L, int32_t T, int32_t R, int32_t B) {
  TGraphicsPath ellipse;
  ellipse.AddEllipse(RectD(std::min(L, R), std::min(T, B), std::abs(R - L), std::abs(B - T)));
  DCFillPath(ellipse);
  DCStrokePath(ellipse);
}

THtRegionKind THtCanvasGDI::GetNormalClipBox(TRect& Box, int32_t Margin) const {
  // Edges are rounded outwards so that a partly covered unit still counts: extents from 1.2 to 8.5
  // give 1 to 9. Margin widens the box only when its edges came reversed and had to be swapped. An
  // empty box is reported as a null region.
  const TRectD e = FCanvasHandle->ClipExtents();
  Box = {static_cast<int32_t>(std::floor(e.X)), static_cast<int32_t>(std::floor(e.Y)),
         static_cast<int32_t>(std::ceil(e.Right())), static_cast<int32_t>(std::ceil(e.Bottom()))};
  bool swapped = false;
  if (Box.Left > Box.Right) {
    std::swap(Box.Left, Box.Right);
    swapped = true;
  }
  if (Box.Top > Box.Bottom) {
    std::swap(Box.Top, Box.Bottom);
    swapped = true;
  }
  if (swapped) Box = {Box.Left - Margin, Box.Top - Margin, Box.Right + Margin, Box.Bottom + Margin};
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return rkNullRegion;
  return FCanvasHandle->HasClip() ? rkComplexRegion : rkSimpleRegion;
}

bool THtCanvasGDI::PathOutsideClip(THtPathGDI& Path) const {
  // This test suits fills, not strokes: fewer than three points or a box without width or height
  // enclose nothing and count as outside. Bezier control points are included, and as a curve stays
  // within their hull, the box may be too large but not too small.
  if (Path.PointCount < 3) return true;
  TRect b{Path.Points[0].X, Path.Points[0].Y, Path.Points[0].X, Path.Points[0].Y};
  for (const TPoint& p : Path.Points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  if (b.Right <= b.Left || b.Bottom <= b.Top) return true;
  TRect clip;
  const THtRegionKind kind = GetNormalClipBox(clip, 0);
  // Without a usable clip box the path is not ruled out, so the caller goes on to draw. Below,
  // boxes that merely touch at an edge do not overlap.
  if (kind == rkError || kind == rkNullRegion) return false;
  return !(b.Left < clip.Right && b.Right > clip.Left && b.Top < clip.Bottom && b.Bottom > clip.Top);
}

// Only the graphics object's transform is replaced. FCurrentMatrix keeps its value, and SnapStart,
// SnapEnd and SelectStrokePen go on reading it.
void THtCanvasGDI::ResetWorldTransform() { FCanvasHandle->SetTransform({}); }

// --- pens and brushes ---

void THtCanvasGDI::SelectStrokePen(THtPen* Pen) {
  // The brush goes first so that shapes drawn next are outlines only. A null pen then returns
  // early and leaves the previously selected pen in place.
  SelectNullBrush();
  const TPenOf pen(Pen);
  if (!pen.get()) return;
  if (!pen->Dashes.empty()) {
    const float scale = std::fabs(FCurrentMatrix.a11()) + std::fabs(FCurrentMatrix.a12());
    // The pen's handle for dashes depends on the scale, so it is rebuilt when the scale differs
    // from the one stored in the pen. Repeated drawing at one scale reuses it.
    if (scale != pen->FScale) {
      pen->FScale = scale;
      pen->RebuildPen();
    }
  }
  if (const TStrokeStyle* handle = pen->PenHandle()) {
    // The style is copied because its paint is replaced by the opaque colour; the pen's own handle
    // must not change.
    TStrokeStyle device = *handle;
    device.Paint = TPaint(Opaque(pen->Color()));
    FDC.Pen = std::move(device);
  } else {
    SelectDCPen(pen->Color());
  }
}

void THtCanvasGDI::SelectFillBrush(THtBrush* Brush) {
  SelectNullPen();
  // A null brush gives opaque black, since SelectDCBrush forces the alpha onto colour 0.
  SelectDCBrush(Brush ? Brush->Color() : 0);
}

// --- snapping ---

int32_t THtCanvasGDI::SnapStart(float V) const {
  // Snapping goes to device pixels and back, so it needs a positive scale to divide by and no a12
  // term; otherwise the value is just rounded. At scale 0.5, V = 10 gives 9.5 * 0.5 = 4.75,
  // rounded to 5, and back to 10.
  const float m11 = FCurrentMatrix.a11();
  double v = V;
  if (m11 > 0 && FCurrentMatrix.a12() == 0)
    v = static_cast<double>(HtRound((static_cast<double>(V) - 0.5) * m11)) / m11;
  return RoundAway(v);
}

int32_t THtCanvasGDI::SnapEnd(float V) const {
  // Same as SnapStart plus half a device pixel, because a device line leaves out its last pixel.
  // At scale 0.5, V = 10 snaps to 10 and the half pixel adds 1, giving 11.
  const float m11 = FCurrentMatrix.a11();
  double v = V;
  if (m11 > 0 && FCurrentMatrix.a12() == 0)
    v = static_cast<double>(HtRound((static_cast<double>(V) - 0.5) * m11)) / m11 + 0.5 / m11;
  return RoundAway(v);
}

// --- shapes ---

void THtCanvasGDI::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  if (!FCanvasHandle || !Pen) return;
  SelectStrokePen(Pen);
  TPoint a, b;
  // Vertical and horizontal lines reuse one snapped coordinate for both ends, so rounding cannot
  // tilt them. Slanted lines snap both ends the same way, without the extra half pixel.
  if (x1 == x2) {
    a = {SnapStart(x1), SnapStart(y1)};
    b = {a.X, SnapEnd(y2)};
  } else if (y1 == y2) {
    a = {SnapStart(x1), SnapStart(y1)};
    b = {SnapEnd(x2), a.Y};
  } else {
    a = {SnapStart(x1), SnapStart(y1)};
    b = {SnapStart(x2), SnapStart(y2)};
  }
  DCLine(a, b);
}

void THtCanvasGDI::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) {
  if (!FCanvasHandle || !Pen) return;
  SelectStrokePen(Pen);
  const TPoint c{Round(X + w / 2), Round(Y + h / 2)};
  TGraphicsPath arc;
  if (w == h) {
    // Deliberately the arc alone: the device's current position is not kept, so no
    // line joins the arc from wherever the last drawing ended.
    const int32_t r = Round(w / 2);
    arc.AddArc(RectD(c.X - r, c.Y - r, 2 * r, 2 * r), StartAngle, SweepAngle);
  } else {
    // Drawn clockwise from the start radial to the end radial, as the arc direction
    // says, through the radial points at the larger dimension.
    const int32_t r = Round(std::max(w, h));
    // The angles are measured again from the box's centre through these points. For a 20 by 10 box
    // at the origin, start 0 and sweep 90, the centre is (10,5) and r is 20; the points (30,5) and
    // (10,25) give 0 and 90 degrees.
    const TPoint p1 = ArcPoint(StartAngle, c, r), p2 = ArcPoint(StartAngle + SweepAngle, c, r);
    const int32_t l = Round(X), t = Round(Y), rr = Round(X + w), bb = Round(Y + h);
    const double cx = (l + rr) / 2.0, cy = (t + bb) / 2.0;
    const double a1 = std::atan2(p1.Y - cy, p1.X - cx) * 180 / M_PI;
    // The difference of two angles can be negative or zero, and the loop below brings it above 0.
    // Start 90 and sweep 270 end at angle 0, so -90 becomes 270; coinciding radials give the whole
    // ellipse.
    double sweep = std::atan2(p2.Y - cy, p2.X - cx) * 180 / M_PI - a1;
    while (sweep <= 0) sweep += 360;
    arc.AddArc(RectD(l, t, rr - l, bb - t), a1, sweep);
  }
  DCStrokePath(arc);
}

void THtCanvasGDI::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FCanvasHandle || !Pen) return;
  // This road takes only colour and width from the pen and keeps fractional coordinates. The other
  // one goes through SelectStrokePen, with dashes, an opaque colour and whole units.
  if (FAllowGDIP) {
    TGdiPlusRoad road(*this);
    TStrokeStyle pen;
    pen.Paint = TPaint(Pen->Color());
    pen.Width = Pen->Width();
    TGraphicsPath ellipse;
    ellipse.AddEllipse({X, Y, w, h});
    road.G().StrokePath(pen, ellipse);
    return;
  }
  SelectStrokePen(Pen);
  const int32_t l = Round(X), t = Round(Y);
  DCEllipse(l, t, l + Round(w), t + Round(h));
}

void THtCanvasGDI::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FCanvasHandle || !Pen) return;
  // Deliberately a copy: the square caps and miter joins are for this outline only,
  // the caller's pen keeps its own.
  THtPenGDI pen(Pen->Color(), Pen->Width());
  pen.Assign(*Pen);
  pen.SetLineCap(lcSquare);
  pen.SetLineJoin(ljMiter);
  SelectStrokePen(&pen);
  const uint32_t color = pen.Color();
  if ((color >> 24) == 0xFF) {
    // The stroke is centred on its path, so the path is moved in by half the width to keep the
    // outline within the rectangle. With X 0, w 10 and pen width 2 it runs from 1 to 9 and covers
    // 0 to 10.
    const float hw = pen.Width() / 2;
    const double l = Round(X + hw), t = Round(Y + hw), r = Round(X + w - hw), b = Round(Y + h - hw);
    const TPointD points[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    TGraphicsPath outline;
    outline.AddLines(points);
    DCStrokePath(outline);
    return;
  }
  // The selected device pen is opaque, so a translucent outline is made of four filled bands in
  // the pen's real colour. A width that rounds to 0, such as 0.4, draws nothing.
  const int32_t lw = Round(pen.Width());
  if (lw <= 0) return;
  const TPaint paint(color);
  const auto blend = [&](int32_t L, int32_t T, int32_t W, int32_t H) {
    if (W > 0 && H > 0) FCanvasHandle->FillRectangle(paint, RectD(L, T, W, H));
  };
  blend(Round(X), Round(Y), Round(w), lw);
  if (h > 0) blend(Round(X + w - lw), Round(Y), lw, Round(h));
  if (Round(w) > 0) blend(Round(X), Round(Y + h - lw), Round(w), lw);
  if (h > 0) blend(Round(X), Round(Y), lw, Round(h));
}

void THtCanvasGDI::PolyDrawPath(THtPen* Pen, THtPathGDI& Path) {
  SelectStrokePen(Pen);
  // The path must be ended before its collected points are read.
  if (!Path.Ended()) Path.EndPath();
  if (Path.PointCount == 0) return;
  // A single line goes to DCLine for its half-pixel shift of thin lines, which DCStrokePath does
  // not make. The mask lets a line carrying the close flag qualify too.
  if (Path.PointCount == 2 && (Path.PointTypes[1] & ~THtPathGDI::kCloseFigure) == THtPathGDI::kLineTo) {
    DCLine(Path.Points[0], Path.Points[1]);
    return;
  }
  DCStrokePath(PolyDrawFigures(Path));
}

void THtCanvasGDI::DrawPath(THtPen* Pen, THtPath* Path) {
  const THtPathGDIOf path(Path);
  if (!FCanvasHandle || !Pen || !path) return;
  if (!path->Ended()) path->EndPath();
  // Only curves are worth anti-aliasing here. Straight paths, paged output and canvases prepared
  // for a printer use the device pen.
  if (!FPaged && path->fHasCurves && FAllowGDIP) {
    TGdiPlusRoad road(*this);
    TStrokeStyle pen;
    pen.Paint = TPaint(Pen->Color());
    pen.Width = Pen->Width();
    road.G().StrokePath(pen, path->GPath());
    return;
  }
  PolyDrawPath(Pen, *path.get());
}

bool THtCanvasGDI::CreateWidenPen(THtPen* Pen, TStrokeStyle& Widen) const {
  const float width = Pen->Width();
  // Written this way round, the test rejects NaN as well as zero and negative widths. False tells
  // StrokePath to draw nothing, while the early returns of true below mean a solid line.
  if (!(width > 0)) return false;
  Widen = TStrokeStyle();
  Widen.Paint = TPaint(0xFF000000);
  Widen.Width = width;
  Widen.MiterLimit = kWidenMiterLimit;
  const THtLineCap cap = Pen->LineCap();
  Widen.StartCap = Widen.EndCap = Widen.DashCap =
      cap == lcSquare ? TLineCap::Square : cap == lcRound ? TLineCap::Round : TLineCap::Flat;
  const THtLineJoin join = Pen->LineJoin();
  Widen.Join = join == ljBevel ? TLineJoin::Bevel : join == ljRound ? TLineJoin::Round : TLineJoin::Miter;
  const TSingleArray absolute = Pen->AbsoluteDashes();
  TSingleArray pattern;
  float offset = 0;
  if (absolute.empty() || absolute.size() > kMaxStyleEntries || !HtPenDashPattern(*Pen, pattern, offset)) return true;
  // Style entries are whole units of the nominal width, at most 32767 each.
  double nominal = kWidenNominal;
  double sum = 0;
  for (float d : absolute) sum += d;
  // Long patterns lower the nominal width until their entries fit. Width 2 with dashes 60 and 40
  // gives 100 * 1024 / 2 = 51200, above the limit, so nominal becomes 655. The entries 19650 and
  // 13100, divided by 655, are 30 and 20 pen widths.
  if (sum * kWidenNominal / width > kMaxStyleEntry) nominal = std::max(1.0, std::trunc(width * kMaxStyleEntry / sum));
  std::vector<double> entries;
  bool any = false;
  for (float d : absolute) {
    entries.push_back(Round(std::min(static_cast<double>(d) * nominal / width, static_cast<double>(kMaxStyleEntry))));
    any = any || entries.back() != 0;
  }
  // If rounding has turned all the entries into 0, the pattern would have no length, so the line
  // stays solid.
  if (!any) return true;
  Widen.DashStyle = platform::graphics::TDashStyle::Custom;
  for (double e : entries) Widen.DashPattern.push_back(e / nominal);
  return true;
}

void THtCanvasGDI::StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path) {
  if (!FCanvasHandle || !Pen || !Brush || !Path) return;
  TStrokeStyle widen;
  if (!CreateWidenPen(Pen, widen)) return;
  const THtCustomPath* record = Path->CustomPath();
  std::unique_ptr<THtPathGDI> parsed;
  THtPathGDI* source = dynamic_cast<THtPathGDI*>(Path);
  // A path of this canvas's class is used directly unless its record has no curves; then, as for
  // other classes, a new path is parsed from the record's text. Without a record a foreign path
  // cannot be converted and nothing is drawn.
  if (!source || (record && !record->HasCurves())) {
    if (!record) return;
    parsed = std::make_unique<THtPathGDI>(false);
    parsed->Parse(record->AsString());
    source = parsed.get();
  }
  const uint32_t token = SaveDC();
  TRectF bounds;
  source->GetBounds(bounds, nullptr);
  // The filled area must cover the whole stroke. Under miter limit 4 a corner's tip can reach two
  // pen widths from the path, so four widths and 2 units leave room: width 3 gives 14.
  const float m = Pen->Width() * 4 + 2;
  THtPathGDI area(false);
  area.AddRectangle(bounds.Left - m, bounds.Top - m, bounds.Right - bounds.Left + 2 * m, bounds.Bottom - bounds.Top + 2 * m);
  // The brush fills a layer of its own, and only what lies under the widened stroke reaches the
  // canvas. That lets a gradient or picture brush colour a line. Push and pop must stay paired.
  FCanvasHandle->PushLayer();
  FillPathGDI(Brush, &area);
  FCanvasHandle->PopLayerThroughStroke(widen, source->Path);
  RestoreDC(token);
}

// --- pictures ---

void THtCanvasGDI::TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                             bool RepeatX, bool RepeatY, float Opacity, float Radius) {
  if (Image && Image->IsVector) {
    THtCanvas::TileImage(Image, TileWidth, TileHeight, R, Origin, RepeatX, RepeatY, Opacity, Radius);
    return;
  }
  auto* image = dynamic_cast<THtImageGP*>(Image);
  if (!FCanvasHandle || !image || !image->GPImage || image->GPImage->Empty()) return;
  TRectF area = R;
  // Without repetition in a direction, the area is cut to one image's size there, so no second
  // tile can begin after the first.
  if (!RepeatY) area.Bottom = std::min(area.Bottom, area.Top + static_cast<float>(image->GPImage->Height()));
  if (!RepeatX) area.Right = std::min(area.Right, area.Left + static_cast<float>(image->GPImage->Width()));
  SaveState();
  // The tiles lie on device pixels from the brush origin, whatever the transform.
  const TPointF org = FCurrentMatrix.TransformPoint(TPointF{R.Left - Origin.X, R.Top - Origin.Y});
  TPaint tiles = TPaint::Tiles(image->GPImage, 1);
  // The inverse cancels the canvas transform that is applied when filling, leaving just the
  // whole-pixel shift. Tiles therefore keep their pixel size under a scaled canvas.
  tiles.SetTransform(TAffine::Translation(Round(org.X), Round(org.Y)).Then(FCanvasHandle->Transform().Inverted()));
  FCanvasHandle->FillRectangle(tiles, RectD(HtRectFToRect(area)));
  RestoreState();
}

void THtCanvasGDI::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  if (Image && Image->IsVector) {
    THtCanvas::DrawImage(Image, R, Opacity);
    return;
  }
  auto* image = dynamic_cast<THtImageGP*>(Image);
  if (!FCanvasHandle || !image) return;
  image->SelectFrame();
  if (!image->GPImage || image->GPImage->Empty()) return;
  const TSurface& picture = *image->GPImage;
  auto* gdi = dynamic_cast<THtImageGDI*>(image);
  const bool premultiplied = gdi ? gdi->AlphaFormat() == afPremultiplied : true;
  const TRect d = HtRectFToRect(R);
  const TRectD whole = RectD(0, 0, picture.Width(), picture.Height());
  const uint32_t saved = FCanvasHandle->Save();
  // Blending is used for translucent or premultiplied pictures, and an image that is not a
  // THtImageGDI counts as premultiplied. When printing without FShadeBlendCaps, the branches below
  // draw without applying Opacity.
  if ((Opacity != 1 || premultiplied) && (!PrintMode || FShadeBlendCaps)) {
    FCanvasHandle->SetInterpolation(TInterpolation::Bilinear);
    TColorMatrix alpha;
    // Opacity is reduced to 255 steps: 0.25 becomes 63.75, then 64, and so about 0.251.
    alpha.M[3][3] = static_cast<float>(Round(static_cast<double>(Opacity) * 255)) / 255;
    FCanvasHandle->DrawImage(picture, whole, RectD(d), &alpha);
  } else if (Round(R.Right - R.Left) == picture.Width() && Round(R.Bottom - R.Top) == picture.Height()) {
    FCanvasHandle->SetInterpolation(TInterpolation::NearestNeighbor);
    // The source size is taken from the rounded destination, so pixels map one to one even where
    // rounding the edges separately changes the width by one.
    const TRectD size = RectD(0, 0, d.Right - d.Left, d.Bottom - d.Top);
    FCanvasHandle->DrawImage(picture, size, RectD(d));
  } else {
    FCanvasHandle->SetInterpolation(TInterpolation::Bilinear);
    FCanvasHandle->DrawImage(picture, whole, RectD(d));
  }
  FCanvasHandle->Restore(saved);
}

void THtCanvasGDI::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) {
  if (!B) return;
  auto* bitmap = dynamic_cast<THtBitmapGP*>(B);
  if (!bitmap) throw EInvalidCast();
  if (!FCanvasHandle || !bitmap->Handle() || SrcR.Right <= SrcR.Left || SrcR.Bottom <= SrcR.Top) return;
  // Pending drawing has to reach the bitmap's pixels before they are read as a source.
  bitmap->Handle()->Flush();
  TColorMatrix alpha;
  alpha.M[3][3] = static_cast<float>(Round(static_cast<double>(Opacity) * 255)) / 255;
  const TRectD source = RectD(SrcR);
  // Width and height are rounded by themselves, not derived from rounded edges. Left 0.6 and Right
  // 10.4 give left 1 and width 10, so the size does not change with the position.
  const TRectD dest = RectD(Round(DestR.Left), Round(DestR.Top), Round(DestR.Right - DestR.Left),
                            Round(DestR.Bottom - DestR.Top));
  FCanvasHandle->DrawImage(*bitmap->Handle(), source, dest, &alpha);
}

void THtCanvasGDI::BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) {
  if (!FCanvasHandle) return;
  const TRect d = HtRectFToRect(FCurrentMatrix.TransformRect(R));
  THtBitmapGP* buffer = SceneBitmap();
  // With a scene bitmap and no border, the pixels are blurred in place, bracketed by Flush and
  // MarkDirty because they are accessed directly. For height 100, rows 10 to 30 from the top
  // become 70 to 90 in the buffer.
  if (buffer && !BorderPath && buffer->Handle()) {
    TSurface& pixels = *buffer->Handle();
    pixels.Flush();
    const int32_t h = buffer->Height();
    // The buffer's rows run bottom-up.
    BlurPixels32(static_cast<uint8_t*>(buffer->GetBuffer()), buffer->Width(), h, buffer->Width() * 4,
                 {d.Left, h - d.Bottom, d.Right, h - d.Top}, Round(static_cast<double>(BlurRadius) * 2));
    pixels.MarkDirty();
    return;
  }
  // Only pixels the device has are blurred: the cost stays that of the device.
  const TSurface& target = FCanvasHandle->Target();
  const TRect c = HtIntersectRect(d, {0, 0, target.Width(), target.Height()});
  if (c.Right <= c.Left || c.Bottom <= c.Top) return;
  std::unique_ptr<THtBitmap> copy(ClassType()->BitmapClass()->Create(c.Right - c.Left, c.Bottom - c.Top, true));
  auto* gp = static_cast<THtBitmapGP*>(copy.get());
  if (!gp->Handle()) return;
  FCanvasHandle->Target().Flush();
  gp->CopyFromCanvas(static_cast<platform::graphics::TPaintTarget*>(FCanvasHandle), c);
  gp->Handle()->Flush();
  BlurPixels32(static_cast<uint8_t*>(gp->GetBuffer()), gp->Width(), gp->Height(), gp->Width() * 4,
               {0, 0, gp->Width(), gp->Height()}, Round(BlurRadius));
  gp->Handle()->MarkDirty();
  std::unique_ptr<THtPath> border;
  if (BorderPath) {
    // Deliberately on a copy: the rectangle goes into the clip, not into the caller's
    // path, which would gain one more rectangle with every blur.
    border.reset(BorderPath->Clone());
    // Under the even-odd rule a spot inside both a simple path and the added rectangle is counted
    // twice and drops out of the clip.
    border->SetEvenOdd(true);
    border->AddRectangle(static_cast<float>(c.Left), static_cast<float>(c.Top), static_cast<float>(gp->Width()),
                         static_cast<float>(gp->Height()));
  }
  SaveState();
  if (border) {
    // The clip is set before the matrix is reset below, so the border path is still read under the
    // canvas's current transform. SaveState and RestoreState confine both changes to this blur.
    if (const THtPathGDIOf path(border.get()); path) ClipToPath(*path.get());
  }
  // Back where they were copied from, in device pixels.
  MatrixTransform(HtIdentityMatrix(), false);
  DrawBitmap(copy.get(), HtRectToRectF(c), {0, 0, gp->Width(), gp->Height()}, 1);
  RestoreState();
}

// --- form controls ---

namespace {
enum TControlKind : int32_t { ckCheck, ckRadio, ckButton };
}  // namespace

void THtCanvasGDI::DrawControl(int32_t Kind, const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver,
                               bool Disabled) {
  if (!FCanvasHandle) return;
  // No style services here: the classic faces, states mapped as the frame controls
  // take them (checked, pushed, hot, inactive).
  const TRect box = Kind == ckButton ? HtRectFToRect(R)
                                     : TRect{Round(R.Left - 1), Round(R.Top - 1), Round(R.Right + 1), Round(R.Bottom + 1)};
  // A check box from 10 to 23 grows to 9 to 24 and gets a face from 9 to 23; a radio button's
  // inset makes that 10 to 23. A button keeps its rectangle, less one unit at the right and
  // bottom.
  const int32_t inset = Kind == ckRadio ? 1 : 0;
  const TRectF face{static_cast<float>(box.Left + inset), static_cast<float>(box.Top + inset),
                    static_cast<float>(box.Right - 1), static_cast<float>(box.Bottom - 1)};
  if (face.Right <= face.Left || face.Bottom <= face.Top) return;
  switch (Kind) {
    // The base class is named explicitly: a virtual call would come back to this class's
    // DrawCheck, which calls DrawControl again, without end.
    case ckCheck: THtCanvas::DrawCheck(face, DPI, Checked, Active, HOver, Disabled); break;
    case ckRadio: THtCanvas::DrawRadio(face, DPI, Checked, Active, HOver, Disabled); break;
    default: THtCanvas::DrawButton(face, DPI, Checked, Active, HOver, Disabled); break;
  }
}

void THtCanvasGDI::DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  DrawControl(ckCheck, R, DPI, Checked, Active, HOver, Disabled);
}

void THtCanvasGDI::DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  DrawControl(ckRadio, R, DPI, Checked, Active, HOver, Disabled);
}

void THtCanvasGDI::DrawButton(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  DrawControl(ckButton, R, DPI, Checked, Active, HOver, Disabled);
}

}  // namespace vyk
