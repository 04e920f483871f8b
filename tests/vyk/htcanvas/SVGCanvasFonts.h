// The font files the SVG canvas tests pin, and a font collection of the canvas's own
// class that knows each of them by its file, so no installed font is looked up. The
// reference pictures' generator (scripts/generate/svg_canvas_references.py) draws text
// from the same files.
#pragma once

#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/SVGCanvas.h"
#include "vyk/htutils/FontStyles.h"

namespace tests {

struct TPinnedFont {
  const char16_t* Family;
  // Of an installed Debian font package (fonts-liberation2, fonts-dejavu-core).
  const char* File;
  vyk::THtFontStyles Style;
  // OS/2 usWinAscent in font units of 2048 to the em: the fonts' cell ascent.
  int CellAscent;
};

inline constexpr TPinnedFont kPinnedFonts[] = {
    {u"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", {}, 1854},
    {u"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", {vyk::hfsBold}, 1854},
    {u"Liberation Serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", {vyk::hfsItalic}, 1825},
    {u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}, 1901},
};

// A collection of the SVG canvas class (its reference canvas class's) with every
// pinned file added as a font of the collection.
inline std::unique_ptr<vyk::THtFontCollection> PinnedFontCollection() {
  std::unique_ptr<vyk::THtFontCollection> fonts(vyk::THtSVGCanvas::ClassInfo.CreateFontCollection());
  for (const TPinnedFont& f : kPinnedFonts) fonts->AddFontFile(f.Family, platform::Utf8ToString(f.File), f.Style);
  return fonts;
}

}  // namespace tests
