// Gradient backgrounds: stops resolved for a box size, brushes over the box, repeated
// tiles, and for large tile grids raster pattern images cached in the document's image
// list ("vykgradpat:" keys) or, beyond that, one averaged colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr double kDegToRad = M_PI / 180;
// GradientPatternPixels tells pattern images from the list's other entries by this prefix and
// reads the digits right after it, so PatternKey has to put the pixel count there.
const char16_t kPatternPrefix[] = u"vykgradpat:";

// Points a measure's percentage base at Base for one computation.
class TBaseScope {
 public:
  // Base is only borrowed: the destructor puts the old pointer back, so M never keeps the address
  // of a caller's local.
  TBaseScope(TMeasure& M, const float* Base) : FM(M), FOld(M.Parent) { M.Parent = Base; }
  ~TBaseScope() { FM.Parent = FOld; }
  TBaseScope(const TBaseScope&) = delete;
  TBaseScope& operator=(const TBaseScope&) = delete;

 private:
  TMeasure& FM;
  const float* FOld;
};

// The address of the parameter itself is lent to M; the scope ends after PxF has run, so the
// pointer does not outlive the call.
float PxAgainst(TMeasure& M, float Base) {
  TBaseScope scope(M, &Base);
  return M.PxF();
}

bool IsPercent(const TMeasure& M) { return M.FMUnit == muPercent && !M.GetAuto(); }

TElementBackground* BackgroundOf(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->GetBackground() : nullptr;
}

float OpacityOf(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  return s ? s->CalculatedOpacity : 1;
}

// Null for an element outside a document; the painting functions test for it first and then draw
// nothing.
THtCanvas* CanvasOf(TElement* E) { return E->Document ? E->Document->Surface : nullptr; }

uint8_t Channel(uint32_t C, int Shift) { return uint8_t((C >> Shift) & 0xFF); }

// Alpha-weighted accumulation of ARGB samples.
struct TColorSum {
  // A is the sum of the alphas; R, G and B are sums of channel times alpha, so a transparent
  // sample adds no colour.
  double A = 0, R = 0, G = 0, B = 0;
  void Add(uint32_t C) {
    const double a = Channel(C, 24);
    A += a;
    R += a * Channel(C, 16);
    G += a * Channel(C, 8);
    B += a * Channel(C, 0);
  }
  // Alpha is averaged over the samples, the colours over the alpha sum. One opaque red and one
  // fully transparent sample give A = 255 and R = 65025, so Mean(2) is red 255 at alpha 128, not a
  // darkened red.
  uint32_t Mean(double Samples) const {
    // Alphas are whole numbers, so this holds only when every sample was fully transparent; it
    // also keeps the divisions by A from dividing by zero.
    if (A < 0.5) return 0;
    const auto c = [](double v) { return uint32_t(std::min<int64_t>(255, HtRound(v))); };
    return c(A / Samples) << 24 | c(R / A) << 16 | c(G / A) << 8 | c(B / A);
  }
};

bool SquareCorners(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  return !s || s->BorderOneRadius(0, 0, 1000);
}

}  // namespace

// Free is the room left over, or the whole box side for a gradient's centre. Keywords win over the
// measure's value. Free may be negative: a tile of 140 centred in an area of 100 has Free = -40
// and starts at -20.
float MeasureOffset(TMeasure& M, float Free, TMeasureFlag NearFlag, TMeasureFlag FarFlag) {
  if (M.Flags.Contains(mfCenter)) return Free / 2;
  if (M.Flags.Contains(FarFlag)) return Free;
  if (M.GetAuto() || M.Flags.Contains(NearFlag)) return 0;
  return PxAgainst(M, Free);
}

// --- resolved stops

bool THtGradStops::IsElliptic() const { return Radial && Radius > 0 && RadiusY > 0 && Radius != RadiusY; }

// Blends linearly between the two stops around X, alpha like any other channel, and holds the end
// colours outside them. With black at 0 and white at 0.5, X = 0.25 gives t = 0.5 and channels of
// 128. Pos and Colors must be equally long.
uint32_t THtGradStops::ColorAt(float X) const {
  if (Colors.empty()) return 0;
  if (Colors.size() == 1 || X <= Pos[0]) return Colors[0];
  // The walk stops before the first stop beyond X. Of two stops at one position the later is
  // taken, which makes a hard edge there.
  size_t i = 0;
  while (i + 1 < Pos.size() && Pos[i + 1] <= X) ++i;
  if (i + 1 >= Pos.size()) return Colors.back();
  if (Pos[i + 1] == Pos[i]) return Colors[i];
  const double t = (double(X) - Pos[i]) / (double(Pos[i + 1]) - Pos[i]);
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = Channel(Colors[i], shift), b = Channel(Colors[i + 1], shift);
    r |= uint32_t(std::clamp<int64_t>(HtRound(t * (b - a)) + a, 0, 255)) << shift;
  }
  return r;
}

// Maps a point of the box to its place along the gradient, the X that ColorAt takes. The linear
// form projects onto a line through the box's centre, with angle 0 pointing up and 90 to the
// right: at 90 degrees in a box 200 wide, X = 150 gives 50 / 200 + 0.5 = 0.75.
float THtGradStops::ParamAt(double X, double Y, float W, float H) const {
  // Stretching the vertical distance turns the ellipse into a circle of the horizontal radius:
  // with radii 100 and 50, a point 50 below the centre counts as 100 away and gives 1.
  if (IsElliptic()) return float(std::hypot(X - CX, (Y - CY) * Radius / RadiusY) / Radius);
  if (Radial) return Radius > 0 ? float(std::hypot(X - CX, Y - CY) / Radius) : 0;
  const double a = Angle * kDegToRad;
  const double e = std::fabs(W * std::sin(a)) + std::fabs(H * std::cos(a));
  // A box without extent along the line has no direction to measure, so the middle of the gradient
  // stands for it.
  if (e <= 0) return 0.5f;
  return float(((X - W / 2.0) * std::sin(a) - (Y - H / 2.0) * std::cos(a)) / e + 0.5);
}

// Samples the centres of a 12 by 12 grid over the box, hence the 144 samples in the mean.
uint32_t THtGradStops::AverageColor(float W, float H) const {
  TColorSum sum;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) sum.Add(ColorAt(ParamAt((j + 0.5) / 12 * W, (i + 0.5) / 12 * H, W, H)));
  return sum.Mean(144);
}

// Fills Pixels row by row, each pixel the mean of G by G samples. Cols and Rows are the pixel size
// and W and H the size the stops were resolved for, so the two may differ in scale. Answers false
// when every pixel came out 0, which means there is nothing to draw.
bool THtGradStops::Rasterize(float W, float H, int32_t Cols, int32_t Rows, int32_t G,
                             std::vector<uint32_t>& Pixels) const {
  Pixels.assign(size_t(Cols) * size_t(Rows), 0);
  bool any = false;
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Cols; ++c) {
      TColorSum sum;
      for (int32_t m = 0; m < G; ++m)
        for (int32_t k = 0; k < G; ++k) {
          // Samples sit at the centres of the sub-cells: with 10 columns over a width of 20 and G
          // = 2, pixel 0 is sampled at 0.5 and 1.5.
          const double x = (c + (k + 0.5) / G) / Cols * W;
          const double y = (r + (m + 0.5) / G) / Rows * H;
          sum.Add(ColorAt(ParamAt(x, y, W, H)));
        }
      const uint32_t p = sum.Mean(double(G) * G);
      Pixels[size_t(r) * size_t(Cols) + size_t(c)] = p;
      any = any || p != 0;
    }
  return any;
}

// --- resolution

void RadialRadii(TElement* E, float W, float H, float CX, float CY, float& RX, float& RY) {
  // Radii of the last ring, from the distances between the centre and the four sides. In a box of
  // 200 by 100 with the centre at 50, 50 the distances are 50, 150, 50 and 50: size kind 3 gives
  // an ellipse of 150 by 50 or a circle of 150, kind 1 gives 50 both ways.
  TElementBackground* b = BackgroundOf(E);
  RX = RY = 0;
  if (!b) return;
  TGradient& g = b->Gradient;
  const float dl = std::fabs(CX), dr = std::fabs(W - CX), dt = std::fabs(CY), db = std::fabs(H - CY);
  const bool single = g.SizeKind == 5 && g.RadiusCount == 1;
  // A single given radius makes a circle when the shape is left at 0.
  const bool circle = g.Shape == 1 || (g.Shape == 0 && single);
  switch (g.SizeKind) {
    case 5:
      // Percentages count against the width here and against the height for the vertical radius;
      // negative radii become 0.
      RX = std::max(0.f, PxAgainst(g.RadiusX, W));
      RY = circle || single ? RX : std::max(0.f, PxAgainst(g.RadiusY, H));
      return;
    case 1:
    case 3: {
      const bool closest = g.SizeKind == 1;
      const auto pick = [&](float a, float b) { return closest ? std::min(a, b) : std::max(a, b); };
      if (circle) {
        RX = RY = pick(pick(dl, dr), pick(dt, db));
      } else {
        RX = pick(dl, dr);
        RY = pick(dt, db);
      }
      return;
    }
    default: {
      const bool closest = g.SizeKind == 2;
      const float a = closest ? std::min(dl, dr) : std::max(dl, dr);
      const float bb = closest ? std::min(dt, db) : std::max(dt, db);
      // The circle reaches the chosen corner, so its radius is the diagonal distance to it. With
      // equal distances the ellipse below would have the same radii.
      if (circle || a == bb) {
        RX = RY = float(std::sqrt(double(a) * a + double(bb) * bb));
      } else {
        // The ellipse keeps the ratio of the side distances and passes through the corner: with
        // radii a√2 and bb√2 the corner gives 1/2 + 1/2 = 1.
        RX = float(a * M_SQRT2);
        RY = float(bb * M_SQRT2);
      }
    }
  }
}

// Turns the element's gradient into colours and positions for a box of W by H, with the element's
// opacity already applied to the colours. Without a background Stops stays empty, which
// PaintGradientStops takes as nothing to paint.
void ResolveGradStops(TElement* E, float W, float H, THtGradStops& Stops) {
  Stops = THtGradStops();
  TElementBackground* b = BackgroundOf(E);
  if (!b) return;
  TGradient& g = b->Gradient;
  Stops.Radial = g.Radial;
  Stops.Angle = g.Angle;
  const double a = g.Angle * kDegToRad;
  // Length of the gradient line, the same measure ParamAt divides by: a box of 200 by 100 gives
  // 200 at 90 degrees and about 212 at 45.
  const float len = float(std::fabs(W * std::sin(a)) + std::fabs(H * std::cos(a)));
  bool degenerate = false;
  if (g.Radial) {
    Stops.CX = MeasureOffset(g.CenterX, W, mfLeft, mfRight);
    Stops.CY = MeasureOffset(g.CenterY, H, mfTop, mfBottom);
    RadialRadii(E, W, H, Stops.CX, Stops.CY, Stops.Radius, Stops.RadiusY);
    // Written as a negated test so that radii that are not numbers also count as degenerate.
    degenerate = !(Stops.Radius >= 0.001f && Stops.RadiusY >= 0.001f && Stops.RadiusY / Stops.Radius >= 0.0001f &&
                   Stops.RadiusY / Stops.Radius <= 10000);
  }
  const float opacity = OpacityOf(E);
  // Length positions become fractions of this. At 0.5 or less the division is skipped and the
  // stops stay at 0.
  const float base = g.Radial ? Stops.Radius : len;
  float largest = 0;
  for (size_t i = 0; i < g.Stops.size(); ++i) {
    TGradientStop& s = g.Stops[i];
    float pos = 0;
    // Percentages as exact fractions: 100% is exactly 1.
    if (base > 0.5f) pos = IsPercent(s.Position) ? s.Position.FValue / 100 : PxAgainst(s.Position, base) / base;
    // Such a stop takes the largest position so far, or 0 when it comes first.
    if (s.ZeroPosition) pos = i == 0 ? 0 : largest;
    largest = i == 0 ? pos : std::max(largest, pos);
    Stops.Colors.push_back(HtApplyOpacity(s.Color, opacity));
    Stops.Pos.push_back(pos);
  }
  if (g.Radial && !degenerate && !Stops.Pos.empty()) {
    // Radial stops beyond the radius are brought back into 0 to 1 by growing the radius instead:
    // radius 100 with stops at 0 and 1.5 becomes radius 150 with stops at 0 and 1. Both radii grow
    // alike, so the shape stays the same.
    const float m = std::max(1.f, *std::max_element(Stops.Pos.begin(), Stops.Pos.end()));
    if (m > 1) {
      for (float& p : Stops.Pos) p /= m;
      Stops.Radius *= m;
      Stops.RadiusY *= m;
    }
  }
  if (degenerate && !Stops.Colors.empty()) {
    // A radius near zero, or an extreme ratio, leaves only the last colour to be seen. Radii of 1
    // keep later divisions defined and IsElliptic false.
    Stops.Colors = {Stops.Colors.back()};
    Stops.Pos = {0};
    Stops.Radius = Stops.RadiusY = 1;
  }
}

// --- direct painting

THtBrush* GradientBrush(TElement* E, const TRectF& R, const THtGradStops& Stops) {
  // The caller owns the brush. Only the horizontal radius goes into it, so elliptic stops have to
  // go through FillEllipticGradient.
  THtCanvas* c = CanvasOf(E);
  THtBrushClass bc = c ? c->ClassType()->BrushClass() : &THtBrush::ClassInfo;
  THtBrush* br = Stops.Radial ? bc->CreateRadialGradient(R.Left, R.Top, R.Left + Stops.CX, R.Top + Stops.CY,
                                                         R.Left + Stops.CX, R.Top + Stops.CY, Stops.Radius,
                                                         HtIdentityMatrix())
                              : bc->CreateGradient(R, 0, 0, Stops.Angle, R);
  if (Stops.Radial) br->FillRect = R;
  br->SetGradientColors(Stops.Pos, Stops.Colors);
  return br;
}

void FillEllipticGradient(TElement* E, const TRectF& R, const THtGradStops& Stops) {
  // Paints a circular gradient under a vertical scale that turns it into the ellipse. It fills the
  // rectangle R and does no clipping of its own.
  THtCanvas* c = CanvasOf(E);
  if (!c || Stops.Radius <= 0) return;
  const float a = R.Left + Stops.CX, cy = R.Top + Stops.CY, s = Stops.RadiusY / Stops.Radius;
  // R with its vertical extent divided by the scale, so that the transform maps it back onto R:
  // for R from 0 to 100, cy = 50 and s = 0.5 it runs from -50 to 150.
  const TRectF r2{R.Left, cy + (R.Top - cy) / s, R.Right, cy + (R.Bottom - cy) / s};
  std::unique_ptr<THtBrush> br(c->ClassType()->BrushClass()->CreateRadialGradient(
      r2.Left, r2.Top, a, cy, a, cy, Stops.Radius, HtIdentityMatrix()));
  br->FillRect = r2;
  br->SetGradientColors(Stops.Pos, Stops.Colors);
  THtMatrixData m = HtIdentityMatrix();
  // Scaling between the two moves keeps the gradient's centre in place; scaling alone would shift
  // it.
  m.Translate(-a, -cy);
  m.Scale(1, s);
  m.Translate(a, cy);
  c->SaveState();
  c->MatrixTransform(m, true);
  c->FillRectangle(br.get(), r2.Left, r2.Top, r2.Right - r2.Left, r2.Bottom - r2.Top);
  c->RestoreState();
}

namespace {

// Callers have already made sure of a canvas. Path stays the caller's; without one the rectangle R
// is filled.
void FillWith(TElement* E, THtBrush* Brush, const TRectF& R, THtPath* Path) {
  THtCanvas* c = CanvasOf(E);
  if (Path) {
    c->FillPath(Brush, Path);
    return;
  }
  std::unique_ptr<THtPath> p(c->ClassType()->PathClass()->Create(false));
  p->AddRectangle(R);
  c->FillPath(Brush, p.get());
}

}  // namespace

// R gives both the box the stops are resolved for and the area painted; Path, when given, limits
// the painting to its outline.
void PaintGradientStops(TElement* E, const TRectF& R, THtPath* Path) {
  THtCanvas* c = CanvasOf(E);
  if (!c) return;
  THtGradStops stops;
  ResolveGradStops(E, R.Right - R.Left, R.Bottom - R.Top, stops);
  if (stops.Colors.empty()) return;
  if (stops.IsElliptic()) {
    // The elliptic fill covers a whole rectangle, so the outline has to come from a clip, which
    // RestoreState takes away again.
    c->SaveState();
    if (Path) c->IntersectClip(Path);
    else c->IntersectClip(R);
    FillEllipticGradient(E, R, stops);
    c->RestoreState();
    return;
  }
  std::unique_ptr<THtBrush> br(GradientBrush(E, R, stops));
  FillWith(E, br.get(), R, Path);
}

// PaintDirectGradient's own radial brush takes percentage stops and a circle reaching the farthest
// corner. This answers true for whatever differs. For a centred gradient in a box of 200 by 100, a
// farthest-corner circle has radius 111.8 and passes, while the ellipse of 141.4 by 70.7 does not.
bool NeedsGeneralRadial(TElement* E, float W, float H) {
  TElementBackground* b = BackgroundOf(E);
  if (!b) return false;
  TGradient& g = b->Gradient;
  for (TGradientStop& s : g.Stops)
    if (!IsPercent(s.Position)) return true;
  const float cx = MeasureOffset(g.CenterX, W, mfLeft, mfRight);
  const float cy = MeasureOffset(g.CenterY, H, mfTop, mfBottom);
  float rx = 0, ry = 0;
  RadialRadii(E, W, H, cx, cy, rx, ry);
  const double d = std::hypot(std::max(W - cx, cx), std::max(H - cy, cy));
  return rx != ry || std::fabs(rx - d) > 0.001;
}

// W and H are the size measures are resolved against, R the rectangle painted. General radial
// gradients go to PaintGradientStops with a box of W by H at R's corner.
void PaintDirectGradient(TElement* E, const TRectF& R, float W, float H, THtPath* Path) {
  THtCanvas* c = CanvasOf(E);
  TElementBackground* b = BackgroundOf(E);
  if (!c || !b || H <= 0) return;
  TGradient& g = b->Gradient;
  if (g.Radial && NeedsGeneralRadial(E, W, H)) {
    PaintGradientStops(E, {R.Left, R.Top, R.Left + W, R.Top + H}, Path);
    return;
  }
  const float opacity = OpacityOf(E);
  TSingleArray pos;
  TCardinalArray colors;
  std::unique_ptr<THtBrush> br;
  if (g.Radial) {
    // The centre is rounded to whole units here, unlike in ResolveGradStops.
    const float cx = float(HtRound(MeasureOffset(g.CenterX, W, mfLeft, mfRight)));
    const float cy = float(HtRound(MeasureOffset(g.CenterY, H, mfTop, mfBottom)));
    for (TGradientStop& s : g.Stops) {
      colors.push_back(HtApplyOpacity(s.Color, opacity));
      // Positions are rounded to whole units before they become fractions: 33.3% of 300 is 99.9,
      // rounded to 100, and gives 0.3333.
      pos.push_back(std::fabs(W) > 0.5f ? float(HtRound(PxAgainst(s.Position, W))) / W : 0);
    }
    const float radius = float(std::hypot(std::max(R.Right - R.Left - cx, cx), std::max(R.Bottom - R.Top - cy, cy)));
    br.reset(c->ClassType()->BrushClass()->CreateRadialGradient(R.Left, R.Top, R.Left + cx, R.Top + cy, R.Left + cx,
                                                                R.Top + cy, radius, HtIdentityMatrix()));
    br->FillRect = R;
  } else {
    const float along = g.Direction == gsBottom ? H : W;
    for (TGradientStop& s : g.Stops) {
      colors.push_back(HtApplyOpacity(s.Color, opacity));
      float p = 0;
      // 100% is set to exactly 1, since going through a length and back could land slightly beside
      // it.
      if (std::fabs(along) > 0.5f) p = IsPercent(s.Position) && s.Position.FValue == 100 ? 1 : PxAgainst(s.Position, along) / along;
      pos.push_back(p);
    }
    br.reset(c->ClassType()->BrushClass()->CreateGradient(R, 0, 0, g.Angle, R));
  }
  br->SetGradientColors(pos, colors);
  FillWith(E, br.get(), R, Path);
}

// --- tiles

TRectF BackgroundPositioningArea(TElement* E, const THtDrawInfo& DI) {
  // The border box unless the background's origin names the padding or content box, shifted by the
  // drawing offset.
  TElementBackground* b = BackgroundOf(E);
  TRectF r = E->BorderRect();
  if (b && b->Origin == boPaddingBox) r = E->PaddingRect();
  else if (b && b->Origin == boContentBox) r = E->InnerRect();
  return {r.Left + DI.CX, r.Top + DI.CY, r.Right + DI.CX, r.Bottom + DI.CY};
}

// Size and place of the first tile. An automatic size, cover or contain leaves the area's own
// size, as a gradient has no size of its own.
void GradientTileGeometry(TElement* E, const TRectF& Area, THtGradientTile& Tile) {
  TElementBackground* b = BackgroundOf(E);
  const float aw = Area.Right - Area.Left, ah = Area.Bottom - Area.Top;
  Tile = THtGradientTile();
  Tile.Width = aw;
  Tile.Height = ah;
  if (!b) return;
  if (b->Size != bsCover && b->Size != bsContain) {
    if (!b->SizeX.GetAuto()) Tile.Width = PxAgainst(b->SizeX, aw);
    if (!b->SizeY.GetAuto()) Tile.Height = PxAgainst(b->SizeY, ah);
  }
  // Needs the final tile size, because positions share out the room left over: a tile of 100 in an
  // area of 300 starts at 200 when placed right and at 100 for 50%.
  Tile.Left = Area.Left + MeasureOffset(b->PositionX, aw - Tile.Width, mfLeft, mfRight);
  Tile.Top = Area.Top + MeasureOffset(b->PositionY, ah - Tile.Height, mfTop, mfBottom);
  Tile.RepeatX = b->Repeat == brRepeat || b->Repeat == brRepeatX;
  Tile.RepeatY = b->Repeat == brRepeat || b->Repeat == brRepeatY;
}

// Allows a difference of about one unit per side. Automatic sides are not compared, since
// GradientTileGeometry gives them the area's size.
bool GradientTileFillsArea(TElement* E, const THtGradientTile& Tile, const TRectF& Area) {
  TElementBackground* b = BackgroundOf(E);
  if (!b || b->Size == bsCover || b->Size == bsContain) return true;
  if (!b->SizeX.GetAuto() && std::fabs(Tile.Width - (Area.Right - Area.Left)) > 1.01f) return false;
  if (!b->SizeY.GetAuto() && std::fabs(Tile.Height - (Area.Bottom - Area.Top)) > 1.01f) return false;
  return true;
}

// True means the gradient has been dealt with, even if nothing was visible; false leaves it for
// the caller to paint in another way.
bool PaintSizedGradient(TElement* E, const THtDrawInfo& DI, const TRectF& R) {
  TElementBackground* b = BackgroundOf(E);
  if (!b || b->Gradient.HadImage) return false;
  TBaseElementStyle* s = E->BaseStyle();
  if (s && s->Display() == dsInline) return false;
  const bool sized = b->Size != bsCover && b->Size != bsContain && (!b->SizeX.GetAuto() || !b->SizeY.GetAuto());
  if (!sized && b->PositionX.GetAuto() && b->PositionY.GetAuto()) return false;
  if (R.Right <= R.Left || R.Bottom <= R.Top) return true;
  const TRectF area = BackgroundPositioningArea(E, DI);
  THtGradientTile tile;
  GradientTileGeometry(E, area, tile);
  if (tile.Width < 0.1f || tile.Height < 0.1f) return true;
  // A tile lying exactly over the area is no tiling at all, so it is handed back to the caller.
  const bool matches = std::fabs(tile.Left - area.Left) <= 0.01f && std::fabs(tile.Top - area.Top) <= 0.01f &&
                       std::fabs(tile.Width - (area.Right - area.Left)) <= 0.01f &&
                       std::fabs(tile.Height - (area.Bottom - area.Top)) <= 0.01f;
  if (matches && GradientTileFillsArea(E, tile, area)) return false;
  // With a limit of 1024, equal to the fixed one in PaintGradientTiles, a pattern image is tried
  // only above 1024 tiles.
  PaintGradientTiles(E, tile, R, false, 1024);
  return true;
}

// Paints the tiles that meet R in one of three ways: one by one, as copies of a pattern image when
// there are more than MaxTiles, or as one averaged colour when there are over 1024 and no pattern
// could be made.
void PaintGradientTiles(TElement* E, const THtGradientTile& Tile, const TRectF& R, bool SquareClip, int32_t MaxTiles) {
  THtCanvas* c = CanvasOf(E);
  if (!c) return;
  const float w = Tile.Width, h = Tile.Height;
  // Sizes from math functions may be anything: only finite positive tiles are counted.
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(Tile.Left) ||
      !std::isfinite(Tile.Top))
    return;
  // Tile numbers are turned into int32_t further down, so grids reaching beyond this bound skip
  // the count and go straight to the averaged colour.
  constexpr double kHuge = 10000000;
  bool huge = false;
  double i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (Tile.RepeatX) {
    // First and last tile numbers that meet R, counted from the tile at Tile.Left; the 0.001
    // leaves out tiles that merely touch an edge. With Tile.Left = 10, w = 20 and R from 0 to 50
    // they are -1 and 1, tiles starting at -10, 10 and 30.
    i0 = std::floor((R.Left - Tile.Left + 0.001) / w);
    i1 = std::ceil((R.Right - Tile.Left - 0.001) / w) - 1;
    huge = std::fabs(i0) > kHuge || std::fabs(i1) > kHuge;
  } else if (Tile.Left >= R.Right || Tile.Left + w <= R.Left) {
    return;
  }
  if (Tile.RepeatY) {
    j0 = std::floor((R.Top - Tile.Top + 0.001) / h);
    j1 = std::ceil((R.Bottom - Tile.Top - 0.001) / h) - 1;
    huge = huge || std::fabs(j0) > kHuge || std::fabs(j1) > kHuge;
  } else if (Tile.Top >= R.Bottom || Tile.Top + h <= R.Top) {
    return;
  }
  bool tooMany = false, many = false;
  if (!huge) {
    if (i1 < i0 || j1 < j0) return;
    const double count = (i1 - i0 + 1) * (j1 - j0 + 1);
    tooMany = count > 1024;
    many = count > MaxTiles;
  }
  c->SaveState();
  if (SquareClip || SquareCorners(E)) {
    c->IntersectClip(R);
  } else {
    std::unique_ptr<THtPath> p(E->BorderBoxPath(R));
    c->IntersectClip(p.get());
  }
  THtGradStops stops;
  // Resolved once for the size of one tile and shared by all of them.
  ResolveGradStops(E, w, h, stops);
  bool painted = false;
  if ((many && !tooMany) || (tooMany && !huge))
    painted = PaintGradientPattern(E, Tile, stops, int32_t(i0), int32_t(i1), int32_t(j0), int32_t(j1));
  if (!painted) {
    if (tooMany || huge) {
      const uint32_t avg = stops.AverageColor(w, h);
      if (avg >> 24) {
        TRectF f = R;
        // Along an axis that does not repeat, the colour may cover only the one tile's strip.
        if (!Tile.RepeatX) f.Left = std::max(f.Left, Tile.Left), f.Right = std::min(f.Right, Tile.Left + w);
        if (!Tile.RepeatY) f.Top = std::max(f.Top, Tile.Top), f.Bottom = std::min(f.Bottom, Tile.Top + h);
        std::unique_ptr<THtBrush> br(c->ClassType()->BrushClass()->Create(avg));
        c->FillRectangle(br.get(), f.Left, f.Top, f.Right - f.Left, f.Bottom - f.Top);
      }
    } else {
      for (int32_t j = int32_t(j0); j <= int32_t(j1); ++j)
        for (int32_t i = int32_t(i0); i <= int32_t(i1); ++i) {
          // Each place is worked out from the tile number rather than by adding up widths, so
          // rounding errors do not build up across the grid.
          const TRectF t{Tile.Left + i * w, Tile.Top + j * h, Tile.Left + i * w + w, Tile.Top + j * h + h};
          if (stops.IsElliptic()) {
            FillEllipticGradient(E, t, stops);
          } else {
            std::unique_ptr<THtBrush> br(GradientBrush(E, t, stops));
            c->FillRectangle(br.get(), t.Left, t.Top, w, h);
          }
        }
    }
  }
  c->RestoreState();
}

bool PaintGradientPattern(TElement* E, const THtGradientTile& Tile, const THtGradStops& Stops, int32_t I0, int32_t I1,
                          int32_t J0, int32_t J1) {
  // Draws the grid I0 .. I1 by J0 .. J1, both ends included, as copies of one image holding a
  // block of tiles. False means nothing was drawn and the caller has to paint another way. The
  // caller's clip cuts off what reaches beyond the area.
  THtCanvas* c = CanvasOf(E);
  const float w = Tile.Width, h = Tile.Height;
  if (!c || w < 1 || w > 2048 || h < 1 || h > 2048 || Stops.Colors.size() < 2 ||
      !THtDocumentConverter::ImageConverter())
    return false;
  constexpr int64_t kMaxPixels = 2400000;
  const int64_t cols = int64_t(I1) - I0 + 1, rows = int64_t(J1) - J0 + 1;
  // Starts at 3 pixels per unit and shrinks by 5% until the whole grid fits one image, but not
  // below 1. A grid of 100 by 20 tiles of 10 by 10 would be 3000 pixels wide at first; after eight
  // steps the scale is 1.99, a tile is 20 pixels and the image 2000 by 400.
  double scale = 3;
  int64_t tw = 0, th = 0;
  bool fits = false;
  for (;;) {
    tw = std::max<int64_t>(1, HtRound(w * scale));
    th = std::max<int64_t>(1, HtRound(h * scale));
    fits = cols * tw * rows * th <= kMaxPixels && cols * tw <= 2048 && rows * th <= 2048;
    if (fits || scale <= 1) break;
    scale = std::max(1.0, scale * 0.95);
  }
  if (tw > 2048 || th > 2048 || tw * th > kMaxPixels) return false;
  int64_t across = cols, down = rows;
  if (!fits) {
    // When the whole grid does not fit, the image holds a block of tiles that is drawn repeatedly.
    // For 1000 by 1000 tiles of 10 pixels the sides allow 204 by 204; that has too many pixels, so
    // across is halved to 102.
    across = std::min<int64_t>(cols, 2048 / tw);
    down = std::min<int64_t>(rows, 2048 / th);
    while (across * tw * down * th > kMaxPixels && !(across == 1 && down == 1)) {
      if (across < 2 || (down != 1 && across * tw < down * th)) down /= 2;
      else across /= 2;
    }
  }
  // Rounded up, so the last copies may run past the grid. An axis that does not repeat has one
  // tile, so across or down is 1 there and no extra tile appears.
  const int64_t nx = (cols + across - 1) / across, ny = (rows + down - 1) / down;
  if (nx * ny > 256) return false;
  // Fewer samples per pixel for large tiles, to bound the work: a tile of 300 by 300 pixels ends
  // at g = 1, since even 2 by 2 would take 360000 samples.
  int32_t g = 4;
  while (g > 1 && tw * th * g * g > 300000) --g;
  bool empty = false;
  THtImage* image = nullptr;
  try {
    image = GradientPatternImage(E->Document, Tile, Stops, int32_t(across), int32_t(down), int32_t(tw), int32_t(th), g,
                                 empty);
  } catch (const std::exception&) {
    image = nullptr;
  }
  // A wholly transparent tile counts as painted, otherwise the caller would go on to its other
  // ways of painting.
  if (empty) return true;
  if (!image) return false;
  platform::TStream* st = image->GetStream();
  const int64_t size = st ? st->Size() : 0;
  // The stream's size is counted once per copy drawn, so a large image is refused when it would be
  // repeated often.
  if (size * nx * ny > 16777216) return false;
  for (int64_t by = 0; by < ny; ++by)
    for (int64_t bx = 0; bx < nx; ++bx) {
      // A copy's right and bottom edges are computed just as the next copy's left and top, so
      // neighbours meet without gaps.
      const TRectF r{Tile.Left + float((bx * across + I0) * w), Tile.Top + float((by * down + J0) * h),
                     Tile.Left + float(((bx + 1) * across + I0) * w), Tile.Top + float(((by + 1) * down + J0) * h)};
      c->DrawImage(image, r, 1);
    }
  return true;
}

namespace {

// The exact bit pattern, so that the key tells apart floats that decimal text might round
// together.
uint32_t Bits(float F) {
  uint32_t u = 0;
  std::memcpy(&u, &F, sizeof u);
  return u;
}

std::string Hex(uint32_t V) {
  char b[12];
  std::snprintf(b, sizeof b, "%x", V);
  return b;
}

// Holds everything the image depends on. The tile's position is left out, so a moved background
// finds the same image again. A linear pattern of 4 by 2 tiles of 30 by 30 pixels with G = 4
// starts with 7200:30:30:4:2:4:0 after the prefix.
String PatternKey(const THtGradientTile& Tile, const THtGradStops& S, int32_t TA, int32_t TD, int32_t TW, int32_t TH,
                  int32_t G) {
  const int64_t pixels = int64_t(TA) * TW * int64_t(TD) * TH;
  std::string k = std::to_string(pixels);
  for (int64_t v : {int64_t(TW), int64_t(TH), int64_t(TA), int64_t(TD), int64_t(G), int64_t(S.Radial ? 1 : 0)})
    k += ":" + std::to_string(v);
  for (float f : {Tile.Width, Tile.Height, S.Angle, S.CX, S.CY, S.Radius, S.RadiusY}) k += ":" + Hex(Bits(f));
  for (size_t i = 0; i < S.Colors.size(); ++i) k += ":" + Hex(S.Colors[i]) + "." + Hex(Bits(S.Pos[i]));
  return String(kPatternPrefix) + platform::AsciiToString(k);
}

}  // namespace

// Finds or makes the image of TA by TD tiles, each TW by TH pixels. The image list keeps it, so
// callers must not delete it. Null with Empty set means there is nothing to draw; null without it
// means no image is to be had.
THtImage* GradientPatternImage(THtDocument* Doc, const THtGradientTile& Tile, const THtGradStops& Stops, int32_t TA,
                               int32_t TD, int32_t TW, int32_t TH, int32_t G, bool& Empty) {
  Empty = false;
  if (!Doc) return nullptr;
  THtImages* list = Doc->Images();
  const String key = PatternKey(Tile, Stops, TA, TD, TW, TH, G);
  int32_t index = 0;
  // The stored object may be null: an earlier failure, which is not tried again.
  if (list->Find(key, index)) return static_cast<THtImage*>(list->GetObject(index));
  const int64_t pixels = int64_t(TA) * TW * int64_t(TD) * TH;
  // Bounds the pixels of all pattern images in the document together. Nothing is stored in this
  // case.
  if (pixels + GradientPatternPixels(Doc) > 12000000) return nullptr;
  std::vector<uint32_t> tile;
  if (!Stops.Rasterize(Tile.Width, Tile.Height, TW, TH, G, tile)) {
    Empty = true;
    return nullptr;
  }
  const int32_t width = TA * TW, height = TD * TH;
  THtBitmapData bmp(width, height, 32);
  for (int32_t r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<uint32_t*>(bmp.Data().data() + size_t(r) * size_t(bmp.Stride()));
    // The first TH rows repeat the tile's row across the width; each later row copies a finished
    // one from the top block, so rows have to be built from the top down.
    if (r < TH) {
      for (int32_t a = 0; a < TA; ++a) std::memcpy(row + size_t(a) * TW, &tile[size_t(r) * TW], size_t(TW) * 4);
    } else {
      std::memcpy(row, bmp.Data().data() + size_t(r % TH) * size_t(bmp.Stride()), size_t(width) * 4);
    }
  }
  THtImage* image = nullptr;
  THtBytes png;
  auto conv = THtDocumentConverter::ImageConverter();
  THtCanvas* c = Doc->Surface;
  THtImageClass ic = c ? c->ClassType()->ImageClass() : nullptr;
  // Without a converter or canvas, or with a PNG over 800000 bytes, the image stays null.
  if (conv && ic && conv->EncodePNG(bmp, png) && png.size() <= 800000) {
    image = ic->CreateFromData(png);
    if (image && !image->IsLoaded()) {
      delete image;
      image = nullptr;
    }
  }
  // Stored even when null, so that the raster and encoding work is not repeated at each paint.
  list->AddObject(key, image);
  return image;
}

// Adds up the pixel counts at the front of the pattern keys, so no image has to be opened. Entries
// without an image count nothing.
int64_t GradientPatternPixels(THtDocument* Doc) {
  if (!Doc || !Doc->Images()) return 0;
  THtImages* list = Doc->Images();
  const size_t prefix = std::char_traits<char16_t>::length(kPatternPrefix);
  int64_t sum = 0;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const String& k = list->Get(i);
    if (!list->GetObject(i) || k.size() < prefix || k.compare(0, prefix, kPatternPrefix) != 0) continue;
    int64_t v = 0;
    // Reads up to the first colon; any other character that is not a digit makes the entry count
    // as 0, and the limit of 24 characters bounds the loop.
    for (size_t j = prefix; j < k.size() && j < prefix + 24 && k[j] != u':'; ++j) {
      if (k[j] < u'0' || k[j] > u'9') {
        v = 0;
        break;
      }
      v = v * 10 + (k[j] - u'0');
    }
    sum += v;
  }
  return sum;
}

}  // namespace vyk
