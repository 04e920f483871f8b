// PPTX presentations converted to PDF by whole processes, ours beside LibreOffice on the
// same corpus decks, in interleaved runs (ours, LibreOffice, ours, LibreOffice ...; three
// rounds over the decks) so that a slow spell of the machine falls on both:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the PPTX reader, layout, paging
//                and the "PDF" exporter, shut-down.
//   LibreOffice  soffice --headless --convert-to pdf, with a profile of its own made
//                before the first measured run (skipped when it is not installed).
//
// Arguments: converter (0 ours, 1 LibreOffice), deck, round; the first varies fastest. Counters: pages of the PDF
// written, peak_MB (the child's maximum resident size as GNU time reports it) and cpu_s
// (its user and system time); the wall time is the benchmark's own (real time).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDeck {
  const char* Name;
  const char* File;
};

// Decks from ../shared/corpus/pptx: of 23, 34 and 48 slides; a small one; one heavy with
// pictures (112), one with tables (10) and groups (81), one with diagrams (24).
constexpr TDeck kDecks[] = {
    {"stress013-23-slides", "integration_stress013.pptx"},
    {"aascu-34-slides", "slideshow_aascu.org_workarea_downloadasset.aspx_id=5864.pptx"},
    {"performance-48-slides", "slideshow_2411-Performance_Up.pptx"},
    {"sampleshow-2-slides", "slideshow_SampleShow.pptx"},
    {"elektronik-112-pictures", "slideshow_at.ecodesign.www_downloads_Vertiefungsvortrag_elektronik.pptx"},
    {"stress021-10-tables", "integration_stress021.pptx"},
    {"stress022-24-diagrams", "integration_stress022.pptx"},
};

fs::path Source(const TDeck& D) { return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "pptx" / D.File; }

void BM_PptxToPdf(benchmark::State& State) {
  static const bench::TScratchFolder work("pptx_bench_");
  const TDeck& deck = kDecks[size_t(State.range(1))];
  bench::PdfBesideLibreOffice(State, work, HTML_TO_PDF_PROGRAM, Source(deck), State.range(0) == 0, deck.Name);
}

BENCHMARK(BM_PptxToPdf)
    ->ArgNames({"converter", "deck", "round"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
