// RTF files on the road to PDF and HTML through the conversion program: every RTF file
// of the corpus and of the LibreOffice-made fixtures becomes a PDF that qpdf finds sound
// and an HTML file, the PDF's text gives LibreOffice's words in their order
// (scripts/generate/rtf_peer_texts.sh), and writer.rtf takes about as many pages as
// LibreOffice gives it. RTF files with running headers and footers show on each page
// the header and footer lines that LibreOffice's PDF of them shows; pictures, text
// boxes and shape groups show LibreOffice's pictures and words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFPeerWords.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// Known differences, each with the share it reaches meanwhile.
const ::tests::rtf::TKnownDifference kKnown[] = {
    {"document_Lists.rtf", 0.85,
     "LibreOffice's text gives the numbers of ordered lists, which the PDF draws as markers"},
    {"runs.rtf", 0.84,
     "pdftotext reads the two columns of the table one after the other, as it does on LibreOffice's PDF; "
     "LibreOffice's text export reads it row by row"},
    {"rtf_table_nested.rtf", 0.77,
     "pdftotext reads the nested rows' second cells (Deep B, Deep D) after the outer table, as it reads "
     "LibreOffice's PDF of the file; LibreOffice's text export reads them row by row (the fallback text for "
     "readers without nested tables, which stood beside them, is left out)"},
};

// Pages of writer.rtf beside LibreOffice's (11 beside 13): the file sets no margins,
// and the reader's default of 48px each leaves more room than the format's defaults
// (1in top and bottom, 1.25in left and right) that LibreOffice applies (with those,
// 12 pages); single-spaced lines are shorter than LibreOffice's.
constexpr int kWriterPagesShort = 2;

int LibreOfficePages(const std::string& File) {
  std::istringstream rows(::tests::ReadFileText(::tests::DataDir() / "office" / "rtf" / "peers" / "page-counts.txt"));
  for (std::string row; std::getline(rows, row);)
    if (row.starts_with(File + "\t")) return std::atoi(row.c_str() + File.size() + 1);
  return 0;
}

int PdfPages(const fs::path& Pdf) {
  const std::string info = RunTool("pdfinfo '" + Pdf.string() + "'");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

TEST(RtfRoad, EveryFileConvertsWithLibreOfficesWords) {
  const TempDir work;
  size_t compared = 0;
  for (const fs::path& peer : ::tests::rtf::RtfPeerTexts()) {
    const fs::path source = ::tests::rtf::RtfSourceOf(peer);
    if (!fs::exists(source)) continue;
    const std::string name = source.filename().string();
    SCOPED_TRACE(name);
    const fs::path pdf = work / "out.pdf", html = work / "out.html";
    fs::remove(pdf);
    fs::remove(html);
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(source), U16(pdf)));
    ASSERT_TRUE(ConvertDocumentToHTML(U16(source), U16(html)));
    EXPECT_EQ(QpdfProblems(pdf), "");
    EXPECT_NE(::tests::ReadFileText(html).find("class=\"MsoNormal\""), std::string::npos);
    const auto ours = ::tests::rtf::Words(RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -"));
    const auto theirs = ::tests::rtf::Words(::tests::ReadFileText(peer));
    const size_t same = ::tests::CommonWordCount(ours, theirs);
    const double share = theirs.empty() ? 1 : double(same) / double(theirs.size());
    const int pages = PdfPages(pdf);
    std::printf("%-28s %5zu of %5zu LibreOffice words (%.1f%%), ours %zu; pages %d, LibreOffice %d\n", name.c_str(),
                same, theirs.size(), 100 * share, ours.size(), pages, LibreOfficePages(name));
    EXPECT_GE(share, ::tests::rtf::MinPeerShare(kKnown, name));
    if (name == "writer.rtf") {
      // Its two JPEG pictures are drawn: two rows after the list's two heading lines.
      const std::string images = RunTool("pdfimages -list '" + pdf.string() + "'");
      EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 4) << images;
      ASSERT_GT(LibreOfficePages(name), 0);
      EXPECT_LE(std::abs(pages + kWriterPagesShort - LibreOfficePages(name)), 1);
    }
    ++compared;
  }
  EXPECT_GE(compared, 12u);
}

// The header and footer lines of each page, "page<TAB>line" rows, as
// scripts/generate/rtf_running_fixtures.sh writes them from LibreOffice's PDF.
std::string RunningLines(const fs::path& Pdf, int Pages) {
  std::string out = "pages\t" + std::to_string(Pages) + "\n";
  for (int n = 1; n <= Pages; ++n) {
    std::istringstream text(RunTool("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                                    Pdf.string() + "' -"));
    for (std::string line; std::getline(text, line);)
      if (line.starts_with("Header") || line.starts_with("Footer")) out += std::to_string(n) + "\t" + line + "\n";
  }
  return out;
}

TEST(RtfRoad, RunningHeadersAndFootersServeLibreOfficesPages) {
  const TempDir work;
  const fs::path folder = ::tests::DataDir() / "office" / "rtf" / "running";
  size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path pdf = work / (entry.path().stem().string() + ".pdf");
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(entry.path()), U16(pdf)));
    EXPECT_EQ(QpdfProblems(pdf), "");
    fs::path peer = entry.path();
    EXPECT_EQ(RunningLines(pdf, PdfPages(pdf)), ::tests::ReadFileText(peer.replace_extension(".pages")));
    ++compared;
  }
  EXPECT_EQ(compared, 3u);
}

// The value of a "key<TAB>value" row of a peer file.
std::string PeerValue(const std::string& Peer, const std::string& Key) {
  std::istringstream rows(Peer);
  for (std::string row; std::getline(rows, row);)
    if (row.starts_with(Key + "\t")) return row.substr(Key.size() + 1);
  return {};
}

TEST(RtfRoad, PicturesTextBoxesAndGroupsShowAsOnLibreOfficesPages) {
  const TempDir work;
  const fs::path folder = ::tests::DataDir() / "office" / "rtf" / "shapes";
  size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path pdf = work / (entry.path().stem().string() + ".pdf");
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(entry.path()), U16(pdf)));
    EXPECT_EQ(QpdfProblems(pdf), "");
    fs::path peerFile = entry.path();
    const std::string peer = ::tests::ReadFileText(peerFile.replace_extension(".peer"));
    // The pictures: the rows of pdfimages -list after its two heading lines.
    const std::string images = RunTool("pdfimages -list '" + pdf.string() + "'");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n') - 2, std::stoi(PeerValue(peer, "images"))) << images;
    // Every word LibreOffice shows, the boxes' text included; boxes are placed, so the
    // order is not compared.
    std::multiset<std::string> ours;
    for (const std::string& w : ::tests::rtf::Words(RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -")))
      ours.insert(w);
    for (const std::string& w : ::tests::rtf::Words(PeerValue(peer, "words"))) {
      const auto found = ours.find(w);
      EXPECT_NE(found, ours.end()) << w;
      if (found != ours.end()) ours.erase(found);
    }
    ++compared;
  }
  EXPECT_EQ(compared, 2u);
}

}  // namespace
}  // namespace tarnel::tests
