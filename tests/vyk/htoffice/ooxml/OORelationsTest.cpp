// Package relationships: targets against the part's folder, the way back, and free ids
// from the index of numbers in use.
#include <gtest/gtest.h>

#include "vyk/htoffice/ooxml/OORelations.h"

namespace tests::office {
namespace {

using vyk::TOORelations;

std::unique_ptr<TOORelations> Relations(const std::vector<std::u16string>& Ids, const std::u16string& Folder = u"word/") {
  std::u16string xml = u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const std::u16string& id : Ids)
    xml += u"<Relationship Id=\"" + id + u"\" Type=\"t\" Target=\"media/" + id + u".png\"/>";
  xml += u"</Relationships>";
  auto rels = vyk::THtXMLNode::Create<TOORelations>(xml);
  rels->Folder = Folder;
  return rels;
}

TEST(OORelations, TargetsResolveAgainstTheFolder) {
  const auto rels = Relations({});
  const struct {
    const char16_t* Folder;
    const char16_t* Target;
    const char16_t* Path;
  } cases[] = {
      {u"word/", u"media/image1.png", u"word/media/image1.png"},
      {u"word/", u"../customXml/item1.xml", u"customXml/item1.xml"},
      {u"word/", u"/xl/styles.xml", u"xl/styles.xml"},
      {u"xl/drawings/", u"../media/a.png", u"xl/media/a.png"},
      {u"xl/drawings/", u"../../docProps/app.xml", u"docProps/app.xml"},
      {u"word/", u"../../../x.xml", u"x.xml"},
      {u"", u"word/document.xml", u"word/document.xml"},
      {u"word", u"a.xml", u"word/a.xml"},
  };
  for (const auto& c : cases) {
    rels->Folder = c.Folder;
    EXPECT_EQ(rels->RelativetoAbsolute(c.Target), c.Path) << platform::StringToUtf8(c.Target);
  }
  const struct {
    const char16_t* Folder;
    const char16_t* Path;
    const char16_t* Target;
  } back[] = {
      {u"word/", u"word/media/a.png", u"media/a.png"},
      {u"word/footnotes/", u"word/media/a.png", u"../media/a.png"},
      {u"word/", u"customXml/item1.xml", u"../customXml/item1.xml"},
      {u"xl/drawings/", u"xl/media/a.png", u"../media/a.png"},
      {u"", u"word/document.xml", u"word/document.xml"},
      // "wordx/" is not inside "word/".
      {u"word/", u"wordx/a.xml", u"../wordx/a.xml"},
  };
  for (const auto& c : back) {
    rels->Folder = c.Folder;
    EXPECT_EQ(rels->AbsolutetoRelative(c.Path), c.Target) << platform::StringToUtf8(c.Path);
  }
}

TEST(OORelations, IdsGiveTargetsAndFileNames) {
  const auto rels = Relations({u"rId1", u"rId7"});
  EXPECT_EQ(rels->Target(u"rId7"), u"media/rId7.png");
  EXPECT_EQ(rels->GetFileName(u"rId7"), u"word/media/rId7.png");
  // An id no child carries: empty target and file name; ids compare exactly.
  EXPECT_EQ(rels->Target(u"rId2"), u"");
  EXPECT_EQ(rels->GetFileName(u"rId2"), u"");
  EXPECT_EQ(rels->GetFileName(u"RID7"), u"");
  EXPECT_EQ(rels->Target(u""), u"");
}

TEST(OORelations, GeneratedIdsFillTheFirstGap) {
  const auto rels = Relations({u"rId1", u"rId2", u"rId4"});
  EXPECT_EQ(rels->GenRelID(), u"rId3");
  // Generating does not take the id.
  EXPECT_EQ(rels->GenRelID(), u"rId3");
  vyk::THtXMLNode* added = rels->AddRelation(u"type", u"media/new.png", u"rId3");
  EXPECT_EQ(added->GetAttribute(u"Type"), u"type");
  EXPECT_EQ(added->GetAttribute(u"Target"), u"media/new.png");
  EXPECT_EQ(added->GetAttribute(u"Id"), u"rId3");
  EXPECT_EQ(added->Tag(), u"Relationship");
  EXPECT_EQ(rels->Count(), 4);
  EXPECT_EQ(rels->GenRelID(), u"rId5");
  EXPECT_EQ(rels->GetFileName(u"rId3"), u"word/media/new.png");
  rels->AddRelation(u"t", u"x", rels->GenRelID());
  rels->AddRelation(u"t", u"y", rels->GenRelID());
  EXPECT_EQ(rels->GenRelID(), u"rId7");
}

TEST(OORelations, OnlyPlainIdsTakeANumber) {
  const struct {
    const char16_t* Id;
    uint32_t Number;
  } cases[] = {{u"rId1", 1},         {u"rId123456789", 123456789}, {u"rId01", 0}, {u"RID3", 0}, {u"rIdx", 0},
               {u"rId", 0},          {u"rId1234567890", 0},       {u"rId-1", 0}, {u"rId2a", 0}, {u"xrId2", 0}};
  for (const auto& c : cases) EXPECT_EQ(TOORelations::RelIdNumber(c.Id), c.Number) << platform::StringToUtf8(c.Id);
  // Such ids never block a generated one.
  const auto rels = Relations({u"rId01", u"RID1", u"rIdx", u"rId2"});
  EXPECT_EQ(rels->GenRelID(), u"rId1");
  // Numbers far beyond the children do not matter either.
  const auto far = Relations({u"rId1", u"rId999999999"});
  EXPECT_EQ(far->GenRelID(), u"rId2");
}

TEST(OORelations, TheIndexFollowsChangesMadeOtherwise) {
  const auto rels = Relations({u"rId1", u"rId2", u"rId3"});
  EXPECT_EQ(rels->GenRelID(), u"rId4");
  // A child added by other means.
  vyk::THtXMLNode* other = rels->Add(u"Relationship");
  other->SetAttr(u"Id", u"rId4");
  EXPECT_EQ(rels->GenRelID(), u"rId5");
  // A child removed; and the last child's id changed in place.
  rels->Delete(0);
  EXPECT_EQ(rels->GenRelID(), u"rId1");
  other->SetAttr(u"Id", u"rId1");
  EXPECT_EQ(rels->GenRelID(), u"rId4");
  // Adding while the index is stale rebuilds it at the next generation.
  const auto stale = Relations({u"rId1"});
  stale->AddRelation(u"t", u"x", u"rId2");
  stale->Add(u"Relationship")->SetAttr(u"Id", u"rId3");
  EXPECT_EQ(stale->GenRelID(), u"rId4");
  // Many relationships: the index grows with them.
  std::vector<std::u16string> ids;
  for (int i = 1; i <= 300; ++i) ids.push_back(u"rId" + platform::AsciiToString(std::to_string(i)));
  const auto many = Relations(ids);
  for (int i = 301; i <= 340; ++i) {
    const std::u16string id = many->GenRelID();
    EXPECT_EQ(id, u"rId" + platform::AsciiToString(std::to_string(i)));
    many->AddRelation(u"t", u"x", id);
  }
}

}  // namespace
}  // namespace tests::office
