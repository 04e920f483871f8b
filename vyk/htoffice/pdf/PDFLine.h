// TPDFLine: the glyph buffer a shown string decodes into: its characters, the codes
// they came from and the TJ adjustments between them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using TPDFCharIndexes = std::vector<uint16_t>;

// One shown operand list decodes into at most this many characters; a longer string
// is cut there (a content stream is bounded, but a lying ToUnicode ligature is not).
inline constexpr int32_t kPdfMaxLineChars = 1 << 20;

class TPDFLine {
 public:
  // Makes room for N more characters: Text and Codes to Count + N (Codes to
  // CodeCount + N when that is more), Adjust to Count + N + 1 entries. Answers how
  // many of the N fit under kPdfMaxLineChars.
  int32_t Grow(int32_t N);
  // The name the code-map decoding uses for the same step.
  int32_t EnsureRoom(int32_t N) { return Grow(N); }
  // Count, CodeCount and Adjust[0] back to 0; the room stays.
  void Clear();

  // The characters in use, as a string.
  platform::String Characters() const { return Text.substr(0, static_cast<size_t>(Count)); }

  platform::String Text;
  int32_t Count = 0;
  TPDFCharIndexes Codes;
  int32_t CodeCount = 0;
  // Adjust[0] before the first character, Adjust[i] after character i, in thousandths
  // of a text space unit.
  std::vector<int32_t> Adjust = {0};
  // Where each TJ number came: the characters and the codes decoded before it (a code
  // may give several characters), so that the text after it can be placed.
  std::vector<std::pair<int32_t, int32_t>> AdjustAt;
};

}  // namespace vyk
