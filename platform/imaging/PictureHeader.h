// A picture's size read from its header alone (PNG, JPEG, GIF, BMP), for a layout that
// places pictures long before, if ever, it draws their pixels. Only a header that the
// decoders would take is answered: a truncated or contradictory one, and any other
// format, gives no size and the caller decodes the picture as before.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::imaging {

struct TPictureHeaderSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// The size, or false. Sizes of more than kMaxDecodedPixels pixels are refused.
//   PNG: signature, IHDR first with a sound CRC, depth and colour type, and chunks that
//        reach an IEND after at least one IDAT.
//   JPEG: SOI, then segments up to a baseline, extended or progressive frame header
//        (SOF0 to SOF2) of 8-bit samples with 1, 3 or 4 components, then a scan.
//   GIF: "GIF87a"/"GIF89a" and the logical screen.
//   BMP: "BM", an information header of 40 bytes or more (or the old core header),
//        uncompressed or bit-field rows of 1 to 32 bits, all of them within the bytes.
bool ReadPictureHeaderSize(const uint8_t* Data, size_t Size, TPictureHeaderSize& Out);

}  // namespace platform::imaging
