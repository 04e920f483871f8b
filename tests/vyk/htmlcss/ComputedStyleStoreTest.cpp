// The computed-style store and the cascade's edges: lookups up the tree, the property
// set, deleting and appending values, pseudo-class changes, var() limits, and the styled
// node's counters, classes and flags.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "tests/vyk/htmlcss/StyleFixture.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk::tests {
namespace {

TEST(ComputedStyleStore, FindPropWalksToTheDeclaringAncestorOnlyWhenAsked) {
  TStyleTree tree;
  tree.Declare(tree.Html, u"color", u"red");
  EXPECT_EQ(tree.Div->BaseStyle()->FindProp(cspColor, false), nullptr);
  const PCSSValue v = tree.Div->BaseStyle()->FindProp(cspColor, true);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(StyleU8(v->Tokens[0].Name), "red");
  TStyledHTMLNode* owner = nullptr;
  EXPECT_EQ(tree.Div->BaseStyle()->FindPropOwner(cspColor, owner), v);
  EXPECT_EQ(owner, tree.Html);
}

// Walks up the tree stop at once for a property no set has held; a set that takes it in
// makes every walk look again.
TEST(ComputedStyleStore, APropertyHeldByAnySetIsFoundByWalksUpTheTree) {
  TCSSproperties set;
  set.Include(cspTextShadow);
  EXPECT_TRUE(TCSSproperties::EverHeld(cspTextShadow));
  EXPECT_FALSE(TCSSproperties::EverHeld(-1));
  TStyleTree tree;
  tree.Declare(tree.Html, u"writing-mode", u"vertical-rl");
  tree.Declare(tree.Body, u"word-spacing", u"4px");
  tree.Declare(tree.Html, u"flex-grow", u"3");
  TBaseElementStyle* s = tree.Div->BaseStyle();
  EXPECT_EQ(s->WritingMode(), wmVerticalRL);
  TStyledHTMLNode* owner = nullptr;
  const PCSSValue spacing = s->FindPropOwner(cspWordSpacing, owner);
  ASSERT_NE(spacing, nullptr);
  EXPECT_EQ(owner, tree.Body);
  EXPECT_EQ(s->FindProp(cspWordSpacing, true), spacing);
  float grow = 0;
  ASSERT_TRUE(s->GetNumberProp(cspFlexGrow, grow, true));
  EXPECT_EQ(grow, 3);
}

TEST(ComputedStyleStore, ColorLookupEndsAtTheDefaultTextColorOnlyForColor) {
  TStyleTree tree;
  uint32_t c = 0;
  EXPECT_TRUE(tree.Div->BaseStyle()->GetColorProp(cspColor, c, true));
  EXPECT_EQ(c, 0xFF000000u);
  EXPECT_FALSE(tree.Div->BaseStyle()->GetColorProp(cspBackgroundColor, c, true));
}

TEST(ComputedStyleStore, DeclaredInheritMakesTheColorLookupContinue) {
  TComputedDocument doc(u"<div style='color: #112233'><p id=a style='color: inherit'>x</p></div>");
  uint32_t c = 0;
  ASSERT_TRUE(doc.ById(u"a")->BaseStyle()->GetColorProp(cspColor, c, false));
  EXPECT_EQ(CSSHexColor(c), "FF112233");
}

TEST(ComputedStyleStore, AutoWidthStaysInTheStoreButCountsAsUndeclared) {
  TComputedDocument doc(u"<p id=a style='width: auto; margin-left: auto'>x</p>");
  TBaseElementStyle* s = doc.ById(u"a")->BaseStyle();
  EXPECT_NE(s->LocalProp(cspWidth), nullptr);
  EXPECT_FALSE(s->PropertySet.Contains(cspWidth));
  TMeasure m;
  s->GetMeasureProp(cspWidth, m, nullptr, false);
  EXPECT_TRUE(m.Flags.Contains(mfInitial));
  EXPECT_TRUE(s->PropertySet.Contains(cspMarginLeft));
}

// A value in the store answers only once one of the asked properties counts as declared.
TEST(ComputedStyleStore, FirstPropOfNeedsOneAskedPropertyInTheSet) {
  TComputedDocument doc(u"<p id=a style='width: auto; margin-left: 3px'>x</p>");
  TBaseElementStyle* s = doc.ById(u"a")->BaseStyle();
  EXPECT_EQ(s->FirstPropOf(TCSSproperties{cspWidth}), nullptr);
  EXPECT_EQ(s->FirstPropOf(TCSSproperties{cspHeight, cspMarginRight}), nullptr);
  const PCSSValue both = s->FirstPropOf(TCSSproperties{cspWidth, cspMarginLeft});
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both == s->LocalProp(cspWidth) || both == s->LocalProp(cspMarginLeft));
  EXPECT_EQ(s->FirstPropOf(TCSSproperties{cspMarginLeft}), s->LocalProp(cspMarginLeft));
  EXPECT_TRUE(TCSSproperties({cspWidth, cspColor}).Intersects(TCSSproperties{cspColor}));
  EXPECT_FALSE(TCSSproperties({cspWidth, cspColor}).Intersects(TCSSproperties{cspHeight, cspZIndex}));
}

TEST(ComputedStyleStore, DeletePropsRemovesEveryEntryOfTheProperty) {
  TStyleTree tree;
  tree.Declare(tree.Div, u"color", u"red");
  tree.Declare(tree.Div, u"z-index", u"3");
  tree.Declare(tree.Div, u"color", u"blue");
  TBaseElementStyle* s = tree.Div->BaseStyle();
  s->DeleteProps(TCSSproperties{cspColor});
  ASSERT_EQ(s->FProps.size(), 1u);
  EXPECT_EQ(s->FProps[0]->Prop->ID, cspZIndex);
  EXPECT_FALSE(s->PropertySet.Contains(cspColor));
}

// The overflow accessors answer visible from the property set when neither property is
// declared: each case is the element's rules, then the X and Y it reads.
TEST(ComputedStyleStore, OverflowIsReadFromTheStoreOrIsVisible) {
  struct TCase {
    const char16_t* Css;
    TElementOverflow X, Y;
  };
  const TCase cases[] = {
      {u"p { color: red }", eoVisible, eoVisible},
      {u"p { overflow: hidden }", eoHidden, eoHidden},
      {u"p { overflow-x: scroll }", eoScroll, eoVisible},
      {u"p { overflow: hidden; overflow-y: scroll }", eoHidden, eoScroll},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(platform::StringToUtf8(c.Css));
    TComputedDocument doc(u"<p id=a>x</p>", c.Css);
    const TBaseElementStyle* s = doc.ById(u"a")->BaseStyle();
    EXPECT_EQ(s->OverflowX(), c.X);
    EXPECT_EQ(s->OverflowY(), c.Y);
  }
  // A declaration added by a later restyle is read, and a deleted one is gone.
  TComputedDocument doc(u"<p id=a>x</p>", u"p { color: red }");
  TStyledHTMLNode* e = doc.ById(u"a");
  EXPECT_EQ(e->BaseStyle()->OverflowY(), eoVisible);
  e->SetAttribute(u"style", u"overflow: hidden");
  doc.Restyle(e);
  EXPECT_EQ(e->BaseStyle()->OverflowY(), eoHidden);
  e->BaseStyle()->DeleteProps(TCSSproperties{cspOverflowX, cspOverflowY});
  EXPECT_EQ(e->BaseStyle()->OverflowY(), eoVisible);
}

// A cascade without custom properties drops those of the previous one; the element's
// other values come from the new list as before.
TEST(ComputedStyleStore, ACascadeWithoutCustomPropertiesDropsTheOldOnes) {
  TComputedDocument doc(u"<p id=a>x</p>", u"p { --w: 4px; margin-left: var(--w) }");
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e->BaseStyle()->FindCustomProp(u"w"), nullptr);
  TCSSStyleSheet plain;
  plain.Parse(u"p { color: red }");
  TCSSWeightList list;
  plain.GetElementSelectors(e, list, plain.Main.get(), 0);
  e->BaseStyle()->ApplyCascade(list, false);
  EXPECT_EQ(e->BaseStyle()->FindCustomProp(u"w"), nullptr);
  EXPECT_TRUE(e->BaseStyle()->CustomProps().empty());
  EXPECT_EQ(e->BaseStyle()->LocalProp(cspMarginLeft), nullptr);
  EXPECT_EQ(ComputedValue(e, u"color"), "FFFF0000");
}

TEST(ComputedStyleStore, PseudoClassChangeAnswersOnlyOnChange) {
  TStyleTree tree;
  tree.Div->SetFlag(efStyleCalculated, true);
  EXPECT_TRUE(tree.Div->BaseStyle()->ApplyPseudoClass(pcHover, true));
  EXPECT_FALSE(tree.Div->HasFlag(efStyleCalculated));
  EXPECT_FALSE(tree.Div->BaseStyle()->ApplyPseudoClass(pcHover, true));
  EXPECT_TRUE(tree.Div->BaseStyle()->ApplyPseudoClass(pcHover, false));
}

TEST(ComputedStyleStore, AppendPutsNewValuesBeforeTheOldOnes) {
  TComputedDocument doc(u"<p id=a>x</p>", u"p { color: red }");
  TStyledHTMLNode* e = doc.ById(u"a");
  TCSSStyleSheet extra;
  extra.Parse(u"p { color: blue }");
  TCSSWeightList list;
  extra.GetElementSelectors(e, list, extra.Main.get(), 0);
  const size_t before = e->BaseStyle()->FProps.size();
  e->BaseStyle()->ApplyCascade(list, true);
  ASSERT_EQ(e->BaseStyle()->FProps.size(), before + 1);
  EXPECT_EQ(ComputedValue(e, u"color"), "FF0000FF");
  int colors = 0;
  for (PCSSValue v : e->BaseStyle()->FProps) colors += v->Prop->ID == cspColor;
  EXPECT_EQ(colors, 2);
}

// --a0: var(--a1) ... with the last one a length: N levels of substitution.
String VarChain(int Levels) {
  String css = u"p { ";
  for (int i = 0; i < Levels; ++i)
    css += u"--a" + platform::Utf8ToString(std::to_string(i)) + u": var(--a" +
           platform::Utf8ToString(std::to_string(i + 1)) + u"); ";
  css += u"--a" + platform::Utf8ToString(std::to_string(Levels)) + u": 7px; margin-left: var(--a0) }";
  return css;
}

TEST(ComputedStyleStore, VarChainsStopAtTheDepthLimit) {
  TComputedDocument shallow(u"<p id=a>x</p>", VarChain(30));
  EXPECT_EQ(ComputedValue(shallow.ById(u"a"), u"margin-left"), "7");
  // The failed substitution leaves margin-left unset: its initial 0.
  TComputedDocument deep(u"<p id=a>x</p>", VarChain(40));
  EXPECT_EQ(ComputedValue(deep.ById(u"a"), u"margin-left"), "0");
}

TEST(ComputedStyleStore, SubstitutionFailsOnMalformedVarAndHugeOutput) {
  TComputedDocument doc(u"<p id=a>x</p>", u"p { --x: 1px 1px 1px 1px 1px 1px 1px 1px }");
  TBaseElementStyle* s = doc.ById(u"a")->BaseStyle();
  TCSSTokens out;
  TCSSVarNames stack;
  EXPECT_FALSE(s->SubstituteVars(CSSValueTokens(u"var(x)"), out, stack, 0));
  out.clear();
  EXPECT_FALSE(s->SubstituteVars(CSSValueTokens(u"var(--x"), out, stack, 0));
  // Each --x gives 8 tokens; 600 of them pass the token limit.
  String many;
  for (int i = 0; i < 600; ++i) many += u"var(--x) ";
  out.clear();
  EXPECT_FALSE(s->SubstituteVars(CSSValueTokens(many), out, stack, 0));
  out.clear();
  EXPECT_TRUE(s->SubstituteVars(CSSValueTokens(u"var(--x) var(--x)"), out, stack, 0));
}

TEST(ComputedStyleStore, RegisteredPropertiesGiveTheirInitialValueAndMayNotInherit) {
  const String css =
      u"@property --w { syntax: '<length>'; inherits: false; initial-value: 5px } "
      u"div { --w: 9px } p { margin-left: var(--w) } span { margin-left: var(--w) }";
  TComputedDocument doc(u"<div><p id=a>x</p></div><span id=b>y</span>", css);
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"margin-left"), "5");
  EXPECT_EQ(ComputedValue(doc.ById(u"b"), u"margin-left"), "5");
}

TEST(ComputedStyleStore, BackgroundColorOfTheAuthorDropsTheUserAgentImageOnly) {
  TCSSStyleSheet ua;
  ua.SelectorCounter = 0;
  ua.Parse(u"p { background-image: linear-gradient(red, blue) }", 0);
  TCSSStyleSheet author;
  author.Parse(u"p { background-color: red }");
  TComputedDocument doc(u"<p id=a>x</p>");
  TStyledHTMLNode* e = doc.ById(u"a");
  TCSSWeightList list;
  ua.GetElementSelectors(e, list, ua.Main.get(), 0);
  author.GetElementSelectors(e, list, author.Main.get(), 0);
  e->BaseStyle()->ApplyCascade(list, false);
  EXPECT_EQ(e->BaseStyle()->LocalProp(cspBackgroundImage), nullptr);
  EXPECT_NE(e->BaseStyle()->LocalProp(cspBackgroundColor), nullptr);

  TCSSStyleSheet authorImage;
  authorImage.Parse(u"p { background-color: red; background-image: linear-gradient(red, blue) }");
  list.Clear();
  authorImage.GetElementSelectors(e, list, authorImage.Main.get(), 0);
  e->BaseStyle()->ApplyCascade(list, false);
  EXPECT_NE(e->BaseStyle()->LocalProp(cspBackgroundImage), nullptr);
}

TEST(ComputedStyleStore, BorderColorInheritedFromAParentWithoutBorderIsTheDefault) {
  TComputedDocument doc(u"<div><p id=a style='color: #00ff00; border-top-color: inherit'>x</p></div>");
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"border-top-color"), "FF00FF00");
}

TEST(ComputedStyleStore, BorderSidesInheritedFromAParentWithoutBorderAreNone) {
  TComputedDocument doc(u"<div style='border-left: 3px dotted red'><p id=a style='border: inherit'>x</p></div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  EXPECT_EQ(ComputedValue(a, u"border-left-width"), "3");
  EXPECT_EQ(ComputedValue(a, u"border-left-style"), "dotted");
  EXPECT_EQ(ComputedValue(a, u"border-top-width"), "0");
  EXPECT_EQ(ComputedValue(a, u"border-top-style"), "none");
  EXPECT_EQ(ComputedValue(a, u"border-left-color"), "FFFF0000");
  TComputedDocument group(u"<div style='border-width: 1px 2px; border-style: solid; color: #0000ff'>"
                          u"<p id=a style='border-right-width: inherit; border-bottom-color: inherit'>x</p></div>");
  EXPECT_EQ(ComputedValue(group.ById(u"a"), u"border-right-width"), "2");
  EXPECT_EQ(ComputedValue(group.ById(u"a"), u"border-bottom-color"), "FF0000FF");
}

TEST(ComputedStyleStore, QuirksTablesInheritOnlyTheDirection) {
  TStyleTree tree;
  TBaseElementStyle* parent = tree.Body->BaseStyle();
  parent->WhiteSpace = wsPre;
  parent->CalculatedDirection = cdRTL;
  for (const bool quirks : {false, true}) {
    auto root = std::make_unique<TFixtureNode>();
    root->Quirks = quirks;
    TStyledHTMLNode* table = static_cast<TStyledHTMLNode*>(root->AddChild(&TFixtureNode::ClassInfo));
    table->SetTag(u"table");
    table->CreateStyle();
    table->BaseStyle()->Inherit(parent);
    EXPECT_EQ(table->BaseStyle()->WhiteSpace, quirks ? wsNormal : wsPre) << quirks;
    EXPECT_EQ(table->BaseStyle()->CalculatedDirection, cdRTL);
  }
}

TEST(ComputedStyleStore, WordWrapAndWordBreakFields) {
  TComputedDocument doc(u"<p id=a>x</p><p id=b>y</p>",
                        u"#a { overflow-wrap: anywhere; word-wrap: break-word } "
                        u"#b { word-break: keep-all }");
  TBaseElementStyle* a = doc.ById(u"a")->BaseStyle();
  EXPECT_EQ(a->CalculatedOw, wwBreakWord);
  EXPECT_EQ(a->CalculatedWordBreak, wbBreakWord);
  TBaseElementStyle* b = doc.ById(u"b")->BaseStyle();
  EXPECT_TRUE(b->CalculatedKeepAll);
  EXPECT_EQ(b->CalculatedWordBreak, wbKeepAll);
}

TEST(ComputedStyleStore, RestylingDetectsChangesAndWhetherLayoutIsNeeded) {
  TComputedDocument doc(u"<p id=a class=x>x</p>", u".x { color: red; width: 10px } .y { color: blue; width: 10px }"
                        u" .z { color: blue; width: 20px }");
  TStyledHTMLNode* e = doc.ById(u"a");
  // The pass answers whether a style changed; the document learns whether that needs a
  // new layout or a repaint only.
  THtDocument& d = doc.Root();
  d.NeedRecalc = d.NeedRepaint = false;
  EXPECT_FALSE(doc.Restyle(e));
  EXPECT_FALSE(d.NeedRecalc);
  EXPECT_FALSE(d.NeedRepaint);
  e->SetStyleClass(u"y");
  EXPECT_TRUE(doc.Restyle(e));
  EXPECT_FALSE(d.NeedRecalc);  // a colour repaints only
  EXPECT_TRUE(d.NeedRepaint);
  d.NeedRepaint = false;
  e->SetStyleClass(u"z");
  EXPECT_TRUE(doc.Restyle(e));
  EXPECT_TRUE(d.NeedRecalc);
  EXPECT_TRUE(e->BaseStyle()->FLastProps.empty());
  d.NeedRecalc = false;
  e->SetStyleClass(u"");
  EXPECT_TRUE(doc.Restyle(e));  // values that went away count too
  EXPECT_TRUE(d.NeedRecalc);
}

TEST(ComputedStyleStore, LocalPxConvertsUnitsAgainstTheFontAndTheContainer) {
  TComputedDocument doc(u"<div id=d><p id=a style='font-size: 10px; margin-left: 2em; margin-right: 1in; "
                        u"padding-left: 50%; padding-right: calc(10% + 3px); margin-top: 6pt'>x</p></div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  TStyledHTMLNode* d = doc.ById(u"d");
  d->InnerWidth = 200;
  a->Container = d;
  TBaseElementStyle* s = a->BaseStyle();
  EXPECT_FLOAT_EQ(s->LocalPx(cspMarginLeft), 20);
  EXPECT_FLOAT_EQ(s->LocalPx(cspMarginRight), 96);
  EXPECT_FLOAT_EQ(s->LocalPx(cspMarginTop), 8);
  EXPECT_FLOAT_EQ(s->LocalPx(cspPaddingLeft), 100);
  EXPECT_FLOAT_EQ(s->LocalPx(cspPaddingRight), 23);
}

TEST(ComputedStyleStore, AChangedStyleAttributeIsReadAgain) {
  TComputedDocument doc(u"<p id=a style='color: red'>x</p>");
  TStyledHTMLNode* a = doc.ById(u"a");
  EXPECT_EQ(ComputedValue(a, u"color"), "FFFF0000");
  a->SetAttribute(u"style", u"color: blue");
  doc.Restyle(a);
  EXPECT_EQ(ComputedValue(a, u"color"), "FF0000FF");
  a->SetAttribute(u"style", u"");
  doc.Restyle(a);
  EXPECT_EQ(ComputedValue(a, u"color"), "FF000000");
}

TEST(ComputedStyleStore, StyleChangedComparesLengthsNearlyAndTakesEachPropertyOnce) {
  TStyleTree tree;
  tree.Declare(tree.Div, u"z-index", u"3");
  TBaseElementStyle* s = tree.Div->BaseStyle();
  s->SaveLastProps();
  ASSERT_EQ(s->FLastProps.size(), 1u);
  bool recalc = false, repaint = false;
  EXPECT_FALSE(s->StyleChanged(recalc, repaint));
  EXPECT_FALSE(repaint);
  tree.Declare(tree.Div, u"color", u"red");
  EXPECT_TRUE(s->StyleChanged(recalc, repaint));
  EXPECT_TRUE(repaint);
  EXPECT_FALSE(s->SameAsLast(nullptr, false));
  EXPECT_TRUE(s->SameAsLast(nullptr, true));
}

// ---------------------------------------------------------------- the styled node

struct TCounterCase {
  TListStyleType Style;
  int32_t N;
  const char* Text;
};

TEST(StyledNode, CounterTextKeepsLettersAndNumeralsInRange) {
  const TCounterCase cases[] = {
      {lstLowerAlpha, 1, "a"},      {lstLowerAlpha, 26, "z"},      {lstLowerAlpha, 27, "aa"},
      {lstUpperLatin, 28, "AB"},    {lstLowerAlpha, 0, "0"},       {lstLowerAlpha, -3, "-3"},
      {lstLowerAlpha, 100000, "100000"}, {lstUpperRoman, 1994, "MCMXCIV"}, {lstLowerRoman, 5, "v"},
      {lstUpperRoman, 0, "0"},      {lstUpperRoman, 4000, "4000"}, {lstUpperRoman, 2147483647, "2147483647"},
      {lstDecimal, -7, "-7"},       {lstDisc, 3, "3"},
  };
  for (const TCounterCase& c : cases)
    EXPECT_EQ(StyleU8(TStyledHTMLNode::CounterText(c.Style, c.N)), c.Text) << int(c.Style) << " " << c.N;
}

TEST(StyledNode, CountersResetOnAnElementAndIncrementFromSiblingsAndParents) {
  TComputedDocument doc(u"<div id=d><h2 id=a>x</h2><h2 id=b>y</h2><p><span id=c>z</span></p></div>",
                        u"div { counter-reset: sec 4 } h2 { counter-increment: sec } span { counter-increment: sec }");
  TStyledHTMLNode* d = doc.ById(u"d");
  ASSERT_EQ(d->NodeRareData().Counters.size(), 1u);
  EXPECT_EQ(StyleU8(d->NodeRareData().Counters[0].Name), "sec");
  EXPECT_EQ(d->NodeRareData().Counters[0].Value, 7);
  EXPECT_TRUE(d->HasFlag(efHasCounters));
}

TEST(StyledNode, ClassesAddRemoveAndTest) {
  TComputedDocument doc(u"<p id=a class='Foo\tBar'>x</p><p id=b>y</p>");
  TStyledHTMLNode* a = doc.ById(u"a");
  ASSERT_EQ(a->ClassHashes().size(), 2u);
  EXPECT_EQ(StyleU8(a->ClassHashes()[0].o), "Foo");
  EXPECT_EQ(StyleU8(a->ClassHashes()[0].s), "foo");
  EXPECT_TRUE(a->HasFlag(efMultiClass));
  EXPECT_TRUE(a->HasClass(u"bar"));
  a->RemoveClass(u"FOO");
  EXPECT_EQ(StyleU8(a->GetAttribute(u"class")), "Bar");
  EXPECT_FALSE(a->HasClass(u"foo"));
  TStyledHTMLNode* b = doc.ById(u"b");
  b->AddClass(u"x");
  EXPECT_EQ(StyleU8(b->GetAttribute(u"class")), " x");
  b->AddClass(u"x");
  EXPECT_EQ(StyleU8(b->GetAttribute(u"class")), " x");
  EXPECT_EQ(b->ClassHashes().size(), 1u);
}

TEST(StyledNode, LangAndFlagsSpreadUpAndDown) {
  TComputedDocument doc(u"<div id=d lang=de><p id=a><span id=s>x</span></p></div><p id=b>y</p>");
  EXPECT_EQ(StyleU8(doc.ById(u"s")->Lang()), "de");
  EXPECT_EQ(StyleU8(doc.ById(u"b")->Lang()), "en");
  TStyledHTMLNode* d = doc.ById(u"d");
  d->SetFlag(efDrawn, true, false, true, nullptr);
  EXPECT_TRUE(doc.ById(u"s")->HasFlag(efDrawn));
  EXPECT_FALSE(doc.ById(u"b")->HasFlag(efDrawn));
  doc.ById(u"s")->SetFlag(efVisible, true, true, false, nullptr);
  EXPECT_TRUE(d->HasFlag(efVisible));
}

TEST(StyledNode, TheParserMakesStyledElementsUnderAStyledRoot) {
  TComputedDocument doc(u"<table><tr><td id=a>x</td></tr></table><!-- c -->");
  EXPECT_NE(doc.ById(u"a"), nullptr);
  int32_t elements = 0;
  for (THtNode* n = &doc.Root(); n; n = n->NextNode())
    if (!n->Tag().empty() && n != &doc.Root()) {
      EXPECT_NE(HtAsStyledNode(n), nullptr) << StyleU8(n->Tag());
      ++elements;
    }
  EXPECT_GE(elements, 4);
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"display"), "dsTableCell");
}

TEST(StyledNode, ListItemsGetTheirMarkerAndKeepTheirWholeText) {
  TComputedDocument doc(u"<ol start=5 style='list-style-type: lower-roman'><li id=a>Item</li><li id=b>Next</li></ol>"
                        u"<ul><li id=c>Dot</li></ul><ul style='list-style: none'><li id=d>Bare</li></ul>"
                        u"<div id=e style='display: none'>gone</div><script id=f>x()</script>"
                        u"<span id=g style='display: list-item'>Zed</span>");
  EXPECT_EQ(StyleU8(doc.ById(u"a")->GetInnerText()), "\r\nv. Item");
  EXPECT_EQ(StyleU8(doc.ById(u"b")->GetInnerText()), "\r\nvi. Next");
  EXPECT_EQ(StyleU8(doc.ById(u"c")->GetInnerText()), "\r\n* Dot");
  EXPECT_EQ(StyleU8(doc.ById(u"d")->GetInnerText()), "\r\nBare");
  EXPECT_EQ(StyleU8(doc.ById(u"g")->GetInnerText()), "\r\n* Zed");
  EXPECT_EQ(StyleU8(doc.ById(u"e")->GetInnerText()), "");
  EXPECT_EQ(StyleU8(doc.ById(u"f")->GetInnerText()), "");
}

TEST(StyledNode, QueriesSearchTheDescendantsInDocumentOrder) {
  TComputedDocument doc(u"<div id=r><p id=p1 class=k>a</p><section><p id=p2 class=k>b</p><p id=p3>c</p></section>"
                        u"<p id=p4 class=k>d</p></div>");
  TStyledHTMLNode* r = doc.ById(u"r");
  std::unique_ptr<THtNodeList> all(r->GetJQueryList(u"p.k", false));
  ASSERT_EQ(all->Count(), 3);
  EXPECT_EQ(StyleU8(all->GetNode(0)->GetAttribute(u"id")), "p1");
  EXPECT_EQ(StyleU8(all->GetNode(2)->GetAttribute(u"id")), "p4");
  std::unique_ptr<THtNodeList> first(r->GetJQueryList(u"section p, p#p4", true));
  ASSERT_EQ(first->Count(), 1);
  EXPECT_EQ(StyleU8(first->GetNode(0)->GetAttribute(u"id")), "p2");
  std::unique_ptr<THtNodeList> none(r->GetJQueryList(u"{", false));
  EXPECT_EQ(none->Count(), 0);
  std::unique_ptr<THtNodeList> notSelf(r->GetJQueryList(u"div", false));
  EXPECT_EQ(notSelf->Count(), 0);
  int visits = 0;
  r->JQuery(u"p", [&](THtNode*, bool& Continue) { Continue = ++visits < 2; });
  EXPECT_EQ(visits, 2);
  EXPECT_EQ(r->JQuery(u"p")->GetCount(), 4);
}

TEST(StyledNode, ContainerBlockParentAndBackground) {
  TComputedDocument doc(u"<div id=d style='background-color: #010203'><span id=s><b id=b>x</b></span>"
                        u"<span id=f style='float: left'><i id=i>y</i></span></div> <p id=p> <b>t</b> </p>");
  TStyledHTMLNode* b = doc.ById(u"b");
  b->FindContainer();
  EXPECT_EQ(b->Container, doc.ById(u"d"));
  doc.ById(u"i")->FindContainer();
  EXPECT_EQ(doc.ById(u"i")->Container, doc.ById(u"f"));
  EXPECT_EQ(b->NearestBlockParent(), doc.ById(u"d"));
  EXPECT_EQ(CSSHexColor(b->BackgroundColor()), "FF010203");
  EXPECT_EQ(doc.ById(u"p")->BackgroundColor(), 0u);
  THtNode* first = doc.ById(u"p")->FirstNonEmptyChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(StyleU8(first->Tag()), "b");
  EXPECT_EQ(doc.ById(u"p")->LastNonEmptyChild(), first);
  int32_t x = 10;
  doc.ById(u"p")->RTLInc(x, 3);
  EXPECT_EQ(x, 13);
}

// The ground floor's geometry answers: the element layer gives the positions, this floor
// 0; the style's height in whole pixels; no internal object. DebugPrint writes one HTML
// line per node, children two blanks further in.
TEST(StyledNode, HeightPositionsAndTheDebugListing) {
  TComputedDocument doc(u"<div id=d class='a b' style='height: 40.6px'><p id=p style='height: 2em'>x</p>"
                        u"<span>y</span></div><div id=e>z</div>");
  TStyledHTMLNode* d = doc.ById(u"d");
  EXPECT_EQ(d->StyleHeight(), 41);
  EXPECT_EQ(doc.ById(u"p")->StyleHeight(), 32);
  EXPECT_EQ(doc.ById(u"e")->StyleHeight(), 0);  // auto
  EXPECT_EQ(d->InternalObject(), nullptr);
  TStyledHTMLNode bare;
  EXPECT_EQ(bare.StyleHeight(), 0);
  EXPECT_EQ(bare.RealLeft(), 0);
  EXPECT_EQ(bare.RealTop(), 0);
  EXPECT_EQ(bare.SurfaceLeft(), 0);
  EXPECT_EQ(bare.SurfaceTop(), 0);
  d->OuterRect = TRectF{10, 20, 110.4f, 60.5f};
  d->CalcRects();
  EXPECT_EQ(d->PageX(), d->InnerRect().Left);
  EXPECT_EQ(d->PageY(), d->InnerRect().Top);
  std::vector<String> lines;
  d->DebugPrint(u" ", lines);
  // The children's positions are the element layer's: the origin of their parent's box.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(StyleU8(lines[0]), "&nbsp;<b>div</b>.a b#d<span color=\"green\"></span> [0, 0] (10, 20, 110, 61)<br>");
  EXPECT_EQ(StyleU8(lines[1]), "&nbsp;&nbsp;&nbsp;<b>p</b>#p<span color=\"green\"></span> [10, 20] (0, 0, 0, 0)<br>");
  EXPECT_EQ(StyleU8(lines[2]), "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b></b><span color=\"green\">x</span> [10, 20] (0, 0, 0, 0)<br>");
  EXPECT_EQ(StyleU8(lines[3]), "&nbsp;&nbsp;&nbsp;<b>span</b><span color=\"green\"></span> [10, 20] (0, 0, 0, 0)<br>");
}

}  // namespace
}  // namespace vyk::tests
