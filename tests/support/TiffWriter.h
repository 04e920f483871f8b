// Tests write their TIFF pictures with libtiff: a picture whose rows come from a
// function, in strips or tiles. Header-only: the suites that use it link libtiff
// through the graphics layer.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tests {

struct TTiffSpec {
  uint32_t Width = 0, Height = 0;
  uint16_t Photometric = PHOTOMETRIC_RGB;
  uint16_t Samples = 3, Bits = 8;
  uint16_t ExtraSample = 0;  // an EXTRASAMPLE_ value when one alpha sample follows
  uint16_t Compression = COMPRESSION_NONE;
  uint32_t Tile = 0;  // tile size, 0 for strips
};

// Writes a picture whose row y is Row(y) and answers its bytes.
inline std::vector<uint8_t> WriteTiff(const TTiffSpec& S, const std::function<std::vector<uint8_t>(uint32_t)>& Row) {
  TempDir dir;
  const std::string file = (dir / "p.tif").string();
  TIFF* t = TIFFOpen(file.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, S.Width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, S.Height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, S.Samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, S.Bits);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, S.Photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, S.Compression);
  if (S.Photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  if (S.ExtraSample) {
    const uint16_t extra[] = {S.ExtraSample};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (S.Tile) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, S.Tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, S.Tile);
    const size_t pixel = size_t{S.Samples} * S.Bits / 8;
    std::vector<uint8_t> tile(size_t{S.Tile} * S.Tile * pixel);
    for (uint32_t ty = 0; ty < S.Height; ty += S.Tile)
      for (uint32_t tx = 0; tx < S.Width; tx += S.Tile) {
        std::fill(tile.begin(), tile.end(), 0);
        for (uint32_t y = ty; y < std::min(S.Height, ty + S.Tile); ++y) {
          const auto row = Row(y);
          for (uint32_t x = tx; x < std::min(S.Width, tx + S.Tile); ++x)
            std::copy_n(row.begin() + x * pixel, pixel, tile.begin() + ((y - ty) * S.Tile + (x - tx)) * pixel);
        }
        TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
      }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2u);
    for (uint32_t y = 0; y < S.Height; ++y) {
      auto row = Row(y);
      TIFFWriteScanline(t, row.data(), y, 0);
    }
  }
  TIFFClose(t);
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tests
