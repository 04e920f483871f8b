// CSV, plain text, configuration and HTML files converted to PDF files by whole
// processes, ours beside LibreOffice on the same files:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the text or CSV reader, layout,
//                paging and the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf (CSV files through Calc's CSV filter
//                with the file's separator, UTF-8; text files through Writer, HTML
//                through Writer/Web), with a profile of its own made before the first
//                measured run.
//
// Counters: pages (of the file written), peak_MB (the child's maximum resident size as
// GNU time reports it) and cpu_s (its user and system time). The wall time is the
// benchmark's own (real time). Goal: ours at least five times faster. LibreOffice is a
// yardstick only: when it is not installed its cases are skipped.
//
// Files: the small fixtures of tests/data/office/text and tests/data/office/html, two
// installed Node.js API manuals (HTML with linked style sheets; skipped when missing),
// and a 200 kB CSV file, a 200 kB log and a 1 MB log made by
// scripts/generate/text_fixtures.py in the work folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDocument {
  const char* Name;
  const char* File;  // in tests/data/office, absolute, or made in the work folder
  bool Made;
  char Separator;  // 0 for a text file
};

constexpr TDocument kDocuments[] = {
    {"quoted-csv", "text/quoted.csv", false, ','},  {"semicolon-csv", "text/semicolons.csv", false, ';'},
    {"notes-txt", "text/notes.txt", false, 0},      {"utf16-txt", "text/utf16.txt", false, 0},
    {"settings-cfg", "text/settings.cfg", false, 0}, {"report-html", "html/report.html", false, 0},
    {"node-url-html", "/usr/share/doc/nodejs/api/url.html", false, 0},
    {"node-fs-html", "/usr/share/doc/nodejs/api/fs.html", false, 0},
    {"200kB-csv", "medium.csv", true, ','},    {"200kB-txt", "medium.txt", true, 0},
    {"1MB-txt", "megabyte.txt", true, 0},
};

struct TWorkFolder {
  fs::path Dir;
  TWorkFolder() {
    Dir = fs::temp_directory_path() / ("text_readers_bench_" + std::to_string(getpid()));
    fs::create_directories(Dir);
    const fs::path script = fs::path(TESSIVO_SOURCE_DIR) / "scripts" / "generate" / "text_fixtures.py";
    bench::Spawn({"python3", script.string(), "medium", Dir.string()});
  }
  ~TWorkFolder() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  fs::path Source(const TDocument& D) const {
    if (D.Made) return Dir / D.File;
    if (D.File[0] == '/') return D.File;
    return fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "office" / D.File;
  }
};

TWorkFolder& Work() {
  static TWorkFolder work;
  return work;
}

enum TConverter { cOurs, cLibreOffice };

std::vector<std::string> LibreOffice(const TDocument& D, const fs::path& Src, const fs::path& OutDir) {
  std::vector<std::string> command = {"soffice", "-env:UserInstallation=file://" + (Work().Dir / "lo-profile").string(),
                                      "--headless"};
  // Calc's CSV filter: separator, text delimiter ("), UTF-8 (76), from the first line.
  if (D.Separator) command.push_back("--infilter=CSV:" + std::to_string(int(D.Separator)) + ",34,76,1");
  command.insert(command.end(), {"--convert-to", "pdf", "--outdir", OutDir.string(), Src.string()});
  return command;
}

void Convert(benchmark::State& State, TConverter Converter) {
  const TDocument& doc = kDocuments[size_t(State.range(0))];
  const fs::path src = Work().Source(doc);
  if (!fs::exists(src)) return State.SkipWithError("fixture missing");
  if (Converter == cLibreOffice) {
    if (!bench::ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
    // Its first start makes the profile: not measured.
    static const bool profiled = [&] {
      bench::Spawn(LibreOffice(doc, src, Work().Dir / "warm-up"));
      return true;
    }();
    (void)profiled;
  }
  const fs::path outDir = Work().Dir / "out";
  const fs::path dst = outDir / (src.stem().string() + ".pdf");
  const fs::path report = Work().Dir / "time.txt";
  bench::TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    fs::create_directories(outDir);
    figures = bench::TimedRun(
        Converter == cOurs ? std::vector<std::string>{HTML_TO_PDF_PROGRAM, src.string(), dst.string()}
                           : LibreOffice(doc, src, outDir),
        report);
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

BENCHMARK(BM_Ours)->Apply(Documents);
BENCHMARK(BM_LibreOffice)->Apply(Documents);

}  // namespace
