// Documents' text on the HTML-to-PDF road as a reader meets it: each case converts a
// small document of tests/data/tarnel/text and checks what pdftotext reads back (in
// logical order, without presentation forms, nothing lost), where the words stand
// (pdftotext -bbox), which fonts are embedded (pdffonts) and the pictures (pdfimages,
// pdftoppm). The fonts are the setup script's, named by family in the documents.
#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htfonts/OTFFont.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

fs::path TextData() { return ::tests::DataDir() / "tarnel" / "text"; }

bool ToolsInstalled() {
  for (const char* tool : {"pdftotext", "pdffonts", "pdfimages", "pdftoppm", "qpdf"})
    if (platform::process::FindProgram(tool).empty()) return false;
  return true;
}

#define REQUIRE_TOOLS()                                                                              \
  if (!ToolsInstalled()) GTEST_SKIP() << "poppler-utils or qpdf is not installed (scripts/setup.sh installs them)"

// The document at Source converted into Dir; the PDF's path.
fs::path Convert(const fs::path& Source, const fs::path& Dir) {
  const fs::path out = Dir / (Source.stem().string() + ".pdf");
  EXPECT_TRUE(HtmlToPdfEntry(platform::Utf8ToString(Source.string()), platform::Utf8ToString(out.string())))
      << Source;
  EXPECT_EQ(QpdfProblems(out), "") << Source;
  return out;
}

// pdftotext's lines, the bidi controls it puts around right-to-left text taken out.
std::vector<std::string> TextLines(const fs::path& Pdf) {
  const std::string text = RunTool("pdftotext '" + Pdf.string() + "' -");
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    const UChar32 c = u.char32At(i);
    if (u_charType(c) != U_FORMAT_CHAR) kept.append(c);
  }
  std::string plain;
  kept.toUTF8String(plain);
  std::vector<std::string> lines;
  std::istringstream in(plain);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line != "\f") lines.push_back(line);
  return lines;
}

bool HasLine(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

// The lines without their ASCII spaces and punctuation.
std::vector<std::string> LettersOnly(std::vector<std::string> Lines) {
  for (std::string& l : Lines) std::erase_if(l, [](char c) { return c == ' ' || c == ',' || c == '.' || c == ':'; });
  return Lines;
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string s;
  for (const std::string& l : Lines) s += l + "\n";
  return s;
}

// The characters of Text in Arabic presentation-form blocks (FB50..FDFF, FE70..FEFF).
int PresentationForms(const std::string& Text) {
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(Text);
  int n = 0;
  for (int32_t i = 0; i < u.length(); ++i) {
    const char16_t c = u[i];
    n += (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
  }
  return n;
}

struct TWord {
  double XMin, YMin, XMax, YMax;
  std::string Text;
};

// pdftotext -bbox's words, in its order.
std::vector<TWord> Words(const fs::path& Pdf) {
  std::vector<TWord> words;
  std::istringstream in(RunTool("pdftotext -bbox '" + Pdf.string() + "' -"));
  for (std::string row; std::getline(in, row);) {
    TWord w{};
    char text[512] = {};
    if (std::sscanf(row.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]", &w.XMin, &w.YMin,
                    &w.XMax, &w.YMax, text) == 5) {
      w.Text = text;
      words.push_back(w);
    }
  }
  return words;
}

// Words of one line (the same top) that run into the next word of the line.
std::string Collisions(const std::vector<TWord>& Words) {
  std::map<long, std::vector<TWord>> lines;
  for (const TWord& w : Words) lines[std::lround(w.YMin * 10)].push_back(w);
  std::string out;
  for (auto& [top, line] : lines) {
    std::sort(line.begin(), line.end(), [](const TWord& a, const TWord& b) { return a.XMin < b.XMin; });
    for (size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i].XMax > line[i + 1].XMin + 0.01) out += line[i].Text + "|" + line[i + 1].Text + " ";
  }
  return out;
}

const TWord* Find(const std::vector<TWord>& Words, const std::string& Text) {
  for (const TWord& w : Words)
    if (w.Text == Text) return &w;
  return nullptr;
}

TEST(HtmlRoadText, WebFontIsMeasuredDrawnAndEmbedded) {
  REQUIRE_TOOLS();
  const TempDir dir;
  fs::copy_file(TextData() / "webfont.html", dir / "webfont.html");
  // Any TrueType font of other widths than the substitutes: DejaVu Sans Condensed.
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", dir / "narrow.ttf");
  const fs::path pdf = Convert(dir / "webfont.html", dir.Path());
  const std::vector<std::string> fonts = PdfFontList(pdf);
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), "narrow emb"), fonts.end()) << ::testing::PrintToString(fonts);
  EXPECT_EQ(fonts.size(), 2u) << ::testing::PrintToString(fonts);  // its WinAnsi and Unicode faces alone
  const std::string text = Joined(TextLines(pdf));
  EXPECT_NE(text.find("quick daft zebras jump"), std::string::npos) << text;
  // Justified words measured with the face they are drawn with keep apart.
  EXPECT_EQ(Collisions(Words(pdf)), "");
}

// The same document with its face in a WOFF file: unpacked, then measured, drawn and
// embedded as the plain file is.
TEST(HtmlRoadText, WebFontOfAWoffFileIsUnpackedDrawnAndEmbedded) {
  REQUIRE_TOOLS();
  const TempDir dir;
  {
    const std::string ttf = ::tests::ReadFileText("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
    vyk::TOTFFont font;
    font.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(ttf.data()), ttf.size()));
    platform::TMemoryStream woff;
    font.SaveToWOFF(woff);
    ::tests::WriteFileText(dir / "narrow.woff",
                           std::string_view(reinterpret_cast<const char*>(woff.Bytes().data()), woff.Bytes().size()));
  }
  std::string html = ::tests::ReadFileText(TextData() / "webfont.html");
  html.replace(html.find("narrow.ttf"), 10, "narrow.woff");
  ::tests::WriteFileText(dir / "webfont.html", html);
  const fs::path pdf = Convert(dir / "webfont.html", dir.Path());
  const std::vector<std::string> fonts = PdfFontList(pdf);
  // The document's face alone, embedded (no substitute).
  EXPECT_FALSE(fonts.empty());
  EXPECT_EQ(size_t(std::count(fonts.begin(), fonts.end(), "narrow emb")), fonts.size()) << ::testing::PrintToString(fonts);
  EXPECT_NE(Joined(TextLines(pdf)).find("quick daft zebras jump"), std::string::npos);
  EXPECT_EQ(Collisions(Words(pdf)), "");
}

// A face rule's family is a string or identifiers joined by single spaces: an unquoted
// "Fira Sans" names its face (once, only "Fira" was taken and Arial drawn), also where
// the use writes two spaces. A rule without a weight is a normal face whatever its file
// holds: the bold file of "Heavy Face" draws normal text as it is, not a substitute
// (once Arial) and not made bolder; asked for bold, the same face is made bold.
TEST(HtmlRoadText, FaceRulesNameTheirFamilyAsCssReadsIt) {
  REQUIRE_TOOLS();
  const TempDir dir;
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", dir / "regular.ttf");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", dir / "bold.ttf");
  struct TCase {
    const char* Rule;
    const char* Use;
    std::vector<std::string> Fonts;
  };
  const TCase cases[] = {
      {"font-family: Fira Sans; src: url(regular.ttf)", "font-family: Fira Sans", {"firasans emb"}},
      {"font-family: Fira Sans; src: url(regular.ttf)", "font-family: 'Fira Sans'", {"firasans emb"}},
      {"font-family: Fira Sans; src: url(regular.ttf)", "font-family: Fira  Sans, serif",
       {"firasans emb"}},
      {"font-family: 'Two Words'; src: url(regular.ttf)", "font-family: Two Words", {"twowords emb"}},
      {"font-family: Heavy Face; src: url(bold.ttf)", "font-family: Heavy Face", {"heavyface emb"}},
      {"font-family: Heavy Face; src: url(bold.ttf)", "font-family: Heavy Face; font-weight: bold",
       {"heavyface,Bold emb"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Rule) + " / " + c.Use);
    ::tests::WriteFileText(dir / "face.html", std::string("<!doctype html><html><head><style>@font-face { ") + c.Rule +
                                                  "; }</style></head><body><p style=\"" + c.Use +
                                                  "\">Faces as their rules say</p></body></html>");
    const fs::path pdf = Convert(dir / "face.html", dir.Path());
    EXPECT_EQ(PdfFontList(pdf), c.Fonts);
    EXPECT_TRUE(HasLine(TextLines(pdf), "Faces as their rules say"));
  }
}

TEST(HtmlRoadText, KerningIsDrawnAsLayoutMeasuredIt) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const fs::path pdf = Convert(TextData() / "kerning_justify.html", dir.Path());
  const std::vector<TWord> words = Words(pdf);
  EXPECT_EQ(Collisions(words), "");
  const std::vector<std::string> lines = TextLines(pdf);
  EXPECT_TRUE(HasLine(lines, "Tomorrow Yves Vatan will take the AVATAR Toyota to Taiwan.")) << Joined(lines);
  EXPECT_TRUE(HasLine(lines, "Take The Acid2 Test and compare it (space after the link).")) << Joined(lines);
  // The space after the link keeps its width.
  const TWord* test = Find(words, "Test");
  const TWord* and_ = Find(words, "and");
  ASSERT_TRUE(test && and_);
  EXPECT_GT(and_->XMin - test->XMax, 2.5);
}

TEST(HtmlRoadText, MissingCharactersComeFromAnotherFaceAndCopyBackInOrder) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const fs::path pdf = Convert(TextData() / "font_fallback.html", dir.Path());
  const std::vector<std::string> lines = TextLines(pdf);
  // ספר בראשית, פרק א. Deliberately without the spaces and punctuation: pdftotext puts
  // the neutral characters of a right-to-left line in the order they are drawn (" ,").
  EXPECT_TRUE(HasLine(LettersOnly(lines), "\xD7\xA1\xD7\xA4\xD7\xA8\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA"
                                          "\xD7\xA4\xD7\xA8\xD7\xA7\xD7\x90"))
      << Joined(lines);
  EXPECT_NE(Joined(lines).find(','), std::string::npos) << Joined(lines);
  EXPECT_TRUE(HasLine(lines, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D")) << Joined(lines);
  EXPECT_TRUE(HasLine(lines, "office caf\xC3\xA9 na\xC3\xAFve, 123.")) << Joined(lines);
  // Beside the two Hebrew faces, a face for the comma, the full stop and the Latin text.
  const std::vector<TPdfFontRow> rows = PdfFontRows(pdf);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const TPdfFontRow& r) { return r.Name.find("Hebrew") == std::string::npos; }))
      << ::testing::PrintToString(PdfFontList(pdf));
}

TEST(HtmlRoadText, SoftHyphensShowOnlyAtABreakAndOnce) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const fs::path pdf = Convert(TextData() / "soft_hyphens.html", dir.Path());
  const std::vector<TWord> words = Words(pdf);
  EXPECT_NE(Find(words, "textwithsofthyphens"), nullptr);
  EXPECT_NE(Find(words, "extra-"), nullptr);
  EXPECT_NE(Find(words, "ordinarily-"), nullptr);
  EXPECT_NE(Find(words, "long"), nullptr);
  for (const TWord& w : words) EXPECT_EQ(w.Text.find("--"), std::string::npos) << w.Text;
}

TEST(HtmlRoadText, GeneratedContentOfAUtf8DocumentIsUtf8) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const std::vector<std::string> lines = TextLines(Convert(TextData() / "css_content_utf8.html", dir.Path()));
  EXPECT_TRUE(HasLine(lines, "Title \xE2\x80\x94 na\xC3\xAFve caf\xC3\xA9")) << Joined(lines);
  EXPECT_TRUE(HasLine(lines, "\xE2\x80\xA2 item one")) << Joined(lines);
}

TEST(HtmlRoadText, TabsOfPreformattedTextStopEveryEightColumns) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const std::vector<TWord> words = Words(Convert(TextData() / "pre_tabs.html", dir.Path()));
  const TWord* ruler = Find(words, "0123456701234567012345670123456701234567");
  ASSERT_NE(ruler, nullptr);
  const double column = (ruler->XMax - ruler->XMin) / 40;
  auto columnOf = [&](const char* Word) {
    const TWord* w = Find(words, Word);
    return w ? std::lround((w->XMin - ruler->XMin) / column) : -1;
  };
  EXPECT_EQ(columnOf("int"), 0);
  EXPECT_EQ(columnOf("saveResult"), 8);
  EXPECT_EQ(columnOf("(FILE"), 32);
  EXPECT_EQ(columnOf("xmlDocPtr"), 33);  // four tabs and a space
  EXPECT_EQ(columnOf("setErrorFunc"), 8);
  EXPECT_EQ(columnOf("(void"), 32);
}

TEST(HtmlRoadText, PictureAlphaIsASoftMask) {
  REQUIRE_TOOLS();
  const TempDir dir;
  fs::copy_file(TextData() / "png_alpha.html", dir / "png_alpha.html");
  // 4 x 2: red, green, blue, white; black, grey, yellow, red at alpha 128.
  fs::copy_file(::tests::DataDir() / "images" / "rgba.png", dir / "rgba.png");
  const fs::path pdf = Convert(dir / "png_alpha.html", dir.Path());
  const std::string images = RunTool("pdfimages -list '" + pdf.string() + "'");
  EXPECT_NE(images.find("smask"), std::string::npos) << images;
  // The half-transparent red over the page's blue (#36c), in the picture's last cell.
  RunTool("pdftoppm -r 72 -f 1 -l 1 -x 262 -y 112 -W 1 -H 1 '" + pdf.string() + "' '" + (dir / "px").string() + "'");
  const std::string ppm = ::tests::ReadFileText(dir / "px-1.ppm");
  ASSERT_GE(ppm.size(), 3u);
  const auto r = uint8_t(ppm[ppm.size() - 3]), g = uint8_t(ppm[ppm.size() - 2]), b = uint8_t(ppm[ppm.size() - 1]);
  EXPECT_NEAR(r, (255 * 128 + 0x33 * 127) / 255, 4);
  EXPECT_NEAR(g, (0x66 * 127) / 255, 4);
  EXPECT_NEAR(b, (0xCC * 127) / 255, 4);
}

TEST(HtmlRoadText, LigaturesComposedAccentsAndIndicWordsCopyBackAsTheirLetters) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const std::vector<std::string> lines = TextLines(Convert(TextData() / "shaping.html", dir.Path()));
  EXPECT_TRUE(HasLine(lines, "office fifty affine flow")) << Joined(lines);
  // The accents come back as the document wrote them, after their letters.
  EXPECT_TRUE(HasLine(lines, "cafe\xCC\x81 re\xCC\x81sume\xCC\x81 nai\xCC\x88ve")) << Joined(lines);
  // कि नमस्ते अर्थ क्षमा प्रकाश त्रिकोण श्रम हिन्दी: pre-base vowels, reph, conjuncts.
  EXPECT_TRUE(HasLine(lines, platform::StringToUtf8(u"\u0915\u093F \u0928\u092E\u0938\u094D\u0924\u0947 "
                                                    u"\u0905\u0930\u094D\u0925 \u0915\u094D\u0937\u092E\u093E "
                                                    u"\u092A\u094D\u0930\u0915\u093E\u0936 "
                                                    u"\u0924\u094D\u0930\u093F\u0915\u094B\u0923 "
                                                    u"\u0936\u094D\u0930\u092E \u0939\u093F\u0928\u094D\u0926\u0940")))
      << Joined(lines);
}

TEST(HtmlRoadText, ArabicCopiesBackAsPlainLettersWithTheirMarks) {
  REQUIRE_TOOLS();
  const TempDir dir;
  const std::vector<std::string> lines = TextLines(Convert(TextData() / "arabic_vocalized.html", dir.Path()));
  const std::string text = Joined(lines);
  EXPECT_EQ(PresentationForms(text), 0) << text;
  for (const char16_t* line : {u"\u0643\u064E\u062A\u064E\u0628\u064E \u0627\u0644\u0648\u064E\u0644\u064E\u062F\u064F "
                               u"\u0627\u0644\u062F\u064E\u0651\u0631\u0652\u0633\u064E",
                               u"\u0644\u0627 \u0625\u0644\u0647 \u0625\u0644\u0627 \u0627\u0644\u0644\u0647 "
                               u"\u0671\u0644\u0644\u064E\u0651\u0670\u0647\u0650",
                               u"\u0628\u064A\u062A \u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645"})
    EXPECT_TRUE(HasLine(lines, platform::StringToUtf8(line))) << text;
}

// The four script fixtures of the driver's tests: every heading and paragraph comes back
// letter for letter in logical order (pdftotext's placing of neutral characters in
// right-to-left lines aside), without presentation forms.
TEST(HtmlRoadText, ScriptFixturesCopyBackInLogicalOrder) {
  REQUIRE_TOOLS();
  const TempDir dir;
  for (const char* file : {"hebrew.html", "arabic.html", "chinese.html", "japanese.html"}) {
    const fs::path source = ::tests::DataDir() / "tarnel" / "scripts" / file;
    const std::vector<std::string> lines = TextLines(Convert(source, dir.Path()));
    EXPECT_EQ(PresentationForms(Joined(lines)), 0) << file << "\n" << Joined(lines);
    const std::string html = ::tests::ReadFileText(source);
    const std::regex element("<(h1|p)>([^<]*)</\\1>");
    int checked = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), element); it != std::sregex_iterator(); ++it, ++checked)
      EXPECT_TRUE(HasLine(LettersOnly(lines), LettersOnly({(*it)[2].str()})[0])) << file << ": " << (*it)[2].str()
                                                                               << "\n" << Joined(lines);
    EXPECT_EQ(checked, 3) << file;
  }
}

}  // namespace
}  // namespace tarnel::tests
