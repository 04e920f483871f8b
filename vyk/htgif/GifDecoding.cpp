#include "vyk/htgif/GifDecoding.h"

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {

// The composed picture holds 0xAABBGGRR; the canvas's pixels are 0xAARRGGBB.
uint32_t SwapRedBlue(uint32_t V) {
  return (V & 0xFF00FF00u) | ((V >> 16) & 0xFFu) | ((V & 0xFFu) << 16);
}

// A lone frame is composed here: the image answers its 8-bit picture as it is.
std::vector<uint32_t> PlaceLoneFrame(THtGifImage& Image, THtGIFFrame& Frame) {
  std::vector<uint32_t> pixels(static_cast<size_t>(Image.Width()) * static_cast<size_t>(Image.Height()), 0);
  TGifBitmap* bitmap = Frame.Bitmap();
  if (!bitmap) return pixels;
  const TGIFPalette& palette = bitmap->Palette();
  const int32_t transparent = bitmap->Transparent() ? bitmap->TransparentIndex() : -1;
  for (int32_t y = 0; y < Frame.Height() && Frame.Top() + y < Image.Height(); ++y) {
    const uint8_t* src = bitmap->GetScanLine(y);
    uint32_t* dst = pixels.data() + static_cast<size_t>(Frame.Top() + y) * static_cast<size_t>(Image.Width());
    for (int32_t x = 0; x < Frame.Width() && Frame.Left() + x < Image.Width(); ++x) {
      if (src[x] == transparent) continue;
      const TGIFColor c = src[x] < palette.size() ? palette[src[x]] : TGIFColor{};
      dst[Frame.Left() + x] = 0xFF000000u | (static_cast<uint32_t>(c.Red) << 16) | (static_cast<uint32_t>(c.Green) << 8) | c.Blue;
    }
  }
  return pixels;
}

}  // namespace

THtGifPicture DecodeGifPicture(const uint8_t* Data, size_t Size, bool FirstOnly) {
  platform::TMemoryStream stream(std::vector<uint8_t>(Data, Data + Size));
  THtGifImage image;
  image.LoadFromStream(stream);
  THtGifPicture picture;
  picture.Width = image.Width();
  picture.Height = image.Height();
  picture.LoopCount = image.LoopCount();
  CheckGIFPixelCount(picture.Width, picture.Height);
  TGIFImageList* frames = image.Frames();
  for (int32_t i = 0; i < frames->Count(); ++i) {
    THtGIFFrame* frame = frames->Frames(i);
    if (frame->Empty()) continue;
    THtGifFrameImage out;
    out.Delay = frame->Delay();
    if (frames->Count() == 1) {
      out.Pixels = PlaceLoneFrame(image, *frame);
    } else {
      image.SetFrameIndex(i);
      const TGifBitmap* composed = image.Bitmap();
      const auto* p = reinterpret_cast<const uint32_t*>(composed->Bits().data());
      out.Pixels.resize(static_cast<size_t>(composed->Width()) * static_cast<size_t>(composed->Height()));
      for (size_t k = 0; k < out.Pixels.size(); ++k) out.Pixels[k] = SwapRedBlue(p[k]);
    }
    picture.Frames.push_back(std::move(out));
    if (FirstOnly) break;
  }
  return picture;
}

}  // namespace vyk
