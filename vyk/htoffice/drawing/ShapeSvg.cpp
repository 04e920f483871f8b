// TOOShape::AsSVG: the svg element of a shape, its fills and paths (ECMA-376 Part 1,
// 20.1.9.15 path and its commands, 20.1.9.4 arcTo).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

TOOLineEndModelFactory& OOLineEndModelFactory() {
  static TOOLineEndModelFactory factory = nullptr;
  return factory;
}

namespace {

bool IsElement(const THtNode* N) { return !N->Tag().empty() && N->TagType == htIdent; }

const THtNode* FirstElement(const THtNode* N) {
  for (int32_t i = 0; i < N->Count(); ++i)
    if (IsElement(N->GetNode(i))) return N->GetNode(i);
  return nullptr;
}

void AddNumber(TFastString& FS, double Value, int64_t Digits) { FS.Add(OOBoundedCoordinate(Value), Digits, false); }

void AddRounded(TFastString& FS, double Value) {
  FS.Add(static_cast<int64_t>(HtRoundHalfEven(OOBoundedCoordinate(Value))));
}

void AddEscaped(TFastString& FS, std::u16string_view Text) { FS.Add(HtSvgEscape(Text)); }

bool StartsWithNoCase(std::u16string_view S, std::u16string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i) {
    char16_t c = S[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != Prefix[i]) return false;
  }
  return true;
}

// An id reduced to letters, digits, "-" and "_": it lands in url(#...) references and
// in markup written beside the document's text.
String CleanId(std::u16string_view Id) {
  String out;
  for (char16_t c : Id)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
      out += c;
  return out;
}

bool IsGradient(std::u16string_view Tag) { return Tag == u"linearGradient" || Tag == u"radialGradient"; }

// An element of a paint server written again from its tree: its name, its attributes
// escaped (event handlers dropped), and its stop children.
void WritePaintElement(TFastString& FS, const THtNode* N, const String& Id) {
  FS.AddChar(u'<').Add(N->Tag());
  if (const THtAttributes* attrs = N->Attributes()) {
    for (int32_t i = 0; i < attrs->Count(); ++i) {
      const String& name = attrs->GetName(i);
      if (name == u"id" || StartsWithNoCase(name, u"on")) continue;
      FS.AddChar(u' ').Add(name).Add(u"=\"");
      AddEscaped(FS, attrs->GetValue(i));
      FS.AddChar(u'"');
    }
  }
  if (!Id.empty()) FS.Add(u" id=\"").Add(Id).AddChar(u'"');
  bool open = false;
  for (int32_t i = 0; i < N->Count(); ++i) {
    const THtNode* child = N->GetNode(i);
    if (!IsElement(child) || child->Tag() != u"stop") continue;
    if (!open) FS.AddChar(u'>');
    open = true;
    WritePaintElement(FS, child, String());
  }
  if (open)
    FS.Add(u"</").Add(N->Tag()).AddChar(u'>');
  else
    FS.Add(u"/>");
}

double DegreesToRadians(double Degrees) { return Degrees * std::numbers::pi / 180; }

// The parametric angle, in degrees, of the point at visual angle Degrees of an ellipse.
double ParametricAngle(double Degrees, double Rx, double Ry) {
  // Brought into one turn first: the angle conversion takes a single turn.
  double a = std::fmod(Degrees, 360.0);
  if (a < 0) a += 360;
  return THtPath::XCircle(static_cast<float>(DegreesToRadians(a)), static_cast<float>(Rx), static_cast<float>(Ry)) *
         180 / std::numbers::pi;
}

// One path's writing state.
struct TPathState {
  explicit TPathState(std::unique_ptr<IOOLineEndModel> AModel) : Data(1024), Model(std::move(AModel)) {}

  THtSVGWriter Data;
  std::unique_ptr<IOOLineEndModel> Model;
  int32_t Count = 0;
  // The current point; a path's commands before its first move start at 0, 0.
  double X = 0;
  double Y = 0;
  bool Moved = false;

  void MoveTo(double AX, double AY) {
    Data.Move(static_cast<float>(AX), static_cast<float>(AY));
    if (Model) Model->MoveTo(AX, AY);
    X = AX;
    Y = AY;
    Moved = true;
  }
  // Path data must begin with a move: a drawing command before any starts at the
  // current point.
  void EnsureMoved() {
    if (!Moved) MoveTo(X, Y);
  }
};

}  // namespace

String TOOShape::ShadeFill(const String& Fill, std::u16string_view Mode) {
  if (Mode.empty() || Mode == u"norm") return Fill;
  // Deliberately a paint server or picture (url(#...)) keeps its fill unshaded: read as
  // a colour it would come out transparent.
  if (Fill.starts_with(u"url(")) return Fill;
  uint32_t color = HtParseColor(Fill);
  if (Mode == u"darken")
    color = HtDarkenColor(color, 20);
  else if (Mode == u"darkenLess")
    color = HtDarkenColor(color, 10);
  else if (Mode == u"lighten")
    color = HtLightenColor(color, 20);
  else if (Mode == u"lightenLess")
    color = HtLightenColor(color, 10);
  return HtColorToHTML(color);
}

String TOOShape::AsSVG(String& Svg, const TRectF& Bounds, String Fill, const String& Stroke, const String& StrokeWidth,
                       int32_t& ImageCounter, const TOOSides& Crop, const String& Style, const String& TextHtml,
                       uint8_t DashKind) {
  CheckSize();
  // 1. The box, in pixels.
  FBounds = {static_cast<float>(OOBoundedCoordinate(Bounds.Left)), static_cast<float>(OOBoundedCoordinate(Bounds.Top)),
             static_cast<float>(OOBoundedCoordinate(Bounds.Right)),
             static_cast<float>(OOBoundedCoordinate(Bounds.Bottom))};
  FWidth = FBounds.Right - FBounds.Left;
  FHeight = FBounds.Bottom - FBounds.Top;

  // 2. The kind of fill.
  String paintServer, picture;
  if (Fill.starts_with(u"<")) {
    paintServer = Fill;
    Fill.clear();
  }
  if (Fill.starts_with(u"data:") || Fill.starts_with(u".") || Fill.starts_with(u"ooxml-part:") ||
      (FFillIsPicture && !Fill.empty() && !Fill.starts_with(u"<"))) {
    // Parts of the package are resolved by the caller, inside the package; inline data
    // only as a picture.
    if (Fill.starts_with(u"data:") && !StartsWithNoCase(Fill, u"data:image/")) {
      Fill.clear();
    } else {
      picture = Fill;
      ++ImageCounter;
      Fill = u"url(#img" + platform::AsciiToString(std::to_string(ImageCounter)) + u")";
    }
  }

  // 3. The start tag.
  TFastString fs(4096);
  fs.Add(u"<svg style=\"");
  AddEscaped(fs, Style);
  fs.Add(u"\" class=\"oo-shape\" shape-type=\"");
  AddEscaped(fs, FDefinition->Tag());
  fs.Add(u"\" shape-fill=\"");
  AddEscaped(fs, Fill);
  fs.Add(u"\" shape-stroke=\"");
  AddEscaped(fs, Stroke);
  fs.Add(u"\" ");
  if (std::fabs(FWidth) >= 0.0001f) {
    fs.Add(u"width=\"");
    AddNumber(fs, FWidth, 2);
    fs.Add(u"\" ");
  }
  if (std::fabs(FHeight) >= 0.0001f) {
    fs.Add(u"height=\"");
    AddNumber(fs, FHeight, 2);
    fs.Add(u"\" ");
  }
  fs.AddChar(u'>');

  // 4. and 5. Paint server and picture pattern.
  if (!paintServer.empty()) WritePaintServer(fs, paintServer, Fill);
  if (!picture.empty()) WritePicture(fs, picture, ImageCounter, Crop);

  // 7. Guides in EMU.
  FWidth *= 9525;
  FHeight *= 9525;
  EvaluateGuides();
  FScaleX = 1.0;
  FScaleY = 1.0;

  // 8. The text rectangle.
  if (const THtXMLNode* rect = FDefinition->NodebyName(FPrefix + u"rect")) {
    FTextRect = {static_cast<float>(ToPixelsX(OperandValue(rect->GetAttribute(u"l")))),
                 static_cast<float>(ToPixelsY(OperandValue(rect->GetAttribute(u"t")))),
                 static_cast<float>(ToPixelsX(OperandValue(rect->GetAttribute(u"r")))),
                 static_cast<float>(ToPixelsY(OperandValue(rect->GetAttribute(u"b"))))};
  } else {
    FTextRect = FBounds;
  }

  // 9. and 10. The paths.
  THtXMLNode* paths = FDefinition->NodebyName(FPrefix + u"pathLst");
  if (paths) {
    for (int32_t i = 0; i < paths->Count(); ++i) {
      THtNode* path = paths->GetNode(i);
      if (IsElement(path)) WritePath(fs, static_cast<THtXMLNode*>(path), Fill, Stroke, StrokeWidth, DashKind);
    }
    // 11. The text box.
    WriteTextBox(fs, TextHtml);
  }
  fs.Add(u"</svg>");
  Svg = fs.AsString();
  return Svg;
}

void TOOShape::WritePaintServer(TFastString& Svg, const String& Markup, String& Fill) const {
  // Written again from its tree, never as it came: the markup holds document text.
  const std::unique_ptr<THtXMLNode> server = OOReadGeometryXML(Markup);
  const String id = CleanId(server->GetAttribute(u"id"));
  if (id.empty() || !IsGradient(server->Tag())) return;
  WritePaintElement(Svg, server.get(), id);
  Fill = u"url(#" + id + u")";
}

void TOOShape::WritePicture(TFastString& Svg, const String& Source, int32_t ImageCounter, const TOOSides& Crop) const {
  Svg.Add(u"<defs><pattern id=\"img").Add(ImageCounter);
  Svg.Add(u"\" patternUnits=\"userSpaceOnUse\" patternContentUnits=\"objectBoundingBox\" width=\"");
  AddNumber(Svg, FWidth, 2);
  Svg.Add(u"\" height=\"");
  AddNumber(Svg, FHeight, 2);
  Svg.Add(u"\"><image xlink:href=\"");
  AddEscaped(Svg, Source);
  Svg.AddChar(u'"');
  // 6. Placement in fractions of the box.
  const auto attr = [&](const char16_t* Name, double Value) {
    Svg.AddChar(u' ').Add(Name).Add(u"=\"");
    AddNumber(Svg, Value, 4);
    Svg.AddChar(u'"');
  };
  const double cl = Crop.Left / 100000.0, ct = Crop.Top / 100000.0;
  const double sx = 1 - (static_cast<double>(Crop.Left) + Crop.Right) / 100000;
  const double sy = 1 - (static_cast<double>(Crop.Top) + Crop.Bottom) / 100000;
  const bool sxUsable = std::fabs(sx) >= 0.0001, syUsable = std::fabs(sy) >= 0.0001;
  const TOOSides& f = FFillRect;
  if (f.Left != 0 || f.Top != 0 || f.Right != 0 || f.Bottom != 0) {
    if (sxUsable) {
      const double w = (1 - static_cast<double>(f.Left) - f.Right) / sx;
      attr(u"x", f.Left - cl * w);
      attr(u"width", w);
    }
    if (syUsable) {
      const double h = (1 - static_cast<double>(f.Top) - f.Bottom) / sy;
      attr(u"height", h);
      attr(u"y", f.Top - ct * h);
    }
  } else {
    if (sxUsable) {
      attr(u"x", -cl / sx);
      attr(u"width", 1 / sx);
    }
    if (syUsable) {
      attr(u"height", 1 / sy);
      attr(u"y", -ct / sy);
    }
  }
  Svg.Add(u"/></pattern></defs>");
}

void TOOShape::WritePath(TFastString& Svg, THtXMLNode* Path, const String& Fill, const String& Stroke,
                         const String& StrokeWidth, uint8_t DashKind) {
  const String fillMode = Path->GetAttribute(u"fill");
  const bool stroked = !Stroke.empty() && Path->GetAttribute(u"stroke") != u"false";
  std::unique_ptr<IOOLineEndModel> model;
  if (stroked && (FHeadEnd.Type != 0 || FTailEnd.Type != 0) && OOLineEndModelFactory())
    model = OOLineEndModelFactory()(FDocxLineEnds);
  TPathState p(std::move(model));

  // The path's own units; a size that is not a whole number loses only the scale.
  int32_t units = 0;
  FScaleX = HtTryStrToInt(Path->GetAttribute(u"w"), units) && units != 0 ? FWidth / units : 1.0;
  FScaleY = HtTryStrToInt(Path->GetAttribute(u"h"), units) && units != 0 ? FHeight / units : 1.0;

  const auto point = [&](const THtNode* Pt, double& X, double& Y) {
    X = ToPixelsX(OperandValue(Pt->GetAttribute(u"x")));
    Y = ToPixelsY(OperandValue(Pt->GetAttribute(u"y")));
  };
  const String moveTo = FPrefix + u"moveTo", lnTo = FPrefix + u"lnTo", arcTo = FPrefix + u"arcTo",
               quadBezTo = FPrefix + u"quadBezTo", cubicBezTo = FPrefix + u"cubicBezTo", close = FPrefix + u"close";
  for (int32_t i = 0; i < Path->Count(); ++i) {
    const THtNode* command = Path->GetNode(i);
    if (!IsElement(command)) continue;
    const String& tag = command->Tag();
    if (tag == moveTo || tag == lnTo) {
      // A command without its point is lost alone.
      const THtNode* pt = FirstElement(command);
      if (!pt) continue;
      double x, y;
      point(pt, x, y);
      if (tag == moveTo) {
        p.MoveTo(x, y);
        continue;
      }
      p.EnsureMoved();
      p.Data.LineTo(static_cast<float>(x), static_cast<float>(y));
      if (p.Model) p.Model->LineTo(x, y);
      p.X = x;
      p.Y = y;
      ++p.Count;
    } else if (tag == arcTo) {
      // ECMA-376 Part 1, 20.1.9.4: the arc starts at the current point, at angle stAng
      // of its ellipse, and turns by swAng.
      const double wR = OperandValue(command->GetAttribute(u"wR"));
      const double hR = OperandValue(command->GetAttribute(u"hR"));
      const double rx = ToPixelsX(wR), ry = ToPixelsY(hR);
      if (rx < 0.5 || ry < 0.5) continue;
      const double st = OperandValue(command->GetAttribute(u"stAng")) / 60000;
      const double sw = OperandValue(command->GetAttribute(u"swAng")) / 60000;
      p.EnsureMoved();
      const TPointF current{static_cast<float>(p.X), static_cast<float>(p.Y)};
      const float frx = static_cast<float>(rx), fry = static_cast<float>(ry);
      // Deliberately the angles are turned with the radii in the path's own units, where
      // the definition drew its ellipse, not with the pixel radii: a path whose units
      // scale unevenly (the cloud's 43200 by 43200 in a wide box) then stays one figure,
      // where the pixel radii would pull its arcs apart. Paths in EMU keep the ratio of
      // their radii either way.
      const auto parametric = [&](double Degrees) { return ParametricAngle(Degrees, wR, hR); };
      const TPointF centre = THtPath::GetPositionForAngle(parametric(st) + 180, current, frx, fry);
      const auto arc = [&](double EndAngle, int32_t Large, int32_t Sweep) {
        const TPointF end = THtPath::GetPositionForAngle(parametric(EndAngle), centre, frx, fry);
        const double ex = OOBoundedCoordinate(end.X), ey = OOBoundedCoordinate(end.Y);
        p.Data.Arc(frx, fry, 0, Large, Sweep, static_cast<float>(ex), static_cast<float>(ey));
        if (p.Model) p.Model->ArcTo(rx, ry, Large != 0, Sweep != 0, ex, ey);
        p.X = ex;
        p.Y = ey;
      };
      // A whole turn goes in two halves: an svg arc that ends where it starts draws
      // nothing. Unlike the format's readers that test only sw >= 359, a whole turn
      // drawn the other way goes in halves too.
      if (std::fabs(sw) >= 359) {
        const int32_t sweep = sw >= 0 ? 1 : 0;
        arc(st + sw / 2, 1, sweep);
        arc(st + sw, 1, sweep);
      } else {
        arc(st + sw, std::fabs(sw) > 180 ? 1 : 0, sw >= 0 ? 1 : 0);
      }
      ++p.Count;
    } else if (tag == quadBezTo || tag == cubicBezTo) {
      const THtNode* pts[3] = {};
      int32_t n = 0;
      const int32_t need = tag == quadBezTo ? 2 : 3;
      for (int32_t k = 0; k < command->Count() && n < need; ++k)
        if (IsElement(command->GetNode(k))) pts[n++] = command->GetNode(k);
      if (n < need) continue;
      double x[3], y[3];
      for (int32_t k = 0; k < need; ++k) point(pts[k], x[k], y[k]);
      p.EnsureMoved();
      p.Data.s(need == 2 ? u"Q " : u"C ");
      for (int32_t k = 0; k < need; ++k) {
        if (k > 0 && need == 3) p.Data.AddChar(u',');
        p.Data.Add(x[k], 4, false).AddChar(u' ');
        p.Data.Add(y[k], 4, false).AddChar(u' ');
      }
      if (p.Model) {
        if (need == 2)
          p.Model->QuadTo(x[0], y[0], x[1], y[1]);
        else
          p.Model->CubicTo(x[0], y[0], x[1], y[1], x[2], y[2]);
      }
      p.X = x[need - 1];
      p.Y = y[need - 1];
      ++p.Count;
    } else if (tag == close) {
      // A close right after a move, or a second one, writes nothing.
      if (p.Count > 0) {
        p.Data.Z();
        if (p.Model) p.Model->ClosePath();
        p.Count = 0;
      }
    }
  }
  FScaleX = 1.0;
  FScaleY = 1.0;

  String data = p.Data.AsString();
  String markers;
  float replacementWidth = 0;
  if (p.Model) {
    markers = p.Model->LineEndsSvg(FHeadEnd, FTailEnd, FLineWidth, Stroke, data);
    replacementWidth = p.Model->ReplacementWidth();
  }
  Svg.Add(u"<path ");
  if (Fill.empty() || fillMode == u"none" || fillMode == u"false") {
    Svg.Add(u"fill=\"none\" ");
  } else {
    Svg.Add(u"fill=\"");
    AddEscaped(Svg, ShadeFill(Fill, fillMode));
    Svg.Add(u"\" ");
  }
  if (!stroked) {
    Svg.Add(u"stroke=\"none\" ");
  } else {
    Svg.Add(u"stroke=\"");
    AddEscaped(Svg, Stroke);
    Svg.Add(u"\" ");
  }
  Svg.Add(u"stroke-width=\"");
  if (replacementWidth > 0) {
    // The width the markers were sized for.
    AddNumber(Svg, replacementWidth, 2);
    Svg.Add(u"px");
  } else {
    AddEscaped(Svg, StrokeWidth);
  }
  Svg.Add(u"\" ");
  switch (DashKind) {
    case 1: Svg.Add(u" stroke-dasharray=\"8\" "); break;
    case 2: Svg.Add(u" stroke-dasharray=\"1\" "); break;
    case 3: Svg.Add(u" stroke-dasharray=\"8,1,1,1\" "); break;
    case 4: Svg.Add(u" stroke-dasharray=\"8,1,1,1,1,1\" "); break;
    default: break;
  }
  Svg.Add(u"d=\"").Add(data).Add(u"\"/>").Add(markers);
}

void TOOShape::WriteTextBox(TFastString& Svg, const String& TextHtml) const {
  Svg.Add(u"<foreignObject x=\"");
  AddRounded(Svg, FTextRect.Left);
  Svg.Add(u"\" y=\"");
  AddRounded(Svg, FTextRect.Top);
  Svg.Add(u"\" width=\"");
  AddRounded(Svg, static_cast<double>(FTextRect.Right) - FTextRect.Left);
  Svg.Add(u"\" height=\"");
  AddRounded(Svg, static_cast<double>(FTextRect.Bottom) - FTextRect.Top);
  if (!TextHtml.empty()) {
    Svg.Add(u"\" >").Add(TextHtml).Add(u"</foreignObject>");
    return;
  }
  // A numeric reference for the no-break space: the svg stays well-formed XML.
  Svg.Add(
      u"\"><div style=\"width:100%;height:100%;text-align:center;display:table-cell;vertical-align:middle\">"
      u"&#160;</div></foreignObject>");
}

}  // namespace vyk
