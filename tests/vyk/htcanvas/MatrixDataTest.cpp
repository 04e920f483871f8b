#include "vyk/htcanvas/MatrixData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/CustomMatrix.h"

namespace vyk {
namespace {

using tests::MatrixText;
using tests::RectText;

using tests::M;

const char* KindName(THtMatrixFlag f) {
  static const char* const names[] = {"identity", "translation", "scale", "negative scale", "rotation"};
  return names[f];
}

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

TEST(THtMatrixData, FreshRecordIsZeroWithTheIdentityKind) {
  THtMatrixData m;
  EXPECT_EQ(MatrixText(m), "(0,0,0,0,0,0)");
  EXPECT_EQ(m.Flags, mfIdentity);
  m.Reset();
  EXPECT_EQ(MatrixText(m), "(1,0,0,1,0,0)");
}

TEST(THtMatrixData, InitKeepsTheKind) {
  struct Case {
    float a[6];
    THtMatrixFlag kind;
  };
  const Case cases[] = {
      {{1, 0, 0, 1, 0, 0}, mfIdentity},
      {{1, 0, 0, 1, 0.00005f, 0}, mfIdentity},         // translation within the tolerance
      {{1, 0, 0, 1, 0.001f, 0}, mfTranslation},
      {{1, 0, 0, 1, 0, -3}, mfTranslation},
      {{1.00005f, 0, 0, 1, 0, 0}, mfIdentity},         // scale within the tolerance
      {{0.5f, 0.0000005f, 0, 0.5f, 0, 0}, mfScale},    // shear within 1e-6
      {{1, 0.000002f, 0, 1, 0, 0}, mfRotation},        // shear beyond 1e-6
      {{1, 0, -0.5f, 1, 0, 0}, mfRotation},
      {{-0.00000005f, 0, 0, 1, 0, 0}, mfScale},        // above -1e-7: not negative
      {{-0.0000002f, 0, 0, 1, 0, 0}, mfNegativeScale},
      {{1, 0, 0, -1, 0, 0}, mfNegativeScale},
      {{2, 0, 0, 2, 5, 5}, mfScale},
  };
  for (const Case& c : cases) {
    const THtMatrixData m = M(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5]);
    EXPECT_EQ(KindName(m.Flags), std::string(KindName(c.kind))) << MatrixText(m);
  }
}

TEST(THtMatrixData, TranslateChangesOnlyAnIdentityKind) {
  THtMatrixData m = HtIdentityMatrix();
  m.Translate(0.00001f, 0);
  EXPECT_FLOAT_EQ(m.a31(), 0.00001f);
  EXPECT_EQ(m.Flags, mfIdentity);
  m.Translate(3, 4);
  EXPECT_EQ(m.Flags, mfTranslation);
  THtMatrixData s = M(2, 0, 0, 2, 0, 0);
  s.Translate(3, 4);
  EXPECT_EQ(s.Flags, mfScale);
  EXPECT_EQ(MatrixText(s), "(2,0,0,2,3,4)");
}

TEST(THtMatrixData, ScaleAppliesAfterTheMatrix) {
  THtMatrixData m = M(1, 0, 0, 1, 10, 20);
  m.Scale(2, 3);
  EXPECT_EQ(MatrixText(m), "(2,0,0,3,20,60)");
  EXPECT_EQ(m.Flags, mfScale);
}

TEST(THtMatrixData, MultiplyAppliesTheArgumentFirst) {
  // A translation by (10, 0) times a scale by 2: (1, 1) scales to (2, 2), then moves.
  THtMatrixData m = M(1, 0, 0, 1, 10, 0);
  m.Multiply(M(2, 0, 0, 2, 0, 0));
  const TPointF p = m.TransformPoint(TPointF{1, 1});
  EXPECT_FLOAT_EQ(p.X, 12);
  EXPECT_FLOAT_EQ(p.Y, 2);
  EXPECT_EQ(m.Flags, mfScale);

  // The other way round the translation is scaled too.
  THtMatrixData n = M(2, 0, 0, 2, 0, 0);
  n.Multiply(M(1, 0, 0, 1, 10, 0));
  EXPECT_EQ(MatrixText(n), "(2,0,0,2,20,0)");
}

TEST(THtMatrixData, MultiplyKeepsTheKind) {
  struct Case {
    THtMatrixData receiver, argument;
    const char* product;
    THtMatrixFlag kind;
  };
  const Case cases[] = {
      {HtIdentityMatrix(), M(0.5f, 0, 0, 2, 0, 0), "(.5,0,0,2,0,0)", mfScale},
      {HtIdentityMatrix(), M(-1, 0, 0, 1, 0, 0), "(-1,0,0,1,0,0)", mfNegativeScale},
      {HtIdentityMatrix(), M(1, 0, 0, 1, 4, 5), "(1,0,0,1,4,5)", mfTranslation},
      {M(2, 0, 0, 2, 1, 1), HtIdentityMatrix(), "(2,0,0,2,1,1)", mfScale},
      {M(1, 0, 0, 1, 3, 0), M(-1, 0, 0, 1, 0, 0), "(-1,0,0,1,3,0)", mfNegativeScale},
      {M(2, 0, 0, 2, 0, 0), M(0.5f, 0, 0, 0.5f, 0, 0), "(1,0,0,1,0,0)", mfIdentity},
      {M(0, 1, -1, 0, 0, 0), M(0, -1, 1, 0, 0, 0), "(1,0,0,1,0,0)", mfIdentity},
  };
  for (const Case& c : cases) {
    THtMatrixData m = c.receiver;
    m.Multiply(c.argument);
    EXPECT_EQ(MatrixText(m), c.product);
    EXPECT_EQ(KindName(m.Flags), std::string(KindName(c.kind))) << c.product;
  }
}

TEST(THtMatrixData, MultiplyByItself) {
  THtMatrixData m = M(2, 0, 0, 3, 1, 1);
  m.Multiply(m);
  EXPECT_EQ(MatrixText(m), "(4,0,0,9,3,4)");
}

TEST(THtMatrixData, RotateAppliesAfterTheMatrix) {
  THtMatrixData m = HtIdentityMatrix();
  m.Rotate(90);
  EXPECT_EQ(MatrixText(m), "(0,1,-1,0,0,0)");
  EXPECT_EQ(m.Flags, mfRotation);

  THtMatrixData t = M(1, 0, 0, 1, 10, 0);
  t.Rotate(90);  // (0, 0) moves to (10, 0), then turns to (0, 10)
  const TPointF p = t.TransformPoint(TPointF{0, 0});
  EXPECT_NEAR(p.X, 0, 1e-5);
  EXPECT_NEAR(p.Y, 10, 1e-5);

  THtMatrixData s = M(2, 0, 0, 3, 4, 5);
  s.Rotate(0);
  EXPECT_EQ(MatrixText(s), "(2,0,0,3,4,5)");
  EXPECT_EQ(s.Flags, mfScale);

  THtMatrixData half = HtIdentityMatrix();
  half.Rotate(180);
  EXPECT_EQ(half.Flags, mfNegativeScale);
}

TEST(THtMatrixData, Inverse) {
  struct Case {
    THtMatrixData m;
    bool ok;
    const char* inverse;
  };
  const Case cases[] = {
      {M(2, 0, 0, 4, 10, 20), true, "(.5,0,0,.25,-5,-5)"},
      {M(1, 0, 0, 1, 10, 20), true, "(1,0,0,1,-10,-20)"},
      {M(0, 1, -1, 0, 5, 0), true, "(0,-1,1,0,0,5)"},
      {M(-1, 0, 0, 1, 3, 0), true, "(-1,0,0,1,3,0)"},
      // A valid small scale inverts: its determinant is small but not negligible.
      {M(0.005f, 0, 0, 0.005f, 1, 1), true, "(200,0,0,200,-200,-200)"},
      {M(0.00390625f, 0, 0, 0.0078125f, 0, 0), true, "(256,0,0,128,0,0)"},  // det 2^-15
      // Singular: no inverse, the identity instead.
      {M(1, 2, 2, 4, 5, 5), false, "(1,0,0,1,0,0)"},
      {M(0, 0, 0, 0, 5, 5), false, "(1,0,0,1,0,0)"},
      {M(3, 6, 1, 2.0000002f, 0, 0), false, "(1,0,0,1,0,0)"},
      {M(NAN, 0, 0, 1, 0, 0), false, "(1,0,0,1,0,0)"},
      {M(INFINITY, 0, 0, 1, 0, 0), false, "(1,0,0,1,0,0)"},
      // 1/det would overflow a Single.
      {M(1e-20f, 0, 0, 1e-19f, 0, 0), false, "(1,0,0,1,0,0)"},
  };
  for (const Case& c : cases) {
    THtMatrixData m = c.m;
    const std::string before = MatrixText(m);
    EXPECT_EQ(m.Inverse(), c.ok) << before;
    EXPECT_EQ(MatrixText(m), c.inverse) << before;
    if (!c.ok) {
      EXPECT_EQ(m.Flags, mfIdentity);
    }
  }
}

TEST(THtMatrixData, InverseUndoesTheMatrix) {
  const THtMatrixData samples[] = {M(0.005f, 0, 0, 0.005f, 3, 4), M(0.866f, 0.5f, -0.5f, 0.866f, 12, -7),
                                   M(3, 1, 2, 5, -40, 9), M(-2, 0, 0, 0.5f, 1, 1)};
  for (const THtMatrixData& m : samples) {
    THtMatrixData inv = m;
    ASSERT_TRUE(inv.Inverse()) << MatrixText(m);
    const TPointF p = inv.TransformPoint(m.TransformPoint(TPointF{17, -23}));
    EXPECT_NEAR(p.X, 17, 1e-3) << MatrixText(m);
    EXPECT_NEAR(p.Y, -23, 1e-3) << MatrixText(m);
  }
}

TEST(THtMatrixData, Adjoint) {
  THtMatrixData m = M(2, 0, 0, 4, 10, 20);
  m.Adjoint();
  EXPECT_EQ(MatrixText(m), "(4,0,0,2,-40,-40)");
  EXPECT_EQ(m.Flags, mfScale);  // left as it was
}

TEST(THtMatrixData, TransformPoint) {
  const THtMatrixData m = M(1, 0, 0, 1, 0.5f, 1.5f);
  const TPoint p = m.TransformPoint(TPoint{2, 2});  // (2.5, 3.5): halves go to even
  EXPECT_EQ(p.X, 2);
  EXPECT_EQ(p.Y, 4);
  const TPoint far = M(1e30f, 0, 0, -1e30f, 0, 0).TransformPoint(TPoint{1, 1});
  EXPECT_EQ(far.X, INT32_MAX);  // held at the ends of the range
  EXPECT_EQ(far.Y, INT32_MIN);
  // The point form ignores the kind: a stale kind still maps with every coefficient.
  THtMatrixData stale = HtIdentityMatrix();
  stale.Data[4] = 7;
  EXPECT_FLOAT_EQ(stale.TransformPoint(TPointF{1, 1}).X, 8);
}

TEST(THtMatrixData, TransformRect) {
  THtMatrixData r90 = HtIdentityMatrix();
  r90.Rotate(90);
  THtMatrixData r45 = HtIdentityMatrix();
  r45.Rotate(45);
  struct Case {
    THtMatrixData m;
    TRectF r;
    const char* out;
  };
  const Case cases[] = {
      {HtIdentityMatrix(), {0, 0, 10, 10}, "(0,0,10,10)"},
      {M(1, 0, 0, 1, 5, -5), {0, 0, 10, 10}, "(5,-5,15,5)"},
      {M(2, 0, 0, 3, 1, 1), {0, 0, 10, 10}, "(1,1,21,31)"},
      // A scale does not reorder the edges of an inverted rectangle.
      {M(2, 0, 0, 2, 0, 0), {10, 10, 0, 0}, "(20,20,0,0)"},
      {M(-1, 0, 0, 1, 0, 0), {0, 0, 10, 10}, "(-10,0,0,10)"},
      {r90, {0, 0, 10, 10}, "(-10,0,0,10)"},
      // Four corners: the bounding box of the turned square.
      {r45, {0, 0, 10, 10}, "(-7.0711,0,7.0711,14.1421)"},
  };
  for (const Case& c : cases) EXPECT_EQ(RectText(c.m.TransformRect(c.r)), c.out) << MatrixText(c.m);
}

TEST(THtMatrixData, ScalesAndDecompose) {
  const THtMatrixData m = M(3, 4, -8, 6, 1, 1);  // scale 5 and 10, rotated
  EXPECT_FLOAT_EQ(m.XScale(), 7);
  EXPECT_FLOAT_EQ(m.YScale(), 14);
  EXPECT_FLOAT_EQ(m.ScaleFactor(), 5);
  float sx, sy, shear, angle;
  m.Decompose(sx, sy, shear, angle);
  EXPECT_FLOAT_EQ(sx, 5);
  EXPECT_FLOAT_EQ(sy, 10);
  EXPECT_NEAR(shear, 0, 1e-6);
  EXPECT_NEAR(angle, 53.1301, 1e-3);

  THtMatrixData flipped = M(1, 0, 0, -2, 0, 0);
  flipped.Decompose(sx, sy, shear, angle);
  EXPECT_FLOAT_EQ(sy, -2);
  EXPECT_FLOAT_EQ(angle, 0);

  THtMatrixData r = HtIdentityMatrix();
  r.Rotate(-90);
  EXPECT_NEAR(r.RotationAngle(), 270, 1e-4);  // kept in [0, 360)

  THtMatrixData huge = M(2e38f, 1e38f, 0, 1, 0, 0);
  EXPECT_TRUE(std::isfinite(huge.ScaleFactor()));  // a hypotenuse without overflow
}

TEST(THtMatrixData, SameScaleRotateIgnoresTranslation) {
  const THtMatrixData a = M(2, 0.5f, 0, 2, 10, 10);
  const THtMatrixData b = M(2, 0.5000005f, 0, 2, -3, 7);
  const THtMatrixData c = M(2, 0.50001f, 0, 2, 10, 10);
  EXPECT_TRUE(a.SameScaleRotate(&b));
  EXPECT_FALSE(a.SameScaleRotate(&c));
  EXPECT_TRUE(M(1, 0, 0, 1, 5, 5).SameScaleRotate(nullptr));
  EXPECT_FALSE(a.SameScaleRotate(nullptr));
}

TEST(THtMatrixData, TextForms) {
  struct Case {
    THtMatrixData m;
    const char* plain;
    const char* px;
    const char* scaleRotate;
  };
  THtMatrixData r90 = HtIdentityMatrix();
  r90.Rotate(90);
  r90.Translate(0.5f, 1.23456f);
  const Case cases[] = {
      {HtIdentityMatrix(), "", "", ""},
      {M(1, 0, 0, 1, 10.5f, 0), "translate(10.5,0)", "translate(10.5px,0px)", ""},
      {M(2, 0, 0, 3, 0, 0), " scale(2,3)", " scale(2,3)", " scale(2,3)"},
      {M(2, 0, 0, 3, 5, 0), "matrix(2,0,0,3,5,0)", "matrix(2,0,0,3,5,0)", " scale(2,3)"},
      {M(-1, 0, 0, 1, 0, 0), " scale(-1,1)", " scale(-1,1)", " scale(-1,1)"},
      // A scale kind with a translation inside the tolerance still writes a matrix.
      {M(2, 0, 0, 2, 0.00001f, 0), "matrix(2,0,0,2,0,0)", "matrix(2,0,0,2,0,0)", " scale(2,2)"},
      {r90, "matrix(0,1,-1,0,.5,1.2346)", "matrix(0,1,-1,0,.5,1.2346)", "matrix(0,1,-1,0,0,0)"},
      {M(1, 0, 0, 1, -0.25f, 2.00001f), "translate(-.25,2)", "translate(-.25px,2px)", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(c.m.AsString(false)), c.plain) << MatrixText(c.m);
    EXPECT_EQ(Utf8(c.m.AsString(true)), c.px) << MatrixText(c.m);
    EXPECT_EQ(Utf8(c.m.AsStringScaleRotate()), c.scaleRotate) << MatrixText(c.m);
  }
}

TEST(THtCustomMatrix, TextFormLeadsWithBlanksAndJudgesScaleByValue) {
  EXPECT_EQ(Utf8(THtCustomMatrix(2, 0, 0, 3, 5, 0).AsString(false)), " translate(5,0) scale(2,3)");
  EXPECT_EQ(Utf8(THtCustomMatrix(1, 0, 0, 1, 5, 0).AsString(true)), " translate(5px,0px)");
  EXPECT_EQ(Utf8(THtCustomMatrix(1, 0, 0, 1, 0, 0).AsString(false)), "");
  EXPECT_EQ(Utf8(THtCustomMatrix(0, 1, -1, 0, 2, 3).AsString(true)), "matrix(0,1,-1,0,2,3)");
  // A kind left stale by direct writes: the object still writes the scale it holds.
  THtCustomMatrix stale(1, 0, 0, 1, 0, 0);
  stale.Matrix.Data[0] = 2;
  EXPECT_EQ(Utf8(stale.AsString(false)), " scale(2,1)");
  EXPECT_EQ(Utf8(stale.Matrix.AsString(false)), "");
}

TEST(THtCustomMatrix, Operations) {
  auto scaled = THtCustomMatrix::CreateScaled(2, 4);
  EXPECT_FLOAT_EQ(scaled->Determinant(), 8);
  EXPECT_FALSE(scaled->IsIdentity());
  auto copy = scaled->Clone();
  copy->Translate(1, 1);
  EXPECT_EQ(MatrixText(scaled->Matrix), "(2,0,0,4,0,0)");
  EXPECT_EQ(MatrixText(copy->Matrix), "(2,0,0,4,1,1)");
  scaled->Assign(*copy);
  THtMatrixData out;
  scaled->GetMatrixData(out);
  EXPECT_EQ(MatrixText(out), "(2,0,0,4,1,1)");
  EXPECT_EQ(out.Flags, mfScale);
  auto turn = THtCustomMatrix::CreateRotation(90);
  EXPECT_TRUE(turn->HasRotation());
  turn->Multiply(*THtCustomMatrix::CreateRotation(-90));
  EXPECT_TRUE(turn->IsIdentity());
  ASSERT_TRUE(copy->Inverse());
  EXPECT_EQ(MatrixText(copy->Matrix), "(.5,0,0,.25,-.5,-.25)");
}

TEST(THtCustomMatrixStack, SavesAndRestoresCopies) {
  THtCustomMatrixStack stack(true);
  EXPECT_TRUE(stack.CurrentMatrix->IsIdentity());
  stack.Multiply(M(2, 0, 0, 2, 0, 0));
  THtCustomMatrix* before = stack.CurrentMatrix;
  stack.SaveState();
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Get(0), before);
  EXPECT_NE(stack.CurrentMatrix, before);
  stack.Multiply(M(1, 0, 0, 1, 5, 5));
  EXPECT_EQ(MatrixText(stack.CurrentMatrix->Matrix), "(2,0,0,2,10,10)");
  stack.RestoreState();
  EXPECT_EQ(stack.CurrentMatrix, before);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(MatrixText(stack.CurrentMatrix->Matrix), "(2,0,0,2,0,0)");
}

TEST(THtCustomMatrixStack, RestoreWithoutSaveFails) {
  THtCustomMatrixStack stack(true);
  THtCustomMatrix* current = stack.CurrentMatrix;
  try {
    stack.RestoreState();
    FAIL() << "no assertion";
  } catch (const platform::EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Assertion failure");
  }
  EXPECT_EQ(stack.CurrentMatrix, current);
  EXPECT_EQ(stack.Count(), 0);
}

}  // namespace
}  // namespace vyk
