/*
 * Tests the small file helpers around the image conversion against inputs built by hand. Most
 * tests write bytes or text into a temporary folder, call one helper, and compare its answer or
 * the files left behind; the PPM tests work in memory only. The helpers report unusable input
 * through their result, such as 0, false or an empty vector, so the tables mix good input with
 * damaged input. The notice test also swaps a process-wide sink and has to put the old one back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"
#include "platform/imaging/ImagePack.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::String;

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }

// Takes ints because a value such as 0xFF in a braced list of char would be a narrowing error
// where char is signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(JpegPrecision, ReadsTheFirstFrameHeader) {
  tests::TempDir temp;
  // Baseline from the image pack's JPEG writer.
  platform::imaging::TBitmap24 bitmap(4, 4);
  platform::imaging::TImageIO io(&bitmap);
  io.SaveToFile((temp / "base.jpg").string(), platform::imaging::TImageFormat::Jpeg);
  EXPECT_EQ(conversion::JpegSamplePrecision(U(temp / "base.jpg")), 8);
  io.SaveToFile((temp / "pic.png").string(), platform::imaging::TImageFormat::Png);
  EXPECT_EQ(conversion::JpegSamplePrecision(U(temp / "pic.png")), 0);

  // Each segment is marker, two-byte big-endian length, payload, and the length counts its own two
  // bytes: app0 says 4 for two payload bytes, sof1 says 0x000B = 11 for nine. The first payload
  // byte of sof1 is the precision, 12. DHT (0xC4) lies among the frame marker numbers without
  // being a frame, so a plain range check would misread it.
  const std::string soi = Bytes({0xFF, 0xD8});
  const std::string app0 = Bytes({0xFF, 0xE0, 0x00, 0x04, 0x41, 0x42});
  const std::string dht = Bytes({0xFF, 0xC4, 0x00, 0x03, 0x00});
  const std::string sof1 = Bytes({0xFF, 0xC1, 0x00, 0x0B, 12, 0, 1, 0, 1, 1, 1, 0x11, 0});
  struct Case {
    const char* name;
    std::string bytes;
    int precision;
  } cases[] = {
      {"twelve", soi + app0 + sof1, 12},
      {"fill bytes before a marker", soi + app0 + Bytes({0xFF, 0xFF, 0xFF}) + sof1, 12},
      {"DHT is no frame", soi + dht + sof1, 12},
      {"restart marker without length", soi + Bytes({0xFF, 0xD3}) + sof1, 12},
      {"scan before any frame", soi + Bytes({0xFF, 0xDA, 0x00, 0x02}) + sof1, 0},
      {"end of image", soi + Bytes({0xFF, 0xD9}) + sof1, 0},
      {"garbage where a marker is due", soi + Bytes({0x00}) + sof1, 0},
      {"length below 2", soi + Bytes({0xFF, 0xE1, 0x00, 0x01}) + sof1, 0},
      {"cut short", soi + Bytes({0xFF, 0xC0, 0x00}), 0},
      {"no start of image", Bytes({0xFF, 0xD9}) + sof1, 0},
  };
  for (const Case& c : cases) {
    tests::WriteFileText(temp / "case.jpg", c.bytes);
    EXPECT_EQ(conversion::JpegSamplePrecision(U(temp / "case.jpg")), c.precision) << c.name;
  }
  EXPECT_EQ(conversion::JpegSamplePrecision(U(temp / "missing.jpg")), 0);
}

// Samples follow the header as 16-bit values, high byte first, which is the PPM order for a
// maximum above 255.
std::vector<uint8_t> Ppm(const std::string& header, const std::vector<uint16_t>& samples) {
  std::vector<uint8_t> out(header.begin(), header.end());
  for (uint16_t s : samples) {
    out.push_back(static_cast<uint8_t>(s >> 8));
    out.push_back(static_cast<uint8_t>(s & 0xFF));
  }
  return out;
}

TEST(PpmToBmp, ThreeByOneGivesPaddedRowsAndStretchedContrast) {
  // Red 1000, green 2000, blue 3000 in the first pixel; 1000..3000 spans the picture.
  const auto bmp = conversion::PpmToBmp(
      Ppm("P6\n# made by hand\n3 1\n65535\n", {1000, 2000, 3000, 3000, 3000, 3000, 1000, 1000, 1000}));
  // Three pixels take 9 bytes, padded to a multiple of four: 12. With the 54 header bytes that
  // makes 66, which is also the file size stored from byte 2.
  ASSERT_EQ(bmp.size(), 66u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[2], 66);
  EXPECT_EQ(bmp[10], 54);
  EXPECT_EQ(bmp[18], 3);
  EXPECT_EQ(bmp[22], 1);
  EXPECT_EQ(bmp[28], 24);
  // Contrast is stretched over the range found in the picture, not over 0..65535: (2000 - 1000) *
  // 255 / 2000 = 127.5, cut to 127. BMP stores blue first, so the first pixel reads 255, 127, 0.
  // The last three zeros are row padding.
  const std::vector<uint8_t> pixels(bmp.begin() + 54, bmp.end());
  EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 127, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0}));
}

TEST(PpmToBmp, RowsAreTurnedBottomUp) {
  const auto bmp = conversion::PpmToBmp(Ppm("P6 1 2 4095\n", {0, 0, 0, 4000, 4000, 4000}));
  // One pixel per row is 3 bytes padded to 4, so the second stored row starts at 58.
  ASSERT_EQ(bmp.size(), 54u + 8);
  EXPECT_EQ(bmp[54], 255);  // BMP row 0 is the PPM's last row
  EXPECT_EQ(bmp[58], 0);
}

TEST(PpmToBmp, RefusesWhatIsOutOfLimits) {
  const std::vector<uint16_t> two = {0, 1, 2, 3, 4, 5};
  // A flat picture has no span between darkest and brightest sample, so there is nothing to divide
  // by when stretching.
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P6\n2 1\n65535\n", {7, 7, 7, 7, 7, 7})).empty());  // flat
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P6\n2 1\n255\n", two)).empty());                    // 8-bit
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P6\n0 1\n65535\n", two)).empty());
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P6\n30001 1\n65535\n", two)).empty());
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P6\n3 1\n65535\n", two)).empty());  // too few samples
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P5\n2 1\n65535\n", two)).empty());
  EXPECT_TRUE(conversion::PpmToBmp(Ppm("P6\n2\n", {})).empty());
  // The same six samples under a fitting header are accepted, which shows that the sample data is
  // not what the refusals above object to.
  EXPECT_FALSE(conversion::PpmToBmp(Ppm("P6\n2 1\n65535\n", two)).empty());
}

// A box counts as degenerate when its four numbers can be read and its width or height is not
// positive. 10 20 10 792 has width 0; 5 5 9.5 4.5 has height -0.5. A box that cannot be read, such
// as "(atend)", three numbers or a decimal comma, answers false, so the file is still tried.
TEST(EpsBox, DegenerateOnlyWithAFlatBox) {
  tests::TempDir temp;
  struct Case {
    const char* header;
    bool degenerate;
  } cases[] = {
      {"%%BoundingBox: 0 0 612 792\n", false},
      {"%%BoundingBox: 10 20 10 792\n", true},
      {"%%BoundingBox:\t5\t5  9.5 4.5\r\n", true},
      {"%%BoundingBox: (atend)\n", false},
      {"%%BoundingBox: \n", false},
      {"%%BoundingBox: 0 0 10\n", false},
      {"%%BoundingBox: 0 0 x 0\n", false},
      {"%%BoundingBox: 0,5 0 0 0\n", false},
      {"%%boundingbox: 0 0 0 0\n", false},
      {"no box at all\n", false},
  };
  for (const Case& c : cases) {
    tests::WriteFileText(temp / "a.eps", std::string("%!PS-Adobe-3.0 EPSF-3.0\n") + c.header);
    EXPECT_EQ(conversion::EpsBoxDegenerate(U(temp / "a.eps")), c.degenerate) << c.header;
  }
  // Only the first 16384 bytes count.
  tests::WriteFileText(temp / "late.eps", std::string(16384, ' ') + "%%BoundingBox: 0 0 0 0\n");
  EXPECT_FALSE(conversion::EpsBoxDegenerate(U(temp / "late.eps")));
  EXPECT_FALSE(conversion::EpsBoxDegenerate(U(temp / "missing.eps")));
}

// One leading dot is accepted and dropped; a second one, or a dot alone, leaves no known
// extension.
TEST(RasterExt, ElevenExtensionsAnyCase) {
  for (const char16_t* yes : {u".PNG", u"heif", u"tif", u"TIFF", u"jpeg", u".avif", u"webp"})
    EXPECT_TRUE(conversion::IsRasterImageExt(yes)) << platform::StringToUtf8(yes);
  for (const char16_t* no : {u"jfif", u"svg", u"", u".", u"pdf", u"..png"})
    EXPECT_FALSE(conversion::IsRasterImageExt(no)) << platform::StringToUtf8(no);
}

// Frame numbers compare as numbers: 2 comes before 10, though as text "10" sorts first. The frame
// listed beforehand stays even though it fits the name pattern, the surplus new frame is deleted,
// and the old target is replaced.
TEST(Frames, AdoptTheLowestNewFrame) {
  tests::TempDir temp;
  const fs::path dst = temp / "out.png";
  tests::WriteFileText(temp / "out-3.png", std::string(50, 'a'));
  const std::vector<String> before = conversion::ListFrameFiles(U(dst));
  ASSERT_EQ(before.size(), 1u);
  tests::WriteFileText(dst, "old");
  tests::WriteFileText(temp / "OUT-2.PNG", std::string(300, 'b'));
  tests::WriteFileText(temp / "out-10.png", std::string(300, 'c'));
  tests::WriteFileText(temp / "out-x.png", "not a frame");
  tests::WriteFileText(temp / "out-1.jpg", "other extension");
  EXPECT_TRUE(conversion::AdoptFirstFrame(U(dst), before, 255));
  EXPECT_EQ(tests::ReadFileText(dst), std::string(300, 'b'));
  EXPECT_FALSE(fs::exists(temp / "OUT-2.PNG"));
  EXPECT_FALSE(fs::exists(temp / "out-10.png"));
  EXPECT_TRUE(fs::exists(temp / "out-3.png"));
  EXPECT_TRUE(fs::exists(temp / "out-x.png"));
  EXPECT_TRUE(fs::exists(temp / "out-1.jpg"));
}

TEST(Frames, TooSmallFrameIsNotAdopted) {
  tests::TempDir temp;
  const fs::path dst = temp / "out.png";
  tests::WriteFileText(temp / "out-0.png", std::string(100, 'a'));
  EXPECT_FALSE(conversion::AdoptFirstFrame(U(dst), {}, 255));
  EXPECT_FALSE(fs::exists(dst));
}

// The sink is a plain function without captured state, so what it receives has to be kept at file
// level.
std::vector<std::pair<String, String>> gNotices;
void Sink(std::u16string_view text, std::u16string_view target) { gNotices.emplace_back(text, target); }

// The note file is found by giving the intermediate file the extension "info". Lines are trimmed,
// and blank ones and the "try image magick" line are dropped, so five lines give two notices. They
// name the original source, because the intermediate file is deleted along with its notes.
TEST(NoteFiles, ForwardedForTheSourceThenDeleted) {
  tests::TempDir temp;
  const fs::path mid = temp / "mid.bmp";
  tests::WriteFileText(mid, "BM");
  tests::WriteFileText(temp / "mid.info", "  try image magick \r\nfirst note\r\n\r\n   \nsecond note\n");
  gNotices.clear();
  const auto old = conversion::SetNoticeSink(Sink);
  conversion::ForwardNoteFile(U(mid), u"/src/photo.jpg");
  conversion::SetNoticeSink(old);
  ASSERT_EQ(gNotices.size(), 2u);
  EXPECT_EQ(gNotices[0], std::make_pair(String(u"first note"), String(u"/src/photo.jpg")));
  EXPECT_EQ(gNotices[1].first, u"second note");
  EXPECT_FALSE(fs::exists(mid));
  EXPECT_FALSE(fs::exists(temp / "mid.info"));
}

}  // namespace

TEST(WebStartUp, CameraThumbnailsCountAsJpeg) {
  // The conversion module's start-up (run by the test environment) registers "thm".
  EXPECT_EQ(platform::imaging::FormatFromExtension("THM"), platform::imaging::TImageFormat::Jpeg);
  EXPECT_EQ(platform::imaging::FormatFromExtension(".thm"), platform::imaging::TImageFormat::Jpeg);
  // A near miss stays unknown, so the match is on the whole extension.
  EXPECT_EQ(platform::imaging::FormatFromExtension("thx"), platform::imaging::TImageFormat::Unknown);
}
