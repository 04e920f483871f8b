// The HTML manuals the packages of scripts/setup.sh install under /usr/share/doc, for
// the tests that run real documents: every listed .html and .htm file up to MaxBytes,
// sorted by path (tests/data/installed/manuals.txt: the same files on every machine).
// A sample of them for the slower checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/InstalledInputs.h"

namespace vyk::tests {

inline std::vector<std::filesystem::path> InstalledManuals(uintmax_t MaxBytes) {
  return ::tests::InstalledInputs("manuals.txt", MaxBytes);
}

// Count of them, every kth, so that the sample spreads over the packages.
inline std::vector<std::filesystem::path> InstalledManualSample(uintmax_t MaxBytes, size_t Count) {
  const std::vector<std::filesystem::path> files = InstalledManuals(MaxBytes);
  if (files.size() <= Count) return files;
  std::vector<std::filesystem::path> sample;
  for (size_t i = 0; i < Count; ++i) sample.push_back(files[i * files.size() / Count]);
  return sample;
}

}  // namespace vyk::tests
