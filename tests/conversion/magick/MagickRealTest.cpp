// Conversions through the installed ImageMagick and ffmpeg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/xFileUtil.h"
#include "conversion/TempStageSweep.h"
#include "conversion/xWeb.h"
#include "conversion/xWebCommandLine.h"
#include "platform/imaging/ImagePack.h"
#include "platform/process/Process.h"
#include "platform/rtl/IniFile.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::String;
using platform::imaging::TBitmap24;
using platform::imaging::TImageFormat;
using platform::imaging::TImageIO;

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }

// A picture with a left-to-right ramp, so that turns and scaling show.
void WritePicture(const fs::path& file, TImageFormat format, int width, int height) {
  TBitmap24 bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bitmap.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(255 * x / width);
      p[1] = static_cast<uint8_t>(255 * y / height);
      p[2] = 128;
    }
  TImageIO io(&bitmap);
  io.SaveToFile(file.string(), format);
  ASSERT_FALSE(io.Aborted);
}

// "<format> <compression> <width> <height>" as identify reports it.
std::string Identify(const fs::path& file) {
  const std::string identify = platform::process::FindProgram("identify");
  if (identify.empty()) return {};
  std::vector<String> lines;
  conversion::RunProgram(platform::Utf8ToString(identify), {u"-format", u"%m %C %w %h\\n", U(file)}, 20000, &lines,
                         u"");
  return lines.empty() ? std::string() : platform::StringToUtf8(lines[0]);
}

// A JPEG with an Exif orientation of 6 (RightTop) put in after its start marker.
void AddExifOrientation(const fs::path& jpeg) {
  std::string bytes = tests::ReadFileText(jpeg);
  static const unsigned char kApp1[] = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'I',  'I',
                                        0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x01, 0x03, 0x00,
                                        0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  bytes.insert(2, reinterpret_cast<const char*>(kApp1), sizeof kApp1);
  tests::WriteFileText(jpeg, bytes);
}

bool PolicyForbids(const std::string& coder) {
  std::ifstream in("/etc/ImageMagick-6/policy.xml");
  std::string line;
  while (std::getline(in, line))
    if (line.find("<!--") == std::string::npos && line.find("rights=\"none\"") != std::string::npos &&
        line.find("pattern=\"" + coder + "\"") != std::string::npos)
      return true;
  return false;
}

class MagickReal : public ::testing::Test {
 protected:
  void SetUp() override {
    Magick = conversion::FindMagickExe();
    if (Magick.empty()) GTEST_SKIP() << "ImageMagick (magick or convert) is not installed";
    conversion::detail::SetProgramIniOverride(U(Temp.Path() / "tessivo.ini"));
    conversion::detail::SetMagickTempRootOverride(U(Temp.Path() / "zv_magick") + u"/");
    conversion::detail::ClearEncoderCache();
  }
  void TearDown() override {
    conversion::detail::SetProgramIniOverride(u"");
    conversion::detail::SetMagickTempRootOverride(u"");
    conversion::detail::ClearEncoderCache();
  }
  tests::TempDir Temp;
  String Magick;
};

TEST_F(MagickReal, PngToJpegAndBackWithCallerArguments) {
  const fs::path png = Temp / "in.png";
  WritePicture(png, TImageFormat::Png, 40, 20);
  const fs::path jpg = Temp / "out.jpg";
  ASSERT_TRUE(conversion::ImageMagickEntry(U(png), U(jpg), false));
  EXPECT_EQ(platform::imaging::DetectFileFormat(jpg.string()), TImageFormat::Jpeg);
  // The program found was written back to the ini file.
  EXPECT_EQ(platform::IniFile(Temp / "tessivo.ini").ReadString(u"Magick", u"App"), Magick);

  const fs::path half = Temp / "half.png";
  ASSERT_TRUE(conversion::ImageMagickConvert(U(jpg), U(half), false, u"-resize 50%", 0, u"", u"", false, u""));
  TImageIO io;
  io.LoadFromFile(half.string());
  ASSERT_FALSE(io.Aborted);
  EXPECT_EQ(io.Bitmap().Width(), 20);
  EXPECT_EQ(io.Bitmap().Height(), 10);
}

TEST_F(MagickReal, TiffTargetIsLzwCompressed) {
  const fs::path png = Temp / "in.png";
  WritePicture(png, TImageFormat::Png, 16, 8);
  const fs::path tif = Temp / "out.tif";
  ASSERT_TRUE(conversion::ImageMagickEntry(U(png), U(tif), false));
  const std::string info = Identify(tif);
  if (info.empty()) GTEST_SKIP() << "identify is not installed";
  EXPECT_EQ(info, "TIFF LZW 16 8");
}

TEST_F(MagickReal, OrientationProbeReadsExif) {
  const fs::path plain = Temp / "plain.jpg";
  WritePicture(plain, TImageFormat::Jpeg, 40, 20);
  EXPECT_EQ(conversion::MagickOrientation(Magick, U(plain)), u"Undefined");
  const fs::path turned = Temp / "turned.jpg";
  WritePicture(turned, TImageFormat::Jpeg, 40, 20);
  AddExifOrientation(turned);
  EXPECT_EQ(conversion::MagickOrientation(Magick, U(turned)), u"RightTop");

  // Taken as a camera RAW, the turn is applied: 40 x 20 comes out 20 x 40.
  const fs::path upright = Temp / "upright.png";
  ASSERT_TRUE(conversion::ImageMagickConvert(U(turned), U(upright), false, u"", 255, u"", u"nef", false, u""));
  TImageIO io;
  io.LoadFromFile(upright.string());
  EXPECT_EQ(io.Bitmap().Width(), 20);
  EXPECT_EQ(io.Bitmap().Height(), 40);
  // Ordered rotation: no turn.
  const fs::path asIs = Temp / "asis.png";
  ASSERT_TRUE(conversion::ImageMagickConvert(U(turned), U(asIs), false, u"", 255, u"", u"nef", true, u""));
  TImageIO io2;
  io2.LoadFromFile(asIs.string());
  EXPECT_EQ(io2.Bitmap().Width(), 40);
}

TEST_F(MagickReal, EncoderProbeTellsWritableFromUnknown) {
  EXPECT_FALSE(conversion::MagickHasNoEncoder(Magick, u"png"));
  EXPECT_TRUE(conversion::MagickHasNoEncoder(Magick, u"zzqx"));
}

// Debian's policy forbids the PDF and PostScript coders: a PDF target is known as
// having no encoder, an EPS source converts to nothing; both answer false.
TEST_F(MagickReal, DebianPolicyBlocksPdfAndEps) {
  if (!PolicyForbids("PDF") || !PolicyForbids("EPS")) GTEST_SKIP() << "the ImageMagick policy allows PDF and EPS";
  const fs::path png = Temp / "in.png";
  WritePicture(png, TImageFormat::Png, 8, 8);
  EXPECT_TRUE(conversion::MagickHasNoEncoder(Magick, u"pdf"));
  EXPECT_FALSE(conversion::ImageMagickEntry(U(png), U(Temp / "out.pdf"), false));
  EXPECT_FALSE(fs::exists(Temp / "out.pdf"));

  tests::WriteFileText(Temp / "box.eps",
                       "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnewpath 0 0 moveto 10 10 lineto stroke\n");
  EXPECT_FALSE(conversion::ImageMagickEntry(U(Temp / "box.eps"), U(Temp / "box.png"), false));
  EXPECT_FALSE(fs::exists(Temp / "box.png"));
}

// A lossless JPEG with 12 bits per sample: ffmpeg makes an 8-bit one (whose
// colour transform gives it precision 9), the test raises the precision to 12,
// which keeps the data valid with every sample moved up by the same offset.
fs::path MakeTwelveBitJpeg(const fs::path& folder) {
  const fs::path eight = folder / "eight.jpg";
  std::vector<String> out;
  conversion::RunProgram(conversion::FindFfmpegExe(),
                         {u"-v", u"error", u"-y", u"-f", u"lavfi", u"-i", u"testsrc=size=32x24", u"-frames:v", u"1",
                          u"-c:v", u"ljpeg", u"-pix_fmt", u"bgr24", U(eight)},
                         20000, &out, u"");
  std::string bytes = tests::ReadFileText(eight);
  const size_t sof = bytes.find("\xFF\xC3");
  if (sof == std::string::npos) return {};
  bytes[sof + 4] = 12;
  const fs::path twelve = folder / "twelve.jpg";
  tests::WriteFileText(twelve, bytes);
  return twelve;
}

TEST_F(MagickReal, TwelveBitJpegGoesThroughFfmpeg) {
  if (conversion::FindFfmpegExe().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path twelve = MakeTwelveBitJpeg(Temp.Path());
  ASSERT_FALSE(twelve.empty());
  ASSERT_EQ(conversion::JpegSamplePrecision(U(twelve)), 12);
  const fs::path png = Temp / "twelve.png";
  // The runner's log names the intermediate files.
  base::VerboseLog = true;
  ::testing::internal::CaptureStdout();
  const bool ok = conversion::ImageMagickEntry(U(twelve), U(png), false);
  const std::string log = ::testing::internal::GetCapturedStdout();
  base::VerboseLog = false;
  ASSERT_TRUE(ok);
  TImageIO io;
  io.LoadFromFile(png.string());
  ASSERT_FALSE(io.Aborted);
  EXPECT_EQ(io.Bitmap().Width(), 32);
  EXPECT_EQ(io.Bitmap().Height(), 24);
  // The intermediate BMP (converted by a second run), the PPM and notes are gone.
  std::vector<std::string> intermediates;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("xWinExec: ")) continue;
    for (const String& arg : platform::process::SplitCommandLine(platform::Utf8ToString(line.substr(10)))) {
      std::string a = platform::StringToUtf8(arg);
      if (a.starts_with("file:")) a.erase(0, 5);
      if (a.ends_with(".bmp") || a.ends_with(".ppm")) intermediates.push_back(a);
    }
  }
  ASSERT_GE(intermediates.size(), 2u);
  for (const std::string& file : intermediates) {
    EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".info"))) << file;
  }
}

TEST_F(MagickReal, FfmpegDecodesIntoTheStatedBmp) {
  if (conversion::FindFfmpegExe().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path twelve = MakeTwelveBitJpeg(Temp.Path());
  ASSERT_FALSE(twelve.empty());
  const fs::path bmp = Temp / "out.bmp";
  ASSERT_TRUE(conversion::FfmpegToBmp(U(twelve), U(bmp), 20000));
  const std::string b = tests::ReadFileText(bmp);
  const size_t stride = (3 * 32 + 3) & ~3u;
  ASSERT_EQ(b.size(), 54 + stride * 24);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
  };
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), b.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 32u);
  EXPECT_EQ(u32(22), 24u);
  EXPECT_EQ(u32(26), 1u | (24u << 16));
  EXPECT_EQ(u32(30), 0u);
  // Contrast stretched: the darkest sample is 0, the brightest 255.
  uint8_t lo = 255, hi = 0;
  for (size_t row = 0; row < 24; ++row)
    for (size_t i = 0; i < 3 * 32; ++i) {
      const uint8_t v = static_cast<uint8_t>(b[54 + row * stride + i]);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
  // A source ffmpeg cannot read gives no BMP.
  tests::WriteFileText(Temp / "junk.jpg", "not a picture at all");
  EXPECT_FALSE(conversion::FfmpegToBmp(U(Temp / "junk.jpg"), U(Temp / "junk.bmp"), 20000));
  EXPECT_FALSE(fs::exists(Temp / "junk.bmp"));
}

// Names the tool would read as lists, patterns, frame selectors or options: each
// is only a name, as source and as target. Decoys beside each source are what a
// pattern would have picked instead.
TEST_F(MagickReal, FileNamesAreOnlyNames) {
  const char* const stems[] = {"a[1]", "br[0]", "st*r", "q?m", "{a,b}", "pct%d", "pp%%", "with space",
                               "-lead", "co:lon", "na\u00efve \u00fc"};
  const char* const decoys[] = {"a1.png", "br.png", "stXr.png", "qXm.png", "a.png", "b.png", "pct0.png", "pp%.png"};
  for (const char* stem : stems) {
    tests::TempDir dir;
    for (const char* decoy : decoys) WritePicture(dir / decoy, TImageFormat::Png, 5, 5);
    const fs::path src = dir / (std::string(stem) + ".png"), dst = dir / (std::string(stem) + ".gif");
    WritePicture(src, TImageFormat::Png, 12, 7);
    const size_t before = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    EXPECT_TRUE(conversion::ImageMagickEntry(U(src), U(dst), false)) << stem;
    TImageIO io;
    io.LoadFromFile(dst.string());
    ASSERT_FALSE(io.Aborted) << stem;
    EXPECT_EQ(io.Bitmap().Width(), 12) << stem;
    EXPECT_EQ(io.Bitmap().Height(), 7) << stem;
    // The target and nothing else is new: no "pct0.gif" beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), before + 1) << stem;
  }
}

// A source whose name holds glob characters and whose text is another picture's
// path is not a picture: nothing is converted.
TEST_F(MagickReal, SourceTextIsNeverAListOfNames) {
  const fs::path other = Temp / "other.png";
  WritePicture(other, TImageFormat::Png, 9, 9);
  const fs::path list = Temp / "a[1].png";
  tests::WriteFileText(list, other.string() + "\n");
  const fs::path dst = Temp / "a.jpg";
  EXPECT_FALSE(conversion::ImageMagickEntry(U(list), U(dst), false));
  EXPECT_FALSE(fs::exists(dst));
}

TEST_F(MagickReal, FfmpegReadsOnlyTheNamedFile) {
  if (conversion::FindFfmpegExe().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path twelve = MakeTwelveBitJpeg(Temp.Path());
  ASSERT_FALSE(twelve.empty());
  // "%d" would make a sequence of pct0.jpg, pct1.jpg ... of it.
  fs::copy_file(twelve, Temp / "pct0.jpg");
  tests::WriteFileText(Temp / "pct%d.jpg", "not a picture at all");
  EXPECT_FALSE(conversion::FfmpegToBmp(U(Temp / "pct%d.jpg"), U(Temp / "pct.bmp"), 20000));
  fs::rename(twelve, Temp / "tw%d.jpg");
  EXPECT_TRUE(conversion::FfmpegToBmp(U(Temp / "tw%d.jpg"), U(Temp / "tw.bmp"), 20000));
}

TEST_F(MagickReal, MissingFfmpegSettingAnswersFalse) {
  tests::WriteFileText(Temp / "tessivo.ini", "[Ffmpeg]\nApp=/nonexistent/ffmpeg\n");
  EXPECT_TRUE(conversion::FindFfmpegExe().empty());
  EXPECT_FALSE(conversion::FfmpegToBmp(U(Temp / "x.jpg"), U(Temp / "x.bmp"), 1000));
}

}  // namespace
