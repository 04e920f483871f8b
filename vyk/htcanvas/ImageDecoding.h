// Encoded pictures (PNG, JPEG, BMP, TIFF, GIF, ICO) into THtBitmapData: the formats
// are told apart by THtImage's tests; PNG, JPEG, TIFF and ICO (its largest picture) go
// through the platform's image codecs, BMP through the buffer's own DIB reader and GIF
// through the library's own codec (its first frame).
#pragma once

#include <memory>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class THtBitmapData;

// 24 bits for pictures without alpha (JPEG, BMP up to 24 bits), 32 bits (ARGB, not
// premultiplied) for the rest; CMYK JPEG pictures come out converted to RGB. None for
// data that does not decode.
std::unique_ptr<THtBitmapData> DecodeBitmapData(const THtBytes& Data);

}  // namespace vyk
