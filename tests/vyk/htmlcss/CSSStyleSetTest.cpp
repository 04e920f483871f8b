// Style sets: sorted declarations, set/replace/remove, merging, reading declaration
// text, the attribute text with its escaping, and lengths in pixels.
#include "vyk/htmlcss/CSSStyleSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vyk::tests {
namespace {

std::string U8(const String& S) { return platform::StringToUtf8(S); }

// Every entry, empty values included: "name=value|".
std::string Dump(const TCSSStyleSet& Set) {
  std::string out;
  for (const TCSSStyleSetRec& r : Set.Items) out += U8(r.Name) + "=" + U8(r.Value) + "|";
  return out;
}

TCSSStyleSet SetOf(std::initializer_list<std::pair<const char16_t*, const char16_t*>> Values) {
  TCSSStyleSet set;
  for (const auto& [name, value] : Values) set.SetValue(name, value);
  return set;
}

TEST(CSSStyleSet, SetValueKeepsNamesSortedAndUnique) {
  struct Case {
    std::vector<std::pair<const char16_t*, const char16_t*>> Sets;
    const char* Entries;
    const char* Text;
  };
  const Case cases[] = {
      {{{u"color", u""}}, "", ""},
      {{{u"color", u"red"}, {u"color", u""}}, "color=|", ""},
      {{{u"color", u"red"}, {u"color", u"blue"}}, "color=blue|", "color:blue;"},
      {{{u"z-index", u"1"}, {u"color", u"red"}, {u"margin", u"0"}}, "color=red|margin=0|z-index=1|",
       "color:red;margin:0;z-index:1;"},
      // Ordinal order: the upper-case name first.
      {{{u"b", u"1"}, {u"B", u"2"}}, "B=2|b=1|", "B:2;b:1;"},
      // Blank values are kept but not written.
      {{{u"color", u" \t"}, {u"top", u"0"}}, "color= \t|top=0|", "top:0;"},
  };
  for (const Case& c : cases) {
    TCSSStyleSet set;
    for (const auto& [name, value] : c.Sets) set.SetValue(name, value);
    EXPECT_EQ(Dump(set), c.Entries) << c.Entries;
    EXPECT_EQ(U8(set.AsString()), c.Text) << c.Entries;
  }
}

TEST(CSSStyleSet, FindGetValueValueIsAndDelete) {
  TCSSStyleSet set = SetOf({{u"color", u"red"}, {u"margin", u"0 auto"}, {u"top", u"1px"}});
  int32_t index = -1;
  EXPECT_TRUE(set.Find(u"margin", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(set.Find(u"padding", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(set.Find(u"zoom", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(U8(set.GetValue(u"margin")), "0 auto");
  EXPECT_EQ(U8(set.GetValue(u"Margin")), "");
  EXPECT_TRUE(set.ValueIs(u"color", u"red"));
  EXPECT_FALSE(set.ValueIs(u"color", u"Red"));
  EXPECT_FALSE(set.ValueIs(u"width", u""));

  for (int32_t outside : {-1, 3, 100}) set.Delete(outside);
  EXPECT_EQ(set.Count(), 3);
  set.Delete(1);
  EXPECT_EQ(Dump(set), "color=red|top=1px|");
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
}

TEST(CSSStyleSet, AddDeclarationSplitsAtTheFirstColon) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"color:red;", "color=red|"},
      {u"margin:0 auto", "margin=0 auto|"},
      {u"a:b:c;", "a=b:c|"},
      // Nothing is trimmed, and only one final semicolon goes.
      {u" top : 1px ;;", " top = 1px ;|"},
      {u"color:;", ""},
      // A text without a colon declares nothing.
      {u"color", ""},
      {u"", ""},
  };
  for (const auto& [decl, entries] : cases) {
    TCSSStyleSet set;
    set.AddDeclaration(decl);
    EXPECT_EQ(Dump(set), entries) << U8(decl);
  }
  // A declaration without a value empties a present entry.
  TCSSStyleSet set = SetOf({{u"color", u"red"}});
  set.AddDeclaration(u"color:");
  EXPECT_EQ(Dump(set), "color=|");
}

TEST(CSSStyleSet, ParseReadsTheDeclarationsOfARuleBody) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"color: red; margin:0  auto", "color=red|margin=0 auto|"},
      {u"font-weight:bold !important", "font-weight=bold!important|"},
      {u"font-family: 'Times New Roman', serif", "font-family=\"Times New Roman\", serif|"},
      // Later declarations of a name win; unknown names stay.
      {u"color:red;color:blue;x-custom:1", "color=blue|x-custom=1|"},
      // Text that closes the rule adds other rules, which are not read.
      {u"color:red}body{color:blue", "color=red|"},
      {u"", ""},
      {u"}", ""},
  };
  for (const auto& [text, entries] : cases) {
    TCSSStyleSet set = SetOf({{u"old", u"1"}});
    set.Parse(text);
    EXPECT_EQ(Dump(set), entries) << U8(text);
  }
}

TEST(CSSStyleSet, MergeMergeMissingAndAssign) {
  const TCSSStyleSet base = SetOf({{u"color", u"red"}, {u"margin", u"0"}, {u"top", u"1px"}});
  TCSSStyleSet other = SetOf({{u"color", u"blue"}, {u"left", u"2px"}, {u"top", u"x"}});
  other.SetValue(u"top", u"");

  TCSSStyleSet merged;
  merged.Assign(base);
  merged.Merge(other);
  EXPECT_EQ(Dump(merged), "color=blue|left=2px|margin=0|top=|");

  // An empty value of the other set adds nothing for an absent name.
  TCSSStyleSet onlyEmpty;
  onlyEmpty.Merge(other);
  EXPECT_EQ(Dump(onlyEmpty), "color=blue|left=2px|");

  TCSSStyleSet missing;
  missing.Assign(base);
  missing.MergeMissing(other);
  EXPECT_EQ(Dump(missing), "color=red|left=2px|margin=0|top=1px|");
  TCSSStyleSet fresh;
  fresh.MergeMissing(other);
  EXPECT_EQ(Dump(fresh), "color=blue|left=2px|top=|");

  // Assign copies: changing the copy leaves the source alone.
  merged.Assign(base);
  merged.SetValue(u"color", u"green");
  EXPECT_EQ(Dump(base), "color=red|margin=0|top=1px|");
}

TEST(CSSStyleSet, StyleAttribute) {
  EXPECT_EQ(U8(TCSSStyleSet().AsStyleAttr()), "");
  EXPECT_EQ(U8(SetOf({{u"color", u""}}).AsStyleAttr()), "");
  EXPECT_EQ(U8(SetOf({{u"color", u"red"}}).AsStyleAttr()), " style=\"color:red;\"");
  EXPECT_EQ(U8(SetOf({{u"color", u"red"}, {u"top", u"0"}}).AsStyleAttr()), " style=\"color:red;top:0;\"");
}

// Values and names come from documents; none may end the attribute or open markup.
TEST(CSSStyleSet, StyleAttributeEscapesDocumentText) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"red\" onmouseover=\"alert(1)", " style=\"color:red&quot; onmouseover=&quot;alert(1);\""},
      {u"\"><script>x</script>", " style=\"color:&quot;>&lt;script>x&lt;/script>;\""},
      {u"a&amp;b", " style=\"color:a&amp;amp;b;\""},
      {u"url('a.png?x=1&y=2')", " style=\"color:url('a.png?x=1&amp;y=2');\""},
      {u"'single' stays", " style=\"color:'single' stays;\""},
  };
  for (const auto& [value, attr] : cases) {
    const String text = SetOf({{u"color", value}}).AsStyleAttr();
    EXPECT_EQ(U8(text), attr) << U8(value);
    // Exactly the two quotes around the value remain.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'"'), 2) << U8(value);
    EXPECT_EQ(text.find(u'<'), String::npos) << U8(value);
  }
  TCSSStyleSet named;
  named.AddDeclaration(u"x\"<y:1");
  EXPECT_EQ(U8(named.AsStyleAttr()), " style=\"x&quot;&lt;y:1;\"");
  // AsString itself stays the plain declaration text.
  EXPECT_EQ(U8(named.AsString()), "x\"<y:1;");
}

TEST(CSSStyleSet, GetPxReadsAbsoluteLengths) {
  const std::pair<const char16_t*, float> cases[] = {
      {u"12pt", 16},  {u"10px", 10}, {u"1in", 96},  {u"2.54cm", 96}, {u"1pc", 16}, {u"-3px", -3},
      {u"7", 7},      {u"50%", 0},   {u"2em", 0},   {u"2ex", 0},     {u"5vw", 0},  {u"5vh", 0},
      {u"5vmin", 0},  {u"5vmax", 0}, {u"5dvh", 0},  {u"2cqw", 0},    {u"auto", 0}, {u"thick", 0},
      // Without an element, ch counts against the default 16 px font.
      {u"3ch", 24},
  };
  for (const auto& [value, px] : cases) {
    const TCSSStyleSet set = SetOf({{u"width", value}});
    EXPECT_NEAR(set.GetPx(u"width"), px, 1e-4) << U8(value);
  }
  EXPECT_EQ(TCSSStyleSet().GetPx(u"width"), 0);
  // Without a document, rem counts against the default 16 px font like ch; 13 px is
  // only for an element that has no parent.
  EXPECT_NEAR(SetOf({{u"width", u"2rem"}}).GetPx(u"width"), 32, 1e-4);
  EXPECT_NEAR(SetOf({{u"width", u"0.5rem"}}).GetPx(u"width"), 8, 1e-4);
}

}  // namespace
}  // namespace vyk::tests
