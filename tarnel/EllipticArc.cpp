#include "tarnel/EllipticArc.h"

#include <cmath>
#include <utility>

namespace tarnel {

namespace {

// Truncated as arcs have always been drawn here: a quarter turn is a hair above
// kHalfPi, so a quarter arc takes two segments before the count is doubled.
constexpr double kTwoPi = 6.283185307;
constexpr double kHalfPi = 1.570796326;
constexpr double kSameAngle = 1e-11;
constexpr double kMaxError = 0.5;
constexpr int kMaxSegments = 1024;

// The cubic error tables of the method: [x < 0.25 or not][e0 or e1][term][constant].
constexpr double kCoefficients[2][2][4][4] = {{{{3.85268, -21.229, -0.330434, 0.0127842},
                                                {-1.61486, 0.706564, 0.225945, 0.263682},
                                                {-0.910164, 0.388383, 0.00551445, 0.00671814},
                                                {-0.630184, 0.192402, 0.0098871, 0.0102527}},
                                               {{-0.162211, 9.94329, 0.13723, 0.0124084},
                                                {-0.253135, 0.00187735, 0.0230286, 0.01264},
                                                {-0.0695069, -0.0437594, 0.0120636, 0.0163087},
                                                {-0.0328856, -0.00926032, -0.00173573, 0.00527385}}},
                                              {{{0.0899116, -19.2349, -4.11711, 0.183362},
                                                {0.138148, -1.45804, 1.32044, 1.38474},
                                                {0.230903, -0.450262, 0.219963, 0.414038},
                                                {0.0590565, -0.101062, 0.0430592, 0.0204699}},
                                               {{0.0164649, 9.89394, 0.0919496, 0.00760802},
                                                {0.0191603, -0.0322058, 0.0134667, -0.0825018},
                                                {0.0156192, -0.017535, 0.00326508, -0.228157},
                                                {-0.0236752, 0.0405821, -0.0173086, 0.176187}}}};
constexpr double kSafety[4] = {0.001, 4.98, 0.207, 0.0067};

double Rational(double x, const double (&c)[4]) { return (x * (x * c[0] + c[1]) + c[2]) / (x + c[3]); }

struct TEllipse {
  double Cx, Cy, Rx, Ry;

  vyk::TPointF At(double Eta) const {
    return {static_cast<float>(Cx + Rx * std::cos(Eta)), static_cast<float>(Cy + Ry * std::sin(Eta))};
  }

  // Upper bound of the distance between the cubic curve over [EtaA, EtaB] and the arc.
  double Error(double EtaA, double EtaB) const {
    const double x = Ry / Rx;
    const double eta = (EtaA + EtaB) / 2;
    const double cos2 = std::cos(2 * eta), cos4 = std::cos(4 * eta), cos6 = std::cos(6 * eta);
    const auto& set = kCoefficients[x < 0.25 ? 0 : 1];
    const double e0 = Rational(x, set[0][0]) + cos2 * Rational(x, set[0][1]) + cos4 * Rational(x, set[0][2]) +
                      cos6 * Rational(x, set[0][3]);
    const double e1 = Rational(x, set[1][0]) + cos2 * Rational(x, set[1][1]) + cos4 * Rational(x, set[1][2]) +
                      cos6 * Rational(x, set[1][3]);
    return Rational(x, kSafety) * Rx * std::exp(e0 + e1 * (EtaB - EtaA));
  }

  // The parametric angle of the point at geometric angle Theta.
  double Parametric(double Theta) const { return std::atan2(std::sin(Theta) / Ry, std::cos(Theta) / Rx); }
};

// Twice the first power of two whose segments all stay within the error, or the most.
int SegmentCount(const TEllipse& E, double Eta1, double Eta2) {
  int n = 1;
  bool found = false;
  while (!found && n < kMaxSegments) {
    const double dEta = (Eta2 - Eta1) / n;
    if (dEta <= kHalfPi) {
      double etaB = Eta1;
      found = true;
      for (int i = 0; found && i < n; ++i) {
        const double etaA = etaB;
        etaB += dEta;
        found = E.Error(etaA, etaB) <= kMaxError;
      }
    }
    n <<= 1;
  }
  return n;
}

void Push(teaDrawArray& Commands, tcaRes Res, vyk::TPointF P) { Commands.push_back({Res, {P, {}, {}}}); }

}  // namespace

bool BuildEllipticArc(double CenterX, double CenterY, double Width, double Height, double StartX, double StartY,
                      double EndX, double EndY, bool Clockwise, int32_t Kind, teaDrawArray& Commands) {
  Commands.clear();
  const TEllipse e{CenterX, CenterY, (Width - 1) / 2, (Height - 1) / 2};
  double theta1 = std::atan2(StartY - CenterY, StartX - CenterX);
  double theta2 = std::atan2(EndY - CenterY, EndX - CenterX);
  if (!Clockwise) std::swap(theta1, theta2);
  const double eta1 = e.Parametric(theta1);
  double eta2 = e.Parametric(theta2);
  eta2 -= kTwoPi * std::floor((eta2 - eta1) / kTwoPi);
  if (std::fabs(eta2 - eta1) < kSameAngle) eta2 += kTwoPi;  // the whole ellipse

  const vyk::TPointF p1 = e.At(eta1), p2 = e.At(eta2);
  const vyk::TPointF centre{static_cast<float>(CenterX), static_cast<float>(CenterY)};
  const int n = SegmentCount(e, eta1, eta2);

  switch (Kind) {
    case eakArc:
      Push(Commands, caMoveto, p1);
      break;
    case eakArcTo:
      Push(Commands, caLine, Clockwise ? p1 : p2);
      Push(Commands, caMoveto, p1);
      break;
    case eakPie:
      Push(Commands, caMoveto, centre);
      Push(Commands, caLine, p1);
      break;
    case eakChord:
      Push(Commands, caMoveto, p1);
      break;
    default:
      break;
  }

  const double dEta = (eta2 - eta1) / n;
  const double t = std::tan(dEta / 2);
  const double alpha = std::sin(dEta) * (std::sqrt(4 + 3 * t * t) - 1) / 3;
  double etaB = eta1;
  double cosB = std::cos(etaB), sinB = std::sin(etaB);
  for (int i = 0; i < n; ++i) {
    const double etaA = etaB, cosA = cosB, sinA = sinB;
    etaB = etaA + dEta;
    cosB = std::cos(etaB);
    sinB = std::sin(etaB);
    const double ax = e.Cx + e.Rx * cosA, ay = e.Cy + e.Ry * sinA;
    const double bx = e.Cx + e.Rx * cosB, by = e.Cy + e.Ry * sinB;
    const double adx = -e.Rx * sinA, ady = e.Ry * cosA;
    const double bdx = -e.Rx * sinB, bdy = e.Ry * cosB;
    teaDrawtype curve{caCurve,
                      {{static_cast<float>(ax + alpha * adx), static_cast<float>(ay + alpha * ady)},
                       {static_cast<float>(bx - alpha * bdx), static_cast<float>(by - alpha * bdy)},
                       {static_cast<float>(bx), static_cast<float>(by)}}};
    Commands.push_back(curve);
  }

  switch (Kind) {
    case eakArcTo:
      Push(Commands, caPosition, Clockwise ? p2 : p1);
      break;
    case eakPie:
      Push(Commands, caLine, centre);
      break;
    case eakChord:
      Push(Commands, caLine, p1);
      break;
    default:
      break;
  }
  return Commands.size() > 1;
}

}  // namespace tarnel
