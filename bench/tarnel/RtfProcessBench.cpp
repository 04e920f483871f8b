// RTF documents converted to PDF by whole processes, ours beside LibreOffice on the same
// files, in interleaved runs (ours, LibreOffice, ours, LibreOffice ...; three rounds over
// the documents) so that a slow spell of the machine falls on both:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the RTF reader, layout, paging
//                and the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own made
//                before the first measured run (skipped when it is not installed).
//
// Arguments: converter (0 ours, 1 LibreOffice), document, round; the first varies
// fastest. Counters: pages of the PDF written, peak_MB (the child's maximum resident
// size as GNU time reports it) and cpu_s (its user and system time); the wall time is
// the benchmark's own (real time).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDocument {
  const char* Name;
  fs::path File;
};

// The corpus's longest file, and the LibreOffice-made fixture with lists and borders.
const fs::path kCorpus = fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "rtf";
const TDocument kDocuments[] = {
    {"writer-pandoc-suite", kCorpus / "writer.rtf"},
    {"table-error-codes", kCorpus / "rtf_table_error_codes.rtf"},
    {"libreoffice-lists",
     fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "office" / "rtf" / "libreoffice" / "document_Lists.rtf"},
};

void BM_RtfToPdf(benchmark::State& State) {
  static const bench::TScratchFolder work("rtf_bench_");
  const TDocument& doc = kDocuments[size_t(State.range(1))];
  bench::PdfBesideLibreOffice(State, work, HTML_TO_PDF_PROGRAM, doc.File, State.range(0) == 0, doc.Name);
}

BENCHMARK(BM_RtfToPdf)
    ->ArgNames({"converter", "document", "round"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
