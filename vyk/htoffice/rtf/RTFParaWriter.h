// The HTML of an RTF destination's paragraphs: body paragraphs as p elements of class
// MsoNormal, list paragraphs as ul and li elements, paragraphs with borders inside a
// bordered block, raw paragraphs as they stand.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/rtf/RTFState.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

class TRTFProcessor;
class TRTFDestination;

// Appends the HTML of the destination's paragraphs to Out; a bordered block still
// open at the end is closed.
void WriteRtfParagraphs(TRTFProcessor& Processor, TRTFDestination& Destination, TFastString& Out);
// Ties the destination's list paragraphs to their overrides and works out where list
// levels open and close.
void LinkRtfLists(TRTFProcessor& Processor, TRTFDestination& Destination);
// Border properties for the sides whose width is above 0.
void RtfBorderCss(const TRTFBorder& Border, TCSSStyleSet& Css);
// The side's colour, opaque black when it has none.
uint32_t RtfBorderColor(const TRTFBorder& Border, int32_t Side);

}  // namespace vyk
