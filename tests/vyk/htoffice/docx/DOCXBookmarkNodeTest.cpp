// Bookmark starts as named anchors (in paragraphs, and through the cell after them in a
// table row) and the text of the range they mark.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXBookmarkNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

vyk::TDOCXBookmarkNode* FirstBookmark(vyk::TDOCXDocument& Doc) {
  return dynamic_cast<vyk::TDOCXBookmarkNode*>(vyk::DocxFindBelow(Doc.DocumentXml.get(), [](vyk::THtNode* N) {
    return dynamic_cast<vyk::TDOCXBookmarkNode*>(N) != nullptr;
  }));
}

TEST(DOCXBookmark, AStartIsAnEmptyNamedAnchor) {
  auto doc = LoadDocx(DocxBytes(DocumentPart("<w:p><w:bookmarkStart w:id=\"3\" w:name=\"_Toc123\"/><w:r><w:t>Title"
                                             "</w:t></w:r><w:bookmarkEnd w:id=\"3\"/></w:p>")),
                      false);
  const std::string html = StringToUtf8(doc->GetHTML());
  vyk::TDOCXBookmarkNode* mark = FirstBookmark(*doc);
  ASSERT_NE(mark, nullptr);
  vyk::TFastString out;
  mark->AsHTML(out);
  EXPECT_EQ(StringToUtf8(out.AsString()), "<a class=\"bookmark\" id=\"_Toc123\" data-toc-id=\"_Toc123\"></a>");
  EXPECT_EQ(Count(html, "<a class=\"bookmark\" id=\"_Toc123\" data-toc-id=\"_Toc123\"></a>Title"), 1u) << html;
  EXPECT_EQ(StringToUtf8(mark->BookmarkId()), "3");
  EXPECT_EQ(StringToUtf8(mark->BookmarkName()), "_Toc123");
  // A name that could break the attributes is escaped in both.
  doc = LoadDocx(DocxBytes(DocumentPart("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a&amp;b&quot;&lt;\"/></w:p>")), false);
  EXPECT_EQ(Count(StringToUtf8(doc->GetHTML()),
                  "<a class=\"bookmark\" id=\"a&amp;b&quot;&lt;\" data-toc-id=\"a&amp;b&quot;&lt;\"></a>"),
            1u);
}

TEST(DOCXBookmark, InATableRowTheCellWritesTheAnchor) {
  const std::string body =
      "<w:tbl><w:tr><w:bookmarkStart w:id=\"0\" w:name=\"Row\"/><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>"
      "<w:bookmarkEnd w:id=\"0\"/></w:tr></w:tbl><w:p/>";
  auto doc = LoadDocx(DocxBytes(DocumentPart(body)), false);
  const std::string html = StringToUtf8(doc->GetHTML());
  EXPECT_EQ(Count(html, "class=\"bookmark\""), 1u) << html;
  EXPECT_NE(html.find("<a class=\"bookmark\" id=\"Row\" data-toc-id=\"Row\"></a>"), std::string::npos);
  vyk::TFastString out;
  FirstBookmark(*doc)->AsHTML(out);
  EXPECT_EQ(StringToUtf8(out.AsString()), "");
}

TEST(DOCXBookmark, TheTextOfTheMarkedRange) {
  auto doc = LoadDocx(
      DocxBytes(DocumentPart(
          "<w:p><w:r><w:t>before</w:t></w:r><w:bookmarkStart w:id=\"7\" w:name=\"m\"/><w:r><w:t>Hello</w:t>"
          "<w:br/><w:delText>gone</w:delText><w:instrText> PAGE </w:instrText></w:r><w:bookmarkEnd w:id=\"8\"/></w:p>"
          "<w:p><w:r><w:t>World</w:t></w:r><w:bookmarkEnd w:id=\"7\"/><w:r><w:t>after</w:t></w:r></w:p>")),
      false);
  vyk::TDOCXBookmarkNode* mark = FirstBookmark(*doc);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(StringToUtf8(mark->Text()), "Hello\r\nWorld");
  // Without its end the range runs to the end of the tree.
  doc = LoadDocx(DocxBytes(DocumentPart("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"m\"/><w:r><w:t>a</w:t></w:r></w:p>"
                                        "<w:p><w:r><w:t>b</w:t></w:r></w:p>")),
                 false);
  EXPECT_EQ(StringToUtf8(FirstBookmark(*doc)->Text()), "ab");
}

}  // namespace
}  // namespace tests::office
