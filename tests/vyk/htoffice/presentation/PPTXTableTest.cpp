// Presentation tables: the table box and its columns, rows closed, the style parts a
// cell takes by its row and column, merged cells, bounded spans, and cell borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/presentation/PptxDeck.h"

namespace tests::office {
namespace {

// The table's place and size come from the frame, at 9525 EMU a pixel: left 100, top 200, width
// 300, height 100.
std::string Frame(const std::string& Table) {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"T\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"952500\" y=\"1905000\"/><a:ext cx=\"2857500\" cy=\"952500\"/>"
         "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">" +
         Table + "</a:graphicData></a:graphic></p:graphicFrame>";
}

// Attrs must begin with a space, as it follows the tag name directly. Props goes inside a:tcPr,
// where a cell's own fill and borders are read.
std::string Cell(const std::string& Text, const std::string& Attrs = "", const std::string& Props = "") {
  return "<a:tc" + Attrs + "><a:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + Text +
         "</a:t></a:r></a:p></a:txBody><a:tcPr>" + Props + "</a:tcPr></a:tc>";
}

std::string Row(const std::string& Cells) { return "<a:tr h=\"190500\">" + Cells + "</a:tr>"; }

// Props must itself close the a:tblPr start tag: ">" for no attributes, or attributes, ">" and
// then any child elements. The grid has two columns of 100 and 200 pixels however many cells the
// rows hold.
std::string Table(const std::string& Props, const std::string& Rows) {
  return "<a:tbl><a:tblPr" + Props + "</a:tblPr><a:tblGrid><a:gridCol w=\"952500\"/><a:gridCol w=\"1905000\"/>"
         "</a:tblGrid>" + Rows + "</a:tbl>";
}

std::string Fill(const std::string& Rgb) { return "<a:solidFill><a:srgbClr val=\"" + Rgb + "\"/></a:solidFill>"; }

// The start tags of the table's cells, in order.
std::vector<std::string> CellTags(const std::string& Html) {
  // Searching for "<td" passes over table and tr tags. The tag is cut up to and including its ">",
  // so the tests can compare it whole, with the spaces the writer leaves in.
  std::vector<std::string> tags;
  for (size_t at = Html.find("<td"); at != std::string::npos; at = Html.find("<td", at + 1))
    tags.push_back(Html.substr(at, Html.find('>', at) - at + 1));
  return tags;
}

// The HTML of each cell, start tag to end tag.
std::vector<std::string> Cells(const std::string& Html) {
  std::vector<std::string> cells;
  for (size_t at = Html.find("<td"); at != std::string::npos; at = Html.find("<td", at + 1))
    cells.push_back(Html.substr(at, Html.find("</td>", at) - at));
  return cells;
}

// Each part has a fill of its own, so a cell's background names the part that won: 111111 whole
// table, 333333 and 444444 the row bands, 555555 the first column band, 222222 the first row.
// There is no second column band, so such a cell falls back to the whole table. The left border is
// set in the whole table alone.
const char kStyle[] =
    "<a:tblStyle styleId=\"{S}\" styleName=\"S\"><a:wholeTbl><a:tcStyle><a:tcBdr><a:left><a:ln w=\"9525\">"
    "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></a:left></a:tcBdr><a:fill><a:solidFill>"
    "<a:srgbClr val=\"111111\"/></a:solidFill></a:fill></a:tcStyle></a:wholeTbl><a:band1H><a:tcStyle><a:fill>"
    "<a:solidFill><a:srgbClr val=\"333333\"/></a:solidFill></a:fill></a:tcStyle></a:band1H><a:band2H><a:tcStyle>"
    "<a:fill><a:solidFill><a:srgbClr val=\"444444\"/></a:solidFill></a:fill></a:tcStyle></a:band2H><a:band1V>"
    "<a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"555555\"/></a:solidFill></a:fill></a:tcStyle></a:band1V>"
    "<a:firstRow><a:tcTxStyle b=\"on\"><a:fontRef idx=\"minor\"/><a:schemeClr val=\"lt1\"/></a:tcTxStyle>"
    "<a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"222222\"/></a:solidFill></a:fill></a:tcStyle></a:firstRow>"
    "</a:tblStyle>";

TEST(PPTXTable, TheBoxColumnsAndClosedRows) {
  TPptxDeck deck;
  // A row of 190500 EMU is 20 pixels high. With neither a style nor properties the cell tag has no
  // style attribute, just the space after its name.
  deck.Shapes = Frame(Table(">", Row(Cell("A") + Cell("B"))));
  const std::string html = SlideHtmlOf(deck);
  EXPECT_TRUE(Contains(html, "<div style=\"position: absolute; left: 0px; top: 0px;\">"
                             "<table style=\"position: absolute; table-layout: fixed; border-collapse: collapse; "
                             "left: 100px; top: 200px; width: 300px; height:100px;\"><col width=\"100\"/>"
                             "<col width=\"200\"/><tr height=\"20\"><td >"))
      << html;
  EXPECT_TRUE(Contains(html, "</td></tr></table></div>")) << html;
  EXPECT_TRUE(Contains(html, ">A</span>")) << html;
}

TEST(PPTXTable, WithoutAStyleOnlyTheCellsOwnFillsAndBorders) {
  // A table that names no style and one whose id is not in the list must come out alike. The style
  // {S} is loaded both times, so applying it by mistake would show.
  for (const char* props : {">", "><a:tableStyleId>{NONE}</a:tableStyleId>"}) {
    TPptxDeck deck;
    deck.TableStyles = kStyle;
    deck.Shapes = Frame(Table(props, Row(Cell("A", "", Fill("FF0000")) + Cell("B"))));
    const auto tags = CellTags(SlideHtmlOf(deck));
    ASSERT_EQ(tags.size(), 2u) << props;
    EXPECT_EQ(tags[0], "<td  style=\"background-color:#FF0000;\">") << props;
    EXPECT_EQ(tags[1], "<td >") << props;
  }
}

TEST(PPTXTable, FirstRowAndBandedRowsTakeTheirStyleParts) {
  TPptxDeck deck;
  deck.TableStyles = kStyle;
  deck.Shapes = Frame(Table(" firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>{S}</a:tableStyleId>",
                            Row(Cell("R0")) + Row(Cell("R1")) + Row(Cell("R2", "", Fill("FF0000")))));
  const std::string html = SlideHtmlOf(deck);
  const auto tags = CellTags(html);
  ASSERT_EQ(tags.size(), 3u) << html;
  // The parts merge property by property: the first row replaces the fill of the whole table but
  // says nothing of borders, so the blue left border of 9525 EMU, 1 pixel, stays. Row 1 then takes
  // the first band and row 2 the second.
  EXPECT_EQ(tags[0], "<td  style=\"background:#222222;border-left:solid #0000FF 1px;\">");
  EXPECT_EQ(tags[1], "<td  style=\"background:#333333;border-left:solid #0000FF 1px;\">");
  // The cell's own fill comes after the parts, "background" printed first.
  EXPECT_EQ(tags[2], "<td  style=\"background:#444444;background-color:#FF0000;border-left:solid #0000FF 1px;\">");
  const auto cells = Cells(html);
  // The text style of the first row reaches the runs inside the cell, so it is looked for in the
  // cell's HTML and not in its start tag.
  EXPECT_TRUE(Contains(cells[0], "font-weight:bold")) << cells[0];
  EXPECT_TRUE(Contains(cells[0], "color:#FFFFFF")) << cells[0];
  EXPECT_FALSE(Contains(cells[1], "font-weight:bold")) << cells[1];
}

TEST(PPTXTable, MergedCellsAndSpans) {
  TPptxDeck deck;
  deck.TableStyles = kStyle;
  // Five cells go in and three come out, as the hMerge and vMerge cells write no td. Skipping the
  // vMerge cell makes D column 0, so it has the whole table's 111111. The span "x" is no number
  // and 5000 is out of range, while the rowSpan of 3 is kept though the table has two rows.
  deck.Shapes = Frame(Table(" bandCol=\"1\"><a:tableStyleId>{S}</a:tableStyleId>",
                            Row(Cell("A", " gridSpan=\"2\" rowSpan=\"3\"") + Cell("", " hMerge=\"1\"") + Cell("C")) +
                                Row(Cell("", " vMerge=\"1\"") + Cell("D", " gridSpan=\"x\" rowSpan=\"5000\""))));
  const std::string html = SlideHtmlOf(deck);
  const auto tags = CellTags(html);
  ASSERT_EQ(tags.size(), 3u) << html;
  EXPECT_TRUE(tags[0].starts_with("<td rowspan=\"3\" colspan=\"2\"  style=\"background:#111111;")) << tags[0];
  // The merged cell is not counted: C is column 1, an odd band.
  EXPECT_TRUE(tags[1].starts_with("<td  style=\"background:#555555;")) << tags[1];
  // Spans that are no whole number in range are left out.
  EXPECT_TRUE(tags[2].starts_with("<td  style=\"background:#111111;")) << tags[2];
}

TEST(PPTXTable, CellBorders) {
  TPptxDeck deck;
  deck.Shapes = Frame(Table(">", Row(Cell("A", "",
                                          "<a:lnL w=\"12700\"/><a:lnR w=\"19050\">" + Fill("00FF00") +
                                              "</a:lnR><a:lnT w=\"x\"/><a:lnB/>"))));
  const auto tags = CellTags(SlideHtmlOf(deck));
  ASSERT_EQ(tags.size(), 1u);
  // Widths are divided by 9525: 12700 gives 1.33 pixels and 19050 gives 2, while "x" and a missing
  // width give 0. A border without a fill leaves its colour empty, hence the two spaces after
  // "solid".
  EXPECT_EQ(tags[0], "<td  style=\"border-bottom:solid  0px;border-left:solid  1.33px;"
                     "border-right:solid #00FF00 2px;border-top:solid  0px;\">");
}

}  // namespace
}  // namespace tests::office
