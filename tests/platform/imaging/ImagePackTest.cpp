#include "platform/imaging/ImagePack.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace platform::imaging;

// Left half red, right half blue, one dark-grey pixel at (1, 1).
TBitmap24 Sample(int w, int h) {
  TBitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp.ScanLine(y) + x * 3;
      p[0] = x < w / 2 ? 0 : 255;
      p[1] = 0;
      p[2] = x < w / 2 ? 255 : 0;
    }
  uint8_t* p = bmp.ScanLine(1) + 3;
  p[0] = p[1] = p[2] = 40;
  return bmp;
}

uint32_t Rgb(TBitmap24& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + x * 3;
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

class ImagePackTest : public ::testing::Test {
 protected:
  tests::TempDir dir;
};

TEST_F(ImagePackTest, RoundTripsThroughEveryWriter) {
  struct Case {
    const char* name;
    TImageFormat format;
    bool exact;
  };
  const Case cases[] = {{"a.bmp", TImageFormat::Bmp, true},
                        {"a.png", TImageFormat::Png, true},
                        {"a.gif", TImageFormat::Gif, true},
                        {"a.tif", TImageFormat::Tiff, true},
                        {"a.jpg", TImageFormat::Jpeg, false}};
  for (const Case& c : cases) {
    TBitmap24 bmp = Sample(17, 5);  // odd width: BMP rows are padded
    TImageIO out(&bmp);
    out.Params.DpiX = out.Params.DpiY = 150;
    const std::string file = (dir / c.name).string();
    out.SaveToFile(file, FormatFromExtension(std::filesystem::path(c.name).extension().string()));
    ASSERT_FALSE(out.Aborted) << c.name;
    EXPECT_EQ(DetectFileFormat(file), c.format) << c.name;
    TImageIO in;
    in.LoadFromFile(file);
    ASSERT_FALSE(in.Aborted) << c.name;
    EXPECT_EQ(in.Bitmap().Width(), 17);
    EXPECT_EQ(in.Bitmap().Height(), 5);
    if (c.exact) {
      EXPECT_EQ(Rgb(in.Bitmap(), 0, 0), 0xFF0000u) << c.name;
      EXPECT_EQ(Rgb(in.Bitmap(), 16, 4), 0x0000FFu) << c.name;
      EXPECT_EQ(Rgb(in.Bitmap(), 1, 1), 0x282828u) << c.name;
    } else {
      EXPECT_GT(in.Bitmap().ScanLine(0)[2], 200) << c.name;  // still red on the left
      EXPECT_GT(in.Bitmap().ScanLine(4)[16 * 3], 200) << c.name;
    }
  }
}

TEST_F(ImagePackTest, PngCarriesTheResolution) {
  TBitmap24 bmp = Sample(4, 4);
  TImageIO out(&bmp);
  out.Params.DpiX = out.Params.DpiY = 300;
  const std::string file = (dir / "r.png").string();
  out.SaveToFile(file, TImageFormat::Png);
  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  EXPECT_EQ(png_get_x_pixels_per_meter(png, info), 11811u);  // 300 dpi
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
}

TEST_F(ImagePackTest, MultiPageTiffInColourAndInBlackAndWhite) {
  const std::string file = (dir / "m.tif").string();
  for (bool bw : {false, true}) {
    std::filesystem::remove(file);
    for (int page = 0; page < 3; ++page) {
      TBitmap24 bmp = Sample(20, 10);
      TImageIO io(&bmp);
      io.Params.ImageIndex = page;
      io.Params.DpiX = io.Params.DpiY = 96;
      if (bw) {
        Threshold(bmp, 128);
        io.Params.BitsPerSample = 1;
        io.Params.SamplesPerPixel = 1;
        io.Params.Compression = TTiffCompression::G4Fax;
      }
      if (page == 0)
        io.SaveToFile(file, TImageFormat::Tiff);
      else
        io.InsertToFileTIFF(file);
      ASSERT_FALSE(io.Aborted) << page;
    }
    EXPECT_EQ(TiffPageCount(file), 3);
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0, bits = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFClose(tif);
    EXPECT_EQ(compression, bw ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    EXPECT_EQ(bits, bw ? 1 : 8);
    TImageIO in;
    in.LoadFromFile(file);
    ASSERT_FALSE(in.Aborted);
    if (bw) {
      EXPECT_EQ(Rgb(in.Bitmap(), 0, 0), 0x000000u);   // red is dark
      EXPECT_EQ(Rgb(in.Bitmap(), 19, 0), 0x000000u);  // and so is blue
    }
  }
  // Only the page after the last can be inserted.
  TBitmap24 bmp = Sample(20, 10);
  TImageIO io(&bmp);
  io.Params.ImageIndex = 7;
  io.InsertToFileTIFF(file);
  EXPECT_TRUE(io.Aborted);
}

// What ImageMagick reads from a file: "<format> <width> <height> <r left> <r right>
// <b right>" with the channels of the top-left and bottom-right pixels in 0..255;
// empty when ImageMagick is missing.
std::string ReadBackWithImageMagick(const std::filesystem::path& file, int w, int h) {
  const std::string convert = platform::process::FindProgram("convert");
  if (convert.empty()) return {};
  tests::TempDir out;
  const std::string outFile = (out / "answer").string();
  const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string last = "p{" + std::to_string(w - 1) + "," + std::to_string(h - 1) + "}";
  platform::process::SpawnRequest request;
  request.Argv = {convert, file.string(), "-format",
                  "%m %w %h %[fx:int(255*p{0,0}.r+0.5)] %[fx:int(255*" + last + ".r+0.5)] %[fx:int(255*" + last +
                      ".b+0.5)]",
                  "info:"};
  request.OutputFd = fd;
  int error = 0;
  auto child = platform::process::Spawn(request, error);
  close(fd);
  if (child == nullptr) return "cannot start convert";
  child->Wait(-1);
  std::string text = tests::ReadFileText(outFile);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Each further writer, read back by ImageMagick at the right size and colours: left
// half yellow, right half dark blue (black and white formats: white and black).
TEST_F(ImagePackTest, FurtherWritersAreReadBackByImageMagick) {
  struct Case {
    const char* name;
    TImageFormat format;
    const char* magick;
    int w, h;
    const char* colours;  // top-left red, bottom-right red and blue; "lossy" for a tolerance
  };
  const Case cases[] = {
      {"a.webp", TImageFormat::Webp, "WEBP", 17, 5, "lossy"},
      {"a.ico", TImageFormat::Ico, "ICO", 17, 5, "255 0 128"},
      {"big.ico", TImageFormat::Ico, "PNG", 300, 20, "255 0 128"},  // past 256 pixels the icon holds a PNG
      {"a.tga", TImageFormat::Tga, "TGA", 17, 5, "255 0 128"},
      {"a.pcx", TImageFormat::Pcx, "PCX", 17, 5, "255 0 128"},
      {"a.ppm", TImageFormat::Ppm, "PPM", 17, 5, "255 0 128"},
      {"a.pgm", TImageFormat::Pgm, "PGM", 17, 5, "225 14 14"},
      {"a.pbm", TImageFormat::Pbm, "PBM", 17, 5, "255 0 0"},
      {"a.wbmp", TImageFormat::Wbmp, "WBMP", 17, 5, "255 0 0"},
      {"a.psd", TImageFormat::Psd, "PSD", 17, 5, "255 0 128"},
      {"a.jp2", TImageFormat::Jp2, "JP2", 17, 5, "lossy"},
      {"a.j2k", TImageFormat::J2k, "J2K", 17, 5, "lossy"},
      {"one.j2k", TImageFormat::J2k, "J2K", 1, 1, ""},
  };
  for (const Case& c : cases) {
    TBitmap24 bmp(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint8_t* p = bmp.ScanLine(y) + x * 3;
        const bool left = x < (c.w + 1) / 2;
        p[0] = left ? 0 : 128;
        p[1] = left ? 255 : 0;
        p[2] = left ? 255 : 0;
      }
    TImageIO out(&bmp);
    const std::filesystem::path file = dir / c.name;
    const TImageFormat format = FormatFromExtension(file.extension().string());
    EXPECT_EQ(format, c.format) << c.name;
    EXPECT_TRUE(FormatHasWriter(format));
    out.SaveToFile(file.string(), format);
    ASSERT_FALSE(out.Aborted) << c.name;
    const TImageFormat detected = DetectFileFormat(file.string());
    EXPECT_TRUE(detected == c.format || detected == TImageFormat::Unknown) << c.name;
    const std::string answer = ReadBackWithImageMagick(file, c.w, c.h);
    if (answer.empty()) GTEST_SKIP() << "ImageMagick is not installed (scripts/setup.sh installs it)";
    const std::string size = std::string(c.magick) + " " + std::to_string(c.w) + " " + std::to_string(c.h);
    ASSERT_EQ(answer.substr(0, size.size()), size) << c.name << ": " << answer;
    const std::string colours = answer.size() > size.size() ? answer.substr(size.size() + 1) : "";
    if (std::string(c.colours) == "lossy") {
      int leftRed = 0, rightRed = 0, rightBlue = 0;
      ASSERT_EQ(std::sscanf(colours.c_str(), "%d %d %d", &leftRed, &rightRed, &rightBlue), 3) << c.name;
      EXPECT_GT(leftRed, 200) << c.name;
      EXPECT_LT(rightRed, 50) << c.name;
      EXPECT_NEAR(rightBlue, 128, 40) << c.name;
    } else if (c.colours[0] != 0) {
      EXPECT_EQ(colours, c.colours) << c.name;
    }
  }
}

TEST(ImagePackPure, ThresholdSplitsAtTheLevel) {
  TBitmap24 bmp(3, 1);
  const uint8_t grey[3] = {127, 128, 255};
  for (int x = 0; x < 3; ++x) std::fill(bmp.ScanLine(0) + x * 3, bmp.ScanLine(0) + x * 3 + 3, grey[x]);
  Threshold(bmp, 128);
  EXPECT_EQ(Rgb(bmp, 0, 0), 0x000000u);
  EXPECT_EQ(Rgb(bmp, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(bmp, 2, 0), 0xFFFFFFu);
}

TEST(ImagePackPure, FormatsByExtensionAndContent) {
  EXPECT_EQ(FormatFromExtension(".JPEG"), TImageFormat::Jpeg);
  EXPECT_EQ(FormatFromExtension("jfif"), TImageFormat::Jpeg);
  EXPECT_EQ(FormatFromExtension(".tiff"), TImageFormat::Tiff);
  EXPECT_EQ(FormatFromExtension(".dib"), TImageFormat::Bmp);
  EXPECT_EQ(FormatFromExtension(".webp"), TImageFormat::Webp);
  EXPECT_EQ(FormatFromExtension("J2K"), TImageFormat::J2k);
  EXPECT_EQ(FormatFromExtension(".dicom"), TImageFormat::Unknown);
  EXPECT_FALSE(FormatHasWriter(TImageFormat::Unknown));
  EXPECT_EQ(DetectFormat({'G', 'I', 'F', '8', '9', 'a'}), TImageFormat::Gif);
  EXPECT_EQ(DetectFormat({'I', 'I', '*', 0}), TImageFormat::Tiff);
  EXPECT_EQ(DetectFormat({'x'}), TImageFormat::Unknown);
}

TEST(ImagePackPure, DamagedInputIsRefused) {
  TImageIO io;
  io.LoadFromStream({'B', 'M', 1, 2, 3});
  EXPECT_TRUE(io.Aborted);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
  io.LoadFromStream(png);
  EXPECT_TRUE(io.Aborted);
  io.LoadFromStream({0xFF, 0xD8, 0xFF, 0xE0, 0});
  EXPECT_TRUE(io.Aborted);
  TBitmap24 empty;
  TImageIO out(&empty);
  out.SaveToFile("/nonexistent/x.png", TImageFormat::Png);
  EXPECT_TRUE(out.Aborted);
}

}  // namespace
