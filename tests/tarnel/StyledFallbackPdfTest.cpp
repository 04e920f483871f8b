// Italic and bold text in a face without its script (Liberation Serif Italic, DejaVu
// Sans Oblique: no Arabic) on PDF pages, read back with pdftotext: the text is drawn
// by an upright face of the family or the fallback list that has the script, the face
// layout measured it in. The faces are pinned by file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/rtl/String.h"
#include "platform/text/FontMatch.h"
#include "tests/support/TestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& File) { return "'" + File.string() + "'"; }

struct TWord {
  std::string Text;
  double Left, Right, Top;
};

std::vector<TWord> DrawnWords(const fs::path& Pdf) {
  const std::string bbox = ::tests::CommandOutput("pdftotext -bbox " + Quoted(Pdf) + " - 2>/dev/null");
  std::vector<TWord> out;
  static const std::regex word("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[4].str(), std::stod((*it)[1].str()), std::stod((*it)[3].str()), std::stod((*it)[2].str())});
  return out;
}

class StyledFallbackPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::tests::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
    const std::pair<std::u16string, std::string> pinned[] = {
        {u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {u"Times New Roman", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
        {u"Tahoma", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"}};
    for (const auto& [family, file] : pinned) {
      const auto face = platform::text::FindFace(family, {});
      ASSERT_TRUE(face);
      ASSERT_EQ(face->File, file);
    }
    platform::text::TFaceRequest italic;
    italic.Italic = true;
    const auto oblique = platform::text::FindFace(u"DejaVu Sans", italic);
    ASSERT_TRUE(oblique && oblique->Coverage);
    ASSERT_EQ(oblique->File, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf");
    ASSERT_FALSE(oblique->Coverage->Has(0x0627));
  }
};

// Each right-to-left paragraph is one line of two words; each ends at the right margin
// as the upright one does, so the face drawn has the advances layout measured. Before,
// the italic lines showed nothing (Times New Roman) or empty boxes (DejaVu Sans), and
// the Times New Roman line was measured in another face than the one that drew it.
TEST_F(StyledFallbackPdf, ItalicAndBoldArabicIsDrawnByAFaceThatHasIt) {
  const std::string word = "\u0627\u0644\u0635\u0641\u062D\u0629";  // the page
  const std::string styles[] = {
      "font-family:'Times New Roman'",
      "font-family:'Times New Roman';font-style:italic",
      "font-family:'Times New Roman';font-style:italic;font-weight:bold",
      "font-family:'DejaVu Sans';font-style:italic",
      "font-family:'DejaVu Sans';font-style:italic;font-weight:bold",
      "font-family:'DejaVu Sans';font-weight:bold",
  };
  std::string body;
  for (const std::string& style : styles)
    body += "<p dir='rtl' style=\"" + style + "\">" + word + " " + word + "</p>";
  const ::tests::TempDir work;
  const fs::path source = work / "styled.html", pdf = work / "styled.pdf";
  ::tests::WriteFileText(source, "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
                                 "<body style='font-size:20pt'>" + body + "</body></html>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  const std::vector<TWord> words = DrawnWords(pdf);
  // pdftotext gives right-to-left words in the order drawn: the letters reversed.
  const std::string drawn = "\u0629\u062D\u0641\u0635\u0644\u0627";
  ASSERT_EQ(words.size(), 2 * std::size(styles));
  for (size_t line = 0; line < std::size(styles); ++line) {
    const TWord& left = words[2 * line];
    const TWord& right = words[2 * line + 1];
    EXPECT_EQ(left.Text, drawn) << styles[line];
    EXPECT_EQ(right.Text, drawn) << styles[line];
    EXPECT_NEAR(left.Top, right.Top, 0.5) << styles[line];
    EXPECT_NEAR(right.Right, words[1].Right, 1.0) << styles[line];
    EXPECT_GT(right.Left - left.Right, 2.0) << styles[line];
  }
}

}  // namespace
}  // namespace tarnel::tests
