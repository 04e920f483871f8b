// htdirect2d: the binding of the Direct3D 11, Direct2D 1.1, DirectWrite and imaging
// libraries that a hardware-accelerated canvas would draw through. They are bound by
// name at start-up when the system has them. This platform has none of them: every
// entry point stays empty, the device helper cannot be made, IsDirectXSupported
// answers false and the raster canvas stays the default canvas class.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

class ENotSupportedException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The entry points the binding looks for, in the order it binds them; each stays
// empty when its library or name is not found.
struct THtDirect2DEntryPoints {
  void* D3D11CreateDevice = nullptr;
  void* DWriteCreateFactory = nullptr;
  void* D2D1CreateFactory = nullptr;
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

// Binds what the system offers; nothing here.
void BindDirect2D();

// The device objects every accelerated drawing surface shares.
class THtD2DHelper {
 public:
  // Makes the device objects; raises platform::com::EOleSysError when an entry point
  // it needs is not bound.
  THtD2DHelper();
  ~THtD2DHelper();
  THtD2DHelper(const THtD2DHelper&) = delete;
  THtD2DHelper& operator=(const THtD2DHelper&) = delete;

  void CreateDeviceResources();
};

// The process-wide helper, made on the first call; the exception of a failed creation
// passes to the caller and nothing is kept.
THtD2DHelper* D2DHelper();

// Decided once per process: whether an accelerated canvas can be set up. Failures on
// the way are swallowed.
bool IsDirectXSupported();

// Start-up binds; shut-down frees the helper when one was made.
void InitializeDirect2D();
void FinalizeDirect2D();

}  // namespace vyk
