// Drawing placement (w:drawing): the anchor read with its fallback, the box from the
// extent and offsets, wrap distances, and the openings of inline drawings, floats,
// boxes at the sheet's bottom edge and outer boxes of unwrapped anchors.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXDrawingNode;
using vyk::TDOCXPositionAlign;
using vyk::TOOTextWrap;
using vyk::TShapeHPositionAnchor;
using vyk::TShapeVPositionAnchor;

// Each entry starts with a space, so the whole string can be pasted directly behind an element
// name. The drawing snippets below use these prefixes, and namespace-aware XML needs each one
// declared on an enclosing element.
const std::string kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// One pixel at 96 dpi is 9525 EMU, since an inch is 914400 EMU and 914400 / 96 = 9525. Emu(200)
// therefore gives "1905000". Going through whole pixels keeps the expected values in the tests
// exact.
std::string Emu(int Px) { return std::to_string(Px * 9525); }

// A picture of W by H pixels rotated by Rot (60000ths of a degree).
std::string Pic(int W, int H, int Rot = 0) {
  // The size goes into the picture's own a:ext, which is separate from the wp:extent of the
  // drawing around it. A test must add Extent() itself if the drawing is to have a size.
  return "<a:graphic><a:graphicData><pic:pic><pic:spPr><a:xfrm rot=\"" + std::to_string(Rot) +
         "\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(W) + "\" cy=\"" + Emu(H) +
         "\"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic>";
}

// The drawing's outer size. A zero is written as "0" and not left out, so a test can tell an empty
// extent from a missing one.
std::string Extent(int W, int H) { return "<wp:extent cx=\"" + Emu(W) + "\" cy=\"" + Emu(H) + "\"/>"; }

std::string Inline(const std::string& Inner, const std::string& Attributes = "") {
  // Attributes is pasted directly behind the tag name, so a value that is not empty must begin
  // with a space, as in " distT=\"95250\"". Nothing is escaped, and Inner must be well-formed XML.
  return "<w:p><w:r><w:drawing><wp:inline" + Attributes + ">" + Inner + "</wp:inline></w:drawing></w:r></w:p>";
}

std::string Anchor(const std::string& Inner, const std::string& Attributes = "") {
  // Same rule as Inline(): Attributes needs its leading space. The children keep the order in
  // which the caller joins them.
  return "<w:p><w:r><w:drawing><wp:anchor" + Attributes + ">" + Inner + "</wp:anchor></w:drawing></w:r></w:p>";
}

// Axis is "H" or "V" and completes both the opening and the closing tag, giving wp:positionH or
// wp:positionV. Content is either an Offset() or a wp:align element.
std::string Position(const std::string& Axis, const std::string& From, const std::string& Content) {
  return "<wp:position" + Axis + " relativeFrom=\"" + From + "\">" + Content + "</wp:position" + Axis + ">";
}

std::string Offset(int Px) { return "<wp:posOffset>" + Emu(Px) + "</wp:posOffset>"; }

struct TLoadedDrawing {
  // Owns the tree that Node points into, so the struct must outlive every use of Node. Returning
  // or moving the struct keeps Node valid, because only the pointer to the document changes hands.
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  // Stays null when the body holds no drawing, which is why the tests assert on it before using
  // it.
  TDOCXDrawingNode* Node = nullptr;
  // The whole document's HTML from Load(). DrawingHtml() gives the markup of the drawing alone.
  std::string Html;
};

// The document of Body (margins of 96 px, an A4 page); its first drawing.
TLoadedDrawing Load(const std::string& Body) {
  // The section properties follow Body as the last child. Sizes are in twips, 15 to a pixel: 1440
  // / 15 = 96 px for each margin, and 11906 / 15 = about 793.7 px for the page width. The expected
  // offsets below are built on these two numbers.
  std::string main = DocumentPart(Body +
                                  "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                  "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>");
  // 11 is the length of "<w:document", so the declarations land between the element name and
  // whatever follows it.
  main.insert(main.find("<w:document") + 11, kNs);
  TLoadedDrawing d;
  d.Doc = LoadDocx(DocxBytes(main), false);
  // The document is rendered once before the node is looked up, so each later DrawingHtml() call
  // is a further rendering of the same node.
  d.Html = platform::StringToUtf8(d.Doc->GetHTML());
  // The search goes by class and not by tag name, so it also depends on w:drawing having been
  // mapped to TDOCXDrawingNode when the tree was built.
  d.Node = dynamic_cast<TDOCXDrawingNode*>(vyk::DocxFindBelow(d.Doc->DocumentXml.get(), [](vyk::THtNode* N) {
    return dynamic_cast<TDOCXDrawingNode*>(N) != nullptr;
  }));
  return d;
}

std::string DrawingHtml(TLoadedDrawing& D) {
  vyk::TFastString out;
  // The node writes into a fresh buffer, so the result begins with the drawing's own opening tag
  // and can be compared with StartsWith().
  D.Node->AsHTML(out);
  return platform::StringToUtf8(out.AsString());
}

// With a start position of 0, rfind can match at the very beginning and nowhere else, so a long
// text is not scanned.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

TEST(DOCXDrawing, TheDrawingTagHasItsClass) {
  vyk::TDOCXNode node;
  // Class records are compared by address. The second check shows that the lookup ignores the case
  // of the tag name.
  EXPECT_EQ(node.GetElementClass(u"w:drawing", nullptr), &TDOCXDrawingNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"W:DRAWING", nullptr), &TDOCXDrawingNode::ClassInfo);
}

TEST(DOCXDrawing, AnInlinePictureFlowsInTheLineAtItsExtent) {
  TLoadedDrawing d = Load(Inline(Extent(200, 100) + Pic(200, 100)));
  ASSERT_NE(d.Node, nullptr);
  EXPECT_TRUE(d.Node->IsInline());
  EXPECT_FALSE(d.Node->Floating());
  const std::string html = DrawingHtml(d);
  EXPECT_TRUE(StartsWith(html, "<div style=\"position:relative;display:inline-block;width:200px;height:100px;\">"))
      << html;
  EXPECT_TRUE(html.ends_with("</div>")) << html;
  // The same box must also appear in the full document's HTML, not just when the node is rendered
  // by itself.
  EXPECT_NE(d.Html.find("display:inline-block;width:200px;height:100px;"), std::string::npos) << d.Html;
}

TEST(DOCXDrawing, WithoutExtentOrWithAnEmptyBoxNoSizeIsWritten) {
  // Three ways to have no usable box: no extent, zero width, zero height. One zero side drops both
  // sizes, and the picture's own 10 by 10 is not used in their place.
  for (const std::string& body :
       {Inline(Pic(10, 10)), Inline(Extent(0, 50) + Pic(10, 10)), Inline(Extent(50, 0) + Pic(10, 10))}) {
    TLoadedDrawing d = Load(body);
    ASSERT_NE(d.Node, nullptr);
    // The prefix runs up to the img tag, so a width or height added anywhere in the div's style
    // would make it fail.
    EXPECT_TRUE(StartsWith(DrawingHtml(d), "<div style=\"position:relative;display:inline-block;\"><img "))
        << DrawingHtml(d);
  }
}

TEST(DOCXDrawing, AQuarterTurnedPictureTurnsItsBox) {
  TLoadedDrawing d = Load(Inline(Extent(200, 100) + Pic(200, 100, 90 * 60000)));
  ASSERT_NE(d.Node, nullptr);
  // The extent's width of 200 becomes the height and its height of 100 becomes the width. The
  // turned box also writes height before width, unlike the unturned one.
  EXPECT_NE(DrawingHtml(d).find("height:200px;width:100px;"), std::string::npos) << DrawingHtml(d);
  EXPECT_NE(d.Node->RotatedDirectPicture(), nullptr);
  // A flipped picture is not a direct rotated one; its box still turns at 90 degrees.
  std::string flippedPic = Pic(200, 100, 90 * 60000);
  // 7 is the length of "<a:xfrm", so the flip attribute goes in ahead of rot and the rotation
  // itself is unchanged.
  flippedPic.insert(flippedPic.find("<a:xfrm") + 7, " flipH=\"1\"");
  TLoadedDrawing flipped = Load(Inline(Extent(200, 100) + flippedPic));
  ASSERT_NE(flipped.Node, nullptr);
  EXPECT_EQ(flipped.Node->RotatedDirectPicture(), nullptr);
  EXPECT_NE(DrawingHtml(flipped).find("height:200px;width:100px;"), std::string::npos);
  // Inside a group it is not direct either.
  TLoadedDrawing grouped = Load(Inline(Extent(200, 100) + "<wpg:wgp>" + Pic(200, 100, 90 * 60000) + "</wpg:wgp>"));
  ASSERT_NE(grouped.Node, nullptr);
  EXPECT_EQ(grouped.Node->RotatedDirectPicture(), nullptr);
  TLoadedDrawing thirty = Load(Inline(Extent(200, 100) + Pic(200, 100, 30 * 60000)));
  // A 30 degree turn leaves the box at the extent's own width and height.
  EXPECT_NE(DrawingHtml(thirty).find("width:200px;height:100px;"), std::string::npos);
}

TEST(DOCXDrawing, SquareWrappedAnchorsFloatAwayFromTheirWrapSide) {
  // Shared by both cases, so that the wrap side is the one thing that differs between them.
  const std::string place = Position("H", "column", Offset(10)) + Position("V", "paragraph", Offset(20)) +
                            Extent(100, 50);
  // wrapText names the side on which the text runs, so the drawing floats to the opposite side:
  // "left" gives float:right. Opening is a prefix that ends before the size.
  const struct {
    const char* WrapText;
    const char* Opening;
    TOOTextWrap Wrap;
  } kCases[] = {
      {"left", "<div style=\"float:right;position:relative;margin-left:10px;margin-top:20px;", TOOTextWrap::twLeft},
      {"right", "<div style=\"float:left;position:relative;margin-left:10px;margin-top:20px;", TOOTextWrap::twRight},
  };
  for (const auto& c : kCases) {
    TLoadedDrawing d = Load(Anchor(place + "<wp:wrapSquare wrapText=\"" + std::string(c.WrapText) + "\"/>" +
                                   Pic(100, 50), " distL=\"114300\" distR=\"114300\""));
    ASSERT_NE(d.Node, nullptr);
    EXPECT_EQ(d.Node->WrapMode(), c.Wrap);
    const std::string html = DrawingHtml(d);
    EXPECT_TRUE(StartsWith(html, c.Opening)) << html;
    // The wrap distances of 12 px each side (0.125 in), after the size.
    EXPECT_NE(html.find("width:100px;height:50px;margin:0px 12px 0px 12px;\">"), std::string::npos) << html;
  }
}

TEST(DOCXDrawing, ABothSidesAnchorAtThePageBottomSitsAtTheSheetEdge) {
  // Holds everything except the horizontal position, which each of the three anchors below puts in
  // front of it.
  const std::string bottom = Position("V", "page", "<wp:align>bottom</wp:align>") + Extent(100, 50) +
                             "<wp:wrapSquare wrapText=\"bothSides\"/>" + Pic(100, 50);
  TLoadedDrawing column = Load(Anchor(Position("H", "column", Offset(30)) + bottom));
  ASSERT_NE(column.Node, nullptr);
  // Vertical alignment to the bottom of the page is enough for this, whatever the horizontal
  // position is relative to.
  EXPECT_TRUE(column.Node->FloatBottom());
  // Against the column across it stands on the sheet's foot too; before, without the
  // edge attribute, it was placed as a box aligned to the margin's foot.
  EXPECT_TRUE(StartsWith(DrawingHtml(column), "<div class=\"bottomanchor\" data-vyk-sheet-fixed=\"1\" "
                                               "data-vyk-sheet-edge=\"1\" "
                                               "style=\"position:absolute;left:30px;width:100px;height:50px;\">"))
      << DrawingHtml(column);
  TLoadedDrawing page = Load(Anchor(Position("H", "page", Offset(30)) + bottom));
  ASSERT_NE(page.Node, nullptr);
  // A plain offset from the page is not a right float, so the edge attribute stays. The expected
  // left is 30 - 96 = -66 px.
  EXPECT_FALSE(page.Node->FloatRight());
  // The page's left margin (96 px) is taken off a page-relative offset.
  EXPECT_TRUE(StartsWith(DrawingHtml(page),
                         "<div class=\"bottomanchor\" data-vyk-sheet-fixed=\"1\" data-vyk-sheet-edge=\"1\" "
                         "style=\"position:absolute;left:-66px;width:100px;height:50px;\">"))
      << DrawingHtml(page);
  // Aligned right on the page it floats right: no edge attribute.
  TLoadedDrawing right =
      Load(Anchor(Position("H", "page", "<wp:align>right</wp:align>") + bottom));
  ASSERT_NE(right.Node, nullptr);
  EXPECT_TRUE(right.Node->FloatRight());
  // The whole attribute string is compared, so data-vyk-sheet-edge coming back would fail here
  // even with the first attribute still correct.
  EXPECT_EQ(platform::StringToUtf8(right.Node->SheetBottomAttr()), " data-vyk-sheet-fixed=\"1\"");
}

TEST(DOCXDrawing, AnUnwrappedParagraphAnchorGetsAnOuterBoxBehindTheText) {
  TLoadedDrawing d = Load(Anchor(Position("H", "column", Offset(10)) + Position("V", "paragraph", Offset(20)) +
                                 Extent(100, 50) + "<wp:wrapNone/>" + Pic(100, 50),
                                 " behindDoc=\"1\" distL=\"9525\""));
  ASSERT_NE(d.Node, nullptr);
  const std::string html = DrawingHtml(d);
  // The outer box spans the full width, while the inner one carries the offsets and the size. The
  // double semicolon belongs to the exact text expected. The distL of 1 px appears in neither box.
  EXPECT_TRUE(StartsWith(html, "<div style=\"position:absolute;width:100%;z-index:-10;;left:0px;\"><div style=\""
                               "position:absolute;left:10px;top:20px;width:100px;height:50px;\"><img "))
      << html;
  // The two closing tags match the outer and inner boxes. An inline drawing closes just one.
  EXPECT_TRUE(html.ends_with("/></div></div>")) << html;
  // The paragraph's own indent and spacing are taken back.
  TLoadedDrawing indented = Load(
      "<w:p><w:pPr><w:spacing w:before=\"240\"/><w:ind w:left=\"720\"/></w:pPr><w:r><w:drawing><wp:anchor>" +
      Position("V", "paragraph", Offset(0)) + Extent(10, 10) + "<wp:wrapNone/></wp:anchor></w:drawing></w:r></w:p>");
  ASSERT_NE(indented.Node, nullptr);
  // Twips again: spacing of 240 / 15 = 16 px and an indent of 720 / 15 = 48 px, both written as
  // negative margins on the outer box.
  EXPECT_TRUE(StartsWith(DrawingHtml(indented),
                         "<div style=\"position:absolute;width:100%;z-index:-10;margin-top:-16px;margin-left:-48px;\">"))
      << DrawingHtml(indented);
}

TEST(DOCXDrawing, RelativeFromNamesAndTheirFallback) {
  // Each name is tried on both axes. Case and a hyphen make no difference, as "Outside-Margin"
  // shows, while an unknown or empty name falls back to the character across and the paragraph
  // down.
  const struct {
    std::string From;
    TShapeHPositionAnchor H;
    TShapeVPositionAnchor V;
  } kCases[] = {
      {"outsideMargin", TShapeHPositionAnchor::haOutsizeMargin, TShapeVPositionAnchor::vaOutsizeMargin},
      {"Outside-Margin", TShapeHPositionAnchor::haOutsizeMargin, TShapeVPositionAnchor::vaOutsizeMargin},
      {"page", TShapeHPositionAnchor::haPage, TShapeVPositionAnchor::vaPage},
      {"margin", TShapeHPositionAnchor::haMargin, TShapeVPositionAnchor::vaMargin},
      {"insideMargin", TShapeHPositionAnchor::haInsideMargin, TShapeVPositionAnchor::vaInsideMargin},
      {"sideways", TShapeHPositionAnchor::haCharacter, TShapeVPositionAnchor::vaParagraph},
      {"", TShapeHPositionAnchor::haCharacter, TShapeVPositionAnchor::vaParagraph},
  };
  for (const auto& c : kCases) {
    TLoadedDrawing d = Load(Anchor(Position("H", c.From, Offset(0)) + Position("V", c.From, Offset(0)) +
                                   "<wp:wrapNone/>"));
    ASSERT_NE(d.Node, nullptr);
    EXPECT_EQ(d.Node->HPositionAnchor(), c.H) << c.From;
    EXPECT_EQ(d.Node->VPositionAnchor(), c.V) << c.From;
  }
  // Positions only inside the anchor's fallback are read there, offsets too.
  TLoadedDrawing fallback = Load(Anchor(
      "<mc:AlternateContent><mc:Fallback>" + Position("H", "rightMargin", Offset(40)) +
      Position("V", "topMargin", Offset(8)) + "</mc:Fallback></mc:AlternateContent>" + Extent(10, 10)));
  ASSERT_NE(fallback.Node, nullptr);
  EXPECT_EQ(fallback.Node->HPositionAnchor(), TShapeHPositionAnchor::haRightMargin);
  EXPECT_EQ(fallback.Node->VPositionAnchor(), TShapeVPositionAnchor::vaTopMargin);
  // topMargin counts as a fixed vertical position, but rightMargin does not count as a fixed
  // horizontal one. The two axes are judged separately.
  EXPECT_TRUE(fallback.Node->FixedVerticalPosition());
  EXPECT_FALSE(fallback.Node->FixedHorizontalPosition());
  // The offsets come back unchanged, 40 and 8, with no page margin taken off for these two
  // anchors.
  EXPECT_FLOAT_EQ(fallback.Node->ShapeRect().Left, 40);
  EXPECT_FLOAT_EQ(fallback.Node->ShapeRect().Top, 8);
  // An inline drawing has no anchor at all.
  TLoadedDrawing inl = Load(Inline(Extent(1, 1)));
  // The defaults equal the fallback for unknown names, so callers can ask an inline drawing for
  // its position without checking for an anchor first.
  EXPECT_EQ(inl.Node->HPositionAnchor(), TShapeHPositionAnchor::haCharacter);
  EXPECT_EQ(inl.Node->VPositionAnchor(), TShapeVPositionAnchor::vaParagraph);
  EXPECT_EQ(inl.Node->HPositionAlign(), TDOCXPositionAlign::paLeft);
  EXPECT_EQ(inl.Node->WrapMode(), TOOTextWrap::twNone);
}

TEST(DOCXDrawing, AlignmentsWrapsAndOffsetsThatAreNoNumbers) {
  TLoadedDrawing center = Load(Anchor(Position("H", "margin", "<wp:align> Center </wp:align>") +
                                      Position("V", "paragraph", "<wp:posOffset>12x</wp:posOffset>") +
                                      Extent(100, 10) + "<wp:wrapTopAndBottom/>"));
  ASSERT_NE(center.Node, nullptr);
  // The text is matched after trimming and without regard to case, since the source has " Center "
  // with spaces and a capital.
  EXPECT_EQ(center.Node->HPositionAlign(), TDOCXPositionAlign::paCenter);
  EXPECT_FALSE(center.Node->FloatLeft());
  EXPECT_EQ(center.Node->WrapMode(), TOOTextWrap::twTopBottom);
  // (793.7 - 2 * 96 - 100) / 2 from the margin; the bad offset counts 0.
  const vyk::TRectF r = center.Node->ShapeRect();
  // With the page above this is about (793.7 - 192 - 100) / 2 = 250.9 px. It is computed from the
  // document's own fields because the page width in pixels is not a whole number.
  EXPECT_NEAR(r.Left, (center.Doc->FPageWidth - center.Doc->FPageMarginLeft - center.Doc->FPageMarginRight - 100) / 2,
              0.01);
  // "12x" is rejected as a whole. Reading the leading digits would have given a small offset other
  // than 0.
  EXPECT_FLOAT_EQ(r.Top, 0);
  // A top-and-bottom wrapped anchor placed by its paragraph stays in the flow, hence relative and
  // not absolute.
  EXPECT_TRUE(StartsWith(DrawingHtml(center), "<div style=\"position:relative;left:"));

  // "bothSides" gives twAround, while "largest" or a missing wrapText gives twNone, the same as
  // wrapNone. In the last row both wrap elements are present and the wrapSquare decides.
  const struct {
    std::string Wrap;
    TOOTextWrap Mode;
  } kWraps[] = {
      {"<wp:wrapTight wrapText=\"bothSides\"/>", TOOTextWrap::twAround},
      {"<wp:wrapThrough wrapText=\"largest\"/>", TOOTextWrap::twNone},
      {"<wp:wrapSquare/>", TOOTextWrap::twNone},
      {"<wp:wrapNone/>", TOOTextWrap::twNone},
      {"<wp:wrapTopAndBottom/><wp:wrapSquare wrapText=\"right\"/>", TOOTextWrap::twRight},
  };
  for (const auto& c : kWraps) {
    // The wrap element is the anchor's sole child, so the mode must be found without any position
    // or extent.
    TLoadedDrawing d = Load(Anchor(c.Wrap));
    ASSERT_NE(d.Node, nullptr);
    EXPECT_EQ(d.Node->WrapMode(), c.Mode) << c.Wrap;
  }
  TLoadedDrawing left = Load(Anchor(Position("H", "margin", "<wp:align>left</wp:align>")));
  // An explicit left alignment on the margin makes a left float, in contrast to the centred anchor
  // above.
  EXPECT_TRUE(left.Node->FloatLeft());
}

TEST(DOCXDrawing, MarginsHoldTheWrapDistancesAndTheEffectExtent) {
  TLoadedDrawing d = Load(Inline(Extent(20, 20) + "<wp:effectExtent l=\"9525\" t=\"19050\" r=\"0\" b=\"bad\"/>",
                                 " distT=\"95250\" distB=\"9525\" distL=\"0\""));
  ASSERT_NE(d.Node, nullptr);
  const vyk::TRectF m = d.Node->MarginRect();
  // Each side is the wrap distance plus the effect extent, in pixels. Left is 0 + 1 and top is 10
  // + 2 = 12. Right is 0 because distR is missing and r is 0. Bottom is 1 + 0, as "bad" counts as
  // 0.
  EXPECT_FLOAT_EQ(m.Left, 1);
  EXPECT_FLOAT_EQ(m.Top, 12);
  EXPECT_FLOAT_EQ(m.Right, 0);
  EXPECT_FLOAT_EQ(m.Bottom, 1);
  // CSS lists the sides as top, right, bottom, left, so the rectangle above is written as 12, 0,
  // 1, 1.
  EXPECT_NE(DrawingHtml(d).find("width:20px;height:20px;margin:12px 0px 1px 1px;\">"), std::string::npos);
  // An absolute box keeps no wrap distances.
  TLoadedDrawing fixed = Load(Anchor(Position("H", "page", Offset(0)) + Position("V", "page", Offset(0)) +
                                         Extent(20, 20) + "<wp:wrapTopAndBottom/>",
                                     " distT=\"95250\""));
  ASSERT_NE(fixed.Node, nullptr);
  // Zero page offsets become -96 px on both axes once the page margins are taken off. The distT of
  // 10 px leaves no margin in the style, and without a picture the div is empty.
  EXPECT_EQ(DrawingHtml(fixed), "<div style=\"position:absolute;left:-96px;top:-96px;width:20px;height:20px;\"></div>");
}

TEST(DOCXDrawing, AHoistedDrawingWritesNothingOnce) {
  TLoadedDrawing d = Load(Inline(Extent(20, 10)));
  ASSERT_NE(d.Node, nullptr);
  // A flag for one rendering: the next AsHTML() call writes nothing and clears it. The order of
  // the checks matters, because each DrawingHtml() call can change this state.
  d.Node->FHoisted = true;
  EXPECT_EQ(DrawingHtml(d), "");
  EXPECT_FALSE(d.Node->FHoisted);
  EXPECT_EQ(DrawingHtml(d), "<div style=\"position:relative;display:inline-block;width:20px;height:10px;\"></div>");
}

// A header band's drawings (the paragraph stands in a w:hdr element here; the band's
// own placement comes with the stories).
TEST(DOCXDrawing, BottomPlacementInABandAndTheHeaderDistance) {
  // The horizontal part is the same in every row, so the result can depend only on the vertical
  // reference, the alignment and the band around it.
  const auto anchored = [](const std::string& From, const std::string& Align) {
    return Anchor(Position("H", "column", Offset(0)) + Position("V", From, "<wp:align>" + Align + "</wp:align>") +
                  Extent(10, 10) + "<wp:wrapNone/>");
  };
  // Outside a band, bottom alignments against the page or the margin count as bottom placement.
  // Against a paragraph or line they do not, and inside a header the paragraph still does not.
  const struct {
    std::string Body;
    bool Bottom;
  } kCases[] = {
      {anchored("page", "bottom"), true},
      {anchored("margin", "bottomMargin"), true},
      {anchored("page", "top"), false},
      {anchored("paragraph", "bottom"), false},
      {anchored("line", "bottom"), false},
      // In a band the alignments count, and so does the misspelt name documents carry.
      {"<w:hdr>" + anchored("page", "top") + "</w:hdr>", true},
      {"<w:ftr>" + anchored("margin", "center") + "</w:ftr>", true},
      {"<w:hdr>" + anchored("page", "ousideMargin") + "</w:hdr>", true},
      {"<w:hdr>" + anchored("page", "outsideMargin") + "</w:hdr>", false},
      {"<w:hdr>" + anchored("paragraph", "top") + "</w:hdr>", false},
  };
  for (const auto& c : kCases) {
    // The band element is placed straight into the document body, so no separate header or footer
    // part is needed.
    TLoadedDrawing d = Load(c.Body);
    ASSERT_NE(d.Node, nullptr);
    EXPECT_EQ(d.Node->FloatBottom(), c.Bottom) << c.Body;
  }
  // A bottom box in a band is absolute at the band's bottom (placed beside a character:
  // the column would place it on the sheet).
  TLoadedDrawing band = Load("<w:ftr>" +
                             Anchor(Position("H", "character", Offset(0)) +
                                    Position("V", "page", "<wp:align>bottom</wp:align>") + Extent(10, 10) +
                                    "<wp:wrapNone/>") +
                             "</w:ftr>");
  ASSERT_NE(band.Node, nullptr);
  // Guards the setup: a story-anchored drawing would be placed on the sheet, and the bottom:0px
  // check below would then test another path.
  EXPECT_FALSE(band.Node->StoryAnchored());
  EXPECT_TRUE(StartsWith(DrawingHtml(band), "<div style=\"position:absolute;bottom:0px;left:")) << DrawingHtml(band);
  // A page-relative position in a header is measured from the header's distance.
  TLoadedDrawing header = Load("<w:hdr>" + Anchor(Position("H", "column", Offset(0)) +
                                                  Position("V", "page", Offset(100)) + Extent(10, 10)) +
                               "</w:hdr>");
  ASSERT_NE(header.Node, nullptr);
  // Set after loading and rendering, so the check also shows that ShapeRect() uses the current
  // distance and not one kept from the first rendering: 100 - 48 = 52.
  header.Doc->FHeaderDistance = 48;
  EXPECT_FLOAT_EQ(header.Node->ShapeRect().Top, 52);
}

// The placement fixture (scripts/generate/docx_fixtures.py; its page was looked at
// beside LibreOffice's): each anchor gets its own kind of box.
TEST(DOCXDrawingFixture, EachAnchorOfThePlacementFixtureGetsItsBox) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "drawing-placement.docx").string()));
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  size_t n = 0;
  // Moving on by one character from each hit is enough, since the searched text cannot overlap
  // itself.
  for (size_t at = html.find("<div class=\"shape\""); at != std::string::npos; at = html.find("<div class=\"shape\"", at + 1))
    ++n;
  // The count catches a lost or extra shape, which the searches below would not all notice, since
  // they merely look for each opening somewhere.
  EXPECT_EQ(n, 5u);
  // The order of the boxes in the page is not tested. Adjacent literals without a comma join into
  // one string, so the list holds five openings, one for each shape counted above.
  for (const char* opening :
       {"<div style=\"float:right;position:relative;left:0px;top:0px;width:160px;height:60px;margin:0px 12px 0px 12px;\">",
        "<div style=\"float:left;position:relative;left:0px;top:0px;width:160px;height:60px;margin:0px 12px 0px 12px;\">",
        "<div style=\"position:absolute;width:100%;z-index:-10;;left:0px;\"><div style=\"position:absolute;left:200px;"
        "top:10px;width:160px;height:60px;\">",
        "<div style=\"position:absolute;left:384px;top:464px;width:160px;height:60px;\">",
        "<div class=\"bottomanchor\" data-vyk-sheet-fixed=\"1\" data-vyk-sheet-edge=\"1\" style=\"position:absolute;"
        "left:4px;width:160px;height:60px;margin:0px 12px 0px 12px;\">"})
    EXPECT_NE(html.find(opening), std::string::npos) << opening << "\n" << html;
}

}  // namespace
}  // namespace tests::office
