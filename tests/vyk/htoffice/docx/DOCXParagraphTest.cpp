// Paragraphs: the block element each w:p writes (div, heading, list item), its style
// attribute from direct formatting, contextual spacing, table cells, light text on
// dark backgrounds, section ends with their page breaks and columns, and the small
// questions the paragraph answers about itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXPNode;

std::string Wrapped(const std::string& Inner) { return "<div class=\"docbody part\">\r\n" + Inner + "</div>"; }

// Titre2, Spaced and Listed convert to no declarations, as Normal does: their class
// is Normal's.
const std::string kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs +
    "><w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Titre2\"><w:name w:val=\" HEADING  2\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:name w:val=\"Big\"/><w:rPr><w:sz w:val=\"28\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Spaced\"><w:name w:val=\"Spaced\"/><w:pPr><w:contextualSpacing/>"
    "</w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:name w:val=\"Listed\"/><w:pPr><w:numPr>"
    "<w:ilvl w:val=\"2\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:style>"
    "</w:styles>";

// The marker of a section without size or margins (the page rule's margins hold).
const std::string kSection = "<doc-section></doc-section>";

std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Body) {
  return LoadDocx(DocxBytes(DocumentPart(Body), {{"word/styles.xml", kStyles}}), false);
}

std::string Html(const std::string& Body) { return platform::StringToUtf8(Load(Body)->GetHTML()); }

std::string P(const std::string& Props, const std::string& Runs = "<w:r><w:t>x</w:t></w:r>") {
  return "<w:p><w:pPr>" + Props + "</w:pPr>" + Runs + "</w:p>";
}

TEST(DOCXParagraph, WhatEachParagraphWrites) {
  struct TCase {
    std::string Body;
    std::string Html;
  };
  for (const TCase& c : {
           TCase{P("<w:pStyle w:val=\"Normal\"/><w:ind w:left=\"720\"/><w:spacing w:before=\"240\"/>"),
                 "<div class=\"docpara s_Normal\" style=\"margin-left:36pt;margin-top:12pt;tab-stops:left 48px ;\">x</div>"},
           {P("<w:pStyle w:val=\"Normal\"/><w:ind w:left=\"720\"/>"),
            "<div class=\"docpara s_Normal\" style=\"margin-left:36pt;tab-stops:left 48px ;\">x</div>"},
           {"<w:p><w:r><w:t>plain</w:t></w:r></w:p>", "<div class=\"docpara \">plain</div>"},
           // Headings by style id, by style name (any case, any spaces), by an id of spaces.
           {P("<w:pStyle w:val=\"Heading1\"/>"), "<h1 class=\"s_Heading1\">x</h1>"},
           {P("<w:pStyle w:val=\"Titre2\"/><w:jc w:val=\"center\"/>"),
            "<h2 class=\"s_Normal\" style=\"text-align:center;\">x</h2>"},
           {P("<w:pStyle w:val=\"heading 6\"/>"), "<h6 class=\"s_heading_6\">x</h6>"},
           {P("<w:pStyle w:val=\"heading7\"/>"), "<div class=\"docpara s_heading7\">x</div>"},
           // A numbered paragraph is a list item; an id without a definition opens a plain
           // list, closed at the end of the body.
           {P("<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>"), "<ul><li class=\"docpara \">x</li></ul>"},
           {P("<w:pStyle w:val=\"Listed\"/>"), "<ul><li class=\"docpara s_Normal\">x</li></ul>"},
           // Empty paragraphs keep their line; the mark's size reaches the style set.
           {"<w:p/>", "<div class=\"docpara \">&nbsp;</div>"},
           {"<w:p><w:r/></w:p>", "<div class=\"docpara \">&nbsp;</div>"},
           {P("<w:rPr><w:sz w:val=\"28\"/></w:rPr>", ""), "<div class=\"docpara \" style=\"font-size:14pt;\">&nbsp;</div>"},
           // A paragraph with text keeps its mark's run properties out of its box.
           {P("<w:rPr><w:sz w:val=\"28\"/></w:rPr>"), "<div class=\"docpara \">x</div>"},
           // Light text on a dark background.
           {P("<w:shd w:val=\"clear\" w:fill=\"303030\"/>"),
            "<div class=\"docpara \" style=\"background-color:#303030;color:white;\">x</div>"},
           // A colour of its own stays (the empty paragraph takes its mark's).
           {P("<w:shd w:val=\"clear\" w:fill=\"303030\"/><w:rPr><w:color w:val=\"FFFF00\"/></w:rPr>", ""),
            "<div class=\"docpara \" style=\"background-color:#303030;color:#ffff00;\">&nbsp;</div>"},
           {P("<w:shd w:val=\"clear\" w:fill=\"808080\"/>"),
            "<div class=\"docpara \" style=\"background-color:#808080;\">x</div>"},
           // Inside a table cell the spacing stays, as Word keeps it there.
           {"<w:tbl><w:tr><w:tc>" + P("<w:spacing w:before=\"240\" w:after=\"120\"/>") + "</w:tc></w:tr></w:tbl>",
            "<table id=\"_t1\" style=\"border-collapse: collapse;\"><tr><td>"
            "<div class=\"docpara \" style=\"margin-bottom:6pt;margin-top:12pt;\">x</div></td></tr></table>"},
           // A first run with a picture starts at the margin.
           {P("<w:ind w:firstLine=\"720\"/>", "<w:r><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:t>after</w:t></w:r>"),
            "<div class=\"docpara \" style=\"tab-stops:left 0px ;text-indent:0;\">"
            "<div style=\"position:relative;display:inline-block;\"></div>&#8203;after</div>"},
           {P("<w:ind w:firstLine=\"720\"/>", "<w:r><w:t>text</w:t></w:r><w:r><w:drawing><wp:inline/></w:drawing></w:r>"),
            "<div class=\"docpara \" style=\"tab-stops:left 0px ;text-indent:36pt;\">text"
            "<div style=\"position:relative;display:inline-block;\"></div>&#8203;</div>"},
           // Columns of a section end: whole counts of one and up only.
           {P("<w:sectPr><w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>"),
            kSection + "<div class=\"docpara \" style=\"column-count:2;column-gap:36pt;\">x</div>"},
           {P("<w:sectPr><w:cols w:num=\"2;color:red\"/></w:sectPr>") + P("<w:sectPr><w:cols w:num=\"0\"/></w:sectPr>") +
                P("<w:sectPr><w:cols w:num=\"-3\" w:space=\"-20\"/></w:sectPr>"),
            kSection + kSection + "<div class=\"docpara \" style=\"page-break-after:always;\">x</div>" + kSection +
                "<div class=\"docpara \" style=\"page-break-after:always;\">x</div>"
                "<div class=\"docpara \" style=\"column-gap:-1pt;\">x</div>"},
       })
    EXPECT_EQ(Html(c.Body), Wrapped(c.Html)) << c.Body;
}

TEST(DOCXParagraph, ContextualSpacingAgainstSiblingsOfTheSameStyle) {
  const std::string spaced = P("<w:pStyle w:val=\"Spaced\"/><w:spacing w:before=\"100\" w:after=\"100\"/>");
  EXPECT_EQ(Html(spaced + spaced + spaced + P("<w:spacing w:after=\"100\"/>")),
            Wrapped("<div class=\"docpara s_Normal\" style=\"margin-bottom:0;margin-top:5pt;\">x</div>"
                    "<div class=\"docpara s_Normal\" style=\"margin-bottom:0;margin-top:0;\">x</div>"
                    "<div class=\"docpara s_Normal\" style=\"margin-bottom:5pt;margin-top:0;\">x</div>"
                    "<div class=\"docpara \" style=\"margin-bottom:5pt;\">x</div>"));
  // Direct: two empty style ids are equal, and the sibling may be any node.
  EXPECT_EQ(Html("<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" +
                 P("<w:contextualSpacing/><w:spacing w:before=\"100\" w:after=\"100\"/>") + P("<w:pStyle w:val=\"Normal\"/>")),
            Wrapped("<a class=\"bookmark\" id=\"b\" data-toc-id=\"b\"></a>"
                    "<div class=\"docpara \" style=\"margin-bottom:5pt;margin-top:0;\">x</div>"
                    "<div class=\"docpara s_Normal\">x</div>"));
  // Turned off directly, over the style.
  EXPECT_EQ(Html(spaced + P("<w:pStyle w:val=\"Spaced\"/><w:contextualSpacing w:val=\"0\"/>")),
            Wrapped("<div class=\"docpara s_Normal\" style=\"margin-bottom:0;margin-top:5pt;\">x</div>"
                    "<div class=\"docpara s_Normal\">x</div>"));
}

// Automatic spacing ignores before and after and spaces the paragraph as Word spaces an
// HTML paragraph: 14 pt, or 5 pt before and 10 pt after under the compatibility setting
// that fixes it. It held the before and after values (often 5 pt), so documents made from
// web pages came out pages short.
TEST(DOCXParagraph, AutomaticSpacingIsAnHtmlParagraphs) {
  const std::string fixed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings" + kWNs +
                            "><w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat></w:settings>";
  struct TCase {
    const char* Spacing;
    bool Fixed;
    const char* Style;
  };
  for (const TCase& c : {
           TCase{"w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"100\" w:afterAutospacing=\"1\"", false,
                 "margin-bottom:14pt;margin-top:14pt;"},
           {"w:before=\"100\" w:beforeAutospacing=\"true\" w:after=\"100\"", false, "margin-bottom:5pt;margin-top:14pt;"},
           {"w:before=\"100\" w:beforeAutospacing=\"0\" w:after=\"100\" w:afterAutospacing=\"off\"", false,
            "margin-bottom:5pt;margin-top:5pt;"},
           {"w:beforeAutospacing=\"1\" w:afterAutospacing=\"1\"", true, "margin-bottom:10pt;margin-top:5pt;"},
       }) {
    std::vector<TZipTestEntry> parts = {{"word/styles.xml", kStyles}};
    if (c.Fixed) parts.push_back({"word/settings.xml", fixed});
    const std::string body = P(std::string("<w:spacing ") + c.Spacing + "/>");
    const std::string html = platform::StringToUtf8(LoadDocx(DocxBytes(DocumentPart(body), parts), false)->GetHTML());
    EXPECT_NE(html.find(Wrapped(std::string("<div class=\"docpara \" style=\"") + c.Style + "\">x</div>")),
              std::string::npos)
        << c.Spacing << "\n" << html;
  }
}

// Inside a list automatic spacing goes before the first item and after the last only;
// the style's automatic spacing counts, the paragraph's own turned off wins.
TEST(DOCXParagraph, AutomaticSpacingLeavesNoRoomBetweenListItems) {
  const std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs +
                             "><w:style w:type=\"paragraph\" w:styleId=\"Web\"><w:name w:val=\"Normal (Web)\"/>"
                             "<w:pPr><w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"100\" "
                             "w:afterAutospacing=\"1\"/></w:pPr></w:style></w:styles>";
  const std::string item = P("<w:pStyle w:val=\"Web\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>");
  const std::string own = P("<w:pStyle w:val=\"Web\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>"
                            "<w:spacing w:afterAutospacing=\"0\" w:after=\"40\"/>");
  const std::string body = P("<w:pStyle w:val=\"Web\"/>") + item + item + own + item + P("<w:pStyle w:val=\"Web\"/>");
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body), {{"word/styles.xml", styles}}), false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_NE(html.find("<div class=\"docpara s_Web\">x</div><ul><li class=\"docpara s_Web\" style=\"margin-bottom:0;\">x</li>"
                      "<li class=\"docpara s_Web\" style=\"margin-bottom:0;margin-top:0;\">x</li>"
                      "<li class=\"docpara s_Web\" style=\"margin-bottom:2pt;margin-top:0;\">x</li>"
                      "<li class=\"docpara s_Web\" style=\"margin-top:0;\">x</li></ul><div class=\"docpara s_Web\">x</div>"),
            std::string::npos)
      << html;
  const std::string css = platform::StringToUtf8(doc->FStyleIndexer->AsCSS());
  EXPECT_NE(css.find("{margin-bottom:14pt;margin-top:14pt;}"), std::string::npos) << css;
}

// In a table cell Word leaves no automatic spacing before the cell's first paragraph and
// none after its last; the paragraphs between keep theirs, and spacing that is not
// automatic stays. A header cell of docx_table_header_rowspan grew by 14 pt.
TEST(DOCXParagraph, AutomaticSpacingStopsAtTheEdgesOfATableCell) {
  const std::string autoBoth = P("<w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"100\" "
                                 "w:afterAutospacing=\"1\"/>");
  const auto cell = [](const std::string& Inner) {
    return "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + Inner + "</w:tc></w:tr></w:tbl>";
  };
  struct TCase {
    std::string Cell;
    std::vector<std::string> Styles;
  };
  for (const TCase& c : {
           TCase{autoBoth, {"margin-bottom:0;margin-top:0;"}},
           {autoBoth + autoBoth + autoBoth,
            {"margin-bottom:14pt;margin-top:0;", "margin-bottom:14pt;margin-top:14pt;", "margin-bottom:0;margin-top:14pt;"}},
           {P("<w:spacing w:before=\"100\" w:after=\"100\"/>"), {"margin-bottom:5pt;margin-top:5pt;"}},
       }) {
    const std::string html = Html(cell(c.Cell));
    size_t at = 0;
    for (const std::string& style : c.Styles) {
      at = html.find("<div class=\"docpara \" style=\"" + style + "\">x</div>", at);
      ASSERT_NE(at, std::string::npos) << style << "\n" << html;
      ++at;
    }
  }
  // Outside a table the same paragraph keeps its automatic spacing.
  EXPECT_NE(Html(autoBoth).find("style=\"margin-bottom:14pt;margin-top:14pt;\""), std::string::npos);
}

TEST(DOCXParagraph, SectionEndsBreakThePageUnlessTheNextSectionIsContinuous) {
  const std::string ending = P("<w:sectPr><w:type w:val=\"nextPage\"/></w:sectPr>");
  EXPECT_EQ(Html(ending + "<w:sectPr><w:type w:val=\"continuous\"/></w:sectPr>"),
            Wrapped(kSection + kSection + "<div class=\"docpara \">x</div>"));
  EXPECT_EQ(Html(ending + "<w:sectPr/>"),
            Wrapped(kSection + kSection + "<div class=\"docpara \" style=\"page-break-after:always;\">x</div>"));
  EXPECT_EQ(Html(ending + "<w:sectPr><w:type w:val=\"oddPage\"/></w:sectPr>"),
            Wrapped(kSection + kSection + "<div class=\"docpara \" style=\"page-break-after:always;\">x</div>"));
  // The last paragraph before the body's own section is no section end.
  EXPECT_EQ(Html(Para("last") + "<w:sectPr/>"), Wrapped(kSection + "<div class=\"docpara \">last</div>"));
}

TEST(DOCXParagraph, TheSectionNumberGrowsAtSectionEndsOnly) {
  const std::string ending = P("<w:sectPr/>");
  EXPECT_EQ(Load(Para("a") + Para("b") + "<w:sectPr/>")->FParagraphCount, 1);
  EXPECT_EQ(Load(Para("a") + ending + Para("b") + ending + Para("c") + "<w:sectPr/>")->FParagraphCount, 3);
}

TEST(DOCXParagraph, QuestionsAboutTheParagraph) {
  const auto doc = Load(P("<w:pStyle w:val=\"Listed\"/><w:rPr><w:sz w:val=\"x\"/></w:rPr>",
                          "<w:r><w:t>one </w:t></w:r><w:hyperlink><w:r><w:t>two</w:t></w:r></w:hyperlink>") +
                        P("<w:pStyle w:val=\"Big\"/><w:numPr><w:ilvl w:val=\"x\"/><w:numId w:val=\"7\"/></w:numPr>", "") +
                        "<w:p><w:r><w:t>plain</w:t></w:r></w:p>");
  vyk::THtXMLNode* body = doc->BodyNode();
  auto* listed = dynamic_cast<TDOCXPNode*>(body->GetNode(0));
  auto* big = dynamic_cast<TDOCXPNode*>(body->GetNode(1));
  auto* plain = dynamic_cast<TDOCXPNode*>(body->GetNode(2));
  ASSERT_TRUE(listed && big && plain);
  EXPECT_TRUE(listed->IsNumbered());
  EXPECT_EQ(listed->ListLevel(), 2);
  EXPECT_EQ(vyk::DocxNumId(listed), 4);
  // Any node below a paragraph answers the paragraph's id.
  EXPECT_EQ(vyk::DocxNumId(listed->GetNode(1)->GetNode(0)), 4);
  EXPECT_EQ(vyk::DocxNumId(body), 0);
  EXPECT_EQ(big->ListLevel(), 0);
  EXPECT_EQ(vyk::DocxNumId(big), 7);
  EXPECT_FALSE(plain->IsNumbered());
  EXPECT_EQ(plain->ListLevel(), 0);
  EXPECT_FALSE(listed->IsEmpty());
  EXPECT_TRUE(big->IsEmpty());
  EXPECT_EQ(listed->RunsText(), u"one two");
  // The mark's own size, else the style's, else 10; an unreadable one is 0.
  EXPECT_EQ(listed->MarkFontSizePt(), 0);
  EXPECT_EQ(big->MarkFontSizePt(), 14);
  EXPECT_EQ(plain->MarkFontSizePt(), 10);
  EXPECT_FALSE(plain->ContextualSpacing());
  vyk::TFastString text;
  listed->AsText(text);
  EXPECT_EQ(text.AsString(), u"one two\r\n");
}

// Word gives every paragraph mark a line: one holding only drawings anchored away from
// the text keeps it (a footer of a page-number shape alone stood 0 high).
TEST(DOCXParagraph, AParagraphOfAnchoredDrawingsAloneKeepsItsLine) {
  const std::string oval = "<w:r><w:pict><v:oval style=\"position:absolute;width:10pt;height:10pt\"/></w:pict></w:r>";
  struct TCase {
    std::string Runs;
    bool Alone;
  };
  for (const TCase& c : {TCase{oval, true},
                         {"<w:r><w:rPr><w:noProof/></w:rPr><w:drawing><wp:anchor><wp:extent cx=\"9525\" cy=\"9525\"/>"
                          "</wp:anchor></w:drawing></w:r>",
                          true},
                         {"<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + oval + "<w:bookmarkEnd w:id=\"0\"/>", true},
                         {"<w:r><w:drawing><wp:inline><wp:extent cx=\"9525\" cy=\"9525\"/></wp:inline></w:drawing></w:r>",
                          false},
                         {"<w:r><w:pict><v:shape style=\"width:10pt;height:10pt\"/></w:pict></w:r>", false},
                         {oval + "<w:r><w:t>x</w:t></w:r>", false},
                         {"<w:hyperlink>" + oval + "</w:hyperlink>", false},
                         {"<w:r><w:t>x</w:t></w:r>", false},
                         {"", false}}) {
    const auto doc = Load("<w:p>" + c.Runs + "</w:p>");
    auto* p = dynamic_cast<TDOCXPNode*>(doc->BodyNode()->GetNode(0));
    ASSERT_TRUE(p) << c.Runs;
    EXPECT_EQ(p->HoldsOnlyAnchoredDrawings(), c.Alone) << c.Runs;
    const std::string html = platform::StringToUtf8(doc->GetHTML());
    EXPECT_EQ(html.find("&nbsp;</div>") != std::string::npos, c.Alone || c.Runs.empty()) << html;
  }
}

TEST(DOCXParagraph, SettingTheStyleCreatesThePropertiesFirst) {
  const auto doc = Load("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  auto* para = dynamic_cast<TDOCXPNode*>(doc->BodyNode()->GetNode(0));
  ASSERT_NE(para, nullptr);
  EXPECT_EQ(para->GetStyleId(), u"");
  para->SetStyleId(u"Heading1");
  EXPECT_EQ(para->GetStyleId(), u"Heading1");
  EXPECT_EQ(para->GetNode(0)->Tag(), u"w:pPr");
  EXPECT_EQ(para->Props(), para->GetNode(0));
  para->SetStyleId(u"Normal");
  EXPECT_EQ(para->XML(), u"<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
  EXPECT_EQ(para->HTMLTag(), u"div");
}

// A right-to-left paragraph (w:bidi) reads right to left, and left and right name its
// start and end: it is aligned at the right unless it asks for its end, and its start
// indent (w:left, its own or its style's) stands at the right. Both indents are margins:
// under direction rtl the layout reads a padding's sides mirrored. It came out aligned
// and indented as a left-to-right paragraph, and then with a left-to-right base.
TEST(DOCXParagraph, ARightToLeftParagraphsSidesAreItsStartAndEnd) {
  const std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs +
                             "><w:style w:type=\"paragraph\" w:styleId=\"Deep\"><w:name w:val=\"Deep\"/>"
                             "<w:pPr><w:ind w:left=\"1440\" w:right=\"720\"/><w:jc w:val=\"left\"/></w:pPr></w:style>"
                             "</w:styles>";
  struct TCase {
    const char* Name;
    std::string Props;
    const char* Style;
  };
  for (const TCase& c : {
           TCase{"plain", "<w:bidi/>", "direction:rtl;text-align:right;"},
           {"aligned at its end", "<w:bidi/><w:jc w:val=\"right\"/>", "direction:rtl;text-align:left;"},
           {"centred", "<w:bidi/><w:jc w:val=\"center\"/>", "direction:rtl;text-align:center;"},
           {"justified", "<w:bidi/><w:jc w:val=\"both\"/>", "direction:rtl;text-align:justify;"},
           {"both indents", "<w:bidi/><w:ind w:left=\"720\" w:right=\"1440\"/>",
            "direction:rtl;margin-left:72pt;margin-right:36pt;padding-right:0;tab-stops:left 48px ;text-align:right;"},
           {"a negative start indent", "<w:bidi/><w:ind w:left=\"-360\"/>",
            "direction:rtl;margin-left:0;margin-right:-18pt;tab-stops:left -24px ;text-align:right;"},
           {"the style's indents and alignment", "<w:pStyle w:val=\"Deep\"/><w:bidi/>",
            "direction:rtl;margin-left:36pt;margin-right:72pt;padding-right:0;tab-stops:left 96px ;text-align:right;"},
           {"its own over its style's", "<w:pStyle w:val=\"Deep\"/><w:bidi/><w:ind w:left=\"0\" w:right=\"0\"/>",
            "direction:rtl;margin-left:0pt;padding-right:0pt;tab-stops:left 0px ;text-align:right;"},
           {"left to right", "<w:ind w:left=\"720\"/><w:bidi w:val=\"0\"/>", "margin-left:36pt;tab-stops:left 48px ;"},
       }) {
    const std::string html = platform::StringToUtf8(
        LoadDocx(DocxBytes(DocumentPart(P(c.Props)), {{"word/styles.xml", styles}}), false)->GetHTML());
    const size_t at = html.find("<div class=\"docpara");
    ASSERT_NE(at, std::string::npos) << c.Name << "\n" << html;
    const size_t style = html.find("style=\"", at);
    const std::string got = style == std::string::npos ? "" : html.substr(style + 7, html.find('"', style + 7) - style - 7);
    EXPECT_EQ(got, c.Style) << c.Name << "\n" << html.substr(at, 200);
  }
}

// A header band's right-to-left paragraph is turned as the body's are.
TEST(DOCXParagraph, ARightToLeftParagraphOfAHeaderIsTurnedToo) {
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
      "Target=\"header1.xml\"/></Relationships>";
  const std::string header = "<w:hdr" + kWNs + ">" + P("<w:bidi/><w:ind w:left=\"720\"/>", "<w:r><w:t>h</w:t></w:r>") +
                             "</w:hdr>";
  const std::string body = P("") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/></w:sectPr>";
  const std::string html = platform::StringToUtf8(
      LoadDocx(DocxBytes(DocumentPart(body), {{"word/_rels/document.xml.rels", rels}, {"word/header1.xml", header}}),
               false)
          ->GetHTML());
  const size_t band = html.find("<div class=\"pageheader\"");
  ASSERT_NE(band, std::string::npos) << html;
  EXPECT_NE(html.find("direction:rtl;margin-left:0;margin-right:36pt;tab-stops:left 48px ;text-align:right;\">h</div>",
                      band),
            std::string::npos)
      << html.substr(band, 400);
}

}  // namespace
}  // namespace tests::office
