/*
 * Turns PNG, JPEG, TIFF and ICO bytes into rows of 8-bit samples: Bgr, Bgra or, for CMYK and YCCK
 * JPEGs, Cmyk. For PNG and JPEG the public function owns the library structures and buffers, and
 * an inner Read function does the work behind setjmp, so that an error jump skips no destructor
 * and the structures are still destroyed. DecodeIcoPixels picks one picture of the icon and hands
 * it to DecodePngPixels or DecodeIconDib. A decode that fails midway empties Out.
 */
#include "platform/imaging/PixelDecoding.h"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <span>

#include "platform/imaging/TiffReading.h"

#include "platform/imaging/CodecSupport.h"

namespace platform::imaging {

namespace {

// Rows are padded to 4 bytes: 5 Bgr pixels take 15 bytes and get a stride of 16. The zero fill
// matters to DecodeIconDib, which leaves some colours unwritten.
void Allocate(TDecodedPixels& Out, int Width, int Height, TPixelLayout Layout) {
  const int bytes = Layout == TPixelLayout::Bgr ? 3 : 4;
  Out.Width = Width;
  Out.Height = Height;
  Out.Layout = Layout;
  Out.Stride = (Width * bytes + 3) & ~3;
  Out.Pixels.assign(static_cast<size_t>(Out.Stride) * static_cast<size_t>(Height), 0);
}

uint8_t* Row(TDecodedPixels& Out, int Y) { return Out.Pixels.data() + static_cast<size_t>(Out.Stride) * Y; }

// ---- PNG ----

// libpng jumps out of errors: nothing with a destructor may live in this frame.
bool ReadPng(png_structp Png, png_infop Info, TPngSource* Source, TDecodedPixels* Out) {
  // A libpng error from here on lands at this test and ends as false; the caller then clears the
  // partly filled Out.
  if (setjmp(png_jmpbuf(Png)) != 0) return false;
  png_set_read_fn(Png, Source, PngRead);
  png_read_info(Png, Info);
  const png_uint_32 w = png_get_image_width(Png, Info), h = png_get_image_height(Png, Info);
  if (!SizeAcceptable(w, h)) return false;
  const int colorType = png_get_color_type(Png, Info);
  // A tRNS chunk gives transparency to a picture without an alpha channel; png_set_expand turns it
  // into one, so four bytes a pixel are needed.
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(Png, Info, PNG_INFO_tRNS) != 0;
  // These requests bring palette, grey and 16-bit pictures to 8-bit BGR or BGRA. They must precede
  // png_read_update_info, which makes the row size checked below reflect them.
  png_set_expand(Png);
  png_set_strip_16(Png);
  png_set_gray_to_rgb(Png);
  png_set_bgr(Png);
  const int passes = png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  if (png_get_rowbytes(Png, Info) > static_cast<size_t>(w) * (alpha ? 4 : 3)) return false;
  Allocate(*Out, static_cast<int>(w), static_cast<int>(h), alpha ? TPixelLayout::Bgra : TPixelLayout::Bgr);
  // An interlaced picture takes several passes, each filling in more pixels of the same rows, so
  // the rows must be kept between passes.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(Png, Row(*Out, static_cast<int>(y)), nullptr);
  png_read_end(Png, nullptr);
  return true;
}

// ---- JPEG ----

bool ReadJpeg(jpeg_decompress_struct* Info, const uint8_t* Data, size_t Size, TDecodedPixels* Out,
              std::vector<uint8_t>* Line, bool* Whole) {
  TJpegError* error = reinterpret_cast<TJpegError*>(Info->err);
  if (setjmp(error->Jump) != 0) return false;
  jpeg_mem_src(Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(Info, TRUE);
  // libjpeg turns YCCK into CMYK but neither into RGB, so four-ink pictures keep their four
  // channels.
  const bool cmyk = Info->jpeg_color_space == JCS_CMYK || Info->jpeg_color_space == JCS_YCCK;
  Info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  if (!SizeAcceptable(Info->image_width, Info->image_height)) return false;
  jpeg_start_decompress(Info);
  const int w = static_cast<int>(Info->output_width), h = static_cast<int>(Info->output_height);
  if (!SizeAcceptable(w, h)) return false;
  Allocate(*Out, w, h, cmyk ? TPixelLayout::Cmyk : TPixelLayout::Bgr);
  Line->resize(static_cast<size_t>(w) * 4);
  // Adobe's writers store CMYK inverted (0 is full ink).
  const bool inverted = cmyk && Info->saw_Adobe_marker;
  while (Info->output_scanline < Info->output_height) {
    uint8_t* dst = Row(*Out, static_cast<int>(Info->output_scanline));
    JSAMPROW line = Line->data();
    jpeg_read_scanlines(Info, &line, 1);
    for (int x = 0; x < w; ++x) {
      if (cmyk) {
        for (int c = 0; c < 4; ++c) dst[x * 4 + c] = inverted ? static_cast<uint8_t>(255 - line[x * 4 + c]) : line[x * 4 + c];
      } else {
        dst[x * 3] = line[x * 3 + 2];
        dst[x * 3 + 1] = line[x * 3 + 1];
        dst[x * 3 + 2] = line[x * 3];
      }
    }
  }
  jpeg_finish_decompress(Info);
  // libjpeg reports damaged data such as a cut stream as warnings and still fills the rows: the
  // decode succeeds, and only Whole tells. A failed decode leaves Whole untouched.
  if (Whole) *Whole = Info->err->num_warnings == 0;
  return true;
}

}  // namespace

bool DecodePngPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out) {
  if (Size < 8 || png_sig_cmp(Data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  TPngSource source{Data, Size, 0};
  const bool ok = info != nullptr && ReadPng(png, info, &source, &Out);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (!ok) Out = TDecodedPixels();
  return ok;
}

bool DecodeJpegPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out, bool* Whole) {
  if (Size < 3 || Data[0] != 0xFF || Data[1] != 0xD8) return false;
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = JpegErrors(error);
  jpeg_create_decompress(&info);
  std::vector<uint8_t> line;
  const bool ok = ReadJpeg(&info, Data, Size, &Out, &line, Whole);
  jpeg_destroy_decompress(&info);
  if (!ok) Out = TDecodedPixels();
  return ok;
}

bool DecodeTiffPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out) {
  std::unique_ptr<TTiffReader> reader = TTiffReader::Open(std::span<const uint8_t>(Data, Size));
  // The size is checked before Allocate, so that a header claiming a huge picture costs no pixel
  // memory.
  if (!reader || !SizeAcceptable(reader->Width(), reader->Height())) return false;
  Allocate(Out, static_cast<int>(reader->Width()), static_cast<int>(reader->Height()), TPixelLayout::Bgra);
  if (reader->ReadBGRA(Out.Pixels.data(), Out.Stride, false)) return true;
  Out = TDecodedPixels();
  return false;
}

// ---- ICO ----

namespace {

uint32_t Le16(const uint8_t* P) { return P[0] | (P[1] << 8); }
uint32_t Le32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (uint32_t{P[3]} << 24); }

// Icons hold pictures of at most 256 pixels a side; a DIB inside one claiming more is
// not an icon picture.
constexpr int64_t kMaxIconSide = 1024;

// One DIB of an icon: a BITMAPINFOHEADER whose height counts the colour rows and the
// 1-bit AND mask rows below them, then the colour table, the colour rows and the mask
// rows, all bottom-up. Every size is checked against the bytes present before use.
bool DecodeIconDib(const uint8_t* Data, size_t Size, TDecodedPixels& Out) {
  if (Size < 40) return false;
  const uint32_t headerSize = Le32(Data);
  const auto width = static_cast<int32_t>(Le32(Data + 4));
  const auto doubleHeight = static_cast<int32_t>(Le32(Data + 8));
  const uint32_t bitCount = Le16(Data + 14), compression = Le32(Data + 16), used = Le32(Data + 32);
  if (headerSize < 40 || headerSize > Size || compression != 0) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
  // A stored height of 64 means 32 colour rows and 32 mask rows. A negative one, top-down, is
  // refused by the next test.
  const int64_t w = width, h = doubleHeight / 2;
  if (w <= 0 || h <= 0 || w > kMaxIconSide || h > kMaxIconSide) return false;
  const uint64_t colors = bitCount <= 8 ? (used != 0 ? used : uint64_t{1} << bitCount) : 0;
  if (colors > 256) return false;
  // Both kinds of row are padded to 4 bytes: 20 pixels of 4 bits take 12 bytes, their mask bits 4.
  const uint64_t colorRow = ((static_cast<uint64_t>(w) * bitCount + 31) / 32) * 4;
  const uint64_t maskRow = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
  const uint64_t palette = headerSize, bits = palette + colors * 4, mask = bits + colorRow * h;
  if (bits > Size || mask > Size) return false;
  // Some writers leave the mask out of 32-bit pictures: their alpha is enough.
  const bool hasMask = mask + maskRow * h <= Size;
  if (!hasMask && bitCount != 32) return false;
  Allocate(Out, static_cast<int>(w), static_cast<int>(h), TPixelLayout::Bgra);
  bool anyAlpha = false;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* src = Data + bits + colorRow * static_cast<uint64_t>(h - 1 - y);
    uint8_t* dst = Row(Out, static_cast<int>(y));
    for (int64_t x = 0; x < w; ++x) {
      uint8_t* d = dst + x * 4;
      if (bitCount == 32) {
        std::memcpy(d, src + x * 4, 4);
        anyAlpha = anyAlpha || d[3] != 0;
        continue;
      }
      if (bitCount == 24) {
        std::memcpy(d, src + x * 3, 3);
      } else {
        const uint64_t bitAt = static_cast<uint64_t>(x) * bitCount;
        // The leftmost pixel sits in the high bits. With 4 bits and x = 3, bitAt is 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low nibble.
        const uint32_t index = (src[bitAt / 8] >> (8 - bitCount - bitAt % 8)) & ((1u << bitCount) - 1);
        // An index past the colour table stays black from the zero fill, and reads nothing beyond
        // the table.
        if (index < colors) std::memcpy(d, Data + palette + index * 4, 3);
      }
      d[3] = 255;
    }
  }
  // The AND mask marks transparent pixels; 32-bit pictures whose alpha is all zero
  // are opaque but where it marks them.
  if (bitCount == 32 && anyAlpha) return true;
  // Reached by every depth but 32 bits with some alpha set; it replaces the alpha written above.
  // Without a mask all pixels become opaque. For x = 10 the bit is in byte 1 at shift 7 - 2 = 5.
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* m = hasMask ? Data + mask + maskRow * static_cast<uint64_t>(h - 1 - y) : nullptr;
    uint8_t* dst = Row(Out, static_cast<int>(y));
    for (int64_t x = 0; x < w; ++x)
      dst[x * 4 + 3] = m && (m[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  }
  return true;
}

}  // namespace

bool DecodeIcoPixels(const uint8_t* Data, size_t Size, TDecodedPixels& Out) {
  Out = TDecodedPixels();
  if (Size < 6 || Le16(Data) != 0 || Le16(Data + 2) != 1) return false;
  const uint32_t count = Le16(Data + 4);
  if (count == 0 || 6 + uint64_t{count} * 16 > Size) return false;
  // The largest picture, the deepest of those; a side of 0 stands for 256.
  uint32_t best = count;
  // While best equals count nothing is chosen yet, so the first usable entry is taken whatever its
  // size.
  uint64_t bestArea = 0, bestDepth = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = Data + 6 + i * 16;
    const uint64_t area = uint64_t{e[0] ? e[0] : 256u} * (e[1] ? e[1] : 256u), depth = Le16(e + 6);
    const uint64_t bytes = Le32(e + 8), offset = Le32(e + 12);
    if (bytes == 0 || offset > Size || bytes > Size - offset) continue;
    // Of two 32 by 32 pictures with 8 and 32 bits the areas tie at 1024 and the deeper wins; full
    // ties keep the earlier entry.
    if (best == count || area > bestArea || (area == bestArea && depth > bestDepth)) {
      best = i;
      bestArea = area;
      bestDepth = depth;
    }
  }
  if (best == count) return false;
  const uint8_t* e = Data + 6 + best * 16;
  const uint8_t* picture = Data + Le32(e + 12);
  const size_t bytes = Le32(e + 8);
  // The bytes decide the kind, not the directory. If the chosen picture fails, no other one is
  // tried.
  const bool ok = bytes >= 8 && png_sig_cmp(picture, 0, 8) == 0 ? DecodePngPixels(picture, bytes, Out)
                                                                 : DecodeIconDib(picture, bytes, Out);
  if (!ok) Out = TDecodedPixels();
  return ok;
}

}  // namespace platform::imaging
