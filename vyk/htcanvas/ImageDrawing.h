// Image drawing helpers of the canvas: the sizing of SVG pictures (viewBox and
// preserveAspectRatio) for drawing their recordings, and the hook through which a
// picture's recording is played.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class THtCanvas;

// Plays a picture's recorded page onto Canvas at Opacity: HtPlayMetaRecording, which
// plays page lists; tests may put another in its place.
using THtPlayRecordingProc = void (*)(THtCanvas* Canvas, TObject* Recording, float Opacity);
extern THtPlayRecordingProc HtPlayRecording;

// Image tiles drawn by one TileImage at most; more (a tiny tile over a huge area)
// draw nothing.
inline constexpr int64_t HtMaxImageTiles = int64_t{1} << 20;

constexpr TRectF RectFWH(float Left, float Top, float Width, float Height) {
  return {Left, Top, Left + Width, Top + Height};
}

// The packed sizing of an SVG text: byte 0 is 1 for a valid viewBox, byte 1 the aspect
// mode (0 meet, 1 slice, 2 none), bytes 2 and 3 the horizontal and vertical alignment
// (0 mid, 1 min, 2 max).
uint32_t ReadSvgSizing(std::u16string_view Text);
// The quoted value of attribute Name in Tag; empty when there is none.
String SvgAttrValue(std::u16string_view Tag, std::u16string_view Name);
// The scale and shift that fit a vw x vh picture into dw x dh by its packed sizing;
// false (no fit: scale 1, shift 0) without a valid viewBox, for empty sizes, or when
// the aspects already match.
bool SvgAspectFit(float vw, float vh, float dw, float dh, uint32_t Packed, float& sx, float& sy, float& dx,
                  float& dy);

}  // namespace vyk
