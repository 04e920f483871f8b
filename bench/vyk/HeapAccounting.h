// Heap accounting for the corpus benchmarks: every malloc of the program goes through
// these wrappers, which keep the bytes in use, their peak and the number of
// allocations. Include it in one source file of a benchmark program only.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace bench {

inline std::atomic<int64_t> gHeapInUse{0};
inline std::atomic<int64_t> gHeapPeak{0};
inline std::atomic<int64_t> gHeapAllocations{0};

inline void CountHeap(void* P, int64_t Sign) {
  if (!P) return;
  const int64_t size = Sign * static_cast<int64_t>(malloc_usable_size(P));
  const int64_t now = gHeapInUse.fetch_add(size, std::memory_order_relaxed) + size;
  if (Sign > 0) gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  int64_t peak = gHeapPeak.load(std::memory_order_relaxed);
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
}

// What a run of Fn costs: its heap peak above the level it started at, and its
// number of allocations.
struct THeapUse {
  int64_t Peak = 0;
  int64_t Allocations = 0;
};

template <class Fn>
THeapUse MeasureHeap(Fn&& F) {
  const int64_t before = gHeapInUse.load();
  const int64_t allocations = gHeapAllocations.load();
  gHeapPeak.store(before);
  F();
  return {gHeapPeak.load() - before, gHeapAllocations.load() - allocations};
}

}  // namespace bench

extern "C" {
void* malloc(size_t Size) {
  void* p = __libc_malloc(Size);
  bench::CountHeap(p, 1);
  return p;
}
void* calloc(size_t N, size_t Size) {
  void* p = __libc_calloc(N, Size);
  bench::CountHeap(p, 1);
  return p;
}
void* realloc(void* P, size_t Size) {
  bench::CountHeap(P, -1);
  void* q = __libc_realloc(P, Size);
  bench::CountHeap(q ? q : (Size ? P : nullptr), 1);
  return q;
}
void free(void* P) {
  bench::CountHeap(P, -1);
  __libc_free(P);
}
void* memalign(size_t Align, size_t Size) {
  void* p = __libc_memalign(Align, Size);
  bench::CountHeap(p, 1);
  return p;
}
void* aligned_alloc(size_t Align, size_t Size) { return memalign(Align, Size); }
int posix_memalign(void** Out, size_t Align, size_t Size) {
  *Out = memalign(Align, Size);
  return *Out ? 0 : ENOMEM;
}
}
