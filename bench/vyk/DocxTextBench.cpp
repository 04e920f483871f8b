// The DOCX reader's text mode in process on the ten largest packages of the corpus
// (../shared/corpus/docx): the package's bytes are read once, then each iteration opens
// them and takes the text of the main part and the comments. Counters: heap_peak_MB
// (the heap above the level the load started at), allocations and text_kB. Its peer,
// docx2txt, is a program of its own: bench/tarnel/DocxTextProcessBench.cpp sets the two
// side by side as whole processes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/vyk/DocxLargestFiles.h"
#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_TextMode(benchmark::State& State) {
  bench::StartLibrary();
  const fs::path src = bench::DocxCorpusFile(bench::kDocxLargestFiles[size_t(State.range(0))]);
  if (!fs::exists(src)) return State.SkipWithError("file missing");
  const std::vector<uint8_t> bytes = Bytes(src);
  size_t chars = 0;
  bench::THeapUse heap;
  for (auto _ : State) {
    heap = bench::MeasureHeap([&] {
      vyk::TDOCXDocument doc;
      doc.SetTextMode(true);
      doc.LoadFromBytes(bytes);
      const std::u16string text = doc.AsText(nullptr);
      chars = text.size();
      benchmark::DoNotOptimize(text.data());
    });
  }
  State.counters["heap_peak_MB"] = double(heap.Peak) / (1 << 20);
  State.counters["allocations"] = double(heap.Allocations);
  State.counters["text_kB"] = double(chars * 2) / 1024;
  State.SetLabel(src.filename().string());
}

BENCHMARK(BM_TextMode)->DenseRange(0, int(std::size(bench::kDocxLargestFiles)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
