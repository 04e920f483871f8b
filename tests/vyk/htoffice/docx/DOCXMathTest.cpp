// Office Math as MathML: the wrappers of scripts, fractions and rows, math runs as mi
// elements with their run formatting, and the elements that pass their children.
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
                 "<math><msup><mrow><mi>x</mi></mrow><mi>2</mi></msup></math>"},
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
           // The radical sign is lost: the radicand is written as its row.
           {"radical",
            "<m:oMath><m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + MathRun("x") +
                "</m:e></m:rad></m:oMath>",
            "<math><mrow><mi>x</mi></mrow></math>"},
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

}  // namespace
}  // namespace tests::office
