// Real style sheets that Debian packages install: each parses without error, and its text
// form read again gives the same text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htmlcss/CSSStyleSheet.h"

namespace vyk::tests {
namespace {

// Style sheets of the web front-end framework and of the HTML manuals.
const char* const kRoots[] = {"/usr/share/javascript", "/usr/share/bootstrap-html", "/usr/share/doc",
                              "/usr/share/gtk-doc", "/usr/share/qt6/doc", "/usr/share/source-highlight"};
// Enough to cover every sheet installed here while keeping the run short.
constexpr size_t kMaxSheets = 200;
constexpr std::uintmax_t kMaxSheetBytes = 4 * 1024 * 1024;

std::vector<std::filesystem::path> InstalledSheets() {
  std::vector<std::filesystem::path> out;
  for (const char* root : kRoots) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() != ".css" || !it->is_regular_file(ec)) continue;
      if (it->file_size(ec) > kMaxSheetBytes) continue;
      out.push_back(it->path());
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.size() > kMaxSheets) out.resize(kMaxSheets);
  return out;
}

TEST(CSSDebianSheets, ParseAndWriteBackStably) {
  const std::vector<std::filesystem::path> sheets = InstalledSheets();
  if (sheets.empty()) GTEST_SKIP() << "no style sheets installed";
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.string());
    const String text = platform::Utf8ToString(::tests::ReadFileText(path));
    TCSSStyleSheet sheet;
    ASSERT_NO_THROW(sheet.Parse(text));
    const String once = sheet.AsString();
    TCSSStyleSheet again;
    ASSERT_NO_THROW(again.Parse(once));
    const String twice = again.AsString();
    EXPECT_EQ(again.Sections().Count(), sheet.Sections().Count());
    // The framework's full sheet is read rule by rule, not skipped wholesale.
    if (path.filename() == "bootstrap.css") {
      EXPECT_GT(sheet.Sections().Count(), 2000);
    }
    if (once != twice) {
      size_t at = 0;
      while (at < once.size() && at < twice.size() && once[at] == twice[at]) ++at;
      ADD_FAILURE() << "text forms differ at " << at << ": " << U8(once.substr(at > 80 ? at - 80 : 0, 160))
                    << "\n---\n" << U8(twice.substr(at > 80 ? at - 80 : 0, 160));
    }
  }
}

}  // namespace
}  // namespace vyk::tests
