// .docx packages to PDF and to HTML by whole processes, ours beside LibreOffice headless
// and pandoc on five corpus packages chosen by kind:
//
//   letter    document_TestDocument.docx: a short letter-like page of formatted runs
//   report    integration_stress011.docx: a long report, headers, footers, page fields
//   tables    document_bug57031.docx: 21 tables under three headers
//   pictures  document_issue_51265_3.docx: large photographs
//   lists     integration_stress005.docx: numbered and bulleted lists, tables and a shape
//
//   Ours         bench_HtmlToPdf <src> <dst.pdf | dst.html>: start-up, the reader, layout,
//                paging and the "PDF" exporter (or the HTML written), shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own warmed by
//                one conversion before the first measured run.
//   pandoc       pandoc -f docx -t html5 -s --self-contained (Debian's pandoc).
//
// BM_DocxToPdf: arguments converter (0 ours, 1 LibreOffice) and document. BM_DocxToHtml:
// converter (0 ours, 1 pandoc) and document. BM_DocxBatchToPdf: every document in one
// run, LibreOffice as one soffice for all, ours as one process a file. Counters: pages,
// peak_MB (the child's maximum resident size as GNU time reports it), cpu_s (its user
// and system time), out_kB for HTML; the wall time is the benchmark's own (real time).
// A missing peer's cases are skipped. Run with --benchmark_enable_random_interleaving=true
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
  const char* File;
};

constexpr TDocument kDocuments[] = {
    {"letter", "document_TestDocument.docx"},   {"report", "integration_stress011.docx"},
    {"tables", "document_bug57031.docx"},       {"pictures", "document_issue_51265_3.docx"},
    {"lists", "integration_stress005.docx"},
};

fs::path Source(const TDocument& D) {
  return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx" / D.File;
}

const bench::TScratchFolder& Scratch() {
  static const bench::TScratchFolder work("docx_process_bench_");
  return work;
}

void BM_DocxToPdf(benchmark::State& State) {
  const TDocument& doc = kDocuments[size_t(State.range(1))];
  bench::PdfBesideLibreOffice(State, Scratch(), HTML_TO_PDF_PROGRAM, Source(doc), State.range(0) == 0, doc.Name);
}

BENCHMARK(BM_DocxToPdf)
    ->ArgNames({"converter", "document"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DocxToHtml(benchmark::State& State) {
  const TDocument& doc = kDocuments[size_t(State.range(1))];
  const bool ours = State.range(0) == 0;
  const fs::path src = Source(doc);
  if (!fs::exists(src)) return State.SkipWithError("source missing");
  if (!ours && !bench::ProgramExists("pandoc")) return State.SkipWithError("no pandoc");
  const fs::path dst = Scratch().Dir() / (std::string(doc.Name) + (ours ? ".ours.html" : ".pandoc.html"));
  const std::vector<std::string> command =
      ours ? std::vector<std::string>{HTML_TO_PDF_PROGRAM, src.string(), dst.string()}
           : std::vector<std::string>{"pandoc", "-f", "docx", "-t", "html5", "-s", "--self-contained", src.string(),
                                      "-o", dst.string()};
  bench::TimedWritingRuns(State, command, dst, Scratch().Dir(), "out_kB");
  State.SetLabel(std::string(ours ? "ours " : "pandoc ") + doc.Name);
}

BENCHMARK(BM_DocxToHtml)
    ->ArgNames({"converter", "document"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DocxBatchToPdf(benchmark::State& State) {
  std::vector<fs::path> sources;
  for (const TDocument& d : kDocuments) sources.push_back(Source(d));
  bench::PdfBatchBesideLibreOffice(State, Scratch(), HTML_TO_PDF_PROGRAM, sources, State.range(0) == 0);
}

BENCHMARK(BM_DocxBatchToPdf)
    ->ArgNames({"converter"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
