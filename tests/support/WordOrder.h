// How much of one text's words another holds in the same order: the comparison of a
// reader's text with a peer's (or with its own other road).
#pragma once

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tests {

// The length of the longest common subsequence of A and B (Myers's O(ND) walk of
// the edit graph), or -1 when more than MaxEdits insertions and deletions separate them.
inline int64_t CommonWords(const std::vector<std::string>& A, const std::vector<std::string>& B, int64_t MaxEdits) {
  const int64_t n = int64_t(A.size()), m = int64_t(B.size());
  MaxEdits = std::min(MaxEdits, n + m);
  std::vector<int64_t> v(size_t(2 * MaxEdits + 3), 0);  // k runs from -MaxEdits - 1 to MaxEdits + 1
  const auto at = [&](int64_t k) -> int64_t& { return v[size_t(k + MaxEdits + 1)]; };
  for (int64_t d = 0; d <= MaxEdits; ++d)
    for (int64_t k = -d; k <= d; k += 2) {
      int64_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      int64_t y = x - k;
      while (x < n && y < m && A[size_t(x)] == B[size_t(y)]) ++x, ++y;
      at(k) = x;
      if (x >= n && y >= m) return (n + m - d) / 2;
    }
  return -1;
}

// Whether Ours holds at least the share Min of Peer's words in the same order.
inline bool Agrees(const std::vector<std::string>& Peer, const std::vector<std::string>& Ours, double Min) {
  const int64_t need = int64_t(std::ceil(Min * double(Peer.size())));
  // A common subsequence of need words leaves at most this many edits.
  const int64_t edits = int64_t(Peer.size() + Ours.size()) - 2 * need;
  return edits >= 0 && CommonWords(Peer, Ours, edits) >= need;
}

// The blank-separated words of a text, each folded as FoldedText folds it, that hold a
// letter or a digit: tokens of punctuation alone (leader dots, rules of dashes or bars)
// are where two readers split a row of marks differently, not words of the text.
inline std::vector<std::string> FoldedLetterWords(const std::string& Utf8Text) {
  std::vector<std::string> words;
  std::istringstream in(Utf8Text);
  for (std::string w; in >> w;) {
    std::string folded = FoldedText(w);
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(folded);
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
      if (u_isalnum(u.char32At(i))) {
        words.push_back(std::move(folded));
        break;
      }
  }
  return words;
}

}  // namespace tests
