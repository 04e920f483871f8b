// Effects on the runtime's 32-bit device-independent bitmaps (bottom-up rows,
// premultiplied colours): the Gaussian shadow of a painted shape, the Gaussian blur of
// a rectangle, premultiplied fills, alpha setting, and toolkit colours as ARGB.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htutils/Geometry.h"

namespace platform {
class TBitmap;
}  // namespace platform

namespace vyk {

struct THtGaussKernel;

// The Gaussian shadow of the shape painted in R (in Color), with Radius as sigma:
// the corners blurred in two dimensions (three of them mirrored from the first when
// AllowMirror and the first lies inside the bitmap), the straight edges copied from a
// blurred one-dimensional profile, the inside kept. Raises "Blur only works for
// 32-bit bitmaps" for another pixel format.
void BlurBitmap(platform::TBitmap& Bitmap, const TRect& R, float Radius, uint32_t Color, int32_t CornerRadius,
                bool AllowMirror);
// Rows then columns of Rect (inclusive bounds, clipped), uniform lines left alone;
// the columns Skip.Left..Skip.Right and rows Skip.Top..Skip.Bottom keep their pixels.
// A Skip of (-1, -1, -1, -1) skips nothing.
void BlurBitmapRect(platform::TBitmap& Bitmap, const THtGaussKernel& Kernel, const TRect& Rect, const TRect& Skip);

// A 32-bit bitmap; the size is set only when positive, and a Color other than 0
// fills it.
std::unique_ptr<platform::TBitmap> CreateBitmap32(int32_t Width, int32_t Height, uint32_t Color);
void FillBitmapRect(platform::TBitmap& Bitmap, const TRect& Rect, uint32_t Color);
// Pixels: the lowest row in memory of a bottom-up Width x Height buffer. Rect is in
// image rows and columns (right and bottom exclusive), clipped; each colour channel
// is premultiplied by the alpha, rounded.
void FillPixelsPremultiplied(uint32_t* Pixels, int32_t Width, int32_t Height, const TRect& Rect, uint32_t Color);
void SetBitmapAlpha(platform::TBitmap& Bitmap, uint8_t Alpha);
// As SetBitmapAlpha, except for pixels whose low 24 bits equal Transparent.
void SetBitmapAlphaExcept(platform::TBitmap& Bitmap, uint8_t Alpha, uint32_t Transparent);

// A toolkit colour (0x00BBGGRR, or a system colour index with the top bit set) as an
// opaque ARGB colour.
uint32_t StyledColorToARGB(int32_t Color);
uint32_t ColorRefToARGB(uint32_t Value);
constexpr uint32_t MakeARGB(uint8_t A, uint8_t R, uint8_t G, uint8_t B) {
  return B | (uint32_t{G} << 8) | (uint32_t{R} << 16) | (uint32_t{A} << 24);
}

}  // namespace vyk
