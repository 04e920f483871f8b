// THtImageDX: a picture the second canvas family draws. Pictures are read through a
// decoder of frames with their metadata (the library's codecs stand in for the
// platform's imaging component): the first frame is the source the canvas scales
// from, decoded at load, or on each use for pictures 2000 pixels wide or more and for
// GIF pictures. An animated GIF keeps one record per frame (rectangle, delay,
// disposal, transparency) and composes its current frame over the frames before it
// into a bitmap of the picture's size. The bitmap made for drawing at a size is kept
// with the stamp of the target it was made for, so that it serves until the target
// changes or the picture is drawn clearly wider.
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
namespace imaging {
class TPixelHold;
}
}  // namespace platform

namespace vyk {

class TDXRenderTarget;
class TDXImageDecoder;

// One frame of an animated picture.
struct THtDXFrameRec {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Delay = 0;  // milliseconds
  int32_t Disposal = 0;
  bool Transparent = true;
};

class THtImageDX : public THtImage {
  HT_IMAGE_CLASS(THtImageDX)
 public:
  // Pictures this wide or wider are decoded on each use.
  static constexpr int32_t kDecodeOnUseWidth = 2000;

  THtImageDX();
  ~THtImageDX() override;

  // The encoded bytes; none before a load.
  platform::TStream* GetStream() override;
  // SVG keeps only its bytes (the document records it); other pictures are decoded,
  // a picture the decoder refuses stays unloaded. A metafile is rendered over white at
  // its own size (MetafileToBitmap) and drawn from those pixels.
  void LoadFromBytes(const THtBytes& ABytes) override;
  // True when Elapsed milliseconds made the next frame current; false once a looping
  // count has run out, the last frame then staying.
  bool AdvanceFrame(int32_t Elapsed) override;
  // Makes D2DBitmap the current frame drawn over the frames before it. Raises
  // platform::com::EOleSysError when a frame cannot be decoded.
  void ComposeFrame(TDXRenderTarget& RenderTarget);
  // The compose target goes; the compose bitmap and what it holds stay.
  void ReleaseComposeTarget();
  // The frame's delay in milliseconds, 0 outside the frames.
  int32_t FrameDelay(int32_t Index) const;

  // The first frame's pixels: Source when kept, else decoded now.
  std::shared_ptr<const platform::graphics::TSurface> SourcePixels();

  // The first frame decoded at load; none for pictures decoded on each use.
  std::shared_ptr<const platform::graphics::TSurface> Source;

  // The bitmap drawn, and the context version of the target it was made for.
  std::shared_ptr<const platform::graphics::TSurface> D2DBitmap;
  uint64_t D2DBitmapVersion = 0;
  // How many bitmaps were made for drawing so far.
  int32_t RealizeCount = 0;
  // How many times the first frame was decoded.
  int32_t DecodeCount = 0;

  int32_t FrameCount = 0;
  int32_t LoopCount = 0;  // 0: without end
  int32_t FirstFrameDelay = 0;
  int32_t CurrentFrame = 0;
  int32_t LastComposed = -1;
  int32_t Accumulated = 0;
  std::vector<THtDXFrameRec> Frames;
  // The picture composed so far, and the target drawing into it.
  std::shared_ptr<platform::graphics::TSurface> ComposeBitmap;
  std::unique_ptr<TDXRenderTarget> ComposeTarget;

 private:
  void ReadFrameRecords();
  // The metafile the base load read through the metafile readers (as a recording),
  // played over white onto pixels of the picture's size, which become Source; the
  // recording goes. Without a recording, or past the pixels pictures may hold, the
  // picture stays unloaded.
  void MetafileToBitmap();
  // The pixels the rendered metafile holds.
  std::unique_ptr<platform::imaging::TPixelHold> FMetafileHold;

  std::unique_ptr<platform::TMemoryStream> FStream;
  std::unique_ptr<TDXImageDecoder> FDecoder;
};

}  // namespace vyk
