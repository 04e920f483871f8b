// Alternate content writes one branch: the choice of word-processing shapes or groups,
// the fallback for anything else, whichever exists; and VML rectangles as boxes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/docx/DocxVmlElement.h"
#include "vyk/htoffice/docx/DOCXAlternateNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"

namespace tests::office {
namespace {

constexpr const char* kMcNs = " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

std::string TextRun(const std::string& Text) { return "<w:r><w:t>" + Text + "</w:t></w:r>"; }

std::string Choice(const std::string& Requires) {
  return "<mc:Choice Requires=\"" + Requires + "\">" + TextRun("CHOICE") + "</mc:Choice>";
}
const std::string kFallback = "<mc:Fallback>" + TextRun("FALLBACK") + "</mc:Fallback>";

std::string Written(const std::string& Inside) {
  std::string main = DocumentPart("<w:p><mc:AlternateContent" + std::string(kMcNs) + ">" + Inside +
                                  "</mc:AlternateContent></w:p>");
  auto doc = LoadDocx(DocxBytes(main), false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  const bool choice = html.find("CHOICE") != std::string::npos, fallback = html.find("FALLBACK") != std::string::npos;
  const bool other = html.find("OTHER") != std::string::npos;
  return std::string(choice ? "choice" : "") + (fallback ? "fallback" : "") + (other ? "other" : "");
}

TEST(DOCXAlternate, TheBranchThatIsWritten) {
  const struct {
    std::string Inside;
    const char* Written;
  } cases[] = {
      {Choice("wps") + kFallback, "choice"},
      {Choice("wpg") + kFallback, "choice"},
      {kFallback + Choice("wps"), "choice"},
      {Choice("wpc") + kFallback, "fallback"},
      {Choice("wp14") + kFallback, "fallback"},
      {Choice("wps wp14") + kFallback, "fallback"},
      {Choice(" wps") + kFallback, "fallback"},
      {Choice("WPS") + kFallback, "fallback"},
      {"<mc:Choice>" + TextRun("CHOICE") + "</mc:Choice>" + kFallback, "fallback"},
      // The branch that exists.
      {Choice("wpc"), "choice"},
      {Choice("wp14"), "choice"},
      {kFallback, "fallback"},
      // Neither: the other children; only the first of each kind counts.
      {TextRun("OTHER"), "other"},
      {Choice("wps") + "<mc:Choice Requires=\"wps\">" + TextRun("OTHER") + "</mc:Choice>" + kFallback, "choice"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.Inside), c.Written) << c.Inside;
}

// Older files bind the markup-compatibility namespace to ve:; the prefix is read by its
// namespace, in the body and in the parts around it.
TEST(DOCXAlternate, AnOlderPrefixOfTheNamespaceChoosesAsMcDoes) {
  const std::string ve = " xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  for (const auto& [inside, written] : {std::pair<std::string, std::string>{
                                            "<ve:Choice Requires=\"ma\">" + TextRun("CHOICE") + "</ve:Choice><ve:Fallback>" +
                                                TextRun("FALLBACK") + "</ve:Fallback>",
                                            "fallback"},
                                        {"<ve:Choice Requires=\"wps\">" + TextRun("CHOICE") +
                                             "</ve:Choice><ve:Fallback>" + TextRun("FALLBACK") + "</ve:Fallback>",
                                         "choice"}}) {
    for (const bool onRoot : {false, true}) {
      std::string main = DocumentPart("<w:p><ve:AlternateContent" + (onRoot ? std::string() : ve) + ">" + inside +
                                      "</ve:AlternateContent></w:p>");
      if (onRoot) main.replace(main.find("<w:document") + 11, 0, ve);
      const std::string html = platform::StringToUtf8(LoadDocx(DocxBytes(main), false)->GetHTML());
      const bool choice = html.find("CHOICE") != std::string::npos;
      const bool fallback = html.find("FALLBACK") != std::string::npos;
      EXPECT_EQ(std::string(choice ? "choice" : "") + (fallback ? "fallback" : ""), written) << main;
    }
  }
  // A header picture whose fill sits in such alternate content is drawn from the fallback.
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "header-old-prefixes.docx").string()));
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  const size_t header = html.find("<div class=\"pageheader\"");
  ASSERT_NE(header, std::string::npos) << html;
  const size_t img = html.find("<img ", header);
  ASSERT_NE(img, std::string::npos) << html.substr(header);
  EXPECT_LT(img, html.find("</div></div>", header));
  EXPECT_NE(html.find("width: 160px; height:80px;\" loading=\"lazy\" src=\"data:image/bitmap;base64,iVBORw0KGgo", img),
            std::string::npos)
      << html.substr(img, 300);
}

TEST(DOCXAlternate, TheChoiceTheFallbackAndTheBranchAsNodes) {
  auto doc = LoadDocx(DocxBytes(DocumentPart(Para("a"))), false);
  auto node = vyk::THtXMLNode::CreateWithTag<vyk::TDOCXAlternateNode>(
      platform::Utf8ToString("<mc:AlternateContent>" + Choice("wpc") + kFallback + "</mc:AlternateContent>"), doc.get());
  ASSERT_NE(node->Choice(), nullptr);
  ASSERT_NE(node->Fallback(), nullptr);
  EXPECT_EQ(node->WrittenBranch(), node->Fallback());
  node = vyk::THtXMLNode::CreateWithTag<vyk::TDOCXAlternateNode>(
      platform::Utf8ToString("<mc:AlternateContent>" + TextRun("OTHER") + "</mc:AlternateContent>"), doc.get());
  EXPECT_EQ(node->Choice(), nullptr);
  EXPECT_EQ(node->Fallback(), nullptr);
  EXPECT_EQ(node->WrittenBranch(), node.get());
}

TEST(DOCXAlternate, NestedAlternateContentWritesOneBranchAtEachLevel) {
  const std::string inner = "<mc:AlternateContent>" + Choice("wps") + kFallback + "</mc:AlternateContent>";
  EXPECT_EQ(Written("<mc:Choice Requires=\"wpc\">" + TextRun("OTHER") + "</mc:Choice><mc:Fallback>" + inner +
                    "</mc:Fallback>"),
            "choice");
}

TEST(DOCXAlternate, AVmlTextBoxFallbackIsWrittenOnceAsABox) {
  // A canvas choice: the VML fallback's rectangle and its text box are written, once.
  const std::string vml =
      "<w:pict><v:rect style=\"position:absolute;width:100pt;height:40pt\" strokecolor=\"blue\"><v:textbox>"
      "<w:txbxContent><w:p>" + TextRun("BOXED") + "</w:p></w:txbxContent></v:textbox></v:rect></w:pict>";
  std::string main = DocumentPart("<w:p><w:r><mc:AlternateContent" + std::string(kMcNs) +
                                  "><mc:Choice Requires=\"wpc\"><w:drawing/>" + TextRun("BOXED") + "</mc:Choice>"
                                  "<mc:Fallback>" + vml + "</mc:Fallback></mc:AlternateContent></w:r></w:p>");
  main.insert(main.find("<w:document") + 11, kVNs);
  auto doc = LoadDocx(DocxBytes(main), false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_EQ(html.find("BOXED"), html.rfind("BOXED")) << html;
  const size_t box = html.find("<div style=\"position: absolute;background-color:white;border-color:blue;");
  ASSERT_NE(box, std::string::npos) << html;
  EXPECT_LT(box, html.find("BOXED"));
}

TEST(DOCXVmlRect, ARectangleIsAnAbsoluteBoxAroundItsChildren) {
  TVmlDoc d = LoadVml(Pict("<v:rect style=\"position:absolute;left:10pt;width:100pt;height:40pt\" fillcolor=\"#00ff00\" "
                           "stroked=\"f\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent><w:p><w:r><w:t>inside</w:t></w:r>"
                           "</w:p></w:txbxContent></v:textbox></v:rect>"));
  const std::string html = d.Node<vyk::TDOCXRectNode>();
  EXPECT_TRUE(html.starts_with("<div style=\"position: absolute;background-color:#00ff00;height:40pt;left:10pt;"
                               "position:absolute;width:100pt;\">"))
      << html;
  EXPECT_TRUE(Has(html, "inside</div></div>")) << html;
  EXPECT_EQ(d.Node<vyk::TDOCXPictNode>(), html);
}

}  // namespace
}  // namespace tests::office
