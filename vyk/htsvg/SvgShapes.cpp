/*
 * Paints and hit-tests SVG rectangles, ellipses, circles and paths, and adds their outlines to
 * clip paths. Attributes feed the style and length records, which give the px geometry. Painting
 * and hit testing share OuterRect, which each shape sets at its own moment: the rectangle while it
 * paints, the ellipse in CalcBoxes, the path when ParsePath builds BasePath. Painting applies clip
 * and mask first, then fills, strokes and undoes the two states in reverse. A circle runs through
 * the ellipse's code with its radius held in the style's width and height.
 */
#include "vyk/htsvg/SvgShapes.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDrawing.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htsvg/SvgPaintServers.h"
#include "vyk/htsvg/SvgPathGeometry.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSVGRectElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGEllipseElement, TSVGBaseElement);
// With the ellipse as parent class, the shared ellipse methods can single out circles by
// InheritsFrom.
HT_NODE_CLASS_IMPL(TSVGCircleElement, TSVGEllipseElement);
HT_NODE_CLASS_IMPL(TSVGPathElement, TSVGBaseElement);

namespace {

bool DisplayNone(TElement* E) { return E->BaseStyle() && E->BaseStyle()->Display() == dsNone; }

// BaseStyle() must not be null here or in StyleHeightPxF; DisplayNone is the one that tests for
// it.
float StyleWidthPxF(TElement* E) {
  TMeasure m;
  E->BaseStyle()->Width(m);
  return m.PxF();
}

float StyleHeightPxF(TElement* E) {
  TMeasure m;
  E->BaseStyle()->Height(m);
  return m.PxF();
}

// A pen of the fill's colour repaints the fill only when it has no width: a wider one
// still reaches half its width beyond the fill's edge.
bool StrokeRepaintsFill(const THtBrush* Brush, const THtPen& Pen) {
  return SameSolidStroke(Brush, Pen) && Pen.Width() <= 0;
}

// A negative D shrinks the box; the rectangle's hit test finds the inner edge of its stroke that
// way.
TRectF Grown(const TRectF& R, float D) { return {R.Left - D, R.Top - D, R.Right + D, R.Bottom + D}; }
TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }
float Wd(const TRectF& R) { return R.Right - R.Left; }
float Ht(const TRectF& R) { return R.Bottom - R.Top; }

// Declarations the CSS engine resolves (calc() and friends), made whole first.
void AddCalcDeclaration(TStyledHTMLNode* E, std::u16string_view Name, std::u16string_view Value) {
  E->AddVirtualCSS(String(Name) + u": " + SvgBalanceParens(Value));
}

}  // namespace

// The corners run clockwise with y pointing down, and CloseFigure adds the left edge. The
// direction matters once the figure shares a path with others under the winding rule.
void SvgAddRectanglePath(THtPath& Path, const TRectF& R) {
  Path.MoveTo(R.Left, R.Top);
  Path.LineTo(R.Right, R.Top);
  Path.LineTo(R.Right, R.Bottom);
  Path.LineTo(R.Left, R.Bottom);
  Path.CloseFigure();
}

// --- rect

void TSVGRectElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TSVGBaseElement::ParseAttribute(Name, Value);
  if (Name != u"rx" && Name != u"ry") return;
  const bool isX = Name == u"rx";
  // Each radius is kept twice, as a length record and as the plain number that AddToPath uses for
  // clip paths in bounding-box units. A calc() value is also handed to the CSS engine.
  TSvgLengthAttr& record = isX ? FRXLength : FRYLength;
  record = SvgParseLengthAttr(Value);
  if (record.IsCalc) AddCalcDeclaration(this, Name, Value);
  (isX ? FRawRX : FRawRY) = SvgParseNumberAttr(Value);
}

TRectF TSVGRectElement::Geometry() {
  TSVGElementStyle* s = SvgStyle();
  return RectFWH(s->X.PxF(), s->Y.PxF(), StyleWidthPxF(this), StyleHeightPxF(this));
}

void TSVGRectElement::AddToPath(THtPath* Path) {
  const TRectF r = Geometry();
  if (SvgClipInBoundingBoxUnits()) {
    if (SvgNearlyEqual(FRawRX, 0) && SvgNearlyEqual(FRawRY, 0)) SvgAddRectanglePath(*Path, r);
    else Path->AddRoundRect(r, FRawRX, FRawRY);
    return;
  }
  float rx, ry;
  RectRadii(r, rx, ry);
  // Rounding needs both radii: rx = 8 with ry = 0 gives square corners.
  if (rx > 0 && ry > 0) SvgAddRoundRectPath(*Path, r, rx, ry);
  else SvgAddRectanglePath(*Path, r);
}

void TSVGRectElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  THtCanvas* c = Canvas();
  if (!c) return;
  // Set before anything is painted, since the fill and strokes below are placed by it, and kept
  // afterwards for ContainsPoint.
  OuterRect = Geometry();
  if (HasFlag(efDragMoved) && Document) {
    const float scale = c->CurrentScale();
    // The drag offset is divided by the canvas scale to get drawing units: a drag of 30 at scale 2
    // moves the box by 15. A scale of zero leaves the box where it is and avoids the division.
    if (scale > 0) OuterRect = Shifted(OuterRect, Document->DragX / scale, Document->DragY / scale);
  }
  // Each true result stands for a saved canvas state, matched by one RestoreState at the end of
  // the method.
  const bool clipped = ApplyClipPath();
  const bool masked = ApplyMask();
  TSVGElementStyle* s = SvgStyle();
  THtBrush* brush = FillBrush(s->CalculatedOpacity, OuterRect);
  // A fill URL that gave no brush is painted as a pattern, here so that the stroke still lands on
  // top.
  if (!brush && !s->FillUrl.empty()) FillPatternRect(Flow, DI);
  THtPen* pen = StrokePen(s->CalculatedOpacity);
  const float half = pen ? pen->Width() / 2 : 0;
  float rx, ry;
  RectRadii(OuterRect, rx, ry);
  const TRectF& r = OuterRect;
  if (rx > 0 && ry > 0) {
    // A true result from FillImageBrushRect means the fill is already done, so the plain fill is
    // skipped.
    if (brush && !FillImageBrushRect(brush)) c->FillRoundRect(brush, r, rx, ry);
    // Stroked as a path of the outline, centred on it on every canvas. Deliberately not
    // the canvas's RoundRect of the box grown by half the pen's width: the GDI, Direct2D
    // and PDF canvases stroke that half a pen inside the box, the others on it.
    if (pen && !StrokeRepaintsFill(brush, *pen)) {
      std::unique_ptr<THtPath> outline(NewPath());
      SvgAddRoundRectPath(*outline, r, rx, ry);
      outline->EndPath();
      c->DrawPath(pen, outline.get());
    }
  } else {
    if (brush && !FillImageBrushRect(brush)) c->FillRectangle(brush, r.Left, r.Top, Wd(r), Ht(r));
    // The box handed over is grown by half the pen's width on each side: edges at 10 and 110 with
    // a pen 4 wide go out as x 8 and width 104.
    if (pen && !StrokeRepaintsFill(brush, *pen))
      c->DrawRectangle(pen, r.Left - half, r.Top - half, Wd(r) + 2 * half, Ht(r) + 2 * half);
  }
  StrokeWithGradient(OuterRect, nullptr);
  if (masked) c->RestoreState();
  if (clipped) c->RestoreState();
}

bool TSVGRectElement::ContainsPoint(float X, float Y, float, float, bool, bool Outside) {
  if (Outside || DisplayNone(this)) return false;
  const TPointF p = SvgUnmapped(this, X, Y);
  const float stroke = SvgStyle()->FStrokeWidth;
  TRectF r = OuterRect;
  const bool stroked = StrokeVisible();
  // For edges at 10 and 110 and a stroke of 4, the outer box runs from 8 to 112. Without a fill,
  // the test below takes 4 off again, so points between 12 and 108 miss.
  if (stroked) r = Grown(r, stroke / 2);
  if (!HtRectFHasPointF(r, p)) return false;
  if (FillVisible()) return true;
  // Stroke only: the band between the outer edge and the edge less half the stroke.
  return !HtRectFHasPointF(Grown(r, -stroke), p);
}

// --- ellipse and circle

void TSVGEllipseElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TSVGBaseElement::ParseAttribute(Name, Value);
  TSVGElementStyle* s = SvgStyle();
  const bool circle = ClassType()->InheritsFrom(&TSVGCircleElement::ClassInfo);
  if (Name == u"cx") {
    s->X.Parse(Value);
  } else if (Name == u"cy") {
    s->Y.Parse(Value);
  } else if (Name == u"rx" || Name == u"ry") {
    const bool isX = Name == u"rx";
    TSvgLengthAttr& record = isX ? FRXLength : FRYLength;
    record = SvgParseLengthAttr(Value);
    // A circle reads its radii from the style, so rx and ry become width and height there; an
    // ellipse keeps them in the records for ResolveEllipseRadii.
    if (circle) AddVirtualCSS((isX ? u"width: " : u"height: ") + String(Value));
    else if (record.IsCalc) AddCalcDeclaration(this, Name, Value);
  }
}

void TSVGCircleElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TSVGEllipseElement::ParseAttribute(Name, Value);
  if (Name == u"r") {
    // Width and height hold the radius, not the diameter: r = 20 stores 20, and CalcBoxes makes a
    // box 40 wide of it.
    AddVirtualCSS(u"width: " + String(Value));
    AddVirtualCSS(u"height: " + String(Value));
  }
}

void TSVGEllipseElement::ResolveEllipseRadii(float& RX, float& RY) {
  // Leaves a circle's values as the caller passed them, so callers must fill RX and RY first.
  if (ClassType()->InheritsFrom(&TSVGCircleElement::ClassInfo)) return;
  float rw, rh;
  PercentReferenceSize(this, rw, rh);
  float x = 0, y = 0;
  const bool hasX = SvgResolveRadius(*SvgStyle(), FRXLength, false, rw, x);
  const bool hasY = SvgResolveRadius(*SvgStyle(), FRYLength, true, rh, y);
  // With rx = 20 and no ry, both radii become 20; with neither, both are 0, whatever the caller
  // passed in.
  RX = hasX ? x : (hasY ? y : 0);
  RY = hasY ? y : (hasX ? x : 0);
}

void TSVGEllipseElement::CalcBoxes(TFlow* Flow) {
  FRX = StyleWidthPxF(this);
  FRY = StyleHeightPxF(this);
  // Starts from the style's width and height, which stand for a circle and are replaced for an
  // ellipse.
  ResolveEllipseRadii(FRX, FRY);
  TSVGElementStyle* s = SvgStyle();
  const float cx = s->X.PxF(), cy = s->Y.PxF();
  // The inner size is rounded while OuterRect keeps the fraction: a radius of 10.3 gives an inner
  // width of 21 and a box 20.6 wide.
  InnerWidth = std::round(2 * FRX);
  InnerHeight = std::round(2 * FRY);
  OuterRect = {cx - FRX, cy - FRY, cx + FRX, cy + FRY};
  CalcRects();
  // A call without a flow doesn't count as layout, so BoxForUse and AddToPath compute the radii
  // afresh until a real layout has run.
  FBoxesDone = Flow != nullptr;
}

void TSVGEllipseElement::BoxForUse() {
  if (!FBoxesDone && IsRenderable()) CalcBoxes(nullptr);
}

void TSVGEllipseElement::AddToPath(THtPath* Path) {
  TSVGElementStyle* s = SvgStyle();
  if (SvgClipInBoundingBoxUnits()) {
    // The raw centre and the last computed radii, as the ellipse's box; a clip path
    // lays nothing out, so its ellipses compute their radii here.
    if (!FBoxesDone) CalcBoxes(nullptr);
    Path->AddEllipse(s->X.PxF() - FRX, s->Y.PxF() - FRY, 2 * FRX, 2 * FRY);
    return;
  }
  TMeasure width, height;
  BaseStyle()->Width(width);
  BaseStyle()->Height(height);
  // The size of -1 means "not known"; the viewport is looked up just when one of the four lengths
  // is a percentage.
  float w = -1, h = -1;
  if (s->X.FMUnit == muPercent || s->Y.FMUnit == muPercent || width.FMUnit == muPercent ||
      height.FMUnit == muPercent)
    ViewportSize(this, w, h);
  // The reference length for a circle's percentage radius: a viewport of 300 by 400 gives
  // sqrt((90000 + 160000) / 2), about 353.6.
  const float d = w >= 0 && h >= 0 ? std::sqrt((w * w + h * h) / 2) : -1;
  const float cx = PercentOf(s->X, w), cy = PercentOf(s->Y, h);
  float rx, ry;
  if (ClassType()->InheritsFrom(&TSVGCircleElement::ClassInfo)) {
    rx = ry = PercentOf(width, d);
  } else {
    rx = PercentOf(width, w);
    ry = PercentOf(height, h);
    ResolveEllipseRadii(rx, ry);
  }
  // If either radius is zero, a figure of no size is added at the centre in place of the outline.
  if (rx > 0 && ry > 0) SvgAddEllipsePath(*Path, {cx - rx, cy - ry, cx + rx, cy + ry});
  else Path->AddEllipse(cx, cy, 0, 0);
}

void TSVGEllipseElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  THtCanvas* c = Canvas();
  // Needs the OuterRect that CalcBoxes set. Leaving here is fine for the canvas, as no state has
  // been saved yet.
  if (!c || !c->DocumentRectInView(OuterRect)) return;
  // Ellipses honour clip-path like the other shapes.
  const bool clipped = ApplyClipPath();
  const bool masked = ApplyMask();
  TSVGElementStyle* s = SvgStyle();
  const TRectF& r = OuterRect;
  THtBrush* brush = FillBrush(s->CalculatedOpacity, r);
  if (brush && !FillImageBrushEllipse(brush)) c->FillEllipse(brush, r.Left, r.Top, Wd(r), Ht(r));
  else if (!brush && !s->FillUrl.empty()) FillPatternEllipse(Flow, DI);
  if (THtPen* pen = StrokePen(s->CalculatedOpacity)) {
    // The dashed outline is an arc that starts at 0 degrees and stops just short of a full turn,
    // so its two ends stay apart.
    if (!pen->Dashes.empty()) c->DrawArc(pen, r.Left, r.Top, Wd(r), Ht(r), 0, 359.9999f);
    else c->DrawEllipse(pen, r.Left, r.Top, Wd(r), Ht(r));
  }
  StrokeWithGradient(OuterRect, nullptr);
  if (masked) c->RestoreState();
  if (clipped) c->RestoreState();
}

bool TSVGEllipseElement::ContainsPoint(float X, float Y, float, float, bool, bool Outside) {
  if (Outside || DisplayNone(this)) return false;
  const bool stroked = StrokeVisible();
  const float s = stroked ? SvgStyle()->FStrokeWidth / 2 : 0;
  if (!HtRectFHasPointF(Grown(OuterRect, s), {X, Y})) return false;
  // Radii this small would make the divisions below blow up, so a flat ellipse is judged by its
  // box alone.
  if (!(FRX > 1e-5f) || !(FRY > 1e-5f)) return true;
  const double dx = X - SvgStyle()->X.PxF(), dy = Y - SvgStyle()->Y.PxF();
  const auto sum = [&](double RX, double RY) { return (dx / RX) * (dx / RX) + (dy / RY) * (dy / RY); };
  // The sum is at most 1 inside an ellipse. Radii 50 and 30 with a stroke of 4 give an outer
  // ellipse of 52 by 32; without a fill, the point must also lie outside the inner one of 48 by
  // 28.
  if (FillVisible()) return sum(FRX + s, FRY + s) <= 1;
  if (stroked) {
    if (sum(FRX + s, FRY + s) > 1) return false;
    // When half the stroke reaches the centre there is no hole left, and the inner test is
    // skipped.
    if (FRX > s + 1e-5f && FRY > s + 1e-5f) return sum(FRX - s, FRY - s) > 1;
    return true;
  }
  return true;
}

// --- path

TSVGPathElement::~TSVGPathElement() = default;

void TSVGPathElement::ParseAttributes(THtmlParser* HP) {
  TSVGBaseElement::ParseAttributes(HP);
  // Runs after the base class has read the attributes. Values other than "evenodd" leave the
  // style's rule as it was.
  if (Attributes() && GetAttribute(u"fill-rule") == u"evenodd") SvgStyle()->FillRule = frEvenOdd;
}

void TSVGPathElement::BuildPath() {
  ParsePath(Attributes() ? GetAttribute(u"d") : String());
  const THtCustomPath* record = BasePath->CustomPath();
  // Lets DrawInline fill a plain rectangle without going through the path. A path that has no
  // records is never taken for one.
  FIsRect = record && record->IsRect();
}

void TSVGPathElement::ParsePath(const String& APath) {
  BasePath.reset();
  // The path is made by the document's canvas class, or by the base canvas class when there is no
  // document. AddToPath compares this class with that of its target.
  const THtCanvasClass cls = Document ? Document->GetCanvasClass() : &THtCanvas::ClassInfo;
  BasePath.reset(cls->PathClass()->Create(false));
  const bool evenOdd = SvgStyle()->FillRule == frEvenOdd;
  BasePath->SetFillModeWinding(!evenOdd);
  BasePath->SetEvenOdd(evenOdd);
  BasePath->Parse(APath);
  TRectF bounds;
  BasePath->GetBounds(bounds, nullptr);
  OuterRect = bounds;
  // Remembered so that CalcStyle can tell when the path was built under another rule.
  FBuiltFillRule = SvgStyle()->FillRule;
}

void TSVGPathElement::EnsurePath() {
  if (!BasePath) BuildPath();
}

bool TSVGPathElement::CalcStyle(TCSSStyleSheet* Sheet) {
  const bool result = TSVGBaseElement::CalcStyle(Sheet);
  // The base class goes first because it may change the fill rule. With no path yet there is
  // nothing to redo: EnsurePath will build it with the rule then in force.
  if (BasePath && FBuiltFillRule != SvgStyle()->FillRule) BuildPath();
  return result;
}

// Paths of the same class are joined directly. Otherwise the records are replayed with their
// coordinates unchanged, and nothing is added if they are absent or not simple.
void TSVGPathElement::AddToPath(THtPath* Path) {
  EnsurePath();
  if (!Path || !BasePath) return;
  // A path of another class (the canvas's, not the document's) takes the records.
  const THtCustomPath* record = BasePath->CustomPath();
  if (Path->ClassType() == BasePath->ClassType()) Path->AddPath(BasePath.get());
  else if (record && SvgPathIsSimple(*record)) SvgReplayPath(*Path, *record, HtIdentityMatrix());
}

void TSVGPathElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  // Has to come before the view test, because building the path is what sets OuterRect.
  EnsurePath();
  THtCanvas* c = Canvas();
  if (!BasePath || !c || !c->DocumentRectInView(OuterRect)) return;
  const bool clipped = ApplyClipPath();
  const bool masked = ApplyMask();
  TSVGElementStyle* s = SvgStyle();
  const bool crisp = s->ShapeRendering == srCrispEdges;
  // Covers both fill and stroke; smoothing is switched on again once they are drawn.
  c->SetSmoothingMode(!crisp);
  THtBrush* brush = FillBrush(s->CalculatedOpacity, OuterRect);
  const bool evenOdd = s->FillRule == frEvenOdd;
  if (evenOdd) BasePath->SetFillModeWinding(false);
  else if (!BasePath->FillModeWinding()) BasePath->SetFillModeWinding(true);
  BasePath->SetEvenOdd(evenOdd);
  if (brush) {
    brush->FillRect = OuterRect;
    // With pattern images off, an image brush drops through to the ordinary fills below.
    if (brush->Kind == hbImage && brush->Image && !SvgPatternImageOff()) {
      FillImageBrush(brush, BasePath.get());
    } else if (FIsRect) {
      c->FillRectangle(brush, OuterRect.Left, OuterRect.Top, Wd(OuterRect), Ht(OuterRect));
    } else {
      c->FillPath(brush, BasePath.get());
    }
  } else if (!s->FillUrl.empty()) {
    // An even-odd pattern fill of several sub-paths would be clipped by the winding rule.
    if (!(evenOdd && SvgCountSubpaths(GetAttribute(u"d")) > 1)) FillPattern(Flow, DI, BasePath.get());
  }
  THtPen* pen = StrokePen(s->CalculatedOpacity);
  // A straight path has no inside: its stroke is all there is to see.
  if (pen && pen->Width() > 0 && SameSolidStroke(brush, *pen) && SvgPathIsDegenerate(*BasePath)) brush = nullptr;
  // A pen whose colour has a zero top byte draws nothing and is left out.
  if (pen && (pen->Color() >> 24) && !StrokeRepaintsFill(brush, *pen)) c->DrawPath(pen, BasePath.get());
  StrokeWithGradient(OuterRect, BasePath.get());
  if (crisp) c->SetSmoothingMode(true);
  if (masked) c->RestoreState();
  if (clipped) c->RestoreState();
}

bool TSVGPathElement::ContainsPoint(float X, float Y, float, float, bool, bool Outside) {
  // Points that round to the same whole coordinates share one answer: 9.8 and 10.2 both count as
  // 10.
  if (FLastHitValid && std::round(X) == std::round(FLastHitX) && std::round(Y) == std::round(FLastHitY))
    return FLastHitResult;
  if (Outside || DisplayNone(this)) return false;
  FLastHitX = X;
  FLastHitY = Y;
  const TPointF p = SvgUnmapped(this, X, Y);
  EnsurePath();
  bool result = false;
  const THtCanvasClass cls = Document ? Document->GetCanvasClass() : &THtCanvas::ClassInfo;
  if (BasePath) {
    if (FillVisible()) {
      result = HtRectFHasPointF(OuterRect, p) && cls->PointInPath(p.X, p.Y, BasePath.get());
    } else {
      // Thin strokes are tested as if 2 wide so that they can still be hit: a stroke of 0.5 uses
      // width 2 and a box grown by 1.
      const float width = std::max(2.f, StrokeVisible() ? SvgStyle()->FStrokeWidth : 0.f);
      // The stroke reaches beyond the outline's box (a straight line has no box at all).
      result = HtRectFHasPointF(Grown(OuterRect, width / 2), p) && cls->PointOnPath(p.X, p.Y, BasePath.get(), width);
    }
  }
  FLastHitResult = result;
  FLastHitValid = true;
  return result;
}

void TSVGPathElement::GetStats(TSVGStats& Stats) {
  ++Stats.Primitives;
  const bool isPath = SvgSameText(Tag(), u"path");
  if (isPath) ++Stats.Paths;
  else ++Stats.Polygons;
  const THtCustomPath* record = BasePath ? BasePath->CustomPath() : nullptr;
  std::unique_ptr<THtCustomPath> scratch;
  // A path not built yet is parsed into a scratch record, so counting doesn't create BasePath.
  if (!record) {
    scratch = std::make_unique<THtCustomPath>(false);
    // The leading "M" turns a list of points into path data, where the pairs after the first mean
    // lines.
    scratch->Parse(isPath ? GetAttribute(u"d") : u"M" + GetAttribute(u"points"));
    record = scratch.get();
  }
  for (int32_t i = 0; i < record->Count(); ++i) {
    const size_t n = record->GetRec(i)->Points.size();
    // A record with an empty point list still counts as one point: two such records and a curve
    // with three points add 5.
    Stats.Points += n ? int32_t(n) : 1;
  }
}

}  // namespace vyk
