// Five real PDF files converted to HTML by whole processes, ours beside poppler's
// pdftohtml, MuPDF's mutool and poppler's pdftocairo, in interleaved runs (ours,
// pdftohtml, mutool, pdftocairo, ours ...; three rounds) so that a slow spell of the
// machine falls on all:
//
//   Ours        bench_HtmlToPdf <src> <dst.html>: start-up, the PDF reader's pages as
//               positioned SVG with their text and pictures, shut-down.
//   pdftohtml   pdftohtml -s -i: one HTML file of positioned text, pictures left out.
//   mutool      mutool draw -F html (mupdf-tools; skipped when it is not installed:
//               apt-get install mupdf-tools to compare).
//   pdftocairo  pdftocairo -svg: every page into one SVG file.
//
// The files: a long manual (crc-doc, 776 kB), a CCITT G4 fax picture (the tests' fixture),
// an image-heavy file (14 pages, 180 pictures), a CJK file and a form. Arguments:
// converter (0 ours, 1 pdftohtml, 2 mutool, 3 pdftocairo), file, round; the first
// varies fastest. Counters: peak_MB (the child's maximum resident size as GNU time
// reports it), cpu_s (its user and system time) and out_kB (the size of what it wrote);
// the wall time is the benchmark's own (real time).
// Our program is evicted from the page cache once before its first run, so that a
// freshly linked one does not measure large.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"
#include "bench/tarnel/PdfPeerCommands.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "pdf";
const fs::path kFiles[] = {
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",
    fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "pdf" / "fax" / "gradient-g4.pdf",
    kCorpus / "bug1992868.pdf",
    kCorpus / "XiaoBiaoSong.pdf",
    kCorpus / "annotation-choice-widget.pdf",
};
constexpr const char* kConverters[] = {"ours", "pdftohtml", "mutool", "pdftocairo"};

const bench::TScratchFolder& Work() {
  static const bench::TScratchFolder work("pdf_reader_bench_");
  return work;
}

void BM_PdfReader(benchmark::State& State) {
  const int converter = static_cast<int>(State.range(0));
  const fs::path file = kFiles[static_cast<size_t>(State.range(1))];
  if (!fs::exists(file)) return State.SkipWithError("file missing");
  const char* programs[] = {nullptr, "pdftohtml", "mutool", "pdftocairo"};
  if (converter > 0 && !bench::ProgramExists(programs[converter])) return State.SkipWithError("peer missing");
  // Once, before the first run: see EvictFromPageCache.
  static const bool evicted = (bench::EvictFromPageCache(HTML_TO_PDF_PROGRAM), true);
  (void)evicted;
  const fs::path src = bench::PlainCopy(file, Work().Dir());
  const fs::path outDir = Work().Dir() / kConverters[converter];
  fs::create_directories(outDir);
  // pdftohtml -s writes <base>-html.html for the base it is given.
  const fs::path dst = outDir / (converter == 1 ? "out" : converter == 3 ? "out.svg" : "out.html");
  const fs::path written = converter == 1 ? outDir / "out-html.html" : dst;
  bench::TimedWritingRuns(State, bench::PdfToHtmlCommand(converter, HTML_TO_PDF_PROGRAM, src, dst), written,
                          Work().Dir(), "out_kB");
  State.SetLabel(std::string(kConverters[converter]) + " " + file.filename().string());
}

BENCHMARK(BM_PdfReader)
    ->ArgNames({"converter", "file", "round"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
