// The style sheet parser: rules, declarations, nested blocks and the at-rules, read as
// readable dumps of the sections and records they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htcssmedia/HtMediaQuery.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

// Style sheet text goes through TCSSParser and comes back as plain strings or counts, which the
// tests compare with tables of expected dumps. ReadRule is called until it returns false, and
// parser.Section is read after each call because it holds the rule just parsed. Records that
// outlive a single rule, namely MediaSets, Imports and PropRegRecs, are inspected only after such
// a loop has run the text to its end. Declaration lists take another path: the test sets Section
// itself and then calls ReadDeclarations. The last group of cases pins nesting limits by building
// text at a limit or just past it.
std::string U8(std::u16string_view S) { return platform::StringToUtf8(S); }

// Names come out in enum order, not source order, so "screen, print" reads "print|screen". The
// loop includes cmUnknown, which is how "@media foo" can show as "unknown".
std::string MediaText(const TCSSMediaSet* Set) {
  std::string out;
  for (int m = cmAll; m <= cmUnknown; ++m)
    if (Set->Media & CSSMediaBit(static_cast<TCSSMedia>(m)))
      out += (out.empty() ? "" : "|") + U8(TCSSMediaInfo.MemberName(m).substr(2));
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Empty until the block closes, when it becomes all.
  return out.empty() ? "(none)" : out;
}

// One line per section: selectors, declarations, then the media set, @font-face and the
// @keyframes name when there are any.
std::string DumpSheet(const String& Text, TCSSParser* Keep = nullptr) {
  // This parser is built even when Keep is given, but it is then left unread and Text plays no
  // part. Callers that pass Keep therefore hand over an empty text and look at their own parser
  // afterwards.
  TCSSParser own(Text, true);
  TCSSParser& parser = Keep ? *Keep : own;
  std::string out;
  // The guard stops a parser that makes no progress from hanging the test run: after 1000 rules
  // the dump is simply cut short and the comparison fails.
  for (int guard = 0; guard < 1000 && parser.ReadRule(); ++guard) {
    const TCSSSection* s = parser.Section;
    std::string line;
    for (int32_t i = 0; i < s->Selectors.Count(); ++i)
      line += (i ? ", " : "") + U8(SelectorToText(s->Selectors.Items(i)));
    line += " {";
    for (const TCSSValue& v : s->Values) {
      // The name is printed as spelled in the source. This is what lets the table show that
      // "COLOR" and "color" stay two declarations instead of the second replacing the first.
      line += " " + U8(v.NameToken.Name) + ":";
      for (size_t i = 0; i < v.Tokens.size(); ++i) line += (i ? " " : "") + U8(v.Tokens[i].Name);
      if (v.Important) line += "!";
      line += ";";
    }
    line += " }";
    // Compared by address: a rule outside any media block carries the shared default set, so one
    // that merely allows the same media still gets the suffix. A block with just a width condition
    // prints "(none)", since no media bit is set while it is open.
    if (s->MediaSet != CSSDefaultMediaSet()) line += " @media " + MediaText(s->MediaSet);
    if (s->FontFace) line += " font-face";
    // The name is state of the parser, not of the section. The rule after a @keyframes block
    // prints no suffix, which shows that the name is cleared when the block closes.
    if (!parser.KeyframesName.empty()) line += " @keyframes " + U8(parser.KeyframesName);
    // This replaces the whole line, including any media or keyframes suffix added above, so a
    // section without selectors and declarations looks the same wherever it came from.
    if (s->Selectors.Count() == 0 && s->Values.empty()) line = "(empty)";
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

// The pairing of input and expected dump is shared by three tables, but the dump format depends on
// the function that the test feeds it to.
struct TSheetCase {
  const char16_t* Text;
  const char* Dump;
};

// Many rows pin recovery from bad input. In "a { } ; b { color: red } c { color: blue }" the stray
// semicolon becomes part of the next selector, so b is lost and c survives. "*zoom: 1" costs only
// its own declaration, up to the semicolon. "!foo" loses the mark but keeps the word as a value
// token. A normal declaration after an important one of the same name does not replace it.
const TSheetCase kSheetCases[] = {
    {u"a { color: red ! IMPORTANT }", "a { color:red!; }"},
    {u"a { color: red !foo }", "a { color:red foo; }"},
    {u"a { color: red; color: blue }", "a { color:blue; }"},
    {u"a { color: red !important; color: blue }", "a { color:red!; }"},
    {u"a { COLOR: red; color: blue }", "a { COLOR:red; color:blue; }"},
    // The companion comes whatever becomes of the display value itself.
    {u"a { display: -webkit-box }", "a { vyk-webkit-box:yes; }"},
    {u"a { display: flex }", "a { display:flex; vyk-webkit-box:no; }"},
    {u"a { display: block flow }", "a { display:block flow; vyk-webkit-box:no; }"},
    {u"a { display: foo }", "a { }"},
    {u"h1, h2 > b { margin: 0 }", "h1, h2>b { margin:0; }"},
    {u"a { } ; b { color: red } c { color: blue }", "a { }\nc { color:blue; }"},
    {u"a { color: red; *zoom: 1; width: 1px }", "a { color:red; width:1px; }"},
    {u"a { color: @x; width: 1px }", "a { width:1px; }"},
    {u"a { color }", "a { }"},
    {u"a { color: }", "a { }"},
    {u"<!-- a { color: red } -->", "a { color:red; }"},
    {u"@page { margin: 1in; @top-center { content: none } size: A4 }", "@page { margin:1in; }"},
    {u"@page :first { margin: 0 }", "@page :Unknown { margin:0; }"},
    {u"@font-face { font-family: x; src: url(a.woff) }", "@font-face { font-family:x; src:a.woff; } font-face"},
    {u"@foo bar; a { color: red }", "a { color:red; }"},
    {u"@foo { a { color: red } } b { color: blue }", "b { color:blue; }"},
    {u"@media print { p { color: red } } p { color: blue }", "p { color:red; } @media print\np { color:blue; }"},
    {u"@media screen, print { p { color: red } }", "p { color:red; } @media print|screen"},
    {u"@media (min-width: 100px) { p { color: red } }", "p { color:red; } @media (none)"},
    {u"@media foo { p { color: red } }", "p { color:red; } @media unknown"},
    {u"@media print { @media screen { p { color: red } } q { color: blue } }",
     "p { color:red; } @media screen\nq { color:blue; } @media print"},
    {u"@keyframes spin { from { width: 0 } to { width: 10px } } p { color: red }",
     "from { width:0; } @keyframes spin\nto { width:10px; } @keyframes spin\np { color:red; }"},
    {u"@layer base { p { color: red } } @layer a, b; q { color: blue }", "p { color:red; }\nq { color:blue; }"},
    {u"@supports (display: grid) { p { color: red } } q { color: blue }", "p { color:red; }\nq { color:blue; }"},
    {u"@supports (display: nonsense) { p { color: red } } q { color: blue }", "q { color:blue; }"},
    {u"@supports not (display: nonsense) { @media print { p { color: red } } }", "p { color:red; } @media print"},
    {u"@container (min-width: 1px) { p { color: red } } q { color: blue }", "p { color:red; }\nq { color:blue; }"},
    // A prelude that does not parse drops the block.
    {u"@container none { p { color: red } } q { color: blue }", "q { color:blue; }"},
    {u"@container (foo) { p { color: red } } q { color: blue }", "q { color:blue; }"},
    {u"@scope (.card) { .title { color: red } & > p { color: blue } }",
     ".card .title { color:red; }\n.card>p { color:blue; }"},
    {u"@scope (.a) { @scope (b) { :scope i { color: red } } }", ".a b i { color:red; }"},
    {u"@scope (.a, .b) { i { color: red } }", "i { color:red; }"},
    {u"@scope { i { color: red } } q { color: blue }", "q { color:blue; }"},
    {u"@charset \"utf-8\"; a { color: red }", "a { color:red; }"},
    {u"a[x=\"1\"] { color: red }", "a[x=\"1\"] { color:red; }"},
    // A malformed attribute selector keeps the selector but no declarations.
    {u"a[x=] { color: red }", "a[=] { }"},
    {u"a { color: red", "a { color:red; }"},
    {u"a { color: red } b {", "a { color:red; }\nb { }"},
    {u"} a { color: red }", "a { color:red; }"},
};

TEST(CSSParser, ReadsTheSheetTable) {
  for (const TSheetCase& c : kSheetCases) {
    SCOPED_TRACE(U8(c.Text));
    // The loop below cuts 8 characters at a time, the 7 of "(empty)" and the line break before it.
    // An empty section between two real rules is not stripped and would fail the comparison.
    std::string dump = DumpSheet(c.Text);
    // Sections with nothing in them come from at-rules at the end of the text.
    while (dump.size() >= 8 && dump.compare(dump.size() - 7, 7, "(empty)") == 0)
      dump.erase(dump.size() >= 8 ? dump.size() - 8 : 0);
    EXPECT_EQ(dump, c.Dump);
  }
}

TEST(CSSParser, ScopedSelectorsAreNestedAndWeighedWithoutTheScope) {
  TCSSParser parser(u"@scope (.card) { .title { } & > p { } :scope { } }", true);
  // Pairs of the Nested flag and the weight, copied out while each section is current. Each of the
  // three rules has one selector, so the index is also the rule number.
  std::vector<std::pair<bool, int32_t>> seen;
  while (parser.ReadRule())
    for (int32_t i = 0; i < parser.Section->Selectors.Count(); ++i) {
      const TCSSSelector* s = parser.Section->Selectors.Items(i);
      seen.emplace_back(s->Nested, s->CalcWeight());
    }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].first);
  // The full chain is ".card .title", yet it must weigh the same as ".title" alone. Style rule
  // nesting differs: there ".a .b" weighs 32, the sum of both classes.
  EXPECT_EQ(seen[0].second, SelectorWeight(u".title"));
  EXPECT_EQ(seen[1].second, SelectorWeight(u"p"));
  // :scope weighs as a pseudo-class, not as the scope's own selector.
  EXPECT_EQ(seen[2].second, SelectorWeight(u":hover"));
}

TEST(CSSParser, NegatedMediaQueriesBecomeClausesOrWidthLimits) {
  TCSSParser clauses(u"@media not all and (min-width: 600px) { }", true);
  // Called only to run the parser to the end of the text; the returned dump is ignored. Without it
  // MediaSets would have nothing to inspect.
  DumpSheet(u"", &clauses);
  ASSERT_TRUE(clauses.MediaSets);
  const auto* set = static_cast<TCSSMediaSet*>(clauses.MediaSets->Get(0));
  ASSERT_EQ(set->Clauses.size(), 1u);
  EXPECT_TRUE(set->Clauses[0].Negated);
  EXPECT_EQ(set->Clauses[0].Media, CSSMediaBit(cmAll));
  EXPECT_EQ(set->Clauses[0].MinWidth, 600);
  EXPECT_TRUE(set->ClausesUseWidth);
  // The set's own fields stay at their widest values because the condition lives in the clause.
  // Reading Media and MinWidth alone would suggest that the block applies everywhere.
  EXPECT_EQ(set->Media, CSSMediaBit(cmAll));
  EXPECT_EQ(set->MinWidth, 0);

  // The same query without a unit takes the other path. For whole widths, "not at least 600" is
  // the same as "at most 599", so it folds into MaxWidth and needs no clause.
  TCSSParser limits(u"@media not all and (min-width: 600) { }", true);
  DumpSheet(u"", &limits);
  const auto* plain = static_cast<TCSSMediaSet*>(limits.MediaSets->Get(0));
  EXPECT_TRUE(plain->Clauses.empty());
  EXPECT_EQ(plain->MaxWidth, 599);
  EXPECT_EQ(plain->Media, CSSMediaBit(cmAll));

  // Lengths become whole pixels: 1in is 96, and a minimum of 10.2px rounds up to 11, since a width
  // of 10 would not satisfy it. The second query is not negated but gets a clause as well, so the
  // comma list can be tested clause by clause.
  TCSSParser units(u"@media not screen and (max-width: 1in), print and (min-width: 10.2px) { }", true);
  DumpSheet(u"", &units);
  const auto* two = static_cast<TCSSMediaSet*>(units.MediaSets->Get(0));
  ASSERT_EQ(two->Clauses.size(), 2u);
  EXPECT_EQ(two->Clauses[0].MaxWidth, 96);
  EXPECT_EQ(two->Clauses[0].Media, CSSMediaBit(cmScreen));
  EXPECT_FALSE(two->Clauses[1].Negated);
  EXPECT_EQ(two->Clauses[1].MinWidth, 11);

  // A negated "all" must match nothing. The set still needs a clause to say so, but that clause
  // has no width limit, so ClausesUseWidth stays false.
  TCSSParser notAll(u"@media not all { }", true);
  DumpSheet(u"", &notAll);
  const auto* none = static_cast<TCSSMediaSet*>(notAll.MediaSets->Get(0));
  ASSERT_EQ(none->Clauses.size(), 1u);
  EXPECT_FALSE(none->ClausesUseWidth);
  EXPECT_FALSE(none->Matches(cmScreen, 800, 800, 600, 600));
  EXPECT_FALSE(none->Matches(cmPrint, 800, 800, 600, 600));
}

TEST(CSSParser, MediaSetsKeepTheirPreludeQueryAndParent) {
  TCSSParser parser(u"@media print { @media (max-width: 500px) { p { } } }", true);
  DumpSheet(u"", &parser);
  // Sets are listed in the order their blocks open, so the outer one has index 0 although its
  // block closes last.
  ASSERT_EQ(parser.MediaSets->Count(), 2);
  const auto* outer = static_cast<TCSSMediaSet*>(parser.MediaSets->Get(0));
  const auto* inner = static_cast<TCSSMediaSet*>(parser.MediaSets->Get(1));
  // The prelude text starts at the at-keyword and runs up to the brace, including the space before
  // it.
  EXPECT_EQ(U8(outer->PreludeText()), "@media print ");
  EXPECT_EQ(inner->Parent, outer);
  EXPECT_EQ(inner->MaxWidth, 500);
  ASSERT_TRUE(inner->Query);
  // The query is evaluated on its own against an environment, apart from the MaxWidth limit
  // checked above. Only the width is changed here: 400 fits under 500 and 600 does not.
  THtMediaEnv env;
  env.W = 400;
  EXPECT_TRUE(inner->Query->Matches(env));
  env.W = 600;
  EXPECT_FALSE(inner->Query->Matches(env));
}

TEST(CSSParser, ImportsAreKeptAsWrittenAtTheTopLevelOnly) {
  // Four imports are written and two are kept. The one inside @supports is not at the top level,
  // and the last has no address.
  TCSSParser parser(
      u"@import url(a%20b.css) screen;@import \"c.css\";"
      u"@supports (display: grid) { @import url(d.css); p { } }@import;",
      true);
  DumpSheet(u"", &parser);
  ASSERT_EQ(parser.Imports.size(), 2u);
  EXPECT_EQ(parser.Imports[0].URL.CType, ctURI);
  // The percent escape is left undecoded, so whoever resolves the address has to deal with it.
  EXPECT_EQ(U8(parser.Imports[0].URL.Name), "a%20b.css");
  // A single token, so the space between the address and the media query is not stored.
  ASSERT_EQ(parser.Imports[0].Media.size(), 1u);
  EXPECT_EQ(U8(parser.Imports[0].Media[0].Name), "screen");
  EXPECT_EQ(U8(parser.Imports[1].URL.Name), "c.css");
}

TEST(CSSParser, PropertyRulesAreRecorded) {
  // Six rules, three records. The name "x" lacks the dashes, "--x --y" is two names and "--" has
  // nothing after the dashes. A rule with an acceptable name is recorded even when some of its
  // descriptors are refused.
  TCSSParser parser(
      u"@property --Brand-Color { syntax: '<color>'; inherits: false; initial-value: red }"
      u"@property --x { syntax: <length>; inherits: TRUE; initial-value: 10px !important }"
      u"@property x { syntax: '*' } @property --x --y { syntax: '*' } @property -- { }"
      u"@property --m { initial-value: { a } b; syntax: 'a'; syntax: 'b' } p { color: red }",
      true);
  // This both runs the parser and checks that the style rule after all the odd @property blocks is
  // still read, so none of them consumed too much text.
  EXPECT_EQ(DumpSheet(u"", &parser).find("p { color:red; }") != std::string::npos, true);
  ASSERT_EQ(parser.PropRegRecs.size(), 3u);
  const TCSSPropRegRec& brand = parser.PropRegRecs[0];
  // Names are stored in lower case and without the leading dashes; a lookup in PropRegRecs must
  // use that form.
  EXPECT_EQ(U8(brand.Name), "brand-color");
  EXPECT_TRUE(brand.HasSyntax);
  EXPECT_EQ(U8(brand.Syntax), "<color>");
  EXPECT_TRUE(brand.HasInherits);
  EXPECT_EQ(U8(brand.Inherits), "false");
  ASSERT_TRUE(brand.HasInitial);
  ASSERT_EQ(brand.Initial.size(), 1u);
  const TCSSPropRegRec& x = parser.PropRegRecs[1];
  // An unquoted syntax is not taken, and an initial value marked important is dropped, while the
  // inherits keyword of the same rule is still stored in lower case.
  EXPECT_FALSE(x.HasSyntax);
  EXPECT_EQ(U8(x.Inherits), "true");
  EXPECT_FALSE(x.HasInitial);
  const TCSSPropRegRec& m = parser.PropRegRecs[2];
  // The later of two syntax descriptors wins. The initial value keeps its braces as tokens, so "{
  // a } b" gives four: the opening brace, a, the closing brace and b.
  EXPECT_EQ(U8(m.Syntax), "b");
  ASSERT_EQ(m.Initial.size(), 4u);
  EXPECT_EQ(m.Initial[0].CType, ctBlockStart);
}

TEST(CSSParser, PropertySyntaxes) {
  // Components lists each part as its kind number, then the literal word if it has one, then the
  // multiplier. So "<length>+ | auto" reads "3+ 1auto". The transform list comes out as "16+"
  // without a written plus, which is also why adding "#" to it is refused.
  struct {
    const char16_t* Text;
    bool Ok;
    const char* Components;
  } cases[] = {
      {u"*", true, "*"},
      {u"<color>", true, "8"},
      {u"<length>+ | auto", true, "3+ 1auto"},
      {u" <length-percentage># ", true, "7#"},
      {u"<transform-list>", true, "16+"},
      {u"a-b_c+|<custom-ident>", true, "1a-b_c+ 2"},
      {u"<length> +", false, ""},
      {u"<transform-list>#", false, ""},
      {u"<Length>", false, ""},
      {u"1em", false, ""},
      {u"<length> |", false, ""},
      {u"| auto", false, ""},
      {u"<length", false, ""},
      {u"a.b", false, ""},
      {u"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    TCSSPropReg reg;
    EXPECT_EQ(reg.ParseSyntax(c.Text), c.Ok);
    // After a refusal the components are not looked at, so the test makes no promise about what
    // ParseSyntax leaves behind.
    if (!c.Ok) continue;
    std::string comps = reg.Universal ? "*" : "";
    for (const TCSSPropSynComp& p : reg.Components) {
      comps += (comps.empty() ? "" : " ") + std::to_string(p.Kind) + U8(p.Ident);
      // Multiplier holds the character itself, and zero means there is none; appending it
      // unchecked would put a null character into the string.
      if (p.Multiplier) comps += static_cast<char>(p.Multiplier);
    }
    EXPECT_EQ(comps, c.Components);
  }
}

TEST(CSSParser, RegistrationsAcceptValuesThatFitTheSyntax) {
  // "#" wants commas and "+" wants spaces, so "1px 2em" fits only the latter. Literal words
  // compare with case, "2.0" is not an integer, and empty input fits "*" but not "<length>".
  struct {
    const char16_t* Syntax;
    const char16_t* Value;
    bool Accepted;
  } cases[] = {
      {u"*", u"", true},          {u"<length>", u"", false},         {u"<length>#", u"1px, 2em", true},
      {u"<length>#", u"1px 2em", false}, {u"<length>+", u"1px 2em", true}, {u"<length>+ | auto", u"auto", true},
      {u"<color>", u"#abcd", true}, {u"<color>", u"#abcde", false},   {u"<integer>", u"2.0", false},
      {u"<integer>", u"2", true},   {u"auto", u"AUTO", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Syntax) + " / " + U8(c.Value));
    TCSSPropReg reg;
    // Stops the test if the syntax is refused, as Accepts would otherwise judge the value against
    // a registration that was not set up.
    ASSERT_TRUE(reg.ParseSyntax(c.Syntax));
    EXPECT_EQ(reg.Accepts(CSSValueTokens(c.Value)), c.Accepted);
  }
}

TEST(CSSParser, WebkitBoxDisplays) {
  // Kind 1 is a webkit box, 2 another valid display and 0 an invalid one. They line up with the
  // vyk-webkit-box companion in the sheet table: "yes" for "-webkit-box", "no" for "flex" and, for
  // "foo", no declaration at all.
  struct {
    const char16_t* Value;
    int32_t Kind;
  } cases[] = {
      {u"-webkit-box", 1}, {u"-WEBKIT-INLINE-BOX", 1}, {u"flex", 2},        {u"inherit", 2},
      {u"inline flow-root", 2}, {u"inline-block flow", 0}, {u"foo", 0},     {u"1", 0},
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebkitBoxDisplay(CSSValueTokens(c.Value)), c.Kind) << U8(c.Value);
}

TEST(CSSParser, ConditionalNestingIsBounded) {
  String deep;
  // One level more than allowed, and each condition is true, so only the depth can cause the drop.
  // The rule for q checks that the skipped blocks were still closed at the right brace.
  for (int i = 0; i < CSSMaxConditionalDepth + 1; ++i) deep += u"@supports (display: block) { ";
  deep += u"p { color: red }";
  for (int i = 0; i < CSSMaxConditionalDepth + 1; ++i) deep += u" }";
  deep += u" q { color: blue }";
  EXPECT_EQ(DumpSheet(deep), "q { color:blue; }");
}

TEST(CSSParser, MediaNestingIsBounded) {
  auto nested = [](int Depth) {
    String text;
    for (int i = 0; i < Depth; ++i) text += u"@media print { ";
    text += u"p { color: red }";
    for (int i = 0; i < Depth; ++i) text += u" }";
    return text + u" q { color: blue }";
  };
  // Exactly at the limit the rule is kept. The dump names print once however deep the nesting is,
  // because a section points only to its innermost media set.
  EXPECT_EQ(DumpSheet(nested(CSSMaxMediaNesting)), "p { color:red; } @media print\nq { color:blue; }");
  EXPECT_EQ(DumpSheet(nested(CSSMaxMediaNesting + 1)), "q { color:blue; }");
}

TEST(CSSParser, ScopeSubstitutionIsBounded) {
  String start, amps;
  for (int i = 0; i < 50; ++i) start += u"a ";
  for (int i = 0; i < 100; ++i) amps += u"& ";
  String text;
  // Nested scopes add up: ten starts of 50 compounds put 500 in front of each selector inside.
  // Replacing each of the 100 "&" with that chain would give some 50,000 compounds, which is the
  // growth the limit has to stop.
  for (int i = 0; i < 10; ++i) text += u"@scope (" + start + u") { ";
  text += amps + u"{ color: red } b { color: blue }";
  for (int i = 0; i < 10; ++i) text += u" }";
  TCSSParser parser(text, true);
  int32_t selectors = 0, longest = 0;
  while (parser.ReadRule())
    for (int32_t i = 0; i < parser.Section->Selectors.Count(); ++i) {
      ++selectors;
      int32_t compounds = 0;
      // Next links one compound to the following one in the chain, so the walk measures the
      // selector's length.
      for (const TCSSSelector* c = parser.Section->Selectors.Items(i); c; c = c->Next.get()) ++compounds;
      longest = std::max(longest, compounds);
    }
  // The "&" rule is dropped; "b" keeps the whole scope in front of it.
  EXPECT_EQ(selectors, 1);
  // The 500 compounds of the scopes plus "b" itself.
  EXPECT_EQ(longest, 501);
}

// The rules of a text that keep declarations, as the sheet files them: each selector with
// its weight, then the declarations and the media set.
std::string DumpRules(const String& Text) {
  TCSSParser parser(Text, true);
  std::string out;
  for (int guard = 0; guard < 1000 && parser.ReadRule(); ++guard) {
    const TCSSSection* s = parser.Section;
    // Unlike DumpSheet, this leaves out rules without declarations, so a parent that only wraps
    // nested rules does not show up in the expected text.
    if (s->Values.empty()) continue;
    std::string line;
    for (int32_t i = 0; i < s->Selectors.Count(); ++i)
      line += (i ? ", " : "") + U8(SelectorToText(s->Selectors.Items(i))) + "/" +
              std::to_string(s->Selectors.Items(i)->CalcWeight());
    line += " {";
    for (const TCSSValue& v : s->Values) {
      line += " " + U8(v.NameToken.Name) + ":";
      for (size_t i = 0; i < v.Tokens.size(); ++i) line += (i ? " " : "") + U8(v.Tokens[i].Name);
      line += ";";
    }
    line += " }";
    if (s->MediaSet != CSSDefaultMediaSet()) line += " @media " + MediaText(s->MediaSet);
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

// Rules nested in style rules (CSS Nesting): each a rule of its own, in source order
// between its parent's declarations, its selectors joined with the parent's; "&" weighs
// as the heaviest parent selector.
TEST(CSSParser, ReadsNestedRules) {
  // The number after each slash is the weight: 1 for a type, 16 for a class, 256 for an id. With
  // the parent ".a, #b", the nested "i" weighs 257 on both lines, since "&" counts as the id even
  // where the text reads ".a i". A parent whose declarations are split by a nested rule comes back
  // as a second section with the same selector, which keeps the source order intact.
  const TSheetCase cases[] = {
      {u".a { color: red; .b { color: blue } width: 1px }",
       ".a/16 { color:red; }\n.a .b/32 { color:blue; }\n.a/16 { width:1px; }"},
      {u".a { &:hover { color: red } &.b { color: blue } .c & { color: green } }",
       ".a:Hover/32 { color:red; }\n.a.b/32 { color:blue; }\n.c .a/32 { color:green; }"},
      {u"ul { > li { color: red } + p { color: blue } ~ q { color: green } }",
       "ul>li/2 { color:red; }\nul+p/2 { color:blue; }\nul~q/2 { color:green; }"},
      {u"div { a:hover { color: red } span p { color: blue } }", "div a:Hover/18 { color:red; }\ndiv span p/3 { color:blue; }"},
      {u".a, #b { & i { color: red } }", ".a i/257, #b i/257 { color:red; }"},
      {u".a, #b { color: red; i { color: blue } }", ".a/16, #b/256 { color:red; }\n.a i/257, #b i/257 { color:blue; }"},
      {u".a { .b { .c { color: red } } }", ".a .b .c/48 { color:red; }"},
      {u".a { .b, .c { color: red } }", ".a .b/32, .a .c/32 { color:red; }"},
      {u":not(.dark) { pre code.x { display: block } }", ":not(.dark) pre code.x/18 { display:block; vyk-webkit-box:no; }"},
      // Conditional rules inside: their declarations apply where the style rule does.
      {u"div { @media print { color: red; span { color: blue } } width: 1px }",
       "div/1 { color:red; } @media print\ndiv span/2 { color:blue; } @media print\ndiv/1 { width:1px; }"},
      {u"div { @supports (display: grid) { color: red } @supports (display: nonsense) { color: blue } }",
       "div/1 { color:red; }"},
      // Other at-rules are dropped with their blocks; a custom property's braces stay in it.
      {u".a { @font-face { font-family: x } color: red }", ".a/16 { color:red; }"},
      {u".a { --x: { b: c }; color: red }", ".a/16 { color:red; }"},
      {u".a { { color: blue } color: red }", ".a/16 { color:red; }"},
      // A rule whose selector is malformed drops what is nested in it too.
      {u".a[x=] { .b { color: red } color: blue } p { color: green }", "p/1 { color:green; }"},
      // Outside style rules nothing changes: @page margin boxes end the block.
      {u"@page { margin: 1in; @top-center { content: none } size: A4 }", "@page/1 { margin:1in; }"},
      {u"@keyframes k { from { width: 0 } } p { color: red }", "from/1 { width:0; }\np/1 { color:red; }"},
  };
  for (const TSheetCase& c : cases) EXPECT_EQ(DumpRules(c.Text), c.Dump) << U8(c.Text);
}

TEST(CSSParser, NestingIsBounded) {
  // Too deep: the innermost rule is dropped, what follows is read.
  auto nested = [](int Rules) {
    String text;
    for (int i = 0; i < Rules; ++i) text += u"a { ";
    text += u"color: red";
    for (int i = 0; i < Rules; ++i) text += u" }";
    return text + u" q { color: blue }";
  };
  const std::string deepest = DumpRules(nested(CSSMaxNestingDepth));
  // The selector is a long chain of "a", so the text before the first slash is skipped. Each "a"
  // weighs 1, and the weight 64 therefore also confirms how many levels were joined.
  EXPECT_EQ(deepest.substr(deepest.find('/')), "/64 { color:red; }\nq/1 { color:blue; }");
  // The outer rules hold no declarations of their own, so once the innermost is dropped only q is
  // left to print.
  EXPECT_EQ(DumpRules(nested(CSSMaxNestingDepth + 1)), "q/1 { color:blue; }");
  // Wide lists multiply: a nested rule keeps at most so many selectors.
  String wide = u"p { color: red } ";
  // Three levels of 40 selectors would multiply to 64,000 combinations. The names are built from
  // the level and i % 26, so at the first level i = 27 gives ".cab", the same as i = 1.
  for (int level = 0; level < 3; ++level) {
    for (int i = 0; i < 40; ++i) wide += (i ? u", .c" : u".c") + String(1, char16_t(u'a' + level)) + String(1, char16_t(u'a' + i % 26));
    wide += u" { ";
  }
  wide += u"color: red";
  for (int level = 0; level < 3; ++level) wide += u" }";
  TCSSParser parser(wide, true);
  size_t most = 0;
  while (parser.ReadRule()) most = std::max(most, size_t(parser.Section->Selectors.Count()));
  // Equality, not an upper bound: it shows that the list is filled up to the limit and then cut,
  // not dropped as a whole.
  EXPECT_EQ(most, CSSMaxNestedSelectors);
}

TEST(CSSParser, DeclarationTextsReadAlone) {
  TCSSParser parser(u"color: red; margin: 0 !important; }", true);
  // No ReadRule call has made a section here, so the caller has to supply one before
  // ReadDeclarations can store anything. The closing brace in the text ends the list.
  parser.Section = new TCSSSection();
  parser.ReadDeclarations();
  ASSERT_EQ(parser.Section->Values.size(), 2u);
  EXPECT_TRUE(parser.Section->Values[1].Important);
}

// A declaration list read alone (a style attribute's text), one line per declaration.
std::string DumpDeclarations(const String& Text) {
  TCSSParser parser(Text, true);
  parser.Section = new TCSSSection();
  parser.ReadDeclarations();
  std::string out;
  for (const TCSSValue& v : parser.Section->Values) {
    out += U8(v.NameToken.Name) + ":";
    // Each token is preceded by a space, so the format is "z: 1 x;" where DumpSheet would write
    // "z:1 x;". Expected texts cannot be shared between the two.
    for (const TCSSToken& t : v.Tokens) out += " " + U8(t.Name);
    if (v.Important) out += " !important";
    out += ";";
  }
  return out;
}

// Where the parser's own rules read otherwise than CSS Syntax does, kept: a "!" is never
// part of a value and "!important" may stand anywhere in it, and an at-rule in a
// declaration list is skipped to the next ";" or "}", so a block of its own ends the
// list there.
TEST(CSSParser, DeclarationListsKeepTheirOwnRules) {
  // In "@media screen { div{;}} a:b;;" the skip stops at the semicolon inside div, and the brace
  // after it ends the list, so a:b is not reached. In the @import row each skip ends at a
  // semicolon or at the end of the text, so a:b survives.
  const TSheetCase cases[] = {
      {u"z:x!;a:b", "z: x;a: b;"},
      {u"z: 9000 !important!", "z: 9000 !important;"},
      {u"z: 1 !important x; y: 2 !foo", "z: 1 x !important;y: 2 foo;"},
      {u"@media screen { div{;}} a:b;;", ""},
      {u"a:b; @media print { c:d } e:f", "a: b;"},
      {u"@import 'foo.css'; a:b; @import 'bar.css'", "a: b;"},
  };
  for (const TSheetCase& c : cases) EXPECT_EQ(DumpDeclarations(c.Text), c.Dump) << U8(c.Text);
}

TEST(CSSParser, ReadTokensKeepsEverything) {
  TCSSParser parser(u"a /* c */ b ", true);
  TCSSTokens tokens;
  parser.ReadTokens(tokens);
  // The six are a, space, comment, space, b, space. The spaces on either side of the comment stay
  // separate tokens, and the trailing one is kept too.
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[2].CType, ctComment);
  EXPECT_EQ(tokens[5].CType, ctSpace);
}

}  // namespace
}  // namespace vyk::tests
