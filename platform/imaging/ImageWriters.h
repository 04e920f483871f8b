// Encoders of the image pack beside its core formats (ImagePack.cpp): WebP, ICO,
// TGA, PCX, PPM/PGM/PBM, WBMP, PSD and JPEG 2000. Internal to platform/imaging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/ImagePack.h"

namespace platform::imaging::detail {

// Little-endian numbers, as BMP, ICO, TGA and PCX store them.
inline void PutLE16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
  PutLE16(v, x & 0xFFFF);
  PutLE16(v, x >> 16);
}

// PNG into memory (ImagePack.cpp); ICO embeds it for large pictures.
bool EncodePngBytes(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out);
// WebP, ICO, TGA, PCX, PPM, PGM, PBM, WBMP and PSD into memory; false for any other
// format and for a picture the format cannot hold.
bool EncodeSimpleFormat(const TBitmap24& bmp, const TImageParams& params, TImageFormat format,
                        std::vector<uint8_t>& out);
// A JP2 file, or a bare J2K code stream.
bool WriteJpeg2000File(const TBitmap24& bmp, const std::string& fileName, bool codeStreamOnly);

}  // namespace platform::imaging::detail
