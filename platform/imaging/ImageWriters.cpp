#include "platform/imaging/ImageWriters.h"

#include <openjpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace platform::imaging::detail {

namespace {

void PutBE16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
  PutBE16(v, x >> 16);
  PutBE16(v, x & 0xFFFF);
}
void PutText(std::vector<uint8_t>& v, const std::string& text) { v.insert(v.end(), text.begin(), text.end()); }

// ---- WebP (libwebp), lossy at the pack's quality ----

bool EncodeWebp(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out) {
  if (bmp.Width() > WEBP_MAX_DIMENSION || bmp.Height() > WEBP_MAX_DIMENSION) return false;
  uint8_t* data = nullptr;
  const float quality = static_cast<float>(std::clamp(params.JpegQuality, 0, 100));
  const size_t size = WebPEncodeBGR(bmp.ScanLine(0), bmp.Width(), bmp.Height(), bmp.Stride(), quality, &data);
  if (size == 0 || data == nullptr) return false;
  out.assign(data, data + size);
  WebPFree(data);
  return true;
}

// ---- ICO: one picture, a 32-bit DIB up to 256 pixels a side, PNG above ----
// Layout of the icon directory and its entry as the Windows icon format gives it.

bool EncodeIco(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  std::vector<uint8_t> image;
  if (w <= 256 && h <= 256) {
    const uint32_t maskRow = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
    PutLE32(image, 40);
    PutLE32(image, static_cast<uint32_t>(w));
    PutLE32(image, static_cast<uint32_t>(h) * 2);  // colour rows and mask rows
    PutLE16(image, 1);
    PutLE16(image, 32);
    PutLE32(image, 0);
    PutLE32(image, static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4 + maskRow * static_cast<uint32_t>(h));
    for (int i = 0; i < 4; ++i) PutLE32(image, 0);
    for (int y = h - 1; y >= 0; --y) {
      const uint8_t* row = bmp.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        image.insert(image.end(), row + x * 3, row + x * 3 + 3);
        image.push_back(255);
      }
    }
    image.resize(image.size() + maskRow * static_cast<size_t>(h), 0);  // all opaque
  } else if (!EncodePngBytes(bmp, params, image)) {
    return false;
  }
  out.clear();
  PutLE16(out, 0);
  PutLE16(out, 1);  // icon
  PutLE16(out, 1);  // one picture
  out.push_back(static_cast<uint8_t>(w >= 256 ? 0 : w));  // 0 stands for 256 (and more, in a PNG)
  out.push_back(static_cast<uint8_t>(h >= 256 ? 0 : h));
  out.push_back(0);
  out.push_back(0);
  PutLE16(out, 1);
  PutLE16(out, 32);
  PutLE32(out, static_cast<uint32_t>(image.size()));
  PutLE32(out, 22);
  out.insert(out.end(), image.begin(), image.end());
  return true;
}

// ---- TGA (Truevision TGA 2.0): uncompressed true colour, rows top-down ----

bool EncodeTga(const TBitmap24& bmp, std::vector<uint8_t>& out) {
  if (bmp.Width() > 65535 || bmp.Height() > 65535) return false;
  out.clear();
  out.push_back(0);  // no image id
  out.push_back(0);  // no colour map
  out.push_back(2);  // uncompressed true colour
  out.resize(out.size() + 5, 0);
  PutLE16(out, 0);
  PutLE16(out, 0);
  PutLE16(out, static_cast<uint32_t>(bmp.Width()));
  PutLE16(out, static_cast<uint32_t>(bmp.Height()));
  out.push_back(24);
  out.push_back(0x20);  // first row at the top
  for (int y = 0; y < bmp.Height(); ++y) out.insert(out.end(), bmp.ScanLine(y), bmp.ScanLine(y) + bmp.Width() * 3);
  PutLE32(out, 0);  // no extension area
  PutLE32(out, 0);  // no developer area
  PutText(out, "TRUEVISION-XFILE.");
  out.push_back(0);
  return true;
}

// ---- PCX (ZSoft version 5): three 8-bit planes, run-length encoded ----

void PutPcxRuns(std::vector<uint8_t>& out, const uint8_t* line, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t c = line[i];
    size_t run = 1;
    while (i + run < n && line[i + run] == c && run < 63) ++run;
    if (run > 1 || (c & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(c);
    i += run;
  }
}

bool EncodePcx(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w > 65536 || h > 65536) return false;
  const size_t bytesPerLine = static_cast<size_t>(w) + (w & 1);  // even, as the format asks
  out.clear();
  out.push_back(0x0A);
  out.push_back(5);
  out.push_back(1);  // run-length encoding
  out.push_back(8);
  PutLE16(out, 0);
  PutLE16(out, 0);
  PutLE16(out, static_cast<uint32_t>(w - 1));
  PutLE16(out, static_cast<uint32_t>(h - 1));
  PutLE16(out, static_cast<uint32_t>(params.DpiX > 0 ? params.DpiX : 72));
  PutLE16(out, static_cast<uint32_t>(params.DpiY > 0 ? params.DpiY : 72));
  out.resize(out.size() + 48, 0);  // the 16-colour palette, unused
  out.push_back(0);
  out.push_back(3);  // planes
  PutLE16(out, static_cast<uint32_t>(bytesPerLine));
  PutLE16(out, 1);  // colour
  out.resize(128, 0);
  std::vector<uint8_t> plane(bytesPerLine, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    for (int channel = 2; channel >= 0; --channel) {  // red, green, blue
      for (int x = 0; x < w; ++x) plane[static_cast<size_t>(x)] = row[x * 3 + channel];
      PutPcxRuns(out, plane.data(), plane.size());
    }
  }
  return true;
}

// ---- Netpbm: P6 colour, P5 grey, P4 black and white (1 = black) ----

bool EncodePnm(const TBitmap24& bmp, TImageFormat format, std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  const char* magic = format == TImageFormat::Ppm ? "P6" : format == TImageFormat::Pgm ? "P5" : "P4";
  out.clear();
  PutText(out, std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n" +
                   (format == TImageFormat::Pbm ? "" : "255\n"));
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    if (format == TImageFormat::Ppm) {
      for (int x = 0; x < w; ++x) {
        out.push_back(row[x * 3 + 2]);
        out.push_back(row[x * 3 + 1]);
        out.push_back(row[x * 3]);
      }
    } else if (format == TImageFormat::Pgm) {
      for (int x = 0; x < w; ++x) out.push_back(Luma(row + x * 3));
    } else {
      const size_t start = out.size();
      out.resize(start + (static_cast<size_t>(w) + 7) / 8, 0);
      for (int x = 0; x < w; ++x)
        if (Luma(row + x * 3) < 128) out[start + static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return true;
}

// ---- WBMP (WAP wireless bitmap, type 0): 1 = white ----

void PutMultiByte(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

bool EncodeWbmp(const TBitmap24& bmp, std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  out.clear();
  out.push_back(0);  // type 0
  out.push_back(0);  // fixed header
  PutMultiByte(out, static_cast<uint32_t>(w));
  PutMultiByte(out, static_cast<uint32_t>(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    const size_t start = out.size();
    out.resize(start + (static_cast<size_t>(w) + 7) / 8, 0);
    for (int x = 0; x < w; ++x)
      if (Luma(row + x * 3) >= 128) out[start + static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return true;
}

// ---- PSD (Adobe Photoshop file format, version 1): flat RGB, raw planes ----

bool EncodePsd(const TBitmap24& bmp, std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w > 30000 || h > 30000) return false;
  out.clear();
  PutText(out, "8BPS");
  PutBE16(out, 1);
  out.resize(out.size() + 6, 0);
  PutBE16(out, 3);  // channels
  PutBE32(out, static_cast<uint32_t>(h));
  PutBE32(out, static_cast<uint32_t>(w));
  PutBE16(out, 8);  // bits per channel
  PutBE16(out, 3);  // RGB
  PutBE32(out, 0);  // colour mode data
  PutBE32(out, 0);  // image resources
  PutBE32(out, 0);  // layers and masks
  PutBE16(out, 0);  // raw image data
  out.reserve(out.size() + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int channel = 2; channel >= 0; --channel)
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = bmp.ScanLine(y);
      for (int x = 0; x < w; ++x) out.push_back(row[x * 3 + channel]);
    }
  return true;
}

void Quiet(const char*, void*) {}

}  // namespace

bool EncodeSimpleFormat(const TBitmap24& bmp, const TImageParams& params, TImageFormat format,
                        std::vector<uint8_t>& out) {
  if (bmp.Empty()) return false;
  switch (format) {
    case TImageFormat::Webp: return EncodeWebp(bmp, params, out);
    case TImageFormat::Ico: return EncodeIco(bmp, params, out);
    case TImageFormat::Tga: return EncodeTga(bmp, out);
    case TImageFormat::Pcx: return EncodePcx(bmp, params, out);
    case TImageFormat::Ppm:
    case TImageFormat::Pgm:
    case TImageFormat::Pbm: return EncodePnm(bmp, format, out);
    case TImageFormat::Wbmp: return EncodeWbmp(bmp, out);
    case TImageFormat::Psd: return EncodePsd(bmp, out);
    default: return false;
  }
}

// JPEG 2000 (ISO/IEC 15444-1) through OpenJPEG: lossy, one quality layer at a
// compression ratio of 20, colour transform on.
bool WriteJpeg2000File(const TBitmap24& bmp, const std::string& fileName, bool codeStreamOnly) {
  if (bmp.Empty()) return false;
  const uint32_t w = static_cast<uint32_t>(bmp.Width()), h = static_cast<uint32_t>(bmp.Height());
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 20;
  parameters.cp_disto_alloc = 1;
  parameters.irreversible = 1;
  parameters.tcp_mct = 1;
  // Each resolution level halves the picture: a small one has fewer.
  int levels = 1;
  while (levels < 6 && (std::min(w, h) >> levels) > 0) ++levels;
  parameters.numresolution = levels;

  opj_image_cmptparm_t components[3];
  std::memset(components, 0, sizeof components);
  for (opj_image_cmptparm_t& c : components) {
    c.dx = c.dy = 1;
    c.w = w;
    c.h = h;
    c.prec = 8;
    c.sgnd = 0;
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(opj_image_create(3, components, OPJ_CLRSPC_SRGB),
                                                             opj_image_destroy);
  if (!image) return false;
  image->x0 = image->y0 = 0;
  image->x1 = w;
  image->y1 = h;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = bmp.ScanLine(static_cast<int>(y));
    for (uint32_t x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y) * w + x;
      image->comps[0].data[at] = row[x * 3 + 2];
      image->comps[1].data[at] = row[x * 3 + 1];
      image->comps[2].data[at] = row[x * 3];
    }
  }
  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(
      opj_create_compress(codeStreamOnly ? OPJ_CODEC_J2K : OPJ_CODEC_JP2), opj_destroy_codec);
  if (!codec) return false;
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &parameters, image.get())) return false;
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(
      opj_stream_create_default_file_stream(fileName.c_str(), OPJ_FALSE), opj_stream_destroy);
  if (!stream) return false;
  return opj_start_compress(codec.get(), image.get(), stream.get()) && opj_encode(codec.get(), stream.get()) &&
         opj_end_compress(codec.get(), stream.get());
}

}  // namespace platform::imaging::detail
