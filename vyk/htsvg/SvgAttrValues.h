// Readers of SVG attribute text: lengths of corner radii, user-space lengths and
// fractions of patterns, numbers inside lists, preserveAspectRatio, the scale-and-
// translate transform lists of pattern pictures, general transform text, url(#id)
// references, clipPathUnits and two small normalisers. None of them raises: a text they
// cannot read gives a failure result or the documented default. "Stripped" means every
// character with a code of 32 or below removed at both ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"

namespace vyk {

using platform::String;
class THtNode;
class TSVGElementStyle;

// The parsed form of a length attribute (corner radii).
struct TSvgLengthAttr {
  // The attribute had non-blank text.
  bool Present = false;
  // A number (or a well-formed function call) was read.
  bool Valid = false;
  // Not to be used: negative, a recognised but unsupported unit, or a function call.
  bool Invalid = false;
  // calc(), min(), max(), clamp() or var().
  bool IsCalc = false;
  // The magnitude (the sign is never applied).
  float Value = 0;
  TMeasureUnit Unit = muPX;
};

// Values larger than this are held at it: lengths beyond it draw nothing sensible.
inline constexpr float kSvgMaxLength = 1e7f;

String SvgStrip(std::u16string_view Text);
TSvgLengthAttr SvgParseLengthAttr(std::u16string_view Text);
// Whether Text[First..Last] (inclusive, 0-based) is one call of calc, min, max, clamp or
// var with nothing after its closing parenthesis and no quotes, semicolons, braces or
// "!" inside; nesting deeper than 100 is refused.
bool SvgIsCalcCall(std::u16string_view Text, size_t First, size_t Last);
// Text with as many ")" appended as it has unclosed "(".
String SvgBalanceParens(std::u16string_view Text);
bool SvgNotNegative(std::u16string_view Text);
// Lenient number; 0 for a digit run over 30 characters or a magnitude of 1e30 or more.
float SvgParseNumberAttr(std::u16string_view Text);
// The measure in px, held within 1e7; NaN gives 0.
float SvgMeasurePxClamped(TMeasure& M);
// The style's corner radius (RadiusY when Vertical, else RadiusX) in px; -1 when it is
// initial or inherit or cannot be resolved, -2 for auto. ReferenceSize is what
// percentages refer to (the element's reference height or width; negative without a
// viewport).
float SvgStyleRadius(TSVGElementStyle& Style, bool Vertical, float ReferenceSize);
// The radius from the style, else from the attribute; false means auto (the other
// radius, or none, decides).
bool SvgResolveRadius(TSVGElementStyle& Style, const TSvgLengthAttr& Attr, bool Vertical, float ReferenceSize,
                      float& Px);
// A number with an optional unit (px, pt, pc, mm, cm, in); with Fraction only a plain
// number or a percentage (divided by 100). Fails on anything else or magnitudes over 1e9.
bool SvgParseUserLength(std::u16string_view Text, bool Fraction, float& V);
// The same, but a blank text is 0.
bool SvgParseUserLengthOpt(std::u16string_view Text, bool Fraction, float& V);
// One number of a list from Pos (0-based; separators first), Pos left after it.
bool SvgReadNumberAt(std::u16string_view Text, size_t& Pos, double& V);
// A transform list that only scales and translates: 0 usable, 1 a zero scale, 2 not
// usable (rotation, skew, negative scale, bad text).
int32_t SvgParseScaleTranslate(std::u16string_view Text, double& ScaleX, double& ScaleY, double& OffsetX,
                               double& OffsetY);
// preserveAspectRatio: alignment fractions (0, 0.5, 1) and slice; false for "none" and
// anything unreadable, with 0.5, 0.5 and meet in the outputs.
bool SvgParseAspectRatio(std::u16string_view Text, float& AlignX, float& AlignY, bool& Slice);
// The id of "url(#id)" (optionally quoted); empty for anything else.
String SvgUrlId(std::u16string_view Text);
// Transform text read as a CSS transform list, lengths against Style; translations,
// rotations, scales and matrices compose, anything else is ignored.
THtMatrixData SvgTransformTextToMatrix(TBaseElementStyle* Style, std::u16string_view Text);
// Blanks and commas after every ")" dropped, then SvgTrimAroundCommas.
String SvgCompactTransformText(std::u16string_view Text);
// ASCII letters lowered.
String SvgLowerAscii(std::u16string_view Text);
// Equal but for ASCII case.
bool SvgSameText(std::u16string_view A, std::u16string_view B);
// Blanks on both sides of every comma removed.
String SvgTrimAroundCommas(std::u16string_view Text);
// clipPathUnits="objectBoundingBox" (any case).
bool SvgClipPathUnitsIsBBox(const THtNode* Node);
// A dash or gap length in px from one token of stroke-dasharray; false for percentages,
// font-relative units and keywords.
bool SvgDashTokenPx(const TCSSToken& Token, float& Px);
// The stroke-dasharray tokens from Start (commas skipped) as px lengths; any token that
// is no length empties the list (solid) and answers false.
bool SvgReadDashArray(const TCSSTokens& Tokens, size_t Start, std::vector<float>& Dashes);
// The number of move commands ("M" and "m") in path data.
int32_t SvgCountSubpaths(std::u16string_view Text);

}  // namespace vyk
