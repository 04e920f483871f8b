// Painting a document: the re-entry guard, an empty clip, the viewport scaled by DPI,
// and pictures of every kind (PNG, JPEG, GIF, SVG, data URLs) drawn by image elements
// on the raster canvas against a reference picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htutils/Digests.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TTestCanvas;

TEST(DocPaint, DrawDuringDrawOnlyAsksForARepaint) {
  TTestDocument t(u"<p>x</p>");
  TTestCanvas canvas;
  int32_t calls = 0;
  t.Doc->BeforePaint = [&](THtDocument* D) {
    ++calls;
    D->Draw(&canvas, TRect{0, 0, 50, 50});
    EXPECT_TRUE(D->NeedRepaint);
  };
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.Doc->PaintCount, 1);
  EXPECT_FALSE(t.Doc->Painting);
  EXPECT_EQ(t.Doc->Surface, nullptr);
}

TEST(DocPaint, EmptyClipPaintsNothing) {
  TTestDocument t(u"<p style='background: red'>x</p>");
  TTestCanvas canvas;
  t.Doc->NeedRepaint = true;
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100}, TRect{10, 10, 10, 60}, 0, 0, 0);
  EXPECT_TRUE(t.Doc->NeedRepaint);
  EXPECT_EQ(canvas.TakeLog().find("BeginScene"), std::string::npos);
  t.Doc->Draw(&canvas, TRect{0, 0, 100, 100});
  EXPECT_FALSE(t.Doc->NeedRepaint);
  EXPECT_NE(canvas.TakeLog().find("BeginScene"), std::string::npos);
}

TEST(DocPaint, ViewportFollowsDpi) {
  TTestDocument t(u"<p>x</p>");
  t.Doc->SetDPI(192);
  // Laid out already: no layout run replaces the painted viewport.
  t.Doc->NeedRecalc = false;
  TTestCanvas canvas;
  t.Doc->Draw(&canvas, TRect{0, 0, 800, 600});
  EXPECT_FLOAT_EQ(t.Doc->FViewport.Right - t.Doc->FViewport.Left, 400);
  EXPECT_FLOAT_EQ(t.Doc->FViewport.Bottom - t.Doc->FViewport.Top, 300);
  EXPECT_EQ(t.Doc->ClientWidth, 400);
}

// Image boxes placed by hand (no layout pass is needed for them): each raster kind from a
// file beside the document or a data URL, stretched into a 40 x 40 box, and the dashed
// placeholder of a missing picture. SVG pictures, laid out by the document, are in the
// "pictures" fixture document.
std::unique_ptr<platform::graphics::TSurface> PaintPictures(const fs::path& Folder) {
  const THtBytes png = ::tests::FileBytes((::tests::DataDir() / "images/rgba.png").string());
  for (const char* name : {"rgb.png", "rgb.jpg", "rgba.gif"}) fs::copy_file(::tests::DataDir() / "images" / name, Folder / name);
  const String sources[] = {
      u"rgb.png", u"rgb.jpg", u"rgba.gif", u"data:image/png;base64," + HtBase64Encode(png), u"missing.png",
  };
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.CurrentFile = platform::Utf8ToString((Folder / "page.html").string());
  String html = u"<html><body>";
  for (const String& src : sources) html += u"<img style='display:block; width:40px; height:40px' src='" + src + u"'>";
  doc.Parse(html + u"</body></html>");
  const int32_t count = int32_t(std::size(sources));
  ::tests::TGPScene scene(count * 50 + 10, 60);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.Surface = &scene.Canvas;
  int32_t i = 0;
  for (THtNode* n = &doc; n; n = n->NextNode()) {
    TImageElement* img = TImageElement::AsImageElement(n);
    if (!img) continue;
    img->LoadResource();
    const float x = 10 + 50 * float(i++);
    img->OuterRect = {x, 10, x + 40, 50};
    img->MarginLeft = img->MarginTop = img->MarginRight = img->MarginBottom = 0;
    img->InnerWidth = img->InnerHeight = 40;
    img->CalcContentSize();
    THtDrawInfo di;
    img->Draw(nullptr, di);
  }
  doc.Surface = nullptr;
  scene.End();
  return scene.Surface.Copy();
}

TEST(DocPaint, PicturesOfEveryKind) {
  ::tests::ExpectSceneMatchesReference("pictures", ::tests::DataDir() / "htmldraw/paint/document-pictures.png",
                                       [&] {
                                         ::tests::TempDir fresh;
                                         return PaintPictures(fresh.Path());
                                       });
}

}  // namespace
}  // namespace vyk::tests
