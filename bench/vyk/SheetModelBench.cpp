// The sheet model's fill and writers, beside a gapless grid (a vector of rows, each a
// vector of cells up to its last column) filled the same way: a sheet filled row after
// row, one cell at the far corner, and rows hidden unless a record says otherwise.
// Counters: heap peak of the fill in bytes, and characters written per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace {

class TBenchDocument : public vyk::THtOfficeDocument {
 protected:
  void ParseDocument() override {}
};

constexpr int32_t kColumns = 10;

void FillRows(vyk::TExcelSheet& Sheet, int32_t Rows) {
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < kColumns; ++c) {
      vyk::TExcelCell& cell = Sheet.Cell(r, c);
      cell.Text = c == 0 ? u"Row label" : u"1234.5";
      cell.Kind = c == 0 ? 0 : 1;
    }
}

// The grid the formats describe, every row and cell up to the last one made.
struct TGaplessGrid {
  std::vector<std::vector<vyk::TExcelCell>> Rows;
  vyk::TExcelCell& Cell(int32_t R, int32_t C) {
    if (static_cast<size_t>(R) >= Rows.size()) Rows.resize(static_cast<size_t>(R) + 1);
    std::vector<vyk::TExcelCell>& row = Rows[static_cast<size_t>(R)];
    if (static_cast<size_t>(C) >= row.size()) row.resize(static_cast<size_t>(C) + 1);
    return row[static_cast<size_t>(C)];
  }
};

void BM_SheetFillRows(benchmark::State& state) {
  bench::StartLibrary();
  const int32_t rows = static_cast<int32_t>(state.range(0));
  int64_t peak = 0;
  TBenchDocument doc;
  for (auto _ : state) {
    peak = bench::MeasureHeap([&] {
             vyk::TExcelSheet sheet(&doc);
             FillRows(sheet, rows);
             benchmark::DoNotOptimize(sheet.FRowCount);
           }).Peak;
  }
  state.counters["heap_peak"] = static_cast<double>(peak);
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
}
BENCHMARK(BM_SheetFillRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GaplessGridFillRows(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  int64_t peak = 0;
  for (auto _ : state) {
    peak = bench::MeasureHeap([&] {
             TGaplessGrid grid;
             for (int32_t r = 0; r < rows; ++r)
               for (int32_t c = 0; c < kColumns; ++c) {
                 vyk::TExcelCell& cell = grid.Cell(r, c);
                 cell.Text = c == 0 ? u"Row label" : u"1234.5";
                 cell.Kind = c == 0 ? 0 : 1;
               }
             benchmark::DoNotOptimize(grid.Rows.data());
           }).Peak;
  }
  state.counters["heap_peak"] = static_cast<double>(peak);
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
}
BENCHMARK(BM_GaplessGridFillRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SheetHtmlRows(benchmark::State& state) {
  bench::StartLibrary();
  TBenchDocument doc;
  vyk::TExcelSheet sheet(&doc);
  FillRows(sheet, static_cast<int32_t>(state.range(0)));
  int64_t chars = 0;
  for (auto _ : state) {
    const platform::String html = sheet.GetHTML();
    chars = static_cast<int64_t>(html.size());
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["chars"] = static_cast<double>(chars);
  state.SetBytesProcessed(state.iterations() * chars * 2);
}
BENCHMARK(BM_SheetHtmlRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One formatted, empty cell at the far corner: the written sheet is one row.
void BM_SheetFarCorner(benchmark::State& state) {
  bench::StartLibrary();
  int64_t peak = 0;
  TBenchDocument doc;
  for (auto _ : state) {
    peak = bench::MeasureHeap([&] {
             vyk::TExcelSheet sheet(&doc);
             sheet.Cell(0, 0).Text = u"a";
             sheet.Cell(1048575, 16383).XF = 3;
             const platform::String html = sheet.GetHTML();
             benchmark::DoNotOptimize(html.data());
           }).Peak;
  }
  state.counters["heap_peak"] = static_cast<double>(peak);
}
BENCHMARK(BM_SheetFarCorner)->Unit(benchmark::kMillisecond);

void BM_GaplessGridFarCorner(benchmark::State& state) {
  int64_t peak = 0;
  for (auto _ : state) {
    peak = bench::MeasureHeap([&] {
             TGaplessGrid grid;
             grid.Cell(0, 0).Text = u"a";
             grid.Cell(1048575, 16383).XF = 3;
             benchmark::DoNotOptimize(grid.Rows.data());
           }).Peak;
  }
  state.counters["heap_peak"] = static_cast<double>(peak);
}
BENCHMARK(BM_GaplessGridFarCorner)->Unit(benchmark::kMillisecond);

// 1,048,576 rows hidden unless a record says otherwise, 1,000 of them with records.
void BM_SheetRowsHiddenByDefault(benchmark::State& state) {
  bench::StartLibrary();
  TBenchDocument doc;
  vyk::TExcelSheet sheet(&doc);
  sheet.FRowsHidden = true;
  for (int32_t r = 0; r < 1000; ++r) {
    sheet.Cell(r * 1000, 0).Text = u"shown";
    sheet.FRows.Ensure(r * 1000).Defined = true;
  }
  sheet.SetRowCount(1048576);
  for (auto _ : state) {
    sheet.LiftMergedCells();
    const platform::String html = sheet.GetHTML();
    benchmark::DoNotOptimize(html.data());
  }
}
BENCHMARK(BM_SheetRowsHiddenByDefault)->Unit(benchmark::kMillisecond);

// Rows of 16,384 cells given from the last column to the first, as a file may order
// them, beside the same cells given in order.
void BM_SheetFillColumnsBackwards(benchmark::State& state) {
  bench::StartLibrary();
  TBenchDocument doc;
  const bool backwards = state.range(0) != 0;
  for (auto _ : state) {
    vyk::TExcelSheet sheet(&doc);
    for (int32_t r = 0; r < 8; ++r)
      for (int32_t c = 0; c < 16384; ++c) sheet.Cell(r, backwards ? 16383 - c : c).Value = c;
    benchmark::DoNotOptimize(sheet.FRowCount);
  }
  state.SetItemsProcessed(state.iterations() * 8 * 16384);
}
BENCHMARK(BM_SheetFillColumnsBackwards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every column hidden and one cell per row at the last column: nothing is written, and
// the walk over a row should cost its cells, not the hidden columns before them.
void BM_SheetHiddenColumns(benchmark::State& state) {
  bench::StartLibrary();
  TBenchDocument doc;
  vyk::TExcelSheet sheet(&doc);
  const int32_t rows = static_cast<int32_t>(state.range(0));
  for (int32_t r = 0; r < rows; ++r) sheet.Cell(r, 16383).Text = u"x";
  sheet.FColRanges.push_back({0, 16383, 0, 64, true});
  sheet.ApplyColRanges();
  // Drawings reach every row, so no row is trimmed.
  sheet.FDrawingRows = rows;
  for (auto _ : state) {
    const platform::String html = sheet.GetHTML();
    const platform::String text = sheet.AsText(nullptr);
    benchmark::DoNotOptimize(html.data());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SheetHiddenColumns)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
