// Placeholder files compared to the byte, and the edges of the shared routines.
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

// The writers under test take a String, so paths are converted on the way in.
String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }

// One entry of a zip, extracted with unzip and read back whole.
std::string Entry(const fs::path& zip, const char* name) {
  const std::string unzip = platform::process::FindProgram("unzip");
  // No expected text equals this marker, so a comparison fails and shows the reason.
  if (unzip.empty()) return "<no unzip>";
  // The folder is named after the archive, a.odt.x beside a.ods.x, because both packages hold a
  // content.xml and would otherwise overwrite each other.
  const fs::path into = zip.parent_path() / (zip.filename().string() + ".x");
  std::vector<String> lines;
  // -o replaces files from an earlier extraction without asking; a question would leave unzip
  // waiting for an answer.
  RunProgram(platform::Utf8ToString(unzip), {u"-q", u"-o", U(zip), platform::Utf8ToString(name), u"-d", U(into)},
             20000, &lines, u"");
  // unzip recreates folders inside the archive, so word/document.xml is found under the same
  // relative name.
  return tests::ReadFileText(into / name);
}

class PlaceholderExact : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without unzip reports a
    // skipped test instead of a failed one.
    if (platform::process::FindProgram("unzip").empty()) GTEST_SKIP() << "unzip is not installed";
  }
  tests::TempDir Temp;
};

TEST_F(PlaceholderExact, PackageEntriesHoldTheStatedText) {
  // Three lines with one difficulty each: characters that XML must escape, an empty line that must
  // not vanish, and a letter outside ASCII that has to come out as the UTF-8 bytes C3 A9.
  const String msg = u"A & <b>\r\n\r\n\u00e9";
  ASSERT_TRUE(WriteEmptyDocx(U(Temp / "a.docx"), msg));
  ASSERT_TRUE(WriteEmptyXlsx(U(Temp / "a.xlsx"), msg));
  ASSERT_TRUE(MakeEmptyODT(U(Temp / "a.odt"), msg));
  ASSERT_TRUE(MakeEmptyODS(U(Temp / "a.ods"), msg));
  // Shared by the two Office Open XML parts below. The OpenDocument parts carry their own
  // declaration, without standalone and with a bare line feed, so the two must not be merged.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  // One paragraph for each message line. The empty line keeps its paragraph with an empty text
  // run, so the third line stays third.
  EXPECT_EQ(Entry(Temp / "a.docx", "word/document.xml"),
            decl +
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                "<w:p><w:r><w:t xml:space=\"preserve\">A &amp; &lt;b&gt;</w:t></w:r></w:p>"
                "<w:p><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p>"
                "<w:p><w:r><w:t xml:space=\"preserve\">\xC3\xA9</w:t></w:r></w:p>"
                "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                "w:bottom=\"1134\" w:left=\"1134\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>"
                "</w:body></w:document>");
  // None of the message shows up here: this part just names the sheet and points to it through
  // rId1.
  EXPECT_EQ(Entry(Temp / "a.xlsx", "xl/workbook.xml"),
            decl +
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                "<sheet name=\"Info\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  // The media type of the "/" entry states what kind of document the package is. The entries below
  // it list the parts by name, so a part that is added or renamed has to be changed here too.
  EXPECT_EQ(Entry(Temp / "a.odt", "META-INF/manifest.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
            "manifest:version=\"1.2\">\n"
            " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
            "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
            " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
            " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
            "</manifest:manifest>\n");
  const std::string odfHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">\n"
      "  <office:body>\n";
  // An empty line becomes a row whose cell has neither a value type nor a paragraph. The row
  // itself must stay, or the last line would move up from row 3 to row 2.
  EXPECT_EQ(Entry(Temp / "a.ods", "content.xml"),
            odfHead +
                "    <office:spreadsheet>\n"
                "      <table:table table:name=\"Info\">\n"
                "        <table:table-column/>\n"
                "        <table:table-row><table:table-cell office:value-type=\"string\"><text:p>A &amp; &lt;b&gt;"
                "</text:p></table:table-cell></table:table-row>\n"
                "        <table:table-row><table:table-cell/></table:table-row>\n"
                "        <table:table-row><table:table-cell office:value-type=\"string\"><text:p>\xC3\xA9</text:p>"
                "</table:table-cell></table:table-row>\n"
                "      </table:table>\n"
                "    </office:spreadsheet>\n"
                "  </office:body>\n"
                "</office:document-content>\n");
}

// A line is blank when nothing but characters at or below the blank remain after
// trimming; such a line must not land in the XML as text (a form feed is no XML
// character at all).
TEST_F(PlaceholderExact, OdfLineOfControlCharactersIsBlank) {
  // The middle line holds a blank, tab, form feed, vertical tab and blank, and ends up as an empty
  // paragraph. Trimming serves that decision alone: " last " keeps its outer blanks in the output.
  ASSERT_TRUE(MakeEmptyODT(U(Temp / "c.odt"), u"first\r\n \t\f\x0B \r\n last "));
  const std::string content = Entry(Temp / "c.odt", "content.xml");
  EXPECT_NE(content.find("    <office:text>\n"
                         "      <text:p text:style-name=\"Standard\">first</text:p>\n"
                         "      <text:p text:style-name=\"Standard\"/>\n"
                         "      <text:p text:style-name=\"Standard\"> last </text:p>\n"
                         "    </office:text>\n"),
            std::string::npos)
      << content;
  // A message made of nothing but a form feed still gives one row, with an empty cell.
  ASSERT_TRUE(MakeEmptyODS(U(Temp / "c.ods"), u"\f"));
  EXPECT_NE(Entry(Temp / "c.ods", "content.xml").find("        <table:table-row><table:table-cell/></table:table-row>\n"),
            std::string::npos);
}

TEST(PlaceholderEdges, ZipPartsWithNoEntriesWriteAnEmptyArchive) {
  tests::TempDir temp;
  // The old text makes sure that the file is replaced and not extended.
  tests::WriteFileText(temp / "e.zip", "old content");
  EXPECT_TRUE(WriteZipParts(U(temp / "e.zip"), {}, {}));
  // An archive without entries is just the 22-byte end record: a 4-byte signature and 18 zero
  // bytes, since its counts, sizes and offset are all zero. The lengths are given explicitly
  // because a string built from a plain literal would stop at the first zero byte.
  EXPECT_EQ(tests::ReadFileText(temp / "e.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST(PlaceholderEdges, SvgAndXhtmlToTheByte) {
  tests::TempDir temp;
  // Rows start at y=32 and lie 22 apart, so the empty second line takes up y=54 and "three" stands
  // at 76. The longest row has 9 characters, and 9*9+36 is 117, yet the width is 300: short text
  // gets a wider picture than the formula alone would give.
  ASSERT_TRUE(MakeEmptySVG(U(temp / "a.svg"), u"one & two\r\n\r\nthree"));
  EXPECT_EQ(tests::ReadFileText(temp / "a.svg"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"106\" viewBox=\"0 0 300 106\">\r\n"
            "<text x=\"18\" y=\"32\" font-family=\"Verdana\" font-size=\"16\">one &amp; two</text>\r\n"
            "<text x=\"18\" y=\"54\" font-family=\"Verdana\" font-size=\"16\"></text>\r\n"
            "<text x=\"18\" y=\"76\" font-family=\"Verdana\" font-size=\"16\">three</text>\r\n"
            "</svg>\r\n");
  // One word longer than a display line stays whole and sets the width alone.
  ASSERT_TRUE(MakeEmptySVG(U(temp / "b.svg"), String(70, u'w') + u" x"));
  const std::string b = tests::ReadFileText(temp / "b.svg");
  // The height does not follow the row count alone either: three rows gave 106, so two at 22 less
  // would give 84, but 100 is expected.
  EXPECT_NE(b.find("width=\"666\" height=\"100\" viewBox=\"0 0 666 100\""), std::string::npos) << b;  // 9*70+36
  // The message was broken into two rows here, so the description carries it in one piece. The
  // first picture, with its lines unbroken, has none.
  EXPECT_NE(b.find("<desc>" + std::string(70, 'w') + " x</desc>\r\n"), std::string::npos);
  // The blank at the break is dropped: the second row starts with the x itself.
  EXPECT_NE(b.find("y=\"54\" font-family=\"Verdana\" font-size=\"16\">x</text>"), std::string::npos);

  // An empty message is replaced by a stock sentence, so the page is not blank, while the title
  // stays empty. In contrast to the SVG, the expected text starts without a byte order mark.
  ASSERT_TRUE(WriteEmptyXhtml(U(temp / "a.xhtml"), u""));
  EXPECT_EQ(tests::ReadFileText(temp / "a.xhtml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=utf-8\" /><title></title></head><body>\r\n"
            "This is empty file<br />\r\n"
            "</body></html>\r\n");
}

}  // namespace
