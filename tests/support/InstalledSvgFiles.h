// The SVG files the packages of scripts/setup.sh install under /usr/share (icons, tablet
// layouts, documentation pictures; tests/data/installed/svg.txt: the same files on every
// machine), and samples of them spread over the list and over its folders.
#pragma once

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/InstalledInputs.h"

namespace tests {

inline const std::filesystem::path kInstalledShare = "/usr/share";

// Every listed *.svg file of at most MaxSize bytes, sorted by path.
inline std::vector<std::filesystem::path> InstalledSvgFiles(uintmax_t MaxSize) {
  return InstalledInputs("svg.txt", MaxSize);
}

// Count files spread evenly over the sorted list.
inline std::vector<std::filesystem::path> SpreadFiles(const std::vector<std::filesystem::path>& Files, size_t Count) {
  if (Files.size() <= Count) return Files;
  std::vector<std::filesystem::path> out;
  for (size_t i = 0; i < Count; ++i) out.push_back(Files[i * Files.size() / Count]);
  return out;
}

// Count files taken in turn from each folder of /usr/share (icons, documentation, tablet
// layouts, ...), spread evenly within each, so that no one kind fills the sample.
inline std::vector<std::filesystem::path> SpreadOverFolders(const std::vector<std::filesystem::path>& Files,
                                                            size_t Count) {
  std::vector<std::vector<std::filesystem::path>> groups;
  std::string last;
  for (const std::filesystem::path& f : Files) {
    const std::string group = *std::next(f.lexically_relative(kInstalledShare).begin(), 0);
    if (groups.empty() || group != last) groups.emplace_back();
    groups.back().push_back(f);
    last = group;
  }
  std::vector<size_t> share(groups.size(), 0);
  for (size_t taken = 0, g = 0; taken < std::min(Count, Files.size()); g = (g + 1) % groups.size())
    if (share[g] < groups[g].size()) ++share[g], ++taken;
  std::vector<std::filesystem::path> out;
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::vector<std::filesystem::path> part = SpreadFiles(groups[g], share[g]);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace tests
