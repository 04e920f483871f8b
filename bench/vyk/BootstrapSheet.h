// Bootstrap's style sheet as Debian installs it (libjs-bootstrap5, about 230 KB): the
// text the CSS benchmarks read.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline const std::string& SheetUtf8() {
  static const std::string text = [] {
    std::ifstream in("/usr/share/javascript/bootstrap5/css/bootstrap.css", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// False, with the case skipped, when the sheet is not installed.
inline bool HaveSheet(benchmark::State& state) {
  if (!SheetUtf8().empty()) return true;
  state.SkipWithError("libjs-bootstrap5 is not installed (scripts/setup.sh)");
  return false;
}

}  // namespace bench
