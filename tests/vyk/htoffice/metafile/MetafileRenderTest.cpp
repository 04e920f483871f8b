// The fixture metafiles converted and checked with outside tools: every picture is
// well-formed XML (xmllint); rendered by rsvg-convert each shows its known drawing
// (shapes, text, EMF+ records, bitmap records) at sample points and in sample regions,
// and the WMF shapes match wmf2gd's rendering of the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"

namespace tests::metafile {
namespace {

namespace fs = std::filesystem;

#define REQUIRE_TOOL(name)                          \
  if (platform::process::FindProgram(name).empty()) \
  GTEST_SKIP() << name << " is not installed (scripts/setup.sh installs it)"

// A sample matches when no channel is off by more than this (antialiased edges and the
// gradient's interpolation aside, the samples sit inside flat areas).
constexpr int kChannelTolerance = 40;

std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }

// A picture as 8-bit RGB rows over white, through ImageMagick.
struct TPixels {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t At(int X, int Y) const {
    const size_t i = (static_cast<size_t>(Y) * Width + X) * 3;
    return uint32_t{Rgb[i]} << 16 | uint32_t{Rgb[i + 1]} << 8 | Rgb[i + 2];
  }
};

TPixels ReadPixels(const fs::path& Png) {
  TPixels out;
  std::unique_ptr<FILE, int (*)(FILE*)> size(
      popen(("identify -format '%w %h' " + Quoted(Png) + " 2>/dev/null").c_str(), "r"), pclose);
  if (!size || std::fscanf(size.get(), "%d %d", &out.Width, &out.Height) != 2) return {};
  const std::string command =
      "convert " + Quoted(Png) + " -background white -flatten -depth 8 rgb:- 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  uint8_t buffer[65536];
  size_t n;
  while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    out.Rgb.insert(out.Rgb.end(), buffer, buffer + n);
  if (out.Rgb.size() != static_cast<size_t>(out.Width) * out.Height * 3) return {};
  return out;
}

bool Near(uint32_t A, uint32_t B) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((A >> shift) & 0xFF) - static_cast<int>((B >> shift) & 0xFF)) > kChannelTolerance)
      return false;
  return true;
}

// Pixels of the region darker than mid grey.
int DarkPixels(const TPixels& P, int X1, int Y1, int X2, int Y2) {
  int n = 0;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x) {
      const uint32_t c = P.At(x, y);
      if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) ++n;
    }
  return n;
}

struct TSample {
  int X, Y;
  uint32_t Rgb;
};

struct TRegion {
  int X1, Y1, X2, Y2;
  bool Inked;  // holds text (dark pixels), or none at all
};

struct TRenderCase {
  TFixture (*Make)();
  int Width, Height;
  std::vector<TSample> Samples;
  std::vector<TRegion> Regions;
};

const TRenderCase kRenderCases[] = {
    {ShapesEmf, 200, 150,
     {{35, 30, 0xFF0000}, {100, 30, 0x0000FF}, {72, 12, 0xFFFFFF}, {165, 30, 0x00A000},
      {141, 11, 0xFFFFFF}, {12, 75, 0xF90006}, {50, 75, 0x800080}, {88, 75, 0x0600F9}, {140, 100, 0xFFFF00},
      {120, 80, 0xFFFFFF}, {140, 80, 0xFFFFFF}, {175, 75, 0xFF00FF}, {175, 58, 0xFFFFFF}, {50, 110, 0x404040},
      {50, 106, 0xFFFFFF}, {35, 132, 0x80FFFF}, {195, 145, 0xFFFFFF}},
     {}},
    {MappingEmf, 200, 200,
     {{40, 40, 0xFF0000}, {140, 40, 0xFF0000}, {40, 140, 0xFF0000}, {140, 140, 0xFF0000}, {90, 90, 0xFFFFFF},
      {65, 40, 0xFFFFFF}, {40, 65, 0xFFFFFF}, {165, 165, 0xFFFFFF}, {21, 21, 0xFF0000}, {59, 59, 0xFF0000}},
     {}},
    {TextEmf, 200, 100,
     {},
     // Top-aligned text hangs below y 10; baseline text sits above y 60; centred text
     // spreads around x 150; clipped text stops at y 80.
     {{10, 12, 50, 30, true}, {0, 0, 199, 8, false}, {10, 45, 60, 59, true}, {10, 62, 60, 68, false},
      {125, 12, 149, 30, true}, {151, 12, 175, 30, true}, {176, 0, 199, 40, false}, {10, 71, 80, 79, true},
      {0, 81, 199, 99, false}}},
    {ShapesWmf, 200, 150,
     {{50, 40, 0x00FF00}, {40, 115, 0xFF0000}, {155, 35, 0x0000FF}, {130, 127, 0xFF0000}, {105, 90, 0xFFFFFF},
      {170, 120, 0xFFFFFF}},
     {}},
    {TextWmf, 200, 100,
     {},
     // "Arial" from (10, 10), the Symbol font's "abc" from (110, 10), and the four
     // letters of "wide" 20 pixels apart from (10, 60).
     {{10, 12, 60, 30, true}, {110, 12, 140, 30, true}, {10, 62, 21, 80, true}, {30, 62, 41, 80, true},
      {50, 62, 61, 80, true}, {70, 62, 81, 80, true}, {90, 50, 199, 99, false}, {0, 0, 199, 8, false}}},
    {PlusEmf, 200, 150,
     // The picture's corners keep their colours; shapes.emf's red box lands at
     // (114,104)-(134,120).
     {{30, 25, 0xFF0000}, {100, 30, 0x0000FF}, {70, 45, 0xFFFFFF}, {170, 20, 0x00A000}, {170, 45, 0x00A000},
      {152, 40, 0xFFFFFF}, {25, 75, 0xFF00FF}, {45, 75, 0xFFFFFF}, {65, 75, 0xFF00FF}, {12, 102, 0xFF0000},
      {48, 102, 0x00FF00}, {12, 138, 0x0000FF}, {124, 112, 0xFF0000}, {60, 120, 0xFFFFFF}},
     // "EMF+" hangs below the top of its box at y 60.
     {{100, 62, 160, 85, true}, {100, 53, 199, 58, false}}},
    {DualEmf, 100, 100, {{30, 30, 0x0000FF}, {75, 25, 0x00A000}, {55, 55, 0xFFFFFF}, {75, 45, 0xFFFFFF}}, {}},
    {BitmapsEmf, 200, 150,
     {{12, 12, 0xFF0000}, {48, 12, 0x00FF00}, {12, 48, 0x0000FF}, {48, 48, 0xFFFFFF}, {62, 12, 0xFF0000},
      {98, 48, 0xFFFFFF}, {62, 48, 0x0000FF}, {112, 12, 0xFF0000}, {130, 30, 0xFFFFFF}, {130, 12, 0xFFFFFF},
      {30, 80, 0xFFFF00}, {12, 62, 0xFFFFFF}, {80, 80, 0x7F7FFF}, {112, 62, 0xFF0000}, {148, 98, 0xFFFFFF},
      {80, 115, 0x000000}, {160, 115, 0xFFFFFF}},
     {}},
    {BitmapsWmf, 200, 150,
     {{12, 12, 0xFF0000}, {48, 12, 0x00FF00}, {12, 48, 0x0000FF}, {62, 12, 0xFF0000}, {98, 12, 0x00FF00},
      {112, 48, 0x0000FF}, {148, 48, 0xFFFFFF}, {170, 30, 0xFFFFFF}},
     {}},
};

class MetafileRender : public ::testing::TestWithParam<TRenderCase> {};

TEST_P(MetafileRender, ShowsTheKnownDrawing) {
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("convert");
  const TRenderCase& c = GetParam();
  vyk::tests::TPDFTestImageConverter::TScope converter;
  const TFixture fixture = c.Make();
  const std::string svg = Svg(fixture.Bytes);
  EXPECT_EQ(XmlProblems(svg), "");
  TempDir dir;
  ASSERT_TRUE(RenderSvg(svg, dir / "picture.png"));
  const TPixels p = ReadPixels(dir / "picture.png");
  ASSERT_EQ(p.Width, c.Width);
  ASSERT_EQ(p.Height, c.Height);
  for (const TSample& s : c.Samples)
    EXPECT_TRUE(Near(p.At(s.X, s.Y), s.Rgb)) << fixture.Name << " at " << s.X << "," << s.Y << ": " << std::hex
                                             << p.At(s.X, s.Y) << " for " << s.Rgb;
  for (const TRegion& r : c.Regions) {
    const int dark = DarkPixels(p, r.X1, r.Y1, r.X2, r.Y2);
    if (r.Inked)
      EXPECT_GT(dark, 4) << fixture.Name << " region " << r.X1 << "," << r.Y1;
    else
      EXPECT_EQ(dark, 0) << fixture.Name << " region " << r.X1 << "," << r.Y1;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileRender, ::testing::ValuesIn(kRenderCases), [](const auto& Info) {
  std::string name = Info.param.Make().Name;
  for (char& ch : name)
    if (ch == '.') ch = '_';
  return name;
});

TEST(MetafileRender, WmfShapesMatchAnOutsideReader) {
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("wmf2gd");
  REQUIRE_TOOL("convert");
  const TFixture fixture = ShapesWmf();
  TempDir dir;
  WriteFileText(dir / "shapes.wmf", std::string(fixture.Bytes.begin(), fixture.Bytes.end()));
  ASSERT_EQ(std::system(("wmf2gd --maxwidth=200 --maxheight=150 --maxsize -o " + Quoted(dir / "gd.png") + " " +
                         Quoted(dir / "shapes.wmf") + " >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_TRUE(RenderSvg(Svg(fixture.Bytes), dir / "ours.png"));
  const TPixels gd = ReadPixels(dir / "gd.png"), ours = ReadPixels(dir / "ours.png");
  ASSERT_EQ(gd.Width, 200);
  ASSERT_EQ(gd.Height, 150);
  ASSERT_EQ(ours.Width, 200);
  ASSERT_EQ(ours.Height, 150);
  // The outside reader draws one-pixel outlines without antialiasing, where ours spread
  // over two pixels: the pictures are compared block by block, each block of 4 x 4
  // pixels by its average colour. It leaves ellipses unfilled: the blocks of their box
  // are left out.
  const auto average = [](const TPixels& P, int BX, int BY) {
    uint32_t sum[3] = {0, 0, 0};
    for (int y = BY * 4; y < BY * 4 + 4; ++y)
      for (int x = BX * 4; x < BX * 4 + 4; ++x)
        for (int c = 0; c < 3; ++c) sum[c] += (P.At(x, y) >> (16 - 8 * c)) & 0xFF;
    return (sum[0] / 16) << 16 | (sum[1] / 16) << 8 | sum[2] / 16;
  };
  int differing = 0, counted = 0;
  for (int by = 0; by < 150 / 4; ++by)
    for (int bx = 0; bx < 200 / 4; ++bx) {
      if (bx >= 27 && bx <= 38 && by >= 27 && by <= 36) continue;
      ++counted;
      if (!Near(average(gd, bx, by), average(ours, bx, by))) ++differing;
    }
  EXPECT_LT(differing, counted / 100) << differing << " of " << counted << " blocks differ";
}

TEST(MetafileRender, EveryFixtureIsWellFormed) {
  for (const TFixture& f : AllFixtures()) {
    const std::string svg = Svg(f.Bytes);
    ASSERT_NE(svg, "") << f.Name;
    EXPECT_EQ(XmlProblems(svg), "") << f.Name;
  }
}

}  // namespace
}  // namespace tests::metafile
