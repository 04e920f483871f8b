// THtGifImage: a GIF file in memory, its header and frames; it loads and saves
// files, answers the animation data, composes frames with their disposal and
// transparency, optimizes an image for size and converts a device-independent
// bitmap into GIF bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

#include "vyk/htgif/ColorReduction.h"
#include "vyk/htgif/GIFFrame.h"
#include "vyk/htgif/GIFHeader.h"

namespace vyk {

enum TGIFOptimizeOption { ooCrop, ooMerge, ooCleanup, ooColorTable };

class TGIFOptimizeOptions {
 public:
  TGIFOptimizeOptions(std::initializer_list<TGIFOptimizeOption> Options) {
    for (TGIFOptimizeOption o : Options) FBits |= 1u << o;
  }
  bool Contains(TGIFOptimizeOption Option) const { return (FBits & (1u << Option)) != 0; }

 private:
  uint32_t FBits = 0;
};

// The "none" marker of colours.
constexpr uint32_t kGIFColorNone = 0x1FFFFFFF;

class THtGifImage : public TObject {
 public:
  THtGifImage();
  ~THtGifImage() override;

  void Clear();
  void LoadFromStream(platform::TStream& Stream);
  // Raises "Cannot save empty GIF" for an image without frames.
  void SaveToStream(platform::TStream& Stream);
  void LoadfromFile(const std::filesystem::path& FileName);
  void SaveToFile(const std::filesystem::path& FileName);

  // Copies of the source's frames; answers the last new frame (none for an image
  // without frames).
  THtGIFFrame* Add(THtGifImage& Source);
  THtGIFFrame* Add(TGifBitmap& Source);
  THtGIFFrame* Add(const THtGIFFrame& Source);
  // Another image (none clears this one).
  void Assign(THtGifImage* Source);
  void Assign(TGifBitmap& Source);
  void Assign(const THtGIFFrame& Source);

  bool Empty() const { return FFrames->Count() == 0; }
  TGIFImageList* Frames() const { return FFrames.get(); }
  TGIFHeader* Header() const { return FHeader.get(); }
  TGIFGlobalColorTable* GlobalColorTable() const { return FHeader->ColorTable(); }
  THtGIFVersion Version() const;
  int32_t ColorResolution() const;
  int32_t BitsPerPixel() const;

  int32_t BackgroundColorIndex() const { return FHeader->BackgroundColorIndex(); }
  void SetBackgroundColorIndex(int32_t Value);
  uint32_t BackgroundColor() const { return FHeader->BackgroundColor(); }
  void SetBackgroundColor(uint32_t Value);
  int32_t AspectRatio() const { return FHeader->AspectRatio(); }
  void SetAspectRatio(int32_t Value);
  int32_t Width() const { return FHeader->Width(); }
  int32_t Height() const { return FHeader->Height(); }
  // Never below what the frames cover.
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);

  bool IsTransparent() const;
  bool Transparent() const { return IsTransparent(); }
  void SetTransparent(bool Value) { FTransparent = Value; }
  uint32_t DrawBackgroundColor() const { return FDrawBackgroundColor; }
  void SetDrawBackgroundColor(uint32_t Value) { FDrawBackgroundColor = Value; }
  TColorReduction ColorReduction() const { return FColorReduction; }
  void SetColorReduction(TColorReduction Value) { FColorReduction = Value; }
  int32_t ReductionBits() const { return FReductionBits; }
  // "Invalid Bits Per Pixel value" outside 3..8.
  void SetReductionBits(int32_t Value);
  TDitherMode DitherMode() const { return FDitherMode; }
  void SetDitherMode(TDitherMode Value) { FDitherMode = Value; }
  uint32_t EffectiveBackgroundColor() const;

  const TGIFPalette& Palette();
  void SetPalette(const TGIFPalette& Value) { FGlobalPalette = Value; }

  // The composed picture (none for an empty image); a one-frame image answers that
  // frame's 8-bit bitmap, others a 32-bit picture 0xAABBGGRR of the logical screen.
  TGifBitmap* Bitmap();
  int32_t FrameIndex() const { return FFrameIndex; }
  // Composes frames up to Index, moving on from the last one composed.
  void SetFrameIndex(int32_t Index);
  // Times the animation plays: 0 without end, 1 without a looping extension.
  int32_t LoopCount() const;

  // Frees every cached picture and palette; a lone frame's local table becomes the
  // global one.
  void Pack();
  void OptimizeColorTable();
  void Optimize(TGIFOptimizeOptions Options);

  // The device-independent bitmap at the stream's position (a BITMAPINFOHEADER, the
  // palette and the pixels) becomes the bytes of a one-frame GIF file in Data.
  static void ConvertDIB(platform::TStream& Stream, std::vector<uint8_t>& Data, bool Flip, bool ATransparent);

  // Frees the composed picture (frames call it when they change).
  void FreeComposed();

  bool Modified = false;
  // The frame pixels loading may make ("Invalid image size" past it).
  int64_t MaxPixels = kGIFMaxImagePixels;
  // Counts pixels a frame being loaded is about to take.
  void ReservePixels(int64_t Count);

 private:
  void ComposeFrame(int32_t Index);
  void SaveRestoreArea(const TGIFRect& R);

  bool IsInsideGetPalette = false;
  std::unique_ptr<TGIFImageList> FFrames;
  std::unique_ptr<TGIFHeader> FHeader;
  TGIFPalette FGlobalPalette;
  TColorReduction FColorReduction = rmQuantize;
  int32_t FReductionBits = 8;
  std::unique_ptr<TGifBitmap> FBitmap;
  uint32_t FDrawBackgroundColor = kGIFColorNone;
  TDitherMode FDitherMode = dmFloydSteinberg;
  bool FTransparent = true;
  int32_t FFrameIndex = -1;
  int64_t FLoadedPixels = 0;
  // The image's bits per pixel while it is written: frames without a table of their
  // own ask for it, and working it out for each would make saving quadratic.
  int32_t FSavingBitsPerPixel = 0;
  // What a frame disposed "to the previous picture" covered before it was drawn.
  std::vector<uint32_t> FRestore;
  TGIFRect FRestoreRect;
};

}  // namespace vyk
