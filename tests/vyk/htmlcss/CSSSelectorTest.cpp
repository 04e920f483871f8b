// Selectors: reading, weights, text forms that read back, and matching against trees
// the HTML parser builds.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlcss/SelectorFixture.h"

namespace vyk::tests {

HT_NODE_CLASS_IMPL(TFixtureNode, TStyledHTMLNode);

namespace {

// ---- reading, weights and text forms

struct TSelectorCase {
  const char16_t* Text;
  // A type counts 1, a class, attribute or pseudo-class 16, an id 256: "ul > li[title]" gives 1 +
  // 1 + 16 = 18. "*" and the contents of :not() add nothing. A repeated class counts again (".a.a"
  // is 32), a repeated pseudo-class does not.
  int32_t Weight;
  // The expected SelectorToText() in UTF-8. Pseudo-classes come out under the engine's own names
  // and formulas in their shortest form, so "odd" is written as 2n+1.
  const char* Written;
  // The text form reads back to an equivalent selector rather than the same: an empty
  // compound comes back as "*".
  bool Equivalent = false;
};

const TSelectorCase kSelectorCases[] = {
    {u"p", 1, "p"},
    {u".a", 16, ".a"},
    {u"p.a:hover", 33, "p.a:Hover"},
    {u"#x", 256, "#x"},
    {u"div p", 2, "div p"},
    {u"ul > li[title]", 18, "ul>li[title]"},
    {u".a.a", 32, ".a.a"},
    {u"p::before", 17, "p:Before"},
    {u"div > p + span", 3, "div>p+span"},
    {u"h1 ~ p", 2, "h1~p"},
    {u"A.Foo", 17, "a.Foo"},
    {u"*", 0, "*"},
    {u"*.a", 16, "*.a"},
    {u"li:nth-child(2n+1)", 17, "li:NthChild(2n+1)"},
    {u"li:nth-child( odd )", 17, "li:NthChild(2n+1)"},
    {u"li:nth-of-type(even)", 17, "li:NthOfType(2n)"},
    {u"li:nth-child(-n + 3)", 17, "li:NthChild(-n+3)"},
    {u"li:nth-child(2n-1)", 17, "li:NthChild(2n-1)"},
    {u"li:nth-child(-1)", 17, "li:NthChild(-1)"},
    {u"li:nth-child(foo)", 17, "li:NthChild(0)"},
    {u"p:first-child:FIRST-CHILD", 17, "p:FirstChild"},
    {u"p:not(.a, .b)", 1, "p:not(.a):not(.b)"},
    {u"p:not(>a)", 1, "p:not(*)", true},
    {u"p:not(div > .x[lang])", 1, "p:not(div>.x[lang])"},
    {u"[lang|=en]", 16, "[lang|=\"en\"]"},
    {u"input[type=TEXT i]", 17, "input[type=\"TEXT\" i]"},
    {u"a[href^='http'][href$=\".pdf\"]", 33, "a[href^=\"http\"][href$=\".pdf\"]"},
    {u"[title~=\"a\\\"b\"]", 16, "[title~=\"a\\\"b\"]"},
    {u"[a!=b]", 16, "[=]"},
    {u"p:is(.a)", 17, "p:Unknown"},
    {u"@page :first", 17, "@page :Unknown"},
    {u"50%", 1, "50%"},
    {u"#Ab.cD", 272, "#Ab.cD"},
    {u"p foo(x)", 17, "p [foo\\28 x\\29 ]"},
    // "+" before a number is its sign: a space keeps the combinator (before: "1e3 +.5e").
    {u"1e3 + .5e", 2, "1e3 + .5e"},
    // "1." is no longer one number, so the tag reads back unescaped (before: "\\31 .a").
    {u"\\31 .a", 17, "1.a"},
    {u"p.\\9 ", 17, "p.\\20 "},
    // "-." starts no number before a letter (before: "\\2d .png").
    {u"\\-.png", 17, "-.png"},
    {u".\\-.a", 32, ".\\2d .a"},
    {u"p:not(\\31 .a)", 1, "p:not(\\31 .a)"},
    {u"p:not(\\32x)", 1, "p:not(\\32 x)"},
    {u"- ~ .5", 2, "- ~.5"},
    // Letters past U+007F are name letters (before: ".caf" and a delimiter).
    {u".caf\u00E9", 16, ".caf\xC3\xA9"},
    {u"\\feff  a", 2, "\\feff  a"},
};

TEST(CSSSelector, ReadsWeighsAndWritesTheTable) {
  for (const TSelectorCase& c : kSelectorCases) {
    SCOPED_TRACE(U8(c.Text));
    TReadSelectors read(c.Text);
    // First() is used right after this, so a prelude that gave no selector has to end the test
    // here.
    ASSERT_EQ(read.Count(), 1);
    const TCSSSelector* s = read.First();
    EXPECT_EQ(s->CalcWeight(), c.Weight);
    EXPECT_EQ(U8(SelectorToText(s)), c.Written);
    // The text form reads back to the same selector.
    TReadSelectors back(SelectorToText(s));
    ASSERT_EQ(back.Count(), 1);
    // An empty compound and "*" differ in the dump, so such a row skips that comparison. Its text
    // and weight must still come out the same after the second reading.
    if (!c.Equivalent) {
      EXPECT_EQ(DumpSelector(back.First()), DumpSelector(s));
    }
    EXPECT_EQ(U8(SelectorToText(back.First())), c.Written);
    EXPECT_EQ(back.First()->CalcWeight(), c.Weight);
  }
}

TEST(CSSSelector, KeepsCompoundsRightmostFirst) {
  TReadSelectors read(u"div > p + span");
  // The number in brackets is the combinator that joins a compound to the one on its left: 2 for
  // "+", 1 for ">", and 0 for the leftmost, which has none.
  EXPECT_EQ(DumpSelector(read.First()), "[2] tag=span\n[1] tag=p\n[0] tag=div\n");
  TReadSelectors classes(u"A.Foo.foo.Foo");
  // Each class is dumped folded, then as written. Three conditions give classes=2, because the
  // second Foo repeats the first while foo is a different spelling.
  EXPECT_EQ(DumpSelector(classes.First()), "[0] tag=a .foo/Foo .foo/foo .foo/Foo classes=2\n");
  TReadSelectors pseudo(u"p::before");
  EXPECT_EQ(DumpSelector(pseudo.First()), "[0] tag=p :Before/1\n");
  EXPECT_EQ(pseudo.First()->FirstPseudo, pcBefore);
  TReadSelectors attrs(u"[LANG|=en][Data-X][type=a s]", true);
  // The s flag leaves type without the html mark that LANG carries. The flag is accepted here
  // because the selector is read with the user agent switch on.
  EXPECT_EQ(DumpSelector(attrs.First()), "[0] {LANG op5 \"en\" html} {Data-X op7 \"\"} {type op0 \"a\"}\n");
  TReadSelectors negation(u"p:not(.a, b > c, >x)");
  // Each argument of :not() becomes a chain of its own, again rightmost first, so "b > c" gives c,
  // then b. The argument ">x" leaves one compound without any condition.
  EXPECT_EQ(DumpSelector(negation.First()),
            "[0] tag=p\n"
            "  [0] .a/a classes=1\n"
            "  [1] tag=c\n"
            "  [0] tag=b\n"
            "  [0]\n");
}

TEST(CSSSelector, AttributeSelectorsReadOrFail) {
  struct {
    const char16_t* Text;
    // Reading as a user agent sheet is more lenient: "[a=1]" and the s flag fail without it and
    // pass with it.
    bool UserAgent;
    // Expected on the reader and on the condition alike. A failed attribute selector is not
    // dropped: the selector still counts, with its condition marked.
    bool Invalid;
  } cases[] = {
      {u"[a]", false, false},          {u"[*|a]", false, false},        {u"[|a=b]", false, false},
      {u"[a=1]", false, true},         {u"[a=1]", true, false},         {u"[a=b s]", false, true},
      {u"[a=b s]", true, false},       {u"[a=b x]", false, true},       {u"[class~=a b]", false, true},
      {u"[a!=b]", false, true},        {u"[=b]", false, true},          {u"[a=]", false, true},
      {u"[a \\= b]", false, true},     {u"[a\\$]", false, true},        {u"[a=\"\\1 \"]", false, true},
      {u"[a b]", false, true},         {u"[a='b' i ]", false, false},   {u"[\xE9t\xE9=x]", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    TReadSelectors read(c.Text, c.UserAgent);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Invalid, c.Invalid);
    EXPECT_EQ(read.First()->Conditions.at(0).Invalid, c.Invalid);
  }
}

TEST(CSSSelector, PreludesSplitAtTopLevelCommasAndStopAtBlockEnds) {
  TReadSelectors list(u"a, b:not(c, d) , [e=',']{");
  // The comma inside :not() and the quoted one split nothing, and the text ends at "{".
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(U8(SelectorToText(list.Section.Selectors.Items(1))), "b:not(c):not(d)");
  EXPECT_EQ(U8(SelectorToText(list.Section.Selectors.Items(2))), "[e=\",\"]");
  // A selector met by "}" or ";" is abandoned; reading goes on after the block.
  TReadSelectors abandoned(u"p } q");
  ASSERT_EQ(abandoned.Count(), 1);
  EXPECT_EQ(U8(SelectorToText(abandoned.First())), "q");
  TReadSelectors semicolon(u"p; q");
  // Unlike after "}", nothing is collected after ";": q is not read as a selector.
  EXPECT_EQ(semicolon.Count(), 0);
  TReadSelectors positions(u"div  p.a  {");
  EXPECT_EQ(positions.First()->StartPos, 1);
  // Positions count from 1, so the d of div is 1 and the a of ".a" is 8. The two blanks before the
  // brace are left out.
  EXPECT_EQ(positions.First()->EndPos, 8);
}

TEST(CSSSelector, TextFormsHoldNoControlCharacters) {
  TReadSelectors read(u"[x='a\\9 b'][y=\"\\7f\"]");
  const String text = SelectorToText(read.First());
  // The blank after "\9" ends the escape. Without it the following b would be taken as a hex digit
  // and the text would read back as the single character 9B.
  EXPECT_EQ(U8(text), "[x=\"a\\9 b\"][y=\"\\7f \"]");
  // This loop catches characters below the blank; DEL lies above it and is covered by the
  // comparison before.
  for (char16_t c : text) EXPECT_GE(c, u' ');
  TReadSelectors back(text);
  EXPECT_EQ(DumpSelector(back.First()), DumpSelector(read.First()));
}

TEST(CSSSelector, TooManyCompoundsDropTheSelector) {
  String atLimit, overLimit;
  for (int i = 0; i < CSSMaxSelectorCompounds; ++i) atLimit += u"a ";
  overLimit = atLimit + u"a";
  // The trailing blank may go only after overLimit has been copied. Otherwise the added "a" would
  // join the last one into "aa", and overLimit would hold no more compounds than the limit.
  atLimit.pop_back();
  EXPECT_EQ(TReadSelectors(atLimit).Count(), 1);
  EXPECT_EQ(TReadSelectors(overLimit).Count(), 0);
}

TEST(CSSSelector, ReadsAnPlusB) {
  struct {
    const char16_t* Text;
    bool Ok;
    // Compared only where Ok is true. A coefficient too large for 32 bits is held at 2147483647,
    // as the last row shows.
    int32_t A, B;
  } cases[] = {
      {u"odd", true, 2, 1},   {u"EVEN", true, 2, 0},    {u"3", true, 0, 3},     {u"-1", true, 0, -1},
      {u"+5", true, 0, 5},    {u"n", true, 1, 0},       {u"-n+3", true, -1, 3}, {u"2n + 1", true, 2, 1},
      {u"2n- 1", true, 2, -1}, {u"+n", true, 1, 0},     {u"2N+1", true, 2, 1},  {u"2n+", false, 0, 0},
      {u"+ 2n", false, 0, 0}, {u"2 n", false, 0, 0},    {u"n-+1", false, 0, 0}, {u"", false, 0, 0},
      {u"99999999999n", true, 2147483647, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    // No row expects -7, so a call that reports success without storing a result is noticed.
    int32_t a = -7, b = -7;
    EXPECT_EQ(ReadAnPlusB(c.Text, a, b), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(a, c.A);
      EXPECT_EQ(b, c.B);
    }
  }
  // A position matches if A*n+B reaches it for some whole n from 0 up: 2n+1 gives 3 at n=1 but
  // skips 2; -n+3 gives 3 at n=0 and would need n=-1 for 4; a constant -1 is no position.
  EXPECT_TRUE(NthMatches(2, 1, 3));
  EXPECT_FALSE(NthMatches(2, 1, 2));
  EXPECT_TRUE(NthMatches(-1, 3, 3));
  EXPECT_FALSE(NthMatches(-1, 3, 4));
  EXPECT_FALSE(NthMatches(0, -1, 1));
}

// ---- matching

const char16_t kDocument[] =
    u"<html><body>"
    u"<div id=top class='Foo box'>"
    u"<p id=p1 class=a>one</p> text <p id=p2 class=b>two</p><!-- c --><span id=s1>three</span>"
    u"<p id=p3 class='a b'>four</p>"
    u"<section id=sec><p id=p4 title='hello world' lang=en-US data-x='' dir=RTL>five</p></section>"
    u"</div>"
    u"<p id=p5 lang=english>six</p>"
    u"<ul id=list><li id=l1>1</li> <li id=l2>2</li><!-- x --><li id=l3>3</li> <li id=l4>4</li></ul>"
    u"<form><input id=i1 type=text><input id=i2 type=TEXT><input id=i3 type=Text name=Q></form>"
    u"<svg><rect id=r1 type=TEXT /></svg>"
    u"<a id=a1 href='https://x.org/file.pdf'>link</a><FOO id=f1 class=FOO>x</FOO>"
    u"</body></html>";

struct TMatchCase {
  const char16_t* Selector;
  const char16_t* Id;
  bool Expected;
};

// Siblings and positions count elements only: p2 follows p1 across plain text, and l3 is the third
// li despite blanks and a comment. For :nth-of-type the span does not count, so p3 is the third p.
// An empty operand matches nothing with "^=", while "=" accepts an empty attribute. "p:not(>a)"
// fails because its empty compound fits any element, and :is(), :where() and :has() match nothing.
const TMatchCase kMatchCases[] = {
    // types, ids, classes
    {u"p", u"p1", true},
    {u"P", u"p1", true},
    {u"foo", u"f1", true},
    {u"#top", u"top", true},
    {u"#TOP", u"top", false},
    {u".a", u"p1", true},
    {u".a.b", u"p3", true},
    {u".a.b", u"p1", false},
    {u".a.a", u"p1", true},
    {u"div.Foo", u"top", true},
    {u"div.foo", u"top", false},
    {u".FOO", u"f1", true},
    // combinators, over text nodes and comments
    {u"div p", u"p4", true},
    {u"div > p", u"p4", false},
    {u"section > p", u"p4", true},
    {u"body > div > section > p", u"p4", true},
    {u"html p", u"p5", true},
    {u"div p", u"p5", false},
    {u"p + p", u"p2", true},
    {u"p + span", u"s1", true},
    {u"p + p", u"p3", false},
    {u"p ~ p", u"p3", true},
    {u"span ~ p", u"p1", false},
    {u"p ~ span + p", u"p3", true},
    {u"div div div p", u"p4", false},
    {u"div * p", u"p4", true},
    // structural positions
    {u"li:nth-child(odd)", u"l1", true},
    {u"li:nth-child(odd)", u"l2", false},
    {u"li:nth-child(odd)", u"l3", true},
    {u"li:nth-child(2n+1)", u"l3", true},
    {u"li:nth-child(2n+1)", u"l2", false},
    {u"li:nth-child(-1)", u"l1", false},
    {u"li:nth-child(-n+2)", u"l2", true},
    {u"li:nth-child(-n+2)", u"l3", false},
    {u"li:nth-child(3)", u"l3", true},
    {u"li:nth-child(2n+1 of .x)", u"l1", false},
    {u"p:nth-of-type(2)", u"p2", true},
    {u"p:nth-of-type(3)", u"p3", true},
    // attributes
    {u"[lang|=en]", u"p4", true},
    {u"[lang|=en]", u"p5", false},
    {u"[title~=hello]", u"p4", true},
    {u"[title~='hello world']", u"p4", false},
    {u"[title^='']", u"p4", false},
    {u"[title*=lo]", u"p4", true},
    {u"[title$=world]", u"p4", true},
    {u"[title=\"Hello world\" i]", u"p4", true},
    {u"[data-x]", u"p4", true},
    {u"[data-x='']", u"p4", true},
    {u"[data-x^='']", u"p4", false},
    {u"[dir=rtl]", u"p4", true},
    {u"input[type=text]", u"i1", true},
    {u"input[type=TEXT]", u"i1", true},
    {u"input[type=text]", u"i2", true},
    {u"rect[type=text]", u"r1", false},
    {u"rect[type=TEXT]", u"r1", true},
    {u"input[name=q]", u"i3", false},
    {u"input[name=q i]", u"i3", true},
    {u"a[href$='.pdf']", u"a1", true},
    {u"a[href^=https]", u"a1", true},
    {u"[a!=b]", u"p1", false},
    // negations and functional pseudo-classes the engine does not know
    {u"p:not(.a)", u"p1", false},
    {u"p:not(.a)", u"p2", true},
    {u"p:not(.a, .b)", u"p3", false},
    {u"p:not(.a, .b)", u"p4", true},
    {u"p:not(>a)", u"p5", false},
    {u"p:not(div p)", u"p1", false},
    {u"p:not(div p)", u"p5", true},
    {u"p:not([title])", u"p4", false},
    {u":is(p)", u"p1", false},
    {u"p:where(.a)", u"p1", false},
    {u"div:has(p)", u"top", false},
};

TEST(CSSSelectorMatch, MatchesTheTableInStandardsMode) {
  TStyledDocument doc(kDocument);
  for (const TMatchCase& c : kMatchCases) {
    SCOPED_TRACE(U8(c.Selector) + " at " + U8(c.Id));
    EXPECT_EQ(doc.Matches(c.Selector, c.Id), c.Expected);
  }
}

TEST(CSSSelectorMatch, ClassNamesFoldCaseOnlyInQuirksMode) {
  TStyledDocument standards(kDocument), quirks(kDocument, true);
  for (const char16_t* selector : {u"div.foo", u"DIV.FOO", u".box.FOO", u".foo.BOX"}) {
    SCOPED_TRACE(U8(selector));
    EXPECT_FALSE(standards.Matches(selector, u"top"));
    EXPECT_TRUE(quirks.Matches(selector, u"top"));
  }
  // Folding case does not loosen the list itself: top has no class bar, so one fitting class is
  // not enough.
  EXPECT_FALSE(quirks.Matches(u".Foo.bar", u"top"));
}

TEST(CSSSelectorMatch, ClassListsParseWordsAndControlWhiteSpace) {
  TStyledDocument doc(u"<p id=a class='  Foo\tBar '>x</p><p id=b class=one>y</p>");
  TStyledHTMLNode* a = doc.ById(u"a");
  // Blanks at either end and the tab between the words give no empty entries. Each entry keeps the
  // folded name in s and the written one in o.
  ASSERT_EQ(a->ClassHashes().size(), 2u);
  EXPECT_EQ(U8(a->ClassHashes()[0].s), "foo");
  EXPECT_EQ(U8(a->ClassHashes()[0].o), "Foo");
  EXPECT_EQ(U8(a->ClassHashes()[1].o), "Bar");
  EXPECT_TRUE(a->HasFlag(efMultiClass));
  TStyledHTMLNode* b = doc.ById(u"b");
  // Setting the class replaces the parsed list: one becomes x and y, and an empty string clears
  // it.
  b->SetStyleClass(u"x  y");
  ASSERT_EQ(b->ClassHashes().size(), 2u);
  EXPECT_TRUE(doc.Matches(u".x.y", u"b"));
  b->SetStyleClass(u"");
  EXPECT_TRUE(b->ClassHashes().empty());
}

TEST(CSSSelectorMatch, DynamicPseudoClassesComeFromTheState) {
  TStyledDocument doc(kDocument);
  // :first-child is handed in as a state bit, just like :hover, whereas :nth-child is worked out
  // from the place in the tree. That is why l1 at position 1 still waits for its hover bit, and l2
  // fails with that bit set because position 2 is even.
  doc.SetState(u"p1", CSSPseudoBit(pcFirstChild));
  EXPECT_TRUE(doc.Matches(u".a:first-child", u"p1"));
  EXPECT_FALSE(doc.Matches(u".b:first-child", u"p2"));
  EXPECT_FALSE(doc.Matches(u"li:nth-child(odd):hover", u"l1"));
  doc.SetState(u"l1", CSSPseudoBit(pcHover));
  EXPECT_TRUE(doc.Matches(u"li:nth-child(odd):hover", u"l1"));
  doc.SetState(u"l2", CSSPseudoBit(pcHover));
  EXPECT_FALSE(doc.Matches(u"li:nth-child(odd):hover", u"l2"));
  // Ancestors are tested in their own states.
  EXPECT_FALSE(doc.Matches(u"div:hover p", u"p1"));
  doc.SetState(u"top", CSSPseudoBit(pcHover));
  EXPECT_TRUE(doc.Matches(u"div:hover p", u"p1"));
  // An unknown pseudo-class never enters a state.
  doc.SetState(u"p2", ~TCSSPseudo(0) & ~CSSPseudoBit(pcUnknown));
  EXPECT_FALSE(doc.Matches(u"p:focus-visible", u"p2"));
}

TEST(CSSSelectorMatch, PseudoElementsMatchOnlyWhileStyled) {
  TStyledDocument doc(kDocument);
  EXPECT_TRUE(doc.Matches(u"p::before", u"p1", CSSPseudoBit(pcBefore)));
  EXPECT_FALSE(doc.Matches(u"p::before", u"p1"));
  // The test has to hold in both directions. If a plain p also matched while :before is being
  // styled, the paragraph's own declarations would be applied to its pseudo-element.
  EXPECT_FALSE(doc.Matches(u"p", u"p1", CSSPseudoBit(pcBefore)));
  EXPECT_FALSE(doc.Matches(u"p::after", u"p1", CSSPseudoBit(pcBefore)));
}

// The walk over combinators tried every way, without cutting the search short: each
// candidate node of each compound is tried in turn.
bool WalkEveryWay(const TCSSSelector* C, TStyledHTMLNode* N, bool WalkUp, TCSSPseudo Pseudo);

TStyledHTMLNode* PreviousElement(THtNode* N) {
  // Skips nodes without a tag, as text nodes are, and those whose tag starts with "!" or "?", such
  // as comments. The empty tag has to be ruled out before its first character is read.
  for (THtNode* s = N->PreviousSibling(); s; s = s->PreviousSibling())
    if (!s->Tag().empty() && s->Tag()[0] != u'!' && s->Tag()[0] != u'?') return HtAsStyledNode(s);
  return nullptr;
}

// Tests one compound on one node: its own conditions must hold and none of its negations may. It
// and WalkEveryWay call each other, since a negation can itself be a chain.
bool AcceptsEveryWay(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo Pseudo) {
  const TCSSPseudo state = CSSNodePseudoState(N) | Pseudo;
  if (!C->Matcher(C, N, state)) return false;
  // A negated chain is walked from N with WalkUp false, so its rightmost compound must fit N
  // itself. In "p:not(div p)" p1 is refused because the div is found above it. A single negated
  // compound needs no walk and is tested in N's state.
  for (const auto& n : C->Negations)
    if (n->Next ? WalkEveryWay(n.get(), N, false, 0) : n->Matcher(n.get(), N, state)) return false;
  return true;
}

// With WalkUp false N is the sole candidate for C; with true its ancestors are tried as well,
// nearest first. For "div p" at p4, p must fit p4 itself, then div is sought from the section
// upwards and found at top.
bool WalkEveryWay(const TCSSSelector* C, TStyledHTMLNode* N, bool WalkUp, TCSSPseudo Pseudo) {
  for (TStyledHTMLNode* node = N; node; node = WalkUp ? node->StyledParent() : nullptr) {
    if (!AcceptsEveryWay(C, node, Pseudo)) continue;
    const TCSSSelector* next = C->Next.get();
    if (!next) return true;
    switch (C->Combinator) {
      case CSSDescendant:
        // A failure here does not end the search. The break returns to the loop, which moves to a
        // higher ancestor when WalkUp is set, so a near ancestor that fits but leads nowhere does
        // not hide a farther one.
        if (node->StyledParent() && WalkEveryWay(next, node->StyledParent(), true, Pseudo)) return true;
        break;
      case CSSChild:
        // The parent is the one candidate, hence WalkUp false. Passing true would turn ">" into a
        // descendant combinator.
        if (node->StyledParent() && WalkEveryWay(next, node->StyledParent(), false, Pseudo)) return true;
        break;
      case CSSNextSibling:
        if (TStyledHTMLNode* s = PreviousElement(node); s && WalkEveryWay(next, s, false, Pseudo)) return true;
        break;
      default:
        // Remaining case, "~": any earlier sibling element may stand for the next compound, so
        // each is tried until the rest of the chain fits.
        for (TStyledHTMLNode* s = PreviousElement(node); s; s = PreviousElement(s))
          if (WalkEveryWay(next, s, false, Pseudo)) return true;
        break;
    }
  }
  return false;
}

TEST(CSSSelectorMatch, TheWalkAnswersAsTryingEveryWay) {
  TStyledDocument doc(kDocument);
  // Has to come before the comparison, or the "div:hover" selectors would match nowhere and fail
  // the count at the end.
  doc.SetState(u"top", CSSPseudoBit(pcHover));
  const char16_t* selectors[] = {
      u"div p",         u"body p",          u"html div p",        u"div > p",          u"body > p",
      u"div section p", u"p + p",           u"p ~ p",             u"p + span ~ p",     u"div p ~ p",
      u"body * p",      u"li + li ~ li",    u"ul > li + li",      u"div:hover p",      u"div:hover > p + p",
      u"* + *",         u"html > body > *", u"p:not(div p) ~ ul", u"div p + p ~ span", u"span ~ section",
      u"div ~ p",       u"div ~ * li",      u"body > * > * > p",  u"input ~ input + input",
  };
  for (const char16_t* text : selectors) {
    TReadSelectors read(text);
    const TCSSSelector* s = read.First();
    int matched = 0;
    // Goes through the whole tree from the root, text nodes and comments included, so both walks
    // must also agree on nodes that are no elements.
    for (THtNode* n = &doc.Root; n; n = n->NextNode()) {
      TStyledHTMLNode* node = HtAsStyledNode(n);
      const bool expected = WalkEveryWay(s, node, false, 0);
      EXPECT_EQ(CSSTestElement(node, s, 0), expected) << U8(text) << " at " << U8(node->GetAttribute(u"id"));
      matched += expected;
    }
    // Two walks that refuse everything would agree as well. Asking for at least one match shows
    // that the selector really exercised them.
    EXPECT_GT(matched, 0) << U8(text);
  }
}

TEST(CSSSelectorMatch, SpecialisedTestsAnswerAsTheGeneralOne) {
  TStyledDocument doc(kDocument);
  const char16_t* selectors[] = {u"*",       u"p",           u"#p1",          u".a.b",       u"p.a",
                                 u"[title]", u"[title]:hover", u".a:first-child", u"*::before", u"p#p1.a[x]"};
  for (const char16_t* text : selectors) {
    TReadSelectors read(text);
    const TCSSSelector* s = read.First();
    // The last selector mixes type, id, class and attribute and may use the general test. The
    // other nine must have been given a matcher of their own, or the comparison below would set
    // CSSMatchCompound against itself.
    if (std::u16string_view(text) != u"p#p1.a[x]") {
      EXPECT_NE(s->Matcher, &CSSMatchCompound) << U8(text);
    }
    for (THtNode* n = &doc.Root; n; n = n->NextNode()) {
      TStyledHTMLNode* node = HtAsStyledNode(n);
      // The matchers are called directly, so the state is exactly what is passed here: nothing,
      // two pseudo-classes, or a pseudo-element. Together they let the selectors with a pseudo
      // part both match and fail.
      for (TCSSPseudo p : {TCSSPseudo(0), CSSPseudoBit(pcHover) | CSSPseudoBit(pcFirstChild), CSSPseudoBit(pcBefore)})
        EXPECT_EQ(s->Matcher(s, node, p), CSSMatchCompound(s, node, p)) << U8(text);
    }
  }
}

}  // namespace
}  // namespace vyk::tests
