// XLS workbooks converted by whole processes, ours beside the peers on the same files:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the XLS reader, layout, paging
//                and the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own made
//                before the first measured run.
//   ssconvert    gnumeric's ssconvert -S to CSV (every sheet): a reader without layout,
//                the floor of what reading the workbook costs.
//
// Counters: pages (of the PDF written; 0 for ssconvert), peak_MB (the child's maximum
// resident size as GNU time reports it) and cpu_s (its user and system time). The wall
// time is the benchmark's own (real time). The peers are yardsticks only: when one is
// not installed its cases are skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDocument {
  const char* Name;
  const char* File;
  bool Corpus;  // in ../shared/corpus/xls, else in tests/data/office/xls
};

constexpr TDocument kDocuments[] = {
    {"libreoffice-fixture", "sheet-values.xls", false},
    {"datetime-cases", "spreadsheet_DateTimeToNumberTestCases.xls", true},
    {"44891-attendance", "spreadsheet_44891.xls", true},
    {"53446-large", "spreadsheet_53446.xls", true},
};

fs::path Source(const TDocument& D) {
  const fs::path root(TESSIVO_SOURCE_DIR);
  return D.Corpus ? root / ".." / "shared" / "corpus" / "xls" / D.File : root / "tests" / "data" / "office" / "xls" / D.File;
}

const bench::TScratchFolder& Scratch() {
  static const bench::TScratchFolder work("xls_bench_");
  return work;
}

const fs::path& WorkDir() { return Scratch().Dir(); }

enum TConverter { cOurs, cLibreOffice, cSsconvert };

std::vector<std::string> Command(TConverter Converter, const fs::path& Src, const fs::path& OutDir, const fs::path& Dst) {
  if (Converter == cOurs) return {HTML_TO_PDF_PROGRAM, Src.string(), Dst.string()};
  if (Converter == cSsconvert) return {"ssconvert", "-S", Src.string(), (OutDir / "%n.csv").string()};
  return bench::LibreOfficeToPdf(Scratch(), Src, OutDir);
}

void Convert(benchmark::State& State, TConverter Converter) {
  const TDocument& doc = kDocuments[size_t(State.range(0))];
  const fs::path src = Source(doc);
  if (!fs::exists(src)) return State.SkipWithError("file missing");
  if (Converter == cLibreOffice && !bench::ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
  if (Converter == cSsconvert && !bench::ProgramExists("ssconvert")) return State.SkipWithError("no ssconvert");
  const fs::path outDir = WorkDir() / "out";
  const fs::path dst = outDir / (src.stem().string() + ".pdf");
  if (Converter == cLibreOffice) {
    static const bool profiled = [&] {
      bench::Spawn(Command(cLibreOffice, src, WorkDir() / "warm-up", dst));
      return true;
    }();
    (void)profiled;
  }
  bench::TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove_all(outDir, ec);
    fs::create_directories(outDir);
    figures = bench::TimedRun(Command(Converter, src, outDir, dst), WorkDir() / "time.txt");
    if (Converter == cSsconvert) continue;
    State.PauseTiming();
    pages = bench::PageCount(dst, WorkDir() / "pdfinfo.txt");
    State.ResumeTiming();
    if (pages == 0) return State.SkipWithError("no PDF written");
  }
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(doc.Name);
}

void Documents(benchmark::internal::Benchmark* B) {
  for (int i = 0; i < int(std::size(kDocuments)); ++i) B->Arg(i);
  B->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Ours(benchmark::State& State) { Convert(State, cOurs); }
void BM_LibreOffice(benchmark::State& State) { Convert(State, cLibreOffice); }
void BM_Ssconvert(benchmark::State& State) { Convert(State, cSsconvert); }

BENCHMARK(BM_Ours)->Apply(Documents);
BENCHMARK(BM_LibreOffice)->Apply(Documents);
BENCHMARK(BM_Ssconvert)->Apply(Documents);

}  // namespace
