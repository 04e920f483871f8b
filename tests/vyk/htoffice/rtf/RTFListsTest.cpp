/*
 * Checks how list definitions and their overrides are read from RTF tables, and how paragraphs
 * come to name them. An override's number is looked up in one table and points at a definition
 * held in the other, so several tests compare those pointers after repeated, unknown or cut
 * entries. The rest follow the list words of a paragraph into its state and the old bullet word
 * into its number format. Some tests also check that table contents leave no text in the body.
 */
#include "vyk/htoffice/rtf/RTFLists.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace tests::rtf {
namespace {

// Joins the number formats of the levels in stored order, a space after each, so one string pins
// both the count and the order: three levels give "23 4 2 ".
std::string Formats(const vyk::TRTFListStyle& L) {
  std::string out;
  for (const vyk::TRTFListLevel& level : L.Levels) out += std::to_string(level.NumberFormat) + " ";
  return out;
}

TEST(RTFLists, DefinitionKeepsItsLevelsInOrder) {
  // The second level uses \levelnfcn where the others use \levelnfc, and both set the format. The
  // \levelnfc9 nested in the third level's text group must not count, so that level keeps 2.
  const auto p = Parsed(
      "{\\rtf1{\\*\\listtable{\\list\\listtemplateid9\\listsimple0"
      "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}\\levelfollow0}"
      "{\\listlevel\\levelnfcn4\\leveljc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}"
      "{\\listlevel\\levelnfc2{\\leveltext{\\levelnfc9}\\'02\\'02.;}}"
      "{\\listname Bullets;}\\listid42}}"
      "x\\par}");
  const vyk::TRTFListStyle* list = p->FLists.List(42);
  ASSERT_TRUE(list);
  EXPECT_EQ(Formats(*list), "23 4 2 ");
  EXPECT_EQ(list->Level(1).NumberFormat, 4);
  // A level outside the stored ones is brought to the nearest: -1 reads the first, 7 the last of
  // the three.
  EXPECT_EQ(list->Level(-1).NumberFormat, 23);
  EXPECT_EQ(list->Level(7).NumberFormat, 2);
  // Nothing of the tables reaches the body.
  EXPECT_EQ(BodyText(*p), "<span>x</span>");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDestDepth, 0);
}

TEST(RTFLists, LevelsPastTheLastReachableAreDropped) {
  std::string rtf = "{\\rtf1{\\*\\listtable{\\list";
  for (int i = 0; i < 20; ++i) rtf += "{\\listlevel\\levelnfc" + std::to_string(i) + "}";
  rtf += "\\listid1}}}";
  const auto p = Parsed(rtf);
  ASSERT_TRUE(p->FLists.List(1));
  // Of the twenty levels only the first nine stay, numbered 0 to 8; the later ones do not push out
  // earlier ones.
  EXPECT_EQ(Formats(*p->FLists.List(1)), "0 1 2 3 4 5 6 7 8 ");
  const vyk::TRTFListStyle empty;
  // A definition without levels still answers with a default level, whose format is 0.
  EXPECT_EQ(empty.Level(0).NumberFormat, 0);
}

TEST(RTFLists, OverridesNameTheirDefinition) {
  const auto p = Parsed(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat}\\ls1}"
      "{\\listoverride\\listid99\\ls2}{\\listoverride\\listid99\\ls1}}x\\par}");
  const vyk::TRTFListOverride* first = p->FOverrides.Override(1);
  ASSERT_TRUE(first);
  // The first override of a number stays.
  EXPECT_EQ(first->List, p->FLists.List(7));
  ASSERT_TRUE(p->FOverrides.Override(2));
  // An override whose list id has no definition is kept, but its list is null, so a user of it
  // must check.
  EXPECT_EQ(p->FOverrides.Override(2)->List, nullptr);
  // The third entry repeats \ls1 with another id and is not added, which leaves numbers 1 and 2.
  EXPECT_EQ(p->FOverrides.Count(), 2);
}

// A second definition of an id keeps the object the earlier overrides point at.
TEST(RTFLists, RedefinitionKeepsOverridesValid) {
  const auto p = Parsed(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}{\\listlevel\\levelnfc4}\\listid7}}x\\par}");
  const vyk::TRTFListOverride* ov = p->FOverrides.Override(1);
  ASSERT_TRUE(ov && ov->List);
  EXPECT_EQ(ov->List, p->FLists.List(7));
  // The override sees the new levels through its old pointer: the single format 0 has been
  // replaced by 23 and 4.
  EXPECT_EQ(Formats(*ov->List), "23 4 ");
}

TEST(RTFLists, ParagraphWordsEndInTheState) {
  const auto p = Parsed("{\\rtf1\\ls1\\ilvl2 a\\par\\ilvl-3 b\\par\\ilvl40 c\\par\\pard d\\par}");
  const vyk::TRTFParaList& paras = p->FMainDest->Paras;
  ASSERT_EQ(paras.Count(), 4);
  EXPECT_EQ(paras.Para(0)->State->ListOverride, 1);
  EXPECT_EQ(paras.Para(0)->State->ListLevel, 2);
  // A negative \ilvl becomes 0 and one past the limit becomes the limit, so a stored level stays
  // in range.
  EXPECT_EQ(paras.Para(1)->State->ListLevel, 0);
  EXPECT_EQ(paras.Para(2)->State->ListLevel, vyk::kRTFMaxListLevel);
  // \pard takes the paragraph out of its list: override 0 and level 0.
  EXPECT_EQ(paras.Para(3)->State->ListOverride, 0);
  EXPECT_EQ(paras.Para(3)->State->ListLevel, 0);
}

TEST(RTFLists, BulletWordMarksTheParagraphUntilPard) {
  const auto p = Parsed("{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb X}}a\\par b\\par\\pard c\\par}");
  const vyk::TRTFParaList& paras = p->FMainDest->Paras;
  ASSERT_EQ(paras.Count(), 3);
  // The mark is set inside the \pn group but outlives it, and \par carries it on to the next
  // paragraph. After \pard the format is -1, as 0 is itself a number format.
  EXPECT_EQ(paras.Para(0)->PnFormat, 23);
  EXPECT_EQ(paras.Para(1)->PnFormat, 23);
  EXPECT_EQ(paras.Para(2)->PnFormat, -1);
  // The \pn group's text is dropped.
  EXPECT_EQ(BodyText(*p), "<span>a</span>|<span>b</span>|<span>c</span>");
}

// A definition or override whose own group never closes is not added, even when its id or number
// has already been read.
TEST(RTFLists, UnclosedTablesEndAtTheInput) {
  for (const char* rtf :
       {"{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0", "{\\rtf1{\\*\\listtable{\\list\\listid3",
        "{\\rtf1{\\*\\listoverridetable{\\listoverride\\ls1", "{\\rtf1{\\*\\listtable"}) {
    const auto p = Parsed(rtf);
    EXPECT_EQ(p->FLists.Count(), 0) << rtf;
    EXPECT_EQ(p->FOverrides.Count(), 0) << rtf;
  }
}

}  // namespace
}  // namespace tests::rtf
