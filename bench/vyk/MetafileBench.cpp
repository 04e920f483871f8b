// Metafiles to SVG: the converter on the largest fixture picture (a grid of 4,096 cells
// of polygons, rectangles, lines and text with object changes between them, written by
// the tests' fixture code through libuemf), beside libuemf's own record reader on the
// same bytes. Ours reads every record, keeps the device-context state and writes the
// svg element; the peer walks every record through libuemf's safety checks
// (U_emf_record_safe: sizes, counts and offsets against the record), draws nothing,
// and is the floor any reader of these bytes stands on. Both report records per second.
#include <benchmark/benchmark.h>
#include <uemf.h>
#include <uemf_safe.h>

#include <cstring>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "vyk/htoffice/metafile/EMFImage.h"

namespace {

const std::vector<uint8_t>& Largest() {
  static const std::vector<uint8_t> bytes = tests::metafile::LargeEmf().Bytes;
  return bytes;
}

int64_t RecordCount() {
  uint32_t records;
  std::memcpy(&records, Largest().data() + 52, 4);
  return records;
}

void BM_VykEmfToSvg(benchmark::State& state) {
  bench::StartLibrary();
  size_t length = 0;
  for (auto _ : state) {
    const platform::String svg = vyk::THtEMFImage::EmfBytesToSvg(Largest(), {}, u"", false);
    length = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations() * RecordCount()),
                                                   benchmark::Counter::kIsRate);
  state.counters["svg chars"] = static_cast<double>(length);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Largest().size()));
}
BENCHMARK(BM_VykEmfToSvg)->Unit(benchmark::kMillisecond);

void BM_LibuemfRecordWalk(benchmark::State& state) {
  // libuemf's checks read records in place and want them aligned.
  std::vector<uint32_t> aligned((Largest().size() + 3) / 4);
  std::memcpy(aligned.data(), Largest().data(), Largest().size());
  const char* base = reinterpret_cast<const char*>(aligned.data());
  for (auto _ : state) {
    size_t at = 0, safe = 0;
    while (at + sizeof(U_EMR) <= Largest().size()) {
      const auto* emr = reinterpret_cast<const U_EMR*>(base + at);
      if (emr->nSize < sizeof(U_EMR) || emr->nSize > Largest().size() - at) break;
      safe += U_emf_record_safe(base + at) ? 1 : 0;
      at += emr->nSize;
    }
    benchmark::DoNotOptimize(safe);
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations() * RecordCount()),
                                                   benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Largest().size()));
}
BENCHMARK(BM_LibuemfRecordWalk)->Unit(benchmark::kMillisecond);

}  // namespace
