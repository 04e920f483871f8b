// Real inputs installed by the packages scripts/setup.sh names, read from the fixed lists
// in tests/data/installed (scripts/generate/installed_inputs.py): the tests that read
// them mean the same on every machine, whatever else it holds.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tests {

// Every path of tests/data/installed/<List>, in its order, as listed (missing files too).
inline std::vector<std::filesystem::path> ListedInputs(const std::string& List) {
  std::vector<std::filesystem::path> paths;
  const std::string text = ReadFileText(DataDir() / "installed" / List);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty()) paths.emplace_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return paths;
}

// The listed files that are installed here: regular files of at most MaxBytes.
inline std::vector<std::filesystem::path> InstalledInputs(const std::string& List, uintmax_t MaxBytes = UINTMAX_MAX) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& p : ListedInputs(List)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec) && std::filesystem::file_size(p, ec) <= MaxBytes && !ec)
      files.push_back(p);
  }
  return files;
}

}  // namespace tests
