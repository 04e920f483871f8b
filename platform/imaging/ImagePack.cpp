/*
 * Loads pictures into a 24-bit blue, green, red bitmap and writes pictures to files or memory, in
 * a format told by extension or by the first bytes. Loading detects the format and runs its
 * decoder into the object's bitmap. Saving takes a view of the caller's pixels if one is set, else
 * that bitmap, lets the format's writer fill a part file and renames it to the target. Aborted
 * carries the result, since the load and save methods return nothing. Several writers get their
 * rows through shared converters that need a spare byte behind the row.
 */
#include "platform/imaging/ImagePack.h"

#include "platform/imaging/ImageWriters.h"
#include "platform/imaging/LzwEncoder.h"
#include "platform/imaging/PartFiles.h"
#include "platform/imaging/PixelDecoding.h"
#include "platform/imaging/TiffLibrary.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace platform::imaging {

// Rows are packed at 3 x width bytes without padding, and the pixels start as zero, which is
// black. A width or height of zero or less empties the bitmap.
void TBitmap24::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    FWidth = FHeight = FStride = 0;
    FPixels.clear();
    return;
  }
  FWidth = width;
  FHeight = height;
  FStride = width * 3;
  FPixels.assign(static_cast<size_t>(FStride) * static_cast<size_t>(height), 0);
}

namespace detail {

bool TVectorSink::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  FOut.insert(FOut.end(), bytes, bytes + size);
  return true;
}

TFileSink::TFileSink(const std::string& fileName) : FName(fileName), FFile(std::fopen(fileName.c_str(), "wb")) {
  // Writers hand over a row at a time, and a page's rows are a few kilobytes each: with
  // the default buffer of one file-system block nearly every row became a system call.
  if (FFile != nullptr) {
    // setvbuf has to come before the first write, and the buffer must stay alive until fclose.
    FBuffer = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(FFile, FBuffer.get(), _IOFBF, kBufferSize);
  }
}

// A sink dropped without a call of Finish removes its file, so an early return leaves no
// half-written picture.
TFileSink::~TFileSink() {
  if (FFile != nullptr) Finish(false);
}

bool TFileSink::Write(const void* data, size_t size) {
  return FFile != nullptr && std::fwrite(data, 1, size, FFile) == size;
}

// Closes the file first, whatever ok says, since fclose is where buffered bytes may still fail to
// reach the disk; then removes the file unless everything went well. FFile is null afterwards, so
// a second call answers false and leaves the finished file alone.
bool TFileSink::Finish(bool ok) {
  if (FFile == nullptr) return false;
  ok = std::fclose(FFile) == 0 && ok;
  FFile = nullptr;
  if (!ok) std::remove(FName.c_str());
  return ok;
}

// Four-byte pixels are read as one little-endian word, 0xXXRRGGBB.
static_assert(std::endian::native == std::endian::little, "pixel rows are read as little-endian words");

// Four-byte pixels are stored 4 bytes at a time in steps of 3, so rgb needs 3 x Width + 1 bytes:
// each scratch byte is overwritten by the next pixel, and the last one falls behind the row.
void RowToRgb(const TPixelView& pixels, int y, uint8_t* rgb) {
  const uint8_t* src = pixels.Row(y);
  const int w = pixels.Width;
  if (pixels.BytesPerPixel == 4) {
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      std::memcpy(&v, src + 4 * x, 4);
      // 0xFF102030 (red 10, green 20, blue 30) swaps to 0x302010FF and shifts to 0x00302010, which
      // lies in memory as 10 20 30 00.
      v = __builtin_bswap32(v) >> 8;  // red, green, blue, then a scratch byte
      std::memcpy(rgb + 3 * x, &v, 4);
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    rgb[3 * x] = src[3 * x + 2];
    rgb[3 * x + 1] = src[3 * x + 1];
    rgb[3 * x + 2] = src[3 * x];
  }
}

// The pixels already lie as blue, green, red, so they are only copied. As with RowToRgb, four-byte
// input needs one spare byte behind the row.
void RowToBgr(const TPixelView& pixels, int y, uint8_t* bgr) {
  const uint8_t* src = pixels.Row(y);
  if (pixels.BytesPerPixel == 3) {
    std::memcpy(bgr, src, static_cast<size_t>(pixels.Width) * 3);
    return;
  }
  for (int x = 0; x < pixels.Width; ++x) std::memcpy(bgr + 3 * x, src + 4 * x, 4);  // the fourth byte is scratch
}

}  // namespace detail

namespace {

using detail::RowToBgr;
using detail::RowToRgb;

// The sides are widened to 64 bits first, so the product of two int sides cannot overflow.
bool SizeAcceptable(int64_t w, int64_t h) { return w > 0 && h > 0 && w * h <= kMaxDecodedPixels; }

// An unreadable file gives an empty vector, which DetectFormat later answers with Unknown.
std::vector<uint8_t> ReadAll(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

using detail::PutLE16;
using detail::PutLE32;
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// ---- BMP (24-bit, bottom-up) ----

bool WriteBmp(const TPixelView& pixels, const TImageParams& params, detail::TByteSink& sink) {
  const uint32_t rowBytes = static_cast<uint32_t>(pixels.Width) * 3;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const uint32_t rowSize = (rowBytes + 3) & ~3u;
  const uint32_t imageSize = rowSize * static_cast<uint32_t>(pixels.Height);
  std::vector<uint8_t> head;
  head.reserve(54);
  head.push_back('B');
  head.push_back('M');
  // 54 bytes are the 14-byte file header and the 40-byte info header; a 24-bit picture has no
  // palette, so the pixels follow at once.
  PutLE32(head, 54 + imageSize);
  PutLE32(head, 0);
  PutLE32(head, 54);
  PutLE32(head, 40);
  PutLE32(head, static_cast<uint32_t>(pixels.Width));
  PutLE32(head, static_cast<uint32_t>(pixels.Height));
  PutLE16(head, 1);
  PutLE16(head, 24);
  PutLE32(head, 0);
  PutLE32(head, imageSize);
  // pixels per metre, rounded
  PutLE32(head, static_cast<uint32_t>(params.DpiX * 10000 / 254.0 + 0.5));
  // At 96 dots per inch this is 3779.53 + 0.5, cut to 3780.
  PutLE32(head, static_cast<uint32_t>(params.DpiY * 10000 / 254.0 + 0.5));
  PutLE32(head, 0);
  PutLE32(head, 0);
  if (!sink.Write(head.data(), head.size())) return false;
  // One byte more than a row, for the scratch byte of RowToBgr. The fill below then clears that
  // byte and the padding, so nothing stale from the conversion reaches the file.
  std::vector<uint8_t> row(rowSize + 1);
  // The height was written as a positive number, which means bottom-up, so the last row goes
  // first.
  for (int y = pixels.Height - 1; y >= 0; --y) {
    RowToBgr(pixels, y, row.data());
    std::fill(row.begin() + rowBytes, row.end(), 0);
    if (!sink.Write(row.data(), rowSize)) return false;
  }
  return true;
}

// Takes uncompressed pictures of 24 or 32 bits; palettes, 16-bit pixels and bit-field layouts are
// refused. The fourth byte of a 32-bit pixel is dropped.
bool DecodeBmp(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  if (in.size() < 54 || in[0] != 'B' || in[1] != 'M') return false;
  const uint32_t offset = Get32(&in[10]);
  const int32_t width = static_cast<int32_t>(Get32(&in[18]));
  int32_t height = static_cast<int32_t>(Get32(&in[22]));
  const uint32_t bits = Get16(&in[28]);
  const uint32_t compression = Get32(&in[30]);
  if ((bits != 24 && bits != 32) || compression != 0) return false;
  // A negative height marks rows stored top-down. The bitmap is filled top-down either way.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!SizeAcceptable(width, height)) return false;
  const uint64_t bpp = bits / 8;
  const uint64_t rowSize = (static_cast<uint64_t>(width) * bpp + 3) & ~uint64_t{3};
  // The offset is compared first, so the subtraction cannot wrap. The row size is held in 64 bits,
  // so the size of the whole picture does not wrap either.
  if (offset > in.size() || rowSize * static_cast<uint64_t>(height) > in.size() - offset) return false;
  bmp.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = in.data() + offset + rowSize * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint8_t* dst = bmp.ScanLine(y);
    for (int x = 0; x < width; ++x) std::memcpy(dst + x * 3, src + x * bpp, 3);
  }
  return true;
}

// ---- PNG (the writer is PngWriter.cpp) ----

struct PngReadState {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// Decodes straight into the bitmap's rows. A libpng error jumps back to the setjmp, which then
// skips to the destroy call with ok still false; the bitmap may hold part of the picture by then.
bool DecodePng(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  if (in.size() < 8 || png_sig_cmp(in.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  PngReadState state{&in, 0};
  bool ok = false;
  std::vector<uint8_t> row;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &state, [](png_structp p, png_bytep out, png_size_t n) {
      auto* s = static_cast<PngReadState*>(png_get_io_ptr(p));
      if (s->pos + n > s->data->size()) png_error(p, "truncated");
      std::memcpy(out, s->data->data() + s->pos, n);
      s->pos += n;
    });
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (SizeAcceptable(w, h)) {
      // These steps bring the PNG colour types to 3 bytes a pixel in blue, green, red order, the
      // layout of ScanLine: palettes and low-depth grey are expanded, 16 bits are cut to 8, grey
      // is copied to three channels, and alpha is dropped without blending. They have to be set
      // before png_read_update_info.
      png_set_expand(png);
      png_set_strip_16(png);
      png_set_gray_to_rgb(png);
      png_set_strip_alpha(png);
      png_set_bgr(png);
      png_read_update_info(png, info);
      bmp.SetSize(static_cast<int>(w), static_cast<int>(h));
      // An interlaced PNG takes 7 passes over the same rows, each filling in more pixels, so rows
      // have to keep their content between passes.
      const int passes = png_set_interlace_handling(png);
      for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, bmp.ScanLine(static_cast<int>(y)), nullptr);
      ok = true;
    }
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return ok;
}

// ---- JPEG ----

struct JpegError {
  // Must stay the first member: JpegFail gets a pointer to it and casts that back to the whole
  // struct.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// A fatal libjpeg error returns to the setjmp with a non-zero value and skips to the clean-up, so
// the compressor is destroyed and the file closed on both paths. A false answer may leave a
// partial file, which SaveToFile removes.
bool EncodeJpeg(const TPixelView& pixels, const TImageParams& params, const std::string& fileName) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (f == nullptr) return false;
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  bool ok = false;
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(pixels.Width);
    cinfo.image_height = static_cast<JDIMENSION>(pixels.Height);
    // libjpeg-turbo reads the rows as they lie.
    cinfo.input_components = pixels.BytesPerPixel;
    // Both colour spaces are libjpeg-turbo extensions. The X stands for a fourth byte that is
    // ignored, so alpha has no effect on the JPEG.
    cinfo.in_color_space = pixels.BytesPerPixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, params.JpegQuality, TRUE);
    if (params.DpiX > 0 && params.DpiY > 0) {
      // Unit 1 is dots per inch. When either value is missing, libjpeg's defaults stay, which
      // state no absolute resolution.
      cinfo.density_unit = 1;
      cinfo.X_density = static_cast<UINT16>(params.DpiX);
      cinfo.Y_density = static_cast<UINT16>(params.DpiY);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW r = const_cast<JSAMPROW>(pixels.Row(static_cast<int>(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    ok = true;
  }
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0 && ok;
}

bool DecodeJpeg(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  if (in.size() < 3 || in[0] != 0xFF || in[1] != 0xD8) return false;
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  bool ok = false;
  std::vector<uint8_t> row;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, in.data(), static_cast<unsigned long>(in.size()));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg is asked for red, green, blue, so each row goes through a side buffer and has its
    // outer channels swapped on the way into the bitmap.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (SizeAcceptable(cinfo.output_width, cinfo.output_height)) {
      bmp.SetSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
      row.resize(static_cast<size_t>(cinfo.output_width) * 3);
      while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* dst = bmp.ScanLine(static_cast<int>(cinfo.output_scanline));
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
          dst[x * 3] = row[x * 3 + 2];
          dst[x * 3 + 1] = row[x * 3 + 1];
          dst[x * 3 + 2] = row[x * 3];
        }
      }
      jpeg_finish_decompress(&cinfo);
      ok = true;
    }
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

// ---- GIF (256 colours, median-cut palette) ----

// A pixel as 0xRRGGBB; four-byte pixels are read as one little-endian word.
template <int BytesPerPixel>
uint32_t PixelKey(const uint8_t* p) {
  if constexpr (BytesPerPixel == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    // The mask drops the fourth byte, so pixels that differ only there count as one colour.
    return v & 0xFFFFFF;
  } else {
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
}

// The colours of a picture that has at most 256, indexed by first appearance.
class TExactPalette {
 public:
  // False once a 257th colour turns up.
  bool Add(uint32_t rgb) {
    const size_t slot = Find(rgb);
    // A known colour succeeds even when 256 are held; only a new one can be refused.
    if (FKeys[slot] != 0) return true;
    if (FCount == 256) return false;
    FKeys[slot] = rgb + 1;
    FIndex[slot] = static_cast<uint8_t>(FCount);
    Colours[FCount] = GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                                   static_cast<GifByteType>(rgb)};
    ++FCount;
    return true;
  }
  // Only for colours that Add accepted: an unknown one ends on an empty slot and answers 0, the
  // index of the first colour.
  uint8_t IndexOf(uint32_t rgb) const { return FIndex[Find(rgb)]; }

  GifColorType Colours[256] = {};

 private:
  static constexpr size_t kSlots = 1024;  // a power of two, well above 256
  size_t Find(uint32_t rgb) const {
    // The product wraps at 32 bits and its top 10 bits are the slot, 0 to 1023, which ties the
    // shift to kSlots: colour 1 gives 2654435761 >> 22 = 632. A slot taken by another colour leads
    // to the next, from 1023 back to 0. At most 256 slots are filled, so the search ends.
    size_t slot = (rgb * 2654435761u) >> 22;
    while (FKeys[slot] != 0 && FKeys[slot] != rgb + 1) slot = (slot + 1) & (kSlots - 1);
    return slot;
  }
  uint32_t FKeys[kSlots] = {};  // colour + 1; 0 marks an empty slot
  uint8_t FIndex[kSlots] = {};
  int FCount = 0;
};

// GIF87a: one picture with a global table of 256 colours, its indexes compressed
// with our LZW encoder row by row.
template <class RowIndexes>
bool WriteGifFile(const std::string& fileName, int w, int h, const GifColorType* palette, RowIndexes&& rowIndexes) {
  // GIF stores its sides in 16 bits. This refusal comes before the sink is opened, so no file is
  // created.
  if (w > 65535 || h > 65535) return false;
  std::vector<uint8_t> head;
  const char* signature = "GIF87a";
  head.insert(head.end(), signature, signature + 6);
  PutLE16(head, static_cast<uint32_t>(w));
  PutLE16(head, static_cast<uint32_t>(h));
  head.push_back(0xF7);  // a global table of 2^8 colours, 8 bits of colour resolution
  head.push_back(0);     // background colour
  head.push_back(0);     // no aspect ratio
  for (int i = 0; i < 256; ++i) {
    head.push_back(palette[i].Red);
    head.push_back(palette[i].Green);
    head.push_back(palette[i].Blue);
  }
  head.push_back(0x2C);  // image descriptor: the whole screen, no local table, not interlaced
  PutLE16(head, 0);
  PutLE16(head, 0);
  PutLE16(head, static_cast<uint32_t>(w));
  PutLE16(head, static_cast<uint32_t>(h));
  head.push_back(0);
  head.push_back(8);  // LZW minimum code size
  std::vector<uint8_t> codes;
  // The 8 has to agree with the minimum code size written above, or a reader would start with the
  // wrong code width.
  detail::TLzwEncoder lzw(detail::TLzwDialect::Gif, 8);
  lzw.Start(codes);
  // Rows are asked for once each, from the top, and each goes to the encoder before the next is
  // asked for; EncodeGif relies on this when it maps its rows into one line buffer.
  for (int y = 0; y < h; ++y) lzw.Add(rowIndexes(y), static_cast<size_t>(w));
  lzw.Finish();
  detail::TFileSink file(fileName);
  bool ok = file.Write(head.data(), head.size());
  // A sub-block is a length byte and at most 255 bytes of data: 600 bytes of codes go out as 255,
  // 255 and 90.
  for (size_t at = 0; ok && at < codes.size(); at += 255) {  // data sub-blocks
    const auto n = static_cast<uint8_t>(std::min<size_t>(255, codes.size() - at));
    ok = file.Write(&n, 1) && file.Write(codes.data() + at, n);
  }
  static const uint8_t kEnd[2] = {0, 0x3B};  // block terminator, trailer
  ok = ok && file.Write(kEnd, sizeof kEnd);
  return file.Finish(ok);
}

// Pictures of up to 256 colours keep them exactly: collects them, or answers false.
template <int BytesPerPixel>
bool CollectColours(const TPixelView& pixels, TExactPalette& palette) {
  for (int y = 0; y < pixels.Height; ++y) {
    const uint8_t* px = pixels.Row(y);
    // Keys have 24 bits, so none equals ~0u and the first pixel of a row is always looked up.
    // After that a run of one colour skips the table.
    uint32_t last = ~0u;
    for (int x = 0; x < pixels.Width; ++x, px += BytesPerPixel) {
      const uint32_t key = PixelKey<BytesPerPixel>(px);
      if (key != last && !palette.Add(key)) return false;
      last = key;
    }
  }
  return true;
}

template <int BytesPerPixel>
void MapRow(const TPixelView& pixels, int y, const TExactPalette& palette, GifByteType* line) {
  const uint8_t* px = pixels.Row(y);
  uint32_t last = ~0u;
  uint8_t index = 0;
  for (int x = 0; x < pixels.Width; ++x, px += BytesPerPixel) {
    const uint32_t key = PixelKey<BytesPerPixel>(px);
    if (key != last) index = palette.IndexOf(key);
    last = key;
    line[x] = index;
  }
}

// Tries an exact palette first and gives that up at the 257th colour; only then are whole colour
// planes built and the colours reduced. With TPixelUse::Consume the second path may overwrite the
// caller's pixels with indexes, so the view must not be used as a picture afterwards.
bool EncodeGif(const TPixelView& pixels, TPixelUse use, const std::string& fileName) {
  const int w = pixels.Width, h = pixels.Height, bpp = pixels.BytesPerPixel;
  auto exact = std::make_unique<TExactPalette>();
  const bool fits = bpp == 4 ? CollectColours<4>(pixels, *exact) : CollectColours<3>(pixels, *exact);
  if (fits) {
    std::vector<GifByteType> line(static_cast<size_t>(w));
    return WriteGifFile(fileName, w, h, exact->Colours, [&](int y) {
      if (bpp == 4)
        MapRow<4>(pixels, y, *exact, line.data());
      else
        MapRow<3>(pixels, y, *exact, line.data());
      return line.data();
    });
  }
  // Others get giflib's median-cut palette, which works on whole colour planes. Its
  // indexes go into the pixels' memory when the caller hands that over: the planes
  // hold what is needed of the pixels by then.
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<GifByteType> r(n), g(n), b(n), ownIndexes;
  GifByteType* indexes = nullptr;
  // A stride of at least w also rules out a negative one, for which First would not be the lowest
  // address, and it means the w x h indexes fit in the pixels' memory.
  if (use == TPixelUse::Consume && pixels.Stride >= w)
    indexes = const_cast<GifByteType*>(pixels.First);
  else {
    ownIndexes.resize(n);
    indexes = ownIndexes.data();
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* px = pixels.Row(y);
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x, px += bpp) {
      b[at + x] = px[0];
      g[at + x] = px[1];
      r[at + x] = px[2];
    }
  }
  int colours = 256;
  GifColorType palette[256] = {};
  if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colours, r.data(), g.data(), b.data(),
                        indexes, palette) == GIF_ERROR)
    return false;
  // The planes take 3 bytes a pixel, 36 MB for 4000 x 3000, and are freed before the LZW codes are
  // collected.
  r = std::vector<GifByteType>();
  g = std::vector<GifByteType>();
  b = std::vector<GifByteType>();
  return WriteGifFile(fileName, w, h, palette,
                      [&](int y) { return indexes + static_cast<size_t>(y) * static_cast<size_t>(w); });
}

struct GifReadState {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// Paints the first image only, at its place on the logical screen. Pixels it does not cover, and
// indexes beyond the colour table, stay black from SetSize; a transparent index is painted like
// the others.
bool DecodeGif(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  if (in.size() < 6 || std::memcmp(in.data(), "GIF8", 4) != 0) return false;
  GifReadState state{&in, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&state, [](GifFileType* f, GifByteType* out, int n) -> int {
    auto* s = static_cast<GifReadState*>(f->UserData);
    // Near the end fewer bytes than asked for are handed over, which giflib takes as a read error.
    const size_t take = std::min(static_cast<size_t>(n), s->data->size() - s->pos);
    std::memcpy(out, s->data->data() + s->pos, take);
    s->pos += take;
    return static_cast<int>(take);
  }, &error);
  if (gif == nullptr) return false;
  bool ok = false;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && SizeAcceptable(gif->SWidth, gif->SHeight)) {
    const SavedImage& image = gif->SavedImages[0];
    // The image's own table goes before the global one; with neither there are no colours and
    // decoding fails.
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map != nullptr) {
      bmp.SetSize(gif->SWidth, gif->SHeight);
      const GifImageDesc& d = image.ImageDesc;
      for (int y = 0; y < d.Height; ++y) {
        // An image may reach beyond the screen; those rows, and the pixels tested below, are
        // skipped so that writes stay inside the bitmap.
        if (d.Top + y < 0 || d.Top + y >= bmp.Height()) continue;
        uint8_t* dst = bmp.ScanLine(d.Top + y);
        for (int x = 0; x < d.Width; ++x) {
          if (d.Left + x < 0 || d.Left + x >= bmp.Width()) continue;
          const int idx = image.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(d.Width) + static_cast<size_t>(x)];
          if (idx >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[idx];
          uint8_t* px = dst + (d.Left + x) * 3;
          px[0] = c.Blue;
          px[1] = c.Green;
          px[2] = c.Red;
        }
      }
      ok = true;
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// ---- TIFF ----

constexpr int kTiffRowsPerStrip = 16;

// Writes one page into an open TIFF and finishes its directory. A mono page goes row by row
// through libtiff's encoder, packed to 1 bit; others become 8-bit red, green, blue strips
// compressed here. G4 works on 1-bit data only, so a colour page that asks for it gets LZW.
bool WriteTiffPage(TIFF* tif, const TPixelView& pixels, const TImageParams& params, int pageIndex) {
  const bool mono = params.BitsPerSample == 1;
  Tiff().SetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pixels.Width));
  Tiff().SetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pixels.Height));
  Tiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(mono ? 1 : 8));
  Tiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(mono ? 1 : 3));
  Tiff().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  Tiff().SetField(tif, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  Tiff().SetField(tif, TIFFTAG_COMPRESSION,
                  params.Compression == TTiffCompression::G4Fax && mono ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  // A mono page is a single strip. The strips of a colour page must match the loop further down:
  // 40 rows give strips of 16, 16 and 8.
  Tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP,
                  static_cast<uint32_t>(mono ? pixels.Height : std::min(pixels.Height, kTiffRowsPerStrip)));
  Tiff().SetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  // Page numbers start at 0, and a total of 0 says that the number of pages is not known.
  Tiff().SetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pageIndex), static_cast<uint16_t>(0));
  if (params.DpiX > 0 && params.DpiY > 0) {
    Tiff().SetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    Tiff().SetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(params.DpiX));
    Tiff().SetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(params.DpiY));
  }
  if (mono) {
    // Pixels darker than the middle are black (1), as the pack's threshold makes them.
    const int bpp = pixels.BytesPerPixel;
    // Eight pixels to a byte, the leftmost in the highest bit: 10 pixels take 2 bytes, and pixel 9
    // is bit 0x40 of the second. The page is tagged min-is-white, so a set bit is black.
    std::vector<uint8_t> row((static_cast<size_t>(pixels.Width) + 7) / 8);
    for (int y = 0; y < pixels.Height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* px = pixels.Row(y);
      for (int x = 0; x < pixels.Width; ++x, px += bpp)
        if (detail::Luma(px) < 128) row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      if (Tiff().WriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
    }
    return Tiff().WriteDirectory(tif) != 0;
  }
  // Colour strips are compressed here (libtiff's own LZW is several times slower on
  // page images) and handed to libtiff as they are.
  const size_t rowBytes = static_cast<size_t>(pixels.Width) * 3;
  // The extra byte takes RowToRgb's scratch byte behind the last row. Rows are converted from the
  // top, so the scratch byte of each earlier row is overwritten by the row after it.
  std::vector<uint8_t> strip(rowBytes * kTiffRowsPerStrip + 1), codes;
  detail::TLzwEncoder lzw(detail::TLzwDialect::Tiff, 8);
  for (int first = 0, index = 0; first < pixels.Height; first += kTiffRowsPerStrip, ++index) {
    const int rows = std::min(kTiffRowsPerStrip, pixels.Height - first);
    for (int y = 0; y < rows; ++y) RowToRgb(pixels, first + y, strip.data() + static_cast<size_t>(y) * rowBytes);
    codes.clear();
    // Each strip is an LZW stream of its own, because TIFF readers decode strips independently.
    lzw.Start(codes);
    lzw.Add(strip.data(), rowBytes * static_cast<size_t>(rows));
    lzw.Finish();
    if (Tiff().WriteRawStrip(tif, static_cast<uint32_t>(index), codes.data(), static_cast<tmsize_t>(codes.size())) < 0)
      return false;
  }
  return Tiff().WriteDirectory(tif) != 0;
}

// TIFF goes through the one TIFF decoder; the pack keeps colours and drops alpha, as
// it does for PNG.
bool DecodeTiff(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  TDecodedPixels pixels;
  if (!DecodeTiffPixels(in.data(), in.size(), pixels)) return false;
  bmp.SetSize(pixels.Width, pixels.Height);
  for (int y = 0; y < pixels.Height; ++y) {
    const uint8_t* src = pixels.Pixels.data() + static_cast<size_t>(pixels.Stride) * static_cast<size_t>(y);
    uint8_t* dst = bmp.ScanLine(y);
    for (int x = 0; x < pixels.Width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
  }
  return true;
}

}  // namespace

// A view set by the caller goes before the object's own bitmap, which is why LoadFromStream clears
// the view before it decodes.
TPixelView TImageIO::Pixels() { return FView.Empty() ? Bitmap().View() : FView; }

void TImageIO::SaveToFile(const std::string& target, TImageFormat format) {
  const TPixelView pixels = Pixels();
  // Set first, so that an early way out reads as a failure.
  Aborted = true;
  if (pixels.Empty()) return;
  // Written whole under a name of its own, then renamed: a run killed half-way
  // leaves no cut picture under the target's name (and the next run sweeps it).
  SweepPartFilesOnce(target);
  const std::string fileName = PartFileName(target);
  bool ok = false;
  switch (format) {
    case TImageFormat::Bmp:
    case TImageFormat::Png: {
      detail::TFileSink file(fileName);
      const bool written = file.IsOpen() && (format == TImageFormat::Bmp
                                                 ? WriteBmp(pixels, Params, file)
                                                 : detail::WritePng(pixels, Params, FUse, file));
      ok = file.Finish(written);
      break;
    }
    case TImageFormat::Jpeg:
      ok = EncodeJpeg(pixels, Params, fileName);
      break;
    case TImageFormat::Gif:
      ok = EncodeGif(pixels, FUse, fileName);
      break;
    case TImageFormat::Tiff: {
      if (!TiffLibrary()) break;
      Tiff().SetWarningHandler(nullptr);
      TIFF* tif = Tiff().Open(fileName.c_str(), "w");
      if (tif != nullptr) {
        ok = WriteTiffPage(tif, pixels, Params, Params.ImageIndex);
        Tiff().Close(tif);
      }
      break;
    }
    case TImageFormat::Unknown:
      break;
    default:
      ok = SaveAsOtherFormat(fileName, format);
      break;
  }
  // The target's name is taken over only here, so a save that failed earlier leaves an existing
  // picture of that name as it was.
  if (ok && std::rename(fileName.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) std::remove(fileName.c_str());
  Aborted = !ok;
}

// These writers work on a bitmap: pixels held elsewhere are copied into one first.
bool TImageIO::SaveAsOtherFormat(const std::string& fileName, TImageFormat format) {
  TBitmap24 copy;
  if (!FView.Empty()) {
    copy.SetSize(FView.Width, FView.Height);
    // RowToBgr may write one byte past the row, and the bitmap's last row has no room for it, so
    // rows go through this buffer.
    std::vector<uint8_t> row(static_cast<size_t>(FView.Width) * 3 + 1);
    for (int y = 0; y < FView.Height; ++y) {
      RowToBgr(FView, y, row.data());
      std::memcpy(copy.ScanLine(y), row.data(), static_cast<size_t>(copy.Stride()));
    }
  }
  const TBitmap24& bmp = FView.Empty() ? Bitmap() : copy;
  if (format == TImageFormat::Jp2 || format == TImageFormat::J2k)
    return detail::WriteJpeg2000File(bmp, fileName, format == TImageFormat::J2k);
  std::vector<uint8_t> bytes;
  return detail::EncodeSimpleFormat(bmp, Params, format, bytes) && WriteAll(fileName, bytes);
}

// Adds a page to the file in place, without a part file. ImageIndex has to equal the number of
// pages already there: a file of 3 pages takes index 3 and no other, so pages cannot be repeated
// or left out.
void TImageIO::InsertToFileTIFF(const std::string& fileName) {
  Aborted = true;
  const TPixelView pixels = Pixels();
  if (pixels.Empty() || !TiffLibrary() || TiffPageCount(fileName) != Params.ImageIndex) return;
  Tiff().SetWarningHandler(nullptr);
  TIFF* tif = Tiff().Open(fileName.c_str(), "a");
  if (tif == nullptr) return;
  const bool ok = WriteTiffPage(tif, pixels, Params, Params.ImageIndex);
  Tiff().Close(tif);
  Aborted = !ok;
}

void TImageIO::SaveToStreamBMP(std::vector<uint8_t>& stream) {
  const TPixelView pixels = Pixels();
  stream.clear();
  Aborted = pixels.Empty();
  if (Aborted) return;
  // The exact size of the result, header and padded rows, so the vector does not have to grow
  // while rows are added.
  stream.reserve(54 + ((static_cast<size_t>(pixels.Width) * 3 + 3) & ~size_t{3}) * static_cast<size_t>(pixels.Height));
  detail::TVectorSink sink(stream);
  Aborted = !WriteBmp(pixels, Params, sink);
}

// After a failure the bitmap may hold its old picture or a partly decoded one, so Aborted has to
// be looked at first. Formats that DetectFormat knows but that have no case here, such as WebP,
// end as a failure.
void TImageIO::LoadFromStream(const std::vector<uint8_t>& bytes) {
  FView = TPixelView{};
  TBitmap24& bmp = Bitmap();
  bool ok = false;
  switch (DetectFormat(bytes)) {
    case TImageFormat::Bmp:
      ok = DecodeBmp(bytes, bmp);
      break;
    case TImageFormat::Png:
      ok = DecodePng(bytes, bmp);
      break;
    case TImageFormat::Jpeg:
      ok = DecodeJpeg(bytes, bmp);
      break;
    case TImageFormat::Gif:
      ok = DecodeGif(bytes, bmp);
      break;
    case TImageFormat::Tiff:
      ok = DecodeTiff(bytes, bmp);
      break;
    default:
      break;
  }
  Aborted = !ok;
}

void TImageIO::LoadFromFile(const std::string& fileName) { LoadFromStream(ReadAll(fileName)); }

// Makes each pixel black or white by its luma: with level 128, 127 becomes 0 and 128 becomes 255.
// The three channels get the same value, so the bitmap stays 24-bit.
void Threshold(TBitmap24& bitmap, int level) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* px = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, px += 3) {
      const uint8_t v = detail::Luma(px) < level ? 0 : 255;
      px[0] = px[1] = px[2] = v;
    }
  }
}

namespace {

// Brings extensions to one form for comparing: ".TIF" and "tif" both give "tif". Only ASCII
// letters are lowered, and only one leading dot is removed.
std::string ExtensionKey(std::string_view extension) {
  std::string e;
  for (char c : extension) e += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return e;
}

// Guards gExtraExtensions, so that adding and looking up can happen on different threads.
std::mutex gExtraExtensionsLock;
std::vector<std::pair<std::string, TImageFormat>> gExtraExtensions;

}  // namespace

void AddFormatExtension(TImageFormat format, std::string_view extension) {
  std::lock_guard guard(gExtraExtensionsLock);
  gExtraExtensions.emplace_back(ExtensionKey(extension), format);
}

TImageFormat FormatFromExtension(std::string_view extension) {
  const std::string e = ExtensionKey(extension);
  {
    std::lock_guard guard(gExtraExtensionsLock);
    // Added extensions are searched before the built-in ones and in the order they were added:
    // they can override a built-in name, and the first of two equal names wins.
    for (const auto& [name, format] : gExtraExtensions)
      if (name == e) return format;
  }
  if (e == "bmp" || e == "dib") return TImageFormat::Bmp;
  if (e == "jpg" || e == "jpeg" || e == "jpe" || e == "jfif" || e == "jif") return TImageFormat::Jpeg;
  if (e == "png") return TImageFormat::Png;
  if (e == "gif") return TImageFormat::Gif;
  if (e == "tif" || e == "tiff") return TImageFormat::Tiff;
  static const std::pair<const char*, TImageFormat> kWritten[] = {
      {"webp", TImageFormat::Webp}, {"ico", TImageFormat::Ico},   {"tga", TImageFormat::Tga},
      {"pcx", TImageFormat::Pcx},   {"ppm", TImageFormat::Ppm},   {"pgm", TImageFormat::Pgm},
      {"pbm", TImageFormat::Pbm},   {"wbmp", TImageFormat::Wbmp}, {"psd", TImageFormat::Psd},
      {"jp2", TImageFormat::Jp2},   {"j2k", TImageFormat::J2k},
  };
  for (const auto& [name, format] : kWritten)
    if (e == name) return format;
  return TImageFormat::Unknown;
}

bool FormatHasWriter(TImageFormat format) { return format != TImageFormat::Unknown; }

// Each test checks the length first, so a short or empty head is not read past its end and gives
// Unknown. TGA and WBMP are not detected, though FormatFromExtension knows both.
TImageFormat DetectFormat(const std::vector<uint8_t>& head) {
  const size_t n = head.size();
  if (n >= 2 && head[0] == 'B' && head[1] == 'M') return TImageFormat::Bmp;
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return TImageFormat::Jpeg;
  if (n >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return TImageFormat::Png;
  if (n >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0))
    return TImageFormat::Gif;
  // The little-endian and big-endian forms of TIFF. The signatures contain zero bytes, so they are
  // compared by length and not as C strings.
  if (n >= 4 && (std::memcmp(head.data(), "II*\0", 4) == 0 || std::memcmp(head.data(), "MM\0*", 4) == 0))
    return TImageFormat::Tiff;
  if (n >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0)
    return TImageFormat::Webp;
  if (n >= 12 && std::memcmp(head.data(), "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0) return TImageFormat::Jp2;
  if (n >= 4 && std::memcmp(head.data(), "\xFF\x4F\xFF\x51", 4) == 0) return TImageFormat::J2k;
  if (n >= 4 && std::memcmp(head.data(), "8BPS", 4) == 0) return TImageFormat::Psd;
  // These four bytes are a weak signature, so an icon count of 0 is refused as well.
  if (n >= 6 && std::memcmp(head.data(), "\0\0\1\0", 4) == 0 && (head[4] | head[5]) != 0) return TImageFormat::Ico;
  // P4 to P6 are the binary forms; the text forms P1 to P3 end as Unknown.
  if (n >= 3 && head[0] == 'P' && (head[2] == ' ' || head[2] == '\t' || head[2] == '\r' || head[2] == '\n')) {
    if (head[1] == '4') return TImageFormat::Pbm;
    if (head[1] == '5') return TImageFormat::Pgm;
    if (head[1] == '6') return TImageFormat::Ppm;
  }
  if (n >= 3 && head[0] == 0x0A && head[1] <= 5 && head[2] == 1) return TImageFormat::Pcx;
  return TImageFormat::Unknown;
}

TImageFormat DetectFileFormat(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // 16 bytes cover the longest signature, 12. The buffer is then cut to what was read, so a
  // missing file gives an empty head and Unknown.
  std::vector<uint8_t> head(16);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return DetectFormat(head);
}

int TiffPageCount(const std::string& fileName) {
  if (!TiffLibrary()) return 0;
  Tiff().SetWarningHandler(nullptr);
  // Without handlers a file that is not a TIFF counts as 0 pages with nothing printed. libtiff
  // keeps these handlers for the whole process, so they stay off after the call.
  Tiff().SetErrorHandler(nullptr);
  TIFF* tif = Tiff().Open(fileName.c_str(), "r");
  if (tif == nullptr) return 0;
  int count = 0;
  // Open already stands on the first directory, so the count starts at 1, and ReadDirectory moves
  // on until there is no further page.
  do ++count;
  while (Tiff().ReadDirectory(tif) != 0);
  Tiff().Close(tif);
  return count;
}

}  // namespace platform::imaging
