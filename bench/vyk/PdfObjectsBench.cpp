// Reading every object of the installed PDF manuals (the page-image benchmark's five,
// tests/vyk/htoffice/pdf/PDFTestSupport.h), in this process from bytes already in
// memory:
//
//   Ours_ReadAll   the PDF reader's tokenizer, object reader and streams: the file is
//                  tokenized to find every "n g obj" (stream data passed over), then
//                  every object is parsed, every stream decoded through its filters and
//                  predictor, and every object stream expanded (the tests' scanning
//                  document; the cross-reference reader comes with the document).
//   Qpdf_ReadAll   libqpdf on the same bytes: open the file (its cross-reference data),
//                  resolve every object, read every stream's data with the generalized
//                  filters (what qpdf --filtered-stream-data prints for these files).
//
// The goal reads side by side: Ours_ReadAll no slower than Qpdf_ReadAll on each file.
// Counters: objects (ours: the objects read, object streams' entries included; qpdf:
// the objects of its cross-reference data), stream_MiB (the decoded data of the streams
// other than object streams, the same on both sides), peak_MiB (the heap held at most during one run above the level before
// it) and allocations (per run).
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <benchmark/benchmark.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <filesystem>
#include <string>

#include "bench/vyk/HeapAccounting.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"

namespace {

constexpr int kManualCount = static_cast<int>(std::size(tests::pdf::kPdfManuals));

std::shared_ptr<const vyk::THtBytes> Manual(int Index) {
  static std::shared_ptr<const vyk::THtBytes> loaded[kManualCount];
  if (!loaded[Index]) loaded[Index] = tests::pdf::ReadPdfFile(tests::pdf::kPdfManuals[Index]);
  return loaded[Index];
}

struct TRead {
  int64_t Objects = 0;
  int64_t StreamBytes = 0;
};

TRead OursReadAll(const std::shared_ptr<const vyk::THtBytes>& Data) {
  tests::pdf::TPDFScanDocument doc(Data);
  size_t bytes = 0;
  doc.ReadAll(&bytes);
  return {static_cast<int64_t>(doc.ObjectCount()), static_cast<int64_t>(bytes)};
}

TRead QpdfReadAll(const std::shared_ptr<const vyk::THtBytes>& Data) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("manual", reinterpret_cast<const char*>(Data->data()), Data->size());
  TRead read;
  for (QPDFObjectHandle h : q.getAllObjects()) {
    ++read.Objects;
    if (h.getTypeCode() != ::ot_stream) continue;
    const size_t size = h.getStreamData(qpdf_dl_generalized)->getSize();
    if (!h.getDict().getKey("/Type").isNameAndEquals("/ObjStm")) read.StreamBytes += static_cast<int64_t>(size);
  }
  return read;
}

template <class Read>
void Measure(benchmark::State& state, Read&& F) {
  const int index = static_cast<int>(state.range(0));
  const auto data = Manual(index);
  if (!data) {
    state.SkipWithError((std::string(tests::pdf::kPdfManuals[index]) + " is not installed").c_str());
    return;
  }
  vyk::InitPdfCharClasses();
  TRead read;
  for (auto _ : state) {
    read = F(data);
    benchmark::DoNotOptimize(read);
  }
  const bench::THeapUse heap = bench::MeasureHeap([&] { read = F(data); });
  state.SetLabel(std::filesystem::path(tests::pdf::kPdfManuals[index]).filename().string());
  state.counters["objects"] = static_cast<double>(read.Objects);
  state.counters["stream_MiB"] = static_cast<double>(read.StreamBytes) / (1 << 20);
  state.counters["peak_MiB"] = static_cast<double>(heap.Peak) / (1 << 20);
  state.counters["allocations"] = static_cast<double>(heap.Allocations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data->size()));
}

void BM_Ours_ReadAll(benchmark::State& state) { Measure(state, OursReadAll); }
void BM_Qpdf_ReadAll(benchmark::State& state) { Measure(state, QpdfReadAll); }

BENCHMARK(BM_Ours_ReadAll)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qpdf_ReadAll)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
