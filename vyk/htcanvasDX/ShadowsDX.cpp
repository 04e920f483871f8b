// Box shadows and blur of THtCanvasDX. Shadows of boxes whose corners share one
// radius are drawn here: small boxes as one blurred bitmap of the whole shadow, large
// ones nine-slice fashion from one blurred corner tile and two one-pixel edge strips,
// kept in the blur cache; inset shadows and shadows with several radii go to the
// base's drawing. BlurRect blurs what is drawn in a rectangle with a Gaussian blur
// whose border is transparent.
#include "vyk/htcanvasDX/ShadowsDX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/Surface.h"
#include "platform/rtl/Bitmap.h"
#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXGeometry.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/PathDX.h"
#include "vyk/htdirect2d.h"
#include "vyk/htutils/Blur.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TRectD;
using platform::graphics::TSurface;

namespace {

// A bound on the work of a hostile blur: the slice of a sliced shadow and the margin
// of a small one go no further (the kernel stops at 30 taps long before).
constexpr int32_t kMaxShadowSlice = 1024;
// The Gaussian kernel takes a deviation below this.
constexpr float kMaxSigma = 999;

int32_t Ceil(double X) {
  if (!(X > 0)) return 0;
  return static_cast<int32_t>(std::min(std::ceil(X), 1e9));
}

bool Blurs(float Blur) { return Blur > 0.1f; }

// A zeroed 32-bit bitmap of W x H, and a surface over its rows for a target to draw on.
struct TShadowBitmap {
  platform::TBitmap Bitmap;
  std::unique_ptr<TSurface> View;

  TShadowBitmap(int32_t W, int32_t H) {
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
    Bitmap.SetSize(W, H);
    // Bottom-up rows: the top row lies highest in memory.
    if (W > 0 && H > 0) View = std::make_unique<TSurface>(Bitmap.ScanLine(0), W, H, -Bitmap.Stride());
  }
};

// Clears the inside of the rounded rectangle (X1, Y1) - (X2, Y2) of radius R.
void ClearRoundRect(platform::TBitmap& Bitmap, double X1, double Y1, double X2, double Y2, double R) {
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  const auto clearSpan = [&](int32_t Y, int32_t From, int32_t To) {
    if (Y < 0 || Y >= height) return;
    From = std::max(From, 0);
    To = std::min(To, width);
    if (To > From) std::memset(Bitmap.ScanLine(Y) + 4 * From, 0, static_cast<size_t>(To - From) * 4);
  };
  const int32_t corner = static_cast<int32_t>(std::trunc(R));
  const int32_t top = HtRoundToInt(Y1), bottom = HtRoundToInt(Y2);
  for (int32_t i = 0; i < corner; ++i) {
    // The row's distance from the line through the corners' centres.
    const double d = R - i - 0.5;
    const double k = std::sqrt(std::max(0.0, R * R - d * d));
    const int32_t from = HtRoundToInt(X1 + R - k), to = static_cast<int32_t>(std::trunc(X2 - R + k));
    clearSpan(top + i, from, to);
    clearSpan(bottom - 1 - i, from, to);
  }
  const int32_t left = HtRoundToInt(X1), count = HtRoundToInt(X2 - left);
  for (int32_t y = top + corner; y < bottom - corner; ++y) clearSpan(y, left, left + count);
}

// The mask that keeps a sliced shadow outside the element: the shadow's outer box
// with the element's own box (inset by half a pixel) cut out.
std::shared_ptr<TDXGeometry> OutsideElement(const TRectF& Box, const THtShadowProps& Props, int32_t S) {
  THtPathDX path(true);
  const float l = Box.Left, t = Box.Top, r = Box.Right, b = Box.Bottom, s = static_cast<float>(S);
  path.MoveTo(l - s, t - s);
  path.LineTo(r + s, t - s);
  path.LineTo(r + s, b + s);
  path.LineTo(l - s, b + s);
  path.CloseFigure();
  const float el = l - Props.HOffset + 0.5f, et = t - Props.VOffset + 0.5f;
  const float er = r - Props.HOffset - 0.5f, eb = b - Props.VOffset - 0.5f;
  const float rad = Props.MaxBorderRadius;
  if (rad < 1) {
    path.MoveTo(el, et);
    path.LineTo(er, et);
    path.LineTo(er, eb);
    path.LineTo(el, eb);
  } else {
    path.AddArc(el, et, 2 * rad, 2 * rad, 270, -90, 1);
    path.AddArc(el, eb - 2 * rad, 2 * rad, 2 * rad, 180, -90, 1);
    path.AddArc(er - 2 * rad, eb - 2 * rad, 2 * rad, 2 * rad, 90, -90, 1);
    path.AddArc(er - 2 * rad, et, 2 * rad, 2 * rad, 0, -90, 1);
  }
  path.CloseFigure();
  path.EndPath();
  return path.Geometry();
}

}  // namespace

TDXBlurCache::TDXBlurCache() = default;

TDXBlurCache::~TDXBlurCache() = default;

bool TDXBlurCache::Same(int32_t AMaxBorderRadius, float ARadius, uint32_t AColor, bool ASmall, float AW, float AH,
                        int32_t ASlice, float AHOffset, float AVOffset) {
  const bool have = ASmall ? BA != nullptr : BR != nullptr;
  bool same = have && MaxBorderRadius == AMaxBorderRadius && std::fabs(Radius - ARadius) <= 0.5f && Color == AColor &&
              Small == ASmall && Slice == ASlice;
  if (same && ASmall)
    same = std::fabs(W - AW) <= 0.5f && std::fabs(H - AH) <= 0.5f && std::fabs(HOffset - AHOffset) <= 0.5f &&
           std::fabs(VOffset - AVOffset) <= 0.5f;
  if (same) return true;
  MaxBorderRadius = AMaxBorderRadius;
  Radius = ARadius;
  Color = AColor;
  Small = ASmall;
  W = AW;
  H = AH;
  Slice = ASlice;
  HOffset = AHOffset;
  VOffset = AVOffset;
  return false;
}

void THtCanvasDX::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  if (!FContext) return;
  const TRectF& R = Props.R;
  const int32_t b = HtRoundToInt(2.0 * Props.Blur);
  const TRect box{HtRoundToInt(R.Left + Props.HOffset), HtRoundToInt(R.Top + Props.VOffset),
                  HtRoundToInt(R.Right + Props.HOffset), HtRoundToInt(R.Bottom + Props.VOffset)};
  THtMatrixData inverse = FCurrentMatrix;
  inverse.Inverse();
  const TRect clip = HtRectFToRect(inverse.TransformRect(HtRectToRectF(Scene.ClipRect)));
  const int64_t left = int64_t{std::max(box.Left, clip.Left)} - b, right = int64_t{std::min(box.Right, clip.Right)} + b;
  const int64_t top = int64_t{std::max(box.Top, clip.Top)} - b, bottom = int64_t{std::min(box.Bottom, clip.Bottom)} + b;
  if (right <= left || bottom <= top) return;
  if (!FBlurCache) FBlurCache = std::make_unique<TDXBlurCache>();
  if (!Props.OneBorderRadius || Props.Inset) {
    THtCanvas::DrawShadow(Path, Props);
    return;
  }
  DrawSlicedShadow(HtRectToRectF(box), Path, Props);
}

void THtCanvasDX::DrawSlicedShadow(const TRectF& Box, THtPath* Path, const THtShadowProps& Props) {
  const float L = Box.Left, T = Box.Top, R = Box.Right, B = Box.Bottom;
  const int32_t rad = Ceil(Props.MaxBorderRadius);
  const int32_t S = std::min(kMaxShadowSlice, std::max({2 * rad, Ceil(2.5 * Props.Blur), 3, Ceil(Props.HOffset)}));
  const int32_t q = S / 4, D = 2 * S;
  const int32_t W = HtRoundToInt(R - L), H = HtRoundToInt(B - T);
  if (auto* dx = dynamic_cast<THtPathDX*>(Path); dx && !dx->Closed()) dx->EndPath();
  if (int64_t{W} * H < 10000) {
    DrawSmallShadow(Path, Props);
    return;
  }
  const bool layer = !Props.HasBackground;
  if (layer) {
    TDXLayerParameters p;
    p.ContentBounds = {static_cast<double>(L) - S, static_cast<double>(T) - S, static_cast<double>(R) - L + 2.0 * S,
                       static_cast<double>(B) - T + 2.0 * S};
    p.MaskAntialias = TDXAntialias::Aliased;
    p.GeometricMask = OutsideElement(Box, Props, S);
    FContext->PushLayer(p);
  }
  TDXBlurCache& cache = *FBlurCache;
  if (!cache.Same(rad, Props.Blur, Props.Color, false, static_cast<float>(W), static_cast<float>(H), S)) {
    TShadowBitmap tile(D, D);
    std::unique_ptr<TDXRenderTarget> target = D2DHelper()->CreateDCRenderTarget();
    if (!tile.View || !target || target->BindDC(tile.View.get(), {0, 0, D, D}) != platform::com::S_OK) {
      if (layer) FContext->PopLayer();
      return;
    }
    target->BeginDraw();
    if (Props.MaxBorderRadius == 0) target->Clear(0);
    const auto brush = TDXBrush::Solid(Props.Color);
    const double s = S, d = D;
    if (Props.MaxBorderRadius < 1) {
      target->FillRectangle({0, s, s, s}, *brush);
    } else {
      // The rounded corner's upper-right end at tile point (S, S) is the box's corner.
      target->SetAntialiasMode(TDXAntialias::Aliased);
      target->FillRoundedRectangle({-5 * d, s, s + 5 * d, 5 * d - s}, Props.MaxBorderRadius, Props.MaxBorderRadius,
                                   *brush);
    }
    target->EndDraw();
    if (Blurs(Props.Blur)) {
      THtGaussKernel kernel;
      HtGaussKernel(kernel, std::min(Props.Blur, kMaxSigma), 255, 1);
      BlurBitmapRect(tile.Bitmap, kernel, {0, 0, D - 1, D - 1}, {-1, -1, -1, -1});
    }
    cache.BA = HtBitmapRectToD2D(tile.Bitmap, {q, 0, D, D - q - 1});
    // The profile across an edge: the row just below the corner tile, as a row and,
    // reversed, as a column.
    auto row = HtBitmapRectToD2D(tile.Bitmap, {0, D - q - 1, D, D - q});
    auto column = std::make_shared<TSurface>(1, D);
    if (!row || !cache.BA || column->Empty()) {
      cache.BR.reset();
      if (layer) FContext->PopLayer();
      return;
    }
    column->Flush();
    for (int32_t k = 0; k < D; ++k)
      std::memcpy(column->Rows() + static_cast<ptrdiff_t>(D - 1 - k) * column->Stride(), row->Rows() + 4 * k, 4);
    column->MarkDirty();
    cache.BR = TDXBrush::BitmapBrush(std::move(row), TDXExtend::Clamp, TDXExtend::Mirror, TDXInterpolation::Linear, 1, {});
    cache.BT = TDXBrush::BitmapBrush(std::move(column), TDXExtend::Clamp, TDXExtend::Mirror, TDXInterpolation::Linear, 1,
                                     {});
    ++cache.Builds;
  }
  const double opacity = Props.Opacity / 255.0;
  const double s = S, d = D, dq = D - q;
  if (Props.HOffset > S || Props.VOffset > S) {
    // The middle shows beside the element: painted, overlapping the edges a pixel.
    TDXBrush& solid = SetSolidColor(Props.Color);
    solid.SetOpacity(opacity);
    FContext->FillRectangle({L + s - q - 1, T + s - q - 1, (R - s + q + 1) - (L + s - q - 1),
                             (B - s + q + 1) - (T + s - q - 1)},
                            solid);
    solid.SetOpacity(1);
  }
  SetSmoothingMode(false);
  cache.BR->SetOpacity(opacity);
  cache.BT->SetOpacity(opacity);
  const TAffine t0 = FContext->Transform();
  const auto place = [&](double ScaleX, double ScaleY, double X, double Y) {
    FContext->SetTransform(TAffine{ScaleX, 0, 0, ScaleY, X, Y}.Then(t0));
  };
  // Tile column t lies at x = R - S + t on the right, x = L + S - t on the left; tile
  // row r at y = T - S + r at the top, y = B + S - r at the bottom.
  place(1, 1, R - s, 0);
  FContext->FillRectangle({0, T + s - q, dq, (B - s + q) - (T + s - q)}, *cache.BR);
  place(-1, 1, L + s, 0);
  FContext->FillRectangle({0, T + s - q, dq, (B - s + q) - (T + s - q)}, *cache.BR);
  place(1, 1, 0, T - s);
  FContext->FillRectangle({L + s - q, 0, (R - s + q) - (L + s - q), dq}, *cache.BT);
  place(1, -1, 0, B + s);
  FContext->FillRectangle({L + s - q, 0.5, (R - s + q) - (L + s - q), dq}, *cache.BT);
  const TRectD corner{static_cast<double>(q), 0, d - q, dq};
  place(1, 1, R - s, T - s);
  FContext->DrawBitmap(*cache.BA, corner, opacity, TDXInterpolation::Linear);
  place(-1, 1, L + s, T - s);
  FContext->DrawBitmap(*cache.BA, corner, opacity, TDXInterpolation::Linear);
  place(-1, -1, L + s, B + s);
  FContext->DrawBitmap(*cache.BA, corner, opacity, TDXInterpolation::Linear);
  place(1, -1, R - s, B + s);
  FContext->DrawBitmap(*cache.BA, corner, opacity, TDXInterpolation::Linear);
  FContext->SetTransform(t0);
  if (layer) FContext->PopLayer();
}

void THtCanvasDX::DrawSmallShadow(THtPath* Path, const THtShadowProps& Props) {
  const TRectF& R = Props.R;
  const double rw = static_cast<double>(R.Right) - R.Left, rh = static_cast<double>(R.Bottom) - R.Top;
  const int32_t e = std::min(kMaxShadowSlice, Ceil(2.5 * Props.Blur));
  const int32_t w = HtRoundToInt(rw + 2 * e), h = HtRoundToInt(rh + 2 * e);
  if (w <= 0 || h <= 0) return;
  TDXBlurCache& cache = *FBlurCache;
  if (!cache.Same(HtRoundToInt(Props.MaxBorderRadius), Props.Blur, Props.Color, true, static_cast<float>(rw),
                  static_cast<float>(rh), 0, Props.HOffset, Props.VOffset)) {
    TShadowBitmap shadow(w, h);
    std::unique_ptr<TDXRenderTarget> target = D2DHelper()->CreateDCRenderTarget();
    if (!shadow.View || !target || target->BindDC(shadow.View.get(), {0, 0, w, h}) != platform::com::S_OK) {
      cache.BA.reset();
      return;
    }
    const TAffine place = TAffine::Translation(e - static_cast<double>(R.Left), e - static_cast<double>(R.Top));
    target->BeginDraw();
    target->SetTransform(place);
    const auto brush = TDXBrush::Solid(Props.Color);
    std::unique_ptr<THtPathDX> scratch;
    if (const THtPathDX* path = GeometryPath(Path, scratch)) {
      target->SetAntialiasMode(TDXAntialias::Aliased);
      target->FillGeometry(*path->Geometry(), *brush);
    } else if (Props.MaxBorderRadius < 1) {
      target->FillRectangle({R.Left, R.Top, rw, rh}, *brush);
    } else {
      target->SetAntialiasMode(TDXAntialias::Aliased);
      target->FillRoundedRectangle({R.Left, R.Top, rw, rh}, Props.MaxBorderRadius, Props.MaxBorderRadius, *brush);
    }
    target->EndDraw();
    if (Blurs(Props.Blur))
      BlurBitmap(shadow.Bitmap, {e, e, w - e, h - e}, std::min(Props.Blur, kMaxSigma), Props.Color,
                 Ceil(Props.MaxBorderRadius), Props.OneBorderRadius);
    // The shadow never shows beneath the element.
    if (Props.MaxBorderRadius <= 1) {
      target->BeginDraw();
      target->SetTransform(place);
      target->PushAxisAlignedClip({R.Left - Props.HOffset, R.Top - Props.VOffset, rw - 1, rh - 1},
                                  TDXAntialias::Aliased);
      target->Clear(0);
      target->PopAxisAlignedClip();
      target->EndDraw();
    } else {
      ClearRoundRect(shadow.Bitmap, e - Props.HOffset, e - Props.VOffset, e - Props.HOffset + rw,
                     e - Props.VOffset + rh, Props.MaxBorderRadius);
    }
    cache.BA = HtBitmapToD2D(shadow.Bitmap);
    ++cache.Builds;
  }
  if (!cache.BA) return;
  FContext->DrawBitmap(*cache.BA, {R.Left - e + static_cast<double>(Props.HOffset), R.Top - e + static_cast<double>(Props.VOffset),
                                   static_cast<double>(w), static_cast<double>(h)},
                       Props.Opacity / 255.0, TDXInterpolation::Linear);
}

void THtCanvasDX::BlurRect(const TRectF& R, THtPath*, float BlurRadius) {
  if (!FContext || !(BlurRadius > 0)) return;
  const TAffine t0 = FContext->Transform();
  const platform::graphics::TPointD corners[] = {t0.Map({R.Left, R.Top}), t0.Map({R.Right, R.Top}),
                                                 t0.Map({R.Left, R.Bottom}), t0.Map({R.Right, R.Bottom})};
  double l = corners[0].X, t = corners[0].Y, r = l, b = t;
  for (const auto& c : corners) {
    l = std::min(l, c.X);
    t = std::min(t, c.Y);
    r = std::max(r, c.X);
    b = std::max(b, c.Y);
  }
  const int32_t w = Ceil(r - l), h = Ceil(b - t);
  if (w <= 0 || h <= 0 || int64_t{w} * h > TSurface::kMaxPixels) return;
  const TRect d = HtRectFToRect({static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)});
  // A deviation this small changes no pixel.
  if (!Blurs(BlurRadius)) return;
  THtGaussKernel kernel;
  HtGaussKernel(kernel, std::min(BlurRadius, kMaxSigma), 255, 1);
  // Around the pixels, a transparent border as wide as the kernel: the blur's edges
  // fade out.
  const int32_t pad = kernel.Radius;
  TShadowBitmap padded(w + 2 * pad, h + 2 * pad);
  if (!padded.View) return;
  if (FContext->CopyFromRenderTarget(*padded.View, pad, pad, {d.Left, d.Top, d.Left + w, d.Top + h}) !=
      platform::com::S_OK)
    return;
  padded.View->Flush();
  BlurBitmapRect(padded.Bitmap, kernel, {0, 0, w + 2 * pad - 1, h + 2 * pad - 1}, {-1, -1, -1, -1});
  const std::shared_ptr<TSurface> blurred = HtBitmapRectToD2D(padded.Bitmap, {pad, pad, pad + w, pad + h});
  if (!blurred) return;
  FContext->SetTransform({});
  const TRectD device{static_cast<double>(d.Left), static_cast<double>(d.Top), static_cast<double>(w),
                      static_cast<double>(h)};
  FContext->PushAxisAlignedClip(device, TDXAntialias::Aliased);
  FContext->DrawBitmap(*blurred, device, 1, TDXInterpolation::NearestNeighbor);
  FContext->SetTransform(t0);
  FContext->PopAxisAlignedClip();
}

}  // namespace vyk
