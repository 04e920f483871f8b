// The markup of a print preview of a paged document: sheets of one, two, four or six
// pages, each page an image whose source is its index, for a host to answer with
// pictures of the recorded pages.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

class THtDocument;

// The preview at Zoom percent. HPages + VPages chooses the sheets: 2 one page, 3 two
// pages (HPages 2 side by side, else stacked), 4 four, 5 six (HPages 3: three columns);
// another sum gives the frame without pages. Empty when PrintDoc has no pages.
platform::String GeneratePrintPreviewTemplate(THtDocument* PrintDoc, int32_t Zoom, int32_t HPages, int32_t VPages,
                                              bool ColumnView);
// One page per sheet, each page at its own size times AScale, and the container's end.
platform::String PreviewPageList(THtDocument* PrintDoc, float AScale);

}  // namespace vyk
