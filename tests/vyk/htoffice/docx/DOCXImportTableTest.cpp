// HTML tables imported into the DOCX body: rows and cells, continuation cells of row
// spans (from the row's start, from mid-row, across row groups), the grid and its
// widths, the table width, a table without rows, and the bounds of the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxImportSupport.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htoffice/docx/DOCXImportHTML.h"

namespace tests::office {
namespace {

struct TTableCase {
  const char* Name;
  const char* Html;
  const char* Dump;
};

class DOCXImportTable : public ::testing::TestWithParam<TTableCase> {};

TEST_P(DOCXImportTable, GivesTheBody) {
  const TTableCase& c = GetParam();
  TImported imported(std::string("<html><body>") + c.Html + "</body></html>");
  EXPECT_EQ(imported.Dump(), c.Dump) << imported.Xml();
}

const TTableCase kTableCases[] = {
    {"TwoByTwo", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
     "tbl(tr(tc(p(r('a'))) tc(p(r('b')))) tr(tc(p(r('c'))) tc(p(r('d')))))"},
    {"RowSpanFromTheStart", "<table><tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>c</td></tr></table>",
     "tbl(tr(tc^(p(r('a'))) tc(p(r('b')))) tr(tc~(p) tc(p(r('c')))))"},
    {"ColSpanWithRowSpan",
     "<table><tr><td colspan=\"2\" rowspan=\"3\">a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr>"
     "</table>",
     "tbl(tr(tc^*2(p(r('a'))) tc(p(r('b')))) tr(tc~*2(p) tc(p(r('c')))) tr(tc~*2(p) tc(p(r('d')))))"},
    {"RowSpanFromMidRow",
     "<table><tr><td>a</td><td rowspan=\"2\">b</td><td>c</td></tr><tr><td>d</td><td>e</td></tr></table>",
     "tbl(tr(tc(p(r('a'))) tc^(p(r('b'))) tc(p(r('c')))) tr(tc(p(r('d'))) tc~(p) tc(p(r('e')))))"},
    {"AnEmptyCellGetsAParagraph", "<table><tr><td></td><td>b</td></tr></table>", "tbl(tr(tc(p) tc(p(r('b')))))"},
    {"RowGroupsAddNothingAndSpansReachAcross",
     "<table><thead><tr><td rowspan=\"2\">a</td><td>b</td></tr></thead><tbody><tr><td>c</td></tr></tbody>"
     "<tfoot><tr><td>e</td><td>f</td></tr></tfoot></table>",
     // The thead's row is a header row.
     "tbl(tr(trPr(tblHeader) tc^(p(r('a'))) tc(p(r('b')))) tr(tc~(p) tc(p(r('c')))) tr(tc(p(r('e'))) "
     "tc(p(r('f')))))"},
    {"ACaptionOnlyTableGoesAndItsCaptionStays", "<table><caption>cap</caption></table><p>next</p>",
     "p(r('cap')) p(r('next'))"},
    {"ARowSpanOfZeroCoversNothing", "<table><tr><td rowspan=\"0\">a</td></tr><tr><td>b</td></tr></table>",
     "tbl(tr(tc^(p(r('a')))) tr(tc(p(r('b')))))"},
    {"AColSpanOfZeroOrBelowIsOne",
     "<table><tr><td colspan=\"0\" rowspan=\"2\">a</td><td colspan=\"-3\">b</td></tr><tr><td>c</td></tr></table>",
     "tbl(tr(tc^*1(p(r('a'))) tc*1(p(r('b')))) tr(tc~(p) tc(p(r('c')))))"},
    {"ATableInACellKeepsItsOwnGrid",
     "<table><tr><td rowspan=\"2\"><table><tr><td>in</td></tr></table></td><td>b</td></tr><tr><td>c</td></tr>"
     "</table>",
     "tbl(tr(tc^(tbl(tr(tc(p(r('in'))))) p) tc(p(r('b')))) tr(tc~(p) tc(p(r('c')))))"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DOCXImportTable, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TTableCase>& I) { return std::string(I.param.Name); });

std::vector<std::string> GridColumns(const vyk::THtXMLNode* Table) {
  std::vector<std::string> out;
  const vyk::THtXMLNode* grid = Table ? Table->NodebyName(u"w:tblGrid") : nullptr;
  for (int32_t i = 0; grid && i < grid->Count(); ++i)
    out.push_back(platform::StringToUtf8(grid->GetNode(i)->GetAttribute(u"w:w")));
  return out;
}

std::string Twips(float Px) { return std::to_string(static_cast<int64_t>(std::llround(double(Px) * 1440 / 96))); }

TEST(DOCXImportTableGrid, TheGridTakesTheCellsOuterWidths) {
  TImported imported(
      "<html><body><table><tr><td id=\"a\" style=\"width:100px\">a</td><td id=\"b\">bb</td></tr>"
      "<tr><td>c</td><td>d</td></tr></table></body></html>");
  const vyk::THtXMLNode* table = imported.Body()->NodebyName(u"w:tbl");
  ASSERT_NE(table, nullptr);
  const vyk::THtXMLNode* width = table->NodebyName(u"w:tblPr/w:tblW");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(platform::StringToUtf8(width->GetAttribute(u"w:w")), "0");
  EXPECT_EQ(platform::StringToUtf8(width->GetAttribute(u"w:type")), "auto");
  vyk::TElement* a = imported.Layout.ById(u"a");
  vyk::TElement* b = imported.Layout.ById(u"b");
  ASSERT_TRUE(a && b);
  EXPECT_GT(a->CalcWidth(), 100);
  EXPECT_EQ(GridColumns(table), (std::vector<std::string>{Twips(a->CalcWidth()), Twips(b->CalcWidth())}));
}

// The rows keep their cells' height: each cell's padding comes back as its own margins,
// which the body's writer gives that cell (the table sets no defaults of its own).
TEST(DOCXImportTableGrid, EachCellsPaddingComesBackAsItsOwnMargins) {
  TImported imported("<html><body><table style=\"border-collapse:collapse\"><tr><td style=\"padding:6px 2px 8px\">a"
                     "</td><td style=\"padding:1px\">b</td></tr></table></body></html>");
  EXPECT_EQ(imported.Body()->NodebyName(u"w:tbl/w:tblPr/w:tblCellMar"), nullptr) << imported.Xml();
  const vyk::THtXMLNode* second = imported.Body()->NodebyName(u"w:tbl/w:tr")->GetNode(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(platform::StringToUtf8(second->Code()).find("<w:top w:type=\"dxa\" w:w=\"15\"/>"), std::string::npos)
      << imported.Xml();
  vyk::TFastString html;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(html);
  const std::string out = platform::StringToUtf8(html.AsString());
  EXPECT_NE(out.find("padding-bottom:8px;padding-left:2px;padding-right:2px;padding-top:6px;"), std::string::npos)
      << out;
  EXPECT_NE(out.find("padding-bottom:1px;padding-left:1px;padding-right:1px;padding-top:1px;"), std::string::npos)
      << out;
}

// A td that a style sheet makes an inline block stands in an anonymous cell of the
// layout's: the cell comes back with the block's padding, border and background, so the
// row is as high as the source's; a lone inline block in a td of its own, and an inline
// block beside text in an anonymous cell, leave the cell its own box.
TEST(DOCXImportTableGrid, AnInlineBlockCellBringsItsBoxToTheCell) {
  TImported imported(
      "<html><body><table><tr><td>a</td><td style=\"display:inline-block;padding:16px 8px;background:#00ff00;"
      "border:2px solid #0000ff\">b</td></tr><tr><td style=\"padding:1px\"><span style=\"display:inline-block;"
      "padding:16px\">c</span></td><td>d</td></tr></table></body></html>");
  const vyk::THtXMLNode* table = imported.Body()->NodebyName(u"w:tbl");
  ASSERT_NE(table, nullptr) << imported.Xml();
  EXPECT_EQ(imported.Dump(), "tbl(tr(tc(p(r('a'))) tc(p(r('b')))) tr(tc(p(r('c'))) tc(p(r('d')))))");
  const vyk::THtXMLNode* badge = table->NodebyName(u"w:tr")->GetNode(1);
  ASSERT_NE(badge, nullptr);
  const std::string code = platform::StringToUtf8(badge->Code());
  for (const char* part : {"<w:top w:type=\"dxa\" w:w=\"240\"/>", "<w:start w:type=\"dxa\" w:w=\"120\"/>",
                           "<w:shd w:color=\"auto\" w:fill=\"00ff00\" w:val=\"clear\"/>", "w:color=\"0000ff\""})
    EXPECT_NE(code.find(part), std::string::npos) << part << " in " << code;
  // A td's own padding stays its margins.
  const vyk::THtXMLNode* own = table->GetNode(table->Count() - 1)->GetNode(0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(platform::StringToUtf8(own->Code()).find("<w:top w:type=\"dxa\" w:w=\"15\"/>"), std::string::npos)
      << imported.Xml();
}

// The inline block's vertical margins stand in its cell's line too (the layout dropped
// them): they come back in the cell's top and bottom margins with its padding.
TEST(DOCXImportTableGrid, AnInlineBlockCellsMarginsComeBackInItsMargins) {
  TImported imported("<html><body><table><tr><td style=\"display:inline-block;margin:6px 0;padding:4px\">b</td>"
                     "</tr></table></body></html>");
  const vyk::THtXMLNode* cell = imported.Body()->NodebyName(u"w:tbl/w:tr/w:tc");
  ASSERT_NE(cell, nullptr) << imported.Xml();
  EXPECT_EQ(platform::StringToUtf8(cell->NodebyName(u"w:tcPr/w:tcMar/w:top")->GetAttribute(u"w:w")), "150")
      << imported.Xml();
  EXPECT_EQ(platform::StringToUtf8(cell->NodebyName(u"w:tcPr/w:tcMar/w:bottom")->GetAttribute(u"w:w")), "150");
}

TEST(DOCXImportTableGrid, PercentAndPixelWidths) {
  for (const auto& [style, w, type] : {std::tuple{"width:50%", "2500", "pct"}, {"width:200px", "3000", "dxa"}}) {
    TImported imported(std::string("<html><body><table style=\"") + style +
                       "\"><tr><td>a</td></tr></table></body></html>");
    const vyk::THtXMLNode* width = imported.Body()->NodebyName(u"w:tbl/w:tblPr/w:tblW");
    ASSERT_NE(width, nullptr) << style;
    EXPECT_EQ(platform::StringToUtf8(width->GetAttribute(u"w:w")), w) << style;
    EXPECT_EQ(platform::StringToUtf8(width->GetAttribute(u"w:type")), type) << style;
  }
  TImported centred("<html><body><table align=\"center\"><tr><td>a</td></tr></table></body></html>");
  EXPECT_NE(centred.Body()->NodebyName(u"w:tbl/w:tblPr/w:jc"), nullptr);
}

TEST(DOCXImportTableGrid, AColumnWidthUnlessACellIsWider) {
  TImported narrow("<html><body><table><col width=\"120\"><tr><td>x</td><td>y</td></tr></table></body></html>");
  const std::vector<std::string> columns = GridColumns(narrow.Body()->NodebyName(u"w:tbl"));
  ASSERT_EQ(columns.size(), 2u) << narrow.Xml();
  EXPECT_EQ(columns[0], "1800");
  TImported wide("<html><body><table><col width=\"120\"><tr><td id=\"w\" style=\"width:300px\">x</td></tr></table>"
                 "</body></html>");
  const std::vector<std::string> wider = GridColumns(wide.Body()->NodebyName(u"w:tbl"));
  ASSERT_EQ(wider.size(), 1u);
  EXPECT_EQ(wider[0], Twips(wide.Layout.ById(u"w")->CalcWidth()));
}

TEST(DOCXImportTableGrid, HugeAndHostileSpansStayInsideTheGrid) {
  TImported imported(
      "<html><body><table><tr><td colspan=\"40000\" rowspan=\"2\">a</td><td colspan=\"5\" rowspan=\"9\">b</td>"
      "<td rowspan=\"99999999999\">c</td></tr><tr><td colspan=\"0\">d</td></tr><tr><td colspan=\"-1\">e</td></tr>"
      "</table></body></html>");
  const vyk::THtXMLNode* table = imported.Body()->NodebyName(u"w:tbl");
  ASSERT_NE(table, nullptr);
  // The first cell is cut at the grid's last column; the cells past it keep no span.
  const vyk::THtXMLNode* first = table->NodebyName(u"w:tr/w:tc/w:tcPr/w:gridSpan");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform::StringToUtf8(first->GetAttribute(u"w:val")), std::to_string(vyk::kDocxImportGridColumns));
  EXPECT_EQ(GridColumns(table).size(), size_t(vyk::kDocxImportGridColumns));
  // The next row starts with the continuation of the whole grid, then its own cell.
  const std::string dump = imported.Dump();
  EXPECT_NE(dump.find("tr(tc~*32769(p) tc*1(p(r('d'))))"), std::string::npos) << dump.substr(0, 300);
}

// The fills of a table's cells in document order, "-" for none, then "|" and the
// table's own.
std::string CellFills(const vyk::THtXMLNode* Table) {
  std::string out;
  for (int32_t r = 0; r < Table->Count(); ++r) {
    const vyk::THtXMLNode* row = Table->GetNode(r);
    if (row->Tag() != u"w:tr") continue;
    for (int32_t c = 0; c < row->Count(); ++c) {
      if (row->GetNode(c)->Tag() != u"w:tc") continue;
      const vyk::THtXMLNode* shd = row->GetNode(c)->NodebyName(u"w:tcPr/w:shd");
      out += (out.empty() ? "" : " ") + (shd ? platform::StringToUtf8(shd->GetAttribute(u"w:fill")) : "-");
    }
  }
  const vyk::THtXMLNode* own = Table->NodebyName(u"w:tblPr/w:shd");
  return out + " | " + (own ? platform::StringToUtf8(own->GetAttribute(u"w:fill")) : "-");
}

// A cell shows its own background, else its row's, row group's or table's, else that of
// the blocks around the table: each is written into the cell's w:shd, and the table's into
// its w:tblPr (the table's and group's were lost).
TEST(DOCXImportTableGrid, EachCellGetsTheBackgroundItShows) {
  const std::pair<const char*, const char*> cases[] = {
      {"<table style=\"background:#0f0\"><tr><td>a</td><td style=\"background:#f00\">b</td></tr></table>",
       "00ff00 ff0000 | 00ff00"},
      {"<table><tbody style=\"background:#0f0\"><tr><td>a</td></tr></tbody></table>", "00ff00 | -"},
      {"<table bgcolor=\"#00ff00\"><tr bgcolor=\"#0000ff\"><td>a</td></tr><tr><td bgcolor=\"red\">b</td></tr>"
       "<tr><td>c</td></tr></table>",
       "0000ff ff0000 00ff00 | 00ff00"},
      // The block's background shows between the cells too: the table takes it.
      {"<div style=\"background:#ccc\"><table><tr><td>a</td></tr></table></div>", "cccccc | cccccc"},
      {"<table style=\"background:#0f0\"><tr><td><table><tr><td>in</td></tr></table></td></tr></table>",
       "00ff00 | 00ff00"},
      {"<table><tr><td>a</td></tr></table>", "- | -"},
  };
  for (const auto& [markup, fills] : cases) {
    TImported imported(std::string("<html><body style=\"background:#eee\">") + markup + "</body></html>");
    const vyk::THtXMLNode* table = imported.Body()->NodebyName(u"w:tbl");
    ASSERT_NE(table, nullptr) << markup;
    EXPECT_EQ(CellFills(table), fills) << markup << "\n" << imported.Xml();
  }
  // The nested table's cell shows the outer cell's background.
  TImported nested("<html><body><table><tr><td style=\"background:#abcdef\"><table><tr><td>in</td></tr></table>"
                   "</td></tr></table></body></html>");
  const std::string xml = nested.Xml();
  const size_t inner = xml.find("<w:tbl>", xml.find("<w:tbl>") + 1);
  ASSERT_NE(inner, std::string::npos) << xml;
  EXPECT_NE(xml.find("w:fill=\"abcdef\"", inner), std::string::npos) << xml;
}

// A table's border attribute gives its cells 1 px borders in their boxes alone (their
// style declares no width): the cells' w:tcBorders take the laid-out width, 6 eighths
// of a point, where they were 0 wide; a declared width stays as it is.
TEST(DOCXImportTableGrid, AttributeBordersKeepTheirLaidOutWidth) {
  TImported imported("<html><body><table border=\"1\"><tr><td>a</td><td style=\"border:2px solid red\">b</td>"
                     "</tr></table></body></html>");
  const std::string xml = imported.Xml();
  const size_t second = xml.find("<w:tc>", xml.find("<w:tc>") + 1);
  ASSERT_NE(second, std::string::npos) << xml;
  const std::string first = xml.substr(0, second), other = xml.substr(second);
  for (const char* side : {"top", "start", "bottom", "end"}) {
    EXPECT_NE(first.find(std::string("<w:") + side + " w:color=\"000000\" w:sz=\"6\" w:val=\"inset\"/>"),
              std::string::npos)
        << side << "\n" << first;
    EXPECT_NE(other.find(std::string("<w:") + side + " w:color=\"ff0000\" w:sz=\"12\" w:val=\"single\"/>"),
              std::string::npos)
        << side << "\n" << other;
  }
}

std::string AttributeAt(const vyk::THtXMLNode* Node, std::u16string_view Path, std::u16string_view Name) {
  const vyk::THtXMLNode* found = Node ? Node->NodebyName(Path) : nullptr;
  return found ? platform::StringToUtf8(found->GetAttribute(Name)) : "-";
}

// Cells that stand apart keep their room as w:tblCellSpacing, half of it in twips as
// Word keeps it (HTML's default 2 px too), with the table's own border as w:tblBorders;
// collapsed borders and a spacing of 0 bring neither. Read back, the cells stand as far
// apart again.
TEST(DOCXImportTableGrid, CellSpacingComesBackAsTheTablesCellSpacing) {
  struct TCase {
    const char* Markup;
    const char* Spacing;  // w:tblCellSpacing/@w:w, "-" for none
    const char* Top;      // w:tblBorders/w:top/@w:sz
  };
  for (const TCase& c : {
           TCase{"<table style=\"border-spacing:4px;border:1px solid #f00\"><tr><td>a</td></tr></table>", "30", "6"},
           {"<table><tr><td>a</td></tr></table>", "15", "-"},
           {"<table cellspacing=\"0\"><tr><td>a</td></tr></table>", "-", "-"},
           {"<table style=\"border-collapse:collapse;border:2px solid red\"><tr><td>a</td></tr></table>", "-", "-"},
       }) {
    TImported imported(std::string("<html><body>") + c.Markup + "</body></html>");
    const vyk::THtXMLNode* table = imported.Body()->NodebyName(u"w:tbl");
    ASSERT_NE(table, nullptr) << c.Markup;
    EXPECT_EQ(AttributeAt(table, u"w:tblPr/w:tblCellSpacing", u"w:w"), c.Spacing) << c.Markup << imported.Xml();
    EXPECT_EQ(AttributeAt(table, u"w:tblPr/w:tblBorders/w:top", u"w:sz"), c.Top) << c.Markup << imported.Xml();
  }
  TImported spaced("<html><body><table style=\"border-spacing:4px;border:1px solid #f00\"><tr><td>a</td></tr>"
                   "</table></body></html>");
  vyk::TFastString back;
  static_cast<vyk::TDOCXNode*>(spaced.Body())->AsHTML(back);
  const std::string html = platform::StringToUtf8(back.AsString());
  EXPECT_NE(html.find("border-collapse: separate;border-spacing:4px;border:solid #ff0000 .8pt;"), std::string::npos)
      << html;
}

// The rows of a leading thead are the table's header rows (w:tblHeader), which Word
// repeats on each page; body rows and a thead after them are not.
TEST(DOCXImportTableGrid, TheRowsOfAHeadAreHeaderRows) {
  TImported imported(
      "<html><body><table><thead><tr><td>h1</td></tr><tr><td>h2</td></tr></thead><tbody><tr><td>b</td></tr>"
      "</tbody><tfoot><tr><td>f</td></tr></tfoot></table><table><tr><td>x</td></tr></table></body></html>");
  std::vector<std::string> marks;
  vyk::DocxFindBelow(imported.Body(), [&](vyk::THtNode* N) {
    if (N->Tag() != u"w:tr") return false;
    const auto* text = static_cast<const vyk::THtXMLNode*>(
        vyk::DocxFindBelow(N, [](vyk::THtNode* T) { return T->Tag() == u"w:t"; }));
    marks.push_back((text ? platform::StringToUtf8(text->GetValue()) : std::string()) +
                    (N->NodebyName(u"w:trPr/w:tblHeader") ? "+" : ""));
    return false;
  });
  EXPECT_EQ(marks, (std::vector<std::string>{"h1+", "h2+", "b", "f", "x"})) << imported.Xml();
}

// A block holding only a table (a shaded div) opens no empty paragraph before it: Word
// gave that paragraph a line of its own, shaded. One between two tables stays, as Word
// would join them.
TEST(DOCXImportTableGrid, ABlockHoldingATableOpensNoEmptyParagraphBeforeIt) {
  TImported alone("<html><body><div style=\"background:#ccc\"><table><tr><td>a</td></tr></table></div>"
                  "<p>after</p></body></html>");
  EXPECT_EQ(alone.Dump(), "tbl(tr(tc(p(r('a'))))) p(r('after'))");
  TImported between("<html><body><table><tr><td>a</td></tr></table><div style=\"background:#ccc\"><table><tr>"
                    "<td>b</td></tr></table></div></body></html>");
  EXPECT_EQ(between.Dump(), "tbl(tr(tc(p(r('a'))))) p tbl(tr(tc(p(r('b')))))");
}

// The paragraph an empty cell must hold is none of the source's: its mark is a point high,
// so the row comes back as high as the source's (a line of text made it a line higher), and
// a cell with text keeps its line.
TEST(DOCXImportTableGrid, AnEmptyCellComesBackAsHighAsTheSources) {
  TImported imported("<html><body><table style=\"border-collapse:collapse\"><tr><td style=\"padding:3px;"
                     "border:1px solid black\"></td><td style=\"border:1px solid black\"></td></tr><tr><td>b</td>"
                     "<td></td></tr></table></body></html>");
  const vyk::THtXMLNode* cell = imported.Body()->NodebyName(u"w:tbl/w:tr/w:tc");
  ASSERT_NE(cell, nullptr) << imported.Xml();
  EXPECT_EQ(platform::StringToUtf8(cell->NodebyName(u"w:p/w:pPr/w:rPr/w:sz")->GetAttribute(u"w:val")), "2");
  vyk::TFastString body;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(body);
  const vyk::String written = u"<html><head><style>" + imported.Docx->GetStyles() + imported.Docx->FStyleIndexer->AsCSS() +
                              u"</style></head><body><div class=\"docbody part\">" + body.AsString() + u"</div></body></html>";
  vyk::tests::TTestDocument back(written, [](vyk::THtDocument& D) { D.CanvasClass = &vyk::THtCanvasGDI::ClassInfo; });
  back.Doc->CalcSize(794, 1123);
  for (int32_t row : {0, 1}) {
    vyk::TElement* source = imported.Layout.ByTag(u"tr", row);
    vyk::TElement* again = back.ByTag(u"tr", row);
    ASSERT_TRUE(source && again) << row << platform::StringToUtf8(written);
    // The point-high mark's line is all that is added.
    EXPECT_NEAR(again->CalcHeight(), source->CalcHeight(), 2) << row << " " << platform::StringToUtf8(written);
  }
  // A cell that ends with a table: the paragraph after it is a point high too.
  TImported nested("<html><body><table><tr><td><table><tr><td>x</td></tr></table></td></tr></table></body></html>");
  EXPECT_EQ(nested.Dump(), "tbl(tr(tc(tbl(tr(tc(p(r('x'))))) p)))");
  const vyk::THtXMLNode* outer = nested.Body()->NodebyName(u"w:tbl/w:tr/w:tc");
  ASSERT_NE(outer, nullptr) << nested.Xml();
  const vyk::THtXMLNode* last = static_cast<const vyk::THtXMLNode*>(outer->GetNode(outer->Count() - 1));
  ASSERT_NE(last->NodebyName(u"w:pPr/w:rPr/w:sz"), nullptr) << nested.Xml();
}

}  // namespace
}  // namespace tests::office
