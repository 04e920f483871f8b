// The fuzz entry of the DIB reader of the pixel buffer, shared by the libFuzzer
// target and the test that replays its corpus. Header-only so both can compile it
// without a library of its own. Answers the first broken invariant, empty when none;
// the reader's own errors on bad input are not faults.
//
// Input: one byte of options (bit 0: 8 bits per pixel out, else 24; bit 1: flip;
// bit 2: the pixels come from the input itself when the header gives no image size),
// then the DIB: information header, palette, pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"

namespace fuzz {

// Smaller than the buffer's own limit, so that one input stays cheap to run.
inline constexpr int64_t kDibFuzzMaxConverted = int64_t{1} << 20;

inline std::string DibLoaderForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 1) return {};
  const uint8_t options = Data[0];
  const std::vector<uint8_t> dib(Data + 1, Data + Size);
  try {
    vyk::THtBitmapData bitmap;
    platform::TMemoryStream stream(dib);
    try {
      bitmap.LoadfromDIB(stream, options & 4 ? &dib : nullptr, options & 1 ? 8 : 24, (options & 2) != 0);
    } catch (const platform::Exception&) {
      return {};  // short streams, refused sizes and palettes, failed preconditions
    }
    const int64_t w = bitmap.Width(), h = bitmap.Height();
    if (w < 0 || h < 0 || w * h > vyk::HtBitmapMaxPixels) return "size outside the limit";
    if (bitmap.Stride() != vyk::THtBitmapData::CalcStride(bitmap.Width(), bitmap.PixelBits()))
      return "stride differs from the rule";
    if (static_cast<int64_t>(bitmap.Data().size()) != bitmap.Stride() * h) return "data differs from stride x height";
    if (w * h > kDibFuzzMaxConverted) return {};
    uint32_t sum = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
      for (int32_t x = 0; x < bitmap.Width(); ++x) sum += bitmap.GetPixel(x, y);
    (void)sum;
    bitmap.Crop({1, 1, bitmap.Width() + 3, bitmap.Height() - 1});
    bitmap.Resize(7, 5);
    bitmap.Convertto32(nullptr);
    if (bitmap.PixelBits() == 32) {
      if (static_cast<int64_t>(bitmap.Data().size()) < int64_t{4} * bitmap.Width() * bitmap.Height())
        return "32-bit data shorter than its pixels";
      bitmap.ApplyColorRangeMask(0, 128, 0, 128, 0, 128);
      bitmap.CMYKtoRGBA();
    }
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
