// The DOCX reader's text mode by whole processes, ours beside docx2txt on the ten
// largest packages of the corpus (../shared/corpus/docx):
//
//   Ours      bench_HtmlToPdf <src> <dst.txt>: start-up, the package, the text of the
//             main part and the comments, written as UTF-8, shut-down.
//   docx2txt  docx2txt <src> <dst.txt> (Debian's docx2txt, a Perl program over unzip).
//
// Counters: peak_MB (the child's maximum resident size as GNU time reports it), cpu_s
// (its user and system time) and out_kB (the text written). The wall time is the
// benchmark's own (real time). When docx2txt is not installed its cases are skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"
#include "bench/vyk/DocxLargestFiles.h"

namespace fs = std::filesystem;

namespace {

const fs::path& WorkDir() {
  static const bench::TScratchFolder work("docx_text_bench_");
  return work.Dir();
}

enum TConverter { cOurs, cDocx2txt };

void Convert(benchmark::State& State, TConverter Converter) {
  const fs::path src = bench::DocxCorpusFile(bench::kDocxLargestFiles[size_t(State.range(0))]);
  if (!fs::exists(src)) return State.SkipWithError("file missing");
  if (Converter == cDocx2txt && !bench::ProgramExists("docx2txt")) return State.SkipWithError("no docx2txt");
  const fs::path dst = WorkDir() / "out.txt";
  const fs::path report = WorkDir() / "time.txt";
  bench::TChildFigures figures;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    const std::vector<std::string> command = Converter == cOurs
                                                 ? std::vector<std::string>{HTML_TO_PDF_PROGRAM, src.string(), dst.string()}
                                                 : std::vector<std::string>{"docx2txt", src.string(), dst.string()};
    figures = bench::TimedRun(command, report);
  }
  std::error_code ec;
  State.counters["out_kB"] = fs::exists(dst) ? double(fs::file_size(dst, ec)) / 1024 : 0;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(src.filename().string());
}

void Files(benchmark::internal::Benchmark* B) {
  for (int i = 0; i < int(std::size(bench::kDocxLargestFiles)); ++i) B->Arg(i);
  B->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Ours(benchmark::State& State) { Convert(State, cOurs); }
void BM_Docx2txt(benchmark::State& State) { Convert(State, cDocx2txt); }

BENCHMARK(BM_Ours)->Apply(Files);
BENCHMARK(BM_Docx2txt)->Apply(Files);

}  // namespace
