// The runs of a text in display order, by the Unicode bidirectional algorithm (UAX #9,
// through ICU), each of one direction.
#pragma once

#include <cstdint>
#include <span>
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

// The embedding level of every code unit of Text (even: left to right), the paragraph
// at level 1 with RTL; false when the algorithm fails.
bool BidiLevels(std::u16string_view Text, bool RTL, std::vector<uint8_t>& Levels);
// The visual order of runs with the given levels: Order[v] is the run shown at
// position v from the left. Empty when the levels cannot be reordered.
std::vector<int32_t> VisualOrder(std::span<const uint8_t> RunLevels);

// A non-spacing mark (general category Mn): drawn over the character before it.
bool IsNonSpacingMark(char32_t C);
// Of a strong right-to-left class (R, AL) or an Arabic number (AN).
bool IsRightToLeftType(char32_t C);

}  // namespace platform::text
