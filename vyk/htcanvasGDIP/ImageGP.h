// THtImageGP: a picture the raster canvas draws: decoded once into a premultiplied
// 32-bit surface. An animated GIF keeps its frames' delays and composes the frame it
// shows on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/imaging/PixelBudget.h"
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

// The surface of a picture, read like the shared pointer it holds; its pixels may be
// written the first time anything reads through it. A document turned into PDF lays its
// pictures out by their size and embeds their bytes, so pixels nobody reads are never
// made and hold no memory (a new surface's pages stay untouched until written).
class THtPictureSurface {
 public:
  using TSurfacePtr = std::shared_ptr<platform::graphics::TSurface>;
  using TFill = std::function<void(platform::graphics::TSurface&)>;

  THtPictureSurface() = default;
  THtPictureSurface(TSurfacePtr Surface) : FSurface(std::move(Surface)) {}
  THtPictureSurface& operator=(TSurfacePtr Surface);
  // Surface stands for the picture now; Fill writes its pixels on the first read.
  void SetDeferred(TSurfacePtr Surface, TFill Fill);
  bool Deferred() const { return static_cast<bool>(FFill); }

  // The surface with its pixels written.
  const TSurfacePtr& Shared() const;
  platform::graphics::TSurface* get() const { return Shared().get(); }
  platform::graphics::TSurface* operator->() const { return get(); }
  platform::graphics::TSurface& operator*() const { return *get(); }
  // Whether there is a surface; writes no pixels.
  explicit operator bool() const { return FSurface != nullptr; }
  operator const TSurfacePtr&() const { return Shared(); }
  operator std::shared_ptr<const platform::graphics::TSurface>() const { return Shared(); }

 private:
  mutable TSurfacePtr FSurface;
  mutable TFill FFill;
};

class THtImageGP : public THtImage {
  HT_IMAGE_CLASS(THtImageGP)
 public:
  THtImageGP();
  ~THtImageGP() override;

  // The encoded bytes; none before a load.
  platform::TStream* GetStream() override;
  // SVG keeps only its bytes (the document records it); a still PNG, JPEG, GIF or BMP
  // takes its size from its header and is decoded when its pixels are first read;
  // other pictures are decoded. Animated pictures read their frames' delays: one of 0
  // becomes 100 divided by the frame count.
  void LoadFromBytes(const THtBytes& ABytes) override;
  // Adds Elapsed milliseconds; true when the current frame's delay has run out and
  // the next frame (the first after the last) became current.
  bool AdvanceFrame(int32_t Elapsed) override;
  // Composes the current frame when it is not the one shown.
  void SelectFrame() override;

  // The pixels of the frame shown; none before a load. A still GIF writes them when
  // they are first read.
  THtPictureSurface GPImage;
  int32_t FrameCount = 0;
  int32_t ShownFrame = -1;
  int32_t CurrentFrame = 0;
  // Hundredths of a second per frame.
  std::vector<int32_t> FrameDelays;
  std::unique_ptr<platform::TMemoryStream> SourceStream;
  int32_t FrameElapsed = 0;

 private:
  // A GIF of one frame that decoded: its surface now, its pixels when first read.
  bool DeferStillGif(const THtGifImage& Gif, const THtBytes& ABytes);
  // A picture whose header gives its size and fits beside the pictures held: its
  // surface now, its pixels when first read. False leaves it to the general way.
  bool DeferByHeader(const THtBytes& ABytes);

  std::unique_ptr<THtGifImage> FGif;
  // The frames that hold pixels, by index into the file's frames.
  std::vector<int32_t> FGifFrames;
  // The decoded pixels counted as held by the process.
  platform::imaging::TPixelHold FPixelHold;
};

// A pixel buffer of 24 bits (blue, green, red) or 32 bits (straight ARGB) as a
// premultiplied surface; none for other depths or an empty buffer.
std::unique_ptr<platform::graphics::TSurface> HtSurfaceFromBitmapData(const THtBitmapData& Data);
// The same into a surface of the buffer's size.
void HtFillSurfaceFromBitmapData(platform::graphics::TSurface& Surface, const THtBitmapData& Data);

}  // namespace vyk
