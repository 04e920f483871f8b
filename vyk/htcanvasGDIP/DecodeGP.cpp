#include "vyk/htcanvasGDIP/DecodeGP.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/graphics/TiffPicture.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Image.h"

namespace vyk {

namespace {

using platform::graphics::TTiffPicture;
using platform::graphics::TTiffPixelFormat;

std::atomic<int32_t> UnreadTiffs{0};

// TIFF data shorter than this is never taken for a picture.
constexpr size_t kMinTiffBytes = 16;
// The second reader converts CMYK pictures in strips of at most this many bytes.
constexpr size_t kCmykStripBytes = 8388608;

// Pictures the first reader leaves to the second: CMYK and 16 bits per channel.
bool IsWideOrCmykFormat(TTiffPixelFormat F) { return F != TTiffPixelFormat::Other; }

// 2: CMYK converted here; 1: 16-bit RGBA; 0: anything else.
int CmykKind(TTiffPixelFormat F) {
  switch (F) {
    case TTiffPixelFormat::Cmyk:
    case TTiffPixelFormat::CmykAlpha:
    case TTiffPixelFormat::Cmyk16:
    case TTiffPixelFormat::Cmyk16Alpha: return 2;
    case TTiffPixelFormat::Rgba64:
    case TTiffPixelFormat::Rgba64Premultiplied: return 1;
    default: return 0;
  }
}

bool AllOpaque(const THtBitmapData& B) {
  for (int32_t y = 0; y < B.Height(); ++y) {
    const uint8_t* row = B.Data().data() + static_cast<size_t>(y) * static_cast<size_t>(B.Stride());
    for (int32_t x = 0; x < B.Width(); ++x)
      if (row[4 * x + 3] != 255) return false;
  }
  return true;
}

}  // namespace

int32_t OversizeImageCount() { return UnreadTiffs.load(); }

int32_t TakeOversizeImageCount() { return UnreadTiffs.exchange(0); }

void CountUnreadTiff() { UnreadTiffs.fetch_add(1); }

void CmykRowsToBGRA(const uint8_t* Source, size_t SourceStride, int32_t Rows, int32_t Width, bool SixteenBit,
                    bool HasAlpha, bool Premultiply, uint8_t* Dest, size_t DestStride) {
  const size_t channels = HasAlpha ? 5 : 4;
  const size_t sampleBytes = SixteenBit ? 2 : 1;
  for (int32_t y = 0; y < Rows; ++y) {
    const uint8_t* s = Source + static_cast<size_t>(y) * SourceStride;
    uint8_t* d = Dest + static_cast<size_t>(y) * DestStride;
    for (int32_t x = 0; x < Width; ++x, s += channels * sampleBytes, d += 4) {
      uint32_t v[5] = {0, 0, 0, 0, 255};
      for (size_t c = 0; c < channels; ++c) {
        if (SixteenBit) {
          uint16_t w;
          std::memcpy(&w, s + 2 * c, 2);
          v[c] = (uint32_t{w} + 128) / 257;
        } else {
          v[c] = s[c];
        }
      }
      const uint32_t k = 255 - v[3], a = v[4];
      uint32_t r = (k * (255 - v[0]) + 127) / 255;
      uint32_t g = (k * (255 - v[1]) + 127) / 255;
      uint32_t b = (k * (255 - v[2]) + 127) / 255;
      if (Premultiply && a < 255) {
        r = (a * r + 127) / 255;
        g = (a * g + 127) / 255;
        b = (a * b + 127) / 255;
      }
      d[0] = static_cast<uint8_t>(b);
      d[1] = static_cast<uint8_t>(g);
      d[2] = static_cast<uint8_t>(r);
      d[3] = static_cast<uint8_t>(a);
    }
  }
}

std::unique_ptr<THtBitmapData> DecodeImageWIC(const THtBytes& ABytes, bool Premultiplied, int64_t MaxPixels,
                                              bool OnlyWideOrCmyk, bool& Opaque) {
  Opaque = false;
  try {
    std::unique_ptr<TTiffPicture> picture = TTiffPicture::Open(ABytes);
    if (!picture) return nullptr;
    const int64_t w = picture->Width(), h = picture->Height();
    const int kind = CmykKind(picture->Format());
    if (w == 0 || h == 0 || w * h > MaxPixels || (OnlyWideOrCmyk && kind == 0)) return nullptr;
    auto result = std::make_unique<THtBitmapData>(static_cast<int32_t>(w), static_cast<int32_t>(h), 32);
    uint8_t* rows = result->Data().data();
    const size_t stride = static_cast<size_t>(result->Stride());
    if (kind == 2) {
      const TTiffPixelFormat f = picture->Format();
      const bool alpha = f == TTiffPixelFormat::CmykAlpha || f == TTiffPixelFormat::Cmyk16Alpha;
      const bool wide = f == TTiffPixelFormat::Cmyk16 || f == TTiffPixelFormat::Cmyk16Alpha;
      const size_t pixelBytes = (alpha ? 5 : 4) * (wide ? 2 : 1);
      const size_t rowBytes = static_cast<size_t>(w) * pixelBytes;
      const int64_t strip = std::clamp<int64_t>(static_cast<int64_t>(kCmykStripBytes / rowBytes), 1, h);
      std::vector<uint8_t> buffer(rowBytes * static_cast<size_t>(strip));
      for (int64_t y = 0; y < h; y += strip) {
        const int64_t count = std::min(strip, h - y);
        if (!picture->ReadCmykRows(static_cast<uint32_t>(y), static_cast<uint32_t>(count), buffer.data(), rowBytes))
          return nullptr;
        CmykRowsToBGRA(buffer.data(), rowBytes, static_cast<int32_t>(count), static_cast<int32_t>(w), wide, alpha,
                       Premultiplied, rows + static_cast<size_t>(y) * stride, stride);
      }
    } else if (!picture->ReadBGRA(rows, static_cast<ptrdiff_t>(stride), Premultiplied)) {
      return nullptr;
    }
    Opaque = AllOpaque(*result);
    return result;
  } catch (const std::exception&) {
    Opaque = false;
    return nullptr;
  }
}

std::unique_ptr<THtBitmapData> DecodeImageGP(const THtBytes& ABytes, bool Premultiplied, bool& Opaque) {
  Opaque = false;
  if (ABytes.size() < kMinTiffBytes || !THtImage::IsTIFF(ABytes)) return nullptr;
  std::unique_ptr<THtBitmapData> result;
  bool oversize = false;
  try {
    std::unique_ptr<TTiffPicture> picture = TTiffPicture::Open(ABytes);
    const int64_t w = picture ? picture->Width() : 0, h = picture ? picture->Height() : 0;
    oversize = w > 0 && h > 0 && w * h > HtMaxTiffPixels;
    if (w > 0 && h > 0 && !oversize) {
      if (IsWideOrCmykFormat(picture->Format())) result = DecodeImageWIC(ABytes, Premultiplied, HtMaxTiffPixels, true, Opaque);
      if (!result) {
        result = std::make_unique<THtBitmapData>(static_cast<int32_t>(w), static_cast<int32_t>(h), 32);
        if (picture->ReadBGRA(result->Data().data(), result->Stride(), Premultiplied))
          Opaque = AllOpaque(*result);
        else
          result.reset();
      }
    }
  } catch (const std::exception&) {
    result.reset();
    Opaque = false;
  }
  if (!result && !oversize) result = DecodeImageWIC(ABytes, Premultiplied, HtMaxTiffPixels, false, Opaque);
  if (!result) CountUnreadTiff();
  return result;
}

}  // namespace vyk
