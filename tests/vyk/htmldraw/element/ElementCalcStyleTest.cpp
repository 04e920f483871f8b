// The element style pass: display fix-ups, z-index layers, stacking contexts, visibility,
// structural pseudo-classes, own sheets, paged footnotes, animations and what a pass
// reports as changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSStyleSheet.h"

namespace vyk::tests {
namespace {

struct TDisplayCase {
  const char* Name;
  std::u16string_view Html;
  TDisplayStyle Expected;
};

class ElementDisplayFixups : public testing::TestWithParam<TDisplayCase> {};

TEST_P(ElementDisplayFixups, GiveTheDisplayThisEngineLaysOut) {
  TTestDocument doc(String(GetParam().Html));
  TElement* e = doc.ById(u"t");
  if (!e) e = doc.Doc.get();
  EXPECT_EQ(DisplayName(e->BaseStyle()->Display()), DisplayName(GetParam().Expected));
}

const std::u16string_view kClampFirst =
    u"<div><span id=t style='-webkit-line-clamp:2; vyk-webkit-box:yes; "
    u"-webkit-box-orient:vertical'>x</span></div>";
const std::u16string_view kClampAfterText =
    u"<div>before <span id=t style='-webkit-line-clamp:2; "
    u"vyk-webkit-box:yes; -webkit-box-orient:vertical'>x</span></div>";
const std::u16string_view kClampAfterBreak =
    u"<div>before<br><span id=t style='-webkit-line-clamp:2; "
    u"vyk-webkit-box:yes; -webkit-box-orient:vertical'>x</span></div>";
const std::u16string_view kClampInColumn =
    u"<div>before<b style='flex-direction:column'><span id=t "
    u"style='-webkit-line-clamp:2; vyk-webkit-box:yes; "
    u"-webkit-box-orient:vertical'>x</span></b></div>";
const std::u16string_view kClampInInline =
    u"<div>before<b><span id=t style='-webkit-line-clamp:2; "
    u"vyk-webkit-box:yes; -webkit-box-orient:vertical'>x</span></b></div>";

const TDisplayCase kDisplayCases[] = {
    {"ScriptIsNotShown", u"<body><script id=t>var a = 1;</script></body>", dsNone},
    {"StyleIsNotShown", u"<body><style id=t>p {}</style></body>", dsNone},
    // Plain elements become the table parts their displays name (AnonymousTablesTest).
    {"InlineTableOnPlainElementStays", u"<span id=t style='display:inline-table'>x</span>", dsInlineTable},
    {"TableOnPlainElementStays", u"<div id=t style='display:table'>x</div>", dsTable},
    {"TableRowOnPlainElementStays", u"<div id=t style='display:table-row'>x</div>", dsTableRow},
    {"TableCellOnPlainElementStays", u"<span id=t style='display:table-cell'>x</span>", dsTableCell},
    {"RowGroupOutsideTableStays", u"<div id=t style='display:table-row-group'>x</div>", dsTableRowGroup},
    // Other element classes keep the displays this engine lays out for them.
    {"TableCellOnPictureIsInlineBlock", u"<img id=t style='display:table-cell'>", dsInlineBlock},
    {"TableOnPictureIsBlock", u"<img id=t style='display:table'>", dsBlock},
    {"RowGroupOfTableShownAsBlockStaysInItsGrid", u"<table style='display:block'><tbody id=t><tr><td>x</table>", dsTableRowGroup},
    {"FloatedInlineIsBlock", u"<span id=t style='float:left'>x</span>", dsBlock},
    {"AbsoluteInlineIsBlock", u"<span id=t style='position:absolute'>x</span>", dsBlock},
    {"AbsoluteInlineBlockIsBlock", u"<span id=t style='position:absolute;display:inline-block'>x</span>", dsBlock},
    {"RelativeInlineStaysInline", u"<span id=t style='position:relative'>x</span>", dsInline},
    {"InlineInFlexIsInlineBlock", u"<div style='display:flex'><span id=t>x</span></div>", dsInlineBlock},
    {"InlineInInlineFlexIsInlineBlock", u"<div style='display:inline-flex'><span id=t>x</span></div>", dsInlineBlock},
    {"FlexSvgIsBlock", u"<body><svg id=t style='display:flex'></svg></body>", dsBlock},
    {"InlineRootIsBlock", u"<html style='display:inline'><body>x</body></html>", dsBlock},
    {"InlineFlexRootIsFlex", u"<html style='display:inline-flex'><body>x</body></html>", dsFlex},
    {"TableCellRootIsBlock", u"<html style='display:table-cell'><body>x</body></html>", dsBlock},
    {"ClampedInlineStartingItsLineIsBlock", kClampFirst, dsBlock},
    {"ClampedInlineAfterTextStaysInline", kClampAfterText, dsInline},
    {"ClampedInlineAfterBreakIsBlock", kClampAfterBreak, dsBlock},
    {"ClampedInlineFirstInColumnParentIsBlock", kClampInColumn, dsBlock},
    {"ClampedInlineFirstInInlineAfterTextStaysInline", kClampInInline, dsInline},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElementDisplayFixups, testing::ValuesIn(kDisplayCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ElementCalcStyle, ScriptReturnsTheFirstComputationWithoutItsChildren) {
  TTestDocument doc(u"<body></body>");
  auto* script = TElement::From(doc.Doc->BodyElement->AddChild(&TElement::ClassInfo));
  script->SetTag(u"script");
  script->TagType = htScript;
  auto* child = TElement::From(script->AddChild(&TElement::ClassInfo));
  child->SetTag(u"b");
  EXPECT_TRUE(script->CalcStyle(doc.Doc->Styles.get()));
  EXPECT_EQ(script->BaseStyle()->Display(), dsNone);
  EXPECT_TRUE(script->StyleCalculated());
  EXPECT_FALSE(child->StyleCalculated());
  // Not a change the second time.
  script->SetFlag(efStyleCalculated, false);
  EXPECT_FALSE(script->CalcStyle(doc.Doc->Styles.get()));
}

TEST(ElementCalcStyle, TableCellOnPictureIsMarkedAsCell) {
  TTestDocument doc(u"<img id=t style='display:table-cell'><span id=u>y</span>");
  EXPECT_TRUE(doc.ById(u"t")->HasFlag(efTableCell));
  EXPECT_FALSE(doc.ById(u"u")->HasFlag(efTableCell));
}

TEST(ElementCalcStyle, NestedBodyBecomesXbodyUnlessInForeignObject) {
  TTestDocument doc(u"<html><body id=outer><div id=d></div></body></html>");
  EXPECT_EQ(doc.Doc->BodyElement, doc.ById(u"outer"));
  TElement* d = doc.ById(u"d");
  auto* inner = TElement::From(d->AddChild(&TElement::ClassInfo));
  inner->SetTag(u"body");
  auto* fo = TElement::From(d->AddChild(&TElement::ClassInfo));
  fo->SetTag(u"foreignobject");
  auto* kept = TElement::From(fo->AddChild(&TElement::ClassInfo));
  kept->SetTag(u"body");
  doc.Restyle();
  EXPECT_EQ(doc.ById(u"outer")->Tag(), u"body");
  EXPECT_EQ(inner->Tag(), u"xbody");
  EXPECT_EQ(inner->BaseStyle()->Display(), dsBlock);
  EXPECT_EQ(kept->Tag(), u"body");
}

struct TZCase {
  const char* Name;
  std::u16string_view Html;
  int32_t Expected;
};

class ElementZIndex : public testing::TestWithParam<TZCase> {};

TEST_P(ElementZIndex, SpreadsIntoLayersOfThree) {
  TTestDocument doc(String(GetParam().Html));
  EXPECT_EQ(doc.ById(u"t")->BaseStyle()->ZIndex, GetParam().Expected);
}

const TZCase kZCases[] = {
    {"FarBelowIsClampedThenTripled", u"<div id=t style='position:relative;z-index:-200000'>x</div>", -300000},
    {"FarAboveIsClampedThenTripled", u"<div id=t style='position:relative;z-index:500000000'>x</div>", 300000000},
    {"DeclaredIsTripled", u"<div id=t style='position:relative;z-index:7'>x</div>", 21},
    {"StaticWithoutZIndexIsZero", u"<div id=t>x</div>", 0},
    {"RelativeInStackingContextIsOne",
     u"<div style='position:relative;z-index:2'><span id=t style='position:relative'>x</span></div>", 1},
    {"RelativeInPlainContainerAddsItsZ",
     u"<div style='position:relative'><span id=t style='position:relative'>x</span></div>", 2},
    {"FloatInPlainContainerAddsItsZ",
     u"<div style='position:relative'><div style='position:relative'><p id=t style='float:left'>x</p></div></div>", 3},
    {"RootIsZero", u"<html id=t style='position:relative;z-index:9'><body>x</body></html>", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElementZIndex, testing::ValuesIn(kZCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ElementCalcStyle, StackingContextCollectsItsLayersAscendingOnce) {
  TTestDocument doc(
      u"<div id=c style='opacity:0.9'><p style='position:relative;z-index:2'>a</p>"
      u"<p style='position:relative;z-index:-1'>b</p><p style='position:relative;z-index:2'>c</p>"
      u"<span style='position:relative'>d</span></div><div id=plain><p id=inner style='position:relative'>e</p></div>");
  TElement* c = doc.ById(u"c");
  EXPECT_TRUE(c->HasFlag(efStackingContext));
  EXPECT_EQ(c->ElementRareData().FZLayers, (std::vector<int32_t>{-3, 0, 1, 6}));
  EXPECT_FALSE(doc.ById(u"plain")->HasFlag(efStackingContext));
  // The relative paragraph of the plain div is counted by the body, the nearest context.
  EXPECT_TRUE(doc.Doc->BodyElement->HasFlag(efStackingContext));
  EXPECT_EQ(doc.Doc->BodyElement->ElementRareData().FZLayers, (std::vector<int32_t>{0, 1}));
}

TEST(ElementCalcStyle, StackingContextsComeFromTheirTriggers) {
  TTestDocument doc(
      u"<div id=o style='opacity:0.5'>a</div><div id=t style='transform:rotate(2deg)'>b</div>"
      u"<div id=z style='z-index:1'>c</div><div id=a style='position:absolute'>d</div>"
      u"<div id=r style='position:relative'>e</div><div id=p>f</div>");
  for (std::u16string_view id : {u"o", u"t", u"z", u"a"}) EXPECT_TRUE(doc.ById(id)->HasFlag(efStackingContext));
  for (std::u16string_view id : {u"r", u"p"}) EXPECT_FALSE(doc.ById(id)->HasFlag(efStackingContext));
  EXPECT_TRUE(doc.Doc->HasFlag(efStackingContext));
}

TEST(ElementCalcStyle, OpacityMultipliesDownFromTheDocument) {
  TTestDocument doc(u"<div id=a style='opacity:0.5'><p id=b style='opacity:0.5'>x</p></div>",
                    [](THtDocument& D) { D.Opacity = 0.8f; });
  EXPECT_FLOAT_EQ(doc.Doc->BaseStyle()->CalculatedOpacity, 0.8f);
  EXPECT_FLOAT_EQ(doc.ById(u"a")->BaseStyle()->CalculatedOpacity, 0.4f);
  EXPECT_FLOAT_EQ(doc.ById(u"b")->BaseStyle()->CalculatedOpacity, 0.2f);
}

TEST(ElementCalcStyle, VerticalWritingSetsTheFlag) {
  TTestDocument doc(u"<div id=v style='writing-mode:vertical-rl'><p id=c>x</p></div><p id=h>y</p>");
  EXPECT_TRUE(doc.ById(u"v")->HasFlag(efVertical));
  EXPECT_TRUE(doc.ById(u"c")->HasFlag(efVertical));
  EXPECT_FALSE(doc.ById(u"h")->HasFlag(efVertical));
}

TEST(ElementCalcStyle, VisibilityFollowsDisplayAndVisibility) {
  TTestDocument doc(
      u"<div id=none style='display:none'><p id=under>x</p></div>"
      u"<div id=hid style='visibility:hidden'><div id=mid><p id=back style='visibility:visible'>y</p>"
      u"</div></div><p id=run style='position:running(header)'>z</p>");
  EXPECT_FALSE(doc.ById(u"none")->HasFlag(efVisible));
  EXPECT_FALSE(doc.ById(u"under")->HasFlag(efVisible));
  EXPECT_FALSE(doc.ById(u"under")->FHiddenByVisibility);
  TElement* hid = doc.ById(u"hid");
  TElement* mid = doc.ById(u"mid");
  EXPECT_FALSE(hid->HasFlag(efVisible));
  EXPECT_TRUE(hid->FHiddenByVisibility);
  EXPECT_TRUE(mid->FHiddenByVisibility);
  EXPECT_TRUE(doc.ById(u"back")->HasFlag(efVisible));
  EXPECT_TRUE(hid->FHasVisibleDescendant);
  EXPECT_TRUE(mid->FHasVisibleDescendant);
  TElement* run = doc.ById(u"run");
  EXPECT_EQ(run->BaseStyle()->Position(), epRunning);
  EXPECT_FALSE(run->HasFlag(efVisible));
}

TEST(ElementCalcStyle, StructuralPseudoClassesFollowThePlaceAmongSiblings) {
  TTestDocument doc(
      u"<div><span id=a>1</span><p id=b>2</p><span id=c>3</span></div><div><i id=only>4</i></div>"
      u"<a id=l href='x'>5</a><a id=n>6</a>");
  const auto pc = [&](std::u16string_view Id) { return doc.ById(Id)->BaseStyle()->CurrentPC; };
  const auto has = [&](std::u16string_view Id, TCSSPseudoClass P) { return (pc(Id) & CSSPseudoBit(P)) != 0; };
  EXPECT_TRUE(has(u"a", pcFirstChild) && has(u"a", pcFirstOfType));
  EXPECT_FALSE(has(u"a", pcLastChild) || has(u"a", pcOnlyOfType));
  EXPECT_TRUE(has(u"b", pcOnlyOfType) && has(u"b", pcFirstOfType));
  EXPECT_FALSE(has(u"b", pcFirstChild) || has(u"b", pcLastChild));
  EXPECT_TRUE(has(u"c", pcLastChild) && has(u"c", pcLastOfType));
  EXPECT_FALSE(has(u"c", pcFirstOfType));
  for (TCSSPseudoClass p : {pcFirstChild, pcLastChild, pcOnlyChild, pcFirstOfType, pcLastOfType, pcOnlyOfType})
    EXPECT_TRUE(has(u"only", p)) << int(p);
  EXPECT_TRUE(has(u"l", pcLink));
  EXPECT_FALSE(has(u"n", pcLink));
  EXPECT_TRUE(doc.ById(u"a")->HasFlag(efPseudoCalculated));
}

TEST(ElementCalcStyle, SelectorsSeeTheStructuralClassesAndRoot) {
  TTestDocument doc(
      u"<style>:root { --c: green } li:first-child { color: red } li:last-of-type { color: blue }"
      u"p:empty { display: none }</style><ul><li id=f>1</li><li id=l>2</li></ul><p id=e></p>");
  EXPECT_EQ(doc.ById(u"f")->BaseStyle()->TextColor(), 0xFFFF0000u);
  EXPECT_EQ(doc.ById(u"l")->BaseStyle()->TextColor(), 0xFF0000FFu);
  EXPECT_EQ(doc.ById(u"e")->BaseStyle()->Display(), dsNone);
  const TCSSTokens* tokens = nullptr;
  const TCSSPropReg* reg = nullptr;
  EXPECT_TRUE(doc.ById(u"f")->BaseStyle()->FindVariable(u"c", tokens, reg));
}

TEST(ElementCalcStyle, EqualStyleAttributesShareOneSheetOfTheirDocument) {
  const String html = u"<p id=a style='color:red'>x</p><p id=b style='color:red'>y</p><p id=c style='color:blue'>z</p>";
  TTestDocument shared(html);
  TCSSStyleSheet* a = shared.ById(u"a")->SelfStyleSheet();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, shared.ById(u"b")->SelfStyleSheet());
  EXPECT_NE(a, shared.ById(u"c")->SelfStyleSheet());
  EXPECT_EQ(a->RefCounter.load(), 2);
  // A document that keeps its style sheets to itself shares its own cache too, never
  // another document's; the first change one element makes gives it a sheet of its own.
  TTestDocument own(html, [](THtDocument& D) { D.SharedStyles = false; });
  TCSSStyleSheet* ownA = own.ById(u"a")->SelfStyleSheet();
  EXPECT_EQ(ownA, own.ById(u"b")->SelfStyleSheet());
  EXPECT_NE(ownA, a);
  own.ById(u"a")->AddCSS(u"color:green", false, 0);
  EXPECT_NE(own.ById(u"a")->SelfStyleSheet(), own.ById(u"b")->SelfStyleSheet());
  own.Restyle();
  EXPECT_EQ(own.ById(u"b")->BaseStyle()->TextColor(), 0xFFFF0000u);
  EXPECT_EQ(own.ById(u"a")->BaseStyle()->TextColor(), 0xFF008000u);
}

TEST(ElementCalcStyle, EqualHintsShareOneSheetUntilOneElementChangesItsOwn) {
  TTestDocument doc(
      u"<table><tr><td id=a valign=top>x</td><td id=b valign=top>y</td><td id=c valign=bottom>z</td>"
      u"<td id=d valign=top style='color:red'>w</td></tr></table>");
  TElement* a = doc.ById(u"a");
  TElement* b = doc.ById(u"b");
  TCSSStyleSheet* shared = a->SelfStyleSheet();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(b->SelfStyleSheet(), shared);
  EXPECT_EQ(shared->RefCounter.load(), 2);
  // Other hints, or a style attribute beside them, give another sheet.
  EXPECT_NE(doc.ById(u"c")->SelfStyleSheet(), shared);
  EXPECT_NE(doc.ById(u"d")->SelfStyleSheet(), shared);
  EXPECT_EQ(a->BaseStyle()->VerticalAlign(), b->BaseStyle()->VerticalAlign());
  const uint32_t color = b->BaseStyle()->TextColor();

  // A declaration added to one cell, a hint added to the other: each gets its own sheet
  // and keeps what it had, and neither change reaches the other cell.
  a->AddVirtualCSS(u"color: navy");
  b->AddHintCSS(u"background-color: lime", u"background-color");
  EXPECT_NE(a->SelfStyleSheet(), shared);
  EXPECT_NE(b->SelfStyleSheet(), shared);
  EXPECT_NE(a->SelfStyleSheet(), b->SelfStyleSheet());
  EXPECT_EQ(shared->RefCounter.load(), 0);
  EXPECT_TRUE(doc.Restyle());
  EXPECT_EQ(a->BaseStyle()->TextColor(), 0xFF000080u);
  EXPECT_EQ(b->BaseStyle()->TextColor(), color);
  EXPECT_EQ(b->BaseStyle()->BackgroundColor(), 0xFF00FF00u);
  EXPECT_NE(a->BaseStyle()->BackgroundColor(), 0xFF00FF00u);
  EXPECT_EQ(a->BaseStyle()->VerticalAlign(), doc.ById(u"d")->BaseStyle()->VerticalAlign());
  // Each own sheet holds the hint it was shared for once, beside the added declaration.
  EXPECT_EQ(a->SelfStyleSheet()->AsInlineString().find(u"navy"), a->SelfStyleSheet()->AsInlineString().rfind(u"navy"));
}

TEST(ElementCalcStyle, PagedFootnoteIsCleanedAndRuns) {
  TTestDocument doc(u"<p id=p>Text<span id=f style='float:footnote'>  \x02Note\x02 end</span></p>",
                    [](THtDocument& D) { D.Paged = true; });
  TElement* f = doc.ById(u"f");
  EXPECT_EQ(TTestDocument::TextIn(f)->Content(), u"Note end");
  EXPECT_TRUE(f->HasClass(u"footnote"));
  EXPECT_TRUE(f->HasClass(u"vykfootnote"));
  EXPECT_EQ(f->BaseStyle()->Position(), epRunning);
  EXPECT_TRUE(doc.Doc->HasFootNotes);
  // A footnote runs in the footnote area, never as a header or footer band.
  EXPECT_EQ(std::find(doc.Doc->FRunningElements.begin(), doc.Doc->FRunningElements.end(), f),
            doc.Doc->FRunningElements.end());
  // The classes that give the note its call mark come with this pass; the mark with
  // the next full pass. It sits in the paragraph and carries the note's text.
  EXPECT_EQ(f->After(), nullptr);
  doc.Restyle();
  ASSERT_NE(f->After(), nullptr);
  EXPECT_EQ(f->After()->Container, doc.ById(u"p"));
  EXPECT_EQ(f->After()->GetAttribute(u"title"), u"Note end");
}

// A paged footnote is painted apart from the text, as a running box is: it is a
// stacking context and holds the layer of a positioned box inside it. Before, that
// layer went to the body, which never paints the note, and the box was lost.
TEST(ElementCalcStyle, APagedFootnoteHoldsTheLayersOfItsPositionedBoxes) {
  TTestDocument doc(u"<p>Text<span id=f style='float:footnote'>Note <span id=r style='position:relative'>R</span></span></p>",
                    [](THtDocument& D) { D.Paged = true; });
  TElement* f = doc.ById(u"f");
  TElement* r = doc.ById(u"r");
  EXPECT_TRUE(f->HasFlag(efStackingContext));
  EXPECT_EQ(r->BaseStyle()->ZIndex, 1);
  const std::vector<int32_t>& layers = f->ElementRareData().FZLayers;
  EXPECT_NE(std::find(layers.begin(), layers.end(), 1), layers.end());
  EXPECT_EQ(layers.front(), 0);
}

// A footnote's call mark paints in the layer of the text of its line: in a relatively
// positioned cell that is the cell's. Before, it took the note's own layer and was
// drawn before (or after) the text around it, which PDF text then read out of order.
TEST(ElementCalcStyle, AFootnotesCallMarkTakesTheLayerOfItsLine) {
  TTestDocument doc(u"<p id=p>a<span id=f style='float:footnote'>n</span> b</p><table><tr><td style='position:relative'>"
                    u"<div id=q>c<span id=g style='float:footnote'>m</span> d</div></td></tr></table>",
                    [](THtDocument& D) { D.Paged = true; });
  doc.Restyle();
  for (const auto& [note, line] : {std::pair<const char16_t*, const char16_t*>{u"f", u"p"}, {u"g", u"q"}}) {
    TStyledHTMLNode* mark = doc.ById(note)->After();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->BaseStyle()->ZIndex, doc.ById(line)->BaseStyle()->ZIndex);
  }
  EXPECT_EQ(doc.ById(u"q")->BaseStyle()->ZIndex, 1);
}

TEST(ElementCalcStyle, FootnoteOutsidePagedOutputKeepsItsText) {
  TTestDocument doc(u"<p><span id=f style='float:footnote'>  \x02Note</span></p>");
  EXPECT_EQ(TTestDocument::TextIn(doc.ById(u"f"))->Content(), u"  \x02Note");
  EXPECT_FALSE(doc.ById(u"f")->HasFlag(efVisible));
}

TEST(ElementCalcStyle, AnimationIsRegisteredOnceAndAppliesItsStep) {
  TTestDocument doc(
      u"<style>@keyframes k { from { color: red } to { color: blue } } p { animation: k 2s }</style>"
      u"<p id=a>x</p>");
  TElement* a = doc.ById(u"a");
  ASSERT_NE(a->BaseStyle()->Animation(), nullptr);
  EXPECT_EQ(a->BaseStyle()->Animation()->Keys, (std::vector<int32_t>{0, 100}));
  ASSERT_EQ(doc.Doc->FAnimations.size(), 1u);
  EXPECT_EQ(doc.Doc->FAnimations[0]->Element, a);
  EXPECT_EQ(a->BaseStyle()->TextColor(), 0xFFFF0000u);
  doc.Restyle();
  EXPECT_EQ(doc.Doc->FAnimations.size(), 1u);
  a->DeleteAllAnimations();
  EXPECT_TRUE(doc.Doc->FAnimations.empty());
}

TEST(ElementCalcStyle, AnimationStaysAwayWhenDisabled) {
  TTestDocument doc(u"<style>@keyframes k { from { color: red } } p { animation: k 2s }</style><p id=a>x</p>",
                    [](THtDocument& D) { D.EnableAnimations = false; });
  EXPECT_TRUE(doc.Doc->FAnimations.empty());
}

TEST(ElementCalcStyle, TransitionsStartForTheElementThatDeclaresThem) {
  TTestDocument doc(u"<style>p { transition: color 1s } .red { color: red }</style><p id=a>x</p><div id=b>y</div>");
  EXPECT_TRUE(doc.Doc->FAnimations.empty());
  doc.ById(u"a")->AddClass(u"red");
  doc.ById(u"b")->AddClass(u"red");
  doc.Doc->CalcStyle(doc.Doc->Styles.get());
  ASSERT_EQ(doc.Doc->FAnimations.size(), 1u);
  EXPECT_EQ(doc.Doc->FAnimations[0]->Element, doc.ById(u"a"));
}

TEST(ElementCalcStyle, PassReportsWhatNeedsLayout) {
  // An element no rule reaches declares nothing; a pass that changes nothing still says so.
  TTestDocument doc(u"<style>.gone { display: none } .red { color: red }</style><p id=a>x <span>y</span></p>");
  TElement* a = doc.ById(u"a");
  EXPECT_FALSE(doc.Restyle());
  EXPECT_FALSE(doc.Doc->CalcStyle(doc.Doc->Styles.get()));
  doc.Doc->NeedRecalc = false;
  doc.Doc->FLayoutChanged = false;
  a->AddClass(u"red");
  EXPECT_TRUE(doc.Doc->CalcStyle(doc.Doc->Styles.get()));
  EXPECT_FALSE(doc.Doc->FLayoutChanged);
  a->AddClass(u"gone");
  doc.Doc->CalcStyle(doc.Doc->Styles.get());
  EXPECT_EQ(a->BaseStyle()->Display(), dsNone);
  EXPECT_TRUE(doc.Doc->NeedRecalc);
  EXPECT_TRUE(doc.Doc->FLayoutChanged);
}

TEST(ElementCalcStyle, FlagsFollowTheStyle) {
  TTestDocument doc(
      u"<div id=bg style='background:#ff0'>a</div><div id=b style='border:1px solid'>b</div>"
      u"<div id=pb style='page-break-before:always'>c</div><div id=n>d</div>"
      u"<div id=fl style='overflow:hidden'><p><span style='float:left'>e</span></p></div>"
      u"<div id=ab><span style='position:absolute'>f</span></div>"
      u"<div id=gb><span id=gen>g</span></div><style>#gen::before{content:'x';position:absolute}</style>");
  EXPECT_TRUE(doc.ById(u"bg")->HasFlag(efHasBackground));
  EXPECT_TRUE(doc.ById(u"b")->HasFlag(efHasBorder));
  EXPECT_TRUE(doc.ById(u"pb")->HasFlag(efHasBorder));
  EXPECT_FALSE(doc.ById(u"n")->HasFlag(efHasBackground) || doc.ById(u"n")->HasFlag(efHasBorder));
  EXPECT_TRUE(doc.ById(u"fl")->HasFlag(efHasFloatElements));
  EXPECT_TRUE(doc.ById(u"ab")->HasFlag(efHasOutOfFlowElements));
  EXPECT_TRUE(doc.ById(u"gen")->HasFlag(efHasOutOfFlowElements));
  EXPECT_TRUE(doc.ById(u"gb")->HasFlag(efHasOutOfFlowElements));
  EXPECT_FALSE(doc.ById(u"n")->HasFlag(efHasOutOfFlowElements));
  EXPECT_FALSE(doc.Doc->HasFixedAttachment);
  TTestDocument fixed(u"<div style='position:fixed'>x</div>");
  EXPECT_TRUE(fixed.Doc->HasFixedAttachment);
}

TEST(ElementCalcStyle, MarkerRulesApplyToTheItemKeepingItsDisplay) {
  TTestDocument doc(
      u"<style>li::marker { display: block; content: '#' counter(list-item) }</style>"
      u"<ol start=7><li id=a>x</li><li id=b>y</li></ol>");
  EXPECT_EQ(doc.ById(u"a")->BaseStyle()->Display(), dsListItem);
  EXPECT_EQ(doc.ById(u"a")->Content(), u"#7");
  EXPECT_EQ(doc.ById(u"b")->Content(), u"#8");
}

}  // namespace
}  // namespace vyk::tests
