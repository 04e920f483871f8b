// The line-box arithmetic of the Chrome line-box mode: lengths in layout units of
// 1/64 pixel, font metrics rounded the way that mode rounds them, and the 64-bit
// digest by which font collections recognise identical font data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vyk {

// Layout lengths are held to +-2^25 pixels.
constexpr double kLayoutUnitMin = -33554432;
constexpr double kLayoutUnitMax = 33554431;

// The calling thread's line-box mode; the text layout sets it.
void SetThreadChromeLineBox(bool Value);
// True unless the calling thread is in Chrome line-box mode.
bool NoChromeLineBox();

// x held to the layout range and floored to a layout unit.
double SnapLayoutUnit(double x);
// Whole-pixel ascent (with half the line gap), descent and line spacing from the
// face's units; answers the line gap in pixels.
int32_t ChromeFontMetrics(float Size, int32_t AscentUnits, int32_t DescentUnits, int32_t LineGapUnits,
                          int32_t UnitsPerEm, float& Ascent, float& Descent, float& LineSpacing);
// A line height given as a multiple of the font size.
float ChromeLineHeightMultiple(float Size, float Factor);
// Where the baseline and the bottom of a line box of LineHeight fall.
void ChromeHalfLeading(int32_t Ascent, int32_t Descent, float LineHeight, float& Baseline, float& Below);
// The baseline shift of superscript (Super) or subscript text.
float ChromeSupSubShift(float Size, bool Super);

uint64_t FontDataDigest(const void* Data, size_t Length);

}  // namespace vyk
