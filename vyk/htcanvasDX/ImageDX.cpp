/*
 * Loads pictures for the DX canvas and supplies their pixels as surfaces, decoded at once, on
 * demand or frame by frame. LoadFromBytes first calls the base class, then either plays a metafile
 * into a bitmap or hands the bytes to TDXImageDecoder. GIF data is read twice, once for frame
 * records and once for pixels. SourcePixels gives the picture or its first frame; an animation is
 * moved on by AdvanceFrame and drawn by ComposeFrame, which adds frames to one lasting surface and
 * publishes a copy as D2DBitmap.
 */
#include "vyk/htcanvasDX/ImageDX.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/com/ComError.h"
#include "platform/graphics/Surface.h"
#include "platform/imaging/PixelBudget.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasGDIP/ImageGP.h"
#include "vyk/htgif/GifDecoding.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::graphics::TSurface;

namespace {

constexpr HRESULT kDecodeFailed = static_cast<HRESULT>(0x88982F60);
// Composed frames of one GIF beyond this many pixels in all keep the first frame only.
constexpr int64_t kMaxAnimationPixels = int64_t{1} << 26;
constexpr size_t kMaxGifFrames = 100000;
// In the unit FrameDelay returns, so unlike a GIF's hundredths it is not multiplied by ten.
constexpr int32_t kSingleFrameDelay = 10;

// What a GIF stream says of each frame: the image descriptor, and the graphic control
// extension before it when there is one.
struct TGifFrameMeta {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool HasControl = false;
  int32_t Delay = 0;  // hundredths of a second
  int32_t Disposal = 0;
  bool Transparent = false;
};

uint16_t LE16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }

// The frames of GIF data, walked block by block without decoding pixels; false for
// data that is not GIF. A stream cut short keeps the frames read whole.
bool ReadGifFrames(const THtBytes& D, std::vector<TGifFrameMeta>& Frames) {
  Frames.clear();
  const size_t n = D.size();
  if (n < 13 || std::memcmp(D.data(), "GIF8", 4) != 0) return false;
  size_t p = 13;
  // The low three bits give the size of the global colour table: 7 means 256 entries of three
  // bytes, so p moves from 13 to 781.
  if (D[10] & 0x80) p += 3u * (1u << ((D[10] & 7) + 1));
  // Steps over length-prefixed blocks up to the zero length that ends them. False means the data
  // ran out first; p may then lie beyond n, so the walk must stop.
  const auto skipSubBlocks = [&] {
    while (p < n) {
      const uint8_t length = D[p++];
      if (length == 0) return true;
      p += length;
    }
    return false;
  };
  // A control extension describes the next image only. Its values wait here across other
  // extensions and are cleared once a frame has taken them.
  TGifFrameMeta pending;
  while (p < n && Frames.size() < kMaxGifFrames) {
    const uint8_t block = D[p++];
    if (block == 0x3B) break;
    if (block == 0x21) {
      if (p >= n) break;
      const uint8_t label = D[p++];
      // p stays at the block's size byte, so skipSubBlocks then passes over the whole extension. A
      // packed byte of 0x09 means transparent with disposal 2.
      if (label == 0xF9 && p + 5 <= n && D[p] >= 4) {
        pending.HasControl = true;
        pending.Transparent = (D[p + 1] & 1) != 0;
        pending.Disposal = (D[p + 1] >> 2) & 7;
        pending.Delay = LE16(&D[p + 2]);
      }
      if (!skipSubBlocks()) break;
      continue;
    }
    if (block != 0x2C || p + 9 > n) break;
    TGifFrameMeta frame = pending;
    frame.Left = LE16(&D[p]);
    frame.Top = LE16(&D[p + 2]);
    frame.Width = LE16(&D[p + 4]);
    frame.Height = LE16(&D[p + 6]);
    const uint8_t packed = D[p + 8];
    p += 9;
    if (packed & 0x80) p += 3u * (1u << ((packed & 7) + 1));
    ++p;  // the LZW code size
    if (!skipSubBlocks()) break;
    Frames.push_back(frame);
    pending = {};
  }
  return true;
}

// Copies a rectangle of straight-alpha pixels into a new premultiplied surface. Stride counts
// pixels, not bytes, and the rectangle must lie inside the source, which DecodeFrame ensures
// through Clipped. An empty surface gives null.
std::shared_ptr<TSurface> SurfaceOfArgb(const uint32_t* Pixels, int32_t Stride, int32_t Left, int32_t Top,
                                        int32_t Width, int32_t Height) {
  auto out = std::make_shared<TSurface>(Width, Height);
  if (out->Empty()) return nullptr;
  out->Flush();
  for (int32_t y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out->Rows() + static_cast<ptrdiff_t>(y) * out->Stride());
    const uint32_t* source = Pixels + static_cast<ptrdiff_t>(Top + y) * Stride + Left;
    for (int32_t x = 0; x < Width; ++x) {
      const uint32_t c = source[x];
      const uint32_t a = c >> 24;
      // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25727 / 255 = 100. Alpha 255
      // leaves v unchanged and alpha 0 gives 0.
      const auto premultiply = [a](uint32_t v) { return (v * a + 127) / 255; };
      row[x] = a << 24 | premultiply((c >> 16) & 0xFF) << 16 | premultiply((c >> 8) & 0xFF) << 8 | premultiply(c & 0xFF);
    }
  }
  out->MarkDirty();
  return out;
}

}  // namespace

// The frames of a picture with their metadata, as the platform's imaging component
// hands them over: GIF through the library's codec (a frame's pixels are its
// rectangle of the composed picture) and the frame walk above, other formats as one
// frame without metadata through the picture decoders.
class TDXImageDecoder {
 public:
  static std::unique_ptr<TDXImageDecoder> Create(const THtBytes& Bytes, THtImageFormat Format) {
    auto decoder = std::make_unique<TDXImageDecoder>();
    if (Format == ifGIF) {
      std::vector<TGifFrameMeta> meta;
      if (!ReadGifFrames(Bytes, meta) || meta.empty()) return nullptr;
      // ReadGifFrames has made sure that the header is long enough for these reads. At 1000 by
      // 1000 pixels, 67 frames stay under the limit of 67108864 and 68 exceed it.
      const int64_t screen = int64_t{LE16(&Bytes[6])} * LE16(&Bytes[8]);
      try {
        decoder->FGif = DecodeGifPicture(Bytes.data(), Bytes.size(),
                                         screen * static_cast<int64_t>(meta.size()) > kMaxAnimationPixels);
      } catch (const std::exception&) {
        return nullptr;
      }
      if (decoder->FGif.Frames.empty()) return nullptr;
      decoder->FMeta = std::move(meta);
      decoder->FIsGif = true;
      return decoder;
    }
    // Held for the picture's life: decoded only while it fits beside the pictures held.
    std::unique_ptr<THtBitmapData> data;
    {
      const platform::imaging::TDecodeLimitScope limit(platform::imaging::PicturePixelsLeft());
      data = DecodeBitmapData(Bytes);
    }
    if (!data) return nullptr;
    decoder->FHold = platform::imaging::TPixelHold(int64_t{data->Width()} * data->Height());
    if (Format == ifBMP && data->PixelBits() == 32) {
      // The runtime's bitmaps ignore a BMP's alpha.
      for (int32_t y = 0; y < data->Height(); ++y) {
        uint8_t* row = data->GetScanLine(y);
        for (int32_t x = 0; x < data->Width(); ++x) row[4 * x + 3] = 255;
      }
    }
    decoder->FData = std::move(data);
    return decoder;
  }

  bool IsGif() const { return FIsGif; }
  int32_t GifLoopCount() const { return FGif.LoopCount; }
  int32_t GifFrameCount() const { return static_cast<int32_t>(FGif.Frames.size()); }

  // Counts decoded frames, which can be fewer than the records in FMeta when only the first was
  // kept.
  uint32_t FrameCount() const { return FIsGif ? static_cast<uint32_t>(FGif.Frames.size()) : 1; }

  bool FrameSize(uint32_t Index, int32_t& Width, int32_t& Height) const {
    if (Index >= FrameCount()) return false;
    if (!FIsGif) {
      Width = FData->Width();
      Height = FData->Height();
      return true;
    }
    const TRect r = Clipped(Index);
    Width = r.Right - r.Left;
    Height = r.Bottom - r.Top;
    return true;
  }

  // GIF frames are cut out of the full composed picture into a new surface on each call. A frame
  // lying wholly outside the picture has an empty rectangle and gives null, although FrameSize
  // accepts it.
  std::shared_ptr<TSurface> DecodeFrame(uint32_t Index) const {
    if (Index >= FrameCount()) return nullptr;
    if (!FIsGif) {
      auto surface = HtSurfaceFromBitmapData(*FData);
      return surface ? std::shared_ptr<TSurface>(std::move(surface)) : nullptr;
    }
    const TRect r = Clipped(Index);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return nullptr;
    return SurfaceOfArgb(FGif.Frames[Index].Pixels.data(), FGif.Width, r.Left, r.Top, r.Right - r.Left,
                         r.Bottom - r.Top);
  }

  bool HasMetadata(uint32_t Index) const { return FIsGif && Index < FMeta.size(); }

  // An empty result tells a missing value from a stored 0: descriptor values exist for each
  // record, control values only where the extension did. Delay stays in hundredths of a second.
  std::optional<int64_t> QueryMetadata(uint32_t Index, std::string_view Name) const {
    if (!HasMetadata(Index)) return std::nullopt;
    const TGifFrameMeta& m = FMeta[Index];
    if (Name == "/imgdesc/Left") return m.Left;
    if (Name == "/imgdesc/Top") return m.Top;
    if (Name == "/imgdesc/Width") return m.Width;
    if (Name == "/imgdesc/Height") return m.Height;
    if (!m.HasControl) return std::nullopt;
    if (Name == "/grctlext/Delay") return m.Delay;
    if (Name == "/grctlext/Disposal") return m.Disposal;
    if (Name == "/grctlext/TransparencyFlag") return m.Transparent ? 1 : 0;
    return std::nullopt;
  }

 private:
  // The frame's rectangle inside the picture; the whole picture without a record.
  TRect Clipped(uint32_t Index) const {
    TRect r{0, 0, FGif.Width, FGif.Height};
    if (Index < FMeta.size()) {
      const TGifFrameMeta& m = FMeta[Index];
      // Two 16-bit values cannot overflow these sums. In a picture 100 wide, Left 90 with Width 20
      // gives 90 to 100.
      r = {std::min(m.Left, FGif.Width), std::min(m.Top, FGif.Height), std::min(m.Left + m.Width, FGif.Width),
           std::min(m.Top + m.Height, FGif.Height)};
    }
    return r;
  }

  // FGif and FMeta are filled for a GIF, FData for other formats. Create returns no decoder
  // without the matching data, so the methods use it untested.
  bool FIsGif = false;
  THtGifPicture FGif;
  std::vector<TGifFrameMeta> FMeta;
  std::unique_ptr<THtBitmapData> FData;
  platform::imaging::TPixelHold FHold;
};

HT_IMAGE_CLASS_IMPL(THtImageDX, THtImage);

THtImageDX::THtImageDX() = default;

THtImageDX::~THtImageDX() = default;

platform::TStream* THtImageDX::GetStream() { return FStream.get(); }

void THtImageDX::LoadFromBytes(const THtBytes& ABytes) {
  THtImage::LoadFromBytes(ABytes);
  if (ABytes.empty()) return;
  FStream = std::make_unique<platform::TMemoryStream>(ABytes);
  if (ImageFormat == ifSVG) return;
  if (ImageFormat == ifMetafile) {
    MetafileToBitmap();
    return;
  }
  FDecoder = TDXImageDecoder::Create(ABytes, ImageFormat);
  if (!FDecoder) return;
  if (FDecoder->IsGif()) {
    LoopCount = FDecoder->GifLoopCount();
    FrameCount = FDecoder->GifFrameCount();
  }
  if (FrameCount == 0) FrameCount = static_cast<int32_t>(FDecoder->FrameCount());
  int32_t w = 0, h = 0;
  if (!FDecoder->FrameSize(0, w, h)) {
    FDecoder.reset();
    return;
  }
  // Narrow still pictures are decoded now, so a failure shows at load time. Wider ones wait for
  // SourcePixels and animated GIFs for ComposeFrame.
  if (w < kDecodeOnUseWidth && !FDecoder->IsGif()) {
    Source = FDecoder->DecodeFrame(0);
    ++DecodeCount;
    if (!Source) {
      FDecoder.reset();
      return;
    }
  }
  Width = w;
  Height = h;
  D2DBitmap.reset();
  if (FrameCount < 2) {
    FirstFrameDelay = kSingleFrameDelay;
  } else if (!FDecoder->HasMetadata(0)) {
    FrameCount = 1;
    FirstFrameDelay = kSingleFrameDelay;
  } else {
    // Can lower FrameCount, because reading stops at the first frame without metadata; Animated
    // must therefore be worked out afterwards.
    ReadFrameRecords();
    const auto delay = FDecoder->QueryMetadata(0, "/grctlext/Delay");
    // Hundredths of a second become milliseconds: 5 gives 50. A first frame without a control
    // extension gets the single-frame delay here, while its record holds 0.
    FirstFrameDelay = delay ? static_cast<int32_t>(*delay) * 10 : kSingleFrameDelay;
  }
  Loaded = true;
  Animated = FrameCount > 1;
  LastComposed = -1;
}

void THtImageDX::ReadFrameRecords() {
  Frames.clear();
  for (int32_t i = 0; i < FrameCount; ++i) {
    const auto index = static_cast<uint32_t>(i);
    if (index >= FDecoder->FrameCount() || !FDecoder->HasMetadata(index)) break;
    const auto value = [&](std::string_view Name, int64_t Missing) {
      return static_cast<int32_t>(FDecoder->QueryMetadata(index, Name).value_or(Missing));
    };
    THtDXFrameRec frame;
    frame.Left = value("/imgdesc/Left", 0);
    frame.Top = value("/imgdesc/Top", 0);
    frame.Right = frame.Left + value("/imgdesc/Width", 0);
    frame.Bottom = frame.Top + value("/imgdesc/Height", 0);
    frame.Delay = value("/grctlext/Delay", 0) * 10;
    frame.Disposal = value("/grctlext/Disposal", 0);
    // A frame without a control extension counts as transparent, while its delay and disposal
    // default to 0.
    frame.Transparent = value("/grctlext/TransparencyFlag", 1) != 0;
    Frames.push_back(frame);
  }
  FrameCount = static_cast<int32_t>(Frames.size());
}

void THtImageDX::MetafileToBitmap() {
  const bool recorded = IsVector && Recording && Width > 0 && Height > 0;
  // Takes over an unshared recording, so it is freed on each way out while played stays usable to
  // the end. The fields below are cleared before the work starts, so an early return leaves the
  // picture unloaded.
  std::unique_ptr<TObject> recording(recorded && !RecordingShared ? Recording : nullptr);
  TObject* played = recorded ? Recording : nullptr;
  Recording = nullptr;
  RecordingShared = false;
  IsVector = false;
  Loaded = false;
  if (!played) return;
  const int64_t pixels = int64_t{Width} * Height;
  if (pixels > platform::imaging::PicturePixelsLeft() || pixels > platform::imaging::kMaxHeldPicturePixels) {
    platform::imaging::NotePictureLeftOut();
    return;
  }
  auto surface = std::make_shared<TSurface>(Width, Height);
  if (surface->Empty()) return;
  try {
    // The picture plays through a canvas of this family; a vector image draws its
    // recording, so a stand-in of the same size carries it.
    THtImage picture;
    picture.Width = Width;
    picture.Height = Height;
    picture.Recording = played;
    picture.RecordingShared = true;
    picture.IsVector = true;
    picture.Loaded = true;
    picture.SvgSizing = SvgSizing;
    THtCanvasDX canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, Width, Height}, static_cast<platform::graphics::TPaintTarget*>(surface.get()));
    canvas.BeginScene(scene);
    try {
      canvas.Clear(0xFFFFFFFFu);
      canvas.DrawImage(&picture, TRectF{0, 0, float(Width), float(Height)}, 1);
    } catch (...) {
      // The scene is ended on failure too; the exception then goes to the outer handler, which
      // returns with Loaded still false.
      canvas.EndScene();
      throw;
    }
    canvas.EndScene();
  } catch (const std::exception&) {
    return;
  }
  surface->Flush();
  FMetafileHold = std::make_unique<platform::imaging::TPixelHold>(pixels);
  Source = std::move(surface);
  FrameCount = 1;
  FirstFrameDelay = kSingleFrameDelay;
  D2DBitmap.reset();
  Loaded = true;
  Animated = false;
  LastComposed = -1;
}

// Without a kept Source the first frame is decoded anew on each call and not stored, so repeated
// calls cost a decoding each; DecodeCount counts them.
std::shared_ptr<const TSurface> THtImageDX::SourcePixels() {
  if (Source) return Source;
  if (!FDecoder) return nullptr;
  ++DecodeCount;
  return FDecoder->DecodeFrame(0);
}

int32_t THtImageDX::FrameDelay(int32_t Index) const {
  if (Index == 0 && Frames.empty()) return FirstFrameDelay;
  return Index >= 0 && Index < static_cast<int32_t>(Frames.size()) ? Frames[static_cast<size_t>(Index)].Delay : 0;
}

// Elapsed is in milliseconds. A call passes one frame at most and drops the surplus: with a delay
// of 70, two calls of 40 move on once and Accumulated restarts at 0, not 10.
bool THtImageDX::AdvanceFrame(int32_t Elapsed) {
  if (CurrentFrame >= FrameCount) return false;
  Accumulated += Elapsed;
  if (Accumulated < FrameDelay(CurrentFrame)) return false;
  Accumulated = 0;
  ++CurrentFrame;
  if (CurrentFrame < FrameCount) return true;
  // A count of 0 wraps without limit. From 2, the first wrap leaves 1 and goes back to frame 0;
  // the next leaves 0 and returns false.
  if (LoopCount != 0) {
    --LoopCount;
    if (LoopCount == 0) return false;
  }
  CurrentFrame = 0;
  return true;
}

// ComposeBitmap stays, so the next ComposeFrame binds a new target to the same surface and draws
// over what is already there.
void THtImageDX::ReleaseComposeTarget() { ComposeTarget.reset(); }

void THtImageDX::ComposeFrame(TDXRenderTarget&) {
  if (FrameCount <= 0 || !FDecoder) return;
  // AdvanceFrame can leave the index one past the last frame, which would be out of range below.
  CurrentFrame = std::clamp(CurrentFrame, 0, FrameCount - 1);
  if (CurrentFrame == LastComposed && ComposeTarget) return;
  if (!ComposeTarget) {
    if (!ComposeBitmap) {
      ComposeBitmap = std::make_shared<TSurface>(Width, Height);
      if (ComposeBitmap->Empty()) {
        ComposeBitmap.reset();
        platform::com::OleCheck(kDecodeFailed);
      }
    }
    ComposeTarget = std::make_unique<TDXRenderTarget>(TDXRenderTarget::TKind::DCTarget);
    platform::com::OleCheck(ComposeTarget->BindDC(ComposeBitmap.get(), {0, 0, Width, Height}));
  }
  const auto index = static_cast<uint32_t>(CurrentFrame);
  const std::shared_ptr<TSurface> frame = FDecoder->DecodeFrame(index);
  if (!frame) platform::com::OleCheck(kDecodeFailed);
  frame->Flush();
  THtDXFrameRec rect{0, 0, Width, Height};
  if (index < Frames.size()) rect = Frames[index];
  ComposeTarget->BeginDraw();
  if (rect.Disposal == 2 && rect.Right - rect.Left == Width) ComposeTarget->Clear(0);
  // The frame is drawn at its decoded size, which is clipped to the picture, unlike Right and
  // Bottom in the record.
  ComposeTarget->DrawBitmap(*frame,
                            {static_cast<double>(rect.Left), static_cast<double>(rect.Top),
                             static_cast<double>(frame->Width()), static_cast<double>(frame->Height())},
                            1, TDXInterpolation::Linear);
  platform::com::OleCheck(ComposeTarget->EndDraw());
  // A copy, because ComposeBitmap goes on collecting later frames. LastComposed is set only after
  // the steps before it have succeeded, so a raised error leads to a new attempt.
  D2DBitmap = ComposeBitmap->Copy();
  D2DBitmapVersion = 0;
  LastComposed = CurrentFrame;
}

}  // namespace vyk
