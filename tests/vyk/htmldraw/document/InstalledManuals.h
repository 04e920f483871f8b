// The HTML manuals Debian packages install under /usr/share/doc, for the tests that run
// real documents: every .html and .htm file up to MaxBytes, sorted by path; none when
// the folder is missing.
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

}  // namespace vyk::tests
