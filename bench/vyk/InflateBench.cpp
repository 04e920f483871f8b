// Inflating a zlib stream of unknown output size into one byte array: the library's
// ZDecompress (reads 1 MiB blocks, joins them once into an exact array) beside the
// plain way of growing one std::vector while inflating with zlib directly. Both inflate
// the same 80 MiB of text-like bytes; the counters give the peak heap held during one
// call: allocated (this program counts every operator new) and resident (the kernel's
// high-water mark, reset before each call; large blocks are mapped and unmapped
// directly so that freed memory leaves the count), and the output size.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <new>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "vyk/htutils/HtZip.h"

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void* Allocate(std::size_t n) {
  // The size travels in front of the block so that delete can count it off.
  auto* p = static_cast<std::size_t*>(std::malloc(n + sizeof(std::max_align_t)));
  if (!p) throw std::bad_alloc();
  *p = n;
  const int64_t live = gLive.fetch_add(static_cast<int64_t>(n)) + static_cast<int64_t>(n);
  int64_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return reinterpret_cast<char*>(p) + sizeof(std::max_align_t);
}

void Release(void* q) {
  if (!q) return;
  auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(q) - sizeof(std::max_align_t));
  gLive.fetch_sub(static_cast<int64_t>(*p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

// Past a power of two, where a doubling array has just grown.
constexpr size_t kOutput = 80u << 20;

const vyk::THtBytes& Packed() {
  static const vyk::THtBytes packed = [] {
    vyk::THtBytes data(kOutput);
    uint32_t x = 12345;
    for (auto& b : data) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>("abcdefgh ,.\n"[(x >> 16) % 12]);
    }
    vyk::THtBytes out;
    vyk::THtZIP::ZCompress(data, out, true);
    return out;
  }();
  return packed;
}

// Large blocks straight from and back to the kernel, whatever was freed before.
void MapLargeBlocks() {
  static const bool done = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
  (void)done;
}

// A field of /proc/self/status in KiB.
int64_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
  return 0;
}

// Resets the resident high-water mark; answers the resident size now.
int64_t StartResidentPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKiB("VmRSS:");
}

int64_t ResidentPeakSince(int64_t baseKiB) { return (StatusKiB("VmHWM:") - baseKiB) * 1024; }

// Runs Inflate (answering the array it filled) once per iteration and reports the
// peaks of the last call and the output size.
template <class Work>
void MeasureInflate(benchmark::State& state, Work&& Inflate) {
  MapLargeBlocks();
  int64_t peak = 0, resident = 0;
  size_t output = 0;
  for (auto _ : state) {
    const int64_t residentBase = StartResidentPeak();
    const int64_t base = gLive.load();
    gPeak.store(base);
    {
      const std::vector<uint8_t> out = Inflate();
      peak = gPeak.load() - base;
      resident = ResidentPeakSince(residentBase);
      output = out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["resident_peak_MiB"] = static_cast<double>(resident) / (1 << 20);
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["output_MiB"] = static_cast<double>(output) / (1 << 20);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output));
}

void BM_HtZipZDecompress(benchmark::State& state) {
  bench::StartLibrary();
  const vyk::THtBytes& packed = Packed();
  MeasureInflate(state, [&] {
    vyk::THtBytes out;
    vyk::THtZIP::ZDecompress(packed, out);
    return out;
  });
}
BENCHMARK(BM_HtZipZDecompress)->Unit(benchmark::kMillisecond);

// The peer: zlib's inflate into a std::vector grown by resize as the output arrives.
void BM_ZlibInflateGrowingVector(benchmark::State& state) {
  const vyk::THtBytes& packed = Packed();
  MeasureInflate(state, [&] {
    std::vector<uint8_t> out;
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
      const size_t old = out.size();
      out.resize(old + (1u << 20));
      z.next_out = out.data() + old;
      z.avail_out = 1u << 20;
      result = inflate(&z, Z_NO_FLUSH);
      out.resize(old + (1u << 20) - z.avail_out);
    }
    inflateEnd(&z);
    return out;
  });
}
BENCHMARK(BM_ZlibInflateGrowingVector)->Unit(benchmark::kMillisecond);

}  // namespace
