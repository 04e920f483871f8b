#include "platform/imaging/NativePicture.h"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/imaging/CodecSupport.h"
#include "platform/imaging/PixelDecoding.h"

namespace platform::imaging {

namespace {

void Allocate(TNativePicture& Out, int Width, int Height, TNativeFormat Format) {
  Out.Width = Width;
  Out.Height = Height;
  Out.Format = Format;
  Out.Stride = NativeStride(Width, Format);
  Out.Pixels.assign(static_cast<size_t>(Out.Stride) * static_cast<size_t>(Height), 0);
}

std::vector<uint32_t> GreyPalette(int Count) {
  std::vector<uint32_t> palette(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    const uint32_t v = static_cast<uint32_t>(i * 255 / (Count - 1));
    palette[static_cast<size_t>(i)] = 0xFF000000u | v << 16 | v << 8 | v;
  }
  return palette;
}

// ---- PNG ----

// libpng jumps out of errors: nothing with a destructor may live in this frame.
bool ReadPng(png_structp Png, png_infop Info, TPngSource* Source, TNativePicture* Out) {
  if (setjmp(png_jmpbuf(Png)) != 0) return false;
  png_set_read_fn(Png, Source, PngRead);
  png_read_info(Png, Info);
  const png_uint_32 w = png_get_image_width(Png, Info), h = png_get_image_height(Png, Info);
  if (!SizeAcceptable(w, h)) return false;
  const int type = png_get_color_type(Png, Info);
  const int depth = png_get_bit_depth(Png, Info);
  const bool trns = png_get_valid(Png, Info, PNG_INFO_tRNS) != 0;
  TNativeFormat format = TNativeFormat::Rgb24;
  Out->Palette.clear();
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colors = nullptr;
    int count = 0;
    png_get_PLTE(Png, Info, &colors, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (trns) png_get_tRNS(Png, Info, &alpha, &alphas, nullptr);
    for (int i = 0; i < count; ++i) {
      const uint32_t a = i < alphas ? alpha[i] : 255;
      Out->Palette.push_back(a << 24 | uint32_t{colors[i].red} << 16 | uint32_t{colors[i].green} << 8 | colors[i].blue);
    }
    if (depth == 1)
      format = TNativeFormat::Indexed1;
    else if (depth == 4)
      format = TNativeFormat::Indexed4;
    else {
      format = TNativeFormat::Indexed8;
      png_set_packing(Png);
    }
  } else if (type == PNG_COLOR_TYPE_GRAY && !trns && depth == 1) {
    format = TNativeFormat::Indexed1;
    Out->Palette = GreyPalette(2);
  } else if (type == PNG_COLOR_TYPE_GRAY && !trns && depth <= 8) {
    format = TNativeFormat::Indexed8;
    png_set_expand_gray_1_2_4_to_8(Png);
    Out->Palette = GreyPalette(256);
  } else if (depth == 16) {
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    if (alpha) {
      // 16-bit samples with alpha: the format is told, the pixels are read by nobody.
      Out->Width = static_cast<int>(w);
      Out->Height = static_cast<int>(h);
      Out->Format = TNativeFormat::Argb64;
      Out->Stride = 0;
      Out->Pixels.clear();
      return true;
    }
    format = TNativeFormat::Rgb48;
    png_set_gray_to_rgb(Png);
    png_set_bgr(Png);
    png_set_swap(Png);
  } else {
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    format = alpha ? TNativeFormat::Argb32 : TNativeFormat::Rgb24;
    if (trns) png_set_tRNS_to_alpha(Png);
    png_set_expand_gray_1_2_4_to_8(Png);
    png_set_gray_to_rgb(Png);
    png_set_bgr(Png);
  }
  const int passes = png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  Allocate(*Out, static_cast<int>(w), static_cast<int>(h), format);
  if (png_get_rowbytes(Png, Info) > static_cast<size_t>(Out->Stride)) return false;
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(Png, Out->Row(static_cast<int>(y)), nullptr);
  png_read_end(Png, nullptr);
  return true;
}

void PngWrite(png_structp Png, png_bytep Data, png_size_t Count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Count);
}

void PngFlush(png_structp) {}

// zlib's fastest level, for pictures that are decoded again.
constexpr int kPngCompressionLevel = 1;
// zlib's default level, for rows that are kept.
constexpr int kPngKeptRowsLevel = 6;

// Every pixel of an Argb32 picture has full alpha.
bool AllOpaque(const TNativePicture& P) {
  for (int y = 0; y < P.Height; ++y) {
    const uint8_t* row = P.Row(y);
    for (int x = 0; x < P.Width; ++x)
      if (row[4 * x + 3] != 0xFF) return false;
  }
  return true;
}

bool WritePng(png_structp Png, png_infop Info, const TNativePicture* P, std::vector<uint8_t>* Out,
              std::vector<uint8_t>* Line) {
  if (setjmp(png_jmpbuf(Png)) != 0) return false;
  png_set_write_fn(Png, Out, PngWrite, PngFlush);
  const png_uint_32 w = static_cast<png_uint_32>(P->Width), h = static_cast<png_uint_32>(P->Height);
  int type = PNG_COLOR_TYPE_RGB, depth = 8;
  switch (P->Format) {
    case TNativeFormat::Indexed1: type = PNG_COLOR_TYPE_PALETTE; depth = 1; break;
    case TNativeFormat::Indexed4: type = PNG_COLOR_TYPE_PALETTE; depth = 4; break;
    case TNativeFormat::Indexed8: type = PNG_COLOR_TYPE_PALETTE; depth = 8; break;
    // Without a pixel of any transparency the alpha says nothing: as RGB the rows go into
    // a PDF as they are, instead of being decoded and compressed there again.
    case TNativeFormat::Argb32: type = AllOpaque(*P) ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA; break;
    case TNativeFormat::Rgb48: depth = 16; break;
    default: break;
  }
  png_set_IHDR(Png, Info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_color colors[256];
    png_byte alpha[256];
    const int count = static_cast<int>(std::min<size_t>(P->Palette.size(), size_t{1} << depth));
    bool translucent = false;
    for (int i = 0; i < count; ++i) {
      const uint32_t c = P->Palette[static_cast<size_t>(i)];
      colors[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
      alpha[i] = static_cast<png_byte>(c >> 24);
      translucent = translucent || alpha[i] != 255;
    }
    png_set_PLTE(Png, Info, colors, count);
    if (translucent) png_set_tRNS(Png, Info, alpha, count, nullptr);
  } else if (type == PNG_COLOR_TYPE_RGB && depth == 8 && P->TransparentColor) {
    png_color_16 color{};
    color.red = static_cast<png_uint_16>((*P->TransparentColor >> 16) & 0xFF);
    color.green = static_cast<png_uint_16>((*P->TransparentColor >> 8) & 0xFF);
    color.blue = static_cast<png_uint_16>(*P->TransparentColor & 0xFF);
    png_set_tRNS(Png, Info, nullptr, 0, &color);
  }
  // A picture with a palette or transparency written here is read again at once (a
  // reader's HTML on its way to a page) and compressed anew there: speed counts more
  // than size. Opaque 8-bit RGB rows go into a PDF as they are deflated here.
  const bool rowsKept = type == PNG_COLOR_TYPE_RGB && depth == 8 && !P->TransparentColor;
  png_set_compression_level(Png, rowsKept ? kPngKeptRowsLevel : kPngCompressionLevel);
  png_write_info(Png, Info);
  if (type != PNG_COLOR_TYPE_PALETTE) png_set_bgr(Png);
  // Opaque Argb32 rows: the alpha byte after each pixel is left out.
  if (P->Format == TNativeFormat::Argb32 && type == PNG_COLOR_TYPE_RGB) png_set_filler(Png, 0, PNG_FILLER_AFTER);
  if (depth == 16) png_set_swap(Png);
  for (png_uint_32 y = 0; y < h; ++y) {
    const uint8_t* row = P->Row(static_cast<int>(y));
    if (P->Format == TNativeFormat::Rgb555) {
      for (int x = 0; x < P->Width; ++x) {
        const uint16_t v = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
        (*Line)[3 * x] = static_cast<uint8_t>((v & 0x1F) * 255 / 31);
        (*Line)[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 0x1F) * 255 / 31);
        (*Line)[3 * x + 2] = static_cast<uint8_t>(((v >> 10) & 0x1F) * 255 / 31);
      }
      row = Line->data();
    }
    png_write_row(Png, const_cast<png_bytep>(row));
  }
  png_write_end(Png, Info);
  return true;
}

// ---- JPEG ----

bool ReadJpeg(jpeg_decompress_struct* Info, const uint8_t* Data, size_t Size, TNativePicture* Out,
              std::vector<uint8_t>* Line) {
  auto* error = reinterpret_cast<TJpegError*>(Info->err);
  if (setjmp(error->Jump) != 0) return false;
  jpeg_mem_src(Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(Info, TRUE);
  const bool cmyk = Info->jpeg_color_space == JCS_CMYK || Info->jpeg_color_space == JCS_YCCK;
  const bool grey = Info->jpeg_color_space == JCS_GRAYSCALE;
  Info->out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  if (!SizeAcceptable(Info->image_width, Info->image_height)) return false;
  jpeg_start_decompress(Info);
  const int w = static_cast<int>(Info->output_width), h = static_cast<int>(Info->output_height);
  if (!SizeAcceptable(w, h)) return false;
  Allocate(*Out, w, h, cmyk ? TNativeFormat::Cmyk32 : grey ? TNativeFormat::Indexed8 : TNativeFormat::Rgb24);
  Out->Palette = grey ? GreyPalette(256) : std::vector<uint32_t>{};
  Line->resize(static_cast<size_t>(w) * 4);
  while (Info->output_scanline < Info->output_height) {
    uint8_t* dst = Out->Row(static_cast<int>(Info->output_scanline));
    JSAMPROW line = Line->data();
    jpeg_read_scanlines(Info, &line, 1);
    if (grey || cmyk) {
      std::memcpy(dst, line, static_cast<size_t>(w) * (cmyk ? 4 : 1));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      dst[x * 3] = line[x * 3 + 2];
      dst[x * 3 + 1] = line[x * 3 + 1];
      dst[x * 3 + 2] = line[x * 3];
    }
  }
  jpeg_finish_decompress(Info);
  return true;
}

bool WriteJpeg(jpeg_compress_struct* Info, const TNativePicture* P, int Quality, unsigned char** Buffer,
               unsigned long* Size, std::vector<uint8_t>* Line) {
  auto* error = reinterpret_cast<TJpegError*>(Info->err);
  if (setjmp(error->Jump) != 0) return false;
  jpeg_mem_dest(Info, Buffer, Size);
  Info->image_width = static_cast<JDIMENSION>(P->Width);
  Info->image_height = static_cast<JDIMENSION>(P->Height);
  Info->input_components = 3;
  Info->in_color_space = JCS_RGB;
  jpeg_set_defaults(Info);
  jpeg_set_quality(Info, Quality, TRUE);
  jpeg_start_compress(Info, TRUE);
  Line->resize(static_cast<size_t>(P->Width) * 3);
  while (Info->next_scanline < Info->image_height) {
    const uint8_t* row = P->Row(static_cast<int>(Info->next_scanline));
    for (int x = 0; x < P->Width; ++x) {
      (*Line)[3 * x] = row[3 * x + 2];
      (*Line)[3 * x + 1] = row[3 * x + 1];
      (*Line)[3 * x + 2] = row[3 * x];
    }
    JSAMPROW line = Line->data();
    jpeg_write_scanlines(Info, &line, 1);
  }
  jpeg_finish_compress(Info);
  return true;
}

}  // namespace

int NativeBits(TNativeFormat Format) {
  switch (Format) {
    case TNativeFormat::Indexed1: return 1;
    case TNativeFormat::Indexed4: return 4;
    case TNativeFormat::Indexed8: return 8;
    case TNativeFormat::Rgb555: return 16;
    case TNativeFormat::Rgb24: return 24;
    case TNativeFormat::Argb32:
    case TNativeFormat::Cmyk32: return 32;
    case TNativeFormat::Rgb48: return 48;
    case TNativeFormat::Argb64: return 64;
  }
  return 0;
}

int NativeStride(int Width, TNativeFormat Format) {
  return static_cast<int>(((static_cast<int64_t>(Width) * NativeBits(Format) + 31) / 32) * 4);
}

bool DecodeNativePng(const uint8_t* Data, size_t Size, TNativePicture& Out) {
  if (!Data || Size < 8 || png_sig_cmp(Data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  TPngSource source{Data, Size, 0};
  const bool ok = info && ReadPng(png, info, &source, &Out);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok;
}

bool DecodeNativeJpeg(const uint8_t* Data, size_t Size, TNativePicture& Out) {
  if (!Data || Size < 3 || Data[0] != 0xFF || Data[1] != 0xD8) return false;
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = JpegErrors(error);
  jpeg_create_decompress(&info);
  std::vector<uint8_t> line;
  const bool ok = ReadJpeg(&info, Data, Size, &Out, &line);
  jpeg_destroy_decompress(&info);
  return ok;
}

bool EncodeNativePng(const TNativePicture& Picture, std::vector<uint8_t>& Out) {
  Out.clear();
  if (Picture.Width <= 0 || Picture.Height <= 0 || Picture.Format == TNativeFormat::Cmyk32 ||
      Picture.Format == TNativeFormat::Argb64 ||
      Picture.Pixels.size() < static_cast<size_t>(Picture.Stride) * static_cast<size_t>(Picture.Height) ||
      Picture.Stride < NativeStride(Picture.Width, Picture.Format))
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> line(static_cast<size_t>(Picture.Width) * 3 + 4);
  const bool ok = info && WritePng(png, info, &Picture, &Out, &line);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) Out.clear();
  return ok;
}

bool EncodeNativeJpeg(const TNativePicture& Picture, int Quality, std::vector<uint8_t>& Out) {
  Out.clear();
  if (Picture.Width <= 0 || Picture.Height <= 0 || Picture.Format != TNativeFormat::Rgb24 ||
      Picture.Pixels.size() < static_cast<size_t>(Picture.Stride) * static_cast<size_t>(Picture.Height))
    return false;
  jpeg_compress_struct info{};
  TJpegError error{};
  info.err = JpegErrors(error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> line;
  const bool ok = WriteJpeg(&info, &Picture, Quality, &buffer, &size, &line);
  jpeg_destroy_compress(&info);
  if (ok && buffer) Out.assign(buffer, buffer + size);
  std::free(buffer);
  return ok && !Out.empty();
}

}  // namespace platform::imaging
