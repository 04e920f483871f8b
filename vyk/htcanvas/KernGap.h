// Cross-run kerning: when a text is measured run by run, the pair kerning across a
// run boundary (and across the spaces between two words) is lost. These answer the
// correction to add, measured once per font, character pair and space count with the
// canvas class's own MeasureString and kept in a process-wide cache.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"

namespace vyk {

using platform::String;

// The cache holds at most this many entries; a full cache starts over.
constexpr int32_t kMaxKernGapEntries = 65535;

// The correction to add after run Index when runs Index and Index + 1 are measured
// apart.
float KernBetweenRuns(THtCanvasClass Meter, THtFont* Font, const String& s, THtTextRuns* Runs, int32_t Index,
                      bool CollapseSpaces);
// The kerning correction between two characters with Spaces spaces between them
// (Prev 0: none before the spaces).
float KernGap(THtCanvasClass Meter, THtFont* Font, char16_t Prev, char16_t Next, int32_t Spaces,
              std::u16string_view Extra);

// Empties the cache when it holds entries (font collections trim it).
void TrimKernGapCache();
// Shut-down.
void FreeKernGapCache();
// The number of cached entries.
int32_t KernGapCacheCount();

}  // namespace vyk
