// THtCanvasScene: what one painting pass of a canvas covers: the visible area, the
// areas to repaint, zoom, offsets and the scroll since the previous pass.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

struct THtCanvasScene {
  // The platform drawing object the scene paints on; not owned.
  void* Canvas = nullptr;
  // Window handle, 0 when none.
  uint64_t Window = 0;
  // The visible area in device pixels.
  TRect ViewPort;
  // The area to repaint; grows with every added update rectangle.
  TRect ClipRect;
  // The areas to repaint; empty means all of ClipRect.
  std::vector<TRect> UpdateRects;
  // Document offset added to the viewport origin.
  float OffsetX = 0, OffsetY = 0;
  // Document zoom; 1 means none.
  float Scale = 0;
  // Scroll distance since the previous scene, in pixels.
  float ScrollX = 0, ScrollY = 0;
  // Back buffer of back ends that paint through a bitmap; not owned.
  void* Bitmap = nullptr;
  // Painting for an editor (caret and selection aids).
  bool EditorMode = false;
  // Extra transform of the scene.
  THtMatrixData Transform;

  void Init(const TRect& AViewPort, void* ACanvas);
  // Adds R (unclipped) unless it is empty, misses the viewport or lies inside an
  // update rectangle already there; ClipRect grows to take it in.
  void AddUpdateRect(const TRect& R);
  // Grows every update rectangle by the given amounts, each edge clamped to the
  // viewport's edge on its side.
  void ExpandUpdateRects(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
  // Prepares moving a 32-bit pixel buffer by (dx, dy): advances the source or target
  // pointer (either may be null; Stride is negative for bottom-up buffers), grows the
  // update rectangles with the move and adds the strips it uncovers, each widened by
  // the scale rounded up.
  void AddScrollUpdateRects(int32_t dx, int32_t dy, int32_t Width, int32_t Height, int32_t Stride, uint8_t** psrc,
                            uint8_t** pdest);
};

}  // namespace vyk
