// Over the real documents: every link inside a document names an anchor its HTML holds,
// and the text of each text box in alternate content is written once.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusPackages() {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(CorpusDir() / "docx"))
    if (item.path().extension() == ".docx") files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The HTML, empty for a package the reader refuses.
std::string HtmlOf(const fs::path& File, vyk::TDOCXDocument& Doc) {
  try {
    Doc.LoadFromFile(platform::Utf8ToString(File.string()));
    return platform::StringToUtf8(Doc.GetHTML());
  } catch (const std::exception&) {
    return {};
  }
}

std::string Unescaped(std::string Text) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}})
    for (size_t at = Text.find(from); at != std::string::npos; at = Text.find(from, at + to.size()))
      Text.replace(at, from.size(), to);
  return Text;
}

TEST(DOCXCorpusAnchors, EveryInternalLinkNamesAnAnchorOfTheHtml) {
  const std::regex href("href=\"#([^\"]*)\""), id("\\bid=\"([^\"]*)\"");
  int withLinks = 0;
  for (const fs::path& file : CorpusPackages()) {
    vyk::TDOCXDocument doc;
    const std::string html = HtmlOf(file, doc);
    std::set<std::string> links, ids;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
      links.insert(Unescaped((*it)[1]));
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it)
      ids.insert(Unescaped((*it)[1]));
    if (links.empty()) continue;
    ++withLinks;
    const std::string name = file.filename().string();
    // A link to a place in another document (a hyperlink with both r:id and w:anchor)
    // goes to that document, with the place as its fragment: no internal link.
    for (const std::string& link : links) EXPECT_TRUE(ids.contains(link)) << name << ": #" << link;
  }
  EXPECT_GE(withLinks, 6);
}

TEST(DOCXCorpusAnchors, TheTextOfEachTextBoxInAlternateContentIsWrittenOnce) {
  const std::regex box("<w:txbxContent>([\\s\\S]*?)</w:txbxContent>"), text("<w:t(?: [^>]*)?>([^<]*)</w:t>");
  int boxes = 0;
  for (const fs::path& file : CorpusPackages()) {
    vyk::TDOCXDocument doc;
    // The break opportunities after hyphens are no text.
    std::string html = HtmlOf(file, doc);
    for (size_t at; (at = html.find("<wbr>")) != std::string::npos;) html.erase(at, 5);
    if (html.empty()) continue;
    const vyk::THtBytes bytes = doc.GetImage(u"word/document.xml");
    const std::string xml(bytes.begin(), bytes.end());
    if (xml.find("<mc:AlternateContent>") == std::string::npos) continue;
    // Each box stands in both branches: its longest run of text once for every two
    // boxes that hold it.
    std::map<std::string, int> probes;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), box); it != std::sregex_iterator(); ++it) {
      const std::string inside = (*it)[1];
      std::string longest;
      for (auto t = std::sregex_iterator(inside.begin(), inside.end(), text); t != std::sregex_iterator(); ++t)
        if (size_t((*t)[1].length()) > longest.size()) longest = (*t)[1];
      // Runs as the package writes them: XML-escaped, as the HTML does.
      if (longest.size() >= 12 && longest.find("&") == std::string::npos) ++probes[longest];
    }
    for (const auto& [probe, count] : probes) {
      ++boxes;
      size_t seen = 0;
      for (size_t at = html.find(probe); at != std::string::npos; at = html.find(probe, at + 1)) ++seen;
      EXPECT_GE(seen, 1u) << file.filename() << ": " << probe;
      EXPECT_LE(seen, size_t((count + 1) / 2)) << file.filename() << ": " << probe;
    }
  }
  EXPECT_GE(boxes, 3);
}

}  // namespace
}  // namespace tests::office
