// Element transforms at paint time, the coordinate conversions through them, and the
// border-box and overflow-clip paths of rounded corners.
//
// Matrices are row vectors (THtMatrixData). Each CSS function is appended after the
// matrix built so far (M := M x F), and the list is walked from its last function to its
// first: the rightmost function acts first on a point, as CSS Transforms 1 requires.
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk {

namespace {

// Takes the stored number as it is, without unit conversion, which suits angles and factors.
// Lengths go through px in CalcTransformMatrix instead.
float ValueOf(TTransformItem& Item, size_t Index, float Default) {
  return Index < Item.Values.size() ? Item.Values[Index].FValue : Default;
}

// A row-vector matrix appended after M: M := M x F.
void Append(THtMatrixData& M, const THtMatrixData& F) {
  // Multiply changes the object it is called on and F is const, so the product is built in a copy.
  THtMatrixData r = F;
  r.Multiply(M);  // r := M x F
  M = r;
}

}  // namespace

// The origin lies in the border box's coordinates, moved by CX and CY. Horizontal offsets are
// measured against the box's width and vertical ones against its height. Without a style the
// origin is the box's top-left corner.
TPointF TElement::GetTransformOrigin(float CX, float CY) {
  const TRectF b = BorderRect();
  TBaseElementStyle* s = BaseStyle();
  if (!s) return {b.Left + CX, b.Top + CY};
  TTransform t;
  s->GetTransform(t, true);
  return {b.Left + MeasureOffset(t.OriginX, b.Right - b.Left, mfLeft, mfRight) + CX,
          b.Top + MeasureOffset(t.OriginY, b.Bottom - b.Top, mfTop, mfBottom) + CY};
}

// Builds M anew from the style. False means that a scale of zero flattens the element, so there is
// nothing to paint; the matrix is still built to the end.
bool TElement::CalcTransformMatrix(float CX, float CY) {
  // Without rare data the transform is already the identity: no record is made for it.
  if (HasElementRareData()) EditM().Reset();
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->HasTransform()) {
    // A joint matrix left from an earlier transform would still be found by JointMatrix and bend
    // coordinate conversions.
    ClearMJoint();
    return true;
  }
  TTransform t;
  s->GetTransform(t, true);
  if (t.Items.empty()) return true;
  THtMatrixData& M = EditM();
  bool result = true;
  const TPointF o = GetTransformOrigin(CX, CY);
  const bool shifted = o.X != 0 || o.Y != 0;
  // The origin is moved to zero, the functions act, and the last step moves it back. With the
  // origin at (50, 50) and scale(2), the point (60, 50) goes to (10, 0), then (20, 0), then (70,
  // 50).
  if (shifted) M.Translate(-o.X, -o.Y);
  const TRectF b = BorderRect();
  float w = b.Right - b.Left, h = b.Bottom - b.Top;
  const auto px = [](TTransformItem& Item, size_t Index, const float* Base) {
    if (Index >= Item.Values.size()) return 0.f;
    TMeasure& m = Item.Values[Index];
    const float* old = m.Parent;
    // The base is lent only for this conversion, so that a percentage is taken of the border box:
    // 50% of a 200 px width gives 100. It is put back because Base points to a local of this
    // method. A missing value counts as 0.
    m.Parent = Base;
    const float v = m.PxF();
    m.Parent = old;
    return v;
  };
  // For translate(10px) scale(2) the scale is appended first: x = 5 becomes 10, then 20. Walking
  // forwards would give 30.
  for (size_t i = t.Items.size(); i-- > 0;) {
    TTransformItem& item = t.Items[i];
    switch (item.Kind) {
      case ttTranslate:
      case ttTranslate3d:
        M.Translate(px(item, 0, &w), px(item, 1, &h));
        break;
      case ttTranslateX:
        M.Translate(px(item, 0, &w), 0);
        break;
      case ttTranslateY:
        M.Translate(0, px(item, 0, &h));
        break;
      case ttRotate: {
        const float angle = ValueOf(item, 0, 0);
        if (angle == 0) break;
        // Further values are a centre to turn about: with a centre of (10, 0), the point (10, 0)
        // stays where it is.
        if (item.Values.size() > 1) {
          const float ax = ValueOf(item, 1, 0), ay = ValueOf(item, 2, 0);
          M.Translate(-ax, -ay);
          M.Rotate(angle);
          M.Translate(ax, ay);
        } else {
          M.Rotate(angle);
        }
        break;
      }
      case ttRotateX: {
        const float angle = ValueOf(item, 0, 0);
        // Seen flat, a turn about the X axis only shortens the height: 60 degrees halves it. At 90
        // degrees the computed cosine is tiny but not exactly zero, so the result stays true.
        if (angle != 0) M.Scale(1, float(std::cos(double(angle) * M_PI / 180)));
        break;
      }
      case ttScale: {
        const float sx = ValueOf(item, 0, 1);
        // A single factor serves both axes: scale(2) is scale(2, 2).
        const float sy = ValueOf(item, 1, sx);
        if (sx == 1 && sy == 1) break;
        if (sx == 0 || sy == 0) result = false;
        M.Scale(sx, sy);
        break;
      }
      case ttScaleX:
      case ttScaleY: {
        const float f = ValueOf(item, 0, 1);
        if (f == 1) break;
        if (f == 0) result = false;
        if (item.Kind == ttScaleX) M.Scale(f, 1);
        else M.Scale(1, f);
        break;
      }
      case ttMatrix: {
        // A matrix with fewer than six values is passed over and leaves M as it was.
        if (item.Values.size() < 6) break;
        THtMatrixData f;
        f.Init(ValueOf(item, 0, 1), ValueOf(item, 1, 0), ValueOf(item, 2, 0), ValueOf(item, 3, 1),
               ValueOf(item, 4, 0), ValueOf(item, 5, 0));
        f.UpdateFlags();
        Append(M, f);
        break;
      }
      default:
        // 3-D functions, skews and perspective have no flat form here.
        break;
    }
  }
  if (shifted) M.Translate(o.X, o.Y);
  return result;
}

// The nearest matrix is enough, because ApplyTransform has already multiplied the ancestors'
// transforms into it. This holds only if parents are transformed before their children.
THtCustomMatrix* TElement::JointMatrix() {
  for (TElement* e = this; e; e = e->GetParent())
    if (e->MJoint()) return e->MJoint();
  return nullptr;
}

// Computes M, renews the joint matrix from the nearest one above, then pushes M onto the surface.
// The joint matrix is renewed even when the result is false, but then the surface's state is
// neither saved nor changed.
bool TElement::ApplyTransform(float CX, float CY) {
  const bool result = CalcTransformMatrix(CX, CY);
  const THtMatrixData& M = this->M();
  // Functions that cancel out or do nothing, such as translate(0), end here as if no transform
  // were declared.
  if (M.Flags == mfIdentity) {
    ClearMJoint();
    return result;
  }
  TElement* parent = GetParent();
  THtCustomMatrix* above = parent ? parent->JointMatrix() : nullptr;
  if (!MJoint()) EditMJoint() = std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0);
  // An existing joint matrix is used again, so its old contents must be overwritten before M is
  // multiplied in.
  if (above) MJoint()->Assign(*above);
  else MJoint()->Reset();
  MJoint()->MultiplyData(M);  // M acts first, then the ancestors' transforms
  if (result && Document && Document->Surface) {
    Document->Surface->SaveState();
    Document->Surface->MatrixTransform(M, true);
  }
  return result;
}

// Pops the state ApplyTransform saved. It looks at M and not at that call's result, so it belongs
// only after a call that returned true, with M unchanged in between.
void TElement::RestoreTransform() {
  if (M().Flags != mfIdentity && Document && Document->Surface) Document->Surface->RestoreState();
}

TPointF TElement::ClienttoDocument(const TPointF& P) {
  TPointF r{P.X + RealLeft() + OuterRect.Left, P.Y + RealTop() + OuterRect.Top};
  TStyledHTMLNode* c = this;
  while (c) {
    // The first joint matrix on the way up already holds the transforms above it; going on would
    // apply those twice.
    if (TElement* e = TElement::From(c); e && e->MJoint()) return e->MJoint()->TransformPoint(r);
    // A node that is its own container ends the climb; without this test the loop would not stop.
    if (c->Container == c) break;
    c = c->Container;
  }
  return r;
}

TPoint TElement::ClientToDestCanvas(const TPoint& P) {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  const float x = float(P.X) + RealLeft() + (Document ? Document->FDocOffsetX : 0);
  const float y = float(P.Y) + RealTop() + (Document ? Document->FDocOffsetY : 0);
  // Without a surface the sums are rounded to the nearest whole number, halves away from zero: 2.5
  // gives 3.
  if (!c) return TPoint{int32_t(std::lround(x)), int32_t(std::lround(y))};
  return TPoint{c->Scale(x), c->Scale(y)};
}

TRectF TElement::GetBoundingClientRect() {
  TRectF r = BorderRect();
  const float dx = SurfaceLeft(), dy = SurfaceTop();
  // The shift to surface coordinates comes first, then the joint matrix, then the surface's root
  // matrix; the order matters as soon as one of them scales or turns.
  r = TRectF{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  if (THtCustomMatrix* j = JointMatrix()) r = j->TransformRect(r);
  if (Document && Document->Surface) r = Document->Surface->RootMatrix.TransformRect(r);
  return r;
}

namespace {

// Without a given class the path's class comes from the document's surface, or from the base
// canvas when there is none. The path goes out as a raw pointer and is not kept here.
THtPath* NewPath(TElement* E, const THtPathClassInfo* PathClass) {
  if (!PathClass) {
    THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
    PathClass = c ? c->ClassType()->PathClass() : THtCanvas::ClassInfo.PathClass();
  }
  THtPath* p = PathClass->Create(false);
  p->SetFillModeWinding(true);
  return p;
}

// Corners top-left first, clockwise; each arc sweeps 90 degrees.
void EllipticCornerPath(THtPath* P, const TRectF& R, const THtCornerRadii& C) {
  const auto& tl = C[0];
  const auto& tr = C[1];
  const auto& br = C[2];
  const auto& bl = C[3];
  P->StartFigure();
  P->MoveTo(R.Left + tl.Rx, R.Top);
  P->LineTo(R.Right - tr.Rx, R.Top);
  // The arc's box is given by its corner and full diameters. With a right edge of 100, a top of 0
  // and radii of 10 it starts at x = 80 and is 20 wide, and the arc runs from (90, 0) to (100,
  // 10), where the next line begins. A corner with Rx of 0 gets no arc.
  if (tr.Rx > 0) P->AddArc(R.Right - 2 * tr.Rx, R.Top, 2 * tr.Rx, 2 * tr.Ry, 270, 90, 1);
  P->LineTo(R.Right, R.Bottom - br.Ry);
  if (br.Rx > 0) P->AddArc(R.Right - 2 * br.Rx, R.Bottom - 2 * br.Ry, 2 * br.Rx, 2 * br.Ry, 0, 90, 1);
  P->LineTo(R.Left + bl.Rx, R.Bottom);
  if (bl.Rx > 0) P->AddArc(R.Left, R.Bottom - 2 * bl.Ry, 2 * bl.Rx, 2 * bl.Ry, 90, 90, 1);
  P->LineTo(R.Left, R.Top + tl.Ry);
  if (tl.Rx > 0) P->AddArc(R.Left, R.Top, 2 * tl.Rx, 2 * tl.Ry, 180, 90, 1);
  P->CloseFigure();
}

// The corners' (rx, ry) in px, top-left first, clockwise.
THtCornerRadii CornerPx(TBaseElementStyle* S) {
  THtCornerRadii c;
  for (int32_t i = 0; i < 4; ++i) {
    TMeasure rx, ry;
    S->BorderCornerRadius(i, rx, ry);
    c[size_t(i)] = {rx.PxF(), ry.PxF()};
  }
  return c;
}

}  // namespace

// Tries the simplest shape first: plain rectangle, elliptic corners, one shared radius, then
// circular corners. An empty box gives a path without figures.
THtPath* TElement::BorderBoxPath(const TRectF& R, const THtPathClassInfo* PathClass) {
  THtPath* p = NewPath(this, PathClass);
  const float w = R.Right - R.Left, h = R.Bottom - R.Top;
  if (w <= 0 || h <= 0) return p;
  // Half the shorter side keeps two corners on one side from overlapping: in a 200 by 40 box a
  // radius of 50 becomes 20.
  const float limit = std::min(w, h) / 2;
  TBaseElementStyle* s = BaseStyle();
  if (!s || s->BorderOneRadius(0, 0, limit)) {
    p->AddRectangle(R);
    return p;
  }
  THtCornerRadii c;
  if (s->BorderCornerRadii(w, h, c)) {
    EllipticCornerPath(p, R, c);
    return p;
  }
  float rx = 0, ry = 0;
  s->MaxBorderRadiusXY(rx, ry);
  rx = std::min(rx, limit);
  ry = std::min(ry, limit);
  if (s->BorderOneRadius(rx, ry, limit)) {
    p->AddRoundRect(R.Left, R.Top, w, h, rx, ry);
    return p;
  }
  // Circular corners, each its rx capped at the limit.
  c = CornerPx(s);
  // Only the capped Rx is used: (30, 10) with a limit of 20 becomes (20, 20).
  for (auto& k : c) k.Rx = k.Ry = std::min(k.Rx, limit);
  EllipticCornerPath(p, R, c);
  return p;
}

THtPath* TElement::OverflowClipPath(const TRectF& R, const THtPathClassInfo* PathClass) {
  THtPath* p = NewPath(this, PathClass);
  const float w = R.Right - R.Left, h = R.Bottom - R.Top;
  TBaseElementStyle* s = BaseStyle();
  if (!s || s->BorderOneRadius(0, 0, std::min(w, h) / 2)) {
    p->AddRectangle(R);
    return p;
  }
  THtCornerRadii c;
  if (s->BorderCornerRadii(w, h, c)) {
    EllipticCornerPath(p, R, c);
    return p;
  }
  c = CornerPx(s);
  for (auto& k : c) {
    // Radii are capped at the full side here, and at half of it only for the shared radius below:
    // in a box 100 wide, 80 stays 80 for a single corner but becomes 50 in the round rectangle.
    k.Rx = std::min(k.Rx, w);
    k.Ry = std::min(k.Ry, h);
  }
  const auto same = [&](const THtCornerRadius& k) { return k.Rx == c[0].Rx && k.Ry == c[0].Ry; };
  if (same(c[1]) && same(c[2]) && same(c[3])) {
    p->AddRoundRect(R.Left, R.Top, w, h, std::min(c[0].Rx, w / 2), std::min(c[0].Ry, h / 2));
    return p;
  }
  // Right and bottom one pixel in; no figure is opened or closed (fill and clip only).
  const float right = R.Right - 1, bottom = R.Bottom - 1;
  const auto& tl = c[0];
  const auto& tr = c[1];
  const auto& br = c[2];
  const auto& bl = c[3];
  p->AddLine(R.Left + tl.Rx, R.Top, right - tr.Rx, R.Top);
  if (tr.Rx > 0) p->AddArc(right - 2 * tr.Rx, R.Top, 2 * tr.Rx, 2 * tr.Ry, 270, 90, 1);
  p->LineTo(right, bottom - br.Ry);
  // 360 degrees is the same starting direction as the 0 used in EllipticCornerPath.
  if (br.Rx > 0) p->AddArc(right - 2 * br.Rx, bottom - 2 * br.Ry, 2 * br.Rx, 2 * br.Ry, 360, 90, 1);
  p->LineTo(R.Left + bl.Rx, bottom);
  if (bl.Rx > 0) p->AddArc(R.Left, bottom - 2 * bl.Ry, 2 * bl.Rx, 2 * bl.Ry, 90, 90, 1);
  p->LineTo(R.Left, R.Top + tl.Ry);
  if (tl.Rx > 0) p->AddArc(R.Left, R.Top, 2 * tl.Rx, 2 * tl.Ry, 180, 90, 1);
  return p;
}

}  // namespace vyk
