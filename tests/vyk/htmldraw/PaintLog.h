// Questions the painting tests ask of a recording canvas's log.
#pragma once

#include <string>

namespace vyk::tests {

inline bool Has(const std::string& Log, const std::string& Piece) { return Log.find(Piece) != std::string::npos; }

inline size_t CountOf(const std::string& Log, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Log.find(Piece); at != std::string::npos; at = Log.find(Piece, at + 1)) ++n;
  return n;
}

}  // namespace vyk::tests
