// The placement CSS of Word frames: framed paragraphs (sprmPDxaAbs, sprmPDyaAbs,
// sprmPPc, [MS-DOC] 2.6.2) and floating tables (sprmTDxaAbs, sprmTDyaAbs, sprmTPc),
// absolute, relative or floated against the first section's page and the header or
// footer being converted.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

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

}  // namespace vyk
