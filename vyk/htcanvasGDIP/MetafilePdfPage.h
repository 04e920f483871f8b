// Metafile pictures played onto PDF pages as vector drawing: the raster canvas draws
// the picture over cairo's PDF surface, so shapes stay shapes and text stays text with
// its fonts embedded. The PDF pack imports metafiles through it.
#pragma once

#include <cstdint>
#include <vector>

namespace vyk {

// The size in points of the EMF or WMF picture in Bytes; false when it does not load.
bool HtMetafileSizePt(const std::vector<uint8_t>& Bytes, double& Width, double& Height);

// A PDF of one page of PageWidth x PageHeight points with the picture stretched into
// the box (points, from the page's top left corner); false when nothing is drawn.
bool HtMetafilePdfPage(const std::vector<uint8_t>& Bytes, double PageWidth, double PageHeight, double Left,
                       double Top, double Width, double Height, std::vector<uint8_t>& Pdf);

}  // namespace vyk
