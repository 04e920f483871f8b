/*
 * Turns the rectangles of a selection into one outlined shape. AddSelectionRect collects them in
 * the document's SelectionRects in row order; PaintSelectionOutline then merges each row's pieces,
 * traces a single polygon around the rows, and fills and strokes it. Merging works on
 * SelectionRects itself, so the rectangles must all be added before painting, and the merged rows
 * remain there afterwards.
 */
#include "vyk/htmldraw/document/DocSelectionOutline.h"

#include <algorithm>
#include <memory>

#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

namespace {

// The toolkit's system colour "highlight" (index 13 with the system bit).
constexpr int32_t kHighlightSystemColor = int32_t(0xFF00000Du);

bool SameRow(const TRectF& A, const TRectF& B) { return IntervalOverlap(A.Top, A.Bottom, B.Top, B.Bottom) > 0; }

}  // namespace

float IntervalOverlap(float A1, float A2, float B1, float B2) {
  return std::max(0.0f, std::min(A2, B2) - std::max(A1, B1));
}

void InsertSelectionRect(std::vector<TRectF>& Rects, const TRectF& R) {
  if (!Rects.empty()) {
    const TRectF& last = Rects.back();
    // Only the rectangle at the back is tried as a row neighbour, so a row's pieces join up when
    // they arrive one after another; otherwise R is placed by its top.
    if (R.Left >= last.Right && SameRow(R, last)) {
      Rects.push_back(R);
      return;
    }
    if (last.Left >= R.Right && SameRow(R, last)) {
      Rects.insert(Rects.end() - 1, R);
      return;
    }
  }
  // Equal tops keep their order before R.
  size_t at = Rects.size();
  while (at > 0 && Rects[at - 1].Top > R.Top) --at;
  Rects.insert(Rects.begin() + ptrdiff_t(at), R);
}

void MergeSelectionRows(std::vector<TRectF>& Rows) {
  for (size_t i = 0; i < Rows.size(); ++i) {
    TRectF c = Rows[i];
    size_t j = i + 1;
    while (j < Rows.size()) {
      const TRectF& n = Rows[j];
      // With heights 20 and 12 the limit is 10, so rows that overlap slightly stay apart. The row
      // grows with each piece, and the next one is measured against the grown row.
      const float half = std::max((n.Bottom - n.Top) / 2, (c.Bottom - c.Top) / 2);
      if (n.Left < c.Left || IntervalOverlap(c.Top, c.Bottom, n.Top, n.Bottom) <= half) break;
      c.Right = std::max(c.Right, n.Right);
      c.Bottom = std::max(c.Bottom, n.Bottom);
      c.Top = std::min(c.Top, n.Top);
      Rows.erase(Rows.begin() + ptrdiff_t(j));
    }
    Rows[i] = c;
  }
}

std::vector<TPointF> SelectionOutlinePoints(const std::vector<TRectF>& Rows) {
  std::vector<TPointF> pts;
  if (Rows.empty()) return pts;
  const auto to = [&](float X, float Y) { pts.push_back(TPointF{X, Y}); };
  // Down the right side.
  TRectF p = Rows.front();
  to(p.Left, p.Top);
  to(p.Right, p.Top);
  to(p.Right, p.Bottom);
  for (size_t i = 1; i < Rows.size(); ++i) {
    const TRectF& n = Rows[i];
    if (n.Right != p.Right) {
      if (n.Top > p.Bottom) to(p.Right, n.Top);
      if (p.Bottom > n.Top) {
        // A narrower row steps in at p's bottom: p from 0 to 100 with bottom 20, then n with right
        // 60 and top 18, adds (60, 20) and (60, 18).
        if (p.Right > n.Right) {
          const float x = std::max(n.Right, p.Left);
          to(x, p.Bottom);
          to(x, n.Top);
        } else {
          // A wider row must step out at its own top, above p's bottom, so the path goes once
          // around p and comes down its right side to n.Top.
          to(p.Left, p.Bottom);
          to(p.Left, p.Top);
          to(p.Right, p.Top);
          to(p.Right, n.Top);
        }
      }
      to(n.Right, n.Top);
    }
    to(n.Right, n.Bottom);
    p = n;
  }
  // Along the bottom of the last row and back up the left side; rows reaching lower
  // than the one reached last are passed over.
  to(p.Left, p.Bottom);
  to(p.Left, p.Top);
  TRectF c = p;
  // The decrement in the condition starts at the row before the last and ends after row 0; a
  // single row skips the loop.
  for (size_t k = Rows.size() - 1; k-- > 0;) {
    const TRectF& n = Rows[k];
    if (n.Bottom > c.Bottom) continue;
    if (n.Left != c.Left) {
      if (c.Top >= n.Bottom) to(c.Left, n.Bottom);
      if (n.Bottom > c.Top) {
        if (c.Left >= n.Left) {
          const float y = std::max(n.Top, c.Top), x = std::min(n.Right, c.Left);
          to(c.Left, y);
          to(x, y);
          to(x, n.Bottom);
        } else {
          // The left edge moves right: c at left 0, top 18 under n at left 40, bottom 20 gives
          // (40, 18), (40, 20) and then n's top left.
          to(n.Left, c.Top);
        }
      }
      to(n.Left, n.Bottom);
    }
    to(n.Left, n.Top);
    c = n;
  }
  return pts;
}

void THtDocument::AddSelectionRect(const TRectF& R) { InsertSelectionRect(SelectionRects, R); }

void THtDocument::PaintSelectionOutline() {
  THtCanvas* canvas = Surface;
  if (SelectionRects.empty() || !canvas) return;
  MergeSelectionRows(SelectionRects);
  const std::vector<TPointF> pts = SelectionOutlinePoints(SelectionRects);
  std::unique_ptr<THtPath> path(canvas->ClassType()->PathClass()->Create(false));
  // Where rows overlap the path can circle an area twice in the same direction; winding keeps it
  // filled, while alternate filling would leave a hole.
  path->SetFillModeWinding(true);
  path->MoveTo(pts[0].X, pts[0].Y);
  for (size_t i = 1; i < pts.size(); ++i) path->LineTo(pts[i].X, pts[i].Y);
  path->CloseFigure();
  const uint32_t highlight = StyledColorToARGB(kHighlightSystemColor);
  std::unique_ptr<THtBrush> brush(canvas->ClassType()->BrushClass()->Create(BrushColor((highlight & 0x00FFFFFFu) | 0x40000000u)));
  std::unique_ptr<THtPen> pen(canvas->ClassType()->PenClass()->Create(PenColor(highlight | 0xFF000000u), 1));
  canvas->SetSmoothingMode(false);
  canvas->FillPath(brush.get(), path.get());
  canvas->DrawPath(pen.get(), path.get());
}

}  // namespace vyk
