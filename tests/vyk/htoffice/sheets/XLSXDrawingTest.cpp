// Sheet drawings of the XLSX reader: two-cell anchors to the cells they start at, the
// pictures alone in a cell and stacked ones, sizes from the anchor, hidden rows and
// objects, groups and their transforms, the bound on the rows drawings add, cropped
// pictures, and picture targets that leave the package or name other places. Small
// packages are built here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/sheets/XlsxTestBook.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htoffice/sheets/XLSXDrawing.h"
#include "vyk/htoffice/sheets/XLSXShape.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::sheets {
namespace {

using platform::String;
using vyk::TXLSXDocument;

// Turns the UTF-16 strings of the library into UTF-8, so that they compare with plain literals and
// print readably when an expectation fails.
std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

const std::string kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
// The namespace of the .rels parts themselves; kRelNs is another one, used for the r: attributes
// and as the start of the relationship types.
const std::string kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
// Eight bytes of a PNG signature and a few more: the reader types pictures by their bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// Builds xdr:from or xdr:to, by Tag. Col and Row count from 0, so 1, 1 is B2. Offsets are in EMU,
// 9525 to a pixel: 95250 is 10 px and 47625 is 5 px.
std::string Corner(const char* Tag, int Col, int Row, int64_t ColOff = 0, int64_t RowOff = 0) {
  return std::string("<xdr:") + Tag + "><xdr:col>" + std::to_string(Col) + "</xdr:col><xdr:colOff>" +
         std::to_string(ColOff) + "</xdr:colOff><xdr:row>" + std::to_string(Row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(RowOff) + "</xdr:rowOff></xdr:" + Tag + ">";
}

// Object goes in unchecked between the corners and xdr:clientData, so a test can pass a picture, a
// shape, a whole group or an element the reader does not know.
std::string Anchor(const std::string& From, const std::string& To, const std::string& Object) {
  return "<xdr:twoCellAnchor>" + From + To + Object + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// A picture of relationship Id; Ext "cx cy" in EMU; SrcRect the a:srcRect attributes.
std::string Pic(const std::string& Id = "rId1", const std::string& Ext = "952500 762000", const std::string& SrcRect = "") {
  // The default "952500 762000" splits into cx 952500 and cy 762000, 100 x 80 px. The blank must
  // be there: without it find gives npos, npos + 1 wraps to 0, and the whole string would land in
  // both attributes.
  const size_t blank = Ext.find(' ');
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
         "<a:blip r:embed=\"" + Id + "\"/>" + (SrcRect.empty() ? "" : "<a:srcRect " + SrcRect + "/>") +
         "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"" + Ext.substr(0, blank) + "\" cy=\"" + Ext.substr(blank + 1) +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

// A red shape with a fixed extent of 190500 x 95250 EMU, 20 x 10 px. NvExtra goes inside
// xdr:cNvPr, where extensions stand. Hidden is the raw attribute value, and an empty one leaves
// the attribute out. An empty Text leaves out the text body. Off is "x y" in EMU and needs its
// blank.
std::string Sp(const std::string& NvExtra = "", const std::string& Hidden = "", const std::string& Text = "",
               const std::string& Off = "0 0") {
  const size_t blank = Off.find(' ');
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"S\"" + (Hidden.empty() ? "" : " hidden=\"" + Hidden + "\"") +
         ">" + NvExtra + "</xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"" + Off.substr(0, blank) +
         "\" y=\"" + Off.substr(blank + 1) + "\"/><a:ext cx=\"190500\" cy=\"95250\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
         "</xdr:spPr>" + (Text.empty() ? "" : "<xdr:txBody><a:bodyPr/><a:p><a:r><a:t>" + Text + "</a:t></a:r></a:p></xdr:txBody>") +
         "</xdr:sp>";
}

// A group with its xfrm (off, ext, chOff, chExt as "x y") around Children.
std::string Grp(const std::string& Off, const std::string& Ext, const std::string& ChOff, const std::string& ChExt,
                const std::string& Children) {
  // Writes one child of a:xfrm. The attribute names are passed in because offsets use x and y
  // while extents use cx and cy.
  const auto xy = [](const char* Tag, const char* X, const char* Y, const std::string& V) {
    const size_t blank = V.find(' ');
    return std::string("<a:") + Tag + " " + X + "=\"" + V.substr(0, blank) + "\" " + Y + "=\"" + V.substr(blank + 1) +
           "\"/>";
  };
  return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"4\" name=\"G\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr>"
         "<a:xfrm>" + xy("off", "x", "y", Off) + xy("ext", "cx", "cy", Ext) + xy("chOff", "x", "y", ChOff) +
         xy("chExt", "cx", "cy", ChExt) + "</a:xfrm></xdr:grpSpPr>" + Children + "</xdr:grpSp>";
}

// A one-sheet workbook with one drawing, which tests adjust through its fields before loading. The
// parts hang together by relations: the sheet names rId7, which leads to drawing1.xml, whose rId1
// leads to PictureTarget. Every Pic() with the default id thus shows the same picture part.
struct TDrawingBook {
  std::string Anchors;
  // Rows 1 and 3 have a cell in column A and row 2 is absent, so B2, where most anchors here
  // start, exists after loading only if the reader made it for the drawing.
  std::string SheetData = "<dimension ref=\"A1:F3\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row></sheetData>";
  // Spliced into the relation as XML, so special characters must come escaped, and a relative path
  // counts from xl/drawings/. PictureEntry is the plain name in the zip; the two are set apart so
  // that a test can make them disagree.
  std::string PictureTarget = "../media/image1.png";
  // A whole attribute with its leading blank, such as one for TargetMode, since it is put straight
  // after the closing quote of Target.
  std::string PictureMode = "";
  std::string PictureEntry = "xl/media/image1.png";
  std::string PictureBytes = kPng;

  std::vector<TZipTestEntry> Entries() const {
    TBook book{{"S"},
               {"<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelNs + "\">" + SheetData +
                "<drawing r:id=\"rId7\"/></worksheet>"}};
    // The relation files must sit in a _rels folder beside their part and carry its name plus
    // .rels, or the ids in the sheet and the drawing lead nowhere.
    book.Extra = {
        {"xl/worksheets/_rels/sheet1.xml.rels",
         "<Relationships xmlns=\"" + kPkgRel + "\"><Relationship Id=\"rId7\" Type=\"" + kRelNs +
             "/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
        {"xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs +
                                         "\">" + Anchors + "</xdr:wsDr>"},
        {"xl/drawings/_rels/drawing1.xml.rels",
         "<Relationships xmlns=\"" + kPkgRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRelNs +
             "/image\" Target=\"" + PictureTarget + "\"" + PictureMode + "/></Relationships>"},
        {PictureEntry, PictureBytes},
    };
    return book.Entries();
  }
};

// The options are set before the bytes are loaded, because the cells get their drawing HTML during
// loading and tests read it with no further call. With Embed false, pictures become links that
// start with img/.
std::unique_ptr<TXLSXDocument> Load(const TDrawingBook& Book, bool Embed = true) {
  auto doc = std::make_unique<TXLSXDocument>();
  doc->EmbedImages = Embed;
  doc->ImageUrlPrefix = u"img/";
  const std::string zip = ZipArchiveBytes(Book.Entries());
  doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
  return doc;
}

// Row and Col count from 0. A cell that does not exist and one without HTML both give an empty
// string, so a test that must tell them apart asks FindCell itself.
std::string HtmlAt(const TXLSXDocument& Doc, int32_t Row, int32_t Col) {
  const vyk::TExcelCell* cell = Doc.Sheet(0).FindCell(Row, Col);
  return cell ? U8(cell->Html) : std::string();
}

// The search goes on one character after each hit, so overlapping occurrences count as well.
size_t Count(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

// A picture alone in its cell stands at its anchor's offsets at its own extent (100 x
// 80 px), not stretched over the cells it is anchored in (the drawing's box over the
// five rows and three columns, 64 px each, holds it).
TEST(XLSXDrawing, APictureAloneTakesItsOffsetsAndItsOwnExtent) {
  TDrawingBook book;
  // From B2, moved 10 px right and 5 px down, to D6. The offsets must come back as left and top in
  // the shape's style below.
  book.Anchors = Anchor(Corner("from", 1, 1, 95250, 47625), Corner("to", 3, 5), Pic());
  const auto doc = Load(book);
  const vyk::TExcelCell* b2 = doc->Sheet(0).FindCell(1, 1);
  ASSERT_NE(b2, nullptr);
  // The end corner's cell counts too: columns 1 to 3 are three, rows 1 to 5 are five.
  EXPECT_EQ(b2->HtmlCols, 3);
  EXPECT_EQ(b2->HtmlRows, 5);
  const std::string cell = U8(b2->Html);
  EXPECT_NE(cell.find("<div class=\"shape\" style=\"position: absolute; width: 100px; height:80px;left:10.000px;"
                      "top:5.000px;\">"),
            std::string::npos)
      << cell;
  EXPECT_NE(cell.find("<img alt=\"\" style=\"position:absolute;left:0px;top:0px;width:100px;height:80px;\" "
                      "src=\"data:image/png;base64,iVBORw0KGgpyZXN0\">"),
            std::string::npos)
      << cell;
  // No percentage may appear, as that would tie the picture's size to its box.
  EXPECT_EQ(cell.find("100%"), std::string::npos);
  // The box in the page is made from the cells: 3 columns of 64 px give 192, 5 rows of 16 px give
  // 80. That the picture is also 80 px high is a coincidence of these numbers.
  const std::string html = U8(doc->GetHTML());
  EXPECT_NE(html.find("<div style=\"position:absolute;width:192px;height:80px;left:0px;top:0px;\"><div class=\"shape\""),
            std::string::npos)
      << html;
}

// The columns under a drawing are made for it, with the widths their ranges give.
TEST(XLSXDrawing, TheColumnsADrawingCoversAreMade) {
  TDrawingBook book;
  // Ranges exist for columns A and E alone, and the data stops at A. The anchor runs from B to E,
  // so B, C and D have to be made with the default width.
  book.SheetData = "<cols><col min=\"1\" max=\"1\" width=\"10\"/><col min=\"5\" max=\"5\" width=\"20\"/></cols>"
                   "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
  book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 4, 5), Pic());
  const auto doc = Load(book);
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  // The anchor ends in column index 4, so five columns are needed.
  ASSERT_EQ(sheet.FCols.size(), 5u);
  // A width of 10 characters becomes 70 px and one of 20 becomes 140, 7 px to a character; a
  // column without a range gets 64 px.
  EXPECT_FLOAT_EQ(sheet.FCols[0].Width, 70);
  EXPECT_FLOAT_EQ(sheet.FCols[3].Width, 64);
  EXPECT_FLOAT_EQ(sheet.FCols[4].Width, 140);
  const std::string html = U8(doc->GetHTML());
  // Columns B to E add up to 64 + 64 + 64 + 140 = 332 px. A column E made without its range would
  // give 256.
  EXPECT_NE(html.find("<div style=\"position:absolute;width:332px;height:80px;"), std::string::npos) << html;
}

TEST(XLSXDrawing, AShapeAtThePicturesCellTurnsItPositioned) {
  TDrawingBook book;
  // Both anchors start in B2, so their HTML gathers in one cell, in the order of the anchors.
  book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 5), Pic()) +
                 Anchor(Corner("from", 1, 1, 95250, 0), Corner("to", 2, 2), Sp());
  const auto doc = Load(book);
  const std::string html = HtmlAt(*doc, 1, 1);
  // The picture is drawn first, as a shape holding the image at its size (100 x 80 px),
  // then the shape.
  const size_t picture = html.find("<img alt=\"\" style=\"position:absolute;left:0px;top:0px;width:100px;height:80px;\" src=\"data:image/png;base64,");
  // The picture is wrapped in a shape div of its own, so the inner find meets that one and the
  // outer search, started one character later, gives the red shape's div.
  const size_t shape = html.find("<div class=\"shape\"", html.find("<div class=\"shape\"") + 1);
  ASSERT_NE(picture, std::string::npos) << html;
  ASSERT_NE(shape, std::string::npos) << html;
  EXPECT_LT(picture, shape);
  EXPECT_EQ(html.find("width:100%"), std::string::npos);
  // The offset belongs to the second anchor, which starts 95250 EMU into the cell; the picture's
  // anchor has none.
  EXPECT_NE(html.find("left:10.000px"), std::string::npos) << html;
  EXPECT_NE(html.find("background: #FF0000;"), std::string::npos) << html;
}

TEST(XLSXDrawing, APictureWithoutExtentTakesItsSizeFromTheAnchor) {
  TDrawingBook book;
  // Row 3 has a custom height of 22.5 points, which is 30 px at 96 dpi. A sum that took the
  // default height for each row would come out wrong.
  book.SheetData = "<dimension ref=\"A1:F3\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\" customHeight=\"1\" ht=\"22.5\">"
                   "<c r=\"A3\"><v>3</v></c></row></sheetData>";
  // From B2 + 2 px to D6 + 10 px across, 5 px down: columns B and C (64 px each) and
  // rows 2 .. 5 (16, 30, 16, 16 px).
  book.Anchors = Anchor(Corner("from", 1, 1, 19050, 0), Corner("to", 3, 5, 95250, 47625), Pic("rId1", "0 0")) +
                 Anchor(Corner("from", 1, 1), Corner("to", 2, 2), Sp());
  const auto doc = Load(book);
  const std::string html = HtmlAt(*doc, 1, 1);
  // Across, 64 + 64 + 10 - 2 = 136: whole columns from the start cell up to the end cell, plus the
  // end offset, less the start offset. Down, 16 + 30 + 16 + 16 + 5 = 83.
  EXPECT_NE(html.find("width:136px;height:83px;"), std::string::npos) << html;
  // Starting at -1 shows that the zeros expected further down were written by the call and not
  // just left over.
  int32_t w = -1, h = -1;
  // The start cell and its pixel offsets, 2 and 0, are passed as numbers, so this anchor needs no
  // xdr:from. The size must agree with the one drawn above.
  const auto anchor = vyk::THtXMLNode::Create<vyk::THtXMLNode>(
      u"<xdr:twoCellAnchor>" + platform::Utf8ToString(Corner("to", 3, 5, 95250, 47625)) + u"</xdr:twoCellAnchor>");
  doc->Sheet(0).AnchorPictureSize(*anchor, 1, 1, 2, 0, w, h);
  EXPECT_EQ(w, 136);
  EXPECT_EQ(h, 83);
  // Without xdr:to, nothing; offsets past the anchored area give 0, not less.
  const auto bare = vyk::THtXMLNode::Create<vyk::THtXMLNode>(u"<xdr:twoCellAnchor/>");
  doc->Sheet(0).AnchorPictureSize(*bare, 1, 1, 2, 0, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  doc->Sheet(0).AnchorPictureSize(*anchor, 1, 1, 100000, 100000, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(XLSXDrawing, AnchorsOnHiddenRowsMoveDownOrAreDropped) {
  TDrawingBook book;
  // Rows 2, 9 and 10 are hidden, which are the indexes 1, 8 and 9 in the anchors and in FindCell.
  book.SheetData = "<sheetData><row r=\"2\" hidden=\"1\"/><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                   "<row r=\"9\" hidden=\"1\"/><row r=\"10\" hidden=\"1\"/><row r=\"12\"><c r=\"A12\"><v>1</v></c></row>"
                   "</sheetData>";
  // The first anchor starts on hidden row 1 but reaches visible rows, so it can move to row 2. The
  // second covers rows 8 and 9, both hidden, and has nowhere to go.
  book.Anchors = Anchor(Corner("from", 1, 1, 0, 95250), Corner("to", 3, 5), Sp()) +
                 Anchor(Corner("from", 1, 8), Corner("to", 3, 9), Sp());
  const auto doc = Load(book);
  EXPECT_EQ(HtmlAt(*doc, 1, 1), "");
  const std::string moved = HtmlAt(*doc, 2, 1);
  // The 10 px row offset was measured inside the hidden row, so it is dropped with that row and
  // the shape stands at the top of the next one.
  EXPECT_NE(moved.find("top:0.000px"), std::string::npos) << moved;
  // Rows 2 to 5 are left of the original 1 to 5.
  EXPECT_EQ(doc->Sheet(0).FindCell(2, 1)->HtmlRows, 4);
  EXPECT_EQ(HtmlAt(*doc, 8, 1), "");
  // The empty HTML above would also fit a cell that was made and left blank; this makes sure that
  // a dropped anchor creates no cell.
  EXPECT_EQ(doc->Sheet(0).FindCell(8, 1), nullptr);
}

TEST(XLSXDrawing, HiddenObjectsStayOutUnlessACompatExtensionHasText) {
  const std::string compat =
      "<a:extLst><a:ext uri=\"{63B3BB69-23CF-44E3-9099-C40C66FF867C}\"><a14:compatExt xmlns:a14=\"x\" spid=\"_x0000_s1\"/>"
      "</a:ext></a:extLst>";
  struct TCase {
    std::string Shape;
    bool Drawn;
  };
  // Both "1" and "true" hide an object and "0" does not. Text alone does not bring a hidden shape
  // back, nor does the extension alone or with blank text; it takes the extension and real text
  // together.
  for (const TCase& c : std::vector<TCase>{{Sp("", "1"), false},
                                           {Sp("", "true", "words"), false},
                                           {Sp(compat, "1"), false},
                                           {Sp(compat, "1", " "), false},
                                           {Sp(compat, "1", "words"), true},
                                           {Sp("", "0"), true}}) {
    TDrawingBook book;
    book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 2, 2), c.Shape);
    const auto doc = Load(book);
    EXPECT_EQ(Count(HtmlAt(*doc, 1, 1), "class=\"shape\""), c.Drawn ? 1u : 0u) << c.Shape;
  }
}

TEST(XLSXDrawing, GroupsScaleTheirChildrenAndDegenerateOnesAreLeftOut) {
  struct TCase {
    std::string Group;
    size_t Shapes;
    std::string Piece;
  };
  // A child at 190500 EMU (20 px) of a group that halves its children and is anchored
  // 10 px into its cell lands at 10 + 10 px; the shape is 20 x 10 px, halved.
  const std::string halves = Grp("0 0", "952500 952500", "0 0", "1905000 1905000", Sp("", "", "", "190500 0"));
  // Case by case: one halving group; a group of zero width, whose child disappears; a zero child
  // extent, which counts as scale 1, so the child lands at 10 + 20 = 30 px; two nested halvings,
  // which make a quarter, so 20 x 10 px becomes 5 x 2.5 and left is 10 + 20 / 4 = 15; and a hidden
  // child, which goes while its sibling stays.
  for (const TCase& c : std::vector<TCase>{
           {halves, 1, "width: 10px; height:5px;left:20.000px;top:0.000px;"},
           {Grp("0 0", "0 952500", "0 0", "952500 952500", Sp()), 0, ""},
           {Grp("0 0", "952500 952500", "0 0", "0 0", Sp("", "", "", "190500 0")), 1,
            "width: 20px; height:10px;left:30.000px;"},
           {Grp("0 0", "952500 952500", "0 0", "1905000 1905000",
                Grp("0 0", "952500 952500", "0 0", "1905000 1905000", Sp("", "", "", "190500 0"))),
            1, "width: 5px; height:2.5px;left:15.000px;"},
           {Grp("0 0", "952500 952500", "0 0", "952500 952500", Sp("", "1") + Sp()), 1, ""},
       }) {
    TDrawingBook book;
    book.Anchors = Anchor(Corner("from", 1, 1, 95250, 0), Corner("to", 3, 3), c.Group);
    const auto doc = Load(book);
    const std::string html = HtmlAt(*doc, 1, 1);
    EXPECT_EQ(Count(html, "class=\"shape\""), c.Shapes) << c.Group;
    // An empty Piece means that the number of shapes is all the case checks.
    if (!c.Piece.empty()) {
      EXPECT_NE(html.find(c.Piece), std::string::npos) << html;
    }
  }
}

TEST(XLSXDrawing, GroupTransformsMultiplyAndStayBounded) {
  // Two groups stand under the root: the first holds a nested group whose ext has no height, the
  // second has a child extent without width. They keep apart the two zeros, which the code treats
  // differently.
  const auto tree = vyk::THtXMLNode::Create<vyk::THtXMLNode>(platform::Utf8ToString(
      "<r>" + Grp("100 200", "2000 3000", "50 60", "1000 1000", Grp("500 600", "300 0", "10 20", "600 100", "")) +
      Grp("0 0", "500 500", "0 0", "0 1000", "") + "</r>"));
  const auto& outer = *static_cast<vyk::THtXMLNode*>(tree->GetNode(0));
  // Index 2, because the group's own nvGrpSpPr and grpSpPr come before its children.
  const auto& inner = *static_cast<vyk::THtXMLNode*>(outer.GetNode(2));
  const auto& flat = *static_cast<vyk::THtXMLNode*>(tree->GetNode(1));
  const vyk::THtXMLNode& xfrm = *outer.NodebyName(u"xdr:grpSpPr/a:xfrm");
  // Scale is ext over chExt: 2000 / 1000 across and 3000 / 1000 down.
  EXPECT_DOUBLE_EQ(vyk::GroupScale(xfrm, u"cx"), 2);
  EXPECT_DOUBLE_EQ(vyk::GroupScale(xfrm, u"cy"), 3);
  // A child extent of 0 cannot be divided by, so the scale falls back to 1.
  EXPECT_DOUBLE_EQ(vyk::GroupScale(*flat.NodebyName(u"xdr:grpSpPr/a:xfrm"), u"cx"), 1);
  // A zero in the child extent does not make a group degenerate, whereas a zero in the extent
  // itself does, as for the inner one with its height of 0.
  EXPECT_FALSE(vyk::IsDegenerateGroup(flat));
  EXPECT_TRUE(vyk::IsDegenerateGroup(inner));
  // The 10 and 20 are the pixel offsets of the anchor in its cell, from which the group's own
  // offsets are counted.
  const vyk::TXlsxGroupTransform t = vyk::InitGroupTransform(outer, 10, 20);
  EXPECT_EQ(t.ChildOffX, 50);
  EXPECT_DOUBLE_EQ(t.OffsetX, 10);  // round(50 * 2 / 9525) is 0
  const vyk::TXlsxGroupTransform n = vyk::NestGroupTransform(inner, t);
  // The inner scale is 300 / 600 = 0.5 and multiplies the outer 2. Down, 0 / 100 makes the product
  // 0 whatever the outer scale is.
  EXPECT_DOUBLE_EQ(n.ScaleX, 2 * 0.5);
  EXPECT_DOUBLE_EQ(n.ScaleY, 0);
  // The inner group's offset 500 less its child offset 10 at its own scale 0.5 is 495; the outer
  // scale 2 makes that 990 EMU, about 0.1 px, on top of the 10. Unlike the first level, this one
  // is not rounded.
  EXPECT_DOUBLE_EQ(n.OffsetX, 10 + (500 - 10 * 0.5) * 2 / 9525);
  EXPECT_EQ(n.ChildOffY, 20);
  // Offsets that pass 32 bits once scaled are off range.
  vyk::TXlsxGroupTransform big;
  // The offset of 3000 EMU becomes 3,000,000,000, past the largest signed 32-bit number,
  // 2,147,483,647. With the scale 2 of t it is 6000 and in range.
  big.ScaleX = 1e6;
  const auto far = vyk::THtXMLNode::Create<vyk::THtXMLNode>(platform::Utf8ToString(Sp("", "", "", "3000 0")));
  EXPECT_TRUE(vyk::IsOffRangeObject(*far, big));
  EXPECT_FALSE(vyk::IsOffRangeObject(*far, t));
}

TEST(XLSXDrawing, DeeplyNestedGroupsEndAtTheBound) {
  std::string group = Sp();
  // Each group maps its children onto themselves, so neither scale nor offset can remove the
  // shape: its absence comes from the depth alone. Loading must also return normally instead of
  // running out of stack.
  for (int i = 0; i < 200; ++i) group = Grp("0 0", "952500 952500", "0 0", "952500 952500", group);
  TDrawingBook book;
  book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 3), group);
  const auto doc = Load(book);
  EXPECT_EQ(Count(HtmlAt(*doc, 1, 1), "class=\"shape\""), 0u);
}

TEST(XLSXDrawing, TheSheetGrowsToItsDrawingsWithinBounds) {
  {
    TDrawingBook book;
    // The end corner is in row index 99, so the drawing needs 100 rows, while the sheet data gives
    // 3.
    book.Anchors = Anchor(Corner("from", 1, 0), Corner("to", 3, 99), Sp());
    const auto doc = Load(book);
    EXPECT_EQ(doc->Sheet(0).FRowCount, 100);
    EXPECT_EQ(doc->Sheet(0).FDrawingRows, 100);
  }
  {
    TDrawingBook book;
    // Row index 6010 means 6011 rows, 6008 more than the sheet has. That is over the bound, and
    // the growth is then refused as a whole, not cut down to the bound: the sheet keeps its 3
    // rows.
    book.Anchors = Anchor(Corner("from", 1, 0), Corner("to", 3, 6010), Sp());
    const auto doc = Load(book);
    EXPECT_EQ(doc->Sheet(0).FRowCount, 3);
    EXPECT_EQ(doc->Sheet(0).FDrawingRows, 0);
  }
  struct TCase {
    int32_t RowCount, MaxCol;
    int64_t Rows;
    int32_t RowLimit, ColumnLimit;
    int32_t WantRows, WantDrawingRows;
  };
  // With one column, adding 5000 rows passes (5003 - 3) and 5001 does not. With 100 columns 2500
  // pass, 250,000 cells, and 2501 do not, unless a column limit of 50 halves the cells. A row
  // limit cuts the wish first: 10 becomes 5. A sheet of 30 rows never shrinks to 10. The huge wish
  // is cut to the 1,048,576 rows of a sheet, which adds just 6.
  for (const TCase& c : std::vector<TCase>{{3, 0, 10, 1000, 256, 10, 10},
                                           {3, 0, 10, 5, 256, 5, 5},
                                           {3, 0, 5004, 100000, 256, 3, 0},
                                           {3, 0, 5003, 100000, 256, 5003, 5003},
                                           {3, 99, 2504, 100000, 256, 3, 0},
                                           {3, 99, 2503, 100000, 256, 2503, 2503},
                                           {3, 99, 2504, 100000, 50, 2504, 2504},
                                           {30, 0, 10, 1000, 256, 30, 10},
                                           {3, 0, 0, 1000, 256, 3, 0},
                                           {1048570, 0, int64_t{1} << 40, INT32_MAX, 256, 1048576, 1048576}}) {
    // No document is behind this sheet; the method is tried on the fields set here and its
    // arguments.
    vyk::TExcelSheet sheet(nullptr);
    sheet.FRowCount = c.RowCount;
    sheet.FMaxCol = c.MaxCol;
    sheet.ExtendForDrawings(c.Rows, c.RowLimit, c.ColumnLimit);
    EXPECT_EQ(sheet.FRowCount, c.WantRows) << c.Rows;
    EXPECT_EQ(sheet.FDrawingRows, c.WantDrawingRows) << c.Rows;
  }
}

// Many objects at one cell are all drawn, and the last one still counts for the rows
// the drawing reaches.
TEST(XLSXDrawing, ManyObjectsAtOneCellAreAllDrawn) {
  TDrawingBook book;
  // All but the last end in row index 2; the last ends in 99, so the 100 rows expected below show
  // that its end corner was still taken into account.
  for (int i = 0; i < 2000; ++i) book.Anchors += Anchor(Corner("from", 1, 1), Corner("to", 2, i == 1999 ? 99 : 2), Sp());
  const auto doc = Load(book);
  EXPECT_EQ(Count(HtmlAt(*doc, 1, 1), "class=\"shape\""), 2000u);
  EXPECT_EQ(doc->Sheet(0).FRowCount, 100);
}

TEST(XLSXDrawing, ASourceRectangleFramesTheScaledPicture) {
  TDrawingBook book;
  // The sides of a:srcRect are in thousandths of a percent, so 10000 cuts 10 % from each side and
  // 80 % of the picture remains visible in both directions.
  book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 5), Pic("rId1", "952500 762000", "l=\"10000\" t=\"10000\" r=\"10000\" b=\"10000\"")) +
                 Anchor(Corner("from", 1, 1), Corner("to", 2, 2), Sp());
  const auto doc = Load(book);
  const std::string html = HtmlAt(*doc, 1, 1);
  // For the visible 80 % to fill 100 x 80 px, the whole picture must be 100 / 0.8 = 125 by 80 /
  // 0.8 = 100 px. It is shifted by a tenth of that, -12.5 and -10, and the frame's hidden overflow
  // cuts off the rest.
  EXPECT_NE(html.find("<div style=\"position:absolute;left:0px;top:0px;width:100px;height:80px;overflow:hidden;\">"
                      "<img alt=\"\" style=\"position:absolute;left:-12.5px;top:-10px;width:125px;height:100px;\" "
                      "src=\"data:image/png;base64,"),
            std::string::npos)
      << html;
}

TEST(XLSXDrawing, OnlyTwoCellAnchorsAreDrawn) {
  TDrawingBook book;
  // One object that would be drawn in a two-cell anchor is put into each of the other two anchor
  // kinds.
  book.Anchors = "<xdr:oneCellAnchor>" + Corner("from", 1, 1) + "<xdr:ext cx=\"952500\" cy=\"952500\"/>" + Sp() +
                 "<xdr:clientData/></xdr:oneCellAnchor><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/>"
                 "<xdr:ext cx=\"952500\" cy=\"952500\"/>" + Pic() + "<xdr:clientData/></xdr:absoluteAnchor>";
  const auto doc = Load(book);
  // The whole page is searched and not one cell, since an absolute anchor names no cell to look
  // in.
  EXPECT_EQ(U8(doc->GetHTML()).find("class=\"shape\""), std::string::npos);
  EXPECT_EQ(U8(doc->GetHTML()).find("<img"), std::string::npos);
}

TEST(XLSXDrawing, PictureTargetsStayInsideThePackage) {
  struct TCase {
    std::string Target, Mode, Entry;
    bool Drawn;
  };
  // A relative target counts from xl/drawings/ and one with a leading slash from the root of the
  // package. The targets that climb too far are given an entry at the very path they would reach
  // if the surplus steps were ignored, so a reader that did so would find a picture and fail the
  // case.
  for (const TCase& c : std::vector<TCase>{{"../media/image1.png", "", "xl/media/image1.png", true},
                                           {"/xl/media/image1.png", "", "xl/media/image1.png", true},
                                           {"../../../image1.png", "", "image1.png", false},
                                           {"../../../../etc/passwd", "", "etc/passwd", false},
                                           {"file:///etc/passwd", "", "xl/media/image1.png", false},
                                           {"http://example.com/a.png", "", "xl/media/image1.png", false},
                                           {"../media/image1.png", " TargetMode=\"External\"", "xl/media/image1.png", false},
                                           {"../media/missing.png", "", "xl/media/image1.png", false}}) {
    TDrawingBook book;
    book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 5), Pic());
    book.PictureTarget = c.Target;
    book.PictureMode = c.Mode;
    book.PictureEntry = c.Entry;
    // Linked pictures follow the same rules as embedded ones: a target that is refused or missing
    // must not leave a link behind either.
    for (const bool embed : {true, false}) {
      const auto doc = Load(book, embed);
      EXPECT_EQ(HtmlAt(*doc, 1, 1).find("<img") != std::string::npos, c.Drawn) << c.Target << " " << embed;
    }
  }
}

TEST(XLSXDrawing, LazyLinksAreEscapedFileNamesAndDataUrisTypedFromTheBytes) {
  TDrawingBook book;
  book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 5), Pic());
  // XML parsing turns this into a"b<.png, the name the zip entry has below. In the link the
  // characters must be escaped once more, for HTML, and the folders are replaced by the prefix.
  book.PictureTarget = "../media/a&quot;b&lt;.png";
  book.PictureEntry = "xl/media/a\"b<.png";
  EXPECT_NE(HtmlAt(*Load(book, false), 1, 1).find("loading=\"lazy\" src=\"img/a&quot;b&lt;.png\">"), std::string::npos)
      << HtmlAt(*Load(book, false), 1, 1);
  // The entry still ends in .png, so the expected image/gif can come from nothing but the bytes.
  book.PictureBytes = "GIF89a...";
  EXPECT_NE(HtmlAt(*Load(book), 1, 1).find("src=\"data:image/gif;base64,"), std::string::npos);
}

TEST(XLSXDrawing, PackagePathsAndPictureTypes) {
  struct TPath {
    std::u16string Folder, Target, Want;
  };
  // An empty result means refused. A single dot is dropped, two dots remove a folder, and
  // backslashes separate like slashes. Climbing above the root is refused, also after a leading
  // slash. A colon in the first segment reads as a scheme or a drive and is refused, but in a
  // later one it is part of the name. Ending exactly at the root gives an empty path too.
  for (const TPath& c : std::vector<TPath>{{u"xl/drawings/", u"../media/i.png", u"xl/media/i.png"},
                                           {u"xl/drawings/", u"media/./i.png", u"xl/drawings/media/i.png"},
                                           {u"xl/drawings/", u"/xl/media/i.png", u"xl/media/i.png"},
                                           {u"xl/drawings/", u"../../i.png", u"i.png"},
                                           {u"xl/drawings/", u"../../../i.png", u""},
                                           {u"xl/drawings/", u"..\\..\\..\\i.png", u""},
                                           {u"xl/drawings/", u"/../i.png", u""},
                                           {u"xl/drawings/", u"http://h/i.png", u""},
                                           {u"xl/drawings/", u"C:i.png", u""},
                                           {u"xl/drawings/", u"media/a:b.png", u"xl/drawings/media/a:b.png"},
                                           {u"xl/drawings/", u"..", u"xl"},
                                           {u"xl/drawings/", u"../..", u""}}) {
    EXPECT_EQ(U8(vyk::ResolveInsidePackage(c.Folder, c.Target)), U8(c.Want)) << U8(c.Target);
  }
  struct TType {
    std::string Bytes, Want;
  };
  // The start byte 1 and the mark " EMF" at offset 40 are what identify this type; 44 bytes is the
  // least length that holds both.
  std::string emf(44, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  // Strings with zero bytes inside are built with a length, because a plain literal ends at the
  // first zero. Bytes of an unknown kind and no bytes at all both give an empty type.
  for (const TType& c : std::vector<TType>{{kPng, "png"},
                                           {"\xFF\xD8\xFF\xE0", "jpeg"},
                                           {"GIF87a", "gif"},
                                           {"BM" + std::string(20, '\0'), "bmp"},
                                           {emf, "emf"},
                                           {std::string("\xD7\xCD\xC6\x9A", 4), "wmf"},
                                           {std::string("\x01\x00\x09\x00", 4), "wmf"},
                                           {"II*\0", ""},
                                           {"", ""}}) {
    EXPECT_EQ(U8(vyk::PictureTypeOf(vyk::THtBytes(c.Bytes.begin(), c.Bytes.end()))), c.Want);
  }
}

TEST(XLSXDrawing, AnchorsOutsideTheGridOrWithoutDrawingsAreLeftOut) {
  TDrawingBook book;
  // The first anchor has row -1 and the second column 20000, beyond the 16384 columns of a sheet.
  // The third lies in the grid but holds an element that is no drawing object.
  book.Anchors = Anchor(Corner("from", 1, -1), Corner("to", 3, 5), Sp()) +
                 Anchor(Corner("from", 20000, 1), Corner("to", 20001, 5), Sp()) +
                 Anchor(Corner("from", 1, 1), Corner("to", 3, 5), "<xdr:other/>");
  const auto doc = Load(book);
  EXPECT_EQ(U8(doc->GetHTML()).find("class=\"shape\""), std::string::npos);
  // The third anchor still makes its start cell and spans columns 1 to 3, though it has nothing to
  // draw.
  EXPECT_EQ(doc->Sheet(0).FindCell(1, 1)->HtmlCols, 3);
  // Drawings are not read when pictures are off.
  auto off = std::make_unique<TXLSXDocument>();
  // Must come before loading, as that is when drawings are read.
  off->SetImages(false);
  book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 5), Sp());
  const std::string zip = ZipArchiveBytes(book.Entries());
  off->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
  // B2 is not in the sheet data, so its absence shows that the anchor was not followed.
  EXPECT_EQ(off->Sheet(0).FindCell(1, 1), nullptr);
}

// A workbook that draws its charts as the name of the chart tree's root and the size.
class TChartWorkbook : public TXLSXDocument {
 public:
  // Puts what the reader passes into the cell as text, so a test can check the tree and the size
  // without a real chart. A null tree would show as "none".
  String ChartToHTML(vyk::THtXMLNode* Chart, int32_t AWidth, int32_t AHeight) override {
    return u"[" + (Chart ? Chart->Tag() : String(u"none")) + u" " + platform::AsciiToString(std::to_string(AWidth)) +
           u"x" + platform::AsciiToString(std::to_string(AHeight)) + u"]";
  }
};

TEST(XLSXDrawing, ChartsGoToTheChartRenderer) {
  // The chart uses the same rId1 as a picture, so PictureTarget can point it at a chart part. The
  // xdr:xfrm is empty and gives no size.
  const std::string frame =
      "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"5\" name=\"C\"/><xdr:cNvGraphicFramePr/>"
      "</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri=\"c\"><c:chart "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/></a:graphicData></a:graphic>"
      "</xdr:graphicFrame>";
  struct TCase {
    std::string Target, Entry, Want;
  };
  // The second case has its chart part under another name: the renderer is still called, with a
  // tree whose root is dummy and not with null. The size is 400x300 in both, although the anchor
  // spans 2 columns and 4 rows, 128 x 64 px.
  for (const TCase& c : std::vector<TCase>{
           {"../charts/chart1.xml", "xl/charts/chart1.xml", "[c:chartSpace 400x300]"},
           {"../charts/chart1.xml", "xl/charts/other.xml", "[dummy 400x300]"}}) {
    TDrawingBook book;
    book.Anchors = Anchor(Corner("from", 1, 1), Corner("to", 3, 5), frame);
    book.PictureTarget = c.Target;
    // The chart part is added to the finished list, next to the picture entry that stays unused.
    std::vector<TZipTestEntry> entries = book.Entries();
    entries.push_back({c.Entry, "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>"});
    TChartWorkbook doc;
    const std::string zip = ZipArchiveBytes(entries);
    doc.LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
    // The whole cell is compared, so the renderer's output must stand there with no shape div
    // around it.
    EXPECT_EQ(HtmlAt(doc, 1, 1), c.Want) << c.Entry;
  }
}

TEST(XLSXDrawing, APicturesOwnBlipFillGoesFirst) {
  const auto pic = vyk::THtXMLNode::Create<vyk::THtXMLNode>(
      u"<xdr:pic><xdr:blipFill><a:blip/></xdr:blipFill><xdr:spPr><a:blipFill/></xdr:spPr></xdr:pic>");
  const auto sp = vyk::THtXMLNode::Create<vyk::THtXMLNode>(u"<xdr:sp><xdr:spPr><a:blipFill/></xdr:spPr></xdr:sp>");
  const vyk::TXLSXShape picture(pic.get(), nullptr, nullptr), shape(sp.get(), nullptr, nullptr);
  // The node does have this fill, but for an xdr:pic the lookup hides it, so that code asking for
  // a fill by path ends at the picture's own xdr:blipFill. For an xdr:sp the same path is found.
  EXPECT_EQ(picture.NodebyName(u"xdr:spPr/a:blipFill"), nullptr);
  EXPECT_NE(picture.NodebyName(u"xdr:blipFill"), nullptr);
  EXPECT_NE(shape.NodebyName(u"xdr:spPr/a:blipFill"), nullptr);
  EXPECT_EQ(U8(picture.Prefix()), "xdr:");
  // Without relations there is no picture to write.
  vyk::TXLSXShape bare(pic.get(), nullptr, nullptr);
  EXPECT_EQ(U8(bare.PictureToHtml(pic->NodebyName(u"xdr:blipFill/a:blip"), nullptr, 10, 10, {})), "");
}

// The corpus workbook with a picture of each kind: raster pictures as data URIs of their
// own type, metafiles as inline svg, each alone in its cell.
TEST(XLSXDrawing, EveryPictureKindOfTheCorpusWorkbookIsDrawn) {
  const auto file = CorpusDir() / "xlsx" / "spreadsheet_WithDrawing.xlsx";
  // The corpus may be absent on a machine; the test is then skipped and does not fail.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus at " << file;
  TXLSXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(file.string()));
  struct TCase {
    int32_t Row, Col;
    std::string Start;
  };
  // The base64 starts are those of the file signatures: /9j/ for JPEG and iVBOR for PNG. They show
  // that the data fits the type named before it.
  for (const TCase& c : std::vector<TCase>{
           {0, 0, "src=\"data:image/jpeg;base64,/9j/"},
           {1, 4, "<svg"},
           {1, 8, "src=\"data:image/png;base64,iVBOR"},
           {10, 0, "<svg"},
           {9, 8, "<svg"}}) {
    // Each at its own extent in a shape of its own.
    const std::string html = HtmlAt(doc, c.Row, c.Col);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks how the HTML begins. Messages print a short piece, as the data URIs are long.
    EXPECT_EQ(html.rfind("<div class=\"shape\"", 0), 0u) << c.Row << "," << c.Col << ": " << html.substr(0, 200);
    EXPECT_NE(html.find(c.Start), std::string::npos) << c.Row << "," << c.Col << ": " << html.substr(0, 300);
  }
}

TEST(XLSXDrawing, HelpersFindObjectsAndDescendants) {
  // The from and clientData elements stand before the picture and a second object after it, so the
  // search has to pass over the former and stop before the latter.
  const auto tree = vyk::THtXMLNode::Create<vyk::THtXMLNode>(
      u"<xdr:twoCellAnchor><xdr:from/><xdr:clientData/><xdr:pic><a:x><b:compatExt/><a:t>  </a:t><a:t>t</a:t></a:x>"
      u"</xdr:pic><xdr:sp/></xdr:twoCellAnchor>");
  const vyk::THtXMLNode* anchor = tree.get();
  ASSERT_NE(vyk::FirstDrawingObject(anchor), nullptr);
  EXPECT_EQ(U8(vyk::FirstDrawingObject(anchor)->Tag()), "xdr:pic");
  EXPECT_EQ(vyk::FirstDrawingObject(nullptr), nullptr);
  EXPECT_FALSE(vyk::IsHiddenDrawingObject(nullptr));
  EXPECT_FALSE(vyk::IsHiddenDrawingObject(anchor->NodebyName(u"xdr:pic")));
  // The third argument lets a name match without its prefix: compatExt finds b:compatExt with it,
  // and without it needs the full tag.
  EXPECT_TRUE(vyk::HasDescendantTag(*anchor, u"compatExt", true, false));
  EXPECT_FALSE(vyk::HasDescendantTag(*anchor, u"compatExt", false, false));
  EXPECT_TRUE(vyk::HasDescendantTag(*anchor, u"b:compatExt", false, false));
  // The last argument asks for text that is not blank. The first a:t holds blanks, so the search
  // has to go on to the second one.
  EXPECT_TRUE(vyk::HasDescendantTag(*anchor, u"a:t", false, true));
  // The tag is there but empty, so asking for text as well gives false.
  EXPECT_FALSE(vyk::HasDescendantTag(*anchor, u"compatExt", true, true));
  // The picture in this anchor has no a:xfrm, which counts as having no extent.
  EXPECT_TRUE(vyk::HasNoPictureExtent(*anchor));
}

}  // namespace
}  // namespace tests::sheets
