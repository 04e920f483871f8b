// The writers page images go through: reading pixels where they lie (3 or 4 bytes a
// pixel, any stride), PNG filtering, and the LZW streams of GIF and TIFF as giflib
// and libtiff read them back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/ImagePack.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace platform::imaging;
namespace fs = std::filesystem;

enum class Content {
  Paper,           // white with dark marks: long runs, a few colours
  PaletteNoise,    // random picks from 200 colours: every LZW code width, many clears
  ContinuousTone,  // a gradient with noise: thousands of colours
};

TBitmap24 Picture(int w, int h, Content content) {
  TBitmap24 bmp(w, h);
  std::mt19937 random(static_cast<unsigned>(w * 131 + h));
  std::vector<uint32_t> palette(200);
  for (uint32_t& c : palette) c = random() & 0xFFFFFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp.ScanLine(y) + x * 3;
      uint32_t rgb = 0xFFFFFF;
      if (content == Content::Paper) {
        if ((x / 3 + y / 5) % 7 == 0) rgb = (x + y) % 3 == 0 ? 0x000000 : 0x555555;
      } else if (content == Content::PaletteNoise) {
        rgb = palette[random() % palette.size()];
      } else {
        const uint32_t noise = random() % 9;
        rgb = ((x * 255 / w + noise) & 0xFF) << 16 | ((y * 255 / h) & 0xFF) << 8 | ((x + y + noise) & 0xFF);
      }
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  return bmp;
}

// The same pixels as a cairo surface holds them: 4 bytes a pixel, rows padded.
struct FourBytePixels {
  explicit FourBytePixels(const TBitmap24& bmp) {
    stride = bmp.Width() * 4 + 12;
    bytes.assign(static_cast<size_t>(stride) * static_cast<size_t>(bmp.Height()), 0xAB);
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        std::memcpy(bytes.data() + static_cast<size_t>(y) * stride + x * 4, bmp.ScanLine(y) + x * 3, 3);
    view = TPixelView{bytes.data(), stride, bmp.Width(), bmp.Height(), 4};
  }
  std::vector<uint8_t> bytes;
  ptrdiff_t stride = 0;
  TPixelView view;
};

std::vector<uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SamePixels(TBitmap24& a, const TBitmap24& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Width()) * 3) != 0) return false;
  return true;
}

class PageWritersTest : public ::testing::Test {
 protected:
  tests::TempDir dir;
};

// Every page writer gives the same file whether it reads a 24-bit bitmap or 4-byte
// rows in place, and the lossless ones give back every pixel.
TEST_F(PageWritersTest, WritersReadPixelsWhereTheyLie) {
  struct Case {
    TImageFormat format;
    const char* ext;
  };
  const Case formats[] = {{TImageFormat::Bmp, ".bmp"},
                          {TImageFormat::Png, ".png"},
                          {TImageFormat::Gif, ".gif"},
                          {TImageFormat::Tiff, ".tif"},
                          {TImageFormat::Jpeg, ".jpg"},
                          {TImageFormat::Tga, ".tga"}};
  const struct {
    Content content;
    int w, h;
  } pictures[] = {{Content::Paper, 301, 97}, {Content::PaletteNoise, 301, 97}, {Content::ContinuousTone, 150, 40},
                  {Content::Paper, 1, 1}};
  for (const auto& picture : pictures) {
    const TBitmap24 source = Picture(picture.w, picture.h, picture.content);
    for (const Case& c : formats) {
      const std::string what = std::string(c.ext) + " content " + std::to_string(static_cast<int>(picture.content)) +
                               " " + std::to_string(picture.w);
      TBitmap24 copy = source;
      TImageIO fromBitmap(&copy);
      fromBitmap.Params.DpiX = fromBitmap.Params.DpiY = 150;
      fromBitmap.SaveToFile((dir / ("bitmap" + std::string(c.ext))).string(), c.format);
      ASSERT_FALSE(fromBitmap.Aborted) << what;

      FourBytePixels four(source);
      TImageIO fromRows(four.view, TPixelUse::Keep);
      fromRows.Params.DpiX = fromRows.Params.DpiY = 150;
      fromRows.SaveToFile((dir / ("rows" + std::string(c.ext))).string(), c.format);
      ASSERT_FALSE(fromRows.Aborted) << what;
      EXPECT_EQ(FileBytes(dir / ("rows" + std::string(c.ext))), FileBytes(dir / ("bitmap" + std::string(c.ext))))
          << what;
      // The pixels were only read.
      EXPECT_EQ(four.bytes, FourBytePixels(source).bytes) << what;

      {
        // A writer handed the rows may do its work in their memory: the same file.
        TImageIO consuming(four.view, TPixelUse::Consume);
        consuming.Params.DpiX = consuming.Params.DpiY = 150;
        consuming.SaveToFile((dir / ("consumed" + std::string(c.ext))).string(), c.format);
        ASSERT_FALSE(consuming.Aborted) << what;
        EXPECT_EQ(FileBytes(dir / ("consumed" + std::string(c.ext))), FileBytes(dir / ("bitmap" + std::string(c.ext))))
            << what;
      }

      const bool lossless = c.format != TImageFormat::Jpeg &&
                            !(c.format == TImageFormat::Gif && picture.content == Content::ContinuousTone);
      if (lossless && c.format != TImageFormat::Tga) {
        TImageIO in;
        in.LoadFromFile((dir / ("bitmap" + std::string(c.ext))).string());
        ASSERT_FALSE(in.Aborted) << what;
        EXPECT_TRUE(SamePixels(in.Bitmap(), source)) << what;
      }
    }
  }
}

// The filter type byte of each row of a PNG written by the pack.
std::vector<int> PngRowFilters(const fs::path& file, int rowBytes) {
  const std::vector<uint8_t> png = FileBytes(file);
  std::vector<uint8_t> deflated;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = (uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
      deflated.insert(deflated.end(), png.begin() + static_cast<ptrdiff_t>(at + 8),
                      png.begin() + static_cast<ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  std::vector<uint8_t> raw(1 << 22);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, deflated.data(), deflated.size()) != Z_OK) return {};
  std::vector<int> filters;
  for (size_t at = 0; at < size; at += static_cast<size_t>(rowBytes) + 1) filters.push_back(raw[at]);
  return filters;
}

// Rows of paper stay unfiltered (repeated marks stay repeated bytes); rows of
// continuous tone are predicted.
TEST_F(PageWritersTest, PngFiltersRowsByContent) {
  TBitmap24 bmp = Picture(200, 20, Content::Paper);
  const TBitmap24 tone = Picture(200, 20, Content::ContinuousTone);
  for (int y = 10; y < 20; ++y) std::memcpy(bmp.ScanLine(y), tone.ScanLine(y), 600);
  TImageIO out(&bmp);
  out.SaveToFile((dir / "mixed.png").string(), TImageFormat::Png);
  ASSERT_FALSE(out.Aborted);
  const std::vector<int> filters = PngRowFilters(dir / "mixed.png", 600);
  ASSERT_EQ(filters.size(), 20u);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(filters[static_cast<size_t>(y)], y < 10 ? 0 : 4) << "row " << y;
  TImageIO in;
  in.LoadFromFile((dir / "mixed.png").string());
  EXPECT_TRUE(SamePixels(in.Bitmap(), bmp));
}

// A run so long that the LZW table fills with ever longer runs of one symbol, and
// is cleared in the middle of the run.
TEST_F(PageWritersTest, LzwClearsInsideALongRun) {
  const int w = 30000, h = 310;  // 9.3 million white pixels: runs up to about 4300 long
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4 + 1, 0xFF);
  std::memset(row.data() + 4 * 12345, 0, 4);  // one black pixel in every row
  const TPixelView pixels{row.data(), 0, w, h, 4};  // stride 0: every row is the same
  TImageIO gif(pixels, TPixelUse::Keep);
  gif.SaveToFile((dir / "long.gif").string(), TImageFormat::Gif);
  ASSERT_FALSE(gif.Aborted);
  TImageIO in;
  in.LoadFromFile((dir / "long.gif").string());
  ASSERT_FALSE(in.Aborted);
  ASSERT_EQ(in.Bitmap().Width(), w);
  ASSERT_EQ(in.Bitmap().Height(), h);
  for (int y : {0, 150, h - 1})
    for (int x : {0, 12344, 12345, 12346, w - 1}) {
      const uint8_t* p = in.Bitmap().ScanLine(y) + x * 3;
      EXPECT_EQ(p[0], x == 12345 ? 0 : 255) << x << "," << y;
    }
}

}  // namespace
