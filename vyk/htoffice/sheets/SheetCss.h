// CSS text helpers of the spreadsheet readers: BIFF and SpreadsheetML border line
// styles as CSS, and the checks every value from a workbook passes before it is
// written into a class rule.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TBiffLine {
  std::u16string_view Style;  // empty: the style has no form here
  std::u16string_view Width;
};

// A BIFF line style other than thin (1), medium (2) and thick (5), which callers write
// as "solid" 1px, 2px and 3px; others give nothing.
TBiffLine BiffLineStyle(int32_t Style);
// BiffLineStyle as "style width", empty for nothing.
String BiffBorderCss(int32_t Style);
// Every character is one of % - . a digit or an ASCII letter (true for the empty text).
bool IsCssColorWord(std::u16string_view Text);
// Text when it is empty, "#" with one or more hexadecimal digits, or ASCII letters
// only; Fallback for anything else.
String CssColorOr(std::u16string_view Text, std::u16string_view Fallback);
// The border shorthand of a SpreadsheetML side: its style name, the width text to use
// when the name is unknown, and a colour text ("black" when not a plain colour).
String XlsxBorderCss(std::u16string_view StyleName, std::u16string_view WidthText, std::u16string_view ColorText);

}  // namespace vyk
