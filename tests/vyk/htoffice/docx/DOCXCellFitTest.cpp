// Labels in table cells: the room a cell leaves for its paragraphs, the cell margins the
// paragraphs read, and the empty numbered paragraph whose text label is wider than its
// cell, which writes no &nbsp; so that the cell stays one line high. The widths come
// from the stand-ins DOCXLabelFontsTest pins (Liberation Serif, Noto Sans).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXLabelFonts.h"
#include "vyk/htoffice/docx/DOCXListLabels.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;

// The 108 twips a side are 5.4 pt, or 7.2 px at 96 px to 72 pt; both figures return in the
// expectations below, the first where widths are in points, the second where margins are in
// pixels.
const std::string kDefaultMargins =
    "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr><w:tblCellMar><w:left w:w=\"108\" "
    "w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";

// Bullet level 0 with Text, numbering 1.
std::string BulletNumbering(const std::string& Text) {
  // An empty Text leaves w:lvlText out altogether instead of writing an empty value. Text goes
  // into the attribute unescaped, so it must hold no quote, ampersand or angle bracket.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering" + kWNs +
         "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>" +
         (Text.empty() ? "" : "<w:lvlText w:val=\"" + Text + "\"/>") +
         "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
}

// Styles is only the inside of w:styles and gets its root element here, while Numbering must be a
// whole part, as BulletNumbering builds it. An empty argument leaves its part out of the package.
std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Body, const std::string& Styles = "",
                                         const std::string& Numbering = "") {
  std::vector<TZipTestEntry> extra;
  if (!Styles.empty())
    extra.push_back({"word/styles.xml", "<w:styles" + kWNs + ">" + Styles + "</w:styles>", false, true});
  if (!Numbering.empty()) extra.push_back({"word/numbering.xml", Numbering, false, true});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

// A one-cell table whose cell has TcPr and holds Content; table properties TblPr.
std::string OneCell(const std::string& TcPr, const std::string& Content, const std::string& TblPr = "") {
  // w:tblPr is written only when there is something to put in it, but w:tcPr always stands, empty
  // when TcPr is.
  return "<w:tbl>" + (TblPr.empty() ? "" : "<w:tblPr>" + TblPr + "</w:tblPr>") + "<w:tr><w:tc><w:tcPr>" + TcPr +
         "</w:tcPr>" + Content + "</w:tc></w:tr></w:tbl>";
}

// Twips are twentieths of a point: 2000 gives a cell of 100 pt, 200 one of 10 pt.
std::string Width(int Twips) { return "<w:tcW w:w=\"" + std::to_string(Twips) + "\" w:type=\"dxa\"/>"; }

// The node belongs to the tree of Doc and must not outlive it. Null when the body has no
// paragraph.
vyk::TDOCXPNode* FirstParagraph(vyk::TDOCXDocument& Doc) {
  return dynamic_cast<vyk::TDOCXPNode*>(vyk::DocxFindBelow(
      Doc.DocumentXml.get(), [](vyk::THtNode* Node) { return dynamic_cast<vyk::TDOCXPNode*>(Node) != nullptr; }));
}

TEST(DOCXCellFit, TheRoomACellLeaves) {
  // Found is the expected return value; Width, in points, is compared only when Found is true.
  struct TCase {
    std::string Name;
    std::string Body;
    std::string Styles;
    bool Found;
    double Width;
  };
  // The sides differ on purpose: 100 - 5.4 - 10.8 leaves 83.8, while counting the left margin
  // twice would give 89.2 and the right one twice 78.4.
  const std::string tableMargins =
      "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"216\" w:type=\"dxa\"/></w:tblCellMar>";
  for (const TCase& c : {
           // Without margins anywhere each side counts one pixel.
           TCase{"no margins", OneCell(Width(2000), "<w:p/>"), "", true, 100 - 0.75 - 0.75},
           {"table margins", OneCell(Width(2000), "<w:p/>", tableMargins), "", true, 100 - 5.4 - 10.8},
           {"default table style", OneCell(Width(2000), "<w:p/>"), kDefaultMargins, true, 100 - 5.4 - 5.4},
           {"a percentage", OneCell("<w:tcW w:w=\"2500\" w:type=\"pct\"/>", "<w:p/>"), "", false, 0},
           {"no width", OneCell("", "<w:p/>"), "", false, 0},
           {"in a text box", OneCell(Width(2000), "<w:p><w:r><w:pict><w:txbxContent><w:p/></w:txbxContent></w:pict></w:r></w:p>"),
            "", false, 0},
           {"outside tables", "<w:p/>", "", false, 0},
       }) {
    // Held in a variable for the whole pass, since p points into its tree.
    const auto doc = Load(c.Body, c.Styles);
    // In the text box case this finds the outer paragraph, which sits directly in a cell of fixed
    // width, so the search below replaces it.
    vyk::TDOCXPNode* p = FirstParagraph(*doc);
    // The text box's paragraph is the one that asks.
    if (c.Name == "in a text box")
      p = dynamic_cast<vyk::TDOCXPNode*>(vyk::DocxFindBelow(doc->DocumentXml.get(), [](vyk::THtNode* Node) {
        return dynamic_cast<vyk::TDOCXPNode*>(Node) && Node->Parent()->Tag() == u"w:txbxContent";
      }));
    ASSERT_NE(p, nullptr) << c.Name;
    // No case expects a negative width, so a call that returns true without setting the value
    // fails the comparison.
    double width = -1;
    EXPECT_EQ(p->CellContentWidthPt(width), c.Found) << c.Name;
    if (c.Found) {
      EXPECT_NEAR(width, c.Width, 1e-4) << c.Name;
    }
  }
}

TEST(DOCXCellFit, TheCellMarginsParagraphsRead) {
  // Gives the margin in pixels. The document dies when the lambda returns, so only the number
  // leaves it; -100 marks a missing table and matches no expected value.
  const auto margin = [](const std::string& TblPr, const std::string& Styles, const char16_t* Side) {
    const auto doc = Load(OneCell("", "<w:p/>", TblPr), Styles);
    auto* table = dynamic_cast<vyk::TDOCXTableNode*>(vyk::DocxFindBelow(
        doc->DocumentXml.get(), [](vyk::THtNode* Node) { return Node->Tag() == u"w:tbl"; }));
    return table ? vyk::DocxCellMarginPx(table, Side) : -100.0f;
  };
  EXPECT_FLOAT_EQ(margin("", "", u"left"), 1);
  EXPECT_FLOAT_EQ(margin("", kDefaultMargins, u"right"), 7.2f);
  // A margin of zero counts as set: it yields 0 and does not fall through to the 7.2 px of the
  // default style.
  EXPECT_FLOAT_EQ(margin("<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>", kDefaultMargins, u"left"), 0);
  // A margin in another unit falls back to the default table style.
  EXPECT_FLOAT_EQ(margin("<w:tblCellMar><w:left w:w=\"10\" w:type=\"pct\"/></w:tblCellMar>", kDefaultMargins, u"left"),
                  7.2f);
}

TEST(DOCXCellFit, AWideTextLabelKeepsTheCellOneLineHigh) {
  // The paragraph has no run, so its label is all it shows; w:numId 1 is the one BulletNumbering
  // defines.
  const std::string empty = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>";
  const std::string styles = "<w:style w:type=\"paragraph\" w:styleId=\"Missing\"><w:rPr><w:rFonts "
                             "w:ascii=\"No Such Font\"/></w:rPr></w:style>";
  const std::string emptyMissing = "<w:p><w:pPr><w:pStyle w:val=\"Missing\"/><w:numPr><w:ilvl w:val=\"0\"/>"
                                   "<w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>";
  // The indent of 360 twips is 18 pt, and it alone sets this paragraph apart from the plain empty
  // one.
  const std::string indented = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
                               "<w:ind w:left=\"360\"/></w:pPr></w:p>";
  struct TCase {
    std::string Name;
    std::string Body;
    std::string Label;
    bool KeepsNbsp;
  };
  // No table style is loaded, so each side takes 1 px: 200 twips leave 10 - 1.5 = 8.5 pt for eight
  // capital Ws, 5000 twips leave 248.5 pt.
  for (const TCase& c : {
           TCase{"wider than a narrow cell", OneCell(Width(200), empty), "WWWWWWWW", false},
           {"a wide cell holds it", OneCell(Width(5000), empty), "WWWWWWWW", true},
           // A face that is not installed is measured in the fallback family.
           {"measured in the fallback", OneCell(Width(200), emptyMissing), "WWWWWWWW", false},
           // An entity label never overflows.
           {"an entity label", OneCell(Width(200), empty), "", true},
           {"a percentage cell", OneCell("<w:tcW w:w=\"100\" w:type=\"pct\"/>", empty), "WWWWWWWW", true},
           {"a paragraph with a margin", OneCell(Width(200), indented), "WWWWWWWW", true},
           {"blanks only", OneCell(Width(200), empty), "   ", true},
       }) {
    // The cache outlives a document, so without this the keys checked below would include fonts
    // measured for earlier cases.
    vyk::ClearDocxLabelFontCache();
    const auto doc = Load(c.Body, styles, BulletNumbering(c.Label));
    const std::string html = StringToUtf8(doc->GetHTML());
    // The search for &nbsp; starts at the first cell, so one written ahead of the table does not
    // count.
    const size_t td = html.find("<td");
    ASSERT_NE(td, std::string::npos) << c.Name;
    EXPECT_EQ(html.find("&nbsp;", td) != std::string::npos, c.KeepsNbsp) << c.Name << "\n" << html;
    if (c.Name == "measured in the fallback") {
      std::string keys;
      for (const platform::String& key : vyk::DocxLabelFontCacheKeys()) keys += "[" + StringToUtf8(key) + "]";
      // The missing face is asked for first, then the fallback; the keys hold the names in lower
      // case.
      EXPECT_EQ(keys, "[no such font|00][segoe ui|00]");
    }
  }
  // Leaves no measured fonts behind for tests that run later in the same process.
  vyk::ClearDocxLabelFontCache();
}

// An empty right-to-left numbered paragraph in a cell too narrow for its label is laid
// out left to right from the cell's start.
TEST(DOCXCellFit, AnEmptyRightToLeftItemInANarrowCell) {
  const std::string item = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:bidi/>"
                           "<w:rPr><w:rtl/></w:rPr></w:pPr></w:p>";
  // Returns the opening li tag without its closing bracket, so styles of later elements cannot
  // satisfy the checks. With no list item it returns the whole HTML.
  const auto style = [&](int Twips) {
    const std::string html = StringToUtf8(Load(OneCell(Width(Twips), item), "", BulletNumbering("o"))->GetHTML());
    const size_t li = html.find("<li");
    return li == std::string::npos ? html : html.substr(li, html.find('>', li) - li);
  };
  const std::string narrow = style(200);
  EXPECT_NE(narrow.find("text-align:left;"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("text-indent:0pt;"), std::string::npos) << narrow;
  EXPECT_EQ(narrow.find("direction:rtl"), std::string::npos) << narrow;
  // The counterpart with the same paragraph: only the cell width differs, so the loss of
  // direction:rtl above comes from the narrow cell.
  const std::string wide = style(5000);
  EXPECT_EQ(wide.find("text-align:left;"), std::string::npos) << wide;
  EXPECT_NE(wide.find("direction:rtl"), std::string::npos) << wide;
}

TEST(DOCXCellFit, VisibleCharacters) {
  for (char16_t c : {u'a', u'1', u'.', u'\u00A1', u'\u0600', u'\u2030', u'\uFEFE', char16_t(0xD800)})
    EXPECT_TRUE(vyk::DocxIsVisibleChar(c)) << int(c);
  // Besides blanks and control characters, these are the no-break spaces, the soft hyphen, and
  // zero-width and direction marks, which take up a code unit but draw nothing.
  for (char16_t c : {u'\0', u' ', u'\t', u'\u007F', u'\u00A0', u'\u00AD', u'\u061C', u'\u180E', u'\u200B', u'\u200F',
                     u'\u2028', u'\u202F', u'\u2060', u'\u206F', u'\uFEFF'})
    EXPECT_FALSE(vyk::DocxIsVisibleChar(c)) << int(c);
}

}  // namespace
}  // namespace tests::office
