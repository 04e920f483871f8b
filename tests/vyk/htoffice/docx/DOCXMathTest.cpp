// Office Math as MathML: the wrappers of scripts, fractions and rows; radicals, n-ary
// operators, delimiters, accents and bars with the signs their properties name; math
// runs as mi elements with their run formatting, and the elements that pass their
// children; the print rules that lay the MathML out on paper.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"

namespace tests::office {
namespace {

const std::string kMNs = " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";

// The HTML of one paragraph holding Math, without the paragraph's own markup.
std::string MathHtml(const std::string& Math) {
  const std::string main = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document" + kWNs + kMNs +
                           "><w:body><w:p>" + Math + "</w:p></w:body></w:document>";
  const std::string html = platform::StringToUtf8(LoadDocx(DocxBytes(main), false)->GetHTML());
  const size_t from = html.find("<math>");
  const size_t to = html.rfind("</math>");
  if (from == std::string::npos || to == std::string::npos) return "no math in " + html;
  return html.substr(from, to + 7 - from);
}

std::string MathRun(const std::string& Text, const std::string& Props = "") {
  return "<m:r>" + Props + "<m:t>" + Text + "</m:t></m:r>";
}

TEST(DOCXMath, ElementsToMathML) {
  struct TCase {
    const char* Name;
    std::string Math;
    const char* Html;
  };
  for (const TCase& c : {
           TCase{"x squared", "<m:oMath><m:sSup><m:sSupPr><m:ctrlPr/></m:sSupPr><m:e>" + MathRun("x") + "</m:e><m:sup>" +
                                  MathRun("2") + "</m:sup></m:sSup></m:oMath>",
                 // A script is a row of its own: msup takes two arguments, whatever the runs.
                 "<math><msup><mrow><mi>x</mi></mrow><mrow><mi>2</mi></mrow></msup></math>"},
           {"x sub i sup 2",
            "<m:oMath><m:sSubSup><m:e>" + MathRun("x") + "</m:e><m:sub>" + MathRun("i") + "</m:sub><m:sup>" + MathRun("2") +
                MathRun("n") + "</m:sup></m:sSubSup></m:oMath>",
            "<math><msubsup><mrow><mi>x</mi></mrow><mrow><mi>i</mi></mrow><mrow><mi>2</mi><mi>n</mi></mrow></msubsup></math>"},
           {"x sub i", "<m:oMath><m:sSub><m:e>" + MathRun("x") + "</m:e><m:sub>" + MathRun("i") + "</m:sub></m:sSub></m:oMath>",
            "<math><msub><mrow><mi>x</mi></mrow><mrow><mi>i</mi></mrow></msub></math>"},
           {"a over b",
            "<m:oMath><m:f><m:fPr><m:type m:val=\"bar\"/></m:fPr><m:num>" + MathRun("a") + "</m:num><m:den>" + MathRun("b") +
                "</m:den></m:f></m:oMath>",
            "<math><mfrac><mrow><mi>a</mi></mrow><mrow><mi>b</mi></mrow></mfrac></math>"},
           // Two equations of a display paragraph: two math elements, no wrapper.
           {"display", "<m:oMathPara><m:oMath>" + MathRun("a") + "</m:oMath><m:oMath>" + MathRun("b") + "</m:oMath></m:oMathPara>",
            "<math><mi>a</mi></math><math><mi>b</mi></math>"},
           {"entities", "<m:oMath>" + MathRun("a&lt;b&amp;c") + "</m:oMath>", "<math><mi>a&lt;b&amp;c</mi></math>"},
           // A square root (the degree hidden or empty), a root of a degree: radicand first.
           {"radical",
            "<m:oMath><m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + MathRun("x") +
                "</m:e></m:rad></m:oMath>",
            "<math><msqrt><mrow><mi>x</mi></mrow></msqrt></math>"},
           {"empty degree", "<m:oMath><m:rad><m:deg/><m:e>" + MathRun("x") + "</m:e></m:rad></m:oMath>",
            "<math><msqrt><mrow><mi>x</mi></mrow></msqrt></math>"},
           {"cube root", "<m:oMath><m:rad><m:deg>" + MathRun("3") + "</m:deg><m:e>" + MathRun("y") + "</m:e></m:rad></m:oMath>",
            "<math><mroot><mrow><mi>y</mi></mrow><mrow><mi>3</mi></mrow></mroot></math>"},
           // An n-ary operator: its sign with limits under and over it, or as scripts (an
           // integral's, unless told), a hidden limit left out, then its base.
           {"sum",
            "<m:oMath><m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr><m:sub>" +
                MathRun("k") + "</m:sub><m:sup>" + MathRun("n") + "</m:sup><m:e>" + MathRun("k") + "</m:e></m:nary></m:oMath>",
            "<math><mrow><munderover><mo>&Sum;</mo><mrow><mi>k</mi></mrow><mrow><mi>n</mi></mrow></munderover><mrow>"
            "<mi>k</mi></mrow></mrow></math>"},
           {"integral", "<m:oMath><m:nary><m:sub>" + MathRun("0") + "</m:sub><m:sup>" + MathRun("1") + "</m:sup><m:e>" +
                            MathRun("f") + "</m:e></m:nary></m:oMath>",
            "<math><mrow><msubsup><mo>&int;</mo><mrow><mi>0</mi></mrow><mrow><mi>1</mi></mrow></msubsup><mrow><mi>f</mi>"
            "</mrow></mrow></math>"},
           {"product, upper limit hidden",
            "<m:oMath><m:nary><m:naryPr><m:chr m:val=\"\u220F\"/><m:supHide m:val=\"1\"/></m:naryPr><m:sub>" +
                MathRun("i") + "</m:sub><m:sup/><m:e>" + MathRun("a") + "</m:e></m:nary></m:oMath>",
            "<math><mrow><munder><mo>&prod;</mo><mrow><mi>i</mi></mrow></munder><mrow><mi>a</mi></mrow></mrow></math>"},
           // Delimiters: round unless named, the separator between the arguments, an empty
           // sign none.
           {"brackets", "<m:oMath><m:d><m:e>" + MathRun("a") + "</m:e></m:d></m:oMath>",
            "<math><mrow><mo>(</mo><mrow><mi>a</mi></mrow><mo>)</mo></mrow></math>"},
           {"set", "<m:oMath><m:d><m:dPr><m:begChr m:val=\"{\"/><m:sepChr m:val=\",\"/><m:endChr m:val=\"\"/></m:dPr><m:e>" +
                       MathRun("a") + "</m:e><m:e>" + MathRun("b") + "</m:e></m:d></m:oMath>",
            "<math><mrow><mo>{</mo><mrow><mi>a</mi></mrow><mo>,</mo><mrow><mi>b</mi></mrow></mrow></math>"},
           // An accent over its base (a circumflex unless named), a bar under or over it.
           {"hat", "<m:oMath><m:acc><m:e>" + MathRun("x") + "</m:e></m:acc></m:oMath>",
            "<math><mover accent=\"true\"><mrow><mi>x</mi></mrow><mo>\u0302</mo></mover></math>"},
           {"tilde", "<m:oMath><m:acc><m:accPr><m:chr m:val=\"\u0303\"/></m:accPr><m:e>" + MathRun("x") + "</m:e></m:acc></m:oMath>",
            "<math><mover accent=\"true\"><mrow><mi>x</mi></mrow><mo>\u0303</mo></mover></math>"},
           {"bar", "<m:oMath><m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e>" + MathRun("y") + "</m:e></m:bar></m:oMath>",
            "<math><mover><mrow><mi>y</mi></mrow><mo>\u203E</mo></mover></math>"},
           {"underbar", "<m:oMath><m:bar><m:e>" + MathRun("y") + "</m:e></m:bar></m:oMath>",
            "<math><munder><mrow><mi>y</mi></mrow><mo>_</mo></munder></math>"},
           // Every run is an identifier, digits and operators too.
           {"operators", "<m:oMath>" + MathRun("1") + MathRun("+") + MathRun("y") + "</m:oMath>",
            "<math><mi>1</mi><mi>+</mi><mi>y</mi></math>"},
       })
    EXPECT_EQ(MathHtml(c.Math), c.Html) << c.Name;
}

TEST(DOCXMath, RunsCarryTheirFormatting) {
  // Cambria Math is written as Cambria; other properties stay.
  EXPECT_EQ(MathHtml("<m:oMath>" +
                     MathRun("x", "<w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:b/></w:rPr>") +
                     "</m:oMath>"),
            "<math><mi style=\"font-family:Cambria;font-weight:bold;\">x</mi></math>");
  // No w:rPr: a bare mi; the math properties of m:rPr write nothing.
  EXPECT_EQ(MathHtml("<m:oMath>" + MathRun("x", "<m:rPr><m:sty m:val=\"p\"/></m:rPr>") + "</m:oMath>"),
            "<math><mi>x</mi></math>");
  // An empty w:rPr: no style attribute.
  EXPECT_EQ(MathHtml("<m:oMath>" + MathRun("x", "<w:rPr/>") + "</m:oMath>"), "<math><mi>x</mi></math>");
}

// On paper the MathML is laid out by print rules the first equation appends: a browser
// keeps its own math layout.
TEST(DOCXMath, PrintRulesLayTheMathOut) {
  const std::string main = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document" + kWNs + kMNs +
                           "><w:body><w:p><m:oMath>" + MathRun("a") + "</m:oMath><m:oMath>" + MathRun("b") +
                           "</m:oMath></w:p></w:body></w:document>";
  const std::string css = platform::StringToUtf8(LoadDocx(DocxBytes(main), false)->GetStyles());
  const size_t at = css.find("@media print {msub > :last-child");
  ASSERT_NE(at, std::string::npos) << css;
  EXPECT_EQ(css.find("@media print {msub", at + 1), std::string::npos) << "written once";
  EXPECT_NE(css.find("msqrt::before, mroot > :first-child::before {content: \"\\221A\"}"), std::string::npos);
  EXPECT_NE(css.find("mfrac > :last-child::before {content: \"/\"}"), std::string::npos);
  const std::string plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document" + kWNs +
                            "><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>";
  EXPECT_EQ(platform::StringToUtf8(LoadDocx(DocxBytes(plain), false)->GetStyles()).find("msqrt"), std::string::npos);
}

}  // namespace
}  // namespace tests::office
