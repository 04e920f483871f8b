// Tables: the table element with its columns, style class, direction, float, alignment
// and the cell formatting every cell shares; rows and cells with their spans, bands and
// bookmarks; the builders of the HTML import.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htutils/StringUtils.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;

std::string StylesPart(const std::string& Inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs + ">" + Inner + "</w:styles>";
}

std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Body, const std::string& Styles = "",
                                         const std::string& Settings = "") {
  std::vector<TZipTestEntry> extra;
  if (!Styles.empty()) extra.push_back({"word/styles.xml", StylesPart(Styles)});
  if (!Settings.empty())
    extra.push_back({"word/settings.xml", "<w:settings" + kWNs + ">" + Settings + "</w:settings>", false, true});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

std::string Html(const std::string& Body, const std::string& Styles = "", const std::string& Settings = "") {
  return StringToUtf8(Load(Body, Styles, Settings)->GetHTML());
}

// The first table element of Html, from its start tag to its end tag.
std::string FirstTable(const std::string& Html) {
  const size_t start = Html.find("<table");
  if (start == std::string::npos) return "no table";
  const size_t end = Html.find("</table>", start);
  return Html.substr(start, end == std::string::npos ? std::string::npos : end + 8 - start);
}

// The start tag of the first table.
std::string TableTag(const std::string& Html) {
  const size_t start = Html.find("<table");
  return start == std::string::npos ? "no table" : Html.substr(start, Html.find('>', start) + 1 - start);
}

std::string Cell(const std::string& Text, const std::string& Props = "") {
  return "<w:tc>" + (Props.empty() ? "" : "<w:tcPr>" + Props + "</w:tcPr>") + "<w:p><w:r><w:t>" + Text +
         "</w:t></w:r></w:p></w:tc>";
}

std::string Row(const std::string& Cells, const std::string& Props = "") {
  return "<w:tr>" + (Props.empty() ? "" : "<w:trPr>" + Props + "</w:trPr>") + Cells + "</w:tr>";
}

std::string Table(const std::string& TblPr, const std::string& Grid, const std::string& Rows) {
  return "<w:tbl>" + (TblPr.empty() ? "" : "<w:tblPr>" + TblPr + "</w:tblPr>") +
         (Grid.empty() ? "" : "<w:tblGrid>" + Grid + "</w:tblGrid>") + Rows + "</w:tbl>";
}

std::string Col(int Twips) { return "<w:gridCol w:w=\"" + std::to_string(Twips) + "\"/>"; }

size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t count = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + Piece.size())) ++count;
  return count;
}

const std::string kCellPara = "<div class=\"docpara \">";

// A section of letter size (816 px) whose margins leave a band of 624 px.
const std::string kLetterSection =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
    "w:left=\"1440\"/></w:sectPr>";

template <typename T>
T* FindNode(vyk::TDOCXDocument& Doc, int Index = 0) {
  T* found = nullptr;
  vyk::DocxFindBelow(Doc.DocumentXml.get(), [&](vyk::THtNode* Node) {
    if (auto* t = dynamic_cast<T*>(Node)) {
      if (Index-- == 0) found = t;
    }
    return found != nullptr;
  });
  return found;
}

TEST(DOCXTable, APlainTableItsColumnsAndRows) {
  const std::string html =
      Html(Table("", Col(1800) + "<w:gridCol w:w=\"wide\"/><w:gridCol/>", Row(Cell("a") + Cell("b") + Cell("c"))));
  EXPECT_EQ(FirstTable(html), "<table id=\"_t1\" style=\"border-collapse: collapse;\"><col width=\"120\"/>"
                              "<col width=\"0\"/><col/><tr><td>" + kCellPara + "a</div></td><td>" + kCellPara +
                                  "b</div></td><td>" + kCellPara + "c</div></td></tr></table>");
  // The ids count the tables of a conversion.
  const std::string two = Html(Table("", "", Row(Cell("a"))) + Table("", "", Row(Cell("b"))));
  EXPECT_NE(two.find("<table id=\"_t2\""), std::string::npos);
}

TEST(DOCXTable, DirectionAlignmentAndFloat) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"Centred\"><w:tblPr><w:jc w:val=\"center\"/></w:tblPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Child\"><w:basedOn w:val=\"Centred\"/></w:style>";
  struct TCase {
    std::string TblPr;
    std::string Tag;
  };
  for (const TCase& c : {
           TCase{"<w:bidiVisual w:val=\"off\"/>", "<table id=\"_t1\" style=\"border-collapse: collapse;\">"},
           {"<w:bidiVisual/>", "<table id=\"_t1\" style=\"border-collapse: collapse;direction:rtl;\">"},
           // The style's alignment counts, one basedOn level too.
           {"<w:tblStyle w:val=\"Centred\"/>",
            "<table id=\"_t1\" class=\"s_Centred\" style=\"border-collapse: collapse;margin-left:auto;margin-right:auto;\">"},
           // Child converts to the same declarations: its class is an alias of Centred's.
           {"<w:tblStyle w:val=\"Child\"/>",
            "<table id=\"_t1\" class=\"s_Centred\" style=\"border-collapse: collapse;margin-left:auto;margin-right:auto;\">"},
           {"<w:jc w:val=\"end\"/>", "<table id=\"_t1\" style=\"border-collapse: collapse;margin-left:auto;\">"},
           // A floating table is not aligned.
           {"<w:tblpPr w:tblpXSpec=\"right\" w:leftFromText=\"180\"/><w:jc w:val=\"center\"/>",
            "<table id=\"_t1\" style=\"border-collapse: collapse;float:right;clear:both;margin-left:12px;\">"},
           {"<w:tblpPr w:rightFromText=\"150\"/>",
            "<table id=\"_t1\" style=\"border-collapse: collapse;margin-right:10px;\">"},
           {"<w:tblInd w:w=\"720\" w:type=\"dxa\"/>",
            "<table id=\"_t1\" style=\"border-collapse: collapse;margin-left:48px;\">"},
       }) {
    EXPECT_EQ(TableTag(Html(Table(c.TblPr, "", Row(Cell("x"))), styles)), c.Tag) << c.TblPr;
  }
  // The cells of a right-to-left table run left to right, with their sides exchanged:
  // the table's start edge is its right one.
  const std::string rtl = Html(Table("<w:bidiVisual/><w:tblBorders><w:left w:val=\"single\" w:sz=\"8\" "
                                     "w:color=\"FF0000\"/></w:tblBorders>",
                                     "", Row(Cell("x"))));
  EXPECT_NE(rtl.find("<td style=\"direction:ltr;border-right:solid #ff0000 1pt;\">"), std::string::npos) << rtl;
}

TEST(DOCXTable, CellMarginsBecomeTheCellsPadding) {
  const auto mar = [](int Top, int Left, int Right, int Bottom) {
    return "<w:tblCellMar><w:top w:w=\"" + std::to_string(Top) + "\" w:type=\"dxa\"/><w:left w:w=\"" +
           std::to_string(Left) + "\" w:type=\"dxa\"/><w:right w:w=\"" + std::to_string(Right) +
           "\" w:type=\"dxa\"/><w:bottom w:w=\"" + std::to_string(Bottom) + "\" w:type=\"dxa\"/></w:tblCellMar>";
  };
  EXPECT_NE(Html(Table(mar(75, 150, 75, 75), "", Row(Cell("x"))))
                .find("<td style=\"padding-bottom:5px;padding-left:10px;padding-right:5px;padding-top:5px;\">"),
            std::string::npos);
  EXPECT_NE(Html(Table(mar(75, 75, 75, 75), "", Row(Cell("x")))).find("<td style=\"padding:5px;\">"), std::string::npos);
  // A margin in another unit is no margin.
  EXPECT_NE(Html(Table("<w:tblCellMar><w:left w:w=\"20\" w:type=\"pct\"/></w:tblCellMar>", "", Row(Cell("x"))))
                .find("<tr><td>"),
            std::string::npos);
}

// A cell's own w:tcMar sides pad it over the table's margins: start and end as left and
// right, a type-less width in twips, nil as 0, a negative one as 0; pct and auto are
// ignored as Word ignores them for margins.
TEST(DOCXTable, ACellsOwnMarginsOverTheTables) {
  const std::string table = "<w:tblCellMar><w:left w:w=\"150\" w:type=\"dxa\"/><w:right w:w=\"150\" "
                            "w:type=\"dxa\"/></w:tblCellMar>";
  struct TCase {
    const char* Margins;
    const char* Style;
  };
  for (const TCase& c : {
           TCase{"<w:top w:w=\"300\" w:type=\"dxa\"/><w:start w:w=\"720\" w:type=\"dxa\"/>",
                 "padding-left:10px;padding-right:10px;padding-left:48px;padding-top:20px;"},
           {"<w:left w:w=\"30\"/><w:end w:w=\"0\" w:type=\"dxa\"/><w:bottom w:w=\"45\" w:type=\"nil\"/>",
            "padding-left:10px;padding-right:10px;padding-bottom:0px;padding-left:2px;padding-right:0px;"},
           {"<w:left w:w=\"-90\" w:type=\"dxa\"/>", "padding-left:10px;padding-right:10px;padding-left:0px;"},
           {"<w:left w:w=\"1000\" w:type=\"pct\"/><w:right w:w=\"90\" w:type=\"auto\"/>",
            "padding-left:10px;padding-right:10px;"},
       }) {
    const std::string html =
        FirstTable(Html(Table(table, "", Row(Cell("x", std::string("<w:tcMar>") + c.Margins + "</w:tcMar>")))));
    EXPECT_NE(html.find(std::string("<td style=\"") + c.Style + "\">"), std::string::npos) << c.Margins << "\n"
                                                                                           << html;
  }
  // A right-to-left table starts its cells on the right, as its borders do.
  const std::string rtl = FirstTable(Html(Table("<w:bidiVisual/>", "",
                                                Row(Cell("x", "<w:tcMar><w:start w:w=\"720\" w:type=\"dxa\"/>"
                                                              "<w:end w:w=\"150\" w:type=\"dxa\"/></w:tcMar>")))));
  EXPECT_NE(rtl.find("padding-left:10px;padding-right:48px;"), std::string::npos) << rtl;
}

// A row's exceptions to the table's margins (w:tblPrEx/w:tblCellMar) pad its cells over
// the table's, under each cell's own w:tcMar, and its dxa widths hold them.
TEST(DOCXTable, ARowsCellMarginsStandBetweenTheTablesAndTheCells) {
  const std::string table = "<w:tblCellMar><w:left w:w=\"150\" w:type=\"dxa\"/><w:right w:w=\"150\" "
                            "w:type=\"dxa\"/></w:tblCellMar>";
  const std::string row = "<w:tr><w:tblPrEx><w:tblCellMar><w:top w:w=\"60\" w:type=\"dxa\"/><w:start w:w=\"300\" "
                          "w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"nil\"/><w:bottom w:w=\"5\" w:type=\"pct\"/>"
                          "</w:tblCellMar></w:tblPrEx>";
  const std::string html = FirstTable(Html(Table(
      table, "",
      row + Cell("a") + Cell("b", "<w:tcMar><w:left w:w=\"450\" w:type=\"dxa\"/></w:tcMar>") +
          Cell("c", "<w:tcW w:w=\"3000\" w:type=\"dxa\"/>") + "</w:tr>" + Row(Cell("d")))));
  // The row's start, top and nil right; its pct bottom is ignored.
  EXPECT_NE(html.find("<td style=\"padding-left:10px;padding-right:10px;padding-left:20px;padding-right:0px;"
                      "padding-top:4px;\">"),
            std::string::npos)
      << html;
  // The cell's own left over the row's.
  EXPECT_NE(html.find("padding-left:30px;padding-right:0px;padding-top:4px;\">"), std::string::npos) << html;
  // 3000 twips is 200 px less the row's 20 and 0.
  EXPECT_NE(html.find("padding-top:4px;width:180px;"), std::string::npos) << html;
  // A row without exceptions keeps the table's margins.
  EXPECT_NE(html.find("<td style=\"padding-left:10px;padding-right:10px;\">"), std::string::npos) << html;
}

// Word's cell width holds the cell's side margins: the CSS width (which does not) is the
// width in twips less them, the cell's own over the table's, over the default table
// style's padding; a width in percent stays as it is.
TEST(DOCXTable, ACellsWidthHoldsItsSideMargins) {
  const std::string table = "<w:tblCellMar><w:left w:w=\"150\" w:type=\"dxa\"/><w:right w:w=\"75\" "
                            "w:type=\"dxa\"/></w:tblCellMar>";
  const std::string width = "<w:tcW w:w=\"3000\" w:type=\"dxa\"/>";
  EXPECT_NE(FirstTable(Html(Table(table, "", Row(Cell("x", width))))).find("width:185px;"), std::string::npos);
  EXPECT_NE(FirstTable(Html(Table(table, "", Row(Cell("x", width + "<w:tcMar><w:start w:w=\"600\" w:type=\"dxa\"/>"
                                                                     "</w:tcMar>")))))
                .find("padding-left:40px;width:155px;"),
            std::string::npos);
  // The default table style's 108 twips a side.
  const std::string defaults = "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr>"
                               "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
                               "</w:tblCellMar></w:tblPr></w:style>";
  EXPECT_NE(FirstTable(Html(Table("", "", Row(Cell("x", width))), defaults)).find("width:185.6px;"),
            std::string::npos);
  EXPECT_NE(FirstTable(Html(Table(table, "", Row(Cell("x", "<w:tcW w:w=\"2500\" w:type=\"pct\"/>")))))
                .find("width:50%;"),
            std::string::npos);
  // Margins wider than the cell leave no width below 0.
  EXPECT_NE(FirstTable(Html(Table(table, "", Row(Cell("x", "<w:tcW w:w=\"100\" w:type=\"dxa\"/>"))))).find("width:0px;"),
            std::string::npos);
}

// The spacing of a paragraph in a cell: its own, else its paragraph style chain's (the
// default paragraph style when it names none), else the table style chain's, else the
// document defaults' (the docpara class, nothing inline).
TEST(DOCXTableCells, ParagraphSpacingInACellFollowsWordsOrder) {
  const std::string styles =
      "<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr>"
      "</w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"table\" w:styleId=\"Base\"><w:pPr><w:spacing w:before=\"60\"/></w:pPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:basedOn w:val=\"Base\"/><w:pPr><w:spacing w:after=\"0\" "
      "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Spaced\"><w:pPr><w:spacing w:after=\"480\"/></w:pPr></w:style>";
  const auto para = [](const std::string& Props) {
    return "<w:p><w:pPr>" + Props + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  };
  struct TCase {
    const char* What;
    std::string TblPr, Props, Div;
  };
  for (const TCase& c : {
           TCase{"the table style chain", "<w:tblStyle w:val=\"Grid\"/>", "",
                 "<div class=\"docpara \" style=\"line-height:1.2;margin-bottom:0pt;margin-top:3pt;\">"},
           {"its own", "<w:tblStyle w:val=\"Grid\"/>", "<w:spacing w:after=\"100\"/>",
            "<div class=\"docpara \" style=\"line-height:1.2;margin-bottom:5pt;margin-top:3pt;\">"},
           {"its paragraph style", "<w:tblStyle w:val=\"Grid\"/>", "<w:pStyle w:val=\"Spaced\"/>",
            "<div class=\"docpara s_Spaced\" style=\"line-height:1.2;margin-top:3pt;\">"},
           {"no table style", "", "", "<div class=\"docpara \">"},
       }) {
    const std::string html = FirstTable(Html(
        "<w:tbl><w:tblPr>" + c.TblPr + "</w:tblPr><w:tr><w:tc>" + para(c.Props) + "</w:tc></w:tr></w:tbl>", styles));
    EXPECT_NE(html.find(c.Div + "x</div>"), std::string::npos) << c.What << "\n" << html;
  }
  // A default paragraph style that sets the spacing itself wins over the table style.
  const std::string normal =
      styles + "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:pPr><w:spacing "
               "w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:style>";
  const std::string html = FirstTable(
      Html("<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tr><w:tc>" + para("") + "</w:tc></w:tr></w:tbl>",
           normal));
  EXPECT_NE(html.find("<div class=\"docpara \" style=\"margin-top:3pt;\">x</div>"), std::string::npos) << html;
}

TEST(DOCXTable, LargeTablesShareTheirCellFormattingThroughOneClass) {
  const std::string borders =
      "<w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
      "</w:tblBorders>";
  std::string rows;
  for (int i = 0; i < 25; ++i) rows += Row(Cell("r" + std::to_string(i)) + Cell("s") + Cell("t"));
  const auto doc = Load(Table(borders, "", rows));
  const std::string html = StringToUtf8(doc->GetHTML());
  auto* table = FindNode<vyk::TDOCXTableNode>(*doc);
  ASSERT_NE(table, nullptr);
  const std::string cls = StringToUtf8(table->FCellClass);
  ASSERT_EQ(cls.substr(0, 1), "f");
  // The 23 middle cells off the top and bottom rows take the class alone; the cells on
  // the table's edges keep the inside borders off those edges inline.
  EXPECT_EQ(Occurrences(html, "<td class=\"" + cls + "\">"), 23u);
  EXPECT_EQ(Occurrences(html, "<td class=\"" + cls + "\" style=\""), 52u);
  EXPECT_NE(StringToUtf8(doc->GetStyles()).find("." + cls + "{border:solid #000000 .5pt;}"), std::string::npos)
      << StringToUtf8(doc->GetStyles());
  // Three rows carry the borders inline.
  const std::string small = Html(Table(borders, "", Row(Cell("a")) + Row(Cell("b")) + Row(Cell("c"))));
  EXPECT_EQ(Occurrences(small, "<td style=\"border:solid #000000 .5pt;"), 3u);
}

// Collapsed table borders as Word draws them (ECMA-376 17.4.38, 17.4.66): the table's
// outside borders on the outer sides of the cells at its edges, w:insideH and w:insideV
// between cells, a row's exceptions over the table's, a cell's own borders over both.
TEST(DOCXTable, OutsideBordersOnTheEdgesInsideBordersBetweenCells) {
  const auto border = [](const char* Side, const char* Val, const char* Color) {
    return std::string("<w:") + Side + " w:val=\"" + Val + "\" w:sz=\"8\" w:color=\"" + Color + "\"/>";
  };
  const std::string box = "<w:tblBorders>" + border("top", "single", "FF0000") + border("left", "single", "FF0000") +
                          border("bottom", "single", "FF0000") + border("right", "single", "FF0000") +
                          "</w:tblBorders>";
  const std::string grid = "<w:tblBorders>" + border("insideH", "single", "0000FF") +
                           border("insideV", "dotted", "00FF00") + "</w:tblBorders>";
  const std::string rows = Row(Cell("a") + Cell("b") + Cell("c")) + Row(Cell("d") + Cell("e") + Cell("f")) +
                           Row(Cell("g") + Cell("h") + Cell("i"));
  // The declarations in force in the style attribute of the cell holding Text (a later
  // one of a name over an earlier), in name order.
  const auto cellStyle = [](const std::string& Html, const std::string& Text) {
    const size_t at = Html.find(">" + Text + "</div></td>");
    const size_t start = Html.rfind("<td", at);
    if (at == std::string::npos || start == std::string::npos) return std::string("no cell");
    const std::string tag = Html.substr(start, Html.find('>', start) - start);
    const size_t style = tag.find("style=\"");
    if (style == std::string::npos) return std::string();
    std::map<std::string, std::string> declarations;
    std::stringstream text(tag.substr(style + 7, tag.size() - style - 8));
    for (std::string declaration; std::getline(text, declaration, ';');)
      if (const size_t colon = declaration.find(':'); colon != std::string::npos)
        declarations[declaration.substr(0, colon)] = declaration.substr(colon + 1);
    std::string out;
    for (const auto& [name, value] : declarations) out += name + ":" + value + ";";
    return out;
  };
  const std::string red = "solid #ff0000 1pt", blue = "solid #0000ff 1pt", green = "dotted #00ff00 1pt";
  struct TCase {
    std::string Html, Text, Style;
  };
  const std::string boxed = Html(Table(box, "", rows));
  const std::string gridded = Html(Table(grid, "", rows));
  const std::string both =
      Html(Table("<w:tblBorders>" + border("top", "single", "FF0000") + border("left", "single", "FF0000") +
                     border("bottom", "single", "FF0000") + border("right", "single", "FF0000") +
                     border("insideH", "single", "0000FF") + border("insideV", "dotted", "00FF00") + "</w:tblBorders>",
                 "", rows));
  for (const TCase& c : {
           // Outside borders only: one box, no line inside it.
           TCase{boxed, "a", "border-left:" + red + ";border-top:" + red + ";"},
           {boxed, "b", "border-top:" + red + ";"},
           {boxed, "e", ""},
           {boxed, "i", "border-bottom:" + red + ";border-right:" + red + ";"},
           // Inside borders only: lines between the cells, none round the table.
           {gridded, "a", "border-bottom:" + blue + ";border-left:none;border-right:" + green + ";border-top:none;"},
           {gridded, "e", "border-bottom:" + blue + ";border-left:" + green + ";border-right:" + green +
                              ";border-top:" + blue + ";"},
           {gridded, "f", "border-bottom:" + blue + ";border-left:" + green + ";border-right:none;border-top:" + blue +
                              ";"},
           // Both: the box round the grid.
           {both, "a", "border-bottom:" + blue + ";border-left:" + red + ";border-right:" + green + ";border-top:" +
                           red + ";"},
           {both, "h", "border-bottom:" + red + ";border-left:" + green + ";border-right:" + green + ";border-top:" +
                           blue + ";"},
       }) {
    EXPECT_EQ(cellStyle(c.Html, c.Text), c.Style) << c.Text << "\n" << c.Html;
  }
  // A cell's own border goes over the table's; a row's exceptions over the table's, its
  // inside borders between its cells.
  const std::string own = Html(Table(box, "", Row(Cell("a", "<w:tcBorders>" + border("top", "nil", "auto") +
                                                                 border("right", "double", "000000") +
                                                                 "</w:tcBorders>") +
                                                  Cell("b")) +
                                                  "<w:tr><w:tblPrEx><w:tblBorders>" +
                                                  border("bottom", "dashed", "00FFFF") +
                                                  border("insideV", "single", "FFFF00") +
                                                  "</w:tblBorders></w:tblPrEx>" + Cell("c") + Cell("d") + "</w:tr>"));
  EXPECT_EQ(cellStyle(own, "a"), "border-left:" + red + ";border-right:double #000000 1pt;border-top:none;") << own;
  EXPECT_EQ(cellStyle(own, "c"), "border-bottom:dashed #00ffff 1pt;border-left:" + red +
                                     ";border-right:solid #ffff00 1pt;") << own;
  // A cell merged down to the last row stands on the table's bottom edge.
  const std::string merged = Html(Table(box, "", Row(Cell("m", "<w:vMerge w:val=\"restart\"/>") + Cell("n")) +
                                                     Row("<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>" + Cell("o"))));
  EXPECT_EQ(cellStyle(merged, "m"), "border-bottom:" + red + ";border-left:" + red + ";border-top:" + red + ";")
      << merged;
}

TEST(DOCXTable, AZeroMarginOverTheDefaultTableStylesPadding) {
  const std::string styles =
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr><w:tblCellMar><w:left "
      "w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";
  const std::string zero = "<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>";
  EXPECT_NE(Html(Table(zero, "", Row(Cell("x"))), styles).find("<td style=\"padding-left:0px;\">"), std::string::npos);
  // A cell that sets its own left (or start) margin keeps the default for the others.
  for (const std::string side : {"left", "start"}) {
    const std::string html =
        Html(Table(zero, "", Row(Cell("x", "<w:tcMar><w:" + side + " w:w=\"60\" w:type=\"dxa\"/></w:tcMar>"))), styles);
    EXPECT_EQ(html.find("padding-left:0px"), std::string::npos) << side;
  }
  // A row exception overrides with a margin other than zero only.
  const auto exception = [&](const std::string& W) {
    return Html(Table(zero, "", "<w:tr><w:tblPrEx><w:tblCellMar><w:left w:w=\"" + W +
                                    "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPrEx>" + Cell("x") + "</w:tr>"),
                styles);
  };
  EXPECT_NE(exception("0").find("padding-left:0px"), std::string::npos);
  EXPECT_EQ(exception("50").find("padding-left:0px"), std::string::npos);
  // A default of zero needs no zero of the table's own, unless the table pads elsewhere.
  const std::string zeroDefault =
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr><w:tblCellMar><w:left "
      "w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";
  EXPECT_NE(Html(Table(zero, "", Row(Cell("x"))), zeroDefault).find("<tr><td>"), std::string::npos);
  EXPECT_NE(Html(Table("<w:tblCellMar><w:top w:w=\"75\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
                       "</w:tblCellMar>",
                       "", Row(Cell("x"))),
                 zeroDefault)
                .find("<td style=\"padding-left:0px;padding-top:5px;\">"),
            std::string::npos);
}

TEST(DOCXTable, ALargeTablesOwnPaddingStaysInline) {
  const std::string styles =
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr><w:tblCellMar><w:left "
      "w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";
  const auto margins = [](int Twips) {
    std::string out = "<w:tblCellMar>";
    for (const char* side : {"top", "left", "bottom", "right"})
      out += std::string("<w:") + side + " w:w=\"" + std::to_string(Twips) + "\" w:type=\"dxa\"/>";
    return out + "</w:tblCellMar>";
  };
  const std::string borders = "<w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders>";
  std::string rows;
  for (int i = 0; i < 25; ++i) rows += Row(Cell("r"));
  // 5 px differs from the default 5.4 pt: the padding goes inline, the border into the class.
  const auto doc = Load(Table(borders + margins(75), "", rows), styles);
  const std::string html = StringToUtf8(doc->GetHTML());
  auto* table = FindNode<vyk::TDOCXTableNode>(*doc);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(StringToUtf8(table->FCellStyle), "padding:5px;");
  // The first and the last row add that no inside border reaches the table's edge.
  EXPECT_EQ(Occurrences(html, "<td class=\"" + StringToUtf8(table->FCellClass) + "\" style=\"padding:5px;\">"), 23u);
  EXPECT_EQ(Occurrences(html, "<td class=\"" + StringToUtf8(table->FCellClass) + "\" style=\"padding:5px;border-top:none;\">"),
            1u);
  // Only paddings: nothing shared but the inline padding.
  const std::string only = Html(Table(margins(75), "", rows), styles);
  EXPECT_EQ(Occurrences(only, "<td style=\"padding:5px;\">"), 25u);
  // The default's own 108 twips: shared like the rest.
  const auto same = Load(Table(borders + "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>", "", rows),
                         styles);
  same->GetHTML();
  EXPECT_TRUE(FindNode<vyk::TDOCXTableNode>(*same)->FCellStyle.empty());
}

TEST(DOCXTable, TheBuilders) {
  const auto doc = Load(Table("", "", Row(Cell("x"))));
  auto* table = FindNode<vyk::TDOCXTableNode>(*doc);
  ASSERT_NE(table, nullptr);
  struct TCase {
    const char16_t* Width;
    const char* W;
    const char* Type;
  };
  for (const TCase& c : {TCase{u"50%", "2500", "pct"}, {u"12pt", "240", "dxa"}, {u"16px", "240", "dxa"},
                         {u"auto", "0", "auto"}}) {
    table->SetWidth(c.Width);
    const vyk::THtXMLNode* w = table->NodebyName(u"w:tblPr/w:tblW");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(StringToUtf8(w->GetAttribute(u"w:w")), c.W) << StringToUtf8(c.Width);
    EXPECT_EQ(StringToUtf8(w->GetAttribute(u"w:type")), c.Type);
  }
  table->SetStyleId(u"Grid");
  EXPECT_EQ(StringToUtf8(table->GetStyleId()), "Grid");
  table->AddColumn(120);
  table->AddColumn(0);
  ASSERT_EQ(table->GridColumnCount(), 2);
  EXPECT_EQ(StringToUtf8(table->GridColumn(0)->GetAttribute(u"w:w")), "1800");
  EXPECT_FALSE(table->GridColumn(1)->HasAttribute(u"w:w"));
  EXPECT_EQ(table->GridColumn(2), nullptr);
  vyk::TDOCXTableRowNode* row = table->AddRow();
  ASSERT_NE(row, nullptr);
  vyk::TDOCXTableCellNode* cell = row->AddCell();
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->NodebyName(u"w:tcPr"), nullptr);
  EXPECT_EQ(row->Row(), 1);
  cell->SetGridSpan(2);
  cell->SetVMergeRestart();
  cell->SetShading(0xFF336699);
  cell->SetMargins(10, 1, 2, 0);
  cell->SetVerticalAlign(vyk::vaMiddle);
  cell->SetBorder(u"top", vyk::lsSolid, 1, 0xFF000000);
  EXPECT_EQ(StringToUtf8(cell->Props()->Code()),
            "<w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/><w:tcBorders><w:top w:color=\"000000\" "
            "w:sz=\"6\" w:val=\"single\"/></w:tcBorders><w:shd w:color=\"auto\" w:fill=\"336699\" w:val=\"clear\"/>"
            "<w:tcMar><w:top w:type=\"dxa\" w:w=\"15\"/><w:start w:type=\"dxa\" w:w=\"150\"/><w:bottom w:type=\"dxa\" "
            "w:w=\"0\"/><w:end w:type=\"dxa\" w:w=\"30\"/></w:tcMar><w:vAlign w:val=\"center\"/></w:tcPr>");
  EXPECT_EQ(cell->GridSpan(), 2);
  EXPECT_TRUE(cell->VMergeRestart());
  EXPECT_EQ(row->CellAtColumn(1), cell);
}

TEST(DOCXTable, ALaidOutHTMLCellIntoTheCellsProperties) {
  vyk::tests::TComputedDocument html(
      u"<table style='border-collapse:collapse'><tr><td id=a style='border:2px solid #ff0000; "
      u"background-color:#336699; vertical-align:middle; padding:4px 6px 8px 10px'>x</td>"
      u"<td id=b style='direction:rtl; padding:0 9px 0 3px'>y</td><td id=c>z</td></tr></table>");
  html.Doc->CalcSize(800, 600);
  const auto doc = Load(Table("", "", Row(Cell("a") + Cell("b") + Cell("c"))));
  const auto props = [&](int Index, std::u16string_view Id) {
    auto* cell = FindNode<vyk::TDOCXTableCellNode>(*doc, Index);
    cell->ApplyHTMLCellStyle(html.ById(Id)->BaseStyle());
    return StringToUtf8(cell->Props()->Code());
  };
  // Borders, shading, vertical alignment and the paddings (10, 4, 6 and 8 px) as twips.
  EXPECT_EQ(props(0, u"a"),
            "<w:tcPr><w:tcBorders><w:top w:color=\"ff0000\" w:sz=\"12\" w:val=\"single\"/><w:start "
            "w:color=\"ff0000\" w:sz=\"12\" w:val=\"single\"/><w:bottom w:color=\"ff0000\" w:sz=\"12\" "
            "w:val=\"single\"/><w:end w:color=\"ff0000\" w:sz=\"12\" w:val=\"single\"/></w:tcBorders><w:shd "
            "w:color=\"auto\" w:fill=\"336699\" w:val=\"clear\"/><w:tcMar><w:top w:type=\"dxa\" w:w=\"60\"/><w:start "
            "w:type=\"dxa\" w:w=\"150\"/><w:bottom w:type=\"dxa\" w:w=\"120\"/><w:end w:type=\"dxa\" w:w=\"90\"/>"
            "</w:tcMar><w:vAlign w:val=\"center\"/></w:tcPr>");
  // Right to left: the horizontal paddings change places; no border, no shading.
  const std::string rtl = props(1, u"b");
  EXPECT_NE(rtl.find("<w:start w:type=\"dxa\" w:w=\"135\"/><w:bottom w:type=\"dxa\" w:w=\"0\"/><w:end w:type=\"dxa\" w:w=\"45\"/>"),
            std::string::npos)
      << rtl;
  EXPECT_EQ(rtl.find("w:tcBorders"), std::string::npos);
  EXPECT_EQ(rtl.find("w:shd"), std::string::npos);
}

TEST(DOCXTable, SmallConversions) {
  double v = 0;
  EXPECT_TRUE(vyk::DocxStrictNumber(u"-1.5", v));
  EXPECT_DOUBLE_EQ(v, -1.5);
  EXPECT_TRUE(vyk::DocxStrictNumber(u"+7", v));
  EXPECT_DOUBLE_EQ(v, 7);
  for (const char16_t* bad : {u"", u"-", u".", u"1.2.3", u"1-2", u"1e3", u" 1"}) EXPECT_FALSE(vyk::DocxStrictNumber(bad, v));
  EXPECT_TRUE(vyk::DocxCssLengthPx(u" 6pt ", v));
  EXPECT_DOUBLE_EQ(v, 8);
  EXPECT_TRUE(vyk::DocxCssLengthPx(u"5px", v));
  EXPECT_DOUBLE_EQ(v, 5);
  EXPECT_FALSE(vyk::DocxCssLengthPx(u"px", v));
  EXPECT_FALSE(vyk::DocxCssLengthPx(u"5em", v));
  EXPECT_TRUE(vyk::DocxFindCssLength(u"padding-left:3pt;padding-left:6pt;padding-top:x", u"padding-left", v));
  EXPECT_DOUBLE_EQ(v, 8);
  EXPECT_TRUE(vyk::DocxFindCssLength(u"padding-left:3pt; padding-top : x", u"padding-top", v));
  EXPECT_DOUBLE_EQ(v, -1);
  EXPECT_FALSE(vyk::DocxFindCssLength(u"padding-left:3pt", u"padding-right", v));
}

// --- rows and cells

TEST(DOCXTableCells, VerticalMergesBecomeRowSpans) {
  const std::string restart = "<w:vMerge w:val=\"restart\"/>";
  const std::string cont = "<w:vMerge/>";
  // Restart, continue without w:val and with "continue": one cell of three rows.
  const std::string chain = FirstTable(Html(Table("", "", Row(Cell("top", restart) + Cell("b0")) +
                                                            Row(Cell("hidden1", cont) + Cell("b1")) +
                                                            Row(Cell("hidden2", "<w:vMerge w:val=\"continue\"/>") +
                                                                Cell("b2")))));
  EXPECT_NE(chain.find("<td rowspan=\"3\">" + kCellPara + "top</div></td>"), std::string::npos) << chain;
  EXPECT_EQ(chain.find("hidden"), std::string::npos);
  EXPECT_EQ(Occurrences(chain, "<td"), 4u);
  // A shorter next row: its last cell answers for the column.
  const std::string shorter =
      FirstTable(Html(Table("", "", Row(Cell("a") + Cell("b") + Cell("c", restart)) + Row(Cell("d", cont)))));
  EXPECT_NE(shorter.find("<td rowspan=\"2\">" + kCellPara + "c</div>"), std::string::npos) << shorter;
  // A row whose gridBefore covers the column is passed over.
  const std::string skipped = FirstTable(Html(Table(
      "", "", Row(Cell("a", restart) + Cell("b")) + Row(Cell("c"), "<w:gridBefore w:val=\"1\"/>") +
                  Row(Cell("d", cont) + Cell("e")))));
  EXPECT_NE(skipped.find("<td rowspan=\"2\">" + kCellPara + "a</div>"), std::string::npos) << skipped;
  // A restart without continuing cells, and continuing cells without a start.
  const std::string lone = FirstTable(Html(Table("", "", Row(Cell("a", restart)) + Row(Cell("b")) + Row(Cell("c", cont)))));
  EXPECT_EQ(lone.find("rowspan"), std::string::npos);
  EXPECT_EQ(lone.find(">c<"), std::string::npos);
}

TEST(DOCXTableCells, SkippedColumnsAndColumnSpans) {
  const auto doc = Load(Table("", "",
                              Row(Cell("a", "<w:gridSpan w:val=\"3\"/>") + Cell("b", "<w:gridSpan w:val=\"1\"/>") +
                                  Cell("c", "<w:gridSpan w:val=\"x\"/>") + Cell("d", "<w:gridSpan w:val=\"99999\"/>")) +
                                  Row(Cell("e") + Cell("f"), "<w:gridBefore w:val=\"2\"/><w:trHeight w:val=\"300\"/>")));
  const std::string html = FirstTable(StringToUtf8(doc->GetHTML()));
  EXPECT_NE(html.find("<tr><td colspan=\"3\">" + kCellPara + "a</div></td><td>" + kCellPara + "b</div></td><td>" +
                      kCellPara + "c</div></td><td colspan=\"1000\">"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr style=\"height:20px\"><td></td><td></td><td>" + kCellPara + "e</div>"), std::string::npos)
      << html;
  auto* e = FindNode<vyk::TDOCXTableCellNode>(*doc, 4);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Column(), 0);
  EXPECT_EQ(FindNode<vyk::TDOCXTableCellNode>(*doc, 3)->Column(), 5);
  auto* second = FindNode<vyk::TDOCXTableRowNode>(*doc, 1);
  EXPECT_EQ(second->SkippedColumns(), 2);
  EXPECT_EQ(second->Row(), 1);
  EXPECT_EQ(second->CellAtColumn(1), nullptr);
  EXPECT_EQ(second->CellAtColumn(2), e);
  EXPECT_EQ(second->CellAtColumn(40), FindNode<vyk::TDOCXTableCellNode>(*doc, 5));
  auto* first = FindNode<vyk::TDOCXTableRowNode>(*doc, 0);
  EXPECT_EQ(first->CellAtColumn(2), FindNode<vyk::TDOCXTableCellNode>(*doc, 0));
  EXPECT_EQ(first->CellAtColumn(3), FindNode<vyk::TDOCXTableCellNode>(*doc, 1));
  EXPECT_EQ(first->CellAtColumn(4), FindNode<vyk::TDOCXTableCellNode>(*doc, 2));
}

TEST(DOCXTableCells, ABookmarkBeforeACell) {
  const std::string html = FirstTable(Html(Table(
      "", "", "<w:tr><w:bookmarkStart w:id=\"0\" w:name=\"_Toc1\"/>" + Cell("x") + "<w:bookmarkEnd w:id=\"0\"/></w:tr>")));
  EXPECT_NE(html.find("<td><a class=\"bookmark\" id=\"_Toc1\" data-toc-id=\"_Toc1\"></a>" + kCellPara + "x</div>"),
            std::string::npos)
      << html;
}

TEST(DOCXTableCells, BandsOfTheTableStyle) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"Banded\">"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"AAAAAA\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band2Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"BBBBBB\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band2Vert\"><w:tcPr><w:tcBorders><w:top w:val=\"single\" w:sz=\"8\"/></w:tcBorders>"
      "</w:tcPr></w:tblStylePr></w:style>";
  const std::string rows = Row(Cell("a") + Cell("b")) + Row(Cell("c") + Cell("d"));
  const std::string html = FirstTable(Html(Table("<w:tblStyle w:val=\"Banded\"/>", "", rows), styles));
  EXPECT_NE(html.find("<td style=\"background-color:#bbbbbb;border-top:solid #000000 1pt;\">" + kCellPara + "a"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td style=\"background-color:#bbbbbb;\">" + kCellPara + "b"), std::string::npos);
  // Row 1, column 0: band1Horz and band2Vert.
  EXPECT_NE(html.find("<td style=\"background-color:#aaaaaa;border-top:solid #000000 1pt;\">" + kCellPara + "c"),
            std::string::npos);
  EXPECT_NE(html.find("<td style=\"background-color:#aaaaaa;\">" + kCellPara + "d"), std::string::npos);
  // The table's own look switches bands off.
  const std::string off = FirstTable(Html(
      Table("<w:tblStyle w:val=\"Banded\"/><w:tblLook w:noHBand=\"1\" w:noVBand=\"1\"/>", "", rows), styles));
  EXPECT_EQ(off.find("style=\"back"), std::string::npos) << off;
}

// Every column merged in pairs of rows through a long table: each restart cell finds its
// continuation in the next row, so the walks stay linear in the rows they visit.
TEST(DOCXTableCells, ALongTableMergedInEveryColumn) {
  constexpr int kRows = 10000;
  constexpr int kColumns = 4;
  std::string rows;
  rows.reserve(size_t(kRows) * 400);
  for (int r = 0; r < kRows; ++r) {
    std::string cells;
    for (int c = 0; c < kColumns; ++c)
      cells += "<w:tc><w:tcPr><w:vMerge" + std::string(r % 2 == 0 ? " w:val=\"restart\"" : "") +
               "/></w:tcPr><w:p/></w:tc>";
    rows += "<w:tr>" + cells + "</w:tr>";
  }
  const std::string styles = "<w:style w:type=\"table\" w:styleId=\"B\"><w:tblStylePr w:type=\"band1Horz\"><w:tcPr>"
                             "<w:shd w:val=\"clear\" w:fill=\"AAAAAA\"/></w:tcPr></w:tblStylePr></w:style>";
  const std::string html = FirstTable(Html(Table("<w:tblStyle w:val=\"B\"/>", "", rows), styles));
  EXPECT_EQ(Occurrences(html, "<tr>"), size_t(kRows));
  EXPECT_EQ(Occurrences(html, "<td"), size_t(kRows / 2 * kColumns));
  EXPECT_EQ(Occurrences(html, "rowspan=\"2\""), size_t(kRows / 2 * kColumns));
  // The restart rows are the even ones: band2Horz, which the style does not define.
  EXPECT_EQ(html.find("#aaaaaa"), std::string::npos);
}

// Cell spacing (w:tblCellSpacing, twice its value apart as Word draws it) separates the
// cells: the table keeps its outside borders and each cell is framed by the inside ones;
// the rows' own spacing counts where they all agree, pct is ignored.
TEST(DOCXTable, CellSpacingDrawsTheCellsApart) {
  const std::string borders =
      "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:color=\"000000\"/><w:left w:val=\"single\" w:sz=\"8\" "
      "w:color=\"000000\"/><w:bottom w:val=\"single\" w:sz=\"8\" w:color=\"000000\"/><w:right w:val=\"single\" "
      "w:sz=\"8\" w:color=\"000000\"/><w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"FF0000\"/><w:insideV "
      "w:val=\"dotted\" w:sz=\"4\" w:color=\"00FF00\"/></w:tblBorders>";
  const std::string spaced = FirstTable(
      Html(Table("<w:tblCellSpacing w:w=\"144\" w:type=\"dxa\"/>" + borders, "", Row(Cell("a") + Cell("b")))));
  const std::string tag = spaced.substr(0, spaced.find('>') + 1);
  EXPECT_NE(tag.find("border-collapse: separate;border-spacing:19.2px;"), std::string::npos) << tag;
  EXPECT_NE(tag.find("border:solid #000000 1pt;"), std::string::npos) << tag;
  EXPECT_NE(spaced.find("<td style=\"border-bottom:solid #ff0000 .5pt;border-left:dotted #00ff00 .5pt;"
                        "border-right:dotted #00ff00 .5pt;border-top:solid #ff0000 .5pt;\">"),
            std::string::npos)
      << spaced;
  struct TCase {
    std::string TblPr, Rows, Tag;
  };
  const std::string cells = Cell("x");
  for (const TCase& c : {
           // No spacing: collapsed borders, the table's on every cell as before.
           TCase{borders, Row(cells), "border-collapse: collapse;"},
           {"<w:tblCellSpacing w:w=\"0\" w:type=\"dxa\"/>", Row(cells), "border-collapse: collapse;"},
           {"<w:tblCellSpacing w:w=\"10\" w:type=\"pct\"/>", Row(cells), "border-collapse: collapse;"},
           // The rows' own spacing where every row agrees, over the table's.
           {"<w:tblCellSpacing w:w=\"15\" w:type=\"dxa\"/>",
            Row(cells, "<w:tblCellSpacing w:w=\"30\" w:type=\"dxa\"/>") +
                "<w:tr><w:tblPrEx><w:tblCellSpacing w:w=\"30\" w:type=\"dxa\"/></w:tblPrEx>" + cells + "</w:tr>",
            "border-spacing:4px;"},
           // Rows that disagree: the table's.
           {"<w:tblCellSpacing w:w=\"15\" w:type=\"dxa\"/>",
            Row(cells, "<w:tblCellSpacing w:w=\"30\" w:type=\"dxa\"/>") + Row(cells), "border-spacing:2px;"},
           // Rows alone.
           {"", Row(cells, "<w:tblCellSpacing w:w=\"7\"/>"), "border-spacing:.93px;"},
       }) {
    const std::string tag = TableTag(Html(Table(c.TblPr, "", c.Rows)));
    EXPECT_NE(tag.find(c.Tag), std::string::npos) << c.TblPr << c.Rows << "\n" << tag;
  }
}

// The table's own shading (w:tblPr/w:shd) is its background, behind the cells without
// their own; white, auto and unreadable fills bring none.
TEST(DOCXTable, TheTablesShadingIsItsBackground) {
  const auto shaded = [](const std::string& Fill) {
    return TableTag(Html(Table("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + Fill + "\"/>", "", Row(Cell("x")))));
  };
  EXPECT_NE(shaded("FAFBFE").find("background-color:#fafbfe;"), std::string::npos) << shaded("FAFBFE");
  for (const char* fill : {"auto", "FFFFFF", "none", "zz"})
    EXPECT_EQ(shaded(fill).find("background"), std::string::npos) << fill << shaded(fill);
}

// Leading header rows (w:tblHeader) are the table's header group, which the pager repeats
// at the top of each page; not when they are all the rows, when a merge runs on past
// them, or for a header row after a body row.
TEST(DOCXTable, LeadingHeaderRowsAreTheTablesHeaderGroup) {
  const std::string header = "<w:tblHeader/>";
  const std::string two = FirstTable(Html(Table("", "", Row(Cell("h1"), header) + Row(Cell("h2"), header) +
                                                             Row(Cell("b1")) + Row(Cell("b2"), header))));
  const size_t head = two.find("<thead>"), h2 = two.find("h2"), body = two.find("</thead><tbody>"),
               b1 = two.find("b1"), end = two.find("</tbody></table>");
  ASSERT_NE(head, std::string::npos) << two;
  EXPECT_LT(two.find("h1"), h2);
  EXPECT_LT(h2, body);
  EXPECT_LT(body, b1);
  EXPECT_LT(two.find("b2"), end);
  EXPECT_NE(end, std::string::npos) << two;
  const std::string restart = "<w:vMerge w:val=\"restart\"/>", cont = "<w:vMerge/>";
  for (const std::string& rows : {
           Row(Cell("h"), header),
           Row(Cell("h"), "<w:tblHeader w:val=\"0\"/>") + Row(Cell("b")),
           Row(Cell("b")) + Row(Cell("h"), header),
           Row(Cell("h", restart) + Cell("x"), header) + Row(Cell("", cont) + Cell("y")),
       })
    EXPECT_EQ(FirstTable(Html(Table("", "", rows))).find("thead"), std::string::npos) << rows;
}

// A table style's first-row rule stays on the table's first row when the header rows
// stand in a header group: the first row after them is no first row.
TEST(DOCXTable, AHeaderGroupKeepsTheFirstRowRuleOnTheFirstRow) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"X\"><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:color "
      "w:val=\"FF0000\"/></w:rPr></w:tblStylePr></w:style>";
  const auto doc = Load(Table("<w:tblStyle w:val=\"X\"/>", "",
                              Row(Cell("head"), "<w:tblHeader/>") + Row(Cell("first")) + Row(Cell("second"))),
                        styles);
  vyk::tests::TComputedDocument html(doc->GetHTML(), doc->GetStyles() + doc->FStyleIndexer->AsCSS());
  html.Doc->CalcSize(800, 600);
  std::vector<std::pair<std::string, uint32_t>> colors;
  for (vyk::THtNode* n = html.Doc.get(); n; n = n->NextNode()) {
    vyk::TStyledHTMLNode* td = vyk::HtAsStyledNode(n);
    if (!td || td->Tag() != u"td" || !td->BaseStyle()) continue;
    colors.emplace_back(StringToUtf8(vyk::HtTrim(td->InnerText())), td->BaseStyle()->TextColor());
  }
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[0], std::make_pair(std::string("head"), 0xFFFF0000u));
  EXPECT_NE(colors[1].second, 0xFFFF0000u) << colors[1].first;
  EXPECT_NE(colors[2].second, 0xFFFF0000u) << colors[2].first;
}

}  // namespace
}  // namespace tests::office

namespace tests::office {
namespace {

// Tables nested past about sixty levels: the deep cell brings its text, paragraph by
// paragraph, in one paragraph; before, the part's tree stopped at 341 tables (1,024
// elements) and the innermost text was lost.
TEST(DOCXTable, ACellNestedPastTheBoundKeepsItsText) {
  std::string body;
  for (int i = 0; i < 3000; ++i) body += "<w:tbl><w:tr><w:tc>";
  body += "<w:p><w:r><w:t>innermost</w:t></w:r><w:r><w:t xml:space=\"preserve\"> words</w:t></w:r></w:p>"
          "<w:p><w:r><w:t>second</w:t></w:r></w:p>";
  for (int i = 0; i < 3000; ++i) body += "</w:tc></w:tr></w:tbl>";
  body += "<w:p><w:r><w:t>after</w:t></w:r></w:p>";
  const std::string html = Html(body);
  EXPECT_NE(html.find(">innermost words second<"), std::string::npos) << html.substr(html.size() - 600);
  EXPECT_NE(html.find(">after<"), std::string::npos);
  const size_t tables = Occurrences(html, "<table ");
  EXPECT_GE(tables, 60u);
  EXPECT_LE(tables, 70u);
}

}  // namespace
}  // namespace tests::office
