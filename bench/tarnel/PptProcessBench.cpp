// PowerPoint 97-2003 presentations converted to PDF by whole processes, ours beside LibreOffice on the
// same corpus decks, in interleaved runs (ours, LibreOffice, ours, LibreOffice ...; three
// rounds over the three decks) so that a slow spell of the machine falls on both:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the PowerPoint 97-2003 reader, layout, paging
//                and the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own made
//                before the first measured run (skipped when it is not installed).
//
// Arguments: converter (0 ours, 1 LibreOffice), deck, round; the first varies fastest. Counters: pages of the PDF
// written, peak_MB (the child's maximum resident size as GNU time reports it) and cpu_s
// (its user and system time); the wall time is the benchmark's own (real time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDeck {
  const char* Name;
  const char* File;
};

// Decks of 16, 23 and 28 slides from ../shared/corpus/ppt.
constexpr TDeck kDecks[] = {
    {"retreat-16-slides", "slideshow_bug60345_Jankovic_final_Retreat_2002.ppt"},
    {"alterman-23-slides", "slideshow_alterman_security.ppt"},
    {"bug61881-28-slides", "slideshow_bug61881.ppt"},
};

fs::path Source(const TDeck& D) { return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "ppt" / D.File; }

struct TWorkFolder {
  fs::path Dir = fs::temp_directory_path() / ("ppt_bench_" + std::to_string(getpid()));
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

std::vector<std::string> LibreOffice(const fs::path& Src, const fs::path& OutDir) {
  return {"soffice",       "-env:UserInstallation=file://" + (Work().Dir / "lo-profile").string(),
          "--headless",    "--convert-to",
          "pdf",           "--outdir",
          OutDir.string(), Src.string()};
}

void BM_PptToPdf(benchmark::State& State) {
  const TDeck& deck = kDecks[size_t(State.range(1))];
  const bool ours = State.range(0) == 0;
  const fs::path src = Source(deck);
  if (!fs::exists(src)) return State.SkipWithError("deck missing");
  if (!ours) {
    if (!bench::ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
    static const bool profiled = [&] {
      bench::Spawn(LibreOffice(src, Work().Dir / "warm-up"));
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
    const std::vector<std::string> command =
        ours ? std::vector<std::string>{HTML_TO_PDF_PROGRAM, src.string(), dst.string()} : LibreOffice(src, outDir);
    figures = bench::TimedRun(command, report);
    State.PauseTiming();
    pages = bench::PageCount(dst, Work().Dir / "pdfinfo.txt");
    State.ResumeTiming();
    if (pages == 0) return State.SkipWithError("no PDF written");
  }
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(std::string(ours ? "ours " : "LibreOffice ") + deck.Name);
}

BENCHMARK(BM_PptToPdf)
    ->ArgNames({"converter", "deck", "round"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
