// htdirect2d: the binding of the accelerated drawing interface that the second canvas
// family draws through, and the process-wide helper that owns what every such canvas
// shares. On this platform the interface is our own, over cairo and pixman
// (vyk/htcanvasDX/DX*.h): the entry points bind to the functions that set it up, the
// helper makes DC render targets, device contexts, swap chains for windows and their
// target bitmaps, and IsDirectXSupported answers true when cairo can make and draw on
// a 32-bit surface. Which canvas class is the default is decided elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/com/ComTypes.h"
#include "platform/rtl/Exception.h"

namespace platform::graphics {
class TSurface;
}

namespace vyk {

class TDXRenderTarget;
class TDXSwapChain;

class ENotSupportedException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The entry points the binding fills, in the order it binds them; one that is not
// found stays empty. Bound here: the device, the text factory and the drawing
// factory, each answering S_OK when its part can be set up. The others (matrix
// helpers among them: matrices are the canvas's own) have no caller and stay empty.
struct THtDirect2DEntryPoints {
  platform::com::HRESULT (*D3D11CreateDevice)() = nullptr;
  platform::com::HRESULT (*DWriteCreateFactory)() = nullptr;
  platform::com::HRESULT (*D2D1CreateFactory)() = nullptr;
  void* D2D1MakeRotateMatrix = nullptr;
  void* D2D1MakeSkewMatrix = nullptr;
  void* D2D1IsMatrixInvertible = nullptr;
  void* D2D1InvertMatrix = nullptr;
  void* D2D1CreateDevice = nullptr;
  void* D2D1CreateDeviceContext = nullptr;
  void* D2D1ConvertColorSpace = nullptr;
  void* D2D1SinCos = nullptr;
  void* D2D1Tan = nullptr;
  void* D2D1Vec3Length = nullptr;
};

const THtDirect2DEntryPoints& HtDirect2DEntryPoints();

// Binds the entry points (start-up runs it once).
void BindDirect2D();
// Leaves every entry point empty, as on a system without the interface; for tests of
// that case. BindDirect2D binds them again.
void UnbindDirect2D();

// The objects every accelerated drawing surface shares, and the lock that serialises
// making swap chains and DC render targets.
class THtD2DHelper {
 public:
  // Sets the device, the drawing factory and the text factory up; raises
  // platform::com::EOleSysError when an entry point it needs is not bound or fails.
  THtD2DHelper();
  ~THtD2DHelper();
  THtD2DHelper(const THtD2DHelper&) = delete;
  THtD2DHelper& operator=(const THtD2DHelper&) = delete;

  void CreateDeviceResources();

  // A DC render target: premultiplied 32-bit pixels, antialiasing per primitive.
  std::unique_ptr<TDXRenderTarget> CreateDCRenderTarget();
  // A device context of the device, antialiasing per primitive.
  std::unique_ptr<TDXRenderTarget> CreateDeviceContext();
  // A swap chain of Width x Height for the window whose pixels are Window: the flip
  // model unless Legacy.
  std::unique_ptr<TDXSwapChain> CreateSwapChain(platform::graphics::TSurface* Window, int32_t Width, int32_t Height,
                                                bool Legacy);
  // Makes the chain's back buffer the context's target; false when it has none.
  bool CreateTargetBitmap(TDXRenderTarget& Context, const TDXSwapChain& SwapChain);

  std::mutex& Lock() { return FLock; }

 private:
  std::mutex FLock;
};

// The process-wide helper, made on the first call; the exception of a failed creation
// passes to the caller and nothing is kept.
THtD2DHelper* D2DHelper();

// Decided once per process: whether the accelerated canvas can be set up (the entry
// points are bound and the helper can be made). Failures on the way are swallowed.
bool IsDirectXSupported();

// Start-up binds; shut-down frees the helper when one was made.
void InitializeDirect2D();
void FinalizeDirect2D();

}  // namespace vyk
