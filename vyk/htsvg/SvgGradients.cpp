/*
 * Builds the brushes for SVG fills and strokes whose paint is a reference to another element.
 * SvgFillPaintBrush looks up the referenced node and makes an image brush for a picture pattern,
 * or hands a gradient to SvgGradientBrush or the older CssLineGradient. SvgGradientBrush gathers
 * attributes and stops along the gradient's reference chain, works out the matrix from gradient
 * space to user space, and then makes a radial, linear or solid brush. StrokeWithGradient takes
 * the same route for strokes and draws the outline itself. Opacity is multiplied into the stop
 * colours, and a returned brush belongs to the caller.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgPaintServers.h"
#include "vyk/htsvg/SvgPathGeometry.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

bool IsGradientTag(const THtNode* N) {
  return SvgSameText(N->Tag(), u"lineargradient") || SvgSameText(N->Tag(), u"radialgradient");
}

// Without a document or a surface the base THtBrush class is used, so callers get a usable class
// and need no null check.
THtBrushClass BrushClassOf(TSVGBaseElement* E) {
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  return c ? c->ClassType()->BrushClass() : &THtBrush::ClassInfo;
}

// The paint server a reference (its "#" dropped) names for Element.
THtNode* PaintTarget(TSVGBaseElement* Element, const String& Url) {
  // A bare "#" or an empty reference gives an empty id. The gradient search is a second try, made
  // when the ordinary id lookup finds nothing.
  const String id = Url.size() > 1 ? Url.substr(1) : String();
  THtNode* t = SvgFindElementById(Element, u"", id);
  return t ? t : FindGradientById(Element, id);
}

double Degrees(double Rad) { return Rad * 180 / std::numbers::pi; }

// The CSS angle of the line P1 -> P2: 0 up, 90 right.
double LineAngle(double X1, double Y1, double X2, double Y2, double Eps) {
  // Y grows downwards, hence Y1 - Y2 in the general case: (0,0) to (1,1) gives atan2(1, -1), which
  // is 135. Two equal points land in this first test and answer 270.
  if (std::fabs(Y2 - Y1) < Eps) return X2 > X1 ? 90 : 270;
  if (std::fabs(X2 - X1) < Eps) return Y2 > Y1 ? 180 : 0;
  return Degrees(std::atan2(X2 - X1, Y1 - Y2));
}

// The brush of the older gradient form, read from the target's own attributes.
THtBrush* CssLineGradient(TSVGBaseElement* Element, THtNode* Target) {
  TSVGElementStyle* style = Element->SvgStyle();
  const TRectF box = Element->OuterRect;
  const float bl = box.Left, bt = box.Top, bw = box.Right - box.Left, bh = box.Bottom - box.Top;
  // Leaves V untouched and answers false when the attribute is absent, so the caller's preset
  // value or fallback stands.
  const auto attr = [&](std::u16string_view Name, float PercentOf, float& V) {
    if (!Target->HasAttribute(Name)) return false;
    TMeasure m;
    m.Init(style);
    m.Parse(Target->GetAttribute(Name));
    V = m.FMUnit == muPercent ? m.FValue * PercentOf / 100 : m.PxF();
    return true;
  };
  THtMatrixData matrix;
  matrix.Reset();
  if (Target->HasAttribute(u"gradientTransform"))
    matrix = SvgTransformTextToMatrix(style, Target->GetAttribute(u"gradientTransform"));
  const bool userSpace = Target->GetAttribute(u"gradientUnits") == u"userSpaceOnUse";
  const bool href = Target->HasAttribute(u"xlink:href") || Target->HasAttribute(u"href");
  THtBrushClass cls = BrushClassOf(Element);
  std::unique_ptr<THtBrush> brush;
  if (SvgSameText(Target->Tag(), u"radialgradient")) {
    float cx = 0, cy = 0, r = 0, fx = 0, fy = 0;
    attr(u"cx", bw, cx);
    attr(u"cy", bh, cy);
    // A percentage radius refers to the longer side: 50% on a 200 by 100 box is 100.
    attr(u"r", std::max(bw, bh), r);
    // The focus falls back to the centre before the box offset is added below, so that both points
    // are shifted exactly once.
    if (!attr(u"fx", bw, fx)) fx = cx;
    if (!attr(u"fy", bh, fy)) fy = cy;
    if (!userSpace) {
      cx += bl;
      fx += bl;
      cy += bt;
      fy += bt;
    }
    brush.reset(cls->CreateRadialGradient(bl, bt, cx, cy, fx, fy, r, matrix));
  } else {
    float c[4] = {0, 0, 0, 0};
    bool present[4] = {false, false, false, false};
    // Both x values come before the y values, so present[1] is x2 and present[2] is y1.
    const std::u16string_view names[4] = {u"x1", u"x2", u"y1", u"y2"};
    TMeasure m;
    m.Init(style);
    for (int i = 0; i < 4; ++i) {
      if (!Target->HasAttribute(names[i])) continue;
      present[i] = true;
      m.Parse(Target->GetAttribute(names[i]));
      // Percentages become fractions and plain numbers stay as written; the fractions are scaled
      // by the box further down unless the units are userSpaceOnUse.
      c[i] = m.FMUnit == muPercent ? m.FValue / 100 : m.FValue;
    }
    float x1 = c[0], x2 = c[1], y1 = c[2], y2 = c[3];
    // With an href the missing coordinates stay 0; if all four are missing, the line has no length
    // and is replaced by the box below.
    if (!href) {
      if (!present[1]) x2 = userSpace ? box.Right : 1;
      if (!present[2]) y1 = 0;
      if (!present[3]) y2 = 0;
    }
    // Taken from the raw coordinates, before they are scaled to the box.
    const double angle = y1 == y2 ? (x2 > x1 ? 90 : 270) : Degrees(std::atan2(x2 - x1, y1 - y2));
    TRectF line{x1, y1, x2, y2};
    if (x1 == x2 && y1 == y2) line = box;
    else if (!userSpace)
      line = {bl + bw * x1, bt + bh * y1, bl + bw * x2, bt + bh * y2};
    brush.reset(cls->CreateGradient(line, 0, 0, float(angle), box));
    brush->SetMatrix(matrix);
  }
  // Stops: those of the href target when it exists, else the target's own.
  THtNode* holder = Target;
  if (href) {
    const String ref = Target->GetAttribute(u"xlink:href") + Target->GetAttribute(u"href");
    if (THtNode* n = Target->Root()->FindNodebyAttr(u"", u"id", ref.size() > 1 ? ref.substr(1) : String()))
      holder = n;
  }
  TCardinalArray colors;
  TSingleArray positions;
  for (int32_t i = 0; i < holder->Count(); ++i) {
    THtNode* stop = holder->ChildNodes(i);
    if (!SvgSameText(stop->Tag(), u"stop")) continue;
    TSVGElementStyle* ss = SvgStyleOf(static_cast<TStyledHTMLNode*>(stop));
    if (!stop->HasAttribute(u"offset")) {
      if (!ss) continue;
      // A stop without an offset sits at the largest offset so far, and a colour of 0 counts as
      // unset and becomes opaque black.
      colors.push_back(ss->StopColor ? ss->StopColor : 0xFF000000u);
      positions.push_back(SvgMaxOf(positions, positions.size()));
      continue;
    }
    uint32_t color = ss ? ss->StopColor : 0xFF000000u;
    float pos = 0;
    if (ss) {
      color = HtApplyOpacity(color, ss->StopOpacity * style->FillOpacity());
      pos = ss->StopOffset.FMUnit == muPercent ? ss->StopOffset.FValue / 100 : ss->StopOffset.FValue;
    }
    colors.push_back(color);
    positions.push_back(pos);
  }
  // The element's own opacity goes into every colour here, on top of the stop and fill opacities
  // applied in the loop.
  const float opacity = SvgClamp01(style->CalculatedOpacity);
  for (uint32_t& c : colors) c = HtApplyOpacity(c, opacity);
  brush->SetGradientColors(positions, colors);
  return brush.release();
}

}  // namespace

// Starts from 0, so an empty list gives 0 and negative offsets cannot pull the result below it.
float SvgMaxOf(const std::vector<float>& Values, size_t N) {
  float m = 0;
  for (size_t i = 0; i < N && i < Values.size(); ++i) m = std::max(m, Values[i]);
  return m;
}

// Text that does not start like a number gives Default. With Fraction set, "25%" is 0.25 and Size
// is ignored; otherwise "25%" of a Size of 400 is 100.
double SvgGradCoord(std::u16string_view Text, TBaseElementStyle* Style, bool Fraction, double Size, double Default) {
  String s = SvgStrip(Text);
  if (!s.empty() && s[0] == u'+') s.erase(0, 1);
  if (s.empty() || !(s[0] == u'-' || s[0] == u'.' || (s[0] >= u'0' && s[0] <= u'9'))) return Default;
  TMeasure m;
  m.Init(Style);
  m.Parse(s);
  if (m.FMUnit == muPercent) return Fraction ? m.FValue / 100.0 : m.FValue * Size / 100;
  return Fraction ? m.FValue : m.PxF();
}

// Compares two linear parameters at the corners of FillRect: the wanted one, and the one running
// from 0 to 1 along the diagonal of G. Both are linear in X and Y, so their difference is largest
// at a corner and four checks cover the whole rectangle.
bool SvgLinearParamsAgree(const TRectF& G, const TRectF& FillRect, const TPointF& P1, const TPointF& Grad) {
  const double vx = G.Right - G.Left, vy = G.Bottom - G.Top, n = vx * vx + vy * vy;
  // A G without extent has no direction to compare and would divide by zero below.
  if (n <= 0) return false;
  const TPointF corners[4] = {{FillRect.Left, FillRect.Top},
                              {FillRect.Right, FillRect.Top},
                              {FillRect.Left, FillRect.Bottom},
                              {FillRect.Right, FillRect.Bottom}};
  for (const TPointF& c : corners) {
    const double t1 = (c.X - P1.X) * double(Grad.X) + (c.Y - P1.Y) * double(Grad.Y);
    const double t2 = ((c.X - G.Left) * vx + (c.Y - G.Top) * vy) / n;
    if (std::fabs(t1 - t2) > 0.002) return false;
  }
  return true;
}

// Answers null for an empty chain, a flat box in bounding box units, a transform that cannot be
// inverted, or no usable stops. Box is taken by value because paths and text replace it with a
// better one.
THtBrush* SvgGradientBrush(TSVGBaseElement* Element, THtNode* Gradient, TRectF Box, const TRectF& FillRect,
                           float Opacity, bool ForStroke) {
  const TSvgGradChain chain = SvgGradChain(Element, Gradient);
  if (chain.empty()) return nullptr;
  const bool bbox = SvgGradChainAttr(chain, u"gradientUnits", false) != u"userSpaceOnUse";
  TSVGElementStyle* style = Element->SvgStyle();
  if (SvgSameText(Element->Tag(), u"path")) {
    std::unique_ptr<THtPath> path(Element->Document && Element->Document->Surface
                                      ? Element->Document->Surface->ClassType()->PathClass()->Create(false)
                                      : nullptr);
    if (path) {
      Element->AddToPath(path.get());
      Box = SvgPathTightBounds(path.get(), Box);
    }
  } else if (SvgSameText(Element->Tag(), u"text") || SvgSameText(Element->Tag(), u"tspan")) {
    // A tspan without width borrows the box of its nearest text or tspan ancestor that has one,
    // stopping at the first parent of another kind.
    for (THtNode* p = Element; Box.Right - Box.Left <= 0 && p->Parent() &&
                               (SvgSameText(p->Parent()->Tag(), u"text") || SvgSameText(p->Parent()->Tag(), u"tspan"));
         p = p->Parent())
      Box = static_cast<TStyledHTMLNode*>(p->Parent())->OuterRect;
  }
  const double w0 = Box.Right - Box.Left, h0 = Box.Bottom - Box.Top;
  // A horizontal or vertical line has no area to map the unit square onto, so it gets no brush in
  // these units.
  if (bbox && (w0 <= 0 || h0 <= 0)) return nullptr;

  THtMatrixData m;
  m.Reset();
  if (const String t = SvgGradChainAttr(chain, u"gradientTransform", false); !t.empty())
    Element->ParseTransformList(m, t);
  double a = m.Data[0], b = m.Data[1], c = m.Data[2], d = m.Data[3], e = m.Data[4], f = m.Data[5];
  // The linear case divides by this determinant later.
  if (std::fabs(a * d - b * c) < 1e-12) return nullptr;
  // Applies the box after the gradient's own transform, so the x outputs (a, c, e) scale by the
  // width and the y outputs (b, d, f) by the height. With no transform, Left 10 and width 200, x =
  // 0.5 lands at 110.
  if (bbox) {
    a *= w0;
    c *= w0;
    b *= h0;
    d *= h0;
    e = Box.Left + e * w0;
    f = Box.Top + f * h0;
    m.Init(float(a), float(b), float(c), float(d), float(e), float(f));
  }

  // Stops come whole from the first chain node that has any.
  std::vector<THtNode*> stops;
  for (THtNode* n : chain) {
    // The nearest svg root above the node must have its child boxes ensured before the stop styles
    // are read below.
    for (THtNode* p = n->Parent(); p; p = p->Parent())
      if (p->ClassType()->InheritsFrom(&TSVGElement::ClassInfo)) {
        static_cast<TSVGElement*>(p)->EnsureChildBoxes(nullptr);
        break;
      }
    for (int32_t i = 0; i < n->Count(); ++i)
      if (SvgSameText(n->ChildNodes(i)->Tag(), u"stop")) stops.push_back(n->ChildNodes(i));
    if (!stops.empty()) break;
  }
  TCardinalArray colors;
  TSingleArray positions;
  for (THtNode* stop : stops) {
    if (!stop->ClassType()->InheritsFrom(&TStyledHTMLNode::ClassInfo)) continue;
    TSVGElementStyle* ss = SvgStyleOf(static_cast<TStyledHTMLNode*>(stop));
    if (!ss) continue;
    uint32_t color = ss->StopColor;
    // A computed 0 is ambiguous: undeclared means the default black, while a declared transparent
    // colour has to stay transparent.
    if (color == 0 && DeclaredValue(stop, u"stop-color").empty()) color = 0xFF000000u;
    colors.push_back(HtApplyOpacity(color, ss->StopOpacity * Opacity));
    // Offsets are kept from running backwards: 0.5 followed by 30% gives 0.5 twice. Values above 1
    // are cut to 1, and units other than percent count as 0.
    float pos = SvgMaxOf(positions, positions.size());
    if (stop->HasAttribute(u"offset")) {
      const TMeasure& o = ss->StopOffset;
      float v = o.FMUnit == muPercent ? o.FValue / 100 : (o.FMUnit == muNone ? o.FValue : 0);
      v = std::min(v, 1.f);
      pos = std::max(pos, v);
    }
    positions.push_back(pos);
  }
  if (colors.empty()) return nullptr;
  const float calc = SvgClamp01(style->CalculatedOpacity);
  for (uint32_t& col : colors) col = HtApplyOpacity(col, calc);

  double W = 0, H = 0;
  if (!bbox) {
    float vw, vh;
    ViewportSize(Element, vw, vh);
    // ViewportSize answers -1 without an svg root, and the element's box stands in for it then.
    W = vw < 0 ? w0 : vw;
    H = vh < 0 ? h0 : vh;
  }
  // The reference length for a percentage radius: a 300 by 400 viewport gives about 353.6.
  const double D = std::sqrt((W * W + H * H) / 2);
  THtBrushClass cls = BrushClassOf(Element);
  const auto coord = [&](std::u16string_view Name, double Size, double Default) {
    return SvgGradCoord(SvgGradChainAttr(chain, Name, true), style, bbox, Size, Default);
  };
  const bool radial = SvgSameText(chain.front()->Tag(), u"radialgradient");
  std::unique_ptr<THtBrush> brush;
  // A gradient with no radius or no length paints as its last stop's colour.
  const auto solid = [&]() { return cls->Create(colors.back()); };
  if (radial) {
    double cx, cy, r;
    if (bbox) {
      cx = coord(u"cx", 0, 0.5);
      cy = coord(u"cy", 0, 0.5);
      r = coord(u"r", 0, 0.5);
    } else {
      cx = coord(u"cx", W, W / 2);
      cy = coord(u"cy", H, H / 2);
      r = coord(u"r", D, D / 2);
    }
    // The focus defaults to the centre just computed, so the centre must be read first.
    const double fx = coord(u"fx", W, cx), fy = coord(u"fy", H, cy);
    if (r <= 0) return solid();
    // Coordinates stay in gradient space and m does the mapping; the linear branch instead maps
    // its end points itself and passes no matrix.
    brush.reset(cls->CreateRadialGradient(0, 0, float(cx), float(cy), float(fx), float(fy), float(r), m));
    brush->ExactGeometry = true;
  } else {
    const double x1 = coord(u"x1", W, 0), y1 = coord(u"y1", H, 0);
    const double x2 = coord(u"x2", W, bbox ? 1 : W), y2 = coord(u"y2", H, 0);
    const double dx = x2 - x1, dy = y2 - y1, L = dx * dx + dy * dy;
    if (L <= 0) return solid();
    // Not zero: the check above refused singular transforms, and the box factors are positive.
    const double det = a * d - b * c;
    // The parameter gradient in user space: t(P) = (P - P1) . g.
    const double gx = (d * dx - b * dy) / (det * L), gy = (a * dy - c * dx) / (det * L);
    const double p1x = x1 * a + y1 * c + e, p1y = x1 * b + y1 * d + f;
    const double g2 = gx * gx + gy * gy;
    // P2 is where t reaches 1 straight along g, which keeps the colour bands right under uneven
    // scaling. For (0,0) to (1,1) on a 200 by 100 box at the origin, g is (0.0025, 0.005) and P2
    // is (80, 160), not the corner (200, 100), though t is 1 at both.
    const double p2x = p1x + gx / g2, p2y = p1y + gy / g2;
    const double angle = LineAngle(p1x, p1y, p2x, p2y, 1e-4);
    brush.reset(cls->CreateGradient({float(p1x), float(p1y), float(p2x), float(p2y)}, 0, 0, float(angle), FillRect));
    // For fills, exact geometry is requested when the gradient rectangle the brush works out
    // itself would give different colours at the corners of FillRect.
    if (ForStroke || Box.Right < 0 || Box.Bottom < 0) brush->ExactGeometry = true;
    else
      brush->ExactGeometry = !SvgLinearParamsAgree(brush->CalcGradientRect(), FillRect,
                                                   {float(p1x), float(p1y)}, {float(gx), float(gy)});
  }
  brush->SetGradientColors(positions, colors);
  return brush.release();
}

THtBrush* SvgFillPaintBrush(TSVGBaseElement* Element, const TRectF& FillRect) {
  // An element without a container, or placed directly in the document, gets no paint-server
  // brush.
  if (!Element->Container || Element->Container == static_cast<TStyledHTMLNode*>(Element->Document)) return nullptr;
  TSVGElementStyle* style = Element->SvgStyle();
  THtNode* target = PaintTarget(Element, style->FillUrl);
  if (!target) return nullptr;
  THtNode* useNode = nullptr;
  THtNode* img = nullptr;
  for (int32_t i = 0; i < target->Count() && !img; ++i)
    if (SvgSameText(target->ChildNodes(i)->Tag(), u"image")) img = target->ChildNodes(i);
  // A direct image child wins; an image reached through a use is the second choice.
  if (!img) img = SvgPatternUseImage(target, Element->Container, useNode);
  if (img) {
    THtBrush* brush = BrushClassOf(Element)->Create(0);
    brush->Kind = hbImage;
    // Without the hook the brush is still an image brush, with a null picture.
    brush->Image = SvgElementHooks.ImagePicture ? SvgElementHooks.ImagePicture(img, !SvgPatternImageOff()) : nullptr;
    return brush;
  }
  // A target that is neither a picture pattern nor a gradient gives no brush, unless the
  // environment variable is exactly "1".
  if (!IsGradientTag(target)) {
    const char* off = std::getenv("ZV_NO_EMPTYGRAD");
    if (!(off && std::u16string_view(u"1") == platform::AsciiToString(off))) return nullptr;
    return CssLineGradient(Element, target);
  }
  if (!target->HasAttribute(u"data-vyk-css-line"))
    return SvgGradientBrush(Element, target, Element->OuterRect, FillRect, style->FillOpacity(), false);
  return CssLineGradient(Element, target);
}

void TSVGBaseElement::StrokeWithGradient(const TRectF& Box, THtPath* Path) {
  TSVGElementStyle* s = SvgStyle();
  THtCanvas* c = Canvas();
  if (!c || s->StrokeUrl.empty() || s->FStrokeWidth <= 0) return;
  THtNode* target = PaintTarget(this, s->StrokeUrl);
  if (!target || !IsGradientTag(target)) return;
  std::unique_ptr<THtBrush> brush(SvgGradientBrush(this, target, Box, Box, s->FStrokeOpacity, true));
  if (!brush) return;
  std::unique_ptr<THtPath> own;
  // The element's own outline is built when no path is given; own keeps it alive until the drawing
  // below is done.
  if (!Path) {
    own.reset(NewPath());
    AddToPath(own.get());
    Path = own.get();
  }
  // SvgGradientBrush may answer a solid brush for a degenerate gradient; that is stroked with a
  // plain pen, and skipped when its alpha is 0.
  const bool gradient = brush->Kind != hbSolid;
  const uint32_t color = gradient ? (brush->GradientColors.empty() ? 0 : brush->GradientColors[0]) : brush->Color();
  // The pen belongs to the canvas and is not freed here. The width of 1 is a starting value, and
  // SetupPen must run before the stroke.
  THtPen* pen = c->GetPen(color, 1);
  SetupPen(pen);
  if (gradient) c->StrokePath(pen, brush.get(), Path);
  else if (color >> 24)
    c->DrawPath(pen, Path);
}

}  // namespace vyk
