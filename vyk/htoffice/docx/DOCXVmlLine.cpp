/*
 * Draws straight VML lines as SVG text: the stroke, its dashes, the markers and the caps at its
 * ends. VmlLineSvg tries VmlLineEndsSvg first for shapes that are not line nodes and draws a plain
 * stroke when that returns nothing; VmlArrowLineSvg is a separate way in for plain block arrows.
 * These three ask StrokeDrawn for weight and colour before drawing and subtract the given offset
 * from the end points. Markers shorten the stroke so that it ends inside them.
 * RegisterDocxLineEndMarkers installs the marker drawing in a shared slot, which has to happen
 * before that slot is used for it.
 */
#include "vyk/htoffice/docx/DOCXVmlLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Word's least marker size and marker stroke on a hairline: 2 pt and 1 pt.
constexpr double kMinMarkerSize = 8.0 / 3;
constexpr double kMinMarkerStroke = 4.0 / 3;
// Distance of the control points, as a share of the radius, at which a cubic curve closely follows
// a quarter circle.
constexpr double kCircleKappa = 0.5522847498;
// The element has no size of its own, so visible overflow is what lets the line show wherever its
// coordinates lie. Whoever writes this must add the closing tag.
constexpr std::u16string_view kSvgOpen = u"<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";

String Num(double X) { return HtFloatToStr(X, 2); }

// Marker length or width in multiples of the marker size: code 0 gives 2, code 2 gives 5 and any
// other code 3.
double SizeFactor(uint8_t Size) { return Size == 0 ? 2 : Size == 2 ? 5 : 3; }

// Trimmed and lower-cased, so callers compare with lower-case names only.
String StrokeAttr(const THtNode* Shape, std::u16string_view Name) {
  return VmlAsciiLower(HtTrim(VmlChildAttr(Shape, u"v:stroke", Name)));
}

// Fill is escaped for the attribute but Data is not, so Data must be path text built from numbers.
String FilledPath(const String& Fill, std::u16string_view Data) {
  return u"<path fill=\"" + HtEscapeHTML(Fill) + u"\" stroke=\"none\" d=\"" + String(Data) + u"\"/>";
}

// The stroke is on, its weight above 0 and its colour not transparent.
bool StrokeDrawn(const TDOCXVMLNode* Shape, float& Weight, String& Color) {
  // Color is set only when the answer is true, while Weight may have been written before a false
  // one.
  if (VmlIsFalse(Shape->GetAttribute(u"stroked")) || VmlIsFalse(VmlChildAttr(Shape, u"v:stroke", u"on"))) return false;
  Weight = Shape->StrokeWeight();
  // Written as a negation so that a NaN weight counts as no stroke.
  if (!(Weight > 0)) return false;
  // VmlStrokeColor answers black for a colour it cannot read, "transparent" among them.
  String written = VmlChildAttr(Shape, u"v:stroke", u"color");
  // The colour on the v:stroke child wins over the shape's own strokecolor.
  if (written.empty()) written = Shape->GetAttribute(u"strokecolor");
  if (VmlAsciiLower(HtTrim(VmlCutBeforeBracket(written))) == u"transparent") return false;
  Color = VmlHexColor(VmlStrokeColor(Shape));
  return true;
}

struct TLine {
  double X1, Y1, X2, Y2;
  double Ux = 0, Uy = 0;
  double Length = 0;
};

// The points less the offset and the unit direction; false when the line has no extent.
bool MakeLine(TPointF Start, TPointF End, float OffsetX, float OffsetY, TLine& Line) {
  // This assignment also resets the direction and length to 0, so a line that fails below carries
  // no stale values.
  Line = {double(Start.X) - OffsetX, double(Start.Y) - OffsetY, double(End.X) - OffsetX, double(End.Y) - OffsetY};
  const double dx = Line.X2 - Line.X1, dy = Line.Y2 - Line.Y1;
  // A shorter line has no dependable direction, and one of length 0 would divide by zero below.
  // NaN coordinates fail here too, infinite ones at the length check.
  if (!(std::fabs(dx) > 0.02 || std::fabs(dy) > 0.02)) return false;
  Line.Length = std::hypot(dx, dy);
  if (!std::isfinite(Line.Length)) return false;
  Line.Ux = dx / Line.Length;
  Line.Uy = dy / Line.Length;
  return true;
}

TPointF PointF(double X, double Y) { return TPointF{float(X), float(Y)}; }

}  // namespace

TOOLineEnd ReadVmlLineEnd(const THtNode* Shape, std::u16string_view Side) {
  // The type stays 0 for a missing or unknown arrow name, and the sizes are then left at medium
  // (1). The type codes must match the switch in LineEndMarkerPath.
  TOOLineEnd end{0, 1, 1};
  const String side(Side);
  const String arrow = StrokeAttr(Shape, side + u"arrow");
  static constexpr std::pair<std::u16string_view, uint8_t> kKinds[] = {
      {u"block", 1}, {u"classic", 2}, {u"open", 5}, {u"oval", 4}, {u"diamond", 3}};
  for (const auto& [name, kind] : kKinds)
    if (arrow == name) end.Type = kind;
  if (end.Type == 0) return end;
  const String width = StrokeAttr(Shape, side + u"arrowwidth");
  // Unknown or missing words count as medium, which gives a factor of 3 in SizeFactor.
  end.Width = width == u"narrow" ? 0 : width == u"wide" ? 2 : 1;
  const String length = StrokeAttr(Shape, side + u"arrowlength");
  end.Length = length == u"short" ? 0 : length == u"long" ? 2 : 1;
  return end;
}

bool IsPlainVmlBlockEnd(const THtNode* Shape, std::u16string_view Side) {
  const String side(Side);
  if (StrokeAttr(Shape, side + u"arrow") != u"block") return false;
  const String width = StrokeAttr(Shape, side + u"arrowwidth");
  const String length = StrokeAttr(Shape, side + u"arrowlength");
  // Stricter than ReadVmlLineEnd: an unknown size word, taken as medium there, makes the end not
  // plain here.
  return (width.empty() || width == u"medium") && (length.empty() || length == u"medium");
}

// Dashes receives alternating dash and gap lengths in multiples of the stroke width. A false
// answer means a solid line and leaves Dashes empty.
bool VmlDashArray(std::u16string_view Style, std::vector<float>& Dashes) {
  Dashes.clear();
  const String style = VmlAsciiLower(HtTrim(Style));
  if (style.empty() || style == u"solid") return false;
  static const struct {
    std::u16string_view Name;
    std::vector<float> Dashes;
  } kNamed[] = {{u"shortdash", {3, 1}},
                {u"shortdot", {1, 1}},
                {u"shortdashdot", {3, 1, 1, 1}},
                {u"shortdashdotdot", {3, 1, 1, 1, 1, 1}},
                {u"dot", {1, 3}},
                {u"dash", {4, 3}},
                {u"longdash", {8, 3}},
                {u"dashdot", {4, 3, 1, 3}},
                {u"longdashdot", {8, 3, 1, 3}},
                {u"longdashdotdot", {8, 3, 1, 3, 1, 3}}};
  for (const auto& named : kNamed)
    if (style == named.Name) {
      Dashes = named.Dashes;
      return true;
    }
  // A custom list of blank- or comma-separated values.
  size_t i = 0;
  // Runs of separators are skipped, so "3, 1" gives {3, 1}.
  while (i < style.size()) {
    if (style[i] == u' ' || style[i] == u',') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < style.size() && style[j] != u' ' && style[j] != u',') ++j;
    const std::u16string_view token = std::u16string_view(style).substr(i, j - i);
    i = j;
    const double value = HtStrToFloat(token);
    // One bad value gives up the whole list and not just itself, since dropping it alone would
    // swap dashes and gaps from there on. The negated range test also catches NaN.
    if (token.size() > kVmlMaxDashToken || !(value >= 0 && value <= kVmlMaxDashValue) ||
        Dashes.size() == kVmlMaxDashValues) {
      Dashes.clear();
      return false;
    }
    Dashes.push_back(float(value));
  }
  // Text made of separators only gets here with no values and counts as solid.
  return !Dashes.empty();
}

// Each dash is written as a move and a line of its own, so the path needs no dash attribute. With
// dashes {4, 3}, width 2 and length 28, the dashes run from 0 to 8 and from 14 to 22.
String VmlDashedLinePath(TPointF Start, TPointF End, float Width, std::u16string_view Style) {
  const String solid = u"M" + Num(Start.X) + u" " + Num(Start.Y) + u" L" + Num(End.X) + u" " + Num(End.Y);
  std::vector<float> dashes;
  if (!VmlDashArray(Style, dashes)) return solid;
  const double x1 = Start.X, y1 = Start.Y;
  const double len = std::hypot(double(End.X) - x1, double(End.Y) - y1);
  double sum = 0;
  for (const float d : dashes) sum += d;
  sum *= Width;
  // The length over the pattern length times the number of values estimates the steps of the walk.
  // Past the limit the line stays solid, which bounds both the loop and the size of the text.
  const double n = double(dashes.size());
  // Written so that NaN keeps the solid line too.
  if (!(len > 0) || !(sum > 0) || !(len / sum * n <= kVmlDashEstimateLimit)) return solid;
  const double ux = (End.X - x1) / len, uy = (End.Y - y1) / len;
  TFastString out(256);
  double p = 0;
  for (int i = 0; p < len && i < kVmlDashWalkLimit; ++i) {
    const double e = double(dashes[size_t(i) % dashes.size()]) * Width;
    // Even steps are dashes and odd ones gaps. A zero dash draws nothing, and a rest under 0.005
    // would vanish in the two decimals written.
    if (i % 2 == 0 && e > 0 && len - p > 0.005) {
      // The last dash is cut at the end of the line.
      const double q = std::min(p + e, len);
      out.Add(u"M" + Num(x1 + ux * p) + u" " + Num(y1 + uy * p) + u" L" + Num(x1 + ux * q) + u" " + Num(y1 + uy * q));
    }
    p += e;
  }
  return out.AsString();
}

String VmlHexColor(std::u16string_view Color) {
  // The parser answers 1 for text it cannot read.
  const uint32_t color = HtParseColor(HtTrim(Color));
  return color == 1 ? String(u"#000000") : u"#" + HtColorToHex6(color);
}

String LineEndMarkerPath(const TOOLineEnd& End, TOOLEPoint Tip, TOOLEPoint Direction, double Size, double LineWidth,
                         const String& Fill, double& Inset) {
  // Set before anything else so that an end without a marker leaves the line at its full length.
  // Direction must be a unit vector pointing out of the line towards the tip.
  Inset = 0;
  const double dx = Direction.X, dy = Direction.Y;
  // (a, c): a back from the tip along the line, c across it.
  const auto pt = [&](double A, double C) {
    // With the tip at (10, 0) and direction (1, 0), the pair (3, 1) gives the point "7 1".
    return Num(Tip.X - dx * A - dy * C) + u" " + Num(Tip.Y - dy * A + dx * C);
  };
  String data;
  switch (End.Type) {
    case 1: {
      const double l = SizeFactor(End.Length) * Size, w = SizeFactor(End.Width) * Size;
      data = u"M " + pt(0, 0) + u" L " + pt(l, w / 2) + u" L " + pt(l, -w / 2) + u" Z";
      // The line stops half a marker size inside the base, so no gap shows between them. For size
      // 4 and medium length the head is 12 long and the inset 10.
      Inset = std::max(0.0, l - Size / 2);
      break;
    }
    case 2:
    case 3:
    case 4:
      data = TOOLEModel::LineEndPath(End, Tip, Direction, Size, LineWidth);
      Inset = TOOLEModel::LineEndInset(End, Size);
      break;
    case 5: {
      // A chevron of thickness LineWidth whose outer corner lies on the tip.
      const double hw = SizeFactor(End.Width) * Size / 2 + Size / 4;
      const double len = SizeFactor(End.Length) * Size + Size / 2;
      const double r = LineWidth / 2;
      const double den = hw * hw - r * r;
      // A stroke at least as thick as the wings are wide leaves no chevron, and the division by
      // den would fail. The marker is dropped and the inset stays 0.
      if (!(den > 0)) return {};
      const double r2 = r * r;
      // Where the centre lines of the two wings meet, back from the tip.
      const double g = (std::sqrt(r2 * len * r2 * len + den * r2 * (len * len + hw * hw)) - r2 * len) / den;
      // The meeting point g lies where the outer edges, half a line width off the centre lines,
      // pass through the tip. For size 4, medium sizes and line width 4, hw is 7, len 14 and g
      // about 3.59. Here t is the length of a wing, and u and w are its unit direction along and
      // across the line.
      const double t = std::hypot(len - g, hw), u = (len - g) / t, w = hw / t;
      const auto wing = [&](int I, double Sign) {
        // Five points at 45 degree steps approximate a half circle around the wing's end, from its
        // outer edge (0) to its inner edge (4).
        const double a = I * std::numbers::pi / 4;
        return u" L " + pt(len + r * (-w * std::cos(a) + u * std::sin(a)), Sign * (hw + r * (u * std::cos(a) + w * std::sin(a))));
      };
      data = u"M " + pt(0, 0);
      for (int i = 0; i <= 4; ++i) data += wing(i, 1);
      // The inner corner lies as far behind the meeting point as the tip lies before it. The
      // second wing then runs from inner to outer edge, so the outline goes round once without
      // crossing itself.
      data += u" L " + pt(2 * g, 0);
      for (int i = 4; i >= 0; --i) data += wing(i, -1);
      data += u" Z";
      Inset = g;
      break;
    }
    default: return {};
  }
  return data.empty() ? String() : FilledPath(Fill, data);
}

String VmlRoundCapPath(double X, double Y, double Radius, const String& Fill) {
  // Four curves make a full circle around the point. The half over the line is hidden by the
  // stroke of the same colour and the other half forms the cap.
  const double r = Radius, k = Radius * kCircleKappa;
  const auto pt = [&](double A, double C) { return Num(X + A) + u" " + Num(Y + C); };
  const String data = u"M " + pt(r, 0) + u" C " + pt(r, k) + u"," + pt(k, r) + u"," + pt(0, r) + u" C " + pt(-k, r) +
                      u"," + pt(-r, k) + u"," + pt(-r, 0) + u" C " + pt(-r, -k) + u"," + pt(-k, -r) + u"," +
                      pt(0, -r) + u" C " + pt(k, -r) + u"," + pt(r, -k) + u"," + pt(r, 0) + u" Z";
  return FilledPath(Fill, data);
}

String VmlArrowPath(TPointF Tip, double Ux, double Uy, double Size, const String& Fill) {
  const double d = Size;
  // The head is three sizes long and three wide. With the tip at (20, 0), direction (1, 0) and
  // size 2, the base corners are (14, 3) and (14, -3).
  const double p1x = Tip.X - 3 * d * Ux - 1.5 * d * Uy, p1y = Tip.Y - 3 * d * Uy + 1.5 * d * Ux;
  const double p2x = Tip.X - 3 * d * Ux + 1.5 * d * Uy, p2y = Tip.Y - 3 * d * Uy - 1.5 * d * Ux;
  return FilledPath(Fill, u"M" + Num(Tip.X) + u" " + Num(Tip.Y) + u" L" + Num(p1x) + u" " + Num(p1y) + u" L" + Num(p2x) +
                              u" " + Num(p2y) + u" Z");
}

String VmlLineEndsSvg(const TDOCXVMLNode* Shape, TPointF Start, TPointF End, float OffsetX, float OffsetY) {
  const TOOLineEnd startEnd = ReadVmlLineEnd(Shape, u"start"), endEnd = ReadVmlLineEnd(Shape, u"end");
  const String dashStyle = VmlChildAttr(Shape, u"v:stroke", u"dashstyle");
  std::vector<float> dashes;
  const bool dashed = VmlDashArray(dashStyle, dashes);
  const String cap = StrokeAttr(Shape, u"endcap");
  // Caps are drawn for solid lines only; a dashed line keeps its markers but gets no cap.
  const bool square = !dashed && cap == u"square", round = !dashed && cap == u"round";
  const bool marked = startEnd.Type != 0 || endEnd.Type != 0;
  // An empty result tells VmlLineSvg to draw the plain stroke, and that also covers lines too
  // heavy for markers.
  if (!square && !round && !marked) return {};
  float w = 0;
  String color;
  if (!StrokeDrawn(Shape, w, color) || w > kVmlMaxMarkedWeight) return {};
  TLine line;
  if (!MakeLine(Start, End, OffsetX, OffsetY, line)) return {};
  const double d = std::max<double>(w, kMinMarkerSize);
  // Markers and their line are raised to the minimums on thin strokes: a weight of 0.5 gives a
  // marker size of about 2.67 and a stroke of 1.33. Without markers the stroke keeps its own
  // weight.
  const double e = marked ? std::max<double>(w, kMinMarkerStroke) : w;
  String markers, caps;
  double sx = line.X1, sy = line.Y1, ex = line.X2, ey = line.Y2;
  // Side: the tip, the direction towards it, and how far the line's end there moves
  // back along that direction (negative: further out).
  const auto side = [&](const TOOLineEnd& Rec, double& X, double& Y, double Dx, double Dy) {
    if (Rec.Type != 0) {
      double inset = 0;
      markers += LineEndMarkerPath(Rec, MakePointD(X, Y), MakePointD(Dx, Dy), d, e, color, inset);
      X -= Dx * inset;
      Y -= Dy * inset;
    } else if (square) {
      X += Dx * e / 2;
      Y += Dy * e / 2;
    } else if (round) {
      caps += VmlRoundCapPath(X, Y, e / 2, color);
    }
  };
  // Each end gets the direction pointing out of the line, hence the negated one at the start.
  side(startEnd, sx, sy, -line.Ux, -line.Uy);
  side(endEnd, ex, ey, line.Ux, line.Uy);
  String stroke;
  // The distance left is measured along the original direction, so it turns negative when two
  // insets overlap. Without this test the stroke would run backwards. The dashes still scale with
  // the written weight, not with the raised one.
  if ((ex - sx) * line.Ux + (ey - sy) * line.Uy > 0.005)
    stroke = u"<path fill=\"none\" stroke=\"" + color + u"\" stroke-width=\"" + Num(e) + u"\" d=\"" +
             VmlDashedLinePath(PointF(sx, sy), PointF(ex, ey), w, dashStyle) + u"\"/>";
  // SVG paints in document order, so markers and caps cover the ends of the stroke.
  return String(kSvgOpen) + stroke + markers + caps + u"</svg>";
}

String VmlArrowLineSvg(const TDOCXVMLNode* Line, TPointF Start, TPointF End, float OffsetX, float OffsetY) {
  const bool startBlock = IsPlainVmlBlockEnd(Line, u"start"), endBlock = IsPlainVmlBlockEnd(Line, u"end");
  if (!startBlock && !endBlock) return {};
  float w = 0;
  String color;
  if (!StrokeDrawn(Line, w, color)) return {};
  TLine line;
  if (!MakeLine(Start, End, OffsetX, OffsetY, line)) return {};
  const double d = w > kMinMarkerSize ? double(w) : kMinMarkerSize;
  const double cut = 2.5 * d;
  double len = line.Length;
  double sx = line.X1, sy = line.Y1, ex = line.X2, ey = line.Y2;
  String markers;
  if (startBlock) {
    markers += VmlArrowPath(PointF(line.X1, line.Y1), -line.Ux, -line.Uy, d, color);
    sx += line.Ux * cut;
    sy += line.Uy * cut;
    len -= cut;
  }
  if (endBlock) {
    markers += VmlArrowPath(PointF(line.X2, line.Y2), line.Ux, line.Uy, d, color);
    ex -= line.Ux * cut;
    ey -= line.Uy * cut;
    len -= cut;
  }
  String stroke;
  // On a line too short for its arrows only the heads are drawn.
  if (len > 0.005)
    stroke = u"<path fill=\"none\" stroke=\"" + color + u"\" stroke-width=\"" +
             Num(std::max<double>(w, kMinMarkerStroke)) + u"\" d=\"" +
             VmlDashedLinePath(PointF(sx, sy), PointF(ex, ey), w, VmlChildAttr(Line, u"v:stroke", u"dashstyle")) +
             u"\"/>";
  return String(kSvgOpen) + stroke + markers + u"</svg>";
}

String VmlLineSvg(const TDOCXVMLNode* Shape, TPointF Start, TPointF End, float OffsetX, float OffsetY) {
  float w = 0;
  String color;
  if (!StrokeDrawn(Shape, w, color)) return {};
  // A line node skips the markers and caps of VmlLineEndsSvg and gets the bare stroke here.
  if (!dynamic_cast<const TDOCXLineNode*>(Shape)) {
    String ends = VmlLineEndsSvg(Shape, Start, End, OffsetX, OffsetY);
    if (!ends.empty()) return ends;
  }
  // The offset is subtracted here because MakeLine is not used on this path; a line without extent
  // still gives a path, since VmlDashedLinePath keeps it solid.
  const TPointF s = PointF(double(Start.X) - OffsetX, double(Start.Y) - OffsetY);
  const TPointF e = PointF(double(End.X) - OffsetX, double(End.Y) - OffsetY);
  return String(kSvgOpen) + u"<path fill=\"none\" stroke=\"" + color + u"\" stroke-width=\"" + Num(w) + u"\" d=\"" +
         VmlDashedLinePath(s, e, w, VmlChildAttr(Shape, u"v:stroke", u"dashstyle")) + u"\"/></svg>";
}

// Overwrites the function held in the shared slot, so the last registration wins and repeating
// this one changes nothing.
void RegisterDocxLineEndMarkers() { OOLineEndMarkerPath() = LineEndMarkerPath; }

}  // namespace vyk
