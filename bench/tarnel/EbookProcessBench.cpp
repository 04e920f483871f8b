// EPUB and FictionBook books and compiled help files converted by whole processes, ours
// beside the peers on the same books:
//
//   to PDF   ours (bench_HtmlToPdf <book> <dst.pdf>) beside calibre's
//            ebook-convert <book> <dst.pdf>; goal: ours at least ten times faster.
//   to HTML  ours (bench_HtmlToPdf <book> <dst.html>) beside
//            pandoc -f epub|fb2 -t html -s -o <dst.html> <book>; goal: at least three
//            times faster (pandoc reads no help files: those cases are skipped).
//
// Counters: peak_MB (the child's maximum resident size as GNU time reports it) and
// cpu_s (its user and system time); pages for a PDF. The wall time is the benchmark's
// own (real time). The peers are yardsticks only: without one its cases are skipped
// (calibre is heavy: apt-get install calibre to compare).
//
// Books: every book of the corpus folders epub, fb2 and chm beside the source tree
// (../shared/corpus), the fixture books of tests/data/office/ebook and the help files of
// tests/data/office/chm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Books() {
  static const std::vector<fs::path> books = [] {
    std::vector<fs::path> out;
    const fs::path source(TESSIVO_SOURCE_DIR);
    for (const fs::path& dir : {source / ".." / "shared" / "corpus" / "epub", source / ".." / "shared" / "corpus" / "fb2",
                                source / "tests" / "data" / "office" / "ebook", source / ".." / "shared" / "corpus" / "chm",
                                source / "tests" / "data" / "office" / "chm"}) {
      if (!fs::is_directory(dir)) continue;
      std::vector<fs::path> found;
      for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && (e.path().extension() == ".epub" || e.path().extension() == ".fb2" ||
                                    e.path().extension() == ".chm"))
          found.push_back(e.path());
      std::sort(found.begin(), found.end());
      // The fixtures that are refused on purpose convert with neither.
      for (const fs::path& p : found)
        if (dir.filename() != "ebook" || p.stem() == "epub2" || p.stem() == "epub3" || p.stem() == "utf8" ||
            p.stem() == "cp1251")
          out.push_back(p);
    }
    return out;
  }();
  return books;
}

struct TWorkFolder {
  fs::path Dir;
  TWorkFolder() {
    Dir = fs::temp_directory_path() / ("ebook_bench_" + std::to_string(getpid()));
    fs::create_directories(Dir);
  }
  ~TWorkFolder() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TWorkFolder& Work() {
  static TWorkFolder work;
  return work;
}

enum TConverter { cOurs, cCalibre, cPandoc };

void Convert(benchmark::State& State, TConverter Converter, bool ToPdf) {
  const std::vector<fs::path>& books = Books();
  if (size_t(State.range(0)) >= books.size()) return State.SkipWithError("no such book");
  const fs::path src = books[size_t(State.range(0))];
  if (Converter == cCalibre) {
    if (!bench::ProgramExists("ebook-convert")) return State.SkipWithError("no calibre");
    // Its PDF writer is a browser engine, which refuses to run as root in its sandbox.
    if (geteuid() == 0) setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  if (Converter == cPandoc && !bench::ProgramExists("pandoc")) return State.SkipWithError("no pandoc");
  if (Converter == cPandoc && src.extension() == ".chm") return State.SkipWithError("pandoc reads no help files");
  const fs::path dst = Work().Dir / (std::string("out") + (ToPdf ? ".pdf" : ".html"));
  const fs::path report = Work().Dir / "time.txt";
  std::vector<std::string> command;
  if (Converter == cOurs) command = {HTML_TO_PDF_PROGRAM, src.string(), dst.string()};
  if (Converter == cCalibre) command = {"ebook-convert", src.string(), dst.string()};
  if (Converter == cPandoc)
    command = {"pandoc", "-f", src.extension() == ".epub" ? "epub" : "fb2", "-t", "html", "-s", "-o", dst.string(),
               src.string()};
  bench::TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    figures = bench::TimedRun(command, report);
    State.PauseTiming();
    if (ToPdf) pages = bench::PageCount(dst, Work().Dir / "pdfinfo.txt");
    const bool written = fs::exists(dst) && fs::file_size(dst) > 0;
    State.ResumeTiming();
    if (!written || (ToPdf && pages == 0)) return State.SkipWithError("nothing written");
  }
  if (ToPdf) State.counters["pages"] = pages;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(src.filename().string());
}

void EachBook(benchmark::internal::Benchmark* B) {
  for (int i = 0; i < int(Books().size()); ++i) B->Arg(i);
  B->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_OursPdf(benchmark::State& State) { Convert(State, cOurs, true); }
void BM_CalibrePdf(benchmark::State& State) { Convert(State, cCalibre, true); }
void BM_OursHtml(benchmark::State& State) { Convert(State, cOurs, false); }
void BM_PandocHtml(benchmark::State& State) { Convert(State, cPandoc, false); }

BENCHMARK(BM_OursPdf)->Apply(EachBook);
BENCHMARK(BM_CalibrePdf)->Apply(EachBook);
BENCHMARK(BM_OursHtml)->Apply(EachBook);
BENCHMARK(BM_PandocHtml)->Apply(EachBook);

}  // namespace
