// Right-to-left and complex-script runs take w:szCs, w:bCs, w:iCs and the w:cs face;
// every other run keeps the Latin properties alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"

namespace {

using namespace tests::office;

// Normal: 8 pt Latin, 12 pt complex script, bold complex script, an Arabic face for it.
const std::string kStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:cs=\"Traditional Arabic\"/>"
    "</w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:rPr><w:sz w:val=\"16\"/>"
    "<w:szCs w:val=\"24\"/><w:bCs/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:basedOn w:val=\"Normal\"/><w:rPr><w:iCs/>"
    "<w:szCs w:val=\"30\"/></w:rPr></w:style>";

// The formatting of the span around Text: its style attribute and the rules of its
// classes in the document's style sheet, where the shared font classes go.
std::string RunFormatOf(const std::string& Body, const std::string& Text) {
  std::vector<tests::TZipTestEntry> extra{{"word/styles.xml", "<w:styles" + kWNs + ">" + kStyles + "</w:styles>", false, true}};
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  const std::string css = platform::StringToUtf8(doc->GetStyles());
  const size_t at = html.find(Text);
  const size_t open = at == std::string::npos ? at : html.rfind("<span", at);
  if (open == std::string::npos || html.rfind('>', at) < open) return "no span";
  const std::string tag = html.substr(open, html.find('>', open) - open);
  const auto attribute = [&](const std::string& Name) {
    const size_t from = tag.find(Name + "=\"");
    return from == std::string::npos ? std::string() : tag.substr(from + Name.size() + 2, tag.find('"', from + Name.size() + 2) - from - Name.size() - 2);
  };
  std::string format = attribute("style");
  std::string classes = attribute("class") + " ";
  for (size_t from = 0, blank; (blank = classes.find(' ', from)) != std::string::npos; from = blank + 1) {
    const std::string name = classes.substr(from, blank - from);
    if (name.empty()) continue;
    size_t rule = css.find("." + name + "{");
    if (rule == std::string::npos) rule = css.find("." + name + " {");
    if (rule != std::string::npos) format += css.substr(rule, css.find('}', rule) - rule);
  }
  return format;
}

TEST(DOCXComplexScript, RightToLeftRunsTakeTheComplexScriptProperties) {
  struct TCase {
    const char* Name;
    std::string Paragraph;
    const char* Text;
    bool ComplexSize;  // font-size 12pt (or 15pt under Quote), bold, the Arabic face
    const char* Size;
  };
  const TCase cases[] = {
      {"flagged Arabic run", "<w:p><w:r><w:rPr><w:rtl/></w:rPr><w:t>مقدمة</w:t></w:r></w:p>", "مقدمة", true, "12pt"},
      {"w:cs on a Latin run", "<w:p><w:r><w:rPr><w:cs/></w:rPr><w:t>Annex</w:t></w:r></w:p>", "Annex", true, "12pt"},
      {"digits under w:rtl", "<w:p><w:r><w:rPr><w:rtl/></w:rPr><w:t>21</w:t></w:r></w:p>", "21", true, "12pt"},
      {"Arabic text without a flag", "<w:p><w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>الباب</w:t></w:r></w:p>",
       "الباب", true, "12pt"},
      {"the style chain's own szCs", "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr>"
       "<w:t>ألف</w:t></w:r></w:p>", "ألف", true, "15pt"},
      // The attributes of w:rFonts cascade one by one: a hint alone hides no face.
      {"a run's w:rFonts of a hint alone",
       "<w:p><w:r><w:rPr><w:rFonts w:hint=\"cs\"/><w:rtl/></w:rPr><w:t>جيم</w:t></w:r></w:p>", "جيم", true, "12pt"},
      {"the run's szCs wins", "<w:p><w:r><w:rPr><w:rtl/><w:szCs w:val=\"40\"/></w:rPr><w:t>باء</w:t></w:r></w:p>",
       "باء", true, "20pt"},
      {"w:rtl off", "<w:p><w:r><w:rPr><w:rtl w:val=\"0\"/><w:i/></w:rPr><w:t>Latin</w:t></w:r></w:p>", "Latin", false,
       ""},
      {"a Latin run", "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>Report</w:t></w:r></w:p>", "Report", false, ""},
      {"mixed text without a flag", "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>CEDAW دال</w:t></w:r></w:p>", "CEDAW", false,
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string style = RunFormatOf(c.Paragraph, c.Text);
    if (c.ComplexSize) {
      EXPECT_NE(style.find(std::string("font-size:") + c.Size), std::string::npos) << style;
      EXPECT_NE(style.find("font-weight:bold"), std::string::npos) << style;
      EXPECT_NE(style.find("Traditional Arabic"), std::string::npos) << style;
    } else {
      EXPECT_EQ(style.find("font-size"), std::string::npos) << style;
      EXPECT_EQ(style.find("font-weight"), std::string::npos) << style;
      EXPECT_EQ(style.find("Traditional Arabic"), std::string::npos) << style;
    }
  }
  // The slant of the complex script comes from its own flag only.
  EXPECT_NE(RunFormatOf(("<w:p><w:pPr><w:pStyle w:val=\"Quote\"/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>ألف</w:t></w:r></w:p>"), "ألف").find("font-style:italic"), std::string::npos);
}

}  // namespace
