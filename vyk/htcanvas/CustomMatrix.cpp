#include "vyk/htcanvas/CustomMatrix.h"

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasMath.h"

namespace vyk {

THtCustomMatrix::THtCustomMatrix(float m11, float m12, float m21, float m22, float dx, float dy) {
  Matrix.Init(m11, m12, m21, m22, dx, dy);
}

std::unique_ptr<THtCustomMatrix> THtCustomMatrix::CreateScaled(float ScaleX, float ScaleY) {
  return std::make_unique<THtCustomMatrix>(ScaleX, 0, 0, ScaleY, 0, 0);
}

std::unique_ptr<THtCustomMatrix> THtCustomMatrix::CreateRotation(float AAngle) {
  THtMatrixData r;
  r.CreateRotation(AAngle);
  return std::make_unique<THtCustomMatrix>(r.a11(), r.a12(), r.a21(), r.a22(), 0, 0);
}

float THtCustomMatrix::Determinant() const { return Matrix.a11() * Matrix.a22() - Matrix.a12() * Matrix.a21(); }

std::unique_ptr<THtCustomMatrix> THtCustomMatrix::Clone() const {
  auto copy = std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0);
  copy->Matrix = Matrix;
  return copy;
}

String THtCustomMatrix::AsString(bool UsePX) const {
  if (Matrix.Flags == mfRotation) return HtMatrixFunctionText(Matrix);
  String s;
  if (!HtNearlyEqual(Matrix.a31(), 0) || !HtNearlyEqual(Matrix.a32(), 0))
    s += u" " + HtTranslateText(Matrix.a31(), Matrix.a32(), UsePX);
  if (!HtNearlyEqual(Matrix.a11(), 1) || !HtNearlyEqual(Matrix.a22(), 1))
    s += u" " + HtScaleText(Matrix.a11(), Matrix.a22());
  return s;
}

THtCustomMatrixStack::THtCustomMatrixStack(bool AOwnsObjects)
    : THtObjectList(AOwnsObjects), CurrentMatrix(new THtCustomMatrix(1, 0, 0, 1, 0, 0)) {}

THtCustomMatrixStack::~THtCustomMatrixStack() { delete CurrentMatrix; }

void THtCustomMatrixStack::SaveState() {
  auto copy = CurrentMatrix->Clone();
  Add(CurrentMatrix);
  CurrentMatrix = copy.release();
}

void THtCustomMatrixStack::RestoreState() {
  if (Count() == 0) throw platform::EAssertionFailed();
  auto* saved = static_cast<THtCustomMatrix*>(Last());
  Extract(saved);
  delete CurrentMatrix;
  CurrentMatrix = saved;
}

}  // namespace vyk
