/*
 * Reads the x86 CPUID bits for SSE up to AVX2 into HtCPU, or answers a single query directly.
 * HtDetectCPU must run before HtCPU means anything; the two query functions don't use it. On other
 * processors the flags stay false.
 */
#include "vyk/htutils/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VYK_HAVE_CPUID 1
#endif

namespace vyk {

THtCPUFeatures HtCPU;

#ifdef VYK_HAVE_CPUID
namespace {

// xgetbv raises an invalid-opcode fault unless CPUID reports OSXSAVE, so the caller tests that bit
// first.
unsigned long long ReadXcr0() {
  unsigned eax, edx;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

}  // namespace
#endif

void HtDetectCPU() {
  THtCPUFeatures f;
#ifdef VYK_HAVE_CPUID
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // This is 0 when CPUID is not available, which skips both leaf reads.
  const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf >= 1) {
    __cpuid(1, eax, ebx, ecx, edx);
    f.SSE = (edx >> 25) & 1;
    f.SSE2 = (edx >> 26) & 1;
    f.SSE3 = ecx & 1;
    f.SSE42 = (ecx >> 20) & 1;
    f.AVX = (ecx >> 28) & 1;
    const bool osSaves = (ecx >> 27) & 1;
    // AVX2 only when the OS saves the YMM state (XCR0 bits 1 and 2).
    if (maxLeaf >= 7 && osSaves && (ReadXcr0() & 6) == 6) {
      __cpuid_count(7, 0, eax, ebx, ecx, edx);
      f.AVX2 = (ebx >> 5) & 1;
    }
  }
#endif
  HtCPU = f;
}

bool HtCPUHasSSE2() {
#ifdef VYK_HAVE_CPUID
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx >> 26) & 1;
#else
  return false;
#endif
}

bool HtCPUHasSSE42() {
#ifdef VYK_HAVE_CPUID
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (ecx >> 20) & 1;
#else
  return false;
#endif
}

}  // namespace vyk
