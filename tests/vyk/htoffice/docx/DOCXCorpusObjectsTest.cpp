// The corpus's documents with comments, embedded objects and contents lists: every
// comment range that holds text shows its comment as the tooltip, every object shows its
// picture, and the TOC paragraphs fill the contents list with their levels and anchors.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<vyk::TDOCXDocument> CorpusDocument(const char* Name) {
  const fs::path file = CorpusDir() / "docx" / Name;
  if (!fs::exists(file)) return nullptr;
  auto doc = std::make_unique<vyk::TDOCXDocument>();
  doc->LoadFromFile(platform::Utf8ToString(file.string()));
  return doc;
}

// The comment text of every range that holds a run with text before the next comment
// mark (the runs after a second start show the second comment).
std::set<std::u16string> ExpectedTooltips(vyk::TDOCXDocument& Doc) {
  std::set<std::u16string> out;
  std::u16string open;
  vyk::DocxFindBelow(Doc.DocumentXml.get(), [&](vyk::THtNode* Node) {
    const std::u16string& tag = Node->Tag();
    if (tag == u"w:commentRangeStart") {
      open.clear();
      const std::u16string id = Node->GetAttribute(u"w:id");
      for (int32_t i = 0; i < Doc.FCommentsPart->Count(); ++i)
        if (vyk::THtNode* c = Doc.FCommentsPart->GetNode(i); c->GetAttribute(u"w:id") == id) {
          open = c->TextContent();
          break;
        }
    } else if (tag == u"w:commentRangeEnd") {
      open.clear();
    } else if (auto* run = dynamic_cast<vyk::TDOCXRNode*>(Node); run && !open.empty() && !run->Text().empty()) {
      out.insert(open);
    }
    return false;
  });
  return out;
}

TEST(DOCXCorpusObjects, CommentRangesShowTheirCommentAsTooltip) {
  for (const char* name : {"docx_comments.docx", "document_testComment.docx"}) {
    auto doc = CorpusDocument(name);
    if (!doc) GTEST_SKIP() << "no corpus";
    const std::set<std::u16string> tooltips = ExpectedTooltips(*doc);
    EXPECT_FALSE(tooltips.empty()) << name;
    const std::u16string html = doc->GetHTML();
    for (const std::u16string& text : tooltips)
      EXPECT_NE(html.find(u"<abbr title=\"" + vyk::HtEscapeHTML(text) + u"\""), std::u16string::npos)
          << name << ": " << platform::StringToUtf8(text);
  }
}

TEST(DOCXCorpusObjects, EmbeddedObjectsShowTheirPictures) {
  for (const char* name : {"document_EmbeddedDocument.docx", "docx_image_vml_as_object.docx"}) {
    auto doc = CorpusDocument(name);
    if (!doc) GTEST_SKIP() << "no corpus";
    size_t objects = 0;
    vyk::DocxFindBelow(doc->DocumentXml.get(), [&objects](vyk::THtNode* Node) {
      objects += Node->Tag() == u"w:object";
      return false;
    });
    const std::string html = platform::StringToUtf8(doc->GetHTML());
    size_t pictures = 0;
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++pictures;
    EXPECT_GT(objects, 0u) << name;
    // Each object's metafile becomes an SVG that draws something.
    EXPECT_EQ(pictures, objects) << name;
    EXPECT_NE(html.find("<path", html.find("<svg")), std::string::npos) << name;
  }
}

TEST(DOCXCorpusObjects, TocParagraphsFillTheContentsList) {
  const fs::path dir = CorpusDir() / "docx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  int withContents = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".docx")) continue;
    std::unique_ptr<vyk::TDOCXDocument> doc;
    try {
      doc = CorpusDocument(name.c_str());
    } catch (const std::exception&) {
      continue;  // the corpus manifest tests say which packages refuse
    }
    // The TOC paragraphs the body writes, in order, with their level and anchor.
    std::vector<vyk::THtTOCRec> expected;
    vyk::DocxFindBelow(doc->DocumentXml.get(), [&expected](vyk::THtNode* Node) {
      auto* p = dynamic_cast<vyk::TDOCXPNode*>(Node);
      if (!p) return false;
      const std::u16string id = p->GetStyleId();
      if (id.size() != 4 || platform::LowerCase(id).substr(0, 3) != u"toc") return false;
      vyk::THtTOCRec rec;
      rec.Level = id[3] >= u'0' && id[3] <= u'9' ? id[3] - u'0' : 0;
      if (vyk::THtNode* link = vyk::DocxFindBelow(p, [](vyk::THtNode* N) { return N->Tag() == u"w:hyperlink"; }))
        rec.Link = link->GetAttribute(u"w:anchor");
      expected.push_back(rec);
      return false;
    });
    if (expected.empty()) continue;
    ++withContents;
    ASSERT_EQ(doc->TOC.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(doc->TOC[i].Level, expected[i].Level) << name << " " << i;
      EXPECT_EQ(doc->TOC[i].Link, expected[i].Link) << name << " " << i;
    }
    // Entries with a link carry their text.
    for (const vyk::THtTOCRec& rec : doc->TOC)
      EXPECT_TRUE(rec.Link.empty() || !rec.Title.empty()) << name;
  }
  std::cout << withContents << " corpus packages with contents entries\n";
  EXPECT_GT(withContents, 0);
}

}  // namespace
}  // namespace tests::office
