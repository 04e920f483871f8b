#include "vyk/htutils/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

template <typename R>
bool Overlap(const R& A, const R& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

template <typename R>
R Intersection(const R& A, const R& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}

template <typename R, typename P>
bool HasPoint(const R& Rect, const P& Point) {
  return Rect.Left <= Point.X && Point.X < Rect.Right && Rect.Top <= Point.Y && Point.Y < Rect.Bottom;
}

// Edges far outside the integer range (or not numbers) are held at its ends.
int32_t RoundEdge(float X) {
  if (std::isnan(X)) return 0;
  const double r = HtRoundHalfEven(X);
  return static_cast<int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

bool HtRectsIntersect(const TRect& A, const TRect& B) { return Overlap(A, B); }
bool HtRectFsIntersect(const TRectF& A, const TRectF& B) { return Overlap(A, B); }
bool HtRectsOverlapS(const TRectF& A, const TRectF& B) { return Overlap(A, B); }

bool HtRectContainsRect(const TRect& A, const TRect& B) {
  return B.Left <= A.Left && A.Right <= B.Right && B.Top <= A.Top && A.Bottom <= B.Bottom;
}

TRect HtIntersectRect(const TRect& A, const TRect& B) { return Intersection(A, B); }
TRectF HtIntersectRectF(const TRectF& A, const TRectF& B) { return Intersection(A, B); }

bool HtRectFHasPoint(const TRectF& R, const TPoint& P) {
  return HasPoint(R, TPointF{static_cast<float>(P.X), static_cast<float>(P.Y)});
}
bool HtRectFHasPointF(const TRectF& R, const TPointF& P) { return HasPoint(R, P); }

bool HtSameRect(const TRect& A, const TRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

TRect HtRectFToRect(const TRectF& R) {
  return {RoundEdge(R.Left), RoundEdge(R.Top), RoundEdge(R.Right), RoundEdge(R.Bottom)};
}

TRectF HtRectToRectF(const TRect& R) {
  return {static_cast<float>(R.Left), static_cast<float>(R.Top), static_cast<float>(R.Right),
          static_cast<float>(R.Bottom)};
}

}  // namespace vyk
