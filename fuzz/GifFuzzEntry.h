// The fuzz entry of the GIF reader, shared by the libFuzzer target and the test that
// replays its corpus. Header-only so both can compile it without a library of its
// own. Answers the first broken invariant, empty when none; the codec's own errors on
// bad input are not faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GifImage.h"

namespace fuzz {

// Smaller than the codec's own limits, so that one input stays cheap to run.
inline constexpr int64_t kGifFuzzMaxPixels = int64_t{1} << 22;
inline constexpr int64_t kGifFuzzMaxComposed = int64_t{1} << 18;

inline std::vector<const vyk::THtGIFFrame*> GifFramesWithPixels(const vyk::THtGifImage& Image) {
  std::vector<const vyk::THtGIFFrame*> frames;
  for (int32_t i = 0; i < Image.Frames()->Count(); ++i)
    if (!Image.Frames()->Frames(i)->Empty()) frames.push_back(Image.Frames()->Frames(i));
  return frames;
}

// Loads the bytes, checks each frame's buffer against its size, draws and composes
// the frames, and writes the image: what it writes loads again to the same frames.
inline std::string GifReaderForFuzzing(const uint8_t* Data, size_t Size) {
  try {
    vyk::THtGifImage image;
    image.MaxPixels = kGifFuzzMaxPixels;
    platform::TMemoryStream stream(std::vector<uint8_t>(Data, Data + Size));
    try {
      image.LoadFromStream(stream);
    } catch (const vyk::EHtGIFException&) {
      // The frames read before the error stay usable.
    }
    for (const vyk::THtGIFFrame* f : GifFramesWithPixels(image)) {
      if (f->DataSize() != static_cast<int64_t>(f->Width()) * f->Height()) return "frame buffer differs from its size";
      if (f->Left() + f->Width() > image.Width() || f->Top() + f->Height() > image.Height())
        return "frame outside the logical screen";
    }
    (void)image.LoopCount();
    if (static_cast<int64_t>(image.Width()) * image.Height() <= kGifFuzzMaxComposed) {
      for (int32_t i = 0; i < image.Frames()->Count(); ++i) {
        try {
          image.SetFrameIndex(i);
        } catch (const vyk::EHtGIFException&) {
          // "No global or local color table defined" and the like.
        }
      }
    }
    platform::TMemoryStream written;
    try {
      image.SaveToStream(written);
    } catch (const vyk::EHtGIFException&) {
      return {};  // pixels outside their table, or no frames
    }
    vyk::THtGifImage again;
    platform::TMemoryStream in(written.Bytes());
    again.LoadFromStream(in);
    const auto before = GifFramesWithPixels(image);
    const auto after = GifFramesWithPixels(again);
    if (before.size() != after.size()) return "written image has another number of frames";
    for (size_t i = 0; i < before.size(); ++i) {
      const vyk::THtGIFFrame& a = *before[i];
      const vyk::THtGIFFrame& b = *after[i];
      if (!(a.BoundsRect() == b.BoundsRect())) return "written frame has other bounds";
      if (std::memcmp(a.Data(), b.Data(), static_cast<size_t>(a.DataSize())) != 0) return "written frame has other pixels";
    }
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
