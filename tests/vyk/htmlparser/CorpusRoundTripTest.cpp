// Real-world HTML: the manuals Debian packages install under /usr/share/doc and our
// own messy fixtures parse without error, and writing the tree out and parsing it
// again gives the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/MarkupFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htutils/TextFiles.h"

namespace vyk {
namespace {

namespace fs = std::filesystem;
using testing::U8;

// Keeps the test to a few seconds.
constexpr size_t kMaxCorpusFiles = 300;
constexpr uintmax_t kMaxFileBytes = 512 * 1024;
constexpr uintmax_t kMaxCorpusBytes = 8 * 1024 * 1024;

// The tree as lines, with adjacent texts joined (writing cannot keep them apart) and
// attributes as name=value (a value equal to its name is written without one).
void Normalised(const THtNode* node, int depth, std::vector<std::string>& out) {
  std::string pendingText;
  bool havePending = false;
  auto flush = [&] {
    if (havePending) out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + "\"" + pendingText + "\"");
    pendingText.clear();
    havePending = false;
  };
  for (int32_t i = 0; i < node->Count(); ++i) {
    const THtNode* c = node->GetNode(i);
    if (c->Tag().empty() && c->TagType != htCData) {
      pendingText += U8(c->Content());
      havePending = true;
      continue;
    }
    flush();
    const std::string content = U8(c->Content());
    std::string line = std::string(static_cast<size_t>(depth) * 2, ' ') + U8(c->Tag()) + " [" +
                       std::to_string(c->TagType) + "] \"" + content + "\"";
    // The writer states a content-type meta in its own words.
    String equiv = c->GetAttribute(u"http-equiv");
    for (char16_t& ch : equiv) ch = ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
    const bool contentType = c->Tag() == u"meta" && equiv == u"content-type";
    if (const THtAttributes* a = c->Attributes())
      for (int32_t k = 0; k < a->Count(); ++k)
        if (!contentType || (a->GetName(k) != u"content" && a->GetName(k) != u"http-equiv"))
          line += " " + U8(a->GetName(k)) + "=" + U8(a->GetValue(k));
    out.push_back(line);
    Normalised(c, depth + 1, out);
  }
  flush();
}

std::vector<std::string> Lines(const THtNode* root) {
  std::vector<std::string> out;
  Normalised(root, 0, out);
  return out;
}

// The plain tag scan is checked on a smaller share of the corpus: it reads each file
// four times.
constexpr uintmax_t kMaxScanCorpusBytes = 3 * 1024 * 1024;

std::vector<fs::path> CorpusFiles(std::initializer_list<const char*> dirs = {"/usr/share/doc"},
                                  std::initializer_list<const char*> extensions = {".html", ".htm"},
                                  uintmax_t maxBytes = kMaxCorpusBytes) {
  std::vector<fs::path> files;
  for (const char* dir : dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      if (it->is_regular_file(ec) && std::find(extensions.begin(), extensions.end(), p.extension()) != extensions.end())
        files.push_back(p);
    }
  }
  // The same files on every run of the same machine.
  std::sort(files.begin(), files.end());
  std::vector<fs::path> chosen;
  uintmax_t total = 0;
  for (const fs::path& p : files) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(p, ec);
    if (ec || size > kMaxFileBytes || total + size > maxBytes) continue;
    chosen.push_back(p);
    total += size;
    if (chosen.size() >= kMaxCorpusFiles) break;
  }
  return chosen;
}

// Loads the file as the HTML loader does, writes the tree and parses the text again.
void CheckRoundTrip(const fs::path& file) {
  SCOPED_TRACE(file.string());
  const std::string bytes = HtFileToRaw(platform::Utf8ToString(file.string()));
  THtmlNode first;
  uint32_t codePage = 0;
  ASSERT_NO_THROW(first.LoadFromBytes(bytes, codePage));
  EXPECT_GT(first.Count(), 0);
  const String written = first.GetInnerHTML();
  THtmlNode second;
  // The text is decoded already: a meta charset in it must not act again.
  ASSERT_NO_THROW(second.Parse(written, true));
  // Read back as the same tree, the text writes the same again.
  EXPECT_TRUE(second.GetInnerHTML() == written) << "the written text changed on a second write";
  const auto a = Lines(&first), b = Lines(&second);
  if (a == b) return;
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  ADD_FAILURE() << "trees differ at line " << at << "\nfirst:  " << (at < a.size() ? a[at] : "(end)")
                << "\nsecond: " << (at < b.size() ? b[at] : "(end)");
}

TEST(HtmlCorpus, OurFixturesRoundTrip) {
  const fs::path dir = tests::DataDir() / "html";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".html") {
      CheckRoundTrip(entry.path());
      ++count;
    }
  EXPECT_GE(count, 3);
}

TEST(HtmlCorpus, InstalledManualsRoundTrip) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  for (const fs::path& file : files) CheckRoundTrip(file);
}

// Tags and attributes read straight from the text are those the token loop reads, on
// real manuals (both modes) and real XML files.
TEST(HtmlCorpus, InstalledFilesPlainTagScanAgrees) {
  struct TSet {
    std::initializer_list<const char*> Dirs, Extensions;
    bool XMLMode;
  };
  int count = 0;
  for (const TSet& set : {TSet{{"/usr/share/doc"}, {".html", ".htm"}, false},
                          TSet{{"/usr/share/xml", "/usr/share/mime"}, {".xml"}, true}})
    for (const fs::path& file : CorpusFiles(set.Dirs, set.Extensions, kMaxScanCorpusBytes)) {
      SCOPED_TRACE(file.string());
      const String text = HtDecodeHtmlBytes(HtFileToRaw(platform::Utf8ToString(file.string())));
      EXPECT_EQ(fuzz::PlainTagScanAgrees(text, set.XMLMode, false), "");
      if (!set.XMLMode) {
        EXPECT_EQ(fuzz::PlainTagScanAgrees(text, false, true), "");
      }
      ++count;
    }
  if (count == 0) GTEST_SKIP() << "no HTML or XML files installed";
}

}  // namespace
}  // namespace vyk
