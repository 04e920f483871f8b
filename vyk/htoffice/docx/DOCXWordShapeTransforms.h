// The small transform texts of the word-processing shapes, pictures and drawings: half
// pixels, a matrix about the box's centre, picture rotations and flips, and the div
// that carries text insets.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

struct THtMatrixData;

// Half of Value as CSS text: "3.5px" for 7, "-1.5px" for -3, "0px" for 0.
String HalfPxText(int32_t Value);
// "transform-origin:0px 0px;transform:" and M applied about the centre of a W by H box.
String CenteredTransformCss(const THtMatrixData& M, float W, float H);
// The angle in degrees is a quarter or three quarters of a turn.
bool IsQuarterTurn(int32_t Angle);
// 0 when the first or second flag is set or the compatibility mode is below 14; else 1
// with the third flag, 2 without.
int32_t PictureRotationMode(bool First, bool Second, bool Third, int32_t CompatibilityMode);
String PictureRotateCss(int32_t Angle, int32_t W, int32_t H, int32_t Mode);
String PictureFlipRotateCss(bool FlipH, bool FlipV, int32_t Angle, int32_t W, int32_t H);
// Text in a div padded by Insets (left, top, right, bottom, rounded); Text unchanged
// when empty or every inset rounds to 0.
String WrapInPaddingDiv(const String& Text, const TRectF& Insets);

}  // namespace vyk
