// Word running headers and footers on paper: two documents of the corpus convert to PDF
// and each page shows the header and footer text that LibreOffice's PDF of the same file
// shows on that page (tests/data/office/word/peers, pdftotext of its PDF with a form
// feed between pages, scripts/generate/doc_peer_texts.sh), and not another page's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// Runs of blanks and line ends as one blank.
std::string Squeeze(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

std::vector<std::string> PeerPages(const std::string& Name) {
  const std::string text = ::tests::ReadFileText(::tests::DataDir() / "office" / "word" / "peers" / (Name + ".pdf.txt"));
  std::vector<std::string> pages;
  std::istringstream in(text);
  for (std::string page; std::getline(in, page, '\f');) pages.push_back(Squeeze(page));
  return pages;
}

struct TPageBands {
  int32_t Page;
  std::vector<const char*> Shown;
  std::vector<const char*> NotShown;
};

struct TBandCase {
  const char* Name;
  int32_t Pages;
  std::vector<TPageBands> Bands;
};

TEST(DocHeaderFooter, EachPageShowsTheBandsLibreOfficeShowsThere) {
  const fs::path dir = ::tests::CorpusDir() / "doc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const TBandCase cases[] = {
      // One footer on every page, with its page number.
      {"document_FancyFoot", 2,
       {{1, {"This is a fancy alphabet footer, with page number and everything", "Page 1"}, {"Page 2"}},
        {2, {"This is a fancy alphabet footer, with page number and everything", "Page 2"}, {"Page 1"}}}},
      // Facing pages: odd and even headers and footers of their own.
      {"document_PageSpecificHeadFoot", 2,
       {{1, {"[ODD PAGE HEADER TEXT]", "August 20, 2008", "Footer Left", "Footer Middle", "Footer Right"},
         {"EVEN PAGE", "simple footer"}},
        // The page number stands in a table of the footer.
        {2,
         {"[THIS IS AN EVEN PAGE, WITH A HEADER]", "August 20, 2008", "This is a simple footer on the second page",
          "Page 2"},
         {"ODD PAGE", "Footer Left", "Footer Middle"}}}},
  };
  const ::tests::TempDir work;
  for (const TBandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path pdf = work / (std::string(c.Name) + ".pdf");
    ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString((dir / (std::string(c.Name) + ".doc")).string()),
                                          platform::Utf8ToString(pdf.string())));
    EXPECT_EQ(QpdfProblems(pdf), "");
    const std::vector<std::string> peer = PeerPages(c.Name);
    ASSERT_GE(peer.size(), static_cast<size_t>(c.Pages));
    EXPECT_NE(RunTool("pdfinfo '" + pdf.string() + "'").find("Pages:           " + std::to_string(c.Pages) + "\n"),
              std::string::npos);
    for (const TPageBands& bands : c.Bands) {
      const std::string n = std::to_string(bands.Page);
      const std::string ours =
          Squeeze(RunTool("pdftotext -f " + n + " -l " + n + " -enc UTF-8 '" + pdf.string() + "' -"));
      const std::string& theirs = peer[static_cast<size_t>(bands.Page - 1)];
      for (const char* text : bands.Shown) {
        EXPECT_NE(theirs.find(text), std::string::npos) << "LibreOffice, page " << n << ": " << text;
        EXPECT_NE(ours.find(text), std::string::npos) << "page " << n << ": " << text << " in " << ours;
      }
      for (const char* text : bands.NotShown) {
        EXPECT_EQ(theirs.find(text), std::string::npos) << "LibreOffice, page " << n << ": " << text;
        EXPECT_EQ(ours.find(text), std::string::npos) << "page " << n << ": " << text << " in " << ours;
      }
    }
  }
}

}  // namespace
}  // namespace tarnel::tests
