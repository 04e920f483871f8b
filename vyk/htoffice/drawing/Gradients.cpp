// Gradient fills of DrawingML (ECMA-376 Part 1, 20.1.8.33): stops at whole percents,
// directions as the CSS angle (DrawingML's + 90 degrees) or an SVG vector.
#include "vyk/htoffice/drawing/Gradients.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

constexpr int32_t kFullTurn = 21600000;
constexpr int32_t kQuarterTurn = 5400000;
constexpr int32_t kPerDegree = 60000;
// Positions and insets count thousandths of a percent.
constexpr int32_t kPerPercent = 1000;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// Other path kinds count as linear here, so with no a:lin they run in the default direction.
bool IsRadial(const THtXMLNode* GradFill) {
  const THtXMLNode* path = GradFill->NodebyName(u"a:path");
  return path && path->GetAttribute(u"path") == u"circle";
}

// The stops by their positions (StoredOrder: as stored), each as its colour and its whole
// percent; a stop without a numeric position or without a colour is left out. The list
// need not be in order (a background's stops at 73, 46, 23 and 100%): written as stored,
// CSS and SVG draw each stop no earlier than the one before, so most of the gradient came
// out flat.
template <class Emit>
void ForEachStop(const THtXMLNode* GradFill, const TGradientStopColor& StopColor, bool StoredOrder, Emit&& Out) {
  const THtXMLNode* list = GradFill->NodebyName(u"a:gsLst");
  if (!list) return;
  std::vector<std::pair<int32_t, String>> stops;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const auto* stop = static_cast<const THtXMLNode*>(list->GetNode(i));
    if (stop->Tag() != u"a:gs") continue;
    int32_t pos;
    // The catch sits inside the loop, so one unreadable position costs that stop and the rest
    // still come out.
    try {
      pos = stop->GetAttrI(u"pos");
    } catch (const platform::EConvertError&) {
      ReportDrawingWarning(u"a gradient stop without a numeric position is left out");
      continue;
    }
    const String color = StopColor(stop);
    if (color.empty()) {
      ReportDrawingWarning(u"a gradient stop without a colour is left out");
      continue;
    }
    // The division cuts toward zero: a position of 45999 becomes 45.
    stops.emplace_back(pos / kPerPercent, color);
  }
  // Whole percents are compared, and the stable sort keeps stops of equal percent in stored order.
  // Two stops at 50% make a hard edge, and exchanging them would swap the colours on its sides.
  if (!StoredOrder)
    std::stable_sort(stops.begin(), stops.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  for (const auto& [percent, color] : stops) Out(color, percent);
}

// The counter belongs to the document, so parts that share one never get the same number from
// here.
String NextSvgId(TPPTXSlide* Part) { return Decimal(++Part->Document->SvgIdCounter); }

}  // namespace

// The remainder keeps the sign of the angle, hence the added turn and second remainder: -5400000
// becomes 16200000, or 270 degrees. A missing or empty angle gives 0.
int32_t GradientLinAngle(const THtXMLNode* GradFill) {
  const THtXMLNode* lin = GradFill->NodebyName(u"a:lin");
  if (!lin || lin->GetAttribute(u"ang").empty()) return 0;
  const int32_t ang = lin->GetAttrI(u"ang");
  return (ang % kFullTurn + kFullTurn) % kFullTurn;
}

// Whole degrees, cut toward zero. Angles from 270 up drop a turn first, so the result stays below
// 360: 270 gives 0 and 45 gives 135. Negative angles are not raised, so -180 gives -90.
int32_t GradientSvgAngle(const THtXMLNode* GradFill) {
  const THtXMLNode* lin = GradFill->NodebyName(u"a:lin");
  if (!lin || lin->GetAttribute(u"ang").empty()) return 90;
  int32_t n = lin->GetAttrI(u"ang") / kPerDegree;
  while (n >= 270) n -= 360;
  return n + 90;
}

String GradientAngleCss(const THtXMLNode* GradFill) {
  if (!GradFill->NodebyName(u"a:lin") && GradFill->NodebyName(u"a:path")) return {};
  // For example 1236000 (20.6 degrees) plus the quarter turn is 6636000, which makes 1106 tenths
  // and the text "110.6deg,".
  const int32_t a = GradientLinAngle(GradFill);
  // Tenths of a degree.
  int32_t c = static_cast<int32_t>(HtRoundHalfEven(((a + kQuarterTurn) % kFullTurn) / 6000.0));
  // Rounding can reach a full turn after the remainder was taken: 16199999 gives 3599.9998 tenths,
  // rounded to 3600 and written as 0.
  if (c >= 3600) c -= 3600;
  String text = Decimal(c / 10);
  if (c % 10 != 0) text += u"." + Decimal(c % 10);
  return text + u"deg,";
}

// The line runs through the box centre, and e is half its length in a unit box, as CSS measures
// it, so that the end colours meet the corners. At 45 degrees e is 0.7071 and the line goes from
// (0, 0) to (1, 1); at 30 degrees it starts at (-0.0915, 0.1585), outside the box.
String GradientSvgVector(const THtXMLNode* GradFill) {
  const double r = GradientLinAngle(GradFill) / double(kPerDegree) * std::numbers::pi / 180;
  const double e = (std::fabs(std::cos(r)) + std::fabs(std::sin(r))) / 2;
  const auto num = [](double X) {
    // No "-0" for a coordinate that rounds to zero.
    const String text = HtFloatToStr(X, 4);
    return text == u"-0" ? String(u"0") : text;
  };
  return u" data-vyk-css-line=\"1\" x1=\"" + num(0.5 - e * std::cos(r)) + u"\" y1=\"" + num(0.5 - e * std::sin(r)) +
         u"\" x2=\"" + num(0.5 + e * std::cos(r)) + u"\" y2=\"" + num(0.5 + e * std::sin(r)) + u"\"";
}

// Only an unreadable direction or inset empties the whole result; bad stops are dealt with in
// ForEachStop.
String GradientCss(const THtXMLNode* GradFill, const TGradientStopColor& StopColor, bool StoredOrder) {
  String css;
  try {
    if (IsRadial(GradFill)) {
      css = u"radial-gradient(circle at ";
      if (const THtXMLNode* rect = GradFill->NodebyName(u"a:path/a:fillToRect")) {
        const auto inset = [rect](std::u16string_view Name) {
          // An absent inset counts as the middle; l of 25000 gives 25%.
          return rect->HasAttribute(Name) ? rect->GetAttrI(Name) / kPerPercent : 50;
        };
        css += Decimal(inset(u"l")) + u"% " + Decimal(inset(u"t")) + u"%,";
      } else {
        css += u"center,";
      }
    } else {
      css = u"linear-gradient(" + GradientAngleCss(GradFill);
    }
  } catch (const platform::EConvertError&) {
    ReportDrawingWarning(u"a gradient whose direction is not a number is left out");
    return {};
  }
  ForEachStop(GradFill, StopColor, StoredOrder,
              [&css](const String& Color, int32_t Percent) { css += Color + u" " + Decimal(Percent) + u"%,"; });
  // Every stop is written with a comma after it, and CSS allows none before the closing
  // parenthesis.
  css.pop_back();
  return css + u")";
}

// A radial gradient gets no centre or radius attributes, so SVG's defaults apply and a:fillToRect
// has no effect here.
String GradientSvg(const THtXMLNode* GradFill, const TGradientStopColor& StopColor, std::u16string_view SvgId,
                   bool StoredOrder) {
  const bool radial = IsRadial(GradFill);
  String svg = (radial ? u"<radialGradient id=\"" : u"<linearGradient id=\"") + String(SvgId) + u"\"";
  if (!radial) {
    try {
      // The axis directions get exact vectors along the box: 0 runs upward, 90 to the right, 180
      // downward, 270 to the left. Whatever else comes, negative values included, goes to the
      // computed vector, which normalises the angle itself.
      switch (GradientSvgAngle(GradFill)) {
        case 0: svg += u" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\""; break;
        case 90: svg += u" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\""; break;
        case 180: svg += u" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\""; break;
        case 270: svg += u" x1=\"1\" y1=\"0\" x2=\"0\" y2=\"0\""; break;
        default: svg += GradientSvgVector(GradFill);
      }
    } catch (const platform::EConvertError&) {
      ReportDrawingWarning(u"a gradient whose direction is not a number is left out");
      // The element begun above is dropped whole, so no unclosed tag reaches the caller.
      return {};
    }
  }
  svg += u">";
  ForEachStop(GradFill, StopColor, StoredOrder, [&svg](const String& Color, int32_t Percent) {
    svg += u"<stop offset=\"" + Decimal(Percent) + u"%\" stop-color=\"" + Color + u"\"/>";
  });
  return svg + (radial ? u"</radialGradient>" : u"</linearGradient>");
}

// The stops are sorted by position here, as StoredOrder keeps its default. The lambda may hold
// references because it is used only during the call.
String GradFillToCss(TPPTXSlide* Part, const THtXMLNode* GradFill, const String& PlaceholderColor) {
  return GradientCss(GradFill, [&](const THtXMLNode* Stop) { return Part->NodeColor(Stop, PlaceholderColor, false, false); });
}

// The id is drawn before the gradient is written, so a number is used up even when the result is
// empty.
String GradFillToSvg(TPPTXSlide* Part, const THtXMLNode* GradFill, const String& PlaceholderColor) {
  return GradientSvg(
      GradFill, [&](const THtXMLNode* Stop) { return Part->NodeColor(Stop, PlaceholderColor, false, false); },
      NextSvgId(Part));
}

}  // namespace vyk
