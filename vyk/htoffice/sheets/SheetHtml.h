// The helpers of a sheet's writers (TExcelSheet::GetHTML and AsText, in SheetHtml.cpp):
// the border declarations of one side of a cell format, the far-edge borders a merged
// cell takes, and the text of a markup fragment; and the workbook writers every
// spreadsheet reader answers with: its sheets one after the other.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

using platform::String;

class TExcelSheet;
class THtOfficeDocument;
using TExcelSheetList = std::vector<std::unique_ptr<TExcelSheet>>;

// Each sheet's HTML in a part element, with no separator; the sheets past Document's
// preview cap are dropped (and the document marked Truncated). Raises EHtOfficeTooLarge
// past the HTML's ceiling.
String SheetPartsHTML(THtOfficeDocument& Document, const TExcelSheetList& Sheets);
// Each sheet's text (with OnText handed to it) followed by CR LF, within the same ceiling.
String SheetPartsText(const TExcelSheetList& Sheets, const THtTextCallback& OnText);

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
