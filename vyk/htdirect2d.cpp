#include "vyk/htdirect2d.h"

#include <cairo.h>

#include "platform/com/ComError.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvasDX/DXSwapChain.h"
#include "vyk/htcanvasDX/DXTarget.h"

namespace vyk {

using platform::com::HRESULT;

namespace {

// The failure a call through an unbound entry point reports:
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND).
constexpr HRESULT kEntryPointMissing = static_cast<HRESULT>(0x8007007F);

THtDirect2DEntryPoints EntryPoints;
std::unique_ptr<THtD2DHelper> Helper;

// The device: cairo's image back end makes a 32-bit surface and draws on it.
HRESULT CreateDevice() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_paint(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return ok ? platform::com::S_OK : platform::com::E_FAIL;
}

// The drawing factory's objects are plain objects of our own; nothing to set up.
HRESULT CreateFactory() { return platform::com::S_OK; }

// The text factory: the family's fonts come through the platform's text layer, which
// needs no set-up of its own.
HRESULT CreateTextFactory() { return platform::com::S_OK; }

void Check(HRESULT (*EntryPoint)()) {
  const HRESULT hr = EntryPoint ? EntryPoint() : kEntryPointMissing;
  if (platform::com::Failed(hr)) throw platform::com::EOleSysError(platform::com::HResultMessage(hr), hr);
}

}  // namespace

const THtDirect2DEntryPoints& HtDirect2DEntryPoints() { return EntryPoints; }

void BindDirect2D() {
  EntryPoints = {};
  EntryPoints.D3D11CreateDevice = CreateDevice;
  EntryPoints.DWriteCreateFactory = CreateTextFactory;
  EntryPoints.D2D1CreateFactory = CreateFactory;
}

void UnbindDirect2D() { EntryPoints = {}; }

THtD2DHelper::THtD2DHelper() { CreateDeviceResources(); }

THtD2DHelper::~THtD2DHelper() = default;

void THtD2DHelper::CreateDeviceResources() {
  std::lock_guard lock(FLock);
  Check(EntryPoints.D3D11CreateDevice);
  Check(EntryPoints.D2D1CreateFactory);
  if (!EntryPoints.DWriteCreateFactory || platform::com::Failed(EntryPoints.DWriteCreateFactory()))
    throw ENotSupportedException(std::string_view("IDWriteFactory not supported"));
}

std::unique_ptr<TDXRenderTarget> THtD2DHelper::CreateDCRenderTarget() {
  std::lock_guard lock(FLock);
  auto target = std::make_unique<TDXRenderTarget>(TDXRenderTarget::TKind::DCTarget);
  target->SetAntialiasMode(TDXAntialias::PerPrimitive);
  return target;
}

std::unique_ptr<TDXRenderTarget> THtD2DHelper::CreateDeviceContext() {
  auto context = std::make_unique<TDXRenderTarget>(TDXRenderTarget::TKind::DeviceContext);
  context->SetAntialiasMode(TDXAntialias::PerPrimitive);
  return context;
}

std::unique_ptr<TDXSwapChain> THtD2DHelper::CreateSwapChain(platform::graphics::TSurface* Window, int32_t Width,
                                                            int32_t Height, bool Legacy) {
  std::lock_guard lock(FLock);
  return std::make_unique<TDXSwapChain>(Window, Width, Height, !Legacy);
}

bool THtD2DHelper::CreateTargetBitmap(TDXRenderTarget& Context, const TDXSwapChain& SwapChain) {
  Context.SetTarget(SwapChain.BackBuffer());
  return SwapChain.BackBuffer() != nullptr;
}

THtD2DHelper* D2DHelper() {
  if (!Helper) Helper = std::make_unique<THtD2DHelper>();
  return Helper.get();
}

bool IsDirectXSupported() {
  static std::once_flag decided;
  static bool supported = false;
  std::call_once(decided, [] {
    if (!EntryPoints.D3D11CreateDevice) return;
    try {
      supported = D2DHelper() != nullptr;
    } catch (const std::exception&) {
      supported = false;
    }
  });
  return supported;
}

void InitializeDirect2D() { BindDirect2D(); }

void FinalizeDirect2D() { Helper.reset(); }

}  // namespace vyk
