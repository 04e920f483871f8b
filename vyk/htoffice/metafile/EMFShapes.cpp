// Drawing objects and shapes of THtEMFImage: pens, brushes and stock objects, the colour
// rules of hatches and background modes, the pending path and the path element it
// becomes, poly, Bézier and arc records, rectangles, ellipses, gradient rectangles and
// raster-operation rectangles. Layouts: [MS-EMF] 2.3.5, 2.3.7; [MS-WMF] 2.3.3, 2.3.4.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafileReader.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Turns drawing-object and shape records of EMF and WMF pictures into SVG elements appended to
// FBody. Creation records fill object slots, SelectObject copies a slot's fields into FState, and
// shapes take their colours and pen widths from that state when they are written. Polylines,
// polygons, curves and arcs gather in FPath, in device coordinates, until FlushPath writes them as
// one path element; rectangles and ellipses are written at once. Call order therefore matters:
// EnsurePath must come before FPath is used, and a pending path is flushed before an EMF rectangle
// or ellipse, because later SVG elements cover earlier ones. In the ARGB colours, 0 stands for no
// paint.
constexpr uint32_t kOpaque = 0xFF000000;

// A COLORREF of a record as an opaque ARGB colour.
uint32_t RecordColor(uint32_t ColorRef) { return HtSwapRB(ColorRef) | kOpaque; }

// The cast relies on THtPenStyle being numbered like the record's pen styles up to hpsClear. A
// larger value becomes a solid pen instead of an enumerator that does not exist.
THtPenStyle PenStyleOf(uint32_t Style) {
  return Style <= hpsClear ? static_cast<THtPenStyle>(Style) : hpsSolid;
}

// A colour under a hatch style, the background mode deciding how hatched lines mix
// with the background.
uint32_t HatchedColor(uint32_t Color, int32_t Hatch, const TEMFState& S) {
  // Background mode 2 is OPAQUE: the gaps between hatch lines show the background colour, so the
  // two are averaged. In the other modes the gaps show what lies beneath, which half transparency
  // stands in for: 0xFFFF0000 becomes 0x80FF0000.
  const bool opaque = S.BkMode == 2;
  const uint32_t background = HtColorToARGB(static_cast<int32_t>(S.BkColor)) | kOpaque;
  const uint32_t text = HtColorToARGB(static_cast<int32_t>(S.TextColor)) | kOpaque;
  switch (Hatch) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 7:
      return opaque ? BlendColors(background, Color, 0.5f) : (Color & 0xFFFFFF) | 0x80000000;
    case 8:
      return text;
    case 9:
      return opaque ? BlendColors(text, background, 0.5f) : text;
    case 10:
    case 11:
      return background;
    // Takes in -1, the mark of an object without a hatch, so plain colours pass unchanged,
    // including the 0 of a null brush.
    default:
      return Color;
  }
}

// Exactly two decimals.
String TwoDecimalsFixed(double V) {
  // SVG has no notation for infinity or NaN, so such a value is written as 0.00.
  if (!std::isfinite(V)) V = 0;
  // The callers pass centres and radii of boxes with 32-bit corners: a sign, ten digits, the point
  // and two decimals at the longest, well within the buffer.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, V, std::chars_format::fixed, 2);
  return platform::AsciiToString(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// The common part of a pen object; false when a negative width made it a clear pen and
// the record ends there.
bool StartPen(TEMFObject& O, uint32_t ColorRef, int32_t Width) {
  O.Kind = eokPen;
  O.PenHatch = -1;
  O.PenARGB = RecordColor(ColorRef);
  if (Width >= 0) return true;
  O.PenStyle = hpsClear;
  return false;
}

// Clears the hatch too, as a slot's earlier brush could otherwise lend its pattern to the new one.
// A caller with a hatched brush sets BrushHatch after this call.
void StartBrush(TEMFObject& O, uint32_t ARGB) {
  O.Kind = eokBrush;
  O.BrushHatch = -1;
  O.BrushARGB = ARGB;
}

// The position and size attributes of the box between two corners, whichever way round.
void AddBox(TFastString& B, const TPoint& P1, const TPoint& P2) {
  // Taking the smaller corner and the absolute difference makes the corner order irrelevant. The
  // subtraction is done in 64 bits because corners at -2000000000 and 2000000000 are 4000000000
  // apart, more than 32 bits hold. No space follows the last quote, so the caller adds its own.
  B.Add(u"x=\"").Add(int64_t{std::min(P1.X, P2.X)}).Add(u"\" y=\"").Add(int64_t{std::min(P1.Y, P2.Y)});
  B.Add(u"\" width=\"").Add(std::abs(int64_t{P2.X} - P1.X)).Add(u"\" height=\"").Add(std::abs(int64_t{P2.Y} - P1.Y));
  B.AddChar(u'"');
}

// Reads x before y, as the point arrays of both formats store them. Single WMF parameters come y
// first and must not be read through here.
TPoint ReadPoint(TMetafileReader& R, bool Small) {
  TPoint p;
  if (Small) {
    p.X = R.I16();
    p.Y = R.I16();
  } else {
    p.X = R.I32();
    p.Y = R.I32();
  }
  return p;
}

}  // namespace

// Weight is the share of A, the rest goes to B, and alpha is mixed like the colour channels. With
// A black, B white (both opaque) and Weight 0.25, a colour channel is 255 * 0.75 = 191, giving
// 0xFFBFBFBF. Clamping keeps a weight outside 0 to 1 from spilling into the neighbouring channel.
uint32_t BlendColors(uint32_t A, uint32_t B, float Weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((A >> shift) & 0xFF), b = static_cast<float>((B >> shift) & 0xFF);
    const int32_t v = std::min(255, HtRoundToInt(a * Weight + b * (1 - Weight)));
    out |= static_cast<uint32_t>(std::max(0, v)) << shift;
  }
  return out;
}

uint32_t TEMFState::BrushColor() const { return HatchedColor(BrushARGB, BrushHatch, *this); }

uint32_t TEMFState::PenColor() const {
  // The null stock pen sets both fields to 0 but leaves PenHatch alone; returning here keeps a
  // hatch from an earlier pen from giving it a colour.
  if (PenARGB == 0 && PenWidth == 0) return 0;
  return HatchedColor(PenARGB, PenHatch, *this);
}

String TEMFState::FillValue() const {
  const uint32_t c = BrushColor();
  return c == 0 ? String(u"none") : HtColorToHTML(c);
}

// Converts logical units of the metric, English and twips modes to pixels at 96 per inch. One inch
// comes out as 96 in each: 254 units in mode 2, 2540 in mode 3, 100 in mode 4, 1000 in mode 5 and
// 1440 in mode 6. Other modes leave the width as it is.
float TEMFState::MapPenWidth(float W) const {
  switch (MapMode) {
    case 2:  // MM_LOMETRIC
      return W * 9.6f / 25.4f;
    case 3:  // MM_HIMETRIC
      return W * 9.6f / 254;
    case 4:  // MM_LOENGLISH
      return W * 96 / 100;
    case 5:  // MM_HIENGLISH
      return W * 96 / 1000;
    case 6:  // MM_TWIPS
      return W / 15;
    default:
      return W;
  }
}

// --- objects ---

void THtEMFImage::EmfCreatePen(TMetafileReader& R) {
  const uint32_t index = R.U32();
  const uint32_t style = R.U32();
  const int32_t width = R.I32();
  R.Skip(4);
  const uint32_t color = R.U32();
  // Record indices count from 1 and slots from 0. Widening before the subtraction makes index 0
  // ask for slot -1 instead of wrapping round to a huge number.
  TEMFObject* o = ObjectSlot(int64_t{index} - 1);
  if (!o || !StartPen(*o, color, width)) return;
  // Width 0 means the thinnest line in GDI, hence at least one pixel. A negative width has already
  // left through StartPen with the clear style.
  o->PenWidth = static_cast<float>(std::max(1, width));
  o->PenStyle = PenStyleOf(style);
}

void THtEMFImage::EmfExtCreatePen(TMetafileReader& R) {
  const uint32_t index = R.U32();
  R.Skip(16);  // offBmi, cbBmi, offBits, cbBits
  const uint32_t style = R.U32();
  const int32_t width = R.I32();
  const uint32_t brushStyle = R.U32();
  const uint32_t color = R.U32();
  const int32_t hatch = R.I32();
  TEMFObject* o = ObjectSlot(int64_t{index} - 1);
  if (!o || !StartPen(*o, color, width)) return;
  float w = static_cast<float>(width);
  // The map mode in force when the pen is created decides the conversion; a later change of mode
  // does not alter the stored width.
  if (style & 0x10000) w = FState.MapPenWidth(w);  // PS_GEOMETRIC
  // A cosmetic solid pen is one pixel wide whatever its width says.
  if ((style & 0x10007) == 0) w = 1;
  o->PenWidth = w;
  // The low three bits keep the dash style and drop the geometric flag and the cap and join bits,
  // which would otherwise push the value past hpsClear: 0x10001 gives style 1.
  o->PenStyle = PenStyleOf(style & 7);
  o->PenHatch = brushStyle == 2 ? hatch : -1;  // BS_HATCHED
}

void THtEMFImage::EmfCreateBrush(TMetafileReader& R) {
  const uint32_t index = R.U32();
  const uint32_t style = R.U32();
  const uint32_t color = R.U32();
  const int32_t hatch = R.I32();
  TEMFObject* o = ObjectSlot(int64_t{index} - 1);
  if (!o) return;
  // Colour 0 makes a null brush, which FillValue and PathFill turn into fill "none". RecordColor
  // could not express this, as it always sets full alpha.
  StartBrush(*o, style == 1 ? 0 : RecordColor(color));  // BS_NULL
  if (style == 2) o->BrushHatch = hatch;  // BS_HATCHED
}

void THtEMFImage::EmfPatternBrush(TMetafileReader& R) {
  const uint32_t index = R.U32();
  if (index == 0 || index >= 0x10000) return;
  TEMFObject* o = ObjectSlot(int64_t{index} - 1);
  // Hands over the reader's whole range, not just what follows the index, because bitmap offsets
  // in an EMF record count from the record's start. The pattern is reduced to a single colour, so
  // afterwards the brush behaves like a solid one.
  if (o) StartBrush(*o, PatternBrushColor(FBytes.subspan(R.Start(), R.End() - R.Start())));
}

void THtEMFImage::WmfCreatePen(TMetafileReader& R) {
  const uint16_t style = R.U16();
  const int16_t width = R.I16();
  R.Skip(2);
  const uint32_t color = R.U32();
  // WMF creation records carry no index: the object takes a free slot, and later records refer to
  // it by that slot's number. Filling slots in a different order would make later selections pick
  // the wrong object.
  TEMFObject* o = FreeObjectSlot();
  if (!o) return;
  // Passing 0 as the width keeps StartPen off its clear-pen branch; the width from the record is
  // stored right after.
  StartPen(*o, color, 0);
  o->PenWidth = width;
  o->PenStyle = PenStyleOf(style);
}

void THtEMFImage::WmfCreateBrush(TMetafileReader& R) {
  const uint16_t style = R.U16();
  const uint32_t color = R.U32();
  if (TEMFObject* o = FreeObjectSlot()) StartBrush(*o, style == 1 ? 0 : RecordColor(color));
}

void THtEMFImage::SelectStockObject(uint32_t N) {
  TEMFState& s = FState;
  // Deliberately the stock pens are solid: a clear pen selected before must not hide them.
  const auto pen = [&s](uint32_t Color, float Width) {
    s.PenARGB = Color;
    s.PenWidth = Width;
    s.PenHatch = -1;
    s.PenStyle = hpsSolid;
  };
  switch (N) {
    case 0: s.BrushARGB = 0xFFFFFFFF; break;  // WHITE_BRUSH
    case 1: s.BrushARGB = 0xFFAAAAAA; break;  // LTGRAY_BRUSH
    case 2: s.BrushARGB = 0xFF808080; break;  // GRAY_BRUSH
    case 3: s.BrushARGB = 0xFF666666; break;  // DKGRAY_BRUSH
    case 4: s.BrushARGB = 0xFF000000; break;  // BLACK_BRUSH
    case 5: s.BrushARGB = 0; break;           // NULL_BRUSH
    case 6: pen(0xFFFFFFFF, 1); break;        // WHITE_PEN
    case 7: pen(0xFF000000, 1); break;        // BLACK_PEN
    case 8:                                   // NULL_PEN
      // Both fields are needed: PenColor takes its early exit when colour and width are both 0,
      // while PathStroke looks at the colour alone.
      s.PenARGB = 0;
      s.PenWidth = 0;
      break;
    default: break;  // fonts and palettes
  }
  s.BrushHatch = -1;
}

void THtEMFImage::SelectObject(int64_t Index) {
  if (Index <= 0) {
    // Stock objects are marked by the high bit, which makes a 32-bit index negative. 0x80000007
    // arrives as -2147483641; the cast and mask bring back 7, the black pen.
    SelectStockObject(static_cast<uint32_t>(Index) & 0x7FFFFFFF);
    return;
  }
  // An index past the table changes nothing, so the objects selected before stay in force.
  if (static_cast<uint64_t>(Index - 1) >= FObjects.size()) return;
  // The fields are copied into the state, so reusing the slot later does not disturb what is
  // already selected.
  const TEMFObject& o = FObjects[static_cast<size_t>(Index - 1)];
  TEMFState& s = FState;
  switch (o.Kind) {
    case eokPen:
      s.PenARGB = o.PenARGB;
      s.PenStyle = o.PenStyle;
      s.PenHatch = o.PenHatch;
      // The world transform's scale is applied once, at selection, and a later transform leaves
      // the selected pen's width alone. With a11 = 2 and a12 = 0 a width of 3 becomes 6; a quarter
      // turn, a11 = 0 and a12 = 1, keeps it at 3.
      s.PenWidth = o.PenWidth * (std::fabs(s.WorldTransform.a11()) + std::fabs(s.WorldTransform.a12()));
      break;
    case eokBrush:
      s.BrushARGB = o.BrushARGB;
      s.BrushHatch = o.BrushHatch;
      break;
    case eokFont:
      s.FontFace = o.FontFace;
      s.FontHeight = o.FontHeight;
      s.TextCharset = o.TextCharset;
      s.FontStyle = o.FontStyle;
      s.FontRotation = o.FontRotation;
      s.FontWeight = o.FontWeight;
      s.GlyphCharset = o.GlyphCharset;
      break;
    default:
      break;
  }
}

// --- fill and stroke attributes ---

float THtEMFImage::PenWidthPx() const {
  const TEMFState& s = FState;
  // Widths up to 1 are not scaled, so hairlines stay hairlines. Wider pens follow the horizontal
  // mapping but do not go below one pixel: with a viewport of 100 over a window of 1000, width 20
  // gives 2, and width 5 gives 0.5, raised to 1. The tests for zero extents guard the division.
  if (s.PenWidth > 1 && s.ViewportExt.X != 0 && s.WindowExt.X != 0)
    return std::max(1.0f, s.PenWidth * std::fabs(static_cast<float>(s.ViewportExt.X) / s.WindowExt.X));
  return s.PenWidth;
}

String THtEMFImage::PathStroke() {
  if (FState.PenARGB == 0 || FState.PenStyle == hpsClear) return u" stroke=\"none\"";
  // Changes the state itself, which is why this method is not const: the selected pen keeps width
  // 1 from here on. SVG draws nothing for a stroke of width 0.
  if (FState.PenWidth == 0) FState.PenWidth = 1;
  String out = u" stroke=\"" + HtColorToHTML(FState.PenColor()) + u"\" stroke-width=\"" +
               HtFloatToStr(PenWidthPx(), 1) + u"\"";
  switch (FState.PenStyle) {
    case hpsDash: out += u" stroke-dasharray=\"8\""; break;
    case hpsDot: out += u" stroke-dasharray=\"1\""; break;
    case hpsDashDot: out += u" stroke-dasharray=\"8,1,1,1\""; break;
    case hpsDashDotDot: out += u" stroke-dasharray=\"8,1,1,1,1,1\""; break;
    default: break;
  }
  return out;
}

// Has no leading space, unlike PathStroke and PathFill, because its callers write one before it.
String THtEMFImage::ShapeStroke() const {
  if (FState.PenStyle == hpsClear) return u"stroke=\"none\"";
  return THtSVGWriter::StrokeStyle(FState.PenColor(), PenWidthPx(), FState.PenStyle, {});
}

String THtEMFImage::PathFill() const {
  const uint32_t c = FState.BrushColor();
  return c == 0 ? String(u" fill=\"none\"") : u" fill=\"" + HtColorToHTML(c) + u"\"";
}

// --- paths ---

void THtEMFImage::FlushPath(bool Stroke, bool Fill) {
  if (!FPath || !FPathDraws) {
    // A path of moves alone draws nothing and is not written.
    FPath.reset();
    FFigureStart = {};
    FDiagonal = false;
    return;
  }
  TFastString& b = *FBody;
  b.Add(u"<path");
  // Crisp edges suit paths made of horizontal and vertical lines alone; slanted lines and curves
  // would look jagged, so one of them anywhere in the path turns the hint off.
  if (!FDiagonal) b.Add(u" style=\"shape-rendering: crispEdges\"");
  // The brush applies if the path's last step closed a figure. MoveOrLine clears FPathClosed, so a
  // path ending in an open line gets no fill even when the caller asks for one.
  if (Fill && FPathClosed) {
    b.Add(PathFill()).Add(FState.Winding ? u" fill-rule=\"nonzero\"" : u" fill-rule=\"evenodd\"");
  } else {
    b.Add(u" fill=\"none\"");
  }
  if (Stroke) b.Add(PathStroke());
  b.Add(u" d=\"").Grab(*FPath).Add(u"\"/>");
  // The flags describe the path just written and must go with it: a FDiagonal left set would take
  // crisp edges from the next path, and a FPathClosed left set could fill an open one.
  FPath.reset();
  FFigureStart = {};
  FDiagonal = false;
  FPathDraws = false;
  FPathClosed = false;
}

// Adds one point, already in device coordinates, and keeps the path's bookkeeping. FPath must
// exist, so callers run EnsurePath first.
void THtEMFImage::MoveOrLine(bool Move, const TPoint& P) {
  if (Move) {
    FPath->Move(static_cast<float>(P.X), static_cast<float>(P.Y));
  } else {
    // Deliberately a line into an empty path starts from the current position: path
    // data cannot begin with a line, and GDI draws lines from there.
    if (FPath->Empty()) FPath->Move(static_cast<float>(FPathPoint.X), static_cast<float>(FPathPoint.Y));
    // A segment is slanted when both coordinates change. This has to be tested before FPathPoint
    // moves on to the new point.
    if (P.X != FPathPoint.X && P.Y != FPathPoint.Y) FDiagonal = true;
    FPath->LineTo(static_cast<float>(P.X), static_cast<float>(P.Y));
    FPathDraws = true;
  }
  FPathPoint = P;
  FPathClosed = false;
}

void THtEMFImage::EmfPoly(uint32_t Type, TMetafileReader& R) {
  R.Skip(16);  // rclBounds
  const uint32_t count = R.U32();
  // These types store points as 16-bit pairs of 4 bytes; the others use 32-bit pairs of 8. Both
  // the size check and ReadPoint depend on it.
  const bool small = Type == 86 || Type == 87 || Type == 89;
  // Checked before the first point is added, so that a count too large for the record leaves no
  // half-built figure. The product is taken in 64 bits because a 32-bit one could wrap to a small
  // number and pass.
  if (!R.Holds(uint64_t{count} * (small ? 4 : 8))) throw ERecordOverrun();
  if (count == 0) return;
  const bool polygon = Type == 3 || Type == 86;
  // POLYLINETO goes on from the current position; the others start a figure.
  const bool lineTo = Type == 6 || Type == 89;
  EnsurePath();
  for (uint32_t i = 0; i < count; ++i) {
    const TPoint p = ReadPoint(R, small);
    MoveOrLine(i == 0 && !lineTo, LogicalToDevice(p.X, p.Y));
  }
  if (polygon) ClosePath();
  // Between the begin and end of a path the figure stays pending and joins the others; outside,
  // the record is a drawing of its own.
  if (!FInPath) FlushPath(true, polygon);
}

void THtEMFImage::EmfPolyPoly(uint32_t Type, TMetafileReader& R) {
  R.Skip(16);  // rclBounds
  const uint32_t figures = R.U32();
  R.Skip(4);  // the total point count, recomputed from the figures
  if (!R.Holds(uint64_t{figures} * 4)) throw ERecordOverrun();
  // The counts of all figures precede the points, so they are read first; their 64-bit sum then
  // checks the points in one go.
  std::vector<uint32_t> counts(figures);
  uint64_t total = 0;
  for (uint32_t& c : counts) {
    c = R.U32();
    total += c;
  }
  const bool small = Type == 90 || Type == 91;
  if (!R.Holds(total * (small ? 4 : 8))) throw ERecordOverrun();
  const bool polygon = Type == 8 || Type == 91;
  for (uint32_t c : counts) {
    if (c == 0) continue;
    EnsurePath();
    for (uint32_t i = 0; i < c; ++i) {
      const TPoint p = ReadPoint(R, small);
      MoveOrLine(i == 0, LogicalToDevice(p.X, p.Y));
    }
    if (polygon) ClosePath();
  }
  // Flushed once after the loop, because the fill rule works within one path element: figures
  // written separately would cover each other instead of cutting holes.
  FlushPath(true, polygon);
}

void THtEMFImage::EmfPolyBezier(uint32_t Type, TMetafileReader& R) {
  R.Skip(16);  // rclBounds
  const uint32_t count = R.U32();
  const bool small = Type == 85 || Type == 88;
  if (!R.Holds(uint64_t{count} * (small ? 4 : 8))) throw ERecordOverrun();
  if (count == 0) return;
  std::vector<TPoint> points(count);
  for (TPoint& p : points) {
    const TPoint q = ReadPoint(R, small);
    p = LogicalToDevice(q.X, q.Y);
  }
  const bool to = Type == 5 || Type == 88;
  EnsurePath();
  // A Bézier record draws from its first point; the -TO form from the current position.
  // Deliberately the first point is moved to even when the path holds figures already.
  if (!to)
    MoveOrLine(true, points[0]);
  else if (FPath->Empty())
    MoveOrLine(true, FPathPoint);
  const size_t first = to ? 0 : 1;
  // Three points make a curve and leftovers are dropped: a record of 8 points that starts with its
  // own first point gives (8 - 1) / 3 = 2 curves. As count is at least 1 here, the subtraction
  // cannot wrap.
  const size_t curves = (count - first) / 3;
  THtSVGWriter& w = *FPath;
  for (size_t c = 0; c < curves; ++c) {
    w.s(u"C");
    for (size_t k = 0; k < 3; ++k) {
      const TPoint& p = points[first + c * 3 + k];
      if (k > 0) w.s(u" ,");
      w.F(static_cast<float>(p.X)).s(u" ").F(static_cast<float>(p.Y));
    }
    // The curve's end point becomes the current position, from which a following -TO record goes
    // on.
    FPathPoint = points[first + c * 3 + 2];
    FPathDraws = true;
    FPathClosed = false;
  }
  FDiagonal = true;
  if (!FInPath) FlushPath(true, false);
}

// The arc of the ellipse inscribed in Box from the ray through Start to the ray through
// End ([MS-EMF] 2.3.5.2), in the state's arc direction.
void THtEMFImage::ArcSegment(const TRect& Box, const TPoint& Start, const TPoint& End, bool MoveToStart,
                             bool ToCentre) {
  const TPoint c1 = LogicalToDevice(Box.Left, Box.Top), c2 = LogicalToDevice(Box.Right, Box.Bottom);
  // Centre and radii come from the mapped corners, and the absolute values keep the radii positive
  // when the mapping flips an axis.
  const double cx = (static_cast<double>(c1.X) + c2.X) / 2, cy = (static_cast<double>(c1.Y) + c2.Y) / 2;
  const double rx = std::fabs(static_cast<double>(c2.X) - c1.X) / 2, ry = std::fabs(static_cast<double>(c2.Y) - c1.Y) / 2;
  const TPoint s = LogicalToDevice(Start.X, Start.Y), e = LogicalToDevice(End.X, End.Y);
  const auto angle = [&](const TPoint& P) {
    // Dividing by the radii turns the ellipse into a unit circle, so the angle found is the one
    // that puts the point back on the same ray. With radii 100 and 50, a point 100 right and 50
    // down of the centre gives 45 degrees. A zero radius would divide by zero and counts as no
    // offset.
    const double dx = rx > 0 ? (P.X - cx) / rx : 0, dy = ry > 0 ? (P.Y - cy) / ry : 0;
    return dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
  };
  const auto at = [&](double A) { return TPointF{static_cast<float>(cx + rx * std::cos(A)),
                                                 static_cast<float>(cy + ry * std::sin(A))}; };
  const double a0 = angle(s), a1 = angle(e);
  // Device y grows downwards, so growing angles run clockwise on screen, which is also what SVG's
  // sweep flag 1 means.
  const bool clockwise = FState.ArcDirection == 2;
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // Measured in the drawing direction and then raised above 0. Clockwise from 90 to 0 degrees
  // gives -90, hence 270, and the large-arc flag is set. Equal angles give a full turn, the whole
  // ellipse.
  double sweep = clockwise ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-9) sweep += kTwoPi;
  const TPointF p0 = at(a0), p1 = at(a1);
  THtSVGWriter& w = *FPath;
  if (ToCentre) {
    w.Move(static_cast<float>(cx), static_cast<float>(cy));
    w.LineTo(p0.X, p0.Y);
  } else if (MoveToStart || w.Empty()) {
    w.Move(p0.X, p0.Y);
  } else {
    // Joins the arc to what the path already holds, as an arc that continues from the current
    // position needs.
    w.LineTo(p0.X, p0.Y);
  }
  const auto rxf = static_cast<float>(rx), ryf = static_cast<float>(ry);
  const int32_t sweepFlag = clockwise ? 1 : 0;
  if (sweep >= kTwoPi - 1e-9) {
    // A whole ellipse: two halves, as one arc cannot end where it starts.
    const TPointF half = at(a0 + (clockwise ? 1 : -1) * std::numbers::pi);
    w.Arc(rxf, ryf, 0, 0, sweepFlag, half.X, half.Y);
    w.Arc(rxf, ryf, 0, 0, sweepFlag, p1.X, p1.Y);
  } else {
    w.Arc(rxf, ryf, 0, sweep > std::numbers::pi ? 1 : 0, sweepFlag, p1.X, p1.Y);
  }
  FPathPoint = {HtRoundToInt(p1.X), HtRoundToInt(p1.Y)};
  // Curves are never drawn with crisp edges.
  FDiagonal = true;
  FPathDraws = true;
  FPathClosed = false;
}

void THtEMFImage::EmfArc(uint32_t Type, TMetafileReader& R) {
  const TRect box = R.Rect32();
  TPoint start, end;
  start.X = R.I32();
  start.Y = R.I32();
  end.X = R.I32();
  end.Y = R.I32();
  const bool closed = Type == 46 || Type == 47;  // CHORD, PIE
  // A chord or pie gets an element of its own with a fill, so whatever is pending is written out
  // first.
  if (closed) FlushPath(true, true);
  EnsurePath();
  const bool pie = Type == 47;
  ArcSegment(box, start, end, Type == 45 || closed, pie);
  // Open arcs stay in FPath, where following segments can continue them; a later FlushPath writes
  // them.
  if (!closed) return;
  if (pie) {
    const TPoint c1 = LogicalToDevice(box.Left, box.Top), c2 = LogicalToDevice(box.Right, box.Bottom);
    FPath->LineTo(static_cast<float>((static_cast<double>(c1.X) + c2.X) / 2), static_cast<float>((static_cast<double>(c1.Y) + c2.Y) / 2));
  }
  ClosePath();
  FlushPath(true, true);
}

void THtEMFImage::WmfLineTo(TMetafileReader& R) {
  TPoint q;
  // WMF stores the parameters of a call in reverse, so y comes before x.
  q.Y = R.I16();
  q.X = R.I16();
  EnsurePath();
  const TPoint p = LogicalToDevice(q.X, q.Y);
  // Deliberately the line always starts with a move to the current position (the
  // origin before any MOVETO): path data cannot begin with a line.
  FPath->Move(static_cast<float>(FCurrentPos.X), static_cast<float>(FCurrentPos.Y));
  if (p.X != FCurrentPos.X && p.Y != FCurrentPos.Y) FDiagonal = true;
  FPath->LineTo(static_cast<float>(p.X), static_cast<float>(p.Y));
  FPathDraws = true;
  FlushPath(true, false);
  FCurrentPos = p;
}

void THtEMFImage::WmfPoly(uint16_t Function, TMetafileReader& R) {
  const int16_t count = R.I16();
  // The count is signed in WMF; zero or less draws nothing and leaves the path untouched.
  if (count <= 0) return;
  if (!R.Holds(uint64_t(count) * 4)) throw ERecordOverrun();
  EnsurePath();
  for (int16_t i = 0; i < count; ++i) {
    const TPoint p = ReadPoint(R, true);
    MoveOrLine(i == 0, LogicalToDevice(p.X, p.Y));
  }
  const bool polygon = Function == 0x0324;
  if (polygon) ClosePath();
  FlushPath(true, polygon);
}

void THtEMFImage::WmfPolyPolygon(TMetafileReader& R) {
  const uint16_t figures = R.U16();
  if (!R.Holds(uint64_t{figures} * 2)) throw ERecordOverrun();
  std::vector<uint16_t> counts(figures);
  uint64_t total = 0;
  for (uint16_t& c : counts) {
    c = R.U16();
    total += c;
  }
  if (!R.Holds(total * 4)) throw ERecordOverrun();
  for (uint16_t c : counts) {
    if (c == 0) continue;
    EnsurePath();
    for (uint16_t i = 0; i < c; ++i) {
      const TPoint p = ReadPoint(R, true);
      MoveOrLine(i == 0, LogicalToDevice(p.X, p.Y));
    }
    ClosePath();
  }
  FlushPath(true, true);
}

// --- elements ---

void THtEMFImage::WriteRect(const TPoint& P1, const TPoint& P2, const String& Radii) {
  // Deliberately reversed corners (a flipping mapping) give the same rectangle, not a
  // negative size that SVG refuses to draw.
  TFastString& b = *FBody;
  b.Add(u"<rect ").Add(Radii);
  AddBox(b, P1, P2);
  b.AddChar(u' ').Add(ShapeStroke()).Add(u" fill=\"").Add(FState.FillValue()).Add(u"\"/>");
}

void THtEMFImage::WriteEllipse(const TPoint& P1, const TPoint& P2) {
  const double x1 = P1.X, y1 = P1.Y, x2 = P2.X, y2 = P2.Y;
  TFastString& b = *FBody;
  // Worked out in double, so a box of odd size keeps its half pixel: corners 0 and 5 give centre
  // 2.50 and radius 2.50.
  b.Add(u"<ellipse cx=\"").Add(TwoDecimalsFixed(x1 + (x2 - x1) / 2));
  b.Add(u"\" cy=\"").Add(TwoDecimalsFixed(y1 + (y2 - y1) / 2));
  b.Add(u"\" rx=\"").Add(TwoDecimalsFixed(std::fabs(x2 - x1) / 2));
  b.Add(u"\" ry=\"").Add(TwoDecimalsFixed(std::fabs(y2 - y1) / 2)).Add(u"\" ");
  b.Add(ShapeStroke()).Add(u" fill=\"").Add(FState.FillValue()).Add(u"\"/>");
}

String THtEMFImage::RoundRectRadii(int32_t CX, int32_t CY) const {
  const THtMatrixData& m = FState.WorldTransform;
  const float cx = static_cast<float>(CX), cy = static_cast<float>(CY);
  // CX and CY are the full width and height of the corner ellipse, so the results are halved at
  // the end: 20 by 10 without scaling gives rx 10 and ry 5. Taking absolute values of the matrix
  // parts keeps a rotation or flip from cancelling them out.
  float rx = std::fabs(cx * m.a11()) + std::fabs(cy * m.a21());
  float ry = std::fabs(cx * m.a12()) + std::fabs(cy * m.a22());
  const TEMFState& s = FState;
  if (s.ViewportExt.X != 0 && s.WindowExt.X != 0) rx = rx * static_cast<float>(s.ViewportExt.X) / s.WindowExt.X;
  if (s.ViewportExt.Y != 0 && s.WindowExt.Y != 0) ry = ry * static_cast<float>(s.ViewportExt.Y) / s.WindowExt.Y;
  rx = std::min(std::fabs(rx), 4294967296.0f) / 2;
  ry = std::min(std::fabs(ry), 4294967296.0f) / 2;
  return u"rx=\"" + HtFloatToStr(rx, 2) + u"\" ry=\"" + HtFloatToStr(ry, 2) + u"\" ";
}

void THtEMFImage::EmfRectangle(uint32_t Type, TMetafileReader& R) {
  FlushPath(true, true);
  const TRect box = R.Rect32();
  String radii;
  if (Type == 44) {
    const int32_t cx = R.I32(), cy = R.I32();
    radii = RoundRectRadii(cx, cy);
  }
  WriteRect(LogicalToDevice(box.Left, box.Top), LogicalToDevice(box.Right, box.Bottom), radii);
}

void THtEMFImage::EmfEllipse(TMetafileReader& R) {
  FlushPath(true, true);
  const TRect box = R.Rect32();
  WriteEllipse(LogicalToDevice(box.Left, box.Top), LogicalToDevice(box.Right, box.Bottom));
}

void THtEMFImage::WmfRectangle(TMetafileReader& R) {
  // The corners are stored in reverse order: bottom, right, top, left.
  const int16_t bottom = R.I16(), right = R.I16(), top = R.I16(), left = R.I16();
  WriteRect(LogicalToDevice(left, top), LogicalToDevice(right, bottom), {});
}

void THtEMFImage::WmfEllipse(TMetafileReader& R) {
  const int16_t bottom = R.I16(), right = R.I16(), top = R.I16(), left = R.I16();
  WriteEllipse(LogicalToDevice(left, top), LogicalToDevice(right, bottom));
}

void THtEMFImage::GradientFill(TMetafileReader& R) {
  R.Skip(16);  // rclBounds
  const uint32_t vertices = R.U32(), rects = R.U32(), mode = R.U32();
  if (mode == 2) return;  // GRADIENT_FILL_TRIANGLE
  // Both arrays are checked before the vertex table is allocated, so a false count cannot ask for
  // memory the record does not back.
  if (!R.Holds(uint64_t{vertices} * 16 + uint64_t{rects} * 8)) throw ERecordOverrun();
  struct TVertex {
    int32_t X, Y;
    uint32_t Color;
  };
  std::vector<TVertex> v(vertices);
  for (TVertex& t : v) {
    t.X = R.I32();
    t.Y = R.I32();
    // Channels are 16 bits wide, with the colour in the high byte: 0xFF00 becomes 0xFF.
    const uint32_t red = R.U16() >> 8, green = R.U16() >> 8, blue = R.U16() >> 8;
    R.Skip(2);  // alpha
    t.Color = kOpaque | red << 16 | green << 8 | blue;
  }
  for (uint32_t i = 0; i < rects; ++i) {
    const uint32_t upper = R.U32(), lower = R.U32();
    // A rectangle naming a vertex the record does not hold is left out.
    if (upper >= vertices || lower >= vertices) continue;
    const TPoint p1 = LogicalToDevice(v[upper].X, v[upper].Y), p2 = LogicalToDevice(v[lower].X, v[lower].Y);
    // The same id names the gradient in FDefs and the reference in the rectangle's fill; each
    // rectangle needs a fresh one, or it would show another's colours.
    const String id = EmfDecimal(NextId());
    FDefs += u"<linearGradient id=\"grad" + id + u"\" x1=\"0\" y1=\"0\" x2=\"" + (mode == 1 ? u"0" : u"1") +
             u"\" y2=\"" + (mode == 1 ? u"1" : u"0") + u"\"> <stop offset=\"0%\" stop-color=\"" +
             HtColorToHTML(v[upper].Color) + u"\"/><stop offset=\"100%\" stop-color=\"" +
             HtColorToHTML(v[lower].Color) + u"\"/></linearGradient>";
    TFastString& b = *FBody;
    b.Add(u"<rect ");
    AddBox(b, p1, p2);
    b.Add(u" fill=\"url(#grad").Add(id).Add(u")\" stroke=\"none\"/>");
  }
}

// --- raster-operation rectangles ---

uint32_t THtEMFImage::RopColor(uint32_t Rop) const {
  // Bits 16 to 23 number the raster operation: 0x00F00021 gives 0xF0. Operations not listed return
  // 0, for which FillRectColor draws nothing.
  switch ((Rop >> 16) & 0xFF) {
    case 0x00: return 0xFF000000;  // BLACKNESS
    case 0xF0:                     // PATCOPY
    case 0xFB:                     // PATPAINT
      return FState.BrushColor();
    case 0xFF: return 0xFFFFFFFF;  // WHITENESS
    default: return 0;
  }
}

void THtEMFImage::FillRectColor(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint32_t Color) {
  // A colour up to 0x00FFFFFF has alpha 0 and would be invisible.
  if (Color <= 0x00FFFFFF) return;
  const TPoint p1 = LogicalToDevice(X1, Y1), p2 = LogicalToDevice(X2, Y2);
  if (p1.X == p2.X || p1.Y == p2.Y) return;
  TFastString& b = *FBody;
  b.Add(u"<rect ");
  AddBox(b, p1, p2);
  b.Add(u" style=\"shape-rendering: crispEdges\" fill=\"").Add(HtColorToHTML(Color)).Add(u"\"/>");
}

void THtEMFImage::WmfPatBlt(uint16_t Function, TMetafileReader& R) {
  FlushPath(true, true);
  const uint32_t rop = R.U32();
  int16_t height, width, y, x;
  if (Function == 0x061D) {  // PATBLT
    height = R.I16();
    width = R.I16();
    y = R.I16();
    x = R.I16();
  } else if (Function == 0x0922 || Function == 0x0940) {  // BITBLT, DIBBITBLT
    R.Skip(6);  // YSrc, XSrc, Reserved
    height = R.I16();
    width = R.I16();
    y = R.I16();
    x = R.I16();
  } else {  // STRETCHBLT, DIBSTRETCHBLT
    R.Skip(10);  // SrcHeight, SrcWidth, YSrc, XSrc, Reserved
    height = R.I16();
    width = R.I16();
    y = R.I16();
    x = R.I16();
  }
  // The sums are made in int, so 16-bit position and size cannot overflow; a negative size
  // reverses the corners, which AddBox puts right.
  FillRectColor(x, y, x + width, y + height, RopColor(rop));
}

}  // namespace vyk
