// GIF bytes in, composed frames out: the entry through which image decoding hands
// GIF data to the codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vyk {

struct THtGifFrameImage {
  int32_t Delay = 10;             // hundredths of a second
  std::vector<uint32_t> Pixels;   // the logical screen, rows top-down, 0xAARRGGBB
};

struct THtGifPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t LoopCount = 1;          // 0: without end
  std::vector<THtGifFrameImage> Frames;
};

// Every frame that holds pixels, composed with the ones before it; with FirstOnly
// only the first. Raises EHtGIFException for data that does not read as GIF.
THtGifPicture DecodeGifPicture(const uint8_t* Data, size_t Size, bool FirstOnly = false);

}  // namespace vyk
