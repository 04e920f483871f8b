// Picture decoding that other back ends call: TIFF data into a pixel buffer, with the
// size limit and the count of TIFF pictures that gave no pixels, and CMYK rows into
// 32-bit ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class THtBitmapData;

// TIFF pictures of more pixels than this are refused before any pixel is decoded.
inline constexpr int64_t HtMaxTiffPixels = int64_t{1} << 26;

// The TIFF pictures that gave no pixels since the last TakeOversizeImageCount; changed
// atomically, since the image loader and a conversion may decode at the same time.
int32_t OversizeImageCount();
// The count before it goes back to 0.
int32_t TakeOversizeImageCount();
// Counts one more picture without pixels.
void CountUnreadTiff();

// TIFF data as 32-bit pixels (top row first, colours premultiplied when asked), none
// for data of 15 bytes or less, other formats, pictures beyond HtMaxTiffPixels and
// pictures that do not decode; every TIFF of more than 15 bytes that gives no pixels
// is counted. Opaque: every pixel has alpha 255. CMYK and 16-bit pictures take the
// second reader first.
std::unique_ptr<THtBitmapData> DecodeImageGP(const THtBytes& ABytes, bool Premultiplied, bool& Opaque);
// The second reader: CMYK converted by CmykRowsToBGRA in strips of at most 8 MiB of
// samples, everything else as 32-bit rows; none beyond MaxPixels, and, with
// OnlyWideOrCmyk, none for pictures that are neither CMYK nor 16-bit RGBA.
std::unique_ptr<THtBitmapData> DecodeImageWIC(const THtBytes& ABytes, bool Premultiplied, int64_t MaxPixels,
                                              bool OnlyWideOrCmyk, bool& Opaque);

// Rows of C, M, Y, K (then A when HasAlpha) samples of 8 or 16 bits (16-bit samples in
// the machine's byte order) into blue, green, red, alpha bytes; colours premultiplied
// by alpha when Premultiply.
void CmykRowsToBGRA(const uint8_t* Source, size_t SourceStride, int32_t Rows, int32_t Width, bool SixteenBit,
                    bool HasAlpha, bool Premultiply, uint8_t* Dest, size_t DestStride);

}  // namespace vyk
