// calc(), min(), max() and clamp(): the evaluator that measures run at every conversion
// (TMeasure::DecodeCalc, in CSSCalc.cpp), and the strict evaluator of alpha values
// (opacity and the SVG opacities), which reduces a declared value to one number once.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk {

// Math functions nested deeper than this evaluate to 0.
constexpr int32_t kMaxCalcNesting = 32;
// The alpha evaluator's limit of nested parentheses and functions.
constexpr int32_t kMaxAlphaDepth = 24;

// The px value of a min(), max() or clamp() whose tokens start with the function token;
// M decodes the arguments (and keeps its Calc).
float MathFunctionValue(TMeasure& M, const TCSSTokens& Tokens);

// NaN when either is NaN, else the smaller / the larger.
double NaNMin(double A, double B);
double NaNMax(double A, double B);
// A / B; for B = 0: NaN when A is NaN or 0, else an infinity of A's sign.
double AlphaDivide(double A, double B);

// A value of the alpha evaluator.
struct THtAlphaValue {
  double Value = 0;
  bool IsPercent = false;
};

// The alpha evaluator's state: a strict reader of sums, products, parentheses and math
// functions over plain numbers and percentages.
struct THtAlphaCalc {
  // The expression without comments and white space.
  TCSSTokens Tokens;
  int32_t Pos = 0;
  int32_t Depth = 0;
  // Token positions are known and increasing, so white space between tokens shows.
  bool CheckSpacing = false;

  bool ReadSum(THtAlphaValue& Out);
  bool ReadProduct(THtAlphaValue& Out);
  bool ReadPrimary(THtAlphaValue& Out);
  bool ReadMathFunction(THtAlphaValue& Out);
  // The current token is the operator Ch (not part of a string, hash or number).
  bool IsOperator(char16_t Ch) const;
  // White space separates token A from token B (always, without CheckSpacing).
  bool HasGap(int32_t A, int32_t B) const;
  bool IsAdjacent(int32_t A, int32_t B) const;
};

// The alpha value (0..1) of a declared value; false (Value 1) when it is none.
bool ReadAlphaValue(const TCSSTokens& Tokens, float& Value);
// ReadAlphaValue, then the tokens become one number token holding the value.
bool NormalizeAlphaValue(TCSSTokens& Tokens);

}  // namespace vyk
