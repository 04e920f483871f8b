// Group shapes (ECMA-376 Part 1, 19.3.1.22 p:grpSp) and graphic frames (19.3.1.21
// p:graphicFrame: tables, diagrams, charts, embedded objects) of presentation parts as
// positioned HTML. Both follow the shape's own prefix, so that the groups of diagram
// drawings ("dsp:") keep their frames and children.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtXMLNode;
class TPPTXShape;

// Groups nest at most this deep when drawn; deeper ones are left out.
inline constexpr int32_t kMaxDrawnGroupDepth = 32;

// The group Shape and its visible children, each placed relative to the group's box.
// Relations serve the children's text; ImageCounter numbers their SVG ids.
String GroupToHtml(TPPTXShape* Shape, const THtXMLNode* Relations, int32_t* ImageCounter, int32_t Depth = 0);
// The table, diagram drawing, chart or embedded object of a graphic frame; empty for
// anything else.
String GraphicFrameToHtml(TPPTXShape* Shape, const THtXMLNode* Relations);

}  // namespace vyk
