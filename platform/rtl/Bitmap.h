// TBitmap: the runtime's device-independent bitmap with scan-line access, as the
// bitmap effects use it. Rows are stored bottom-up, as the platform's DIBs are:
// ScanLine(y + 1) lies one stride below ScanLine(y) in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

enum class TPixelFormat { pf24bit, pf32bit };

// Bitmaps of more pixels than this are refused.
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;

class TBitmap {
 public:
  TBitmap() = default;
  // Raises EInOutError for a negative size or one beyond kMaxBitmapPixels.
  void SetSize(int32_t AWidth, int32_t AHeight);
  // Re-lays the pixels out for the new format, zeroed.
  void SetPixelFormat(TPixelFormat Value);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Bytes per row, a multiple of 4.
  int32_t Stride() const { return FStride; }
  // Image row Y (0 is the top row); rows outside the bitmap raise EInOutError.
  uint8_t* ScanLine(int32_t Y);
  // The lowest row in memory (image row Height - 1); none without rows.
  uint8_t* Bits() { return FPixels.empty() ? nullptr : FPixels.data(); }

 private:
  void Allocate();

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStride = 0;
  TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
  std::vector<uint8_t> FPixels;
};

}  // namespace platform
