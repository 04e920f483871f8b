// JPEG 2000 pictures (ISO/IEC 15444-1), a raw codestream or the JP2 box form, decoded
// through OpenJPEG into interleaved 8-bit samples: a palette (pclr and cmap boxes)
// expanded to its colours, sYCC (colour box space 18) converted to RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::imaging {

// At most this many colour components (CMYK) and one alpha channel are taken.
inline constexpr int kMaxJpeg2000Colors = 4;

struct TJpeg2000Picture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Colors = 0;  // 1 grey, 3 RGB, 4 CMYK
  bool HasAlpha = false;
  // Width x Height x Colors bytes, row after row.
  std::vector<uint8_t> Samples;
  // Width x Height bytes when HasAlpha, else empty.
  std::vector<uint8_t> Alpha;
};

// Decodes Data; false (Res emptied) for a damaged or refused picture: more pixels than
// SizeAcceptable allows, components of unequal size, more than kMaxJpeg2000Colors colours.
// OpenJPEG's messages are dropped.
bool DecodeJpeg2000(const uint8_t* Data, size_t Size, TJpeg2000Picture& Res);

}  // namespace platform::imaging
