// The helpers of a sheet's writers (TExcelSheet::GetHTML and AsText, in SheetHtml.cpp):
// the border declarations of one side of a cell format, the far-edge borders a merged
// cell takes, and the text of a markup fragment.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class TExcelSheet;

enum class TSheetBorderSide { Right, Bottom };
// One side's declarations by XF, computed once per sheet.
using TBorderCssCache = std::unordered_map<int32_t, String>;

// "border-<side>:none;" and the side's declarations of the cell format's CSS.
String XFBorderCss(const TExcelSheet& Sheet, int32_t XF, TSheetBorderSide Side, TBorderCssCache& Cache);
// The right and bottom borders of the last column and last row of the merged range
// that starts at (Row, Col), where they differ from the cell's own; empty otherwise.
String MergedBorderCss(const TExcelSheet& Sheet, int32_t Row, int32_t Col, bool UseDefault,
                       TBorderCssCache& RightCache, TBorderCssCache& BottomCache);
// The text content of an HTML fragment.
String HtmlInnerText(const String& Markup);

}  // namespace vyk
