// The running header and footer boxes: the style a doc-section's reference carries, and
// which boxes the first and the later sections refer to, in which order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using enum vyk::THtHeaderFooterPageType;
using vyk::THtHeaderFooterPageType;
using vyk::TWordDocument;
using vyk::TWordPageHeaderFooter;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

class TRefDocument : public TWordDocument {
 public:
  using TWordDocument::WriteHeaderFooterRefs;
};

TEST(WordHeaderFooter, TheSectionStyle) {
  TWordDocument doc;
  TWordPageHeaderFooter box(&doc);
  EXPECT_EQ(box.Document, &doc);
  EXPECT_TRUE(box.Id.empty());
  box.Style = u"page:2+;top:0;padding: 0px 96px 0px 96px;";
  box.HTML = u"<div class=\"pageheader\"></div>";
  EXPECT_EQ(Utf8(box.GetHTML()), "<div class=\"pageheader\"></div>");
  EXPECT_TRUE(vyk::THtPageHeaderFooter(&doc).GetHTML().empty());
  const std::pair<THtHeaderFooterPageType, const char*> first[] = {
      {hfpNone, ""}, {hfpDefault, ""}, {hfpFirst, "page:1;"}, {hfpEven, "page:even;"}, {hfpOdd, "page:odd;"}};
  for (const auto& [type, style] : first) {
    box.PageType = type;
    box.SectionIndex = 0;
    EXPECT_EQ(Utf8(box.SectionStyle()), style);
    // A box made for a later section carries its whole style.
    box.SectionIndex = 1;
    EXPECT_EQ(Utf8(box.SectionStyle()), Utf8(box.Style));
  }
}

// Adds a box to the document's list of its kind, with the id of its place.
void AddBox(TRefDocument& Doc, bool Header, THtHeaderFooterPageType Type, int32_t Section) {
  auto* box = new TWordPageHeaderFooter(&Doc);
  box->IsHeader = Header;
  box->PageType = Type;
  box->SectionIndex = Section;
  box->Style = u"S" + platform::AsciiToString(std::to_string(Section)) + u";";
  vyk::THtHeaderFooterList& list = Header ? Doc.FHeaders : Doc.FFooters;
  list.Add(box);
  box->Id = (Header ? u"header" : u"footer") + platform::AsciiToString(std::to_string(list.Count()));
}

std::string Refs(TRefDocument& Doc, int32_t Section) {
  std::unique_ptr<vyk::THtmlNode> section(vyk::THtmlNode::Create(u"doc-section"));
  Doc.WriteHeaderFooterRefs(section.get(), Section);
  return Utf8(section->InnerHTML());
}

TEST(WordHeaderFooter, TheFirstSectionRefersInListOrder) {
  TRefDocument doc;
  AddBox(doc, true, hfpFirst, 0);
  AddBox(doc, true, hfpDefault, 0);
  AddBox(doc, true, hfpEven, 0);
  // An even header made for a later section is not the first section's.
  AddBox(doc, true, hfpEven, 1);
  AddBox(doc, true, hfpOdd, 1);
  AddBox(doc, true, hfpNone, 0);
  AddBox(doc, false, hfpOdd, 0);
  EXPECT_EQ(Refs(doc, 0),
            "<header ref=\"header1\" style=\"page:1;\"></header><header ref=\"header2\" style=\"\"></header>"
            "<header ref=\"header3\" style=\"page:even;\"></header><header ref=\"header5\" style=\"S1;\"></header>"
            "<footer ref=\"footer1\" style=\"page:odd;\"></footer>");
}

TEST(WordHeaderFooter, LaterSectionsReferInReverseWithoutFirstPageBoxes) {
  TRefDocument doc;
  AddBox(doc, true, hfpDefault, 0);
  AddBox(doc, true, hfpFirst, 1);
  AddBox(doc, true, hfpOdd, 1);
  AddBox(doc, true, hfpEven, 1);
  AddBox(doc, false, hfpDefault, 0);
  AddBox(doc, false, hfpOdd, 1);
  EXPECT_EQ(Refs(doc, 1),
            "<header ref=\"header4\" style=\"S1;\"></header><header ref=\"header3\" style=\"S1;\"></header>"
            "<header ref=\"header1\" style=\"\"></header>"
            "<footer ref=\"footer2\" style=\"S1;\"></footer><footer ref=\"footer1\" style=\"\"></footer>");
  // Without boxes a section gets no references.
  TRefDocument bare;
  EXPECT_EQ(Refs(bare, 0), "");
  EXPECT_EQ(Refs(bare, 2), "");
}

}  // namespace
}  // namespace tests::word
