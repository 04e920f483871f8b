// DrawingML gradient fills (a:gradFill with a:gsLst, a:lin or a:path) as CSS gradient
// values and as SVG gradient elements, and the angle forms they are written with.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtXMLNode;
class TPPTXSlide;

// The colour of a gradient stop (an a:gs), as CSS colour text.
using TGradientStopColor = std::function<String(const THtXMLNode* Stop)>;

// The a:lin angle in 60000ths of a degree, brought into 0 .. 21600000 (exclusive).
int32_t GradientLinAngle(const THtXMLNode* GradFill);
// The SVG direction in whole degrees: the DrawingML angle + 90, 90 without a:lin.
int32_t GradientSvgAngle(const THtXMLNode* GradFill);
// The CSS angle followed by "deg," ("135deg,", "110.6deg,"); empty for a path gradient
// without a:lin.
String GradientAngleCss(const THtXMLNode* GradFill);
// The x1, y1, x2, y2 attributes of an SVG gradient at the a:lin angle, with a leading
// blank and the mark of a CSS gradient line.
String GradientSvgVector(const THtXMLNode* GradFill);

// The gradient written with the stop colours of StopColor; the SVG element gets the id
// SvgId. A stop, angle or inset that is not a number costs only what holds it. The stops
// go by their positions; with StoredOrder as the list holds them (the Word reader's
// shapes keep document order).
String GradientCss(const THtXMLNode* GradFill, const TGradientStopColor& StopColor, bool StoredOrder = false);
String GradientSvg(const THtXMLNode* GradFill, const TGradientStopColor& StopColor, std::u16string_view SvgId,
                   bool StoredOrder = false);

// The gradient with the stop colours of a presentation part, phClr standing for
// PlaceholderColor; the SVG id is the next of the part's document.
String GradFillToCss(TPPTXSlide* Part, const THtXMLNode* GradFill, const String& PlaceholderColor);
String GradFillToSvg(TPPTXSlide* Part, const THtXMLNode* GradFill, const String& PlaceholderColor);

}  // namespace vyk
