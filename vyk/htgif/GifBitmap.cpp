#include "vyk/htgif/GifBitmap.h"

#include <algorithm>
#include <cstring>

namespace vyk {

int32_t GIFPixelSize(THtGIFPixelFormat Format) {
  switch (Format) {
    case gpf8bit:
      return 1;
    case gpf16bit:
      return 2;
    case gpf24bit:
      return 3;
    default:
      return 4;
  }
}

void TGifBitmap::Resize() {
  FData.resize(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) * static_cast<size_t>(PixelSize()));
}

void TGifBitmap::SetWidth(int32_t Value) {
  CheckGIFPixelCount(Value, FHeight);
  FWidth = Value;
  Resize();
}

void TGifBitmap::SetHeight(int32_t Value) {
  CheckGIFPixelCount(FWidth, Value);
  FHeight = Value;
  Resize();
}

void TGifBitmap::SetPixelFormat(THtGIFPixelFormat Value) {
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  Resize();
}

uint32_t TGifBitmap::TransparentColor() const {
  if (FTransparent && FTransparentIndex >= 0 && FTransparentIndex < static_cast<int32_t>(FPalette.size()))
    return GIFColorToColor(FPalette[static_cast<size_t>(FTransparentIndex)]);
  return FTransparentColor;
}

uint8_t* TGifBitmap::GetScanLine(int32_t Row) {
  return FData.data() + static_cast<int64_t>(Row) * RowSize();
}

const uint8_t* TGifBitmap::GetScanLine(int32_t Row) const {
  return FData.data() + static_cast<int64_t>(Row) * RowSize();
}

void TGifBitmap::Assign(const TGifBitmap& Source) {
  if (&Source == this) return;
  FData = Source.FData;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FPalette = Source.FPalette;
  FPixelFormat = Source.FPixelFormat;
}

void TGifBitmap::Fill(uint32_t Color) {
  FillRect(0, 0, FWidth, FHeight, Color);
}

void TGifBitmap::FillRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, uint32_t Color) {
  if (FPixelFormat != gpf24bit && FPixelFormat != gpf32bit) return;
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, FWidth);
  Bottom = std::min(Bottom, FHeight);
  if (Left >= Right || Top >= Bottom) return;
  for (int32_t y = Top; y < Bottom; ++y) {
    uint8_t* row = GetScanLine(y);
    if (FPixelFormat == gpf24bit) {
      for (int32_t x = Left; x < Right; ++x) {
        row[3 * x] = static_cast<uint8_t>(Color);
        row[3 * x + 1] = static_cast<uint8_t>(Color >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(Color >> 16);
      }
    } else {
      auto* p = reinterpret_cast<uint32_t*>(row);
      std::fill(p + Left, p + Right, Color);
    }
  }
}

uint32_t TGifBitmap::GetPixel(int32_t Column, int32_t Row) const {
  if (Column != 0 || Row != 0 || FData.empty()) return 0;
  switch (FPixelFormat) {
    case gpf8bit:
      return FData[0];
    case gpf16bit:
      return FData.size() >= 2 ? static_cast<uint32_t>(FData[0] | (FData[1] << 8)) : 0;
    case gpf24bit:
      return FData.size() >= 3 ? static_cast<uint32_t>(FData[0] | (FData[1] << 8) | (FData[2] << 16)) : 0;
    default:
      return 0;
  }
}

// Source rows are each ((width x bits + 31) and not 31) / 8 bytes long. A row the
// data does not hold completely leaves the bitmap row as it was.
void TGifBitmap::SetBits(const std::vector<uint8_t>& Data, int32_t Bits, bool Flip) {
  if (Bits <= 0 || FWidth <= 0 || FHeight <= 0) return;
  const int64_t sourceRow = ((static_cast<int64_t>(FWidth) * Bits + 31) & ~int64_t{31}) / 8;
  switch (Bits) {
    case 16:
    case 32:
      SetPixelFormat(gpf24bit);
      break;
    case 1:
    case 4:
      SetPixelFormat(gpf8bit);
      break;
    default:
      break;
  }
  const int64_t size = static_cast<int64_t>(Data.size());
  for (int32_t y = 0; y < FHeight; ++y) {
    const int64_t at = static_cast<int64_t>(y) * sourceRow;
    if (at + sourceRow > size) break;
    const uint8_t* src = Data.data() + at;
    uint8_t* dst = GetScanLine(Flip ? FHeight - 1 - y : y);
    switch (Bits) {
      case 16:
        for (int32_t x = 0; x < FWidth; ++x) {
          const uint32_t v = static_cast<uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
          const uint32_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
          dst[3 * x] = static_cast<uint8_t>((b << 3) | (b >> 2));
          dst[3 * x + 1] = static_cast<uint8_t>((g << 3) | (g >> 2));
          dst[3 * x + 2] = static_cast<uint8_t>((r << 3) | (r >> 2));
        }
        break;
      case 32:
        for (int32_t x = 0; x < FWidth; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        break;
      case 1:
        for (int32_t x = 0; x < FWidth; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        break;
      case 4:
        for (int32_t x = 0; x < FWidth; ++x) dst[x] = (x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4);
        break;
      default: {
        const int64_t n = std::min(RowSize(), sourceRow);
        std::memcpy(dst, src, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace vyk
