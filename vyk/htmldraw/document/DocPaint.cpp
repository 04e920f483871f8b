// THtDocument: painting a laid-out document onto a canvas through a scene. Draw is the
// entry for screens, printers and the paging driver: the canvas cache, the off-screen
// buffer, the bands and footnotes of paged documents, the size label and the selection
// marks. RawPaint paints the body onto any other canvas (a frame's parent, for one)
// without beginning or ending a scene.
#include <cmath>
#include <string>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htutils/Numbers.h"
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

String PxText(int32_t V) { return platform::Utf8ToString(std::to_string(V)); }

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
  if (Canvas->Paged()) DoubleBuffered = false;
  THtCanvasScene scene;
  // The scene paints on the drawing target the canvas was last given (a canvas object is
  // no drawing target of a back end).
  scene.Canvas = Canvas->Scene.Canvas;
  scene.ViewPort = AViewPort;
  scene.ClipRect = AClipRect;
  scene.Window = AWindowHandle;
  scene.OffsetX = ADocOffsetX;
  scene.OffsetY = ADocOffsetY;
  scene.Scale = Canvas->ScaleFactor() > 0 ? Canvas->ScaleFactor() : 1;
  scene.ScrollX = SceneScrollX;
  scene.ScrollY = SceneScrollY;
  scene.EditorMode = EditorMode;
  SceneScrollX = SceneScrollY = 0;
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
  try {
    PaintScene(Canvas, scene);
  } catch (...) {
    // A host in design mode keeps running with what was painted.
    if (!HasHostControl || !EditorMode) throw;
  }
}

// Deliberately a colour without alpha clears as opaque, as the Direct2D canvas clears
// with any colour: the default (transparent white, no colour set) gives white paper on
// every canvas class. The raster canvas keeps the alpha it is given, so a document
// without a background would erase what lies behind it and leave its bitmap see-through
// (or black where the bitmap's alpha is dropped). Transparent keeps what lies behind.
uint32_t THtDocument::PaperColor() const {
  return (DefaultBackgroundColor >> 24) == 0 ? DefaultBackgroundColor | 0xFF000000u : DefaultBackgroundColor;
}

void THtDocument::PaintScene(THtCanvas* Canvas, THtCanvasScene AScene) {
  ++PaintCount;
  // An animation step that changed no layout left the cache stale.
  if (FAnimatedCacheStale.exchange(false)) ResetCache();
  HasAnimatedImages = false;
  if (BeforePaint) BeforePaint(this);
  const bool cached = !Paged && Canvas->Cached();
  const float zoom = Canvas->ScaleFactor() * 96 / float(Canvas->DPI() > 0 ? Canvas->DPI() : 96);
  const TRectF view{float(AScene.ViewPort.Left), float(AScene.ViewPort.Top), float(AScene.ViewPort.Right),
                    float(AScene.ViewPort.Bottom)};
  // A canvas that keeps the painted document redraws from it while the cache covers the
  // vertical offset asked for.
  if (cached && fCacheReady && (FCacheHoldsDocument || std::lround(FDocOffsetY) == FCachedOffset[1])) {
    FCachedOffset[0] = int32_t(std::lround(FDocOffsetX));
    FCachedOffset[1] = int32_t(std::lround(FDocOffsetY));
    Canvas->CachedDraw(AScene.Canvas, view, FDocOffsetX, FDocOffsetY, DefaultBackgroundColor, zoom);
    NeedRepaint = false;
    return;
  }
  if (!FRootFlow) FRootFlow = std::make_unique<TFlow>(this);
  if (ClipIsEmpty(Canvas, AScene.ClipRect)) return;
  const int32_t w = int32_t(std::lround(float(AScene.ClipRect.Right - AScene.ClipRect.Left) * Canvas->ScreenScale()));
  const int32_t h = int32_t(std::lround(float(AScene.ClipRect.Bottom - AScene.ClipRect.Top) * Canvas->ScreenScale()));
  NeedRepaint = false;
  SelectionRects.clear();
  void* target = AScene.Canvas;
  // The buffer is copied onto the scene's drawing target: without one, paint directly.
  const bool buffered = DoubleBuffered && !Paged && target;
  if (buffered) {
    if (!B) B.reset(Canvas->ClassType()->BitmapClass()->Create(w, h, true));
    else if (B->Width() != w || B->Height() != h) B->SetSize(w, h);
    if (Transparent) B->FillRect(TRect{0, 0, w, h}, 0);
    AScene.Canvas = B->Canvas();
    AScene.Bitmap = B.get();
  }
  // Scroll bars and the host's live controls follow the boxes.
  if (!Paged) UpdatePositions();
  const float savedScale = AScene.Scale;
  const float savedOffsetX = FDocOffsetX, savedOffsetY = FDocOffsetY;
  if (cached) {
    // The cache is drawn unscaled at the document's origin; the view is taken from it.
    const float height = CalcHeight();
    TRect cacheTarget;
    if (std::lround(FDocOffsetY) == FCachedOffset[1]) {
      FCacheHoldsDocument = false;
      const int32_t top = int32_t(std::lround(-FDocOffsetY * savedScale));
      cacheTarget = TRect{0, top, DocumentWidth, int32_t(std::lround(float(top) + height))};
    } else {
      FCachedOffset[0] = int32_t(std::lround(FDocOffsetX));
      FCachedOffset[1] = int32_t(std::lround(FDocOffsetY));
      cacheTarget = TRect{0, 0, int32_t(std::lround(float(DocumentWidth) * savedScale)),
                          int32_t(std::lround(height * savedScale))};
      FCacheHoldsDocument = true;
    }
    AScene.ViewPort = AScene.ClipRect = cacheTarget;
    FDocOffsetX = FDocOffsetY = 0;
    AScene.OffsetX = AScene.OffsetY = 0;
    AScene.Scale = 1;
  } else if (buffered) {
    // The buffer starts at the viewport's top left.
    const int32_t dx = AScene.ViewPort.Left, dy = AScene.ViewPort.Top;
    AScene.ViewPort = TRect{0, 0, AScene.ViewPort.Right - dx, AScene.ViewPort.Bottom - dy};
    AScene.ClipRect = TRect{AScene.ClipRect.Left - dx, AScene.ClipRect.Top - dy, AScene.ClipRect.Right - dx,
                            AScene.ClipRect.Bottom - dy};
  }
  if (AScene.ScrollX != 0 || AScene.ScrollY != 0) {
    // Fixed boxes and filtered boxes move against the scroll: their areas are painted again.
    const float k = AScene.Scale > 0 ? AScene.Scale : 1;
    for (const THtLayerRect& l : LayerRects) {
      TRectF r = l.Rect;
      if (!l.Fixed) {
        r = TRectF{r.Left + AScene.OffsetX, r.Top + AScene.OffsetY, r.Right + AScene.OffsetX, r.Bottom + AScene.OffsetY};
      }
      TRect d{int32_t(std::floor(r.Left * k)) + AScene.ViewPort.Left, int32_t(std::floor(r.Top * k)) + AScene.ViewPort.Top,
              int32_t(std::ceil(r.Right * k)) + AScene.ViewPort.Left,
              int32_t(std::ceil(r.Bottom * k)) + AScene.ViewPort.Top};
      if (!l.Fixed) {
        d.Left = std::max(d.Left, AScene.ViewPort.Left);
        d.Top = std::max(d.Top, AScene.ViewPort.Top);
        d.Right = std::min(d.Right, AScene.ViewPort.Right);
        d.Bottom = std::min(d.Bottom, AScene.ViewPort.Bottom);
        if (d.Right <= d.Left || d.Bottom <= d.Top) continue;
      }
      AScene.AddUpdateRect(d);
    }
  }
  if (BeforeBeginScene) BeforeBeginScene(this, AScene);
  Canvas->BeginScene(AScene);
  try {
    if (!Transparent && !Paged && !(BaseStyle() && BaseStyle()->BackgroundPresent())) Canvas->Clear(PaperColor());
    if (Paged) {
      LayoutPageFootNotes();
      PaintRunningBands();
      FFootNoteAreaHeight = 0;
    }
    THtDrawInfo di;
    TElement::Draw(FRootFlow.get(), di);
    if (!Paged && SizingElement &&
        (SizingElement->HasFlag(efHSizeTracking) || SizingElement->HasFlag(efVSizeTracking)))
      PaintSizeHint();
    if (Paged) PaintPageFootNotes();
    if (BlendedSelection) PaintSelectionOutline();
    PaintTouchMarkers();
  } catch (...) {
    Canvas->EndScene();
    FDocOffsetX = savedOffsetX;
    FDocOffsetY = savedOffsetY;
    throw;
  }
  Canvas->BeforeEndScene();
  if (BeforeEndScene) BeforeEndScene(this, Canvas->Scene);
  Canvas->EndScene();
  fCacheReady = true;
  FDocOffsetX = savedOffsetX;
  FDocOffsetY = savedOffsetY;
  if (buffered) {
    B->DrawOnCanvas(target, TRectF{view.Left, view.Top, view.Left + float(w), view.Top + float(h)}, 255, Transparent);
  } else if (cached) {
    Canvas->SetScaleFactor(savedScale);
    Canvas->CachedDraw(target, view, FDocOffsetX, FDocOffsetY, DefaultBackgroundColor, zoom);
  }
  if (HasAnimatedImages && !SubscribedtoAnimation) SubscribeToAnimation();
}

// The size label beside the element being resized: "37.5%" for a table cell sized in
// percent, else its width (or height) in pixels.
void THtDocument::PaintSizeHint() {
  TElement* e = SizingElement;
  THtCanvas* c = Surface;
  if (!e || !c) return;
  if (OnShowResizeHint) {
    OnShowResizeHint(this, e);
    return;
  }
  const bool vertical = e->HasFlag(efVSizeTracking);
  const TRectF b = e->BorderRect();
  float x = vertical ? b.Left + 5 : b.Right;
  float y = (vertical ? b.Bottom : b.Top) - 20;
  x += e->SurfaceLeft();
  y = std::max(y + e->SurfaceTop(), 0.0f);
  THtFontCollection* fonts = GetFontCollection();
  const float scale = c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
  THtFont* font = fonts ? fonts->GetFont(u"Arial", 13 * scale, {}) : nullptr;
  const float width = b.Right - b.Left, height = b.Bottom - b.Top;
  String label;
  if (e->HasFlag(efTableCell) || (e->BaseStyle() && e->BaseStyle()->Display() == dsTableCell)) {
    // The declared width: a cell's computed width is already in pixels.
    TMeasure css;
    css.Init(e->BaseStyle());
    if (e->BaseStyle()) e->BaseStyle()->GetMeasureProp(cspWidth, css, nullptr, false);
    TElement* table = TElement::From(e->Parent());
    while (table && !(table->BaseStyle() && (table->BaseStyle()->Display() == dsTable ||
                                             table->BaseStyle()->Display() == dsInlineTable)))
      table = TElement::From(table->Parent());
    const float tableWidth = table ? table->BorderRect().Right - table->BorderRect().Left : 0;
    if ((css.FMUnit == muPercent || e->RelativeWidth()) && tableWidth > 0)
      label = HtFormatFloat(u"0.#", double(width) * 100 / double(tableWidth)) + u"%";
    else
      label = PxText(int32_t(std::lround(width))) + u" px";
  } else if (e->HasFlag(efHSizeTracking)) {
    const int32_t user = e->GetUserWidth();
    label = PxText(user > 0 ? user : int32_t(std::lround(width))) + u" px";
  } else {
    const int32_t user = e->GetUserHeight();
    label = PxText(user > 0 ? user : int32_t(std::lround(height))) + u" px";
  }
  c->SetSmoothingMode(true);
  std::unique_ptr<THtBrush> fill(c->ClassType()->BrushClass()->Create(BrushColor(0xE0EEEEEEu)));
  c->FillRoundRect(fill.get(), TRectF{x - 4, y - 3, x + 70, y + 15}, 10, 10);
  if (!font) return;
  THtTextStyle style;
  style.Color = 0xFF808080u;
  const float textWidth = c->ClassType()->MeasureString(label, font, style, 1, 1, -1);
  x += (70 - textWidth) / 2;
  c->DrawString(label, TRectF{x, y, x + textWidth, y + 15}, font, style, 1, int32_t(label.size()));
}

THtMetaTextRec* THtDocument::GetMetaTextRecAt(int32_t APage, float X, float Y) {
  auto* meta = dynamic_cast<THtMetaCanvas*>(Surface);
  if (!meta || APage < 0 || APage >= meta->PageCount()) return nullptr;
  auto* page = dynamic_cast<THtPageMeta*>(meta->GetPage(APage));
  if (!page || !page->Meta) return nullptr;
  THtCustomMatrixStack stack(true);
  for (int32_t i = 0; i < page->Meta->Count(); ++i) {
    THtMetaCanvasRec* rec = page->Meta->GetRec(i);
    if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) {
      stack.Multiply(m->M);
    } else if (auto* state = dynamic_cast<THtMetaStateRec*>(rec)) {
      // A restore without a save (a page read from a stream) is ignored.
      if (state->Save)
        stack.SaveState();
      else if (stack.Count() > 0)
        stack.RestoreState();
    } else if (auto* text = dynamic_cast<THtMetaTextRec*>(rec)) {
      const TRectF r = stack.CurrentMatrix->Matrix.TransformRect(text->R);
      if (X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom) return text;
    }
  }
  return nullptr;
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
  UpdatePositions();
  ASurface->SaveState();
  try {
    if (!DoubleBuffered && !Transparent && !Paged && !(BaseStyle() && BaseStyle()->BackgroundPresent())) {
      std::unique_ptr<THtBrush> fill(ASurface->ClassType()->BrushClass()->Create(PaperColor()));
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
