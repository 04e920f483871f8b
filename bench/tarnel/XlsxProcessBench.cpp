// XLSX workbooks converted by whole processes, ours beside the peers on the same files:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the XLSX reader, layout, paging
//                and the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own made
//                before the first measured run.
//   xlsx2csv     xlsx2csv -a (every sheet as CSV): a reader without layout, the floor
//                of what reading the package costs.
//
// Counters: pages (of the PDF written; 0 for xlsx2csv), peak_MB (the child's maximum
// resident size as GNU time reports it) and cpu_s (its user and system time). The wall
// time is the benchmark's own (real time). The peers are yardsticks only: when one is
// not installed its cases are skipped.
//
// Files: the openpyxl fixture, and corpus workbooks of a few kB to 9 MB of HTML.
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
  bool Corpus;  // in ../shared/corpus/xlsx, else in tests/data/office/xlsx
};

constexpr TDocument kDocuments[] = {
    {"openpyxl-fixture", "workbook.xlsx", false},
    {"inline-strings", "spreadsheet_InlineStrings.xlsx", true},
    {"57523-hierarchy", "spreadsheet_57523.xlsx", true},
    {"stress002", "integration_stress002.xlsx", true},
    {"65016-large", "spreadsheet_65016.xlsx", true},
};

fs::path Source(const TDocument& D) {
  const fs::path root(TESSIVO_SOURCE_DIR);
  return D.Corpus ? root / ".." / "shared" / "corpus" / "xlsx" / D.File : root / "tests" / "data" / "office" / "xlsx" / D.File;
}

struct TWorkFolder {
  fs::path Dir = fs::temp_directory_path() / ("xlsx_bench_" + std::to_string(getpid()));
  TWorkFolder() { fs::create_directories(Dir); }
  ~TWorkFolder() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TWorkFolder& Work() {
  static TWorkFolder work;
  return work;
}

enum TConverter { cOurs, cLibreOffice, cXlsx2csv };

std::vector<std::string> LibreOffice(const fs::path& Src, const fs::path& OutDir) {
  return {"soffice", "-env:UserInstallation=file://" + (Work().Dir / "lo-profile").string(), "--headless",
          "--convert-to", "pdf", "--outdir", OutDir.string(), Src.string()};
}

void Convert(benchmark::State& State, TConverter Converter) {
  const TDocument& doc = kDocuments[size_t(State.range(0))];
  const fs::path src = Source(doc);
  if (!fs::exists(src)) return State.SkipWithError("file missing");
  if (Converter == cLibreOffice) {
    if (!bench::ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
    static const bool profiled = [&] {
      bench::Spawn(LibreOffice(src, Work().Dir / "warm-up"));
      return true;
    }();
    (void)profiled;
  }
  if (Converter == cXlsx2csv && !bench::ProgramExists("xlsx2csv")) return State.SkipWithError("no xlsx2csv");
  const fs::path outDir = Work().Dir / "out";
  const fs::path dst = outDir / (src.stem().string() + ".pdf");
  const fs::path report = Work().Dir / "time.txt";
  bench::TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    fs::create_directories(outDir);
    std::vector<std::string> command;
    if (Converter == cOurs) command = {HTML_TO_PDF_PROGRAM, src.string(), dst.string()};
    else if (Converter == cLibreOffice) command = LibreOffice(src, outDir);
    else command = {"xlsx2csv", "-a", src.string(), (outDir / "csv").string()};
    figures = bench::TimedRun(command, report);
    if (Converter == cXlsx2csv) continue;
    State.PauseTiming();
    pages = bench::PageCount(dst, Work().Dir / "pdfinfo.txt");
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
void BM_Xlsx2csv(benchmark::State& State) { Convert(State, cXlsx2csv); }

BENCHMARK(BM_Ours)->Apply(Documents);
BENCHMARK(BM_LibreOffice)->Apply(Documents);
BENCHMARK(BM_Xlsx2csv)->Apply(Documents);

}  // namespace
