// The office framework's formats end to end: every real document of the corpus folders
// md, csv, epub, fb2, msg, chm, emf and wmf (../shared/corpus), the text, configuration, HTML
// and help-file fixtures and a sample of the installed HTML manuals convert through the
// conversion program (bench_HtmlToPdf) to PDF and to HTML under a time limit. A PDF
// passes qpdf --check and its pdftotext words hold the peer's words in their order
// (pandoc for md, epub and fb2; msgconvert's message text for msg; LibreOffice's PDF for
// txt, cfg, csv, html and metafiles; extract_chmLib's topics for chm): at least 95 in 100, 90 for
// Markdown, whose dialect differs on purpose, but for the files listed with their
// reasons. A file that does not convert fails with the reader's error on standard error
// (exit code 1), never with a crash or a hang. Peers that are missing skip their check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::CommandOutput;
using ::tests::CommonWordCount;
using ::tests::CorpusDir;
using ::tests::DataDir;
using ::tests::TempDir;

// A conversion of its own may take this long; a hang is ended by it.
constexpr int kTimeLimitSeconds = 120;
// The words compared: the peer's first ones, and somewhat more of ours.
constexpr size_t kComparedWords = 4000;

std::vector<std::string> Words(const std::string& Text, size_t Max) {
  std::istringstream in(Text);
  std::vector<std::string> words;
  for (std::string w; words.size() < Max && in >> w;) {
    // Typographic spaces, quotes and dashes are punctuation too.
    for (const std::string_view mark : {"\xC2\xA0", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D",
                                        "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\xA6", "\xC2\xB7", "\xE2\x80\xA2", "\xEF\xBB\xBF"})
      for (size_t at; (at = w.find(mark)) != std::string::npos;) w.erase(at, mark.size());
    std::string kept;
    for (const char c : w)
      if (static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)))
        kept += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!kept.empty()) words.push_back(kept);
  }
  return words;
}

// The first words of a list, for a failure's message.
std::string Head(const std::vector<std::string>& Words) {
  std::string out;
  for (size_t i = 0; i < Words.size() && i < 60; ++i) out += Words[i] + " ";
  return out;
}

TRun Convert(const fs::path& Source, const fs::path& Destination, const TempDir& Dir) {
  return tarnel::tests::Convert(Source, Destination, Dir, kTimeLimitSeconds);
}

// An HTML page's own pre elements keep their lines on paper, as a browser prints them;
// the readers' pages wrap theirs.
constexpr const char* kLongCodeLines =
    "a code block whose lines are longer than the page: the PDF cuts them at the page's right edge (the page's pre "
    "does not wrap, as in a browser)";

// Files below the share, with the share they keep and why.
struct TKnownDifference {
  const char* File;
  double Share;
  const char* Reason;
};
// Messages whose body comes from the RTF reader, whose tables are written as plain
// paragraphs until its table writer exists.
constexpr const char* kRtfSignatureTable =
    "51 words: the signature's table cells (\"T:\", \"M:\") come before its other column, and the trial link shows its "
    "text where msgconvert's plain body gives its address";
constexpr TKnownDifference kKnownDifferences[] = {
    {"epub_features.epub", 0.88,
     "its MathML formulas: pandoc writes them as TeX source, the book's MathML keeps its own token text"},
    {"fb2_math.fb2", 0.87, "a formula pandoc drops (16 words: two of them)"},
    {"fb2_images-embedded.fb2", 0.5, "pandoc's text writes the picture's alt text, the PDF draws the picture (16 words)"},
    {"fb2_reader_emphasis.fb2", 0.92,
     "pdftotext reads the raised superscript word after the code span of the next line (14 words: one)"},
    {"topics.classic.chm", 0.9,
     "each topic's Expand All / Collapse All switch: the extracted text holds both labels, the page shows the one "
     "its style does not hide"},
    {"hsmf_outlook_30_msg.msg", 0.78,
     "msgconvert's HTML body repeats the subject as its first line (shown once, in our header block), and it splits "
     "\"I’m\" and \"weeks\" where we do not"},
    {"hsmf_example_received_regular.msg", 0.94, kRtfSignatureTable},
    {"hsmf_example_sent_regular.msg", 0.94, kRtfSignatureTable},
    {"hsmf_example_sent_unicode.msg", 0.94, kRtfSignatureTable},
    {"hsmf_ASCII_UTF-8_CP1252_LCID1031_HTML.msg", 0.6,
     "5 words: msgconvert decodes the subject's umlauts as U+FFFD, and shows the HTML body where we show the plain one"},
    {"hsmf_HTMLBodyBinary_CP1251.msg", 0.8, "5 words: msgconvert decodes the subject's umlauts as U+FFFD"},
    {"hsmf_ASCII_CP1251_LCID1049.msg", 0.6,
     "5 words: msgconvert decodes the subject as U+FFFD and shows the HTML body where we show the plain one"},
    {"v8.html", 0.8,
     "LibreOffice ignores the manual's print style sheet and shows the table of contents and the navigation lists "
     "it hides on paper (a quarter of the 4,000 words compared)"},
    {"libxslt-variables.html", 0.81, kLongCodeLines},
    {"url.html", 0.82,
     "its version histories are closed details elements: LibreOffice prints their content, the page shows their "
     "summaries as a browser does"},
    {"spreadsheet_SimpleEMF_windows.emf", 0.4,
     "5 words: pdftotext joins \"tika-\" at our line's end to the next line's word, not in LibreOffice's smaller "
     "drawing"},
    {"document_testException2.doc-2.wmf", 0.8, "27 words: the drawing's part numbers stand elsewhere in pdftotext's reading"},
    {"slideshow_60677.wmf", 0.85, "45 words: the cells of the chart's table are read in another order"},
    {"command_3533-rst-csv-tables.csv", 0.73, "22 words: LibreOffice's narrow columns break the cells' words apart"},
    {"quoted.csv", 0.88, "LibreOffice writes the number 12.50 as 12.5 and breaks the two-line cell elsewhere"},
};

// The scripts that turn a peer's output into text.
fs::path Peers() { return DataDir().parent_path() / "tarnel" / "peers"; }

enum class TPeer { pPandoc, pMsgconvert, pLibreOffice, pChmTopics };

// pdftotext's options: tables (LibreOffice's sheets, our CSV tables, tables of HTML
// pages) are read row by row only in its layout mode, which the files LibreOffice is the
// yardstick of take.
std::string PdfTextOptions(const fs::path& Source) {
  for (const char* ext : {".csv", ".txt", ".cfg", ".html", ".htm"})
    if (Source.extension() == ext) return "-layout ";
  return "";
}

// Our PDF's text is read as the peer's is, but for web pages: ours lays out a page's
// columns side by side as browsers do (a manual's menu column beside its content), which
// pdftotext's reading interleaves, while LibreOffice stacks them; the order of drawing
// is the page's reading order.
std::string OurPdfTextOptions(const fs::path& Source) {
  if (Source.extension() == ".html" || Source.extension() == ".htm") return "-raw ";
  return PdfTextOptions(Source);
}

std::string PeerText(TPeer Peer, const fs::path& Source, const char* PandocFormat, const TempDir& Dir) {
  switch (Peer) {
    case TPeer::pPandoc:
      return CommandOutput("timeout 120 pandoc -f " + std::string(PandocFormat) + " -t plain --wrap=none " +
                           Quote(Source) + " 2>/dev/null");
    case TPeer::pMsgconvert:
      CommandOutput("cd " + Quote(Dir.Path()) + " && timeout 120 msgconvert --outfile peer.eml " + Quote(Source) +
                    " >/dev/null 2>&1");
      if (!fs::exists(Dir / "peer.eml")) return {};
      return CommandOutput("python3 " + Quote(Peers() / "eml_text.py") + " " + Quote(Dir / "peer.eml") + " 2>/dev/null");
    case TPeer::pLibreOffice: {
      const fs::path out = Dir / "lo";
      fs::create_directories(out);
      // A copy under a plain name: LibreOffice names its result after the source.
      const fs::path copy = out / ("peer" + Source.extension().string());
      fs::copy_file(Source, copy, fs::copy_options::overwrite_existing);
      // Text and CSV files are UTF-8 here: LibreOffice is told so, and CSV files go to
      // Calc with their own separator.
      std::string filter;
      if (Source.extension() == ".csv") {
        const std::string head = ::tests::ReadFileText(Source).substr(0, 200);
        const bool semicolons = std::count(head.begin(), head.end(), ';') > std::count(head.begin(), head.end(), ',');
        filter = std::string(" --infilter=CSV:") + (semicolons ? "59" : "44") + ",34,76";
      } else if (Source.extension() == ".txt" || Source.extension() == ".cfg") {
        filter = " '--infilter=Text (encoded):UTF8'";
      }
      CommandOutput("cd " + Quote(out) + " && timeout 180 soffice -env:UserInstallation=file://" +
                    (Dir / "profile").string() + " --headless" + filter + " --convert-to pdf " + Quote(copy) +
                    " >/dev/null 2>&1");
      if (!fs::exists(out / "peer.pdf")) return {};
      // Without the page header and footer Calc adds: the sheet's name and "Page n".
      std::istringstream lines(CommandOutput("pdftotext " + PdfTextOptions(Source) + Quote(out / "peer.pdf") + " - 2>/dev/null"));
      std::string text;
      for (std::string line; std::getline(lines, line);) {
        const size_t from = line.find_first_not_of(" \f"), to = line.find_last_not_of(' ');
        const std::string trimmed = from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
        if (Source.extension() == ".csv" && (trimmed == "peer" || trimmed.rfind("Page ", 0) == 0)) continue;
        text += line + "\n";
      }
      return text;
    }
    case TPeer::pChmTopics: {
      const fs::path out = Dir / "chm";
      CommandOutput("extract_chmLib " + Quote(Source) + " " + Quote(out) + " >/dev/null 2>&1");
      if (!fs::is_directory(out)) return {};
      return CommandOutput("python3 " + Quote(Peers() / "chm_topics_text.py") + " " + Quote(out) + " 2>/dev/null");
    }
  }
  return {};
}

// Each file: to PDF and to HTML, no crash or hang, a clean PDF, the peer's words.
void ConvertsBesideThePeer(const std::vector<fs::path>& Files, TPeer Peer, const char* PeerProgram,
                           const char* PandocFormat, double Share) {
  if (Files.empty()) GTEST_SKIP() << "no files (the corpus is at " << CorpusDir() << ")";
  const bool peer = Has(PeerProgram);
  int converted = 0, refused = 0, compared = 0;
  for (const fs::path& file : Files) {
    SCOPED_TRACE(file.string());
    TempDir dir;
    const TRun pdf = Convert(file, dir / "out.pdf", dir);
    ASSERT_NE(pdf.Exit, 124) << "hangs";
    ASSERT_TRUE(pdf.Exit == 0 || pdf.Exit == 1) << "exit " << pdf.Exit << ": " << pdf.Error;
    // Both roads read a file alike: the ".markdown" files converted to PDF and were
    // refused to HTML until the Markdown reader took that extension too.
    const TRun html = Convert(file, dir / "out.html", dir);
    EXPECT_EQ(html.Exit, pdf.Exit) << html.Error;
    if (pdf.Exit == 1) {
      EXPECT_FALSE(pdf.Error.empty()) << "refused without the reader's error";
      ++refused;
      continue;
    }
    ++converted;
    EXPECT_EQ(CommandOutput("qpdf --check " + Quote(dir / "out.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");
    if (!peer) continue;
    const std::vector<std::string> theirs = Words(PeerText(Peer, file, PandocFormat, dir), kComparedWords);
    if (theirs.size() < 5) continue;  // the peer reads nothing of it
    const std::vector<std::string> ours =
        Words(CommandOutput("pdftotext " + OurPdfTextOptions(file) + Quote(dir / "out.pdf") + " - 2>/dev/null"),
              kComparedWords * 5 / 4);
    const double share = static_cast<double>(CommonWordCount(theirs, ours)) / static_cast<double>(theirs.size());
    double wanted = Share;
    for (const TKnownDifference& k : kKnownDifferences)
      if (file.filename() == k.File) wanted = k.Share;
    EXPECT_GE(share, wanted) << theirs.size() << " words of the peer: " << Head(theirs) << "\nours: " << Head(ours);
    ++compared;
  }
  ::testing::Test::RecordProperty("converted", converted);
  ::testing::Test::RecordProperty("refused", refused);
  ::testing::Test::RecordProperty("compared", compared);
  EXPECT_GT(converted, 0);
}

std::vector<fs::path> Folder(const fs::path& Dir, std::initializer_list<const char*> Extensions) {
  std::vector<fs::path> files;
  if (!fs::is_directory(Dir)) return files;
  for (const auto& e : fs::directory_iterator(Dir))
    for (const char* ext : Extensions)
      if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> CorpusFolder(const char* Name) {
  std::vector<fs::path> files;
  if (!fs::is_directory(CorpusDir() / Name)) return files;
  for (const auto& e : fs::directory_iterator(CorpusDir() / Name))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FrameworkCorpus, MarkdownBesidePandoc) {
  ConvertsBesideThePeer(CorpusFolder("md"), TPeer::pPandoc, "pandoc", "markdown", 0.90);
}

TEST(FrameworkCorpus, EpubBesidePandoc) {
  ConvertsBesideThePeer(CorpusFolder("epub"), TPeer::pPandoc, "pandoc", "epub", 0.95);
}

TEST(FrameworkCorpus, FictionBookBesidePandoc) {
  ConvertsBesideThePeer(CorpusFolder("fb2"), TPeer::pPandoc, "pandoc", "fb2", 0.95);
}

TEST(FrameworkCorpus, MessagesBesideMsgconvert) {
  ConvertsBesideThePeer(CorpusFolder("msg"), TPeer::pMsgconvert, "msgconvert", "", 0.95);
}

TEST(FrameworkCorpus, HelpFilesBesideTheirTopics) {
  std::vector<fs::path> files = CorpusFolder("chm");
  for (const fs::path& f : Folder(DataDir() / "office" / "chm", {".chm"})) files.push_back(f);
  ConvertsBesideThePeer(files, TPeer::pChmTopics, "extract_chmLib", "", 0.95);
}

TEST(FrameworkCorpus, TextAndCsvBesideLibreOffice) {
  std::vector<fs::path> files = CorpusFolder("csv");
  for (const fs::path& f : Folder(DataDir() / "office" / "text", {".txt", ".cfg", ".csv"})) files.push_back(f);
  ConvertsBesideThePeer(files, TPeer::pLibreOffice, "soffice", "", 0.95);
}

// Metafiles given as the document, beside LibreOffice's drawing of them (Draw).
TEST(FrameworkCorpus, MetafilesBesideLibreOffice) {
  std::vector<fs::path> files = CorpusFolder("emf");
  for (const fs::path& f : CorpusFolder("wmf")) files.push_back(f);
  ConvertsBesideThePeer(files, TPeer::pLibreOffice, "soffice", "", 0.95);
}

TEST(FrameworkCorpus, HtmlBesideLibreOffice) {
  std::vector<fs::path> files = vyk::tests::InstalledManualSample(200000, 4);
  for (const fs::path& f : Folder(DataDir() / "office" / "html", {".html", ".htm"})) files.push_back(f);
  ConvertsBesideThePeer(files, TPeer::pLibreOffice, "soffice", "", 0.95);
}

}  // namespace
}  // namespace tarnel::tests
#endif
