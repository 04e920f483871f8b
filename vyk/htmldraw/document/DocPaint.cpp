// THtDocument: painting a laid-out document onto a canvas through a scene. Draw is the
// entry for screens, printers and the paging driver; RawPaint paints the body onto any
// other canvas (a frame's parent, for one) without beginning or ending a scene.
#include <cmath>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk {

namespace {

// Restores a value on every way out.
template <class T>
class TRestore {
 public:
  TRestore(T& Ref, T Value) : FRef(Ref), FOld(Ref) { FRef = Value; }
  ~TRestore() { FRef = FOld; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& FRef;
  T FOld;
};

bool ClipIsEmpty(const THtCanvas* C, const TRect& Clip) {
  const float scale = C->ScreenScale();
  return std::lround(float(Clip.Right - Clip.Left) * scale) <= 0 ||
         std::lround(float(Clip.Bottom - Clip.Top) * scale) <= 0;
}

}  // namespace

void THtDocument::Draw(THtCanvas* Canvas, const TRect& DrawRect) {
  TRect clip = DrawRect;
  clip.Left = std::max(clip.Left, 0);
  clip.Top = std::max(clip.Top, 0);
  Draw(Canvas, DrawRect, clip, 0, 0, 0);
}

void THtDocument::Draw(THtCanvas* Canvas, const TRect& AViewPort, const TRect& AClipRect, float ADocOffsetX,
                       float ADocOffsetY, uint64_t AWindowHandle) {
  if (Painting) {
    NeedRepaint = true;
    return;
  }
  if (Changed) CalcStyle(Styles.get());
  if (!Canvas) return;
  THtCanvasScene scene;
  scene.Canvas = Canvas;
  scene.ViewPort = AViewPort;
  scene.ClipRect = AClipRect;
  scene.Window = AWindowHandle;
  scene.OffsetX = ADocOffsetX;
  scene.OffsetY = ADocOffsetY;
  scene.Scale = Canvas->ScaleFactor() > 0 ? Canvas->ScaleFactor() : 1;
  FDocOffsetX = ADocOffsetX;
  FDocOffsetY = ADocOffsetY;
  if (Canvas->ClassType()->GetFlags().Contains(hcfFullRepaint) && !Paged) scene.ClipRect = scene.ViewPort;
  const float dpi = DPI > 0 ? float(DPI) : 96;
  FViewport = TRectF{float(AViewPort.Left), float(AViewPort.Top),
                     float(AViewPort.Left) + float(AViewPort.Right - AViewPort.Left) * 96 / dpi,
                     float(AViewPort.Top) + float(AViewPort.Bottom - AViewPort.Top) * 96 / dpi};
  ClientWidth = int32_t(std::nearbyint(FViewport.Right - FViewport.Left));
  if (NeedRecalc) Recalc();
  TRestore<bool> painting(Painting, true);
  TRestore<THtCanvas*> surface(Surface, Canvas);
  ++PaintCount;
  HasAnimatedImages = false;
  if (BeforePaint) BeforePaint(this);
  if (ClipIsEmpty(Canvas, scene.ClipRect)) return;
  NeedRepaint = false;
  SelectionRects.clear();
  if (!FRootFlow) FRootFlow = std::make_unique<TFlow>(this);
  Canvas->BeginScene(scene);
  try {
    if (!Transparent && !Paged && !(BaseStyle() && BaseStyle()->BackgroundPresent())) Canvas->Clear(DefaultBackgroundColor);
    THtDrawInfo di;
    TElement::Draw(FRootFlow.get(), di);
    if (BlendedSelection) PaintSelectionOutline();
    PaintTouchMarkers();
  } catch (...) {
    Canvas->EndScene();
    throw;
  }
  Canvas->BeforeEndScene();
  Canvas->EndScene();
  if (HasAnimatedImages && !SubscribedtoAnimation) SubscribeToAnimation();
}

void THtDocument::RawPaint(THtCanvas* ASurface, const TRect& AViewPort, const TRect& AClipRect) {
  if (!ASurface || Painting) return;
  TRestore<THtCanvas*> surface(Surface, ASurface);
  TRestore<bool> painting(Painting, true);
  ++PaintCount;
  HasAnimatedImages = false;
  if (BeforePaint) BeforePaint(this);
  NeedRepaint = false;
  if (!FRootFlow) FRootFlow = std::make_unique<TFlow>(this);
  if (ClipIsEmpty(ASurface, AClipRect)) return;
  SelectionRects.clear();
  ASurface->SaveState();
  try {
    if (!DoubleBuffered && !Transparent && !Paged && !(BaseStyle() && BaseStyle()->BackgroundPresent())) {
      std::unique_ptr<THtBrush> fill(ASurface->ClassType()->BrushClass()->Create(DefaultBackgroundColor));
      ASurface->FillRectangle(fill.get(), float(AClipRect.Left), float(AClipRect.Top),
                              float(AClipRect.Right - AClipRect.Left), float(AClipRect.Bottom - AClipRect.Top));
    }
    ASurface->IntersectClip(TRectF{float(AClipRect.Left), float(AClipRect.Top), float(AClipRect.Right),
                                   float(AClipRect.Bottom)});
    THtMatrixData m = ASurface->InitialMatrix;
    m.Translate(float(AViewPort.Left), float(AViewPort.Top));
    ASurface->MatrixTransform(m, true);
    THtDrawInfo di;
    TElement::Draw(FRootFlow.get(), di);
    if (BlendedSelection) PaintSelectionOutline();
    PaintTouchMarkers();
  } catch (...) {
    ASurface->RestoreState();
    throw;
  }
  ASurface->RestoreState();
}

}  // namespace vyk
