// Helpers of the raster canvas tests: a scene on a surface of pixels, and rows of
// pixels as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tests {

// A canvas painting a scene on a surface of its own for as long as it lives.
template <class TCanvas = vyk::THtCanvasGP>
class TGPSceneOf {
 public:
  TGPSceneOf(int32_t Width, int32_t Height, float Scale = 1) : Surface(Width, Height) {
    vyk::THtCanvasScene scene;
    scene.Init({0, 0, Width, Height}, static_cast<platform::graphics::TPaintTarget*>(&Surface));
    scene.Scale = Scale;
    Canvas.BeginScene(scene);
  }
  ~TGPSceneOf() { End(); }

  TCanvas Canvas;
  platform::graphics::TSurface Surface;

  // Ends the scene (the drawing is then in Surface); nothing when already ended.
  void End() {
    if (!FOpen) return;
    FOpen = false;
    Canvas.EndScene();
  }

 private:
  bool FOpen = true;
};

using TGPScene = TGPSceneOf<>;

// TESSIVO_WRITE_REFERENCES=1: reference pictures are written, not compared.
bool WritingReferences();
// The number of pixels with a channel differing by more than Tolerance; a size
// difference counts every pixel.
int64_t Outliers(const platform::graphics::TSurface& A, const platform::graphics::TSurface& B, int Tolerance);
// A scene's picture from Draw against its reference picture (pixels may differ by 24
// in a channel, 0.2 % of them by more) and against a second drawing (the same pixels);
// with WritingReferences() the picture is written there instead and the test skipped.
void ExpectSceneMatchesReference(const char* Name, const std::filesystem::path& Reference,
                                 const std::function<std::unique_ptr<platform::graphics::TSurface>()>& Draw);
// The first Count pages recorded on Pages, each PageW x PageH px on white, side by side
// 10 px apart on grey: the picture of a paged document.
std::unique_ptr<platform::graphics::TSurface> PagesSideBySide(vyk::THtMetaCanvas& Pages, int32_t Count, int32_t PageW,
                                                              int32_t PageH);
// The width of Text shaped by HarfBuzz itself at an em of 1000 units, default
// features, in face Index of File.
int64_t HarfBuzzUnits(const std::string& File, std::u16string_view Text, unsigned Index = 0);

// The bytes of a file; none when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& File);
// The font file's bytes with every "Liberation" in their names turned into
// "Xiberation": a family no installed font has.
std::vector<uint8_t> RenamedLiberationFont(const std::string& File);

// Row Y as '#' for pixels whose alpha is at least Level, '.' for the others.
std::string AlphaRow(const platform::graphics::TSurface& S, int32_t Y, uint8_t Level = 255);
// The straight colour 0xAARRGGBB of a premultiplied pixel.
uint32_t StraightPixel(const platform::graphics::TSurface& S, int32_t X, int32_t Y);

}  // namespace tests
