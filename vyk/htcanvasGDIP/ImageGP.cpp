#include "vyk/htcanvasGDIP/ImageGP.h"

#include <cstring>
#include <exception>

#include "platform/graphics/Surface.h"
#include "platform/imaging/PictureHeader.h"
#include "platform/imaging/PixelBudget.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htgif/GIFFrame.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GIFParts.h"
#include "vyk/htgif/GifBitmap.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

using platform::graphics::TSurface;

HT_IMAGE_CLASS_IMPL(THtImageGP, THtImage);

namespace {

// Pictures of more pixels than this are not animated frame by frame.
constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

uint8_t Premultiplied(uint32_t Channel, uint32_t Alpha) { return static_cast<uint8_t>((Channel * Alpha + 127) / 255); }

}  // namespace

THtPictureSurface& THtPictureSurface::operator=(TSurfacePtr Surface) {
  FSurface = std::move(Surface);
  FFill = nullptr;
  return *this;
}

void THtPictureSurface::SetDeferred(TSurfacePtr Surface, TFill Fill) {
  FSurface = std::move(Surface);
  FFill = FSurface ? std::move(Fill) : nullptr;
}

const THtPictureSurface::TSurfacePtr& THtPictureSurface::Shared() const {
  if (FFill) {
    // Taken first: a fill that reads the picture again finds it written.
    const TFill fill = std::move(FFill);
    FFill = nullptr;
    fill(*FSurface);
  }
  return FSurface;
}

std::unique_ptr<TSurface> HtSurfaceFromBitmapData(const THtBitmapData& Data) {
  const int32_t bits = Data.PixelBits();
  if ((bits != 24 && bits != 32) || Data.Width() <= 0 || Data.Height() <= 0) return nullptr;
  auto surface = std::make_unique<TSurface>(Data.Width(), Data.Height());
  if (surface->Empty()) return nullptr;
  HtFillSurfaceFromBitmapData(*surface, Data);
  return surface;
}

void HtFillSurfaceFromBitmapData(TSurface& Surface, const THtBitmapData& Data) {
  const int32_t bits = Data.PixelBits();
  if ((bits != 24 && bits != 32) || Surface.Empty() || Surface.Width() != Data.Width() ||
      Surface.Height() != Data.Height())
    return;
  Surface.Flush();
  for (int32_t y = 0; y < Data.Height(); ++y) {
    const uint8_t* s = Data.Data().data() + static_cast<size_t>(y) * static_cast<size_t>(Data.Stride());
    uint8_t* d = Surface.Rows() + static_cast<ptrdiff_t>(y) * Surface.Stride();
    for (int32_t x = 0; x < Data.Width(); ++x, d += 4) {
      if (bits == 24) {
        d[0] = s[3 * x];
        d[1] = s[3 * x + 1];
        d[2] = s[3 * x + 2];
        d[3] = 255;
        continue;
      }
      const uint8_t* p = s + 4 * x;
      const uint32_t a = p[3];
      // Opaque and clear pixels, most of a picture, premultiply to themselves and to 0.
      if (a == 255) {
        std::memcpy(d, p, 4);
      } else if (a == 0) {
        std::memset(d, 0, 4);
      } else {
        d[0] = Premultiplied(p[0], a);
        d[1] = Premultiplied(p[1], a);
        d[2] = Premultiplied(p[2], a);
        d[3] = static_cast<uint8_t>(a);
      }
    }
  }
  Surface.MarkDirty();
}

THtImageGP::THtImageGP() = default;

THtImageGP::~THtImageGP() = default;

platform::TStream* THtImageGP::GetStream() { return SourceStream.get(); }

// What the general way below makes of a file of one frame, without decoding it a second
// time: the surface of the logical screen now, and its pixels, decoded as that way does,
// when first read. Anything else goes the general way.
bool THtImageGP::DeferStillGif(const THtGifImage& Gif, const THtBytes& ABytes) {
  const TGIFImageList* frames = Gif.Frames();
  const int32_t w = Gif.Width(), h = Gif.Height();
  if (frames->Count() != 1 || frames->Frames(0)->Empty() || w <= 0 || h <= 0 || int64_t{w} * h > kGIFMaxPixels)
    return false;
  auto surface = std::make_shared<TSurface>(w, h);
  if (surface->Empty()) return false;
  GPImage.SetDeferred(std::move(surface), [Bytes = ABytes](TSurface& Surface) {
    if (const std::unique_ptr<THtBitmapData> data = DecodeBitmapData(Bytes)) HtFillSurfaceFromBitmapData(Surface, *data);
  });
  Width = w;
  Height = h;
  FrameCount = 1;
  ShownFrame = CurrentFrame = 0;
  Loaded = true;
  return true;
}

void THtImageGP::LoadFromBytes(const THtBytes& ABytes) {
  THtImage::LoadFromBytes(ABytes);
  if (ImageFormat == ifSVG) {
    SourceStream = std::make_unique<platform::TMemoryStream>(ABytes);
    return;
  }
  if (ABytes.empty()) return;
  SourceStream = std::make_unique<platform::TMemoryStream>(ABytes);
  if (ImageFormat == ifGIF) {
    try {
      auto gif = std::make_unique<THtGifImage>();
      gif->MaxPixels = kMaxImagePixels;
      platform::TMemoryStream stream(ABytes);
      gif->LoadFromStream(stream);
      std::vector<int32_t> frames;
      for (int32_t i = 0; i < gif->Frames()->Count(); ++i)
        if (!gif->Frames()->Frames(i)->Empty()) frames.push_back(i);
      if (frames.size() > 1 && int64_t{gif->Width()} * gif->Height() <= kMaxImagePixels) {
        FrameCount = static_cast<int32_t>(frames.size());
        TotalDelay = 0;
        for (int32_t i : frames) {
          const TGIFGraphicControlExtension* gce = gif->Frames()->Frames(i)->GraphicControlExtension();
          int32_t delay = gce ? gce->Delay() : 0;
          if (delay == 0) delay = 100 / FrameCount;
          FrameDelays.push_back(delay);
          TotalDelay += delay;
        }
        Animated = true;
        Width = gif->Width();
        Height = gif->Height();
        FGif = std::move(gif);
        FGifFrames = std::move(frames);
        CurrentFrame = 0;
        ShownFrame = -1;
        SelectFrame();
        Loaded = static_cast<bool>(GPImage);
        return;
      }
      if (DeferStillGif(*gif, ABytes)) return;
    } catch (const std::exception&) {
      // Read as any other picture below.
    }
  }
  if (DeferByHeader(ABytes)) return;
  // Held for the picture's life: decoded only while it fits beside the pictures held.
  std::unique_ptr<THtBitmapData> data;
  {
    const platform::imaging::TDecodeLimitScope limit(platform::imaging::PicturePixelsLeft());
    data = DecodeBitmapData(ABytes);
  }
  if (!data) return;
  GPImage = HtSurfaceFromBitmapData(*data);
  if (!GPImage) return;
  Width = GPImage->Width();
  Height = GPImage->Height();
  FPixelHold = platform::imaging::TPixelHold(int64_t{Width} * Height);
  FrameCount = 1;
  ShownFrame = CurrentFrame = 0;
  Loaded = true;
}

// A document turned into PDF lays its pictures out by their size and embeds their
// bytes: decoding them here would only be thrown away. The pixels are counted as held
// from now on, as the general way counts them once decoded.
bool THtImageGP::DeferByHeader(const THtBytes& ABytes) {
  platform::imaging::TPictureHeaderSize size;
  if (!platform::imaging::ReadPictureHeaderSize(ABytes.data(), ABytes.size(), size)) return false;
  const int64_t pixels = int64_t{size.Width} * size.Height;
  if (pixels > platform::imaging::PicturePixelsLeft()) return false;
  auto surface = std::make_shared<TSurface>(size.Width, size.Height);
  if (surface->Empty()) return false;
  // The surface is this picture's own: it is filled while the picture lives, from the
  // bytes the picture keeps, so they are not held a second time.
  GPImage.SetDeferred(std::move(surface), [this, pixels](TSurface& Surface) {
    std::unique_ptr<THtBitmapData> data;
    {
      // Its pixels are already counted: only a picture larger than its header is refused.
      const platform::imaging::TDecodeLimitScope limit(pixels);
      data = DecodeBitmapData(AsBytes());
    }
    // Pixels that do not decode, or decode to another size, leave the surface clear.
    if (data) HtFillSurfaceFromBitmapData(Surface, *data);
  });
  Width = size.Width;
  Height = size.Height;
  FPixelHold = platform::imaging::TPixelHold(pixels);
  FrameCount = 1;
  ShownFrame = CurrentFrame = 0;
  Loaded = true;
  return true;
}

bool THtImageGP::AdvanceFrame(int32_t Elapsed) {
  if (FrameDelays.empty()) return false;
  FrameElapsed += Elapsed;
  if (FrameElapsed < FrameDelays[static_cast<size_t>(CurrentFrame)] * 10) return false;
  FrameElapsed = 0;
  CurrentFrame = (CurrentFrame + 1) % static_cast<int32_t>(FrameDelays.size());
  return true;
}

void THtImageGP::SelectFrame() {
  if (!FGif || CurrentFrame == ShownFrame || CurrentFrame < 0 || CurrentFrame >= FrameCount) return;
  try {
    FGif->SetFrameIndex(FGifFrames[static_cast<size_t>(CurrentFrame)]);
    const TGifBitmap* composed = FGif->Bitmap();
    if (!composed || composed->Width() <= 0 || composed->Height() <= 0) return;
    if (!GPImage || GPImage->Width() != composed->Width() || GPImage->Height() != composed->Height())
      GPImage = std::make_shared<TSurface>(composed->Width(), composed->Height());
    if (GPImage->Empty()) return;
    GPImage->Flush();
    // The composed picture holds 0xAABBGGRR.
    const auto* p = reinterpret_cast<const uint32_t*>(composed->Bits().data());
    for (int32_t y = 0; y < composed->Height(); ++y) {
      uint8_t* d = GPImage->Rows() + static_cast<ptrdiff_t>(y) * GPImage->Stride();
      for (int32_t x = 0; x < composed->Width(); ++x, ++p, d += 4) {
        const uint32_t v = *p, a = v >> 24;
        d[0] = Premultiplied((v >> 16) & 0xFF, a);
        d[1] = Premultiplied((v >> 8) & 0xFF, a);
        d[2] = Premultiplied(v & 0xFF, a);
        d[3] = static_cast<uint8_t>(a);
      }
    }
    GPImage->MarkDirty();
    ShownFrame = CurrentFrame;
  } catch (const std::exception&) {
    // A frame that cannot be composed leaves the one shown.
  }
}

}  // namespace vyk
