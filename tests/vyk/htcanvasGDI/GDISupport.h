// Helpers of the reference canvas tests: pinned font files, a font collection of the
// canvas, and a canvas that keeps every glyph run it draws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text/FontFace.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontGDI.h"

namespace tests {

inline const std::string kFontsDir = "/usr/share/fonts/truetype/";
inline const std::string kLiberationSans = kFontsDir + "liberation2/LiberationSans-Regular.ttf";
inline const std::string kLiberationSerif = kFontsDir + "liberation2/LiberationSerif-Regular.ttf";
inline const std::string kDejaVuSans = kFontsDir + "dejavu/DejaVuSans.ttf";
inline const std::string kNotoSansCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// A collection of the reference canvas with the fonts it makes.
struct TGdiFonts {
  std::unique_ptr<vyk::THtFontCollection> Collection{vyk::THtCanvasGDI::ClassInfo.CreateFontCollection()};

  vyk::THtFontGDI* Get(const std::u16string& Family, float Size, vyk::THtFontStyles Style = {}) {
    return static_cast<vyk::THtFontGDI*>(Collection->GetFont(Family, Size, Style));
  }
};

// One glyph run as it reached the device.
struct TGlyphRun {
  std::shared_ptr<const platform::text::TFontFace> Face;
  double Em = 0;
  std::vector<uint32_t> Glyphs;
  std::vector<int32_t> Advances;
  int32_t X = 0, Y = 0;
};

// The reference canvas, keeping its glyph runs as well as drawing them.
class TRecordingCanvasGDI : public vyk::THtCanvasGDI {
 public:
  void ExtTextOutGlyphs(int32_t X, int32_t Y, std::span<const uint32_t> Glyphs, std::span<const int32_t> Advances,
                        std::span<const int32_t> OffsetsX, std::span<const int32_t> OffsetsY) override {
    if (TextFont() && !Glyphs.empty())
      Runs.push_back({TextFont()->Face(), TextFont()->Em(), {Glyphs.begin(), Glyphs.end()},
                      {Advances.begin(), Advances.end()}, X, Y});
    vyk::THtCanvasGDI::ExtTextOutGlyphs(X, Y, Glyphs, Advances, OffsetsX, OffsetsY);
  }

  std::vector<TGlyphRun> Runs;
};

}  // namespace tests
