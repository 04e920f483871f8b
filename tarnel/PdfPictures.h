// The pictures the writer embeds: TPdfBitmap, a device-independent bitmap of 1, 4, 8,
// 15, 16, 24 or 32 bits a pixel with its palette and transparent colour, and
// TPdfJpegPicture, JPEG data kept as it is (or a bitmap to be compressed). PNG and JPEG
// files are read through libpng and libjpeg-turbo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tarnel/PdfTypes.h"

namespace tarnel {

enum TPdfPixelFormat : uint8_t { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

struct TPdfPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
  bool operator==(const TPdfPaletteEntry&) const = default;
};

// Auto: no colour is transparent. Fixed: TransparentColor is.
enum TPdfTransparentMode : uint8_t { tmAuto, tmFixed };

// Bitmaps of more pixels than this are refused.
inline constexpr int64_t kMaxPdfBitmapPixels = int64_t{1} << 28;

// Rows top-down, each padded to a multiple of 4 bytes. Pixels of 24 and 32 bits are
// blue, green, red (and a fourth byte); 15 bits are 5-5-5 and 16 bits 5-6-5 little-
// endian words, red highest; 1 and 4 bits are indices, the leftmost pixel highest.
class TPdfBitmap {
 public:
  TPdfBitmap() = default;
  TPdfBitmap(int32_t AWidth, int32_t AHeight, TPdfPixelFormat AFormat);

  // Zeroed pixels. Raises EPdfInvalidValue for a negative size or more pixels than
  // kMaxPdfBitmapPixels.
  void SetSize(int32_t AWidth, int32_t AHeight);
  // Zeroed pixels; a format of 8 bits or fewer gets a palette of all its indices, black.
  void SetPixelFormat(TPdfPixelFormat AFormat);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TPdfPixelFormat PixelFormat() const { return FPixelFormat; }
  int32_t BitsPerPixel() const;
  int32_t Stride() const { return FStride; }
  uint8_t* ScanLine(int32_t Y) { return FPixels.data() + static_cast<size_t>(Y) * static_cast<size_t>(FStride); }
  const uint8_t* ScanLine(int32_t Y) const {
    return FPixels.data() + static_cast<size_t>(Y) * static_cast<size_t>(FStride);
  }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  bool IsPaletted() const { return FPixelFormat <= pf8bit; }

  // Entries beyond the indices of the format are kept but never used.
  const std::vector<TPdfPaletteEntry>& Palette() const { return FPalette; }
  void SetPalette(std::vector<TPdfPaletteEntry> Value) { FPalette = std::move(Value); }

  // A 32-bit bitmap whose fourth byte is the pixel's alpha (not premultiplied), which
  // its image carries as a soft mask; otherwise the fourth byte is not used.
  bool HasAlpha() const { return FHasAlpha && FPixelFormat == pf32bit; }
  void SetHasAlpha(bool Value) { FHasAlpha = Value; }

  TPdfTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TPdfTransparentMode Value) { FTransparentMode = Value; }
  TPdfColor TransparentColor() const { return FTransparentColor; }
  // Also makes the mode fixed.
  void SetTransparentColor(TPdfColor Value) {
    FTransparentColor = Value;
    FTransparentMode = tmFixed;
  }

  // The colour of a pixel as 0x00BBGGRR (an index without a palette entry is black).
  TPdfColor Pixel(int32_t X, int32_t Y) const;
  // Sets a pixel of 15 bits or more from a 0x00BBGGRR colour, or of fewer to an index.
  void SetPixel(int32_t X, int32_t Y, uint32_t Value);

  // The same picture of 8 bits a pixel: indices kept, the palette filled up to 256
  // entries with black. For 1, 4 and 8 bits.
  TPdfBitmap ToIndexed8() const;
  // The same picture of 24 bits a pixel.
  TPdfBitmap To24Bit() const;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStride = 0;
  TPdfPixelFormat FPixelFormat = pf24bit;
  std::vector<uint8_t> FPixels;
  std::vector<TPdfPaletteEntry> FPalette;
  TPdfTransparentMode FTransparentMode = tmAuto;
  bool FHasAlpha = false;
  TPdfColor FTransparentColor = 0;
};

// A JPEG picture: data read from a file or memory and kept byte for byte, or a bitmap
// that is compressed when its bytes are asked for.
class TPdfJpegPicture {
 public:
  // The header is read through libjpeg-turbo; false (and an empty picture) for data
  // it cannot read. Data without its end marker is decoded first: data that does not
  // decode whole (a cut file) is compressed anew from what decodes, so that the PDF
  // holds a JPEG that does.
  bool LoadFromBytes(std::vector<uint8_t> Bytes);
  bool LoadFromFile(const std::filesystem::path& FileName);
  // The data read did not decode whole: its bytes are compressed anew.
  bool CompressedAnew() const { return FCompressAnew; }
  // The bitmap, compressed at CompressionQuality when the bytes are asked for.
  void Assign(const TPdfBitmap& Bitmap);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // 1 grey, 3 colour, 4 CMYK (0 for an empty picture).
  int32_t Components() const { return FComponents; }
  // CMYK data stored with 0 as full ink, as Adobe's writers (and this one) store it.
  bool InvertedCMYK() const { return FInvertedCMYK; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  // 1 to 100.
  int32_t CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int32_t Value);

  // The JPEG data: the bytes held, or an assigned bitmap compressed.
  std::vector<uint8_t> Bytes() const;
  // The picture compressed anew at CompressionQuality; empty when it cannot be.
  std::vector<uint8_t> Encode() const;

 private:
  std::vector<uint8_t> FBytes;
  TPdfBitmap FBitmap;
  bool FHasBitmap = false;
  // FBytes do not decode whole: the bytes asked for are compressed anew.
  bool FCompressAnew = false;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FComponents = 0;
  bool FInvertedCMYK = false;
  int32_t FQuality = 90;
};

// A PNG file's picture laid over white, as 24 bits a pixel; false when it cannot be read.
bool LoadPngBitmap(std::span<const uint8_t> Bytes, TPdfBitmap& Bitmap);
// The same with the alpha kept: 32 bits a pixel with HasAlpha when some pixel is not
// opaque, else 24 bits.
bool LoadPngBitmapWithAlpha(std::span<const uint8_t> Bytes, TPdfBitmap& Bitmap);

// The rows of an 8-bit RGB PNG that is not interlaced and has no transparency, as the
// file deflates them (its IDAT data, a PNG filter byte before each row): a PDF reads
// them so, without decoding and deflating again. False for any other PNG and for one
// whose chunks or compressed rows are not whole (the decoder then has its say).
struct TPngDeflatedRows {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Data;
};
bool PngDeflatedRgbRows(std::span<const uint8_t> Bytes, TPngDeflatedRows& Rows);

}  // namespace tarnel
