// Comma- and semicolon-separated files: the separator found from the first record,
// fields plain and quoted (over lines, with doubled quotes), tables of 1,000 rows, the
// window that keeps the decoded text bounded however long the file or its records,
// the style sheet and the real files of the corpus.
#include "vyk/htoffice/text/CSVDocument.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TCSVDocument;

constexpr std::u16string_view kStyle =
    u"<style>.csv {border-collapse:collapse} .csv td {padding: 3px; border: solid #eee 1px}</style>";

// The rows of the HTML as text: a line per row with its cells between "|", and "--"
// where a table ends. Anything else in the HTML is a fault of the dump.
std::string Dump(const String& Html) {
  std::string html = platform::StringToUtf8(Html);
  const std::string head = platform::StringToUtf8(kStyle) + "<div class=\"part docbody\">";
  if (!html.starts_with(head) || !html.ends_with("</div>")) return "bad frame: " + html.substr(0, 200);
  html = html.substr(head.size(), html.size() - head.size() - 6);
  std::string out;
  size_t at = 0;
  const auto take = [&](std::string_view s) {
    if (html.compare(at, s.size(), s) != 0) return false;
    at += s.size();
    return true;
  };
  while (at < html.size()) {
    if (take("<table class=\"csv\">")) continue;
    if (take("</table>")) {
      out += "--\n";
      continue;
    }
    if (!take("<tr>")) return out + "bad row at " + html.substr(at, 40);
    out += "|";
    while (take("<td>")) {
      const size_t end = html.find("</td>", at);
      if (end == std::string::npos) return out + "unclosed cell";
      out += html.substr(at, end - at) + "|";
      at = end + 5;
    }
    if (!take("</tr>")) return out + "bad row end at " + html.substr(at, 40);
    out += "\n";
  }
  return out;
}

struct TLoaded {
  explicit TLoaded(std::string_view S) : Stream(std::vector<uint8_t>(S.begin(), S.end())) {
    Doc.LoadFromStream(&Stream);
  }
  platform::TMemoryStream Stream;
  TCSVDocument Doc;
};

std::string Rows(std::string_view Csv) {
  TLoaded t(Csv);
  return Dump(t.Doc.GetHTML());
}

TEST(CSVDocument, FindsTheSeparatorInTheFirstRecord) {
  const struct {
    const char* Csv;
    char16_t Separator;
  } kCases[] = {
      {"a;b;c\n1,2,3,4", u';'},
      {"x,y;z", u','},
      {"\"a;b\",c", u','},
      {"no separator here\nstill none\n1;2", u';'},
      // The record goes on past a line break inside quotes.
      {"a;\"multi\nline\",c,d", u','},
      {"", u','},
  };
  for (const auto& c : kCases) {
    TLoaded t(c.Csv);
    EXPECT_EQ(t.Doc.Separator(), c.Separator) << c.Csv;
  }
}

TEST(CSVDocument, ReadsPlainAndQuotedFields) {
  const struct {
    const char* Csv;
    const char* Rows;
  } kCases[] = {
      {"\"x \"\"y\"\"\",z", "|x \"y\"|z|\n--\n"},
      {"a,,b", "|a||b|\n--\n"},
      {"a,b,", "|a|b|\n--\n"},
      {",a", "||a|\n--\n"},
      {"\"a\"b,c", "|a|b|c|\n--\n"},
      {"a\tb,c", "|a\tb|c|\n--\n"},
      {"1,2\r\n\r\n3,4\r\n", "|1|2|\n|3|4|\n--\n"},
      {"a < b,&", "|a &lt; b|&amp;|\n--\n"},
      // A quoted field holds separators and line breaks.
      {"\"a,b\nc\",d\ne,f", "|a,b\nc|d|\n|e|f|\n--\n"},
      // An unclosed quote runs to the end of the file.
      {"\"open,x\ny", "|open,x\ny|\n--\n"},
      {"\xEF\xBB\xBF\"marked\",x", "|marked|x|\n--\n"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Rows(c.Csv), c.Rows) << c.Csv;
}

TEST(CSVDocument, TablesOfAThousandRows) {
  std::string csv;
  for (int i = 0; i < 2500; ++i) csv += std::to_string(i) + ";row " + std::to_string(i) + "\n";
  const std::string rows = Rows(csv);
  std::vector<int> tables;
  int count = 0;
  for (size_t at = 0, next; at < rows.size(); at = next + 1) {
    next = rows.find('\n', at);
    if (rows.compare(at, next - at, "--") == 0) {
      tables.push_back(count);
      count = 0;
    } else {
      ++count;
    }
  }
  EXPECT_EQ(tables, (std::vector<int>{1000, 1000, 500}));
  EXPECT_TRUE(rows.starts_with("|0|row 0|\n|1|row 1|\n"));
  EXPECT_TRUE(rows.ends_with("|2499|row 2499|\n--\n"));
}

// Records longer than the window's refill margin and than the window itself, quoted or
// not, stay whole; the decoded text never passes one window of 512,000 characters.
TEST(CSVDocument, LongRecordsStayWholeAcrossRefills) {
  const std::string longField(700000, 'x');
  for (const std::string_view ch : {"y", "\xC3\xA9", "\xE2\x82\xAC"}) {
    std::string quoted = "\"";
    for (int i = 0; i < 20000; ++i) quoted += std::string(ch) + (i % 1000 == 999 ? "\n\"\"" : ",");
    quoted += "\"";
    std::string csv;
    for (int i = 0; i < 3; ++i) csv += "a," + longField + ",b\n" + quoted + ",c\n";
    TLoaded t(csv);
    const std::string rows = Dump(t.Doc.GetHTML());
    EXPECT_LE(t.Doc.LargestWindow(), TCSVDocument::kPieceBytes);
    std::string field;
    for (int i = 0; i < 20000; ++i) field += std::string(ch) + (i % 1000 == 999 ? "\n\"" : ",");
    field = platform::StringToUtf8(vyk::HtEncodeEntities(platform::Utf8ToString(field)));
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += "|a|" + longField + "|b|\n|" + field + "|c|\n";
    expected += "--\n";
    size_t differ = 0;
    while (differ < rows.size() && differ < expected.size() && rows[differ] == expected[differ]) ++differ;
    EXPECT_TRUE(rows == expected) << ch.size() << " bytes: " << rows.size() << " vs " << expected.size() << " at "
                                  << differ << ": " << rows.substr(differ > 20 ? differ - 20 : 0, 60) << " / "
                                  << expected.substr(differ > 20 ? differ - 20 : 0, 60);
  }
}

// Many records in UTF-8 beyond ASCII and in UTF-16: each refill brings the window back
// to its size, the rows are those of the whole text, and the text stays bounded.
TEST(CSVDocument, TheWindowStaysBoundedInEveryEncoding) {
  std::string utf8;
  String expectedText;
  for (int i = 0; i < 60000; ++i) utf8 += std::to_string(i) + ";\xD0\x96\xD0\xB8\xE2\x82\xAC " + std::to_string(i) + "\n";
  const String text = platform::Utf8ToString(utf8);
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  std::string reference;
  for (int i = 0; i < 60000; ++i) {
    reference += "|" + std::to_string(i) + "|\xD0\x96\xD0\xB8&euro; " + std::to_string(i) + "|\n";
    if (i % 1000 == 999) reference += "--\n";
  }
  for (const std::string* file : {&utf8, &utf16}) {
    TLoaded t(*file);
    const std::string rows = Dump(t.Doc.GetHTML());
    EXPECT_TRUE(rows == reference) << rows.substr(0, 200);
    EXPECT_LE(t.Doc.LargestWindow(), TCSVDocument::kPieceBytes);
    EXPECT_GT(t.Doc.LargestWindow(), TCSVDocument::kPieceBytes / 4);
  }
}

TEST(CSVDocument, TheReadersAnswers) {
  EXPECT_EQ(TCSVDocument::ClassInfo.BytestoHTML({'a'}, nullptr),
            u"<style>" + TCSVDocument().GetStyles() + u"</style>" + String(kStyle) +
                u"<div class=\"part docbody\"><table class=\"csv\"><tr><td>a</td></tr></table></div>");
  EXPECT_TRUE(TCSVDocument::ClassInfo.HasTextMode());
  EXPECT_TRUE(TCSVDocument::ClassInfo.InheritsFrom(&vyk::TTextDocument::ClassInfo));
  vyk::TCSVConverterInt converter;
  EXPECT_EQ(converter.DocumentClass(), &TCSVDocument::ClassInfo);
  // The text of a CSV file is the text reader's.
  platform::TMemoryStream s(std::vector<uint8_t>{'1', ',', '2'});
  EXPECT_EQ(converter.StreamtoText(s, nullptr, nullptr), u"1,2");
  vyk::MaxHtmlLength = 300;
  EXPECT_THROW(Rows(std::string(400, 'a')), vyk::EHtOfficeTooLarge);
  EXPECT_THROW(Rows("\"" + std::string(600000, 'q')), vyk::EHtOfficeTooLarge);
  vyk::MaxHtmlLength = vyk::kDefaultMaxHtmlLength;
}

// The 50 MB file of the fixture script: every record a row, in tables of 1,000, while
// the decoded text stays one window.
TEST(CSVDocument, AFiftyMegabyteFileWithBoundedText) {
  const TempDir dir;
  const std::filesystem::path script = DataDir() / ".." / ".." / "scripts" / "generate" / "text_fixtures.py";
  ASSERT_NE(CommandOutput("python3 '" + script.string() + "' large '" + dir.Path().string() + "' csv")
                .find("large.csv 1250001 records"),
            std::string::npos);
  TCSVDocument d;
  d.LoadFromFile(platform::Utf8ToString((dir / "large.csv").string()));
  EXPECT_GE(d.InputSize, 50 * 1000 * 1000);
  const String html = d.GetHTML();
  size_t rows = 0, tables = 0;
  for (size_t at = 0; (at = html.find(u"<tr>", at)) != String::npos; at += 4) ++rows;
  for (size_t at = 0; (at = html.find(u"<table", at)) != String::npos; at += 6) ++tables;
  EXPECT_EQ(rows, 1250001u);
  EXPECT_EQ(tables, 1251u);
  EXPECT_NE(html.find(u"<tr><td>id</td><td>name</td><td>city</td><td>amount</td><td>note</td></tr>"), String::npos);
  EXPECT_NE(html.find(u"<tr><td>1249999</td>"), String::npos);
  EXPECT_LE(d.LargestWindow(), TCSVDocument::kPieceBytes);
  EXPECT_LE(d.Text().size(), TCSVDocument::kPieceBytes);
}

// The corpus's CSV files: the first has a quoted field over three lines in its second
// record.
TEST(CSVDocument, TheCorpusFiles) {
  const auto file = CorpusDir() / "csv" / "command_01.csv";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus at " << CorpusDir();
  EXPECT_EQ(Rows(ReadFileText(file)), "|Column1|Column2|\n|Data1|- data1\n\n- data2|\n--\n");
  // Fields after a blank are plain, their quotes text.
  EXPECT_EQ(Rows(ReadFileText(CorpusDir() / "csv" / "command_3533-rst-csv-tables.csv")),
            "|Albatross| 2.99| \"On a stick!\"|\n"
            "|Crunchy Frog| 1.49| \"If we took the bones out| it wouldn't be|\n"
            "|crunchy| now would it?\"|\n--\n");
}

}  // namespace
}  // namespace tests::office
