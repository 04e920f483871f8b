// Twelve .docx packages of the corpus (tests/data/office/docx/sample-peers/sample.txt:
// lists, tables, headers and footers, pictures, shapes, VML, fields, tracked changes)
// through the conversion program beside LibreOffice headless's PDF and pandoc's HTML,
// whose side scripts/generate/docx_peer_compare.sh writes (so the suite needs neither
// peer): the page count beside LibreOffice's, the share of its PDF's words our PDF
// holds in order, the share of the words of pandoc's HTML our HTML holds in order, and
// the counts of headings, tables, cells and pictures of both HTML files. The floors
// are those the comparison run measured; a count that differs from pandoc's is listed
// with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/tarnel/CorpusRoad.h"
#include "tests/tarnel/PdfTestSupport.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

// Counts of the HTML: headings, tables, cells, pictures.
struct TCounts {
  int Headings = 0, Tables = 0, Cells = 0, Pictures = 0;
  bool operator==(const TCounts&) const = default;
};

struct TSample {
  const char* File;
  // Pages more or fewer than LibreOffice's.
  int PageDifference;
  // Shares of LibreOffice's PDF words and of pandoc's HTML words ours holds in order.
  double MinLoWords;
  double MinPandocWords;
  // Our counts where they differ from pandoc's, with the reason; all zero where they agree.
  TCounts Ours;
  const char* CountReason;
};

// The page differences and word floors of the closing comparison run. A word floor
// below 0.9 (pdftotext's reading order of LibreOffice's page) has its reason beside it.
constexpr const char* kBands = "ours draws the pictures of the header and footer bands; pandoc leaves the bands out";
constexpr TSample kSample[] = {
    {"docx_golden_lists.docx", 0, 1.0, 1.0, {}, nullptr},
    {"document_ComplexNumberedLists.docx", 0, 1.0, 1.0, {}, nullptr},
    // Its last table ends near the page foot: LibreOffice's taller rows push the three
    // empty paragraphs after it onto a fifth page of their own; ours end the fourth.
    {"document_IllustrativeCases.docx", -1, 0.99, 1.0, {0, 8, 48, 0},
     "the Title-styled paragraph is a styled paragraph here, a heading in pandoc's"},
    // The table fits the page (its cell widths hold their margins), but pdftotext reads
    // our table column by column and LibreOffice's row by row.
    {"docx_table_header_rowspan.docx", 0, 0.24, 1.0, {}, nullptr},
    {"document_DiffFirstPageHeadFoot.docx", 0, 0.9, 1.0, {}, nullptr},
    // Arabic: pdftotext reads LibreOffice's lam-alef ligatures backwards (their text is
    // kept in reading order, and pdftotext turns a right-to-left word round whole).
    {"integration_stress011.docx", -2, 0.51, 0.94, {0, 1, 6, 5}, kBands},
    {"document_VariousPictures.docx", 0, 1.0, 1.0, {}, nullptr},
    // Arabic: pdftotext reads LibreOffice's lam-alef ligatures backwards, and its
    // Arabic face is wider than ours. Page 2 prints the small even header, not the first
    // page's tall one, as LibreOffice does (one page fewer than before); paragraphs in
    // table cells keep their spacing (three pages more); its footnotes' paragraphs keep
    // their own formatting (one page more); right-to-left paragraphs' tab stops are
    // measured from the margin, not the indent (one page fewer); a table that runs onto
    // a second page repeats its header rows there, as Word prints them (one page more);
    // numbered labels tab to their indents; its Arabic runs take the document defaults'
    // complex-script face, which a run's w:rFonts of a hint alone hid. Most of what is
    // left is the Arabic stand-in: LibreOffice draws Traditional Arabic in DejaVu Sans,
    // ours in the narrower DejaVu Sans Condensed that stands in for Tahoma.
    {"integration_stress010.docx", -20, 0.53, 0.99, {0, 21, 926, 29},
     "ours draws the tables and pictures of the header and footer bands and the text boxes' pictures; pandoc leaves them "
     "out"},
    {"docx_image_vml.docx", 0, 1.0, 1.0, {}, nullptr},
    // The FILENAME field shows the name the file stores ("FldSimple.docx"); LibreOffice
    // writes the name of the file it opened.
    {"document_FldSimple.docx", 0, 0.0, 1.0, {}, nullptr},
    // LibreOffice draws the deleted runs struck through; ours, as pandoc, leaves them out.
    {"document_delins.docx", 0, 0.69, 1.0, {}, nullptr},
    {"docx_textbox_image.docx", 0, 1.0, 1.0, {0, 0, 0, 1}, "ours draws the text box's picture; pandoc leaves it out"},
};

const fs::path& PeerDir() {
  static const fs::path dir = ::tests::DataDir() / "office" / "docx" / "sample-peers";
  return dir;
}

// Rows of a tab-separated peer file by their first field.
std::map<std::string, std::vector<std::string>> Rows(const fs::path& File) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(::tests::ReadFileText(File));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    if (fields.size() >= 2) rows[fields[0]] = std::vector<std::string>(fields.begin() + 1, fields.end());
  }
  return rows;
}

std::vector<std::string> Lines(const fs::path& File) {
  std::vector<std::string> out;
  std::istringstream in(::tests::ReadFileText(File));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// Words with a letter or a digit, as the comparison script keeps them: list bullets,
// rules and marks each side draws in its own way are left out.
std::vector<std::string> LetterWords(std::vector<std::string> Words) {
  std::erase_if(Words, [](const std::string& W) {
    return std::none_of(W.begin(), W.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); });
  });
  return Words;
}

int Occurrences(const std::string& Text, const std::string& Tag) {
  int n = 0;
  for (size_t at = Text.find(Tag); at != std::string::npos; at = Text.find(Tag, at + 1)) {
    const char next = at + Tag.size() < Text.size() ? Text[at + Tag.size()] : '\0';
    n += next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '/';
  }
  return n;
}

TCounts CountsOf(const fs::path& Html) {
  const std::string text = ::tests::ReadFileText(Html);
  TCounts c;
  for (const char* h : {"<h1", "<h2", "<h3", "<h4", "<h5", "<h6"}) c.Headings += Occurrences(text, h);
  c.Tables = Occurrences(text, "<table");
  c.Cells = Occurrences(text, "<td") + Occurrences(text, "<th");
  c.Pictures = Occurrences(text, "<img") + Occurrences(text, "<svg");
  return c;
}

std::string Show(const TCounts& C) {
  return "h" + std::to_string(C.Headings) + " t" + std::to_string(C.Tables) + " c" + std::to_string(C.Cells) + " p" +
         std::to_string(C.Pictures);
}

TEST(DocxPeers, TheSampleIsTheComparisonsSample) {
  std::vector<std::string> listed;
  for (const std::string& line : Lines(PeerDir() / "sample.txt"))
    if (line[0] != '#') listed.push_back(line.substr(0, line.find(' ')));
  std::vector<std::string> pinned;
  for (const TSample& s : kSample) pinned.push_back(s.File);
  EXPECT_EQ(listed, pinned);
  EXPECT_EQ(listed.size(), 12u);
}

TEST(DocxPeers, TheSampleAgreesWithLibreOfficeAndPandoc) {
  const fs::path corpus = ::tests::CorpusDir() / "docx";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
  const auto pages = Rows(PeerDir() / "pages.txt");
  const auto counts = Rows(PeerDir() / "counts.txt");
  const TempDir dir;
  for (const TSample& s : kSample) {
    SCOPED_TRACE(s.File);
    const std::string stem = fs::path(s.File).stem().string();
    const fs::path pdf = dir / (stem + ".pdf"), html = dir / (stem + ".html");
    const TRun toPdf = Convert(corpus / s.File, pdf, dir, 90), toHtml = Convert(corpus / s.File, html, dir, 90);
    ASSERT_EQ(toPdf.Exit, 0) << toPdf.Error;
    ASSERT_EQ(toHtml.Exit, 0) << toHtml.Error;
    ASSERT_TRUE(pages.contains(s.File) && counts.contains(s.File)) << "no peer rows: rerun docx_peer_compare.sh";
    const int ours = std::stoi(PdfInfoField(pdf, "Pages")), lo = std::stoi(pages.at(s.File)[0]);
    EXPECT_EQ(ours - lo, s.PageDifference) << ours << " pages, LibreOffice " << lo;
    const double loShare = InOrder(Lines(PeerDir() / (stem + ".lo.txt")),
                                   LetterWords(Words(platform::Utf8ToString(
                                       RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null")))));
    EXPECT_GE(loShare, s.MinLoWords);
    const double pandocShare = InOrder(Lines(PeerDir() / (stem + ".pandoc.txt")), LetterWords(HtmlWords(html)));
    EXPECT_GE(pandocShare, s.MinPandocWords);
    const std::vector<std::string>& peer = counts.at(s.File);
    ASSERT_EQ(peer.size(), 4u);
    const TCounts theirs{std::stoi(peer[0]), std::stoi(peer[1]), std::stoi(peer[2]), std::stoi(peer[3])};
    const TCounts mine = CountsOf(html);
    EXPECT_EQ(Show(mine), Show(s.CountReason ? s.Ours : theirs)) << "pandoc " << Show(theirs);
    if (s.CountReason) {
      EXPECT_NE(Show(mine), Show(theirs)) << "now agrees with pandoc: its counts can go";
    }
    std::printf("sample %s: pages %d/%d, LibreOffice's words %.2f, pandoc's %.2f, counts %s (pandoc %s)\n", s.File,
                ours, lo, loShare, pandocShare, Show(mine).c_str(), Show(theirs).c_str());
  }
}

// The comparison script reads both sides' words alike: default-ignorable code points
// dropped (pdftotext's embedding marks round right-to-left lines, zero-width spaces,
// variation selectors, soft hyphens) and compatibility forms in NFKC (the lam-alef
// U+FEFB as lam and alef). Different letters, or the same in another order, stay
// different words.
TEST(DocxPeerCompare, WordsAreComparedWithoutIgnorablesAndInCompatibilityForms) {
  if (::tests::CommandOutput("command -v python3").empty()) GTEST_SKIP() << "python3 is not installed";
  const fs::path scripts = ::tests::DataDir().parent_path().parent_path() / "scripts" / "generate";
  const TempDir work;
  const fs::path probe = work / "probe.py";
  ::tests::WriteFileText(probe,
                         "import sys\n"
                         "sys.path.insert(0, sys.argv[1])\n"
                         "from docx_peer_compare import compared_words\n"
                         "for t in ['\\u202b\\u0643\\u0644\\u0645\\u0629 \\ufefb\\u202c', 'abc\\u200bdef x\\ufe0f',\n"
                         "          'soft\\u00adhyphen \\ufb01ne', '\\u0627\\u0644 abc def']:\n"
                         "    print('|'.join(compared_words(t)))\n");
  const std::string out =
      ::tests::CommandOutput("python3 '" + probe.string() + "' '" + scripts.string() + "' 2>&1");
  EXPECT_EQ(out,
            "\u0643\u0644\u0645\u0629|\u0644\u0627\n"
            "abcdef|x\n"
            "softhyphen|fine\n"
            "\u0627\u0644|abc|def\n");
}

}  // namespace
}  // namespace tarnel::tests
#endif
