// Text to value conversions of the settings store: integers, booleans, rectangles
// and points in the store's text forms.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace base {

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Decimal (or "$"/"0x" hexadecimal) with optional leading blanks; fallback when the
// whole text is not such a number.
int32_t StrToIntDef(std::u16string_view text, int32_t fallback);
// "1" or, lower-cased, "true".
bool StrToBoolText(std::u16string_view text);

// "[left,top,right,bottom]".
platform::String RectToStr(const TRect& rect);
// Brackets are dropped only when both are there; each field is trimmed and cut to
// 10 characters (a leading sign does not count); a field that is not an integer, and every field after a missing
// comma, keeps fallback's value.
TRect StrToRect(std::u16string_view text, const TRect& fallback);

// "[x,y]".
platform::String PointToStr(const TPoint& point);
// x: first part split at "," and "["; y: second part split at "," and "]".
TPoint StrToPoint(std::u16string_view text, const TPoint& fallback);

}  // namespace base
