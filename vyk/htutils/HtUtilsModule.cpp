#include "vyk/htutils/HtUtilsModule.h"

#include "vyk/htutils/Cpu.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

void InitializeHtUtils() {
  HtDetectCPU();
  HtCharSearch = HtCPU.SSE42 ? HtCharSearchVector : HtCharSearchPlain;
}

void FinalizeHtUtils() { HtCharSearch = HtCharSearchPlain; }

}  // namespace vyk
