// Runs of the process runner that must reach their time limit with the child well
// under way, whatever the machine's load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/xWinExec.h"
#include "platform/rtl/String.h"

namespace tests {

// A time limit for children that end by themselves: it keeps the runner's limited
// wait in play but lies beyond any test's life, so a slow machine cannot reach it.
inline constexpr int32_t kNoRealLimit = 3600000;

inline int ReadPid(const std::filesystem::path& file) {
  std::ifstream in(file);
  long pid = 0;
  in >> pid;
  return static_cast<int>(pid);
}

// Runs `sh -c script` under a time limit that doubles, from 300 ms, until the script
// wrote a pid into pidFile before the limit ended it: on a loaded machine starting sh
// alone can take longer than a short limit. Answers what the last run answered.
inline int32_t RunPastTheTimeLimit(const std::string& script, const std::filesystem::path& pidFile) {
  for (int32_t limit = 300;; limit *= 2) {
    std::filesystem::remove(pidFile);
    const int32_t code =
        base::xWinExec(u"sh", platform::Utf8ToString("-c \"" + script + "\""), u"", 0, true, limit);
    if (ReadPid(pidFile) > 0 || limit >= (1 << 20)) return code;
  }
}

}  // namespace tests
