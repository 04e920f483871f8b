#include "platform/graphics/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/GraphicsText.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/StrokeStyle.h"
#include "platform/graphics/Surface.h"

namespace platform::graphics {

namespace {

cairo_antialias_t CairoAntialias(TSmoothing S) {
  switch (S) {
    case TSmoothing::None: return CAIRO_ANTIALIAS_NONE;
    case TSmoothing::AntiAlias8x8: return CAIRO_ANTIALIAS_BEST;
    case TSmoothing::AntiAlias: break;
  }
  return CAIRO_ANTIALIAS_DEFAULT;
}

cairo_filter_t CairoFilter(TInterpolation I) {
  switch (I) {
    case TInterpolation::HighQuality: return CAIRO_FILTER_BEST;
    case TInterpolation::NearestNeighbor: return CAIRO_FILTER_NEAREST;
    case TInterpolation::Default:
    case TInterpolation::Bilinear: break;
  }
  return CAIRO_FILTER_BILINEAR;
}

cairo_line_cap_t CairoCap(TLineCap C) {
  switch (C) {
    case TLineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case TLineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case TLineCap::Flat: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t CairoJoin(TLineJoin J) {
  switch (J) {
    case TLineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case TLineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case TLineJoin::Miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

// Dash lengths cairo accepts: finite, none negative, not all zero.
bool UsableDashes(const std::vector<double>& Dashes) {
  double sum = 0;
  for (double d : Dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  return sum > 0;
}

uint8_t ClampByte(float V) { return static_cast<uint8_t>(std::clamp(V * 255 + 0.5f, 0.0f, 255.0f)); }

// The Source part of Picture with the colour matrix applied, as a surface of its own.
cairo_surface_t* RecolouredCopy(const TSurface& Picture, const TRectI& Source, const TColorMatrix& C) {
  const int32_t w = Source.Right - Source.Left, h = Source.Bottom - Source.Top;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) return out;
  cairo_surface_flush(out);
  cairo_surface_flush(Picture.Handle());
  uint8_t* dst = cairo_image_surface_get_data(out);
  const int32_t dstStride = cairo_image_surface_get_stride(out);
  const uint8_t* src = Picture.Rows();
  // Straight channels from premultiplied bytes: one factor per alpha.
  float unpremultiply[256];
  unpremultiply[0] = 0;
  for (int a = 1; a < 256; ++a) unpremultiply[a] = 1.0f / static_cast<float>(a);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(Source.Top + y) * Picture.Stride() + Source.Left * 4;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
    for (int32_t x = 0; x < w; ++x, s += 4, d += 4) {
      // Straight colours in, straight colours out, premultiplied again for the surface.
      const float k = unpremultiply[s[3]];
      const float v[4] = {s[2] * k, s[1] * k, s[0] * k, s[3] / 255.0f};
      float o[4];
      for (int c = 0; c < 4; ++c)
        o[c] = v[0] * C.M[0][c] + v[1] * C.M[1][c] + v[2] * C.M[2][c] + v[3] * C.M[3][c] + C.M[4][c];
      const float oa = std::clamp(o[3], 0.0f, 1.0f);
      d[0] = ClampByte(std::clamp(o[2], 0.0f, 1.0f) * oa);
      d[1] = ClampByte(std::clamp(o[1], 0.0f, 1.0f) * oa);
      d[2] = ClampByte(std::clamp(o[0], 0.0f, 1.0f) * oa);
      d[3] = ClampByte(oa);
    }
  }
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace

bool TColorMatrix::OnlyScalesAlpha() const {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c)
      if (!(r == 3 && c == 3) && M[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

void SelectFont(cairo_t* Context, const TGraphicsFont& Font) {
  cairo_set_font_face(Context, Font.FontFace());
  cairo_set_font_size(Context, Font.EmSize());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(Context, options);
  cairo_font_options_destroy(options);
}

std::vector<cairo_glyph_t> CairoGlyphs(std::span<const uint32_t> Glyphs, std::span<const TPointD> Origins) {
  const size_t n = std::min(Glyphs.size(), Origins.size());
  std::vector<cairo_glyph_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = {Glyphs[i], Origins[i].X, Origins[i].Y};
  return out;
}

TGraphics::TGraphics(TSurface& Target) : FTarget(Target), FContext(cairo_create(Target.Handle())) {
  PrepareDrawing();
  cairo_set_antialias(FContext, CairoAntialias(FState.Smoothing));
}

TGraphics::~TGraphics() {
  cairo_destroy(FContext);
  FTarget.Flush();
}

// --- state ---

void TGraphics::ApplyMatrix(bool Centred) {
  const TAffine& m = FState.Transform;
  // Centres on whole coordinates: half a pixel on from cairo's pixel edges.
  const double shift = Centred ? 0.5 : 0;
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.A11, m.A12, m.A21, m.A22, m.Dx + shift, m.Dy + shift);
  if (m.Invertible())
    cairo_set_matrix(FContext, &cm);
  else
    cairo_identity_matrix(FContext);
}

void TGraphics::PrepareDrawing() { ApplyMatrix(FState.Smoothing == TSmoothing::None); }

uint32_t TGraphics::Save() {
  cairo_save(FContext);
  FSaved.push_back(FState);
  if (FListener) FListener->StateSaved();
  return static_cast<uint32_t>(FSaved.size());
}

void TGraphics::Restore(uint32_t Token) {
  if (Token == 0 || Token > FSaved.size()) return;
  if (FListener) FListener->StateRestored(FSaved.size() - Token + 1);
  while (FSaved.size() >= Token) {
    cairo_restore(FContext);
    FState = FSaved.back();
    FSaved.pop_back();
  }
  PrepareDrawing();
}

void TGraphics::SetTransform(const TAffine& M) {
  FState.Transform = M;
  PrepareDrawing();
}

void TGraphics::ClipToDeviceRects(std::span<const TRectI> Rects) {
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  cairo_new_path(FContext);
  for (const TRectI& r : Rects)
    if (r.Right > r.Left && r.Bottom > r.Top) cairo_rectangle(FContext, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  // The path stays where it was drawn when the matrix goes back; the clip is made after
  // the restore, which would otherwise drop it.
  cairo_restore(FContext);
  cairo_set_fill_rule(FContext, CAIRO_FILL_RULE_WINDING);
  cairo_clip(FContext);
}

void TGraphics::ResetClip() {
  FState.Clipped = false;
  cairo_reset_clip(FContext);
  if (FHasDeviceClip) ClipToDeviceRects(FDeviceClip);
  if (FListener) FListener->ClipReset();
}

void TGraphics::SetClip(const TRectD& R) {
  ResetClip();
  IntersectClip(R);
}

void TGraphics::IntersectClip(const TRectD& R) {
  FState.Clipped = true;
  ApplyMatrix(true);
  cairo_new_path(FContext);
  cairo_rectangle(FContext, R.X, R.Y, R.Width, R.Height);
  cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  cairo_clip(FContext);
  cairo_set_antialias(FContext, CairoAntialias(FState.Smoothing));
  PrepareDrawing();
  if (FListener) FListener->ClipIntersected(R, FState.Transform);
}

void TGraphics::IntersectClip(const TGraphicsPath& Path) {
  FState.Clipped = true;
  ApplyMatrix(true);
  Path.Emit(FContext);
  cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  cairo_clip(FContext);
  cairo_set_antialias(FContext, CairoAntialias(FState.Smoothing));
  PrepareDrawing();
  if (FListener) FListener->ClipIntersected(Path, FState.Transform);
}

void TGraphics::IntersectDeviceClip(std::span<const TRectI> Rects, bool Keep) {
  if (Keep) {
    FDeviceClip.assign(Rects.begin(), Rects.end());
    FHasDeviceClip = true;
  } else {
    FState.Clipped = true;
  }
  ClipToDeviceRects(Rects);
}

void TGraphics::ExcludeDeviceClip(const TRectI& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  FState.Clipped = true;
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(FContext, &x1, &y1, &x2, &y2);
  cairo_new_path(FContext);
  // Everything the clip may hold, less the rectangle, by the even-odd rule.
  const double left = std::min<double>(std::floor(x1), R.Left) - 1, top = std::min<double>(std::floor(y1), R.Top) - 1;
  const double right = std::max<double>(std::ceil(x2), R.Right) + 1, bottom = std::max<double>(std::ceil(y2), R.Bottom) + 1;
  cairo_rectangle(FContext, left, top, right - left, bottom - top);
  cairo_rectangle(FContext, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  cairo_restore(FContext);
  cairo_set_fill_rule(FContext, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(FContext);
  cairo_set_fill_rule(FContext, CAIRO_FILL_RULE_WINDING);
}

TRectD TGraphics::ClipExtents() const {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  cairo_clip_extents(FContext, &x1, &y1, &x2, &y2);
  cairo_restore(FContext);
  if (!(x2 > x1) || !(y2 > y1)) return {};
  // The device box mapped back through the transform.
  const TAffine back = FState.Transform.Inverted();
  const TPointD corners[4] = {back.Map({x1, y1}), back.Map({x2, y1}), back.Map({x2, y2}), back.Map({x1, y2})};
  double l = corners[0].X, t = corners[0].Y, r = l, b = t;
  for (const TPointD& p : corners) {
    l = std::min(l, p.X);
    t = std::min(t, p.Y);
    r = std::max(r, p.X);
    b = std::max(b, p.Y);
  }
  return {l, t, r - l, b - t};
}

void TGraphics::SetSmoothing(TSmoothing Value) {
  FState.Smoothing = Value;
  cairo_set_antialias(FContext, CairoAntialias(Value));
  PrepareDrawing();
}

void TGraphics::SetCompositing(TCompositing Value) {
  FState.Compositing = Value;
  cairo_set_operator(FContext, Value == TCompositing::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

void TGraphics::SetInterpolation(TInterpolation Value) { FState.Interpolation = Value; }

// --- drawing ---

void TGraphics::Clear(uint32_t Color) {
  cairo_save(FContext);
  cairo_set_operator(FContext, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(FContext, Red(Color), Green(Color), Blue(Color), Alpha(Color));
  cairo_paint(FContext);
  cairo_restore(FContext);
  if (Drawing())
    FListener->PixelsChanged({0, 0, static_cast<double>(FTarget.Width()), static_cast<double>(FTarget.Height())});
}

void TGraphics::FillPath(const TPaint& Paint, const TGraphicsPath& Path) {
  Path.Emit(FContext);
  cairo_set_source(FContext, Paint.Pattern());
  cairo_fill(FContext);
  if (Drawing()) FListener->PathFilled(Paint, Path, FState.Transform);
}

void TGraphics::FillRectangle(const TPaint& Paint, const TRectD& R) {
  cairo_new_path(FContext);
  cairo_rectangle(FContext, R.X, R.Y, R.Width, R.Height);
  cairo_set_source(FContext, Paint.Pattern());
  cairo_fill(FContext);
  if (Drawing()) {
    TGraphicsPath rect;
    rect.AddRectangle(R);
    FListener->PathFilled(Paint, rect, FState.Transform);
  }
}

TRectD TGraphics::DeviceBox(const TRectD& R) const {
  const TAffine& m = FState.Transform;
  const TPointD corners[] = {m.Map({R.X, R.Y}), m.Map({R.Right(), R.Y}), m.Map({R.X, R.Bottom()}),
                             m.Map({R.Right(), R.Bottom()})};
  double l = corners[0].X, t = corners[0].Y, r = l, b = t;
  for (const TPointD& c : corners) {
    l = std::min(l, c.X);
    t = std::min(t, c.Y);
    r = std::max(r, c.X);
    b = std::max(b, c.Y);
  }
  return {l, t, r - l, b - t};
}

void TGraphics::ApplyStroke(const TStrokeStyle& Style) {
  double width = Style.Width;
  if (!(width > 0)) {
    // Zero strokes a single device pixel.
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(FContext, &dx, &dy);
    width = std::hypot(dx, dy);
  }
  cairo_set_line_width(FContext, width);
  cairo_set_line_join(FContext, CairoJoin(Style.Join));
  cairo_set_miter_limit(FContext, Style.MiterLimit);
  std::vector<double> dashes = Style.Dashes();
  if (UsableDashes(dashes)) {
    for (double& d : dashes) d *= width;
    cairo_set_dash(FContext, dashes.data(), static_cast<int>(dashes.size()), Style.DashOffset * width);
    // Cairo gives every dash the same ends; a dashed line takes the dash cap.
    cairo_set_line_cap(FContext, CairoCap(Style.DashCap));
  } else {
    cairo_set_dash(FContext, nullptr, 0, 0);
    cairo_set_line_cap(FContext, CairoCap(Style.StartCap));
  }
  cairo_set_source(FContext, Style.Paint.Pattern());
}

void TGraphics::StrokePath(const TStrokeStyle& Style, const TGraphicsPath& Path) {
  if (!Style.Inset || !(Style.Width > 0)) {
    Path.Emit(FContext);
    ApplyStroke(Style);
    cairo_stroke(FContext);
    if (Drawing()) FListener->PathStroked(Style, Path, FState.Transform);
    return;
  }
  // Inside the figure: a stroke twice as wide, clipped to the figure.
  cairo_save(FContext);
  Path.Emit(FContext);
  cairo_clip(FContext);
  Path.Emit(FContext);
  TStrokeStyle wide = Style;
  wide.Width = Style.Width * 2;
  ApplyStroke(wide);
  cairo_stroke(FContext);
  cairo_restore(FContext);
  if (Drawing()) FListener->PixelsChanged(DeviceBox(Path.Bounds()));
}

void TGraphics::DrawImage(const TSurface& Picture, const TRectD& Source, const TRectD& Dest,
                          const TColorMatrix* Colors) {
  if (Picture.Empty() || !(Source.Width > 0) || !(Source.Height > 0) || Dest.Width == 0 || Dest.Height == 0) return;
  // The source rectangle in whole pixels inside the picture.
  const TRectI src{std::max(0, static_cast<int32_t>(std::floor(Source.X))),
                   std::max(0, static_cast<int32_t>(std::floor(Source.Y))),
                   std::min(Picture.Width(), static_cast<int32_t>(std::ceil(Source.Right()))),
                   std::min(Picture.Height(), static_cast<int32_t>(std::ceil(Source.Bottom())))};
  if (src.Right <= src.Left || src.Bottom <= src.Top) return;
  double alpha = 1;
  cairo_surface_t* recoloured = nullptr;
  if (Colors && Colors->OnlyScalesAlpha())
    alpha = std::clamp(static_cast<double>(Colors->M[3][3]), 0.0, 1.0);
  else if (Colors)
    recoloured = RecolouredCopy(Picture, src, *Colors);
  cairo_save(FContext);
  ApplyMatrix(false);
  const TAffine& m = FState.Transform;
  const bool turned = m.A12 != 0 || m.A21 != 0;
  const bool whole = src.Left == 0 && src.Top == 0 && src.Right == Picture.Width() && src.Bottom == Picture.Height() &&
                     Source.X == 0 && Source.Y == 0 && Source.Width == src.Right && Source.Height == src.Bottom;
  cairo_new_path(FContext);
  // A whole picture under a turn ends at its own edges; anything else is bounded by
  // the rectangle, its edge pixels kept out to the rectangle's edge.
  const bool bounded = !(turned && whole);
  if (bounded) {
    cairo_rectangle(FContext, Dest.X, Dest.Y, Dest.Width, Dest.Height);
    if (alpha < 1) cairo_clip(FContext);
  }
  cairo_translate(FContext, Dest.X, Dest.Y);
  cairo_scale(FContext, Dest.Width / Source.Width, Dest.Height / Source.Height);
  if (recoloured)
    cairo_set_source_surface(FContext, recoloured, src.Left - Source.X, src.Top - Source.Y);
  else
    cairo_set_source_surface(FContext, Picture.Handle(), -Source.X, -Source.Y);
  cairo_pattern_t* pattern = cairo_get_source(FContext);
  cairo_pattern_set_filter(pattern, CairoFilter(FState.Interpolation));
  cairo_pattern_set_extend(pattern, bounded ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  if (alpha < 1 || !bounded)
    cairo_paint_with_alpha(FContext, alpha);
  else
    cairo_fill(FContext);
  cairo_restore(FContext);
  if (recoloured) cairo_surface_destroy(recoloured);
  if (Drawing()) FListener->PixelsChanged(DeviceBox(Dest));
}

void TGraphics::DrawRecording(const TSurface& Recording) {
  if (Recording.Empty()) return;
  cairo_save(FContext);
  ApplyMatrix(false);
  cairo_set_source_surface(FContext, Recording.Handle(), 0, 0);
  cairo_paint(FContext);
  cairo_restore(FContext);
  if (Drawing())
    FListener->PixelsChanged(
        DeviceBox({0, 0, static_cast<double>(Recording.Width()), static_cast<double>(Recording.Height())}));
}

void TGraphics::GradientFillRect(const TRectD& R, uint32_t From, uint32_t To, bool Vertical) {
  if (!(R.Width > 0) || !(R.Height > 0)) return;
  cairo_save(FContext);
  ApplyMatrix(true);
  cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  cairo_pattern_t* pattern = Vertical ? cairo_pattern_create_linear(0, R.Y, 0, R.Bottom())
                                      : cairo_pattern_create_linear(R.X, 0, R.Right(), 0);
  cairo_pattern_add_color_stop_rgb(pattern, 0, Red(From), Green(From), Blue(From));
  cairo_pattern_add_color_stop_rgb(pattern, 1, Red(To), Green(To), Blue(To));
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_new_path(FContext);
  cairo_rectangle(FContext, R.X, R.Y, R.Width, R.Height);
  cairo_set_source(FContext, pattern);
  cairo_fill(FContext);
  cairo_pattern_destroy(pattern);
  cairo_restore(FContext);
  PrepareDrawing();
  if (Drawing()) FListener->PixelsChanged(DeviceBox(R));
}

void TGraphics::GradientFillTriangles(std::span<const TMeshVertex> Vertices, std::span<const TMeshTriangle> Triangles) {
  // Rasterised here, one pixel per centre inside a triangle (edges included), the
  // colour interpolated across it: cairo's own mesh patterns cost far more per pixel.
  // Pixel centres lie on whole device coordinates, as for all aliased drawing.
  const TAffine& m = FState.Transform;
  struct TCorner {
    double X, Y, R, G, B;
  };
  std::vector<std::array<TCorner, 3>> device;
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  const auto channel = [](uint16_t V) { return std::min(255.0, V / 256.0); };
  for (const TMeshTriangle& t : Triangles) {
    if (t.A >= Vertices.size() || t.B >= Vertices.size() || t.C >= Vertices.size()) continue;
    std::array<TCorner, 3> tri{};
    const uint32_t index[3] = {t.A, t.B, t.C};
    for (int k = 0; k < 3; ++k) {
      const TMeshVertex& v = Vertices[index[k]];
      const TPointD p = m.Map({v.X, v.Y});
      tri[static_cast<size_t>(k)] = {p.X, p.Y, channel(v.Red), channel(v.Green), channel(v.Blue)};
      left = std::min(left, p.X);
      top = std::min(top, p.Y);
      right = std::max(right, p.X);
      bottom = std::max(bottom, p.Y);
    }
    device.push_back(tri);
  }
  if (device.empty()) return;
  // Only what the surface and the clip let through is rasterised.
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  cairo_clip_extents(FContext, &cx1, &cy1, &cx2, &cy2);
  cairo_restore(FContext);
  const int32_t x0 = static_cast<int32_t>(std::max(std::ceil(left), std::floor(cx1)));
  const int32_t y0 = static_cast<int32_t>(std::max(std::ceil(top), std::floor(cy1)));
  const int32_t x1 = static_cast<int32_t>(std::min(std::floor(right), std::ceil(cx2) - 1));
  const int32_t y1 = static_cast<int32_t>(std::min(std::floor(bottom), std::ceil(cy2) - 1));
  if (x1 < x0 || y1 < y0) return;
  TSurface pixels(x1 - x0 + 1, y1 - y0 + 1);
  if (pixels.Empty()) return;
  pixels.Flush();
  uint8_t* rows = pixels.Rows();
  const int32_t stride = pixels.Stride();
  for (const auto& tri : device) {
    const TCorner &a = tri[0], &b = tri[1], &c = tri[2];
    const double area = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    if (area == 0) continue;
    const int32_t tx0 = std::max(x0, static_cast<int32_t>(std::ceil(std::min({a.X, b.X, c.X}))));
    const int32_t tx1 = std::min(x1, static_cast<int32_t>(std::floor(std::max({a.X, b.X, c.X}))));
    const int32_t ty0 = std::max(y0, static_cast<int32_t>(std::ceil(std::min({a.Y, b.Y, c.Y}))));
    const int32_t ty1 = std::min(y1, static_cast<int32_t>(std::floor(std::max({a.Y, b.Y, c.Y}))));
    const TCorner* corners[3] = {&a, &b, &c};
    for (int32_t y = ty0; y <= ty1; ++y) {
      // The triangle's span on this row, from the edges that cross it.
      double sl = 1e300, sr = -1e300;
      for (int k = 0; k < 3; ++k) {
        const TCorner& p = *corners[k];
        const TCorner& q = *corners[(k + 1) % 3];
        if ((p.Y <= y && y <= q.Y) || (q.Y <= y && y <= p.Y)) {
          const double x = p.Y == q.Y ? std::min(p.X, q.X) : p.X + (q.X - p.X) * (y - p.Y) / (q.Y - p.Y);
          const double xe = p.Y == q.Y ? std::max(p.X, q.X) : x;
          sl = std::min(sl, x);
          sr = std::max(sr, xe);
        }
      }
      const int32_t sx0 = std::max(tx0, static_cast<int32_t>(std::ceil(sl - 1e-9)));
      const int32_t sx1 = std::min(tx1, static_cast<int32_t>(std::floor(sr + 1e-9)));
      auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(y - y0) * stride);
      for (int32_t x = sx0; x <= sx1; ++x) {
        // Barycentric weights of the pixel centre; all of one sign inside.
        const double wa = ((b.X - x) * (c.Y - y) - (c.X - x) * (b.Y - y)) / area;
        const double wb = ((c.X - x) * (a.Y - y) - (a.X - x) * (c.Y - y)) / area;
        const double wc = 1 - wa - wb;
        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
        const auto mix = [&](double A, double B, double C) {
          return static_cast<uint32_t>(std::clamp(A * wa + B * wb + C * wc + 0.5, 0.0, 255.0));
        };
        row[x - x0] = 0xFF000000 | mix(a.R, b.R, c.R) << 16 | mix(a.G, b.G, c.G) << 8 | mix(a.B, b.B, c.B);
      }
    }
  }
  pixels.MarkDirty();
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  cairo_set_source_surface(FContext, pixels.Handle(), x0, y0);
  cairo_paint(FContext);
  cairo_restore(FContext);
  if (Drawing()) FListener->PixelsChanged({static_cast<double>(x0), static_cast<double>(y0),
                                           static_cast<double>(pixels.Width()), static_cast<double>(pixels.Height())});
}

void TGraphics::PushLayer() {
  ++FLayers;
  cairo_push_group(FContext);
}

void TGraphics::PopLayerThroughStroke(const TStrokeStyle& Style, const TGraphicsPath& Path) {
  if (FLayers <= 0) return;
  --FLayers;
  cairo_pattern_t* layer = cairo_pop_group(FContext);
  cairo_set_antialias(FContext, CairoAntialias(FState.Smoothing));
  PrepareDrawing();
  Path.Emit(FContext);
  TStrokeStyle geometry = Style;
  ApplyStroke(geometry);
  cairo_set_source(FContext, layer);
  cairo_stroke(FContext);
  cairo_pattern_destroy(layer);
  if (Drawing()) {
    TRectD box = DeviceBox(Path.Bounds());
    const double k = Style.Width * (std::fabs(FState.Transform.A11) + std::fabs(FState.Transform.A12)) + 1;
    FListener->PixelsChanged({box.X - k, box.Y - k, box.Width + 2 * k, box.Height + 2 * k});
  }
}

void TGraphics::AddGlyphOutlines(TGraphicsPath& Path, const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                                 std::span<const TPointD> Origins) {
  if (Glyphs.empty() || !Font.FontFace()) return;
  // The context's own scaled fonts and glyph cache serve, unlike a scratch surface's.
  cairo_save(FContext);
  SelectFont(FContext, Font);
  const std::vector<cairo_glyph_t> glyphs = CairoGlyphs(Glyphs, Origins);
  cairo_new_path(FContext);
  cairo_glyph_path(FContext, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo_path_t* path = cairo_copy_path(FContext);
  cairo_new_path(FContext);
  cairo_restore(FContext);
  Path.AddCairoPath(path);
  cairo_path_destroy(path);
}

void TGraphics::DrawGlyphs(const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                           std::span<const TPointD> Origins, const TPaint& Paint) {
  if (Glyphs.empty() || !Font.FontFace()) return;
  SelectFont(FContext, Font);
  const std::vector<cairo_glyph_t> glyphs = CairoGlyphs(Glyphs, Origins);
  cairo_set_source(FContext, Paint.Pattern());
  cairo_show_glyphs(FContext, glyphs.data(), static_cast<int>(glyphs.size()));
  if (Drawing()) FListener->GlyphsDrawn(Font, Glyphs, Origins, Paint, FState.Transform);
}

}  // namespace platform::graphics
