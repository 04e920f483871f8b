// Columns and vertical writing of finished lines. A multi-column owner is broken into
// lines one column wide as if its columns stood one below the other; the lines are then
// moved into their columns. In vertical writing modes the lines are turned.
#include "vyk/htmldraw/text/Columns.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Walks over the blocks of one line stop after this many.
constexpr int32_t kLineWalkLimit = 1 << 20;

float Rounded(float V) { return float(HtRoundHalfEven(V)); }

// Unpaged column sets have no height limit.
constexpr float kUnlimitedRoom = 1e9f;

struct TColumnGeometry {
  int32_t Count = 1;
  float Gap = 0;
  float Width = 0;
  // From one column's left edge to the next one's.
  float Step() const { return Width + Rounded(Gap); }
};

TColumnGeometry GeometryOf(TElement* O) {
  TColumnGeometry g;
  if (!O) return g;
  g.Count = std::max(1, O->ColumnCount());
  if (TBaseElementStyle* s = O->BaseStyle()) {
    TMeasure gap;
    s->ColumnGap(gap);
    g.Gap = gap.GetAuto() ? s->IntFontSize : gap.PxF();
  }
  const float inner = O->HasFlag(efVertical) ? O->InnerHeight : O->InnerWidth;
  g.Width = float(int64_t(Rounded(inner - float(g.Count - 1) * g.Gap)) / g.Count);
  return g;
}

bool BreaksColumnAfter(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->BreakAfter() == cbaColumn;
}

// A block of line I belongs to an element that ends its column.
bool LineBreaksColumn(TFlow* F, int32_t I) {
  const THtLineInfo& li = F->Lines[size_t(I)];
  int32_t steps = 0;
  for (THtLineBlock* b = li.FirstBox; b && b->Line == I && steps < kLineWalkLimit; b = b->NextBlock(), ++steps) {
    if (!b->IsText() && BreaksColumnAfter(b->E)) return true;
    if (b == F->LastBlock) break;
  }
  return false;
}

// column-fill: auto: columns are filled one after the other, never balanced.
bool FillsInOrder(TElement* O) {
  const TBaseElementStyle* s = O ? O->BaseStyle() : nullptr;
  return s && s->ColumnFill() == cflAuto;
}

// Widows and orphans at column breaks: a paragraph (a run of the owner's own lines
// between block lines) keeps at least Orphans lines of it before a break in the column
// being broken and Widows lines after it.
class TKeptLines {
 public:
  TKeptLines(TFlow* F, bool Apply) {
    const TBaseElementStyle* s = F->Owner && Apply ? F->Owner->BaseStyle() : nullptr;
    if (s) {
      FWidows = s->Widows();
      FOrphans = s->Orphans();
    }
    if (FWidows <= 1 && FOrphans <= 1) return;
    const int32_t n = F->LineCount();
    FStart.assign(size_t(n), -1);
    FEnd.assign(size_t(n), -1);
    for (int32_t i = 0; i < n; ++i) {
      if (F->Lines[size_t(i)].IsBlock) continue;
      FStart[size_t(i)] = i > 0 && FStart[size_t(i - 1)] >= 0 ? FStart[size_t(i - 1)] : i;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      if (F->Lines[size_t(i)].IsBlock) continue;
      FEnd[size_t(i)] = i + 1 < n && FEnd[size_t(i + 1)] >= 0 ? FEnd[size_t(i + 1)] : i;
    }
  }

  // The break before line I in a column from line ColumnFirst keeps them (or need not).
  bool Allows(int32_t I, int32_t ColumnFirst) const {
    int32_t a = 0, b = 0;
    if (!Inside(I, a, b)) return true;
    return I - std::max(a, ColumnFirst) >= FOrphans && b - I + 1 >= FWidows;
  }
  // The nearest break before I that keeps them, after ColumnFirst; -1 when none.
  int32_t Earlier(int32_t I, int32_t ColumnFirst) const {
    int32_t a = 0, b = 0;
    if (!Inside(I, a, b)) return I;
    const int32_t k = std::min(I - 1, b - FWidows + 1);
    if (k > ColumnFirst && k - std::max(a, ColumnFirst) >= FOrphans) return k;
    return a > ColumnFirst ? a : -1;
  }
  // The nearest break after I that keeps them: inside the paragraph or right after it
  // when a line follows; -1 when none.
  int32_t Later(int32_t I, int32_t ColumnFirst) const {
    int32_t a = 0, b = 0;
    if (!Inside(I, a, b)) return I;
    const int32_t j = std::max(I + 1, std::max(a, ColumnFirst) + FOrphans);
    if (j <= b - FWidows + 1) return j;
    return b + 1 < int32_t(FEnd.size()) ? b + 1 : -1;
  }

 private:
  // The break before line I falls inside paragraph A..B.
  bool Inside(int32_t I, int32_t& A, int32_t& B) const {
    if (FStart.empty() || I <= 0 || I >= int32_t(FStart.size()) || FStart[size_t(I)] < 0 ||
        FStart[size_t(I - 1)] < 0)
      return false;
    A = FStart[size_t(I)];
    B = FEnd[size_t(I)];
    return true;
  }

  int32_t FWidows = 1, FOrphans = 1;
  std::vector<int32_t> FStart, FEnd;
};

// Line I is the block of a column-span: all child.
bool LineSpansAll(TFlow* F, int32_t I) {
  const THtLineInfo& li = F->Lines[size_t(I)];
  return li.IsBlock && li.FirstBox && li.FirstBox->E && li.FirstBox->E->SpansAllColumns();
}

// The room between line I and the next; none around block lines.
float LineGapAfter(TFlow* F, int32_t I) {
  if (I + 1 >= F->LineCount()) return 0;
  const THtLineInfo& a = F->Lines[size_t(I)];
  const THtLineInfo& b = F->Lines[size_t(I + 1)];
  if (a.IsBlock || b.IsBlock) return 0;
  return Rounded(b.Y - a.Y - a.Height);
}

// The highest line of the blocks from FirstBlocktoPrint up to LastBlocktoPrint.
int32_t LastPrintedLine(TFlow* F) {
  int32_t last = -1, steps = 0;
  for (THtLineBlock* b = F->FirstBlocktoPrint; b && b != F->LastBlocktoPrint && steps < kLineWalkLimit;
       b = b->NextBlock(), ++steps) {
    last = std::max(last, b->Line);
    if (b == F->LastBlock) break;
  }
  return std::min(last, F->LineCount() - 1);
}

void TurnRect(TElement* E, bool RightToLeft, float LastY) {
  const TRectF r = E->OuterRect;
  const float w = r.Right - r.Left, h = r.Bottom - r.Top;
  const float left = RightToLeft ? LastY - r.Top : r.Top;
  // The box keeps its size; its right edge follows its left edge, also when mirrored.
  E->OuterRect = TRectF{left, r.Left, left + w, r.Left + h};
}

}  // namespace

void TFlow::MoveLineBlocks(int32_t ALine, float DX, float DY) {
  if (ALine < 0 || ALine >= LineCount()) return;
  int32_t steps = 0;
  for (THtLineBlock* b = Lines[size_t(ALine)].FirstBox; b && b->Line == ALine && steps < kLineWalkLimit;
       b = b->NextBlock(), ++steps) {
    b->Left += DX;
    b->Top += DY;
    if (!b->IsText() && !b->IsInlineMarker() && b->E) {
      TRectF& r = b->E->OuterRect;
      r = TRectF{r.Left + DX, r.Top + DY, r.Right + DX, r.Bottom + DY};
    }
    if (b == LastBlock) break;
  }
}

void TFlow::DistributeColumns() {
  if (!FirstBlocktoPrint) return;
  const bool paged = Owner && Owner->Document && Owner->Document->Paged;
  if (paged && PlacePagedColumns()) return;
  const TColumnGeometry g = GeometryOf(Owner);
  const int32_t n = g.Count;
  if (n < 2 || LineCount() == 0) return;
  const int32_t first = std::clamp(FirstBlocktoPrint->Line, 0, LineCount() - 1);
  if (!paged && DistributeColumnSets(first)) return;
  if (!paged && FillColumnsInOrder(first)) return;
  float gaps = 0;
  if (paged) {
    const int32_t last = LastPrintedLine(this);
    for (int32_t i = first; i < last; ++i) gaps += LineGapAfter(this, i);
  }
  // The cut's state as line I is reached; a column break that widows or orphans forbid
  // goes back to the line they allow and the cut goes on from there (unpaged only: on a
  // page the bands are full).
  struct TCut {
    float H = 0, E = 0, Shift = 0;
    int32_t C = 0, ColumnFirst = 0;
  };
  TCut st{std::trunc((ContentBottom - gaps) / float(n)), 0, 0, 0, first};
  const auto newColumn = [&](float Top, int32_t Before) {
    st.E = Rounded(Top);
    if (st.C == 0) st.H = Rounded(Lines[size_t(Before)].Y + Lines[size_t(Before)].Height);
    st.Shift += g.Step();
    ++st.C;
    st.ColumnFirst = Before + 1;
  };
  const size_t count = size_t(LineCount());
  std::vector<TCut> reached(count);
  std::vector<std::pair<float, float>> moves(count, {0.0f, 0.0f});
  const TKeptLines kept(this, !paged);
  // The bottom of the stack of lines before they move, and the column a break before
  // line K would leave and the height the rest would need in the columns after it.
  const THtLineInfo& lastLine = Lines[count - 1];
  const float stackBottom = lastLine.Y + lastLine.Height;
  const auto tallest = [&](int32_t K) {
    const THtLineInfo& before = Lines[size_t(K - 1)];
    const float column = before.Y + before.Height - Lines[size_t(st.ColumnFirst)].Y;
    const int32_t left = std::max(1, n - 1 - st.C);
    return std::max(column, K < LineCount() ? (stackBottom - Lines[size_t(K)].Y) / float(left) : 0.0f);
  };
  for (int32_t i = first, forced = -1, hold = -1; i < LineCount(); ++i) {
    const THtLineInfo& li = Lines[size_t(i)];
    reached[size_t(i)] = st;
    if (i > first && st.C < n - 1 && (i == forced || (i > hold && li.Y - st.E >= st.H))) {
      // A break widows or orphans forbid goes where the taller column is the lower.
      bool here = true;
      if (i != forced && !kept.Allows(i, st.ColumnFirst)) {
        const int32_t k = kept.Earlier(i, st.ColumnFirst), j = kept.Later(i, st.ColumnFirst);
        if (j > i && (k < 0 || tallest(j) < tallest(k))) {
          hold = j - 1;
          forced = j;
          here = false;
        } else if (k >= 0) {
          st = reached[size_t(k)];
          i = forced = k;
        }
      }
      if (here) newColumn(Lines[size_t(i)].Y, i - 1);
    }
    moves[size_t(i)] = {0.0f, 0.0f};
    if (i > first && st.E > 0) {
      moves[size_t(i)] = {st.Shift, st.E};
      st.E += LineGapAfter(this, i);
    }
    if (st.C < n - 1 && i + 1 < LineCount() && LineBreaksColumn(this, i)) newColumn(Lines[size_t(i + 1)].Y, i);
  }
  ContentBottom = 0;
  for (int32_t i = first; i < LineCount(); ++i) {
    THtLineInfo& li = Lines[size_t(i)];
    const auto [dx, dy] = moves[size_t(i)];
    ContentBottom = std::max(ContentBottom, li.Y + li.Height - dy);
    if (dy == 0 && dx == 0) continue;
    MoveLineBlocks(i, dx, -dy);
    li.Y -= dy;
    li.LeftOffset += int32_t(dx);
  }
  ContentRect.Bottom = ContentBottom;
}

bool TFlow::FillColumnsInOrder(int32_t First) {
  if (!FillsInOrder(Owner) || Owner->HasFlag(efVertical)) return false;
  if ((Owner->SizeFlags & (SizeFlagBit(sfFixedHeight) | SizeFlagBit(sfDefiniteHeight))) == 0) return true;
  const TColumnGeometry g = GeometryOf(Owner);
  const float height = Owner->InnerHeight;
  const float top = Lines[size_t(First)].Y;
  const TKeptLines kept(this, true);
  // The column's offset (its first line's Y less the first column's top) and shift as
  // line I is reached; a break widows or orphans forbid goes back to where they allow it.
  struct TFill {
    float Offset = 0, Shift = 0;
    int32_t ColumnFirst = 0;
  };
  TFill st{0, 0, First};
  const size_t count = size_t(LineCount());
  std::vector<TFill> reached(count), placed(count);
  for (int32_t i = First, forced = -1; i < LineCount(); ++i) {
    const THtLineInfo& li = Lines[size_t(i)];
    reached[size_t(i)] = st;
    const bool broken = i > First && LineBreaksColumn(this, i - 1);
    const bool crosses = li.Y - st.Offset + li.Height > top + height + 0.5f;
    if (i > First && i > st.ColumnFirst && (i == forced || broken || crosses)) {
      // The column is full: a break widows or orphans forbid can only come earlier.
      const int32_t k = i == forced || broken || kept.Allows(i, st.ColumnFirst) ? i : kept.Earlier(i, st.ColumnFirst);
      if (k >= 0 && k < i) {
        st = reached[size_t(k)];
        i = forced = k;
      }
      st.Offset = Lines[size_t(i)].Y - top;
      st.Shift += g.Step();
      st.ColumnFirst = i;
    }
    placed[size_t(i)] = st;
  }
  ContentBottom = 0;
  for (int32_t i = First; i < LineCount(); ++i) {
    THtLineInfo& li = Lines[size_t(i)];
    const TFill& at = placed[size_t(i)];
    if (at.Offset != 0 || at.Shift != 0) {
      MoveLineBlocks(i, at.Shift, -at.Offset);
      li.Y -= at.Offset;
      li.LeftOffset += int32_t(at.Shift);
    }
    ContentBottom = std::max(ContentBottom, li.Y + li.Height);
  }
  ContentRect.Bottom = ContentBottom;
  return true;
}

bool TFlow::DistributeColumnSets(int32_t First) {
  bool any = false;
  for (int32_t i = First; i < LineCount() && !any; ++i) any = LineSpansAll(this, i);
  if (!any) return false;
  // Everything below the sets balanced so far moves up by Lift.
  float lift = 0;
  const auto raise = [&](int32_t I) {
    if (lift == 0) return;
    MoveLineBlocks(I, 0, -lift);
    Lines[size_t(I)].Y -= lift;
  };
  int32_t start = First;
  for (int32_t i = First; i <= LineCount(); ++i) {
    if (i < LineCount() && !LineSpansAll(this, i)) continue;
    // Lines start..i-1 are one column set.
    if (i > start) {
      for (int32_t j = start; j < i; ++j) raise(j);
      const THtLineInfo& last = Lines[size_t(i - 1)];
      const float natural = last.Y + last.Height;
      float bottom = 0;
      if (i - 1 > start && BalanceColumns(start, i - 1, kUnlimitedRoom, bottom)) lift += natural - bottom;
    }
    if (i < LineCount()) raise(i);
    start = i + 1;
  }
  ContentBottom = 0;
  for (int32_t i = First; i < LineCount(); ++i)
    ContentBottom = std::max(ContentBottom, Lines[size_t(i)].Y + Lines[size_t(i)].Height);
  ContentRect.Bottom = ContentBottom;
  return true;
}

std::vector<std::pair<float, float>> TFlow::SpannerStretches() {
  std::vector<std::pair<float, float>> out;
  if (LineCount() == 0) return out;
  int32_t first = 0, last = LineCount() - 1;
  if (FirstBlocktoPrint) {
    first = std::clamp(FirstBlocktoPrint->Line, 0, last);
    last = std::max(first, LastPrintedLine(this));
  }
  for (int32_t i = first; i <= last; ++i) {
    if (!LineSpansAll(this, i)) continue;
    // From the bottom of the set above (the box's top when none) to the top of the set
    // below (open when none: the rule stops at the box).
    float top = -kUnlimitedRoom;
    for (int32_t j = i - 1; j >= first && !LineSpansAll(this, j); --j)
      top = std::max(top, Lines[size_t(j)].Y + Lines[size_t(j)].Height);
    int32_t k = i;
    while (k + 1 <= last && LineSpansAll(this, k + 1)) ++k;
    const float bottom = k + 1 <= last ? Lines[size_t(k + 1)].Y : kUnlimitedRoom;
    out.emplace_back(top, bottom);
    i = k;
  }
  return out;
}

bool TFlow::BalanceColumns(int32_t First, int32_t Last, float Room, float& Bottom) {
  Bottom = 0;
  const TColumnGeometry g = GeometryOf(Owner);
  const int32_t n = g.Count;
  if (First < 0 || Last >= LineCount() || Last < First || n < 2) return false;
  for (int32_t i = First; i < Last; ++i) {
    const THtLineInfo& li = Lines[size_t(i)];
    if (li.IsBlock && li.FirstBox && BreaksColumnAfter(li.FirstBox->E)) return false;
  }
  const float top = Lines[size_t(First)].Y;
  const size_t count = size_t(Last - First + 1);
  std::vector<float> heights(count), tops(count);
  std::vector<int32_t> columns(count);
  float total = 0;
  for (int32_t i = First; i <= Last; ++i) {
    const THtLineInfo& li = Lines[size_t(i)];
    float h =
        i < Last && Lines[size_t(i + 1)].Band == li.Band ? Lines[size_t(i + 1)].Y - li.Y : li.Height + li.BottomMargin;
    heights[size_t(i - First)] = std::max(0.0f, h);
    total += heights[size_t(i - First)];
  }
  // The fill as line I is reached; a break widows or orphans forbid goes back to where
  // they allow it.
  struct TFill {
    int32_t Column = 0, ColumnFirst = 0;
    float Filled = 0, Needed = 0;
  };
  TFill st{0, First, 0, 0};
  std::vector<TFill> reached(count);
  const TKeptLines kept(this, true);
  int32_t& column = st.Column;
  float& filled = st.Filled;
  float& needed = st.Needed;
  for (int32_t i = First, forced = -1; i <= Last; ++i) {
    reached[size_t(i - First)] = st;
    if (i != First && column < n - 1 && (i == forced || filled >= total / float(n) - 0.5f)) {
      const int32_t b = i == forced || kept.Allows(i, st.ColumnFirst) ? i : kept.Earlier(i, st.ColumnFirst);
      if (b >= 0 && b < i) {
        st = reached[size_t(b - First)];
        i = forced = b;
      }
      ++column;
      filled = 0;
      st.ColumnFirst = i;
    }
    const size_t k = size_t(i - First);
    columns[k] = column;
    tops[k] = filled;
    needed = std::max(needed, filled + std::max(0.0f, Lines[size_t(i)].Height));
    filled += heights[k];
  }
  if (needed > Room + 0.5f) return false;
  Bottom = top;
  for (int32_t i = First; i <= Last; ++i) {
    const size_t k = size_t(i - First);
    THtLineInfo& li = Lines[size_t(i)];
    const float shift = g.Step() * float(columns[k]);
    const float y = top + tops[k];
    MoveLineBlocks(i, shift, y - li.Y);
    li.LeftOffset += int32_t(shift);
    li.Y = y;
    li.Band = 0;
    Bottom = std::max(Bottom, li.Y + li.Height);
  }
  return true;
}

bool TFlow::PlacePagedColumns() {
  if (!FirstBlocktoPrint || !Owner) return false;
  const int32_t first = FirstBlocktoPrint->Line;
  const int32_t last = LastPrintedLine(this);
  if (first < 0 || first >= LineCount() || last < first) return false;
  // The last page of column-fill: auto keeps its bands as filled.
  const bool inOrder = FillsInOrder(Owner) && Owner->HasFlag(efCompletelyDrawn);
  bool blockLine = false;
  for (int32_t i = first; i <= last && !blockLine; ++i) blockLine = Lines[size_t(i)].IsBlock;
  if (!blockLine && !inOrder) return false;
  const TColumnGeometry g = GeometryOf(Owner);
  if (Owner->HasFlag(efCompletelyDrawn) && !inOrder) {
    int32_t k = last;
    while (k - 1 >= first && Lines[size_t(k - 1)].Seg == Lines[size_t(last)].Seg) --k;
    bool spans = false;
    for (int32_t i = k; i <= last; ++i) {
      const THtLineInfo& li = Lines[size_t(i)];
      spans = spans || (li.IsBlock && li.FirstBox && li.FirstBox->E && li.FirstBox->E->FSpansColumns);
    }
    if (!spans && k < last) {
      const float room =
          Owner->Document->PageBottom() - Owner->SurfaceTop() - Owner->InnerRect().Top - Lines[size_t(k)].Y;
      float bottom = 0;
      BalanceColumns(k, last, room, bottom);
    }
  }
  ContentBottom = 0;
  int32_t seg = -1;
  float segTop = 0;
  std::vector<float> bandTops(size_t(g.Count), -1);
  for (int32_t i = first; i <= last; ++i) {
    THtLineInfo& li = Lines[size_t(i)];
    if (li.Seg != seg) {
      seg = li.Seg;
      segTop = li.Y;
      std::fill(bandTops.begin(), bandTops.end(), -1.0f);
    }
    const int32_t k = li.Band;
    if (k >= 1 && k < g.Count) {
      if (bandTops[size_t(k)] < 0) bandTops[size_t(k)] = li.Y;
      const float dx = g.Step() * float(k), dy = segTop - bandTops[size_t(k)];
      MoveLineBlocks(i, dx, dy);
      li.Y += dy;
      li.LeftOffset += int32_t(dx);
    }
    ContentBottom = std::max(ContentBottom, li.Y + li.Height);
  }
  ContentRect.Bottom = ContentBottom;
  return true;
}

void TFlow::ApplyVerticalWriting(TCSSWritingMode WritingMode) {
  const TCSSWritingMode mode = WritingMode;
  if (mode == wmHorizontalTB || LineCount() == 0) return;
  const bool rl = mode == wmVerticalRL;
  const float lastY = Lines.back().Y;
  const auto turn = [&](int32_t I) {
    int32_t steps = 0;
    for (THtLineBlock* b = Lines[size_t(I)].FirstBox; b && b->Line == I && steps < kLineWalkLimit;
         b = b->NextBlock(), ++steps) {
      const float x = b->Left, y = b->Top;
      b->Left = rl ? lastY - y : y;
      b->Top = x;
      if (!b->IsText() && !b->IsInlineMarker() && b->E && !b->E->HasFlag(efVMProcessed)) {
        TurnRect(b->E, rl, lastY);
        b->E->SetFlag(efVMProcessed, true);
      }
      if (b == LastBlock) break;
    }
  };
  if (mode == wmVerticalLR)
    for (int32_t i = LineCount() - 1; i >= 0; --i) turn(i);
  else
    for (int32_t i = 0; i < LineCount(); ++i) turn(i);
  // The longest line of this pass: ContentWidth only grows, and an earlier pass turned it.
  int32_t along = std::max(0, TextIndent);
  for (int32_t i = 0; i < LineCount(); ++i)
    along = std::max(along, Lines[size_t(i)].Width + (i == IndentLine ? TextIndent : 0));
  ContentWidth = along;
  if (Owner) {
    Owner->InnerHeight = float(ContentWidth);
    Owner->InnerWidth = ContentBottom;
  }
  const float bottom = ContentBottom;
  ContentBottom = float(ContentWidth);
  ContentWidth = int32_t(HtRoundHalfEven(bottom));
  MinWidth = MaxContentWidth = float(ContentWidth);
}

void ArrangeFinishedLines(TLineBreak& K) {
  TFlow* f = K.Flow;
  if (K.Columns > 1) f->DistributeColumns();
  const TBaseElementStyle* s = K.Owner ? K.Owner->BaseStyle() : nullptr;
  if (s && s->WritingMode() != wmHorizontalTB) f->ApplyVerticalWriting(s->WritingMode());
}

void InstallColumns() { LineBreakerSeams().ArrangeLines = ArrangeFinishedLines; }

}  // namespace vyk
