// The fixture pictures convert to svg that xmllint accepts and rsvg-convert draws as
// the picture shows (the renders were looked at; these are samples of them).
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "tests/vyk/htoffice/pict/PictFixtures.h"
#include "tests/vyk/htoffice/pict/PictTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"

namespace tests::pict {
namespace {

std::vector<uint8_t> Bytes(const std::string& S) { return {S.begin(), S.end()}; }

struct TSample {
  int X, Y;
  uint32_t Rgb;
};

void ExpectRendering(const std::string& Name, const std::vector<uint8_t>& Picture,
                     const std::vector<TSample>& Samples) {
  const TConverterScope converter;
  const std::string svg = Pict(Picture);
  ASSERT_EQ(metafile::XmlProblems(svg), "") << svg.substr(0, 400);
  TempDir dir;
  const std::filesystem::path png = dir / (Name + ".png");
  ASSERT_TRUE(metafile::RenderSvg(svg, png));
  const std::unique_ptr<vyk::THtBitmapData> b = vyk::DecodeBitmapData(Bytes(ReadFileText(png)));
  ASSERT_TRUE(b);
  for (const TSample& s : Samples) {
    const uint32_t p = b->GetPixel(s.X, s.Y);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>(p >> shift & 0xFF), static_cast<int>(s.Rgb >> shift & 0xFF), 40)
          << Name << " at " << s.X << "," << s.Y << ": " << std::hex << p;
  }
}

TEST(PictRender, Shapes) {
  ExpectRendering("shapes", ShapesFixture(),
                  {{35, 35, 0x0000FF},    // the blue square
                   {115, 10, 0xFF0000},   // the ring's top
                   {115, 35, 0xFFFFFF},   // inside the ring
                   {200, 35, 0x00A000},   // the rounded rectangle
                   {172, 12, 0xFFFFFF},   // its rounded corner
                   {40, 100, 0xFF8000},   // the triangle
                   {125, 125, 0x800080},  // the wedge, right and below the centre
                   {95, 95, 0xFFFFFF},    // not the wedge's other quarters
                   {120, 150, 0x000000},  // the bottom line
                   {180, 130, 0x008080},  // the bar inside its clip
                   {155, 130, 0xFFFFFF},  // the bar outside its clip
                   {5, 5, 0xFFFFFF}});
}

TEST(PictRender, Bitmaps) {
  ExpectRendering("bitmaps", BitmapsFixture(),
                  {{7, 20, 0xFF0000}, {17, 20, 0x00FF00}, {27, 20, 0x0000FF}, {42, 20, 0xFFFF00},
                   {55, 5, 0x000080}, {94, 5, 0xEA0080}, {55, 44, 0x00EA80},
                   {106, 6, 0xFFFFFF}, {114, 6, 0x000000}, {106, 14, 0x000000}});
}

}  // namespace
}  // namespace tests::pict
