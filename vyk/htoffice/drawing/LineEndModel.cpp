// Line ends of DrawingML (ECMA-376 Part 1, 20.1.8.38 headEnd, 20.1.10.33 ST_LineEndType):
// markers at the open ends of a stroked outline, sized from the stroke width, with the
// line shortened under them so that the stroke does not show past the tip.
#include "vyk/htoffice/drawing/LineEndModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/rtl/String.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// A marker's size on a hairline: 0.7 mm, and the word-processing reader's 2 pt and 1 pt.
constexpr double kMinMarkerScale = 2.645669291338583;
constexpr double kMinVmlMarkerScale = 2.6666666666666665;
constexpr double kMinVmlMarkerStroke = 1.3333333333333333;
// SegmentLength and TrimEnd measure a curve over the same number of chords. TrimEnd compares its
// running sum with the length from SegmentLength, so both must go on using one count.
constexpr int kCubicChords = 24;
constexpr double kOvalKappa = 0.5522847498;

double Distance(TOOLEPoint A, TOOLEPoint B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

TOOLEPoint Lerp(TOOLEPoint A, TOOLEPoint B, double T) { return {A.X + (B.X - A.X) * T, A.Y + (B.Y - A.Y) * T}; }

TOOLEPoint CubicPoint(TOOLEPoint P0, const TOOLESeg& S, double T) {
  const double u = 1 - T;
  return {u * u * u * P0.X + 3 * u * u * T * S.C1.X + 3 * u * T * T * S.C2.X + T * T * T * S.End.X,
          u * u * u * P0.Y + 3 * u * u * T * S.C1.Y + 3 * u * T * T * S.C2.Y + T * T * T * S.End.Y};
}

TOOLEPoint SegmentStart(const TOOLESub& Sub, size_t Index) {
  return Index == 0 ? Sub.Start : Sub.Segments[Index - 1].End;
}

int SizeFactor(uint8_t Size) { return Size == 0 ? 2 : Size == 2 ? 5 : 3; }

String Num(double X) { return HtFloatToStr(X, 2); }

String Escaped(const String& Text) {
  String out;
  for (const char16_t c : Text) {
    if (c == u'"')
      out += u"&quot;";
    else if (c == u'&')
      out += u"&amp;";
    else if (c == u'<')
      out += u"&lt;";
    else
      out += c;
  }
  return out;
}

uint8_t SizeOf(const String& Text) {
  if (platform::SameText(Text, u"sm")) return 0;
  if (platform::SameText(Text, u"lg")) return 2;
  return 1;
}

}  // namespace

TOOLineEndMarkerPath& OOLineEndMarkerPath() {
  static TOOLineEndMarkerPath path = nullptr;
  return path;
}

// A move only records the point. The first segment after it makes the sub-path, so several moves
// in a row leave no empty ones behind.
void TOOLEModel::MoveTo(double X, double Y) {
  Current = {X, Y};
  Open = false;
}

// After ClosePath, Open is false and Current is the start of the closed sub-path, so a segment
// that follows without a move begins a new sub-path at that point.
void TOOLEModel::AddSegment(const TOOLESeg& Seg) {
  if (!Open) {
    SubPaths.push_back(TOOLESub{Current, {}, false});
    Open = true;
  }
  SubPaths.back().Segments.push_back(Seg);
  Current = Seg.End;
}

void TOOLEModel::LineTo(double X, double Y) { AddSegment({0, {}, {}, {X, Y}}); }

// Raises the quadratic to an exact cubic whose control points lie two thirds of the way from each
// end to the single control point. On one axis, start 0, control 3 and end 6 give 2 and 4.
void TOOLEModel::QuadTo(double X1, double Y1, double X2, double Y2) {
  const TOOLEPoint c{X1, Y1}, e{X2, Y2};
  AddSegment({1, Lerp(Current, c, 2.0 / 3), Lerp(e, c, 2.0 / 3), e});
}

void TOOLEModel::CubicTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  AddSegment({1, {X1, Y1}, {X2, Y2}, {X3, Y3}});
}

// Converts the end-point form of the arc to a centre and two angles, then records short lines. A
// radius near zero, or an arc that ends where it starts, becomes one line.
void TOOLEModel::ArcTo(double Rx, double Ry, bool LargeArc, bool Sweep, double X, double Y) {
  const double x0 = Current.X, y0 = Current.Y;
  double rx = std::fabs(Rx), ry = std::fabs(Ry);
  if (rx < 1e-9 || ry < 1e-9 || (std::fabs(X - x0) < 1e-9 && std::fabs(Y - y0) < 1e-9)) {
    LineTo(X, Y);
    return;
  }
  const double hx = (x0 - X) / 2, hy = (y0 - Y) / 2;
  const double l = hx * hx / (rx * rx) + hy * hy / (ry * ry);
  // Above 1 the radii are too short to span the two points, so both grow by one factor until they
  // just do. For points 10 apart horizontally and radii of 3, l is 25/9 and the radii become 5.
  if (l > 1) {
    rx *= std::sqrt(l);
    ry *= std::sqrt(l);
  }
  const double a = rx * rx * hy * hy, b = ry * ry * hx * hx;
  double u = a + b < 1e-18 ? 0 : std::sqrt(std::max(0.0, (rx * rx * ry * ry - a - b) / (a + b)));
  // Two ellipses of this size pass through both points; the sign picks the centre that fits the
  // two flags.
  if (LargeArc == Sweep) u = -u;
  const double cxp = u * rx * hy / ry, cyp = -u * ry * hx / rx;
  const double t1 = std::atan2((hy - cyp) / ry, (hx - cxp) / rx);
  const double t2 = std::atan2((-hy - cyp) / ry, (-hx - cxp) / rx);
  const double cx = cxp + (x0 + X) / 2, cy = cyp + (y0 + Y) / 2;
  // The plain difference of the angles may run the wrong way round, so a full turn is added or
  // taken off when its sign disagrees with Sweep.
  double delta = t2 - t1;
  if (Sweep && delta < 0) delta += 2 * std::numbers::pi;
  if (!Sweep && delta > 0) delta -= 2 * std::numbers::pi;
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 60))));
  for (int k = 1; k < n; ++k) {
    const double t = t1 + delta * k / n;
    LineTo(cx + rx * std::cos(t), cy + ry * std::sin(t));
  }
  // The last point is the caller's own, so Current carries no rounding error into the next
  // segment.
  LineTo(X, Y);
}

void TOOLEModel::ClosePath() {
  if (Open && !SubPaths.empty()) {
    SubPaths.back().Closed = true;
    Current = SubPaths.back().Start;
  }
  Open = false;
}

String TOOLEModel::AsPathData() const {
  String data;
  for (const TOOLESub& sub : SubPaths) {
    if (sub.Segments.empty()) continue;
    if (!data.empty()) data += u" ";
    data += u"M " + Num(sub.Start.X) + u" " + Num(sub.Start.Y);
    for (const TOOLESeg& s : sub.Segments) {
      if (s.Kind == 1)
        data += u" C " + Num(s.C1.X) + u" " + Num(s.C1.Y) + u"," + Num(s.C2.X) + u" " + Num(s.C2.Y) + u"," +
                Num(s.End.X) + u" " + Num(s.End.Y);
      else
        data += u" L " + Num(s.End.X) + u" " + Num(s.End.Y);
    }
    if (sub.Closed) data += u" Z";
  }
  return data;
}

double TOOLEModel::SegmentLength(TOOLEPoint Start, const TOOLESeg& Seg) {
  if (Seg.Kind != 1) return Distance(Start, Seg.End);
  double length = 0;
  TOOLEPoint prev = Start;
  for (int i = 1; i <= kCubicChords; ++i) {
    const TOOLEPoint p = CubicPoint(Start, Seg, double(i) / kCubicChords);
    length += Distance(prev, p);
    prev = p;
  }
  return length;
}

double TOOLEModel::SubPathLength(const TOOLESub& Sub) {
  double length = 0;
  for (size_t i = 0; i < Sub.Segments.size(); ++i) length += SegmentLength(SegmentStart(Sub, i), Sub.Segments[i]);
  return length;
}

// Works backwards: whole segments are dropped while they are no longer than what remains to cut,
// then the one reached is shortened. With segments of 10 and 4 and D at 6, the 4 is dropped and
// the 10 becomes 8.
void TOOLEModel::TrimEnd(TOOLESub& Sub, double D) {
  while (D > 1e-9 && !Sub.Segments.empty()) {
    const size_t last = Sub.Segments.size() - 1;
    const TOOLEPoint start = SegmentStart(Sub, last);
    TOOLESeg& seg = Sub.Segments[last];
    const double length = SegmentLength(start, seg);
    // Segments without length are dropped here too, which leaves length above 0 for the division
    // below.
    if (length <= D) {
      Sub.Segments.pop_back();
      D -= length;
      continue;
    }
    const double keep = length - D;
    D = 0;
    if (seg.Kind != 1) {
      seg.End = Lerp(start, seg.End, keep / length);
      continue;
    }
    // The parameter where the chords reach the kept length.
    double t = 1, sum = 0;
    TOOLEPoint prev = start;
    for (int i = 1; i <= kCubicChords; ++i) {
      const TOOLEPoint p = CubicPoint(start, seg, double(i) / kCubicChords);
      const double chord = Distance(prev, p);
      // The kept length ends in this chord, and t is interpolated within it: halfway through the
      // 13th chord it is 12.5 / 24. If rounding keeps the sum below keep, t stays 1.
      if (sum + chord >= keep) {
        t = chord > 0 ? (i - 1 + (keep - sum) / chord) / kCubicChords : double(i) / kCubicChords;
        break;
      }
      sum += chord;
      prev = p;
    }
    // De Casteljau: the first part of the curve split at t.
    const TOOLEPoint p01 = Lerp(start, seg.C1, t), p12 = Lerp(seg.C1, seg.C2, t), p23 = Lerp(seg.C2, seg.End, t);
    const TOOLEPoint p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
    seg.C1 = p01;
    seg.C2 = p012;
    seg.End = Lerp(p012, p123, t);
  }
}

// Lets code written for the tail end serve the head as well. The control points swap places and
// each segment ends at its former start; reversing twice restores the points.
TOOLESub TOOLEModel::Reversed(const TOOLESub& Sub) {
  TOOLESub r;
  r.Closed = Sub.Closed;
  r.Start = Sub.Segments.empty() ? Sub.Start : Sub.Segments.back().End;
  for (size_t i = Sub.Segments.size(); i-- > 0;) {
    const TOOLESeg& s = Sub.Segments[i];
    r.Segments.push_back({s.Kind, s.C2, s.C1, SegmentStart(Sub, i)});
  }
  return r;
}

// Takes the direction from the nearest earlier point that lies measurably apart from the end. On a
// curve whose C2 coincides with its end, C1 is tried and then the start; if none serves, the
// segment before is examined.
bool TOOLEModel::EndDirection(const TOOLESub& Sub, TOOLEPoint& Direction) {
  for (size_t i = Sub.Segments.size(); i-- > 0;) {
    const TOOLESeg& s = Sub.Segments[i];
    const TOOLEPoint start = SegmentStart(Sub, i);
    const TOOLEPoint cubic[] = {s.C2, s.C1, start};
    const TOOLEPoint* first = s.Kind == 1 ? cubic : cubic + 2;
    for (const TOOLEPoint* p = first; p != cubic + 3; ++p) {
      const double d = Distance(*p, s.End);
      if (d > 1e-4) {
        Direction = {(s.End.X - p->X) / d, (s.End.Y - p->Y) / d};
        return true;
      }
    }
  }
  return false;
}

// The distance the line is drawn back from the tip. It stops a sixteenth of the marker's width
// inside the marker's rear, so the two overlap. For a medium triangle at scale 4 this is (3 -
// 3/16) * 4 = 11.25 pixels.
double TOOLEModel::LineEndInset(const TOOLineEnd& End, double Scale) {
  double c = SizeFactor(End.Length);
  switch (End.Type) {
    case 1: break;
    case 2: c *= 0.6; break;
    case 3:
    case 4: c /= 2; break;
    case 5: c += 0.5; break;
    default: return 0;
  }
  return std::max(0.0, (c - SizeFactor(End.Width) / 16.0) * Scale);
}

// Points are given as A along Direction and B across it, in multiples of Scale, with negative A
// behind the tip. Direction must have unit length or the marker changes size. A medium triangle at
// (100, 50) pointing right at scale 4 has its rear corners at (88, 56) and (88, 44).
String TOOLEModel::LineEndPath(const TOOLineEnd& End, TOOLEPoint Tip, TOOLEPoint Direction, double Scale,
                               double RelativeStroke) {
  const TOOLEPoint n{-Direction.Y, Direction.X};
  const auto p = [&](double A, double B) {
    return Num(Tip.X + Scale * (A * Direction.X + B * n.X)) + u" " + Num(Tip.Y + Scale * (A * Direction.Y + B * n.Y));
  };
  const double l = SizeFactor(End.Length), w = SizeFactor(End.Width);
  switch (End.Type) {
    case 1: return u"M " + p(0, 0) + u" L " + p(-l, w / 2) + u" L " + p(-l, -w / 2) + u" Z";
    case 2: return u"M " + p(0, 0) + u" L " + p(-l, w / 2) + u" L " + p(-0.6 * l, 0) + u" L " + p(-l, -w / 2) + u" Z";
    // Diamond and oval are centred on the line's end and reach half their length past it, which is
    // why LineEndInset halves their length.
    case 3: return u"M " + p(l / 2, 0) + u" L " + p(0, w / 2) + u" L " + p(-l / 2, 0) + u" L " + p(0, -w / 2) + u" Z";
    case 4: {
      const double k = kOvalKappa;
      return u"M " + p(l / 2, 0) + u" C " + p(l / 2, k * w / 2) + u"," + p(k * l / 2, w / 2) + u"," + p(0, w / 2) +
             u" C " + p(-k * l / 2, w / 2) + u"," + p(-l / 2, k * w / 2) + u"," + p(-l / 2, 0) + u" C " +
             p(-l / 2, -k * w / 2) + u"," + p(-k * l / 2, -w / 2) + u"," + p(0, -w / 2) + u" C " +
             p(k * l / 2, -w / 2) + u"," + p(l / 2, -k * w / 2) + u"," + p(l / 2, 0) + u" Z";
    }
    case 5: {
      // The open arrow is a filled outline that includes a piece of the shaft. h is half the
      // shaft, and o is the depth at which the inner edge, parallel to the outer one, meets it.
      // For length and width 3 and a stroke of 1, a is 3.5, c 2.75, e 1.75, mi 1 and o about 2.71.
      // At width 2, mi equals h, so o becomes a and no notch is left.
      const double a = l + 0.5, m = 0.75 * RelativeStroke, c = a - m * a / (w + 0.5), e = w / 2 + 0.25, mi = e - m,
                   h = RelativeStroke / 2, o = a - (mi > h ? (mi - h) / e : 0) * c;
      String path = u"M " + p(0, 0);
      for (const auto& [x, y] : {std::pair{-c, e}, {-a, mi}, {-o, h}, {-a, h}, {-a, -h}, {-o, -h}, {-a, -mi}, {-c, -e}})
        path += u" L " + p(x, y);
      return path + u" Z";
    }
    default: return {};
  }
}

void TOOLEModel::ForEachMarkedSubPath(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, const TMarkEnds& Mark) {
  for (TOOLESub& sub : SubPaths) {
    if (sub.Closed || sub.Segments.empty()) continue;
    // Mark gets pointers to these locals, so they hold only during the call. Both directions are
    // found before Mark trims the sub-path.
    TOOLEPoint tailDir, headDir;
    const bool tail = TailEnd.Type != 0 && EndDirection(sub, tailDir);
    const bool head = HeadEnd.Type != 0 && EndDirection(Reversed(sub), headDir);
    if (tail || head) Mark(sub, tail ? &tailDir : nullptr, head ? &headDir : nullptr);
  }
}

void TOOLEModel::TrimBothEnds(TOOLESub& Sub, double TailInset, double HeadInset) {
  TrimEnd(Sub, TailInset);
  TOOLESub r = Reversed(Sub);
  TrimEnd(r, HeadInset);
  Sub = Reversed(r);
}

String TOOLEModel::DrawingMLMarkers(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, double LineWidth,
                                    const String& Color) {
  const double f = std::max(LineWidth, kMinMarkerScale);
  // The stroke as a share of the marker scale, for the open arrow's thickness. A line width of 1
  // gives about 0.38; from the minimum scale upwards it is 1.
  const double g = std::min(1.0, std::max(LineWidth, 1.0) / f);
  const String fill = u"<path fill=\"" + Escaped(Color) + u"\" stroke=\"none\" d=\"";
  String markers;
  ForEachMarkedSubPath(HeadEnd, TailEnd, [&](TOOLESub& Sub, const TOOLEPoint* TailDir, const TOOLEPoint* HeadDir) {
    double m = 0, o = 0;
    if (TailDir) {
      markers += fill + LineEndPath(TailEnd, Sub.Segments.back().End, *TailDir, f, g) + u"\"/>";
      m = LineEndInset(TailEnd, f);
    }
    if (HeadDir) {
      markers += fill + LineEndPath(HeadEnd, Sub.Start, *HeadDir, f, g) + u"\"/>";
      o = LineEndInset(HeadEnd, f);
    }
    // A line that would keep no more than half a pixel is left untrimmed under its markers. With
    // two insets of 11.25 it must be longer than 23.
    if (m + o > 0 && m + o + 0.5 < SubPathLength(Sub)) TrimBothEnds(Sub, m, o);
  });
  return markers;
}

String TOOLEModel::VMLMarkersSvg(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, double LineWidth,
                                 const String& Color) {
  MarkerStrokeWidth = 0;
  const TOOLineEndMarkerPath markerPath = OOLineEndMarkerPath();
  if (!markerPath) return {};
  const double scale = std::max(LineWidth, kMinVmlMarkerScale);
  const double stroke = std::max(LineWidth, kMinVmlMarkerStroke);
  String markers;
  ForEachMarkedSubPath(HeadEnd, TailEnd, [&](TOOLESub& Sub, const TOOLEPoint* TailDir, const TOOLEPoint* HeadDir) {
    double m = 0, o = 0;
    if (TailDir) markers += markerPath(TailEnd, Sub.Segments.back().End, *TailDir, scale, stroke, Color, m);
    if (HeadDir) markers += markerPath(HeadEnd, Sub.Start, *HeadDir, scale, stroke, Color, o);
    MarkerStrokeWidth = stroke;
    if (m + o <= 0) return;
    // Unlike in DrawingMLMarkers, a line too short for its insets is removed altogether and only
    // its markers remain.
    if (SubPathLength(Sub) > m + o + 0.005)
      TrimBothEnds(Sub, m, o);
    else
      Sub.Segments.clear();
  });
  return markers;
}

// The markers must be made before AsPathData runs, as making them shortens SubPaths. A second call
// would start from the shortened lines. Without markers PathData keeps the caller's value.
String TOOLEModel::LineEndsSvg(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, float LineWidth,
                               const String& Color, String& PathData) {
  const String markers = VMLMarkers ? VMLMarkersSvg(HeadEnd, TailEnd, LineWidth, Color)
                                    : DrawingMLMarkers(HeadEnd, TailEnd, LineWidth, Color);
  if (!markers.empty()) PathData = AsPathData();
  return markers;
}

void ReadLineEnd(const THtXMLNode* Node, TOOLineEnd& End) {
  End = {0, 1, 1};
  if (!Node) return;
  static constexpr std::u16string_view kTypes[] = {u"triangle", u"stealth", u"diamond", u"oval", u"arrow"};
  const String type = Node->GetAttribute(u"type");
  uint8_t kind = 0;
  for (size_t i = 0; i < std::size(kTypes); ++i)
    if (platform::SameText(type, kTypes[i])) kind = static_cast<uint8_t>(i + 1);
  if (kind == 0) return;
  End.Type = kind;
  End.Width = SizeOf(Node->GetAttribute(u"w"));
  End.Length = SizeOf(Node->GetAttribute(u"len"));
}

void ReadLineEnds(const THtXMLNode* Line, TOOLineEnd& HeadEnd, TOOLineEnd& TailEnd) {
  ReadLineEnd(Line ? Line->NodebyName(u"a:headEnd") : nullptr, HeadEnd);
  ReadLineEnd(Line ? Line->NodebyName(u"a:tailEnd") : nullptr, TailEnd);
}

// OldWidth must be the attribute's full text including its unit, because the closing quote is part
// of the search. Without a match Markup comes back unchanged.
String ReplaceStrokeWidth(const String& Markup, const String& OldWidth, const String& Unit, double NewWidth) {
  if (NewWidth <= 0) return Markup;
  const String old = u"stroke-width=\"" + OldWidth + u"\"";
  const size_t at = Markup.rfind(old);
  if (at == String::npos) return Markup;
  return Markup.substr(0, at) + u"stroke-width=\"" + HtFloatToStr(NewWidth, 4) + Unit + u"\"" +
         Markup.substr(at + old.size());
}

void RegisterLineEndModel() {
  OOLineEndModelFactory() = [](bool DocxStyle) -> std::unique_ptr<IOOLineEndModel> {
    auto model = std::make_unique<TOOLEModel>();
    model->VMLMarkers = DocxStyle;
    return model;
  };
}

}  // namespace vyk
