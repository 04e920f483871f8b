// Sections: selectors and declarations, compiled values, text forms, lookups by name and
// the minifying folds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSSection.h"

namespace vyk::tests {
namespace {

// A section read from a prelude, with declarations added as the parser adds them:
// prepared with the section as owner, then compiled.
struct TRule {
  // Declarations go in list order and Compile() runs once after the last, so CompiledValues
  // answers for the whole list. Add() itself does not call Compile(): a test that adds a
  // declaration after construction can check the text forms, but has to compile before it looks up
  // compiled values.
  TRule(const String& Prelude, std::initializer_list<std::pair<const char16_t*, const char16_t*>> Declarations) {
    fuzz::ReadSelectorPrelude(Prelude, false, Section);
    for (const auto& [name, value] : Declarations) Add(name, value);
    Section.Compile();
  }
  // ASSERT_TRUE needs a function returning void and leaves only that function. A declaration that
  // PrepareValue refuses is therefore reported and not added, while the constructor's loop goes on
  // with the next one.
  void Add(std::u16string_view Name, const String& Value, bool Important = false) {
    TCSSValue v = CSSDeclaration(Name, Value, Important);
    ASSERT_TRUE(PrepareValue(v, &Section)) << U8(Name);
    Section.AddValue(v);
  }
  std::string Names() const {
    std::string out;
    for (const TCSSValue& v : Section.Values) out += (out.empty() ? "" : " ") + U8(v.NameToken.Name);
    return out;
  }
  // Gives "" both for a name without a compiled value and for one compiled to no tokens, so an
  // empty result does not tell the two apart.
  std::string Compiled(std::u16string_view Name) const {
    std::string out;
    for (const TCSSToken& t : Section.CompiledValuebyName(Name)) out += (out.empty() ? "" : " ") + U8(t.Name);
    return out;
  }

  // Selectors and prepared values are handed this member's address as their section, so a TRule
  // has to stay where it was built; a copy's selectors could still point at the first one.
  TCSSSection Section;
};

TEST(CSSSection, WritesRulesAndInlineDeclarations) {
  TRule rule(u"p, div > .A", {{u"color", u"red"}, {u"margin", u"0 auto"}});
  // The first declaration shares the line of the opening brace and later ones start a new line,
  // both after two spaces. The spaces around ">" are dropped, the one after a comma is kept.
  EXPECT_EQ(U8(rule.Section.AsString()), "p, div>.A\r\n{  color:red;\r\n  margin:0 auto;\r\n}");
  EXPECT_EQ(U8(rule.Section.AsInlineString()), "color:red;margin:0 auto;");
  TRule important(u"p", {});
  important.Add(u"color", u"red", true);
  EXPECT_EQ(U8(important.Section.AsString()), "p\r\n{  color:red!important;\r\n}");
  // With neither selectors nor declarations the rule form still writes its line break and braces,
  // while the inline form is empty.
  TRule empty(u"", {});
  EXPECT_EQ(U8(empty.Section.AsString()), "\r\n{}");
  EXPECT_EQ(U8(empty.Section.AsInlineString()), "");
}

TEST(CSSSection, SelectorsPointBackAtTheirSection) {
  TRule rule(u"a, b", {});
  ASSERT_EQ(rule.Section.Selectors.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(rule.Section.Selectors.Items(i)->Section, &rule.Section);
  // Built with false, the section borrows: the selector stays owned by rule.Section, yet its back
  // pointer moves to the section that took it last. If both owned it, it would be freed twice.
  TCSSSection borrowing(false);
  borrowing.AddSelector(rule.Section.Selectors.Items(0));
  EXPECT_EQ(rule.Section.Selectors.Items(0)->Section, &borrowing);
  EXPECT_FALSE(borrowing.Selectors.OwnsObjects());
}

TEST(CSSSection, FindsValuesByNameWithoutRegardToCase) {
  TRule rule(u"p", {{u"color", u"red"}, {u"margin", u"1px"}, {u"color", u"blue"}});
  ASSERT_EQ(rule.Section.ValuebyName(u"COLOR").size(), 1u);
  // Two declarations share the name color, and the lookup gives the tokens of the earlier one,
  // red, not blue.
  EXPECT_EQ(U8(rule.Section.ValuebyName(u"COLOR")[0].Name), "red");
  EXPECT_TRUE(rule.Section.ValuebyName(u"padding").empty());
  // The result points at the element inside Values, not at a copy.
  EXPECT_EQ(rule.Section.ItembyName(u"Margin"), &rule.Section.Values[1]);
  EXPECT_EQ(rule.Section.ItembyName(u"padding"), nullptr);
  // The one-value margin shorthand has been spread over the sides by Compile(), so margin-left
  // answers although no declaration has that name.
  EXPECT_EQ(rule.Compiled(u"margin-left"), "1px");
}

TEST(CSSSection, DeletingRecompiles) {
  TRule rule(u"p", {{u"margin", u"1px"}, {u"color", u"red"}});
  // The test does not call Compile() after this: margin-top, which came from the deleted margin,
  // must already be gone.
  rule.Section.DeleteValue(0);
  EXPECT_EQ(rule.Names(), "color");
  EXPECT_EQ(rule.Compiled(u"margin-top"), "");
  // One value is left, so 7 lies past the end, and the call still empties the section. On an empty
  // section a further delete changes nothing.
  rule.Section.DeleteValue(7);
  EXPECT_TRUE(rule.Section.Values.empty());
  EXPECT_TRUE(rule.Section.CompiledValues.empty());
  rule.Section.DeleteValue(0);
  EXPECT_TRUE(rule.Section.Values.empty());
}

TEST(CSSSection, MinifyFoldsEqualBordersAndPaddings) {
  TRule borders(u"p", {{u"border-top", u"1px solid"},
                       {u"color", u"red"},
                       {u"border-right", u"1px solid"},
                       {u"border-bottom", u"1px solid"},
                       {u"border-left", u"1px solid"}});
  borders.Section.Minify();
  // The fold takes the place of the first side, ahead of color, and the three later sides
  // disappear.
  EXPECT_EQ(borders.Names(), "border color");
  EXPECT_EQ(U8(borders.Section.AsInlineString()), "border:1px solid;color:red;");
  // The folded value stands for every side in the cascade, too.
  EXPECT_EQ(borders.Compiled(u"border-width"), "1px");
  EXPECT_EQ(borders.Compiled(u"border-right-style"), "solid");
  EXPECT_EQ(borders.Compiled(u"border-top"), "");

  TRule paddings(u"p", {{u"padding-top", u"2px"}, {u"padding-right", u"2px"}, {u"padding-bottom", u"2px"},
                        {u"padding-left", u"2px"}, {u"margin-top", u"1px"}, {u"margin-right", u"1px"},
                        {u"margin-bottom", u"1px"}, {u"margin-left", u"1px"}});
  paddings.Section.Minify();
  // Four equal paddings fold into one, but four equal margins stay as written.
  EXPECT_EQ(paddings.Names(), "padding margin-top margin-right margin-bottom margin-left");
  EXPECT_EQ(paddings.Compiled(u"padding-left"), "2px");

  // Three reasons not to fold: one side differs (2px against 1px), a border declaration is already
  // there, or the left side is missing.
  struct {
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> Declarations;
    const char* Names;
  } unchanged[] = {
      {{{u"border-top", u"1px solid"}, {u"border-right", u"1px solid"}, {u"border-bottom", u"1px solid"},
        {u"border-left", u"2px solid"}},
       "border-top border-right border-bottom border-left"},
      {{{u"border", u"0"}, {u"border-top", u"1px solid"}, {u"border-right", u"1px solid"},
        {u"border-bottom", u"1px solid"}, {u"border-left", u"1px solid"}},
       "border border-top border-right border-bottom border-left"},
      {{{u"border-top", u"1px solid"}, {u"border-right", u"1px solid"}, {u"border-bottom", u"1px solid"}},
       "border-top border-right border-bottom"},
  };
  for (const auto& c : unchanged) {
    // Minify() changes the section in place, so each case gets a rule of its own.
    TRule rule(u"p", c.Declarations);
    rule.Section.Minify();
    EXPECT_EQ(rule.Names(), c.Names);
  }
}

TEST(CSSSection, InlineTextListsEachSectionOnce) {
  TRule first(u"a, b", {{u"color", u"red"}});
  TRule second(u"c", {{u"margin", u"0"}});
  // Both lists are built with false and borrow their selectors, which stay owned by the two rules.
  TCSSSelectors byTag(false), byClass(false);
  byTag.Add(first.Section.Selectors.Items(0));
  byTag.Add(second.Section.Selectors.Items(0));
  byClass.Add(first.Section.Selectors.Items(1));
  const TCSSSelectors* lists[] = {&byClass, &byTag};
  // The first section is reached twice, through b in byClass and a in byTag, but its color:red is
  // written once.
  EXPECT_EQ(U8(SectionsInlineText(lists)), "color:red;margin:0;");
}

}  // namespace
}  // namespace vyk::tests
