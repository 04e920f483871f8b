#include "vyk/htcanvas/Shadows.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasMath.h"

namespace vyk {

namespace {

constexpr uint32_t kTransparent = 0x00FFFFFF;

// Clearing bit 24 turns an opaque colour into alpha 254, which back ends blend.
uint32_t ShadowBrushColor(uint32_t Color) { return Color & ~0x01000000u; }

float WidthOf(const TRectF& R) { return R.Right - R.Left; }
float HeightOf(const TRectF& R) { return R.Bottom - R.Top; }

void FillShape(THtCanvas& C, THtBrush* Brush, THtPath* Path, const TRectF& R, float Radius) {
  if (Path)
    C.FillPath(Brush, Path);
  else if (Radius > 0)
    C.FillRoundRect(Brush, R, Radius, Radius);
  else
    C.FillRectangle(Brush, R);
}

// A canvas of the drawing canvas's class painting into Bitmap.
std::unique_ptr<THtCanvas> BitmapCanvas(const THtCanvas& Owner, THtBitmap& Bitmap, int32_t W, int32_t H) {
  THtCanvasScene scene;
  scene.Init({0, 0, W, H}, Bitmap.Canvas());
  scene.Bitmap = &Bitmap;
  std::unique_ptr<THtCanvas> canvas(Owner.ClassType()->Create());
  canvas->BeginScene(scene);
  return canvas;
}

bool SameTile(const THtShadowProps& A, const THtShadowProps& B) {
  // Deliberately also by background: a tile punched for a box without one must not
  // serve a box with one, or the other way round.
  return A.Color == B.Color && HtNearlyEqual(A.MaxBorderRadius, B.MaxBorderRadius) &&
         HtNearlyEqual(A.HOffset, B.HOffset) && HtNearlyEqual(A.VOffset, B.VOffset) &&
         HtNearlyEqual(A.Blur, B.Blur) && A.HasBackground == B.HasBackground;
}

}  // namespace

void MakeShadowProps(THtShadowProps& Props, const TRectF& R, float MaxBorderRadius, bool OneBorderRadius,
                     float HOffset, float VOffset, float Blur, uint32_t Color, uint8_t Opacity, bool Inset) {
  Props.R = R;
  Props.MaxBorderRadius = MaxBorderRadius;
  Props.OneBorderRadius = OneBorderRadius;
  Props.HOffset = HOffset;
  Props.VOffset = VOffset;
  Props.Blur = Blur;
  Props.Spread = 0;
  Props.Color = Color;
  Props.Opacity = Opacity;
  Props.Inset = Inset;
}

THtShadowCache::THtShadowCache() = default;

THtShadowCache::~THtShadowCache() = default;

void THtCanvas::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  const TRectF& R = Props.R;
  // Deliberately bounded: a blur past the side of the largest pixel buffer looks no
  // different, and its bitmap would cost without end.
  const float blur = std::isfinite(Props.Blur) ? std::clamp(Props.Blur, 0.0f, HtShadowMaxBlur) : 0;
  const int32_t b = HtRoundToInt(static_cast<double>(blur) * 3);
  const TRectF O{R.Left + Props.HOffset - b, R.Top + Props.VOffset - b, R.Right + Props.HOffset + b,
                 R.Bottom + Props.VOffset + b};
  if (!(WidthOf(R) > 0 && HeightOf(R) > 0) || HtRoundToInt(WidthOf(O)) <= 0 || HtRoundToInt(HeightOf(O)) <= 0) return;
  const int64_t radius2 = HtRoundToInt(static_cast<double>(Props.MaxBorderRadius) * 2);
  const int64_t offset = HtRoundToInt(std::max(std::fabs(Props.HOffset), std::fabs(Props.VOffset)));
  const int64_t s = 4 * int64_t{b} + radius2 + offset + 5;
  const double outer = static_cast<double>(WidthOf(O)) * HeightOf(O);
  bool whole = WidthOf(R) * HeightOf(R) < HtShadowWholeArea;
  if (!whole) {
    const float x = static_cast<float>(radius2 + 2 * b + offset + 5);
    whole = !(WidthOf(R) >= x && HeightOf(R) >= x) && outer <= HtShadowMaxWholeArea;
  }
  // A tile larger than a whole shadow may be is no saving: the shadow is drawn whole.
  whole = whole || static_cast<double>(s) * static_cast<double>(s) > HtShadowMaxWholeArea;
  const uint8_t alpha = static_cast<uint8_t>(Props.Opacity);

  if (whole) {
    // Past the area a whole shadow may cover, it is drawn at a lower resolution and
    // stretched: a blurred shadow loses nothing to it.
    const double k = outer > HtShadowMaxWholeArea ? std::sqrt(HtShadowMaxWholeArea / outer) : 1;
    const int32_t w = std::max(1, HtRoundToInt(WidthOf(O) * k)), h = std::max(1, HtRoundToInt(HeightOf(O) * k));
    const float sx = static_cast<float>(w / static_cast<double>(WidthOf(O)));
    const float sy = static_cast<float>(h / static_cast<double>(HeightOf(O)));
    std::unique_ptr<THtBitmap> bitmap(ClassType()->BitmapClass()->Create(w, h, true));
    bitmap->FillRect({0, 0, w, h}, 0);
    auto canvas = BitmapCanvas(*this, *bitmap, w, h);
    if (k < 1) canvas->ScaleTransform(sx, sy);
    canvas->SaveState();
    canvas->TranslateTransform(Props.HOffset - O.Left, Props.VOffset - O.Top);
    THtBrush* brush = canvas->GetBrush(ShadowBrushColor(Props.Color));
    canvas->SetSmoothingMode(false);
    FillShape(*canvas, brush, Path, R, Props.MaxBorderRadius);
    canvas->RestoreState();
    const TRectF all = k < 1 ? TRectF{0, 0, WidthOf(O), HeightOf(O)}
                             : TRectF{0, 0, static_cast<float>(w), static_cast<float>(h)};
    canvas->BlurRect(all, nullptr, static_cast<float>(blur / 2 * k));
    if (!(Props.HasBackground && (Props.BackgroundColor >> 24) == 255)) {
      // The box itself, where the tile's hole goes too: for a bottom-up bitmap that is
      // the box's own place in the bitmap.
      canvas->TranslateTransform(-O.Left, -O.Top + Props.VOffset * static_cast<float>(1 - bitmap->VerticalInverted));
      canvas->SetCompositingMode(false);
      brush = canvas->GetBrush(kTransparent);
      canvas->SetSmoothingMode(Props.MaxBorderRadius > 0);
      FillShape(*canvas, brush, Path, R, Props.MaxBorderRadius);
    }
    canvas->EndScene();
    canvas.reset();
    DrawBitmap(bitmap.get(), O, {0, 0, w, h}, static_cast<float>(alpha) / 255);
    return;
  }

  // The tile test above keeps the side small.
  const auto side = static_cast<int32_t>(s);
  if (!FShadowCache || !SameTile(FShadowCache->Props, Props)) {
    if (!FShadowCache) {
      FShadowCache = std::make_unique<THtShadowCache>();
      FShadowCache->B.reset(ClassType()->BitmapClass()->Create(side, side, true));
    }
    FShadowCache->Props = Props;
    THtBitmap& tile = *FShadowCache->B;
    if (tile.Width() != side) tile.SetSize(side, side);
    tile.FillRect({0, 0, side, side}, 0);
    const float size = static_cast<float>(side), fb = static_cast<float>(b);
    auto canvas = BitmapCanvas(*this, tile, side, side);
    THtBrush* brush = canvas->GetBrush(ShadowBrushColor(Props.Color));
    canvas->SetSmoothingMode(false);
    FillShape(*canvas, brush, nullptr, {fb, fb, size - fb, size - fb}, Props.MaxBorderRadius);
    canvas->BlurRect({0, 0, size, size}, nullptr, blur / 2);
    if (!Props.HasBackground) {
      const float dy = Props.VOffset * static_cast<float>(tile.VerticalInverted);
      canvas->SetCompositingMode(false);
      brush = canvas->GetBrush(kTransparent);
      FillShape(*canvas, brush, nullptr, {fb - Props.HOffset, fb - dy, size - fb - Props.HOffset, size - fb - dy},
                Props.MaxBorderRadius);
    }
    canvas->EndScene();
  }

  THtBitmap* tile = FShadowCache->B.get();
  const int32_t W = tile->Width(), H = tile->Height();
  const int32_t c = HtRoundToInt((side - 10) / 2.0);
  const int32_t hx = HtRoundToInt(Props.HOffset), hy = HtRoundToInt(Props.VOffset);
  const THtMatrixData m = *CurrentMatrix();
  const bool device = m.Flags == mfIdentity || m.Flags == mfTranslation || m.Flags == mfScale;
  int32_t cd = c, hxd = hx, hyd = hy;
  TRect D = HtRectFToRect(O);
  if (device) {
    // Whole device pixels, so that the slices meet without seams.
    cd = HtRoundToInt(static_cast<double>(c) * m.a11());
    hxd = HtRoundToInt(static_cast<double>(Props.HOffset) * m.a11());
    hyd = HtRoundToInt(static_cast<double>(Props.VOffset) * m.a22());
    D = HtRectFToRect(m.TransformRect(O));
    SaveState();
    MatrixTransform(HtIdentityMatrix(), false);
  }
  const auto piece = [&](int32_t x, int32_t y, int32_t w, int32_t h, const TRect& source) {
    const TRectF dest{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                      static_cast<float>(y + h)};
    // Deliberately at the shadow's opacity, as the whole shadow is drawn.
    if (DocumentRectInView(dest)) DrawBitmap(tile, dest, source, static_cast<float>(alpha) / 255);
  };
  const int32_t L = D.Left, T = D.Top, Rt = D.Right, Bt = D.Bottom;
  piece(L, T, cd, cd, {0, 0, c, c});
  piece(Rt - cd, T, cd, cd, {W - c, 0, W, c});
  piece(L, Bt - cd, cd, cd, {0, H - c, c, H});
  piece(Rt - cd, Bt - cd, cd, cd, {W - c, H - c, W, H});
  piece(L + cd, T, Rt - L - 2 * cd, cd - hyd, {c, 0, c + 1, c - hy});
  piece(L + cd, Bt - cd - hyd, Rt - L - 2 * cd, cd + hyd, {c, H - c - hy, c + 1, H});
  piece(L, T + cd, cd - hxd, Bt - T - 2 * cd, {0, c, c - hx, c + 1});
  piece(Rt - cd - hxd, T + cd, cd + hxd, Bt - T - 2 * cd, {W - c - hx, c, W, c + 1});
  if (device) RestoreState();
}

}  // namespace vyk
