// TTableColumns: the width state of a table's grid columns. Each TTableColumn keeps what
// the cells starting in it need (min-content and max-content widths, also for spans),
// what the descriptor or the cells ask for, and the width it is finally given; the
// table's column pass fills the records and grows or shrinks the columns with the
// operations here until they fill the table.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htmlcss/Measure.h"

namespace vyk {

class TElement;
class TTableElement;

enum TColumnFlag : uint8_t { cfAuto, cfPercent, cfFixed, cfEmpty };
// A set of TColumnFlag; cfAuto is bit value 1, cfPercent 2, cfFixed 4, cfEmpty 8.
using TColumnFlags = uint8_t;
constexpr TColumnFlags ColumnFlagBit(TColumnFlag F) { return TColumnFlags(1u << F); }
constexpr TColumnFlags kAllWidthClasses =
    TColumnFlags(ColumnFlagBit(cfAuto) | ColumnFlagBit(cfPercent) | ColumnFlagBit(cfFixed));

struct TTableColumn {
  // Entry k: spans of k + 1 columns starting here.
  std::vector<float> FSpanContentWidths;
  std::vector<float> FSpanMinWidths;
  std::vector<float> FSpanWidths;
  std::vector<bool> FFixedSpanWidth;
  TColumnFlags FFlag = 0;
  float MinWidth = 0;
  float MaxWidth = 0;
  float MaxContentWidth = 0;
  float DefaultPixels = 0;
  TMeasureUnit DefaultUnit = muPX;
  bool Auto = true;
  TMeasure Width;
  TElement* ColDesc = nullptr;
  // The columns from this one to the grid's end: a span is never stored wider, so a
  // cell claiming a huge colspan costs what the columns it really covers cost.
  int32_t SpanLimit = 0;

  float SpanMinWidth(int32_t Span) const;
  float SpanWidth(int32_t Span) const;
  float SpanContentWidth(int32_t Span) const;
  bool FixedSpanWidth(int32_t Span) const;
  void SetSpanMinWidth(int32_t Span, float W);
  void SetSpanContentWidth(int32_t Span, float W);
  void SetSpanWidth(int32_t Span, float W);
  float SpanMaxWidth(int32_t Span) const;
  float MaxWidthOrContent() const;
  // Width in unrounded pixels (percent of the table's column space).
  float Px() const;
  // The larger of MinWidth and Px: the width drawn.
  float Pixels() const;
  bool Takes(TColumnFlags Mask) const { return (FFlag & Mask) != 0; }
  bool IsPercent() const { return Width.FMUnit == muPercent && !Width.GetAuto(); }

 private:
  // Span clamped to the grid; 0 when nothing may be stored.
  int32_t StoredSpan(int32_t Span) const;
};

// Where a left-to-right walk over a row's cells got to: the width of the columns before Col.
struct TColumnLeftCursor {
  int32_t Col = 0;
  float Sum = 0;
};

class TTableColumns {
 public:
  explicit TTableColumns(TTableElement* ATable) : Table(ATable) {}

  uint16_t fPercentCount = 0;
  uint16_t fAutoCount = 0;
  float fPercentSum = 0;
  std::vector<TTableColumn> Cols;
  TTableElement* Table;

  // Count records (new ones auto); each record learns how many columns follow it.
  void SetCount(int32_t Count);
  int32_t Count() const { return int32_t(Cols.size()); }
  int32_t AutoCount() const { return fAutoCount; }
  int32_t FixedCount() const { return Count() - fAutoCount; }
  int32_t PercentCount() const { return fPercentCount; }
  float PercentSum() const { return fPercentSum; }
  // fPercentCount, fAutoCount and fPercentSum from the records.
  void CountClasses();

  void UpdateFlags();
  int32_t FlagCount(TColumnFlags Flags) const;
  float FlagTotalPixels(TColumnFlags Flags) const;
  float FlagTotalMaxWidth(TColumnFlags Flags) const;
  float ColRangeWidth(int32_t StartCol, int32_t EndCol) const;
  float SpanWidthPx(int32_t Col, int32_t Span) const;
  float ColumnLeft(int32_t Col, int32_t Span) const;
  // ColumnLeft for cells met mostly left to right, while no width changes: each call sums
  // on from where Cursor got to.
  float ColumnLeft(int32_t Col, int32_t Span, TColumnLeftCursor& Cursor) const;
  float AutoPixels() const;
  float FixedPixels() const;
  float PercentPixels() const;
  float TotalPixels() const;
  float TotalMinWidth() const;
  float TotalMaxWidth() const;
  float TotalAutoMaxWidth() const { return FlagTotalMaxWidth(ColumnFlagBit(cfAuto)); }
  float TotalMaxContentWidth() const;
  float MaxPixelsInPercent() const;
  void GrowColumns(float Delta, TColumnFlags Flags, bool ToMaxWidthOnly);
  void ShrinkColumns(float Delta, TColumnFlags Flags);
  void ShrinkAutoColumns(float Delta);
  void ShrinkPercentColumns(float Delta);
  void SetToMaxWidths(TColumnFlags Flags);
  void SetToMinWidths(TColumnFlags Flags);
  void Set100Percent();
  void SetColumnWidth(int32_t Col, float NewWidth);
  void PrepareColTags();
  void UpdateColTags();
  void ApplySpanMinWidths();
  void SetSpanMinimaTo(int32_t EndCol, TColumnFlags Flags);
  bool AllWidthsSet() const;

  // The text a descriptor's "width" gets for column Col.
  String DescriptorWidth(int32_t Col) const;

 private:
  // The most columns any stored span width or content width covers.
  int32_t LongestMaxSpan() const;
  // Total held to at least the maximum of every span of columns j..I (j < I).
  float AtLeastSpansEndingAt(float Total, int32_t I, int32_t Longest) const;
  // The most columns any stored span minimum covers.
  int32_t LongestMinSpan() const;
  void SpanMinimaTo(int32_t EndCol, TColumnFlags Flags, int32_t Longest);
  float SpreadOverRange(int32_t First, int32_t Last, float X);
  void WidenRange(int32_t First, int32_t Last, float X, TColumnFlags Flags);
  void WriteColTag(int32_t Col);
  float SpacingX() const;
  bool TableFixedLayout() const;
};

// Columns summed by ColRangeWidth, the running sums of SetToMaxWidths and the spans looked
// at by the max-width totals on this thread: a deterministic count the tests hold to a
// bound that grows with the columns, not their square.
extern thread_local constinit int64_t HtTableColumnSumSteps;

// X written with at most one decimal: 12.96 as "13", 33.33 as "33.3".
String TableOneDecimal(float X);

}  // namespace vyk
