#include "tarnel/PdfPictures.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/imaging/CodecSupport.h"
#include "platform/imaging/PixelDecoding.h"
#include "tarnel/PdfErrors.h"

namespace tarnel {

namespace {

constexpr int32_t kBitsPerPixel[] = {1, 4, 8, 16, 16, 24, 32};

uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

TPdfColor Rgb(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<TPdfColor>(uint32_t{R} | (uint32_t{G} << 8) | (uint32_t{B} << 16));
}

struct TJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};

void JpegFail(j_common_ptr Info) { longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1); }
void JpegQuiet(j_common_ptr) {}

// The header's size, components and Adobe marker; false when libjpeg cannot read it.
bool ReadJpegHeader(const std::vector<uint8_t>& Bytes, int32_t& Width, int32_t& Height, int32_t& Components,
                    bool& Adobe) {
  if (Bytes.empty()) return false;
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.output_message = JpegQuiet;
  bool ok = false;
  jpeg_create_decompress(&info);
  if (setjmp(error.Jump) == 0) {
    jpeg_mem_src(&info, Bytes.data(), static_cast<unsigned long>(Bytes.size()));
    // APP14, where Adobe's marker lives, is read along with the header.
    jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
      Width = static_cast<int32_t>(info.image_width);
      Height = static_cast<int32_t>(info.image_height);
      Components = info.num_components;
      Adobe = info.saw_Adobe_marker;
      ok = Width > 0 && Height > 0 && int64_t{Width} * Height <= kMaxPdfBitmapPixels;
    }
  }
  jpeg_destroy_decompress(&info);
  return ok;
}

// Rows of Components bytes a pixel (RGB, grey or CMYK) compressed at Quality.
std::vector<uint8_t> CompressJpeg(int32_t Width, int32_t Height, int32_t Components, J_COLOR_SPACE Space,
                                  int32_t Quality, const std::function<const uint8_t*(int32_t)>& Row) {
  jpeg_compress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.output_message = JpegQuiet;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  jpeg_create_compress(&info);
  if (setjmp(error.Jump) == 0) {
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(Width);
    info.image_height = static_cast<JDIMENSION>(Height);
    info.input_components = Components;
    info.in_color_space = Space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, Quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      auto* row = const_cast<JSAMPROW>(Row(static_cast<int32_t>(info.next_scanline)));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
  }
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace

// --- TPdfBitmap ---

TPdfBitmap::TPdfBitmap(int32_t AWidth, int32_t AHeight, TPdfPixelFormat AFormat) {
  FPixelFormat = AFormat;
  SetSize(AWidth, AHeight);
  SetPixelFormat(AFormat);
}

int32_t TPdfBitmap::BitsPerPixel() const { return kBitsPerPixel[FPixelFormat]; }

void TPdfBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
  if (AWidth < 0 || AHeight < 0 || int64_t{AWidth} * AHeight > kMaxPdfBitmapPixels)
    throw EPdfInvalidValue(std::string_view("TPdfBitmap.SetSize"));
  FWidth = AWidth;
  FHeight = AHeight;
  FStride = static_cast<int32_t>((int64_t{AWidth} * BitsPerPixel() + 31) / 32 * 4);
  FPixels.assign(static_cast<size_t>(FStride) * static_cast<size_t>(FHeight), 0);
}

void TPdfBitmap::SetPixelFormat(TPdfPixelFormat AFormat) {
  FPixelFormat = AFormat;
  FPalette.clear();
  if (IsPaletted()) FPalette.resize(size_t{1} << BitsPerPixel());
  SetSize(FWidth, FHeight);
}

TPdfColor TPdfBitmap::Pixel(int32_t X, int32_t Y) const {
  const uint8_t* row = ScanLine(Y);
  uint32_t index = 0;
  switch (FPixelFormat) {
    case pf1bit:
      index = (row[X / 8] >> (7 - X % 8)) & 1;
      break;
    case pf4bit:
      index = (row[X / 2] >> (X % 2 ? 0 : 4)) & 15;
      break;
    case pf8bit:
      index = row[X];
      break;
    case pf15bit:
    case pf16bit: {
      const uint32_t w = row[2 * X] | (uint32_t{row[2 * X + 1]} << 8);
      if (FPixelFormat == pf15bit) return Rgb(Expand5((w >> 10) & 31), Expand5((w >> 5) & 31), Expand5(w & 31));
      return Rgb(Expand5(w >> 11), Expand6((w >> 5) & 63), Expand5(w & 31));
    }
    case pf24bit:
      return Rgb(row[3 * X + 2], row[3 * X + 1], row[3 * X]);
    case pf32bit:
      return Rgb(row[4 * X + 2], row[4 * X + 1], row[4 * X]);
  }
  if (index >= FPalette.size()) return 0;
  const TPdfPaletteEntry& e = FPalette[index];
  return Rgb(e.Red, e.Green, e.Blue);
}

void TPdfBitmap::SetPixel(int32_t X, int32_t Y, uint32_t Value) {
  uint8_t* row = ScanLine(Y);
  const uint8_t r = Value & 255, g = (Value >> 8) & 255, b = (Value >> 16) & 255;
  switch (FPixelFormat) {
    case pf1bit: {
      const auto bit = static_cast<uint8_t>(0x80 >> (X % 8));
      row[X / 8] = static_cast<uint8_t>((Value & 1) ? row[X / 8] | bit : row[X / 8] & ~bit);
      break;
    }
    case pf4bit: {
      const int shift = X % 2 ? 0 : 4;
      row[X / 2] = static_cast<uint8_t>((row[X / 2] & ~(15 << shift)) | ((Value & 15) << shift));
      break;
    }
    case pf8bit:
      row[X] = static_cast<uint8_t>(Value);
      break;
    case pf15bit:
    case pf16bit: {
      const uint32_t w = FPixelFormat == pf15bit ? ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                                 : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      row[2 * X] = static_cast<uint8_t>(w);
      row[2 * X + 1] = static_cast<uint8_t>(w >> 8);
      break;
    }
    case pf24bit:
    case pf32bit: {
      uint8_t* p = row + (FPixelFormat == pf24bit ? 3 : 4) * X;
      p[0] = b;
      p[1] = g;
      p[2] = r;
      break;
    }
  }
}

TPdfBitmap TPdfBitmap::ToIndexed8() const {
  TPdfBitmap out(FWidth, FHeight, pf8bit);
  std::vector<TPdfPaletteEntry> palette(256);
  std::copy_n(FPalette.begin(), std::min<size_t>(FPalette.size(), 256), palette.begin());
  out.SetPalette(std::move(palette));
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* row = ScanLine(y);
    uint8_t* dest = out.ScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x) switch (FPixelFormat) {
        case pf1bit:
          dest[x] = (row[x / 8] >> (7 - x % 8)) & 1;
          break;
        case pf4bit:
          dest[x] = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
          break;
        default:
          dest[x] = row[x];
      }
  }
  return out;
}

TPdfBitmap TPdfBitmap::To24Bit() const {
  TPdfBitmap out(FWidth, FHeight, pf24bit);
  for (int32_t y = 0; y < FHeight; ++y)
    for (int32_t x = 0; x < FWidth; ++x) out.SetPixel(x, y, static_cast<uint32_t>(Pixel(x, y)));
  return out;
}

// --- TPdfJpegPicture ---

bool TPdfJpegPicture::LoadFromBytes(std::vector<uint8_t> Bytes) {
  *this = TPdfJpegPicture{};
  bool adobe = false;
  if (!ReadJpegHeader(Bytes, FWidth, FHeight, FComponents, adobe)) {
    FWidth = FHeight = FComponents = 0;
    return false;
  }
  FInvertedCMYK = FComponents == 4 && adobe;
  FBytes = std::move(Bytes);
  // Data ending in its end marker (perhaps padded) is taken as it is; other data is
  // decoded to learn whether all of it decodes.
  size_t end = FBytes.size();
  while (end > 2 && (FBytes[end - 1] == 0 || FBytes[end - 1] == 0xFF)) --end;
  if (end >= 2 && FBytes[end - 2] == 0xFF && FBytes[end - 1] == 0xD9) return true;
  platform::imaging::TDecodedPixels pixels;
  bool whole = false;
  if (!platform::imaging::DecodeJpegPixels(FBytes.data(), FBytes.size(), pixels, &whole)) {
    *this = TPdfJpegPicture{};
    return false;
  }
  if (!whole) {
    FCompressAnew = true;
    // Compressed anew, CMYK data is stored the way Adobe's writers store it.
    FInvertedCMYK = FComponents == 4;
  }
  return true;
}

bool TPdfJpegPicture::LoadFromFile(const std::filesystem::path& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return LoadFromBytes({});
  return LoadFromBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

void TPdfJpegPicture::Assign(const TPdfBitmap& Bitmap) {
  FBytes.clear();
  FCompressAnew = false;
  FBitmap = Bitmap.PixelFormat() == pf24bit ? Bitmap : Bitmap.To24Bit();
  FHasBitmap = true;
  FWidth = Bitmap.Width();
  FHeight = Bitmap.Height();
  FComponents = 3;
  FInvertedCMYK = false;
}

void TPdfJpegPicture::SetCompressionQuality(int32_t Value) { FQuality = std::clamp(Value, 1, 100); }

std::vector<uint8_t> TPdfJpegPicture::Bytes() const { return FHasBitmap || FCompressAnew ? Encode() : FBytes; }

std::vector<uint8_t> TPdfJpegPicture::Encode() const {
  if (FHasBitmap)
    return CompressJpeg(FWidth, FHeight, 3, JCS_EXT_BGR, FQuality, [&](int32_t Y) { return FBitmap.ScanLine(Y); });
  platform::imaging::TDecodedPixels pixels;
  if (!platform::imaging::DecodeJpegPixels(FBytes.data(), FBytes.size(), pixels)) return {};
  auto row = [&](int32_t Y) { return pixels.Pixels.data() + static_cast<size_t>(Y) * pixels.Stride; };
  if (pixels.Layout == platform::imaging::TPixelLayout::Cmyk) {
    // Stored the way Adobe's writers store it, which the picture then says it is.
    for (uint8_t& b : pixels.Pixels) b = static_cast<uint8_t>(255 - b);
    return CompressJpeg(pixels.Width, pixels.Height, 4, JCS_CMYK, FQuality, row);
  }
  if (FComponents == 1) {
    std::vector<uint8_t> grey(static_cast<size_t>(pixels.Width));
    return CompressJpeg(pixels.Width, pixels.Height, 1, JCS_GRAYSCALE, FQuality, [&](int32_t Y) {
      const uint8_t* bgr = row(Y);
      for (int32_t x = 0; x < pixels.Width; ++x) grey[static_cast<size_t>(x)] = bgr[3 * x + 1];
      return static_cast<const uint8_t*>(grey.data());
    });
  }
  return CompressJpeg(pixels.Width, pixels.Height, 3, JCS_EXT_BGR, FQuality, row);
}

// --- PNG ---

namespace {

// Decoded PNG pixels as a bitmap: 32 bits a pixel with their alpha when KeepAlpha is
// set and some pixel is not opaque; otherwise 24 bits, laid over white.
void PngPixelsToBitmap(const platform::imaging::TDecodedPixels& Pixels, bool KeepAlpha, TPdfBitmap& Bitmap) {
  const bool alpha = Pixels.Layout == platform::imaging::TPixelLayout::Bgra;
  bool translucent = false;
  if (alpha && KeepAlpha)
    for (int32_t y = 0; y < Pixels.Height && !translucent; ++y) {
      const uint8_t* src = Pixels.Pixels.data() + static_cast<size_t>(y) * Pixels.Stride;
      for (int32_t x = 0; x < Pixels.Width && !translucent; ++x) translucent = src[4 * x + 3] != 255;
    }
  if (translucent) {
    Bitmap = TPdfBitmap(Pixels.Width, Pixels.Height, pf32bit);
    Bitmap.SetHasAlpha(true);
    for (int32_t y = 0; y < Pixels.Height; ++y)
      std::copy_n(Pixels.Pixels.data() + static_cast<size_t>(y) * Pixels.Stride, static_cast<size_t>(Pixels.Width) * 4,
                  Bitmap.ScanLine(y));
    return;
  }
  Bitmap = TPdfBitmap(Pixels.Width, Pixels.Height, pf24bit);
  const int step = alpha ? 4 : 3;
  for (int32_t y = 0; y < Pixels.Height; ++y) {
    const uint8_t* src = Pixels.Pixels.data() + static_cast<size_t>(y) * Pixels.Stride;
    uint8_t* dest = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Pixels.Width; ++x, src += step, dest += 3) {
      // Over white: c a + 255 (1 - a), rounded.
      const uint32_t a = alpha ? src[3] : 255;
      for (int c = 0; c < 3; ++c) dest[c] = static_cast<uint8_t>((src[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
}

}  // namespace

bool LoadPngBitmapWithAlpha(std::span<const uint8_t> Bytes, TPdfBitmap& Bitmap) {
  platform::imaging::TDecodedPixels pixels;
  if (!platform::imaging::DecodePngPixels(Bytes.data(), Bytes.size(), pixels)) return false;
  PngPixelsToBitmap(pixels, true, Bitmap);
  return true;
}

bool LoadPngBitmap(std::span<const uint8_t> Bytes, TPdfBitmap& Bitmap) {
  platform::imaging::TDecodedPixels pixels;
  if (!platform::imaging::DecodePngPixels(Bytes.data(), Bytes.size(), pixels)) return false;
  PngPixelsToBitmap(pixels, false, Bitmap);
  return true;
}

namespace {

uint32_t BigEndian32(const uint8_t* P) {
  return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | uint32_t(P[3]);
}

// The rows inflate exactly to Height rows of 1 + 3 Width bytes, each with a PNG filter
// (0 to 4), and the stream ends there.
bool RowsInflateWhole(const std::vector<uint8_t>& Data, int32_t Width, int32_t Height) {
  const size_t rowBytes = 1 + 3 * size_t(Width);
  std::vector<uint8_t> row(rowBytes);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(Data.data());
  z.avail_in = uInt(Data.size());
  bool whole = true;
  int status = Z_OK;
  for (int32_t y = 0; y < Height && whole; ++y) {
    z.next_out = row.data();
    z.avail_out = uInt(rowBytes);
    while (z.avail_out > 0 && status == Z_OK) status = inflate(&z, Z_NO_FLUSH);
    whole = z.avail_out == 0 && row[0] <= 4 && (status == Z_OK || (status == Z_STREAM_END && y == Height - 1));
  }
  if (whole && status == Z_OK) {
    // Nothing may follow the last row.
    uint8_t extra = 0;
    z.next_out = &extra;
    z.avail_out = 1;
    status = inflate(&z, Z_FINISH);
    whole = status == Z_STREAM_END && z.avail_out == 1;
  }
  inflateEnd(&z);
  return whole;
}

}  // namespace

bool PngDeflatedRgbRows(std::span<const uint8_t> Bytes, TPngDeflatedRows& Rows) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Rows = TPngDeflatedRows();
  if (Bytes.size() < 8 + 25 || !std::equal(std::begin(kSignature), std::end(kSignature), Bytes.begin())) return false;
  size_t at = 8;
  bool header = false, ended = false, rowsDone = false;
  while (!ended) {
    if (Bytes.size() - at < 12) return false;
    const uint32_t length = BigEndian32(&Bytes[at]);
    if (length > Bytes.size() - at - 12) return false;
    const uint8_t* type = &Bytes[at + 4];
    const uint8_t* data = type + 4;
    if (crc32(crc32(0, nullptr, 0), type, length + 4) != BigEndian32(data + length)) return false;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (!header) {
      // Width, height, bit depth 8, colour type 2, compression, filter and interlace 0.
      if (name != "IHDR" || length != 13 || data[8] != 8 || data[9] != 2 || data[10] || data[11] || data[12])
        return false;
      const uint32_t w = BigEndian32(data), h = BigEndian32(data + 4);
      if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX || !platform::imaging::SizeAcceptable(w, h)) return false;
      Rows.Width = int32_t(w);
      Rows.Height = int32_t(h);
      header = true;
    } else if (name == "IDAT") {
      if (rowsDone) return false;
      Rows.Data.insert(Rows.Data.end(), data, data + length);
    } else if (name == "IEND") {
      ended = true;
    } else if (name == "PLTE" && !Rows.Data.empty()) {
      return false;
    } else {
      // A transparent colour needs a mask; an unknown critical chunk stops the decoder.
      if (name == "tRNS" || name == "IHDR" || ((type[0] & 0x20) == 0 && name != "PLTE")) return false;
      rowsDone = rowsDone || !Rows.Data.empty();
    }
    at += size_t(length) + 12;
  }
  if (Rows.Data.empty() || !RowsInflateWhole(Rows.Data, Rows.Width, Rows.Height)) {
    Rows = TPngDeflatedRows();
    return false;
  }
  return true;
}

}  // namespace tarnel
