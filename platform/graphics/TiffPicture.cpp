#include "platform/graphics/TiffPicture.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::graphics {

namespace {

// libtiff allocates per strip or tile; one allocation beyond this is refused.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;
// Rows decoded at once by ReadBGRA: at most this many bytes of 32-bit pixels.
constexpr size_t kBandBytes = size_t{8} << 20;

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

// Reads from the caller's bytes; nothing is written.
struct TTiffPicture::TSource {
  std::span<const uint8_t> Bytes;
  toff_t Position = 0;

  static tmsize_t Read(thandle_t H, void* Buffer, tmsize_t Size) {
    auto* s = static_cast<TSource*>(H);
    if (Size <= 0 || s->Position >= s->Bytes.size()) return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(Size), s->Bytes.size() - s->Position);
    std::memcpy(Buffer, s->Bytes.data() + s->Position, n);
    s->Position += n;
    return static_cast<tmsize_t>(n);
  }
  static tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
  static toff_t Seek(thandle_t H, toff_t Offset, int Whence) {
    auto* s = static_cast<TSource*>(H);
    toff_t base = 0;
    if (Whence == SEEK_CUR) base = s->Position;
    if (Whence == SEEK_END) base = s->Bytes.size();
    s->Position = base + Offset;
    return s->Position;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t H) { return static_cast<TSource*>(H)->Bytes.size(); }
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

uint32_t TTiffPicture::PageCount(std::span<const uint8_t> Bytes) {
  const auto first = Open(Bytes);
  if (!first) return 0;
  // Directories are counted by walking them; a loop in the chain ends the walk.
  constexpr uint32_t kMaxPages = 65535;
  uint32_t count = 1;
  while (count < kMaxPages && TIFFReadDirectory(first->FTiff)) ++count;
  return count;
}

std::unique_ptr<TTiffPicture> TTiffPicture::Open(std::span<const uint8_t> Bytes, uint32_t Page) {
  std::unique_ptr<TTiffPicture> p(new TTiffPicture());
  p->FSource = std::make_unique<TSource>();
  p->FSource->Bytes = Bytes;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  p->FTiff = TIFFClientOpenExt("picture", "rm", p->FSource.get(), TSource::Read, TSource::Write, TSource::Seek,
                               TSource::Close, TSource::Size, TSource::Map, TSource::Unmap, options);
  TIFFOpenOptionsFree(options);
  if (!p->FTiff) return nullptr;
  if (Page > 0 && !TIFFSetDirectory(p->FTiff, static_cast<tdir_t>(Page))) return nullptr;
  uint32_t w = 0, h = 0;
  TIFFGetField(p->FTiff, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(p->FTiff, TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0) return nullptr;
  p->FWidth = w;
  p->FHeight = h;
  uint16_t photometric = 0, bits = 8, samples = 1, inkset = INKSET_CMYK, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(p->FTiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(p->FTiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(p->FTiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(p->FTiff, TIFFTAG_INKSET, &inkset);
  TIFFGetFieldDefaulted(p->FTiff, TIFFTAG_PLANARCONFIG, &planar);
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(p->FTiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  const bool associated = extraCount > 0 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  if (photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK && planar == PLANARCONFIG_CONTIG &&
      (samples == 4 || samples == 5) && (bits == 8 || bits == 16)) {
    const bool alpha = samples == 5;
    p->FFormat = bits == 16 ? (alpha ? TTiffPixelFormat::Cmyk16Alpha : TTiffPixelFormat::Cmyk16)
                            : (alpha ? TTiffPixelFormat::CmykAlpha : TTiffPixelFormat::Cmyk);
  } else if (photometric == PHOTOMETRIC_RGB && bits == 16 && samples == 3) {
    p->FFormat = TTiffPixelFormat::Rgb48;
  } else if (photometric == PHOTOMETRIC_RGB && bits == 16 && samples == 4) {
    p->FFormat = associated ? TTiffPixelFormat::Rgba64Premultiplied : TTiffPixelFormat::Rgba64;
  }
  return p;
}

TTiffPicture::~TTiffPicture() {
  if (FTiff) TIFFClose(FTiff);
}

bool TTiffPicture::IsCmyk() const {
  return FFormat == TTiffPixelFormat::Cmyk || FFormat == TTiffPixelFormat::CmykAlpha ||
         FFormat == TTiffPixelFormat::Cmyk16 || FFormat == TTiffPixelFormat::Cmyk16Alpha;
}

bool TTiffPicture::ReadBGRA(uint8_t* Rows, ptrdiff_t Stride, bool Premultiplied) {
  char message[1024] = {};
  TIFFRGBAImage image;
  if (!TIFFRGBAImageOK(FTiff, message) || !TIFFRGBAImageBegin(&image, FTiff, 0, message)) return false;
  image.req_orientation = ORIENTATION_TOPLEFT;
  const uint32_t band = static_cast<uint32_t>(std::clamp<size_t>(kBandBytes / (size_t{FWidth} * 4), 1, FHeight));
  std::vector<uint32_t> pixels(size_t{FWidth} * band);
  bool ok = true;
  for (uint32_t y = 0; ok && y < FHeight; y += band) {
    const uint32_t rows = std::min(band, FHeight - y);
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    ok = TIFFRGBAImageGet(&image, pixels.data(), FWidth, rows) != 0;
    for (uint32_t r = 0; ok && r < rows; ++r) {
      uint8_t* d = Rows + static_cast<ptrdiff_t>(y + r) * Stride;
      const uint32_t* s = pixels.data() + size_t{r} * FWidth;
      for (uint32_t x = 0; x < FWidth; ++x, d += 4) {
        // libtiff hands colours premultiplied whenever the picture has alpha.
        const uint32_t v = s[x];
        uint32_t red = TIFFGetR(v), green = TIFFGetG(v), blue = TIFFGetB(v);
        const uint32_t a = TIFFGetA(v);
        if (!Premultiplied && a > 0 && a < 255) {
          red = std::min<uint32_t>(255, (red * 255 + a / 2) / a);
          green = std::min<uint32_t>(255, (green * 255 + a / 2) / a);
          blue = std::min<uint32_t>(255, (blue * 255 + a / 2) / a);
        }
        d[0] = static_cast<uint8_t>(blue);
        d[1] = static_cast<uint8_t>(green);
        d[2] = static_cast<uint8_t>(red);
        d[3] = static_cast<uint8_t>(a);
      }
    }
  }
  TIFFRGBAImageEnd(&image);
  return ok;
}

bool TTiffPicture::ReadCmykRows(uint32_t Y, uint32_t Count, uint8_t* Rows, size_t Stride) {
  if (!IsCmyk() || Y < FNextRow || Count > FHeight || Y > FHeight - Count) return false;
  const size_t rowBytes = static_cast<size_t>(TIFFScanlineSize64(FTiff));
  const size_t samples = FFormat == TTiffPixelFormat::CmykAlpha || FFormat == TTiffPixelFormat::Cmyk16Alpha ? 5 : 4;
  const size_t bytes = FFormat == TTiffPixelFormat::Cmyk16 || FFormat == TTiffPixelFormat::Cmyk16Alpha ? 2 : 1;
  const size_t wanted = size_t{FWidth} * samples * bytes;
  if (rowBytes < wanted || Stride < wanted) return false;
  if (TIFFIsTiled(FTiff)) {
    uint32_t tileW = 0, tileH = 0;
    TIFFGetField(FTiff, TIFFTAG_TILEWIDTH, &tileW);
    TIFFGetField(FTiff, TIFFTAG_TILELENGTH, &tileH);
    const tmsize_t tileBytes = TIFFTileSize(FTiff);
    if (tileW == 0 || tileH == 0 || tileBytes <= 0) return false;
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    const size_t pixelBytes = samples * bytes;
    for (uint32_t r = 0; r < Count; ++r) {
      const uint32_t y = Y + r;
      for (uint32_t x = 0; x < FWidth; x += tileW) {
        // One tile read per tile and row keeps the code small; CMYK tiles are rare.
        if (TIFFReadTile(FTiff, tile.data(), x, y, 0, 0) < 0) return false;
        const uint32_t within = y % tileH;
        const size_t n = std::min<size_t>(tileW, FWidth - x) * pixelBytes;
        std::memcpy(Rows + r * Stride + x * pixelBytes, tile.data() + within * tileW * pixelBytes, n);
      }
    }
  } else {
    std::vector<uint8_t> line(rowBytes);
    // Strips are read in order; rows skipped over are decoded and dropped.
    for (uint32_t y = FNextRow; y < Y + Count; ++y) {
      if (TIFFReadScanline(FTiff, line.data(), y, 0) < 0) return false;
      if (y >= Y) std::memcpy(Rows + (y - Y) * Stride, line.data(), wanted);
    }
  }
  FNextRow = Y + Count;
  return true;
}

}  // namespace platform::graphics
