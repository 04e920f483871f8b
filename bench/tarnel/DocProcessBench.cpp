// Word 97-2003 and Word 6/95 documents converted by whole processes, ours beside
// LibreOffice on the same corpus files (../shared/corpus/doc), to text and to PDF:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, the Word reader (text mode for
//                ".txt"), layout, paging and the "PDF" exporter for ".pdf", shut-down.
//   LibreOffice  soffice --headless --convert-to "txt:Text (encoded):UTF8" or pdf, with
//                a profile of its own made before the first measured run (skipped when
//                it is not installed).
//
// Arguments: converter (0 ours, 1 LibreOffice), document, output (0 text, 1 PDF); the
// first varies fastest, so a slow spell of the machine falls on both. Counters: out_kB
// (the file written), pages (of a PDF), peak_MB (the child's maximum resident size as
// GNU time reports it) and cpu_s (its user and system time); the wall time is the
// benchmark's own (real time).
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
    {"word95-russian-92-pages", "document_Bug50955.doc"},
    {"word97-61-pages", "document_parentinvguid.doc"},
    {"word97-fast-saved-421-pieces", "document_Bug33519.doc"},
};

fs::path Source(const TDocument& D) { return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "doc" / D.File; }

const bench::TScratchFolder& Scratch() {
  static const bench::TScratchFolder work("doc_bench_");
  return work;
}

std::vector<std::string> LibreOfficeToText(const fs::path& Src, const fs::path& OutDir) {
  return {"soffice", "-env:UserInstallation=file://" + (Scratch().Dir() / "lo-profile").string(),
          "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", OutDir.string(), Src.string()};
}

void TextBesideLibreOffice(benchmark::State& State, const fs::path& Src, bool UseOurs, const char* Name) {
  if (!fs::exists(Src)) return State.SkipWithError("source missing");
  if (!UseOurs) {
    if (!bench::ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
    static const bool profiled = [&] {
      bench::Spawn(LibreOfficeToText(Src, Scratch().Dir() / "warm-up"));
      return true;
    }();
    (void)profiled;
  }
  const fs::path outDir = Scratch().Dir() / "out";
  const fs::path dst = outDir / (Src.stem().string() + ".txt");
  bench::TChildFigures figures;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    fs::create_directories(outDir);
    const std::vector<std::string> command = UseOurs ? std::vector<std::string>{HTML_TO_PDF_PROGRAM, Src.string(), dst.string()}
                                                     : LibreOfficeToText(Src, outDir);
    figures = bench::TimedRun(command, Scratch().Dir() / "time.txt");
    if (!fs::exists(dst)) return State.SkipWithError("no text written");
  }
  std::error_code ec;
  State.counters["out_kB"] = double(fs::file_size(dst, ec)) / 1024;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(std::string(UseOurs ? "ours text " : "LibreOffice text ") + Name);
}

void BM_DocConvert(benchmark::State& State) {
  const TDocument& doc = kDocuments[size_t(State.range(1))];
  const bool ours = State.range(0) == 0;
  if (State.range(2) == 0) return TextBesideLibreOffice(State, Source(doc), ours, doc.Name);
  bench::PdfBesideLibreOffice(State, Scratch(), HTML_TO_PDF_PROGRAM, Source(doc), ours, doc.Name);
}

BENCHMARK(BM_DocConvert)
    ->ArgNames({"converter", "document", "output"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
