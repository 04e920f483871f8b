// THtBitmapData: the plain pixel buffer decoders, readers and canvases hand to each
// other: rows of one depth, top row first, with the conversions those producers need
// (every depth to 32 bits through an optional colour space, CMYK, masks and colour
// keys to alpha, bit-wise combination, cropping, resizing, flipping, pixel access).
// THtColorSpace is the hook through which a producer supplies its own colour
// conversion; the base is the identity.
//
// A 32-bit pixel is the little-endian ARGB value: bytes blue, green, red, alpha.
#pragma once

#include <cstdint>

#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

// Buffers of more pixels than this are refused, so that no size computation can
// overflow and no hostile header can ask for more than a gigabyte.
inline constexpr int64_t HtBitmapMaxPixels = int64_t{1} << 28;

class THtColorSpace : public TObject {
 public:
  // --- virtual operations, in slot order ---
  virtual uint32_t ConvertColor(uint32_t c) { return c; }
  // Opaque, a in the lowest byte; each component clamped to 0..1.
  virtual uint32_t ConvertFloat(double a, double b, double c, double d);
  virtual int32_t InComponentCount() { return 3; }
  virtual int32_t OutComponentCount() { return 3; }
  virtual bool IsIdentity() { return true; }
  // A whole 8-bit buffer at once, one ARGB value per sample written contiguously;
  // false when not handled (the caller then converts through ConvertColor).
  virtual bool Convert8to32(const uint8_t* /*SourceData*/, uint32_t* /*DestData*/, int32_t /*SourceWidth*/,
                            int32_t /*SourceHeight*/, int32_t /*SourceStride*/) {
    return false;
  }
};

enum THtPixelOperation : uint8_t { poOr, poAnd, poXor, poNXor, poCopy };

class THtBitmapData : public TObject {
 public:
  // An empty buffer of no depth.
  THtBitmapData() = default;
  // AWidth x AHeight zero pixels of ABits bits.
  THtBitmapData(int32_t AWidth, int32_t AHeight, int32_t ABits);

  // Bytes for AWidth pixels of ABits (1..48) bits, rounded up to a whole byte and
  // then to a multiple of 4.
  static int32_t CalcStride(int32_t AWidth, int32_t ABits);

  // Takes rows of the given depth (48 bits becomes 32). The array is moved in, not
  // copied, when its rows are already Stride long.
  void SetData(THtBytes AData, int32_t AWidth, int32_t AHeight, int32_t ABits);
  // A device-independent bitmap at the stream's position: information header (or the
  // old core header), palette, pixels (from the stream, or AData when the header gives
  // no image size). Palette pictures come out with ABits (24 or 8) bits per pixel.
  void LoadfromDIB(platform::TStream& ST, const THtBytes* AData, int32_t ABits, bool AFlip);

  // --- pixel access (outside the buffer: 0, and writes are ignored) ---
  uint32_t GetPixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, uint32_t Value);
  // Row Index; an index outside the buffer raises.
  uint8_t* GetScanLine(int32_t Index);
  bool IsSingleColor() const;

  // --- conversions ---
  void Convertto32(THtColorSpace* AColorSpace);
  void Convertto32Mask(THtBitmapData& AMask);
  void Convertto8(THtColorSpace* AColorSpace);
  void ConverttoMask();
  void CMYKtoRGBA();
  void BGRtoRGB();
  void InvertComponents();
  void FlipVertical();
  void Clear(uint32_t AColor);
  // Clipped to the buffer.
  void Crop(const TRect& CropRect);
  void Resize(int32_t NewWidth, int32_t NewHeight);

  // --- masks and combination ---
  void ApplyMask(THtBitmapData& AMask);
  void ApplyColorMask(uint32_t AColor);
  void ApplyColorRangeMask(uint8_t R1, uint8_t R2, uint8_t G1, uint8_t G2, uint8_t B1, uint8_t B2);
  void Combine(const THtBitmapData& ASource, int32_t X, int32_t Y, THtPixelOperation AOperation);

  // --- properties ---
  int32_t Width() const { return FWidth; }
  // Writing the width or height keeps the bytes in place and resizes the array.
  void SetWidth(int32_t Value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  const THtBytes& Data() const { return FData; }
  THtBytes& Data() { return FData; }
  int32_t PixelBits() const { return FBits; }
  int32_t Stride() const { return FStride; }
  int32_t PixelBytes() const { return FBits / 8; }
  uint32_t Pixels(int32_t X, int32_t Y) const { return GetPixel(X, Y); }

  // Tested by the PDF reader; nothing here reads or writes it.
  bool IsClear = false;

 protected:
  uint8_t* Row(int32_t Y) { return FData.data() + static_cast<size_t>(Y) * static_cast<size_t>(FStride); }
  const uint8_t* Row(int32_t Y) const {
    return FData.data() + static_cast<size_t>(Y) * static_cast<size_t>(FStride);
  }
  // Takes a converted buffer of the same size.
  void Adopt(THtBytes AData, int32_t AStride, int32_t ABits);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  THtBytes FData;
  int32_t FBits = 0;
  int32_t FStride = 0;
};

// One CMYK value (byte 0 cyan .. byte 3 black) as an opaque ARGB value.
uint32_t CMYKtoARGB(uint32_t Value);

}  // namespace vyk
