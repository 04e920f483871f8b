// Pages as enhanced metafiles: a page's drawing played on the reference canvas over a
// page of pixels whose drawing a metafile recorder follows (platform/graphics/
// EmfRecorder), so that boxes, strokes and text become vector records and the rest
// bitmap records of what was drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtCanvas;

// The metafile's size in pixels of a page of WidthMM x HeightMM at DPI: each side
// Round(mm x DPI / 25.4), the product in single precision, halves to even.
TPoint HtMetafileSize(float WidthMM, float HeightMM, int32_t DPI);

// The page's drawing (Play, on a reference canvas whose scene is the page's WidthPx x
// HeightPx) as an enhanced metafile of HtMetafileSize pixels at DPI; empty when the
// sizes are unusable or the metafile could not be written.
std::vector<uint8_t> HtPlayToMetafile(float WidthMM, float HeightMM, int32_t DPI, int32_t WidthPx, int32_t HeightPx,
                                      const std::function<void(THtCanvas&)>& Play);

}  // namespace vyk
