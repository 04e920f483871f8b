// The order in which the page's text elements are written: the order a reader takes
// them in, which the copied and searched text of the HTML follows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htoffice/pdf/PDFOutput.h"

namespace vyk {

namespace {

// A page holding more text elements keeps its drawing order: the cuts cost the square
// of the count at worst (evenly spaced lines come off one by one).
constexpr size_t kMaxOrderedTexts = 2000;
// A cut down a part needs a gap of this share of its median font size.
constexpr float kColumnGapShare = 0.5f;
// Gaps across a part narrower than this (pixels) are no gaps.
constexpr float kMinLineGap = 0.1f;

struct TCut {
  float Gap = 0;
  size_t At = 0;  // the first box of the second part, in the sorted order
};

// The widest gap that crosses the part whole along one axis (Lo and Hi the box's near
// and far edge on it), in Sorted (the part by Lo). Of gaps as wide, the first: a title
// whose gap to the columns below is as wide as their lines' comes off before any cut
// across the columns.
template <typename TLo, typename THi>
TCut WidestGap(const std::vector<TRectF>& Boxes, std::vector<size_t>& Sorted, TLo Lo, THi Hi) {
  std::stable_sort(Sorted.begin(), Sorted.end(), [&](size_t a, size_t b) { return Lo(Boxes[a]) < Lo(Boxes[b]); });
  TCut best;
  float end = Hi(Boxes[Sorted[0]]);
  for (size_t k = 1; k < Sorted.size(); ++k) {
    const float gap = Lo(Boxes[Sorted[k]]) - end;
    if (gap > best.Gap + 0.01f) best = {gap, k};
    end = std::max(end, Hi(Boxes[Sorted[k]]));
  }
  return best;
}

// Every box of the range shares one horizontal band: a line.
bool OneLine(const std::vector<TRectF>& Boxes, std::vector<size_t>::const_iterator From,
             std::vector<size_t>::const_iterator To) {
  float top = Boxes[*From].Top, bottom = Boxes[*From].Bottom;
  for (auto it = From; it != To; ++it) {
    top = std::max(top, Boxes[*it].Top);
    bottom = std::min(bottom, Boxes[*it].Bottom);
  }
  return top < bottom;
}

}  // namespace

std::vector<size_t> TextReadingOrder(const std::vector<TRectF>& Boxes) {
  std::vector<size_t> order;
  order.reserve(Boxes.size());
  std::vector<size_t> all(Boxes.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  const bool placeable = std::all_of(Boxes.begin(), Boxes.end(), [](const TRectF& r) {
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
  });
  if (!placeable || Boxes.size() > kMaxOrderedTexts) return all;
  // Parts still to order, each in drawing order; the last is taken first.
  std::vector<std::vector<size_t>> parts{std::move(all)};
  std::vector<size_t> across, down;
  std::vector<float> sizes;
  while (!parts.empty()) {
    std::vector<size_t> part = std::move(parts.back());
    parts.pop_back();
    if (part.size() <= 1) {
      order.insert(order.end(), part.begin(), part.end());
      continue;
    }
    across = part;
    const TCut line = WidestGap(Boxes, across, [](const TRectF& r) { return r.Top; },
                                [](const TRectF& r) { return r.Bottom; });
    // Only columns are cut down: a side of one line (a line beside a block, or a
    // line's own words and right-to-left pieces) keeps the part whole.
    TCut column;
    if (!OneLine(Boxes, part.begin(), part.end())) {
      down = part;
      column = WidestGap(Boxes, down, [](const TRectF& r) { return r.Left; }, [](const TRectF& r) { return r.Right; });
      sizes.clear();
      for (const size_t i : part) sizes.push_back(Boxes[i].Bottom - Boxes[i].Top);
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
      const auto at = down.cbegin() + static_cast<std::ptrdiff_t>(column.At);
      if (column.At == 0 || column.Gap < kColumnGapShare * sizes[sizes.size() / 2] ||
          OneLine(Boxes, down.cbegin(), at) || OneLine(Boxes, at, down.cend()))
        column.Gap = 0;
    }
    const std::vector<size_t>* sorted = nullptr;
    size_t at = 0;
    if (column.Gap > 0 && column.Gap >= line.Gap) {
      sorted = &down;
      at = column.At;
    } else if (line.Gap > kMinLineGap) {
      sorted = &across;
      at = line.At;
    }
    if (!sorted) {
      order.insert(order.end(), part.begin(), part.end());
      continue;
    }
    // Each side in drawing order again: the indices count in it.
    std::vector<size_t> first(sorted->begin(), sorted->begin() + static_cast<std::ptrdiff_t>(at));
    std::vector<size_t> second(sorted->begin() + static_cast<std::ptrdiff_t>(at), sorted->end());
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    parts.push_back(std::move(second));
    parts.push_back(std::move(first));
  }
  return order;
}

}  // namespace vyk
