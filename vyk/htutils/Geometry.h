// Rectangles and points in device pixels (integers) and CSS pixels (singles), and the
// tests between them. Edges: left and top inclusive, right and bottom exclusive.
#pragma once

#include <cstdint>

namespace vyk {

struct TPoint {
  int32_t X = 0, Y = 0;
};

struct TPointF {
  float X = 0, Y = 0;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TRectF {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Overlap with a positive area; rectangles that only share an edge do not overlap.
bool HtRectsIntersect(const TRect& A, const TRect& B);
bool HtRectFsIntersect(const TRectF& A, const TRectF& B);
bool HtRectsOverlapS(const TRectF& A, const TRectF& B);
// A lies inside B (edges may coincide).
bool HtRectContainsRect(const TRect& A, const TRect& B);
// The larger lefts and tops, the smaller rights and bottoms: empty or inverted when the
// rectangles do not overlap.
TRect HtIntersectRect(const TRect& A, const TRect& B);
TRectF HtIntersectRectF(const TRectF& A, const TRectF& B);
bool HtRectFHasPoint(const TRectF& R, const TPoint& P);
bool HtRectFHasPointF(const TRectF& R, const TPointF& P);
bool HtSameRect(const TRect& A, const TRect& B);
// Each edge rounded to the nearest integer, halves to even.
TRect HtRectFToRect(const TRectF& R);
TRectF HtRectToRectF(const TRect& R);

}  // namespace vyk
