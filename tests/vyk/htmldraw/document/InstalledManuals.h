// The HTML manuals Debian packages install under /usr/share/doc, for the tests that run
// real documents: every .html and .htm file up to MaxBytes, sorted by path; none when
// the folder is missing. A sample of them for the slower checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vyk::tests {

inline std::vector<std::filesystem::path> InstalledManuals(uintmax_t MaxBytes) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory("/usr/share/doc", ec)) return files;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_regular_file(ec) && (p.extension() == ".html" || p.extension() == ".htm") &&
        fs::file_size(p, ec) <= MaxBytes && !ec)
      files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  return files;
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
