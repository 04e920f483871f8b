#include "vyk/htcanvasDX/DXTarget.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/Surface.h"
#include "vyk/htcanvasDX/DXGeometry.h"

namespace vyk {

using platform::graphics::Alpha;
using platform::graphics::Blue;
using platform::graphics::Green;
using platform::graphics::Red;
using platform::graphics::TGradientStop;

namespace {

cairo_extend_t CairoExtend(TDXExtend E) {
  switch (E) {
    case TDXExtend::Wrap: return CAIRO_EXTEND_REPEAT;
    case TDXExtend::Mirror: return CAIRO_EXTEND_REFLECT;
    case TDXExtend::Clamp: break;
  }
  return CAIRO_EXTEND_PAD;
}

cairo_matrix_t CairoMatrix(const TAffine& M) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, M.A11, M.A12, M.A21, M.A22, M.Dx, M.Dy);
  return m;
}

void AddStops(cairo_pattern_t* Pattern, const std::vector<TGradientStop>& Stops) {
  for (const TGradientStop& s : Stops)
    cairo_pattern_add_color_stop_rgba(Pattern, std::clamp(s.Offset, 0.0, 1.0), Red(s.Color), Green(s.Color),
                                      Blue(s.Color), Alpha(s.Color));
}

// A bitmap whose two axes extend differently as one tile that repeats: the bitmap
// with its mirror image beside it along each mirrored axis. An axis of one pixel
// looks the same under every mode and takes the other axis's.
cairo_pattern_t* BitmapPattern(const TSurface& Bitmap, TDXExtend X, TDXExtend Y) {
  if (X == Y || Bitmap.Height() == 1 || Bitmap.Width() == 1) {
    const TDXExtend e = X == Y ? X : (Bitmap.Height() == 1 ? X : Y);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(Bitmap.Handle());
    cairo_pattern_set_extend(p, CairoExtend(e));
    return p;
  }
  if (X == TDXExtend::Clamp || Y == TDXExtend::Clamp) {
    // Clamping one axis while the other repeats: the drawing uses it only where the
    // clamped axis stays inside the bitmap, so padding both serves.
    cairo_pattern_t* p = cairo_pattern_create_for_surface(Bitmap.Handle());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
  }
  const bool mx = X == TDXExtend::Mirror, my = Y == TDXExtend::Mirror;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mx ? 2 * w : w, my ? 2 * h : h);
  cairo_t* cr = cairo_create(tile);
  for (int fy = 0; fy < (my ? 2 : 1); ++fy)
    for (int fx = 0; fx < (mx ? 2 : 1); ++fx) {
      cairo_save(cr);
      cairo_translate(cr, fx ? 2.0 * w : 0, fy ? 2.0 * h : 0);
      cairo_scale(cr, fx ? -1 : 1, fy ? -1 : 1);
      cairo_set_source_surface(cr, Bitmap.Handle(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  cairo_destroy(cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  return p;
}

// Dash lengths cairo takes: finite, none negative, not all zero.
bool UsableDashes(const std::vector<float>& Dashes) {
  float sum = 0;
  for (float d : Dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  return sum > 0;
}

cairo_line_cap_t CairoCap(TDXCap C) {
  switch (C) {
    case TDXCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case TDXCap::Round: return CAIRO_LINE_CAP_ROUND;
    case TDXCap::Flat: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t CairoJoin(TDXJoin J) {
  switch (J) {
    case TDXJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case TDXJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case TDXJoin::Miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

bool Empty(const TRectD& R) { return !(R.Width > 0) || !(R.Height > 0); }

}  // namespace

// --- brushes ---

std::shared_ptr<TDXBrush> TDXBrush::Solid(uint32_t Color) {
  std::shared_ptr<TDXBrush> b(new TDXBrush());
  b->FColor = Color;
  return b;
}

std::shared_ptr<TDXBrush> TDXBrush::Linear(TPointD Start, TPointD End, std::vector<TGradientStop> Stops,
                                           TDXExtend Extend, const TAffine& Transform) {
  std::shared_ptr<TDXBrush> b(new TDXBrush());
  b->FKind = TKind::Linear;
  b->FStart = Start;
  b->FEnd = End;
  b->FStops = std::move(Stops);
  b->FExtendX = b->FExtendY = Extend;
  b->FTransform = Transform;
  return b;
}

std::shared_ptr<TDXBrush> TDXBrush::Radial(TPointD Centre, TPointD OriginOffset, double RadiusX, double RadiusY,
                                           std::vector<TGradientStop> Stops, TDXExtend Extend,
                                           const TAffine& Transform) {
  std::shared_ptr<TDXBrush> b(new TDXBrush());
  b->FKind = TKind::Radial;
  b->FStart = Centre;
  b->FEnd = {RadiusX, RadiusY};
  b->FOrigin = OriginOffset;
  b->FStops = std::move(Stops);
  b->FExtendX = b->FExtendY = Extend;
  b->FTransform = Transform;
  return b;
}

std::shared_ptr<TDXBrush> TDXBrush::BitmapBrush(std::shared_ptr<const TSurface> Bitmap, TDXExtend ExtendX,
                                                TDXExtend ExtendY, TDXInterpolation Interpolation, double Opacity,
                                                const TAffine& Transform) {
  std::shared_ptr<TDXBrush> b(new TDXBrush());
  b->FKind = TKind::Bitmap;
  b->FBitmap = std::move(Bitmap);
  b->FExtendX = ExtendX;
  b->FExtendY = ExtendY;
  b->FInterpolation = Interpolation;
  b->FOpacity = Opacity;
  b->FTransform = Transform;
  return b;
}

TDXBrush::~TDXBrush() {
  if (FPattern) cairo_pattern_destroy(FPattern);
}

void TDXBrush::Changed() {
  if (FPattern) cairo_pattern_destroy(FPattern);
  FPattern = nullptr;
}

void TDXBrush::SetColor(uint32_t Value) {
  FColor = Value;
  if (FKind == TKind::Solid) Changed();
}

void TDXBrush::SetTransform(const TAffine& Value) {
  FTransform = Value;
  Changed();
}

_cairo_pattern* TDXBrush::Pattern() const {
  if (FPattern) return FPattern;
  cairo_pattern_t* p = nullptr;
  TAffine toUser = FTransform;
  switch (FKind) {
    case TKind::Solid:
      p = cairo_pattern_create_rgba(Red(FColor), Green(FColor), Blue(FColor), Alpha(FColor));
      break;
    case TKind::Linear:
      p = cairo_pattern_create_linear(FStart.X, FStart.Y, FEnd.X, FEnd.Y);
      AddStops(p, FStops);
      cairo_pattern_set_extend(p, CairoExtend(FExtendX));
      break;
    case TKind::Radial:
      // In the unit circle that the radii and the centre map onto the ellipse.
      p = FEnd.X > 0 && FEnd.Y > 0
              ? cairo_pattern_create_radial(FOrigin.X / FEnd.X, FOrigin.Y / FEnd.Y, 0, 0, 0, 1)
              : nullptr;
      if (p) {
        AddStops(p, FStops);
        cairo_pattern_set_extend(p, CairoExtend(FExtendX));
        toUser = TAffine::Scaling(FEnd.X, FEnd.Y).Then(TAffine::Translation(FStart.X, FStart.Y)).Then(FTransform);
      }
      break;
    case TKind::Bitmap:
      if (FBitmap && !FBitmap->Empty()) {
        p = BitmapPattern(*FBitmap, FExtendX, FExtendY);
        cairo_pattern_set_filter(p, FInterpolation == TDXInterpolation::Linear ? CAIRO_FILTER_BILINEAR
                                                                                : CAIRO_FILTER_NEAREST);
      }
      break;
  }
  if (!p || (FKind != TKind::Solid && !toUser.Invertible())) {
    // A brush squeezed to nothing, or without content, paints nothing.
    if (p) cairo_pattern_destroy(p);
    p = cairo_pattern_create_rgba(0, 0, 0, 0);
  } else if (FKind != TKind::Solid) {
    const cairo_matrix_t m = CairoMatrix(toUser.Inverted());
    cairo_pattern_set_matrix(p, &m);
  }
  FPattern = p;
  return FPattern;
}

// --- stroke styles ---

std::vector<float> TDXStrokeStyle::Pattern() const {
  switch (DashStyle) {
    case TDXDashStyle::Solid: return {};
    case TDXDashStyle::Dash: return {2, 2};
    case TDXDashStyle::Dot: return {0, 2};
    case TDXDashStyle::DashDot: return {2, 2, 0, 2};
    case TDXDashStyle::DashDotDot: return {2, 2, 0, 2, 0, 2};
    case TDXDashStyle::Custom: break;
  }
  return Dashes;
}

// --- the render target ---

TDXRenderTarget::TDXRenderTarget(TKind Kind) : FKind(Kind) {}

TDXRenderTarget::~TDXRenderTarget() {
  if (FContext) cairo_destroy(FContext);
}

HRESULT TDXRenderTarget::BindDC(TSurface* Surface, const TRectI& Rect) {
  if (FDrawing || !Surface || Surface->Empty() || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top)
    return platform::com::E_INVALIDARG;
  FBound = Surface;
  FBoundRect = Rect;
  return platform::com::S_OK;
}

void TDXRenderTarget::SetTarget(std::shared_ptr<TSurface> Bitmap) { FBitmap = std::move(Bitmap); }

TSurface* TDXRenderTarget::Pixels() const { return FKind == TKind::DCTarget ? FBound : FBitmap.get(); }

TRectI TDXRenderTarget::DrawnRect() const {
  if (FKind == TKind::DCTarget) return FBoundRect;
  if (!FBitmap) return {};
  return {0, 0, FBitmap->Width(), FBitmap->Height()};
}

void TDXRenderTarget::ApplyTransform(const TAffine& M) {
  if (!FContext) return;
  const TRectI d = DrawnRect();
  const TAffine full = M.Then(TAffine::Translation(d.Left, d.Top));
  if (!full.Invertible()) return;
  const cairo_matrix_t m = CairoMatrix(full);
  cairo_set_matrix(FContext, &m);
}

void TDXRenderTarget::Restored() {
  ApplyTransform(FTransform);
  if (FContext)
    cairo_set_antialias(FContext, FAntialias == TDXAntialias::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

_cairo* TDXRenderTarget::Ready() {
  if (!FContext) return nullptr;
  const TRectI d = DrawnRect();
  if (!FTransform.Then(TAffine::Translation(d.Left, d.Top)).Invertible()) return nullptr;
  cairo_new_path(FContext);
  return FContext;
}

void TDXRenderTarget::BeginDraw() {
  if (FDrawing) {
    FStateError = true;
    return;
  }
  FDrawing = true;
  TSurface* pixels = Pixels();
  if (!pixels) return;
  FContext = cairo_create(pixels->Handle());
  const TRectI d = DrawnRect();
  // Nothing outside the bound rectangle.
  cairo_rectangle(FContext, d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
  cairo_clip(FContext);
  Restored();
}

HRESULT TDXRenderTarget::EndDraw() {
  if (!FDrawing) return kDXWrongState;
  const bool unbalanced = !FStack.empty();
  while (!FStack.empty()) {
    if (FStack.back().Layer)
      PopLayer();
    else
      PopAxisAlignedClip();
  }
  HRESULT hr = platform::com::S_OK;
  if (FContext) {
    const cairo_status_t status = cairo_status(FContext);
    TSurface* pixels = Pixels();
    cairo_destroy(FContext);
    FContext = nullptr;
    if (pixels) pixels->Flush();
    if (status == CAIRO_STATUS_SURFACE_FINISHED || status == CAIRO_STATUS_NO_MEMORY ||
        (pixels && cairo_surface_status(pixels->Handle()) != CAIRO_STATUS_SUCCESS))
      hr = kDXRecreateTarget;
    else if (status != CAIRO_STATUS_SUCCESS)
      hr = platform::com::E_FAIL;
  }
  FDrawing = false;
  if (hr == platform::com::S_OK && (unbalanced || FStateError)) hr = kDXWrongState;
  FStateError = false;
  return hr;
}

void TDXRenderTarget::SetTransform(const TAffine& M) {
  FTransform = M;
  ApplyTransform(M);
}

void TDXRenderTarget::SetAntialiasMode(TDXAntialias Mode) {
  FAntialias = Mode;
  if (FContext)
    cairo_set_antialias(FContext, Mode == TDXAntialias::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

void TDXRenderTarget::Clear(uint32_t Color) {
  if (!FContext) return;
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  cairo_set_operator(FContext, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(FContext, Red(Color), Green(Color), Blue(Color), Alpha(Color));
  cairo_paint(FContext);
  cairo_restore(FContext);
}

void TDXRenderTarget::PushAxisAlignedClip(const TRectD& R, TDXAntialias Mode) {
  if (!FDrawing) {
    FStateError = true;
    return;
  }
  FStack.push_back({});
  if (!FContext) return;
  cairo_save(FContext);
  const TRectI d = DrawnRect();
  const TAffine full = FTransform.Then(TAffine::Translation(d.Left, d.Top));
  const TPointD corners[] = {full.Map({R.X, R.Y}), full.Map({R.Right(), R.Y}), full.Map({R.X, R.Bottom()}),
                             full.Map({R.Right(), R.Bottom()})};
  double l = corners[0].X, t = corners[0].Y, r = l, b = t;
  for (const TPointD& c : corners) {
    l = std::min(l, c.X);
    t = std::min(t, c.Y);
    r = std::max(r, c.X);
    b = std::max(b, c.Y);
  }
  cairo_identity_matrix(FContext);
  cairo_new_path(FContext);
  if (r > l && b > t) cairo_rectangle(FContext, l, t, r - l, b - t);
  cairo_set_antialias(FContext, Mode == TDXAntialias::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  // An empty path clips everything away.
  cairo_clip(FContext);
  Restored();
}

void TDXRenderTarget::PopAxisAlignedClip() {
  if (FStack.empty() || FStack.back().Layer) {
    FStateError = true;
    return;
  }
  FStack.pop_back();
  if (!FContext) return;
  cairo_restore(FContext);
  Restored();
}

void TDXRenderTarget::PushLayer(const TDXLayerParameters& Parameters) {
  if (!FDrawing) {
    FStateError = true;
    return;
  }
  FStack.push_back({true, Parameters, FTransform});
  if (!FContext) return;
  cairo_save(FContext);
  const TRectD& c = Parameters.ContentBounds;
  cairo_new_path(FContext);
  if (!Empty(c)) cairo_rectangle(FContext, c.X, c.Y, c.Width, c.Height);
  cairo_clip(FContext);
  cairo_push_group(FContext);
}

void TDXRenderTarget::PopLayer() {
  if (FStack.empty() || !FStack.back().Layer) {
    FStateError = true;
    return;
  }
  const TEntry entry = std::move(FStack.back());
  FStack.pop_back();
  if (!FContext) return;
  // The group's pattern is placed for the matrix it is popped under, which is the one
  // it was pushed under: it takes the source before the matrix changes.
  cairo_pattern_t* layer = cairo_pop_group(FContext);
  cairo_set_source(FContext, layer);
  const TDXLayerParameters& p = entry.Parameters;
  if (p.GeometricMask) {
    ApplyTransform(p.MaskTransform.Then(entry.Transform));
    p.GeometricMask->Emit(FContext);
    cairo_set_antialias(FContext,
                        p.MaskAntialias == TDXAntialias::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(FContext);
  }
  ApplyTransform(entry.Transform);
  const double opacity = std::clamp(p.Opacity, 0.0, 1.0);
  if (p.OpacityBrush && opacity < 1) {
    cairo_push_group(FContext);
    cairo_set_source(FContext, layer);
    cairo_mask(FContext, p.OpacityBrush->Pattern());
    cairo_pop_group_to_source(FContext);
    cairo_paint_with_alpha(FContext, opacity);
  } else if (p.OpacityBrush) {
    cairo_mask(FContext, p.OpacityBrush->Pattern());
  } else {
    cairo_paint_with_alpha(FContext, opacity);
  }
  cairo_pattern_destroy(layer);
  cairo_restore(FContext);
  Restored();
}

bool TDXRenderTarget::TopIsLayer() const { return !FStack.empty() && FStack.back().Layer; }

void TDXRenderTarget::Fill(const TDXBrush& Brush) {
  const double opacity = std::clamp(Brush.Opacity(), 0.0, 1.0);
  if (Brush.Kind() == TDXBrush::TKind::Solid) {
    const uint32_t c = Brush.Color();
    cairo_set_source_rgba(FContext, Red(c), Green(c), Blue(c), Alpha(c) * opacity);
    cairo_fill(FContext);
    return;
  }
  cairo_set_source(FContext, Brush.Pattern());
  if (opacity >= 1) {
    cairo_fill(FContext);
    return;
  }
  cairo_save(FContext);
  cairo_clip(FContext);
  cairo_paint_with_alpha(FContext, opacity);
  cairo_restore(FContext);
}

void TDXRenderTarget::Stroke(const TDXBrush& Brush, float Width, const TDXStrokeStyle& Style) {
  if (!(Width > 0) || !std::isfinite(Width)) {
    cairo_new_path(FContext);
    return;
  }
  cairo_set_line_width(FContext, Width);
  cairo_set_line_join(FContext, CairoJoin(Style.LineJoin));
  cairo_set_miter_limit(FContext, std::max(1.0f, Style.MiterLimit));
  std::vector<float> pattern = Style.Pattern();
  if (UsableDashes(pattern)) {
    std::vector<double> dashes(pattern.begin(), pattern.end());
    for (size_t i = 0; i < dashes.size(); ++i) {
      dashes[i] *= Width;
      // Cairo leaves out a dash of no length between longer ones, caps and all: a
      // dot keeps a length too small to see, so that its caps are drawn.
      if (i % 2 == 0 && dashes[i] == 0 && Style.DashCap != TDXCap::Flat) dashes[i] = 1e-3;
    }
    cairo_set_dash(FContext, dashes.data(), static_cast<int>(dashes.size()),
                   std::isfinite(Style.DashOffset) ? static_cast<double>(Style.DashOffset) * Width : 0);
    // Cairo gives every end the same cap: the dashes' ends are the most.
    cairo_set_line_cap(FContext, CairoCap(Style.DashCap));
  } else {
    cairo_set_dash(FContext, nullptr, 0, 0);
    cairo_set_line_cap(FContext, CairoCap(Style.StartCap));
  }
  const double opacity = std::clamp(Brush.Opacity(), 0.0, 1.0);
  if (Brush.Kind() == TDXBrush::TKind::Solid) {
    const uint32_t c = Brush.Color();
    cairo_set_source_rgba(FContext, Red(c), Green(c), Blue(c), Alpha(c) * opacity);
    cairo_stroke(FContext);
    return;
  }
  if (opacity >= 1) {
    cairo_set_source(FContext, Brush.Pattern());
    cairo_stroke(FContext);
    return;
  }
  cairo_path_t* path = cairo_copy_path(FContext);
  cairo_push_group(FContext);
  cairo_new_path(FContext);
  cairo_append_path(FContext, path);
  cairo_set_source(FContext, Brush.Pattern());
  cairo_stroke(FContext);
  cairo_pop_group_to_source(FContext);
  cairo_paint_with_alpha(FContext, opacity);
  cairo_path_destroy(path);
}

void TDXRenderTarget::FillRectangle(const TRectD& R, const TDXBrush& Brush) {
  if (!Ready()) return;
  cairo_rectangle(FContext, R.X, R.Y, R.Width, R.Height);
  Fill(Brush);
}

void TDXRenderTarget::DrawRectangle(const TRectD& R, const TDXBrush& Brush, float Width, const TDXStrokeStyle& Style) {
  if (!Ready()) return;
  cairo_rectangle(FContext, R.X, R.Y, R.Width, R.Height);
  Stroke(Brush, Width, Style);
}

void TDXRenderTarget::DrawLine(TPointD From, TPointD To, const TDXBrush& Brush, float Width,
                               const TDXStrokeStyle& Style) {
  if (!Ready()) return;
  cairo_move_to(FContext, From.X, From.Y);
  cairo_line_to(FContext, To.X, To.Y);
  Stroke(Brush, Width, Style);
}

namespace {

void EllipsePath(cairo_t* Context, TPointD Centre, double RadiusX, double RadiusY) {
  cairo_save(Context);
  cairo_translate(Context, Centre.X, Centre.Y);
  cairo_scale(Context, RadiusX, RadiusY);
  cairo_new_sub_path(Context);
  cairo_arc(Context, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(Context);
  cairo_restore(Context);
}

}  // namespace

void TDXRenderTarget::FillEllipse(TPointD Centre, double RadiusX, double RadiusY, const TDXBrush& Brush) {
  if (!(RadiusX > 0) || !(RadiusY > 0) || !Ready()) return;
  EllipsePath(FContext, Centre, RadiusX, RadiusY);
  Fill(Brush);
}

void TDXRenderTarget::DrawEllipse(TPointD Centre, double RadiusX, double RadiusY, const TDXBrush& Brush, float Width,
                                  const TDXStrokeStyle& Style) {
  if (!(RadiusX > 0) || !(RadiusY > 0) || !Ready()) return;
  EllipsePath(FContext, Centre, RadiusX, RadiusY);
  Stroke(Brush, Width, Style);
}

void TDXRenderTarget::FillRoundedRectangle(const TRectD& R, double RadiusX, double RadiusY, const TDXBrush& Brush) {
  FillGeometry(*TDXGeometry::RoundedRectangle(R, RadiusX, RadiusY), Brush);
}

void TDXRenderTarget::DrawRoundedRectangle(const TRectD& R, double RadiusX, double RadiusY, const TDXBrush& Brush,
                                           float Width, const TDXStrokeStyle& Style) {
  DrawGeometry(*TDXGeometry::RoundedRectangle(R, RadiusX, RadiusY), Brush, Width, Style);
}

void TDXRenderTarget::FillGeometry(const TDXGeometry& Geometry, const TDXBrush& Brush) {
  if (!Ready()) return;
  Geometry.Emit(FContext);
  Fill(Brush);
}

void TDXRenderTarget::DrawGeometry(const TDXGeometry& Geometry, const TDXBrush& Brush, float Width,
                                   const TDXStrokeStyle& Style) {
  if (!Ready()) return;
  Geometry.Emit(FContext);
  Stroke(Brush, Width, Style);
}

void TDXRenderTarget::DrawBitmap(const TSurface& Bitmap, const TRectD& Dest, double Opacity,
                                 TDXInterpolation Interpolation, const TRectD* Source) {
  if (Bitmap.Empty() || Empty(Dest) || !Ready()) return;
  const TRectD src = Source ? *Source : TRectD{0, 0, static_cast<double>(Bitmap.Width()), static_cast<double>(Bitmap.Height())};
  if (Empty(src)) return;
  cairo_save(FContext);
  cairo_rectangle(FContext, Dest.X, Dest.Y, Dest.Width, Dest.Height);
  cairo_clip(FContext);
  cairo_translate(FContext, Dest.X, Dest.Y);
  cairo_scale(FContext, Dest.Width / src.Width, Dest.Height / src.Height);
  cairo_set_source_surface(FContext, Bitmap.Handle(), -src.X, -src.Y);
  cairo_pattern_t* pattern = cairo_get_source(FContext);
  cairo_pattern_set_filter(pattern, Interpolation == TDXInterpolation::Linear ? CAIRO_FILTER_BILINEAR
                                                                              : CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(FContext, std::clamp(Opacity, 0.0, 1.0));
  cairo_restore(FContext);
}

HRESULT TDXRenderTarget::CopyFromRenderTarget(TSurface& Into, int32_t AtX, int32_t AtY, const TRectI& Source) const {
  TSurface* pixels = Pixels();
  if (!pixels || Into.Empty() || Source.Right <= Source.Left || Source.Bottom <= Source.Top)
    return platform::com::E_INVALIDARG;
  const TRectI d = DrawnRect();
  pixels->Flush();
  cairo_t* cr = cairo_create(Into.Handle());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, AtX, AtY, Source.Right - Source.Left, Source.Bottom - Source.Top);
  cairo_clip(cr);
  cairo_set_source_surface(cr, pixels->Handle(), AtX - Source.Left - d.Left, AtY - Source.Top - d.Top);
  cairo_paint(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  Into.Flush();
  return status == CAIRO_STATUS_SUCCESS ? platform::com::S_OK : kDXRecreateTarget;
}

}  // namespace vyk
