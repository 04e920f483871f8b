// How THtCanvasDX puts pictures on the target: decoded images become bitmaps at the
// size they are drawn and are kept while the target stays, tiles are one fill with a
// bitmap brush, runtime bitmaps are copied into bitmaps, and check boxes and radio
// buttons are drawn into a bitmap at the screen's resolution and then drawn.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

#include "platform/graphics/Surface.h"
#include "platform/rtl/Bitmap.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvasDX/BitmapDX.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/ImageDX.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TRectD;
using platform::graphics::TSurface;

namespace {

TRectD DXRect(const TRectF& R) {
  return {R.Left, R.Top, static_cast<double>(R.Right) - R.Left, static_cast<double>(R.Bottom) - R.Top};
}

// Source scaled to W x H with linear interpolation.
std::shared_ptr<TSurface> Scaled(const TSurface& Source, int32_t W, int32_t H) {
  auto out = std::make_shared<TSurface>(W, H);
  if (out->Empty()) return nullptr;
  cairo_t* cr = cairo_create(out->Handle());
  cairo_scale(cr, static_cast<double>(W) / Source.Width(), static_cast<double>(H) / Source.Height());
  cairo_set_source_surface(cr, Source.Handle(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  out->Flush();
  return out;
}

}  // namespace

std::shared_ptr<TSurface> HtBitmapRectToD2D(platform::TBitmap& Bitmap, const TRect& Rect) {
  const int32_t left = std::max(Rect.Left, 0), top = std::max(Rect.Top, 0);
  const int32_t right = std::min(Rect.Right, Bitmap.Width()), bottom = std::min(Rect.Bottom, Bitmap.Height());
  if (Bitmap.PixelFormat() != platform::TPixelFormat::pf32bit || right <= left || bottom <= top) return nullptr;
  auto out = std::make_shared<TSurface>(right - left, bottom - top);
  if (out->Empty()) return nullptr;
  out->Flush();
  for (int32_t y = top; y < bottom; ++y)
    std::memcpy(out->Rows() + static_cast<ptrdiff_t>(y - top) * out->Stride(), Bitmap.ScanLine(y) + 4 * left,
                static_cast<size_t>(right - left) * 4);
  out->MarkDirty();
  return out;
}

std::shared_ptr<TSurface> HtBitmapToD2D(platform::TBitmap& Bitmap) {
  return HtBitmapRectToD2D(Bitmap, {0, 0, Bitmap.Width(), Bitmap.Height()});
}

void THtCanvasDX::RealizeImage(THtImageDX& Image, int32_t W, int32_t H) {
  if (Image.D2DBitmap && Image.D2DBitmapVersion == FContextVersion &&
      (Image.D2DBitmap->Width() >= W - 2 || Image.D2DBitmap->Width() >= Image.Width))
    return;
  Image.D2DBitmap.reset();
  const std::shared_ptr<const TSurface> source = Image.SourcePixels();
  if (!source || source->Empty()) return;
  if (W == Image.Width) {
    // The decoded picture is already in the target's pixel format.
    Image.D2DBitmap = source;
  } else {
    if (W <= 0 || H <= 0) return;
    Image.D2DBitmap = Scaled(*source, W, H);
    if (!Image.D2DBitmap) return;
  }
  Image.D2DBitmapVersion = FContextVersion;
  ++Image.RealizeCount;
}

void THtCanvasDX::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  if (!Image) return;
  if (Image->IsVector) {
    THtCanvas::DrawImage(Image, R, Opacity);
    return;
  }
  auto* image = dynamic_cast<THtImageDX*>(Image);
  if (!FContext || !image || image->ClassType() != &THtImageDX::ClassInfo || !image->IsLoaded()) return;
  const THtMatrixData& m = FCurrentMatrix;
  const double width = static_cast<double>(R.Right) - R.Left, height = static_cast<double>(R.Bottom) - R.Top;
  const double deviceWidth = width * std::fabs(m.a11() + m.a12());
  if (image->Animated) {
    // Each frame is composed over the ones before it, in a target made anew.
    image->ReleaseComposeTarget();
    image->ComposeFrame(*FContext);
    if (!image->D2DBitmap) return;
    FContext->DrawBitmap(*image->D2DBitmap, DXRect(R), Opacity, TDXInterpolation::Linear);
    return;
  }
  RealizeImage(*image, static_cast<int32_t>(std::ceil(deviceWidth)),
               std::abs(static_cast<int32_t>(std::ceil(height * (m.a22() + m.a21())))));
  TRectF dest = R;
  if (std::fabs(image->Width - deviceWidth) <= 1)
    dest = {SnapLength(R.Left), SnapLength(R.Top), SnapLength(R.Right), SnapLength(R.Bottom)};
  if (!image->D2DBitmap) return;
  SetSmoothingMode(false);
  FContext->DrawBitmap(*image->D2DBitmap, DXRect(dest), Opacity, TDXInterpolation::Linear);
}

void THtCanvasDX::TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                            bool RepeatX, bool RepeatY, float Opacity, float Radius) {
  if (!Image || !Image->IsLoaded()) return;
  if (Image->IsVector) {
    SaveState();
    try {
      IntersectClip(R);
      THtCanvas::TileImage(Image, TileWidth, TileHeight, R, Origin, RepeatX, RepeatY, Opacity, Radius);
    } catch (...) {
      RestoreState();
      throw;
    }
    RestoreState();
    return;
  }
  auto* image = dynamic_cast<THtImageDX*>(Image);
  if (!FContext || !image) return;
  RealizeImage(*image, image->Width, image->Height);
  if (!image->D2DBitmap) return;
  TRectF dest = R;
  if (!RepeatX) dest.Right = std::min(R.Right, R.Left + TileWidth);
  if (!RepeatY) dest.Bottom = std::min(R.Bottom, R.Top + TileHeight);
  const auto brush = TDXBrush::BitmapBrush(
      image->D2DBitmap, RepeatX ? TDXExtend::Wrap : TDXExtend::Mirror, RepeatY ? TDXExtend::Wrap : TDXExtend::Mirror,
      TDXInterpolation::Linear, Opacity,
      TAffine::Translation(static_cast<double>(R.Left) - Origin.X, static_cast<double>(R.Top) - Origin.Y));
  FContext->FillRectangle(DXRect(dest), *brush);
}

void THtCanvasDX::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) {
  // Deliberately drawn: the base draws nothing, which would lose every shadow the
  // base's shadow drawing makes for this canvas (inset ones, several radii).
  auto* bitmap = dynamic_cast<THtBitmapGP*>(B);
  if (!FContext || !bitmap || !bitmap->Handle() || SrcR.Left >= SrcR.Right || SrcR.Top >= SrcR.Bottom) return;
  bitmap->Handle()->Flush();
  const TRectD source{static_cast<double>(SrcR.Left), static_cast<double>(SrcR.Top),
                      static_cast<double>(SrcR.Right - SrcR.Left), static_cast<double>(SrcR.Bottom - SrcR.Top)};
  FContext->DrawBitmap(*bitmap->Handle(), DXRect(DestR), Opacity, TDXInterpolation::Linear, &source);
}

// --- check boxes and radio buttons ---

THtButtonLayout HtCheckLayout(const TRectF& R, int32_t DPI) {
  TRect box = HtRectFToRect(R);
  box.Right += 2;
  box.Bottom += 2;
  THtButtonLayout out;
  out.Width = HtRoundToInt(static_cast<double>(DPI) * (box.Right - box.Left) / 96);
  out.Height = HtRoundToInt(static_cast<double>(DPI) * (box.Bottom - box.Top) / 96);
  out.Face = {1, 1, static_cast<float>(out.Width - 2), static_cast<float>(out.Height - 2)};
  out.Scale = static_cast<float>(DPI) / 96;
  out.Dest = {static_cast<float>(box.Left), static_cast<float>(box.Top - 1), static_cast<float>(box.Right),
              static_cast<float>(box.Bottom - 1)};
  return out;
}

THtButtonLayout HtRadioLayout(const TRectF& R) {
  const TRect box = HtRectFToRect(R);
  THtButtonLayout out;
  out.Width = box.Right - box.Left;
  out.Height = box.Bottom - box.Top;
  out.Face = {0, 0, static_cast<float>(out.Width), static_cast<float>(out.Height)};
  out.Dest = HtRectToRectF(box);
  return out;
}

void THtCanvasDX::DrawThemedButton(THtThemedButton Element, const THtButtonLayout& Layout) {
  if (!FContext || Layout.Width <= 0 || Layout.Height <= 0 || !(Layout.Scale > 0)) return;
  THtBitmapDX bitmap(Layout.Width, Layout.Height, true);
  if (!bitmap.Handle()) return;
  {
    // The face is this library's own, drawn by a canvas of this family at the
    // resolution asked for.
    THtCanvasDX face;
    THtCanvasScene scene;
    scene.Init({0, 0, Layout.Width, Layout.Height}, bitmap.Canvas());
    scene.Bitmap = static_cast<THtBitmap*>(&bitmap);
    face.BeginScene(scene);
    face.ScaleTransform(Layout.Scale, Layout.Scale);
    const auto index = static_cast<int32_t>(Element);
    const bool radio = index >= 8, checked = (index & 4) != 0;
    const int32_t state = index & 3;
    const float k = Layout.Scale;
    const TRectF r{Layout.Face.Left / k, Layout.Face.Top / k, Layout.Face.Right / k, Layout.Face.Bottom / k};
    if (radio)
      face.THtCanvas::DrawRadio(r, 96, checked, state == 2, state == 1 || state == 2, state == 3);
    else
      face.THtCanvas::DrawCheck(r, 96, checked, state == 2, state == 1 || state == 2, state == 3);
    face.EndScene();
  }
  bitmap.Handle()->Flush();
  FContext->DrawBitmap(*bitmap.Handle(), DXRect(Layout.Dest), 1, TDXInterpolation::Linear);
}

void THtCanvasDX::DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  DrawThemedButton(HtThemedButton(false, Checked, Active, HOver, Disabled), HtCheckLayout(R, DPI));
}

void THtCanvasDX::DrawRadio(const TRectF& R, int32_t, bool Checked, bool Active, bool HOver, bool Disabled) {
  DrawThemedButton(HtThemedButton(true, Checked, Active, HOver, Disabled), HtRadioLayout(R));
}

}  // namespace vyk
