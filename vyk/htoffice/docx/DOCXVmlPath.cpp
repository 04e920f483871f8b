/*
 * Turns the path text of an absolutely placed VML shape into an inline SVG in pixels.
 * VmlConnectorSvg handles a path of one straight segment, VmlPathSvg the other paths made of
 * moves, lines, cubic curves and closes. Both read width, height and flip from the style set, so
 * it must be resolved first. Parsed points and commands are split into subpaths, mapped from the
 * shape's coordinate space to its box and written as path data. Whatever they cannot draw gives an
 * empty string and leaves the style set alone; a drawing that succeeds clears the box paint it
 * replaces.
 */
#include "vyk/htoffice/docx/DOCXVmlPath.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXVmlLine.h"
#include "vyk/htoffice/docx/DOCXVmlNode.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The coordinate size of an axis when coordsize is missing or leaves that axis empty.
constexpr double kFullSize = 21600;
// The size VmlPathSvg takes instead for an empty coordsize part, provided the path spans exactly 0
// to 1000 on that axis.
constexpr double kExtentSize = 1000;
// Bounds the dashes and gaps walked in one subpath; zero-length entries count too, so the walk
// ends even when it makes no headway.
constexpr int kDashWalkLimit = 8000;
// Overflow stays visible because the svg element is given no size and strokes may reach outside
// its box.
constexpr std::u16string_view kSvgOpen = u"<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";

String Num(double X) { return HtFloatToStr(X, 2); }

bool IsLower(char16_t C) { return C >= u'a' && C <= u'z'; }
bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; }

// The command letters of Text with the text up to the next lower-case letter each.
struct TCommandReader {
  // A view, not a copy: the string it was made from must outlive the reader. "m0,0l10,10e" reads
  // as m with "0,0", l with "10,10" and e with nothing.
  std::u16string_view Text;
  size_t At = 0;
  // False at the end; Letter 0 for a character that is no lower-case letter.
  bool Next(char16_t& Letter, std::u16string_view& Args) {
    while (At < Text.size() && IsBlank(Text[At])) ++At;
    if (At >= Text.size()) return false;
    Letter = IsLower(Text[At]) ? Text[At] : 0;
    // Steps over the character even when it is no letter, so each call makes progress; both
    // parsers reject Letter 0.
    size_t end = ++At;
    while (end < Text.size() && !IsLower(Text[end])) ++end;
    Args = Text.substr(At, end - At);
    At = end;
    return true;
  }
};

bool ReadPair(std::u16string_view Args, double& X, double& Y) {
  String first, second;
  // An empty part counts as 0, which is how "m,l21600,21600" starts at 0,0.
  return SplitVmlPair(Args, first, second) && ParseVmlNumber(first, 0, X) && ParseVmlNumber(second, 0, Y);
}

// A number list: cut at every "," when there is one (empty pieces are 0), else at blanks.
bool ReadNumbers(std::u16string_view Args, std::vector<double>& Values) {
  Values.clear();
  const bool commas = Args.find(u',') != std::u16string_view::npos;
  size_t i = 0;
  // The comparison includes the end so that a trailing comma yields a last empty piece: "10,"
  // gives 10 and 0. Empty text has no comma and gives no values at all.
  while (i <= Args.size()) {
    size_t j = i;
    if (commas) {
      while (j < Args.size() && Args[j] != u',') ++j;
    } else {
      while (i < Args.size() && IsBlank(Args[i])) ++i;
      if (i >= Args.size()) break;
      j = i;
      while (j < Args.size() && !IsBlank(Args[j])) ++j;
    }
    const String piece = HtTrim(Args.substr(i, j - i));
    double value = 0;
    // With commas present blanks no longer separate, so "1 2,3" fails on the piece "1 2".
    if (piece.size() > kVmlMaxNumberToken || !ParseVmlNumber(piece, 0, value)) return false;
    Values.push_back(value);
    i = j + 1;
  }
  return true;
}

bool AddPoint(TDocxVmlPath& Path, double X, double Y) {
  // The comparisons are negated so that a NaN fails as well. Callers treat a refused point as a
  // failure of the whole path.
  if (Path.PtCount >= kVmlMaxPathPoints || !(std::fabs(X) <= kVmlMaxCoordinate) ||
      !(std::fabs(Y) <= kVmlMaxCoordinate))
    return false;
  Path.Xs.push_back(X);
  Path.Ys.push_back(Y);
  ++Path.PtCount;
  // The bounds include the control points of curves, so with curves they can be wider than the
  // drawn outline.
  Path.MinX = std::min(Path.MinX, X);
  Path.MaxX = std::max(Path.MaxX, X);
  Path.MinY = std::min(Path.MinY, Y);
  Path.MaxY = std::max(Path.MaxY, Y);
  return true;
}

void AddCmd(TDocxVmlPath& Path, uint8_t Cmd) {
  // The codes are 0 move, 1 line, 2 cubic curve and 3 close, using 1, 1, 3 and 0 points. Points
  // are stored apart from the commands, so every reader must advance by these same counts.
  Path.Cmds.push_back(Cmd);
  ++Path.CmdCount;
}

// The box the element lies in may only be drawn over by an absolutely placed, plain
// shape without text or picture.
bool PlainAbsoluteShape(const TDOCXVMLNode* Shape, const TCSSStyleSet& Style) {
  // Rotation is looked up in the resolved set, but the position in the element's own style text.
  if (!Style.GetValue(u"rotation").empty()) return false;
  TCSSStyleSet own;
  own.Parse(Shape->GetAttribute(u"style"));
  if (VmlAsciiLower(HtTrim(own.GetValue(u"position"))) != u"absolute") return false;
  return !Shape->NodebyName(u"v:textbox") && !Shape->NodebyName(u"v:textpath") && !Shape->NodebyName(u"v:imagedata");
}

// Coordsize and coordorigin; Extent marks the axes whose coordsize part is empty.
bool ReadSpace(const TDOCXVMLNode* Shape, double& SizeX, double& SizeY, double& OriginX, double& OriginY,
               bool* ExtentX = nullptr, bool* ExtentY = nullptr) {
  SizeX = SizeY = kFullSize;
  OriginX = OriginY = 0;
  const String size = Shape->GetAttribute(u"coordsize");
  if (!size.empty()) {
    String first, second;
    if (!SplitVmlPair(size, first, second) || !ParseVmlNumber(first, kFullSize, SizeX) ||
        !ParseVmlNumber(second, kFullSize, SizeY))
      return false;
    // Marks a part left empty inside a written coordsize: "1000," gives SizeX 1000, SizeY 21600
    // and ExtentY true. Without the attribute the flags are not touched, so callers must
    // initialise them.
    if (ExtentX) *ExtentX = first.empty();
    if (ExtentY) *ExtentY = second.empty();
  }
  // Zero is let through here, since TMapping deals with it.
  if (SizeX < 0 || SizeY < 0) return false;
  const String origin = Shape->GetAttribute(u"coordorigin");
  if (!origin.empty()) {
    String first, second;
    if (!SplitVmlPair(origin, first, second) || !ParseVmlNumber(first, 0, OriginX) ||
        !ParseVmlNumber(second, 0, OriginY))
      return false;
  }
  return true;
}

bool ReadBox(const TCSSStyleSet& Style, double& Width, double& Height) {
  Width = Style.GetPx(u"width");
  Height = Style.GetPx(u"height");
  // A side of 0 is valid, as for a horizontal or vertical line; NaN fails the comparisons.
  return Width >= 0 && Height >= 0 && Width <= kVmlMaxCoordinate && Height <= kVmlMaxCoordinate;
}

// Maps a path coordinate to pixels of the box and mirrors it inside the box when flipped. With
// SizeX 21600, origin 0 and Width 100, 5400 becomes 25, or 75 with FlipX. A size of 0 puts all
// points of that axis on one edge instead of dividing by zero.
struct TMapping {
  double SizeX, SizeY, OriginX, OriginY, Width, Height;
  bool FlipX, FlipY;
  double X(double V) const {
    const double x = SizeX == 0 ? 0 : (V - OriginX) * Width / SizeX;
    return FlipX ? Width - x : x;
  }
  double Y(double V) const {
    const double y = SizeY == 0 ? 0 : (V - OriginY) * Height / SizeY;
    return FlipY ? Height - y : y;
  }
};

TMapping MakeMapping(const TCSSStyleSet& Style, double SizeX, double SizeY, double OriginX, double OriginY,
                     double Width, double Height) {
  const String flip = VmlAsciiLower(Style.GetValue(u"flip"));
  return {SizeX, SizeY, OriginX, OriginY, Width, Height, flip.find(u'x') != String::npos,
          flip.find(u'y') != String::npos};
}

// The SVG carries its own fill and stroke, so the box must lose its paint or a rectangle would
// show behind the drawing. Call it only once there is a drawing.
void ClearBoxPaint(TCSSStyleSet& Style) {
  for (std::u16string_view name : {u"background-color", u"background", u"opacity", u"border-color", u"border-width"})
    Style.SetValue(name, u"");
}

}  // namespace

bool ParseVmlNumber(std::u16string_view Text, double Default, double& Value) {
  // Empty text succeeds with Default, and a failure leaves Default in Value too, so the result
  // must be checked to tell them apart.
  Value = Default;
  const String s = HtTrim(Text);
  if (s.empty()) return true;
  size_t i = s[0] == u'-' ? 1 : 0;
  int digits = 0, integerDigits = 0, points = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == u'.') {
      if (++points > 1) return false;
    } else if (s[i] >= u'0' && s[i] <= u'9') {
      ++digits;
      if (points == 0) ++integerDigits;
    } else {
      // Signs other than a leading minus, exponents, units and inner blanks are all refused.
      return false;
    }
  }
  // ".5" passes, "-" and "." do not. The digit limit is tested before the conversion.
  if (digits == 0 || integerDigits > kVmlMaxIntegerDigits) return false;
  const double v = HtStrToFloat(s);
  if (!(std::fabs(v) <= kVmlMaxCoordinate)) return false;
  Value = v;
  return true;
}

bool SplitVmlPair(std::u16string_view Text, String& First, String& Second) {
  const String s = HtTrim(Text);
  size_t cut = s.find(u',');
  // A comma takes precedence and a blank separates only without one. A single value leaves Second
  // empty and still succeeds; "1,2,3" fails because Second keeps a comma.
  if (cut == String::npos) cut = s.find(u' ');
  if (cut == String::npos) {
    First = s;
    Second.clear();
    return true;
  }
  First = HtTrim(std::u16string_view(s).substr(0, cut));
  Second = HtTrim(std::u16string_view(s).substr(cut + 1));
  return Second.find(u',') == String::npos && Second.find(u' ') == String::npos;
}

bool ParseSegmentPath(std::u16string_view Text, double& StartX, double& StartY, double& EndX, double& EndY) {
  const String text = HtTrim(Text);
  TCommandReader reader{text};
  char16_t letter = 0;
  std::u16string_view args;
  // Counts what has been read: 1 after the start point, 2 after the end point, 3 after the closing
  // e. A second segment has no matching step and fails.
  int step = 0;
  while (reader.Next(letter, args)) {
    if (letter == u'n') {
      // "nf" is skipped; "ns" and anything else after n fail.
      if (reader.At >= text.size() || text[reader.At] != u'f' || !HtTrim(args).empty()) return false;
      // The f after n is a lower-case letter, so the reader returns it as a command of its own,
      // which is consumed here.
      reader.Next(letter, args);
      if (!HtTrim(args).empty()) return false;
      continue;
    }
    if (step == 0 && letter == u'm') {
      if (!ReadPair(args, StartX, StartY)) return false;
      step = 1;
    } else if (step == 1 && (letter == u'l' || letter == u'r')) {
      if (!ReadPair(args, EndX, EndY)) return false;
      // r gives an offset from the start: "m10,10r5,0" ends at 15,10.
      if (letter == u'r') EndX += StartX, EndY += StartY;
      step = 2;
    } else if (step == 2 && letter == u'e' && HtTrim(args).empty()) {
      step = 3;
    } else {
      return false;
    }
  }
  // The final e may be missing. On failure the outputs can be partly written.
  return step >= 2;
}

bool ParseVmlPath(std::u16string_view Text, TDocxVmlPath& Path) {
  // Path is reset first, but after a failure it can hold the points read so far, so it is usable
  // only when true is returned.
  Path = TDocxVmlPath();
  const String text = HtTrim(Text);
  TCommandReader reader{text};
  char16_t letter = 0;
  std::u16string_view args;
  std::vector<double> v;
  bool open = false, ended = false, any = false;
  // The current point, and the start of the subpath to which x returns.
  double cx = 0, cy = 0, sx = 0, sy = 0;
  while (reader.Next(letter, args)) {
    // Nothing may follow e, not even another subpath.
    if (ended || !ReadNumbers(args, v)) return false;
    any = true;
    const size_t n = v.size();
    switch (letter) {
      case u'm':
        // Exactly one pair is accepted. A bare "m" is refused, while "m," reads as 0,0.
        if (n != 2 || !AddPoint(Path, v[0], v[1])) return false;
        AddCmd(Path, 0);
        cx = sx = v[0], cy = sy = v[1];
        open = true;
        break;
      case u'l':
      case u'r':
        if (!open || n == 0 || n % 2 != 0) return false;
        for (size_t i = 0; i < n; i += 2) {
          // Each relative pair counts from the point before it: "m0,0r10,0,0,10" passes 10,0 and
          // ends at 10,10.
          const double x = letter == u'r' ? cx + v[i] : v[i], y = letter == u'r' ? cy + v[i + 1] : v[i + 1];
          if (!AddPoint(Path, x, y)) return false;
          AddCmd(Path, 1);
          cx = x, cy = y;
        }
        break;
      case u'c':
      case u'v':
        if (!open || n == 0 || n % 6 != 0) return false;
        for (size_t i = 0; i < n; i += 6) {
          // For v all three points are relative to the point where that curve starts, not to one
          // another: "m10,10v0,0,5,5,10,0" gives 10,10 then 15,15 then 20,10.
          const double bx = letter == u'v' ? cx : 0, by = letter == u'v' ? cy : 0;
          for (size_t k = 0; k < 6; k += 2)
            if (!AddPoint(Path, bx + v[i + k], by + v[i + k + 1])) return false;
          AddCmd(Path, 2);
          cx = bx + v[i + 4], cy = by + v[i + 5];
        }
        Path.HasCurves = true;
        break;
      case u'x':
        if (!open || n != 0) return false;
        AddCmd(Path, 3);
        cx = sx, cy = sy;
        // Lines and curves need an open subpath, so after x the next one must begin with m.
        open = false;
        break;
      case u'e':
        if (n != 0) return false;
        ended = true;
        break;
      // Any other command refuses the whole path, so a shape is never drawn in part.
      default: return false;
    }
  }
  return any;
}

int32_t SplitVmlSubpaths(const TDocxVmlPath& Path, std::vector<TDocxVmlSub>& Subs) {
  Subs.clear();
  int32_t pt = 0;
  TDocxVmlSub sub;
  bool drawing = false, started = false;
  const auto finish = [&](int32_t End) {
    // A subpath that only moves draws nothing and is dropped, even when an x follows the move.
    if (!started || !drawing) return;
    sub.EndCmd = End;
    sub.PtCount = pt - sub.FirstPt;
    const int32_t last = pt - 1;
    // Closed without x needs at least four points with the last equal to the first, as in a
    // triangle that returns to its start. This decides the filling; the stroke looks at
    // ExplicitClose.
    sub.Closed = sub.ExplicitClose || (sub.PtCount >= 4 && Path.Xs[size_t(last)] == Path.Xs[size_t(sub.FirstPt)] &&
                                       Path.Ys[size_t(last)] == Path.Ys[size_t(sub.FirstPt)]);
    Subs.push_back(sub);
  };
  for (int32_t i = 0; i < Path.CmdCount; ++i) {
    const uint8_t cmd = Path.Cmds[size_t(i)];
    if (cmd == 0) {
      finish(i);
      sub = TDocxVmlSub{i, i, pt, 0, false, false, false};
      started = true;
      drawing = false;
      pt += 1;
    } else if (cmd == 1) {
      drawing = true;
      pt += 1;
    } else if (cmd == 2) {
      drawing = true;
      sub.HasCurve = true;
      pt += 3;
    } else {
      sub.ExplicitClose = true;
    }
  }
  finish(Path.CmdCount);
  return int32_t(Subs.size());
}

void WriteSubpath(TFastString& Out, const TDocxVmlPath& Path, const std::vector<double>& Xs,
                  const std::vector<double>& Ys, const TDocxVmlSub& Sub, bool Close) {
  // Xs and Ys are the mapped points, parallel to those of Path. A close command writes nothing
  // here, since Close alone decides the final Z.
  size_t pt = size_t(Sub.FirstPt);
  for (int32_t i = Sub.FirstCmd; i < Sub.EndCmd; ++i) {
    const uint8_t cmd = Path.Cmds[size_t(i)];
    if (cmd == 0 || cmd == 1) {
      Out.Add(String(cmd == 0 ? u"M" : u"L") + Num(Xs[pt]) + u" " + Num(Ys[pt]));
      ++pt;
    } else if (cmd == 2) {
      Out.Add(u"C" + Num(Xs[pt]) + u" " + Num(Ys[pt]) + u" " + Num(Xs[pt + 1]) + u" " + Num(Ys[pt + 1]) + u" " +
              Num(Xs[pt + 2]) + u" " + Num(Ys[pt + 2]));
      pt += 3;
    }
  }
  if (Close) Out.AddChar(u'Z');
}

double SubpathLength(const std::vector<double>& Xs, const std::vector<double>& Ys, const TDocxVmlSub& Sub) {
  // Curves are not measured; the dash code is used only for paths without any.
  if (Sub.HasCurve) return 0;
  double length = 0;
  const size_t first = size_t(Sub.FirstPt), end = first + size_t(Sub.PtCount);
  for (size_t i = first + 1; i < end; ++i) length += std::hypot(Xs[i] - Xs[i - 1], Ys[i] - Ys[i - 1]);
  // The closing edge counts only after an x: points 0,0 30,0 and 30,40 give 70, or 120 when
  // closed.
  if (Sub.ExplicitClose && Sub.PtCount > 0) length += std::hypot(Xs[first] - Xs[end - 1], Ys[first] - Ys[end - 1]);
  return length;
}

// Cuts the subpath into separate strokes. Even entries of the pattern are dashes, odd ones gaps,
// in multiples of Width: with 4 and 3 at width 2 a 20 px line is drawn from 0 to 8 and from 14 to
// 20. The state lives outside the segment loop, so the pattern runs on around corners.
void WriteDashedSubpath(TFastString& Out, const std::vector<double>& Xs, const std::vector<double>& Ys,
                        const TDocxVmlSub& Sub, const std::vector<float>& Dashes, double Width) {
  if (Dashes.empty() || Sub.PtCount < 1) return;
  const size_t first = size_t(Sub.FirstPt), end = first + size_t(Sub.PtCount);
  size_t index = 0;
  double remaining = double(Dashes[0]) * Width;
  bool open = false;
  int walked = 0;
  const auto segment = [&](size_t A, size_t B) {
    const double e = std::hypot(Xs[B] - Xs[A], Ys[B] - Ys[A]);
    // Repeated points are skipped, which also keeps the division by e valid.
    if (!(e > 0)) return;
    const auto at = [&](double F) { return Num(Xs[A] + (Xs[B] - Xs[A]) * F / e) + u" " + Num(Ys[A] + (Ys[B] - Ys[A]) * F / e); };
    double f = 0;
    while (e - f > 1e-5 && walked < kDashWalkLimit) {
      const double g = std::min(remaining, e - f);
      if (index % 2 == 0 && g > 0) {
        // A dash that crosses a corner stays open and goes on with L, so the two parts are joined
        // there.
        if (!open) {
          Out.Add(u"M" + at(f));
          open = true;
        }
        Out.Add(u"L" + at(f + g));
      }
      f += g;
      remaining -= g;
      // The small tolerance absorbs rounding, so no sliver of an entry is left over. The index is
      // wrapped for the lookup but not for the parity, so with an odd number of entries dashes and
      // gaps swap each round.
      if (remaining <= 1e-6) {
        ++index;
        ++walked;
        remaining = double(Dashes[index % Dashes.size()]) * Width;
        open = false;
      }
    }
  };
  for (size_t i = first + 1; i < end; ++i) segment(i - 1, i);
  if (Sub.ExplicitClose) segment(end - 1, first);
}

String VmlConnectorSvg(const TDOCXVMLNode* Shape, TCSSStyleSet& Style) {
  if (!PlainAbsoluteShape(Shape, Style)) return {};
  String path = Shape->GetAttribute(u"path");
  if (path.empty()) {
    // Without a path only this type has a known default, the diagonal from corner to corner of the
    // coordinate space.
    if (Shape->GetAttribute(u"type") != u"#_x0000_t32") return {};
    path = u"m,l21600,21600e";
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!ParseSegmentPath(path, x1, y1, x2, y2)) return {};
  double sizeX, sizeY, originX, originY, width, height;
  if (!ReadSpace(Shape, sizeX, sizeY, originX, originY) || !ReadBox(Style, width, height)) return {};
  const TMapping map = MakeMapping(Style, sizeX, sizeY, originX, originY, width, height);
  const double sx = map.X(x1), sy = map.Y(y1), ex = map.X(x2), ey = map.Y(y2);
  for (const double c : {sx, sy, ex, ey})
    if (!(std::fabs(c) <= kVmlMaxCoordinate)) return {};
  // Ends less than 0.005 px apart (squared, 0.000025) make no visible line.
  if ((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy) < 2.5e-5) return {};
  String svg = VmlLineSvg(Shape, {float(sx), float(sy)}, {float(ex), float(ey)}, 0, 0);
  // An empty result keeps the box paint, and the caller goes on to VmlPathSvg.
  if (!svg.empty()) ClearBoxPaint(Style);
  return svg;
}

String VmlPathSvg(const TDOCXVMLNode* Shape, TCSSStyleSet& Style) {
  if (!PlainAbsoluteShape(Shape, Style)) return {};
  const String text = Shape->GetAttribute(u"path");
  if (text.empty() || text.size() > kVmlMaxPathText) return {};
  double ignore = 0;
  // Single segments belong to VmlConnectorSvg; one that it turned down is not drawn here either.
  // The values are not needed, so one variable takes all four.
  if (ParseSegmentPath(text, ignore, ignore, ignore, ignore)) return {};
  // Plain paint only.
  const auto fill = [&](std::u16string_view Name) { return VmlChildAttr(Shape, u"v:fill", Name); };
  const String fillType = VmlAsciiLower(HtTrim(fill(u"type")));
  if (!fillType.empty() && fillType != u"solid") return {};
  const THtNode* fillNode = Shape->NodebyName(u"v:fill");
  if (fillNode)
    for (std::u16string_view name : {u"r:id", u"o:relid", u"src", u"color", u"color2"})
      if (fillNode->HasAttribute(name)) return {};
  if (VmlIsFalse(fill(u"on"))) return {};
  const String lineStyle = VmlAsciiLower(HtTrim(VmlChildAttr(Shape, u"v:stroke", u"linestyle")));
  if (!lineStyle.empty() && lineStyle != u"single") return {};
  if (VmlIsFalse(VmlChildAttr(Shape, u"v:path", u"fillok")) || VmlIsFalse(VmlChildAttr(Shape, u"v:path", u"strokeok")))
    return {};
  // Only the shape's own attributes are read here, so a shape that refers to a shape type is left
  // to the box.
  if (Shape->HasAttribute(u"type")) return {};
  bool filled = !VmlIsFalse(Shape->GetAttribute(u"filled"));
  String fillText;
  if (filled) {
    String color = HtTrim(VmlCutBeforeBracket(HtTrim(Shape->GetAttribute(u"fillcolor"))));
    if (color.empty()) color = u"white";
    const uint32_t argb = HtParseColor(color);
    // The colour must be fully opaque, as the hex form written below has no alpha.
    if ((argb >> 24) != 0xFF) return {};
    fillText = u"#" + HtColorToHex6(argb);
    const String opacity = HtTrim(fill(u"opacity"));
    // Any digit from 1 to 9 gives up, so "1" does as well as "0.5"; text with only zeros, such as
    // "0%", turns the fill off, and an empty one leaves it opaque.
    for (const char16_t c : opacity)
      if (c >= u'1' && c <= u'9') return {};
    if (opacity.find(u'0') != String::npos) filled = false;
  }
  bool stroked = !VmlIsFalse(Shape->GetAttribute(u"stroked")) && !VmlIsFalse(VmlChildAttr(Shape, u"v:stroke", u"on"));
  const float w = Shape->StrokeWeight();
  String written = VmlChildAttr(Shape, u"v:stroke", u"color");
  if (written.empty()) written = Shape->GetAttribute(u"strokecolor");
  if (!(w > 0) || VmlAsciiLower(HtTrim(VmlCutBeforeBracket(written))) == u"transparent") stroked = false;
  if (!filled && !stroked) return {};
  double sizeX, sizeY, originX, originY, width, height;
  bool extentX = false, extentY = false;
  if (!ReadSpace(Shape, sizeX, sizeY, originX, originY, &extentX, &extentY) || !ReadBox(Style, width, height) ||
      (width == 0 && height == 0))
    return {};
  TDocxVmlPath path;
  std::vector<TDocxVmlSub> subs;
  if (!ParseVmlPath(text, path) || SplitVmlSubpaths(path, subs) == 0) return {};
  if (extentX) {
    // The span must be exactly 0 to 1000 from origin 0. Curves are excluded because their control
    // points would distort the measured span.
    if (path.HasCurves || originX != 0 || path.MinX != 0 || path.MaxX != kExtentSize) return {};
    sizeX = kExtentSize;
  }
  if (extentY) {
    if (path.HasCurves || originY != 0 || path.MinY != 0 || path.MaxY != kExtentSize) return {};
    sizeY = kExtentSize;
  }
  // A tiny size other than zero would blow up the division in the mapping.
  for (const double size : {sizeX, sizeY})
    if (size != 0 && std::fabs(size) < 1e-6) return {};
  const TMapping map = MakeMapping(Style, sizeX, sizeY, originX, originY, width, height);
  std::vector<double> xs(size_t(path.PtCount)), ys(size_t(path.PtCount));
  for (size_t i = 0; i < xs.size(); ++i) {
    xs[i] = map.X(path.Xs[i]);
    ys[i] = map.Y(path.Ys[i]);
    if (!(std::fabs(xs[i]) <= kVmlMaxCoordinate) || !(std::fabs(ys[i]) <= kVmlMaxCoordinate)) return {};
  }
  const String strokeColor = VmlHexColor(VmlStrokeColor(Shape));
  const String joinStyle = VmlAsciiLower(HtTrim(VmlChildAttr(Shape, u"v:stroke", u"joinstyle")));
  const String join = joinStyle == u"miter" || joinStyle == u"bevel" ? joinStyle : String(u"round");
  std::vector<float> dashes;
  bool dashed = !path.HasCurves && VmlDashArray(VmlChildAttr(Shape, u"v:stroke", u"dashstyle"), dashes);
  if (dashed) {
    double sum = 0, length = 0;
    for (const float d : dashes) sum += d;
    sum *= w;
    for (const TDocxVmlSub& sub : subs) length += SubpathLength(xs, ys, sub);
    // Estimates the pattern entries to be walked: entries of 4 and 3 at width 2 make 14 px a
    // round, so 1400 px need about 200. Above the limit the stroke is drawn solid.
    if (!(sum > 0) || !(length / sum * double(dashes.size()) <= kVmlDashEstimateLimit)) dashed = false;
  }
  TFastString fillData(1024), strokeData(1024);
  for (const TDocxVmlSub& sub : subs) {
    // Open subpaths are stroked but not filled.
    if (filled && sub.Closed && sub.PtCount >= 3) WriteSubpath(fillData, path, xs, ys, sub, true);
    if (stroked) {
      if (dashed)
        WriteDashedSubpath(strokeData, xs, ys, sub, dashes, w);
      else
        WriteSubpath(strokeData, path, xs, ys, sub, sub.ExplicitClose);
    }
  }
  const String fillPath = fillData.AsString(), strokePath = strokeData.AsString();
  if (fillPath.empty() && strokePath.empty()) return {};
  // The fill comes first so that the stroke lies on top. All closed subpaths share one path
  // element, so under evenodd one inside another cuts a hole.
  String svg(kSvgOpen);
  if (!fillPath.empty())
    svg += u"<path fill=\"" + fillText + u"\" fill-rule=\"evenodd\" stroke=\"none\" d=\"" + fillPath + u"\"/>";
  if (!strokePath.empty())
    svg += u"<path fill=\"none\" stroke=\"" + strokeColor + u"\" stroke-width=\"" + Num(w) + u"\" stroke-linejoin=\"" +
           join + u"\" d=\"" + strokePath + u"\"/>";
  svg += u"</svg>";
  // Reached only with a finished drawing; the earlier exits leave the box with its own paint.
  ClearBoxPaint(Style);
  return svg;
}

}  // namespace vyk
