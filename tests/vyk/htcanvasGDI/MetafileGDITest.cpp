// The reference canvas drawing a small page into an enhanced metafile: boxes, text in
// a pinned font, a picture and a translucent fill. The records pass libuemf's parser,
// solid boxes and text are vector records, the picture and the translucent fill are
// bitmap records of what was drawn, and the text's advances are the canvas's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "tests/platform/graphics/EmfReadBack.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/ImageGDI.h"
#include "vyk/htcanvasGDI/PageMetafileGDI.h"
#include "vyk/htcanvasGDI/PenGDI.h"

namespace tests {
namespace {

using platform::graphics::TEmfRecorder;
using platform::graphics::TEmfWriter;
using platform::graphics::TGraphics;
using platform::graphics::TSurface;

TEST(THtCanvasGDIMetafile, APageOfBoxesTextAndAPicture) {
  TSurface page(200, 150);
  TGraphics g(page);
  g.Clear(0xFFFFFFFF);
  TEmfWriter writer(200, 150, 96);
  TEmfRecorder recorder(writer, page);
  g.SetListener(&recorder);

  TGdiFonts fonts;
  vyk::THtFontGDI* font = fonts.Get(u"Arial", 16);
  vyk::THtCanvasGDI canvas;
  vyk::THtCanvasScene scene;
  scene.Init({0, 0, 200, 150}, static_cast<platform::graphics::TPaintTarget*>(&g));
  canvas.BeginScene(scene);
  canvas.FillRectangle(canvas.GetBrush(0xFF2060A0), 10, 10, 80, 30);
  vyk::THtTextStyle style;
  style.Color = 0xFF000000;
  canvas.DrawString(u"Hello", {10, 50, 190, 80}, font, style, 1, -1);
  // A 2 x 2 picture of one colour, stretched.
  vyk::THtImageGDI image;
  TSurface pixels(2, 2);
  pixels.Flush();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) std::memcpy(pixels.Rows() + y * pixels.Stride() + x * 4, "\x00\x80\x00\xFF", 4);
  pixels.MarkDirty();
  image.GPImage = std::make_shared<TSurface>(2, 2);
  {
    TGraphics copy(*image.GPImage);
    copy.DrawImage(pixels, {0, 0, 2, 2}, {0, 0, 2, 2});
  }
  image.Loaded = true;
  image.Width = image.Height = 2;
  canvas.DrawImage(&image, {120, 10, 160, 50}, 1);
  canvas.FillRectangle(canvas.GetBrush(0x80FF0000), 100, 90, 50, 40);
  canvas.EndScene();
  g.SetListener(nullptr);

  ASSERT_TRUE(writer.Ok());
  const emf::TReadBack r = emf::ReadBack(writer.Finish());
  EXPECT_EQ(r.Error, "");
  // The solid box is a vector fill in its colour.
  EXPECT_TRUE(emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #2060a0")) << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_FILLPATH"), std::string::npos) << r.Dump;
  // The text: glyph indices of the pinned face, advancing as the canvas measures.
  EXPECT_NE(r.Dump.find("U_EMR_EXTCREATEFONTINDIRECTW Liberation Sans -16 400"), std::string::npos) << r.Dump;
  std::string glyphs;
  for (char16_t c : std::u16string(u"Hello"))
    glyphs += (glyphs.empty() ? "" : ",") + std::to_string(font->Font->Face()->GlyphIndex(c));
  EXPECT_NE(r.Dump.find(" glyphs=" + glyphs + " dx0="), std::string::npos) << r.Dump;
  const float measured = vyk::THtCanvasGDI::ClassInfo.MeasureString(u"H", font, style, 1, 1, -1);
  EXPECT_NE(r.Dump.find(" dx0=" + std::to_string(static_cast<int>(std::lround(measured)))), std::string::npos)
      << measured << "\n" << r.Dump;
  // The picture and the translucent box as bitmap records of what was drawn there.
  EXPECT_NE(r.Dump.find("U_EMR_STRETCHDIBITS dest=120,10 40x40 dib=40x40x32 first=ff008000"), std::string::npos)
      << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_STRETCHDIBITS dest=100,90 50x40 dib=50x40x32 first=ffff7f7f"), std::string::npos)
      << r.Dump;
  EXPECT_EQ(emf::Rect(r.Header.rclFrame), "0,0,5291,3968");
}

TEST(HtPlayToMetafile, PageSizes) {
  struct TCase {
    float W, H;
    int32_t DPI;
    int32_t X, Y;
  };
  // A4 at 96 dpi; Letter at 72; A5 landscape at 300; no size.
  for (const TCase& c : {TCase{210, 297, 96, 794, 1123}, TCase{215.9f, 279.4f, 72, 612, 792},
                         TCase{210, 148, 300, 2480, 1748}, TCase{0, 297, 96, 0, 1123}}) {
    const vyk::TPoint size = vyk::HtMetafileSize(c.W, c.H, c.DPI);
    EXPECT_EQ(size.X, c.X) << c.W;
    EXPECT_EQ(size.Y, c.Y) << c.H;
  }
  EXPECT_TRUE(vyk::HtPlayToMetafile(0, 297, 96, 0, 1123, nullptr).empty());
}

TEST(HtPlayToMetafile, APagePlayedOnTheReferenceCanvas) {
  int played = 0;
  const std::vector<uint8_t> bytes = vyk::HtPlayToMetafile(210, 297, 96, 794, 1123, [&](vyk::THtCanvas& Canvas) {
    ++played;
    EXPECT_NE(dynamic_cast<vyk::THtCanvasGDI*>(&Canvas), nullptr);
    // A clip set anew goes back to the page first.
    Canvas.SetClip({50, 50, 700, 1000});
    Canvas.FillRectangle(Canvas.GetBrush(0xFF00A000), 100, 100, 200, 50);
    vyk::THtPen* pen = Canvas.GetPen(0xFF0000FF, 3);
    Canvas.DrawLine(pen, 100, 300, 400, 300);
    auto* gdi = static_cast<vyk::THtPenGDI*>(pen);
    // A released device pen is made again when next used.
    ASSERT_TRUE(gdi->PenHandle());
    gdi->ReleaseHandle();
    EXPECT_TRUE(gdi->FPenStale);
    EXPECT_TRUE(gdi->PenHandle());
    // A stroke painted with a brush: its area is filled in a layer that reaches the
    // page only through the stroke, so the metafile gets the stroke's pixels only.
    std::unique_ptr<vyk::THtPath> curve(Canvas.ClassType()->PathClass()->Create(false));
    curve->MoveTo(500, 500);
    curve->AddBeziers(std::vector<vyk::TPointF>{{550, 450}, {600, 550}, {650, 500}});
    Canvas.StrokePath(Canvas.GetPen(0xFF000000, 4), Canvas.GetBrush(0xFFC00000), curve.get());
  });
  EXPECT_EQ(played, 1);
  const emf::TReadBack r = emf::ReadBack(bytes);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(emf::Rect(r.Header.rclFrame), "0,0,21007,29712");
  EXPECT_TRUE(emf::Has(r.Dump, "U_EMR_CREATEBRUSHINDIRECT #a000")) << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_STROKEPATH"), std::string::npos) << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_EXTSELECTCLIPRGN\nU_EMR_INTERSECTCLIPRECT"), std::string::npos) << r.Dump;
  EXPECT_EQ(r.Dump.find("#c00000"), std::string::npos) << r.Dump;
  EXPECT_NE(r.Dump.find("U_EMR_STRETCHDIBITS"), std::string::npos) << r.Dump;
  // The bounds hold the box and the line.
  EXPECT_LE(r.Header.rclBounds.left, 100);
  EXPECT_GE(r.Header.rclBounds.right, 399);
  EXPECT_GE(r.Header.rclBounds.bottom, 300);
}

}  // namespace
}  // namespace tests
