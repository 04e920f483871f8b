// Style sheets: sections kept and filed by the rightmost compound, order numbers, hint
// merging, copying, lookups by name and the text forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSelfStyles.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSSyntax.h"

namespace vyk::tests {
namespace {

// The cast is unchecked and relies on the list holding TCSSSection objects. `I` has to be below
// Count(), so several tests assert the count before they call this.
TCSSSection* SectionAt(const TCSSStyleSheet& Sheet, int32_t I) {
  return static_cast<TCSSSection*>(Sheet.Sections().Get(I));
}

// Joins the names of the tokens with single blanks, for comparing a value without regard to its
// measures or colours.
std::string Tokens(const TCSSTokens& T) {
  std::string out;
  for (const TCSSToken& t : T) out += (out.empty() ? "" : " ") + U8(t.Name);
  return out;
}

// Where each selector text of the sheet was filed: map name and key.
std::string Filing(const TCSSStyleSheet& Sheet) {
  // The result is ordered by map set, then by kind of map, then by bucket, and not by the place of
  // a rule in the text. In one test `a; i; .bc` comes out although `.bc` is written before `i`.
  std::string out;
  auto maps = [&](const char* Which, const std::unique_ptr<TCSSStyleMaps>& M) {
    // A sheet without selectors for a pseudo-element may have no map set for it, and a cleared
    // sheet has to give an empty text, so null is skipped here and for the single maps below.
    if (!M) return;
    const char* names[] = {"id", "tag", "class", "attr", "pseudo"};
    // Runs parallel to `names`, so both arrays must keep the same order. It holds addresses
    // because a unique_ptr cannot be copied into the array.
    const std::unique_ptr<TCSSStyleMap>* all[] = {&M->ById, &M->ByTag, &M->ByClass, &M->ByAttr, &M->ByPseudo};
    for (int m = 0; m < 5; ++m) {
      if (!*all[m]) continue;
      for (int32_t b = 0; b < (*all[m])->BucketCount(); ++b) {
        const TCSSSelectors* bucket = (*all[m])->BucketAt(b);
        for (int32_t i = 0; i < bucket->Count(); ++i)
          out += std::string(out.empty() ? "" : "; ") + Which + "." + names[m] + ": " +
                 U8(SelectorToText(bucket->Items(i)));
      }
    }
  };
  maps("main", Sheet.Main);
  maps("before", Sheet.Before);
  maps("after", Sheet.After);
  maps("marker", Sheet.Marker);
  return out;
}

// Only the last compound decides: `div p` is filed for `p`. Within a compound the id goes before
// the class, as in `#a.b`, and the class before the attribute, as in `.c[x]`. `:not(.d)` lands in
// the tag map and not under the class it excludes.
TEST(CSSStyleSheet, FilesSelectorsByTheirRightmostCompound) {
  TCSSStyleSheet sheet;
  sheet.Parse(
      u"div p { color: red } #a.b { color: red } .c[x] { color: red } [y=\"1\"] { color: red }"
      u":hover { color: red } :not(.d) { color: red } p::before { color: red } ::after { color: red }"
      u"*::marker { color: red }");
  EXPECT_EQ(Filing(sheet),
            "main.id: #a.b; main.tag: div p; main.tag: :not(.d); main.class: .c[x]; main.attr: [y=\"1\"]; "
            "main.pseudo: :Hover; before.tag: p:Before; marker.tag: *:Marker");
  // Each of the nine rules keeps its section, whichever map its selector belongs to.
  EXPECT_EQ(sheet.Sections().Count(), 9);
}

TEST(CSSStyleSheet, NumbersSelectorsAndDropsEmptyRules) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"p {} a { color: red } @scope (.s) { i { color: red } }");
  // `p {}` leaves no section behind, so index 0 is the rule for `a` and index 1 the one inside
  // @scope.
  ASSERT_EQ(sheet.Sections().Count(), 2);
  EXPECT_EQ(SectionAt(sheet, 0)->Selectors.Items(0)->OrderNumber, 10001u);
  const TCSSSelector* nested = SectionAt(sheet, 1)->Selectors.Items(0);
  EXPECT_TRUE(nested->Nested);
  // This is 50000000 + 10002: the number following the 10001 of `a`, raised by a fixed amount
  // because the selector is nested.
  EXPECT_EQ(nested->OrderNumber, 50010002u);
  EXPECT_EQ(SectionAt(sheet, 0)->Selectors.Items(0)->Weight, static_cast<uint32_t>(SelectorWeight(u"a")));
  TCSSStyleSheet fixed;
  // The second argument replaces the computed weight, so even an id selector ends up with 0.
  fixed.Parse(u"#x { color: red }", 0);
  EXPECT_EQ(SectionAt(fixed, 0)->Selectors.Items(0)->Weight, 0u);
}

// Hints are declarations without a selector. A later hint joins the section of the earlier one and
// wins for a name both declare, which is why `color: red` is gone from the text below.
TEST(CSSStyleSheet, HintsMergeIntoOneSection) {
  TCSSStyleSheet sheet;
  sheet.ParseHint(u"width: 10px; color: red", false);
  sheet.ParseHint(u"color: blue", false);
  ASSERT_EQ(sheet.Sections().Count(), 1);
  EXPECT_EQ(U8(SectionAt(sheet, 0)->AsInlineString()), "width:10px;color:blue;");
  EXPECT_EQ(Filing(sheet), "main.tag: *");
  // Below the 10001 that the first author rule gets in the test above, so hints come earlier in
  // the order than author rules.
  EXPECT_EQ(SectionAt(sheet, 0)->Selectors.Items(0)->OrderNumber, 5000u);
  // Hints must not use up author numbers; the counter still stands at its start after two of them.
  EXPECT_EQ(sheet.SelectorCounter, CSSAuthorOrderStart);

  TCSSStyleSheet important;
  // An important declaration is not merged into a section of plain ones, so two sections remain.
  important.ParseHint(u"width: 10px", false);
  important.ParseHint(u"color: blue !important", false);
  EXPECT_EQ(important.Sections().Count(), 2);

  // With true as second argument the declarations are merged too, but the section count differs
  // from the first case.
  TCSSStyleSheet values;
  values.ParseHint(u"width: 10px", true);
  values.ParseHint(u"color: blue", true);
  // Merged away, the second section stays without declarations.
  ASSERT_EQ(values.Sections().Count(), 2);
  EXPECT_EQ(U8(values.AsInlineString()), "width:10px;color:blue;");
}

TEST(CSSStyleSheet, AssignKeepsLowNumbersAndRenumbersAuthorRules) {
  TCSSStyleSheet hints, author, target;
  hints.ParseHint(u"color: red", false);
  author.Parse(u"a { color: red } b { color: blue }");
  // These three rules move the target's own counter forward, so the author rules assigned later
  // need numbers beyond them.
  target.Parse(u"c { color: red } d { color: red } e { color: red }");
  target.Assign(hints);
  target.Assign(author);
  EXPECT_EQ(SectionAt(hints, 0)->Selectors.Items(0)->OrderNumber, 5000u);
  // The numbers are read through `author`, the source: Assign renumbers the selectors that the
  // source sheet holds, not separate copies. The hint above keeps its 5000.
  EXPECT_EQ(SectionAt(author, 0)->Selectors.Items(0)->OrderNumber, 10005u);
  EXPECT_EQ(SectionAt(author, 1)->Selectors.Items(0)->OrderNumber, 10006u);
  // The count is the same three as before both calls, so it does not show what was assigned. The
  // selector `a` is found through the maps instead.
  EXPECT_EQ(target.Sections().Count(), 3);
  EXPECT_NE(Filing(target).find("main.tag: a"), std::string::npos);
}

// With computed weights the id rule wins although `.b` comes later in the text. With equal weights
// the first section wins, which gives red.
TEST(CSSStyleSheet, ItembyNamePrefersTheHeaviestSection) {
  TCSSStyleSheet computed;
  computed.Parse(u"p {color:red} #a {color:blue} .b {color:green}");
  EXPECT_EQ(Tokens(computed.ValuebyName(u"color")), "blue");
  TCSSStyleSheet equal;
  equal.Parse(u"p {color:red} #a {color:blue} .b {color:green}", 0);
  // The upper-case name shows that the lookup ignores case; a name that no section declares gives
  // null.
  EXPECT_EQ(Tokens(equal.ValuebyName(u"COLOR")), "red");
  EXPECT_EQ(equal.ItembyName(u"margin"), nullptr);
}

TEST(CSSStyleSheet, AddInlineValueKeepsTheWholeValueAndApplies) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"p { margin: 0; color: red }");
  sheet.AddInlineValue(u"margin", u"1px 2px");
  TCSSSection* s = SectionAt(sheet, 0);
  // The old `margin: 0` is taken out and the new value goes to the end, so `color` now stands
  // first.
  EXPECT_EQ(U8(s->AsInlineString()), "color:red;margin:1px 2px;");
  // The declaration stays whole in Values, yet its longhands are compiled again: with `1px 2px`
  // the left side takes the second component.
  EXPECT_EQ(Tokens(s->CompiledValuebyName(u"margin-left")), "2px");
  // An unknown property is ignored, so the two values from before remain.
  sheet.AddInlineValue(u"no-such-property", u"1px");
  EXPECT_EQ(s->Values.size(), 2u);
  TCSSStyleSheet empty;
  // Without a section there is nothing to add to, and none is created.
  empty.AddInlineValue(u"color", u"red");
  EXPECT_EQ(empty.Sections().Count(), 0);
}

// Neighbouring rules of one media block are written inside a single pair of braces, and `c`, which
// has no media set, follows after the block is closed.
TEST(CSSStyleSheet, WritesMediaBlocksOnce) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"@media print { a { color: red } b { color: blue } } c { color: green }");
  EXPECT_EQ(U8(sheet.AsString()),
            "@media print {\r\na\r\n{  color:red;\r\n}\r\nb\r\n{  color:blue;\r\n}\r\n}\r\n"
            "c\r\n{  color:green;\r\n}\r\n");
  // `print` is a media query but does not depend on a size, so only the first flag is set.
  EXPECT_TRUE(sheet.HasMediaQueries);
  EXPECT_FALSE(sheet.HasMediaSizeQueries);
  // Written text reads back to the same text.
  TCSSStyleSheet again;
  again.Parse(sheet.AsString());
  EXPECT_EQ(U8(again.AsString()), U8(sheet.AsString()));
}

TEST(CSSStyleSheet, TestsItsMediaSets) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"@media (max-width: 500px) { a { color: red } }");
  EXPECT_TRUE(sheet.HasMediaSizeQueries);
  const auto* set = static_cast<TCSSMediaSet*>(sheet.MediaSets->Get(0));
  EXPECT_TRUE(set->SizeDependent);
  // At 400 the limit of 500 is kept, the set stays included and the call gives false. At 800 the
  // set becomes excluded and the call gives true.
  EXPECT_FALSE(sheet.TestMediaSets(cmScreen, 400, 400, 600, 600));
  EXPECT_FALSE(set->Excluded);
  EXPECT_TRUE(sheet.TestMediaSets(cmScreen, 800, 800, 600, 600));
  EXPECT_TRUE(set->Excluded);
}

// Blocks with the same prelude text share one parsed query object but keep a media set each, since
// Excluded and Parent belong to the block. The comparisons are on addresses.
TEST(CSSStyleSheet, BlocksOfOnePreludeShareItsQueryAndStayApart) {
  TCSSStyleSheet sheet;
  sheet.Parse(
      u"@media (max-width: 500px) { a { color: red } } @media (max-width: 500px) { b { color: red } }"
      u"@media print { @media (max-width: 500px) { i { color: red } } } @media (max-width: 600px) { p { color: red } }");
  ASSERT_EQ(sheet.Sections().Count(), 4);
  const TCSSMediaSet* a = SectionAt(sheet, 0)->MediaSet;
  const TCSSMediaSet* b = SectionAt(sheet, 1)->MediaSet;
  const TCSSMediaSet* i = SectionAt(sheet, 2)->MediaSet;
  const TCSSMediaSet* p = SectionAt(sheet, 3)->MediaSet;
  EXPECT_NE(a, b);
  // Without this check the equalities below would also hold if each query were null.
  ASSERT_TRUE(a->Query);
  EXPECT_EQ(a->Query, b->Query);
  // Sharing goes by the block's own prelude, so the query is shared even though this block lies
  // within `@media print`.
  EXPECT_EQ(a->Query, i->Query);
  EXPECT_NE(a->Query, p->Query);
  ASSERT_TRUE(i->Parent);
  EXPECT_EQ(U8(i->Parent->PreludeText()), "@media print ");

  // 550 lies between the two limits: the three blocks with 500 are excluded and the one with 600
  // is not.
  sheet.TestMediaSets(cmScreen, 550, 550, 600, 600);
  EXPECT_TRUE(a->Excluded);
  EXPECT_TRUE(b->Excluded);
  EXPECT_TRUE(i->Excluded);
  EXPECT_FALSE(p->Excluded);
  // On print at 400 both the outer and the inner condition of `i` hold, so it is included again.
  sheet.TestMediaSets(cmPrint, 400, 400, 600, 600);
  EXPECT_FALSE(a->Excluded);
  EXPECT_FALSE(i->Excluded);

  // Each block stays a block of its own in the text form.
  EXPECT_EQ(U8(sheet.AsString()),
            "@media (max-width: 500px) {\r\na\r\n{  color:red;\r\n}\r\n}\r\n"
            "@media (max-width: 500px) {\r\nb\r\n{  color:red;\r\n}\r\n}\r\n"
            "@media (max-width: 500px) {\r\ni\r\n{  color:red;\r\n}\r\n}\r\n"
            "@media (max-width: 600px) {\r\np\r\n{  color:red;\r\n}\r\n}\r\n");
}

// The same sheet is filled and cleared three times. Anything that Clear left behind would show in
// the next round, for example as a second media set or a doubled selector.
TEST(CSSStyleSheet, AClearedSheetStartsAfresh) {
  TCSSStyleSheet sheet;
  for (int round = 0; round < 3; ++round) {
    sheet.Parse(
        u"@property --gap { syntax: '<length>'; inherits: false; initial-value: 2px }"
        u"@media (max-width: 500px) { .a\\62 c, #i { color: red } } p::before { content: 'x' }");
    // The @property rule makes no section, so only the two style rules count.
    ASSERT_EQ(sheet.Sections().Count(), 2);
    ASSERT_NE(sheet.FindPropReg(u"gap"), nullptr);
    EXPECT_EQ(sheet.FindPropReg(u"gap")->InitialTokens.size(), 1u);
    ASSERT_TRUE(sheet.MediaSets);
    EXPECT_EQ(sheet.MediaSets->Count(), 1);
    EXPECT_TRUE(sheet.HasMediaSizeQueries);
    // One section with two selectors is filed twice, once under the id and once under the class.
    // `\62` is the escape for `b` and the blank ends it, so the class is `abc`.
    EXPECT_EQ(Filing(sheet), "main.id: #i; main.class: .abc; before.tag: p:Before");
    sheet.Clear();
    EXPECT_EQ(sheet.Sections().Count(), 0);
    EXPECT_EQ(sheet.FindPropReg(u"gap"), nullptr);
    // The container itself is gone, not just emptied, so code that reads it after Clear has to
    // test for null.
    EXPECT_FALSE(sheet.MediaSets);
    EXPECT_FALSE(sheet.HasMediaSizeQueries);
    EXPECT_EQ(Filing(sheet), "");
  }
}

// The sheet's tokens refer to its text: a copied text must not be the caller's buffer,
// and a text handed over must stay alive with the sheet.
TEST(CSSStyleSheet, KeepsTextCopiedOrHandedOver) {
  // `\63` stands for `c`, so the class name `bc` differs from the characters in the text. That
  // covers names which are not a plain slice of it.
  const std::u16string kText = u"a { color: red } .b\\63 { margin: 1px 2px } @media print { i { color: blue } }";
  TCSSStyleSheet copied;
  {
    String text(kText);
    copied.Parse(text);
    // Writing the same number of characters lets the string reuse its buffer, so tokens still
    // referring to it would read only `x`.
    text.assign(text.size(), u'x');
  }
  // Exactly sized, and decoded into a buffer with room to spare.
  for (size_t spare : {size_t(0), size_t(4096)}) {
    TCSSStyleSheet taken;
    {
      String text;
      // Reserving before the text is added makes the buffer larger than its contents in the second
      // round.
      text.reserve(spare);
      text += kText;
      taken.Parse(std::move(text));
      // A moved-from string may be assigned again; if it still shared the buffer with the sheet,
      // this would spoil the tokens.
      text.assign(kText.size(), u'x');
    }
    EXPECT_EQ(U8(taken.AsString()), U8(copied.AsString())) << spare;
    EXPECT_EQ(Filing(taken), Filing(copied)) << spare;
  }
  EXPECT_EQ(U8(copied.AsString()),
            "a\r\n{  color:red;\r\n}\r\n.bc\r\n{  margin:1px 2px;\r\n}\r\n"
            "@media print {\r\ni\r\n{  color:blue;\r\n}\r\n}\r\n");
  EXPECT_EQ(Filing(copied), "main.tag: a; main.tag: i; main.class: .bc");
}

TEST(CSSStyleSheet, ResolvesImports) {
  TCSSStyleSheet based;
  // The base has to be known before parsing. `b.css` is then resolved against the directory of the
  // sheet and `/c.css` against the root of the host.
  based.URL = u"http://example.org/css/main.css";
  based.Parse(u"@import url(b.css); @import \"/c.css\" print;");
  ASSERT_EQ(based.Imports().size(), 2u);
  EXPECT_EQ(U8(based.Imports()[0]), "http://example.org/css/b.css");
  EXPECT_EQ(U8(based.Imports()[1]), "http://example.org/c.css");
  TCSSStyleSheet plain;
  plain.Parse(u"@import url(b%20c.css);");
  ASSERT_EQ(plain.Imports().size(), 1u);
  // Without a base the address stays as written, and `%20` is not decoded.
  EXPECT_EQ(U8(plain.Imports()[0]), "b%20c.css");
}

TEST(CSSStyleSheet, KeepsKeyframesApart) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"@keyframes spin { from { width: 0 } 50.4% { width: 5px } to { width: 10px } } p { color: red }");
  EXPECT_EQ(sheet.Sections().Count(), 1);
  TCSSAnimationSteps steps;
  sheet.GetAnimationSteps(u"spin", steps);
  // `from` and `to` stand for 0 and 100, and steps are whole numbers, so 50.4% becomes 50.
  EXPECT_EQ(steps, (TCSSAnimationSteps{0, 50, 100}));
  steps.clear();
  sheet.GetAnimationSteps(u"none", steps);
  EXPECT_TRUE(steps.empty());
}

// Three of the ten rules are accepted. Among those left out are `len`, which has a typed syntax
// but no initial value, `bare`, whose syntax is not a quoted string, and `dep`, whose `2em`
// depends on a font size.
TEST(CSSStyleSheet, RegistersWellFormedProperties) {
  TCSSStyleSheet sheet;
  sheet.Parse(
      u"@property --Brand-Color { syntax: '<color>'; inherits: false; initial-value: red }"
      u"@property --any { syntax: '*'; inherits: true }"
      u"@property --len { syntax: '<length>'; inherits: true }"
      u"@property --bare { syntax: <length>; inherits: true; initial-value: 1px }"
      u"@property --imp { syntax: '<length>'; inherits: true; initial-value: 10px !important }"
      u"@property --wide { syntax: '*'; inherits: true; initial-value: inherit }"
      u"@property --dep { syntax: '<length>'; inherits: true; initial-value: 2em }"
      u"@property --misfit { syntax: '<length>'; inherits: maybe; initial-value: 1px }"
      u"@property --wrong { syntax: '<length>'; inherits: true; initial-value: red }"
      u"@media print { @property --any { syntax: '<number>'; inherits: false; initial-value: 1 } }");
  std::string names;
  for (const auto& reg : sheet.PropRegList) names += (names.empty() ? "" : " ") + U8(reg->Name);
  // Names are kept in lower case without the leading dashes. Both registrations of `any` stay in
  // the list, the older one first.
  EXPECT_EQ(names, "brand-color any any");
  const TCSSPropReg* brand = sheet.FindPropReg(u"brand-color");
  ASSERT_NE(brand, nullptr);
  EXPECT_FALSE(brand->InheritsFlag);
  ASSERT_EQ(brand->Components.size(), 1u);
  EXPECT_EQ(brand->Components[0].Kind, sckColor);
  // The newest registration holds while its media set is not excluded.
  EXPECT_EQ(sheet.FindPropReg(u"any")->Components.size(), 1u);
  sheet.TestMediaSets(cmScreen, 800, 800, 600, 600);
  // On screen the print block is excluded, so the lookup falls back to the older registration with
  // the syntax `*`.
  EXPECT_TRUE(sheet.FindPropReg(u"any")->Universal);
  EXPECT_EQ(sheet.FindPropReg(u"len"), nullptr);
  TCSSStyleSheet copy;
  copy.Assign(sheet);
  ASSERT_EQ(copy.PropRegList.size(), 3u);
  // Entries 1 and 2 are the two registrations of `any`. The link in the copy must lead to the
  // copy's own entry, as one into the source would dangle once that sheet is gone.
  EXPECT_EQ(copy.PropRegList[2]->PrevReg, copy.PropRegList[1].get());
}

TEST(CSSStyleSheet, ClearsAndRemoves) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"a { color: red; margin: 0 } .b { color: blue } a { width: 1px }");
  std::vector<String> classes, ids;
  sheet.GetAllClasses(classes);
  EXPECT_EQ(classes, std::vector<String>{u"b"});
  // Removal ignores case and runs over all sections; `.b` loses its only declaration but keeps its
  // section and its place in the map, as the checks below show.
  sheet.RemoveProperty(u"COLOR");
  EXPECT_EQ(U8(SectionAt(sheet, 0)->AsInlineString()), "margin:0;");
  // Both sections for `a` go, the first and the last, and their selectors leave the maps with
  // them.
  sheet.ClearSection(u"a");
  EXPECT_EQ(sheet.Sections().Count(), 1);
  EXPECT_EQ(Filing(sheet), "main.class: .b");
  sheet.Clear();
  EXPECT_EQ(sheet.Sections().Count(), 0);
  EXPECT_EQ(Filing(sheet), "");
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

TEST(CSSSelfStyles, ElementsWithTheSameStyleShareOneSheet) {
  TSelfStyles cache;
  // A cache nothing was added to yet finds nothing.
  EXPECT_EQ(cache.FindSS(u"color: red"), nullptr);
  EXPECT_EQ(cache.Count(), 0);
  auto* first = new TCSSStyleSheet();
  first->ParseValues(u"color: red", CSSStyleAttributeWeight);
  // The cache takes over the sheet, so callers go on with the returned pointer and not with the
  // one they passed in. After the second call below, `second` must not be used any more.
  EXPECT_EQ(cache.AddSS(u"color: red", first), first);
  EXPECT_EQ(U8(first->Key), "color: red");
  auto* second = new TCSSStyleSheet();
  second->ParseValues(u"color: red", CSSStyleAttributeWeight);
  // The cached sheet wins; the new one is freed.
  EXPECT_EQ(cache.AddSS(u"color: red", second), first);
  EXPECT_EQ(cache.FindSS(u"color: red"), first);
  EXPECT_EQ(cache.FindSS(u"color: blue"), nullptr);
  EXPECT_EQ(cache.Count(), 1);
  first->RefCounter += 2;
  // The counter starts at 0 and neither AddSS nor FindSS raises it, so 2 comes from the line above
  // alone. Whoever uses a sheet has to count it.
  EXPECT_EQ(first->RefCounter.load(), 2);
}

}  // namespace
}  // namespace vyk::tests
