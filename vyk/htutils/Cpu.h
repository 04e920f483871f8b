// Processor instruction-set extensions, detected once at start-up.
#pragma once

namespace vyk {

struct THtCPUFeatures {
  bool SSE = false;
  bool SSE2 = false;
  bool SSE3 = false;
  bool SSE42 = false;
  bool AVX = false;
  bool AVX2 = false;
};

// Filled by the module's start-up; all false before it.
extern THtCPUFeatures HtCPU;

// Reads the processor identification into HtCPU.
void HtDetectCPU();

// Ask the processor each time (for callers that may run before start-up).
bool HtCPUHasSSE2();
bool HtCPUHasSSE42();

}  // namespace vyk
