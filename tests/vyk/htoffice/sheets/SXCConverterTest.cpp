// The OpenOffice.org 1.x Calc reader: column widths and row heights from the automatic
// styles, repeated cells and columns, merged cells, the HTML table it writes, its two
// refusals, and the bounds on the file's repeats and spans. The packages are built
// here from hand-written content.xml.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "fuzz/SxcFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/SXCConverter.h"

namespace tests::sheets {
namespace {

using vyk::TSXCConverter;

std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// occurs twice in "aaa".
size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

// Opens the root element and leaves it open, so a test that joins its own content part must append
// </office:document-content> itself, as the tests without a table do. Content() closes it for the
// others.
const std::string kContentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<office:document-content xmlns:office=\"http://openoffice.org/2000/office\" "
    "xmlns:style=\"http://openoffice.org/2000/style\" xmlns:text=\"http://openoffice.org/2000/text\" "
    "xmlns:table=\"http://openoffice.org/2000/table\" xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" "
    "office:class=\"spreadsheet\" office:version=\"1.0\">";

// A column style of Width and a row style of Height (both with their units).
std::string Styles(const std::string& Extra = "") {
  // The four styles come in pairs, one that takes effect and one that leaves the default. co1
  // gives 0.5 inch x 96 = 48 px, while co2 is in centimetres and leaves the column at 120 px. ro1
  // gives 0.25 inch x 96 = 24 px, while ro2 has a height too but is marked optimal, so the row
  // gets none. Extra goes in before the closing tag and must hold whole style elements.
  return "<office:automatic-styles>"
         "<style:style style:name=\"co1\" style:family=\"table-column\">"
         "<style:properties fo:break-before=\"auto\" style:column-width=\"0.5inch\"/></style:style>"
         "<style:style style:name=\"co2\" style:family=\"table-column\">"
         "<style:properties style:column-width=\"2.5cm\"/></style:style>"
         "<style:style style:name=\"ro1\" style:family=\"table-row\">"
         "<style:properties style:row-height=\"0.25inch\" style:use-optimal-row-height=\"false\"/></style:style>"
         "<style:style style:name=\"ro2\" style:family=\"table-row\">"
         "<style:properties style:row-height=\"0.1681inch\" style:use-optimal-row-height=\"true\"/></style:style>" +
         Extra + "</office:automatic-styles>";
}

// Table is the inner XML of the single sheet: column definitions first, then rows. The reader
// takes the last child for a row, so a table meant to have N columns needs a row after them.
std::string Content(const std::string& Table, const std::string& AutoStyles = Styles()) {
  return kContentHead + AutoStyles + "<office:body><table:table table:name=\"Sheet1\">" + Table +
         "</table:table></office:body></office:document-content>";
}

// Attributes are glued to the tag name and must start with a space. Text goes in unescaped, so a
// caller writes "&amp;" for an ampersand. An empty Text gives a self-closed cell without a
// paragraph, which is the form the tests of trailing empty cells need.
std::string Cell(const std::string& Text, const std::string& Attributes = "") {
  return "<table:table-cell" + Attributes + (Text.empty() ? "/>" : "><text:p>" + Text + "</text:p></table:table-cell>");
}
// Empty Cells give a row element without any cell, which differs from a row that holds one empty
// cell: the HTML has "<td></td>" for a missing cell and "<td ></td>" for an empty one.
std::string Row(const std::string& Cells, const std::string& Attributes = "") {
  return "<table:table-row" + Attributes + ">" + Cells + "</table:table-row>";
}
// Writes N separate elements without a style or a repeat, so the columns get the default 120 px
// and the repeat code stays out of tests that are about something else.
std::string Columns(int N) {
  std::string out;
  for (int i = 0; i < N; ++i) out += "<table:table-column/>";
  return out;
}

// Holds the entry of the package itself and leaves the manifest open. The user appends the entry
// of content.xml and the closing tag.
const std::string kManifestHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
    "xmlns:manifest=\"http://openoffice.org/2001/manifest\">"
    "<manifest:file-entry manifest:media-type=\"application/vnd.sun.xml.calc\" manifest:full-path=\"/\"/>";

class TSXCReader : public ::testing::Test {
 protected:
  // The image converter is shared by the whole process, so it is set up only when no earlier test
  // has done so.
  void SetUp() override {
    if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  }
  // The caps are set before the bytes are loaded because they limit what the reader stores; set
  // afterwards they would come too late. The default of INT32_MAX leaves only the reader's own
  // bounds in force. Exceptions of the load pass through to the caller, which the test of the
  // refusals relies on.
  static std::unique_ptr<TSXCConverter> Load(const std::vector<TZipTestEntry>& Entries, int32_t MaxRows = INT32_MAX,
                                             int32_t MaxColumns = INT32_MAX) {
    auto doc = std::make_unique<TSXCConverter>();
    doc->MaxRows = MaxRows;
    doc->MaxColumns = MaxColumns;
    const std::string zip = ZipArchiveBytes(Entries);
    doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
    return doc;
  }
  // The package has a mimetype entry beside the content part, but the reader does not depend on
  // it: other tests load packages that hold content.xml alone.
  static std::unique_ptr<TSXCConverter> LoadTable(const std::string& Table, int32_t MaxRows = INT32_MAX,
                                                  int32_t MaxColumns = INT32_MAX) {
    return Load({{"mimetype", "application/vnd.sun.xml.calc"}, {"content.xml", Content(Table)}}, MaxRows, MaxColumns);
  }
  // A row that is not stored gives an empty list rather than a crash. Covered cells are listed
  // too, with whatever text they hold, so positions in the result are column numbers.
  static std::vector<std::string> RowTexts(const TSXCConverter& Doc, int32_t Row) {
    std::vector<std::string> out;
    const vyk::TExcelRow* row = Doc.FRows.Find(Row);
    for (int32_t c = 0; row && c < row->Cells.Count(); ++c) out.push_back(U8(row->Cells[c].Text));
    return out;
  }
  // The widths are in pixels, one for each entry of FCols, with repeated column elements already
  // expanded.
  static std::vector<float> Widths(const TSXCConverter& Doc) {
    std::vector<float> out;
    for (const vyk::TExcelCol& col : Doc.FCols) out.push_back(col.Width);
    return out;
  }
};

TEST_F(TSXCReader, ColumnWidthsComeFromInchStylesElseTheDefault) {
  struct TCase {
    const char* Name;
    std::string ColumnXml;
    std::vector<float> Widths;
  };
  // The first case expands a repeat of 2 into two columns of 48 px and shows that the style does
  // not leak into the plain column after them. In the last case the repeat "x" is not a number and
  // counts as one, so a single column remains.
  const std::vector<TCase> cases = {
      {"a repeated inch style, then a plain column",
       "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"2\"/><table:table-column/>",
       {48, 48, 120}},
      {"a style in centimetres and an unknown style", 
       "<table:table-column table:style-name=\"co2\"/><table:table-column table:style-name=\"nope\"/>",
       {120, 120}},
      {"no repeat text that is a number", "<table:table-column table:number-columns-repeated=\"x\"/>", {120}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto doc = LoadTable(c.ColumnXml + Row(Cell("a") + Cell("b") + Cell("c")));
    EXPECT_EQ(Widths(*doc), c.Widths);
  }
  // The columns are written up to the last one a row reaches.
  const auto doc = LoadTable(
      "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"2\"/><table:table-column/>" +
      Columns(3) + Row(Cell("a") + Cell("b") + Cell("c")));
  // The table defines 2 + 1 + 3 = 6 columns, but its only row has three cells, so three widths are
  // written. The 50 px in front of them belong to the column of row numbers, which is not part of
  // FCols.
  EXPECT_NE(U8(doc->GetHTML()).find("<colgroup><col width=\"50\"/><col width=\"48\"/><col width=\"48\"/><col "
                                    "width=\"120\"/></colgroup>"),
            std::string::npos);
}

TEST_F(TSXCReader, TheLastChildOfTheTableIsNeverAColumn) {
  // A table of column definitions only: the last one is read as a row.
  const auto doc = LoadTable("<table:table-column/><table:table-column/>");
  // Of the two column elements the first becomes a column and the second an empty row. That is why
  // the other tables here put a row after their columns.
  EXPECT_EQ(doc->FCols.size(), 1u);
  EXPECT_EQ(doc->FRows.Extent(), 1);
}

TEST_F(TSXCReader, RepeatedCellsFillTheirColumns) {
  // The repeat of 3 puts "b" into columns 1 to 3 and moves "c" on to column 4, so 1 + 3 + 1 = 5
  // cells are stored from three elements.
  const auto doc =
      LoadTable(Columns(5) + Row(Cell("a") + Cell("b", " table:number-columns-repeated=\"3\"") + Cell("c")));
  EXPECT_EQ(RowTexts(*doc, 0), (std::vector<std::string>{"a", "b", "b", "b", "c"}));
  // Column 2 is one of the copies made by the repeat, and it must have a valid cell format like
  // the cell it came from.
  EXPECT_EQ(doc->FRows.Find(0)->Cells[2].XF, 0);
  EXPECT_NE(U8(doc->GetHTML()).find("<td >a</td><td >b</td><td >b</td><td >b</td><td >c</td></tr>"), std::string::npos);
}

TEST_F(TSXCReader, MergedCellsSpanAndCoverTheirNeighbours) {
  // "m" at row 0, column 0 spans two by two and so covers (0,1), (1,0) and (1,1). The file writes
  // covered elements in those places, which keep "r" and "s" in column 2.
  const auto doc = LoadTable(
      Columns(3) +
      Row(Cell("m", " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\"") +
          "<table:covered-table-cell/>" + Cell("r")) +
      Row("<table:covered-table-cell/><table:covered-table-cell/>" + Cell("s")));
  const std::string html = U8(doc->GetHTML());
  EXPECT_NE(html.find("<td  rowspan=\"2\" colspan=\"2\">m</td><td >r</td></tr>"), std::string::npos) << html;
  // Row 2 goes straight from its number to "s": a covered cell gets no td of its own, as one would
  // push "s" to the right of the merged block.
  EXPECT_NE(html.find("<td style=\"font-size: 10px; color: gray\">2</td><td >s</td></tr>"), std::string::npos) << html;
  EXPECT_TRUE(doc->FRows.Find(0)->Cells[1].Covered);
  EXPECT_TRUE(doc->FRows.Find(1)->Cells[0].Covered);
  EXPECT_TRUE(doc->FRows.Find(1)->Cells[1].Covered);
  EXPECT_FALSE(doc->FRows.Find(1)->Cells[2].Covered);
}

// Twelve columns of the default 120 px and the row numbers pass an A4 page: five columns
// a band, each band a table over every row, the later ones on pages of their own; a
// merge over a band's edge is cut there and the next band starts with what is left of it.
TEST_F(TSXCReader, AWideTableIsWrittenInBandsOfColumns) {
  // The merge starts in column 4, the last of the first band, and covers columns 5 to 7, which
  // belong to the second. The second row has no merge, so its texts show where the bands are cut.
  std::string first, second;
  for (int c = 0; c < 12; ++c) {
    if (c == 4)
      first += Cell("m", " table:number-columns-spanned=\"4\"");
    else if (c > 4 && c < 8)
      first += "<table:covered-table-cell/>";
    else
      first += Cell("a" + std::to_string(c));
    second += Cell("b" + std::to_string(c));
  }
  const auto doc =
      LoadTable("<table:table-column table:number-columns-repeated=\"12\"/>" + Row(first) + Row(second));
  const std::string html = U8(doc->GetHTML());
  // The search for the second table starts after the end of the first, so "one" holds the first
  // band and "two" holds both later bands.
  const size_t split = html.find("<table", html.find("</table>"));
  ASSERT_NE(split, std::string::npos) << html;
  const std::string one = html.substr(0, split), two = html.substr(split);
  EXPECT_EQ(one.find("page-break-before"), std::string::npos);
  // Only column 4 of the merge lies in this band, so its span shrinks from 4 to 1 and no colspan
  // is written.
  EXPECT_NE(one.find("<td >a3</td><td >m</td></tr>"), std::string::npos) << one;
  EXPECT_NE(one.find("<td >b4</td></tr>"), std::string::npos) << one;
  EXPECT_EQ(one.find(">b5<"), std::string::npos) << one;
  // A later band starts with the row-number column again, so its rows can be read on a page of
  // their own. The page break belongs to the later bands only.
  EXPECT_EQ(two.find("<table style=\"border-collapse: collapse; table-layout: fixed;page-break-before: always;width:0px;\">"
                     "<colgroup><col width=\"50\"/><col width=\"120\"/>"),
            0u)
      << two;
  // What is left of the merge is 4 - 1 = 3 columns. It comes as an empty cell, since the text was
  // already written in the first band, and it keeps "a8" in its place under column 8.
  EXPECT_NE(two.find("<td style=\"font-size: 10px; color: gray\">1</td><td  colspan=\"3\"></td><td >a8</td>"),
            std::string::npos)
      << two;
  EXPECT_NE(two.find("<td style=\"font-size: 10px; color: gray\">2</td><td >b5</td>"), std::string::npos) << two;
  // Twelve columns at five a band make bands of 5, 5 and 2, hence three tables.
  EXPECT_EQ(Occurrences(html, "<table "), 3u);
  EXPECT_NE(two.find("<td >b11</td></tr></table>"), std::string::npos) << two;
}

TEST_F(TSXCReader, RowHeightsComeFromInchStylesUnlessOptimal) {
  const auto doc = LoadTable(Columns(2) + Row(Cell("fixed"), " table:style-name=\"ro1\"") +
                             Row(Cell("optimal"), " table:style-name=\"ro2\"") + Row(Cell("plain")));
  EXPECT_EQ(vyk::RowHeightPx(*doc->FRows.Find(0)), 24);
  // ro2 has a height of 0.1681 inch, about 16 px, but its optimal flag wins. Zero stands for no
  // fixed height, and the tr is then written without a style, so the browser sizes the row by its
  // text.
  EXPECT_EQ(vyk::RowHeightPx(*doc->FRows.Find(1)), 0);
  const std::string html = U8(doc->GetHTML());
  EXPECT_NE(html.find("<tr style=\"height: 24px\"><td style=\"font-size: 10px; color: gray\">1</td><td >fixed</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr ><td style=\"font-size: 10px; color: gray\">2</td><td >optimal</td>"), std::string::npos);
}

TEST_F(TSXCReader, TheWholeTableIsOneLineOfHtml) {
  // The second row has one cell for three columns and is padded with two missing cells. Of the two
  // rows without cells at the end only the first appears in the HTML, as row 3.
  const auto doc =
      LoadTable(Columns(3) + Row(Cell("x &amp; y") + Cell("") + Cell("z")) + Row(Cell("w")) + Row("") + Row(""));
  EXPECT_EQ(U8(doc->GetHTML()),
            "<style> body {font-size: 11px;} td {white-space: pre-wrap} </style> <table style=\"border-collapse: "
            "collapse; table-layout: fixed;width:0px;\"><colgroup><col width=\"50\"/><col width=\"120\"/><col "
            "width=\"120\"/><col width=\"120\"/></colgroup>"
            "<tr ><td style=\"font-size: 10px; color: gray\">1</td><td >x &amp; y</td><td ></td><td >z</td></tr>"
            "<tr ><td style=\"font-size: 10px; color: gray\">2</td><td >w</td><td></td><td></td></tr>"
            "<tr ><td style=\"font-size: 10px; color: gray\">3</td><td></td><td></td><td></td></tr>"
            "</table>");
  EXPECT_EQ(doc->GetPartCount(), 1);
  // The entity is decoded on reading, so the plain text has a bare "&", and the HTML above escapes
  // it again.
  EXPECT_NE(U8(doc->AsText(nullptr)).find("x & y"), std::string::npos);
}

TEST_F(TSXCReader, AContentPartWithoutBodyIsRefusedForItsCause) {
  // The XML is well formed and has styles; only the office:body element is absent, so the refusal
  // comes from that and not from a parse error.
  const std::string noBody = kContentHead + Styles() + "</office:document-content>";
  // The encryption-data element inside the entry of content.xml is what tells this manifest from
  // the plain one below.
  const std::string encrypted = kManifestHead +
                                "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\" "
                                "manifest:size=\"4\"><manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>"
                                "</manifest:file-entry></manifest:manifest>";
  const std::string plain = kManifestHead +
                            "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>"
                            "</manifest:manifest>";
  struct TCase {
    const char* Name;
    std::vector<TZipTestEntry> Entries;
    // Says which of the two exceptions the case must raise: true for EHtOfficeFileEncrypted, false
    // for EHtOfficeFileNoContent.
    bool Encrypted;
  };
  // The manifest only decides which cause is reported. A manifest that can't be parsed, like one
  // that is absent, leads to the message about missing content and raises no error of its own.
  const std::vector<TCase> cases = {
      {"encrypted content", {{"content.xml", "\x01\x02\x03\x04"}, {"META-INF/manifest.xml", encrypted}}, true},
      {"plain manifest, no body", {{"content.xml", noBody}, {"META-INF/manifest.xml", plain}}, false},
      {"no content part", {{"styles.xml", "<x/>"}}, false},
      {"a manifest that is no XML", {{"content.xml", noBody}, {"META-INF/manifest.xml", "<<<"}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // ADD_FAILURE is reached only when the load returns without an exception. Each handler checks
    // the flag as well as the message, so an exception of the wrong one of the two types fails the
    // case too.
    try {
      Load(c.Entries);
      ADD_FAILURE() << "loaded";
    } catch (const vyk::EHtOfficeFileEncrypted& e) {
      EXPECT_TRUE(c.Encrypted);
      EXPECT_STREQ(e.what(), "File is password protected");
    } catch (const vyk::EHtOfficeFileNoContent& e) {
      EXPECT_FALSE(c.Encrypted);
      EXPECT_STREQ(e.what(), "The spreadsheet has no readable content: its content part is missing or damaged.");
    }
  }
}

TEST_F(TSXCReader, ABodyWithoutATableGivesAnEmptyTable) {
  const auto doc = Load({{"content.xml", kContentHead + "<office:body/></office:document-content>"}});
  // An empty body is a valid, empty sheet, unlike a missing body, which is refused. The HTML still
  // has its table with the 50 px column for row numbers.
  EXPECT_EQ(doc->FRows.Extent(), 0);
  EXPECT_NE(U8(doc->GetHTML()).find("<colgroup><col width=\"50\"/></colgroup></table>"), std::string::npos);
}

// The file's repeats and spans are bounded: by the grid, by the document's caps, and
// by the cell budget; trailing repeated empty cells cost nothing.
TEST_F(TSXCReader, HugeRepeatsAndSpansStayWithinTheBounds) {
  struct TCase {
    const char* Name;
    std::string Table;
    int32_t MaxRows;
    int32_t MaxColumns;
    // The exact number of rows expected, or -1 where a case checks only that it stays within
    // kSheetRowLimit.
    int32_t Rows;
    // Counts the columns defined by column elements, not those reached by cells: a row may be
    // wider, as in the second case with 2 columns and kSheetColumnLimit cells.
    int32_t Cols;
    int32_t FirstRowCells;
    // True when something was cut off. A repeat that can't be parsed is read as one and does not
    // count as cut.
    bool Truncated;
  };
  const std::string billionColumns = "<table:table-column table:number-columns-repeated=\"1000000000\"/>";
  // The row span of a billion stores one cell a row, so it ends at kMaxCells rows; the span of 300
  // fits and is kept whole. In the last case the caps are 2 rows and 3 columns: five columns
  // become 3, nine copies of "f" become 3, and the third row with its span of 40 is dropped.
  const std::vector<TCase> cases = {
      {"a billion columns and a trailing billion empty cells",
       billionColumns + Columns(1) + Row(Cell("a") + Cell("", " table:number-columns-repeated=\"1000000000\"")),
       INT32_MAX, INT32_MAX, 1, vyk::kSheetColumnLimit, 1, true},
      {"a billion cells of text", Columns(2) + Row(Cell("b", " table:number-columns-repeated=\"1000000000\"")),
       INT32_MAX, INT32_MAX, 1, 2, vyk::kSheetColumnLimit, true},
      {"a repeat past 64 bits reads as one", Columns(2) + Row(Cell("c", " table:number-columns-repeated=\"99999999999999999999999\"")),
       INT32_MAX, INT32_MAX, 1, 2, 1, false},
      // The covered cells stop at the cell budget, short of the grid's last row.
      {"a billion rows spanned", Columns(2) + Row(Cell("d", " table:number-rows-spanned=\"1000000000\"")), INT32_MAX,
       INT32_MAX, static_cast<int32_t>(TSXCConverter::kMaxCells), 2, 1, true},
      {"a span of 300 rows", Columns(2) + Row(Cell("d", " table:number-rows-spanned=\"300\"")), INT32_MAX,
       INT32_MAX, 300, 2, 1, false},
      {"a billion by a billion span",
       Columns(2) +
           Row(Cell("e", " table:number-rows-spanned=\"1000000000\" table:number-columns-spanned=\"1000000000\"")),
       INT32_MAX, INT32_MAX, -1, 2, vyk::kSheetColumnLimit, true},
      {"the document's caps", Columns(5) + Row(Cell("f", " table:number-columns-repeated=\"9\"")) + Row(Cell("g")) +
                                  Row(Cell("h", " table:number-rows-spanned=\"40\"")),
       2, 3, 2, 3, 3, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto doc = LoadTable(c.Table, c.MaxRows, c.MaxColumns);
    if (c.Rows >= 0) {
      EXPECT_EQ(doc->FRows.Extent(), c.Rows);
    }
    EXPECT_LE(doc->FRows.Extent(), vyk::kSheetRowLimit);
    EXPECT_EQ(static_cast<int32_t>(doc->FCols.size()), c.Cols);
    EXPECT_EQ(doc->FRows.Find(0)->Cells.Count(), c.FirstRowCells);
    EXPECT_EQ(doc->Truncated, c.Truncated);
    const std::u16string html = doc->GetHTML();
    // The limit is 200 x 1048576 = 209715200 UTF-16 units, twice that in bytes. It catches output
    // that grows with the declared span instead of the stored cells.
    EXPECT_LT(html.size(), size_t{200} << 20);
  }
}

TEST_F(TSXCReader, TheConverterObjectReadsThroughTheReaderClass) {
  vyk::TSXCConverterInt converter;
  // Compares addresses, so the converter must name the reader's own class record and not one that
  // merely looks the same.
  EXPECT_EQ(converter.DocumentClass(), &TSXCConverter::ClassInfo);
  const std::string zip = ZipArchiveBytes({{"content.xml", Content(Columns(2) + Row(Cell("hello") + Cell("world")))}});
  platform::TMemoryStream stream(std::vector<uint8_t>(zip.begin(), zip.end()));
  const std::string html = U8(converter.StreamtoHTML(stream, nullptr));
  EXPECT_NE(html.find("<td >hello</td><td >world</td>"), std::string::npos) << html;
}

// sheet.sxc of scripts/generate/sxc_fixtures.py: inch and centimetre column styles,
// a fixed and an optimal row height, a repeat, a merge with its covered cells, entities,
// and trailing repeats of empty cells, columns and rows that add nothing.
TEST_F(TSXCReader, TheFixtureSheetReadsAsOneTable) {
  TSXCConverter doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "sxc" / "sheet.sxc").string()));
  // The trailing repeated columns are kept as definitions, yet the HTML below writes only the four
  // that rows reach.
  EXPECT_EQ(doc.FCols.size(), 256u);
  EXPECT_FALSE(doc.Truncated);
  const std::string html = U8(doc.GetHTML());
  const std::string rowHead = "<td style=\"font-size: 10px; color: gray\">";
  // The comparison starts at the colgroup and so leaves out the style block and the table tag. In
  // row 5 the two covered cells of the merge are left out, "below" stands in column 2, and a
  // missing cell pads column 3.
  EXPECT_EQ(html.substr(html.find("<colgroup>")),
            "<colgroup><col width=\"50\"/><col width=\"48\"/><col width=\"48\"/><col width=\"144\"/><col "
            "width=\"120\"/></colgroup>"
            "<tr style=\"height: 24px\">" + rowHead + "1</td><td >Name</td><td >Qty</td><td >Price</td><td >Note</td></tr>"
            "<tr >" + rowHead + "2</td><td >apple</td><td >3</td><td >1.25</td><td >fresh &amp; red</td></tr>"
            "<tr >" + rowHead + "3</td><td >pear</td><td >b</td><td >b</td><td >b</td></tr>"
            "<tr >" + rowHead + "4</td><td  rowspan=\"2\" colspan=\"2\">merged</td><td >right</td><td >&lt;tag&gt;</td></tr>"
            "<tr >" + rowHead + "5</td><td >below</td><td></td></tr>"
            "<tr >" + rowHead + "6</td><td></td><td></td><td></td><td></td></tr>"
            "</table>");
}

TEST(SxcFuzzCorpus, EveryPackageKeepsTheInvariants) {
  // The lower bound makes the test fail if the replay returns fewer than six, so a corpus that
  // can't be found does not pass unnoticed.
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "sxc", fuzz::SxcForFuzzing), 6);
}

}  // namespace
}  // namespace tests::sheets
