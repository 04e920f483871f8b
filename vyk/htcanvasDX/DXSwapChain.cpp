#include "vyk/htcanvasDX/DXSwapChain.h"

#include <cairo.h>

#include "platform/graphics/Surface.h"
#include "vyk/htcanvasDX/DXTarget.h"

namespace vyk {

using platform::graphics::TRectI;
using platform::graphics::TSurface;

namespace {

// The rectangles of From into To at the same places, or From whole.
void CopyRects(TSurface& To, const TSurface& From, const std::vector<TRectI>* Rects) {
  cairo_t* cr = cairo_create(To.Handle());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (Rects) {
    for (const TRectI& r : *Rects)
      if (r.Right > r.Left && r.Bottom > r.Top) cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    cairo_clip(cr);
  }
  cairo_set_source_surface(cr, From.Handle(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  To.Flush();
}

}  // namespace

TDXSwapChain::TDXSwapChain(TSurface* Window, int32_t Width, int32_t Height, bool FlipModel)
    : FWindow(Window), FFlip(FlipModel) {
  ResizeBuffers(Width, Height);
}

TDXSwapChain::~TDXSwapChain() = default;

HRESULT TDXSwapChain::ResizeBuffers(int32_t Width, int32_t Height) {
  auto buffer = std::make_shared<TSurface>(Width, Height);
  if (buffer->Empty()) {
    FBackBuffer.reset();
    return platform::com::E_INVALIDARG;
  }
  FBackBuffer = std::move(buffer);
  return platform::com::S_OK;
}

HRESULT TDXSwapChain::WindowStatus() const {
  if (!FWindow || FWindow->Empty()) return kDXDeviceRemoved;
  // A surface whose pixels were taken away refuses drawing.
  cairo_t* cr = cairo_create(FWindow->Handle());
  const bool lost = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  return lost ? kDXDeviceRemoved : platform::com::S_OK;
}

HRESULT TDXSwapChain::Present() {
  if (const HRESULT hr = WindowStatus(); hr != platform::com::S_OK) return hr;
  if (!FBackBuffer) return platform::com::E_FAIL;
  CopyRects(*FWindow, *FBackBuffer, nullptr);
  FLast = {};
  ++FPresents;
  return platform::com::S_OK;
}

HRESULT TDXSwapChain::Present1(const TDXPresentParameters& Parameters) {
  if (const HRESULT hr = WindowStatus(); hr != platform::com::S_OK) return hr;
  if (!FBackBuffer) return platform::com::E_FAIL;
  if (Parameters.DirtyRects.empty() && !Parameters.HasScroll) {
    CopyRects(*FWindow, *FBackBuffer, nullptr);
  } else {
    if (Parameters.HasScroll) {
      // The previous frame's pixels move into the scroll rectangle by the offset.
      const TRectI& s = Parameters.ScrollRect;
      const std::unique_ptr<TSurface> before = FWindow->Copy();
      cairo_t* cr = cairo_create(FWindow->Handle());
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_rectangle(cr, s.Left, s.Top, s.Right - s.Left, s.Bottom - s.Top);
      cairo_clip(cr);
      cairo_set_source_surface(cr, before->Handle(), Parameters.ScrollX, Parameters.ScrollY);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
    CopyRects(*FWindow, *FBackBuffer, &Parameters.DirtyRects);
  }
  // The next frame starts from what is shown.
  CopyRects(*FBackBuffer, *FWindow, nullptr);
  FLast = Parameters;
  ++FPresents;
  return platform::com::S_OK;
}

}  // namespace vyk
