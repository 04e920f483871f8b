// THtImageDX: a picture the second canvas family draws. The decoded picture (32-bit
// premultiplied) is the source the canvas scales from; the bitmap made for drawing at
// a size is kept with the stamp of the target it was made for, so that it serves
// until the target changes or the picture is drawn clearly wider.
//
// Frames of animated pictures come with the family's image classes; here a picture
// shows its first frame.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htcanvas/Image.h"

namespace platform {
class TMemoryStream;
namespace graphics {
class TSurface;
}
}  // namespace platform

namespace vyk {

class THtImageDX : public THtImage {
  HT_IMAGE_CLASS(THtImageDX)
 public:
  THtImageDX();
  ~THtImageDX() override;

  // The encoded bytes; none before a load.
  platform::TStream* GetStream() override;
  // SVG keeps only its bytes (the document records it); other pictures are decoded.
  void LoadFromBytes(const THtBytes& ABytes) override;

  // The decoded picture; none before a load.
  std::shared_ptr<const platform::graphics::TSurface> Source;
  // The bitmap drawn, and the context version of the target it was made for.
  std::shared_ptr<const platform::graphics::TSurface> D2DBitmap;
  uint64_t D2DBitmapVersion = 0;
  // How many bitmaps were made for drawing so far.
  int32_t RealizeCount = 0;

 private:
  std::unique_ptr<platform::TMemoryStream> FStream;
};

}  // namespace vyk
