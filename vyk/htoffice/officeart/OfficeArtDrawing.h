// A binary Office drawing read into a shape tree ([MS-ODRAW] 2.2.13 OfficeArtDgContainer,
// 2.2.16 OfficeArtSpgrContainer): every shape container becomes a TOfficeArtShape, a
// group's first shape container is the group itself and its other members become its
// Children. And the walk that finds the drawings of a record stream, descending
// containers. Depth and shape counts are bounded by named limits.
#pragma once

#include <cstdint>
#include <functional>

#include "vyk/htoffice/officeart/OfficeArtShape.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

class TOfficeArtShapes;

// One drawing holds no more shapes than this; the rest of it is skipped.
constexpr int32_t kOfficeArtMaxDrawingShapes = 65536;

// The body of an OfficeArtDgContainer, from the stream's position to End, appended to
// Shapes: the top group's members and the background shape at the top level.
void ReadOfficeArtDrawing(platform::TStream& Stream, int64_t End, TOfficeObject* Owner, TOfficeArtOwnerKind Kind,
                          TOfficeArtShapes& Shapes);

// Calls Found with the header of every OfficeArtDgContainer between the stream's position
// and End, at any container depth up to kOfficeArtMaxDepth, the stream at its body;
// afterwards the walk goes on after the drawing.
using TOfficeArtDrawingFound = std::function<void(const TOfficeArtRecordHeader& Drawing)>;
void FindOfficeArtDrawings(platform::TStream& Stream, int64_t End, const TOfficeArtDrawingFound& Found);

}  // namespace vyk
