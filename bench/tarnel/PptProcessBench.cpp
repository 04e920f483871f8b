// PowerPoint 97-2003 presentations converted to PDF by whole processes, ours beside LibreOffice on the
// same corpus decks, in interleaved runs (ours, LibreOffice, ours, LibreOffice ...; three
// rounds over the five decks) so that a slow spell of the machine falls on both:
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

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDeck {
  const char* Name;
  const char* File;
};

// The five largest decks of ../shared/corpus/ppt that convert (slideshow_PPT95.ppt, the
// third largest, is a PowerPoint 95 file both refuse), pictures and all.
constexpr TDeck kDecks[] = {
    {"retreat-16-slides", "slideshow_bug60345_Jankovic_final_Retreat_2002.ppt"},
    {"alianca-91-slides",
     "slideshow_br.com.diversas.palestras_Nelson_20-_20Temas_20Diversos_20XXXVI_pmrg_462538ba7a204-programa_alianca_12-"
     "04-2007.ppt"},
    {"numbers3-1-slide", "slideshow_numbers3.ppt"},
    {"bug45124-2-slides", "slideshow_bug45124.ppt"},
    {"alterman-23-slides", "slideshow_alterman_security.ppt"},
};

fs::path Source(const TDeck& D) { return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "ppt" / D.File; }

void BM_PptToPdf(benchmark::State& State) {
  static const bench::TScratchFolder work("ppt_bench_");
  const TDeck& deck = kDecks[size_t(State.range(1))];
  bench::PdfBesideLibreOffice(State, work, HTML_TO_PDF_PROGRAM, Source(deck), State.range(0) == 0, deck.Name);
}

BENCHMARK(BM_PptToPdf)
    ->ArgNames({"converter", "deck", "round"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
