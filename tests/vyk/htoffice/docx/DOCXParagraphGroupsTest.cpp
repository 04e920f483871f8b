// Border and frame groups: consecutive paragraphs with the same borders share one box,
// consecutive framed paragraphs with the same frame one positioned box; the frame CSS.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;

std::string Wrapped(const std::string& Inner) { return "<div class=\"docbody part\">\r\n" + Inner + "</div>"; }

std::string Side(const std::string& Side, const std::string& Val = "single", int Size = 4) {
  return "<w:" + Side + " w:val=\"" + Val + "\" w:sz=\"" + std::to_string(Size) + "\" w:color=\"000000\"/>";
}

const std::string kBox = Side("top") + Side("left") + Side("bottom") + Side("right");

// Boxed gives the box by its style.
const std::string kStyles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs +
                            "><w:style w:type=\"paragraph\" w:styleId=\"Boxed\"><w:name w:val=\"Boxed\"/><w:pPr>"
                            "<w:pBdr>" + kBox + "</w:pBdr></w:pPr></w:style>"
                            "<w:style w:type=\"paragraph\" w:styleId=\"Framed\"><w:name w:val=\"Framed\"/><w:pPr>"
                            "<w:framePr w:w=\"2880\" w:x=\"100\" w:y=\"0\"/></w:pPr></w:style></w:styles>";

std::string Html(const std::string& Body) {
  return StringToUtf8(LoadDocx(DocxBytes(DocumentPart(Body), {{"word/styles.xml", kStyles}}), false)->GetHTML());
}

// The body's section (a top margin of 0: margins of its own) puts the header 48 pixels
// below the sheet's edge.
const std::string kHeaderSection = "<w:sectPr><w:pgMar w:top=\"0\" w:header=\"720\"/></w:sectPr>";
const std::string kHeaderMarker = "<doc-section margins=\"48px 0px 0px 0px\"></doc-section>";

std::string P(const std::string& Props, const std::string& Text) {
  return "<w:p><w:pPr>" + Props + "</w:pPr><w:r><w:t>" + Text + "</w:t></w:r></w:p>";
}

std::string Bordered(const std::string& Sides, const std::string& Text) { return P("<w:pBdr>" + Sides + "</w:pBdr>", Text); }

const std::string kBoxCss = "border:solid #000000 .5pt;";
// A paragraph of its own draws its left and right lines outside its indents.
const std::string kOutside = "margin-left:-.5pt;margin-right:-.5pt;";

TEST(DOCXParagraphGroups, ParagraphsWithTheSameBordersShareOneBox) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Html;
  };
  const std::string plain = "<w:p><w:r><w:t>p</w:t></w:r></w:p>";
  for (const TCase& c : {
           TCase{"three the same", Bordered(kBox, "a") + Bordered(kBox, "b") + Bordered(kBox, "c") + plain,
                 "<div style=\"" + kBoxCss + "\"><div class=\"docpara \" style=\"border:none;\">a</div>"
                 "<div class=\"docpara \" style=\"border:none;\">b</div>"
                 "<div class=\"docpara \" style=\"border:none;\">c</div></div><div class=\"docpara \">p</div>"},
           {"the second with another bottom",
            Bordered(kBox, "a") + Bordered(Side("top") + Side("left") + Side("bottom", "double") + Side("right"), "b") +
                Bordered(kBox, "c"),
            "<div class=\"docpara \" style=\"" + kBoxCss + kOutside + "\">a</div>"
            "<div class=\"docpara \" style=\"border-bottom:double #000000 .5pt;border-left:solid #000000 .5pt;"
            "border-right:solid #000000 .5pt;border-top:solid #000000 .5pt;" + kOutside + "\">b</div>"
            "<div class=\"docpara \" style=\"" + kBoxCss + kOutside + "\">c</div>"},
           {"one between plain ones", plain + Bordered(kBox, "a") + plain,
            "<div class=\"docpara \">p</div><div class=\"docpara \" style=\"" + kBoxCss + kOutside +
                "\">a</div><div class=\"docpara \">p</div>"},
           // The left and right sides are not compared: the group's box is the first
           // member's, and each keeps its own sides.
           {"left and right differ",
            Bordered(Side("top") + Side("bottom") + Side("left"), "a") + Bordered(Side("top") + Side("bottom") + Side("right"), "b"),
            "<div style=\"border-bottom:solid #000000 .5pt;border-left:solid #000000 .5pt;border-top:solid #000000 .5pt;\">"
            "<div class=\"docpara \" style=\"border:none;border-left:solid #000000 .5pt;\">a</div>"
            "<div class=\"docpara \" style=\"border:none;border-right:solid #000000 .5pt;\">b</div></div>"},
           {"by the style", P("<w:pStyle w:val=\"Boxed\"/>", "a") + P("<w:pStyle w:val=\"Boxed\"/>", "b") + plain,
            "<div style=\"" + kBoxCss + "\"><div class=\"docpara s_Boxed\" style=\"border:none;\">a</div>"
            "<div class=\"docpara s_Boxed\" style=\"border:none;\">b</div></div><div class=\"docpara \">p</div>"},
           {"own and the style's the same", Bordered(kBox, "a") + P("<w:pStyle w:val=\"Boxed\"/>", "b"),
            "<div style=\"" + kBoxCss + "\"><div class=\"docpara \" style=\"border:none;\">a</div>"
            "<div class=\"docpara s_Boxed\" style=\"border:none;\">b</div></div>"},
       })
    EXPECT_EQ(Html(c.Body), Wrapped(c.Html)) << c.Name;
}

// ECMA-376 17.3.1.24: w:space is the distance in points between the border and the text,
// and the border stands outside the indents: the text stays where the indents put it.
TEST(DOCXParagraphGroups, ABordersSpaceStandsBetweenItAndTheText) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Html;
  };
  const auto spaced = [](const std::string& Name, int Space, int Size = 8) {
    return "<w:" + Name + " w:val=\"single\" w:sz=\"" + std::to_string(Size) + "\" w:space=\"" + std::to_string(Space) +
           "\" w:color=\"000000\"/>";
  };
  const std::string box = spaced("top", 1) + spaced("left", 4) + spaced("bottom", 1) + spaced("right", 4);
  const std::string indents = "<w:ind w:left=\"720\" w:right=\"360\"/>";
  const std::string plain = "<w:p><w:r><w:t>p</w:t></w:r></w:p>";
  for (const TCase& c : {
           TCase{"indented, 1 pt lines 4 pt from the text",
                 P("<w:pBdr>" + box + "</w:pBdr>" + indents, "a"),
                 "<div class=\"docpara \" style=\"border:solid #000000 1pt;margin-left:31pt;margin-right:13pt;"
                 "padding-bottom:1pt;padding-left:4pt;padding-right:4pt;padding-top:1pt;tab-stops:left 48px ;\">a</div>"},
           {"no indents: into the margin", P("<w:pBdr>" + spaced("left", 10, 16) + "</w:pBdr>", "a"),
            "<div class=\"docpara \" style=\"border-left:solid #000000 2pt;margin-left:-12pt;padding-left:10pt;\">a</div>"},
           {"past 31 points", P("<w:pBdr>" + spaced("top", 400) + "</w:pBdr>", "a"),
            "<div class=\"docpara \" style=\"border-top:solid #000000 1pt;padding-top:31pt;\">a</div>"},
           {"a side without a line keeps no space", P("<w:pBdr>" + spaced("top", 0) + "<w:left w:val=\"nil\" w:space=\"9\"/></w:pBdr>", "a"),
            "<div class=\"docpara \" style=\"border-left:none;border-top:solid #000000 1pt;\">a</div>"},
           // A group's box holds the spaces above its first line and below its last.
           {"a group", P("<w:pBdr>" + box + "</w:pBdr>", "a") + P("<w:pBdr>" + box + "</w:pBdr>", "b") + plain,
            "<div style=\"border:solid #000000 1pt;padding-top:1pt;padding-bottom:1pt;\">"
            "<div class=\"docpara \" style=\"border:none;\">a</div><div class=\"docpara \" style=\"border:none;\">b</div></div>"
            "<div class=\"docpara \">p</div>"},
       })
    EXPECT_EQ(Html(c.Body), Wrapped(c.Html)) << c.Name;
}

TEST(DOCXParagraphGroups, FramedParagraphsShareOnePositionedBox) {
  const std::string frame = "<w:framePr w:w=\"2880\" w:x=\"1440\" w:y=\"720\" w:vAnchor=\"page\"/>";
  const std::string other = "<w:framePr w:w=\"2880\" w:x=\"2880\" w:y=\"720\" w:vAnchor=\"page\"/>";
  const std::string box = "<div style=\"position:absolute;left:72pt;top:0pt;width:144pt;\">";
  EXPECT_EQ(Html(P(frame, "a") + P(frame, "b") + P(other, "c") + P("", "d") + kHeaderSection),
            Wrapped(kHeaderMarker + box + "<div class=\"docpara \">a</div><div class=\"docpara \">b</div></div>"
                          "<div style=\"position:absolute;left:144pt;top:0pt;width:144pt;\">"
                          "<div class=\"docpara \">c</div></div><div class=\"docpara \">d</div>"));
  // A frame around a border group closes after it.
  EXPECT_EQ(Html(P(frame + "<w:pBdr>" + kBox + "</w:pBdr>", "a") + P(frame + "<w:pBdr>" + kBox + "</w:pBdr>", "b") + kHeaderSection),
            Wrapped(kHeaderMarker + box + "<div style=\"" + kBoxCss + "\"><div class=\"docpara \" style=\"border:none;\">a</div>"
                          "<div class=\"docpara \" style=\"border:none;\">b</div></div></div>"));
  // The style's frame.
  EXPECT_EQ(Html(P("<w:pStyle w:val=\"Framed\"/>", "a")),
            Wrapped("<div style=\"position:absolute;left:5pt;width:144pt;\"><div class=\"docpara s_Framed\">a</div></div>"));
}

TEST(DOCXParagraphGroups, TheFrameCss) {
  struct TCase {
    std::u16string Frame;
    float HeaderDistance;
    std::string Css;
  };
  for (const TCase& c : {
           TCase{u"w:x=\"1440\" w:y=\"720\" w:w=\"2880\" w:vAnchor=\"page\"", 48,
                 "position:absolute;left:72pt;top:0pt;width:144pt;"},
           // Anchored to the text and wrapped round (the default): in the flow, at its
           // distances, its place across the text kept where it has a width.
           {u"w:x=\"1440\" w:y=\"720\" w:w=\"2880\" w:vAnchor=\"text\"", 48, "margin-top:36pt;margin-bottom:0pt;width:144pt;"},
           {u"w:x=\"1440\" w:y=\"1\" w:w=\"2880\" w:vAnchor=\"text\" w:hAnchor=\"text\" w:vSpace=\"120\"", 48,
            "margin-top:0pt;margin-bottom:6pt;width:144pt;margin-left:72pt;"},
           {u"w:y=\"0\" w:w=\"2880\" w:xAlign=\"right\" w:vAnchor=\"text\" w:vSpace=\"120\"", 0,
            "margin-top:6pt;margin-bottom:6pt;width:144pt;margin-left:auto;"},
           {u"w:y=\"1\" w:hSpace=\"180\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"", 0,
            "margin-top:0pt;margin-bottom:0pt;"},
           // Not wrapped round: placed as before.
           {u"w:x=\"1440\" w:y=\"720\" w:wrap=\"none\" w:vAnchor=\"text\"", 48, "position:absolute;left:72pt;"},
           {u"w:x=\"-200\" w:y=\"1000\" w:h=\"300\" w:vAnchor=\"page\"", 0, "position:absolute;left:-10pt;top:50pt;height:15pt;"},
           {u"w:y=\"x\" w:h=\"300\" w:vAnchor=\"page\"", 12, "position:absolute;top:-9pt;height:15pt;"},
           {u"w:w=\"100\" w:h=\"300\"", 0, "width:5pt;"},
           {u"w:x=\"\" w:y=\"\"", 0, ""},
       }) {
    auto doc = LoadDocx(DocxBytes(DocumentPart(Para("x"))), false);
    doc->FHeaderDistance = c.HeaderDistance;
    auto frame = vyk::THtXMLNode::Create<vyk::THtXMLNode>(u"<w:framePr " + c.Frame + u"/>");
    const vyk::THtXMLNode* e = frame->Tag() == u"w:framePr" ? frame.get() : frame->NodebyName(u"w:framePr");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(StringToUtf8(vyk::DocxFrameFallbackCss(e, doc.get())), c.Css) << StringToUtf8(c.Frame);
  }
  EXPECT_EQ(vyk::DocxFrameFallbackCss(nullptr, nullptr), u"");
}

// A body frame aligned to the foot of the margin (w:yAlign bottom, no vertical anchor or
// the margin) goes on paper into the page's foot area, as a footnote does, in an anchor
// block of its own that takes no line, on the page where its text falls; without a mark
// or a number. Its place across the sheet is a band frame's (hAnchor page: x less the
// 72 pt left margin). Before, it was written as a plain block between its neighbours,
// mid-page. Frames against the text or the page, in a table cell, and those of a browser's
// HTML stay plain frame groups; so does a run with a section's end or a footnote reference.
TEST(DOCXParagraphGroups, AFrameAtTheMarginsFootStandsInThePagesFootArea) {
  const std::string section = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                              "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
  const auto frame = [](const std::string& Extra) {
    return "<w:framePr w:w=\"2880\" w:h=\"432\" w:wrap=\"around\" w:hAnchor=\"page\" w:x=\"1800\" " + Extra + "/>";
  };
  const std::string foot = frame("w:yAlign=\"bottom\"");
  const std::string open = "<div class=\"docfootframe\"><span class=\"docfoot\" style=\"float:footnote;"
                           "font-size:inherit;margin-left:0\"><div style=\"margin-left:24px;width:192px;"
                           "min-height:21.6pt;\">";
  struct TCase {
    const char* Name;
    std::string Body;
    bool Foot;
  };
  for (const TCase& c : {
           TCase{"at the margin's foot", P(foot, "f1") + P(foot, "f2"), true},
           {"the margin named", P(frame("w:yAlign=\"bottom\" w:vAnchor=\"margin\""), "f1") +
                                    P(frame("w:yAlign=\"bottom\" w:vAnchor=\"margin\""), "f2"), true},
           {"against the text", P(frame("w:yAlign=\"bottom\" w:vAnchor=\"text\""), "f1") +
                                    P(frame("w:yAlign=\"bottom\" w:vAnchor=\"text\""), "f2"), false},
           {"against the page", P(frame("w:yAlign=\"bottom\" w:vAnchor=\"page\""), "f1") +
                                    P(frame("w:yAlign=\"bottom\" w:vAnchor=\"page\""), "f2"), false},
           {"aligned to the top", P(frame("w:yAlign=\"top\""), "f1") + P(frame("w:yAlign=\"top\""), "f2"), false},
           {"a run that ends a section", P(foot, "f1") + P(foot + "<w:sectPr/>", "f2"), false},
           // A footnote cannot stand in the foot area itself (it was lost there).
           {"a run that refers to a footnote",
            P(foot, "f1") + "<w:p><w:pPr>" + foot + "</w:pPr><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", false},
       }) {
    auto doc = LoadDocx(DocxBytes(DocumentPart(P("", "a") + c.Body + P("", "b") + section)), false);
    const std::string html = StringToUtf8(doc->GetHTML()), css = StringToUtf8(doc->GetStyles());
    const std::string rule = ".docfoot:before, .docfoot:after {content:none; counter-increment:none}";
    if (c.Foot) {
      EXPECT_NE(html.find("<div class=\"docpara \">a</div>" + open + "<div class=\"docpara \">f1</div>"
                          "<div class=\"docpara \">f2</div></div></span></div><div class=\"docpara \">b</div>"),
                std::string::npos)
          << c.Name << "\n" << html;
      EXPECT_NE(css.find(rule), std::string::npos) << c.Name;
    } else {
      EXPECT_EQ(html.find("docfoot"), std::string::npos) << c.Name << "\n" << html;
      EXPECT_EQ(css.find(rule), std::string::npos) << c.Name;
    }
  }
  // A frame in a table cell stays where its cell is.
  const std::string cell = "<w:tbl><w:tr><w:tc>" + P(foot, "f1") + "</w:tc></w:tr></w:tbl>";
  EXPECT_EQ(Html(cell + P("", "b")).find("docfoot"), std::string::npos);
  // A browser's HTML has no page foot.
  vyk::TBrowserOutputScope browser;
  auto doc = LoadDocx(DocxBytes(DocumentPart(P(foot, "f1") + P("", "b") + section)), false);
  EXPECT_EQ(StringToUtf8(doc->GetHTML()).find("docfoot"), std::string::npos);
}

}  // namespace
}  // namespace tests::office
