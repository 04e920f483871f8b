/*
 * Paints SVG test markup into pixels with the raster canvas class. PaintSvgMarkup sizes the first
 * svg root, lends the document a scene's canvas for a single Draw and takes it back. The scene has
 * to end before its surface is written as a PNG or copied for the caller.
 */
#include "tests/vyk/htsvg/SvgTestSupport.h"

#include <filesystem>

#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTestSvgRect, TSVGBaseElement);

namespace tests {

TGPSvgDocument::TGPSvgDocument(const std::string& Html)
    : TSvgDocument(Html, [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; }) {}

std::unique_ptr<platform::graphics::TSurface> PaintSvgMarkup(const String& Markup,
                                                             const std::function<void(THtDocument&)>& Setup,
                                                             const std::string& Dir, const std::string& Name) {
  TTestDocument doc(Markup, Setup);
  auto* root = static_cast<TSVGElement*>(doc.ByTag(u"svg"));
  if (!root) return nullptr;
  root->ApplyNaturalSize();
  // At least one pixel each way, so an svg of width 0 still gets a surface; 20.7 is cut to 20.
  const int32_t w = std::max(1, int32_t(root->OuterRect.Right)), h = std::max(1, int32_t(root->OuterRect.Bottom));
  ::tests::TGPScene scene(w, h);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  di.ZIndex = root->BaseStyle()->ZIndex;
  root->Draw(nullptr, di);
  // scene is destroyed before doc, which must not be left pointing at its canvas.
  doc.Doc->Surface = nullptr;
  scene.End();
  if (!Dir.empty()) scene.Surface.WritePng((std::filesystem::path(Dir) / (Name + ".png")).string());
  return scene.Surface.Copy();
}

}  // namespace tests
}  // namespace vyk
