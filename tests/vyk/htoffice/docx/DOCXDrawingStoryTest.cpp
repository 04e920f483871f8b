// Drawings of headers and footers placed on the sheet, hoisting of anchored drawings to
// the start of their paragraph, and framed paragraphs of headers and footers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXDrawingStory.h"
#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXStoryWalk.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXDrawingNode;
using vyk::TOOTextWrap;

const std::string kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
const std::string kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Emu(int Px) { return std::to_string(Px * 9525); }

std::string Position(const std::string& Axis, const std::string& From, const std::string& Content) {
  return "<wp:position" + Axis + " relativeFrom=\"" + From + "\">" + Content + "</wp:position" + Axis + ">";
}

std::string Offset(int Px) { return "<wp:posOffset>" + Emu(Px) + "</wp:posOffset>"; }
std::string Align(const std::string& A) { return "<wp:align>" + A + "</wp:align>"; }

// A run holding an anchored drawing of W by H pixels.
std::string AnchorRun(const std::string& Place, const std::string& Wrap, int W = 100, int H = 50,
                      const std::string& Attributes = "", const std::string& RunProps = "") {
  return "<w:r>" + RunProps + "<w:drawing><wp:anchor" + Attributes + ">" + Place + "<wp:extent cx=\"" + Emu(W) +
         "\" cy=\"" + Emu(H) + "\"/>" + Wrap + "</wp:anchor></w:drawing></w:r>";
}

std::string TextRun(const std::string& Text) { return "<w:r><w:t>" + Text + "</w:t></w:r>"; }

// An A4 page (793 by 1122 px) with margins of 96 px and header and footer distances of
// 48 px.
const std::string kA4 = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                        "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/>";

struct TStoryDoc {
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  std::string Html;
  vyk::THtXMLNode* Band = nullptr;

  // The I-th drawing (document order) of the band, else of the body.
  TDOCXDrawingNode* Drawing(int I = 0) const {
    int n = 0;
    vyk::THtNode* root = Band ? Band : Doc->DocumentXml.get();
    return dynamic_cast<TDOCXDrawingNode*>(vyk::DocxFindBelow(root, [&](vyk::THtNode* N) {
      return dynamic_cast<TDOCXDrawingNode*>(N) != nullptr && n++ == I;
    }));
  }
  vyk::TDOCXPNode* Paragraph(int I = 0) const {
    int n = 0;
    vyk::THtNode* root = Band ? Band : Doc->DocumentXml.get();
    return dynamic_cast<vyk::TDOCXPNode*>(vyk::DocxFindBelow(root, [&](vyk::THtNode* N) {
      return dynamic_cast<vyk::TDOCXPNode*>(N) != nullptr && n++ == I;
    }));
  }
};

struct TStoryInput {
  std::string BandXml;   // the paragraphs of the band; none: no band
  bool Footer;
  std::string Body;      // paragraphs before the last section
  std::string Section;   // the last section's page set-up
  std::string Styles;    // the w:style elements
  std::string Settings;  // children of w:settings
};

TStoryDoc LoadStory(const std::string& BandXml, bool Footer = false, const std::string& Body = "<w:p/>",
                    const std::string& Section = kA4, const std::string& Styles = "",
                    const std::string& Settings = "") {
  const TStoryInput In{BandXml, Footer, Body, Section, Styles, Settings};
  const std::string kind = In.Footer ? "footer" : "header";
  std::string sect = "<w:sectPr>";
  if (!In.BandXml.empty()) sect += "<w:" + kind + "Reference w:type=\"default\" r:id=\"rId8\"/>";
  sect += In.Section + "</w:sectPr>";
  std::string main = DocumentPart(In.Body + sect);
  main.insert(main.find("<w:document") + 11, kNs);
  std::vector<TZipTestEntry> extra;
  if (!In.BandXml.empty()) {
    extra.push_back({"word/_rels/document.xml.rels",
                     "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId8\" Type=\"" + kRelBase + kind +
                         "\" Target=\"" + kind + "1.xml\"/></Relationships>",
                     false, true});
    const std::string root = In.Footer ? "w:ftr" : "w:hdr";
    extra.push_back({"word/" + kind + "1.xml", "<" + root + kWNs + kNs + ">" + In.BandXml + "</" + root + ">", false,
                     true});
  }
  if (!In.Styles.empty())
    extra.push_back({"word/styles.xml", "<w:styles" + kWNs + ">" + In.Styles + "</w:styles>", false, true});
  if (!In.Settings.empty())
    extra.push_back({"word/settings.xml", "<w:settings" + kWNs + ">" + In.Settings + "</w:settings>", false, true});
  TStoryDoc d;
  d.Doc = LoadDocx(DocxBytes(main, extra), false);
  d.Html = platform::StringToUtf8(d.Doc->GetHTML());
  if (!In.BandXml.empty()) {
    auto* ref = dynamic_cast<vyk::TDOCXHeaderFooterNode*>(vyk::DocxFindBelow(d.Doc->DocumentXml.get(), [](vyk::THtNode* N) {
      return dynamic_cast<vyk::TDOCXHeaderFooterNode*>(N) != nullptr;
    }));
    d.Band = ref ? ref->PartRoot() : nullptr;
  }
  return d;
}

std::string HtmlOf(TDOCXDrawingNode* D) {
  vyk::TFastString out;
  D->AsHTML(out);
  return platform::StringToUtf8(out.AsString());
}

std::string HtmlOf(vyk::TDOCXPNode* P) {
  vyk::TFastString out;
  P->AsHTML(out);
  return platform::StringToUtf8(out.AsString());
}

size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

const std::string kSquare = "<wp:wrapSquare wrapText=\"bothSides\"/>";
const std::string kNone = "<wp:wrapNone/>";

// --- placement on the sheet ---

TEST(DOCXDrawingStory, APageAnchoredHeaderDrawingIsPlacedFromTheSheet) {
  const std::string run = AnchorRun(Position("H", "page", Offset(96)) + Position("V", "page", Offset(96)), kNone);
  TStoryDoc header = LoadStory("<w:p>" + run + "</w:p>");
  TDOCXDrawingNode* d = header.Drawing();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->StoryAnchored());
  EXPECT_EQ(d->StorySheet(true), 793);
  EXPECT_EQ(d->StorySheet(false), 1122);
  // left: 96 less the left margin; top: 96 less the header distance of 48.
  EXPECT_EQ(HtmlOf(d), "<div style=\"position:absolute;left:0px;top:48px;width:100px;height:50px;\"></div>");
  // The band writes it so too.
  EXPECT_NE(header.Html.find("<div style=\"position:absolute;left:0px;top:48px;width:100px;height:50px;\">"),
            std::string::npos)
      << header.Html;

  // In a footer: from the footer line (1122 - 48) up to the object's bottom (96 + 50).
  TStoryDoc footer = LoadStory("<w:p>" + run + "</w:p>", true);
  ASSERT_NE(footer.Drawing(), nullptr);
  EXPECT_EQ(HtmlOf(footer.Drawing()),
            "<div style=\"position:absolute;left:0px;bottom:928px;width:100px;height:50px;\"></div>");
}

TEST(DOCXDrawingStory, WhichHeaderDrawingsAreStoryAnchored) {
  const std::string page = Position("H", "page", Offset(10)) + Position("V", "page", Offset(10));
  const struct {
    const char* Name;
    std::string Band;
    bool Anchored;
  } kCases[] = {
      {"page both ways", "<w:p>" + AnchorRun(page, kNone) + "</w:p>", true},
      {"margin and paragraph", "<w:p>" + AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kSquare) + "</w:p>", true},
      {"no vertical position", "<w:p>" + AnchorRun(Position("H", "column", Offset(0)), kNone) + "</w:p>", true},
      {"beside a character", "<w:p>" + AnchorRun(Position("H", "character", Offset(0)) + Position("V", "page", Offset(0)), kNone) + "</w:p>", false},
      {"below a line", "<w:p>" + AnchorRun(Position("H", "page", Offset(0)) + Position("V", "line", Offset(0)), kNone) + "</w:p>", false},
      {"aligned inside", "<w:p>" + AnchorRun(Position("H", "page", Offset(0)) + Position("V", "page", Align("inside")), kNone) + "</w:p>", false},
      {"in a table cell", "<w:tbl><w:tr><w:tc><w:p>" + AnchorRun(page, kNone) + "</w:p></w:tc></w:tr></w:tbl>", false},
      {"in a text box", "<w:p><w:r><w:txbxContent><w:p>" + AnchorRun(page, kNone) + "</w:p></w:txbxContent></w:r></w:p>", false},
  };
  for (const auto& c : kCases) {
    TStoryDoc d = LoadStory(c.Band);
    ASSERT_NE(d.Drawing(), nullptr) << c.Name;
    EXPECT_EQ(d.Drawing()->StoryAnchored(), c.Anchored) << c.Name;
  }
  // The same drawing in the body is not.
  TStoryDoc body = LoadStory("", false, "<w:p>" + AnchorRun(page, kNone) + "</w:p>");
  ASSERT_NE(body.Drawing(), nullptr);
  EXPECT_FALSE(body.Drawing()->StoryAnchored());
}

TEST(DOCXDrawingStory, SectionsOfDifferentWidthsMeasureFromTheMiddle) {
  const std::string centred = AnchorRun(Position("H", "page", Align("center")) + Position("V", "page", Offset(20)), kNone);
  // A portrait section, then a landscape one (1122 px wide).
  TStoryDoc d = LoadStory("<w:p>" + centred + "</w:p>", false,
                           "<w:p><w:pPr><w:sectPr>" + kA4 + "</w:sectPr></w:pPr></w:p>",
                           "<w:pgSz w:w=\"16838\" w:h=\"11906\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                           "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/>");
  TDOCXDrawingNode* drawing = d.Drawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(drawing->StoryMixedWidth());
  EXPECT_EQ(platform::StringToUtf8(drawing->StoryWrapWidth()), "calc(100% + 192px)");
  EXPECT_EQ(platform::StringToUtf8(drawing->StoryWrapLeft()), "-96");
  // (1122 - 100) / 2 from the page's left less the middle of the text column.
  EXPECT_EQ(HtmlOf(drawing), "<div style=\"position:absolute;left:calc(50% + -50px);top:-28px;width:100px;height:50px;\"></div>");

  TStoryDoc same = LoadStory("<w:p>" + centred + "</w:p>");
  ASSERT_NE(same.Drawing(), nullptr);
  EXPECT_FALSE(same.Drawing()->StoryMixedWidth());
  EXPECT_EQ(platform::StringToUtf8(same.Drawing()->StoryWrapWidth()), "793px");
  EXPECT_EQ(platform::StringToUtf8(same.Drawing()->StoryWrapLeft()), "-96");
}

TEST(DOCXDrawingStory, TheBandsOfLeftAndTop) {
  // Width 100 and height 50 on the 793 by 1122 sheet with margins of 96.
  const struct {
    std::string H, V;
    float Left, Top;
    bool RightEdge;
  } kCases[] = {
      {Position("H", "margin", Offset(10)), Position("V", "margin", Offset(10)), 106, 106, false},
      {Position("H", "leftMargin", Align("center")), Position("V", "topMargin", Align("center")), -2, 23, false},
      {Position("H", "rightMargin", Offset(5)), Position("V", "bottomMargin", Offset(5)), 702, 1031, false},
      {Position("H", "outsideMargin", Align("right")), Position("V", "page", Align("bottom")), 693, 1072, true},
      {Position("H", "column", Align("outside")), Position("V", "margin", Align("top")), 597, 96, true},
      {Position("H", "page", Align("inside")), Position("V", "page", Offset(7)), 0, 7, false},
  };
  for (const auto& c : kCases) {
    TStoryDoc d = LoadStory("<w:p>" + AnchorRun(c.H + c.V, kNone) + "</w:p>");
    ASSERT_NE(d.Drawing(), nullptr);
    bool right = false;
    EXPECT_FLOAT_EQ(d.Drawing()->StoryLeft(100, right), c.Left) << c.H;
    EXPECT_EQ(right, c.RightEdge) << c.H;
    EXPECT_FLOAT_EQ(d.Drawing()->StoryTop(50), c.Top) << c.V;
  }
  // Relative to the paragraph there is no sheet top.
  TStoryDoc para = LoadStory("<w:p>" + AnchorRun(Position("H", "page", Offset(0)) + Position("V", "paragraph", Offset(30)), kNone) + "</w:p>");
  EXPECT_FLOAT_EQ(para.Drawing()->StoryTop(50), 0);
}

TEST(DOCXDrawingStory, TheFloatSideFollowsTheFreeSideOfTheText) {
  TStoryDoc d = LoadStory("<w:p>" + AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kSquare) + "</w:p>");
  TDOCXDrawingNode* drawing = d.Drawing();
  ASSERT_NE(drawing, nullptr);
  // Exactly centred between 96 and 697: only text wrapped on the left sends it right.
  const float x = 96 + (601 - 100) / 2.0f;
  EXPECT_TRUE(drawing->StoryFloatRight(TOOTextWrap::twLeft, x, 100, 96, 697));
  EXPECT_FALSE(drawing->StoryFloatRight(TOOTextWrap::twRight, x, 100, 96, 697));
  EXPECT_FALSE(drawing->StoryFloatRight(TOOTextWrap::twAround, x, 100, 96, 697));
  EXPECT_TRUE(drawing->StoryFloatRight(TOOTextWrap::twRight, 500, 100, 96, 697));
  EXPECT_FALSE(drawing->StoryFloatRight(TOOTextWrap::twLeft, 100, 100, 96, 697));
  EXPECT_EQ(drawing->StoryFloatSide(), 1);
  float cl = 0, cr = 0;
  drawing->StoryEdges(cl, cr);
  EXPECT_FLOAT_EQ(cl, 96);
  EXPECT_FLOAT_EQ(cr, 697);

  // Indents of 333 px each side leave less than 60 px: no float, no spacer.
  TStoryDoc narrow = LoadStory("<w:p><w:pPr><w:ind w:left=\"5000\" w:right=\"5000\"/></w:pPr>" +
                                AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kSquare) +
                                "</w:p>");
  ASSERT_NE(narrow.Drawing(), nullptr);
  narrow.Drawing()->StoryEdges(cl, cr);
  EXPECT_NEAR(cl, 96 + 333.33, 0.01);
  EXPECT_EQ(narrow.Drawing()->StoryFloatSide(), 0);
  EXPECT_EQ(narrow.Html.find("width:0px"), std::string::npos) << narrow.Html;
  EXPECT_NE(d.Html.find("width:0px"), std::string::npos) << d.Html;
}

TEST(DOCXDrawingStory, AWrappedStoryDrawingFloatsBesideItsParagraphWithASpacer) {
  const std::string place = Position("H", "margin", Offset(20)) + Position("V", "paragraph", Offset(10));
  TStoryDoc d = LoadStory("<w:p>" + TextRun("A") + AnchorRun(place, kSquare, 100, 50, " behindDoc=\"0\" distT=\"9525\"") + "</w:p>");
  TDOCXDrawingNode* drawing = d.Drawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->StoryFloatSide(), 1);
  EXPECT_EQ(drawing->StoryFloatsBefore(1), 0);
  // The spacer, the outer box across the sheet, then the float with its offset from the
  // text's left edge.
  EXPECT_EQ(HtmlOf(drawing),
            "<div style=\"float:left;position:relative;top:9px;width:0px;height:50px;margin:1px 0px 0px 0px;\"></div>"
            "<div style=\"position:absolute;width:793px;z-index:1;;left:-96px\">"
            "<div style=\"position:absolute;left:116px;top:10px;width:100px;height:50px;\"></div></div>");
}

TEST(DOCXDrawingStory, BehindTheDocumentInAHeaderStory) {
  const std::string place = Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0));
  for (const auto& [behind, index] : std::vector<std::pair<std::string, std::string>>{
           {"1", "z-index:-100;"}, {"0", "z-index:1;"}, {"x", ""}}) {
    TStoryDoc d = LoadStory("<w:p>" + AnchorRun(place, kSquare, 100, 50, " behindDoc=\"" + behind + "\"") + "</w:p>");
    ASSERT_NE(d.Drawing(), nullptr);
    const std::string html = HtmlOf(d.Drawing());
    EXPECT_NE(html.find("<div style=\"position:absolute;width:793px;" + index + ";left:-96px\">"), std::string::npos)
        << behind << ": " << html;
  }
}

TEST(DOCXDrawingStory, TheIndentsComeFromTheFirst24StylesOfTheChain) {
  // S0 is based on S1 and so on to S29; only S24 and later (past the 24th) give a left
  // indent, S20 a right one.
  std::string styles = "<w:docDefaults><w:pPrDefault><w:pPr><w:ind w:left=\"11\" w:right=\"22\"/></w:pPr>"
                       "</w:pPrDefault></w:docDefaults>";
  for (int i = 0; i < 30; ++i) {
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\">";
    if (i < 29) styles += "<w:basedOn w:val=\"S" + std::to_string(i + 1) + "\"/>";
    if (i >= 24) styles += "<w:pPr><w:ind w:left=\"4000\"/></w:pPr>";
    if (i == 20) styles += "<w:pPr><w:ind w:end=\"500\"/></w:pPr>";
    styles += "</w:style>";
  }
  TStoryDoc d = LoadStory("", false, "<w:p><w:pPr><w:pStyle w:val=\"S0\"/></w:pPr></w:p>"
                                      "<w:p><w:pPr><w:pStyle w:val=\"S0\"/><w:ind w:start=\"30\"/></w:pPr></w:p>"
                                      "<w:p><w:pPr><w:pStyle w:val=\"S23\"/></w:pPr></w:p>",
                           kA4, styles);
  int32_t left = -1, right = -1;
  vyk::ParagraphIndentTwips(d.Paragraph(0), left, right);
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, 500);
  vyk::ParagraphIndentTwips(d.Paragraph(1), left, right);
  EXPECT_EQ(left, 30);
  EXPECT_EQ(right, 500);
  vyk::ParagraphIndentTwips(d.Paragraph(2), left, right);
  EXPECT_EQ(left, 4000);
  EXPECT_EQ(right, 22);
}

// --- hoisting ---

const std::string kBodyNone = Position("H", "column", Offset(10)) + Position("V", "paragraph", Offset(20));

TEST(DOCXStoryWalk, AnUnwrappedBodyDrawingIsWrittenAtTheStartOfItsParagraph) {
  TStoryDoc d = LoadStory("", false, "<w:p>" + TextRun("A") + TextRun("B") + AnchorRun(kBodyNone, kNone) + TextRun("C") + "</w:p>");
  const std::string drawing = "<div style=\"position:absolute;width:100%;z-index:-10;;left:0px;\">";
  const size_t open = d.Html.find("<div class=\"docpara \">");
  ASSERT_NE(open, std::string::npos) << d.Html;
  EXPECT_EQ(d.Html.find(drawing), open + 22) << d.Html;
  EXPECT_EQ(Occurrences(d.Html, drawing), 1u) << d.Html;
  const size_t a = d.Html.find(">AB"), c = d.Html.find("C</div>");
  ASSERT_NE(a, std::string::npos) << d.Html;
  ASSERT_NE(c, std::string::npos) << d.Html;
  EXPECT_LT(d.Html.find(drawing), a);
  // Nothing where its run stands (the run keeps its zero-width space), and the mark is
  // gone afterwards.
  EXPECT_EQ(d.Html.substr(a, c - a).find("<div"), std::string::npos) << d.Html;
  EXPECT_FALSE(d.Drawing()->FHoisted);
  EXPECT_TRUE(d.Drawing()->BodyHoistable());
  EXPECT_FALSE(d.Drawing()->StoryHoistable());

  // After a page break earlier in the paragraph it stays in place.
  TStoryDoc broken = LoadStory("", false, "<w:p>" + TextRun("A") + "<w:r><w:br w:type=\"page\"/></w:r>" + TextRun("B") +
                                AnchorRun(kBodyNone, kNone) + TextRun("C") + "</w:p>");
  const size_t b = broken.Html.find("B<div"), at = broken.Html.find(drawing);
  ASSERT_NE(at, std::string::npos) << broken.Html;
  EXPECT_GT(at, b) << broken.Html;
  EXPECT_LT(at, broken.Html.find("C</div>")) << broken.Html;
}

TEST(DOCXStoryWalk, TheWalkEntersTheBranchAlternateContentWrites) {
  const std::string drawing = "<div style=\"position:absolute;width:100%;z-index:-10;;left:0px;\">";
  const std::string inner = AnchorRun(kBodyNone, kNone);
  const struct {
    const char* Name;
    std::string Alternate;
    bool Hoisted;
  } kCases[] = {
      {"the wps choice", "<mc:Choice Requires=\"wps\">" + inner + "</mc:Choice><mc:Fallback>" + TextRun("F") +
                             "</mc:Fallback>", true},
      {"the fallback of a wpc choice", "<mc:Choice Requires=\"wpc\">" + TextRun("X") + "</mc:Choice><mc:Fallback>" +
                                           inner + "</mc:Fallback>", true},
      {"a drawing in the choice not written", "<mc:Choice Requires=\"wpc\">" + inner + "</mc:Choice><mc:Fallback>" +
                                                  TextRun("F") + "</mc:Fallback>", false},
  };
  for (const auto& c : kCases) {
    TStoryDoc d = LoadStory("", false, "<w:p>" + TextRun("A") + "<w:r><mc:AlternateContent>" + c.Alternate +
                                           "</mc:AlternateContent></w:r>" + TextRun("C") + "</w:p>");
    vyk::TDOCXPNode* p = d.Paragraph();
    ASSERT_NE(p, nullptr) << c.Name;
    EXPECT_EQ(TDOCXDrawingNode::StoryWalk(p, TDOCXDrawingNode::swCount, nullptr, 0, nullptr), c.Hoisted ? 1 : 0)
        << c.Name;
    if (!c.Hoisted) continue;
    const size_t open = d.Html.find("<div class=\"docpara \">");
    ASSERT_NE(open, std::string::npos) << c.Name << d.Html;
    EXPECT_EQ(d.Html.find(drawing), open + 22) << c.Name << d.Html;
    EXPECT_EQ(Occurrences(d.Html, drawing), 1u) << c.Name << d.Html;
  }
}

TEST(DOCXStoryWalk, DrawingsOfHiddenRunsAreNeitherHoistedNorCounted) {
  const std::string styles =
      "<w:style w:type=\"character\" w:styleId=\"Hidden\"><w:rPr><w:vanish/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Child\"><w:basedOn w:val=\"Hidden\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"HiddenPara\"><w:rPr><w:vanish w:val=\"true\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Linked\"><w:link w:val=\"HiddenPara\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Shown\"><w:rPr><w:vanish w:val=\"off\"/></w:rPr></w:style>";
  const struct {
    const char* Name;
    std::string RunProps;
    bool Hidden;
  } kCases[] = {
      {"direct", "<w:rPr><w:vanish/></w:rPr>", true},
      {"direct off", "<w:rPr><w:vanish w:val=\"0\"/></w:rPr>", false},
      {"by its style", "<w:rPr><w:rStyle w:val=\"Hidden\"/></w:rPr>", true},
      {"by the style's base", "<w:rPr><w:rStyle w:val=\"Child\"/></w:rPr>", true},
      {"by a linked style", "<w:rPr><w:rStyle w:val=\"Linked\"/></w:rPr>", true},
      {"style off", "<w:rPr><w:rStyle w:val=\"Shown\"/></w:rPr>", false},
      {"unknown style", "<w:rPr><w:rStyle w:val=\"Nothing\"/></w:rPr>", false},
  };
  for (const auto& c : kCases) {
    TStoryDoc d = LoadStory("", false, "<w:p>" + TextRun("A") + AnchorRun(kBodyNone, kNone, 100, 50, "", c.RunProps) + "</w:p>",
                             kA4, styles);
    vyk::TDOCXPNode* p = d.Paragraph();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vyk::RunHidden(d.Drawing()->Parent()), c.Hidden) << c.Name;
    vyk::TFastString out;
    EXPECT_EQ(TDOCXDrawingNode::BodyHoist(p, out, true), !c.Hidden) << c.Name;
    EXPECT_EQ(out.AsString().empty(), c.Hidden) << c.Name;
    TDOCXDrawingNode::BodyHoist(p, out, false);
    EXPECT_FALSE(d.Drawing()->FHoisted) << c.Name;
    // Counting side 0 (a body drawing floats to no side) with no stop node in the
    // paragraph counts every visible drawing.
    EXPECT_EQ(TDOCXDrawingNode::StoryWalk(p, TDOCXDrawingNode::swCount, nullptr, 0, nullptr), c.Hidden ? 0 : 1) << c.Name;
  }
  EXPECT_FALSE(vyk::VanishSet(nullptr));
}

TEST(DOCXStoryWalk, TheWalkEntersContainersAndStopsAtItsStopNode) {
  const std::string one = AnchorRun(kBodyNone, kNone);
  TStoryDoc d = LoadStory("", false,
                           "<w:p>" + one + "<w:hyperlink>" + one + "</w:hyperlink><w:ins><w:smartTag>" + one +
                               "</w:smartTag></w:ins><w:fldSimple>" + one + "</w:fldSimple><w:customXml><w:sdt><w:sdtContent>" +
                               one + "</w:sdtContent></w:sdt></w:customXml><w:del>" + one + "</w:del></w:p>"
                               "<w:p>" + one + "</w:p>");
  vyk::TDOCXPNode* p = d.Paragraph();
  ASSERT_NE(p, nullptr);
  // Five inside the walked containers; the deletion is not walked.
  EXPECT_EQ(TDOCXDrawingNode::StoryWalk(p, TDOCXDrawingNode::swCount, nullptr, 0, nullptr), 5);
  // A stop node of another paragraph does not stop the count.
  EXPECT_EQ(TDOCXDrawingNode::StoryWalk(p, TDOCXDrawingNode::swCount, d.Drawing(6), 0, nullptr), 5);
  EXPECT_EQ(TDOCXDrawingNode::StoryWalk(p, TDOCXDrawingNode::swCount, d.Drawing(2), 0, nullptr), 2);
  EXPECT_EQ(TDOCXDrawingNode::StoryWalk(p, TDOCXDrawingNode::swCount, nullptr, 1, nullptr), 0);
  EXPECT_EQ(TDOCXDrawingNode::StoryWalk(nullptr, TDOCXDrawingNode::swCount, nullptr, 0, nullptr), 0);
}

TEST(DOCXStoryWalk, HeaderParagraphsHoistTheirStoryDrawings) {
  const std::string square = AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kSquare);
  const std::string none = AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kNone);
  const std::string character =
      AnchorRun(Position("H", "character", Offset(0)) + Position("V", "paragraph", Offset(0)), kNone);
  const struct {
    const char* Name;
    std::string Run;
    bool Hoisted;
  } kCases[] = {
      {"square, story", square, true},
      {"unwrapped, story", none, true},
      {"unwrapped beside a character", character, false},
  };
  for (const auto& c : kCases) {
    TStoryDoc d = LoadStory("<w:p>" + TextRun("A") + c.Run + "</w:p>");
    ASSERT_NE(d.Drawing(), nullptr) << c.Name;
    EXPECT_EQ(d.Drawing()->StoryHoistable(), c.Hoisted) << c.Name;
    EXPECT_FALSE(d.Drawing()->BodyHoistable()) << c.Name;
    const std::string html = HtmlOf(d.Paragraph());
    const size_t a = html.find(">A");
    ASSERT_NE(a, std::string::npos) << html;
    EXPECT_EQ(html.find("<div style=\"") < a, c.Hoisted) << c.Name << ": " << html;
    // A header paragraph is never hoisted as a body one.
    vyk::TFastString out;
    EXPECT_FALSE(TDOCXDrawingNode::BodyHoist(d.Paragraph(), out, true)) << c.Name;
    EXPECT_TRUE(out.AsString().empty()) << c.Name;
  }
}

TEST(DOCXStoryWalk, EachSideKeepsOneSpacerAcrossTheHoistedFloats) {
  // Two drawings floating left and one right in one header paragraph: the first of
  // each side leaves the spacer, counted by the writing walk itself.
  const std::string left = AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kSquare, 50, 40);
  const std::string right =
      AnchorRun(Position("H", "margin", Align("right")) + Position("V", "paragraph", Offset(0)), kSquare, 50, 30);
  TStoryDoc d = LoadStory("<w:p>" + left + TextRun("A") + left + right + TextRun("B") + "</w:p>");
  ASSERT_NE(d.Drawing(2), nullptr);
  EXPECT_EQ(d.Drawing(0)->StoryFloatSide(), 1);
  EXPECT_EQ(d.Drawing(1)->StoryFloatSide(), 1);
  EXPECT_EQ(d.Drawing(2)->StoryFloatSide(), 2);
  EXPECT_EQ(d.Drawing(1)->StoryFloatsBefore(1), 1);
  EXPECT_EQ(d.Drawing(2)->StoryFloatsBefore(2), 0);
  const std::string html = HtmlOf(d.Paragraph());
  EXPECT_EQ(Occurrences(html, "width:0px;height:40px;"), 1u) << html;
  EXPECT_EQ(Occurrences(html, "width:0px;height:30px;"), 1u) << html;
  EXPECT_EQ(Occurrences(html, "position:absolute;width:793px;"), 3u) << html;
  EXPECT_LT(html.rfind("position:absolute;width:793px;"), html.find(">A")) << html;

  // A float in a hidden run is written in place; a counting walk never meets it, so it
  // counts every float of its side before it, and it leaves no spacer of its own.
  const std::string hiddenLeft =
      AnchorRun(Position("H", "margin", Offset(0)) + Position("V", "paragraph", Offset(0)), kSquare, 50, 20, "",
                "<w:rPr><w:vanish/></w:rPr>");
  TStoryDoc hidden = LoadStory("<w:p>" + hiddenLeft + TextRun("A") + left + "</w:p>");
  ASSERT_NE(hidden.Drawing(1), nullptr);
  EXPECT_EQ(hidden.Drawing(0)->StoryFloatSide(), 1);
  EXPECT_EQ(hidden.Drawing(0)->StoryFloatsBefore(1), 1);
  const std::string written = HtmlOf(hidden.Paragraph());
  EXPECT_EQ(Occurrences(written, "width:0px;height:40px;"), 1u) << written;
  EXPECT_EQ(Occurrences(written, "width:0px;height:20px;"), 0u) << written;
  EXPECT_EQ(Occurrences(written, "position:absolute;width:793px;"), 2u) << written;
  // In place: inside its hidden run, after the hoisted one.
  EXPECT_GT(written.find("height:20px;"), written.find("<span style=\"display:none;\">")) << written;
  EXPECT_GT(written.find("<span style=\"display:none;\">"), written.find("height:40px;\"></div></div>")) << written;
}

TEST(DOCXStoryWalk, DeeplyNestedContainersStayWithinTheTreeDepth) {
  // Hyperlinks nested almost as deep as the parse reads, a drawing at the bottom.
  const int depth = 1010;
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<w:hyperlink>";
    close += "</w:hyperlink>";
  }
  TStoryDoc d = LoadStory("", false, "<w:p>" + TextRun("A") + open + AnchorRun(kBodyNone, kNone) + close + "</w:p>");
  ASSERT_NE(d.Drawing(), nullptr);
  const std::string drawing = "<div style=\"position:absolute;width:100%;z-index:-10;;left:0px;\">";
  EXPECT_LT(d.Html.find(drawing), d.Html.find(">A")) << d.Html.substr(0, 400);
  EXPECT_EQ(Occurrences(d.Html, drawing), 1u);
  EXPECT_EQ(TDOCXDrawingNode::StoryWalk(d.Paragraph(), TDOCXDrawingNode::swCount, nullptr, 0, nullptr), 1);
}

// --- framed paragraphs of headers and footers ---

std::string Framed(const std::string& Frame, const std::string& Text) {
  return "<w:p><w:pPr><w:framePr " + Frame + "/></w:pPr>" + TextRun(Text) + "</w:p>";
}

// The frame box the band writes before the paragraph with Text, and the paragraph's
// opening.
std::string FrameBox(const std::string& Html, const std::string& Text) {
  const size_t at = Html.find(">" + Text + "<");
  if (at == std::string::npos) return {};
  const size_t box = Html.rfind("<div style=\"", Html.rfind("<div class=\"docpara", at) - 1);
  return box == std::string::npos ? std::string() : Html.substr(box, at + Text.size() + 2 - box);
}

// A sheet 794 px wide (11910 twips).
const std::string k794 = "<w:pgSz w:w=\"11910\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                         "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/>";

TEST(DOCXFrameCss, FramedHeaderParagraphsArePlacedOnTheSheet) {
  const struct {
    const char* Name;
    std::string Band;
    std::string Box;
  } kCases[] = {
      {"no vertical position: the general frame", Framed("w:x=\"1440\"", "T"),
       "<div style=\"left:72pt;\"><div class=\"docpara \">T<"},
      {"centred without a width", Framed("w:xAlign=\"center\" w:y=\"0\"", "T"),
       "<div style=\"position:absolute;left:0px;width:602px;\"><div class=\"docpara \" style=\"text-align:center;\">T<"},
      {"inside, two of one frame", Framed("w:xAlign=\"inside\" w:y=\"0\"", "T") + Framed("w:xAlign=\"inside\" w:y=\"0\"", "U"),
       "<div style=\"position:absolute;left:0px;width:602px;\"><div class=\"docpara \">T<"},
      {"inside, alone", Framed("w:xAlign=\"inside\" w:y=\"0\"", "T"),
       "<div style=\"position:absolute;left:0px;\"><div class=\"docpara \">T<"},
      {"right with a width", Framed("w:xAlign=\"right\" w:w=\"1500\" w:y=\"0\"", "T"),
       "<div style=\"position:absolute;left:502px;width:100px;\"><div class=\"docpara \">T<"},
      {"beside the page", Framed("w:hAnchor=\"page\" w:x=\"1440\" w:y=\"0\"", "T"),
       "<div style=\"position:absolute;left:0px;\"><div class=\"docpara \">T<"},
      {"on the page", Framed("w:vAnchor=\"page\" w:y=\"720\" w:h=\"300\"", "T"),
       "<div style=\"position:absolute;left:0px;top:0pt;height:15pt;\"><div class=\"docpara \">T<"},
      {"a drop cap", Framed("w:dropCap=\"drop\" w:y=\"0\"", "T"), "<div style=\"position:absolute;\"><div class=\"docpara \">T<"},
  };
  for (const auto& c : kCases) {
    TStoryDoc d = LoadStory(c.Band, false, "<w:p/>", k794);
    EXPECT_EQ(FrameBox(d.Html, "T"), c.Box) << c.Name << ": " << d.Html;
  }
}

TEST(DOCXFrameCss, MixedWidthsAndEvenPagesTakeTheGeneralFrame) {
  const std::string inside = Framed("w:xAlign=\"inside\" w:y=\"0\"", "T");
  TStoryDoc even = LoadStory(inside, false, "<w:p/>", kA4, "", "<w:evenAndOddHeaders/>");
  EXPECT_EQ(FrameBox(even.Html, "T"), "<div style=\"position:absolute;\"><div class=\"docpara \">T<") << even.Html;
  // Centred frames do not swap on even pages.
  TStoryDoc centred = LoadStory(Framed("w:xAlign=\"center\" w:y=\"0\"", "T"), false, "<w:p/>", kA4, "", "<w:evenAndOddHeaders/>");
  EXPECT_NE(FrameBox(centred.Html, "T").find("width:601px;"), std::string::npos) << centred.Html;
  TStoryDoc mixed = LoadStory(Framed("w:xAlign=\"center\" w:y=\"0\"", "T"), false,
                               "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\"/></w:sectPr></w:pPr></w:p>");
  EXPECT_EQ(FrameBox(mixed.Html, "T"), "<div style=\"position:absolute;\"><div class=\"docpara \">T<") << mixed.Html;
  // In the body a frame is placed the general way.
  TStoryDoc body = LoadStory("", false, Framed("w:xAlign=\"center\" w:y=\"0\"", "T"));
  EXPECT_EQ(FrameBox(body.Html, "T"), "<div style=\"position:absolute;\"><div class=\"docpara \">T<") << body.Html;
}

}  // namespace
}  // namespace tests::office
