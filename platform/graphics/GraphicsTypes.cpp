#include "platform/graphics/GraphicsTypes.h"

#include <cmath>

namespace platform::graphics {

TAffine TAffine::Rotation(double Degrees) {
  const double r = Degrees * M_PI / 180;
  const double c = std::cos(r), s = std::sin(r);
  return {c, s, -s, c, 0, 0};
}

TAffine TAffine::Then(const TAffine& N) const {
  return {A11 * N.A11 + A12 * N.A21,      A11 * N.A12 + A12 * N.A22,      A21 * N.A11 + A22 * N.A21,
          A21 * N.A12 + A22 * N.A22,      Dx * N.A11 + Dy * N.A21 + N.Dx, Dx * N.A12 + Dy * N.A22 + N.Dy};
}

bool TAffine::Invertible() const {
  const double det = A11 * A22 - A12 * A21;
  return det != 0 && std::isfinite(det) && std::isfinite(1 / det);
}

TAffine TAffine::Inverted() const {
  if (!Invertible()) return {};
  const double det = A11 * A22 - A12 * A21;
  TAffine r{A22 / det, -A12 / det, -A21 / det, A11 / det, 0, 0};
  r.Dx = -(Dx * r.A11 + Dy * r.A21);
  r.Dy = -(Dx * r.A12 + Dy * r.A22);
  return r;
}

}  // namespace platform::graphics
