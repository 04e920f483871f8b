/*
 * Builds CSS transform text and a padding div as strings, with no state kept between calls. A mode
 * from PictureRotationMode steers PictureRotateCss between a plain turn about the picture's centre
 * and a turn that also shifts the turned box back to the origin. CenteredTransformCss folds its
 * centring moves into a single matrix instead, so its transform origin is the corner.
 */
#include "vyk/htoffice/docx/DOCXWordShapeTransforms.h"

#include <cstdlib>
#include <string>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int64_t RoundEven(double X) { return static_cast<int64_t>(HtRoundHalfEven(X)); }

// Within a degree of three quarters of a turn, either way round.
bool NearThreeQuarterTurn(int32_t Angle) {
  return (Angle >= 269 && Angle <= 271) || (Angle >= -91 && Angle <= -89);
}

}  // namespace

String HalfPxText(int32_t Value) {
  // Widened first so that the lowest int32_t has a magnitude too. The sign is written apart
  // because -1 / 2 is 0 and would lose it: -1 gives "-0.5px".
  const int64_t magnitude = std::llabs(static_cast<int64_t>(Value));
  String text = Value < 0 ? u"-" : u"";
  text += Decimal(magnitude / 2);
  if (magnitude % 2 != 0) text += u".5";
  return text + u"px";
}

String CenteredTransformCss(const THtMatrixData& M, float W, float H) {
  // Moves the centre to the origin, maps by M, and moves it back.
  THtMatrixData toOrigin = HtIdentityMatrix();
  toOrigin.Translate(-W / 2, -H / 2);
  THtMatrixData n = M;
  n.Multiply(toOrigin);
  n.Translate(W / 2, H / 2);
  n.UpdateFlags();
  return u"transform-origin:0px 0px;transform:" + n.AsString(true) + u";";
}

bool IsQuarterTurn(int32_t Angle) {
  // The remainder keeps the sign of Angle, hence the added turn: -90 becomes 270.
  const int32_t a = ((Angle % 360) + 360) % 360;
  return a == 90 || a == 270;
}

int32_t PictureRotationMode(bool First, bool Second, bool Third, int32_t CompatibilityMode) {
  if (First || Second || CompatibilityMode < 14) return 0;
  return Third ? 1 : 2;
}

String PictureRotateCss(int32_t Angle, int32_t W, int32_t H, int32_t Mode) {
  // CSS applies the list from right to left. For 100 by 40 at 90 degrees the centre moves to the
  // origin, the box turns, and the centre moves to (20, 50), so the turned 40 by 100 box starts at
  // (0, 0).
  if (Mode == 2 && IsQuarterTurn(Angle))
    return u"transform-origin: 0 0; transform: translate(" + HalfPxText(H) + u", " + HalfPxText(W) + u") rotate(" +
           Decimal(Angle) + u"deg) translate(" + HalfPxText(-W) + u", " + HalfPxText(-H) + u");";
  if (Mode == 0 && NearThreeQuarterTurn(Angle))
    return u"transform-origin: 0 0; transform: translate(" + Decimal(RoundEven(H / 2.0)) + u"px, " +
           Decimal(RoundEven(W / 2.0)) + u"px) rotate(" + Decimal(Angle) + u"deg) translate(" +
           Decimal(RoundEven(-W / 2.0)) + u"px, " + Decimal(RoundEven(-H / 2.0)) + u"px);";
  return u"transform: rotate(" + Decimal(Angle) + u"deg);transform-origin: 50% 50%;";
}

String PictureFlipRotateCss(bool FlipH, bool FlipV, int32_t Angle, int32_t W, int32_t H) {
  // Placed right of rotate, so the mirroring acts on the picture before it is turned.
  const String scale = u" scale(" + Decimal(FlipH ? -1 : 1) + u", " + Decimal(FlipV ? -1 : 1) + u")";
  if (NearThreeQuarterTurn(Angle))
    return u"transform-origin: 0 0; transform: translate(" + HalfPxText(H) + u", " + HalfPxText(W) + u") rotate(" +
           Decimal(Angle) + u"deg)" + scale + u" translate(" + HalfPxText(-W) + u", " + HalfPxText(-H) + u");";
  return u"transform: rotate(" + Decimal(Angle) + u"deg)" + scale + u";";
}

String WrapInPaddingDiv(const String& Text, const TRectF& Insets) {
  const int64_t left = RoundEven(Insets.Left), top = RoundEven(Insets.Top), right = RoundEven(Insets.Right),
                bottom = RoundEven(Insets.Bottom);
  // Tested after rounding, so insets of 0.4 add no div.
  if (Text.empty() || (left == 0 && top == 0 && right == 0 && bottom == 0)) return Text;
  return u"<div style=\"padding:" + Decimal(top) + u"px " + Decimal(right) + u"px " + Decimal(bottom) + u"px " +
         Decimal(left) + u"px;\">" + Text + u"</div>";
}

}  // namespace vyk
