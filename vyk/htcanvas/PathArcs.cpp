// The elliptic-arc geometry of the path classes: conversions between parametric and
// geometric angles, points on ellipses, Bézier approximations of arcs and the SVG
// endpoint-to-centre conversion (SVG 1.1, Implementation notes, F.6.5 and F.6.6).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Path.h"

namespace vyk {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kRadToDeg = 57.29577951308232;

// Beyond this magnitude (or NaN) a coordinate or radius is not taken as geometry.
constexpr double kUsableLimit = 1e9;

bool Usable(double V) { return !std::isnan(V) && std::fabs(V) <= kUsableLimit; }

// The common body of XEllipse and XCircle: the angle of the point with the other kind
// of angle, Ratio being Rx/Ry or Ry/Rx.
float ConvertEllipseAngle(float Angle, double Ratio) {
  // Deliberately a degenerate ellipse (both radii 0) keeps its angle instead of
  // answering NaN, which would spread into every point derived from it.
  if (std::isnan(Ratio)) Ratio = 1;
  double a = Angle;
  if (a < 0)
    a += kTwoPi;
  else if (a > kTwoPi)
    a -= kTwoPi;
  const double s = (a < kPi / 2 || a > 3 * kPi / 2) ? 1 : -1;
  double r = std::atan2(s * std::tan(a), s * Ratio);
  // atan2 answers within [-pi, pi], so these run once at most.
  while (r < 0) r += kTwoPi;
  while (r > kTwoPi) r -= kTwoPi;
  return static_cast<float>(r);
}

}  // namespace

float THtPathClassInfo::XEllipse(float Angle, float Rx, float Ry) const {
  return ConvertEllipseAngle(Angle, static_cast<double>(Rx) / Ry);
}

float THtPath::XCircle(float Angle, float Rx, float Ry) {
  return ConvertEllipseAngle(Angle, static_cast<double>(Ry) / Rx);
}

TPointF THtPath::GetPositionForAngle(double Angle, const TPointF& Center, float RadiusX, float RadiusY) {
  const double a = Angle * kPi / 180;
  return {static_cast<float>(Center.X + RadiusX * std::cos(a)), static_cast<float>(Center.Y + RadiusY * std::sin(a))};
}

void THtPath::ArctoBezier(float CX, float CY, float RX, float RY, double StartAngle, double SweepAngle,
                          TPointFArray& Pts) {
  if (SweepAngle == 0 || !std::isfinite(SweepAngle) || !std::isfinite(StartAngle)) return;
  // Turns beyond a full one draw the same ellipse again; bounding the sweep bounds the
  // number of segments whatever angle a caller passes.
  SweepAngle = std::clamp(SweepAngle, -kTwoPi, kTwoPi);
  const int n = static_cast<int>(std::ceil(std::fabs(SweepAngle) / (kPi / 2)));
  const double delta = SweepAngle / n;
  const double h = delta / 2;
  const double c = std::cos(h), s = std::sin(h);
  const double e = 4 * (1 - c) / 3;
  const double f = s - e * c / (s + 0.0001);
  // One segment centred on angle 0.
  const double px[4] = {c, c + e, c + e, c};
  const double py[4] = {-s, -f, f, s};
  Pts.assign(static_cast<size_t>(3 * n + 1), TPointF{});
  auto map = [&](double x, double y, double m) {
    const double cm = std::cos(m), sm = std::sin(m);
    return TPointF{static_cast<float>(CX + RX * (x * cm - y * sm)), static_cast<float>(CY + RY * (x * sm + y * cm))};
  };
  Pts[0] = map(px[0], py[0], StartAngle + h);
  for (int k = 0; k < n; ++k) {
    const double m = StartAngle + k * delta + h;
    for (int i = 1; i <= 3; ++i) Pts[static_cast<size_t>(3 * k + i)] = map(px[i], py[i], m);
  }
}

void THtPathClassInfo::CalcArc(float X0, float Y0, float X, float Y, float Rx, float Ry, float Phi, bool LargeFlag,
                               bool SweepFlag, float& CX, float& CY, float& AStart, float& ASweep) const {
  if ((X0 == X && Y0 == Y) || Rx == 0 || Ry == 0) {
    CX = X0;
    CY = Y0;
    AStart = ASweep = 0;
    return;
  }
  Rx = std::fabs(Rx);
  Ry = std::fabs(Ry);
  const float phi = Phi * static_cast<float>(kPi) / 180;
  const float cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const float dx2 = (X0 - X) / 2, dy2 = (Y0 - Y) / 2;
  const float x1 = cosPhi * dx2 + sinPhi * dy2;
  const float y1 = -sinPhi * dx2 + cosPhi * dy2;
  float rx2 = Rx * Rx, ry2 = Ry * Ry;
  const float x12 = x1 * x1, y12 = y1 * y1;
  const float lambda = HtNearlyEqual(rx2, 0) || HtNearlyEqual(ry2, 0) ? 0.0f : x12 / rx2 + y12 / ry2;
  if (lambda > 1) {
    const float k = std::sqrt(lambda);
    Rx *= k;
    Ry *= k;
    rx2 = Rx * Rx;
    ry2 = Ry * Ry;
  }
  const float q = (rx2 * ry2 - rx2 * y12 - ry2 * x12) / (rx2 * y12 + ry2 * x12);
  float factor = q <= 0 ? 0.0f : std::sqrt(q);
  if (LargeFlag == SweepFlag) factor = -factor;
  const float cx1 = factor * (Rx * y1 / Ry);
  const float cy1 = factor * -(Ry * x1 / Rx);
  CX = cosPhi * cx1 - sinPhi * cy1 + (X0 + X) / 2;
  CY = sinPhi * cx1 + cosPhi * cy1 + (Y0 + Y) / 2;
  const float ux = (x1 - cx1) / Rx, uy = (y1 - cy1) / Ry;
  const float vx = (-x1 - cx1) / Rx, vy = (-y1 - cy1) / Ry;
  const float ulen = std::hypot(ux, uy), vlen = std::hypot(vx, vy);
  float theta1 = std::acos(std::clamp(ux / ulen, -1.0f, 1.0f));
  if (uy < 0) theta1 = -theta1;
  if (theta1 < 0) theta1 += static_cast<float>(kTwoPi);
  float dtheta = std::acos(std::clamp((ux * vx + uy * vy) / (ulen * vlen), -1.0f, 1.0f));
  if (ux * vy - uy * vx < 0) dtheta = -dtheta;
  AStart = XEllipse(theta1, Rx, Ry);
  const float aend = XEllipse(theta1 + dtheta, Rx, Ry);
  ASweep = aend - AStart;
  if (!SweepFlag && ASweep > 0)
    ASweep -= static_cast<float>(kTwoPi);
  else if (SweepFlag && ASweep < 0)
    ASweep += static_cast<float>(kTwoPi);
  AStart = static_cast<float>(AStart * kRadToDeg);
  ASweep = static_cast<float>(ASweep * kRadToDeg);
}

bool THtPath::SvgArcRot0NeedsExact(double X0, double Y0, double X, double Y, double Rx, double Ry) {
  if (!Usable(X0) || !Usable(Y0) || !Usable(X) || !Usable(Y) || !Usable(Rx) || !Usable(Ry)) return true;
  if (X0 == X && Y0 == Y) return true;
  if (Rx < 1e-9 || Ry < 1e-9) return true;
  double g = (X0 - X) / 2 / Rx;
  double h = (Y0 - Y) / 2 / Ry;
  const double l = g * g + h * h;
  if (l < 1e-7) return true;
  const double m = std::sqrt(l);
  const double r = std::max(Rx, Ry);
  if ((m - 1) * r > 0.1 || 1.5e-8 * r / m > 0.1) return true;
  double t;
  if (l >= 1) {
    g /= m;
    h /= m;
    t = 0;
  } else {
    t = std::sqrt((1 - l) / l);
  }
  // How far the arc of the radii as written strays from the exact one at either end.
  auto deviation = [&](double a, double b) {
    const double e = std::hypot(Rx * a, Ry * b);
    if (e < 1e-9) return 0.0;
    return std::hypot(Rx * a * (Rx - e) / e, Ry * b * (Ry - e) / e);
  };
  return deviation(g - t * h, h + t * g) > 0.1 || deviation(-g - t * h, t * g - h) > 0.1;
}

TSvgArcKind THtPath::SvgArcToBeziers(double X0, double Y0, double X, double Y, double Rx, double Ry, double Phi,
                                     bool LargeFlag, bool SweepFlag, TPointFArray& Points) {
  Points.clear();
  if (!Usable(X0) || !Usable(Y0) || !Usable(X) || !Usable(Y)) return sakLine;
  if (X0 == X && Y0 == Y) return sakNone;
  if (!Usable(Rx) || !Usable(Ry) || !Usable(Phi) || std::fabs(Rx) < 1e-9 || std::fabs(Ry) < 1e-9) return sakLine;
  double rx = std::fabs(Rx), ry = std::fabs(Ry);
  const double phi = Phi * kPi / 180;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx2 = (X0 - X) / 2, dy2 = (Y0 - Y) / 2;
  const double x1 = cosPhi * dx2 + sinPhi * dy2;
  const double y1 = -sinPhi * dx2 + cosPhi * dy2;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  double factor;
  if (lambda > 1) {
    const double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
    factor = 0;
  } else {
    if (lambda < 1e-30) return sakLine;
    factor = std::sqrt((1 - lambda) / lambda);
  }
  if (LargeFlag == SweepFlag) factor = -factor;
  const double cx1 = factor * (rx * y1 / ry);
  const double cy1 = factor * -(ry * x1 / rx);
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (X0 + X) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (Y0 + Y) / 2;
  const double theta1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
  const double theta2 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
  double delta = theta2 - theta1;
  if (SweepFlag && delta < 0)
    delta += kTwoPi;
  else if (!SweepFlag && delta > 0)
    delta -= kTwoPi;
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 0.000001)));
  const double k = 4.0 / 3.0 * std::tan(delta / (4 * n));
  auto map = [&](double u, double v) {
    return TPointF{static_cast<float>(cx + rx * u * cosPhi - ry * v * sinPhi),
                   static_cast<float>(cy + rx * u * sinPhi + ry * v * cosPhi)};
  };
  Points.reserve(static_cast<size_t>(3 * n));
  for (int j = 0; j < n; ++j) {
    const double alpha = theta1 + j * delta / n;
    const double beta = theta1 + (j + 1) * delta / n;
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    const double cb = std::cos(beta), sb = std::sin(beta);
    Points.push_back(map(ca - k * sa, sa + k * ca));
    Points.push_back(map(cb + k * sb, sb - k * cb));
    Points.push_back(map(cb, sb));
  }
  Points.back() = {static_cast<float>(X), static_cast<float>(Y)};
  return sakCurves;
}

}  // namespace vyk
