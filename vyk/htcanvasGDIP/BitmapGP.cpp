#include "vyk/htcanvasGDIP/BitmapGP.h"

#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"

namespace vyk {

using platform::graphics::TGraphics;
using platform::graphics::TPaintTarget;
using platform::graphics::TSurface;

HT_BITMAP_CLASS_IMPL(THtBitmapGP, THtBitmap);

namespace {

// Src's pixels (a whole surface) onto Dest at (X, Y), replacing what is there.
void CopyPixels(TSurface& Dest, const TSurface& Src, double X, double Y, double SrcX = 0, double SrcY = 0,
                double W = -1, double H = -1) {
  if (W < 0) W = Src.Width();
  if (H < 0) H = Src.Height();
  cairo_t* cr = cairo_create(Dest.Handle());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, X, Y, W, H);
  cairo_clip(cr);
  cairo_set_source_surface(cr, Src.Handle(), X - SrcX, Y - SrcY);
  cairo_paint(cr);
  cairo_destroy(cr);
  Dest.Flush();
}

}  // namespace

TSurface* HtSurfaceOf(TPaintTarget* Target) {
  if (auto* s = dynamic_cast<TSurface*>(Target)) return s;
  if (auto* g = dynamic_cast<TGraphics*>(Target)) return &g->Target();
  if (auto* b = dynamic_cast<THtBitmapGP*>(Target)) return b->Handle();
  return nullptr;
}

THtBitmapGP::THtBitmapGP(int32_t AWidth, int32_t AHeight, bool DIB) : THtBitmap(AWidth, AHeight, DIB) {
  VerticalInverted = 1;
  SetSize(AWidth, AHeight);
}

THtBitmapGP::~THtBitmapGP() = default;

void* THtBitmapGP::GetCanvas() { return static_cast<TPaintTarget*>(this); }

void* THtBitmapGP::GetBuffer() { return FBitmap.empty() ? nullptr : FBitmap.data(); }

void THtBitmapGP::SetSize(int32_t NewWidth, int32_t NewHeight) {
  if (FSurface && NewWidth == FWidth && NewHeight == FHeight) return;
  if (NewWidth < 0 || NewHeight < 0 || int64_t{NewWidth} * NewHeight > kMaxPixels)
    throw platform::EInOutError("A bitmap of " + std::to_string(NewWidth) + " x " + std::to_string(NewHeight) +
                                " pixels cannot be made");
  // The old pixels outlive the surface over them, which goes once their content is copied.
  std::vector<uint8_t> oldBits = std::move(FBitmap);
  std::unique_ptr<TSurface> old = std::move(FSurface);
  const int32_t oldW = FWidth, oldH = FHeight;
  FWidth = FHeight = 0;
  FBitmap.clear();
  if (int64_t{NewWidth} * NewHeight == 0) return;
  const size_t stride = static_cast<size_t>(NewWidth) * 4;
  FBitmap.assign(stride * static_cast<size_t>(NewHeight), 0);
  // Bottom-up: the picture's top row is the last in memory.
  FSurface = std::make_unique<TSurface>(FBitmap.data() + stride * (NewHeight - 1), NewWidth, NewHeight,
                                        -static_cast<int32_t>(stride));
  FWidth = NewWidth;
  FHeight = NewHeight;
  if (old && !old->Empty()) {
    if (VerticalInverted < 0)
      CopyPixels(*FSurface, *old, 0, std::min(0, NewHeight - oldH), 0, 0, std::min(oldW, NewWidth),
                 std::max(oldH, NewHeight));
    else
      CopyPixels(*FSurface, *old, 0, 0, 0, 0, std::min(oldW, NewWidth), std::min(oldH, NewHeight));
  }
}

void THtBitmapGP::FillRect(const TRect& R, uint32_t Color) {
  if (FBitmap.empty()) return;
  FSurface->Flush();
  FillPixelsPremultiplied(reinterpret_cast<uint32_t*>(FBitmap.data()), FWidth, FHeight, R, Color);
  FSurface->MarkDirty();
}

void THtBitmapGP::CopyFromCanvas(void* Canvas, const TRect& R) {
  TSurface* source = HtSurfaceOf(static_cast<TPaintTarget*>(Canvas));
  if (!FSurface || !source || source->Empty()) return;
  source->Flush();
  CopyPixels(*FSurface, *source, 0, 0, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

void THtBitmapGP::DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool AlphaBlend) {
  auto* target = static_cast<TPaintTarget*>(Canvas);
  TSurface* surface = HtSurfaceOf(target);
  if (!FSurface || !surface) return;
  FSurface->Flush();
  if (!AlphaBlend) {
    const int32_t x = HtRoundToInt(R.Left), y = HtRoundToInt(R.Top);
    if (VerticalInverted >= 0) {
      CopyPixels(*surface, *FSurface, x, y);
      return;
    }
    // A top-down buffer is set in with its rows the other way up.
    auto flipped = std::make_unique<TSurface>(FWidth, FHeight);
    {
      TGraphics g(*flipped);
      g.SetTransform({1, 0, 0, -1, 0, static_cast<double>(FHeight)});
      g.SetCompositing(platform::graphics::TCompositing::SourceCopy);
      g.DrawImage(*FSurface, {0, 0, double(FWidth), double(FHeight)}, {0, 0, double(FWidth), double(FHeight)});
    }
    CopyPixels(*surface, *flipped, x, y);
    return;
  }
  const TRect d = HtRectFToRect(R);
  platform::graphics::TColorMatrix alpha;
  alpha.M[3][3] = static_cast<float>(Alpha) / 255;
  const auto draw = [&](TGraphics& g) {
    const uint32_t saved = g.Save();
    if (VerticalInverted < 0) g.SetTransform(g.Transform().Then({1, 0, 0, -1, 0, static_cast<double>(FHeight)}));
    g.DrawImage(*FSurface, {0, 0, double(FWidth), double(FHeight)},
                {double(d.Left), double(d.Top), double(d.Right - d.Left), double(d.Bottom - d.Top)}, &alpha);
    g.Restore(saved);
  };
  if (auto* graphics = dynamic_cast<TGraphics*>(target)) {
    draw(*graphics);
  } else {
    TGraphics own(*surface);
    draw(own);
  }
}

void THtBitmapGP::ApplyClipPath(const THtCustomPath& APath) {
  ClipPath.Reset();
  for (int32_t i = 0; i < APath.Count(); ++i) {
    const THtPathRec& r = *APath.GetRec(i);
    const platform::graphics::TPointD p{std::nearbyint(r.Point.X), std::nearbyint(r.Point.Y)};
    if (r.Kind == prMoveTo) {
      ClipPath.StartFigure();
      ClipPath.AddLines(std::span(&p, 1));
    } else if (r.Kind == prLineTo) {
      ClipPath.AddLine(ClipPath.LastPoint(), p);
    }
  }
}

void THtBitmapGP::ScaleIntoRect(const TRectF& NewRect) {
  if (!FSurface) return;
  const int32_t w = HtRoundToInt(NewRect.Right - NewRect.Left), h = HtRoundToInt(NewRect.Bottom - NewRect.Top);
  if (w <= 0 || h <= 0) return;
  const std::unique_ptr<TSurface> copy = FSurface->Copy();
  const int32_t x = HtRoundToInt(NewRect.Left), y = HtRoundToInt(NewRect.Top);
  TGraphics g(*FSurface);
  g.SetCompositing(platform::graphics::TCompositing::SourceCopy);
  g.SetInterpolation(platform::graphics::TInterpolation::Bilinear);
  // Clipped to the bitmap by the surface itself.
  if (VerticalInverted < 0) g.SetTransform({1, 0, 0, -1, 0, static_cast<double>(FHeight)});
  g.DrawImage(*copy, {0, 0, double(FWidth), double(FHeight)}, {double(x), double(y), double(w), double(h)});
}

}  // namespace vyk
