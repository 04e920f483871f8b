// THtMatrixData: the 2-D affine matrix of every transform of the library, with its
// kind kept current so that composition and rectangle mapping can take short cuts.
//
// Points are row vectors: (x, y) maps to (x*a11 + y*a21 + a31, x*a12 + y*a22 + a32).
// `Multiply`(M) applies M before the matrix it is called on; `Rotate`, `Scale` and
// `Translate` apply after it.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

// The kind of a matrix, from the least to the most general: one value, not a set.
// mfRotation stands for any matrix with a rotation or shear part.
enum THtMatrixFlag : uint8_t {
  mfIdentity,
  mfTranslation,
  mfScale,
  mfNegativeScale,
  mfRotation,
};

struct THtMatrixData;
// Optional matrices: none stands for the identity.
using PHtMatrixData = THtMatrixData*;

struct THtMatrixData {
  // a11, a12, a21, a22, a31, a32. A fresh record is all zero with the identity's
  // kind; Reset or Init makes it usable.
  float Data[6] = {0, 0, 0, 0, 0, 0};
  THtMatrixFlag Flags = mfIdentity;

  float a11() const { return Data[0]; }
  float a12() const { return Data[1]; }
  float a21() const { return Data[2]; }
  float a22() const { return Data[3]; }
  float a31() const { return Data[4]; }
  float a32() const { return Data[5]; }

  void Init(float a11, float a12, float a21, float a22, float a31, float a32);
  void Reset();
  void UpdateFlags();
  // Degrees.
  void CreateRotation(float AAngle);
  void Rotate(float Angle);
  void Scale(float ScaleX, float ScaleY);
  void Translate(float dx, float dy);
  void Multiply(const THtMatrixData& M);
  void Adjoint();
  // False (and the identity) when the matrix cannot be inverted.
  bool Inverse();

  TPointF TransformPoint(const TPointF& P) const;
  TPoint TransformPoint(const TPoint& P) const;
  TRectF TransformRect(const TRectF& R) const;

  bool HasRotation() const { return Flags == mfRotation; }
  float XScale() const;
  float YScale() const;
  float ScaleFactor() const;
  bool SameScaleRotate(const THtMatrixData* M) const;
  void Decompose(float& ScaleX, float& ScaleY, float& Shear, float& Angle) const;
  float RotationAngle() const;

  // SVG/CSS transform text.
  String AsString(bool UsePX) const;
  String AsStringScaleRotate() const;
};

// The identity record.
THtMatrixData HtIdentityMatrix();

// The short number form of transform text: at most four decimals, no "0" before the
// point, trailing zeros dropped.
String HtMatrixNumber(float Value);
// Pieces of transform text: "matrix(a11,a12,a21,a22,a31,a32)", "translate(x,y)" (with
// px units when asked) and "scale(x,y)".
String HtMatrixFunctionText(const THtMatrixData& M);
String HtTranslateText(float X, float Y, bool UsePX);
String HtScaleText(float X, float Y);

}  // namespace vyk
