// THtImageGP: a picture the raster canvas draws: decoded once into a premultiplied
// 32-bit surface. An animated GIF keeps its frames' delays and composes the frame it
// shows on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htcanvas/Image.h"

namespace platform {
class TMemoryStream;
namespace graphics {
class TSurface;
}
}  // namespace platform

namespace vyk {

class THtGifImage;
class THtBitmapData;

class THtImageGP : public THtImage {
  HT_IMAGE_CLASS(THtImageGP)
 public:
  THtImageGP();
  ~THtImageGP() override;

  // The encoded bytes; none before a load.
  platform::TStream* GetStream() override;
  // SVG keeps only its bytes (the document records it); other pictures are decoded.
  // Animated pictures read their frames' delays: one of 0 becomes 100 divided by the
  // frame count.
  void LoadFromBytes(const THtBytes& ABytes) override;
  // Adds Elapsed milliseconds; true when the current frame's delay has run out and
  // the next frame (the first after the last) became current.
  bool AdvanceFrame(int32_t Elapsed) override;
  // Composes the current frame when it is not the one shown.
  void SelectFrame() override;

  // The pixels of the frame shown; none before a load.
  std::shared_ptr<platform::graphics::TSurface> GPImage;
  int32_t FrameCount = 0;
  int32_t ShownFrame = -1;
  int32_t CurrentFrame = 0;
  // Hundredths of a second per frame.
  std::vector<int32_t> FrameDelays;
  std::unique_ptr<platform::TMemoryStream> SourceStream;
  int32_t FrameElapsed = 0;

 private:
  std::unique_ptr<THtGifImage> FGif;
  // The frames that hold pixels, by index into the file's frames.
  std::vector<int32_t> FGifFrames;
};

// A pixel buffer of 24 bits (blue, green, red) or 32 bits (straight ARGB) as a
// premultiplied surface; none for other depths or an empty buffer.
std::unique_ptr<platform::graphics::TSurface> HtSurfaceFromBitmapData(const THtBitmapData& Data);

}  // namespace vyk
