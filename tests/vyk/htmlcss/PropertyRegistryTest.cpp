/*
 * Pins the contents of the CSS property registry and the behaviour of what reads it: lookup by
 * name, keywords to enumeration members, shorthand members and the base of a percentage. The tests
 * share one global PropertyRegistry, filled when the CSS module starts and extended by the SVG
 * module, so a test that adds a record has to remove it again. Expected counts and ordinals are
 * written as literals, which makes a changed property table fail here. Tearing the module down is
 * left to a child process, so that the shared registry survives for the other tests.
 */
#include "vyk/htmlcss/PropertyRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/vyk/htmlcss/StyleFixture.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSModule.h"

namespace vyk::tests {
namespace {

// Next moves the cursor on and returns null at the end. The pointers are borrowed from the
// registry and last only as long as their records stay in it.
std::vector<TCSSPropRec*> AllRecords() {
  std::vector<TCSSPropRec*> records;
  int32_t cursor = 0;
  while (TObject* o = PropertyRegistry->Next(cursor)) records.push_back(static_cast<TCSSPropRec*>(o));
  return records;
}

// Identifiers are positions in an enumeration, so one inserted in the middle shifts those after
// it. The pinned values catch that: the last, cspOrphans, is 239, one less than the count of 240.
TEST(PropertyRegistry, CountsArePinned) {
  // clip came after the first 235, then the column and fragmentation four.
  EXPECT_EQ(CSSPropertyIdCount, 240);
  EXPECT_EQ(CSSPropertyRecordCount, 223);
  EXPECT_EQ(CSSPropertyRecordIdCount, 220);
  EXPECT_EQ(SVGPropertyRecordCount, 20);
  EXPECT_EQ(CSSShorthandCount, 28);
  EXPECT_EQ(CSSBoundPropertyCount, 68);
  EXPECT_EQ(CSSKeywordEnumCount, 51);
  EXPECT_EQ(cspVykTextFill, 234);
  EXPECT_EQ(cspClip, 235);
  EXPECT_EQ(cspColumnSpan, 236);
  EXPECT_EQ(cspOrphans, 239);
  EXPECT_EQ(cspMarginBlockStart, 41);
  EXPECT_EQ(cspBorderInlineEnd, 64);
  EXPECT_EQ(cspMaxBlockSize, 82);

  ASSERT_NE(PropertyRegistry, nullptr);
  // The CSS module's records and the 20 presentation properties the SVG module adds at
  // start-up.
  EXPECT_EQ(PropertyRegistry->Count(), 223 + 20);
  const auto records = AllRecords();
  std::set<int> ids;
  int shorthands = 0, bound = 0;
  for (const TCSSPropRec* r : records) {
    ids.insert(r->ID);
    shorthands += !r->Members.empty();
    bound += r->EnumType != nullptr;
    EXPECT_EQ(r->Reserved, 0);
    // The rule runs one way: a record bound to an enumeration must be of type cptEnum, but a
    // cptEnum record is not required here to have a binding.
    if (r->EnumType) {
      EXPECT_EQ(r->PropType, cptEnum) << platform::StringToUtf8(r->Name);
    }
  }
  // The 223 CSS records give 220 identifiers because three pairs share one each: word-wrap with
  // overflow-wrap, all with unknown, and the two spellings of background-clip. The SVG records
  // bring 20 more of their own.
  EXPECT_EQ(ids.size(), 220u + 20);
  EXPECT_EQ(shorthands, 28);
  EXPECT_EQ(bound, 68);
}

// Lookup is case-sensitive and returns null for a miss, so a caller has to pass the name in lower
// case.
TEST(PropertyRegistry, LookupIsExact) {
  EXPECT_EQ(FindPropRec(u"Color"), nullptr);
  const TCSSPropRec* color = FindPropRec(u"color");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->ID, cspColor);
  EXPECT_EQ(color->PropType, cptColor);
  EXPECT_TRUE(color->Inherited);
  EXPECT_FALSE(color->NeedsRecalc);
  EXPECT_EQ(FindPropRec(u"colour"), nullptr);
  EXPECT_EQ(FindPropRec(u""), nullptr);
}

// Each record is found under its own name; a record put into the registry
// by other means than registration is found too, and is gone once taken out.
TEST(PropertyRegistry, EveryNameFindsItsRecord) {
  for (TCSSPropRec* r : AllRecords()) {
    EXPECT_EQ(FindPropRec(r->Name), r) << platform::StringToUtf8(r->Name);
    // A name with one more character must miss, which rules out matching by prefix.
    EXPECT_EQ(FindPropRec(r->Name + u"-"), nullptr) << platform::StringToUtf8(r->Name);
  }
  auto* extra = new TCSSPropRec();
  extra->Name = u"x-registry-extra";
  // The record goes in directly, so lookup has to notice a change it was not told of. Finding
  // color again after both the insertion and the removal shows that the other entries are still
  // reached correctly.
  PropertyRegistry->AddObject(extra);
  EXPECT_EQ(FindPropRec(u"x-registry-extra"), extra);
  EXPECT_EQ(FindPropRec(u"color")->ID, cspColor);
  // Besides testing removal, this restores the registry to the 243 records that other tests count.
  PropertyRegistry->Delete(u"x-registry-extra");
  EXPECT_EQ(FindPropRec(u"x-registry-extra"), nullptr);
  EXPECT_EQ(FindPropRec(u"color")->ID, cspColor);
}

// Two names may share an identifier and still have separate records, so an ID does not lead back
// to a single name.
TEST(PropertyRegistry, SharedIdentifiers) {
  const TCSSPropRec* wordWrap = FindPropRec(u"word-wrap");
  const TCSSPropRec* overflowWrap = FindPropRec(u"overflow-wrap");
  ASSERT_TRUE(wordWrap && overflowWrap);
  EXPECT_NE(wordWrap, overflowWrap);
  EXPECT_EQ(wordWrap->ID, cspWordWrap);
  EXPECT_EQ(overflowWrap->ID, cspWordWrap);
  // As the ID is the same for both names, only the record's address tells them apart, and this
  // global holds the one for overflow-wrap.
  EXPECT_EQ(OverflowWrapRec, overflowWrap);
  // cspUnknown is the ID of two real records, so it does not mean that a lookup failed; a null
  // result does. The two differ in type.
  EXPECT_EQ(FindPropRec(u"all")->ID, cspUnknown);
  EXPECT_EQ(FindPropRec(u"all")->PropType, cptComplex);
  EXPECT_EQ(FindPropRec(u"unknown")->ID, cspUnknown);
  EXPECT_EQ(FindPropRec(u"unknown")->PropType, cptNumber);
  EXPECT_EQ(FindPropRec(u"-webkit-background-clip")->ID, cspVykBgClip);
  EXPECT_EQ(FindPropRec(u"background-clip")->ID, cspVykBgClip);
}

struct RecordCase {
  const char16_t* Name;
  TCSSProperty ID;
  TCSSPropertyType Type;
  // Selects what a percentage refers to. Together with PercentageBases the rows show 1 as the
  // element's own inner height for background-position-y, 3 as the container's inner width for
  // margin-top, and 4 as the container's inner height for top.
  uint8_t ParentKind;
  bool Inherited;
  bool NeedsRecalc;
  float Initial;
};

const RecordCase kRecords[] = {
    {u"border-top-left-radius", cspBorderTopLeftradius, cptLength, 0, false, false, 0},
    {u"background-position-y", cspbackgroundPositionY, cptLength, 1, false, false, 0},
    {u"font-size", cspFontSize, cptLength, 2, true, true, 0},
    {u"word-spacing", cspWordSpacing, cptLength, 2, false, true, 0},
    {u"margin-top", cspMarginTop, cptLength, 3, false, true, 0},
    {u"top", cspTop, cptLength, 4, false, true, 0},
    {u"opacity", cspOpacity, cptNumber, 0, false, false, 1},
    {u"zoom", cspZoom, cptNumber, 0, false, true, 1},
    {u"z-index", cspZIndex, cptNumber, 0, false, false, 0},
    {u"-webkit-line-clamp", cspVykLineClamp, cptNumber, 0, false, false, 0},
    {u"-webkit-text-fill-color", cspVykTextFill, cptColor, 0, true, false, 0},
    {u"font-family", cspFontFamily, cptString, 0, true, true, 0},
    {u"contenteditable", cspContentEditable, cptEnum, 0, true, false, 0},
    {u"vyk-flexbox", cspVykFlexBox, cptEnum, 0, false, false, 0},
    {u"visibility", cspVisibility, cptEnum, 0, false, false, 0},
    {u"font", cspFont, cptComplex, 2, false, true, 0},
    {u"list-style", cspListStyle, cptComplex, 0, true, true, 0},
    {u"aspect-ratio", cspAspectRatio, cptComplex, 0, false, false, 0},
};

TEST(PropertyRegistry, Records) {
  for (const RecordCase& c : kRecords) {
    const TCSSPropRec* r = FindPropRec(c.Name);
    // A missing record ends the whole test here, since the checks below dereference it.
    ASSERT_NE(r, nullptr) << CSSDumpText(c.Name);
    EXPECT_EQ(r->Name, c.Name);
    EXPECT_EQ(r->ID, c.ID) << CSSDumpText(c.Name);
    EXPECT_EQ(r->PropType, c.Type) << CSSDumpText(c.Name);
    EXPECT_EQ(r->ParentKind, c.ParentKind) << CSSDumpText(c.Name);
    EXPECT_EQ(r->Inherited, c.Inherited) << CSSDumpText(c.Name);
    EXPECT_EQ(r->NeedsRecalc, c.NeedsRecalc) << CSSDumpText(c.Name);
    EXPECT_EQ(r->InitialValue, c.Initial) << CSSDumpText(c.Name);
  }
}

// Joins the names in stored order, so comparing the text checks the order of the members as well
// as the set.
std::string MemberNames(const TCSSPropRec* r) {
  std::string s;
  for (const TCSSPropRec* m : r->Members) s += (s.empty() ? "" : " ") + platform::StringToUtf8(m->Name);
  return s;
}

// Members may be shorthands themselves, as border-color is under border. A record may also have
// none where CSS defines a shorthand, as with border-top.
TEST(PropertyRegistry, ShorthandMembers) {
  EXPECT_EQ(MemberNames(FindPropRec(u"border")), "border-color border-style border-width");
  EXPECT_EQ(MemberNames(FindPropRec(u"border-top")), "");
  EXPECT_EQ(MemberNames(FindPropRec(u"font")), "font-style font-weight font-size font-family");
  EXPECT_EQ(MemberNames(FindPropRec(u"border-radius")),
            "border-top-left-radius border-top-right-radius border-bottom-right-radius border-bottom-left-radius");
  EXPECT_EQ(MemberNames(FindPropRec(u"inset")), "top right bottom left");
  EXPECT_EQ(MemberNames(FindPropRec(u"list-style")), "list-style-type");
  EXPECT_EQ(MemberNames(FindPropRec(u"outline")), "outline-style outline-color outline-width");
  // AddMember chains and ignores names that are not registered.
  TCSSPropRec rec;
  EXPECT_EQ(rec.AddMember(u"color")->AddMember(u"no-such")->AddMember(u"top"), &rec);
  // The unregistered name must leave no null entry behind, because MemberNames dereferences each
  // member.
  EXPECT_EQ(MemberNames(&rec), "color top");
}

struct KeywordCase {
  const char16_t* Property;
  const char16_t* Keyword;
  int32_t Ordinal;  // -1: not found
};

// A keyword is looked up as the enumeration's prefix plus its letters, ignoring case and hyphens:
// inline-block on display finds dsInlineBlock. Underscores are not dropped, so inline_block
// misses. The search stays within the property's own enumeration: font-weight and flex-wrap both
// use the prefix fw, yet bold is not found for flex-wrap.
const KeywordCase kKeywords[] = {
    {u"display", u"inline-block", dsInlineBlock},
    {u"display", u"INLINE-BLOCK", dsInlineBlock},
    {u"display", u"inline_block", -1},
    {u"display", u"list-item", dsListItem},
    {u"font-weight", u"bold", fwBold},
    {u"font-weight", u"700", fw700},
    {u"flex-wrap", u"bold", -1},
    {u"flex-wrap", u"wrap-reverse", -1},
    {u"flex-wrap", u"nowrap", fwNowrap},
    {u"transform-style", u"preserve-3d", ctsPreserve3d},
    {u"writing-mode", u"horizontal-tb", wmHorizontalTB},
    {u"border-left-style", u"dashed", lsDashed},
    {u"outline-style", u"double", lsDouble},
    {u"page-break-inside", u"avoid", pbAvoid},
    {u"overflow-wrap", u"break-word", wwBreakWord},
    {u"-webkit-background-clip", u"text", bclText},
    {u"text-align", u"center", thCenter},
    {u"vertical-align", u"text-bottom", vaTextBottom},
    {u"font-kerning", u"none", kmNone},
    {u"animation-timing-function", u"ease-in-out", tmEaseInOut},
    {u"color", u"red", -1},  // no binding
    {u"contenteditable", u"true", -1},
    {u"overflow", u"hidden", -1},
};

TEST(PropertyRegistry, KeywordsMapToEnumerationMembers) {
  for (const KeywordCase& c : kKeywords) {
    const TCSSPropRec* r = FindPropRec(c.Property);
    ASSERT_NE(r, nullptr);
    // Starts at a value no row expects, so the comparison proves that a failed lookup writes -1
    // and does not leave the variable alone.
    int32_t ordinal = 99;
    EXPECT_EQ(CSSKeywordToEnum(*r, c.Keyword, ordinal), c.Ordinal >= 0) << CSSDumpText(c.Keyword);
    EXPECT_EQ(ordinal, c.Ordinal) << CSSDumpText(c.Keyword);
  }
}

TEST(PropertyRegistry, LongKeywordsAreNeverFound) {
  const TCSSPropRec* display = FindPropRec(u"display");
  int32_t ordinal = 0;
  // Longer than any member name, this must be turned down as a plain miss, with the ordinal set to
  // -1.
  String longWord(300, u'a');
  EXPECT_FALSE(CSSKeywordToEnum(*display, longWord, ordinal));
  EXPECT_EQ(ordinal, -1);
  // Hyphens do not count: the looked-up name is the prefix and the letters.
  String hyphens(400, u'-');
  hyphens += u"block";
  // The text is 405 characters long, but without its hyphens only block is left, so any length
  // limit has to apply after they are dropped.
  EXPECT_TRUE(CSSKeywordToEnum(*display, hyphens, ordinal));
  EXPECT_EQ(ordinal, dsBlock);
}

TEST(PropertyRegistry, EnumerationTablesMatchTheirMembers) {
  EXPECT_EQ(TDisplayStyleInfo.Count(), 12);
  EXPECT_EQ(TDisplayStyleInfo.MemberName(dsInlineTable), u"dsInlineTable");
  EXPECT_EQ(TCSSBreakAfterInfo.Count(), 14);
  EXPECT_EQ(TCSSPropertyInfo.MemberName(cspbackgroundPositionY), u"cspbackgroundPositionY");
  EXPECT_EQ(TCSSTokenTypeInfo.Count(), 25);
  EXPECT_EQ(TMeasureUnitInfo.Count(), 23);
  // An ordinal past the 23 members gives an empty name instead of failing.
  EXPECT_EQ(TMeasureUnitInfo.MemberName(99), u"");
}

// GetPropParent returns the address of the field a percentage is taken from, not its value, so the
// test compares pointers and needs no layout sizes.
TEST(PropertyRegistry, PercentageBases) {
  TStyleTree tree;
  TBaseElementStyle* style = tree.Div->BaseStyle();
  // The container is set by hand: top and margin-top refer to it, while the background position,
  // the radius and the line height refer to the element itself.
  tree.Div->Container = tree.Body;
  EXPECT_EQ(style->GetPropParent(FindPropRec(u"top")), &tree.Body->InnerHeight);
  EXPECT_EQ(style->GetPropParent(FindPropRec(u"margin-top")), &tree.Body->InnerWidth);
  EXPECT_EQ(style->GetPropParent(FindPropRec(u"background-position-y")), &tree.Div->InnerHeight);
  EXPECT_EQ(style->GetPropParent(FindPropRec(u"border-radius")), &tree.Div->InnerWidth);
  EXPECT_EQ(style->GetPropParent(FindPropRec(u"line-height")), &style->IntFontSize);
  tree.Div->Container = nullptr;
  // Without a container there is no base for width and the result is null, which a caller must
  // check before reading through it.
  EXPECT_EQ(style->GetPropParent(FindPropRec(u"width")), nullptr);
}

TEST(PropertyRegistry, SvgPropertiesJoinAtTheirModulesStartUp) {
  // The module is torn down and started again in a process of its own: the modules
  // started after it (the documents' shared sheets among them) keep pointers into its
  // state, so this process's must stay as its start-up left it. A document styled
  // through the shared sheets before and after shows that it does.
  const String html = u"<style>p { display: inline }</style><p id=t>x</p>";
  // A p is a block by default, so an inline result shows that the sheet was parsed, matched and
  // its keyword resolved. A missing element counts as false.
  const auto inlineP = [&html] {
    TTestDocument doc(html);
    const TElement* p = doc.ById(u"t");
    return p && p->BaseStyle()->Display() == dsInline;
  };
  EXPECT_TRUE(inlineP());
  // Runs two start-ups in a row. The first adds the SVG records by hand, making 223 + 20 = 243;
  // the second leaves them out and must come back to 223, so nothing may carry over from the
  // first.
  const auto startUps = [] {
    FinalizeCSS();
    InitializeCSS();
    EXPECT_EQ(FindPropRec(u"fill"), nullptr);
    RegisterSVGCSSProperties();
    EXPECT_EQ(PropertyRegistry->Count(), 243);
    const TCSSPropRec* fill = FindPropRec(u"fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->ID, cspFill);
    EXPECT_EQ(fill->PropType, cptComplex);
    const TCSSPropRec* opacity = FindPropRec(u"stroke-opacity");
    EXPECT_TRUE(opacity->Inherited);
    EXPECT_EQ(opacity->InitialValue, 1);
    EXPECT_FALSE(FindPropRec(u"stop-opacity")->Inherited);
    EXPECT_EQ(FindPropRec(u"rx")->PropType, cptLength);
    FinalizeCSS();
    // After finalising, even a basic name is gone, and lookup has to answer null instead of
    // touching freed records.
    EXPECT_EQ(FindPropRec(u"color"), nullptr);
    InitializeCSS();
    EXPECT_EQ(FindPropRec(u"fill"), nullptr);
    EXPECT_EQ(PropertyRegistry->Count(), 223);
  };
  // _Exit: the other modules' state is not finalised in that process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failures inside the child do not reach this process by themselves, so the child turns them
  // into exit code 1 and the parent expects 0. The threadsafe style starts the test program anew
  // for the child instead of going on from a bare fork.
  EXPECT_EXIT(
      {
        startUps();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  // Back in the parent, the shared sheets still style a document and the SVG records are still
  // registered, so the tear-down stayed in the child.
  EXPECT_TRUE(inlineP());
  EXPECT_NE(FindPropRec(u"fill"), nullptr);
}

}  // namespace
}  // namespace vyk::tests
