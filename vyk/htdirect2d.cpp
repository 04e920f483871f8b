#include "vyk/htdirect2d.h"

#include <memory>
#include <mutex>

#include "platform/com/ComError.h"

namespace vyk {

namespace {

// The failure a call through an unbound entry point reports:
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND).
constexpr platform::com::HRESULT kEntryPointMissing = static_cast<platform::com::HRESULT>(0x8007007F);

THtDirect2DEntryPoints EntryPoints;
std::unique_ptr<THtD2DHelper> Helper;

}  // namespace

const THtDirect2DEntryPoints& HtDirect2DEntryPoints() { return EntryPoints; }

void BindDirect2D() {
  // The three libraries exist only on the desktop system the binding was made for;
  // every entry point stays empty.
  EntryPoints = {};
}

THtD2DHelper::THtD2DHelper() { CreateDeviceResources(); }

THtD2DHelper::~THtD2DHelper() = default;

void THtD2DHelper::CreateDeviceResources() {
  if (!EntryPoints.D3D11CreateDevice)
    throw platform::com::EOleSysError(platform::com::HResultMessage(kEntryPointMissing), kEntryPointMissing);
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
