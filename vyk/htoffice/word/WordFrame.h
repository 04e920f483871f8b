// The placement CSS of Word frames: framed paragraphs (sprmPDxaAbs, sprmPDyaAbs,
// sprmPPc, [MS-DOC] 2.6.2) and floating tables (sprmTDxaAbs, sprmTDyaAbs, sprmTPc),
// absolute, relative or floated against the first section's page and the header or
// footer being converted.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

class THtNode;

using platform::String;

class TWordDocument;
struct TCSSStyleSet;
struct TWordPropertyList;

// The paragraph's (and, for a floating table, the row's table properties') placement as
// "name:value;" text. AllFrames: every non-blank paragraph of the main story is framed.
// Sets Doc.FWrapPin, Doc.FWrapDrop and raises Doc.FHfPushBottom.
String WordFramePropsToCss(const TWordPropertyList& Para, TWordDocument& Doc, bool AllFrames,
                           const TWordPropertyList* Table);
// The bottom in pixels of a page-anchored wrapping header frame that reaches below the
// header's top margin into the body's text column; 0 for any other frame.
int32_t FrameReachesBody(const TWordPropertyList& Para, const TWordDocument& Doc);
// A footer frame placed from the paragraph or the page is pinned with its top margin.
void FooterFrameAbsolute(const TWordPropertyList& Para, const TWordDocument& Doc, TCSSStyleSet& Css);

// What the HTML inside a paragraph frame holds, read until text or other markup shows
// (WordFrameFlow.cpp).
struct TCellMarkupScan {
  bool HasText = false;
  bool HasOtherMarkup = false;
  int32_t ImageCount = 0;
  int64_t ImageWidthSum = 0;
};
TCellMarkupScan ScanCellMarkup(std::u16string_view Markup);
// The whole number after the first ";" + Name in ";" + Style, up to a "p" or ";"; 0
// when it is missing or no number. Name ends with its ":".
int32_t CssIntValue(std::u16string_view Style, std::u16string_view Name);
// A frame's style with its height emptied when it holds only pictures placed wholly to
// the left of its container (or, unless Wrap, nothing at all); empty when it stays.
String FrameOutFlowStyle(const String& Style, THtNode* Node, bool Wrap);

}  // namespace vyk
