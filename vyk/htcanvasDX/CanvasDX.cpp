#include "vyk/htcanvasDX/CanvasDX.h"

#include <atomic>
#include <cmath>

#include "platform/com/ComError.h"
#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasDX/BitmapDX.h"
#include "vyk/htcanvasDX/BrushDX.h"
#include "vyk/htcanvasDX/DXGeometry.h"
#include "vyk/htcanvasDX/DXSwapChain.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/ImageDX.h"
#include "vyk/htcanvasDX/PathDX.h"
#include "vyk/htcanvasDX/ShadowsDX.h"
#include "vyk/htcanvasDX/TextDX.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htdirect2d.h"

namespace vyk {

using platform::com::HRESULT;
using platform::graphics::TAffine;
using platform::graphics::TRectD;
using platform::graphics::TSurface;

HT_CANVAS_CLASS_IMPL(THtCanvasDX, THtCanvas, THtCanvasDXClass);

namespace {

int32_t WidthOf(const TRect& R) { return R.Right - R.Left; }
int32_t HeightOf(const TRect& R) { return R.Bottom - R.Top; }

TRectD DXRect(const TRectF& R) {
  return {R.Left, R.Top, static_cast<double>(R.Right) - R.Left, static_cast<double>(R.Bottom) - R.Top};
}

}  // namespace

uint64_t HtNextContextVersion() {
  // Deliberately a counter, not a clock: two targets made within one tick must not
  // share a stamp, or a bitmap of the first would be drawn on the second.
  static std::atomic<uint64_t> version{0};
  return ++version;
}

THtThemedButton HtThemedButton(bool Radio, bool Checked, bool Active, bool HOver, bool Disabled) {
  int32_t state = 0;  // normal, hot, pressed, disabled
  if (Disabled)
    state = 3;
  else if (Active)
    state = 2;
  else if (HOver)
    state = 1;
  return static_cast<THtThemedButton>((Radio ? 8 : 0) + (Checked ? 4 : 0) + state);
}

// --- class-level operations ---

THtBrushClass THtCanvasDXClass::BrushClass() const { return &THtBrushDX::ClassInfo; }

THtImageClass THtCanvasDXClass::ImageClass() const { return &THtImageDX::ClassInfo; }

THtPathClass THtCanvasDXClass::PathClass() const { return &THtPathDX::ClassInfo; }

THtBitmapClass THtCanvasDXClass::BitmapClass() const { return &THtBitmapDX::ClassInfo; }

THtCanvasFlags THtCanvasDXClass::GetFlags() const {
  return {hcfCacheTextWidth, hcfScaleCanvasDrawing, hcfSupportsTextLayouts, hcfSupportsSimpleLayouts, hcfFullRepaint};
}

bool THtCanvasDXClass::PointInPath(float X, float Y, THtPath* Path) const {
  std::unique_ptr<THtPathDX> scratch;
  const THtPathDX* path = THtCanvasDX::GeometryPath(Path, scratch);
  return path && path->Geometry()->FillContainsPoint({X, Y}, 2.0);
}

bool THtCanvasDXClass::PointOnPath(float X, float Y, THtPath* Path, float w) const {
  std::unique_ptr<THtPathDX> scratch;
  const THtPathDX* path = THtCanvasDX::GeometryPath(Path, scratch);
  return path && path->Geometry()->StrokeContainsPoint({X, Y}, w, 2.0);
}

// --- life cycle ---

THtCanvasDX::THtCanvasDX() : FRenderer(std::make_unique<TDXCustomTextRenderer>()) {
  auto style = std::make_shared<TDXStrokeStyle>();
  style->MiterLimit = 4;
  FPenStyle = std::move(style);
  FBindMatrix.Reset();
}

THtCanvasDX::~THtCanvasDX() = default;

bool THtCanvasDX::IsDirectXSupported() { return vyk::IsDirectXSupported(); }

TDXSwapChain* THtCanvasDX::SwapChain() const { return FSwapChain1 ? FSwapChain1.get() : FSwapChain.get(); }

THtPathDX* THtCanvasDX::GeometryPath(THtPath* Path, std::unique_ptr<THtPathDX>& Scratch) {
  if (!Path) return nullptr;
  if (auto* dx = dynamic_cast<THtPathDX*>(Path)) {
    if (!dx->Closed()) dx->EndPath();
    return dx;
  }
  if (!Path->CustomPath()) return nullptr;
  Scratch = std::make_unique<THtPathDX>(Path->ForClip());
  Scratch->SetFillModeWinding(Path->GetFillModeWinding());
  Scratch->AddPath(Path);
  Scratch->EndPath();
  return Scratch.get();
}

// --- scenes ---

void THtCanvasDX::BeginScene(const THtCanvasScene& AScene) {
  if (!IsDirectXSupported()) return;
  THtCanvas::BeginScene(AScene);
  FCanvas = static_cast<platform::graphics::TPaintTarget*>(Scene.Canvas);
  FBindMatrix.Reset();
  FHasBindMatrix = false;
  THtD2DHelper* helper = D2DHelper();
  const int32_t vw = WidthOf(Scene.ViewPort), vh = HeightOf(Scene.ViewPort);
  auto* window = reinterpret_cast<TSurface*>(static_cast<uintptr_t>(Scene.Window));
  if (Scene.Window != 0 && Scene.Window == FWindowDC && FContext) {
    if (WidthOf(FLastClipRect) != vw || HeightOf(FLastClipRect) != vh) {
      // The window was resized: new buffers, and everything is painted again.
      FBuffer.reset();
      FDeviceContext->SetTarget(nullptr);
      TDXSwapChain* chain = SwapChain();
      chain->ResizeBuffers(vw, vh);
      helper->CreateTargetBitmap(*FDeviceContext, *chain);
      FSwapChainRecreated = true;
      Scene.UpdateRects.clear();
      Scene.ScrollX = Scene.ScrollY = 0;
    }
  } else {
    FWindowDC = Scene.Window;
    if (Scene.Window != 0) {
      FDCTarget.reset();
      FContext = nullptr;
      // Deliberately made for this window when the chain there is another window's:
      // presenting the scene into the window painted before would lose it.
      if (!SwapChain() || SwapChain()->Window() != window) {
        FSwapChain.reset();
        FSwapChain1.reset();
        FBuffer.reset();
        std::unique_ptr<TDXSwapChain> chain = helper->CreateSwapChain(window, vw, vh, Scene.EditorMode);
        (chain->FlipModel() ? FSwapChain1 : FSwapChain) = std::move(chain);
      }
      if (!FDeviceContext) FDeviceContext = helper->CreateDeviceContext();
      helper->CreateTargetBitmap(*FDeviceContext, *SwapChain());
      FContextVersion = HtNextContextVersion();
      FContext = FDeviceContext.get();
      FSwapChainRecreated = true;
      Scene.UpdateRects.clear();
      Scene.ScrollX = Scene.ScrollY = 0;
    } else {
      FSwapChain.reset();
      FSwapChain1.reset();
      FBuffer.reset();
      if (!FDCTarget) FDCTarget = helper->CreateDCRenderTarget();
      FContextVersion = HtNextContextVersion();
      TSurface* pixels = HtSurfaceOf(FCanvas);
      if (!FCanvas)
        if (auto* bitmap = dynamic_cast<THtBitmapDX*>(static_cast<THtBitmap*>(Scene.Bitmap))) pixels = bitmap->Handle();
      const TRect& v = Scene.ViewPort;
      platform::com::OleCheck(FDCTarget->BindDC(pixels, {v.Left, v.Top, v.Right, v.Bottom}));
      FBindMatrix.Init(1, 0, 0, 1, static_cast<float>(-Scene.ClipRect.Left), static_cast<float>(-Scene.ClipRect.Top));
      FBindMatrix.UpdateFlags();
      FHasBindMatrix = Scene.ClipRect.Left != 0 || Scene.ClipRect.Top != 0;
      FContext = FDCTarget.get();
    }
    FDXSolidBrush = TDXBrush::Solid(0xFFFFFFFF);
    FLastSolidColor = 0xFFFFFFFF;
    FBlurCache.reset();
    FPen.reset();
    FSolidBrush.reset();
  }

  const int32_t dx = -HtRoundToInt(Scene.ScrollX), dy = -HtRoundToInt(Scene.ScrollY);
  if (dx != 0 || dy != 0) {
    const bool canScroll = (FSwapChain1 || FBuffer) && !FSwapChainRecreated;
    if (canScroll)
      Scene.AddScrollUpdateRects(dx, dy, vw, vh, 0, nullptr, nullptr);
    else
      Scene.UpdateRects.clear();
  }
  FLastClipRect = Scene.ViewPort;
  FContext->BeginDraw();
  FContext->SetTransform({});
  // Deliberately from the mode a new target has, whatever the last scene left: a
  // repaint must look like the first paint.
  FContext->SetAntialiasMode(TDXAntialias::PerPrimitive);
  if ((dx != 0 || dy != 0) && FBuffer) {
    // The old frame moves with the scroll; the update rectangles are painted over it.
    const TRect& v = Scene.ViewPort;
    FContext->DrawBitmap(*FBuffer, {static_cast<double>(v.Left + dx), static_cast<double>(v.Top + dy),
                                    static_cast<double>(vw), static_cast<double>(vh)},
                         1, TDXInterpolation::NearestNeighbor);
  }
  SaveState();
  if (!Scene.UpdateRects.empty() && !FSwapChain1) {
    THtPathDX clip(true);
    for (const TRect& u : Scene.UpdateRects)
      clip.AddRectangle(static_cast<float>(u.Left), static_cast<float>(u.Top), static_cast<float>(WidthOf(u)),
                        static_cast<float>(HeightOf(u)));
    IntersectClip(&clip);
  }
  FNeedRestoreState = true;
  TranslateTransform(static_cast<float>(Scene.ViewPort.Left) + Scene.OffsetX * Scene.Scale,
                     static_cast<float>(Scene.ViewPort.Top) + Scene.OffsetY * Scene.Scale);
  if (!HtNearlyEqual(Scene.Scale, 1)) ScaleTransform(Scene.Scale, Scene.Scale);
  FSmoothing = true;
}

void THtCanvasDX::BeginScene2(const TRect& AViewPort, const TRect& AClipRect, float OffsetX, float OffsetY,
                              float AScale) {
  if (!FContext) return;
  FDXSolidBrush = TDXBrush::Solid(0xFFFFFFFF);
  FLastSolidColor = 0xFFFFFFFF;
  FContext->BeginDraw();
  if (!HtNearlyEqual(AScale, 1)) ScaleTransform(AScale, AScale);
  TranslateTransform(static_cast<float>(AViewPort.Left - AClipRect.Left) + OffsetX * AScale,
                     static_cast<float>(AViewPort.Top - AClipRect.Top) + OffsetY * AScale);
  FLastClipRect = AClipRect;
}

void THtCanvasDX::BeforeEndScene() {
  THtCanvas::BeforeEndScene();
  if (!FNeedRestoreState) return;
  const THtMatrixData kept = FCurrentMatrix;
  RestoreState();
  FNeedRestoreState = false;
  MatrixTransform(kept, false);
}

void THtCanvasDX::EndScene() {
  THtCanvas::EndScene();
  if (!FContext || !FContext->Drawing()) return;
  if (FNeedRestoreState) {
    RestoreState();
    FNeedRestoreState = false;
  }
  HRESULT hr = FContext->EndDraw();
  if (platform::com::Succeeded(hr)) {
    const TRect& v = Scene.ViewPort;
    const int32_t vw = WidthOf(v), vh = HeightOf(v);
    if (FSwapChain && !FSwapChain1) {
      // The frame is kept for scrolling the next one.
      if (!FBuffer) FBuffer = std::make_shared<TSurface>(vw, vh);
      const HRESULT copied = FContext->CopyFromRenderTarget(*FBuffer, 0, 0, {v.Left, v.Top, v.Right, v.Bottom});
      if (platform::com::Failed(copied)) {
        StateStack.clear();
        platform::com::OleCheck(copied);
      }
    }
    int32_t dx = -HtRoundToInt(Scene.ScrollX), dy = -HtRoundToInt(Scene.ScrollY);
    if (std::abs(dx) >= vw || std::abs(dy) >= vh || FSwapChainRecreated) dx = dy = 0;
    TDXPresentParameters parameters;
    if (dx != 0 || dy != 0) {
      for (const TRect& u : Scene.UpdateRects) parameters.DirtyRects.push_back({u.Left, u.Top, u.Right, u.Bottom});
      parameters.HasScroll = true;
      parameters.ScrollX = dx;
      parameters.ScrollY = dy;
      platform::graphics::TRectI& s = parameters.ScrollRect;
      s = {v.Left, v.Top, v.Right, v.Bottom};
      if (dx > 0) s.Left = dx;
      if (dx < 0) s.Right = v.Right + dx;
      if (dy > 0) s.Top = dy;
      if (dy < 0) s.Bottom = v.Bottom + dy;
      s.Top = std::max(s.Top, 0);
      s.Bottom = std::max(s.Bottom, s.Top);
    }
    if (FSwapChain1)
      hr = FSwapChain1->Present1(parameters);
    else if (FSwapChain)
      hr = FSwapChain->Present();
  }
  StateStack.clear();
  if (hr == kDXRecreateTarget || hr == kDXDeviceRemoved) {
    // The frame is lost; the next scene makes every target object again.
    FContext = nullptr;
    FSwapChain.reset();
    FSwapChain1.reset();
    FDeviceContext.reset();
    FDCTarget.reset();
    FBuffer.reset();
  } else {
    platform::com::OleCheck(hr);
  }
  FSwapChainRecreated = false;
}

// --- state ---

void THtCanvasDX::ApplyCurrentMatrix() {
  if (!FContext) return;
  TAffine m = HtAffine(FCurrentMatrix);
  // Deliberately the bind matrix after the current one here as in MatrixTransform: the
  // other order would scale the bind offset after a restored state.
  if (FHasBindMatrix) m = m.Then(HtAffine(FBindMatrix));
  FContext->SetTransform(m);
}

void THtCanvasDX::SaveState() {
  THtCanvas::SaveState();
  StateStack.push_back({});
}

void THtCanvasDX::RestoreState() {
  THtCanvas::RestoreState();
  if (StateStack.empty()) return;
  const THtDXState top = StateStack.back();
  if (FContext) {
    // Deliberately in the reverse order of pushing, whatever kind was pushed last:
    // popping every clip before the layers pushed after them is refused.
    for (int32_t n = top.ClipCount + top.PushedLayerCount; n > 0; --n) {
      if (FContext->TopIsLayer())
        FContext->PopLayer();
      else
        FContext->PopAxisAlignedClip();
    }
    if (top.TransformCount > 0) ApplyCurrentMatrix();
  }
  StateStack.pop_back();
}

void THtCanvasDX::IntersectClip(const TRectF& R) {
  if (!FContext) return;
  TRectD r = DXRect(R);
  if (!(r.Width > 0) || !(r.Height > 0)) r = {};
  FContext->PushAxisAlignedClip(r, TDXAntialias::Aliased);
  if (!StateStack.empty()) ++StateStack.back().ClipCount;
}

void THtCanvasDX::SetClip(const TRectF& R) {
  if (!FContext) return;
  FContext->PushAxisAlignedClip(DXRect(R), TDXAntialias::PerPrimitive);
  if (!StateStack.empty()) ++StateStack.back().ClipCount;
}

void THtCanvasDX::IntersectClip(THtPath* ClipPath) {
  if (!FContext || !ClipPath) return;
  std::unique_ptr<THtPathDX> scratch;
  THtPathDX* path = GeometryPath(ClipPath, scratch);
  if (!path) return;
  TRectF bounds;
  path->GetBounds(bounds, nullptr);
  const THtCustomPath* record = path->CustomPath();
  if (record->IsRect() && !record->HasCurves()) {
    IntersectClip(bounds);
    return;
  }
  const TRect device = HtRectFToRect(FCurrentMatrix.TransformRect(bounds));
  if (!HtRectsIntersect(device, Scene.ClipRect)) {
    IntersectClip(bounds);
    return;
  }
  TDXLayerParameters layer;
  layer.ContentBounds = DXRect(bounds);
  layer.GeometricMask = path->Geometry();
  layer.MaskAntialias = TDXAntialias::PerPrimitive;
  FContext->PushLayer(layer);
  if (!StateStack.empty()) ++StateStack.back().PushedLayerCount;
}

void THtCanvasDX::IntersectClip(THtImage* ClipImage) {
  auto* image = dynamic_cast<THtImageDX*>(ClipImage);
  if (!FContext || !image || !(image->Source || image->IsLoaded())) return;
  RealizeImage(*image, image->Width, image->Height);
  if (!image->D2DBitmap) return;
  TDXLayerParameters layer;
  layer.ContentBounds = {-400000, -400000, 800000, 800000};
  layer.OpacityBrush = TDXBrush::BitmapBrush(image->D2DBitmap, TDXExtend::Wrap, TDXExtend::Wrap,
                                             TDXInterpolation::Linear, 1, {});
  FContext->PushLayer(layer);
  if (!StateStack.empty()) ++StateStack.back().PushedLayerCount;
}

void THtCanvasDX::SetSmoothingMode(bool Smooth) {
  if (Smooth == FSmoothing) return;
  if (FContext) FContext->SetAntialiasMode(Smooth ? TDXAntialias::PerPrimitive : TDXAntialias::Aliased);
  FSmoothing = Smooth;
}

void THtCanvasDX::MatrixTransform(const THtMatrixData& M, bool Add) {
  THtCanvas::MatrixTransform(M, Add);
  if (!StateStack.empty()) ++StateStack.back().TransformCount;
  ApplyCurrentMatrix();
}

float THtCanvasDX::CurrentScale() { return FCurrentMatrix.a11(); }

THtMatrixData* THtCanvasDX::CurrentMatrix() { return &FCurrentMatrix; }

void THtCanvasDX::Clear(uint32_t AColor) {
  if (!FContext) return;
  // A colour without alpha is taken as opaque.
  if (AColor <= 0x00FFFFFF) AColor |= 0xFF000000;
  FContext->Clear(AColor);
}

bool THtCanvasDX::Print(void*, const String&) {
  throw platform::Exception(std::string_view("Use HtDefaultCanvasClass.PrintCanvasClass for creating print documents"));
}

}  // namespace vyk
