/*
 * Checks what a single declaration turns into when it is compiled, above all how shorthands are
 * split into longhands. A name and a value text become a TCSSValue through CSSDeclaration,
 * PrepareValue accepts or refuses it, and CompileValueInto fills a list with the resulting
 * declarations. PrepareValue has to run first, and a false result ends the path there. One table
 * compares the written text of that list, while the other tests look at what the text hides or
 * makes hard to see, such as token counts, measures, colours and the Important flag. Both calls
 * get the same section, or null for a value compiled without one.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"

namespace vyk::tests {
namespace {

// The compiled values of one declaration as a sheet compiles it, one "name:value;" per
// line; "refused" when the preparation drops the declaration itself.
std::string Compiled(TCSSSection* Section, std::u16string_view Name, const String& Value, bool Important = false) {
  TCSSValue v = CSSDeclaration(Name, Value, Important);
  // A refusal must stay distinct from an empty result. `font-family: serif, inherit` stops here
  // and gives "refused", while `columns: red` passes this step, compiles to no declarations and
  // gives "".
  if (!PrepareValue(v, Section)) return "refused";
  TCSSValues out;
  TCSSSection::CompileValueInto(v, out, Section);
  std::string text;
  // The line break goes in front of each entry but the first, so n declarations give n - 1 breaks
  // and an empty list gives "". The test for `border: revert` counts on this.
  for (const TCSSValue& o : out) text += (text.empty() ? "" : "\n") + platform::StringToUtf8(CSSValueToString(o));
  return text;
}

// One row of the table: a declaration and the exact text that Compiled must return for it. The
// comparison is on the whole string, so the order of the longhands is fixed as well as their
// values.
struct ShorthandCase {
  const char16_t* Name;
  const char16_t* Value;
  // An empty string means that the declaration was prepared but gave no longhands, as for
  // `flex-flow: row row`, where two values compete for the same longhand.
  const char* Expected;
};

// Expected texts use the spacing of CSSValueToString, such as the blank before `#0f0` and after
// `calc(`, so a change in that writer shows up here too. Longhands found in the value come in the
// order they were met, and defaults may follow: `font: 12px Arial` gives size and family first,
// then style and weight as normal. Offsets from the far edge become calc(), so `right 10px` is
// written as `calc( 100% - 10px)`. A value with var() stays whole as long as a section is given.
const ShorthandCase kShorthandCases[] = {
    // margin, padding, inset: one to four values
    {u"margin", u"5px", "margin-top:5px;\nmargin-right:5px;\nmargin-bottom:5px;\nmargin-left:5px;"},
    {u"margin", u"1px 2px", "margin-top:1px;\nmargin-right:2px;\nmargin-bottom:1px;\nmargin-left:2px;"},
    {u"margin", u"1px 2px 3px", "margin-top:1px;\nmargin-right:2px;\nmargin-bottom:3px;\nmargin-left:2px;"},
    {u"margin", u"1px 2px 3px 4px 5px", "margin-top:1px;\nmargin-right:2px;\nmargin-bottom:3px;\nmargin-left:4px;"},
    {u"margin", u"0 auto", "margin-top:0;\nmargin-right:auto;\nmargin-bottom:0;\nmargin-left:auto;"},
    {u"margin", u"calc(10px + (5px * 2)) 1px",
     "margin-top:calc( 10px +( 5px * 2));\nmargin-right:1px;\nmargin-bottom:calc( 10px +( 5px * 2));\n"
     "margin-left:1px;"},
    {u"padding", u"1px 2px 3px 4px", "padding-top:1px;\npadding-right:2px;\npadding-bottom:3px;\npadding-left:4px;"},
    {u"padding", u"1px \"x\" 3px", "padding-top:1px;\npadding-bottom:3px;"},
    {u"inset", u"1px 2px", "top:1px;\nright:2px;\nbottom:1px;\nleft:2px;"},
    {u"margin-inline", u"1px 2px 3px", ""},
    {u"margin-inline", u"1px", "margin-inline-start:1px;\nmargin-inline-end:1px;"},
    {u"padding-block", u"1px 2px", "padding-block-start:1px;\npadding-block-end:2px;"},
    {u"inset-block", u"1px 2px 3px", "inset-block-start:1px;\ninset-block-end:2px;"},
    {u"inset-inline", u"min(1px, 2px) 3px", "inset-inline-start:min( 1px, 2px);\ninset-inline-end:3px;"},
    {u"border-inline-style", u"solid", "border-inline-start-style:solid;\nborder-inline-end-style:solid;"},
    // border-width, -style, -color and border-radius
    {u"border-width", u"thin 2px",
     "border-top-width:thin;\nborder-right-width:2px;\nborder-bottom-width:thin;\nborder-left-width:2px;"},
    {u"border-style", u"solid dashed",
     "border-top-style:solid;\nborder-right-style:dashed;\nborder-bottom-style:solid;\nborder-left-style:dashed;"},
    {u"border-color", u"red blue #0f0",
     "border-top-color:red;\nborder-right-color:blue;\nborder-bottom-color: #0f0;\nborder-left-color:blue;"},
    {u"border-radius", u"10px 20px / 5px",
     "border-top-left-radius:10px / 5px;\nborder-top-right-radius:20px / 5px;\n"
     "border-bottom-right-radius:10px / 5px;\nborder-bottom-left-radius:20px / 5px;"},
    {u"border-radius", u"1px 2px 3px / 4px 5px",
     "border-top-left-radius:1px / 4px;\nborder-top-right-radius:2px / 5px;\n"
     "border-bottom-right-radius:3px / 4px;\nborder-bottom-left-radius:2px / 5px;"},
    {u"border-radius", u"10px 20px",
     "border-top-left-radius:10px;\nborder-top-right-radius:20px;\nborder-bottom-right-radius:10px;\n"
     "border-bottom-left-radius:20px;"},
    // border and its sides
    {u"border", u"1px solid red",
     "border-width:1px;\nborder-top-style:solid;\nborder-right-style:solid;\nborder-bottom-style:solid;\n"
     "border-left-style:solid;\nborder-color:red;"},
    {u"border", u"inherit",
     "border-top-width:inherit;\nborder-top-style:inherit;\nborder-top-color:inherit;\n"
     "border-right-width:inherit;\nborder-right-style:inherit;\nborder-right-color:inherit;\n"
     "border-bottom-width:inherit;\nborder-bottom-style:inherit;\nborder-bottom-color:inherit;\n"
     "border-left-width:inherit;\nborder-left-style:inherit;\nborder-left-color:inherit;"},
    {u"border", u"thick hsl(120 100% 50%)", "border-width:thick;\nborder-color:hsl( 120 100% 50%);"},
    {u"border", u"2px rgb(1, 2, 3) double",
     "border-width:2px;\nborder-color:rgb;\nborder-top-style:double;\nborder-right-style:double;\n"
     "border-bottom-style:double;\nborder-left-style:double;"},
    {u"border-top", u"1px solid", "border-top:1px solid;"},
    {u"border-left", u"inherit", "border-left-width:inherit;\nborder-left-style:inherit;\nborder-left-color:inherit;"},
    {u"border-block", u"1px solid", "border-block-start:1px solid;\nborder-block-end:1px solid;"},
    {u"border-inline", u"inherit",
     "border-inline-start-width:inherit;\nborder-inline-start-style:inherit;\nborder-inline-start-color:inherit;\n"
     "border-inline-end-width:inherit;\nborder-inline-end-style:inherit;\nborder-inline-end-color:inherit;"},
    // font
    {u"font", u"italic bold 12px/1.5 Arial, sans-serif",
     "font-style:italic;\nfont-weight:bold;\nfont-size:12px;\nline-height:1.5;\nfont-family:Arial, sans-serif;"},
    {u"font", u"12px Arial", "font-size:12px;\nfont-family:Arial;\nfont-style:normal;\nfont-weight:normal;"},
    {u"font", u"normal italic 12px x",
     "font-style:normal;\nfont-style:italic;\nfont-size:12px;\nfont-family:x;\nfont-weight:normal;"},
    {u"font", u"700 12px x", "font-weight:700;\nfont-size:12px;\nfont-family:x;\nfont-style:normal;"},
    {u"font", u"700 x", "font-size:700;\nfont-family:x;\nfont-style:normal;\nfont-weight:normal;"},
    {u"font", u"Large/2 \"Times New Roman\"",
     "font-size:large;\nline-height:2;\nfont-family:\"Times New Roman\";\nfont-style:normal;\nfont-weight:normal;"},
    {u"font", u"bold calc(10px + 2px)/normal serif",
     "font-weight:bold;\nfont-size:calc( 10px + 2px);\nline-height:normal;\nfont-family:serif;\nfont-style:normal;"},
    {u"font", u"inherit",
     "font-style:inherit;\nfont-weight:inherit;\nfont-size:inherit;\nline-height:inherit;\nfont-family:inherit;"},
    // background
    {u"background", u"red url(a.png) no-repeat right 10px top",
     "background-color:red;\nbackground-image:url('a.png');\nbackground-repeat:no-repeat;\n"
     "background-position-x:calc( 100% - 10px);\nbackground-position-y:top;"},
    {u"background", u"linear-gradient(red, blue), yellow",
     "background-color:yellow;\nbackground-image:linear-gradient( red, blue);"},
    {u"background", u"url(a.png) center / cover",
     "background-image:url('a.png');\nbackground-position-x:center;\nbackground-position-y:center;\n"
     "background-size:cover;"},
    {u"background", u"#fff top left",
     "background-color: #fff;\nbackground-position-x:left;\nbackground-position-y:top;\nbackground-image:none;"},
    {u"background", u"none", "background-color:none;\nbackground-image:none;"},
    {u"background", u"url(a.png), url(b.png) left 5px blue",
     "background-image:url('a.png');\nbackground-image:url('b.png');\nbackground-position-x:left;\n"
     "background-position-y:5px;\nbackground-color:blue;"},
    {u"background", u"rgba(0,0,0,0)", "background-color:rgba( 0, 0, 0, 0);\nbackground-image:none;"},
    {u"background", u"inherit",
     "background-color:inherit;\nbackground-image:inherit;\nbackground-repeat:inherit;\n"
     "background-attachment:inherit;\nbackground-origin:inherit;\nbackground-position-x:inherit;\n"
     "background-position-y:inherit;\nbackground-size:inherit;"},
    {u"background-position", u"top", "background-position-x:center;\nbackground-position-y:top;"},
    {u"background-position", u"top 10px", "background-position-x:top;\nbackground-position-y:10px;"},
    {u"background-position", u"left 10px bottom 20%",
     "background-position-x:10px;\nbackground-position-y:calc( 100% - 20%);"},
    {u"background-position", u"10px 20px, 30px 40px", "background-position-x:10px;\nbackground-position-y:20px;"},
    {u"overflow", u"hidden auto", "overflow-x:hidden;\noverflow-y:auto;"},
    {u"overflow", u"hidden", "overflow-x:hidden;\noverflow-y:hidden;"},
    // flex
    {u"flex", u"2", "flex-grow:2;\nflex-shrink:1;\nflex-basis:0%;"},
    {u"flex", u"10px", "flex-grow:1;\nflex-shrink:1;\nflex-basis:10px;"},
    {u"flex", u"none", "flex-grow:0;\nflex-shrink:0;\nflex-basis:auto;"},
    {u"flex", u"initial", "flex-grow:0;\nflex-shrink:1;\nflex-basis:auto;"},
    {u"flex", u"1 2 3", ""},
    {u"flex", u"1 2 0", "flex-grow:1;\nflex-shrink:2;\nflex-basis:0;"},
    {u"flex", u"auto 2 3", "flex-grow:2;\nflex-shrink:3;\nflex-basis:auto;"},
    {u"flex", u"1 -2", ""},
    {u"flex", u"1 5s", ""},
    {u"flex-flow", u"column wrap-reverse", "flex-direction:column;\nflex-wrap:wrap-reverse;"},
    {u"flex-flow", u"row row", ""},
    {u"flex-flow", u"wrap", "flex-direction:row;\nflex-wrap:wrap;"},
    // columns: a width, a count, both in either order, auto for the one left out
    {u"columns", u"2", "column-width:auto;\ncolumn-count:2;"},
    {u"columns", u"12em", "column-width:12em;\ncolumn-count:auto;"},
    {u"columns", u"3 100px", "column-width:100px;\ncolumn-count:3;"},
    {u"columns", u"auto 100px", "column-width:100px;\ncolumn-count:auto;"},
    {u"columns", u"auto auto", "column-width:auto;\ncolumn-count:auto;"},
    {u"columns", u"inherit", "column-width:inherit;\ncolumn-count:inherit;"},
    {u"columns", u"0", ""},
    {u"columns", u"2.5", ""},
    {u"columns", u"2 3", ""},
    {u"columns", u"1px 2px", ""},
    {u"columns", u"2 3 4px", ""},
    {u"columns", u"red", ""},
    // list-style, text-decoration, outline, container
    {u"list-style", u"square inside", "list-style-position:inside;\nlist-style-type:square;"},
    {u"list-style", u"none", "list-style-position:outside;\nlist-style-type:none;"},
    {u"list-style", u"url(a.png) disc", "list-style-position:outside;\nlist-style-type:disc;"},
    {u"list-style", u"linear-gradient(red, blue) outside", "list-style-position:outside;\nlist-style-type:disc;"},
    {u"list-style", u"square circle", ""},
    {u"list-style", u"inherit", ""},
    {u"text-decoration", u"underline line-through #f00 wavy red",
     "text-decoration-line:underline;\ntext-decoration-line:line-through;\ntext-decoration-color: #f00;\n"
     "text-decoration-style:wavy;"},
    {u"outline", u"inherit", ""},
    {u"outline", u"0 red", "outline-width:0;\noutline-color:red;"},
    {u"outline", u"5", ""},
    {u"outline", u"thick dotted rgb(1 2 3)", "outline-width:thick;\noutline-style:dotted;\noutline-color:rgb;"},
    {u"container", u"sidebar / inline-size", "container-name:sidebar;\ncontainer-type:inline-size;"},
    {u"container", u"a b", "container-name:a b;\ncontainer-type:normal;"},
    // copied, dropped
    {u"column-rule", u"1px solid red", "column-rule:1px solid red;"},
    {u"column-count", u"3", "column-count:3;"},
    {u"color", u"red", "color:red;"},
    {u"--x", u"1", ""},
    {u"foo", u"bar", ""},
    {u"all", u"inherit", ""},
    {u"margin", u"var(--m) 2px", "margin:var( --m) 2px;"},
    // revert
    {u"border-top", u"revert",
     "border-top-width:revert;\nborder-top-style:revert;\nborder-top-color:revert;\nborder-top:revert;"},
    {u"font", u"revert",
     "font-style:revert;\nfont-weight:revert;\nfont-size:revert;\nfont-family:revert;\nline-height:revert;"},
    {u"background", u"revert",
     "background-color:revert;\nbackground-image:revert;\nbackground-repeat:revert;\nbackground-attachment:revert;\n"
     "background-origin:revert;\nbackground-size:revert;\nbackground-position-x:revert;\n"
     "background-position-y:revert;"},
    {u"list-style", u"revert", "list-style-type:revert;\nlist-style-position:revert;"},
    {u"all", u"revert", "all:revert;"},
    {u"-webkit-foo", u"revert", ""},
    {u"font-family", u"serif, inherit", "refused"},
};

TEST(CSSShorthands, EachDeclarationCompilesToItsLonghands) {
  // One section serves all rows, so the result of a row must not depend on what earlier rows left
  // in it.
  TCSSSection section;
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row, named by
  // its property and value.
  for (const ShorthandCase& c : kShorthandCases)
    EXPECT_EQ(Compiled(&section, c.Name, c.Value), c.Expected) << CSSDumpText(c.Name) << ": " << CSSDumpText(c.Value);
}

// Reverting `border` has to reach the width, style and colour of four sides, 4 * 3 = 12 longhands.
// It differs from the table's `border-top: revert`, which also keeps the shorthand itself at the
// end.
TEST(CSSShorthands, BorderRevertGivesTheTwelveLonghandsOnly) {
  TCSSSection section;
  const std::string text = Compiled(&section, u"border", u"revert");
  // Compiled puts breaks only between entries, so eleven of them stand for twelve declarations.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
  // The search text cannot match `border-top-color:` and its like, because the side name stands
  // between `border-` and `color:`. It would only find the four-sided shorthand.
  EXPECT_EQ(text.find("border-color:"), std::string::npos);
  // The count alone would also accept twelve wrong names, so one expected longhand is looked up as
  // well.
  EXPECT_NE(text.find("border-left-width:revert;"), std::string::npos);
}

// A component that holds nested parentheses must end at the parenthesis matching its own opening
// one. Ending at the first `)` would stop after `(5px * 2)` and leave the last parenthesis over as
// a further component.
TEST(CSSShorthands, ComponentsRunToTheirOwnClosingParenthesis) {
  TCSSSection section;
  TCSSValue v = CSSDeclaration(u"margin", u"calc(10px + (5px * 2))");
  ASSERT_TRUE(PrepareValue(v, &section));
  TCSSValues out;
  TCSSSection::CompileValueInto(v, out, &section);
  // A single component is repeated for top, right, bottom and left.
  ASSERT_EQ(out.size(), 4u);
  for (TCSSValue& m : out) {
    // The function name, two opening and two closing parentheses, three numbers and two operators
    // add up to ten. A component cut at the first closing parenthesis would be one token short.
    EXPECT_EQ(m.Tokens.size(), 10u);
    // 10px + (5px * 2) is 20 px. Evaluating it for each side shows that the copies are complete
    // and not just equal in text.
    EXPECT_FLOAT_EQ(m.Measure.PxF(), 20) << platform::StringToUtf8(m.Name);
  }
}

// With a null section each compiled measure has to find its calc() tokens in the value it belongs
// to, which is what this test pins down.
TEST(CSSShorthands, WithoutASectionMeasuresFollowTheirOwnTokens) {
  // The cascade's case: var() already substituted, no section to keep calc() tokens.
  TCSSValue v = CSSDeclaration(u"padding", u"calc(1px + 2px) max(4px, 5px)");
  // The null given here has to be matched by the null given to CompileValueInto below, as the pair
  // decides how calc() and var() are treated.
  ASSERT_TRUE(PrepareValue(v, nullptr));
  TCSSValues out;
  TCSSSection::CompileValueInto(v, out, nullptr);
  ASSERT_EQ(out.size(), 4u);
  // In the order top, right, bottom, left: two components alternate, the first for top and bottom,
  // the second for right and left. 1px + 2px gives 3, and max(4px, 5px) gives 5.
  const float expected[] = {3, 5, 3, 5};
  for (size_t i = 0; i < out.size(); ++i) {
    // This compares addresses, not contents. A pointer still aimed at the tokens of `v`, or at a
    // place the entry had before it was moved, would read tokens that this entry does not own.
    EXPECT_EQ(out[i].Measure.Calc, &out[i].Tokens);
    EXPECT_FLOAT_EQ(out[i].Measure.PxF(), expected[i]);
  }
  // A value with var() is not copied whole here: it is expanded.
  TCSSValue withVar = CSSDeclaration(u"margin", u"var(--m) 2px");
  // The table holds the same declaration compiled with a section, where it comes out as one
  // `margin` with its var() intact. Here the missing section makes the difference.
  ASSERT_TRUE(PrepareValue(withVar, nullptr));
  // Emptied so that the size checked below counts only the longhands of this value and not the
  // four paddings before it.
  out.clear();
  TCSSSection::CompileValueInto(withVar, out, nullptr);
  EXPECT_EQ(out.size(), 4u);
}

// The written form of this border colour is just `rgb`, as the table row for the same value shows,
// so a lost colour would go unnoticed there. This test reads the colour number from the token
// instead.
TEST(CSSShorthands, ColoursReadDuringExpansionAreKept) {
  TCSSSection section;
  TCSSValue v = CSSDeclaration(u"border", u"2px rgb(1, 2, 3) double");
  ASSERT_TRUE(PrepareValue(v, &section));
  TCSSValues out;
  TCSSSection::CompileValueInto(v, out, &section);
  // Guards the access to out[1] below; a failed ASSERT leaves the test before an index out of
  // range.
  ASSERT_GE(out.size(), 2u);
  // The colour is second because the components are taken as written: width, colour, then style.
  EXPECT_EQ(out[1].Name, u"border-color");
  // The number is laid out as alpha, red, green, blue: 0xFF for opaque, then 01, 02 and 03 from
  // rgb(1, 2, 3).
  EXPECT_EQ(out[1].Tokens[0].Color, 0xFF010203u);
}

// `all: unset` gives inherited properties `inherit` and the others their initial value, so `color`
// is expected to inherit and `margin-left` to be 0. The declaration is marked important, and each
// property it spreads to must carry that mark.
TEST(CSSShorthands, AllUnsetSpreadsOverEveryProperty) {
  TCSSSection section;
  TCSSValue v = CSSDeclaration(u"all", u"unset", true);
  ASSERT_TRUE(PrepareValue(v, &section));
  TCSSValues out;
  TCSSSection::CompileValueInto(v, out, &section);
  // A lower bound rather than an exact number, so that registering another property does not break
  // the test.
  ASSERT_GT(out.size(), 100u);
  // Starting with a line break gives the first declaration one in front as well, so a search for
  // "\nname:" can match at the start of any entry.
  std::string text = "\n";
  for (const TCSSValue& o : out) {
    EXPECT_TRUE(o.Important) << platform::StringToUtf8(o.Name);
    text += platform::StringToUtf8(CSSValueToString(o)) + "\n";
  }
  // The leading break before `color:` keeps names that merely end in it, such as
  // `background-color:`, from satisfying the search. The list mixes inherited properties with
  // others that take an initial value.
  for (const char* line : {"\ncolor:inherit!important;\n", "font-family:inherit!important;\n",
                           "line-height:inherit!important;\n", "display:inline!important;\n",
                           "margin-left:0!important;\n", "border-top-style:none!important;\n",
                           "background-image:none!important;\n", "flex-basis:auto!important;\n",
                           "column-gap:1em!important;\n", "text-shadow:inherit!important;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // `direction` and `unicode-bidi` are exempt from `all` in CSS, and the logical names listed here
  // are not spread either. The leading break matters for the first: without it, `flex-direction:`
  // would count as a match.
  for (const char* absent :
       {"\ndirection:", "\nunicode-bidi:", "\ninset-block-start:", "\nmargin-block:", "\ninline-size:"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

}  // namespace
}  // namespace vyk::tests
