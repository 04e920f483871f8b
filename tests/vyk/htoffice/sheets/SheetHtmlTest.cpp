// A sheet written as HTML and as text: the column group and table width, the classes of
// numbers and texts, merges over hidden rows and columns, trimmed trailing rows, merged
// borders, headers, row heights, drawings, shapes, the column cap and the size limit.
#include "vyk/htoffice/sheets/SheetHtml.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/SheetPrint.h"

namespace tests::sheets {
namespace {

using vyk::TExcelSheet;

std::string Html(TExcelSheet& Sheet) { return U8(Sheet.GetHTML()); }
std::string Text(TExcelSheet& Sheet) { return U8(Sheet.AsText(nullptr)); }

size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

// The text between the first From and the next To after it.
std::string Between(const std::string& Text, const std::string& From, const std::string& To) {
  const size_t start = Text.find(From);
  if (start == std::string::npos) return "(no " + From + ")";
  const size_t end = Text.find(To, start + From.size());
  return Text.substr(start + From.size(), end == std::string::npos ? std::string::npos : end - start - From.size());
}

// MaxHtmlLength lowered for one test.
class TLowHtmlLimit {
 public:
  explicit TLowHtmlLimit(int32_t Limit) : FSaved(vyk::MaxHtmlLength) { vyk::MaxHtmlLength = Limit; }
  ~TLowHtmlLimit() { vyk::MaxHtmlLength = FSaved; }

 private:
  int32_t FSaved;
};

TEST(SheetHtml, TheColumnGroupAndTableWidth) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FIndex = 3;
  sheet.FDefColWidth = 64;
  SetText(sheet, 0, 0, u"a");
  SetText(sheet, 0, 1, u"b");
  sheet.FCols[1].Width = 0;
  EXPECT_EQ(Html(sheet),
            "<table class=\"sheettable\" id=\"sheet3\" style=\"font-size: 11px;border-collapse: collapse; "
            "table-layout: fixed;width:64px;\"><colgroup><col width=\"64\"/><col/></colgroup>"
            "<tr >\r\n<td class=\"x0\">a</td><td class=\"x0 xp\">b</td></tr>\r\n</table>");
  // Widths round halves to even; a table up to 1 pixel wide has no width.
  sheet.FCols[0].Width = 62.5f;
  sheet.FCols[1].Width = 0.125f;
  EXPECT_NE(Html(sheet).find("width:62.62px;\"><colgroup><col width=\"62\"/><col width=\"0\"/>"), std::string::npos);
  sheet.FCols[0].Width = 0.5f;
  sheet.FCols[1].Width = 0.5f;
  EXPECT_NE(Html(sheet).find("table-layout: fixed;\"><colgroup>"), std::string::npos);
}

TEST(SheetHtml, NumbersAlignRightAndTextRunsOnOnlyIntoEmptyNeighbours) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  // A number stands at the right whatever its format's kind (a custom code's 0, a
  // date's 4); a text at the left.
  const struct {
    uint8_t Kind;
    bool Numeric;
    const char16_t* Neighbour;
    const char* Class;
  } kCases[] = {
      {1, false, u"", "x0 xpr"}, {1, false, u"n", "x0 xr"}, {0, false, u"", "x0 xp"}, {0, false, u"n", "x0"},
      {4, false, u"", "x0 xp"},  {4, false, u"n", "x0"},    {0, true, u"", "x0 xpr"},  {0, true, u"n", "x0 xr"},
      {4, true, u"", "x0 xpr"},  {4, true, u"n", "x0 xr"},
  };
  constexpr int32_t kRows = static_cast<int32_t>(std::size(kCases));
  for (int32_t r = 0; r < kRows; ++r) {
    vyk::TExcelCell& cell = SetText(sheet, r, 0, u"1");
    cell.Kind = kCases[r].Kind;
    cell.Numeric = kCases[r].Numeric;
    SetText(sheet, r, 1, kCases[r].Neighbour);
  }
  // A last cell opens up too, and a cell with a drawing.
  SetText(sheet, kRows, 0, u"7").Kind = 1;
  SetText(sheet, kRows + 1, 0, u"8").Html = u"<i></i>";
  SetText(sheet, kRows + 1, 1, u"n");
  const std::string html = Html(sheet);
  size_t at = 0;
  for (int32_t r = 0; r < kRows; ++r) {
    at = html.find("<td class=\"", at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Between(html.substr(at), "<td class=\"", "\""), kCases[r].Class) << r;
    at = html.find("</tr>", at);
  }
  EXPECT_NE(html.find("<td class=\"x0 xpr\">7</td>"), std::string::npos);
  // A cell holding a drawing is the one positioned (xa), for the drawing to stand in it.
  EXPECT_NE(html.find("<td class=\"x0 xp xa\"><div"), std::string::npos);
  EXPECT_EQ(html.find("xa\">7<"), std::string::npos);
}

// A number format's fill fills the cell whatever its alignment: the text before it at
// the left edge, the rest at the right, a box as wide as the room they leave between
// them (holding a fill other than a blank, repeated and clipped); all in the text's flow,
// so that the cell reads in its place. A blank fill at an end only aligns the text, where
// the cell does not already; a text too wide for its cell, or a fill past the text,
// writes the text.
TEST(SheetHtml, AFillPutsItsTextAtBothEdgesOfTheCell) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 120;
  vyk::TExcelCell& money = SetText(sheet, 0, 0, u"$1,234.50");
  money.Kind = 1;
  money.SetFill(1, u' ');
  SetText(sheet, 1, 0, u"12.50").SetFill(0, u'*');
  SetText(sheet, 2, 0, u"7").SetFill(5, u'-');
  SetText(sheet, 3, 0, u"<b>").SetFill(1, u' ');
  SetText(sheet, 4, 0, u"left").SetFill(0, u' ');
  SetText(sheet, 5, 0, u"right").SetFill(5, u' ');
  vyk::TExcelCell& number = SetText(sheet, 6, 0, u"9.5");
  number.Kind = 1;
  number.SetFill(0, u' ');
  const std::string html = Html(sheet);
  const auto gap = [&](const std::string& Before) {
    const std::string from = "<div class=\"xfl\">" + Before + "<span class=\"xfs\" style=\"width:";
    const size_t at = html.find(from);
    return at == std::string::npos ? -1 : std::atoi(html.c_str() + at + from.size());
  };
  // The room of 120 px less the padding and both texts.
  EXPECT_GT(gap("$"), 60) << html;
  EXPECT_LT(gap("$"), 110);
  EXPECT_NE(html.find("px\"></span>1,234.50</div></td>"), std::string::npos) << html;
  const std::string starred = Between(html, "<div class=\"xfl\"><span class=\"xfs\" style=\"width:", "</div>");
  EXPECT_NE(starred.find("px\">****"), std::string::npos) << starred;
  EXPECT_TRUE(starred.ends_with("*</span>12.50")) << starred;
  EXPECT_NE(html.find(">7</td>"), std::string::npos);
  // The parts are escaped as any text is.
  EXPECT_GT(gap("&lt;"), 0);
  EXPECT_NE(html.find("px\"></span>b&gt;</div>"), std::string::npos) << html;
  EXPECT_NE(html.find("<div class=\"xfr\">left</div>"), std::string::npos) << html;
  // Where the cell aligns the text so already, nothing is added: a number to the right,
  // other text to the left.
  EXPECT_NE(html.find(">right</td>"), std::string::npos) << html;
  EXPECT_NE(html.find(">9.5</td>"), std::string::npos) << html;
  // The text keeps no trace of the fill.
  EXPECT_EQ(Text(sheet).substr(0, 10), "$1,234.50 ");
  // Too wide for its cell.
  sheet.FCols[0].Width = 30;
  EXPECT_NE(Html(sheet).find(">$1,234.50</td>"), std::string::npos);
  // And a reused cell given no fill writes plain text again.
  SetText(sheet, 0, 0, u"$1,234.50").SetFill(-1, u' ');
  sheet.FCols[0].Width = 120;
  EXPECT_NE(Html(sheet).find(">$1,234.50</td>"), std::string::npos);
}

// A number format's pad ("_)") is a blank as wide as its character: the character in a
// box drawn without ink, in the text's flow (a fill's parts too), so that a PDF's text
// leaves it out; the sheet's text leaves it out too. A cell that holds no pads writes
// its text as it is, a mark included. Pads count for no line of their own: a number
// that fits its cell without them gets no clipping box.
TEST(SheetHtml, APadIsItsCharacterDrawnWithoutInk) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 120;
  vyk::TExcelCell& padded = SetText(sheet, 0, 0, u"1,234\x1C)");
  padded.Numeric = true;
  padded.SetFill(-1, 0, true);
  SetText(sheet, 1, 0, u"\x1C<$\x1C\U0001F600").SetFill(3, u' ', true);
  SetText(sheet, 2, 0, u"a\x1C)");
  const std::string html = Html(sheet);
  // A padded number keeps to one line.
  EXPECT_NE(html.find("<td class=\"x0 xpr\"><span class=\"xpn\">1,234<span class=\"xpad\">)</span></span></td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<div class=\"xfl\"><span class=\"xpad\">&lt;</span>$<span class=\"xfs\""), std::string::npos)
      << html;
  EXPECT_NE(html.find("</span><span class=\"xpad\">&#x01F600;</span></div>"), std::string::npos) << html;
  EXPECT_NE(html.find(">a\x1C)</td>"), std::string::npos) << html;
  EXPECT_EQ(Text(sheet).substr(0, 9), "1,234 $ a");
  // A column 55 px wide: "123,456" is not near its edge by the estimate, with its pads
  // it would be, and a cell before a filled one would be boxed.
  sheet.FCols[0].Width = 55;
  SetText(sheet, 0, 0, u"\x1C(123,456\x1C)").SetFill(-1, 0, true);
  SetText(sheet, 0, 1, u"n");
  const std::string narrow = Html(sheet);
  EXPECT_NE(narrow.find("<span class=\"xpn\"><span class=\"xpad\">(</span>123,456"), std::string::npos) << narrow;
  EXPECT_EQ(narrow.find("overflow:hidden\"><span class=\"xpn\">"), std::string::npos) << narrow;
}

TEST(SheetHtml, SpansCountOnlyShownColumnsAndRows) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 10;
  Merge(sheet, 0, 0, 1, 3);
  sheet.Cell(0, 0).Text = u"wide";
  sheet.FCols[1].Hidden = true;
  Merge(sheet, 1, 2, 3, 1);
  sheet.Cell(1, 2).Text = u"tall";
  HideRows(sheet, 2, 2);
  const std::string html = Html(sheet);
  EXPECT_NE(html.find("<td class=\"x0 xp\" colspan=\"2\">wide</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td class=\"x0 xp\" rowspan=\"2\">tall</td>"), std::string::npos) << html;
  EXPECT_EQ(Occurrences(html, "<tr "), 3u);  // row 2 is left out
  EXPECT_EQ(Occurrences(html, "<col "), 2u);
  EXPECT_EQ(html.find("colspan=\"3\""), std::string::npos);
}

// Past 1001 rows every trailing empty row goes but one; up to that every row is written.
TEST(SheetHtml, TrailingEmptyRowsOfLongSheetsAreTrimmed) {
  const struct {
    int32_t Rows, DrawingRows;
    size_t Written;
  } kCases[] = {
      {5000, 0, 21}, {900, 0, 102}, {1001, 0, 89}, {1002, 0, 21}, {5000, 100, 101}, {1048576, 0, 21},
  };
  // Up to 1001 rows, the blank last row ends the table, but the blank pages before it
  // are left out: 55 rows under the heading, then 57 a page, give the last page rows
  // 853 .. 899 of 900 and 967 .. 1000 of 1001. A drawing keeps every row under it.
  for (const auto& c : kCases) {
    TPlainDocument doc;
    TExcelSheet sheet(&doc);
    for (int32_t r = 0; r < 20; ++r) SetText(sheet, r, 0, u"x");
    sheet.Cell(c.Rows - 1, 0).Text = u" ";  // blank: the row stays empty
    sheet.FDrawingRows = c.DrawingRows;
    const std::string html = Html(sheet);
    EXPECT_EQ(Occurrences(html, "<tr "), c.Written) << c.Rows << " rows, drawings to " << c.DrawingRows;
  }
}

// A sheet of up to 1001 rows stops one row after the last that shows something: text,
// or an empty cell whose format fills or borders it. Trailing rows of empty cells that
// draw nothing print no pages; a sheet of nothing else starts no page of its own.
TEST(SheetHtml, TrailingRowsOfEmptyCellsThatDrawNothingAreLeftOut) {
  TTestWorkbook book;
  book.FormatCss[3] = u"font-weight:bold;border-top-color:#333399;border-right-width:1px";
  book.FormatCss[4] = u"background-color:#ccffcc";
  book.FormatCss[5] = u"border-bottom:1px solid black";
  book.FormatCss[6] = u"background-color:#ffffff;border-left:none";
  const struct {
    int32_t XF;
    size_t Written;
  } kCases[] = {{vyk::kNoCellXF, 4}, {3, 4}, {4, 41}, {5, 41}, {6, 4}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.XF);
    TExcelSheet sheet(&book);
    for (int32_t r = 0; r < 3; ++r) SetText(sheet, r, 0, u"x");
    for (int32_t r = 3; r < 400; ++r) sheet.Cell(r, 0).XF = 3;
    sheet.Cell(39, 0).XF = static_cast<uint16_t>(c.XF);
    EXPECT_EQ(Occurrences(Html(sheet), "<tr "), c.Written);
  }
  vyk::TExcelSheetList sheets;
  for (const int32_t xf : {0, 3, 0}) {
    sheets.push_back(std::make_unique<TExcelSheet>(&book));
    TExcelSheet& sheet = *sheets.back();
    sheet.FName = U16("s" + std::to_string(sheets.size()));
    if (xf == 0) SetText(sheet, 0, 0, u"x");
    for (int32_t r = 1; r < 300; ++r) sheet.Cell(r, 0).XF = 3;
  }
  const std::string parts = U8(vyk::SheetPartsHTML(book, sheets));
  EXPECT_NE(parts.find("<div class=\"part sheet\"><h2 class=\"sheetname\">s2<"), std::string::npos) << parts;
  EXPECT_NE(parts.find("page-break-before: always\"><h2 class=\"sheetname\">s3<"), std::string::npos) << parts;
  EXPECT_EQ(Occurrences(parts, "page-break-before: always\"><h2"), 1u);
  // s1's and s3's row and the one after each; s2's blank page is left out.
  EXPECT_EQ(Occurrences(parts, "<tr "), 4u);
}

TEST(SheetHtml, AMergedCellTakesTheBordersOfItsFarEdges) {
  TTestWorkbook doc;
  doc.FormatCss = {
      {1, u"border-right:3px solid #000;border-bottom:3px double red;color:blue"},
      {2, u"border-right:1px solid #000;border-right-color:#123456"},
      {3, u"border:2px dotted green;border-top:1px solid"},
      {4, u"border-right: ;border-bottom:1px solid blue"},
  };
  TExcelSheet sheet(&doc);
  Merge(sheet, 0, 0, 1, 3);
  sheet.Cell(0, 0).Text = u"right";
  sheet.Cell(0, 0).XF = 1;
  sheet.Cell(0, 2).XF = 2;
  Merge(sheet, 1, 0, 2, 1);
  sheet.Cell(1, 0).Text = u"down";
  sheet.Cell(1, 0).XF = 1;
  sheet.Cell(2, 0).XF = 3;
  Merge(sheet, 3, 0, 2, 2);
  sheet.Cell(3, 0).Text = u"same";
  sheet.Cell(3, 0).XF = 4;
  sheet.Cell(3, 1).XF = 4;
  sheet.Cell(4, 0).XF = 4;
  sheet.Cell(3, 0).Style = u"color:\"x\"";
  const std::string html = Html(sheet);
  EXPECT_EQ(Between(html, "<td class=\"x1 xp\" style=\"", "\""),
            "border-right:none;border-right:1px solid #000;border-right-color:#123456;");
  EXPECT_NE(html.find("<td class=\"x1 xp\" style=\"border-bottom:none;border-bottom:2px dotted green;\" "
                      "rowspan=\"2\">down</td>"),
            std::string::npos)
      << html;
  // Equal formats at the edges add nothing; the cell's own style is escaped.
  EXPECT_NE(html.find("<td class=\"x4 xp\" style=\"color:&quot;x&quot;\" rowspan=\"2\" colspan=\"2\">same</td>"),
            std::string::npos)
      << html;
  // Each XF's border text is made once per side.
  TTestWorkbook counted;
  counted.FormatCss = doc.FormatCss;
  vyk::TBorderCssCache right, bottom;
  TExcelSheet other(&counted);
  for (int i = 0; i < 3; ++i) vyk::XFBorderCss(other, 2, vyk::TSheetBorderSide::Right, right);
  EXPECT_EQ(U8(vyk::XFBorderCss(other, 4, vyk::TSheetBorderSide::Right, right)), "border-right:none;");
  EXPECT_EQ(U8(vyk::XFBorderCss(other, 4, vyk::TSheetBorderSide::Bottom, bottom)),
            "border-bottom:none;border-bottom:1px solid blue;");
  EXPECT_EQ(counted.Asked, (std::vector<int32_t>{2, 4, 4}));
  // A format index far past any table is no allocation of its own.
  EXPECT_EQ(U8(vyk::XFBorderCss(other, INT32_MAX, vyk::TSheetBorderSide::Right, right)), "border-right:none;");
  EXPECT_EQ(right.size(), 3u);
}

// A merged cell lifted out of a hidden row takes the right edge of its first row and
// the bottom edge its destination had.
TEST(SheetHtml, ALiftedMergeTakesItsEdgesFromItsSourceAndAnchor) {
  TTestWorkbook doc;
  doc.FormatCss = {{1, u"border-right:1px solid"}, {2, u"border-right:4px solid"}, {3, u"border-bottom:5px solid"}};
  TExcelSheet sheet(&doc);
  Merge(sheet, 0, 0, 2, 2);
  sheet.Cell(0, 0).Text = u"lifted";
  sheet.Cell(0, 0).XF = 1;
  sheet.Cell(0, 1).XF = 2;
  sheet.Cell(1, 0).XF = 3;
  HideRows(sheet, 0, 0);
  sheet.LiftMergedCells();
  EXPECT_EQ(Between(Html(sheet), "<td class=\"x1 xp\" style=\"", "\""),
            "border-right:none;border-right:4px solid;border-bottom:none;border-bottom:5px solid;");
}

TEST(SheetHtml, HeadersNumberTheRowsInGrey) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FShowHeaders = true;
  SetText(sheet, 0, 0, u"a");
  SetText(sheet, 2, 0, u"c");
  HideRows(sheet, 1, 1);
  const std::string html = Html(sheet);
  EXPECT_NE(html.find("table-layout: fixed;\" border=\"1\" bordercolor=\"#eee\"><colgroup><col width=\"50\"/><col/>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr >\r\n<td style=\"font-size: 10px; color: gray\">1</td><td class=\"x0 xp\">a</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td style=\"font-size: 10px; color: gray\">3</td>"), std::string::npos);
  // The column letters head the table, above the first row, once (the pages repeat them).
  const std::string heading = "<td style=\"font-size: 10px; color: gray; text-align: center\">";
  EXPECT_NE(html.find("</colgroup><thead><tr >\r\n" + heading + "</td>" + heading + "A</td></tr>\r\n</thead><tbody><tr >"),
            std::string::npos)
      << html;
  EXPECT_EQ(Occurrences(html, "color: gray"), 4u);
  EXPECT_EQ(Occurrences(html, "<thead>"), 1u);
  // Hidden columns have no letter; those past Z take two.
  SetText(sheet, 0, 27, u"ab");
  for (vyk::TExcelCol& col : sheet.FCols) col.Width = 10;
  sheet.FCols[1].Hidden = true;
  const std::string wide = Html(sheet);
  EXPECT_NE(wide.find(heading + "A</td>" + heading + "C</td>"), std::string::npos) << wide;
  EXPECT_NE(wide.find(heading + "Z</td>" + heading + "AA</td>" + heading + "AB</td>"), std::string::npos) << wide;
  // Without headings, neither letters nor numbers.
  sheet.FShowHeaders = false;
  EXPECT_EQ(Occurrences(Html(sheet), "color: gray"), 0u);
}

TEST(SheetPrint, ColumnLettersOfTheGrid) {
  EXPECT_EQ(U8(vyk::SheetColumnLetters(0)), "A");
  EXPECT_EQ(U8(vyk::SheetColumnLetters(25)), "Z");
  EXPECT_EQ(U8(vyk::SheetColumnLetters(26)), "AA");
  EXPECT_EQ(U8(vyk::SheetColumnLetters(701)), "ZZ");
  EXPECT_EQ(U8(vyk::SheetColumnLetters(702)), "AAA");
  EXPECT_EQ(U8(vyk::SheetColumnLetters(16383)), "XFD");
  EXPECT_EQ(U8(vyk::SheetColumnLetters(-5)), "A");
}

TEST(SheetHtml, RowHeightsAgainstTheDefault) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FIndex = 2;
  sheet.FDefRowHeight = 20;
  const int32_t kPx[] = {0, 10, 20, 30};
  for (int32_t r = 0; r < 4; ++r) {
    SetText(sheet, r, 0, u"x");
    vyk::SetRowHeightPx(sheet.FRows.Ensure(r), kPx[r]);
  }
  const std::string html = Html(sheet);
  EXPECT_TRUE(html.starts_with("<style> #sheet2 tr {height:20px}</style><table")) << html;
  EXPECT_EQ(Occurrences(html, "<tr >"), 2u);  // no height, and the default one
  EXPECT_NE(html.find("<tr style=\"min-height:0px;height:10px\">\r\n"), std::string::npos);
  EXPECT_NE(html.find("<tr style=\"height:30px\">\r\n"), std::string::npos);
}

// A row keeps its height: a text that would need more lines than its cell's rows hold
// is written in a box of their height (less the cell's padding) that clips it; one line,
// or lines that fit, are written as they are.
TEST(SheetHtml, TextTallerThanItsRowsIsClippedToThem) {
  const std::u16string kLong(200, u'w');
  const struct {
    const char* Name;
    std::u16string Text;
    const char16_t* Neighbour;  // a filled neighbour keeps a plain cell from running on
    int32_t RowPx, NextRowPx, RowSpan;
    const char16_t* Css;  // the cell format's
    const char* Box;      // the box's opening tag, "" when none
  } kCases[] = {
      {"wraps: clipped", kLong, u"n", 20, 0, 1, u"", "<div style=\"height:18px;overflow:hidden\">"},
      {"the row's own height", kLong, u"n", 60, 0, 1, u"", "<div style=\"height:58px;overflow:hidden\">"},
      {"the sheet's plain height", kLong, u"n", 0, 0, 1, u"", "<div style=\"height:15px;overflow:hidden\">"},
      {"two rows of a merge", kLong, u"n", 20, 30, 2, u"", "<div style=\"height:48px;overflow:hidden\">"},
      {"fits its tall row", kLong, u"n", 400, 0, 1, u"", ""},
      {"short", u"ab", u"n", 20, 0, 1, u"", ""},
      // One line near the cell's edge might wrap into a second the row has no room for.
      {"near its edge", u"KeyNotFound", u"n", 20, 0, 1, u"", "<div style=\"height:18px;overflow:hidden\">"},
      {"near its edge, room for two", u"KeyNotFound", u"n", 40, 0, 1, u"", ""},
      {"near its edge, the format says", u"KeyNotFound", u"n", 20, 0, 1, u"white-space:pre-wrap", ""},
      // (in the band: text cut at a band's edge is boxed to it)
      {"runs on, one line", std::u16string(30, u'w'), u"", 20, 0, 1, u"", ""},
      {"runs on, lines", u"a\nb\nc", u"", 20, 0, 1, u"", "<div style=\"height:18px;overflow:hidden\">"},
      {"format wraps", kLong, u"", 20, 0, 1, u"white-space:pre-wrap", "<div style=\"height:18px;overflow:hidden\">"},
      {"format keeps one line", kLong, u"n", 20, 0, 1, u"white-space:nowrap", ""},
      {"large font", std::u16string(20, u'w'), u"n", 20, 0, 1, u"font-size:30pt", "<div style=\"height:18px;overflow:hidden\">"},
  };
  for (const auto& c : kCases) {
    TTestWorkbook book;
    book.FormatCss[1] = c.Css;
    TExcelSheet sheet(&book);
    sheet.FDefColWidth = 64;
    SetText(sheet, 0, 0, c.Text).XF = 1;
    SetText(sheet, 0, 1, c.Neighbour).XF = 0;
    SetText(sheet, 1, 1, u"below").XF = 0;
    if (c.RowSpan > 1) Merge(sheet, 0, 0, c.RowSpan, 1);
    if (c.RowPx) vyk::SetRowHeightPx(sheet.FRows.Ensure(0), c.RowPx);
    if (c.NextRowPx) vyk::SetRowHeightPx(sheet.FRows.Ensure(1), c.NextRowPx);
    const std::string html = Html(sheet);
    const std::string text = U8(c.Text);
    const size_t at = html.find(text);
    ASSERT_NE(at, std::string::npos) << c.Name;
    const std::string box = c.Box;
    if (box.empty()) {
      EXPECT_EQ(html.find("overflow:hidden"), std::string::npos) << c.Name << "\n" << html;
    } else {
      EXPECT_EQ(html.substr(at - box.size(), box.size()), box) << c.Name << "\n" << html;
      EXPECT_EQ(html.substr(at + text.size(), 11), "</div></td>") << c.Name;
    }
  }
  // Wrapped text in a column narrower than a character breaks after every one of them.
  TTestWorkbook book;
  book.FormatCss[1] = u"white-space:pre-wrap";
  TExcelSheet narrow(&book);
  narrow.FDefColWidth = 64;
  SetText(narrow, 0, 0, u"n");
  SetText(narrow, 0, 1, u"Last Run").XF = 1;
  narrow.FCols[1].Width = 1;
  vyk::SetRowHeightPx(narrow.FRows.Ensure(0), 19);
  const std::string html = Html(narrow);
  EXPECT_NE(html.find("<div style=\"height:17px;overflow:hidden\">Last Run</div>"), std::string::npos) << html;
}

// A manual page break ends the table: the rows below it go on in a table of the same
// band that starts a page. A break above a hidden row stands above the next shown one;
// a sheet fitted to pages prints without its breaks.
TEST(SheetHtml, ManualPageBreaksStartANewTable) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 40;
  for (int32_t r = 0; r < 6; ++r) SetText(sheet, r, 0, U16("r" + std::to_string(r)));
  HideRows(sheet, 4, 4);
  for (const int32_t row : {2, 4, 0, 2, 9}) sheet.AddRowBreak(row);
  EXPECT_EQ(sheet.FRowBreaks, (std::vector<int32_t>{2, 4, 9}));
  const std::string html = Html(sheet);
  EXPECT_EQ(Occurrences(html, "<table "), 3u) << html;
  EXPECT_EQ(Occurrences(html, "page-break-before: always;"), 2u);
  EXPECT_EQ(Occurrences(html, "</table>"), 3u);
  const size_t second = html.find("page-break-before: always;");
  const size_t third = html.find("page-break-before: always;", second + 1);
  EXPECT_LT(html.find(">r1<"), second);
  EXPECT_LT(second, html.find(">r2<"));
  EXPECT_LT(html.find(">r3<"), third);
  EXPECT_LT(third, html.find(">r5<"));
  EXPECT_NE(html.find("table-layout: fixed;page-break-before: always;width:40px;\"><colgroup><col width=\"40\"/>"),
            std::string::npos);

  sheet.FFitToPage = true;
  EXPECT_EQ(Occurrences(Html(sheet), "<table "), 1u);
}

// The text of a row's last filled cell runs on over the columns after the last one in
// use, and those columns are written (at the sheet's plain width past its own), unless
// the text wraps, is aligned right or centred, or is a number.
TEST(SheetHtml, TextRunningOnPastTheLastColumnWritesTheColumnsItReaches) {
  const std::u16string kLong(40, u'w');
  // Measured in the face the page draws it in (the estimate, 0.42 of the size a
  // character, would take 185 pixels and reach 3 columns).
  const double measured = vyk::FontListTextWidthPx(u"Times New Roman", 11 * 72.0 / 96, false, false, kLong);
  ASSERT_GT(measured, 300) << "Times New Roman or its stand-in is not installed";
  const size_t reached = static_cast<size_t>(std::ceil((measured - 40) / 64));
  const struct {
    const char* Name;
    const char16_t* Css;
    bool Numeric;
    size_t Cols;
  } kCases[] = {
      {"runs on", u"", false, 2 + reached},
      {"wraps", u"white-space:pre-wrap", false, 2},
      {"keeps one line", u"white-space:pre", false, 2 + reached},
      {"right", u"text-align:right", false, 2},
      {"centred", u"text-align:center", false, 2},
      {"a number", u"", true, 2},
  };
  for (const auto& c : kCases) {
    TTestWorkbook book;
    book.FormatCss[1] = c.Css;
    TExcelSheet sheet(&book);
    sheet.FDefColWidth = 40;
    SetText(sheet, 0, 0, u"a").XF = 0;
    vyk::TExcelCell& cell = SetText(sheet, 0, 1, kLong);
    cell.XF = 1;
    cell.Numeric = c.Numeric;
    sheet.FDefColWidth = 64;  // the columns made now are the plain ones
    const std::string html = Html(sheet);
    EXPECT_EQ(Occurrences(html, "<col "), c.Cols) << c.Name << "\n" << html;
    if (c.Cols > 2) {
      // What passes the cell's 40 pixels runs on over plain columns of 64.
      std::string cols = "<col width=\"40\"/><col width=\"40\"/>";
      for (size_t k = 0; k < reached; ++k) cols += "<col width=\"64\"/>";
      EXPECT_NE(html.find(cols + "</colgroup>"), std::string::npos) << c.Name << "\n" << html;
      ASSERT_EQ(sheet.FSpills.size(), 1u);
      EXPECT_EQ(sheet.FSpills[0].FirstCol, 1);
      EXPECT_EQ(sheet.FSpills[0].LastCol, static_cast<int32_t>(1 + reached));
      EXPECT_EQ(Occurrences(html, "<td class=\"x0\"></td>"), reached) << c.Name;
    } else {
      EXPECT_TRUE(sheet.FSpills.empty()) << c.Name;
    }
  }
}

// Text running on into a later band of columns goes on there: the band's first cell
// spans the columns it reaches and holds the text moved left by what showed before.
TEST(SheetHtml, TextRunningOnIntoALaterBandGoesOnThere) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 600;
  sheet.FPageSize = u"A4 portrait";
  SetText(sheet, 0, 0, std::u16string(300, u'x'));  // 1386 pixels
  SetText(sheet, 1, 0, u"short");
  sheet.FDefColWidth = 64;
  const std::string html = Html(sheet);
  EXPECT_EQ(Occurrences(html, "<table "), 3u) << html;
  const std::string text(300, 'x');
  const size_t band2 = html.find("id=\"sheet0-1\"");
  ASSERT_NE(band2, std::string::npos);
  const size_t moved = html.find("<div style=\"white-space:pre;margin-left:-600px\">" + text + "</div></td>");
  EXPECT_GT(moved, band2) << html;
  EXPECT_NE(html.rfind("colspan=\"", moved), std::string::npos);
  EXPECT_NE(html.find("margin-left:-", html.find("id=\"sheet0-2\"")), std::string::npos);
  EXPECT_EQ(Occurrences(html, text), 3u);
}

// Text running on over empty cells of the used range into a later band goes on there
// too, in a cell up to the next filled one, and keeps the band's page that shows
// nothing else; the band it starts in cuts it at its edge. Text that meets a filled
// cell, or a merge, stops there.
TEST(SheetHtml, TextRunningOnInsideTheUsedRangeGoesOnInTheLaterBand) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 600;
  sheet.FPageSize = u"A4 portrait";
  const std::u16string kLong(150, u'x');  // about 825 pixels
  SetText(sheet, 1, 0, kLong);
  SetText(sheet, 1, 1, u"stops");  // row 1's text stops at this cell
  SetText(sheet, 2, 0, kLong);
  Merge(sheet, 2, 1, 2, 1);  // ... and row 2's at a merge
  // Row 120 is on the third page (48 rows of 20 pixels a page), where nothing else of
  // column 1 shows; the second shows nothing there.
  SetText(sheet, 120, 0, kLong);
  const std::string html = Html(sheet);
  // Each band leaves out its blank second page.
  ASSERT_EQ(Occurrences(html, "<table "), 4u) << html;
  const std::string text = U8(kLong);
  const size_t band2 = html.find("id=\"sheet0-1\"");
  ASSERT_NE(band2, std::string::npos) << html;
  // Band 1 (column 0) boxes row 120's text to its edge, less the cell's padding.
  EXPECT_NE(html.find("<div style=\"width:599px;overflow:hidden\">" + text + "</div>"), std::string::npos)
      << html;
  EXPECT_EQ(Occurrences(html.substr(0, band2), "width:599px"), 1u);
  // Band 2 (column 1) goes on with it on a page of its own: its second table.
  const size_t page2 = html.find("<table ", band2);
  ASSERT_NE(page2, std::string::npos) << html;
  const std::string second = html.substr(page2);
  EXPECT_NE(second.find("page-break-before: always;"), std::string::npos);
  EXPECT_NE(second.find("<tr >\r\n<td class=\"x0\"><div style=\"white-space:pre;margin-left:-600px\">" + text +
                        "</div></td></tr>"),
            std::string::npos)
      << second;
  EXPECT_EQ(Occurrences(html, "margin-left:-"), 1u);
  EXPECT_NE(html.find("stops", band2), std::string::npos);
  ASSERT_EQ(sheet.FSpills.size(), 1u);
  EXPECT_EQ(sheet.FSpills[0].Row, 120);
  EXPECT_EQ(sheet.FSpills[0].LastCol, 1);
}

// A merge of empty cells whose format draws nothing prints nothing: the rows after the
// last one that shows something are not written for it. One whose format draws (a
// border), or that holds text, keeps its row.
TEST(SheetHtml, AnEmptyMergeThatDrawsNothingKeepsNoRow) {
  const struct {
    const char* Name;
    const char16_t* Css;  // the merge's format
    const char16_t* Text;
    size_t Rows;
  } kCases[] = {
      {"draws nothing", u"", u"", 2},
      {"a border", u"border-bottom:1px solid black", u"", 101},
      {"text", u"", u"m", 101},
  };
  for (const auto& c : kCases) {
    TTestWorkbook book;
    book.FormatCss[1] = c.Css;
    TExcelSheet sheet(&book);
    sheet.FDefColWidth = 64;
    SetText(sheet, 0, 0, u"a").XF = 0;
    SetText(sheet, 100, 0, c.Text).XF = 1;
    Merge(sheet, 100, 0, 1, 2);
    EXPECT_EQ(Occurrences(Html(sheet), "<tr "), c.Rows) << c.Name;
  }
}

// A later band whose only content lies in hidden rows, or that holds only empty merges,
// prints no page: no table of it is written (it was an empty table opening a page).
TEST(SheetHtml, ALaterBandThatShowsNothingWritesNoTable) {
  for (const bool merge : {false, true}) {
    TPlainDocument doc;
    TExcelSheet sheet(&doc);
    sheet.FDefColWidth = 600;
    sheet.FPageSize = u"A4 portrait";
    SetText(sheet, 0, 0, u"a");
    SetText(sheet, 5, 0, u"b");
    if (merge) {
      Merge(sheet, 3, 1, 1, 2);
    } else {
      SetText(sheet, 3, 1, u"hidden");
      sheet.FRows.Ensure(3).Flags |= 0x20;
    }
    const std::string html = Html(sheet);
    EXPECT_EQ(Occurrences(html, "<table "), 1u) << (merge ? "merge" : "hidden") << "\n" << html;
    EXPECT_EQ(html.find("sheet0-1"), std::string::npos);
  }
}

// A band that holds nothing of its own, only text running on from the left, prints the
// rows the text shows on: the fills of its cells do not make it print every page (a
// spreadsheet leaves the band's other pages out), while a band with text of its own
// prints its filled rows.
TEST(SheetHtml, ABandOfRunOnTextOnlyPrintsItsTextsPage) {
  for (const bool own : {false, true}) {
    TTestWorkbook book;
    book.FormatCss[1] = u"background-color:#ccffcc";
    TExcelSheet sheet(&book);
    sheet.FDefColWidth = 600;
    sheet.FPageSize = u"A4 portrait";
    SetText(sheet, 0, 0, std::u16string(150, u'x')).XF = 0;  // about 825 pixels
    for (int32_t r = 0; r < 200; ++r) {
      vyk::TExcelCell& filled = sheet.Cell(r, 1);
      filled.XF = 1;
    }
    SetText(sheet, 0, 2, u"z").XF = 0;  // the used range reaches column 2
    if (own) SetText(sheet, 150, 1, u"own").XF = 1;
    const std::string html = Html(sheet);
    const size_t band2 = html.find("id=\"sheet0-1\"");
    const size_t band3 = html.find("id=\"sheet0-2\"");
    ASSERT_NE(band2, std::string::npos) << html;
    ASSERT_NE(band3, std::string::npos) << html;
    const std::string second = html.substr(band2, band3 - band2);
    EXPECT_NE(second.find("margin-left:-600px"), std::string::npos);
    // The run-on text's row only, or all 200 filled rows.
    EXPECT_EQ(Occurrences(second, "<tr "), own ? 200u : 1u) << (own ? "own text" : "run-on only");
  }
}

// A later band leaves out the pages on which none of its columns shows anything, paged
// as the first band is (an A4 portrait page takes 48 rows of 20 pixels), and the rows
// after them start a page.
TEST(SheetHtml, ALaterBandPrintsNoBlankPage) {
  const struct {
    const char* Name;
    std::vector<int32_t> Filled;  // rows of the second column holding text
    std::vector<size_t> Tables;   // rows of each of the second band's tables
    // Printed headings: a row of column letters heads every page (and each table), and
    // a pixel of border lies between rows, so a page holds fewer rows.
    bool Headings = false;
  } kCases[] = {
      {"pages 2 and 3 blank", {10, 150}, {48, 7}},
      {"only the last page", {150}, {7}},
      {"none blank", {10, 60, 100}, {101}},
      {"first, third and fifth", {0, 96, 192}, {48, 48, 1}},
      {"a merge reaching a page", {}, {48, 1}},
      {"headings: pages 2 and 3 blank", {10, 150}, {46, 17}, true},
  };
  for (const auto& c : kCases) {
    TPlainDocument doc;
    TExcelSheet sheet(&doc);
    sheet.FDefColWidth = 600;
    sheet.FDefRowHeight = 20;
    sheet.FPageSize = u"A4 portrait";
    sheet.FShowHeaders = c.Headings;
    for (int32_t r = 0; r < 200; ++r) SetText(sheet, r, 0, u"a" + U16(std::to_string(r)));
    for (const int32_t r : c.Filled) SetText(sheet, r, 1, u"b" + U16(std::to_string(r)));
    if (c.Filled.empty()) {
      // A merge from the first band over rows 40 .. 44 shows on the first page only.
      Merge(sheet, 40, 0, 5, 2);
      SetText(sheet, 96, 1, u"b96");
    }
    const std::string html = Html(sheet);
    std::vector<size_t> tables;
    for (size_t at = html.find("id=\"sheet0-1\""); at != std::string::npos; at = html.find("id=\"sheet0-1\"", at + 1))
      tables.push_back(Occurrences(Between(html.substr(at), ">", "</table>"), "<tr "));
    EXPECT_EQ(tables, c.Tables) << c.Name << "\n" << html;
    // Every later table of the band starts a page; nothing that shows is lost.
    EXPECT_EQ(Occurrences(html, "page-break-before: always;"), c.Tables.size()) << c.Name;
    for (const int32_t r : c.Filled) EXPECT_NE(html.find(">b" + std::to_string(r) + "<"), std::string::npos) << c.Name;
    // The first band keeps all its rows.
    EXPECT_EQ(Occurrences(Between(html, "id=\"sheet0\"", "</table>"), "<tr "), c.Headings ? 201u : 200u) << c.Name;
  }
}

TEST(SheetHtml, PageNameDrawingLayerAndShapes) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FPageSize = u"A4 landscape";
  sheet.FName = u"Q1 & Q2 <draft>";
  sheet.FDrawingHTML = u"<svg></svg>";
  auto shapes = std::make_unique<TRecordingShapes>();
  shapes->Markup = {u"<div shape-id=\"1\"></div>", u"", u"<div shape-id=\"3\"></div>"};
  TRecordingShapes& recorded = *shapes;
  sheet.FShapes = std::move(shapes);
  SetText(sheet, 0, 0, u"<b>&");
  const std::string html = Html(sheet);
  EXPECT_TRUE(html.starts_with("<doc-section size=\"A4 landscape\" margins=\"40px 27px 72px 27px\"></doc-section>"
                               "<h2 class=\"sheetname\">Q1 &amp; Q2 &lt;draft&gt;</h2>"
                               "<div style=\"position:absolute\"><svg></svg></div><table "))
      << html;
  EXPECT_NE(html.find(">&lt;b&gt;&amp;</td>"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</table><div shape-id=\"1\"></div><div shape-id=\"3\"></div>")) << html;
  ASSERT_EQ(recorded.Calls.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorded.Calls[i].first, &sheet);
    EXPECT_EQ(recorded.Calls[i].second, i);
  }
}

TEST(SheetHtml, DrawingsSitInTheCellThatHoldsThem) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 50;
  Merge(sheet, 0, 0, 1, 3);
  vyk::TExcelCell& own = sheet.Cell(0, 0);
  own.Html = u"<img id=\"a\">";
  own.HtmlCols = 2;
  own.HtmlRows = 3;
  vyk::TExcelCell& inner = sheet.Cell(0, 2);
  inner.Html = u"<img id=\"b\">";
  inner.HtmlCols = 1;
  inner.HtmlRows = 1;
  vyk::SetRowHeightPx(sheet.FRows.Ensure(0), 30);
  vyk::SetRowHeightPx(sheet.FRows.Ensure(1), 4);
  HideRows(sheet, 2, 2);
  SetText(sheet, 3, 0, u"below");
  const std::string html = Html(sheet);
  // Rows 0 to 2: 30, then at least 16, and the hidden row not at all.
  EXPECT_NE(html.find("<div style=\"position:absolute;width:100px;height:46px;left:0px;top:0px;\"><img id=\"a\"></div>"
                      "<div style=\"position:absolute;width:50px;height:30px;left:100px;top:0px;\"><img id=\"b\"></div>"
                      "</td>"),
            std::string::npos)
      << html;
  // Every drawing adds its inner text and a blank, an empty one too.
  EXPECT_EQ(U8(sheet.AsText(nullptr)), "   below ");
}

TEST(SheetHtml, TheColumnCapCutsColumnsAndMarksTheDocument) {
  TPlainDocument doc;
  doc.MaxColumns = 2;
  TExcelSheet sheet(&doc);
  for (int32_t c = 0; c < 5; ++c) SetText(sheet, 0, c, U16(std::to_string(c)));
  const std::string html = Html(sheet);
  EXPECT_TRUE(doc.Truncated);
  EXPECT_EQ(Occurrences(html, "<td "), 2u);
  EXPECT_EQ(Occurrences(html, "<col"), 3u);  // colgroup and two columns
  // The text has no column cap.
  EXPECT_EQ(Text(sheet), "0 1 2 3 4 ");
}

TEST(SheetHtml, EmptyColumnsAfterTheLastCellAreWrittenWithTheirFormat) {
  TTestWorkbook doc;
  doc.DefaultXF = 15;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 3, u"d");
  sheet.FCols[2].XF = 8;
  SetText(sheet, 1, 0, u"a");
  sheet.FRowCount = 3;
  const std::string html = Html(sheet);
  EXPECT_NE(html.find("<td class=\"x15 xp\">a</td><td class=\"x15\"></td><td class=\"x8\"></td><td class=\"x15\"></td>"),
            std::string::npos)
      << html;
  // Row 2 was never made: an empty row of the same columns.
  EXPECT_NE(html.find("<tr >\r\n<td class=\"x15\"></td><td class=\"x15\"></td><td class=\"x8\"></td><td "
                      "class=\"x15\"></td></tr>\r\n</table>"),
            std::string::npos)
      << html;
}

// Rows hidden unless a record says otherwise: only the rows with records are written,
// whatever the row count.
TEST(SheetHtml, OnlyRowsThatExistAreVisited) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FRowsHidden = true;
  SetText(sheet, 10, 0, u"ten");
  SetText(sheet, 1000000, 1, u"million");
  sheet.FRows.Ensure(10).Defined = true;
  sheet.FRows.Ensure(1000000).Defined = true;
  sheet.SetRowCount(1048576);
  const std::string html = Html(sheet);
  EXPECT_EQ(Occurrences(html, "<tr "), 2u);
  EXPECT_EQ(Text(sheet), "ten  million ");
}

// Runs of hidden columns are passed in one step: a cell in a hidden column whose merge
// reaches a shown one still opens, and a drawing in a hidden covered column still shows.
// A cell format's text rotation turns its text in a box as large as the cell (its
// column's width by its row's height, less the padding): counterclockwise from the
// bottom left, clockwise from the top left, aligned along the line by the vertical
// alignment; 255 stacks the letters upright, one a line. The text stays whole.
TEST(SheetHtml, TurnedTextStandsInABoxAsLargeAsItsCell) {
  TTestWorkbook doc;
  doc.FormatCss = {{1, u"vertical-align:bottom"}, {2, u"vertical-align:bottom"}, {3, u"vertical-align:top"},
                   {4, u"text-align:center"}, {5, u"vertical-align:bottom"}};
  doc.Rotations = {{1, 90}, {2, 180}, {3, 180}, {4, 255}, {5, 45}};
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 30;
  struct TCase {
    int32_t XF;
    const char* Text;
    const char* Box;
  } kCases[] = {
      {1, "Up", "<div style=\"width:28px;height:98px;overflow:hidden\"><div style=\"width:98px;white-space:pre;"
                "text-align:left;transform-origin:0 0;transform:translate(0px,98px) rotate(-90deg)\">Up</div></div>"},
      {2, "Down", "<div style=\"width:28px;height:98px;overflow:hidden\"><div style=\"width:98px;white-space:pre;"
                  "text-align:right;transform-origin:0 0;transform:translate(13px,0px) rotate(90deg)\">Down</div></div>"},
      {3, "Top", "<div style=\"width:28px;height:98px;overflow:hidden\"><div style=\"width:98px;white-space:pre;"
                 "text-align:left;transform-origin:0 0;transform:translate(13px,0px) rotate(90deg)\">Top</div></div>"},
      {4, "Tall", "<div style=\"width:28px;height:98px;overflow:hidden\"><div style=\"white-space:pre;line-height:1;"
                  "text-align:center\">T\nA\n&amp;\nl</div></div>"},
      {5, "Half", "<div style=\"width:28px;height:98px;overflow:hidden\"><div style=\"width:40px;white-space:pre;"
                  "text-align:left;transform-origin:0 0;transform:translate(0px,98px) rotate(-45deg)\">Half</div></div>"},
  };
  for (int32_t c = 0; c < 5; ++c) {
    vyk::TExcelCell& cell = SetText(sheet, 0, c, kCases[c].XF == 4 ? u"TA&l" : platform::Utf8ToString(kCases[c].Text));
    cell.XF = static_cast<uint16_t>(kCases[c].XF);
  }
  vyk::SetRowHeightPx(sheet.FRows.Ensure(0), 100);
  const std::string html = Html(sheet);
  for (const TCase& c : kCases) EXPECT_NE(html.find(c.Box), std::string::npos) << c.Text << "\n" << html;
  // The text reads as it stands.
  EXPECT_EQ(Text(sheet), "Up Down Top TA&l Half ");
  // Without a rotation the cell writes its text as before.
  doc.Rotations.clear();
  EXPECT_EQ(Html(sheet).find("rotate("), std::string::npos);
}

// A sheet that prints its grid lines marks its tables, whose class rule draws a thin
// line round every cell; the cell formats' own borders stand over it.
TEST(SheetHtml, GridLinesMarkTheTables) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 0, u"a");
  EXPECT_NE(Html(sheet).find("<table class=\"sheettable\" id=\"sheet0\""), std::string::npos);
  sheet.FGridLines = true;
  EXPECT_NE(Html(sheet).find("<table class=\"sheettable xg\" id=\"sheet0\""), std::string::npos) << Html(sheet);
}

// General writes a whole number in all its digits; one of twelve or more digits in a
// column too narrow for them takes the scientific form General shows there. A wide
// column, a shorter number, a text of digits and another format's digits keep theirs.
TEST(SheetHtml, ALongWholeNumberInANarrowColumnTakesTheScientificForm) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 64;
  const auto number = [&](int32_t C, const char16_t* Text, double Value, bool Numeric = true) {
    vyk::TExcelCell& cell = SetText(sheet, 0, C, Text);
    cell.Value = Value;
    cell.Numeric = Numeric;
  };
  number(0, u"123456789012345", 123456789012345.0);
  number(1, u"123456789012345", 123456789012345.0);
  number(2, u"12345678901", 12345678901.0);
  number(3, u"123456789012345", 123456789012345.0, false);
  number(4, u"-123456789012.5", -123456789012.5);
  sheet.FCols[1].Width = 400;
  const std::string html = Html(sheet);
  EXPECT_NE(html.find(">1.23457E+14</"), std::string::npos) << html;
  EXPECT_NE(html.find(">123456789012345</td>"), std::string::npos) << html;
  EXPECT_NE(html.find(">12345678901</"), std::string::npos) << html;
  // With as many decimals as the column holds.
  EXPECT_NE(html.find(">-1.2346E+11</"), std::string::npos) << html;
  EXPECT_EQ(U8(vyk::SheetGeneralScientificText(123456789012345.0)), "1.23457E+14");
  EXPECT_EQ(U8(vyk::SheetGeneralScientificText(123456789012345.0, 1)), "1.2E+14");
  EXPECT_EQ(U8(vyk::SheetGeneralScientificText(123456789012345.0, 0)), "1E+14");
  EXPECT_EQ(Occurrences(html, "E+14"), 1u);
  // The text keeps every digit.
  EXPECT_EQ(Text(sheet).substr(0, 16), "123456789012345 ");
}

TEST(SheetHtml, RunsOfHiddenColumnsLoseNoCell) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 10;
  Merge(sheet, 0, 0, 1, 4);
  SetText(sheet, 0, 0, u"a");
  vyk::TExcelCell& drawn = sheet.Cell(0, 2);
  drawn.Html = u"<i>pic</i>";
  drawn.HtmlCols = 1;
  drawn.HtmlRows = 1;
  Merge(sheet, 1, 5, 1, 5);
  SetText(sheet, 1, 5, u"reaches");
  SetText(sheet, 2, 9, u"last");
  SetText(sheet, 2, 3, u"hidden");
  for (int32_t c = 1; c <= 8; ++c) sheet.FCols[c].Hidden = true;
  sheet.FCols[9].Width = 40;  // "last" fits: it runs on over no column
  const std::string html = Html(sheet);
  // The drawing in the merge that holds "a" is placed from the empty cell after it, still
  // 20 px from the row's start: that cell starts at 10 px, past the one shown column.
  EXPECT_NE(html.find("<tr >\r\n<td class=\"x0 xp\">a</td><td class=\"x0 xa\" style=\"overflow:visible\"><div "
                      "style=\"position:absolute;width:10px;height:16px;left:10px;top:0px;white-space:pre;\"><i>pic</i>"
                      "</div></td></tr>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr >\r\n<td class=\"x0 xp\"></td><td class=\"x0 xp\">reaches</td></tr>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr >\r\n<td class=\"x0 xp\"></td><td class=\"x0 xp\">last</td></tr>"), std::string::npos)
      << html;
  EXPECT_EQ(Text(sheet), "pic a  reaches  last ");
}

// A positioned cell paints after the rest of its page, text and all: a drawing anchored
// in a cell with text is placed from an empty cell of its row instead, at the same place,
// so that the text keeps its order in the PDF.
TEST(SheetHtml, ADrawingInACellWithTextIsPlacedFromAnEmptyCellOfItsRow) {
  TPlainDocument doc;
  vyk::TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 10;
  SetText(sheet, 0, 1, u"words");
  vyk::TExcelCell& drawn = sheet.Cell(0, 1);
  drawn.Html = u"<i>pic</i>";
  drawn.HtmlCols = 1;
  drawn.HtmlRows = 1;
  SetText(sheet, 0, 2, u"more");
  SetText(sheet, 1, 0, u"below");
  sheet.FCols[0].Width = 30;
  sheet.FCols[1].Width = 40;
  sheet.FCols[2].Width = 50;
  const std::string html = Html(sheet);
  // The empty A1 before it places it 30 px in, where B1 starts, showing past its own edges,
  // with the white-space B1's text has (a plain cell's).
  EXPECT_NE(html.find("<tr >\r\n<td class=\"x0 xa\" style=\"overflow:visible\"><div style=\"position:absolute;width:40px;"
                      "height:16px;left:30px;top:0px;white-space:pre;\"><i>pic</i></div></td><td class=\"x0 xp\">words</td>"
                      "<td class=\"x0 xp\">more</td></tr>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("xa\">words"), std::string::npos) << html;
  EXPECT_EQ(html.find("xa\">below"), std::string::npos) << html;
}

TEST(SheetHtml, ASheetPastTheLimitRaisesAndFarCellsAreWrittenCollapsed) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 0, u"a");
  // 2001 rows by 1001 columns: within the grid a table may span, past the HTML limit.
  SetText(sheet, 2000, 1000, u"corner");
  const TLowHtmlLimit limit(1000000);
  try {
    sheet.GetHTML();
    ADD_FAILURE();
  } catch (const vyk::EHtOfficeTooLarge& e) {
    EXPECT_STREQ(e.what(), "The document is too large to be converted to HTML: more than 1000000 characters");
  }
  // The text visits the two rows only: "a ", then a blank for each empty column before "corner ".
  EXPECT_EQ(sheet.AsText(nullptr).size(), 2u + 1000 + 7);
  {
    const TLowHtmlLimit lower(500);
    EXPECT_THROW(sheet.AsText(nullptr), vyk::EHtOfficeTooLarge);
  }
  // The far corner of the grid: the table spans more cells than any is written with, but
  // the rows without a record and the columns nothing reaches are collapsed, so the few
  // cells that exist are written (it was refused for the rectangle they span).
  SetText(sheet, 1048575, 16383, u"far");
  const std::string html = Html(sheet);
  for (const char* text : {">a<", ">corner<", ">far<"}) EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_LT(html.size(), 100000u);
  EXPECT_EQ(sheet.AsText(nullptr).size(), 2u + 1000 + 7 + 16383 + 4);
}

// Cells that exist, one a row on a diagonal, each in a column of its own: the grid they
// need is past the bound however empty rows and columns are collapsed, and is refused.
TEST(SheetHtml, AGridOfExistingCellsPastTheBoundIsRefused) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  for (int32_t i = 0; i < 1500; ++i) SetText(sheet, i * 3, i * 2, u"x");
  try {
    sheet.GetHTML();
    ADD_FAILURE();
  } catch (const vyk::EHtOfficeTooLarge& e) {
    EXPECT_STREQ(e.what(), "The workbook is too large to be converted: a sheet spans more than 2097152 cells");
  }
}

TEST(SheetText, CellsAndDrawingsEachFollowedByABlank) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 0, u"a");
  SetText(sheet, 0, 1, u"b");
  EXPECT_EQ(Text(sheet), "a b ");
  // Rich text gives its text; drawings their inner text; rows run on without breaks.
  vyk::TExcelCell& rich = SetText(sheet, 1, 0, u"<b>bold</b> <i>it</i>");
  rich.IsHtml = true;
  vyk::TExcelCell& drawn = SetText(sheet, 1, 1, u"c");
  drawn.Html = u"<span>caption</span>";
  SetText(sheet, 2, 0, u"hidden");
  HideRows(sheet, 2, 2);
  sheet.Cell(3, 0);  // an empty last row is trimmed
  EXPECT_EQ(Text(sheet), "a b bold it caption c ");
}

TEST(SheetText, TheRowCallbackSeesEveryRowAndCanStop) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 0, u"one");
  SetText(sheet, 3, 0, u"four");
  SetText(sheet, 5, 0, u"six");
  std::vector<std::string> seen;
  const String text = sheet.AsText([&](vyk::TObject* Sender, vyk::TFastString& Builder) {
    EXPECT_EQ(Sender, &sheet);
    seen.push_back(U8(Builder.AsString()));
    return seen.size() < 4;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"one ", "one ", "one ", "one four "}));
  EXPECT_EQ(U8(text), "one four ");
}

}  // namespace
}  // namespace tests::sheets
