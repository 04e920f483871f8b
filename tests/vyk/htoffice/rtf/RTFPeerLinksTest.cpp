// The hrefs the RTF reader writes for HYPERLINK fields beside the link targets of
// LibreOffice's HTML export of the same files (scripts/generate/rtf_peer_links.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htoffice/rtf/RTFDocument.h"

namespace tests::rtf {
namespace {

namespace fs = std::filesystem;

// LibreOffice writes "http://host" as "http://host/" and escapes "?" in relative
// paths.
std::string Normalized(std::string Url) {
  for (size_t at; (at = Url.find("%3F")) != std::string::npos;) Url.replace(at, 3, "?");
  static const std::regex bareHost("^[a-z]+://[^/]+$");
  if (std::regex_match(Url, bareHost)) Url += "/";
  return Url;
}

std::vector<std::string> OurLinks(const fs::path& File) {
  vyk::TRTFDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(File.string()));
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  static const std::regex href("<a href=\"([^\"]*)\"");
  std::vector<std::string> links;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it) {
    std::string url = (*it)[1];
    for (size_t at; (at = url.find("&amp;")) != std::string::npos;) url.replace(at, 5, "&");
    links.push_back(Normalized(url));
  }
  return links;
}

std::vector<std::string> PeerLinks(const fs::path& File) {
  std::istringstream lines(ReadFileText(File));
  std::vector<std::string> links;
  // Its footnote anchors are its own, not the document's links. The links inside
  // footnotes come after the body's there; ours stand at their references, which in
  // these files come after every link of the body.
  static constexpr std::string_view kFootnote = "footnote\t";
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kFootnote)) line.erase(0, kFootnote.size());
    if (!line.starts_with("#sdfootnote")) links.push_back(Normalized(line));
  }
  return links;
}

TEST(RTFPeerLinks, HrefsAreLibreOfficesLinkTargets) {
  for (const char* name : {"rtf_link", "writer"}) {
    SCOPED_TRACE(name);
    const fs::path source = CorpusDir() / "rtf" / (std::string(name) + ".rtf");
    if (!fs::exists(source)) GTEST_SKIP() << "no corpus at " << CorpusDir();
    const std::vector<std::string> theirs =
        PeerLinks(DataDir() / "office" / "rtf" / "peers" / (std::string(name) + ".links"));
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(OurLinks(source), theirs);
  }
}

}  // namespace
}  // namespace tests::rtf
