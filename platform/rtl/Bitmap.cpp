#include "platform/rtl/Bitmap.h"

#include <string>

#include "platform/rtl/Exception.h"

namespace platform {

void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
  if (AWidth < 0 || AHeight < 0 || int64_t{AWidth} * AHeight > kMaxBitmapPixels)
    throw EInOutError(std::string_view("Bitmap size " + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                                       " refused"));
  FWidth = AWidth;
  FHeight = AHeight;
  Allocate();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  Allocate();
}

void TBitmap::Allocate() {
  const int32_t bytes = FPixelFormat == TPixelFormat::pf32bit ? 4 : 3;
  FStride = (FWidth * bytes + 3) & ~3;
  FPixels.assign(static_cast<size_t>(FStride) * static_cast<size_t>(FHeight), 0);
}

uint8_t* TBitmap::ScanLine(int32_t Y) {
  if (Y < 0 || Y >= FHeight)
    throw EInOutError(std::string_view("Scan line " + std::to_string(Y) + " out of range"));
  return FPixels.data() + static_cast<size_t>(FStride) * static_cast<size_t>(FHeight - 1 - Y);
}

}  // namespace platform
