// Boxes with borders of every style, radii, gradients, background images and shadows painted on the
// raster canvas against their reference pictures. With TESSIVO_WRITE_REFERENCES=1 the
// test writes the pictures instead (they are checked by eye before they are committed).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {
namespace {

using platform::graphics::TSurface;

constexpr int kChannelTolerance = 24;
// The share of pixels allowed to differ. A 320 x 120 picture has 38400 pixels, which gives 76.8,
// cut to 76 by the cast in the test.
constexpr double kOutlierShare = 0.002;

// Serves one picture, an 8 x 8 checker of orange and white, for "checker.png".
class TCheckerDocument : public THtDocument {
 public:
  // The document owns the image, and GetImage hands out a plain pointer to it, so the picture must
  // not be used after the document is gone. If no box asked for it, the pointer is still null and
  // the delete does nothing.
  ~TCheckerDocument() override { delete FChecker; }
  THtImage* GetImage(const String& Url, TElement*, bool) override {
    if (Url != u"checker.png") return nullptr;
    // Made at the first request and then shared by later ones. If encoding fails, the field stays
    // null, so the next request tries again.
    if (!FChecker) {
      THtBitmapData bmp(8, 8, 32);
      // The integer divisions cut the bitmap into four squares of 4 x 4. Pixel 0, 0 gives 0 and is
      // white; pixel 4, 0 gives 1 and is orange.
      for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) bmp.SetPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFFF8C00u : 0xFFFFFFFFu);
      THtBytes png;
      auto conv = THtDocumentConverter::ImageConverter();
      if (!conv || !conv->EncodePNG(bmp, png)) return nullptr;
      FChecker = THtCanvasGP::ClassInfo.ImageClass()->CreateFromData(png);
    }
    return FChecker;
  }

 private:
  THtImage* FChecker = nullptr;
};

// A style together with the box's outer rectangle on the canvas. The style carries neither size
// nor place, as Paint sets the geometry itself.
struct TBox {
  const char16_t* Style;
  float X, Y, W, H;
};

// Name serves twice: as the name of the reference file and, with its dashes replaced, as the name
// of the test.
struct TPicture {
  const char* Name;
  int32_t Width, Height;
  std::vector<TBox> Boxes;
};

// A new box needs room for what is painted outside its rectangle. The outlined box at 20, 85
// reaches 6 px further on all sides, from 14, 79 to 106, 116, which still fits into 320 x 120. A
// new entry also needs its reference file, or the test fails when reading it.
const std::vector<TPicture>& Pictures() {
  static const std::vector<TPicture> pictures = {
      {"borders-radii",
       320,
       120,
       {{u"background:#4080ff;border:4px solid #203060;border-radius:12px", 10, 10, 90, 60},
        {u"background:#ffd040;border:3px solid #a00000", 115, 10, 90, 60},
        {u"background:#60c060;border-radius:30px 4px", 220, 10, 90, 60},
        {u"outline:2px dashed #800080;outline-offset:4px;background:#e0e0e0", 20, 85, 80, 25},
        {u"border-top:6px solid #000;border-left:2px solid #f00;background:#fff0f0", 130, 85, 70, 25}}},
      {"gradients",
       320,
       120,
       {{u"background:linear-gradient(to right, #ff0000, #0000ff);border-radius:10px", 10, 10, 90, 60},
        {u"background:radial-gradient(circle, #ffff00, #008000)", 115, 10, 90, 60},
        {u"background:linear-gradient(45deg, #000 0%, #fff 50%, #f80 100%)", 220, 10, 90, 60},
        {u"background:linear-gradient(#00f, #0ff);background-size:20px 20px", 10, 80, 140, 30},
        {u"background:radial-gradient(ellipse closest-side, #f0f, transparent)", 170, 80, 140, 30}}},
      {"images-shadows",
       320,
       130,
       {{u"background:#fff url(checker.png)", 10, 10, 90, 60},
        {u"background:url(checker.png) no-repeat center;background-color:#ccf;border-radius:14px", 115, 10, 90, 60},
        {u"background:#efe url(checker.png) no-repeat right bottom;background-size:32px 32px;border:2px solid #333",
         220, 10, 90, 60},
        {u"background:#fff;box-shadow:4px 4px 6px #404040", 20, 85, 80, 30},
        {u"background:linear-gradient(#fff, #9cf);box-shadow:0 3px 8px #0000c0;border-radius:8px", 130, 85, 80, 30}}},
      {"border-styles",
       320,
       155,
       {{u"border:3px dotted #c00000", 10, 10, 90, 40},
        {u"border:3px dashed #0000c0", 115, 10, 90, 40},
        {u"border:6px double #006000", 220, 10, 90, 40},
        {u"border:6px groove #808080", 10, 60, 90, 40},
        {u"border:6px ridge #808080", 115, 60, 90, 40},
        {u"border:4px inset #4060a0", 220, 60, 40, 40},
        {u"border:4px outset #4060a0", 270, 60, 40, 40},
        {u"border:5px solid;border-color:#f00 #0a0 #00f #fa0", 10, 110, 90, 35},
        {u"border:4px solid #603;border-radius:16px 4px 16px 4px", 115, 110, 90, 35},
        {u"border:3px solid #088;border-radius:50%", 220, 110, 40, 40},
        {u"border:6px double #000;border-top-color:transparent", 270, 110, 40, 40}}},
  };
  return pictures;
}

std::filesystem::path ReferenceFile(const TPicture& P) {
  return ::tests::DataDir() / "htmldraw" / "paint" / (std::string(P.Name) + ".png");
}

// Parses the boxes as divs with the ids b0, b1 and so on, then gives them their geometry by hand
// instead of running a layout, and draws them one by one onto a white canvas.
std::unique_ptr<TSurface> Paint(const TPicture& P) {
  String html;
  for (size_t i = 0; i < P.Boxes.size(); ++i)
    html += u"<div id=b" + platform::AsciiToString(std::to_string(i)) + u" style='" + P.Boxes[i].Style + u"'></div>";
  TCheckerDocument doc;
  doc.Parse(html);
  ::tests::TGPScene scene(P.Width, P.Height);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.Surface = &scene.Canvas;
  for (size_t i = 0; i < P.Boxes.size(); ++i) {
    const TBox& b = P.Boxes[i];
    const String id = u"b" + platform::AsciiToString(std::to_string(i));
    TElement* e = nullptr;
    // Searches the nodes in document order and stops at the first match. The result is used
    // without a check, so the ids written above and looked up here must stay the same.
    for (THtNode* n = &doc; n && !e; n = n->NextNode())
      if (n->Attributes() && n->GetAttribute(u"id") == id) e = TElement::From(n);
    e->OuterRect = {b.X, b.Y, b.X + b.W, b.Y + b.H};
    // With no margins the border box fills the whole outer rectangle, so the TBox numbers are the
    // painted ones.
    e->MarginLeft = e->MarginTop = e->MarginRight = e->MarginBottom = 0;
    // The style numbers its sides clockwise from the top: 0 top, 1 right, 2 bottom, 3 left.
    e->BorderTop = e->BaseStyle()->BorderWidthPxOf(0);
    e->BorderRight = e->BaseStyle()->BorderWidthPxOf(1);
    e->BorderBottom = e->BaseStyle()->BorderWidthPxOf(2);
    e->BorderLeft = e->BaseStyle()->BorderWidthPxOf(3);
    // The inner size is what the borders leave: a 90 x 60 box with 4 px borders has 82 x 52
    // inside.
    e->InnerWidth = b.W - e->BorderLeft - e->BorderRight;
    e->InnerHeight = b.H - e->BorderTop - e->BorderBottom;
    THtDrawInfo di;
    di.ZIndex = e->BaseStyle()->ZIndex;
    e->Draw(nullptr, di);
  }
  // The canvas belongs to scene, which is declared after doc and so destroyed before it. The
  // document must not keep the pointer beyond this point.
  doc.Surface = nullptr;
  scene.End();
  // The scene's own surface goes away with the scene, so the caller gets a copy.
  return scene.Surface.Copy();
}

class TElementPicture : public testing::TestWithParam<TPicture> {};

TEST_P(TElementPicture, MatchesItsReference) {
  const TPicture& p = GetParam();
  auto drawn = Paint(p);
  if (::tests::WritingReferences()) {
    std::filesystem::create_directories(ReferenceFile(p).parent_path());
    ASSERT_TRUE(drawn->WritePng(ReferenceFile(p).string()));
    // Skipping keeps a run that writes pictures from being counted as a passed comparison.
    GTEST_SKIP() << "written " << ReferenceFile(p);
  }
  auto reference = TSurface::ReadPng(ReferenceFile(p).string());
  // An assertion, because the reference is dereferenced in the next step.
  ASSERT_TRUE(reference) << ReferenceFile(p);
  EXPECT_LE(::tests::Outliers(*drawn, *reference, kChannelTolerance),
            static_cast<int64_t>(kOutlierShare * drawn->Width() * drawn->Height()));
}

INSTANTIATE_TEST_SUITE_P(Boxes, TElementPicture, testing::ValuesIn(Pictures()),
                         [](const testing::TestParamInfo<TPicture>& Info) {
                           // Google Test accepts only letters, digits and underscores in these
                           // names, so "borders-radii" becomes "borders_radii".
                           std::string n = Info.param.Name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vyk::tests
