// TGifBitmap: the codec's plain pixel buffer with a palette, through which
// pictures enter the codec and frames are drawn and composed.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htgif/GIFTypes.h"
#include "vyk/htutils/Object.h"

namespace vyk {

enum THtGIFPixelFormat { gpfDevice, gpf1bit, gpf4bit, gpf8bit, gpf15bit, gpf16bit, gpf24bit, gpf32bit, gpfCustom };

// Bytes per pixel as the bitmap stores them: 1, 2 and 3 for 8, 16 and 24 bits, 4 for
// every other format.
int32_t GIFPixelSize(THtGIFPixelFormat Format);

class TGifBitmap : public TObject {
 public:
  TGifBitmap() = default;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Sizes and the pixel format resize the pixel bytes; the content is not converted.
  // Pictures larger than the codec holds raise "Invalid image size".
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);
  THtGIFPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(THtGIFPixelFormat Value);
  int32_t PixelSize() const { return GIFPixelSize(FPixelFormat); }
  const TGIFPalette& Palette() const { return FPalette; }
  void SetPalette(const TGIFPalette& Value) { FPalette = Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  int32_t TransparentIndex() const { return FTransparentIndex; }
  void SetTransparentIndex(int32_t Value) { FTransparentIndex = Value; }
  uint32_t TransparentColor() const;
  void SetTransparentColor(uint32_t Value) { FTransparentColor = Value; }
  bool Empty() const { return false; }

  uint8_t* GetScanLine(int32_t Row);
  const uint8_t* GetScanLine(int32_t Row) const;
  const std::vector<uint8_t>& Bits() const { return FData; }
  std::vector<uint8_t>& Bits() { return FData; }
  int64_t RowSize() const { return static_cast<int64_t>(FWidth) * PixelSize(); }

  // Pixels, size, palette and format; not the transparency.
  void Assign(const TGifBitmap& Source);
  void Fill(uint32_t Color);
  void FillRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, uint32_t Color);
  // The first stored pixel (only (0, 0) is asked for).
  uint32_t GetPixel(int32_t Column, int32_t Row) const;
  // Fills the bitmap, already sized, from device-independent bitmap rows of Bits
  // bits per pixel; Flip takes the data's first row as the last.
  void SetBits(const std::vector<uint8_t>& Data, int32_t Bits, bool Flip);

 private:
  void Resize();

  TGIFPalette FPalette;
  std::vector<uint8_t> FData;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  THtGIFPixelFormat FPixelFormat = gpf24bit;
  bool FTransparent = false;
  int32_t FTransparentIndex = 0;
  uint32_t FTransparentColor = 0;
};

}  // namespace vyk
