// Pictures from memory into plain pixel rows, keeping what the 24-bit image pack drops:
// PNG alpha, JPEG CMYK inks, TIFF alpha, icon masks. Rows top-down, each padded to a
// multiple of 4 bytes. Nothing raises: a picture that does not decode answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::imaging {

// Pictures of more pixels than this are refused.
inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 28;

enum class TPixelLayout {
  Bgr,   // 3 bytes: blue, green, red
  Bgra,  // 4 bytes: blue, green, red, alpha (not premultiplied)
  Cmyk,  // 4 bytes: cyan, magenta, yellow, black; 255 is full ink
};

struct TDecodedPixels {
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::Bgr;
  int Stride = 0;
  std::vector<uint8_t> Pixels;
};

// Colour types with alpha (or a transparent colour) give Bgra, others Bgr; 16-bit
// samples keep their high byte.
bool DecodePngPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out);
// Grey and colour pictures give Bgr, CMYK and YCCK pictures Cmyk. Whole, when given,
// tells whether the data decoded without a warning: a cut file decodes (its missing
// rows grey), and so does data with corrupt stretches, each with a warning.
bool DecodeJpegPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out, bool* Whole = nullptr);
// The first page, as Bgra.
bool DecodeTiffPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out);
// The largest picture of an icon (the deepest of those), as Bgra: PNG pictures as PNG,
// DIB pictures (1, 4, 8, 24 and 32 bits) with their AND mask as alpha.
bool DecodeIcoPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out);

}  // namespace platform::imaging
