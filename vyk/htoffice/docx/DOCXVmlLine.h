// The stroke renderer of straight VML lines and connectors: the arrowheads, end caps and
// dash style of a shape's v:stroke, drawn as a small inline SVG laid over the shape's
// box, with the line shortened under its markers and cut into dashes. The marker
// outlines also serve the DrawingML line ends of the word-processing reader (through
// OOLineEndMarkerPath). Pure functions of their arguments and the shape's XML; a writer
// that cannot draw the line faithfully answers the empty text and its caller falls back
// to a simpler drawing.
#pragma once

#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;
class THtNode;
class TDOCXVMLNode;

// Dash output bounds: a pattern estimated at more elements is drawn solid, and the walk
// stops after kVmlDashWalkLimit elements.
inline constexpr double kVmlDashEstimateLimit = 4000;
inline constexpr int kVmlDashWalkLimit = 8000;
// A custom dash list: at most this many values, tokens and values within these bounds.
inline constexpr size_t kVmlMaxDashValues = 8;
inline constexpr size_t kVmlMaxDashToken = 40;
inline constexpr double kVmlMaxDashValue = 1000000;
// The heaviest stroke whose ends and caps are drawn.
inline constexpr float kVmlMaxMarkedWeight = 1000;

// The line end of Side ("start" or "end") of Shape's v:stroke: Kind from the arrow value,
// Width and Length (read only for a known kind); medium sizes and no kind by default.
TOOLineEnd ReadVmlLineEnd(const THtNode* Shape, std::u16string_view Side);
// A plain block end: the arrow is "block" and its width and length are empty or "medium".
bool IsPlainVmlBlockEnd(const THtNode* Shape, std::u16string_view Side);
// The dash lengths of a dash style in multiples of the stroke width (named styles and
// custom lists); false (and Dashes empty) for a solid line or an invalid list.
bool VmlDashArray(std::u16string_view Style, std::vector<float>& Dashes);
// SVG path data of the line from Start to End cut into the dashes of Style.
String VmlDashedLinePath(TPointF Start, TPointF End, float Width, std::u16string_view Style);
// "#" and six lower-case hex digits; "#000000" for an unreadable colour.
String VmlHexColor(std::u16string_view Color);
// One filled SVG path of the marker of End with its tip at Tip pointing along the unit
// Direction, Size the marker size and LineWidth the stroke (expected below 2.5 Size);
// Inset gets how far the line is shortened under it. Empty (and 0) for no kind.
String LineEndMarkerPath(const TOOLineEnd& End, TOOLEPoint Tip, TOOLEPoint Direction, double Size, double LineWidth,
                         const String& Fill, double& Inset);
// A filled circle of Radius around (X, Y) as four cubic arcs.
String VmlRoundCapPath(double X, double Y, double Radius, const String& Fill);
// A filled triangle 3 Size long and 3 Size wide with its tip at Tip along (Ux, Uy).
String VmlArrowPath(TPointF Tip, double Ux, double Uy, double Size, const String& Fill);

// The line of Shape from Start to End (less the offset) with its shaped ends and caps.
String VmlLineEndsSvg(const TDOCXVMLNode* Shape, TPointF Start, TPointF End, float OffsetX, float OffsetY);
// The line with plain block arrows at either or both ends.
String VmlArrowLineSvg(const TDOCXVMLNode* Line, TPointF Start, TPointF End, float OffsetX, float OffsetY);
// The plain stroked line; a connector (any shape that is no v:line) tries its ends first.
String VmlLineSvg(const TDOCXVMLNode* Shape, TPointF Start, TPointF End, float OffsetX, float OffsetY);

// Puts LineEndMarkerPath behind OOLineEndMarkerPath for the DrawingML line ends.
void RegisterDocxLineEndMarkers();

}  // namespace vyk
