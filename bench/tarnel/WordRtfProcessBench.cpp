// Word 97-2003, Word 6/95 and RTF documents to PDF by whole processes, ours beside
// LibreOffice headless on the named corpus files (small, long text, tables, pictures,
// Word 95, RTF):
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the reader, layout, paging and
//                the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own warmed
//                by one conversion before the first measured run (skipped when it is
//                not installed).
//
// BM_WordRtfToPdf: arguments converter (0 ours, 1 LibreOffice) and document. BM_WordRtfBatchToPdf: every document in one run, LibreOffice
// as one soffice for all the files, ours as one process a file one after the other
// (its figures are the sums of the wall and cpu times and the largest peak). Counters:
// pages of the PDF (the sum for the batch), peak_MB (the child's maximum resident size
// as GNU time reports it) and cpu_s (its user and system time); the wall time is the
// benchmark's own (real time). Run it with --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=3 so that a slow spell of the machine falls on both.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDocument {
  const char* Name;
  const char* Folder;
  const char* File;
};

constexpr TDocument kDocuments[] = {
    {"small", "doc", "document_simple.doc"},
    {"long-text", "doc", "document_Bug47731.doc"},
    {"tables", "doc", "document_ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc"},
    {"pictures", "doc", "document_FloatingPictures.doc"},
    {"word95", "doc", "document_Word95.doc"},
    {"rtf-writer", "rtf", "writer.rtf"},
    {"rtf-heading", "rtf", "rtf_heading.rtf"},
};

fs::path Source(const TDocument& D) {
  return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / D.Folder / D.File;
}

const bench::TScratchFolder& Scratch() {
  static const bench::TScratchFolder work("word_rtf_bench_");
  return work;
}

void BM_WordRtfToPdf(benchmark::State& State) {
  const TDocument& doc = kDocuments[size_t(State.range(1))];
  bench::PdfBesideLibreOffice(State, Scratch(), HTML_TO_PDF_PROGRAM, Source(doc), State.range(0) == 0, doc.Name);
}

BENCHMARK(BM_WordRtfToPdf)
    ->ArgNames({"converter", "document"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WordRtfBatchToPdf(benchmark::State& State) {
  std::vector<fs::path> sources;
  for (const TDocument& d : kDocuments) sources.push_back(Source(d));
  bench::PdfBatchBesideLibreOffice(State, Scratch(), HTML_TO_PDF_PROGRAM, sources, State.range(0) == 0);
}

BENCHMARK(BM_WordRtfBatchToPdf)
    ->ArgNames({"converter"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
