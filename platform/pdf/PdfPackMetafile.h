// Page pictures as Windows metafiles (WMF, EMF and EMF+), built from libuemf's
// records: one device-independent bitmap that covers the page. And the player that
// imports metafiles onto pages as vector drawing.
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

// Plays metafiles (EMF or WMF) as vector drawing, with text kept as text; the document
// library sets it at start-up. Without one the pack imports no metafiles.
struct TMetafilePlayer {
  // The picture's size in points; false when the bytes are no picture it plays.
  bool (*Size)(const std::vector<uint8_t>& bytes, double& widthPt, double& heightPt) = nullptr;
  // A PDF of one page of pageWidth x pageHeight points with the picture stretched into
  // the box (points, from the page's top left corner).
  bool (*Page)(const std::vector<uint8_t>& bytes, double pageWidth, double pageHeight, double left, double top,
               double width, double height, std::vector<uint8_t>& pdf) = nullptr;
};
extern TMetafilePlayer MetafilePlayer;

}  // namespace platform::pdf
