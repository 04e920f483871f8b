// TMeasure: a CSS length (or time, or angle) as a number with a unit, a few state flags,
// the computed style it is evaluated for, the value percentages refer to and, for
// math functions, the tokens of the expression. Converted to CSS pixels (1/96 inch) with
// PxF (unrounded) or Px (whole pixels, zoomed).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/forward.h"

namespace vyk {

using platform::String;

// A set of TMeasureFlag; member n is bit n.
class TMeasureFlags {
 public:
  constexpr TMeasureFlags() = default;
  constexpr TMeasureFlags(std::initializer_list<TMeasureFlag> Members) {
    for (auto m : Members) Include(m);
  }
  constexpr bool Contains(TMeasureFlag m) const { return (FBits >> m) & 1; }
  constexpr void Include(TMeasureFlag m) { FBits = static_cast<uint16_t>(FBits | (1u << m)); }
  constexpr void Exclude(TMeasureFlag m) { FBits = static_cast<uint16_t>(FBits & ~(1u << m)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint16_t Bits() const { return FBits; }
  constexpr bool operator==(const TMeasureFlags&) const = default;

 private:
  uint16_t FBits = 0;
};

// The text AsString writes after the number, and the tokenizer recognises.
std::u16string_view MeasureUnitText(TMeasureUnit Unit);

struct TMeasure {
  float FValue = 0;
  TMeasureUnit FMUnit = muNone;
  TMeasureFlags Flags;
  // The computed style the measure is evaluated for; not owned, may be nil.
  TBaseElementStyle* Style = nullptr;
  // What percentages (and unitless factors) refer to; not owned, may be nil.
  const float* Parent = nullptr;
  // The tokens of a math-function value, from its function token on; not owned.
  PCSSTokens Calc = nullptr;

  // An auto measure of AStyle. Inline: lookups make one for nearly every property they
  // are asked for.
  void Init(TBaseElementStyle* AStyle) {
    FValue = 0;
    FMUnit = muNone;
    Flags = {};
    Style = AStyle;
    Parent = nullptr;
    Calc = nullptr;
  }
  bool GetAuto() const { return !Flags.Contains(mfNotAuto); }
  void SetAuto(bool Value);
  // A changed value (NaN always counts as changed) makes the measure a plain number.
  void SetValue(float AValue);
  void SetPx(float AValue);
  void SetPxInt(int32_t AValue);
  // The pixel value depends on the container: a percentage, auto or a math function.
  bool Relative() const;
  // Everything but Style.
  void Assign(const TMeasure& AValue);
  // "auto", "0", or the number with at most three decimals and its unit.
  String AsString() const;
  // A length written as plain text (HTML attribute values and the like).
  void Parse(std::u16string_view s);
  // The measure of the sequence's current token.
  void Decode(const TCSSTokenSequence& TS);
  // Evaluates Calc into FValue and FMUnit (muPX, or muNone for plain numbers).
  void DecodeCalc();
  // CSS pixels, unrounded.
  float PxF();
  // Whole pixels with the style's zoom applied.
  int32_t Px();
};

// "calc", "clamp", "min" or "max", ASCII case ignored.
bool IsMathFunctionName(std::u16string_view Name);
// The x-height in px: 11 without a style or font size.
float StyleExHeight(TBaseElementStyle* Style);
// A container unit's value in px; Factor scales the viewport fallback (1 for PxF, the
// zoom for Px).
float ContainerPx(const TMeasure& M, float Factor);

struct THtCornerRadius {
  float Rx = 0;
  float Ry = 0;
};
// Top-left, top-right, bottom-right, bottom-left.
using THtCornerRadii = std::array<THtCornerRadius, 4>;

// Scales the radii down so that no side is overflowed (CSS Backgrounds 3, 5.5 "Overlapping
// Curves"); negative radii become 0 and a corner with a radius of 0 gets none.
void NormalizeCornerRadii(float Width, float Height, THtCornerRadii& R);
bool CornerRadiiElliptic(const THtCornerRadii& R);
bool CornerRadiiUniform(const THtCornerRadii& R);

}  // namespace vyk
