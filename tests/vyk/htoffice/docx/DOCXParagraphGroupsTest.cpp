// Border and frame groups: consecutive paragraphs with the same borders share one box,
// consecutive framed paragraphs with the same frame one positioned box; the frame CSS.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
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
            "<div class=\"docpara \" style=\"" + kBoxCss + "\">a</div>"
            "<div class=\"docpara \" style=\"border-bottom:double #000000 .5pt;border-left:solid #000000 .5pt;"
            "border-right:solid #000000 .5pt;border-top:solid #000000 .5pt;\">b</div>"
            "<div class=\"docpara \" style=\"" + kBoxCss + "\">c</div>"},
           {"one between plain ones", plain + Bordered(kBox, "a") + plain,
            "<div class=\"docpara \">p</div><div class=\"docpara \" style=\"" + kBoxCss +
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
           {u"w:x=\"1440\" w:y=\"720\" w:w=\"2880\" w:vAnchor=\"text\"", 48, "position:absolute;left:72pt;width:144pt;"},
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

}  // namespace
}  // namespace tests::office
