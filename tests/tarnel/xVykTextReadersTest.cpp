// Plain text, CSV and Markdown files on the road to PDF and HTML: every Markdown and
// CSV file of the corpus, the small fixtures (their words and cells in the PDF), and the
// 5 MB log of the fixture script, whose words come back from the PDF in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

std::vector<std::string> Words(const std::string& Text) {
  std::istringstream in(Text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// In the order the text was written: the cells of a table row by row.
std::string PdfText(const fs::path& Pdf) { return RunTool("pdftotext -raw -enc UTF-8 '" + Pdf.string() + "' -"); }

fs::path TextFixtures() { return ::tests::DataDir() / "office" / "text"; }

// Each file becomes a PDF that qpdf finds sound and an HTML file with the reader's
// style sheet in front.
void ConvertsBothWays(const fs::path& File, const TempDir& Dir, const std::string& StyleStart) {
  SCOPED_TRACE(File.filename().string());
  const fs::path pdf = Dir / "out.pdf", html = Dir / "out.html";
  fs::remove(pdf);
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(File), U16(pdf)));
  EXPECT_EQ(QpdfProblems(pdf), "");
  ASSERT_TRUE(ConvertDocumentToHTML(U16(File), U16(html)));
  EXPECT_TRUE(::tests::ReadFileText(html).starts_with("\xEF\xBB\xBF<style>" + StyleStart));
}

std::vector<fs::path> CorpusFiles(const char* Folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(::tests::CorpusDir() / Folder)) return files;
  for (const auto& e : fs::directory_iterator(::tests::CorpusDir() / Folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(TextReadersRoad, EveryCorpusMarkdownAndCsvFileConverts) {
  const std::vector<fs::path> md = CorpusFiles("md"), csv = CorpusFiles("csv");
  if (md.empty() && csv.empty()) GTEST_SKIP() << "no corpus at " << ::tests::CorpusDir();
  const TempDir dir;
  for (const fs::path& file : md) {
    // The ".markdown" files are Markdown too: as their copies with the MD extension.
    fs::path named = file;
    if (file.extension() != ".md") {
      named = dir / (file.stem().string() + ".md");
      fs::copy_file(file, named, fs::copy_options::overwrite_existing);
    }
    ConvertsBothWays(named, dir, " pre, code {background: #eee;");
  }
  for (const fs::path& file : csv) ConvertsBothWays(file, dir, "a {text-decoration: none; color: inherit}");
  EXPECT_EQ(md.size(), 80u);
  EXPECT_EQ(csv.size(), 2u);
}

// The cells of the quoted fixture, each a cell of the PDF's table: a quoted field with a
// line break keeps both of its lines, doubled quotes are one.
TEST(TextReadersRoad, TheSmallFixturesKeepTheirWordsAndCells) {
  const TempDir dir;
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(TextFixtures() / "quoted.csv"), U16(dir / "quoted.pdf")));
  const std::string cells = PdfText(dir / "quoted.pdf");
  std::string flat;
  for (const std::string& w : Words(cells)) flat += w + " ";
  for (const char* cell : {"Smith, Anna", "said \"hello\"", "12.50", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "two lines",
                           "plain", "a ; b", "1000"})
    EXPECT_NE(flat.find(cell), std::string::npos) << cell << " in " << flat;
  // The text files, a configuration file (the text reader's too) among them: every word
  // of the file, in its order.
  fs::copy_file(TextFixtures() / "notes.txt", dir / "notes.cfg");
  for (const fs::path& file : {TextFixtures() / "notes.txt", dir / "notes.cfg", TextFixtures() / "semicolons.csv"}) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(file), U16(dir / "text.pdf")));
    std::string source = ::tests::ReadFileText(file);
    if (name.ends_with(".csv")) {
      // The cells' words: separators outside quotes part them, the quotes go and a
      // doubled one inside them is one.
      std::string cells;
      bool quoted = false;
      for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '"' && quoted && i + 1 < source.size() && source[i + 1] == '"') {
          cells += '"';
          ++i;
        } else if (c == '"') {
          quoted = !quoted;
        } else {
          cells += c == ';' && !quoted ? ' ' : c;
        }
      }
      source = cells;
    }
    EXPECT_EQ(Words(PdfText(dir / "text.pdf")), Words(source));
  }
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(TextFixtures() / "utf16.txt"), U16(dir / "utf16.pdf")));
  const std::vector<std::string> words = Words(PdfText(dir / "utf16.pdf"));
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(words[0], "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(words[2], "\xCE\xA9mega");
}

// Text the readers write stays on the page: a code block's lines and a text file's
// lines longer than the page wrap on paper, a word longer than the line breaks. They
// were cut at the page's right edge. And ".markdown" files are Markdown on both roads.
TEST(TextReadersRoad, LongLinesWrapOnPaper) {
  std::string words;
  for (int i = 0; i < 90; ++i) words += "w" + std::to_string(i) + " ";
  const std::string token(260, 'x');
  const TempDir dir;
  const struct {
    const char* Name;
    std::string Text;
  } kCases[] = {
      {"code.md", "# Code\n\n```\n" + words + "\n" + token + "\n```\n\n    " + words + "\n"},
      {"code.markdown", "# Code\n\n```\n" + words + "\n" + token + "\n```\n"},
      {"long.txt", words + "\n" + token + "\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    ::tests::WriteFileText(dir / c.Name, c.Text);
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / c.Name), U16(dir / "out.pdf")));
    std::string expected = c.Text;
    for (const char* mark : {"```", "#"})
      for (size_t at; (at = expected.find(mark)) != std::string::npos;) expected.erase(at, std::string(mark).size());
    // The long word comes back in pieces, one a line.
    std::string printed;
    for (const std::string& w : Words(PdfText(dir / "out.pdf"))) printed += w + (w.starts_with("x") ? "" : " ");
    std::string joined;
    for (const std::string& w : Words(expected)) joined += w + (w.starts_with("x") ? "" : " ");
    EXPECT_EQ(printed, joined);
    ASSERT_TRUE(ConvertDocumentToHTML(U16(dir / c.Name), U16(dir / "out.html")));
    if (c.Name[0] == 'c') {
      EXPECT_NE(::tests::ReadFileText(dir / "out.html").find("<pre><code>w0 w1"), std::string::npos);
    }
  }
}

// The fixture script's 5 MB UTF-8 log: more than a thousand pages, every word in order.
TEST(TextReadersRoad, AFiveMegabyteLogKeepsItsWordsInOrder) {
  const TempDir dir;
  const fs::path script = ::tests::DataDir() / ".." / ".." / "scripts" / "generate" / "text_fixtures.py";
  ASSERT_NE(RunTool("python3 '" + script.string() + "' large '" + dir.Path().string() + "' log").find("log.txt"),
            std::string::npos);
  const fs::path log = dir / "log.txt";
  EXPECT_GE(fs::file_size(log), 5u * 1024 * 1024);
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(log), U16(dir / "log.pdf")));
  const std::vector<std::string> source = Words(::tests::ReadFileText(log)), ours = Words(PdfText(dir / "log.pdf"));
  EXPECT_EQ(ours.size(), source.size());
  EXPECT_TRUE(ours == source);
  EXPECT_NE(source.size(), 0u);
}

}  // namespace
}  // namespace tarnel::tests
