/*
 * Keeps the widths of a table's grid columns and works out how far they can grow or shrink while
 * cells and spans get their minima. Records are sized by SetCount and filled through the span
 * setters; the totals then report what the columns need, and the grow, shrink and set operations
 * rewrite each record's Width. Columns are chosen by the class flags of the last UpdateFlags and
 * by the counts of the last CountClasses, so both must be current before an operation that reads
 * them. The last part writes the resulting widths into "col" elements.
 */
#include "vyk/htmldraw/table/TableColumns.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A span never stored reads as 0, so callers can't tell it from a stored width of 0, and
// SpanMaxWidth relies on that to fall back to the content width.
float EntryOf(const std::vector<float>& A, int32_t Span) {
  return Span >= 1 && size_t(Span) <= A.size() ? A[size_t(Span - 1)] : 0;
}

// Span must be at least 1, which the setters ensure through StoredSpan. Shorter spans not yet seen
// are filled with 0: storing 50 for span 3 in an empty list gives 0, 0, 50.
void KeepLarger(std::vector<float>& A, int32_t Span, float W) {
  if (A.size() < size_t(Span)) A.resize(size_t(Span), 0);
  A[size_t(Span - 1)] = std::max(A[size_t(Span - 1)], W);
}

}  // namespace

// --- TTableColumn

int32_t TTableColumn::StoredSpan(int32_t Span) const {
  if (Span < 1) return 0;
  // In a grid of 5 columns the record at index 3 has a limit of 2, so a colspan of 1000 is stored
  // as span 2. Before SetCount has set a limit, kTableColumnLimit bounds the list instead.
  return SpanLimit > 0 ? std::min(Span, SpanLimit) : std::min(Span, kTableColumnLimit);
}

float TTableColumn::SpanMinWidth(int32_t Span) const { return EntryOf(FSpanMinWidths, Span); }
float TTableColumn::SpanWidth(int32_t Span) const { return EntryOf(FSpanWidths, Span); }
float TTableColumn::SpanContentWidth(int32_t Span) const { return EntryOf(FSpanContentWidths, Span); }

bool TTableColumn::FixedSpanWidth(int32_t Span) const {
  return Span >= 1 && size_t(Span) <= FFixedSpanWidth.size() && FFixedSpanWidth[size_t(Span - 1)];
}

void TTableColumn::SetSpanMinWidth(int32_t Span, float W) {
  // Minima are raised even for a span marked in FFixedSpanWidth; the two setters below leave such
  // a span as it is.
  if (const int32_t s = StoredSpan(Span)) KeepLarger(FSpanMinWidths, s, W);
}

void TTableColumn::SetSpanContentWidth(int32_t Span, float W) {
  if (const int32_t s = StoredSpan(Span); s && !FixedSpanWidth(s)) KeepLarger(FSpanContentWidths, s, W);
}

void TTableColumn::SetSpanWidth(int32_t Span, float W) {
  if (const int32_t s = StoredSpan(Span); s && !FixedSpanWidth(s)) KeepLarger(FSpanWidths, s, W);
}

float TTableColumn::SpanMaxWidth(int32_t Span) const {
  // A set width wins over the content width but is held to the span's minimum: width 40, minimum
  // 60 and content 200 give 60, while width 0 gives 200.
  if (const float w = SpanWidth(Span); w != 0) return std::max(w, SpanMinWidth(Span));
  return SpanContentWidth(Span);
}

float TTableColumn::MaxWidthOrContent() const { return MaxWidth > 0 ? MaxWidth : SpanMaxWidth(1); }

float TTableColumn::Px() const {
  TMeasure m = Width;
  return m.PxF();
}

float TTableColumn::Pixels() const { return std::max(MinWidth, Px()); }

// --- TTableColumns: totals

void TTableColumns::SetCount(int32_t Count) {
  // Records that stay keep their contents, including span entries that may be longer than a
  // smaller grid allows, so readers check the range against Count themselves.
  Cols.resize(size_t(std::max(0, Count)));
  for (size_t i = 0; i < Cols.size(); ++i) {
    Cols[i].SpanLimit = int32_t(Cols.size() - i);
    // Percent widths resolve through this pointer into the table, so they follow later changes of
    // ColumnSpace without being set again.
    Cols[i].Width.Parent = Table ? &Table->ColumnSpace : nullptr;
  }
}

// Auto is tested first, so an auto column isn't counted as percent whatever its unit. SetCount and
// the width operations don't refresh these counts, apart from fPercentSum in Set100Percent.
void TTableColumns::CountClasses() {
  fPercentCount = fAutoCount = 0;
  fPercentSum = 0;
  for (const TTableColumn& c : Cols) {
    if (c.Auto) {
      ++fAutoCount;
    } else if (c.IsPercent()) {
      ++fPercentCount;
      fPercentSum += c.Width.FValue;
    }
  }
}

float TTableColumns::SpacingX() const { return Table ? float(Table->HCellSpacing) : 0; }
bool TTableColumns::TableFixedLayout() const { return Table && Table->FixedLayout; }

// The flags are a snapshot. Width changes don't touch them, so a group picked by flags stays the
// same through a pass until this runs again.
void TTableColumns::UpdateFlags() {
  for (TTableColumn& c : Cols) {
    c.FFlag = c.Auto                        ? ColumnFlagBit(cfAuto)
              : c.Width.FMUnit == muPercent ? ColumnFlagBit(cfPercent)
                                            : ColumnFlagBit(cfFixed);
    // Added beside the class bit, not in place of it: an empty auto column is taken both by a
    // cfAuto mask and by a cfEmpty mask.
    if (c.MinWidth == 0 && c.MaxContentWidth == 0) c.FFlag |= ColumnFlagBit(cfEmpty);
  }
}

int32_t TTableColumns::FlagCount(TColumnFlags Flags) const {
  return int32_t(std::count_if(Cols.begin(), Cols.end(), [&](const TTableColumn& c) { return c.Takes(Flags); }));
}

float TTableColumns::FlagTotalPixels(TColumnFlags Flags) const {
  float r = 0;
  for (const TTableColumn& c : Cols)
    if (c.Takes(Flags)) r += c.Pixels();
  return r;
}

float TTableColumns::FlagTotalMaxWidth(TColumnFlags Flags) const {
  float r = 0;
  for (const TTableColumn& c : Cols)
    if (c.Takes(Flags)) r += c.MaxWidthOrContent();
  return r;
}

thread_local constinit int64_t HtTableColumnSumSteps = 0;

// Both ends are included and clamped to the grid. It sums Px, without the MinWidth floor and
// without cell spacing, unlike SpanWidthPx.
float TTableColumns::ColRangeWidth(int32_t StartCol, int32_t EndCol) const {
  float r = 0;
  const int32_t first = std::max(0, StartCol);
  const int32_t last = std::min(EndCol, Count() - 1);
  for (int32_t i = first; i <= last; ++i) r += Cols[size_t(i)].Px();
  if (last >= first) HtTableColumnSumSteps += last - first + 1;
  return r;
}

float TTableColumns::SpanWidthPx(int32_t Col, int32_t Span) const {
  if (Col < 0 || Col >= Count()) return 0;
  const int32_t last = std::min(Count(), Col + std::max(1, Span)) - 1;
  float r = 0;
  for (int32_t i = Col; i <= last; ++i) r += Cols[size_t(i)].Pixels();
  // Only the gaps between the spanned columns count: three columns of 50 with spacing 2 give 154.
  return r + float(last - Col) * SpacingX();
}

float TTableColumns::ColumnLeft(int32_t Col, int32_t Span) const {
  TColumnLeftCursor fresh;
  return ColumnLeft(Col, Span, fresh);
}

float TTableColumns::ColumnLeft(int32_t Col, int32_t Span, TColumnLeftCursor& Cursor) const {
  const bool collapsed = Table && Table->Collapsed;
  TBaseElementStyle* s = Table ? Table->BaseStyle() : nullptr;
  if (!s || s->Direction() != cdRTL) {
    // The widths before Col in column order, summed on from the cursor's column when it
    // is not past Col: the same float as summing from column 0.
    const int32_t end = std::min(Col, Count());
    // A cursor past the wanted column can't be walked back, so the sum starts again at column 0.
    if (Cursor.Col > end || Cursor.Col < 0) Cursor = {};
    float r = Cursor.Sum;
    for (int32_t i = Cursor.Col; i < end; ++i) r += Cols[size_t(i)].Pixels();
    HtTableColumnSumSteps += std::max(0, end - Cursor.Col);
    if (end >= 0) Cursor = {end, r};
    // One gap lies before each column, the first included: widths 50 and 60 with spacing 2 put
    // column 2 at 110 + 6 = 116.
    return collapsed ? r : r + float(Col + 1) * SpacingX();
  }
  // Right to left, the columns after the cell lie to its left, so those are summed and the cursor
  // is not used. With 4 columns, Col 1 and Span 2, last is 2: the left edge is column 3 plus two
  // gaps.
  const int32_t last = Col + Span - 1;
  float r = float(Count() - last) * SpacingX();
  for (int32_t i = last + 1; i < Count(); ++i) r += Cols[size_t(std::max(0, i))].Pixels();
  if (collapsed && s->BorderPresent()) r = r - 0.5f + Table->BorderRight / 2;
  return r;
}

float TTableColumns::AutoPixels() const {
  float r = 0;
  for (const TTableColumn& c : Cols)
    if (c.Auto) r += c.Px();
  return r;
}

float TTableColumns::FixedPixels() const {
  float r = 0;
  for (const TTableColumn& c : Cols)
    if (!c.Auto && !c.IsPercent()) r += c.Px();
  return r;
}

// Selects by the flag set at the last UpdateFlags and applies the MinWidth floor, whereas
// FixedPixels looks at the current unit and sums plain Px.
float TTableColumns::PercentPixels() const {
  float r = 0;
  for (const TTableColumn& c : Cols)
    if (!c.Auto && c.Takes(ColumnFlagBit(cfPercent))) r += c.Pixels();
  return r;
}

float TTableColumns::TotalPixels() const {
  float r = 0;
  for (const TTableColumn& c : Cols) r += c.Pixels();
  return r;
}

float TTableColumns::TotalMinWidth() const {
  // The least width giving every column and every spanning cell its minimum: each column
  // edge, taken left to right, as far right as the widest of what ends there asks. Taken
  // span length by span length, a chain of overlapping spans of different lengths gave
  // the columns they share to each span again (a header table's 657 px measured 866).
  const size_t n = Cols.size();
  const size_t longest = size_t(LongestMinSpan());
  // e[x] is the least position of the right edge of the first x columns. With minima 10, 10, 10
  // and a span of columns 0 and 1 needing 50, the edges are 0, 10, 50, 60; a span of columns 1 and
  // 2 needing 45 asks only for 10 + 45 = 55 and changes nothing.
  std::vector<float> e(n + 1, 0);
  for (size_t x = 1; x <= n; ++x) {
    e[x] = e[x - 1] + Cols[x - 1].MinWidth;
    // FSpanMinWidths[k] is the span of k + 1 columns from its column, ending at edge x.
    for (size_t k = 1; k < longest && k < x; ++k)
      if (const TTableColumn& c = Cols[x - k - 1]; c.FSpanMinWidths.size() > k)
        e[x] = std::max(e[x], e[x - k - 1] + c.FSpanMinWidths[k]);
  }
  return e[n];
}

int32_t TTableColumns::LongestMaxSpan() const {
  size_t r = 0;
  for (const TTableColumn& c : Cols) r = std::max({r, c.FSpanWidths.size(), c.FSpanContentWidths.size()});
  return int32_t(r);
}

float TTableColumns::AtLeastSpansEndingAt(float Total, int32_t I, int32_t Longest) const {
  // A span longer than any stored has a maximum of 0: the columns whose spans cannot
  // reach I each hold Total to at least 0, once is the same.
  const int32_t from = std::max(0, I + 1 - Longest);
  if (from > 0) Total = std::max(Total, 0.0f);
  for (int32_t j = from; j < I; ++j) Total = std::max(Total, Cols[size_t(j)].SpanMaxWidth(I - j + 1));
  HtTableColumnSumSteps += I - from;
  return Total;
}

float TTableColumns::TotalMaxWidth() const {
  const int32_t longest = LongestMaxSpan();
  float total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TTableColumn& c = Cols[size_t(i)];
    // A fixed column counts its pixels or its set width, not its content; the others count
    // MaxWidth or, without one, their span-1 maximum.
    total += !c.Auto && !c.IsPercent() ? std::max(c.Px(), c.SpanWidth(1)) : c.MaxWidthOrContent();
    total = AtLeastSpansEndingAt(total, i, longest);
  }
  return total;
}

float TTableColumns::TotalMaxContentWidth() const {
  const int32_t longest = LongestMaxSpan();
  float total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // Class, MaxWidth and current pixels are ignored here, which separates this total from
    // TotalMaxWidth.
    total += Cols[size_t(i)].SpanMaxWidth(1);
    total = AtLeastSpansEndingAt(total, i, longest);
  }
  return total;
}

// The result is pixels per percent point: content of 200 in a 25% column gives 8, so the full 100%
// would have to be 800 wide for that content to fit.
float TTableColumns::MaxPixelsInPercent() const {
  float r = 0;
  for (const TTableColumn& c : Cols)
    if (c.Takes(ColumnFlagBit(cfPercent)) && c.Width.FValue > 0) r = std::max(r, c.MaxContentWidth / c.Width.FValue);
  return r;
}

bool TTableColumns::AllWidthsSet() const {
  // Asks the measure, not the Auto field, and is true for a grid without columns.
  return std::all_of(Cols.begin(), Cols.end(), [](const TTableColumn& c) { return !c.Width.GetAuto(); });
}

// --- growing and shrinking

float TTableColumns::SpreadOverRange(int32_t First, int32_t Last, float X) {
  // Returns the amount handed out, which GrowColumns subtracts from what it has left; an empty
  // range gives 0.
  First = std::max(0, First);
  Last = std::min(Last, Count() - 1);
  if (Last < First) return 0;
  int32_t autos = 0;
  for (int32_t i = First; i <= Last; ++i) autos += Cols[size_t(i)].Auto ? 1 : 0;
  // With fixed layout and no auto column in the range nothing is widened, and 0 tells the caller
  // that its pixels are still there.
  if (autos == 0 && TableFixedLayout()) return 0;
  // Auto columns share X equally and the others keep their widths; only a range without auto
  // columns is widened as a whole.
  const float share = autos > 0 ? X / float(autos) : X / float(Last - First + 1);
  for (int32_t i = First; i <= Last; ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (autos > 0 && !c.Auto) continue;
    if (c.IsPercent()) {
      const float base = Table ? Table->ColumnSpace : 0;
      // A percent column stays percent: a share of 30 px with a column space of 600 adds 5 points.
      if (base > 0) c.Width.SetValue(c.Width.FValue + share * 100 / base);
    } else {
      c.Width.SetPx(c.Px() + share);
    }
  }
  return X;
}

// Works in stages, each using what the one before left of Delta: spanning cells, then each taken
// column up to its preferred width, then, unless ToMaxWidthOnly, growth beyond that. The span
// stage spreads over the spanned columns whatever Flags says.
void TTableColumns::GrowColumns(float Delta, TColumnFlags Flags, bool ToMaxWidthOnly) {
  if (Delta <= 0) return;
  // Spanning cells first.
  for (int32_t i = 0; i < Count(); ++i) {
    const int32_t last = std::min(Count() - i - 1, int32_t(Cols[size_t(i)].FSpanContentWidths.size()) - 1);
    for (int32_t j = 1; j <= last; ++j) {
      const TTableColumn& c = Cols[size_t(i)];
      const float need = c.SpanWidth(j + 1) != 0 ? c.SpanWidth(j + 1) : c.FSpanContentWidths[size_t(j)];
      // Includes the spacing between the columns, since a spanning cell covers those gaps too.
      const float have = SpanWidthPx(i, j + 1);
      if (need > have) {
        Delta -= SpreadOverRange(i, i + j, std::min(Delta, need - have));
        if (Delta <= 0) return;
      }
    }
  }
  float room = 0;
  for (const TTableColumn& c : Cols)
    if (c.Takes(Flags)) room += std::max(0.0f, c.MaxWidthOrContent() - c.Pixels());
  if (Delta < room) {
    // Whole pixels, shared by preferred width.
    const float total = FlagTotalMaxWidth(Flags);
    const int32_t n = FlagCount(Flags);
    float left = Delta;
    for (TTableColumn& c : Cols) {
      if (!c.Takes(Flags)) continue;
      const float share = total > 0 ? Delta * c.MaxContentWidth / total : Delta / float(std::max(1, n));
      // Rounding can leave a pixel undistributed: a Delta of 10 over three columns with a third
      // each gives 3, 3, 3. Taking the smaller of left and share keeps later columns from using
      // pixels already given.
      const float add = float(HtRoundHalfEven(std::min(left, share)));
      c.Width.SetPx(c.Px() + add);
      left -= add;
    }
    return;
  }
  if (room > 0) {
    // There is enough for everyone here, so each taken column gets its full preferred width and
    // only the excess goes on.
    for (TTableColumn& c : Cols)
      if (c.Takes(Flags)) c.Width.SetPx(c.Px() + std::max(0.0f, c.MaxWidthOrContent() - c.Pixels()));
    Delta -= room;
    if (Delta <= 0) {
      UpdateFlags();
      return;
    }
  }
  if (ToMaxWidthOnly) return;
  const int32_t n = FlagCount(Flags);
  if (n == 0) return;
  const float before = FlagTotalPixels(Flags);
  // Widths of 0 can't be scaled by a factor, so the columns get equal shares.
  if (before == 0) {
    for (TTableColumn& c : Cols)
      if (c.Takes(Flags)) c.Width.SetPx(c.Px() + Delta / float(n));
  } else {
    const float factor = (before + Delta) / before;
    for (TTableColumn& c : Cols)
      if (c.Takes(Flags)) c.Width.SetPx(c.Px() * factor);
    // Scaling Px doesn't show where MinWidth is still larger. With A at 50 and B at 20 but minimum
    // 50, before is 100; a Delta of 50 makes A 75 and B 30, still drawn as 50, so the missing 25
    // goes to A as the first taken column.
    if (const float rest = Delta - (FlagTotalPixels(Flags) - before); rest > 0)
      for (TTableColumn& c : Cols)
        if (c.Takes(Flags)) {
          c.Width.SetPx(c.Px() + rest);
          break;
        }
  }
  UpdateFlags();
}

void TTableColumns::ShrinkColumns(float Delta, TColumnFlags Flags) {
  const float a = FlagTotalPixels(Flags);
  if (a == 0) return;
  float shortfall = 0, clamped = 0;
  for (const TTableColumn& c : Cols) {
    if (!c.Takes(Flags)) continue;
    // Positive when the column's proportional share of the cut is more than it can give before
    // reaching MinWidth.
    const float g = Delta * c.Pixels() / a - (c.Pixels() - c.MinWidth);
    if (g > 0) {
      shortfall += g;
      clamped += c.Pixels();
    }
  }
  // Raises the cut so that the columns with room make up for the clamped ones. Two columns of 100
  // with minima 90 and 0 and a Delta of 60: shortfall 20, clamped 100, cut 60 + 20 * 200 / 100 =
  // 100; they give 10 and 50. When every column is clamped the division by zero is avoided.
  const float cut = a - clamped == 0 ? Delta + shortfall : Delta + shortfall * a / (a - clamped);
  for (TTableColumn& c : Cols) {
    if (!c.Takes(Flags)) continue;
    const float x = std::min(c.Pixels() - c.MinWidth, cut * c.Pixels() / a);
    if (x > 0) c.Width.SetPx(c.Px() - x);
  }
  // The cuts looked only at single-column minima, so spans may now be too narrow; widening them
  // again can make the total reduction smaller than Delta.
  if (!TableFixedLayout()) {
    const int32_t longest = LongestMinSpan();
    for (int32_t i = 0; i < Count(); ++i) SpanMinimaTo(i, kAllWidthClasses, longest);
  }
  UpdateFlags();
}

void TTableColumns::ShrinkAutoColumns(float Delta) {
  float room = 0;
  for (const TTableColumn& c : Cols)
    if (c.Auto) room += std::max(0.0f, c.Px() - c.MinWidth);
  if (Delta <= 0 || room <= 0) return;
  for (TTableColumn& c : Cols) {
    const float r = c.Px() - c.MinWidth;
    if (!c.Auto || r <= 0) continue;
    // Shares the cut by slack above MinWidth, so no column can drop below its minimum and no
    // second pass is needed: slacks of 30 and 10 with a Delta of 20 give 15 and 5.
    c.Width.SetPx(Delta >= room ? c.MinWidth : c.Px() - Delta * r / room);
  }
}

void TTableColumns::ShrinkPercentColumns(float Delta) {
  const float a = PercentPixels();
  if (fPercentCount == 0 || a == 0) return;
  const auto takes = [](const TTableColumn& c) { return !c.Auto && c.IsPercent(); };
  float shortfall = 0;
  for (const TTableColumn& c : Cols) {
    // A column holding the whole percent width has no other to pass its shortfall to, and would
    // divide by zero below.
    if (!takes(c) || a - c.Pixels() == 0) continue;
    const float g = Delta * c.Pixels() / a - (c.Pixels() - c.MinWidth);
    if (g > 0) shortfall += g * a / (a - c.Pixels());
  }
  for (TTableColumn& c : Cols) {
    if (!takes(c)) continue;
    const float x = std::min(c.Pixels() - c.MinWidth, (Delta + shortfall) * c.Pixels() / a);
    if (x > 0) c.Width.SetPx(c.Px() - x);
  }
}

// Hands out X from left to right in order of need: up to DefaultPixels, then auto columns up to
// their own maximum, then up to their two-column maximum. What remains goes whole to the first
// auto column, else to the first taken one; if Flags takes none, nothing is widened.
void TTableColumns::WidenRange(int32_t First, int32_t Last, float X, TColumnFlags Flags) {
  First = std::max(0, First);
  Last = std::min(Last, Count() - 1);
  const auto grow = [](TTableColumn& c, float Add) { c.Width.SetPx(c.Px() + Add); };
  for (int32_t i = First; i <= Last && X > 0; ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (!c.Takes(Flags)) continue;
    if (const float add = std::min(c.DefaultPixels - c.Pixels(), X); add > 0) {
      grow(c, add);
      X -= add;
    }
  }
  for (int32_t i = First; i <= Last && X > 0; ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (!c.Takes(Flags) || !c.Auto) continue;
    if (const float add = c.SpanMaxWidth(1) - c.Px(); add > 0) {
      grow(c, add);
      X -= add;
    }
  }
  for (int32_t i = First; i <= Last && X > 0; ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (!c.Takes(Flags) || !c.Auto) continue;
    const float next = i + 1 < Count() ? Cols[size_t(i + 1)].Px() : 0;
    // The next column already carries part of the two-column span: a maximum of 120 with widths 40
    // and 50 leaves 30 to add.
    if (const float add = c.SpanMaxWidth(2) - c.Px() - next; add > 0) {
      grow(c, add);
      X -= add;
    }
  }
  if (X <= 0) return;
  for (int32_t i = First; i <= Last; ++i)
    if (Cols[size_t(i)].Takes(Flags) && Cols[size_t(i)].Auto) {
      grow(Cols[size_t(i)], X);
      return;
    }
  for (int32_t i = First; i <= Last; ++i)
    if (Cols[size_t(i)].Takes(Flags)) {
      grow(Cols[size_t(i)], X);
      return;
    }
}

void TTableColumns::SetToMaxWidths(TColumnFlags Flags) {
  const int32_t n = Count();
  // e[i] is the wanted right edge of the first i columns. It starts from the widths just set and
  // is pushed right by spans that need more.
  std::vector<float> e(size_t(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (c.Takes(Flags)) {
      const float target = c.MaxWidth > 0 ? std::max(c.MaxWidth, c.MinWidth) : std::max(c.MinWidth, c.SpanMaxWidth(1));
      // A pixel width already above the target is kept, while a width in another unit is replaced
      // even if that makes it narrower.
      if (target > c.Px() || c.Width.FMUnit != muPX) c.Width.SetPx(target);
    }
    e[size_t(i) + 1] = e[size_t(i)] + c.Px();
  }
  for (int32_t i = 0; i < n; ++i) {
    const TTableColumn& c = Cols[size_t(i)];
    for (size_t k = 0; k < c.FSpanContentWidths.size(); ++k) {
      float need = e[size_t(i)];
      if (!c.Auto && !c.Width.GetAuto())
        need += k < c.FSpanMinWidths.size() ? std::max(c.Px(), c.FSpanMinWidths[k]) : c.Px();
      else
        need += c.FSpanContentWidths[k];
      const size_t edge = size_t(i) + k + 1;
      if (int32_t(edge) > n - 1 || need <= e[edge]) continue;
      const float d = need - e[edge];
      // All edges further right move along, so the spans checked later see this growth.
      for (size_t x = edge; x <= size_t(n); ++x) e[x] += d;
      WidenRange(i, int32_t(edge), d, Flags);
    }
  }
  // The width of columns 0..col, summed in column order as ColRangeWidth(0, col) does: a
  // running sum gives the same float while nothing left of col has grown since.
  float upTo = 0;
  // Closes what is still missing between the widths and the wanted edges. Going left to right, a
  // column widened for one edge also counts for every later edge.
  for (int32_t col = 0; col < n; ++col) {
    upTo += Cols[size_t(col)].Px();
    ++HtTableColumnSumSteps;
    if (const float d = e[size_t(col) + 1] - upTo; d > 0) {
      WidenRange(0, col, d, Flags);
      upTo = ColRangeWidth(0, col);
    }
  }
}

void TTableColumns::SetToMinWidths(TColumnFlags Flags) {
  const int32_t longest = LongestMinSpan();
  for (int32_t i = 0; i < Count(); ++i) {
    // The column gets its own minimum before the spans ending at it are checked; in the other
    // order this would overwrite what a span had added.
    if (Cols[size_t(i)].Takes(Flags)) Cols[size_t(i)].Width.SetPx(Cols[size_t(i)].MinWidth);
    SpanMinimaTo(i, Flags, longest);
  }
}

int32_t TTableColumns::LongestMinSpan() const {
  size_t r = 0;
  for (const TTableColumn& c : Cols) r = std::max(r, c.FSpanMinWidths.size());
  return int32_t(r);
}

void TTableColumns::SetSpanMinimaTo(int32_t EndCol, TColumnFlags Flags) {
  // Loops inside the class call SpanMinimaTo with a length found once, which saves scanning the
  // records for each column; the span lists don't change during those loops.
  SpanMinimaTo(EndCol, Flags, LongestMinSpan());
}

void TTableColumns::SpanMinimaTo(int32_t EndCol, TColumnFlags Flags, int32_t Longest) {
  if (EndCol < 0 || EndCol >= Count()) return;
  // Only spans of at most Longest columns hold a minimum, so the first columns that
  // cannot reach EndCol are left out, and a span's width is summed only when it has one.
  for (int32_t s = std::max(0, EndCol + 1 - Longest); s < EndCol; ++s) {
    // Spans of one column are left out by s < EndCol, as MinWidth covers them.
    const float need = Cols[size_t(s)].SpanMinWidth(EndCol - s + 1);
    if (need <= 0) continue;
    const float have = ColRangeWidth(s, EndCol);
    if (need <= have) continue;
    float d = need - have;
    for (int32_t i = s; i <= EndCol && d > 0; ++i) {
      TTableColumn& c = Cols[size_t(i)];
      if (!c.Takes(Flags)) continue;
      // Columns below their default width are filled first. For a need of 100 and a width of 70, a
      // column drawn at 50 with default 60 takes 10, and the other 20 go to a single column below.
      if (const float add = std::min(c.DefaultPixels - c.Pixels(), d); add > 0) {
        c.Width.SetPx(c.Px() + add);
        d -= add;
      }
    }
    // The first pass accepts only auto columns and the second any taken one. If Flags takes no
    // column of the span, it stays short.
    for (int32_t pass = 0; pass < 2 && d > 0; ++pass)
      for (int32_t i = s; i <= EndCol; ++i) {
        TTableColumn& c = Cols[size_t(i)];
        if (c.Takes(Flags) && (pass == 1 || c.Auto)) {
          c.Width.SetPx(c.Px() + d);
          d = 0;
          break;
        }
      }
  }
}

void TTableColumns::ApplySpanMinWidths() {
  // Short spans come first, so longer ones measure widths that already include their growth and
  // add only what is still missing.
  for (int32_t k = 1; k < Count(); ++k) {
    bool any = false;
    for (int32_t s = 0; s < Count(); ++s) {
      const TTableColumn& c = Cols[size_t(s)];
      if (c.FSpanMinWidths.size() <= size_t(k)) continue;
      any = true;
      const float need = c.FSpanMinWidths[size_t(k)];
      if (s + k >= Count() || need <= 0) continue;
      if (const float have = ColRangeWidth(s, s + k); need > have) SpreadOverRange(s, s + k, need - have);
    }
    // The lists have no holes, so if no column has an entry for this length, none has one for a
    // longer span.
    if (!any) break;
  }
}

void TTableColumns::Set100Percent() {
  if (fPercentCount == 0 || fPercentSum == 0 || fPercentSum == 100) return;
  // Less than 100% is left alone while other columns can take the rest. When every column is
  // percent, 20 and 30 become 40 and 60; a sum above 100 is scaled down in either case.
  if (fPercentCount < Count() && fPercentSum < 100) return;
  const float factor = 100 / fPercentSum;
  for (TTableColumn& c : Cols)
    if (!c.Auto && c.IsPercent()) c.Width.SetValue(c.Width.FValue * factor);
  fPercentSum = 100;
}

void TTableColumns::SetColumnWidth(int32_t Col, float NewWidth) {
  if (Col < 0 || Col >= Count()) return;
  TTableColumn& c = Cols[size_t(Col)];
  const float wanted = std::max(c.MinWidth, NewWidth);
  // Positive when the column gets narrower. Changes of less than a pixel are dropped, so nothing
  // is laid out again for them.
  const float h = c.Px() - wanted;
  if (std::fabs(h) < 1) return;
  c.Width.SetPx(wanted);
  bool tableWidthSet = false;
  if (TBaseElementStyle* s = Table ? Table->BaseStyle() : nullptr) {
    TMeasure w;
    w.Init(s);
    s->GetMeasureProp(cspWidth, w, nullptr, false);
    tableWidthSet = !w.GetAuto();
  }
  if (tableWidthSet && Col + 1 < Count()) {
    TTableColumn& next = Cols[size_t(Col) + 1];
    // With a set table width the next column takes the difference: 100 widened to 130 makes h -30,
    // and a neighbour of 80 becomes 50, but no less than its minimum. The last column has no
    // neighbour to adjust.
    next.Width.SetPx(std::max(next.MinWidth, next.Px() + h));
  }
  UpdateFlags();
  // The table distributes its width again at its next layout.
  if (Table && Table->Document) Table->Document->NeedRecalc = true;
  UpdateColTags();
}

// --- descriptors

String TableOneDecimal(float X) {
  const double whole = std::floor(double(X));
  const int64_t tenth = int64_t(HtRoundHalfEven((double(X) - whole) * 10));
  // Tenths can round up to a whole: 12.96 has 9.6 tenths, which become 10, so the result is "13".
  if (tenth >= 10) return TableDecimal(int64_t(whole) + 1);
  String r = TableDecimal(int64_t(whole));
  if (tenth >= 1) {
    r.push_back(u'.');
    r.push_back(char16_t(u'0' + tenth));
  }
  return r;
}

String TTableColumns::DescriptorWidth(int32_t Col) const {
  const TTableColumn& c = Cols[size_t(Col)];
  if (c.Auto || c.DefaultUnit != muPercent) return TableDecimal(int64_t(HtRoundHalfEven(c.Pixels())));
  const float total = TotalPixels();
  // The percentage is of the drawn widths of all columns, not of the column space: 150 out of 450
  // gives "33.3%".
  return TableOneDecimal(total > 0 ? c.Pixels() * 100 / total : 0) + u"%";
}

void TTableColumns::WriteColTag(int32_t Col) {
  TElement* d = Cols[size_t(Col)].ColDesc;
  if (!d) return;
  const String text = DescriptorWidth(Col);
  d->SetAttr(u"width", text);
  // The attribute takes a bare number, but CSS needs the unit: "120" is passed as "120px", while
  // "33.3%" goes through as it is.
  d->AddVirtualCSS2(u"width", text.back() == u'%' ? text : text + u"px");
}

void TTableColumns::UpdateColTags() {
  for (int32_t i = 0; i < Count(); ++i) WriteColTag(i);
}

void TTableColumns::PrepareColTags() {
  if (!Table) return;
  Table->ColDesc.clear();
  // Runs backwards because deleting a child shifts the ones after it.
  for (int32_t i = Table->Count() - 1; i >= 0; --i)
    if (THtNode* n = Table->ChildNodes(i); n->Tag() == u"col" || n->Tag() == u"colgroup") Table->DeleteChild(n);
  for (int32_t r = 0; r < Table->RowCount; ++r)
    if (TTableRow* row = Table->Row(r))
      for (int32_t i = 0; i < row->Count(); ++i)
        if (TTableCell* cell = HtAsTableCell(row->ChildNodes(i))) {
          // The new "col" elements are to carry the widths, so the cells' own widths are removed
          // from both style and markup.
          cell->ClearCSS(u"width", true);
          TableRemoveAttr(cell, u"width");
        }
  if (Table->SelfFlow) Table->SelfFlow->Reset();
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* col = Table->Document ? Table->Document->CreateElement(u"col") : nullptr;
    if (!col) break;
    Table->AppendChild(col);
    Cols[size_t(i)].ColDesc = col;
    Table->ColDesc.push_back(col);
    // Must come before Auto is cleared, because DescriptorWidth writes an auto column in pixels
    // even when its default unit is percent.
    WriteColTag(i);
    Cols[size_t(i)].Auto = false;
  }
  UpdateFlags();
  Table->ColDescCount = Count();
  if (Table->Document) Table->Document->NeedRecalc = true;
}

}  // namespace vyk
