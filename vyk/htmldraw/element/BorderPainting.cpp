// Border painting: the four sides of a border box with their line styles, widths,
// colours and corner radii; the shaded 3-D styles, double lines, the borders of an
// inline box broken over lines, column rules, and the marks of forced page breaks on
// screen. A uniform border takes the shortest route its style allows (one rectangle,
// one rounded rectangle, one ellipse); anything else is painted side by side.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

// Sides 0 top, 1 right, 2 bottom, 3 left; corners 0 top-left, 1 top-right, 2
// bottom-right, 3 bottom-left. Side S runs from corner S to corner S + 1.
int32_t FirstCorner(int32_t Side) { return Side; }
// The corners of an inline piece that a line break cuts: the left ones unless the piece
// has the left edge, the right ones unless it has the right edge.
uint8_t InlinePieceCutCorners(bool LeftEdge, bool RightEdge) {
  uint8_t cut = 0;
  if (!LeftEdge) cut |= (1u << 0) | (1u << 3);
  if (!RightEdge) cut |= (1u << 1) | (1u << 2);
  return cut;
}
int32_t SecondCorner(int32_t Side) { return (Side + 1) & 3; }

// The colour marker of a colour that was never given.
constexpr uint32_t kNoColor = 0x1FFFFFFFu;
// Blocks of an inline's content walked at most when its line pieces are gathered.
constexpr int32_t kInlineChainWalk = 100000;

double LinearChannel(uint32_t C) {
  const double v = double(C & 0xFF) / 255;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The brightest channel moved by Delta (0..1), the others scaled with it; black
// lightens to a fixed grey.
uint32_t ShiftValue(uint32_t Color, double Delta) {
  const uint32_t r = (Color >> 16) & 0xFF, g = (Color >> 8) & 0xFF, b = Color & 0xFF;
  const double v = double(std::max({r, g, b})) / 255;
  if (v == 0) return Delta > 0 ? (Color & 0xFF000000u) | 0x545454u : Color & 0xFF000000u;
  const double v2 = std::clamp(v + Delta, 0.0, 1.0);
  const auto scale = [&](uint32_t Ch) {
    return uint32_t(std::clamp(std::trunc(v2 / v * (double(Ch) / 255) * 255.99998), 0.0, 255.0));
  };
  return (Color & 0xFF000000u) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

uint32_t Lighten(uint32_t Color) { return ShiftValue(Color, 0.33); }
uint32_t Darken(uint32_t Color) { return ShiftValue(Color, -0.33); }

bool TableBox(TDisplayStyle D) {
  return D == dsTable || D == dsTableRow || D == dsTableRowGroup || D == dsTableCell || D == dsInlineTable;
}

struct TPt {
  float X, Y;
};

// A closed figure through the points.
void AddPolygon(THtPath* P, std::initializer_list<TPt> Points) {
  bool first = true;
  for (const TPt& pt : Points) {
    if (first) P->MoveTo(pt.X, pt.Y);
    else P->LineTo(pt.X, pt.Y);
    first = false;
  }
  P->CloseFigure();
}

// One call's border painting state.
class TBorderPaintState {
 public:
  TBorderPaintState(TElement* AE, THtCanvas* AC) : E(AE), C(AC), S(AE->BaseStyle()) {
    Opacity = S->CalculatedOpacity;
  }

  TElement* E;
  THtCanvas* C;
  TBaseElementStyle* S;
  float Opacity = 1;
  TRectF Box;
  // Top, right, bottom, left.
  float W[4] = {0, 0, 0, 0};
  float MaxRadius = 0;
  THtPen* Pen = nullptr;
  std::unique_ptr<THtPath> Path;
  int32_t Side = 0;
  TLineStyle LineStyle = lsNone;
  bool DotDash = false;
  bool IsDouble = false;
  bool Is3D = false;
  uint32_t SideColor = 0;
  uint32_t LightShade = 0, DarkShade = 0;
  bool PerCornerRadii = false;
  THtCornerRadii Radii{};
  float RX1 = 0, RY1 = 0, RX2 = 0, RY2 = 0;
  // Corners (one bit each, top-left first, clockwise) left square where an inline box
  // breaks over lines.
  uint8_t CutCorners = 0;

  float L() const { return Box.Left; }
  float T() const { return Box.Top; }
  float R() const { return Box.Right; }
  float B() const { return Box.Bottom; }

  void SetWidthsFromElement() {
    W[0] = E->BorderTop;
    W[1] = E->BorderRight;
    W[2] = E->BorderBottom;
    W[3] = E->BorderLeft;
  }
  void SetMaxRadius() { MaxRadius = std::max(0.f, std::min(Box.Bottom - Box.Top, Box.Right - Box.Left) / 2); }
  bool SquareCorners() { return S->BorderOneRadius(0, 0, MaxRadius); }
  bool SideRadiiZero() const { return RX1 == 0 && RY1 == 0 && RX2 == 0 && RY2 == 0; }
  float Before(int32_t ASide) const { return W[(ASide + 3) & 3]; }
  float After(int32_t ASide) const { return W[(ASide + 1) & 3]; }
  bool NeighboursEmpty(int32_t ASide) const { return Before(ASide) == 0 && After(ASide) == 0; }

  uint32_t BrushOf(uint32_t Color) const { return HtApplyOpacity(E->BrushColor(Color), Opacity); }

  bool PrepareBorderSide(int32_t ASide);
  uint32_t SideShade(int32_t ASide, bool First) const;
  // The point at fraction F of the diagonal from corner K's outer to its inner point.
  TPt CornerPoint(int32_t K, float F) const;
  void FillPolygon(std::initializer_list<TPt> Points, uint32_t Color);
  // Band [F, G] of a side's width.
  void FillBand(int32_t ASide, float F, float G, uint32_t Color);
  void DrawSide(int32_t ASide);
  // Each side in turn with a fresh path.
  void DrawSides();
  bool DrawUniform();

 private:
  void DrawRoundedSide(int32_t ASide);
  TPt WedgePoint(int32_t ASide, bool RightOrBottom) const;
};

bool TBorderPaintState::PrepareBorderSide(int32_t ASide) {
  Side = ASide;
  const uint32_t color = S->BorderColorOf(ASide);
  if (color == kNoColor || color < 0x01000000u) return false;
  SideColor = color;
  if (Path) Path->Clear();
  Pen->SetColor(HtApplyOpacity(E->PenColor(color), Opacity));
  Pen->SetLineCap(NeighboursEmpty(ASide) ? lcFlat : lcSquare);
  Pen->SetWidth(W[ASide]);
  LineStyle = S->BorderStyleOf(ASide);
  Pen->SetStyle(LineStyle == lsDotted ? hpsDot : LineStyle == lsDashed ? hpsDash : hpsSolid);
  DotDash = LineStyle == lsDotted || LineStyle == lsDashed;
  IsDouble = LineStyle == lsDouble;
  Is3D = false;
  if (LineStyle == lsGroove || LineStyle == lsRidge || LineStyle == lsInset || LineStyle == lsOutset) {
    // Collapsed table borders have no inner edge for inset and outset to sink into.
    if (TableBox(S->Display()) && S->BorderCollapse() == bcCollapse) {
      if (LineStyle == lsInset) LineStyle = lsRidge;
      else if (LineStyle == lsOutset) LineStyle = lsGroove;
    }
    Is3D = LineStyle == lsInset || LineStyle == lsOutset || Pen->Width() >= 2;
    if (Is3D) {
      DarkShade = BorderShade(color, true);
      LightShade = BorderShade(color, false);
      if (LineStyle == lsInset || LineStyle == lsOutset)
        Pen->SetColor(HtApplyOpacity(E->PenColor(SideShade(ASide, true)), Opacity));
    }
  }
  RX1 = RY1 = RX2 = RY2 = 0;
  PerCornerRadii = false;
  if (S->PropertySet.Contains(cspBorderRadius) || S->PropertySet.Contains(cspBorderTopLeftradius) ||
      S->PropertySet.Contains(cspBorderTopRightRadius) || S->PropertySet.Contains(cspBorderBottomRightRadius) ||
      S->PropertySet.Contains(cspBorderBottomLeftRadius)) {
    TMeasure x1, y1, x2, y2;
    S->BorderCornerRadius(FirstCorner(ASide), x1, y1);
    S->BorderCornerRadius(SecondCorner(ASide), x2, y2);
    RX1 = x1.PxF(), RY1 = y1.PxF(), RX2 = x2.PxF(), RY2 = y2.PxF();
    PerCornerRadii = S->BorderCornerRadii(Box.Right - Box.Left, Box.Bottom - Box.Top, Radii);
    if (PerCornerRadii) {
      RX1 = Radii[size_t(FirstCorner(ASide))].Rx, RY1 = Radii[size_t(FirstCorner(ASide))].Ry;
      RX2 = Radii[size_t(SecondCorner(ASide))].Rx, RY2 = Radii[size_t(SecondCorner(ASide))].Ry;
    } else {
      RX1 = std::clamp(RX1, 0.f, MaxRadius);
      RX2 = std::clamp(RX2, 0.f, MaxRadius);
      if (RY1 < 0) RY1 = RX1;
      if (RY2 < 0) RY2 = RX2;
      RY1 = std::min(RY1, MaxRadius);
      RY2 = std::min(RY2, MaxRadius);
    }
    if (CutCorners & (1u << FirstCorner(ASide))) RX1 = RY1 = 0;
    if (CutCorners & (1u << SecondCorner(ASide))) RX2 = RY2 = 0;
  }
  return true;
}

uint32_t TBorderPaintState::SideShade(int32_t ASide, bool First) const {
  TLineStyle ls = LineStyle;
  if (ls == lsGroove) ls = First ? lsInset : lsOutset;
  else if (ls == lsRidge) ls = First ? lsOutset : lsInset;
  const bool topLeft = ASide == 0 || ASide == 3;
  if (topLeft) return ls == lsInset ? DarkShade : LightShade;
  return ls == lsInset ? LightShade : DarkShade;
}

TPt TBorderPaintState::CornerPoint(int32_t K, float F) const {
  switch (K & 3) {
    case 0:
      return {L() + W[3] * F, T() + W[0] * F};
    case 1:
      return {R() - W[1] * F, T() + W[0] * F};
    case 2:
      return {R() - W[1] * F, B() - W[2] * F};
    default:
      return {L() + W[3] * F, B() - W[2] * F};
  }
}

void TBorderPaintState::FillPolygon(std::initializer_list<TPt> Points, uint32_t Color) {
  std::unique_ptr<THtPath> own;
  THtPath* p = Path.get();
  if (!p) {
    own.reset(C->ClassType()->PathClass()->Create(false));
    own->SetFillModeWinding(true);
    p = own.get();
  }
  p->Clear();
  AddPolygon(p, Points);
  std::unique_ptr<THtBrush> br(C->ClassType()->BrushClass()->Create(BrushOf(Color)));
  C->FillPath(br.get(), p);
}

void TBorderPaintState::FillBand(int32_t ASide, float F, float G, uint32_t Color) {
  const int32_t a = FirstCorner(ASide), b = SecondCorner(ASide);
  FillPolygon({CornerPoint(a, F), CornerPoint(b, F), CornerPoint(b, G), CornerPoint(a, G)}, Color);
}

void TBorderPaintState::DrawSide(int32_t ASide) {
  const float w = W[ASide];
  const bool square = SideRadiiZero();
  if (IsDouble && HtRoundHalfEven(w) > 2 && square && Path) {
    C->SetSmoothingMode(!NeighboursEmpty(ASide));
    FillBand(ASide, 0, 1.f / 3, SideColor);
    FillBand(ASide, 2.f / 3, 1, SideColor);
    return;
  }
  if (Is3D && w > 0 && square && Path) {
    C->SetSmoothingMode(!NeighboursEmpty(ASide));
    const float h = LineStyle == lsInset || LineStyle == lsOutset ? w : w - std::floor(w / 2);
    FillBand(ASide, 0, h / w, SideShade(ASide, true));
    if (h < w) FillBand(ASide, h / w, 1, SideShade(ASide, false));
    return;
  }
  if (!square) {
    DrawRoundedSide(ASide);
    return;
  }
  const float wt = W[0], wr = W[1], wb = W[2], wl = W[3];
  if (w < 2 || NeighboursEmpty(ASide) || DotDash) {
    // One line along the middle of the side: stroked on both sides of it, since an open
    // line has no inside for an inset pen to keep to.
    C->SetSmoothingMode(false);
    Pen->SetAlignInset(false);
    struct TInsetAgain {
      THtPen* P;
      ~TInsetAgain() { P->SetAlignInset(true); }
    } insetAgain{Pen};
    switch (ASide) {
      case 0:
        C->DrawLine(Pen, L() + wl / 2, T() + wt / 2, R() - wr / 2, T() + wt / 2);
        break;
      case 1:
        C->DrawLine(Pen, R() - wr / 2, T() + wt / 2, R() - wr / 2, B() - wb / 2);
        break;
      case 2:
        C->DrawLine(Pen, L() + wl / 2, B() - wb / 2, R() - wr / 2, B() - wb / 2);
        break;
      default:
        C->DrawLine(Pen, L() + wl / 2, T() + wt / 2, L() + wl / 2, B() - wb / 2);
        break;
    }
    return;
  }
  C->SetSmoothingMode(true);
  // The trapezoid reaches half a pixel past the box so that neighbouring sides meet.
  switch (ASide) {
    case 0:
      FillPolygon({{L(), T() - 0.5f}, {R(), T() - 0.5f}, {R() - wr, T() + wt}, {L() + wl, T() + wt}, {L(), T()}},
                  SideColor);
      break;
    case 1:
      FillPolygon({{R(), T()}, {R(), B()}, {R() - wr, B() - wb}, {R() - wr, T() + wt}, {R(), T()}}, SideColor);
      break;
    case 2:
      FillPolygon({{L(), B() + 0.5f}, {L() + wl, B() - wb}, {R() - wr, B() - wb}, {R(), B() + 0.5f}, {L(), B() + 0.5f}},
                  SideColor);
      break;
    default:
      FillPolygon({{L(), T() - 0.5f}, {L() + wl, T() + wt}, {L() + wl, B() - wb}, {L(), B() + 0.5f}, {L(), T() - 0.5f}},
                  SideColor);
      break;
  }
}

// The inner end of the wedge that keeps one side's share of a rounded box: where the
// side's corner diagonal meets the middle of the box, or the middle of the shorter edge.
TPt TBorderPaintState::WedgePoint(int32_t ASide, bool Far) const {
  const float bw = R() - L(), bh = B() - T();
  // Top: the near point is left, the far point right; bottom: near left, far right.
  const float across = ASide == 0 ? W[0] : W[2];
  const float along = Far ? W[1] : W[3];
  const float x0 = Far ? R() : L(), dir = Far ? -1.f : 1.f;
  const float yEdge = ASide == 0 ? T() : B(), ydir = ASide == 0 ? 1.f : -1.f;
  if (along > 0) {
    const float k = along / across;
    if (bw > bh * k) return {x0 + dir * bh * k / 2, yEdge + ydir * bh / 2};
    return {x0 + dir * bw / 2, yEdge + ydir * bw / (2 * k)};
  }
  return ASide == 0 ? TPt{x0, T() + bh / 2} : TPt{x0, B() - W[2]};
}

void TBorderPaintState::DrawRoundedSide(int32_t ASide) {
  C->SaveState();
  std::unique_ptr<THtPath> wedge(C->ClassType()->PathClass()->Create(true));
  const float pw = Pen->Width();
  const auto poly = [&](std::initializer_list<TPt> Points) { AddPolygon(wedge.get(), Points); };
  const float wt = W[0], wr = W[1], wb = W[2], wl = W[3];
  switch (ASide) {
    case 0: {
      const TPt right = WedgePoint(0, true), left = WedgePoint(0, false);
      poly({{L(), T()}, {R() + pw / 2, T()}, {right.X + pw / 2, right.Y}, left, {L(), T()}});
      break;
    }
    case 2: {
      const TPt left = WedgePoint(2, false), right = WedgePoint(2, true);
      poly({{R(), B()}, {L(), B()}, left, right, {R(), B()}, {L(), B()}});
      break;
    }
    case 3: {
      const float f = std::min(2 * wl + 2 * RX1, (R() - L()) / 2);
      const TPt top = wt == 0 ? TPt{L() + f, T()} : TPt{L() + f, T() + f * wt / wl};
      const TPt bottom = wb == 0 ? TPt{L() + f, B()} : TPt{L() + f, B() - f * wb / wl};
      poly({{L() - 1, B() + 1}, {L() - 1, T() - 1}, {top.X, top.Y - 1}, {bottom.X, bottom.Y + 1}, {L() - 1, B() + 1}});
      break;
    }
    default: {
      const float f = std::min(2 * wr + 2 * RX1, (R() - L()) / 2);
      const TPt bottom = wb == 0 ? TPt{R() - f, B()} : TPt{R() - f, B() - f * wb / wr};
      const TPt top = wt == 0 ? TPt{R() - f, T()} : TPt{R() - f, T() + f * wt / wr};
      poly({{R() + 1, T() - 1}, {R() + 1, B() + 1}, {bottom.X, bottom.Y + 1}, {top.X, top.Y + 1}, {R() + 1, T() - 1}});
      break;
    }
  }
  C->IntersectClip(wedge.get());
  if (RX1 != RX2) {
    // The side's own stretch of the rounded outline, along the middle of its width.
    const float t = W[ASide] / 2;
    const float d1x = 2 * RX1, d1y = 2 * RY1, d2x = 2 * RX2, d2y = 2 * RY2;
    THtPath* p = Path.get();
    p->Clear();
    switch (ASide) {
      case 0:
        if (RX1 > 0) p->AddArc(L() + t, T() + t, d1x - t, d1y - t, 180, 90, 0);
        else p->MoveTo(L(), T() + t);
        p->LineTo(R() - d2x - t, T() + t);
        if (RX2 > 0) p->AddArc(R() - d2x - t, T() + t, d2x, d2y, 270, 90, 0);
        break;
      case 1:
        // The arc's box ends at the middle of the side (R - t), where the line runs.
        if (RX1 > 0) p->AddArc(R() - d1x, T() + t, d1x - t, d1y - t, 270, 90, 0);
        else p->MoveTo(R() - t, T());
        p->LineTo(R() - t, B() - RY2 - t / 2);
        if (RX2 > 0) p->AddArc(R() - d2x, B() - d2y, d2x - t, d2y - t, 0, 90, 0);
        break;
      case 2:
        if (RX1 > 0) p->AddArc(R() - d1x - t, B() - d1y - t, d1x, d1y, 0, 90, 0);
        else p->MoveTo(R(), B() - t);
        p->LineTo(L() + RX2 + wl / 2, B() - t);
        if (RX2 > 0) p->AddArc(L() + t, B() - d2y, d2x - t, d2y - t, 90, 90, 0);
        break;
      default:
        if (RX1 > 0) p->AddArc(L() + t, B() - d1y, d1x - t, d1y - t, 90, 90, 0);
        else p->MoveTo(L() + t, B());
        p->LineTo(L() + t, T() + RY2 + t / 2);
        if (RX2 > 0) p->AddArc(L() + t, T() + t, d2x - t, d2y - t, 180, 90, 0);
        break;
    }
    C->DrawPath(Pen, p);
  } else {
    // Equal corners: the whole outline, of which the wedge keeps this side.
    C->RoundRect(Pen, Box, RX1, RY1);
  }
  C->RestoreState();
}

void TBorderPaintState::DrawSides() {
  Path.reset(C->ClassType()->PathClass()->Create(false));
  Path->SetFillModeWinding(true);
  for (int32_t side = 0; side < 4; ++side)
    if (W[side] > 0 && PrepareBorderSide(side)) DrawSide(side);
  Path.reset();
}

bool TBorderPaintState::DrawUniform() {
  if (!PrepareBorderSide(0)) return false;
  const float w = W[0];
  const bool square = !PerCornerRadii && SideRadiiZero() && SquareCorners();
  const bool insetOutset = Is3D && (LineStyle == lsInset || LineStyle == lsOutset);
  if (Is3D && w > 0 && square) {
    const float h = insetOutset ? w : w - std::floor(w / 2);
    if (h >= w && w <= 1) {
      C->SetSmoothingMode(false);
      std::unique_ptr<THtBrush> first(C->ClassType()->BrushClass()->Create(BrushOf(SideShade(0, true))));
      C->FillRectangle(first.get(), L(), T(), R() - L(), w);
      C->FillRectangle(first.get(), L(), T() + w, w, B() - T() - w);
      std::unique_ptr<THtBrush> second(C->ClassType()->BrushClass()->Create(BrushOf(SideShade(2, true))));
      C->FillRectangle(second.get(), L() + w, B() - w, R() - L() - w, w);
      C->FillRectangle(second.get(), R() - w, T() + w, w, B() - T() - 2 * w);
      return true;
    }
    C->SetSmoothingMode(true);
    const auto band = [&](float A, float Cc, bool First) {
      FillPolygon({{L() + A, T() + A}, {R() - A, T() + A}, {R() - Cc, T() + Cc}, {L() + Cc, T() + Cc},
                   {L() + Cc, B() - Cc}, {L() + A, B() - A}},
                  SideShade(0, First));
      FillPolygon({{R() - A, T() + A}, {R() - A, B() - A}, {L() + A, B() - A}, {L() + Cc, B() - Cc},
                   {R() - Cc, B() - Cc}, {R() - Cc, T() + Cc}},
                  SideShade(2, First));
    };
    band(0, h, true);
    if (h < w) band(h, w, false);
    return true;
  }
  if (PerCornerRadii && CornerRadiiUniform(Radii) && !insetOutset) {
    C->RoundRect(Pen, Box, RX1, RY1);
    return true;
  }
  if (IsDouble && HtRoundHalfEven(w) >= 3 && square) {
    const float d = w / 3;
    C->SetSmoothingMode(false);
    std::unique_ptr<THtBrush> br(C->ClassType()->BrushClass()->Create(BrushOf(SideColor)));
    const auto fill = [&](float X1, float Y1, float X2, float Y2) {
      if (X2 > X1 && Y2 > Y1) C->FillRectangle(br.get(), X1, Y1, X2 - X1, Y2 - Y1);
    };
    for (const float x : {0.f, 2 * d}) {
      fill(L() + x, T() + x, R() - x, T() + x + d);
      fill(L() + x, B() - x - d, R() - x, B() - x);
      fill(L() + x, T() + x + d, L() + x + d, B() - x - d);
      fill(R() - x - d, T() + x + d, R() - x, B() - x - d);
    }
    return true;
  }
  const float rx = float(HtRoundHalfEven(RX1)), ry = float(HtRoundHalfEven(RY1));
  if (!insetOutset && S->BorderOneRadius(rx, ry, MaxRadius)) {
    const float bw = R() - L(), bh = B() - T();
    if (rx == 0 && ry == 0)
      C->DrawRectangle(Pen, L(), T(), bw, bh);
    else if (HtRoundHalfEven(2 * RX1) >= HtRoundHalfEven(std::max(bw, bh)))
      C->DrawEllipse(Pen, L(), T(), bw, bh);
    else
      C->RoundRect(Pen, Box, RX1, RY1);
    return true;
  }
  return false;
}

}  // namespace

namespace {

bool IsBlockBox(const THtLineBlock* B) {
  return B->Flags.Contains(trfBlock) && !B->Flags.Contains(trfOutofFlow) && !B->IsInlineMarker();
}

}  // namespace

bool InlineHoldsBlockBox(TElement* E) {
  if (E->LineBlocks.Count() < 2) return false;
  THtLineBlock* last = E->LineBlocks.GetBlock(E->LineBlocks.Count() - 1);
  int32_t guard = 0;
  for (THtLineBlock* b = E->LineBlocks.GetBlock(0)->NextBlock(); b && b != last && guard < kInlineChainWalk;
       b = b->NextBlock(), ++guard)
    if (IsBlockBox(b)) return true;
  return false;
}

namespace {

constinit thread_local const TPagePrintRange* tPagePrintRange = nullptr;
constinit thread_local uint64_t tPagePrintGeneration = 0;

// The blocks of the last range asked about, gathered once: a page can hold many inline
// boxes with backgrounds, and a walk of the page for each would grow with their product.
struct TPrintRangeBlocks {
  uint64_t Generation = 0;
  std::unordered_set<const THtLineBlock*> Blocks;
};

// Whether B lies in the page's range; the walk is bounded as the inline chain walks are.
bool InPrintRange(const TPagePrintRange& R, const THtLineBlock* B) {
  thread_local TPrintRangeBlocks known;
  if (known.Generation != R.Generation) {
    known.Generation = R.Generation;
    known.Blocks.clear();
    int32_t guard = 0;
    for (const THtLineBlock* b = R.First; b && b != R.Last && guard < kInlineChainWalk; b = b->NextBlock(), ++guard)
      known.Blocks.insert(b);
  }
  return known.Blocks.contains(B);
}

}  // namespace

const TPagePrintRange* HtPagePrintRange() { return tPagePrintRange; }

TPagePrintRangeScope::TPagePrintRangeScope(const THtLineBlock* First, const THtLineBlock* Last)
    : FRange{First, Last, ++tPagePrintGeneration}, FOuter(tPagePrintRange) {
  tPagePrintRange = &FRange;
}

TPagePrintRangeScope::~TPagePrintRangeScope() { tPagePrintRange = FOuter; }

std::vector<TRectF> InlineLineRects(TElement* E, int32_t& StartLine, std::vector<int32_t>* Lines,
                                    TInlinePieceEnds* Ends) {
  std::vector<TRectF> rects;
  StartLine = 0;
  if (Ends) *Ends = TInlinePieceEnds();
  if (E->LineBlocks.Count() == 0) return rects;
  THtLineBlock* first = E->LineBlocks.GetBlock(0);
  THtLineBlock* last = E->LineBlocks.GetBlock(E->LineBlocks.Count() - 1);
  // Paged, the blocks laid out on other pages keep the lines of those pages: only the
  // chain's stretch on this page counts. A range that the chain does not reach is some
  // other flow's, and leaves the box whole.
  std::vector<const THtLineBlock*> onPage;
  bool paged = false;
  if (const TPagePrintRange* range = HtPagePrintRange(); range && first != last) {
    bool in = InPrintRange(*range, first);
    const bool firstIn = in;
    bool reached = in;
    int32_t guard = 0;
    for (const THtLineBlock* b = first; b && guard < kInlineChainWalk; b = b->NextBlock(), ++guard) {
      if (b == range->First) in = reached = true;
      if (b == range->Last) {
        in = false;
        reached = true;
      }
      if (in) onPage.push_back(b);
      if (b == last) break;
    }
    if (reached) {
      paged = true;
      if (Ends) *Ends = TInlinePieceEnds{firstIn, !onPage.empty() && onPage.back() == last};
      if (onPage.empty()) return rects;
    }
  }
  int32_t lo = 0, hi = -1;
  if (paged) {
    lo = hi = onPage.front()->Line;
    for (const THtLineBlock* b : onPage) {
      lo = std::min(lo, b->Line);
      hi = std::max(hi, b->Line);
    }
  } else {
    lo = hi = first->Line;
    for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) {
      lo = std::min(lo, E->LineBlocks.GetBlock(i)->Line);
      hi = std::max(hi, E->LineBlocks.GetBlock(i)->Line);
    }
  }
  StartLine = lo;
  std::vector<bool> seen(size_t(hi - lo + 1), false);
  rects.resize(seen.size());
  // Start and end marks give a line its left and right edges (they carry the border and
  // padding widths); its height comes from the content between them, grown by the top
  // and bottom border and padding. Without content the marks give both.
  std::vector<bool> content(seen.size(), false);
  // A block-level box inside the inline takes lines of its own (CSS 2.1 9.2.1.1): the
  // inline is split around them and has no piece there.
  std::vector<bool> blockLine(seen.size(), false);
  const auto take = [&](const THtLineBlock* b) {
    if (b->Line < lo || b->Line > hi || b->Flags.Contains(trfHidden) || b->Flags.Contains(trfOutofFlow)) return;
    const size_t i = size_t(b->Line - lo);
    if (blockLine[i]) return;
    TRectF r = LineBlockRect(b);
    const bool mark = b->IsInlineMarker();
    if (!seen[i]) {
      rects[i] = r;
      seen[i] = true;
      content[i] = !mark;
      return;
    }
    if (mark && content[i]) {
      r.Top = rects[i].Top;
      r.Bottom = rects[i].Bottom;
    } else if (!mark && !content[i]) {
      rects[i].Top = r.Top;
      rects[i].Bottom = r.Bottom;
      content[i] = true;
    }
    rects[i] = {std::min(rects[i].Left, r.Left), std::min(rects[i].Top, r.Top), std::max(rects[i].Right, r.Right),
                std::max(rects[i].Bottom, r.Bottom)};
  };
  // The content between the marks, bounded by the chain.
  const auto between = [&](const auto& Visit) {
    int32_t guard = 0;
    for (THtLineBlock* b = first->NextBlock(); b && b != last && guard < kInlineChainWalk; b = b->NextBlock(), ++guard)
      Visit(b);
  };
  const auto markBlockLine = [&](const THtLineBlock* b) {
    if (b->Line >= lo && b->Line <= hi && IsBlockBox(b)) blockLine[size_t(b->Line - lo)] = true;
  };
  bool marks = false;
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) marks = marks || E->LineBlocks.GetBlock(i)->IsInlineMarker();
  if (paged) {
    for (const THtLineBlock* b : onPage)
      if (b != first && b != last) markBlockLine(b);
    for (const THtLineBlock* b : onPage) take(b);
  } else {
    between(markBlockLine);
    for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) take(E->LineBlocks.GetBlock(i));
    between(take);
  }
  std::vector<TRectF> pieces;
  pieces.reserve(rects.size());
  if (Lines) Lines->clear();
  for (size_t i = 0; i < rects.size(); ++i) {
    if (blockLine[i] || !seen[i]) continue;
    if (marks && content[i]) {
      rects[i].Top -= E->BorderTop + E->PaddingTop;
      rects[i].Bottom += E->BorderBottom + E->PaddingBottom;
    }
    pieces.push_back(rects[i]);
    if (Lines) Lines->push_back(lo + int32_t(i));
  }
  return pieces;
}

uint32_t BorderShade(uint32_t Color, bool Dark) {
  const double y = 0.2126 * LinearChannel(Color >> 16) + 0.7152 * LinearChannel(Color >> 8) +
                   0.0722 * LinearChannel(Color);
  if (y <= 0.014443844) return Dark ? Lighten(Color) : Lighten(Lighten(Color));
  if (Dark) return Darken(Color);
  return y > 0.83077 ? Color : Lighten(Color);
}

void TElement::DrawBorder(const THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!s || !c) return;
  if (!d->Paged && d->ShowPageBreaks &&
      (s->PageBreakBefore() == pbAlways || s->PageBreakAfter() == pbAlways)) {
    THtPen* pen = c->GetPen(PenColor(0xFF909090u), 1);
    pen->SetStyle(hpsDash);
    const float top = SurfaceTop();
    if (s->PageBreakBefore() == pbAlways)
      c->DrawLine(pen, 0.5f, top + OuterRect.Top - 1, 10000, top + OuterRect.Top);
    else
      c->DrawLine(pen, 0.5f, top + OuterRect.Bottom + 1, 10000, top + OuterRect.Bottom);
    pen->SetStyle(hpsSolid);
  }
  if (ColumnCount() > 1) DrawColumnRules(this, DI);
  const bool uniform =
      s->BorderOneStyle() &&
      (!HasFlag(efTableCell) || (BorderTop == BorderRight && BorderRight == BorderBottom && BorderBottom == BorderLeft));
  if (!s->BorderPresent() || s->CalculatedOpacity == 0 ||
      (uniform && (s->BorderColorOf(0) < 0x01000000u || BorderTop == 0)))
    return;
  TBorderPaintState st(this, c);
  st.Pen = c->GetPen(0, 1);
  st.Pen->SetAlignInset(true);
  st.Pen->SetLineJoin(ljMiter);
  struct TSmoothOnExit {
    THtCanvas* C;
    ~TSmoothOnExit() { C->SetSmoothingMode(true); }
  } smooth{c};
  const TDisplayStyle display = s->Display();
  TRectF box = Rects(0);
  if (LineBlocks.Count() > 0 &&
      (HtAsTextElement(this) || display == dsInline || display == dsNone || display == dsInlineFlex)) {
    int32_t start = 0;
    std::vector<int32_t> pieceLines;
    TInlinePieceEnds ends;
    std::vector<TRectF> lines = InlineLineRects(this, start, &pieceLines, &ends);
    // Nothing but block-level boxes inside: no line of its own to draw on.
    if (lines.empty() && display == dsInline) return;
    const bool split = display == dsInline && InlineHoldsBlockBox(this);
    // Broken across pages, the pieces on this page are not the whole box.
    const bool continued = !ends.First || !ends.Last;
    // On one line an inline box is its piece of that line.
    if (lines.size() == 1 && display == dsInline && LineBlocks.GetBlock(0)->IsInlineMarker()) box = lines[0];
    if (lines.size() > 1 || split || (continued && !lines.empty())) {
      // Broken over lines (box-decoration-break: slice): the left border shows on the
      // first line only, the right on the last, and the corners at a break stay square.
      // Lines keep no room for cloned edges, so clone is painted as slice. Split around
      // a block box, the edges stay on the lines of the marks that carry them: a mark
      // on the box's own line takes its edge with it.
      const int32_t startLine = LineBlocks.GetBlock(0)->Line;
      const int32_t endLine = LineBlocks.GetBlock(LineBlocks.Count() - 1)->Line;
      st.Box = Shifted(Rects(0), DI.CX, DI.CY);
      st.SetMaxRadius();
      c->SetSmoothingMode(!st.SquareCorners());
      for (size_t i = 0; i < lines.size(); ++i) {
        const bool left = i == 0 && ends.First && (!split || pieceLines[i] == startLine);
        const bool right = i + 1 == lines.size() && ends.Last && (!split || pieceLines[i] == endLine);
        st.Box = Shifted(lines[i], DI.CX, DI.CY);
        st.SetMaxRadius();
        st.SetWidthsFromElement();
        st.CutCorners = InlinePieceCutCorners(left, right);
        if (!left) st.W[3] = 0;
        if (!right) st.W[1] = 0;
        st.DrawSides();
      }
      return;
    }
  }
  st.Box = Shifted(box, DI.CX, DI.CY);
  if (d->Paged && !InPositionedContainer(this)) {
    st.Box.Top = std::max(st.Box.Top, float(HtRoundHalfEven(d->MarginTop + d->PaddingTop)));
    st.Box.Bottom = std::min(st.Box.Bottom, d->PageBottom());
  }
  st.SetWidthsFromElement();
  st.SetMaxRadius();
  c->SetSmoothingMode(!st.SquareCorners());
  if (uniform && st.DrawUniform()) return;
  st.DrawSides();
}

void DrawColumnRules(TElement* E, const THtDrawInfo& DI) {
  TBaseElementStyle* s = E->BaseStyle();
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  if (!s || !c) return;
  TCSSColumnRule rule = s->ColumnRule();
  if (rule.Style == lsNone) return;
  THtPen* pen = c->GetPen(HtApplyOpacity(E->PenColor(rule.Color), s->CalculatedOpacity), rule.Width.PxF());
  pen->SetStyle(rule.Style == lsDotted ? hpsDot : rule.Style == lsDashed ? hpsDash : hpsSolid);
  const TRectF box = Shifted(E->Rects(0), DI.CX, DI.CY);
  TMeasure gap;
  s->ColumnGap(gap);
  gap.Parent = &E->InnerWidth;
  const float g = gap.PxF();
  const int32_t n = E->ColumnCount();
  const float w = float(HtRoundHalfEven((box.Right - box.Left - g * float(n - 1)) / float(n)));
  // Rules run beside the column sets, not across the boxes that span them.
  std::vector<std::pair<float, float>> runs;
  float from = box.Top;
  if (E->SelfFlow) {
    const float top = DI.CY + E->InnerRect().Top;
    for (const auto& [a, b] : E->SelfFlow->SpannerStretches()) {
      if (top + a > from) runs.emplace_back(from, std::min(box.Bottom, top + a));
      from = std::max(from, top + b);
    }
  }
  if (from < box.Bottom) runs.emplace_back(from, box.Bottom);
  for (int32_t i = 1; i < n; ++i) {
    const float x = box.Left + float(i) * w + float(i - 1) * float(HtRoundHalfEven(g)) + float(HtRoundHalfEven(g / 2)) - 0.5f;
    for (const auto& [a, b] : runs) c->DrawLine(pen, x, a, x, b);
  }
  pen->SetStyle(hpsSolid);
}

}  // namespace vyk
