#include "vyk/htcanvas/MatrixData.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// Below this relative size the determinant is rounding noise of its two products.
constexpr double kSingularRatio = 1e-6;

}  // namespace

THtMatrixData HtIdentityMatrix() {
  THtMatrixData m;
  m.Reset();
  return m;
}

String HtMatrixNumber(float Value) { return HtFloatToStr(Value, 4); }

String HtMatrixFunctionText(const THtMatrixData& M) {
  String s = u"matrix(";
  for (int i = 0; i < 6; ++i) {
    if (i) s += u',';
    s += HtMatrixNumber(M.Data[i]);
  }
  return s + u")";
}

String HtTranslateText(float X, float Y, bool UsePX) {
  const std::u16string_view unit = UsePX ? u"px" : u"";
  String s = u"translate(";
  s += HtMatrixNumber(X);
  s += unit;
  s += u',';
  s += HtMatrixNumber(Y);
  s += unit;
  return s + u")";
}

String HtScaleText(float X, float Y) { return u"scale(" + HtMatrixNumber(X) + u"," + HtMatrixNumber(Y) + u")"; }

void THtMatrixData::Init(float a11, float a12, float a21, float a22, float a31, float a32) {
  Data[0] = a11;
  Data[1] = a12;
  Data[2] = a21;
  Data[3] = a22;
  Data[4] = a31;
  Data[5] = a32;
  UpdateFlags();
}

void THtMatrixData::Reset() {
  Data[0] = 1;
  Data[1] = 0;
  Data[2] = 0;
  Data[3] = 1;
  Data[4] = 0;
  Data[5] = 0;
  Flags = mfIdentity;
}

void THtMatrixData::UpdateFlags() {
  if (!HtWithin1e6(Data[1], 0) || !HtWithin1e6(Data[2], 0))
    Flags = mfRotation;
  else if (Data[0] < -0.0000001 || Data[3] < -0.0000001)
    Flags = mfNegativeScale;
  else if (!HtNearlyEqual(Data[0], 1) || !HtNearlyEqual(Data[3], 1))
    Flags = mfScale;
  else if (HtNearlyEqual(Data[4], 0) && HtNearlyEqual(Data[5], 0))
    Flags = mfIdentity;
  else
    Flags = mfTranslation;
}

void THtMatrixData::CreateRotation(float AAngle) {
  const double theta = static_cast<float>(AAngle * kDegToRad);
  const float c = static_cast<float>(std::cos(theta));
  const float s = static_cast<float>(std::sin(theta));
  Init(c, s, -s, c, 0, 0);
}

void THtMatrixData::Rotate(float Angle) {
  THtMatrixData r;
  r.CreateRotation(Angle);
  r.Multiply(*this);
  *this = r;
}

void THtMatrixData::Scale(float ScaleX, float ScaleY) {
  Data[0] *= ScaleX;
  Data[2] *= ScaleX;
  Data[4] *= ScaleX;
  Data[1] *= ScaleY;
  Data[3] *= ScaleY;
  Data[5] *= ScaleY;
  UpdateFlags();
}

void THtMatrixData::Translate(float dx, float dy) {
  Data[4] += dx;
  Data[5] += dy;
  if (Flags == mfIdentity && (!HtNearlyEqual(dx, 0) || !HtNearlyEqual(dy, 0))) Flags = mfTranslation;
}

void THtMatrixData::Multiply(const THtMatrixData& AM) {
  const THtMatrixData M = AM;  // the record may be its own argument
  const float o11 = Data[0], o12 = Data[1], o21 = Data[2], o22 = Data[3], o31 = Data[4], o32 = Data[5];
  switch (M.Flags) {
    case mfIdentity:
      return;
    case mfTranslation:
      // M's linear part counts as the identity.
      Data[4] = o31 + (M.Data[4] * o11 + M.Data[5] * o21);
      Data[5] = o32 + (M.Data[4] * o12 + M.Data[5] * o22);
      if (Flags == mfIdentity) Flags = mfTranslation;
      return;
    default:
      break;
  }
  Data[0] = M.Data[0] * o11 + M.Data[1] * o21;
  Data[1] = M.Data[0] * o12 + M.Data[1] * o22;
  Data[2] = M.Data[2] * o11 + M.Data[3] * o21;
  Data[3] = M.Data[2] * o12 + M.Data[3] * o22;
  Data[4] = M.Data[4] * o11 + M.Data[5] * o21 + o31;
  Data[5] = M.Data[4] * o12 + M.Data[5] * o22 + o32;
  if (M.Flags != mfRotation && (Flags == mfIdentity || Flags == mfTranslation))
    // A scale onto a plain translation stays a scale; only its sign is judged.
    Flags = (Data[0] < -0.00000001 || Data[3] < -0.00000001) ? mfNegativeScale : mfScale;
  else
    UpdateFlags();
}

void THtMatrixData::Adjoint() {
  const float o11 = Data[0], o12 = Data[1], o21 = Data[2], o22 = Data[3], o31 = Data[4], o32 = Data[5];
  Data[0] = o22;
  Data[1] = -o12;
  Data[2] = -o21;
  Data[3] = o11;
  Data[4] = o21 * o32 - o31 * o22;
  Data[5] = o31 * o12 - o11 * o32;
}

bool THtMatrixData::Inverse() {
  const float det = Data[0] * Data[3] - Data[1] * Data[2];
  // Deliberately judged against the matrix's own scale, not an absolute floor: a
  // valid small scale (0.005, det 0.000025) still inverts, while a determinant that
  // is only the rounding left over from two equal products does not.
  const double products = std::fabs(static_cast<double>(Data[0]) * Data[3]) +
                          std::fabs(static_cast<double>(Data[1]) * Data[2]);
  const float factor = 1.0f / det;
  bool singular = det == 0 || !std::isfinite(det) || !std::isfinite(factor) ||
                  std::fabs(static_cast<double>(det)) <= products * kSingularRatio;
  if (!singular) {
    THtMatrixData adjugate = *this;
    adjugate.Adjoint();  // keeps the old kind, which steers Multiply's short cuts
    THtMatrixData result;
    result.Init(factor, 0, 0, factor, 0, 0);
    result.Multiply(adjugate);
    result.UpdateFlags();
    singular = !std::all_of(std::begin(result.Data), std::end(result.Data), [](float v) { return std::isfinite(v); });
    if (!singular) {
      *this = result;
      return true;
    }
  }
  Reset();
  return false;
}

TPointF THtMatrixData::TransformPoint(const TPointF& P) const {
  return {P.X * Data[0] + P.Y * Data[2] + Data[4], P.X * Data[1] + P.Y * Data[3] + Data[5]};
}

TPoint THtMatrixData::TransformPoint(const TPoint& P) const {
  const TPointF f = TransformPoint(TPointF{static_cast<float>(P.X), static_cast<float>(P.Y)});
  return {HtRoundToInt(f.X), HtRoundToInt(f.Y)};
}

TRectF THtMatrixData::TransformRect(const TRectF& R) const {
  switch (Flags) {
    case mfIdentity:
      return R;
    case mfTranslation:
      return {R.Left + Data[4], R.Top + Data[5], R.Right + Data[4], R.Bottom + Data[5]};
    case mfScale:
      return {R.Left * Data[0] + Data[4], R.Top * Data[3] + Data[5], R.Right * Data[0] + Data[4],
              R.Bottom * Data[3] + Data[5]};
    default:
      break;
  }
  const TPointF p1 = TransformPoint(TPointF{R.Left, R.Top});
  const TPointF p2 = TransformPoint(TPointF{R.Right, R.Bottom});
  TRectF out{p1.X, p1.Y, p2.X, p2.Y};
  if (out.Left > out.Right) std::swap(out.Left, out.Right);
  if (out.Top > out.Bottom) std::swap(out.Top, out.Bottom);
  if (HtNearlyEqual(Data[1], 0) && HtNearlyEqual(Data[2], 0)) return out;
  for (const TPointF& p : {TransformPoint(TPointF{R.Left, R.Bottom}), TransformPoint(TPointF{R.Right, R.Top})}) {
    out.Left = std::min(out.Left, p.X);
    out.Right = std::max(out.Right, p.X);
    out.Top = std::min(out.Top, p.Y);
    out.Bottom = std::max(out.Bottom, p.Y);
  }
  return out;
}

float THtMatrixData::XScale() const { return std::fabs(Data[0]) + std::fabs(Data[1]); }

float THtMatrixData::YScale() const { return std::fabs(Data[2]) + std::fabs(Data[3]); }

float THtMatrixData::ScaleFactor() const { return static_cast<float>(std::hypot(Data[0], Data[1])); }

bool THtMatrixData::SameScaleRotate(const THtMatrixData* M) const {
  const THtMatrixData other = M ? *M : HtIdentityMatrix();
  for (int i = 0; i < 4; ++i)
    if (!HtWithin1e6(Data[i], other.Data[i])) return false;
  return true;
}

void THtMatrixData::Decompose(float& ScaleX, float& ScaleY, float& Shear, float& Angle) const {
  const double a11 = Data[0], a12 = Data[1], a21 = Data[2], a22 = Data[3];
  ScaleX = static_cast<float>(std::sqrt(a11 * a11 + a12 * a12));
  double e = a11, f = a12;
  if (ScaleX != 0) {
    e /= ScaleX;
    f /= ScaleX;
  }
  Shear = static_cast<float>(e * a21 + f * a22);
  const double dx = a21 - e * Shear, dy = a22 - f * Shear;
  ScaleY = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  if ((e * a22 - f * a21) * ScaleX * ScaleY < 0) ScaleY = -ScaleY;
  double angle = std::atan2(f, e) * kRadToDeg;
  if (angle < 0) angle += 360;
  Angle = static_cast<float>(angle);
}

float THtMatrixData::RotationAngle() const {
  float sx, sy, shear, angle;
  Decompose(sx, sy, shear, angle);
  return angle;
}

String THtMatrixData::AsString(bool UsePX) const {
  const bool scaled = Flags == mfScale || Flags == mfNegativeScale;
  if (Flags == mfRotation || (scaled && (Data[4] != 0 || Data[5] != 0))) return HtMatrixFunctionText(*this);
  String s;
  if (!HtNearlyEqual(Data[4], 0) || !HtNearlyEqual(Data[5], 0)) s += HtTranslateText(Data[4], Data[5], UsePX);
  if (scaled) s += u" " + HtScaleText(Data[0], Data[3]);
  return s;
}

String THtMatrixData::AsStringScaleRotate() const {
  if (Flags == mfRotation) {
    THtMatrixData linear = *this;
    linear.Data[4] = linear.Data[5] = 0;
    return HtMatrixFunctionText(linear);
  }
  if (!HtNearlyEqual(Data[0], 1) || !HtNearlyEqual(Data[3], 1)) return u" " + HtScaleText(Data[0], Data[3]);
  return String();
}

}  // namespace vyk
