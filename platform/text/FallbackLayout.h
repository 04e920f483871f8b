// A line of text laid out the way a desktop string-drawing call does it: reordered for
// display, each piece shaped by the primary face or, where that face lacks characters,
// by an installed face that holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"

namespace platform::text {

struct TPlacedRun {
  std::shared_ptr<const TFontFace> Face;
  TGlyphPlacement Glyphs;  // clusters index the whole text
  // From the line's left end and across the run, in 1/1000 em.
  int64_t X = 0;
  int64_t Width = 0;
};

// The runs of Text from left to right with their positions; each run shaped with
// Features.
std::vector<TPlacedRun> LayOutWithFallback(std::u16string_view Text, const std::shared_ptr<const TFontFace>& Primary,
                                           const TFaceRequest& Request, bool RTL,
                                           TShapeFeatures Features = TShapeFeatures::KerningAndLigatures);

// The width of those runs, in 1/1000 em.
int64_t LineWidth(const std::vector<TPlacedRun>& Runs);

}  // namespace platform::text
