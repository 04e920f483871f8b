// One long HTML table converted to an A4 PDF by whole processes, ours beside WeasyPrint
// on the same file:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, load, style, lay out at 794 px,
//                page, the "PDF" exporter, shut-down.
//   WeasyPrint   weasyprint <src> <dst> (A4 is its default page).
//
// The tables are shaped as the spreadsheet readers write a sheet (fixed layout, column
// widths, a row-number cell with a literal inline style and seven plain cells a row):
// scripts/generate/long_table_html.py writes them into a scratch folder at the first
// run, 5,000 and 50,000 rows. WeasyPrint runs the 5,000-row table only: it needs
// about 100 s and 1.2 GB for it and grows with the rows, so the long one would take
// some 17 minutes and 11 GB of a shared machine.
//
// Counters: pages (of the file written), peak_MB (the child's maximum resident size as
// GNU time reports it) and cpu_s (its user and system time). The wall time is the
// benchmark's own (real time). Compare the two converters on the same table; run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=3 for interleaved
// runs. A peer that is not installed is skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TTable {
  const char* Name;
  int Rows;
  bool Peer;  // WeasyPrint runs it too
};

constexpr TTable kTables[] = {
    {"long-table-5000", 5000, true},
    {"long-table-50000", 50000, false},
};

const bench::TScratchFolder& Scratch() {
  static const bench::TScratchFolder work("long_table_bench_");
  return work;
}

fs::path Source(const TTable& T) {
  const fs::path file = Scratch().Dir() / (std::string(T.Name) + ".html");
  if (!fs::exists(file)) {
    const fs::path script = fs::path(TESSIVO_SOURCE_DIR) / "scripts" / "generate" / "long_table_html.py";
    bench::Spawn({"python3", script.string(), file.string(), std::to_string(T.Rows)});
  }
  return fs::exists(file) ? file : fs::path();
}

enum TConverter { cOurs, cWeasyPrint };

void Convert(benchmark::State& State, TConverter Converter) {
  const TTable& table = kTables[size_t(State.range(0))];
  if (Converter == cWeasyPrint && !table.Peer) return State.SkipWithError("too long for WeasyPrint here");
  if (Converter == cWeasyPrint && !bench::ProgramExists("weasyprint")) return State.SkipWithError("no weasyprint");
  const fs::path src = Source(table);
  if (src.empty()) return State.SkipWithError("the table could not be written");
  const fs::path dst = Scratch().Dir() / "out.pdf", report = Scratch().Dir() / "time.txt";
  const std::vector<std::string> command =
      Converter == cOurs ? std::vector<std::string>{HTML_TO_PDF_PROGRAM, src.string(), dst.string()}
                         : std::vector<std::string>{"weasyprint", src.string(), dst.string()};
  double peakMB = 0, cpu = 0;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    const bench::TChildFigures figures = bench::TimedRun(command, report);
    State.PauseTiming();
    peakMB = figures.PeakMB;
    cpu = figures.CpuSeconds;
    pages = bench::PageCount(dst, Scratch().Dir() / "pdfinfo.txt");
    State.ResumeTiming();
    if (pages == 0) return State.SkipWithError("no PDF written");
  }
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = peakMB;
  State.counters["cpu_s"] = cpu;
  State.SetLabel(table.Name);
}

void Tables(benchmark::internal::Benchmark* B) {
  for (int i = 0; i < int(std::size(kTables)); ++i) B->Arg(i);
  B->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Ours(benchmark::State& State) { Convert(State, cOurs); }
void BM_WeasyPrint(benchmark::State& State) { Convert(State, cWeasyPrint); }

BENCHMARK(BM_Ours)->Apply(Tables);
BENCHMARK(BM_WeasyPrint)->Apply(Tables);

}  // namespace
