// Computed styles of small documents with author sheets, read through the accessors
// layout uses: the cascade with its user-agent, author and style-attribute origins,
// var(), revert, logical properties, inheritance and the eagerly applied fields.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {
namespace {

// One row of a table. Rows are filled in by position and the first four fields share one type, so
// a swapped pair still compiles and tests something else. The fields point at string literals;
// GoogleTest copies the row but not the text, which works because literals last as long as the
// program.
struct TComputedCase {
  const char16_t* Html;
  // When empty, the user-agent sheet and the style attributes alone decide the value.
  const char16_t* Css;
  const char16_t* Id;
  const char16_t* Property;
  // The text ComputedValue must give. Colours are eight hex digits with alpha first, so rgb(1, 2,
  // 3) is FF010203; display and position give the enumerator's name, such as dsBlock; lengths are
  // px numbers, so 1in is 96. The marker "(initial)" is not what a declared initial gives:
  // margin-left: initial reads "0".
  const char* Expected;
};

// GoogleTest finds this operator through the namespace of TComputedCase and prints the row with it
// when a test fails; without it the message would show the raw bytes of the struct. Expected is
// left out because EXPECT_EQ prints it.
std::ostream& operator<<(std::ostream& os, const TComputedCase& c) {
  return os << StyleU8(c.Html) << " | " << StyleU8(c.Css) << " | #" << StyleU8(c.Id) << " "
            << StyleU8(c.Property);
}

// Holds no state; it lets the tables below share one test body, so a new group of cases needs just
// an array and an instantiation.
class ComputedStyleTable : public testing::TestWithParam<TComputedCase> {};

// Builds a fresh document for the row, so no sheet or style carries over between rows, and
// compares one property of one element. Two properties of the same document take two rows, as with
// margin-top and margin-left of the margin shorthand.
TEST_P(ComputedStyleTable, GivesTheStatedValue) {
  const TComputedCase& c = GetParam();
  TComputedDocument doc(c.Html, c.Css);
  // e is a plain pointer taken from doc, so doc has to stay in scope through the comparison.
  TStyledHTMLNode* e = doc.ById(c.Id);
  // A mistyped id ends the test here instead of handing ComputedValue a null element.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ComputedValue(e, c.Property), c.Expected);
}

// Values that depend on each other do not depend on their order in a block: margin-inline-start
// stands before direction: rtl and still lands on margin-right. Relative lengths count against the
// element's own font size (2em at 20px is 40), but inherit passes on the parent's finished length:
// 2em at the parent's 10px stays 20 although the child's font is 20px. A var() that ends in a
// cycle makes its declaration act as unset, so color takes the parent's red, while width, which
// does not inherit, goes to its initial value.
const TComputedCase kCases[] = {
    // display from the user-agent sheet and the author sheet
    {u"<p id=a>x</p>", u"", u"a", u"display", "dsBlock"},
    {u"<span id=a>x</span>", u"", u"a", u"display", "dsInline"},
    {u"<li id=a>x</li>", u"", u"a", u"display", "dsListItem"},
    {u"<p id=a>x</p>", u"p { display: inline-block }", u"a", u"display", "dsInlineBlock"},
    {u"<div><p id=a>x</p></div>", u"div { display: none } p { display: inherit }", u"a", u"display", "dsNone"},
    // colours
    {u"<div><p id=a>x</p></div>", u"div { color: red }", u"a", u"color", "FFFF0000"},
    {u"<p id=a>x</p>", u"", u"a", u"color", "FF000000"},
    {u"<p id=a style='color: #00ff00'>x</p>", u"#a { color: red }", u"a", u"color", "FF00FF00"},
    {u"<p id=a class=c>x</p>", u"p.c { color: blue } p { color: red }", u"a", u"color", "FF0000FF"},
    {u"<p id=a>x</p>", u"p { color: red !important } p { color: blue }", u"a", u"color", "FFFF0000"},
    {u"<p id=a>x</p>", u"p { background-color: rgb(1, 2, 3) }", u"a", u"background-color", "FF010203"},
    // An invalid colour leaves the declaration before it in force.
    {u"<p id=a>x</p>", u"p { color: red; color: rgb(10%, 50%, 0) }", u"a", u"color", "FFFF0000"},
    {u"<div style='background: red'><p id=a>x</p></div>", u"", u"a", u"background-color", "(none)"},
    // margins in px
    {u"<h2 id=a>x</h2>", u"", u"a", u"margin-top", "18"},
    {u"<p id=a>x</p>", u"p { margin: 1em 2px }", u"a", u"margin-top", "16"},
    {u"<p id=a>x</p>", u"p { margin: 1em 2px }", u"a", u"margin-left", "2"},
    {u"<p id=a>x</p>", u"p { font-size: 20px; margin-left: 2em }", u"a", u"margin-left", "40"},
    {u"<p id=a>x</p>", u"p { margin-left: 1in }", u"a", u"margin-left", "96"},
    {u"<p id=a>x</p>", u"p { margin: auto }", u"a", u"margin-left", "auto"},
    // font size, weight, style, family, line height
    {u"<h1 id=a>x</h1>", u"", u"a", u"font-size", "32"},
    {u"<div style='font-size: 10px'><p id=a>x</p></div>", u"p { font-size: 150% }", u"a", u"font-size", "15"},
    {u"<html><body><p id=a>x</p></body></html>", u"html { font-size: 20px } p { font-size: 2rem }", u"a", u"font-size", "40"},
    {u"<p id=a>x</p>", u"p { font-size: large }", u"a", u"font-size", "18"},
    {u"<h1 id=a>x</h1>", u"", u"a", u"font-weight", "bold"},
    {u"<b><span id=a>x</span></b>", u"", u"a", u"font-weight", "bold"},
    {u"<b><span id=a>x</span></b>", u"span { font-weight: 400 }", u"a", u"font-weight", "normal"},
    {u"<p id=a>x</p>", u"p { font-weight: 650 }", u"a", u"font-weight", "bold"},
    {u"<p id=a>x</p>", u"p { font-weight: 350 }", u"a", u"font-weight", "light"},
    {u"<em id=a>x</em>", u"", u"a", u"font-style", "italic"},
    {u"<em id=a>x</em>", u"em { font-style: normal }", u"a", u"font-style", "normal"},
    {u"<div><p id=a>x</p></div>", u"div { font-family: 'DejaVu Serif', serif }", u"a", u"font-family",
     "DejaVu Serif"},
    {u"<p id=a>x</p>", u"p { font-size: 10px; line-height: 1.5 }", u"a", u"line-height", "15"},
    {u"<div><p id=a>x</p></div>", u"div { line-height: 30px }", u"a", u"line-height", "30"},
    // logical properties under rtl
    {u"<p id=a>x</p>", u"p { margin-inline-start: 5px; direction: rtl }", u"a", u"margin-right", "5"},
    {u"<div dir=x style='direction: rtl'><p id=a>x</p></div>", u"p { margin-inline-start: 5px }", u"a",
     u"margin-right", "5"},
    {u"<p id=a>x</p>", u"p { margin-inline-start: 5px }", u"a", u"margin-left", "5"},
    {u"<p id=a>x</p>", u"p { padding-block-end: 3px }", u"a", u"padding-bottom", "3"},
    {u"<p id=a>x</p>", u"p { inline-size: 100px }", u"a", u"width", "100"},
    {u"<p id=a>x</p>", u"p { writing-mode: vertical-rl; inline-size: 100px }", u"a", u"height", "100"},
    {u"<div style='direction: rtl'><p id=a>x</p></div>", u"", u"a", u"direction", "cdRTL"},
    // var() with fallback, cycles, the depth limit
    {u"<div><p id=a>x</p></div>", u"div { --c: #0000ff } p { color: var(--c) }", u"a", u"color", "FF0000FF"},
    {u"<p id=a>x</p>", u"p { color: var(--missing, green) }", u"a", u"color", "FF008000"},
    {u"<p id=a>x</p>", u"p { margin-left: var(--x, 10px) }", u"a", u"margin-left", "10"},
    {u"<div style='color: red'><p id=a>x</p></div>", u"p { --a: var(--b); --b: var(--a); color: var(--a) }",
     u"a", u"color", "FFFF0000"},
    {u"<p id=a>x</p>", u"p { --a: var(--b); --b: var(--a); width: var(--a) }", u"a", u"width", "(initial)"},
    {u"<p id=a>x</p>", u"p { --a: 1px; --b: var(--a) var(--a) }", u"a", u"--b", "1px1px"},
    {u"<div class=dark><p id=a>x</p></div><p id=b>y</p>", u".dark p { --c: red } p { color: var(--c, blue) }",
     u"b", u"color", "FF0000FF"},
    {u"<div class=dark><p id=a>x</p></div>", u".dark p { --c: red } p { color: var(--c, blue) }", u"a", u"color",
     "FFFF0000"},
    {u"<p id=a class=k>x</p>", u"p.k { --c: red } p { --c: blue } p { color: var(--c) }", u"a", u"color",
     "FFFF0000"},
    {u"<p id=a>x</p>", u"p { --c: red !important } p { --c: blue } p { color: var(--c) }", u"a", u"color",
     "FFFF0000"},
    {u"<p id=a style='--c: green'>x</p>", u"p { --c: blue; color: var(--c) }", u"a", u"color", "FF008000"},
    {u"<div><p id=a>x</p></div>", u"div { --c: red } p { --c: initial; color: var(--c, blue) }", u"a", u"color",
     "FF0000FF"},
    {u"<div><p id=a>x</p></div>", u"div { --c: red } p { --c: inherit; color: var(--c, blue) }", u"a", u"color",
     "FFFF0000"},
    {u"<p id=a>x</p>", u"@media print { p { --c: red } } p { color: var(--c, blue) }", u"a", u"color", "FF0000FF"},
    {u"<p id=a>x</p>", u"@media screen { p { --c: red } } p { color: var(--c, blue) }", u"a", u"color", "FFFF0000"},
    {u"<p id=a>x</p>", u"p { --w: 4px; border: var(--w) solid green }", u"a", u"border-top-width", "4"},
    // revert to the user-agent value
    {u"<h1 id=a>x</h1>", u"h1 { display: inline } h1 { display: revert }", u"a", u"display", "dsBlock"},
    {u"<em id=a>x</em>", u"em { font-style: normal } em { font-style: revert }", u"a", u"font-style", "italic"},
    {u"<p id=a>x</p>", u"p { color: revert } p { color: red }", u"a", u"color", "FFFF0000"},
    {u"<p id=a style='direction: rtl'>x</p>", u"p { all: revert }", u"a", u"direction", "cdRTL"},
    {u"<p id=a>x</p>", u"p { direction: rtl; color: red } p { all: revert }", u"a", u"direction", "cdRTL"},
    {u"<p id=a>x</p>", u"p { direction: rtl; color: red } p { all: revert }", u"a", u"color", "FF000000"},
    // inherit, initial, unset
    {u"<div style='margin-left: 7px'><p id=a>x</p></div>", u"p { margin-left: inherit }", u"a", u"margin-left",
     "7"},
    {u"<div style='font-size: 10px; margin-left: 2em'><p id=a style='font-size: 20px'>x</p></div>",
     u"p { margin-left: inherit }", u"a", u"margin-left", "20"},
    {u"<div style='margin-left: 7px'><p id=a>x</p></div>", u"p { margin-left: initial }", u"a", u"margin-left",
     "0"},
    {u"<div style='color: red'><p id=a>x</p></div>", u"p { color: unset }", u"a", u"color", "FFFF0000"},
    {u"<h1 id=a>x</h1>", u"h1 { display: unset }", u"a", u"display", "dsInline"},
    {u"<div style='white-space: pre'><p id=a>x</p></div>", u"", u"a", u"white-space", "wsPre"},
    {u"<div style='white-space: pre'><p id=a>x</p></div>", u"p { white-space: unset }", u"a", u"white-space",
     "wsPre"},
    {u"<h1 id=a>x</h1>", u"h1 { display: initial }", u"a", u"display", "dsInline"},
    // eager fields
    {u"<p id=a>x</p>", u"p { position: sticky }", u"a", u"position", "epStatic"},
    {u"<p id=a>x</p>", u"p { position: absolute }", u"a", u"position", "epAbsolute"},
    // Kept at 100,000,000, which the element layer spreads over its three paint layers
    // per level.
    {u"<p id=a>x</p>", u"p { z-index: 1000000000 }", u"a", u"z-index", "300000000"},
    {u"<p id=a>x</p>", u"p { zoom: 150% }", u"a", u"zoom", "1.5"},
    {u"<p id=a>x</p>", u"p { visibility: hidden }", u"a", u"visibility", "cvHidden"},
    {u"<u><span id=a>x</span></u>", u"", u"a", u"text-decoration", "underline"},
    {u"<u><span id=a>x</span></u>", u"span { text-decoration: none }", u"a", u"text-decoration", "none"},
};

// Each row becomes a test named by prefix, suite, test and index, the first being
// Documents/ComputedStyleTable.GivesTheStatedValue/0. A row inserted in the middle renumbers those
// after it, which matters to a filter that names an index. The prefix has to differ from those of
// the other instantiations of this suite here. The all: revert rows of the table hold that color
// goes back to black while direction: rtl stays, since all does not cover direction.
INSTANTIATE_TEST_SUITE_P(Documents, ComputedStyleTable, testing::ValuesIn(kCases));

// :checked follows the checked attribute of the elements that have the state.
constexpr const char16_t* kToggleCss =
    u".toggle:not(:checked) ~ .x { color: red } .toggle:checked ~ .x { color: blue } "
    u":checked { margin-left: 5px }";

// The two sibling rules weigh the same and exclude each other for one box, so the colour tells
// which state was seen: red for unchecked, blue for checked. The paragraph between box and div
// checks that ~ reaches past the next sibling, and RADIO that the type is compared without regard
// to case. Read on the box itself, :checked gives a margin-left of 5; the 2 of the unchecked box
// does not come from kToggleCss, so it shows that the rule stayed out.
const TComputedCase kCheckedCases[] = {
    {u"<input class=toggle type=checkbox><div id=a class=x>x</div>", kToggleCss, u"a", u"color", "FFFF0000"},
    {u"<input class=toggle type=checkbox checked><div id=a class=x>x</div>", kToggleCss, u"a", u"color", "FF0000FF"},
    {u"<input class=toggle type=RADIO checked><p>y</p><div id=a class=x>x</div>", kToggleCss, u"a", u"color",
     "FF0000FF"},
    {u"<input id=a type=checkbox checked>", kToggleCss, u"a", u"margin-left", "5"},
    {u"<input id=a type=checkbox>", kToggleCss, u"a", u"margin-left", "2"},
    // A checked attribute read last makes a text field a check box, and a checked one.
    {u"<input class=toggle type=text checked><div id=a class=x>x</div>", kToggleCss, u"a", u"color", "FF0000FF"},
    // Another element with the attribute has no checked state; a selected option has.
    {u"<div id=a checked>x</div>", kToggleCss, u"a", u"margin-left", "(initial)"},
    {u"<select><option id=a selected>o</option></select>", u"option:checked { color: blue }", u"a", u"color",
     "FF0000FF"},
    {u"<select><option id=a>o</option></select>", u"option:checked { color: blue }", u"a", u"color", "FF000000"},
};

INSTANTIATE_TEST_SUITE_P(Checked, ComputedStyleTable, testing::ValuesIn(kCheckedCases));

// initial gives the property's initial value, also where the initial-value table has no
// entry; it never inherits.
constexpr const char16_t* kParentHtml = u"<div><p id=a>x<span id=b>y</span></p></div>";

// The div sets a value, the paragraph a asks for initial, and the span b inside it has no
// declaration of its own. Reading b checks that the initial value is set on the paragraph and
// handed down: its color is FF000000, where a merely dropped declaration would let the div's
// FFFF0000 through. Font size likewise goes to 16 and not 30. The last row is the contrast, since
// unset takes the div's red.
const TComputedCase kInitialCases[] = {
    {kParentHtml, u"div { color: red } p { color: initial }", u"a", u"color", "FF000000"},
    {kParentHtml, u"div { color: red } p { color: initial }", u"b", u"color", "FF000000"},
    {kParentHtml, u"div { white-space: pre } p { white-space: initial }", u"a", u"white-space", "wsNormal"},
    {kParentHtml, u"div { font-size: 30px } p { font-size: initial }", u"a", u"font-size", "16"},
    {kParentHtml, u"div { font-size: 30px } p { font-size: initial }", u"b", u"font-size", "16"},
    {kParentHtml, u"div { font-weight: bold } p { font-weight: initial }", u"a", u"font-weight", "normal"},
    {kParentHtml, u"div { font-style: italic } p { font-style: initial }", u"a", u"font-style", "normal"},
    // The document's default font.
    {kParentHtml, u"div { font-family: Georgia } p { font-family: initial }", u"b", u"font-family",
     "Times New Roman"},
    {kParentHtml, u"div { visibility: hidden } p { visibility: initial }", u"a", u"visibility", "cvVisible"},
    {kParentHtml, u"div { direction: rtl } p { direction: initial }", u"a", u"direction", "cdLTR"},
    {kParentHtml, u"div { cursor: pointer } p { cursor: initial }", u"b", u"cursor", "auto"},
    {kParentHtml, u"div { text-align: center } p { text-align: initial }", u"a", u"text-align", "start"},
    // unset still inherits an inherited property
    {kParentHtml, u"div { color: red } p { color: unset }", u"a", u"color", "FFFF0000"},
};

INSTANTIATE_TEST_SUITE_P(Initial, ComputedStyleTable, testing::ValuesIn(kInitialCases));

// The default sheet applies to every document: paragraph margins in cells and at the top
// of the body, and tables that start from the medium font.
constexpr const char16_t* kCellHtml =
    u"<html><body><div style='font: bold 30px/40px serif; text-align: center'>"
    u"<table id=t><tr><td><p id=a>x</p><p id=b>y</p></td></tr></table></div></body></html>";

// The div sets a bold, centred 30px font, yet the table t reads 16, normal and start, so these
// values stop at the table. In the cell the first paragraph has no top margin and the last no
// bottom margin, while the 16 between them stays. The td > p row checks that origin comes before
// selector weight: the author's 5 wins whatever selector the default sheet uses for the 0. The
// last two rows ask the same of the first two paragraphs of a body.
const TComputedCase kDefaultSheetCases[] = {
    {kCellHtml, u"", u"a", u"margin-top", "0"},
    {kCellHtml, u"", u"a", u"margin-bottom", "16"},
    {kCellHtml, u"", u"b", u"margin-top", "16"},
    {kCellHtml, u"", u"b", u"margin-bottom", "0"},
    {kCellHtml, u"td > p { margin-top: 5px }", u"a", u"margin-top", "5"},
    {kCellHtml, u"", u"t", u"font-size", "16"},
    {kCellHtml, u"", u"t", u"font-weight", "normal"},
    {kCellHtml, u"", u"t", u"text-align", "start"},
    {kCellHtml, u"", u"t", u"padding-left", "0"},
    {u"<html><body><p id=a>x</p><p id=b>y</p></body></html>", u"", u"a", u"margin-top", "0"},
    {u"<html><body><p id=a>x</p><p id=b>y</p></body></html>", u"", u"b", u"margin-top", "16"},
};

INSTANTIATE_TEST_SUITE_P(DefaultSheet, ComputedStyleTable, testing::ValuesIn(kDefaultSheetCases));

// Rules nested in style rules apply under their parent's selector, in source order.
constexpr const char16_t* kThemeCss =
    u":not(.dark-mode) { .hljs { color: black } } .dark-mode { .hljs { color: white } pre { margin: 0 } }";
// The same pair of elements stands outside .dark-mode as a and p and inside it as b and q, so both
// themes are compared within one document.
constexpr const char16_t* kThemeHtml =
    u"<div><code id=a class=hljs>x</code><pre id=p>p</pre></div>"
    u"<div class=dark-mode><code id=b class=hljs>y</code><pre id=q>q</pre></div>";

// Both .hljs rules weigh two classes once nested. Where an outer ancestor of b lacks the class,
// the :not rule matches b too, and white wins by standing later, so the order of the themes in
// kThemeCss matters. Likewise &.b under .a weighs the same as .a.b, and the later green wins. In
// the row with .a, #b the nested & p weighs an id and a type, more than the two classes and a type
// of .c .d p, so red wins although no element there has the id b.
const TComputedCase kNestingCases[] = {
    {kThemeHtml, kThemeCss, u"a", u"color", "FF000000"},
    {kThemeHtml, kThemeCss, u"b", u"color", "FFFFFFFF"},
    {kThemeHtml, kThemeCss, u"p", u"margin-top", "(initial)"},
    {kThemeHtml, kThemeCss, u"q", u"margin-top", "0"},
    // Trailing declarations come after the nested rule; a later rule of equal weight wins.
    {u"<p id=a class='a b'>x</p>", u".a { &.b { color: blue } } .a.b { color: green }", u"a", u"color", "FF008000"},
    {u"<p id=a class=a>x</p>", u".a { color: red; & { color: blue } color: green }", u"a", u"color", "FF008000"},
    // "&" weighs as the heaviest selector of the parent's list.
    {u"<div class=c><div class=d><div class=a><p id=a>x</p></div></div></div>",
     u".a, #b { & p { color: red } } .c .d p { color: blue }", u"a", u"color", "FFFF0000"},
    {u"<div class=d><p id=a>x</p></div>", u"p { @media screen { .d & { color: red } } @media print { color: blue } }",
     u"a", u"color", "FFFF0000"},
};

INSTANTIATE_TEST_SUITE_P(Nesting, ComputedStyleTable, testing::ValuesIn(kNestingCases));

// Which declaration wins when a name comes again: in one block (a later one replaces an
// earlier one unless only the earlier one is important), past the length where a block
// finds its names by an index, and across rules and selectors of equal weight.
#define VYK_SIXTEEN_CUSTOM u"--a: 0; --b: 0; --c: 0; --d: 0; --e: 0; --f: 0; --g: 0; --h: 0; " \
                           u"--i: 0; --j: 0; --k: 0; --l: 0; --m: 0; --n: 0; --o: 0; --p: 0; "
constexpr const char16_t* kPlainP = u"<p id=a class='c d'>x</p>";

// VYK_SIXTEEN_CUSTOM is a macro because it is pasted between string literals at compile time,
// which a constant pointer could not be. Its sixteen names push the second margin-left of a row to
// place 18, or the first one to place 17 when the filler leads. The filler also sets --a to 0, so
// a later --a: 4px must replace that, and an important --a: 5px before it must outlast both. A
// shorthand counts at its own place: margin: 3px after margin-left: 2px gives 3.
const TComputedCase kRepeatedCases[] = {
    {kPlainP, u"p { margin-left: 1px; margin-left: 2px }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 1px !important; margin-left: 2px }", u"a", u"margin-left", "1"},
    {kPlainP, u"p { margin-left: 1px; margin-left: 2px !important }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 1px !important; margin-left: 2px !important }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 1px; margin-left: 2px !important; margin-left: 3px }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 1px !important; MARGIN-LEFT: 2px }", u"a", u"margin-left", "1"},
    {kPlainP, u"p { margin: 1px; margin-left: 2px; margin: 3px }", u"a", u"margin-left", "3"},
    {kPlainP, u"p { margin-left: 2px; margin: 1px !important; margin-left: 3px }", u"a", u"margin-left", "1"},
    // The same past the sixteenth declaration of a block.
    {kPlainP, u"p { margin-left: 1px; " VYK_SIXTEEN_CUSTOM u"margin-left: 2px }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 1px !important; " VYK_SIXTEEN_CUSTOM u"margin-left: 2px }", u"a", u"margin-left", "1"},
    {kPlainP, u"p { " VYK_SIXTEEN_CUSTOM u"margin-left: 1px; margin-left: 2px !important; margin-left: 3px }", u"a",
     u"margin-left", "2"},
    {kPlainP, u"p { " VYK_SIXTEEN_CUSTOM u"--a: 4px; margin-left: var(--a) }", u"a", u"margin-left", "4"},
    {kPlainP, u"p { --a: 5px !important; " VYK_SIXTEEN_CUSTOM u"--a: 4px; margin-left: var(--a) }", u"a",
     u"margin-left", "5"},
    {kPlainP, u"p { " VYK_SIXTEEN_CUSTOM u"--a: 4px; --a: 6px; --a: 7px; margin-left: var(--a) }", u"a",
     u"margin-left", "7"},
    {kPlainP, u"p { --x: 1px; --x: 2px; margin-left: var(--x) }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { --x: 1px !important; --x: 2px; margin-left: var(--x) }", u"a", u"margin-left", "1"},
    // Across rules: a later rule of equal weight wins; weight before order; important first.
    {kPlainP, u"p { margin-left: 1px } p { margin-left: 2px }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 1px !important } p { margin-left: 2px }", u"a", u"margin-left", "1"},
    {kPlainP, u"p.c { margin-left: 1px } p { margin-left: 2px }", u"a", u"margin-left", "1"},
    {kPlainP, u"p { --x: 1px } p { --x: 2px } p { margin-left: var(--x) }", u"a", u"margin-left", "2"},
    {kPlainP, u".c { --x: 1px } p { --x: 2px } p { margin-left: var(--x) }", u"a", u"margin-left", "1"},
    // A rule whose selector list matches twice brings its declarations once, at its first
    // matching selector's place.
    {kPlainP, u"p, p { margin-left: 1px } p { margin-left: 2px }", u"a", u"margin-left", "2"},
    {kPlainP, u"p { margin-left: 2px } p, p { margin-left: 1px }", u"a", u"margin-left", "1"},
    {kPlainP, u".d, .c { margin-left: 1px } .c { margin-left: 2px }", u"a", u"margin-left", "2"},
    {kPlainP, u".c { margin-left: 2px } .d, .c { margin-left: 1px }", u"a", u"margin-left", "1"},
    {kPlainP, u".c, p { margin-left: 1px } p { margin-left: 2px }", u"a", u"margin-left", "1"},
    {kPlainP, u".c, p { margin-left: 1px !important } .d { margin-left: 2px !important }", u"a", u"margin-left",
     "2"},
    // The style attribute comes over every rule of the same importance.
    {u"<p id=a style='margin-left: 1px; margin-left: 3px'>x</p>", u"#a { margin-left: 2px }", u"a", u"margin-left",
     "3"},
    {u"<p id=a style='margin-left: 1px !important; margin-left: 3px'>x</p>", u"#a { margin-left: 2px !important }",
     u"a", u"margin-left", "1"},
};
#undef VYK_SIXTEEN_CUSTOM

// In the selector list rows the weight is that of the matching selector: .c, p beats a later p
// because .c matched, but only ties with a later .d, which then wins by order.
INSTANTIATE_TEST_SUITE_P(Repeated, ComputedStyleTable, testing::ValuesIn(kRepeatedCases));

}  // namespace
}  // namespace vyk::tests
