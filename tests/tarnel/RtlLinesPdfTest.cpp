// Right-to-left lines on PDF pages, read back with pdftotext: text cut into inline boxes
// keeps the order the whole paragraph gives it. DejaVu Sans is pinned by file.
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

constexpr const char* kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Quoted(const fs::path& File) { return "'" + File.string() + "'"; }

// The words pdftotext finds on the page, left to right within each line as drawn.
std::vector<std::string> DrawnWords(const fs::path& Pdf) {
  const std::string bbox = ::tests::CommandOutput("pdftotext -bbox " + Quoted(Pdf) + " - 2>/dev/null");
  std::vector<std::string> out;
  static const std::regex word(">([^<]*)</word>");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// Markup in DejaVu Sans converted to PDF; empty when a tool is missing.
fs::path Converted(const ::tests::TempDir& Work, const std::string& Body) {
  const fs::path source = Work / "rtl.html", pdf = Work / "rtl.pdf";
  ::tests::WriteFileText(source, "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
                                 "<body style=\"font-family:'DejaVu Sans';font-size:16pt\">" +
                                     Body + "</body></html>");
  EXPECT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  return pdf;
}

class RtlLinesPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::tests::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
    const auto face = platform::text::FindFace(u"DejaVu Sans", {});
    ASSERT_TRUE(face);
    ASSERT_EQ(face->File, kDejaVuFile);
  }
};

// A left-to-right stretch of a right-to-left paragraph reads as one word wherever inline
// boxes cut it. Before, each element's piece was ordered again on its own when drawn:
// "1 <span>CEDAW</span>/C/BGD/6-7" showed "CEDAWC/BGD/6-7/ 1", and "12<span>34</span>"
// after Hebrew showed "3412"; "2002-2003" after Arabic read left to right.
TEST_F(RtlLinesPdf, TextCutIntoInlineBoxesKeepsTheParagraphsOrder) {
  const std::string arabic = "\u0639\u0631\u0628\u064A", hebrew = "\u05D0\u05D1";
  const std::string paragraphs[] = {
      "1 <span>CEDAW</span>/C/BGD/6-7",
      "2 CEDAW/C/<span>BGD</span>/6-7",
      "3 " + arabic + " CEDAW/C/BGD/<b>6-7</b> " + arabic,
      "4 " + arabic + " <span>CEDAW/C/BGD/6</span>-7 " + arabic,
      "5 " + arabic + " <i>CEDAW/C/</i>BGD<i>/6-7</i> " + arabic,
      "6 " + hebrew + " 12<span>34</span>-<span>56</span> " + hebrew,
      // After an Arabic letter digits are an Arabic number, which a minus does not join
      // to the next: the second number stands on the left, as in Word and LibreOffice.
      "7 " + arabic + " 2002-2003 " + arabic,
      "8 " + hebrew + " 2002-2003 " + hebrew,
  };
  std::string body;
  for (const std::string& p : paragraphs) body += "<p dir='rtl'>" + p + "</p>";
  const ::tests::TempDir work;
  const std::vector<std::string> words = DrawnWords(Converted(work, body));
  const auto count = [&](const std::string& W) { return std::count(words.begin(), words.end(), W); };
  std::string all;
  for (const std::string& w : words) all += w + " ";
  EXPECT_EQ(count("CEDAW/C/BGD/6-7"), 5) << all;
  EXPECT_EQ(count("1234-56"), 1) << all;
  EXPECT_EQ(count("2003-2002"), 1) << all;
  EXPECT_EQ(count("2002-2003"), 1) << all;
  // Each paragraph's number stands at the right, after the Latin of the first two.
  for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8"}) EXPECT_EQ(count(n), 1) << n << " in " << all;
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(words[0] + " " + words[1] + " " + words[2] + " " + words[3], "CEDAW/C/BGD/6-7 1 CEDAW/C/BGD/6-7 2");
  const std::string fonts = ::tests::CommandOutput("pdffonts " + Quoted(work / "rtl.pdf") + " 2>/dev/null");
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
}

// A number after Hebrew in a left-to-right paragraph is drawn inside the Hebrew, to its
// left, as UAX #9 orders it: "ab 1-2 \u05D0\u05D1 cd". It was drawn after it.
TEST_F(RtlLinesPdf, ANumberAfterHebrewInALeftToRightParagraphIsDrawnBeforeIt) {
  const std::string hebrew = "\u05D0\u05D1", price = "\u05DE\u05D7\u05D9\u05E8";
  const ::tests::TempDir work;
  const std::vector<std::string> words =
      DrawnWords(Converted(work, "<p>ab " + hebrew + " 1-2 cd</p><p>see " + price + " 10-20 here</p>"));
  std::string all;
  for (const std::string& w : words) all += w + " ";
  // pdftotext gives each word's letters as drawn, the Hebrew ones right to left.
  const std::string drawnHebrew = "\u05D1\u05D0", drawnPrice = "\u05E8\u05D9\u05D7\u05DE";
  EXPECT_EQ(all, "ab 1-2 " + drawnHebrew + " cd see 10-20 " + drawnPrice + " here ");
}

// A lam-alef alone in its run (a word of its own, before any other use of the ligature
// glyph) reads lam, then alef. Its ligature text was kept in reading order where every
// other right-to-left ligature's is kept reversed, as its glyph is shown: pdftotext
// read "\u0627\u0644", here and wherever the glyph stood after.
TEST_F(RtlLinesPdf, ALoneLamAlefReadsInOrder) {
  const std::string lamAlef = "\u0644\u0627", word = "\u0643\u0644\u0645\u0629";
  const ::tests::TempDir work;
  const fs::path pdf = Converted(work, "<p dir='rtl'>" + lamAlef + "</p><p dir='rtl'>" + word + " " + lamAlef + "</p>");
  const std::string text = ::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    // The embedding marks pdftotext puts round right-to-left lines.
    if (text.compare(i, 3, "\u202B") == 0 || text.compare(i, 3, "\u202C") == 0) {
      i += 3;
      continue;
    }
    plain += text[i++];
  }
  EXPECT_EQ(plain.substr(0, plain.find("\n\n")), lamAlef + "\n" + word + " " + lamAlef) << text;
}

}  // namespace
}  // namespace tarnel::tests
