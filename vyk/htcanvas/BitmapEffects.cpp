#include "vyk/htcanvas/BitmapEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Blur.h"

namespace vyk {

namespace {

// a * b / c rounded half away from zero, for the non-negative values of colours.
uint32_t MulDivRound(uint32_t A, uint32_t B, uint32_t C) { return (2 * A * B + C) / (2 * C); }

uint32_t Premultiply(uint32_t Color) {
  const uint32_t a = Color >> 24;
  return (a << 24) | (MulDivRound((Color >> 16) & 0xFF, a, 255) << 16) | (MulDivRound((Color >> 8) & 0xFF, a, 255) << 8) |
         MulDivRound(Color & 0xFF, a, 255);
}

uint32_t* Pixel(platform::TBitmap& Bitmap, int32_t X, int32_t Y) {
  return reinterpret_cast<uint32_t*>(Bitmap.ScanLine(Y)) + X;
}

bool Is32(const platform::TBitmap& Bitmap) { return Bitmap.PixelFormat() == platform::TPixelFormat::pf32bit; }

bool AllEqual(const uint32_t* P, int32_t Count) {
  return std::all_of(P, P + Count, [&](uint32_t v) { return v == P[0]; });
}

// Copies the square of Size pixels at (SX, SY) to (DX, DY), mirrored as asked.
void CopySquare(platform::TBitmap& Bitmap, int32_t SX, int32_t SY, int32_t DX, int32_t DY, int32_t Size,
                bool MirrorX, bool MirrorY) {
  for (int32_t y = 0; y < Size; ++y) {
    const int32_t ty = DY + (MirrorY ? Size - 1 - y : y);
    if (ty < 0 || ty >= Bitmap.Height()) continue;
    for (int32_t x = 0; x < Size; ++x) {
      const int32_t tx = DX + (MirrorX ? Size - 1 - x : x);
      if (tx < 0 || tx >= Bitmap.Width()) continue;
      *Pixel(Bitmap, tx, ty) = *Pixel(Bitmap, SX + x, SY + y);
    }
  }
}

}  // namespace

void BlurBitmapRect(platform::TBitmap& Bitmap, const THtGaussKernel& Kernel, const TRect& Rect, const TRect& Skip) {
  if (!Is32(Bitmap)) return;
  const int32_t c0 = std::max(Rect.Left, 0), c1 = std::min(Rect.Right, Bitmap.Width() - 1);
  const int32_t r0 = std::max(Rect.Top, 0), r1 = std::min(Rect.Bottom, Bitmap.Height() - 1);
  if (c1 - c0 < 1 || r1 - r0 < 1) return;
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  std::vector<uint32_t> scratch(static_cast<size_t>(std::max(width, height)));
  for (int32_t y = r0; y <= r1; ++y) {
    uint32_t* row = Pixel(Bitmap, 0, y);
    if (!AllEqual(row, width)) HtBlurRow(row, width - 1, Kernel, scratch.data(), c0, c1, Skip.Left, Skip.Right);
  }
  // Columns go through line buffers a block at a time, so that each row is read and
  // written in one piece.
  constexpr int32_t kBlock = 16;
  std::vector<uint32_t> lines(static_cast<size_t>(height) * kBlock);
  for (int32_t x0 = c0; x0 <= c1; x0 += kBlock) {
    const int32_t count = std::min(kBlock, c1 - x0 + 1);
    for (int32_t y = r0; y <= r1; ++y) {
      const uint32_t* row = Pixel(Bitmap, x0, y);
      for (int32_t j = 0; j < count; ++j) lines[static_cast<size_t>(j) * height + y] = row[j];
    }
    bool changed = false;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t x = x0 + j;
      uint32_t* line = lines.data() + static_cast<size_t>(j) * height;
      if ((x >= Skip.Left && x <= Skip.Right) || AllEqual(line + r0, r1 - r0 + 1)) continue;
      HtBlurRow(line, height - 1, Kernel, scratch.data(), r0, r1, Skip.Top, Skip.Bottom);
      changed = true;
    }
    if (!changed) continue;
    for (int32_t y = r0; y <= r1; ++y) {
      uint32_t* row = Pixel(Bitmap, x0, y);
      for (int32_t j = 0; j < count; ++j) row[j] = lines[static_cast<size_t>(j) * height + y];
    }
  }
}

void BlurBitmap(platform::TBitmap& Bitmap, const TRect& R, float Radius, uint32_t Color, int32_t CornerRadius,
                bool AllowMirror) {
  if (Radius < 0.1f) return;
  if (!Is32(Bitmap))
    throw platform::Exception(std::string_view("Blur only works for 32-bit bitmaps"));
  const uint32_t color = Premultiply(Color);
  THtGaussKernel kernel;
  HtGaussKernel(kernel, Radius, 255, 1);
  const int32_t m = std::max(static_cast<int32_t>(std::ceil(2 * Radius)), 2 * CornerRadius);
  const TRect inner{R.Left + m, R.Top + m, R.Right - m, R.Bottom - m};
  if (inner.Right - inner.Left <= 1 || inner.Bottom - inner.Top <= 1) {
    BlurBitmapRect(Bitmap, kernel, {R.Left - m, R.Top - m, R.Right + m, R.Bottom + m}, {-1, -1, -1, -1});
    return;
  }

  // The blurred profile across a straight edge: the shape's colour from 2l to 6l.
  const int32_t l = std::max(static_cast<int32_t>(std::ceil(Radius)), 2 * CornerRadius);
  std::vector<uint32_t> profile(static_cast<size_t>(8 * l + 1), 0);
  std::fill(profile.begin() + 2 * l, profile.begin() + 6 * l, color);
  std::vector<uint32_t> scratch(profile.size());
  HtBlurRow(profile.data(), 8 * l, kernel, scratch.data(), 0, 8 * l - 1, -1, -1);

  // The corner squares, 2m + 1 pixels around each corner pixel of the shape.
  const int32_t size = 2 * m + 1;
  const int32_t left = R.Left - m, top = R.Top - m, right = R.Right - 1 - m, bottom = R.Bottom - 1 - m;
  // Inclusive bounds, as BlurBitmapRect reads them: every corner square then shares
  // exactly its innermost column and row with the inner rectangle.
  const TRect skip{inner.Left, inner.Top, inner.Right - 1, inner.Bottom - 1};
  const auto blurCorner = [&](int32_t x, int32_t y) {
    BlurBitmapRect(Bitmap, kernel, {x, y, x + size - 1, y + size - 1}, skip);
  };
  blurCorner(left, top);
  const bool inside = left >= 0 && top >= 0 && left + size <= Bitmap.Width() && top + size <= Bitmap.Height();
  if (AllowMirror && inside) {
    CopySquare(Bitmap, left, top, left, bottom, size, false, true);
    CopySquare(Bitmap, left, top, right, top, size, true, false);
    CopySquare(Bitmap, left, top, right, bottom, size, true, true);
  } else {
    blurCorner(left, bottom);
    blurCorner(right, top);
    blurCorner(right, bottom);
  }

  // Deliberately symmetric: each band lies across its edge as the profile lies across
  // its own, runs between the corner squares' innermost rows or columns (which the
  // corner blur leaves unblurred along the inner rectangle) and never reaches into the
  // inner rectangle.
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  const auto put = [&](int32_t x, int32_t y, int32_t p) {
    if (x >= 0 && y >= 0 && x < width && y < height && !(x >= inner.Left && x < inner.Right && y >= inner.Top &&
                                                         y < inner.Bottom))
      *Pixel(Bitmap, x, y) = profile[static_cast<size_t>(p)];
  };
  for (int32_t y = R.Top + m; y <= R.Bottom - 1 - m; ++y)
    for (int32_t p = 0; p < 4 * l; ++p) {
      put(R.Left - 2 * l + p, y, p);
      put(R.Right - 2 * l + p, y, 4 * l + p);
    }
  for (int32_t x = R.Left + m; x <= R.Right - 1 - m; ++x)
    for (int32_t p = 0; p < 4 * l; ++p) {
      put(x, R.Top - 2 * l + p, p);
      put(x, R.Bottom - 2 * l + p, 4 * l + p);
    }
}

std::unique_ptr<platform::TBitmap> CreateBitmap32(int32_t Width, int32_t Height, uint32_t Color) {
  auto bitmap = std::make_unique<platform::TBitmap>();
  bitmap->SetPixelFormat(platform::TPixelFormat::pf32bit);
  if (Width > 0 && Height > 0) bitmap->SetSize(Width, Height);
  if (Color != 0) FillBitmapRect(*bitmap, {0, 0, bitmap->Width(), bitmap->Height()}, Color);
  return bitmap;
}

void FillBitmapRect(platform::TBitmap& Bitmap, const TRect& Rect, uint32_t Color) {
  if (Bitmap.Height() <= 0 || !Is32(Bitmap)) return;
  FillPixelsPremultiplied(reinterpret_cast<uint32_t*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(), Rect, Color);
}

void FillPixelsPremultiplied(uint32_t* Pixels, int32_t Width, int32_t Height, const TRect& Rect, uint32_t Color) {
  const int32_t left = std::max(Rect.Left, 0), right = std::min(Rect.Right, Width);
  const int32_t top = std::max(Rect.Top, 0), bottom = std::min(Rect.Bottom, Height);
  if (left >= right || top >= bottom) return;
  const uint32_t color = Premultiply(Color);
  const auto row = [&](int32_t y) { return Pixels + static_cast<size_t>(Width) * static_cast<size_t>(Height - 1 - y); };
  if (left == 0 && right == Width) {
    // Rows top..bottom - 1 lie together in memory, the lowest being bottom - 1.
    std::fill(row(bottom - 1), row(bottom - 1) + static_cast<size_t>(Width) * (bottom - top), color);
    return;
  }
  for (int32_t y = top; y < bottom; ++y) std::fill(row(y) + left, row(y) + right, color);
}

void SetBitmapAlpha(platform::TBitmap& Bitmap, uint8_t Alpha) {
  if (!Is32(Bitmap)) return;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* p = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x) p[x * 4 + 3] = Alpha;
  }
}

void SetBitmapAlphaExcept(platform::TBitmap& Bitmap, uint8_t Alpha, uint32_t Transparent) {
  if (!Is32(Bitmap)) return;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint32_t* p = Pixel(Bitmap, 0, y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x)
      if ((p[x] & 0xFFFFFF) != (Transparent & 0xFFFFFF)) p[x] = (p[x] & 0xFFFFFF) | (uint32_t{Alpha} << 24);
  }
}

uint32_t ColorRefToARGB(uint32_t Value) {
  return 0xFF000000u | ((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF);
}

uint32_t StyledColorToARGB(int32_t Color) {
  // No visual styles here: a system colour is the theme's current value.
  if (Color < 0) return HtThemeColorHook(Color & 0xFF) | 0xFF000000u;
  return ColorRefToARGB(static_cast<uint32_t>(Color));
}

}  // namespace vyk
