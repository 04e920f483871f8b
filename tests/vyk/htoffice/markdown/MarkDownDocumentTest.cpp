// Markdown files: the decoding of their bytes, the part around the fragment, the style
// sheet, the ceiling on the HTML; and every Markdown file of the corpus beside cmark's
// rendering of it (Debian cmark): the dialect differs from CommonMark on purpose, but
// the words of the text come in the same order.
#include "vyk/htoffice/markdown/MarkDownDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using platform::String;
using vyk::TMarkDownDocument;

// Runs the bytes through a memory stream and gives back the wrapped fragment without the style
// sheet. An exception from loading or rendering passes straight to the caller, which the ceiling
// checks below count on.
String Read(std::string_view Bytes) {
  platform::TMemoryStream in(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  TMarkDownDocument d;
  d.LoadFromStream(&in);
  return d.GetHTML();
}

TEST(MarkDownDocument, DecodesTheBytesAndWrapsTheFragment) {
  // A byte order mark decides the encoding and is dropped: after FF FE the bytes 16 04 read as
  // U+0416, after FE FF the bytes 04 16 do. Without a mark, valid UTF-8 is read as such, and a
  // lone E9, which is not valid UTF-8, falls back to a single-byte reading as U+00E9. The UTF-16
  // cases pass their length of 8 because their zero bytes would end a plain literal early.
  const struct {
    std::string Bytes;
    String Html;
  } kCases[] = {
      {"# caf\xC3\xA9", u"<div class=\"part docbody\"><h1> caf\u00E9</h1>\r\n</div>"},
      {"\xEF\xBB\xBF# caf\xC3\xA9", u"<div class=\"part docbody\"><h1> caf\u00E9</h1>\r\n</div>"},
      {"\xEF\xBB\xBF# ascii", u"<div class=\"part docbody\"><h1> ascii</h1>\r\n</div>"},
      {"# \xE9t\xE9", u"<div class=\"part docbody\"><h1> \u00E9t\u00E9</h1>\r\n</div>"},
      {std::string("\xFF\xFE#\0 \0\x16\x04", 8), u"<div class=\"part docbody\"><h1> \u0416</h1>\r\n</div>"},
      {std::string("\xFE\xFF\0#\0 \x04\x16", 8), u"<div class=\"part docbody\"><h1> \u0416</h1>\r\n</div>"},
      {"", u"<div class=\"part docbody\"></div>"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Read(c.Bytes), c.Html) << c.Bytes;
}

TEST(MarkDownDocument, TheReadersAnswers) {
  const String styles =
      u" pre, code {background: #eee; border-radius: 4px} pre {padding: 5px 8px 5px 8px} code {padding: 2px 3px 2px "
      u"3px}pre code {border-radius: 0px; background: none}blockquote {border-left: solid silver 2px; color: gray}a "
      u"{text-decoration: none; color: steelblue}a:hover {text-decoration: underline}img {max-width: 90%}table "
      u"{border-collapse: collapse} td, th { border: solid silver 1px; padding: 3px}"
      // On paper code blocks wrap: their long lines were cut at the page's edge.
      u"@media print {pre {white-space: pre-wrap; overflow-wrap: break-word}}";
  EXPECT_EQ(TMarkDownDocument().GetStyles(), styles);
  // Unlike GetHTML, the whole conversion puts the style sheet in front of the fragment, in a style
  // element.
  EXPECT_EQ(TMarkDownDocument::ClassInfo.StringtoHTML(u"*\u4E2D*", nullptr),
            u"<style>" + styles + u"</style><div class=\"part docbody\">\r\n<p><em>\u4E2D</em>\r\n</p>\r\n</div>");
  EXPECT_FALSE(TMarkDownDocument::ClassInfo.HasFixedLayout());
  EXPECT_TRUE(TMarkDownDocument::ClassInfo.IsTextBased());
  vyk::TMarkDownConverterInt converter;
  EXPECT_EQ(converter.DocumentClass(), &TMarkDownDocument::ClassInfo);
  platform::TMemoryStream s(std::vector<uint8_t>{'*', 'a', '*', ' ', 'b'});
  EXPECT_EQ(converter.StreamtoText(s, nullptr, nullptr), u"a b\r\n\r\n");
  // The ceiling is a global that later tests share, so it has to be put back at the end. The
  // checks in between are EXPECT, not ASSERT, since an ASSERT that failed would return before
  // that.
  vyk::MaxHtmlLength = 100;
  // Thirty times "*a" is 60 characters, under the ceiling of 100, so the refusal comes from the
  // length of the HTML and not of the input.
  std::string emphasis;
  for (int i = 0; i < 30; ++i) emphasis += "*a";
  EXPECT_THROW(Read(emphasis), vyk::EHtOfficeTooLarge);
  EXPECT_THROW(Read(std::string(400, 'a')), vyk::EHtOfficeTooLarge);
  EXPECT_NO_THROW(Read("short"));
  // A reference written many times is refused as it grows, long before the whole
  // fragment (here 10,000 times 20,000 characters) would be built.
  vyk::MaxHtmlLength = 1000000;
  // About 60,000 characters of input stand for 200 million of output; some 50 references are
  // enough to pass the ceiling of 1,000,000.
  std::string many = "[x]: " + std::string(20000, 'd') + "\n\n";
  for (int i = 0; i < 10000; ++i) many += i % 100 == 99 ? "[x]\n" : "[x] ";
  EXPECT_THROW(Read(many), vyk::EHtOfficeTooLarge);
  vyk::MaxHtmlLength = vyk::kDefaultMaxHtmlLength;
}

// Splits at white space once the tags are gone. Punctuation stays on its word, so "end." and "end"
// count as different words.
std::vector<std::string> Words(const String& Html) {
  std::istringstream in(platform::StringToUtf8(vyk::THtmlNode::HTMLtoText(Html)));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A missing folder gives an empty list, on which the caller skips. Sorting gives the printed
// report a fixed order, as a directory iterator promises none.
std::vector<fs::path> CorpusMarkdown() {
  std::vector<fs::path> files;
  const fs::path dir = CorpusDir() / "md";
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Files where the dialect keeps fewer than nine words in ten of cmark's, with the share
// they keep and why.
struct TKnownDifference {
  const char* File;
  // The least share accepted for this file, in place of the general one: 0.06 asks for 6 words in
  // 100.
  double Share;
  const char* Reason;
};
constexpr TKnownDifference kKnownDifferences[] = {
    {"command_5627.md", 0.06,
     "a \"~~~\" line closes the \"```\" fence it stands in, so the \"<!--\" of the next line is raw HTML: a "
     "comment that runs over the rest of the file"},
    {"command_pandoc-citeproc-ieee.md", 0.81,
     "citations and footnotes are undefined shortcut references (\"[@item1]\", \"[^1]: ...\"), which render "
     "nothing"},
    {"command_pandoc-citeproc-locators-delimited.md", 0.72,
     "citations and footnote definitions are undefined shortcut references, which render nothing"},
};

TEST(MarkDownCorpus, TheWordsComeInCmarksOrder) {
  const std::vector<fs::path> files = CorpusMarkdown();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  if (CommandOutput("command -v cmark").empty()) GTEST_SKIP() << "cmark is not installed (scripts/setup.sh)";
  size_t total = 0, common = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const String ours = TMarkDownDocument::ClassInfo.FiletoHTML(platform::Utf8ToString(file.string()), nullptr);
    // With --unsafe cmark lets raw HTML through instead of leaving it out, so text inside it can
    // be compared too. The quotes keep a path with blanks in one piece for the shell.
    const String theirs = platform::Utf8ToString(CommandOutput("cmark --unsafe '" + file.string() + "'"));
    const std::vector<std::string> a = Words(ours), b = Words(theirs);
    const size_t same = CommonWordCount(a, b);
    // Measured against cmark's words, so extra words of ours do not lower it: 180 found of 200 is
    // 0.9 and just passes. A file without words for cmark counts as fully matched, which avoids
    // dividing by zero.
    const double share = b.empty() ? 1 : double(same) / double(b.size());
    std::printf("%-50s %5zu of %5zu cmark words (%.1f%%), ours %zu\n", file.filename().string().c_str(), same,
                b.size(), 100 * share, a.size());
    double least = 0.9;
    for (const TKnownDifference& known : kKnownDifferences)
      if (file.filename() == known.File) least = known.Share;
    EXPECT_GE(share, least);
    total += b.size();
    common += same;
  }
  std::printf("all: %zu of %zu (%.1f%%)\n", common, total, 100.0 * double(common) / double(total));
  // Stricter than the floor for a single file. Long files weigh more here, and the listed
  // differences are counted in as well.
  EXPECT_GE(double(common) / double(total), 0.95);
}

}  // namespace
}  // namespace tests::office
