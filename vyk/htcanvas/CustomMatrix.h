// THtCustomMatrix, a matrix record on the heap, and THtCustomMatrixStack, a
// save/restore stack of them.
#pragma once

#include <memory>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

class THtCustomMatrix : public TObject {
 public:
  THtCustomMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
  static std::unique_ptr<THtCustomMatrix> CreateScaled(float ScaleX, float ScaleY);
  // Degrees.
  static std::unique_ptr<THtCustomMatrix> CreateRotation(float AAngle);

  THtMatrixData Matrix;

  void Reset() { Matrix.Reset(); }
  void Rotate(float Angle) { Matrix.Rotate(Angle); }
  void Scale(float ScaleX, float ScaleY) { Matrix.Scale(ScaleX, ScaleY); }
  void Translate(float dx, float dy) { Matrix.Translate(dx, dy); }
  bool Inverse() { return Matrix.Inverse(); }
  TRectF TransformRect(const TRectF& R) const { return Matrix.TransformRect(R); }
  TPointF TransformPoint(const TPointF& P) const { return Matrix.TransformPoint(P); }
  bool HasRotation() const { return Matrix.HasRotation(); }
  float Determinant() const;
  bool IsIdentity() const { return Matrix.Flags == mfIdentity; }
  void GetMatrixData(THtMatrixData& Data) const { Data = Matrix; }
  void Assign(const THtCustomMatrix& M) { Matrix = M.Matrix; }
  std::unique_ptr<THtCustomMatrix> Clone() const;
  void Multiply(const THtCustomMatrix& M) { Matrix.Multiply(M.Matrix); }
  void MultiplyData(const THtMatrixData& Data) { Matrix.Multiply(Data); }
  // Unlike the record's text, pieces lead with a blank and the scale is judged on the
  // values, not on the kind.
  String AsString(bool UsePX) const;
  String AsStringScaleRotate() const { return Matrix.AsStringScaleRotate(); }
};

// The list holds the saved matrices, oldest first; CurrentMatrix, the top, is never
// inside it.
class THtCustomMatrixStack : public THtObjectList {
 public:
  explicit THtCustomMatrixStack(bool AOwnsObjects);
  ~THtCustomMatrixStack() override;

  THtCustomMatrix* CurrentMatrix = nullptr;

  void Multiply(const THtMatrixData& M) { CurrentMatrix->Matrix.Multiply(M); }
  void SaveState();
  // Raises platform::EAssertionFailed when nothing is saved.
  void RestoreState();
};

}  // namespace vyk
