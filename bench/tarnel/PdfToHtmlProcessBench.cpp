// The installed PDF manuals converted to HTML by whole processes, ours beside poppler's
// pdftohtml and MuPDF's mutool, in interleaved runs (ours, pdftohtml, mutool, ours ...;
// three rounds over the five manuals) so that a slow spell of the machine falls on all:
//
//   Ours       bench_HtmlToPdf <src> <dst.html>: start-up, the PDF reader's pages as
//              positioned SVG with their text, shut-down.
//   pdftohtml  pdftohtml -s -i: one HTML file of positioned text, pictures left out
//              (poppler-utils).
//   mutool     mutool draw -F html (mupdf-tools; skipped when it is not installed:
//              apt-get install mupdf-tools to compare).
//
// The gzip-compressed manuals are unpacked into the scratch folder first, so that every
// program reads the same plain file. Arguments: converter (0 ours, 1 pdftohtml,
// 2 mutool), manual, round; the first varies fastest. Counters: peak_MB (the child's
// maximum resident size as GNU time reports it), cpu_s (its user and system time) and
// html_kB (the size of what it wrote); the wall time is the benchmark's own (real time).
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

constexpr const char* kManuals[] = {
    "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",     "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
    "/usr/share/doc/bzip2/manual.pdf.gz",
};
constexpr const char* kConverters[] = {"ours", "pdftohtml", "mutool"};

const bench::TScratchFolder& Work() {
  static const bench::TScratchFolder work("pdf_html_bench_");
  return work;
}

void BM_PdfToHtml(benchmark::State& State) {
  const int converter = static_cast<int>(State.range(0));
  const fs::path manual = kManuals[static_cast<size_t>(State.range(1))];
  if (!fs::exists(manual)) return State.SkipWithError("manual missing");
  if (converter == 1 && !bench::ProgramExists("pdftohtml")) return State.SkipWithError("no pdftohtml");
  if (converter == 2 && !bench::ProgramExists("mutool")) return State.SkipWithError("no mutool");
  // Once, before the first run: see EvictFromPageCache.
  static const bool evicted = (bench::EvictFromPageCache(HTML_TO_PDF_PROGRAM), true);
  (void)evicted;
  const fs::path src = bench::PlainCopy(manual, Work().Dir());
  const fs::path outDir = Work().Dir() / kConverters[converter];
  fs::create_directories(outDir);
  // pdftohtml -s writes <base>-html.html for the base it is given.
  const fs::path dst = outDir / (converter == 1 ? "out" : "out.html");
  const fs::path written = converter == 1 ? outDir / "out-html.html" : dst;
  bench::TimedWritingRuns(State, bench::PdfToHtmlCommand(converter, HTML_TO_PDF_PROGRAM, src, dst), written,
                          Work().Dir(), "html_kB");
  State.SetLabel(std::string(kConverters[converter]) + " " + manual.filename().string());
}

BENCHMARK(BM_PdfToHtml)
    ->ArgNames({"converter", "manual", "round"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
