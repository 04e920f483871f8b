// The first section's doc-section element: the page size of the first section (also a
// landscape one), its numbering and even-page margins, and its header and footer
// references from the slots, or from the box lists when the DOP gave no slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using platform::String;

std::string Utf8(const String& S) { return platform::StringToUtf8(S); }

class TGeometryDocument : public vyk::TWordDocument {
 public:
  std::vector<std::pair<int32_t, int32_t>> Markers;
  TGeometryDocument() {
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\"></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FColumnState = 3;
  }
  std::string Body() {
    WriteSectionGeometry();
    return Utf8(FBodyNode->InnerHTML());
  }

 protected:
  void WriteColumnMarkers(int32_t From, int32_t To) override { Markers.push_back({From, To}); }
};

vyk::TWordSection Page(int32_t Width, int32_t Height) {
  vyk::TWordSection s;
  s.PageWidthPx = Width;
  s.PageHeightPx = Height;
  return s;
}

TEST(WordSectionGeometry, WithoutSectionsNothingIsWritten) {
  TGeometryDocument doc;
  EXPECT_EQ(doc.Body(), "");
  EXPECT_TRUE(doc.Markers.empty());
  EXPECT_EQ(doc.FColumnState, 3);
}

TEST(WordSectionGeometry, TheFirstSectionsPageAndSlots) {
  TGeometryDocument doc;
  // A landscape first section keeps its width before its height.
  doc.FSections = {Page(1056, 816), Page(816, 1056)};
  doc.FSections[0].RestartPageNumbers = true;
  doc.FSections[0].StartPageNumber = 3;
  doc.FRestartsPageNumbers = true;
  doc.FSections[0].HasEvenMargins = true;
  doc.FSections[0].EvenLeftPx = 20;
  doc.FSectionSlots = {{{true, u"header1", u"page:odd;"}, {false, u"-", u"page:1;"}}, {}};
  EXPECT_EQ(doc.Body(),
            "<doc-section margins-even=\"0px 0px 0px 20px\" page-number=\"3\" size=\"1056px 816px\">"
            "<header ref=\"header1\" style=\"page:odd;\"></header><footer ref=\"-\" style=\"page:1;\"></footer></doc-section>");
  EXPECT_EQ(doc.FColumnState, 0);
  EXPECT_EQ(doc.Markers, (std::vector<std::pair<int32_t, int32_t>>{{-1, 0}}));
}

TEST(WordSectionGeometry, WithoutSlotsTheBoxListsAreReferred) {
  TGeometryDocument doc;
  doc.FSections = {Page(794, 1123)};
  auto* box = new vyk::TWordPageHeaderFooter(&doc);
  box->IsHeader = true;
  box->PageType = vyk::THtHeaderFooterPageType::hfpFirst;
  doc.FHeaders.Add(box);
  EXPECT_EQ(doc.Body(), "<doc-section size=\"794px 1123px\"><header ref=\"header1\" style=\"page:1;\"></header></doc-section>");
}

}  // namespace
}  // namespace tests::word
