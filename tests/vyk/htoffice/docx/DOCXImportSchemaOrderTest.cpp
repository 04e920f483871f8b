// The parts the HTML import writes keep the child order WordprocessingML's schema gives
// (Word refuses or repairs a part that breaks it), and the ordered insert the writers use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxImportSupport.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"

namespace tests::office {
namespace {

using vyk::DocxSchemaRank;
using vyk::THtXMLNode;

// Every element below Root whose children the schema orders, checked: each child has a
// place in the sequence and none stands before one the sequence puts ahead of it. A w:shd
// has the pattern the schema requires. Answers the faults, one a line.
void CheckOrder(const THtXMLNode* Root, std::string& Faults, std::u16string_view Tag = {}) {
  const std::u16string_view parent = Tag.empty() ? std::u16string_view(Root->Tag()) : Tag;
  if (parent == u"w:shd" && !Root->HasAttribute(u"w:val")) Faults += "w:shd without w:val\n";
  int32_t last = -1;
  std::string lastTag;
  for (int32_t i = 0; i < Root->Count(); ++i) {
    const THtXMLNode* child = Root->GetNode(i);
    if (child->Tag().empty()) continue;
    const int32_t rank = DocxSchemaRank(parent, child->Tag());
    const std::string tag = platform::StringToUtf8(child->Tag());
    if (rank == vyk::kDocxOutsideSchemaSequence)
      Faults += platform::StringToUtf8(parent) + " holds " + tag + "\n";
    else if (rank >= 0 && rank < last)
      Faults += platform::StringToUtf8(parent) + ": " + tag + " after " + lastTag + "\n";
    if (rank >= 0 && rank >= last) {
      last = rank;
      lastTag = tag;
    }
    CheckOrder(child, Faults);
  }
}

// Markup that makes the import write every kind of property it knows: box, shading,
// alignment, tab stops, list numbers, run fonts, colours, sizes, styles, shading and
// positions, tables with widths, alignment, borders, shading, margins, spans and merges,
// header rows, cell spacing, paragraph borders, links, floating and positioned pictures,
// and the page size.
std::string EveryPropertyHtml() {
  return "<html><body>"
         "<p style=\"margin:10px 20px;padding:5px;background:#eef;text-align:center\">centred <b>bold</b> <i>it</i> "
         "<u>under</u> <s>struck</s> <span style=\"color:#c00;font-size:20px;background:#ff0;vertical-align:super\">"
         "sup</span> <sub>sub</sub> <span style=\"vertical-align:middle;font-family:Arial\">mid</span></p>"
         "<pre>a\tb\tc</pre>"
         "<ul><li>one</li><li>two<ol><li>first</li></ol></li></ul>"
         "<ul style=\"list-style-type:circle\"><li>c</li></ul><ul style=\"list-style-type:square\"><li>s</li></ul>"
         "<table style=\"background:#0f0;width:50%\" align=\"center\" border=\"1\"><tr style=\"background:#00f\">"
         "<td rowspan=\"2\" colspan=\"2\" style=\"vertical-align:top;padding:4px;border:2px solid red\">a</td>"
         "<td style=\"vertical-align:bottom\">b</td></tr>"
         "<tr><td style=\"background:#f00\">c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr></table>"
         "<table style=\"width:200px\"><thead><tr><td>h</td></tr></thead><tr><td>g</td></tr></table>"
         "<pre style=\"border:1px solid #00f;padding:4px\">framed</pre>"
         "<p><a href=\"http://x.test/\">link</a> <img src=\"" +
         PngDataUrl(20, 10) + "\" style=\"float:left\"> <img src=\"" + PngDataUrl(20, 10) +
         "\" style=\"float:right\"> <img src=\"" + PngDataUrl(8, 8) + "\"></p>"
         "<div style=\"position:absolute;left:10px;top:10px;width:100px;height:50px\">pos</div>"
         "</body></html>";
}

TEST(DOCXImportSchemaOrder, EveryWrittenElementKeepsTheSchemasOrder) {
  TImported imported(EveryPropertyHtml());
  std::string faults;
  CheckOrder(imported.Body(), faults);
  ASSERT_TRUE(imported.Docx->FNumberingPart);
  // The numbering part's root is written as w:numbering.
  CheckOrder(imported.Docx->FNumberingPart.get(), faults, u"w:numbering");
  EXPECT_EQ(faults, "") << imported.Xml();
  // The fixture reaches the containers it is meant to check.
  const std::string xml = imported.Xml();
  for (const char* tag : {"<w:pPr><w:numPr>", "<w:tabs>", "<w:ind ", "<w:spacing ", "<w:jc ", "<w:tcBorders>",
                          "<w:tcMar>", "<w:gridSpan ", "<w:vMerge", "<w:vAlign ", "<w:tblW ", "<w:vertAlign ",
                          "<wp:anchor", "<wp:inline", "<wp:wrapSquare"})
    EXPECT_NE(xml.find(tag), std::string::npos) << tag;
  // The body's section comes last.
  const THtXMLNode* body = imported.Body();
  ASSERT_GT(body->Count(), 1);
  EXPECT_EQ(body->GetNode(body->Count() - 1)->Tag(), u"w:sectPr");
}

// The outermost elements below Root that the schema subset declares, as XML.
void CollectDeclared(const THtXMLNode* Root, const std::set<std::u16string>& Declared, std::string& Out) {
  for (int32_t i = 0; i < Root->Count(); ++i) {
    const THtXMLNode* child = Root->GetNode(i);
    if (Declared.count(std::u16string(child->Tag())))
      Out += platform::StringToUtf8(child->Code());
    else
      CollectDeclared(child, Declared, Out);
  }
}

// Checked apart from the order table the writers share: xmllint validates every written
// property element against the sequences of tests/data/office/docx/import-schema, which
// follow the standard's schema text.
TEST(DOCXImportSchemaOrder, TheWrittenPropertiesValidateAgainstTheSchemasSequences) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  TImported imported(EveryPropertyHtml());
  const std::set<std::u16string> declared = {u"w:pPr",      u"w:rPr",       u"w:numPr",     u"w:tabs",
                                             u"w:tblPr",    u"w:tblPrEx",   u"w:tblGrid",   u"w:tcPr",
                                             u"w:tcMar",    u"w:tcBorders", u"w:tblBorders", u"w:tblCellMar",
                                             u"w:sectPr",   u"w:pBdr",      u"w:abstractNum", u"w:lvl",
                                             u"w:num"};
  std::string body, numbering;
  CollectDeclared(imported.Body(), declared, body);
  ASSERT_TRUE(imported.Docx->FNumberingPart);
  numbering = "<w:numbering>" + platform::StringToUtf8(imported.Docx->FNumberingPart->InnerCode()) + "</w:numbering>";
  ASSERT_NE(body.find("<w:tcPr>"), std::string::npos);
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir.Path() / "written.xml";
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:check "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      << body << numbering << "</w:check>";
  const std::filesystem::path schema = ::tests::DataDir() / "office" / "docx" / "import-schema" / "wml-properties.xsd";
  const std::string command =
      "xmllint --noout --nonet --schema '" + schema.string() + "' '" + file.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
  } else {
    FAIL() << "xmllint did not start";
  }
  EXPECT_NE(output.find("validates"), std::string::npos) << output;
}

// A run's properties have no top, bottom or middle position: a middle-aligned cell's
// text (every cell's, by default) once wrote w:textAlignment into them.
TEST(DOCXImportSchemaOrder, ACellsTextGetsNoParagraphPropertyInItsRun) {
  TImported imported("<html><body><table><tr><td style=\"vertical-align:middle\">x</td></tr></table></body></html>");
  EXPECT_EQ(imported.Xml().find("textAlignment"), std::string::npos) << imported.Xml();
  EXPECT_NE(imported.Xml().find("<w:vAlign w:val=\"center\"/>"), std::string::npos) << imported.Xml();
}

struct TOrderCase {
  const char* Parent;
  std::vector<const char*> Before;
  const char* Added;
  const char* After;
};

std::string ChildTags(const THtXMLNode* Node) {
  std::string out;
  for (int32_t i = 0; i < Node->Count(); ++i) out += (out.empty() ? "" : " ") + platform::StringToUtf8(Node->GetNode(i)->Tag());
  return out;
}

TEST(DOCXSchemaOrder, ANewChildGoesToItsPlaceInTheSequence) {
  const TOrderCase cases[] = {
      {"w:pPr", {"w:ind", "w:jc"}, "w:spacing", "w:spacing w:ind w:jc"},
      {"w:pPr", {"w:jc"}, "w:tabs", "w:tabs w:jc"},
      {"w:pPr", {"w:spacing"}, "w:numPr", "w:numPr w:spacing"},
      {"w:pPr", {"w:pStyle", "w:ind"}, "w:jc", "w:pStyle w:ind w:jc"},
      {"w:rPr", {"w:sz", "w:shd"}, "w:b", "w:b w:sz w:shd"},
      {"w:rPr", {"w:rFonts", "w:shd"}, "w:color", "w:rFonts w:color w:shd"},
      {"w:tcPr", {"w:vMerge"}, "w:gridSpan", "w:gridSpan w:vMerge"},
      {"w:tcPr", {"w:tcMar", "w:vAlign"}, "w:shd", "w:shd w:tcMar w:vAlign"},
      {"w:tcMar", {"w:start", "w:end"}, "w:top", "w:top w:start w:end"},
      {"w:tcBorders", {"w:top", "w:end"}, "w:bottom", "w:top w:bottom w:end"},
      {"w:tblPr", {"w:tblW", "w:tblCellMar"}, "w:shd", "w:tblW w:shd w:tblCellMar"},
      {"w:tbl", {"w:tblPr", "w:tr"}, "w:tblGrid", "w:tblPr w:tblGrid w:tr"},
      {"w:p", {"w:r"}, "w:pPr", "w:pPr w:r"},
      {"w:body", {"w:p", "w:sectPr"}, "w:tbl", "w:p w:tbl w:sectPr"},
      {"w:lvl", {"w:start", "w:lvlText"}, "w:numFmt", "w:start w:numFmt w:lvlText"},
      {"wp:anchor", {"wp:simplePos", "wp:wrapSquare"}, "wp:extent", "wp:simplePos wp:extent wp:wrapSquare"},
      // No known sequence, or a child the sequence lacks: appended.
      {"w:trPr", {"w:trHeight"}, "w:cantSplit", "w:trHeight w:cantSplit"},
      {"w:pPr", {"w:jc"}, "w:unknown", "w:jc w:unknown"},
  };
  for (const TOrderCase& c : cases) {
    std::unique_ptr<THtXMLNode> parent = THtXMLNode::Create(u"<" + platform::Utf8ToString(c.Parent) + u"/>");
    for (const char* tag : c.Before) parent->Add(platform::Utf8ToString(tag));
    THtXMLNode* added = vyk::DocxOrderedChild(parent.get(), platform::Utf8ToString(c.Added));
    EXPECT_EQ(ChildTags(parent.get()), c.After) << c.Parent << " + " << c.Added;
    // Asked again, the same child comes back.
    EXPECT_EQ(vyk::DocxOrderedChild(parent.get(), platform::Utf8ToString(c.Added)), added);
  }
  std::unique_ptr<THtXMLNode> props = THtXMLNode::Create(u"<w:pPr><w:jc/></w:pPr>");
  vyk::DocxOrderedPath(props.get(), u"w:numPr/w:numId");
  vyk::DocxOrderedPath(props.get(), u"w:numPr/w:ilvl");
  EXPECT_EQ(platform::StringToUtf8(props->Code()), "<w:pPr><w:numPr><w:ilvl/><w:numId/></w:numPr><w:jc/></w:pPr>");
}

}  // namespace
}  // namespace tests::office
