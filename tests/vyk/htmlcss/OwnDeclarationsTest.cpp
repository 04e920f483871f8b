// A styled node's own declarations: presentational attributes as hints, declarations
// added by code, the private sheet, tag fixes, and what they compute to.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/CSSStyleSheet.h"

namespace vyk::tests {
namespace {

// One row holds the markup, the id of the element to inspect and the exact hint text expected for
// it. An empty Hints says the attribute must yield no declaration at all.
struct TAttrCase {
  const char16_t* Html;
  const char16_t* Id;
  const char* Hints;  // FHintSelfStyle after parsing
};

// gtest prints a parameter through this operator, so a failing row shows its markup.
std::ostream& operator<<(std::ostream& os, const TAttrCase& c) { return os << StyleU8(c.Html); }

class PresentationalHints : public testing::TestWithParam<TAttrCase> {};

// Parses the row's markup and compares the hint text character by character, so the order of
// declarations and the spaces inside them count too.
TEST_P(PresentationalHints, BecomeTheStatedDeclarations) {
  const TAttrCase& c = GetParam();
  TStyledHTMLNode root;
  root.Parse(c.Html, false);
  TStyledHTMLNode* e = nullptr;
  // The walk begins at the root itself and stops at the first match. Attributes() is tested first,
  // because a node may have no attribute list to search.
  for (THtNode* n = &root; n && !e; n = n->NextNode())
    if (n->Attributes() && n->GetAttribute(u"id") == c.Id) e = HtAsStyledNode(n);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(StyleU8(e->NodeRareData().FHintSelfStyle), c.Hints);
  // Attributes must fill the hint text only. FVirtualSelfStyle is the separate text that
  // AddVirtualCSS writes, and mixing the two would let a hint rank with declarations added by
  // code.
  EXPECT_TRUE(e->NodeRareData().FVirtualSelfStyle.empty());
}

// Declarations need not come out in markup order: valign stands before nowrap, yet white-space
// precedes vertical-align. An attribute counts only on certain tags, so size on a p and topmargin
// on a div give nothing. For fonts, size=+2 means 3 + 2 = 5, which is x-large, and 9 is held to 7,
// xxx-large. In a background address, quotes and parentheses become %22, %28 and %29, which keeps
// the whole text inside one url().
const TAttrCase kAttrCases[] = {
    {u"<div id=a align=Center>x</div>", u"a", "text-align:xcenter;"},
    {u"<div id=a align=left>x</div>", u"a", "text-align:left;"},
    {u"<table id=a align=center><tr><td>x</td></tr></table>", u"a", ""},
    {u"<font id=a size=+2>x</font>", u"a", "font-size:x-large;"},
    {u"<font id=a size=9>x</font>", u"a", "font-size:xxx-large;"},
    {u"<font id=a size=big>x</font>", u"a", ""},
    {u"<p id=a size=3>x</p>", u"a", ""},
    {u"<table><tr><td id=a width=0>x</td></tr></table>", u"a", ""},
    {u"<table><tr><td id=a width=\"00120.50\">x</td></tr></table>", u"a", "width:120.50px;"},
    {u"<table><col id=a width=3*></table>", u"a", ""},
    {u"<img id=a width=33554428px>", u"a", "width:33554428px;"},
    {u"<div id=a width=100>x</div>", u"a", "width:100;"},
    {u"<font id=a face=\"Arial, 'Times New Roman', serif\">x</font>", u"a",
     "font-family:'Arial', 'Times New Roman', serif;"},
    {u"<font id=a face=\"Courier New\">x</font>", u"a", "font-family:'Courier New';"},
    {u"<font id=a face=\" MonoSpace \">x</font>", u"a", "font-family:monospace;"},
    {u"<body id=a text=navy topmargin=5 marginwidth=3>x</body>", u"a",
     "margin-left:3px;margin-right:3px;color:navy;margin-top:5px;"},
    {u"<div id=a topmargin=5>x</div>", u"a", ""},
    {u"<td id=a valign=Text-Top nowrap>x</td>", u"a", "white-space:nowrap;vertical-align:text-top;"},
    {u"<td id=a valign=centre>x</td>", u"a", ""},
    {u"<p id=a dir=RTL bgcolor=#ff0000 color=blue>x</p>", u"a", "background-color: #ff0000;color:blue;direction:rtl;"},
    {u"<textarea id=a wrap=soft></textarea>", u"a", "white-space:pre-wrap;"},
    {u"<textarea id=a wrap=hard></textarea>", u"a", ""},
    {u"<div id=a background=\"a b.png\">x</div>", u"a", "background-image:url(\"a b.png\");"},
    // A repeated declaration replaces the earlier one.
    {u"<p id=a color=red text=x color=blue>x</p>", u"a", "color:red;"},
    // Attribute text cannot add declarations, rules or loads.
    {u"<p id=a bgcolor=\"red;background:url(x)\">x</p>", u"a", ""},
    {u"<p id=a color=\"red}p{color:blue\">x</p>", u"a", ""},
    {u"<p id=a align=\"left;color:red\">x</p>", u"a", ""},
    {u"<p id=a dir=\"rtl!important\">x</p>", u"a", ""},
    {u"<div id=a width=\"1px;background:url(x)\">x</div>", u"a", ""},
    {u"<body id=a leftmargin=\"1;color:red\">x</body>", u"a", ""},
    {u"<div id=a background='x\");color:red;(\"'>x</div>", u"a", "background-image:url(\"x%22%29;color:red;%28%22\");"},
};

// Each row becomes a test of its own, so the ASSERT that ends one row leaves the others running.
INSTANTIATE_TEST_SUITE_P(Attributes, PresentationalHints, testing::ValuesIn(kAttrCases));

// Looks at computed values instead of the hint text, so it also covers the second parse, in which
// the hint text is read back as CSS.
TEST(OwnDeclarations, InjectedAttributeTextStaysInert) {
  TComputedDocument doc(
      u"<div id=a background='x\");color:red;background-color:blue;(\"'>x</div>"
      u"<font id=b face=\"x';color:red;background:url(y)\">y</font>"
      u"<p id=c bgcolor=\"red;background:url(z)\">z</p>"
      // A later hint re-reads the hint text with the hostile name in it.
      u"<font id=d face=\"x';font-size:1px;color:red\" size=5>w</font>");
  TStyledHTMLNode* a = doc.ById(u"a");
  TStyledHTMLNode* b = doc.ById(u"b");
  TStyledHTMLNode* c = doc.ById(u"c");
  // Colours are dumped as alpha, red, green, blue. FF000000 is opaque black, the colour an element
  // has here when no declaration sets one; a leaked color:red would read FFFF0000.
  EXPECT_EQ(ComputedValue(a, u"color"), "FF000000");
  EXPECT_EQ(ComputedValue(a, u"background-color"), "(none)");
  EXPECT_EQ(ComputedValue(b, u"color"), "FF000000");
  EXPECT_EQ(ComputedValue(b, u"background-image"), "(none)");
  // The entire attribute is one family name, with its quote and semicolons as ordinary characters
  // of that name.
  EXPECT_EQ(ComputedValue(b, u"font-family"), "x';color:red;background:url(y)");
  EXPECT_EQ(ComputedValue(c, u"background-color"), "(none)");
  EXPECT_EQ(ComputedValue(c, u"background-image"), "(none)");
  TStyledHTMLNode* d = doc.ById(u"d");
  EXPECT_EQ(ComputedValue(d, u"color"), "FF000000");
  // The value comes from size=5. Had the face text been split at its semicolon, the font-size:1px
  // inside it could have taken part.
  EXPECT_EQ(ComputedValue(d, u"font-size"), "24");
  EXPECT_EQ(ComputedValue(d, u"font-family"), "x';font-size:1px;color:red");
}

// A quoted url() holding ")" is read whole from a style attribute, as from a sheet, and
// the declarations after it are still read.
TEST(OwnDeclarations, QuotedUrlHoldingAParenthesisIsReadWhole) {
  // Each Style text is tried twice, in a style attribute and in a sheet rule, and both must
  // compute to the same Expected value.
  const struct {
    const char16_t* Style;
    const char16_t* Property;
    const char* Expected;
  } cases[] = {
      {u"background-image: url(\"a)b.png\")", u"background-image", "a)b.png"},
      {u"background-image: url('a)(b).png')", u"background-image", "a)(b).png"},
      {u"background: url('c)d.png') red", u"background-image", "c)d.png"},
      {u"background: url('c)d.png') red", u"background-color", "FFFF0000"},
      {u"background-image: url(\"e);.png\"); color: red", u"background-image", "e);.png"},
      {u"background-image: url(\"e);.png\"); color: red", u"color", "FFFF0000"},
      {u"background-image: url(f.png)", u"background-image", "f.png"},
  };
  for (const auto& c : cases) {
    // The attribute needs a delimiter that its text does not contain: double quotes when the style
    // uses an apostrophe, otherwise single ones. A row using both kinds would end its attribute
    // early.
    const String quote = String(c.Style).find(u'\'') == String::npos ? u"'" : u"\"";
    TComputedDocument attribute(u"<p id=a style=" + quote + c.Style + quote + u">x</p>");
    EXPECT_EQ(ComputedValue(attribute.ById(u"a"), c.Property), c.Expected) << StyleU8(c.Style);
    TComputedDocument sheet(u"<p id=a>x</p>", u"#a { " + String(c.Style) + u" }");
    EXPECT_EQ(ComputedValue(sheet.ById(u"a"), c.Property), c.Expected) << StyleU8(c.Style);
  }
  // A style set read from an attribute's text writes the address back whole.
  TCSSStyleSet set;
  set.Parse(u"background-image: url(\"a)b.png\"); color: red");
  // Writing normalises the text: the double quotes come out as single ones, the spaces after the
  // colons and between declarations go, and the last declaration gets a semicolon too.
  EXPECT_EQ(StyleU8(set.AsString()), "background-image:url('a)b.png');color:red;");
}

// The virtual text keeps one declaration per property. Adding color:blue after color:red leaves
// just color:blue, and width goes from 10px to 20px without disturbing the colour before it.
TEST(OwnDeclarations, VirtualDeclarationsReplaceEarlierOnes) {
  TStyledHTMLNode root;
  root.Parse(u"<p id=a>x</p>", false);
  // In document order the paragraph is the first node after the root.
  auto* p = HtAsStyledNode(root.NextNode());
  ASSERT_NE(p, nullptr);
  p->AddVirtualCSS(u"color:red");
  p->AddVirtualCSS(u"color:blue");
  EXPECT_EQ(StyleU8(p->NodeRareData().FVirtualSelfStyle), "color:blue;");
  p->AddVirtualCSS2(u"width", u"10px");
  p->AddVirtualCSS2(u"width", u"20px");
  // A blank value adds no declaration, which is why height is absent from the text below.
  p->AddVirtualCSS2(u"height", u" ");
  EXPECT_EQ(StyleU8(p->NodeRareData().FVirtualSelfStyle), "color:blue;width:20px;");
  // Text without declarations changes nothing.
  p->AddVirtualCSS(u"}");
  EXPECT_EQ(StyleU8(p->NodeRareData().FVirtualSelfStyle), "color:blue;width:20px;");
  p->ParseAttributeAsHint(u"bgcolor", u"lime");
  // The hint mode must not outlast the call, so FHintMode reads 0 afterwards. The declaration
  // itself went to the hint text, not to the virtual one.
  EXPECT_EQ(p->FHintMode, 0);
  EXPECT_EQ(StyleU8(p->NodeRareData().FHintSelfStyle), "background-color:lime;");
}

// Puts the sources of a cell's background against each other on separate cells, then changes cells
// from code and restyles them one at a time.
TEST(OwnDeclarations, CascadeOrderOfOwnTexts) {
  // Hints lose to author rules and the style attribute; code beats the style attribute
  // when it comes later.
  TComputedDocument doc(
      u"<table><tr><td id=a bgcolor=red>x</td><td id=b bgcolor=red style='background-color:lime'>y</td>"
      u"<td id=c bgcolor=red>z</td><td id=u bgcolor=red>z</td></tr></table>",
      u"#a { background-color: blue } * { color: green } td { color: olive }");
  // All cells carry the hint red. On a the #a rule wins with blue, on b the style attribute wins
  // with lime, and on c no rule names a background, so the hint remains.
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"background-color"), "FF0000FF");
  EXPECT_EQ(ComputedValue(doc.ById(u"b"), u"background-color"), "FF00FF00");
  EXPECT_EQ(ComputedValue(doc.ById(u"c"), u"background-color"), "FFFF0000");
  TStyledHTMLNode* u = doc.ById(u"u");
  // Setting the attribute from code makes a hint, as parsing does. Between the two author rules td
  // is more specific than the universal one, so olive is expected and neither green nor red.
  u->SetAttribute(u"color", u"red");
  doc.Restyle(u);
  // A hint loses to any author rule, also one of the lowest specificity.
  EXPECT_EQ(ComputedValue(u, u"color"), "FF808000");
  TStyledHTMLNode* c = doc.ById(u"c");
  // This declaration has the bgcolor hint to beat, as c has no style attribute at this point.
  c->AddVirtualCSS(u"background-color: yellow");
  doc.Restyle(c);
  EXPECT_EQ(ComputedValue(c, u"background-color"), "FFFFFF00");
  // Declarations added to the private sheet survive restyling and update the attribute.
  c->AddCSS(u"color: navy", true);
  // Changing the private sheet clears the calculated flag, which marks the computed style as out
  // of date until the next restyle.
  EXPECT_FALSE(c->HasFlag(efStyleCalculated));
  doc.Restyle(c);
  EXPECT_EQ(ComputedValue(c, u"color"), "FF000080");
  EXPECT_NE(c->GetAttribute(u"style").find(u"navy"), String::npos);
  // With navy removed from the private sheet, the colour falls back to the td rule's olive.
  c->ClearCSS(u"color", false);
  doc.Restyle(c);
  EXPECT_EQ(ComputedValue(c, u"color"), "FF808000");
}

// The universal selector has zero specificity and still beats a hint, so a is green. For b,
// inherit takes the parent's colour, which the universal rule has also made green; red would mean
// the hint had won.
TEST(OwnDeclarations, HintsLoseToUniversalAuthorRules) {
  TComputedDocument doc(u"<p id=a color=red>x</p><p id=b color=red>y</p>", u"* { color: green } #b { color: inherit }");
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"color"), "FF008000");
  EXPECT_EQ(ComputedValue(doc.ById(u"b"), u"color"), "FF008000");
}

// Equal style attributes share one sheet, counted once per node. A change through one node must
// therefore copy the sheet first, or it would restyle the other node as well.
TEST(OwnDeclarations, SharedSheetsBecomePrivateBeforeChange) {
  TComputedDocument doc(u"<p id=a style='color:red'>x</p><p id=b style='color:red'>y</p>");
  TStyledHTMLNode* a = doc.ById(u"a");
  TStyledHTMLNode* b = doc.ById(u"b");
  ASSERT_NE(a->SelfStyleSheet(), nullptr);
  ASSERT_EQ(a->SelfStyleSheet(), b->SelfStyleSheet());
  EXPECT_EQ(a->SelfStyleSheet()->RefCounter, 2);
  // The pointer stays usable after a lets go of the sheet, because b still holds a reference to
  // it.
  TCSSStyleSheet* shared = a->SelfStyleSheet();
  // The copy keeps what the shared sheet held: a ends with both the new width and its old red,
  // while the old sheet's count drops from 2 to 1.
  a->AddCSS(u"width: 5px");
  EXPECT_NE(a->SelfStyleSheet(), shared);
  EXPECT_EQ(shared->RefCounter, 1);
  doc.RestyleAll();
  EXPECT_EQ(ComputedValue(a, u"width"), "5");
  EXPECT_EQ(ComputedValue(a, u"color"), "FFFF0000");
  EXPECT_NE(ComputedValue(b, u"width"), "5");
}

TEST(OwnDeclarations, SetAttributeParsesTheAttributeAsAHint) {
  TComputedDocument doc(u"<div id=a>x</div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  // The result tells whether the value changed: true for the first right, false when the same
  // value is set again.
  EXPECT_TRUE(a->SetAttribute(u"align", u"right"));
  EXPECT_FALSE(a->SetAttribute(u"align", u"right"));
  EXPECT_FALSE(a->HasFlag(efStyleCalculated));
  doc.Restyle(a);
  EXPECT_EQ(ComputedValue(a, u"text-align"), "right");
  // The style attribute outranks the hint, so left replaces right although align is still set.
  a->SetAttribute(u"style", u"text-align: left");
  doc.Restyle(a);
  EXPECT_EQ(ComputedValue(a, u"text-align"), "left");
}

// The walk gives the declaration to the block-level p but stops at the span. The b element inside
// the span is never reached, so it gets no sheet either.
TEST(OwnDeclarations, RecursiveAddStopsAtInlineNodes) {
  TComputedDocument doc(u"<div id=a><p id=b>x<span id=c><b id=d>y</b></span></p></div>");
  doc.ById(u"a")->AddCSSRecursive(u"margin-top: 3px", false);
  EXPECT_NE(doc.ById(u"b")->SelfStyleSheet(), nullptr);
  EXPECT_EQ(doc.ById(u"c")->SelfStyleSheet(), nullptr);
  EXPECT_EQ(doc.ById(u"d")->SelfStyleSheet(), nullptr);
  doc.ById(u"a")->ClearCSSRecursive(u"margin-top", false);
  doc.RestyleAll();
  // Once the declaration is cleared, the paragraph is back at the margin it has without it, 16
  // instead of 3.
  EXPECT_EQ(ComputedValue(doc.ById(u"b"), u"margin-top"), "16");
}

// Covers two rewrites of tags: a colour tag becomes a span with a virtual colour declaration, and
// body or html elements nested inside a body are renamed.
TEST(OwnDeclarations, TagFixes) {
  TStyledHTMLNode root;
  root.Parse(u"<c:red id=a>x</c:red>", false);
  THtNode* a = root.NextNode();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(StyleU8(a->Tag()), "span");
  EXPECT_EQ(StyleU8(HtAsStyledNode(a)->NodeRareData().FVirtualSelfStyle), "color:red;");
  TStyledHTMLNode body;
  body.SetTag(u"body");
  body.SetInnerHTML(u"<div><body id=b>x</body><html id=c>y</html></div>");
  bool sawXBody = false, sawXHtml = false;
  // The walk includes the outer body, which keeps its name and so sets neither flag; only the
  // nested elements can.
  for (THtNode* n = &body; n; n = n->NextNode()) {
    sawXBody |= n->Tag() == u"xbody";
    sawXHtml |= n->Tag() == u"xhtml";
  }
  EXPECT_TRUE(sawXBody);
  EXPECT_TRUE(sawXHtml);
}

}  // namespace
}  // namespace vyk::tests
