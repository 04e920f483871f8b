// The runs of a text in display order, by the Unicode bidirectional algorithm (UAX #9,
// through ICU), each of one direction.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::text {

struct TDisplayRun {
  int32_t Start;  // UTF-16 index into the text
  int32_t Length;
  bool RTL;
};

// Runs of Text from left to right; the paragraph runs right to left with RTL. A
// left-to-right paragraph with nothing from the Hebrew block up is one run.
std::vector<TDisplayRun> DisplayRuns(std::u16string_view Text, bool RTL);

}  // namespace platform::text
