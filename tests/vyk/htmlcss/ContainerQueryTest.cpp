/*
 * Checks container queries at three depths: tokens, parsed preludes evaluated against a context or
 * a node, and whole documents whose @container rules recolour an element. Sizes come from data
 * attributes instead of a layout, so a document test has to parse the markup, set the sizes, add
 * the sheet and restyle before it reads a value. The table of rules sees the outcome only as a
 * colour. The other tests call ParseContainerPrelude themselves, where null means nothing usable
 * was found, and pass the result to EvalCQCondition with hand-filled sizes or to
 * MatchContainerPrelude with an element.
 */
#include "vyk/htmlcss/ContainerQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {
namespace {

using platform::StringToUtf8;

// A document whose elements carry their laid-out inner sizes in data-w and data-h: the
// document parses, the sizes are set as a layout would leave them, and the document is
// styled again with Css added, as it restyles when container sizes change.
struct CQDocument {
  // The document is built without Css, so the container rules first meet elements that already
  // have their sizes. RestyleAll comes last because the styles computed while building the
  // document know neither the sizes nor the added sheet.
  CQDocument(const String& Html, const String& Css) : Doc(Html) {
    // The document itself as a layout leaves it: as large as its viewport.
    Doc.Doc->InnerWidth = float(Doc.Doc->ClientWidth);
    Doc.Doc->InnerHeight = float(Doc.Doc->ClientHeight);
    for (THtNode* n = Doc.Doc.get(); n; n = n->NextNode()) {
      TStyledHTMLNode* e = HtAsStyledNode(n);
      // Nodes without a styled element or without attributes carry no sizes and are passed over.
      if (!e || !n->Attributes()) continue;
      const String w = n->GetAttribute(u"data-w"), h = n->GetAttribute(u"data-h");
      // An element without the attribute keeps the size it had, which the test of unlaid
      // containers relies on. std::stof throws on text that does not start with a number, so the
      // attributes must be numeric.
      if (!w.empty()) e->InnerWidth = std::stof(StringToUtf8(w));
      if (!h.empty()) e->InnerHeight = std::stof(StringToUtf8(h));
    }
    if (!Css.empty()) Doc.Doc->ParseStyles(Css);
    Doc.RestyleAll();
  }
  TStyledHTMLNode* ById(std::u16string_view Id) { return Doc.ById(Id); }
  // Holds the parsed document in a member that is also called Doc, hence doc.Doc.Doc in the tests.
  TComputedDocument Doc;
};

struct CQCase {
  const char16_t* Html;
  // The @container rules; each sets #t's colour to red when it applies.
  const char16_t* Css;
  // False means #t stayed blue, which looks the same whether the condition failed or the whole
  // rule was dropped as invalid.
  bool Applies;
};

std::ostream& operator<<(std::ostream& os, const CQCase& c) {
  return os << StringToUtf8(c.Html) << " | " << StringToUtf8(c.Css);
}

class ContainerRuleTable : public testing::TestWithParam<CQCase> {};

TEST_P(ContainerRuleTable, AppliesByTheNearestContainer) {
  const CQCase& c = GetParam();
  // The blue rule has the same weight as the red one in the row and stands before it, so red wins
  // by order exactly when the container rule applies. The row's Css must therefore be appended
  // after this text.
  const String base = u".s { container-type: size } .i { container-type: inline-size } #t { color: blue } ";
  CQDocument doc(c.Html, base + c.Css);
  TStyledHTMLNode* t = doc.ById(u"t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ComputedValue(t, u"color"), c.Applies ? "FFFF0000" : "FF0000FF");
}

// Both arguments must be u"" literals, since they are joined to the markup at compile time. The
// attribute values are unquoted, so an argument with a space in it would be cut short.
#define SIZED(w, h) u"<div class=s data-w=" w u" data-h=" h u"><p id=t>x</p></div>"

// Without a font size of its own the container counts 16px to the em: calc(100px + 2em) is 132, so
// a width of 133 passes and 132 does not. At 20px, 10em is 200 and 199 fails. A height query
// passes over the inline-size container and is answered by the outer one's 100, while a width
// query stops at the inner 500. A name alone matches a container of no type, but name and size
// together need a size container. The sum without spaces around its plus, the percentage and the
// cqw unit are not accepted lengths.
const CQCase kRuleCases[] = {
    // Widths at the boundary; 400.005 rounds to 400 (a multiple of 1/64).
    {SIZED(u"401", u"10"), u"@container (width > 400px) { #t { color: red } }", true},
    {SIZED(u"400", u"10"), u"@container (width > 400px) { #t { color: red } }", false},
    {SIZED(u"400.005", u"10"), u"@container (width > 400px) { #t { color: red } }", false},
    {SIZED(u"400", u"10"), u"@container (width >= 400px) { #t { color: red } }", true},
    {SIZED(u"400", u"10"), u"@container (400px <= width) { #t { color: red } }", true},
    {SIZED(u"500", u"10"), u"@container (400px < width < 600px) { #t { color: red } }", true},
    {SIZED(u"600", u"10"), u"@container (400px < width < 600px) { #t { color: red } }", false},
    {SIZED(u"300", u"10"), u"@container (max-width: 300px) { #t { color: red } }", true},
    {SIZED(u"300", u"10"), u"@container (width: 300px) { #t { color: red } }", true},
    {SIZED(u"300", u"10"), u"@container (width) { #t { color: red } }", true},
    {SIZED(u"0", u"10"), u"@container (width) { #t { color: red } }", false},
    {SIZED(u"300", u"10"), u"@container not (width > 400px) { #t { color: red } }", true},
    {SIZED(u"300", u"10"), u"@container (width > 100px) and (height < 20px) { #t { color: red } }", true},
    {SIZED(u"300", u"30"), u"@container (width > 100px) and (height < 20px) { #t { color: red } }", false},
    {SIZED(u"30", u"30"), u"@container (width > 100px) or (height < 40px) { #t { color: red } }", true},
    // Inline-size against height: an inline-size container answers only inline queries.
    {u"<div class=s data-w=50 data-h=100><div class=i data-w=500><p id=t>x</p></div></div>",
     u"@container (height > 50px) { #t { color: red } }", true},
    {u"<div class=s data-w=50 data-h=100><div class=i data-w=500><p id=t>x</p></div></div>",
     u"@container (width > 100px) { #t { color: red } }", true},
    {u"<div class=i data-w=500 data-h=100><p id=t>x</p></div>", u"@container (height > 50px) { #t { color: red } }",
     false},
    {u"<div class=i data-w=500><p id=t>x</p></div>", u"@container (inline-size > 100px) { #t { color: red } }", true},
    // Orientation and aspect ratio of a square.
    {SIZED(u"100", u"100"), u"@container (orientation: portrait) { #t { color: red } }", true},
    {SIZED(u"100", u"100"), u"@container (orientation: landscape) { #t { color: red } }", false},
    {SIZED(u"100", u"100"), u"@container (aspect-ratio > 1/1) { #t { color: red } }", false},
    {SIZED(u"160", u"90"), u"@container (aspect-ratio: 16/9) { #t { color: red } }", true},
    {SIZED(u"100", u"100"), u"@container (aspect-ratio: 16/0) { #t { color: red } }", false},
    // em counts against the container's font size.
    {u"<div class=s style='font-size: 20px' data-w=200 data-h=1><p id=t>x</p></div>",
     u"@container (min-width: 10em) { #t { color: red } }", true},
    {u"<div class=s style='font-size: 20px' data-w=199 data-h=1><p id=t>x</p></div>",
     u"@container (min-width: 10em) { #t { color: red } }", false},
    {SIZED(u"160", u"1"), u"@container (min-width: 10em) { #t { color: red } }", true},
    {SIZED(u"133", u"1"), u"@container (width > calc(100px + 2em)) { #t { color: red } }", true},
    {SIZED(u"132", u"1"), u"@container (width > calc(100px + 2em)) { #t { color: red } }", false},
    {SIZED(u"500", u"1"), u"@container (width > calc(100px+2em)) { #t { color: red } }", false},
    {SIZED(u"500", u"1"), u"@container (width > 50%) { #t { color: red } }", false},
    {SIZED(u"500", u"1"), u"@container (width > 10cqw) { #t { color: red } }", false},
    // An unknown part never matches; another condition decides.
    {SIZED(u"500", u"1"), u"@container card (foo), (width > 1px) { #t { color: red } }", true},
    {SIZED(u"500", u"1"), u"@container (foo) { #t { color: red } }", false},
    // Names: exact, whatever the container type.
    {u"<div style='container-name: card'><p id=t>x</p></div>", u"@container card { #t { color: red } }", true},
    {u"<div style='container-name: card'><p id=t>x</p></div>", u"@container Card { #t { color: red } }", false},
    {u"<div style='container-name: card'><p id=t>x</p></div>",
     u"@container card (width > 1px) { #t { color: red } }", false},
    {u"<div class=s style='container-name: a' data-w=500 data-h=1><div class=s data-w=5 data-h=1><p id=t>x</p>"
     u"</div></div>",
     u"@container a (width > 100px) { #t { color: red } }", true},
    {u"<div style='container-name: none'><p id=t>x</p></div>", u"@container none { #t { color: red } }", false},
    {u"<div style='container-name: unset'><p id=t>x</p></div>", u"@container unset { #t { color: red } }", false},
    // style() tests.
    {u"<div style='--theme: dark'><p id=t>x</p></div>", u"@container style(--theme: dark) { #t { color: red } }",
     true},
    {u"<div style='--theme:  dark '><p id=t>x</p></div>",
     u"@container style(--theme: /* c */ dark ) { #t { color: red } }", true},
    {u"<div style='--theme: light'><p id=t>x</p></div>", u"@container style(--theme: dark) { #t { color: red } }",
     false},
    {u"<div style='--theme: light'><p id=t>x</p></div>", u"@container style(--theme) { #t { color: red } }", true},
    {u"<div><p id=t>x</p></div>", u"@container style(--theme) { #t { color: red } }", false},
    {u"<div style='--Theme: dark'><p id=t>x</p></div>", u"@container style(--THEME: dark) { #t { color: red } }",
     true},
    // Mixing and with or at one level drops the rule.
    {SIZED(u"500", u"500"), u"@container (width > 1px) and (height > 1px) or (width > 2px) { #t { color: red } }",
     false},
    // Nested rules: both preludes must match, each searching from the parent.
    {u"<div style='container-name: outer'><div class=s data-w=500 data-h=1><p id=t>x</p></div></div>",
     u"@container outer { @container (width > 100px) { #t { color: red } } }", true},
    {u"<div style='container-name: other'><div class=s data-w=500 data-h=1><p id=t>x</p></div></div>",
     u"@container outer { @container (width > 100px) { #t { color: red } } }", false},
    {u"<div style='container-name: outer'><div class=s data-w=50 data-h=1><p id=t>x</p></div></div>",
     u"@container outer { @container (width > 100px) { #t { color: red } } }", false},
    // A table cell cannot be a size container; no container at all matches nothing.
    {u"<div class=s style='display: table-cell' data-w=500 data-h=1><p id=t>x</p></div>",
     u"@container (width > 1px) { #t { color: red } }", false},
    {u"<div data-w=500><p id=t>x</p></div>", u"@container (width > 1px) { #t { color: red } }", false},
    // The element is not its own container.
    {u"<p id=t class=s data-w=500 data-h=1>x</p>", u"@container (width > 1px) { #t { color: red } }", false},
};

// With this prefix the filter ContainerQuery* picks up the table rows together with the plain
// tests below.
INSTANTIATE_TEST_SUITE_P(ContainerQuery, ContainerRuleTable, testing::ValuesIn(kRuleCases));

TEST(ContainerQuery, ParsesConditionsAndRanges) {
  auto p = ParseContainerPrelude(u"card (400px < width <= 50em), (orientation: portrait) and (min-height: 1in)");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Conditions.size(), 2u);
  const THtCQCondition& first = *p->Conditions[0];
  EXPECT_EQ(StringToUtf8(first.Name), "card");
  EXPECT_TRUE(first.Valid);
  EXPECT_EQ(first.Axes, CQAxisBit(cqaInline));
  ASSERT_NE(first.Root, nullptr);
  EXPECT_EQ(first.Root->Kind, cqkSize);
  EXPECT_EQ(first.Root->OpCount, 2);
  // The value stands left of the feature in 400px < width, so the operator is turned round and
  // stored as width > 400px. The second half is already in that order and keeps its <=.
  EXPECT_EQ(first.Root->Ops[0], cqoGreater);
  EXPECT_EQ(first.Root->Ops[1], cqoLessEqual);
  EXPECT_EQ(StringToUtf8(first.Root->Vals[1].UnitName), "em");
  const THtCQCondition& second = *p->Conditions[1];
  // Orientation needs both sides of the box, so the condition asks for both axes although
  // min-height alone needs just the block axis.
  EXPECT_EQ(second.Axes, CQAxisBit(cqaInline) | CQAxisBit(cqaBlock));
  ASSERT_EQ(second.Root->Kind, cqkAnd);
  EXPECT_EQ(second.Root->Kids[1]->Ops[0], cqoGreaterEqual);

  auto style = ParseContainerPrelude(u"style(--Theme:  dark red  )");
  ASSERT_NE(style, nullptr);
  const THtCQNode& s = *style->Conditions[0]->Root;
  // The name is kept in lower case without its dashes, and the value is trimmed at both ends with
  // its inner space left in.
  EXPECT_EQ(StringToUtf8(s.StyleName), "theme");
  EXPECT_EQ(StringToUtf8(s.StyleValue), "dark red");
  EXPECT_TRUE(s.StyleHasValue);
  EXPECT_TRUE(style->Conditions[0]->HasStyle);
  EXPECT_EQ(style->Conditions[0]->Axes, 0);
}

TEST(ContainerQuery, InvalidPreludesAreNull) {
  // Null needs all conditions of the list to fail, as in the last entry, or a fault in the list
  // itself, such as a trailing comma. The others cover reserved names, and mixed with or, ranges
  // whose two signs point opposite ways, min- on a feature without a range, max- without a value,
  // and a length other than 0 without a unit.
  const char16_t* invalid[] = {
      u"",
      u"none",
      u"initial (width > 1px)",
      u"revert-layer",
      u"(width > 1px) and (height > 1px) or (width > 2px)",
      u"(aspect-ratio: 16/0)",
      u"(foo)",
      u"(width > calc(100px+2em))",
      u"(width > 50%)",
      u"(width > 10cqw)",
      u"(width > 10)",
      u"(min-orientation: portrait)",
      u"(max-width)",
      u"(10px < width > 20px)",
      u"(width > 1px),",
      u"a b",
      u"(width > 1px) and",
      u"not not (width > 1px)",
      u"(bar), style(-x)",
  };
  for (const char16_t* text : invalid) EXPECT_EQ(ParseContainerPrelude(text), nullptr) << StringToUtf8(text);
  // The last entry has one unknown and one usable condition, which is enough for a result.
  const char16_t* valid[] = {u"card", u"(width > 0)", u"(width > calc((1px + 2px) * 3))", u"(not (width > 1px))",
                             u"(width > 1e1px)", u"(height <= calc(10px / 2))", u"style(--x)",
                             u"style(--x), (bar)"};
  for (const char16_t* text : valid) EXPECT_NE(ParseContainerPrelude(text), nullptr) << StringToUtf8(text);
}

TEST(ContainerQuery, DeepNestingIsUnknown) {
  // The plain first condition keeps the result from being null, which a prelude with nothing but
  // unknown conditions gives, so that HasUnknown can be read on the second.
  String text = u"(width > 1px), ";
  for (int i = 0; i < 65; ++i) text += u"(";
  text += u"width > 1px";
  for (int i = 0; i < 65; ++i) text += u")";
  auto p = ParseContainerPrelude(text);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Conditions[0]->HasUnknown);
  EXPECT_TRUE(p->Conditions[1]->HasUnknown);
  // 64 levels still parse.
  String ok;
  // The count includes the parentheses of the width test itself, so 64 is the deepest text that is
  // still read and 65 the first that is not.
  for (int i = 0; i < 64; ++i) ok += u"(";
  ok += u"width > 1px";
  for (int i = 0; i < 64; ++i) ok += u")";
  auto q = ParseContainerPrelude(ok);
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->Conditions[0]->HasUnknown);
}

TEST(ContainerQuery, TokenizerNumbers) {
  const std::pair<const char16_t*, double> cases[] = {
      {u"1e3", 1000}, {u".5", 0.5}, {u"+2", 2}, {u"-1.25", -1.25}, {u"1e-2", 0.01},
      {u"1e999", 1e290}, {u"123456789012345678901", 1.2345678901234568e20},
  };
  for (const auto& [text, value] : cases) {
    const TCQToks t = CQTokenize(text);
    ASSERT_EQ(t.size(), 1u) << StringToUtf8(text);
    EXPECT_EQ(t[0].Kind, tkNum);
    // The tolerance is relative, since the values run from 0.01 to 1e290, the figure 1e999 is held
    // to.
    EXPECT_NEAR(t[0].Num, value, std::abs(value) * 1e-12) << StringToUtf8(text);
  }
  const TCQToks t = CQTokenize(u"10px 5% <= a( 'x' /* c */");
  // The comment yields a whitespace token of its own, hence two in a row at the end. A function
  // token takes its opening parenthesis with it.
  const TCQTokKind kinds[] = {tkDim, tkWs, tkPct, tkWs, tkLe, tkWs, tkFunc, tkWs, tkStr, tkWs, tkWs};
  ASSERT_EQ(t.size(), std::size(kinds));
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].Kind, kinds[i]) << i;
  EXPECT_EQ(StringToUtf8(t[0].Text), "px");
}

TEST(ContainerQuery, EvaluatesAgainstAContext) {
  // The figures make most rows land exactly on 800 or 600: 40rem is 40 times 20, 80em is 80 times
  // 10, 160ch counts half the font size and is 160 times 5, and 120svh is 1.2 times 500. A
  // division by zero parses but compares false, while an overflowing product still compares as a
  // huge length of its sign.
  THtCQContext c;
  c.InlineSize = 800;
  c.BlockSize = 600;
  c.FontSize = 10;
  c.RootFontSize = 20;
  c.ViewportWidth = 1000;
  c.ViewportHeight = 500;
  const std::pair<const char16_t*, bool> cases[] = {
      {u"(width = 40rem)", true},
      {u"(width = 80em)", true},
      {u"(width = 160ch)", true},
      {u"(width < 81vw)", true},
      {u"(width < 79dvw)", false},
      {u"(height = 120svh)", true},
      {u"(width = 80vmax)", true},
      {u"(height = 600px)", true},
      {u"(orientation: landscape)", true},
      {u"(aspect-ratio: 4/3)", true},
      {u"(width = calc(1000px - 20em))", true},
      {u"(width < calc(1px / 0))", false},
      {u"(width < calc(1e200px * 1e200))", true},
      {u"(width > calc(-1e200px * 1e200))", true},
  };
  for (const auto& [text, expected] : cases) {
    auto p = ParseContainerPrelude(text);
    ASSERT_NE(p, nullptr) << StringToUtf8(text);
    EXPECT_EQ(EvalCQCondition(p->Conditions[0].get(), c, nullptr, nullptr), expected) << StringToUtf8(text);
  }
  // Without a style test every style() is false.
  auto s = ParseContainerPrelude(u"style(--x)");
  EXPECT_FALSE(EvalCQCondition(s->Conditions[0].get(), c, nullptr, nullptr));
  EXPECT_FALSE(EvalCQCondition(nullptr, c, nullptr, nullptr));
}

TEST(ContainerQuery, PseudoElementsMayUseTheElementItself) {
  CQDocument doc(u"<div data-w=10 data-h=10 class=s><p id=t class=s data-w=500 data-h=5>x</p></div>",
                 u".s { container-type: size }");
  TStyledHTMLNode* t = doc.ById(u"t");
  ASSERT_NE(t, nullptr);
  auto p = ParseContainerPrelude(u"(width > 100px)");
  // With true the search starts at t itself, which is 500 wide; with false it starts at the
  // parent, whose 10 fails the test.
  EXPECT_TRUE(MatchContainerPrelude(p.get(), t, true));
  EXPECT_FALSE(MatchContainerPrelude(p.get(), t, false));
  EXPECT_FALSE(MatchContainerPrelude(p.get(), nullptr, true));
}

TEST(ContainerQuery, UnlaidContainerMeasuresZeroUnderASizedParentElseTheViewport) {
  CQDocument doc(u"<div id=a data-w=300><div id=c class=s><p id=t>x</p></div></div>"
                 u"<div id=b><div id=d class=s><p id=u>x</p></div></div>",
                 u".s { container-type: size }");
  TStyledHTMLNode* t = doc.ById(u"t");
  TStyledHTMLNode* u = doc.ById(u"u");
  ASSERT_TRUE(t && u);
  // Neither c nor d has a size attribute. The parent of c has a width of 300, so c measures 0; the
  // parent of d has none, so d falls back to the viewport. The second argument picks the width
  // when true and the height when false.
  EXPECT_EQ(t->ContainerSize(doc.ById(u"c"), true), 0);
  // The viewport, as the document's layout driver sets it.
  doc.Doc.Doc->FViewport = {0, 0, 640, 480};
  // No restyle follows the change of viewport, so the size is worked out at the time of the call.
  EXPECT_EQ(u->ContainerSize(doc.ById(u"d"), true), 640);
  EXPECT_EQ(u->ContainerSize(doc.ById(u"d"), false), 480);
  auto wide = ParseContainerPrelude(u"(width > 600px) and (height < 500px)");
  EXPECT_TRUE(MatchContainerPrelude(wide.get(), u, false));
  EXPECT_FALSE(MatchContainerPrelude(wide.get(), t, false));
  EXPECT_EQ(CQStyleAborts(), 0);
}

TEST(ContainerQuery, StyleTestsOnTwoThreadsKeepTheirOwnMemo) {
  // Each thread matches against its own styled document; the memo state is per thread.
  CQDocument dark(u"<div style='--theme: dark'><p id=t>x</p></div>", u"");
  CQDocument light(u"<div style='--theme: light'><p id=t>x</p></div>", u"");
  auto query = ParseContainerPrelude(u"style(--theme: dark) and style(--theme), style(--theme: dark)");
  ASSERT_NE(query, nullptr);
  int darkHits = 0, lightHits = 0;
  // The query is shared and only read here, while each thread has its own document and counter, so
  // the test itself needs no lock.
  auto run = [&](CQDocument& Doc, int& Hits) {
    TStyledHTMLNode* t = Doc.ById(u"t");
    for (int i = 0; i < 200; ++i)
      if (MatchContainerPrelude(query.get(), t, false)) ++Hits;
  };
  // std::thread copies its arguments, so std::ref is needed for run to reach the originals.
  std::thread a(run, std::ref(dark), std::ref(darkHits));
  std::thread b(run, std::ref(light), std::ref(lightHits));
  // Both joins must come before the counters are read; they also make the threads' writes visible
  // here.
  a.join();
  b.join();
  EXPECT_EQ(darkHits, 200);
  EXPECT_EQ(lightHits, 0);
  EXPECT_EQ(CQStyleAborts(), 0);
}

}  // namespace
}  // namespace vyk::tests
