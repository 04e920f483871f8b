// Column widths: flags, totals with spans, growing and shrinking, percent columns and
// the descriptor texts written back into "col" elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"

namespace vyk::tests {
namespace {

// Columns of a table with the given preferred (max-content) widths; every column auto,
// drawn 0 px wide, and MinWidth as given.
struct TColumnsFixture {
  TTestDocument D{u"<table><tr><td>a</table>"};
  TTableElement* T = TableIn(D);
  TTableColumns& C = *T->Columns;

  explicit TColumnsFixture(std::initializer_list<float> MaxContent, std::initializer_list<float> Min = {}) {
    C.SetCount(int32_t(MaxContent.size()));
    size_t i = 0;
    for (float w : MaxContent) {
      C.Cols[i].MaxContentWidth = w;
      C.Cols[i].SetSpanContentWidth(1, w);
      C.Cols[i].Width.SetPx(0);
      ++i;
    }
    i = 0;
    for (float m : Min) C.Cols[i++].MinWidth = m;
    C.UpdateFlags();
  }

  std::string Widths() const {
    std::string s;
    for (const TTableColumn& c : C.Cols) s += (s.empty() ? "" : " ") + CSSNumberText(c.Px());
    return s;
  }
};

TEST(TableColumns, FlagsClassifyTheColumns) {
  TColumnsFixture f({0, 10, 10});
  f.C.Cols[1].Auto = false;
  f.C.Cols[1].Width.FMUnit = muPercent;
  f.C.Cols[2].Auto = false;
  f.C.UpdateFlags();
  EXPECT_EQ(f.C.Cols[0].FFlag, ColumnFlagBit(cfAuto) | ColumnFlagBit(cfEmpty));
  EXPECT_EQ(f.C.Cols[1].FFlag, ColumnFlagBit(cfPercent));
  EXPECT_EQ(f.C.Cols[2].FFlag, ColumnFlagBit(cfFixed));
  EXPECT_EQ(f.C.FlagCount(ColumnFlagBit(cfEmpty)), 1);
  EXPECT_EQ(f.C.FlagCount(kAllWidthClasses), 3);
}

TEST(TableColumns, GrowingBelowThePreferredWidthsGivesWholePixels) {
  TColumnsFixture f({100, 200, 300});
  f.C.GrowColumns(100, ColumnFlagBit(cfAuto), false);
  EXPECT_EQ(f.Widths(), "17 33 50");
  // Rounding used Delta up before the last column.
  TColumnsFixture even({50, 50, 50, 50});
  even.C.GrowColumns(6, ColumnFlagBit(cfAuto), false);
  EXPECT_EQ(even.Widths(), "2 2 2 0");
}

TEST(TableColumns, GrowingPastThePreferredWidths) {
  TColumnsFixture only({100, 200, 300});
  only.C.GrowColumns(1000, ColumnFlagBit(cfAuto), true);
  EXPECT_EQ(only.Widths(), "100 200 300");
  TColumnsFixture all({100, 200, 300});
  all.C.GrowColumns(900, ColumnFlagBit(cfAuto), false);
  EXPECT_EQ(all.Widths(), "150 300 450");
  EXPECT_FLOAT_EQ(all.C.TotalPixels(), 900);
  // Nothing to share by: an even share.
  TColumnsFixture empty({0, 0});
  empty.C.GrowColumns(10, ColumnFlagBit(cfAuto), false);
  EXPECT_EQ(empty.Widths(), "5 5");
}

TEST(TableColumns, ShrinkingNeverGoesBelowTheMinimum) {
  TColumnsFixture f({100, 100, 100}, {90, 0, 0});
  for (TTableColumn& c : f.C.Cols) c.Width.SetPx(100);
  f.C.ShrinkColumns(60, kAllWidthClasses);
  EXPECT_EQ(f.Widths(), "90 75 75");
  TColumnsFixture autos({100, 100}, {40, 0});
  for (TTableColumn& c : autos.C.Cols) c.Width.SetPx(100);
  autos.C.ShrinkAutoColumns(80);
  EXPECT_EQ(autos.Widths(), "70 50");
  autos.C.ShrinkAutoColumns(1000);
  EXPECT_EQ(autos.Widths(), "40 0");
}

TEST(TableColumns, PercentColumnsAreScaledToAHundred) {
  const auto percents = [](std::initializer_list<float> Values, bool WithAuto) {
    TColumnsFixture f(WithAuto ? std::initializer_list<float>{1, 1, 1} : std::initializer_list<float>{1, 1});
    size_t i = 0;
    for (float v : Values) {
      f.C.Cols[i].Auto = false;
      f.C.Cols[i].Width.SetValue(v);
      f.C.Cols[i].Width.FMUnit = muPercent;
      ++i;
    }
    f.C.CountClasses();
    f.C.Set100Percent();
    std::string s;
    for (const TTableColumn& c : f.C.Cols)
      if (c.IsPercent()) s += (s.empty() ? "" : " ") + CSSNumberText(c.Width.FValue);
    return s;
  };
  EXPECT_EQ(percents({30, 30}, true), "30 30");
  EXPECT_EQ(percents({60, 60}, true), "50 50");
  EXPECT_EQ(percents({30, 30}, false), "50 50");
}

// A header table's columns (their minima the cells' set widths) and spans of three, three
// and two columns in a chain: the least total gives each span what it lacks once,
// 86 + 120 + 17 + 212 + 17 + 206 + 2. Taken span length by span length it was 866 px, and
// a table set to 657 px ran past the page's edge.
TEST(TableColumns, AChainOfOverlappingSpansIsCountedOnce) {
  TColumnsFixture f({86, 120, 17, 0, 17, 0, 0}, {86, 120, 17, 0, 17, 0, 0});
  f.C.Cols[1].SetSpanMinWidth(3, 349);
  f.C.Cols[3].SetSpanMinWidth(3, 435);
  f.C.Cols[5].SetSpanMinWidth(2, 208);
  EXPECT_FLOAT_EQ(f.C.TotalMinWidth(), 660);
  // A span the columns already cover asks for nothing more.
  f.C.Cols[0].SetSpanMinWidth(2, 150);
  EXPECT_FLOAT_EQ(f.C.TotalMinWidth(), 660);
  f.C.Cols[0].SetSpanMinWidth(7, 700);
  EXPECT_FLOAT_EQ(f.C.TotalMinWidth(), 700);
}

TEST(TableColumns, TotalsRespectSpans) {
  TColumnsFixture f({50, 50, 50}, {10, 10, 10});
  f.C.Cols[0].SetSpanMinWidth(2, 50);
  EXPECT_FLOAT_EQ(f.C.TotalMinWidth(), 60);
  f.C.Cols[0].SetSpanContentWidth(3, 400);
  EXPECT_FLOAT_EQ(f.C.TotalMaxWidth(), 400);
  for (TTableColumn& c : f.C.Cols) c.Width.SetPx(30);
  f.T->HCellSpacing = 2;
  EXPECT_FLOAT_EQ(f.C.SpanWidthPx(0, 2), 62);
  EXPECT_FLOAT_EQ(f.C.SpanWidthPx(2, 5), 30);
  EXPECT_FLOAT_EQ(f.C.SpanWidthPx(3, 1), 0);
  EXPECT_FLOAT_EQ(f.C.ColumnLeft(1, 1), 34);
  f.T->Collapsed = true;
  EXPECT_FLOAT_EQ(f.C.ColumnLeft(1, 1), 30);
}

TEST(TableColumns, SpanningCellWidensColumnsToItsRight) {
  TColumnsFixture three({50, 50, 50});
  three.C.Cols[0].SetSpanContentWidth(2, 300);
  three.C.SetToMaxWidths(ColumnFlagBit(cfAuto));
  EXPECT_EQ(three.Widths(), "250 50 50");
  // The span's right edge is the table's last edge: nothing widens it here.
  TColumnsFixture two({50, 50});
  two.C.Cols[0].SetSpanContentWidth(2, 300);
  two.C.SetToMaxWidths(ColumnFlagBit(cfAuto));
  EXPECT_EQ(two.Widths(), "50 50");
}

TEST(TableColumns, MinimaOfSpansWidenTheirColumns) {
  TColumnsFixture f({0, 0, 0}, {10, 10, 10});
  f.C.Cols[0].SetSpanMinWidth(2, 50);
  f.C.SetToMinWidths(kAllWidthClasses);
  EXPECT_EQ(f.Widths(), "40 10 10");
  TColumnsFixture spread({0, 0, 0});
  spread.C.Cols[1].SetSpanMinWidth(2, 30);
  spread.C.ApplySpanMinWidths();
  EXPECT_EQ(spread.Widths(), "0 15 15");
}

TEST(TableColumns, WidthsOfAWideRowAreSummedInLinearSteps) {
  // Before, every column summed the widths of all its spans' columns, spans or not, in
  // both passes: a row of n cells cost n^3 / 6 steps for the minima and n^2 / 2 for the
  // maxima (5 s for 1,000 cells).
  constexpr int32_t kCols = 2000;
  TColumnsFixture f({});
  f.C.SetCount(kCols);
  for (int32_t i = 0; i < kCols; ++i) {
    TTableColumn& c = f.C.Cols[size_t(i)];
    c.MaxContentWidth = float(10 + i % 7);
    c.SetSpanContentWidth(1, c.MaxContentWidth);
    c.MinWidth = float(5 + i % 3);
    c.Width.SetPx(0);
  }
  // A few spans, which must still widen the columns they cover.
  f.C.Cols[100].SetSpanMinWidth(3, 500);
  f.C.Cols[1500].SetSpanContentWidth(2, 900);
  f.C.UpdateFlags();
  const int64_t start = HtTableColumnSumSteps;
  f.C.SetToMinWidths(kAllWidthClasses);
  const float minSpan = f.C.ColRangeWidth(100, 102);
  f.C.SetToMaxWidths(ColumnFlagBit(cfAuto));
  EXPECT_LE(HtTableColumnSumSteps - start, 10 * kCols);
  EXPECT_GE(minSpan, 500);
  EXPECT_GE(f.C.ColRangeWidth(1500, 1501), 900);
}

// The max-width totals as they were written first: every column asked for every span
// ending at every later column.
float TotalMaxOverAllPairs(const TTableColumns& C, bool Content) {
  float total = 0;
  for (int32_t i = 0; i < C.Count(); ++i) {
    const TTableColumn& c = C.Cols[size_t(i)];
    if (Content)
      total += c.SpanMaxWidth(1);
    else
      total += !c.Auto && !c.IsPercent() ? std::max(c.Px(), c.SpanWidth(1)) : c.MaxWidthOrContent();
    for (int32_t j = 0; j < i; ++j) total = std::max(total, C.Cols[size_t(j)].SpanMaxWidth(i - j + 1));
  }
  return total;
}

struct TSpanTotalCase {
  const char* Name;
  int32_t Cols;
  // Spans as (first column, columns, width, content width), width 0 for none.
  std::vector<std::array<float, 4>> Spans;
  // A negative content width on column 0: the running totals start below 0, where the
  // spans too short to reach a column hold them at 0.
  bool Negative;
};

const TSpanTotalCase kSpanTotalCases[] = {
    {"no spans", 300, {}, false},
    {"short spans", 300, {{10, 2, 0, 900}, {50, 3, 400, 100}, {290, 10, 0, 5000}}, false},
    {"one long span", 300, {{0, 300, 0, 20000}, {5, 2, 60, 0}}, false},
    {"negative start", 300, {}, true},
    {"negative start with spans", 300, {{100, 4, 0, 700}}, true},
};

class TableColumnsSpanTotals : public testing::TestWithParam<TSpanTotalCase> {};

TEST_P(TableColumnsSpanTotals, MatchTheWalkOverAllPairsInLinearSteps) {
  const TSpanTotalCase& k = GetParam();
  TColumnsFixture f({});
  f.C.SetCount(k.Cols);
  for (int32_t i = 0; i < k.Cols; ++i) {
    TTableColumn& c = f.C.Cols[size_t(i)];
    c.MaxContentWidth = float(3 + i % 11) * 1.37f;
    c.SetSpanContentWidth(1, c.MaxContentWidth);
    c.Width.SetPx(float(i % 5));
    c.Auto = i % 3 != 0;
  }
  for (const auto& s : k.Spans) {
    TTableColumn& c = f.C.Cols[size_t(s[0])];
    if (s[2] > 0) c.SetSpanWidth(int32_t(s[1]), s[2]);
    if (s[3] > 0) c.SetSpanContentWidth(int32_t(s[1]), s[3]);
  }
  if (k.Negative) {
    f.C.Cols[0].Auto = true;
    f.C.Cols[0].FSpanContentWidths[0] = -5000;
  }
  int64_t longest = 1;
  for (const auto& s : k.Spans) longest = std::max(longest, int64_t(s[1]));
  const int64_t start = HtTableColumnSumSteps;
  const float total = f.C.TotalMaxWidth();
  const float content = f.C.TotalMaxContentWidth();
  // Each column looks only at the spans that could end there.
  EXPECT_LE(HtTableColumnSumSteps - start, 2 * k.Cols * longest);
  EXPECT_EQ(total, TotalMaxOverAllPairs(f.C, false));
  EXPECT_EQ(content, TotalMaxOverAllPairs(f.C, true));
}

INSTANTIATE_TEST_SUITE_P(Cases, TableColumnsSpanTotals, testing::ValuesIn(kSpanTotalCases), CaseName<TSpanTotalCase>);

TEST(TableColumns, LeftEdgesSummedOnFromTheLastCellMatchTheWalkFromTheStart) {
  // A row's cells asked for their left edge from column 0 each: n^2/2 column reads for a
  // row of n cells.
  constexpr int32_t kCols = 2000;
  TColumnsFixture f({});
  f.C.SetCount(kCols);
  for (int32_t i = 0; i < kCols; ++i) f.C.Cols[size_t(i)].Width.SetPx(float(1 + i % 9) * 1.13f);
  for (const bool collapsed : {false, true}) {
    f.T->Collapsed = collapsed;
    f.T->HCellSpacing = collapsed ? 0 : 2;
    TColumnLeftCursor cursor;
    std::vector<std::pair<int32_t, float>> lefts;
    const int64_t start = HtTableColumnSumSteps;
    for (int32_t col = 0; col < kCols; col += 1 + col % 3)
      lefts.emplace_back(col, f.C.ColumnLeft(col, 1 + col % 2, cursor));
    EXPECT_LE(HtTableColumnSumSteps - start, 2 * kCols);
    for (const auto& [col, left] : lefts) ASSERT_EQ(left, f.C.ColumnLeft(col, 1)) << col;
    // Out of order, before the grid and past it.
    for (const int32_t col : {500, 20, 1999, 1999, 0, -3, 2500, 7})
      EXPECT_EQ(f.C.ColumnLeft(col, 1, cursor), f.C.ColumnLeft(col, 1)) << col;
  }
}

TEST(TableColumns, UserWidthOfAColumn) {
  TColumnsFixture f({100, 100}, {20, 20});
  for (TTableColumn& c : f.C.Cols) c.Width.SetPx(100);
  f.C.SetColumnWidth(0, 100.6f);
  EXPECT_EQ(f.Widths(), "100 100");
  f.C.SetColumnWidth(0, 10);
  EXPECT_EQ(f.Widths(), "20 100");
  // With a width of its own the table keeps it: the next column takes the difference.
  f.T->SetAttribute(u"style", u"width:300px");
  f.D.Doc->RecalcStyles();
  f.C.SetColumnWidth(0, 60);
  EXPECT_EQ(f.Widths(), "60 60");
}

TEST(TableColumns, DescriptorTexts) {
  EXPECT_EQ(ElementU8(TableOneDecimal(33.333f)), "33.3");
  EXPECT_EQ(ElementU8(TableOneDecimal(12.96f)), "13");
  EXPECT_EQ(ElementU8(TableOneDecimal(12.04f)), "12");
  EXPECT_EQ(ElementU8(TableOneDecimal(7.5f)), "7.5");
  TTestDocument d(u"<table><colgroup><col span=2></colgroup><tr><td>a<td>b<td>c</table>");
  TTableElement* t = TableIn(d);
  TTableColumns& c = *t->Columns;
  c.SetCount(3);
  for (int32_t i = 0; i < 3; ++i) c.Cols[size_t(i)].Width.SetPx(100);
  c.Cols[0].DefaultUnit = muPercent;
  c.Cols[0].Auto = false;
  c.PrepareColTags();
  EXPECT_EQ(d.ByTag(u"colgroup"), nullptr);
  EXPECT_EQ(t->ColDescCount, 3);
  const std::string html = ElementU8(t->GetInnerHTML());
  EXPECT_NE(html.find("<col width=\"33.3%\"/>"), std::string::npos) << html;
  EXPECT_NE(html.find("<col width=\"100\"/>"), std::string::npos) << html;
  EXPECT_NE(ElementU8(d.ByTag(u"col", 1)->NodeRareData().FVirtualSelfStyle).find("width:100px"), std::string::npos);
  EXPECT_FALSE(c.Cols[1].Auto);
  // Descriptors follow the widths.
  c.Cols[1].Width.SetPx(12.96f);
  c.UpdateColTags();
  EXPECT_EQ(ElementU8(d.ByTag(u"col", 1)->GetAttribute(u"width")), "13");
}

}  // namespace
}  // namespace vyk::tests
