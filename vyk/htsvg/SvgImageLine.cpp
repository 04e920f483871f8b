/*
 * Implements the image, line, polyline and polygon elements. An image gathers its URL from the
 * attributes, gets its picture from the document during layout, or at the first drawing in view
 * when loading is lazy, and is sized from style and picture before it is painted. A line keeps its
 * end points in style properties, which Segment turns into pixels for both drawing and hit
 * testing. Polylines and polygons rewrite their points as path data and leave the rest to the path
 * element.
 */
#include "vyk/htsvg/SvgImageLine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htsvg/SvgPathGeometry.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSVGImageElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGLineElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGPolyLineElement, TSVGPathElement);

namespace {

bool DisplayNone(TElement* E) { return E->BaseStyle() && E->BaseStyle()->Display() == dsNone; }

// Right and bottom edges are outside, so a rectangle without width or height holds no point.
bool RectHas(const TRectF& R, const TPointF& P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

bool SupportsImageRef(THtDocument* D) {
  return D && D->Surface && D->Surface->ClassType()->GetFlags().Contains(hcfSupportsImageRef);
}

bool LoadsLazily(const THtDocument* D) { return D && D->LazyImageLoading; }

}  // namespace

// --- image

void TSVGImageElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  // A href wins over xlink:href in either order: a later href overwrites, and HrefSeen blocks a
  // later xlink:href. Data URLs are kept as written, the other references are decoded, and src is
  // taken as it stands.
  const String old = Url;
  const auto take = [&] { Url = Value.starts_with(u"data:") ? String(Value) : HtUrlDecodeForm(Value); };
  if (Name == u"href") {
    HrefSeen = true;
    take();
  } else if (Name == u"src") {
    Url = String(Value);
  } else if (Name == u"xlink:href" && !HrefSeen) {
    take();
  }
  // The picture belongs to the old URL; dropping it lets the next layout or drawing load the new
  // one, which may change the size.
  if (Url != old && HI) {
    HI = nullptr;
    if (Document) Document->NeedRecalc = true;
  }
  TSVGBaseElement::ParseAttribute(Name, Value);
}

void TSVGImageElement::LoadImage() {
  if (Url.empty() || !Document) return;
  // The document's image rules decide what may be read: data URLs, the host's
  // callbacks, and local files inside the allowed folders only.
  HI = Document->GetImage(Url, this, SupportsImageRef(Document));
  if (!HI) {
    // With the URL gone, later calls return at once, so a refused picture is not asked for again
    // until an attribute sets a URL.
    Url.clear();
    return;
  }
  // The document's painting subscribes to the animation clock once it has drawn.
  if (HI->IsLoaded() && HI->Animated) {
    Document->NoteAnimatedImages();
    Document->HasAnimatedImages = true;
  }
}

// Starts from the picture's size times the zoom, then lets style override it. A 200 by 100 picture
// with width 50 and auto height becomes 50 by 25; with both set, the proportions are ignored.
// Requiring a positive width and height keeps the divisions from dividing by zero.
void TSVGImageElement::SizeFromImage() {
  TSVGElementStyle* s = SvgStyle();
  const bool loaded = HI && HI->IsLoaded() && HI->Width > 0 && HI->Height > 0;
  if (loaded) {
    ContentWidth = std::round(HI->Width * s->Zoom);
    ContentHeight = std::round(HI->Height * s->Zoom);
  }
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  if (!w.GetAuto()) {
    ContentWidth = w.PxF();
    if (h.GetAuto() && loaded) ContentHeight = ContentWidth * HI->Height / HI->Width;
  }
  if (!h.GetAuto()) {
    ContentHeight = h.PxF();
    if (w.GetAuto() && loaded) ContentWidth = ContentHeight * HI->Width / HI->Height;
  }
}

void TSVGImageElement::ResetJointMatrix() {
  TSVGBaseElement::ResetJointMatrix();
  HI = nullptr;
}

void TSVGImageElement::CalcBoxes(TFlow* Flow) {
  if (DisplayNone(this)) return;
  TSVGBaseElement::CalcBoxes(Flow);
  if (!HI && !LoadsLazily(Document)) LoadImage();
}

void TSVGImageElement::BoxForUse() {
  if (!HI && !LoadsLazily(Document) && IsRenderable()) LoadImage();
}

void TSVGImageElement::PlaceOuterRect() {
  TSVGElementStyle* s = SvgStyle();
  const float x = s->X.PxF(), y = s->Y.PxF();
  OuterRect = {x, y, x + ContentWidth, y + ContentHeight};
}

void TSVGImageElement::DrawInnerElements(TFlow*, const THtDrawInfo&) {
  // The size must come first, since PlaceOuterRect builds the rectangle from ContentWidth and
  // ContentHeight.
  SizeFromImage();
  PlaceOuterRect();
  const bool masked = ApplyMask();
  try {
    DrawImage(OuterRect);
  } catch (...) {
    // The state that goes with the mask must be restored on the failing path too, or it would stay
    // on the canvas for later elements.
    if (masked) Canvas()->RestoreState();
    throw;
  }
  if (masked) Canvas()->RestoreState();
}

void TSVGImageElement::DrawImage(const TRectF& R) {
  THtCanvas* c = Canvas();
  if (!c) return;
  SizeFromImage();
  const float opacity = SvgClamp01(SvgStyle()->CalculatedOpacity);
  // Tested before the lazy load, so pictures out of view are not requested. After loading, the
  // size is taken again because the picture's proportions may only now be known.
  if (!c->DocumentRectInView(TRectF{R.Left, R.Top, R.Left + ContentWidth, R.Top + ContentHeight})) return;
  if (!HI && LoadsLazily(Document)) {
    LoadImage();
    SizeFromImage();
  }
  if (!HI) return;
  // A picture that is not loaded yet is passed on only to a surface that supports image
  // references.
  if (!HI->IsLoaded() && !SupportsImageRef(Document)) return;
  c->DrawImage(HI, TRectF{R.Left, R.Top, R.Left + ContentWidth, R.Top + ContentHeight}, opacity);
}

bool TSVGImageElement::ContainsPoint(float X, float Y, float, float, bool SelfOnly, bool) {
  PlaceOuterRect();
  if (SelfOnly || DisplayNone(this)) return false;
  return RectHas(OuterRect, SvgUnmapped(this, X, Y));
}

// --- line

void TSVGLineElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  // The end point is stored as the CSS properties right and bottom, where Segment reads it back.
  TSVGBaseElement::ParseAttribute(Name, Value);
  if (Name == u"x1") SvgStyle()->X.Parse(Value);
  else if (Name == u"y1") SvgStyle()->Y.Parse(Value);
  else if (Name == u"x2") AddVirtualCSS2(u"right", String(Value));
  else if (Name == u"y2") AddVirtualCSS2(u"bottom", String(Value));
}

// The parent's inner width goes with right and its inner height with bottom, as the bases for
// relative values. An end coordinate that comes out as auto counts as 0.
void TSVGLineElement::Segment(float& X1, float& Y1, float& X2, float& Y2) {
  TSVGElementStyle* s = SvgStyle();
  X1 = s->X.PxF();
  Y1 = s->Y.PxF();
  TMeasure r, b;
  TElement* cb = GetParent();
  const float* w = cb ? &cb->InnerWidth : nullptr;
  const float* h = cb ? &cb->InnerHeight : nullptr;
  s->GetMeasureProp(cspRight, r, w, false);
  s->AdjustFixedParent(r, 0);
  s->GetMeasureProp(cspBottom, b, h, false);
  s->AdjustFixedParent(b, 1);
  X2 = r.GetAuto() ? 0 : r.PxF();
  Y2 = b.GetAuto() ? 0 : b.PxF();
}

void TSVGLineElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  TElement::Draw(Flow, DI);
  // Set before the visibility test, so a hidden line also counts as drawn.
  SetFlag(efDrawn, true);
  SetFlag(efCompletelyDrawn, true);
  if (SvgHiddenByVisibility(this)) return;
  THtCanvas* c = Canvas();
  if (!c) return;
  TSVGElementStyle* s = SvgStyle();
  bool transformed = false;
  if (s->HasTransform()) {
    if (!ApplyTransform(DI.CX, DI.CY)) return;
    transformed = M().Flags != mfIdentity;
  }
  try {
    float x1, y1, x2, y2;
    Segment(x1, y1, x2, y2);
    // A line may run in any direction: from (50, 10) to (20, 40) the rectangle is 20, 10, 50, 40.
    OuterRect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (THtPen* pen = StrokePen(s->CalculatedOpacity)) c->DrawLine(pen, x1, y1, x2, y2);
    if (!s->StrokeUrl.empty()) {
      std::unique_ptr<THtPath> path(NewPath());
      path->MoveTo(x1, y1);
      path->LineTo(x2, y2);
      StrokeWithGradient(OuterRect, path.get());
    }
  } catch (...) {
    if (transformed) RestoreTransform();
    throw;
  }
  if (transformed) RestoreTransform();
}

bool TSVGLineElement::ContainsPoint(float X, float Y, float, float, bool SelfOnly, bool) {
  if (SelfOnly || DisplayNone(this)) return false;
  float x1, y1, x2, y2;
  Segment(x1, y1, x2, y2);
  // A thin or invisible stroke still gets a width of 4 for hit testing, so it can be picked; a
  // stroke of 10 keeps its 10.
  const float w = StrokeVisible() ? SvgStyle()->FStrokeWidth : 0;
  return SvgPointNearSegment(x1, y1, x2, y2, X, Y, std::max(w, 4.f));
}

// --- polyline and polygon

void TSVGPolyLineElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TSVGPathElement::ParseAttribute(Name, Value);
  if (Name == u"points") BuildPath();
}

// In path data, pairs after the first one of a moveto are implicit linetos, so "0,0 10,0 10,10"
// becomes "M0,0 10,0 10,10", with a closing "z" for a polygon. Empty points return early and leave
// the earlier path in place.
void TSVGPolyLineElement::BuildPath() {
  const String points = Attributes() ? GetAttribute(u"points") : String();
  if (points.empty()) return;
  ParsePath(Tag() == u"polygon" ? u"M" + points + u"z" : u"M" + points);
}

}  // namespace vyk
