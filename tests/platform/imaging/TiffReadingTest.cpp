// Every TIFF picture is decoded by the one TIFF reader: the image pack (from a file
// and from memory), the pixel decoders and the drawing layer's picture give the same
// pixels, and all refuse a picture whose decoding needs one allocation beyond the cap.
#include "platform/imaging/TiffReading.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/TiffPicture.h"
#include "platform/imaging/ImagePack.h"
#include "platform/imaging/PixelDecoding.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TiffWriter.h"

namespace platform::imaging {
namespace {

using Bytes = std::vector<uint8_t>;

// The first pixel as blue, green, red (alpha dropped), or nothing when not decoded.
using TDecodePath = std::function<std::optional<std::array<uint8_t, 3>>(const Bytes&)>;

std::optional<std::array<uint8_t, 3>> FromPack(TImageIO& io) {
  if (io.Aborted || io.Bitmap().Width() < 1) return std::nullopt;
  const uint8_t* p = io.Bitmap().ScanLine(0);
  return std::array<uint8_t, 3>{p[0], p[1], p[2]};
}

const std::pair<const char*, TDecodePath> kPaths[] = {
    {"pixel decoder",
     [](const Bytes& b) -> std::optional<std::array<uint8_t, 3>> {
       TDecodedPixels px;
       if (!DecodeTiffPixels(b.data(), b.size(), px)) return std::nullopt;
       return std::array<uint8_t, 3>{px.Pixels[0], px.Pixels[1], px.Pixels[2]};
     }},
    {"image pack from memory",
     [](const Bytes& b) {
       TImageIO io;
       io.LoadFromStream(b);
       return FromPack(io);
     }},
    {"image pack from a file",
     [](const Bytes& b) {
       tests::TempDir dir;
       tests::WriteFileText(dir / "p.tif", std::string(b.begin(), b.end()));
       TImageIO io;
       io.LoadFromFile((dir / "p.tif").string());
       return FromPack(io);
     }},
    {"picture",
     [](const Bytes& b) -> std::optional<std::array<uint8_t, 3>> {
       auto picture = platform::graphics::TTiffPicture::Open(b);
       if (!picture) return std::nullopt;
       std::vector<uint8_t> rows(size_t{picture->Width()} * picture->Height() * 4);
       if (!picture->ReadBGRA(rows.data(), picture->Width() * 4, false)) return std::nullopt;
       return std::array<uint8_t, 3>{rows[0], rows[1], rows[2]};
     }},
};

// A 16 x 16 RGB picture of one colour in one deflated tile of tile x tile pixels: the
// file stays small whatever the tile, but decoding allocates the whole tile at once.
Bytes TiledPicture(uint32_t tile, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> data;
  z_stream z{};
  deflateInit(&z, 1);
  std::vector<uint8_t> chunk(size_t{1} << 20), out(size_t{1} << 16);
  size_t left = size_t{tile} * tile * 3;
  for (size_t i = 0; i < chunk.size(); i += 3) {
    chunk[i] = red;
    if (i + 1 < chunk.size()) chunk[i + 1] = green;
    if (i + 2 < chunk.size()) chunk[i + 2] = blue;
  }
  // Chunks of a multiple of 3 bytes keep the pixels aligned.
  const size_t step = chunk.size() / 3 * 3;
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
    const size_t n = std::min(step, left);
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = chunk.data();
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);

  Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) { file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) { file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  constexpr uint16_t kShort = 3, kLong = 4;
  const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> entries = {
      {256, kLong, 16},  {257, kLong, 16},  {258, kShort, 8},          {259, kShort, COMPRESSION_ADOBE_DEFLATE},
      {262, kShort, 2},  {277, kShort, 3},  {284, kShort, 1},          {322, kLong, tile},
      {323, kLong, tile}, {324, kLong, 8 + 2 + 11 * 12 + 4}, {325, kLong, static_cast<uint32_t>(data.size())},
  };
  put16(static_cast<uint32_t>(entries.size()));
  for (const auto& [tag, type, value] : entries) {
    put16(tag);
    put16(type);
    put32(1);
    if (type == kShort) {
      put16(value);
      put16(0);
    } else {
      put32(value);
    }
  }
  put32(0);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST(TiffReading, EveryPathDecodesAlike) {
  // Straight (200, 100, 50) at alpha 128: libtiff premultiplies, every path straightens.
  const tests::TTiffSpec spec{2, 1, PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_UNASSALPHA};
  const Bytes alpha = tests::WriteTiff(spec, [](uint32_t) { return std::vector<uint8_t>{200, 100, 50, 128, 0, 0, 255, 255}; });
  const Bytes tiled = TiledPicture(16, 10, 20, 30);
  for (const auto& [name, decode] : kPaths) {
    const auto straight = decode(alpha);
    ASSERT_TRUE(straight) << name;
    EXPECT_NEAR((*straight)[2], 200, 2) << name;
    EXPECT_NEAR((*straight)[1], 100, 2) << name;
    EXPECT_NEAR((*straight)[0], 50, 2) << name;
    EXPECT_EQ(decode(tiled), (std::array<uint8_t, 3>{30, 20, 10})) << name;
    EXPECT_FALSE(decode(Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0})) << name;
    EXPECT_FALSE(decode(Bytes(tiled.begin(), tiled.begin() + 60))) << name;
  }
}

TEST(TiffReading, OneAllocationBeyondTheCapIsRefusedEverywhere) {
  // 16 x 16 pixels in a file of about a megabyte, but one tile of 9472 x 9472 pixels to
  // decode: more than kMaxTiffAllocation at once.
  constexpr uint32_t kTile = 9472;
  static_assert(int64_t{kTile} * kTile * 3 > kMaxTiffAllocation);
  const Bytes bomb = TiledPicture(kTile, 10, 20, 30);
  EXPECT_LT(bomb.size(), 2u << 20);
  for (const auto& [name, decode] : kPaths) EXPECT_FALSE(decode(bomb)) << name;
}

}  // namespace
}  // namespace platform::imaging
