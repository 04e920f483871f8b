// Picture decoding that other back ends call: TIFF data into a pixel buffer, with the
// size limit and the count of TIFF pictures that gave no pixels, and CMYK rows into
// 32-bit ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vyk {

// TIFF pictures of more pixels than this are refused before any pixel is decoded.
inline constexpr int64_t HtMaxTiffPixels = int64_t{1} << 26;

// The TIFF pictures that gave no pixels since the last TakeOversizeImageCount; changed
// atomically, since the image loader and a conversion may decode at the same time.
int32_t OversizeImageCount();
// The count before it goes back to 0.
int32_t TakeOversizeImageCount();
// Counts one more picture without pixels.
void CountUnreadTiff();

// Rows of C, M, Y, K (then A when HasAlpha) samples of 8 or 16 bits (16-bit samples in
// the machine's byte order) into blue, green, red, alpha bytes; colours premultiplied
// by alpha when Premultiply.
void CmykRowsToBGRA(const uint8_t* Source, size_t SourceStride, int32_t Rows, int32_t Width, bool SixteenBit,
                    bool HasAlpha, bool Premultiply, uint8_t* Dest, size_t DestStride);

}  // namespace vyk
