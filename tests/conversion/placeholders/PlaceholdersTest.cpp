#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/Placeholders.h"
#include "conversion/xWeb.h"
#include "conversion/xWebCommandLine.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace conversion;
using platform::String;

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }
std::string S(std::u16string_view s) { return platform::StringToUtf8(s); }

// Runs a checking tool; -1 when it is not installed.
int Tool(const char* name, std::vector<String> args, std::vector<String>* output = nullptr) {
  const std::string program = platform::process::FindProgram(name);
  if (program.empty()) return -1;
  std::vector<String> lines;
  return RunProgram(platform::Utf8ToString(program), args, 20000, output != nullptr ? output : &lines, u"");
}

#define REQUIRE_TOOL(name)                                               \
  if (platform::process::FindProgram(name).empty()) GTEST_SKIP() << name \
                                                                 << " is not installed (scripts/setup.sh installs it)"

TEST(PlaceholderEscapes, LineEscapes) {
  EXPECT_EQ(XmlEscapeLine(u"a\tb\"c&d<e>f\x01g\r\n"), u"a b&quot;c&amp;d&lt;e&gt;fg  ");
  EXPECT_EQ(XmlEscapeBasic(u"a&b<c>d\"e'\t"), u"a&amp;b&lt;c&gt;d\"e'\t");
  EXPECT_EQ(RtfEscapeLine(u"\u00e9 \u20ac \uffff {x}\\\t\x02"), u"\\u233? \\u8364? \\u-1? \\{x\\}\\\\\\tab  ");
  EXPECT_EQ(RtfEscapeLine(u"\u8000"), u"\\u-32768?");
  EXPECT_EQ(SqlCommentLine(u"a\tb\x85" u"c\u2028\u2029d\x01\re"), u"a\tb c  de");
  EXPECT_EQ(LatexEscapeLine(u"a--b 100% #$&_{}"), u"a-{}-b 100\\% \\#\\$\\&\\_\\{\\}");
  EXPECT_EQ(LatexEscapeLine(u"<>\\^|~"), u"\\textless{}\\textgreater{}\\textbackslash{}\\textasciicircum{}$|$"
                                         u"\\textasciitilde{}");
  EXPECT_EQ(LatexEscapeLine(u"''``!`?`---\x01\t"), u"'{}'`{}`!{}`?{}`-{}-{}- ");
}

TEST(PlaceholderEscapes, MessageLines) {
  EXPECT_EQ(EmptyTextLines(u""), (std::vector<String>{u"This is empty file"}));
  EXPECT_EQ(EmptyTextLines(u"a\r\nb\nc\rd"), (std::vector<String>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(EmptyTextLines(u"a\n\nb\n"), (std::vector<String>{u"a", u"", u"b"}));
}

// Decodes quoted-printable as RFC 2045 reads it.
std::string DecodeQp(const std::string& qp) {
  std::string out;
  for (size_t i = 0; i < qp.size(); ++i) {
    if (qp[i] == '=' && qp.compare(i + 1, 2, "\r\n") == 0) {
      i += 2;
    } else if (qp[i] == '=') {
      out.push_back(static_cast<char>(std::stoi(qp.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(qp[i]);
    }
  }
  return out;
}

TEST(PlaceholderEscapes, QuotedPrintableKeepsLinesShortAndDecodesBack) {
  const String text = u"<p>" + String(200, u'x') + u" = \u00e9\u20ac end </p> \r\nnext\t\r\nlast ";
  const std::string qp = QuotedPrintable(text);
  size_t start = 0;
  while (start < qp.size()) {
    size_t end = qp.find("\r\n", start);
    if (end == std::string::npos) end = qp.size();
    EXPECT_LE(end - start, 76u);
    start = end + 2;
  }
  EXPECT_EQ(DecodeQp(qp), S(text));
  EXPECT_NE(qp.find("=3D"), std::string::npos);
  EXPECT_NE(qp.find("=C3=A9"), std::string::npos);
  EXPECT_NE(qp.find("=20\r\nnext=09\r\nlast=20"), std::string::npos);  // blanks before a break are coded
}

class PlaceholderFiles : public ::testing::Test {
 protected:
  tests::TempDir Temp;
};

TEST_F(PlaceholderFiles, TextWritersWriteTheExactText) {
  const String msg = u"Line <1> & \"q\"\r\nzweite Zeile \u00e9";
  struct Case {
    const char* file;
    bool (*writer)(std::u16string_view, std::u16string_view);
    std::string expected;
  } cases[] = {
      {"a.html", WriteEmptyHtml,
       "<html><head><meta charset=\"utf-8\"></head><body>\r\nLine &lt;1&gt; &amp; &quot;q&quot;<br>\r\n"
       "zweite Zeile \xC3\xA9<br>\r\n</body></html>\r\n"},
      {"a.rtf", WriteEmptyRtf,
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 "
       "Line <1> & \"q\"\\par\r\nzweite Zeile \\u233?\\par\r\n}"},
      {"a.sql", WriteEmptySql, "-- Line <1> & \"q\"\r\n-- zweite Zeile \xC3\xA9\r\n"},
      {"a.tex", WriteEmptyLatex,
       "\\documentclass[a4paper]{article}\r\n\\usepackage[utf8]{inputenc}\r\n\\setlength{\\parindent}{0pt}\r\n"
       "\\begin{document}\r\n\r\nLine \\textless{}1\\textgreater{} \\& \"q\"\r\n\r\nzweite Zeile \xC3\xA9\r\n"
       "\r\n\\end{document}\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.writer(U(Temp / c.file), msg)) << c.file;
    EXPECT_EQ(tests::ReadFileText(Temp / c.file), c.expected) << c.file;
  }
  MakeEmptyXML(U(Temp / "a.xml"), u"");
  EXPECT_EQ(tests::ReadFileText(Temp / "a.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Info>\r\nThis is empty file\r\n"
            "</Info>\r\n");
  EXPECT_TRUE(MakeEmptyJSON(U(Temp / "a.json"), u"tab\there \"q\" back\\slash\x01\r\n"));
  EXPECT_EQ(tests::ReadFileText(Temp / "a.json"),
            "{\n  \"Info\": \"tab\\there \\\"q\\\" back\\\\slash\\u0001\\r\\n\"\n}\n");
}

TEST_F(PlaceholderFiles, XmlFamilyIsWellFormed) {
  REQUIRE_TOOL("xmllint");
  const String msg = u"Fehler <bei> & Umwandlung \u00fc\r\nsecond line";
  EXPECT_TRUE(WriteEmptyXhtml(U(Temp / "a.xhtml"), msg));
  MakeEmptyXML(U(Temp / "a.xml"), msg);
  EXPECT_TRUE(MakeEmptySVG(U(Temp / "a.svg"), msg));
  for (const char* file : {"a.xhtml", "a.xml", "a.svg"})
    EXPECT_EQ(Tool("xmllint", {u"--noout", u"--nonet", U(Temp / file)}), 0) << file;
  const std::string svg = tests::ReadFileText(Temp / "a.svg");
  EXPECT_TRUE(svg.starts_with("\xEF\xBB\xBF<?xml"));
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\" viewBox=\"0 0 300 100\">"),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"18\" y=\"54\" font-family=\"Verdana\" font-size=\"16\">second line</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("<desc>"), std::string::npos);
}

TEST_F(PlaceholderFiles, SvgWrapsLongMessages) {
  String msg;
  for (int i = 0; i < 40; ++i) msg += u"word ";  // 200 characters of short words
  EXPECT_TRUE(MakeEmptySVG(U(Temp / "w.svg"), msg));
  const std::string svg = tests::ReadFileText(Temp / "w.svg");
  // 58 fits 11 words (54 characters); 40 words make lines of 11, 11, 11 and 7.
  EXPECT_NE(svg.find("<desc>"), std::string::npos);
  EXPECT_NE(svg.find("width=\"522\" height=\"128\" viewBox=\"0 0 522 128\""), std::string::npos);  // 9*54+36, 22*4+40
  EXPECT_NE(svg.find("y=\"98\""), std::string::npos);
  EXPECT_EQ(svg.find("y=\"120\""), std::string::npos);
}

// Every zip-based placeholder passes unzip's test and each XML entry xmllint.
void CheckPackage(const fs::path& file, const fs::path& into, size_t entries) {
  std::vector<String> out;
  ASSERT_EQ(Tool("unzip", {u"-t", U(file)}, &out), 0) << file;
  ASSERT_EQ(Tool("unzip", {u"-q", u"-o", U(file), u"-d", U(into)}), 0);
  size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(into)) {
    if (!e.is_regular_file()) continue;
    ++count;
    const std::string ext = e.path().extension().string();
    if (ext == ".xml" || ext == ".rels") {
      EXPECT_EQ(Tool("xmllint", {u"--noout", u"--nonet", U(e.path())}), 0) << e.path();
    }
  }
  EXPECT_EQ(count, entries) << file;
}

TEST_F(PlaceholderFiles, PackagesOpenInTheirTools) {
  REQUIRE_TOOL("unzip");
  REQUIRE_TOOL("xmllint");
  const String msg = u"No result <here> & now\r\n\r\n  \r\nsecond";
  EXPECT_TRUE(WriteEmptyDocx(U(Temp / "a.docx"), msg));
  EXPECT_TRUE(WriteEmptyXlsx(U(Temp / "a.xlsx"), msg));
  EXPECT_TRUE(MakeEmptyODT(U(Temp / "a.odt"), msg));
  EXPECT_TRUE(MakeEmptyODS(U(Temp / "a.ods"), msg));
  CheckPackage(Temp / "a.docx", Temp / "docx", 3);
  CheckPackage(Temp / "a.xlsx", Temp / "xlsx", 6);
  CheckPackage(Temp / "a.odt", Temp / "odt", 4);
  CheckPackage(Temp / "a.ods", Temp / "ods", 4);
  EXPECT_EQ(tests::ReadFileText(Temp / "odt" / "mimetype"), "application/vnd.oasis.opendocument.text");
  const std::string content = tests::ReadFileText(Temp / "odt" / "content.xml");
  EXPECT_NE(content.find("      <text:p text:style-name=\"Standard\">No result &lt;here&gt; &amp; now</text:p>\n"
                         "      <text:p text:style-name=\"Standard\"/>\n      <text:p text:style-name=\"Standard\"/>\n"),
            std::string::npos);
  const std::string sheet = tests::ReadFileText(Temp / "xlsx" / "xl" / "worksheets" / "sheet1.xml");
  EXPECT_NE(sheet.find("<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t xml:space=\"preserve\">second</t>"),
            std::string::npos);
  // ODF: "mimetype" first and stored, as readers that sniff the package expect.
  const std::string odt = tests::ReadFileText(Temp / "a.odt");
  ASSERT_GT(odt.size(), 80u);
  EXPECT_EQ(odt.substr(30, 8), "mimetype");
  EXPECT_EQ(odt[8], 0);  // compression method 0: stored
  const size_t extra = static_cast<uint8_t>(odt[28]) | static_cast<size_t>(static_cast<uint8_t>(odt[29])) << 8;
  EXPECT_EQ(odt.substr(38 + extra, 39), "application/vnd.oasis.opendocument.text");
}

TEST_F(PlaceholderFiles, ZipPartsNeedListsOfEqualLength) {
  EXPECT_FALSE(WriteZipParts(U(Temp / "a.zip"), {u"a.txt", u"b.txt"}, {u"only one"}));
  EXPECT_FALSE(fs::exists(Temp / "a.zip"));
  tests::WriteFileText(Temp / "b.zip", "old");
  EXPECT_TRUE(WriteZipParts(U(Temp / "b.zip"), {u"a.txt"}, {u"\u00e9"}));
  EXPECT_NE(tests::ReadFileText(Temp / "b.zip"), "old");
}

TEST_F(PlaceholderFiles, ZipNoteLeavesTextAndCommittedZip) {
  REQUIRE_TOOL("unzip");
  tests::WriteFileText(Temp / "drawing.dwg", "partial");
  detail::WriteEmptyByExtension(U(Temp / "drawing.dwg"), u"Nothing converted \u00e9");
  EXPECT_FALSE(fs::exists(Temp / "drawing.dwg"));
  EXPECT_EQ(tests::ReadFileText(Temp / "drawing.txt"), "Nothing converted \xE9");
  EXPECT_FALSE(fs::exists(Temp / "drawing.zip.part"));
  std::vector<String> out;
  ASSERT_EQ(Tool("unzip", {u"-t", U(Temp / "drawing.zip")}, &out), 0);
  ASSERT_EQ(Tool("unzip", {u"-q", u"-o", U(Temp / "drawing.zip"), u"-d", U(Temp / "x")}), 0);
  EXPECT_EQ(tests::ReadFileText(Temp / "x" / "drawing.txt"), "Nothing converted \xE9");
}

TEST_F(PlaceholderFiles, MhtIsSevenBitWithShortLines) {
  String msg;
  for (int i = 0; i < 30; ++i) msg += u"\u00fcber ";
  EXPECT_TRUE(WriteEmptyMht(U(Temp / "a.mht"), msg));
  const std::string mht = tests::ReadFileText(Temp / "a.mht");
  EXPECT_TRUE(mht.starts_with("MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
                              "\tboundary=\"----=_NextPart_000_Notice\"\r\n\r\n"));
  EXPECT_TRUE(mht.ends_with("\r\n------=_NextPart_000_Notice--\r\n"));
  for (unsigned char c : mht) EXPECT_LT(c, 128);
  const size_t body = mht.find("Content-Location: file:///C:/notice.htm\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  const std::string qp = mht.substr(body + 43, mht.size() - body - 43 - 33);
  EXPECT_EQ(DecodeQp(qp), S(EmptyHtmlText(msg)));
}

TEST_F(PlaceholderFiles, PdfPlaceholderOpensInPdfinfo) {
  REQUIRE_TOOL("pdfinfo");
  detail::WriteEmptyByExtension(U(Temp / "a.pdf"), u"Conversion produced nothing");
  ASSERT_TRUE(fs::exists(Temp / "a.pdf"));
  std::vector<String> out;
  EXPECT_EQ(Tool("pdfinfo", {U(Temp / "a.pdf")}, &out), 0);
  bool onePage = false;
  for (const String& line : out)
    if (S(line).starts_with("Pages:") && S(line).ends_with(" 1")) onePage = true;
  EXPECT_TRUE(onePage);
}

TEST_F(PlaceholderFiles, DispatcherWritesNothingInThisProgram) {
  tests::WriteFileText(Temp / "keep.dwg", "keep");
  for (const char* name : {"a.pdf", "a.docx", "a.txt", "a.png", "keep.dwg", "a.unknown"})
    EXPECT_FALSE(WriteEmptyResult(U(Temp / name), u""));
  EXPECT_EQ(tests::ReadFileText(Temp / "keep.dwg"), "keep");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(Temp.Path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

}  // namespace

namespace {

// Letters that compress poorly, so that zipped writers overflow a small disk too.
String NoisyMessage(size_t length) {
  String text;
  uint32_t state = 12345;
  for (size_t i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    text.push_back(static_cast<char16_t>(u'!' + (state >> 16) % 90));
  }
  return text;
}

}  // namespace

// A writer that cannot finish its file answers false and leaves nothing cut short
// under the name: the old file, or none.
TEST(PlaceholderFullDisk, WritersThatCannotFinishAnswerFalse) {
  using Writer = bool (*)(std::u16string_view, std::u16string_view);
  const std::pair<const char*, Writer> writers[] = {
      {"html", WriteEmptyHtml},   {"xhtml", WriteEmptyXhtml}, {"rtf", WriteEmptyRtf},   {"sql", WriteEmptySql},
      {"tex", WriteEmptyLatex},   {"mht", WriteEmptyMht},     {"svg", MakeEmptySVG},    {"json", MakeEmptyJSON},
      {"docx", WriteEmptyDocx},   {"xlsx", WriteEmptyXlsx},   {"odt", MakeEmptyODT},    {"ods", MakeEmptyODS},
  };
  const String message = NoisyMessage(200 * 1024);
  for (const auto& [ext, writer] : writers) {
    std::optional<std::string> problems = tests::RunOnSmallFileSystem(64 * 1024, [&](const fs::path& folder) {
      std::string result;
      const fs::path target = folder / (std::string("target.") + ext);
      for (bool old : {false, true}) {
        if (old) tests::WriteFileText(target, "old");
        if (writer(U(target), message)) result += old ? " true over an old file;" : " true;";
        if (fs::exists(target) && tests::ReadFileText(target) != "old")
          result += " a cut-short file of " + std::to_string(fs::file_size(target)) + " bytes;";
        for (const auto& entry : fs::directory_iterator(folder))
          if (entry.path() != target) result += " left " + entry.path().filename().string() + ";";
      }
      return result;
    });
    if (!problems) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(*problems, "") << ext;
  }
}
