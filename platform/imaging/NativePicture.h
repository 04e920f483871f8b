// Pictures in the pixel format their file stores, as a desktop graphics library's
// bitmap loaded from a stream keeps them: palette pictures keep their indices and
// palette, 16-bit samples stay 16-bit, grey pictures become 8-bit palette pictures
// with a grey palette. And the way back: such pixels written as PNG (palette, RGB,
// RGBA or 16-bit RGB, with a transparent colour when asked) or as JPEG. Nothing
// raises: what does not decode or encode answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::imaging {

enum class TNativeFormat : uint8_t {
  Indexed1,  // 1 bit a pixel, the leftmost pixel in the high bit
  Indexed4,  // 4 bits a pixel, the leftmost pixel in the high nibble
  Indexed8,
  Rgb555,    // 16 bits a pixel, little-endian, blue in the low 5 bits
  Rgb24,     // blue, green, red
  Argb32,    // blue, green, red, alpha (straight)
  Cmyk32,    // cyan, magenta, yellow, black as the file stores them
  Rgb48,     // blue, green, red, 16 bits each, little-endian
  Argb64,    // 16-bit samples with alpha: kept by no caller
};

struct TNativePicture {
  int Width = 0;
  int Height = 0;
  TNativeFormat Format = TNativeFormat::Rgb24;
  // Rows top-down, each padded to a multiple of 4 bytes.
  int Stride = 0;
  std::vector<uint8_t> Pixels;
  // 0xAARRGGBB per index, for the indexed formats.
  std::vector<uint32_t> Palette;
  // RGB pictures: the colour (0xRRGGBB) written as transparent.
  std::optional<uint32_t> TransparentColor;

  const uint8_t* Row(int Y) const { return Pixels.data() + static_cast<size_t>(Stride) * static_cast<size_t>(Y); }
  uint8_t* Row(int Y) { return Pixels.data() + static_cast<size_t>(Stride) * static_cast<size_t>(Y); }
};

// Bits a pixel of the format.
int NativeBits(TNativeFormat Format);
// The row stride of Width pixels: a multiple of 4 bytes.
int NativeStride(int Width, TNativeFormat Format);

bool DecodeNativePng(const uint8_t* Data, size_t Size, TNativePicture& Out);
// Grey pictures as Indexed8 with a grey palette, colour ones as Rgb24, CMYK and YCCK
// ones as Cmyk32.
bool DecodeNativeJpeg(const uint8_t* Data, size_t Size, TNativePicture& Out);

// Indexed formats as palette PNG, Rgb555 and Rgb24 as RGB, Argb32 as RGBA (as RGB when
// every pixel is opaque), Rgb48 as 16-bit RGB; false for the others.
bool EncodeNativePng(const TNativePicture& Picture, std::vector<uint8_t>& Out);
// Rgb24 only, at the quality given.
bool EncodeNativeJpeg(const TNativePicture& Picture, int Quality, std::vector<uint8_t>& Out);

}  // namespace platform::imaging
