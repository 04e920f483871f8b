#include "platform/graphics/TiffPicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/TiffLibrary.h"
#include "platform/imaging/TiffReading.h"

namespace platform::graphics {

TTiffPicture::TTiffPicture() = default;

uint32_t TTiffPicture::PageCount(std::span<const uint8_t> Bytes) {
  const auto first = Open(Bytes);
  if (!first) return 0;
  // Directories are counted by walking them; a loop in the chain ends the walk.
  constexpr uint32_t kMaxPages = 65535;
  uint32_t count = 1;
  while (count < kMaxPages && imaging::Tiff().ReadDirectory(first->FTiff)) ++count;
  return count;
}

std::unique_ptr<TTiffPicture> TTiffPicture::Open(std::span<const uint8_t> Bytes, uint32_t Page) {
  std::unique_ptr<TTiffPicture> p(new TTiffPicture());
  p->FReader = imaging::TTiffReader::Open(Bytes, Page);
  if (!p->FReader) return nullptr;
  p->FTiff = p->FReader->Handle();
  p->FWidth = p->FReader->Width();
  p->FHeight = p->FReader->Height();
  uint16_t photometric = 0, bits = 8, samples = 1, inkset = INKSET_CMYK, planar = PLANARCONFIG_CONTIG;
  imaging::Tiff().GetField(p->FTiff, TIFFTAG_PHOTOMETRIC, &photometric);
  imaging::Tiff().GetFieldDefaulted(p->FTiff, TIFFTAG_BITSPERSAMPLE, &bits);
  imaging::Tiff().GetFieldDefaulted(p->FTiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  imaging::Tiff().GetFieldDefaulted(p->FTiff, TIFFTAG_INKSET, &inkset);
  imaging::Tiff().GetFieldDefaulted(p->FTiff, TIFFTAG_PLANARCONFIG, &planar);
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  imaging::Tiff().GetFieldDefaulted(p->FTiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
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

TTiffPicture::~TTiffPicture() = default;

bool TTiffPicture::IsCmyk() const {
  return FFormat == TTiffPixelFormat::Cmyk || FFormat == TTiffPixelFormat::CmykAlpha ||
         FFormat == TTiffPixelFormat::Cmyk16 || FFormat == TTiffPixelFormat::Cmyk16Alpha;
}

bool TTiffPicture::ReadBGRA(uint8_t* Rows, ptrdiff_t Stride, bool Premultiplied) {
  return FReader->ReadBGRA(Rows, Stride, Premultiplied);
}

bool TTiffPicture::ReadCmykRows(uint32_t Y, uint32_t Count, uint8_t* Rows, size_t Stride) {
  if (!IsCmyk() || Y < FNextRow || Count > FHeight || Y > FHeight - Count) return false;
  const size_t rowBytes = static_cast<size_t>(imaging::Tiff().ScanlineSize64(FTiff));
  const size_t samples = FFormat == TTiffPixelFormat::CmykAlpha || FFormat == TTiffPixelFormat::Cmyk16Alpha ? 5 : 4;
  const size_t bytes = FFormat == TTiffPixelFormat::Cmyk16 || FFormat == TTiffPixelFormat::Cmyk16Alpha ? 2 : 1;
  const size_t wanted = size_t{FWidth} * samples * bytes;
  if (rowBytes < wanted || Stride < wanted) return false;
  if (imaging::Tiff().IsTiled(FTiff)) {
    uint32_t tileW = 0, tileH = 0;
    imaging::Tiff().GetField(FTiff, TIFFTAG_TILEWIDTH, &tileW);
    imaging::Tiff().GetField(FTiff, TIFFTAG_TILELENGTH, &tileH);
    const tmsize_t tileBytes = imaging::Tiff().TileSize(FTiff);
    if (tileW == 0 || tileH == 0 || tileBytes <= 0) return false;
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    const size_t pixelBytes = samples * bytes;
    for (uint32_t r = 0; r < Count; ++r) {
      const uint32_t y = Y + r;
      for (uint32_t x = 0; x < FWidth; x += tileW) {
        // One tile read per tile and row keeps the code small; CMYK tiles are rare.
        if (imaging::Tiff().ReadTile(FTiff, tile.data(), x, y, 0, 0) < 0) return false;
        const uint32_t within = y % tileH;
        const size_t n = std::min<size_t>(tileW, FWidth - x) * pixelBytes;
        std::memcpy(Rows + r * Stride + x * pixelBytes, tile.data() + within * tileW * pixelBytes, n);
      }
    }
  } else {
    std::vector<uint8_t> line(rowBytes);
    // Strips are read in order; rows skipped over are decoded and dropped.
    for (uint32_t y = FNextRow; y < Y + Count; ++y) {
      if (imaging::Tiff().ReadScanline(FTiff, line.data(), y, 0) < 0) return false;
      if (y >= Y) std::memcpy(Rows + (y - Y) * Stride, line.data(), wanted);
    }
  }
  FNextRow = Y + Count;
  return true;
}

}  // namespace platform::graphics
