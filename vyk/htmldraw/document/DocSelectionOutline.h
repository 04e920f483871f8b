// The blended selection outline: rectangles kept in rows, rows merged, and one polygon
// around all of them.
#pragma once

#include <vector>

#include "vyk/htutils/Geometry.h"

namespace vyk {

// The length both intervals share; 0 when they do not meet.
float IntervalOverlap(float A1, float A2, float B1, float B2);
// Adds R to Rects (ordered by top, a row's pieces left to right as they come).
void InsertSelectionRect(std::vector<TRectF>& Rects, const TRectF& R);
// Merges the pieces of each row in place: a later piece joins when it does not start left
// of the row and overlaps it by more than half the taller height.
void MergeSelectionRows(std::vector<TRectF>& Rows);
// The corners of the outline around merged rows: down the right side, back up the left.
std::vector<TPointF> SelectionOutlinePoints(const std::vector<TRectF>& Rows);

}  // namespace vyk
