// DrawingML tables (ECMA-376 Part 1, 21.1.3 a:tbl) of presentation graphic frames as one
// absolutely placed HTML table: the grid's columns, rows and merged cells, the
// presentation's table style parts and the cells' own fills and borders.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtXMLNode;
class TPPTXShape;

// rowSpan and gridSpan outside 1 .. this are left out.
inline constexpr int32_t kMaxTableSpan = 1000;

// The a:tbl of the graphic frame Shape at Left, Top, Width by Height pixels; its text
// through the shape's paragraph writer with Relations.
String TableToHtml(TPPTXShape* Shape, const THtXMLNode* Table, const THtXMLNode* Relations, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height);
// "solid ", the colour of the line's a:solidFill, " " and its width in pixels.
String TableBorderText(TPPTXShape* Shape, const THtXMLNode* Line);

}  // namespace vyk
