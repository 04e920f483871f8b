// Metafile pictures inside documents: EMF and WMF bytes load as pictures the canvases
// play, and a page that draws them paints on the raster canvas as its reference
// picture shows. With TESSIVO_WRITE_REFERENCES=1 the pictures are written instead (they
// are checked by eye before they are committed).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/ImageGP.h"
#include "vyk/htcanvasGDIP/PageGP.h"
#include "vyk/htoffice/metafile/MetafilePicture.h"

namespace tests::metafile {
namespace {

using platform::graphics::TSurface;
using vyk::THtBytes;

// Pixels may differ by this much in a channel, and this share of pixels by more.
constexpr int kChannelTolerance = 24;
constexpr double kOutlierShare = 0.002;

THtBytes Bytes(const TFixture& F) { return THtBytes(F.Bytes.begin(), F.Bytes.end()); }

uint32_t Rgb(const TSurface& S, int32_t X, int32_t Y) { return StraightPixel(S, X, Y) & 0xFFFFFF; }

bool Near(uint32_t A, uint32_t B) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((A >> shift) & 0xFF) - static_cast<int>((B >> shift) & 0xFF)) > kChannelTolerance)
      return false;
  return true;
}

struct TSample {
  int32_t X, Y;
  uint32_t Rgb;
};

struct TDocumentCase {
  const char* Name;
  TFixture (*Make)();
  // Points of the picture (at its own size of 200 x 150) and their colours.
  std::vector<TSample> Samples;
};

const TDocumentCase kDocuments[] = {
    {"document-emf", ShapesEmf,
     // The gradient runs from red on the left to blue on the right.
     {{35, 30, 0xFF0000}, {100, 30, 0x0000FF}, {165, 30, 0x00A000}, {140, 100, 0xFFFF00}, {175, 75, 0xFF00FF},
      {12, 75, 0xF00010}, {88, 75, 0x1000F0}}},
    {"document-wmf", ShapesWmf, {{50, 40, 0x00FF00}, {40, 120, 0xFF0000}, {155, 40, 0x0000FF}, {130, 128, 0xFF0000}}},
    {"document-emf-bitmaps", BitmapsEmf,
     {{15, 15, 0xFF0000}, {45, 15, 0x00FF00}, {15, 45, 0x0000FF}, {65, 15, 0xFF0000}, {30, 80, 0xFFFF00},
      {80, 80, 0x7F7FFF}, {80, 115, 0x000000}}},
};

// Where the page draws the picture: at its own size, and at half its size beside it.
constexpr vyk::TRectF kFull{20, 40, 220, 190}, kHalf{240, 40, 340, 115};

// A page of 100 x 60 mm at 96 dots an inch, framed in grey, with the picture drawn
// twice, painted on the raster canvas.
std::unique_ptr<TSurface> PaintDocument(const THtBytes& Picture) {
  vyk::THtPageGP page(100, 60, 1, 96);
  EXPECT_NE(page.MetaCanvas, nullptr);
  if (!page.MetaCanvas) return nullptr;
  {
    vyk::THtCanvasGP canvas;
    vyk::THtCanvasScene scene;
    scene.Init({0, 0, page.WidthPx, page.HeightPx}, static_cast<platform::graphics::TPaintTarget*>(page.MetaCanvas.get()));
    canvas.BeginScene(scene);
    canvas.FillRectangle(canvas.GetBrush(0xFFFFFFFF), 0, 0, static_cast<float>(page.WidthPx),
                         static_cast<float>(page.HeightPx));
    canvas.DrawRectangle(canvas.GetPen(0xFF808080, 2), 5, 5, static_cast<float>(page.WidthPx) - 10,
                         static_cast<float>(page.HeightPx) - 10);
    std::unique_ptr<vyk::THtImage> image(canvas.ClassType()->ImageClass()->CreateFromData(Picture));
    canvas.DrawImage(image.get(), kFull, 1);
    canvas.DrawImage(image.get(), kHalf, 1);
    canvas.EndScene();
  }
  std::unique_ptr<vyk::THtImage> shown(page.AsImage(0, 0));
  auto* pixels = dynamic_cast<vyk::THtImageGP*>(shown.get());
  if (!pixels || !pixels->GPImage) return nullptr;
  return pixels->GPImage->Copy();
}

class TMetafileDocument : public testing::TestWithParam<TDocumentCase> {};

TEST_P(TMetafileDocument, PaintsAsItsReferencePicture) {
  const TDocumentCase& c = GetParam();
  vyk::tests::TPDFTestImageConverter::TScope converter;
  const std::unique_ptr<TSurface> drawn = PaintDocument(Bytes(c.Make()));
  ASSERT_NE(drawn, nullptr);
  // The picture shows its drawing where the page put it, at both sizes.
  for (const TSample& s : c.Samples) {
    const int32_t x = static_cast<int32_t>(kFull.Left) + s.X, y = static_cast<int32_t>(kFull.Top) + s.Y;
    EXPECT_TRUE(Near(Rgb(*drawn, x, y), s.Rgb)) << c.Name << " at " << s.X << "," << s.Y << ": " << std::hex
                                                << Rgb(*drawn, x, y);
    const int32_t hx = static_cast<int32_t>(kHalf.Left) + s.X / 2, hy = static_cast<int32_t>(kHalf.Top) + s.Y / 2;
    EXPECT_TRUE(Near(Rgb(*drawn, hx, hy), s.Rgb)) << c.Name << " at half size " << s.X << "," << s.Y << ": "
                                                  << std::hex << Rgb(*drawn, hx, hy);
  }
  // Nothing spills out of the boxes: the page stays white between and below them.
  for (const TSample& blank : {TSample{230, 100, 0xFFFFFF}, TSample{300, 150, 0xFFFFFF}, TSample{120, 205, 0xFFFFFF}})
    EXPECT_EQ(Rgb(*drawn, blank.X, blank.Y), blank.Rgb) << c.Name << " at " << blank.X << "," << blank.Y;

  const std::filesystem::path reference = DataDir() / "metafile" / (std::string(c.Name) + ".png");
  if (WritingReferences()) {
    std::filesystem::create_directories(reference.parent_path());
    ASSERT_TRUE(drawn->WritePng(reference.string()));
    GTEST_SKIP() << "written " << reference;
  }
  const auto pinned = TSurface::ReadPng(reference.string());
  ASSERT_TRUE(pinned) << reference;
  EXPECT_LE(Outliers(*drawn, *pinned, kChannelTolerance),
            static_cast<int64_t>(kOutlierShare * drawn->Width() * drawn->Height()))
      << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, TMetafileDocument, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<TDocumentCase>& Info) {
                           std::string name = Info.param.Name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// A metafile loads as a vector picture of its own size; bytes that only start like one
// leave the picture unloaded.
TEST(MetafilePicture, LoadsAtItsSizeOrNotAtAll) {
  for (const TFixture& f : {ShapesEmf(), ShapesWmf()}) {
    std::unique_ptr<vyk::THtImage> image(vyk::THtCanvasGP::ClassInfo.ImageClass()->CreateFromData(Bytes(f)));
    ASSERT_NE(image, nullptr) << f.Name;
    EXPECT_EQ(image->ImageFormat, vyk::ifMetafile) << f.Name;
    EXPECT_TRUE(image->IsLoaded()) << f.Name;
    EXPECT_TRUE(image->IsVector) << f.Name;
    EXPECT_EQ(image->Width, 200) << f.Name;
    EXPECT_EQ(image->Height, 150) << f.Name;
  }
  THtBytes broken = Bytes(ShapesEmf());
  broken.resize(100);
  std::unique_ptr<vyk::THtImage> image(vyk::THtCanvasGP::ClassInfo.ImageClass()->CreateFromData(broken));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ImageFormat, vyk::ifMetafile);
  EXPECT_FALSE(image->IsLoaded());
}

// A metafile whose bitmap record carries another metafile as its picture, Levels deep,
// around shapes.emf.
THtBytes Nested(int Levels) {
  TBytes inner = ShapesEmf().Bytes;
  for (int level = 0; level < Levels; ++level) {
    TEmf e(Rectl(0, 0, 200, 150));
    e.Raw(81, StretchDibBits(0, 0, 200, 150, 0x00CC0020, EmbeddedDib(5, inner)));
    inner = e.Bytes();
  }
  return THtBytes(inner.begin(), inner.end());
}

// Pictures inside pictures draw down to a depth and stop there, however deep they go.
TEST(MetafilePicture, PicturesInsidePicturesStopAtADepth) {
  for (const auto& [levels, drawn] : {std::pair{2, true}, std::pair{40, false}}) {
    TGPScene s(200, 150);
    s.Canvas.Clear(0xFFFFFFFF);
    std::unique_ptr<vyk::THtImage> image(s.Canvas.ClassType()->ImageClass()->CreateFromData(Nested(levels)));
    ASSERT_TRUE(image->IsLoaded()) << levels;
    s.Canvas.DrawImage(image.get(), {0, 0, 200, 150}, 1);
    s.End();
    // shapes.emf's red box.
    EXPECT_EQ(Near(StraightPixel(s.Surface, 35, 30) & 0xFFFFFF, 0xFF0000), drawn) << levels << " levels";
  }
}

// Dark pixels of the surface in the box.
int DarkPixels(const TSurface& S, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  int n = 0;
  for (int32_t y = Y1; y <= Y2; ++y)
    for (int32_t x = X1; x <= X2; ++x) {
      const uint32_t c = StraightPixel(S, x, y);
      n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128;
    }
  return n;
}

// The text of text.emf is drawn in its places: top-aligned text below y 10, baseline
// text above y 60, centred text on both sides of x 150, clipped text cut at y 80.
TEST(MetafilePicture, TextIsDrawnInItsPlaces) {
  TGPScene s(200, 100);
  s.Canvas.Clear(0xFFFFFFFF);
  std::unique_ptr<vyk::THtImage> image(s.Canvas.ClassType()->ImageClass()->CreateFromData(Bytes(TextEmf())));
  s.Canvas.DrawImage(image.get(), {0, 0, 200, 100}, 1);
  s.End();
  EXPECT_GT(DarkPixels(s.Surface, 10, 12, 50, 30), 4);
  EXPECT_EQ(DarkPixels(s.Surface, 0, 0, 199, 8), 0);
  EXPECT_GT(DarkPixels(s.Surface, 10, 45, 60, 59), 4);
  EXPECT_EQ(DarkPixels(s.Surface, 10, 62, 60, 68), 0);
  EXPECT_GT(DarkPixels(s.Surface, 125, 12, 149, 30), 4);
  EXPECT_GT(DarkPixels(s.Surface, 151, 12, 175, 30), 4);
  EXPECT_GT(DarkPixels(s.Surface, 10, 71, 80, 79), 4);
  EXPECT_EQ(DarkPixels(s.Surface, 0, 81, 199, 99), 0);
}

// The svg the converter writes read back: size, fitting and what the reader skips.
TEST(MetafilePicture, ReadsTheConvertersSvg) {
  EXPECT_EQ(vyk::THtMetafilePicture::FromSvg(u"<svg width=\"0\" height=\"10\"/>"), nullptr);
  EXPECT_EQ(vyk::THtMetafilePicture::FromSvg(u"<svg width=\"10\" height=\"10\""), nullptr);
  EXPECT_EQ(vyk::THtMetafilePicture::FromSvg(u"<svg width=\"1e30\" height=\"10\"/>"), nullptr);
  const auto picture = vyk::THtMetafilePicture::FromSvg(
      u"<svg width=\"40\" height=\"20\" viewBox=\"0 0 20 10\" preserveAspectRatio=\"none\">"
      u"<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/><foreignObject/>"
      u"<g transform=\"translate(10, 0)\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000ff80\"/></g>"
      u"</svg>");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width, 40);
  EXPECT_EQ(picture->Height, 20);
  TGPScene s(40, 20);
  s.Canvas.Clear(0xFFFFFFFF);
  picture->Draw(s.Canvas, 1);
  s.End();
  EXPECT_EQ(StraightPixel(s.Surface, 10, 10), 0xFFFF0000u);
  // Half-transparent blue over white.
  EXPECT_TRUE(Near(StraightPixel(s.Surface, 30, 10) & 0xFFFFFF, 0x7F7FFF)) << std::hex << StraightPixel(s.Surface, 30, 10);
}

}  // namespace
}  // namespace tests::metafile
