// The sub-path analysis behind turning mask content into one clip path: a record path
// under a matrix is split into sub-paths, curves and arcs are sampled, and each
// sub-path is classified by its box and kind, so that the caller can tell whether
// overlapping pieces could cancel or double under the clip's fill rule. The path is
// only read.
#pragma once

#include <cstdint>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtCustomPath;

// Most sub-path boxes one analysis keeps.
inline constexpr int32_t kSvgMaxSubPathBoxes = 64;

// A sub-path's box and kind: 0 flat (no area), 1 or -1 simple with a positive or
// negative signed area, 2 complex (self-intersecting, of unclear turn, or too large).
struct TSvgSubPathBox {
  TRectF Box;
  int32_t Kind = 0;
};

// 0: failed (coordinates beyond 10,000,000, curve points beyond 20,000, or more than
// 8000 points); 1: analysed; 2: no point at all. Separate: no two boxes of non-zero kind
// overlap. Over 64 sub-paths give one box of Bounds and kind 2.
int32_t AnalyseSubPaths(const THtCustomPath& Path, const THtMatrixData& Matrix, TRectF& Bounds,
                        TSvgSubPathBox (&Boxes)[kSvgMaxSubPathBoxes], int32_t& Count, bool& Separate);

}  // namespace vyk
