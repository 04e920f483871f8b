#include "platform/imaging/ImagePack.h"

#include "platform/imaging/ImageWriters.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace platform::imaging {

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

namespace {

// Named limit: decoders refuse images beyond this many pixels.
constexpr int64_t kMaxPixels = int64_t{1} << 28;

bool SizeAcceptable(int64_t w, int64_t h) { return w > 0 && h > 0 && w * h <= kMaxPixels; }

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

void EncodeBmp(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out) {
  const uint32_t rowSize = (static_cast<uint32_t>(bmp.Width()) * 3 + 3) & ~3u;
  const uint32_t imageSize = rowSize * static_cast<uint32_t>(bmp.Height());
  out.clear();
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutLE32(out, 54 + imageSize);
  PutLE32(out, 0);
  PutLE32(out, 54);
  PutLE32(out, 40);
  PutLE32(out, static_cast<uint32_t>(bmp.Width()));
  PutLE32(out, static_cast<uint32_t>(bmp.Height()));
  PutLE16(out, 1);
  PutLE16(out, 24);
  PutLE32(out, 0);
  PutLE32(out, imageSize);
  // pixels per metre, rounded
  PutLE32(out, static_cast<uint32_t>(params.DpiX * 10000 / 254.0 + 0.5));
  PutLE32(out, static_cast<uint32_t>(params.DpiY * 10000 / 254.0 + 0.5));
  PutLE32(out, 0);
  PutLE32(out, 0);
  for (int y = bmp.Height() - 1; y >= 0; --y) {
    const uint8_t* row = bmp.ScanLine(y);
    out.insert(out.end(), row, row + bmp.Width() * 3);
    for (uint32_t pad = static_cast<uint32_t>(bmp.Width()) * 3; pad < rowSize; ++pad) out.push_back(0);
  }
}

bool DecodeBmp(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  if (in.size() < 54 || in[0] != 'B' || in[1] != 'M') return false;
  const uint32_t offset = Get32(&in[10]);
  const int32_t width = static_cast<int32_t>(Get32(&in[18]));
  int32_t height = static_cast<int32_t>(Get32(&in[22]));
  const uint32_t bits = Get16(&in[28]);
  const uint32_t compression = Get32(&in[30]);
  if ((bits != 24 && bits != 32) || compression != 0) return false;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!SizeAcceptable(width, height)) return false;
  const uint64_t bpp = bits / 8;
  const uint64_t rowSize = (static_cast<uint64_t>(width) * bpp + 3) & ~uint64_t{3};
  if (offset > in.size() || rowSize * static_cast<uint64_t>(height) > in.size() - offset) return false;
  bmp.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = in.data() + offset + rowSize * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint8_t* dst = bmp.ScanLine(y);
    for (int x = 0; x < width; ++x) std::memcpy(dst + x * 3, src + x * bpp, 3);
  }
  return true;
}

}  // namespace

// ---- PNG ----

bool detail::EncodePngBytes(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
          auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bmp.Width()), static_cast<png_uint_32>(bmp.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (params.DpiX > 0 && params.DpiY > 0)
      png_set_pHYs(png, info, static_cast<png_uint_32>(params.DpiX / 0.0254 + 0.5),
                   static_cast<png_uint_32>(params.DpiY / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < bmp.Height(); ++y) png_write_row(png, bmp.ScanLine(y));
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok;
}

namespace {

struct PngReadState {
  const std::vector<uint8_t>* data;
  size_t pos;
};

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
      png_set_expand(png);
      png_set_strip_16(png);
      png_set_gray_to_rgb(png);
      png_set_strip_alpha(png);
      png_set_bgr(png);
      png_read_update_info(png, info);
      bmp.SetSize(static_cast<int>(w), static_cast<int>(h));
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
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

bool EncodeJpeg(const TBitmap24& bmp, const TImageParams& params, const std::string& fileName) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (f == nullptr) return false;
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  bool ok = false;
  std::vector<uint8_t> row(static_cast<size_t>(bmp.Width()) * 3);
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(bmp.Width());
    cinfo.image_height = static_cast<JDIMENSION>(bmp.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, params.JpegQuality, TRUE);
    if (params.DpiX > 0 && params.DpiY > 0) {
      cinfo.density_unit = 1;
      cinfo.X_density = static_cast<UINT16>(params.DpiX);
      cinfo.Y_density = static_cast<UINT16>(params.DpiY);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      const uint8_t* src = bmp.ScanLine(static_cast<int>(cinfo.next_scanline));
      for (int x = 0; x < bmp.Width(); ++x) {
        row[x * 3] = src[x * 3 + 2];
        row[x * 3 + 1] = src[x * 3 + 1];
        row[x * 3 + 2] = src[x * 3];
      }
      JSAMPROW r = row.data();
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

bool EncodeGif(const TBitmap24& bmp, const std::string& fileName) {
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  std::vector<GifByteType> r(n), g(n), b(n), indexes(n);
  for (int y = 0; y < bmp.Height(); ++y) {
    const uint8_t* src = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(bmp.Width()) + static_cast<size_t>(x);
      b[i] = src[x * 3];
      g[i] = src[x * 3 + 1];
      r[i] = src[x * 3 + 2];
    }
  }
  int colours = 256;
  GifColorType palette[256] = {};
  // Images of up to 256 colours keep them exactly; others get a median-cut palette.
  std::unordered_map<uint32_t, uint8_t> exact;
  for (size_t i = 0; i < n && exact.size() <= 256; ++i) {
    const uint32_t key = (uint32_t{r[i]} << 16) | (uint32_t{g[i]} << 8) | b[i];
    if (exact.find(key) != exact.end()) continue;
    if (exact.size() < 256) {
      palette[exact.size()] = GifColorType{r[i], g[i], b[i]};
      exact.emplace(key, static_cast<uint8_t>(exact.size()));
    } else {
      exact.emplace(key, 0);  // one too many
    }
  }
  if (exact.size() <= 256) {
    for (size_t i = 0; i < n; ++i) indexes[i] = exact[(uint32_t{r[i]} << 16) | (uint32_t{g[i]} << 8) | b[i]];
  } else if (GifQuantizeBuffer(static_cast<unsigned>(bmp.Width()), static_cast<unsigned>(bmp.Height()), &colours,
                               r.data(), g.data(), b.data(), indexes.data(), palette) == GIF_ERROR) {
    return false;
  }
  int error = 0;
  GifFileType* gif = EGifOpenFileName(fileName.c_str(), false, &error);
  if (gif == nullptr) return false;
  ColorMapObject* map = GifMakeMapObject(256, palette);
  bool ok = map != nullptr && EGifPutScreenDesc(gif, bmp.Width(), bmp.Height(), 8, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, bmp.Width(), bmp.Height(), false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < bmp.Height(); ++y)
    ok = EGifPutLine(gif, indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(bmp.Width()), bmp.Width()) !=
         GIF_ERROR;
  GifFreeMapObject(map);
  return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

struct GifReadState {
  const std::vector<uint8_t>* data;
  size_t pos;
};

bool DecodeGif(const std::vector<uint8_t>& in, TBitmap24& bmp) {
  if (in.size() < 6 || std::memcmp(in.data(), "GIF8", 4) != 0) return false;
  GifReadState state{&in, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&state, [](GifFileType* f, GifByteType* out, int n) -> int {
    auto* s = static_cast<GifReadState*>(f->UserData);
    const size_t take = std::min(static_cast<size_t>(n), s->data->size() - s->pos);
    std::memcpy(out, s->data->data() + s->pos, take);
    s->pos += take;
    return static_cast<int>(take);
  }, &error);
  if (gif == nullptr) return false;
  bool ok = false;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && SizeAcceptable(gif->SWidth, gif->SHeight)) {
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map != nullptr) {
      bmp.SetSize(gif->SWidth, gif->SHeight);
      const GifImageDesc& d = image.ImageDesc;
      for (int y = 0; y < d.Height; ++y) {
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

bool WriteTiffPage(TIFF* tif, const TBitmap24& bmp, const TImageParams& params, int pageIndex) {
  const bool mono = params.BitsPerSample == 1;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(bmp.Width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(bmp.Height()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(mono ? 1 : 8));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(mono ? 1 : 3));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION,
               params.Compression == TTiffCompression::G4Fax && mono ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, mono ? static_cast<uint32_t>(bmp.Height()) : 16u);
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pageIndex), static_cast<uint16_t>(0));
  if (params.DpiX > 0 && params.DpiY > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(params.DpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(params.DpiY));
  }
  std::vector<uint8_t> row(mono ? (static_cast<size_t>(bmp.Width()) + 7) / 8 : static_cast<size_t>(bmp.Width()) * 3);
  for (int y = 0; y < bmp.Height(); ++y) {
    const uint8_t* src = bmp.ScanLine(y);
    if (mono) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < bmp.Width(); ++x)
        if (src[x * 3] < 128) row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));  // 1 = black
    } else {
      for (int x = 0; x < bmp.Width(); ++x) {
        row[x * 3] = src[x * 3 + 2];
        row[x * 3 + 1] = src[x * 3 + 1];
        row[x * 3 + 2] = src[x * 3];
      }
    }
    if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(tif) != 0;
}

bool DecodeTiffFile(const std::string& fileName, TBitmap24& bmp) {
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(fileName.c_str(), "r");
  if (tif == nullptr) return false;
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  bool ok = false;
  if (SizeAcceptable(w, h)) {
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 0) {
      bmp.SetSize(static_cast<int>(w), static_cast<int>(h));
      for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = bmp.ScanLine(static_cast<int>(y));
        for (uint32_t x = 0; x < w; ++x) {
          const uint32_t p = raster[static_cast<size_t>(y) * w + x];
          dst[x * 3] = static_cast<uint8_t>(TIFFGetB(p));
          dst[x * 3 + 1] = static_cast<uint8_t>(TIFFGetG(p));
          dst[x * 3 + 2] = static_cast<uint8_t>(TIFFGetR(p));
        }
      }
      ok = true;
    }
  }
  TIFFClose(tif);
  return ok;
}

}  // namespace

void TImageIO::SaveToFile(const std::string& fileName, TImageFormat format) {
  TBitmap24& bmp = Bitmap();
  Aborted = true;
  if (bmp.Empty()) return;
  bool ok = false;
  switch (format) {
    case TImageFormat::Bmp: {
      std::vector<uint8_t> bytes;
      EncodeBmp(bmp, Params, bytes);
      ok = WriteAll(fileName, bytes);
      break;
    }
    case TImageFormat::Png: {
      std::vector<uint8_t> bytes;
      ok = detail::EncodePngBytes(bmp, Params, bytes) && WriteAll(fileName, bytes);
      break;
    }
    case TImageFormat::Jpeg:
      ok = EncodeJpeg(bmp, Params, fileName);
      break;
    case TImageFormat::Gif:
      ok = EncodeGif(bmp, fileName);
      break;
    case TImageFormat::Tiff: {
      TIFFSetWarningHandler(nullptr);
      TIFF* tif = TIFFOpen(fileName.c_str(), "w");
      if (tif != nullptr) {
        ok = WriteTiffPage(tif, bmp, Params, Params.ImageIndex);
        TIFFClose(tif);
      }
      break;
    }
    case TImageFormat::Jp2:
    case TImageFormat::J2k:
      ok = detail::WriteJpeg2000File(bmp, fileName, format == TImageFormat::J2k);
      break;
    case TImageFormat::Unknown:
      break;
    default: {
      std::vector<uint8_t> bytes;
      ok = detail::EncodeSimpleFormat(bmp, Params, format, bytes) && WriteAll(fileName, bytes);
      break;
    }
  }
  Aborted = !ok;
}

void TImageIO::InsertToFileTIFF(const std::string& fileName) {
  Aborted = true;
  if (Bitmap().Empty() || TiffPageCount(fileName) != Params.ImageIndex) return;
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(fileName.c_str(), "a");
  if (tif == nullptr) return;
  const bool ok = WriteTiffPage(tif, Bitmap(), Params, Params.ImageIndex);
  TIFFClose(tif);
  Aborted = !ok;
}

void TImageIO::SaveToStreamBMP(std::vector<uint8_t>& stream) {
  Aborted = Bitmap().Empty();
  if (!Aborted) EncodeBmp(Bitmap(), Params, stream);
}

void TImageIO::LoadFromStream(const std::vector<uint8_t>& bytes) {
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
    default:
      break;  // TIFF needs a file: LoadFromFile
  }
  Aborted = !ok;
}

void TImageIO::LoadFromFile(const std::string& fileName) {
  const std::vector<uint8_t> bytes = ReadAll(fileName);
  if (DetectFormat(bytes) == TImageFormat::Tiff) {
    Aborted = !DecodeTiffFile(fileName, Bitmap());
    return;
  }
  LoadFromStream(bytes);
}

void Threshold(TBitmap24& bitmap, int level) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* px = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, px += 3) {
      // ITU-R BT.601 luma weights, in integers
      const int luma = (px[2] * 299 + px[1] * 587 + px[0] * 114) / 1000;
      const uint8_t v = luma < level ? 0 : 255;
      px[0] = px[1] = px[2] = v;
    }
  }
}

namespace {

std::string ExtensionKey(std::string_view extension) {
  std::string e;
  for (char c : extension) e += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return e;
}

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

TImageFormat DetectFormat(const std::vector<uint8_t>& head) {
  const size_t n = head.size();
  if (n >= 2 && head[0] == 'B' && head[1] == 'M') return TImageFormat::Bmp;
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return TImageFormat::Jpeg;
  if (n >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return TImageFormat::Png;
  if (n >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0))
    return TImageFormat::Gif;
  if (n >= 4 && (std::memcmp(head.data(), "II*\0", 4) == 0 || std::memcmp(head.data(), "MM\0*", 4) == 0))
    return TImageFormat::Tiff;
  if (n >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0)
    return TImageFormat::Webp;
  if (n >= 12 && std::memcmp(head.data(), "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0) return TImageFormat::Jp2;
  if (n >= 4 && std::memcmp(head.data(), "\xFF\x4F\xFF\x51", 4) == 0) return TImageFormat::J2k;
  if (n >= 4 && std::memcmp(head.data(), "8BPS", 4) == 0) return TImageFormat::Psd;
  if (n >= 6 && std::memcmp(head.data(), "\0\0\1\0", 4) == 0 && (head[4] | head[5]) != 0) return TImageFormat::Ico;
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
  std::vector<uint8_t> head(16);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return DetectFormat(head);
}

int TiffPageCount(const std::string& fileName) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* tif = TIFFOpen(fileName.c_str(), "r");
  if (tif == nullptr) return 0;
  int count = 0;
  do ++count;
  while (TIFFReadDirectory(tif) != 0);
  TIFFClose(tif);
  return count;
}

}  // namespace platform::imaging
