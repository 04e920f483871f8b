// TDXSwapChain: the stand-in for a window's swap chain. A window here is the surface
// that shows its pixels (a scene names it by that surface's address); the chain keeps
// a back buffer that a device context draws into and presents it into the window:
// whole (the legacy model), or, in the flip model, the previous frame with its scroll
// rectangle moved and the dirty rectangles taken from the back buffer, after which the
// back buffer holds the presented frame again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/graphics/GraphicsTypes.h"

namespace platform::graphics {
class TSurface;
}

namespace vyk {

using platform::com::HRESULT;

// What a flip-model presentation is told; all empty presents the whole back buffer.
struct TDXPresentParameters {
  std::vector<platform::graphics::TRectI> DirtyRects;
  bool HasScroll = false;
  platform::graphics::TRectI ScrollRect;
  int32_t ScrollX = 0, ScrollY = 0;
};

class TDXSwapChain {
 public:
  // Buffers of Width x Height for Window, which outlives the chain.
  TDXSwapChain(platform::graphics::TSurface* Window, int32_t Width, int32_t Height, bool FlipModel);
  ~TDXSwapChain();
  TDXSwapChain(const TDXSwapChain&) = delete;
  TDXSwapChain& operator=(const TDXSwapChain&) = delete;

  platform::graphics::TSurface* Window() const { return FWindow; }
  bool FlipModel() const { return FFlip; }
  // Buffer 0, which the device context draws into; none when it could not be made.
  const std::shared_ptr<platform::graphics::TSurface>& BackBuffer() const { return FBackBuffer; }
  // New buffers of the size; their content is lost.
  HRESULT ResizeBuffers(int32_t Width, int32_t Height);
  // Legacy model: the whole back buffer into the window.
  HRESULT Present();
  // Flip model.
  HRESULT Present1(const TDXPresentParameters& Parameters);
  // The parameters of the last presentation, for those who watch it.
  const TDXPresentParameters& LastPresent() const { return FLast; }
  int32_t PresentCount() const { return FPresents; }

 private:
  // kDXDeviceRemoved when the window's pixels are gone.
  HRESULT WindowStatus() const;

  platform::graphics::TSurface* FWindow;
  bool FFlip;
  std::shared_ptr<platform::graphics::TSurface> FBackBuffer;
  TDXPresentParameters FLast;
  int32_t FPresents = 0;
};

}  // namespace vyk
