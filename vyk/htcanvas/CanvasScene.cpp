#include "vyk/htcanvas/CanvasScene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vyk {

namespace {

void Advance(uint8_t** P, int64_t Bytes) {
  if (P && *P) *P += static_cast<ptrdiff_t>(Bytes);
}

}  // namespace

void THtCanvasScene::Init(const TRect& AViewPort, void* ACanvas) {
  Canvas = ACanvas;
  Window = 0;
  ViewPort = AViewPort;
  ClipRect = AViewPort;
  OffsetX = OffsetY = 0;
  Scale = 1;
  ScrollX = ScrollY = 0;
  Bitmap = nullptr;
  UpdateRects.clear();
  EditorMode = false;
  Transform.Reset();
}

void THtCanvasScene::AddUpdateRect(const TRect& R) {
  if (R.Bottom <= R.Top || R.Right <= R.Left) return;
  if (!HtRectsIntersect(R, ViewPort)) return;
  const TRect visible = HtIntersectRect(R, ViewPort);
  if (visible.Right <= visible.Left || visible.Bottom <= visible.Top) return;
  for (const TRect& u : UpdateRects)
    if (HtRectContainsRect(R, u)) return;
  UpdateRects.push_back(R);
  ClipRect.Left = std::min(ClipRect.Left, R.Left);
  ClipRect.Top = std::min(ClipRect.Top, R.Top);
  ClipRect.Right = std::max(ClipRect.Right, R.Right);
  ClipRect.Bottom = std::max(ClipRect.Bottom, R.Bottom);
}

void THtCanvasScene::ExpandUpdateRects(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
  // In 64 bits, so that a large grow clamps instead of wrapping.
  for (TRect& u : UpdateRects) {
    u.Left = static_cast<int32_t>(std::max<int64_t>(ViewPort.Left, int64_t{u.Left} - ALeft));
    u.Top = static_cast<int32_t>(std::max<int64_t>(ViewPort.Top, int64_t{u.Top} - ATop));
    u.Right = static_cast<int32_t>(std::min<int64_t>(ViewPort.Right, int64_t{u.Right} + ARight));
    u.Bottom = static_cast<int32_t>(std::min<int64_t>(ViewPort.Bottom, int64_t{u.Bottom} + ABottom));
  }
}

void THtCanvasScene::AddScrollUpdateRects(int32_t dx, int32_t dy, int32_t Width, int32_t Height, int32_t Stride,
                                          uint8_t** psrc, uint8_t** pdest) {
  if (dx > 0) {
    Advance(pdest, int64_t{dx} * 4);
    ExpandUpdateRects(0, 0, dx, 0);
  } else if (dx < 0) {
    Advance(psrc, -int64_t{dx} * 4);
    ExpandUpdateRects(-dx, 0, 0, 0);
  }
  const int64_t h = int64_t{dy} * Stride;
  if (dy > 0) {
    if (Stride > 0)
      Advance(pdest, h);
    else
      Advance(psrc, -h);
    ExpandUpdateRects(0, 0, 0, dy);
  } else if (dy < 0) {
    if (Stride > 0)
      Advance(psrc, -h);
    else
      Advance(pdest, h);
    ExpandUpdateRects(0, -dy, 0, 0);
  }
  const int32_t c = static_cast<int32_t>(std::ceil(Scale));
  if (dx > 0) AddUpdateRect({0, 0, dx + c, Height});
  if (dx < 0) AddUpdateRect({Width + dx - c, 0, Width, Height});
  if (dy > 0) AddUpdateRect({0, 0, Width, dy + c});
  if (dy < 0) AddUpdateRect({0, Height + dy - c, Width, Height});
}

}  // namespace vyk
