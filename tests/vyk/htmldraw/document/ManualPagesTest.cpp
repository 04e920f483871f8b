// Installed HTML manuals paged at A4 with 15 px margins, their page counts beside an
// independent renderer's (WeasyPrint, from Debian) for the same documents, page size,
// margins and font faces. Runs only where that renderer is installed; manuals missing
// on the machine are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"

namespace vyk::tests {
namespace {

const char* const kManuals[] = {
    "/usr/share/doc/ninja-build/manual.html",          "/usr/share/doc/ccache/manual.html",
    "/usr/share/doc/libjs-underscore/index.html",      "/usr/share/doc/libxslt1-dev/html/xslt.html",
    "/usr/share/doc/fp-compiler/3.2.2/faq.html",
};

constexpr const char* kReference = "/usr/bin/weasyprint";
constexpr const char* kPython = "/usr/bin/python3";

int32_t OurPageCount(const std::string& Path) {
  // The process's services read the manual's own style sheets beside it.
  HtGlobal();
  THtDocument doc;
  THtMetaCanvas canvas;
  doc.Surface = &canvas;
  doc.LoadfromFile(platform::Utf8ToString(Path));
  doc.GeneratePagesForPrint(210, 297, false, 0);
  doc.Surface = nullptr;
  return canvas.PageCount();
}

// The generic families resolve to the faces ours resolve them to; the document's own
// sheets win over the default family, as they do over ours.
constexpr const char* kFonts = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern"><test name="family"><string>serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Liberation Serif</string></edit></match>
  <match target="pattern"><test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Liberation Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Liberation Mono</string></edit></match>
</fontconfig>
)";

// Reads local files only, like ours: nothing is fetched from a network.
constexpr const char* kCount = R"(import sys, weasyprint
from weasyprint.urls import default_url_fetcher
def fetch(url, timeout=10, ssl_context=None):
    if not url.startswith('file://'):
        raise ValueError('not fetched: ' + url)
    return default_url_fetcher(url)
css = weasyprint.CSS(string='@page { size: A4; margin: 15px }')
for path in sys.argv[1:]:
    print(len(weasyprint.HTML(filename=path, url_fetcher=fetch).render(stylesheets=[css]).pages), path)
)";

std::map<std::string, int32_t> ReferenceCounts(const std::vector<std::string>& Paths) {
  ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "fonts.conf", kFonts);
  ::tests::WriteFileText(dir / "count.py", kCount);
  // One process a manual, all at once: each prints its one line.
  std::string command = "export FONTCONFIG_FILE='" + (dir / "fonts.conf").string() + "'; ";
  for (const std::string& p : Paths)
    command += std::string(kPython) + " '" + (dir / "count.py").string() + "' '" + p + "' 2>/dev/null & ";
  std::istringstream out(::tests::CommandOutput(command + "wait"));
  std::map<std::string, int32_t> counts;
  int32_t n = 0;
  std::string path;
  while (out >> n >> path) counts[path] = n;
  return counts;
}

TEST(ManualPages, PageCountsWithinFifteenPercentOfAReferenceRenderer) {
  if (!std::filesystem::exists(kReference) || !std::filesystem::exists(kPython))
    GTEST_SKIP() << "WeasyPrint is not installed";
  std::vector<std::string> manuals;
  for (const char* m : kManuals)
    if (std::filesystem::exists(m)) manuals.push_back(m);
  if (manuals.empty()) GTEST_SKIP() << "none of the manuals is installed";
  const std::map<std::string, int32_t> reference = ReferenceCounts(manuals);
  ASSERT_EQ(reference.size(), manuals.size()) << "the reference renderer did not page every manual";
  for (const std::string& m : manuals) {
    const int32_t ours = OurPageCount(m), theirs = reference.at(m);
    std::printf("%s: %d pages, reference %d\n", m.c_str(), ours, theirs);
    EXPECT_GT(theirs, 0) << m;
    EXPECT_LE(std::abs(ours - theirs), 0.15 * theirs) << m << ": " << ours << " pages, reference " << theirs;
  }
}

}  // namespace
}  // namespace vyk::tests
