// Large inputs of the readers converted to PDF files by whole processes, each kind at three
// sizes, each size twice the one before: a cost that grows linearly doubles from one size
// to the next, one that grows with the square of the input quadruples.
//
//   bench_HtmlToPdf <src> <dst>: start-up, the reader, layout, paging and the "PDF"
//   exporter, shut-down.
//
// Counters: pages (of the file written), peak_MB (the child's maximum resident size as
// GNU time reports it) and cpu_s (its user and system time); the wall time is the
// benchmark's own. The inputs come from scripts/generate/large_inputs.py in a scratch
// folder; none of them is kept.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TKind {
  const char* Name;  // large_inputs.py's kind
  const char* Extension;
  int64_t Smallest;  // the first of three sizes, each twice the one before
};

constexpr TKind kKinds[] = {
    {"word-html", ".html", 1 << 20},  // one paragraph of one word
    {"line-txt", ".txt", 1 << 20},    // one line without a break opportunity
    {"quoted-csv", ".csv", 1 << 20},  // one long quoted field
    {"nul-txt", ".txt", 64 << 10},    // NUL bytes
    {"pdf-pages", ".pdf", 1000},      // pages of one line
    {"xlsx-rows", ".xlsx", 10000},    // rows of ten numbers
    {"zip-entries", ".docx", 25000},  // package entries beside the document part
};

bench::TScratchFolder& Scratch() {
  static bench::TScratchFolder folder("large_input_bench_");
  return folder;
}

fs::path Input(const TKind& Kind, int64_t Size) {
  const fs::path file = Scratch().Dir() / (std::string(Kind.Name) + "-" + std::to_string(Size) + Kind.Extension);
  if (!fs::exists(file)) {
    const fs::path script = fs::path(TESSIVO_SOURCE_DIR) / "scripts" / "generate" / "large_inputs.py";
    bench::Spawn({"python3", script.string(), Kind.Name, std::to_string(Size), file.string()});
  }
  return file;
}

void Convert(benchmark::State& State) {
  const TKind& kind = kKinds[size_t(State.range(0))];
  const int64_t size = kind.Smallest << State.range(1);
  const fs::path src = Input(kind, size);
  if (!fs::exists(src)) return State.SkipWithError("input not made");
  const fs::path dst = Scratch().Dir() / "out.pdf";
  bench::TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    figures = bench::TimedRun({HTML_TO_PDF_PROGRAM, src.string(), dst.string()}, Scratch().Dir() / "time.txt");
    State.PauseTiming();
    pages = bench::PageCount(dst, Scratch().Dir() / "pdfinfo.txt");
    State.ResumeTiming();
    if (pages == 0) return State.SkipWithError("no PDF written");
  }
  State.counters["size"] = double(size);
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(kind.Name);
}

void Sizes(benchmark::internal::Benchmark* B) {
  for (int k = 0; k < int(std::size(kKinds)); ++k)
    for (int step = 0; step < 3; ++step) B->Args({k, step});
  B->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Ours(benchmark::State& State) { Convert(State); }

BENCHMARK(BM_Ours)->Apply(Sizes);

}  // namespace
