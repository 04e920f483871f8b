// The small readers of VML attribute values (lengths, Booleans, colours, dash styles,
// opacities, page lengths) and the checks that keep VML text out of a style attribute
// unless it is a plain value. Shared by the VML shape base, its paint steps and the line
// and path renderers. None of them raises: unreadable text gives the caller's default.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;
class THtNode;

// The largest pixel value a VML step writes (beyond any page); larger values, infinities
// and NaN are clamped to it (NaN to 0) before they are written.
inline constexpr float kVmlMaxPx = 1.0e6f;

// A length of a VML attribute in pixels: a decimal number with an optional "-" and an
// optional unit of letters (px, in, mm, pt, cm, pc; none is English Metric Units);
// Default for other text and for more than 4000 pixels, 0 for a negative length.
float VmlLengthToPx(std::u16string_view Text, float Default);
// A page length of a w:sectPr: "<n>pt" in points, anything else twips (lenient numbers).
float VmlPageLengthToPx(std::u16string_view Text);
// At least three characters, a digit third from the end, and a unit of pt, px, in, cm,
// mm or pc at the end (case-sensitive).
bool HasVmlLengthUnit(std::u16string_view Text);
// Empty, "0", or a length with a unit as above.
bool IsZeroOrAbsoluteLength(std::u16string_view Text);
// Exactly "f", "false" or "0" / "t", "true" or "1".
bool VmlIsFalse(std::u16string_view Text);
bool VmlIsTrue(std::u16string_view Text);
// Lower-cased: "solid" for empty or solid, "dotted" for dot, shortdot and "1 1",
// "dashed" for anything else.
String VmlDashStyleCss(std::u16string_view Text);
// The stroke colour of a VML element: v:stroke/@color, else the strokecolor attribute,
// cut before a "[" and trimmed; "black" when that is empty or no colour.
String VmlStrokeColor(const THtNode* Node);
// An opacity: "<n>f" in 65536ths, "<n>%" in hundredths, else a fraction; digits and at
// most one "." only. Alpha is capped at 1; false for unreadable text.
bool ParseVmlOpacity(std::u16string_view Text, double& Alpha);
// The text holds a "0" and no digit 1 to 9.
bool IsZeroOpacityText(std::u16string_view Text);
// Mode 3: Color as rgba() with Alpha (hex and named colours; others unchanged); any
// other mode answers Color unchanged.
String VmlColorWithAlpha(const String& Color, int32_t Mode, double Alpha);

// The attribute Attr of Node's first child Tag; empty without one.
String VmlChildAttr(const THtNode* Node, std::u16string_view Tag, std::u16string_view Attr);
// ASCII capitals as lower case (VML names and values are ASCII).
String VmlAsciiLower(std::u16string_view Text);

// --- keeping the attribute well formed ---
// Text cut before its first "[" (untrimmed).
String VmlCutBeforeBracket(std::u16string_view Text);
// The text is "#" and 3 or 6 hexadecimal digits, rgb() of numbers, or a colour or system
// colour name, with nothing but blanks around it.
bool VmlReadsAsColor(std::u16string_view Text);
// The text, trimmed, is a decimal number with an optional sign and at most one ".".
bool VmlIsDecimal(std::u16string_view Text);
// A decimal number in the point format; 0 for any other text.
double VmlDecimalOr0(std::u16string_view Text);
// Whether a declaration of the VML style text may go into a style attribute; double
// quotes in Value become single quotes first. False for a name that is not letters,
// digits, "-" and "_", and for a value with "<", ">", "{", "}", ";", "\", "url(", a
// control character or unbalanced quotes.
bool VmlSafeDeclaration(std::u16string_view Name, String& Value);
// Text escaped for a quoted CSS string: "'", "(", ")", "\" and control characters as
// hexadecimal escapes.
String VmlCssStringEscape(std::u16string_view Text);
// X clamped to kVmlMaxPx, written with at most Digits decimals and "px".
String VmlPxText(double X, int32_t Digits);

}  // namespace vyk
