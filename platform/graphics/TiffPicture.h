// TTiffPicture: the first picture of TIFF bytes, read through the image layer's TIFF
// reader (platform/imaging/TiffReading.h): its size and pixel layout before any pixel
// is decoded, then its pixels as 32-bit rows or, for CMYK pictures, as the raw
// channel samples that a caller converts itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct tiff;

namespace platform::imaging {
class TTiffReader;
}

namespace platform::graphics {

enum class TTiffPixelFormat : uint8_t {
  Other,                // anything libtiff converts to 8-bit RGBA itself
  Cmyk,                 // 4 samples of 8 bits
  CmykAlpha,            // 5 samples of 8 bits
  Cmyk16,               // 4 samples of 16 bits
  Cmyk16Alpha,          // 5 samples of 16 bits
  Rgb48,                // 3 samples of 16 bits
  Rgba64,               // 4 samples of 16 bits, straight alpha
  Rgba64Premultiplied,  // 4 samples of 16 bits, premultiplied alpha
};

class TTiffPicture {
 public:
  // None when libtiff cannot read the picture (the first, or page Page of a file of
  // several) with a width and height.
  static std::unique_ptr<TTiffPicture> Open(std::span<const uint8_t> Bytes, uint32_t Page = 0);
  // The pictures of the file; 0 when libtiff cannot read it.
  static uint32_t PageCount(std::span<const uint8_t> Bytes);
  ~TTiffPicture();
  TTiffPicture(const TTiffPicture&) = delete;
  TTiffPicture& operator=(const TTiffPicture&) = delete;

  uint32_t Width() const { return FWidth; }
  uint32_t Height() const { return FHeight; }
  TTiffPixelFormat Format() const { return FFormat; }
  bool IsCmyk() const;

  // Every pixel as blue, green, red, alpha bytes, rows top-down Stride bytes apart,
  // colours premultiplied by alpha or straight. False when decoding fails.
  bool ReadBGRA(uint8_t* Rows, ptrdiff_t Stride, bool Premultiplied);
  // Rows Y .. Y + Count - 1 of a CMYK picture as their samples in file order, each row
  // Width x samples x bytes per sample long, Stride bytes apart (16-bit samples in the
  // machine's byte order). Rows are read top-down: Y never goes back. False on failure.
  bool ReadCmykRows(uint32_t Y, uint32_t Count, uint8_t* Rows, size_t Stride);

 private:
  TTiffPicture();

  std::unique_ptr<imaging::TTiffReader> FReader;
  ::tiff* FTiff = nullptr;  // FReader's
  uint32_t FWidth = 0;
  uint32_t FHeight = 0;
  TTiffPixelFormat FFormat = TTiffPixelFormat::Other;
  uint32_t FNextRow = 0;
};

}  // namespace platform::graphics
