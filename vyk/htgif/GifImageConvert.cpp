// THtGifImage: optimizing for size, and device-independent bitmaps converted into
// GIF bytes.
#include <algorithm>
#include <cstdlib>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {

bool IsOptional(const TGIFExtension* Extension) {
  return dynamic_cast<const TGIFCommentExtension*>(Extension) || dynamic_cast<const TGIFTextExtension*>(Extension) ||
         (dynamic_cast<const TGIFApplicationExtension*>(Extension) && !dynamic_cast<const TGIFAppExtNSLoop*>(Extension));
}

bool UsesIndex(const THtGIFFrame& Frame, uint8_t Index) {
  const uint8_t* p = Frame.Data();
  return p && std::find(p, p + Frame.DataSize(), Index) != p + Frame.DataSize();
}

bool Inside(const TGIFRect& Inner, const TGIFRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right && Inner.Bottom <= Outer.Bottom;
}

// Frees the frame when it holds neither pixels nor extensions.
void FreeIfHollow(TGIFImageList& Frames, int32_t Index) {
  THtGIFFrame* frame = Frames.Frames(Index);
  if (frame->Empty() && frame->Extensions()->Count() == 0) Frames.Delete(Index);
}

}  // namespace

void THtGifImage::Optimize(TGIFOptimizeOptions Options) {
  if (Empty()) return;
  TGIFImageList& frames = *FFrames;
  if (Options.Contains(ooColorTable)) {
    if (GlobalColorTable()->Count() > 0) GlobalColorTable()->Optimize();
    for (int32_t i = 0; i < frames.Count(); ++i)
      if (frames.Frames(i)->ColorTable()->Count() > 0) frames.Frames(i)->ColorTable()->Optimize();
  }
  if (Options.Contains(ooCleanup)) {
    for (int32_t i = 0; i < frames.Count(); ++i) {
      THtGIFFrame* frame = frames.Frames(i);
      if (frame->Transparent() && !UsesIndex(*frame, static_cast<uint8_t>(frame->GraphicControlExtension()->TransparentColorIndex())))
        frame->GraphicControlExtension()->SetRawTransparent(false);
    }
    for (int32_t i = 0; i + 1 < frames.Count(); ++i) {
      TGIFGraphicControlExtension* gce = frames.Frames(i)->GraphicControlExtension();
      THtGIFFrame* next = frames.Frames(i + 1);
      if (gce && (gce->Disposal() == fdmBackground || gce->Disposal() == fdmPreviousFrame) && !next->Transparent() &&
          Inside(next->BoundsRect(), frames.Frames(i)->BoundsRect()))
        gce->SetDisposal(fdmUnspecified);
    }
  }
  if (Options.Contains(ooMerge)) {
    for (int32_t i = frames.Count() - 1; i >= 1; --i) {
      int32_t j = i - 1;
      while (j > 0 && frames.Frames(j)->GraphicControlExtension() &&
             frames.Frames(j)->GraphicControlExtension()->Disposal() == fdmPreviousFrame)
        --j;
      frames.Frames(i)->Merge(frames.Frames(j));
    }
  }
  if (Options.Contains(ooCleanup)) {
    for (int32_t i = frames.Count() - 1; i >= 0; --i) {
      THtGIFFrame* frame = frames.Frames(i);
      TGIFExtensionList* extensions = frame->Extensions();
      const bool keepLoop = i == 0 && frames.Count() > 1;
      for (int32_t k = extensions->Count() - 1; k >= 0; --k) {
        TGIFExtension* extension = extensions->Extensions(k);
        if (IsOptional(extension) || (dynamic_cast<TGIFAppExtNSLoop*>(extension) && !keepLoop)) extensions->Delete(k);
      }
      FreeIfHollow(frames, i);
    }
  }
  if (Options.Contains(ooCrop)) {
    for (int32_t i = frames.Count() - 1; i >= 0; --i) {
      THtGIFFrame* frame = frames.Frames(i);
      if (!frame->Transparent() || frame->Empty()) continue;
      frame->Crop();
      if (!frame->Empty()) continue;
      if (i > 0 && frames.Frames(i - 1)->Transparent()) {
        TGIFGraphicControlExtension* before = frames.Frames(i - 1)->GraphicControlExtension();
        const int32_t delay = frame->GraphicControlExtension() ? frame->GraphicControlExtension()->Delay() : 0;
        before->SetDelay(static_cast<uint16_t>(before->Delay() + delay));
      }
      frames.Delete(i);
    }
  }
  if (Options.Contains(ooCleanup)) {
    for (int32_t i = frames.Count() - 1; i >= 0; --i) {
      THtGIFFrame* frame = frames.Frames(i);
      TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
      if (gce && (gce->Delay() == 0 || frames.Count() == 1) && !gce->Transparent() && !gce->UserInput() &&
          (gce->Disposal() == fdmUnspecified || gce->Disposal() == fdmNoDisposal || frames.Count() == 1))
        delete gce;
      FreeIfHollow(frames, i);
    }
  }
  FreeComposed();
}

// ---- DIB conversion

namespace {

uint32_t DWord(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16) |
         (static_cast<uint32_t>(P[3]) << 24);
}

THtGIFPixelFormat FormatOfBitCount(int32_t Bits) {
  switch (Bits) {
    case 1:
      return gpf1bit;
    case 4:
      return gpf4bit;
    case 8:
      return gpf8bit;
    case 15:
      return gpf15bit;
    case 16:
      return gpf16bit;
    case 32:
      return gpf32bit;
    default:
      return gpf24bit;
  }
}

constexpr int32_t kMaxPaletteEntries = 256;

}  // namespace

void THtGifImage::ConvertDIB(platform::TStream& Stream, std::vector<uint8_t>& Data, bool Flip, bool ATransparent) {
  const int64_t start = Stream.Position();
  uint8_t h[40];
  ReadCheck(Stream, h, 40);
  const uint32_t biSize = DWord(h);
  const int32_t biWidth = static_cast<int32_t>(DWord(h + 4));
  const int32_t biHeight = static_cast<int32_t>(DWord(h + 8));
  const int32_t biBitCount = GIFWord(h + 14);
  const uint32_t biCompression = DWord(h + 16);
  const uint32_t biSizeImage = DWord(h + 20);
  const uint32_t biClrUsed = DWord(h + 32);
  // Sizes come from outside: a picture without pixels, or larger than a GIF frame
  // holds, is refused before anything is allocated.
  const int64_t width = biWidth;
  const int64_t height = std::abs(static_cast<int64_t>(biHeight));
  if (width <= 0 || height == 0) GIFError("Invalid image dimensions");
  if (width > 65535 || height > 65535) GIFError("Invalid image size");
  CheckGIFPixelCount(width, height);

  THtGifImage image;
  image.SetWidth(static_cast<int32_t>(width));
  image.SetHeight(static_cast<int32_t>(height));
  TGifBitmap bitmap;
  bitmap.SetPixelFormat(FormatOfBitCount(biBitCount));
  bitmap.SetWidth(static_cast<int32_t>(width));
  bitmap.SetHeight(static_cast<int32_t>(height));

  Stream.Seek(start + biSize, platform::SeekOrigin::Beginning);
  if (biBitCount <= 8) {
    uint32_t entries = biBitCount == 1 ? 2 : biBitCount == 4 ? 16 : biBitCount == 8 ? 256 : 0;
    if (biClrUsed != 0) entries = biClrUsed;
    // Entries past 256 cannot be addressed by any pixel; they are passed over.
    const uint32_t kept = std::min<uint32_t>(entries, kMaxPaletteEntries);
    std::vector<uint8_t> raw(static_cast<size_t>(kept) * 4);
    ReadCheck(Stream, raw.data(), raw.size());
    if (entries > kept) Stream.Seek(static_cast<int64_t>(entries - kept) * 4, platform::SeekOrigin::Current);
    TGIFPalette palette(kept);
    for (uint32_t i = 0; i < kept; ++i) palette[i] = {raw[4 * i + 2], raw[4 * i + 1], raw[4 * i]};
    bitmap.SetPalette(palette);
  }
  int64_t count = biSizeImage;
  if (biCompression == 3 && biSizeImage > 0) count += 12;
  if (count > 0) {
    // Never more than the stream still holds.
    if (count > Stream.Size() - Stream.Position()) GIFError("Premature end of data");
    Data.assign(static_cast<size_t>(count), 0);
    ReadCheck(Stream, Data.data(), Data.size());
  }
  if (!Data.empty() && count > 0) bitmap.SetBits(Data, biBitCount, Flip);
  bitmap.SetTransparent(ATransparent);
  image.Add(bitmap);
  if (ATransparent) {
    THtGIFFrame* frame = image.Frames()->Frames(0);
    const TGifBitmap* cached = frame->HasBitmap() ? frame->Bitmap() : nullptr;
    frame->MakeTransparent(cached ? static_cast<int32_t>(cached->GetPixel(0, 0)) : 0);
  }
  platform::TMemoryStream out;
  image.SaveToStream(out);
  Data = out.Bytes();
}

}  // namespace vyk
