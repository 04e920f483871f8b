// Page pictures as Windows metafiles (WMF, EMF and EMF+), built from libuemf's
// records: one device-independent bitmap that covers the page.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::imaging {
class TBitmap24;
}

namespace platform::pdf {

// The page rendered at dpi, framed in the page's size in points. renderType is
// rtWmf, rtEmf or rtEmfPlus. False, with out empty, when the picture does not fit
// the format (a WMF holds at most 32767 pixels a side, as many as the renderer makes).
bool WritePageMetafile(const imaging::TBitmap24& page, double dpi, double widthPt, double heightPt, int renderType,
                       std::vector<uint8_t>& out);

}  // namespace platform::pdf
