// A table's width and horizontal place: the document's width as it stands, a grid wider
// than the page band of its story, the margins of centred and right-aligned tables and
// the shift of indented tables in the older compatibility modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;

const std::string kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";

// A section whose page is Width twips wide with margins of 1440 twips.
std::string Section(int Width, const std::string& Refs = "") {
  return "<w:sectPr>" + Refs + "<w:pgSz w:w=\"" + std::to_string(Width) +
         "\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
}

std::string Mode(int Mode) {
  return "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
         "w:val=\"" + std::to_string(Mode) + "\"/></w:compat>";
}

std::string Table(const std::string& TblPr, int Columns, int Twips, const std::string& CellProps = "") {
  std::string grid;
  std::string cells;
  for (int i = 0; i < Columns; ++i) {
    grid += "<w:gridCol w:w=\"" + std::to_string(Twips) + "\"/>";
    cells += "<w:tc>" + (CellProps.empty() ? "" : "<w:tcPr>" + CellProps + "</w:tcPr>") + "<w:p/></w:tc>";
  }
  return "<w:tbl><w:tblPr>" + TblPr + "</w:tblPr><w:tblGrid>" + grid + "</w:tblGrid><w:tr>" + cells + "</w:tr></w:tbl>";
}

std::string Html(const std::string& Body, const std::string& Settings = "", const std::string& Header = "") {
  std::vector<TZipTestEntry> extra;
  if (!Settings.empty())
    extra.push_back({"word/settings.xml", "<w:settings" + kWNs + ">" + Settings + "</w:settings>", false, true});
  if (!Header.empty()) {
    extra.push_back({"word/_rels/document.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId8\" Type=\"" + kHeaderType + "\" Target=\"header1.xml\"/></Relationships>",
                     false, true});
    extra.push_back({"word/header1.xml", "<w:hdr" + kWNs + ">" + Header + "</w:hdr>", false, true});
  }
  return StringToUtf8(LoadDocx(DocxBytes(DocumentPart(Body), extra), false)->GetHTML());
}

// The start tags of every table, in order.
std::vector<std::string> TableTags(const std::string& Html) {
  std::vector<std::string> out;
  for (size_t at = Html.find("<table"); at != std::string::npos; at = Html.find("<table", at + 1))
    out.push_back(Html.substr(at, Html.find('>', at) + 1 - at));
  return out;
}

std::string Tag(const std::string& Html) {
  const auto tags = TableTags(Html);
  return tags.empty() ? "no table" : tags.front();
}

const std::string kPlain = "<table id=\"_t1\" style=\"border-collapse: collapse;\">";
const std::string kFixed = "<w:tblLayout w:type=\"fixed\"/>";

TEST(DOCXTablePlacement, AGridWiderThanTheBand) {
  const std::string letter = Section(12240);  // band 624 px
  EXPECT_EQ(Tag(Html(Table(kFixed, 3, 3500) + letter)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:525pt;\">");
  // A fixed width of a cell counts as fixed widths too.
  EXPECT_EQ(Tag(Html(Table("", 3, 3500, "<w:tcW w:w=\"3500\" w:type=\"dxa\"/>") + letter)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:525pt;\">");
  // Autofit without fixed widths, and a grid that fits, get no width.
  EXPECT_EQ(Tag(Html(Table("", 3, 3500) + letter)), kPlain);
  EXPECT_EQ(Tag(Html(Table(kFixed, 3, 3000) + letter)), kPlain);
  // Inside a cell: never.
  const std::string nested = "<w:tbl><w:tblGrid><w:gridCol w:w=\"12000\"/></w:tblGrid><w:tr><w:tc>" +
                             Table(kFixed, 3, 3500) + "<w:p/></w:tc></w:tr></w:tbl>";
  const auto tags = TableTags(Html(nested + letter));
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1], "<table id=\"_t2\" style=\"border-collapse: collapse;\">");
  // The document's width whatever the grid.
  EXPECT_EQ(Tag(Html(Table(kFixed + "<w:tblW w:w=\"5000\" w:type=\"pct\"/>", 3, 3500) + letter)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:100%;\">");
  // A floating or right-to-left table keeps the grid's own width.
  EXPECT_EQ(Tag(Html(Table(kFixed + "<w:bidiVisual w:val=\"0\"/>", 3, 3500) + letter)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;\">");
}

TEST(DOCXTablePlacement, AHeaderTableOverflowsWithoutFixedWidths) {
  const std::string html = Html("<w:p/>" + Section(12240, "<w:headerReference w:type=\"default\" r:id=\"rId8\"/>"), "",
                                Table("", 3, 3500));
  const auto tags = TableTags(html);
  ASSERT_FALSE(tags.empty()) << html;
  EXPECT_NE(tags.front().find("width:525pt;"), std::string::npos) << tags.front();
}

TEST(DOCXTablePlacement, CentredAndRightAlignedTables) {
  const std::string band500 = Section(10380);  // 692 px less 192 px of margins
  const std::string centre = "<w:jc w:val=\"center\"/>";
  EXPECT_EQ(Tag(Html(Table(centre + "<w:tblW w:w=\"9000\" w:type=\"dxa\"/>", 1, 9000) + band500)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:450pt;margin-left:-50px;\">");
  EXPECT_EQ(Tag(Html(Table(centre + "<w:tblW w:w=\"6000\" w:type=\"dxa\"/>", 1, 6000) + band500)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:300pt;margin-left:auto;margin-right:auto;\">");
  // Right-aligned: it ends at the band's right edge.
  EXPECT_EQ(Tag(Html(Table("<w:jc w:val=\"right\"/><w:tblW w:w=\"9000\" w:type=\"dxa\"/>", 1, 9000) + band500)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:450pt;margin-left:-100px;\">");
  // A centred fixed grid that overflows is measured by its grid width.
  EXPECT_EQ(Tag(Html(Table(centre + kFixed, 1, 9000) + band500)),
            "<table id=\"_t1\" style=\"border-collapse: collapse;width:450pt;margin-left:-50px;\">");
}

TEST(DOCXTablePlacement, OlderModesShiftAnIndentedTableByItsCellMargin) {
  const std::string letter = Section(12240);
  const std::string indent = "<w:tblInd w:w=\"0\" w:type=\"dxa\"/>";
  const std::string leftRight =
      "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>";
  const std::string leftOnly = "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>";
  const std::string shifted = "<table id=\"_t1\" style=\"border-collapse: collapse;margin-left:-7.2px;\">";
  EXPECT_EQ(Tag(Html(Table(indent + leftRight, 1, 2000) + letter, Mode(14))), shifted);
  // Without a compatibility mode the document counts as mode 12.
  EXPECT_EQ(Tag(Html(Table(indent + leftRight, 1, 2000) + letter)), shifted);
  EXPECT_EQ(Tag(Html(Table(indent + leftOnly, 1, 2000) + letter, Mode(14))), kPlain);
  EXPECT_EQ(Tag(Html(Table(indent + leftRight, 1, 2000) + letter, Mode(15))), kPlain);
  // An indent of 720 twips less the shift.
  EXPECT_EQ(Tag(Html(Table("<w:tblInd w:w=\"720\" w:type=\"dxa\"/>" + leftRight, 1, 2000) + letter, Mode(14))),
            "<table id=\"_t1\" style=\"border-collapse: collapse;margin-left:40.8px;\">");
  // Centred tables do not shift.
  EXPECT_EQ(Tag(Html(Table(indent + leftRight + "<w:jc w:val=\"center\"/>", 1, 2000) + letter, Mode(14))),
            "<table id=\"_t1\" style=\"border-collapse: collapse;margin-left:auto;margin-right:auto;\">");
}

TEST(DOCXTablePlacement, TheCompatibilityModeOfTheSettings) {
  const auto mode = [](const std::string& Settings) {
    const auto doc = LoadDocx(
        DocxBytes(DocumentPart("<w:p/>"),
                  {{"word/settings.xml", "<w:settings" + kWNs + ">" + Settings + "</w:settings>", false, true}}),
        false);
    return vyk::DocxCompatibilityMode(doc.get());
  };
  EXPECT_EQ(mode(Mode(15)), 15);
  EXPECT_EQ(mode(Mode(11)), 11);
  EXPECT_EQ(mode("<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"x\"/></w:compat>"), 12);
  EXPECT_EQ(mode("<w:compat><w:compatSetting w:name=\"other\" w:val=\"15\"/></w:compat>"), 12);
  EXPECT_EQ(mode("<w:zoom/>"), 12);
  EXPECT_EQ(vyk::DocxCompatibilityMode(nullptr), 12);
}

}  // namespace
}  // namespace tests::office
