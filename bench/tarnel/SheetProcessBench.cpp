// Spreadsheets converted to PDF by whole processes, ours beside LibreOffice headless on
// the same files, one of each kind the spreadsheet readers take:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the reader, layout, paging and
//                the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own made by a
//                warm-up run before the first measured one (skipped when not installed).
//
// Files: the LibreOffice fixture .xls, a styled .xlsx, a workbook with pictures, an .xlsb
// and the 1,025-page spreadsheet_bug62181.xlsx of the corpus (../shared/corpus), the SXC
// fixture, a wide and a long (50,000 rows) sheet that scripts/generate/sxc_fixtures.py
// --bench writes into the scratch folder at the first run, and long .xlsx sheets of
// 10,000, 50,000 and 200,000 rows of four cells (scripts/generate/xlsx_fixtures.py
// --bench), whose counter cpu_us_per_row shows the cost of a row at each size: a cost
// that grows with the sheet shows there.
//
// Arguments: converter (0 ours, 1 LibreOffice) and document; the converter varies
// fastest, so the two runs of a document are interleaved and a slow spell of the machine
// falls on both. Counters: pages, peak_MB (the child's maximum resident size as GNU time
// reports it) and cpu_s (its user and system time); the wall time is the benchmark's
// own (real time). The goals are ratios per document (time at most a fifth of
// LibreOffice's, peak memory at most a third), read off the report, not timed tests.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

enum TWhere { wFixture, wCorpus, wGenerated, wGeneratedXlsx };

struct TDocument {
  const char* Name;
  const char* File;  // under tests/data/office, ../shared/corpus or the scratch folder
  TWhere Where;
  int64_t Rows = 0;  // of a generated long sheet
};

constexpr TDocument kDocuments[] = {
    {"small-xls", "xls/workbook.xls", wFixture},
    {"styled-xlsx", "xlsx/spreadsheet_Formatting.xlsx", wCorpus},
    {"wide-256-columns-sxc", "wide.sxc", wGenerated},
    {"long-50000-rows-sxc", "long.sxc", wGenerated},
    {"pictures-xlsx", "xlsx/spreadsheet_WithDrawing.xlsx", wCorpus},
    {"xlsb", "xlsb/spreadsheet_testVarious.xlsb", wCorpus},
    {"sxc", "sxc/sheet.sxc", wFixture},
    {"bug62181-1025-pages-xlsx", "xlsx/spreadsheet_bug62181.xlsx", wCorpus},
    {"long-10000-rows-xlsx", "long-10000.xlsx", wGeneratedXlsx, 10000},
    {"long-50000-rows-xlsx", "long-50000.xlsx", wGeneratedXlsx, 50000},
    {"long-200000-rows-xlsx", "long-200000.xlsx", wGeneratedXlsx, 200000},
};

const bench::TScratchFolder& Scratch() {
  static const bench::TScratchFolder work("sheet_bench_");
  return work;
}

fs::path Source(const TDocument& D) {
  const fs::path root(TESSIVO_SOURCE_DIR);
  if (D.Where == wFixture) return root / "tests" / "data" / "office" / D.File;
  if (D.Where == wCorpus) return root / ".." / "shared" / "corpus" / D.File;
  if (D.Where == wGeneratedXlsx) {
    static const bool written = [&] {
      return bench::Spawn({"python3", (root / "scripts" / "generate" / "xlsx_fixtures.py").string(), "--bench",
                           Scratch().Dir().string()});
    }();
    (void)written;
    return Scratch().Dir() / D.File;
  }
  static const bool generated = [&] {
    return bench::Spawn({"python3", (root / "scripts" / "generate" / "sxc_fixtures.py").string(), "--bench",
                         Scratch().Dir().string()});
  }();
  (void)generated;
  return Scratch().Dir() / D.File;
}

void BM_SheetToPdf(benchmark::State& State) {
  const TDocument& doc = kDocuments[size_t(State.range(1))];
  bench::PdfBesideLibreOffice(State, Scratch(), HTML_TO_PDF_PROGRAM, Source(doc), State.range(0) == 0, doc.Name);
  if (doc.Rows > 0 && State.counters.contains("cpu_s"))
    State.counters["cpu_us_per_row"] = State.counters["cpu_s"].value * 1e6 / static_cast<double>(doc.Rows);
}

BENCHMARK(BM_SheetToPdf)
    ->ArgNames({"converter", "document"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
