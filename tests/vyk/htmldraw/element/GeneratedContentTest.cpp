// Generated content of ::before and ::after boxes: strings, attr(), counters in list
// styles, nested counters, page numbers, quotes; and the text-level evaluation.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/GeneratedContent.h"
#include "vyk/htmlcss/HtQuoteData.h"

namespace vyk::tests {
namespace {

// One row of the table: markup to load, which box of the element t to read, and the text it must
// hold.
struct TContentCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* Name;
  // Must contain an element with the id t, or the test stops before it looks for a box.
  std::u16string_view Html;
  // The box of the element with id "t": "before" or "after".
  const char* Box;
  // UTF-8. An empty string means a box without text, while "(none)" means that there is no box at
  // all.
  const char* Expected;
};

// Empty, as it serves just to tie the parameter type to the suite. GoogleTest does not let plain
// TESTs share a suite with a fixture class, which is why the suites further down bear other names.
class GeneratedContent : public testing::TestWithParam<TContentCase> {};

TEST_P(GeneratedContent, GivesTheText) {
  TTestDocument doc(String(GetParam().Html));
  TElement* t = doc.ById(u"t");
  ASSERT_NE(t, nullptr);
  // Any Box other than "before" reads the ::after box, so a misspelt value would test the wrong
  // one.
  TStyledHTMLNode* box = std::string(GetParam().Box) == "before" ? t->Before() : t->After();
  EXPECT_EQ(BoxContent(box), GetParam().Expected);
}

// Leaves the style element open: whatever follows the macro must add its rules, if any, and then
// the closing tag. Adjacent literals are joined, so each piece after it needs the u prefix too.
#define LIST_RULES u"<style>ol { counter-reset: item } li { counter-increment: item } "

// A box's own increment counts before its content is read, wherever it is declared. So in
// IncrementWithoutResetStartsTheCounter the first div reads 5 and the second 10, and in
// SeveralCountersInOneValue a goes from 2 to 3 and b from 0 to -3. An ordered list with start=5
// numbers its items 5, 6; a start that is no number counts from 1. The page count is given as a
// marker text, not a number.
const TContentCase kContentCases[] = {
    {"StringsAndAttribute", u"<style>p::before { content: 'a' attr(title) 'b' }</style><p id=t title=X>x</p>", "before",
     "aXb"},
    {"MissingAttributeIsEmpty", u"<style>p::after { content: '<' attr(title) '>' }</style><p id=t>x</p>", "after",
     "<>"},
    {"UpperRoman",
     LIST_RULES u"li::before { content: counter(item, upper-roman) }</style><ol><li>a<li>b<li>c<li id=t>d"
                u"</ol>",
     "before", "IV"},
    {"LowerAlpha", LIST_RULES u"li::before { content: counter(item, lower-alpha) }</style><ol><li>a<li id=t>b</ol>",
     "before", "b"},
    {"UnknownStyleIsDecimal",
     LIST_RULES u"li::before { content: counter(item, fancy-style) }</style><ol><li>a<li>b"
                u"<li id=t>c</ol>",
     "before", "3"},
    {"RomanBeyondItsRangeIsDecimal",
     u"<style>p { counter-reset: big 4000 } p::before { content: counter(big, upper-roman) }</style><p id=t>x</p>",
     "before", "4000"},
    // CSS Lists 3, 4.5: an increment with no counter in scope starts one at 0 there, and
    // the number after the name is the step.
    {"IncrementWithoutResetStartsTheCounter",
     u"<style>div::before { content: counter(c) '. '; counter-increment: c 5 }</style>"
     u"<div>a</div><div id=t>b</div>", "before", "10. "},
    {"SeveralCountersInOneValue",
     u"<style>p { counter-reset: a 2 b } p::before { content: counter(a) '/' counter(b); counter-increment: a b -3 }"
     u"</style><p id=t>x</p>", "before", "3/-3"},
    // CSS Lists 3, 4.4: a counter no element holds is started at 0 by the element that
    // reads it (it read "" here); WeasyPrint 57 gives each of these the same text.
    {"ACounterOutOfScopeIsZero",
     u"<style>p::before { content: '[' counter(nothing) ']' }</style><p id=t>x</p>", "before", "[0]"},
    {"ACounterOutOfScopeIsZeroInItsStyle",
     u"<style>p::before { content: counter(nothing, upper-roman) counter(nothing, lower-alpha) }</style>"
     u"<p id=t>x</p>", "before", "00"},
    {"NestedCountersOutOfScopeAreZero",
     u"<style>p::before { content: '[' counters(nothing, '.') ']' }</style><p id=t>x</p>", "before", "[0]"},
    {"TheStartedCounterIsReadByTheAfterBox",
     u"<style>p::before { content: counter(k) } p::after { counter-increment: k 2; content: counter(k) }</style>"
     u"<p id=t>x</p>", "after", "2"},
    {"ALaterSiblingCountsOnFromTheStartedCounter",
     u"<style>.a::before { content: counter(k) } .b { counter-increment: k } .b::before { content: counter(k) }"
     u"</style><p class=a>x</p><p class=b id=t>y</p>", "before", "1"},
    {"ACounterInsideAnEarlierSiblingIsOutOfScope",
     u"<style>.in { counter-increment: w } p::before { content: '#' counter(w) '#' }</style>"
     u"<div><span class=in>x</span></div><p id=t>y</p>", "before", "#0#"},
    {"AnEarlierSiblingsIncrementIsInScope",
     u"<style>.in { counter-increment: w 3 } p::before { content: counter(w) }</style>"
     u"<div class=in>x</div><p id=t>y</p>", "before", "3"},
    // In the style none a counter reads as nothing, in scope or not (once "0" and the
    // decimal numbers), and still starts the counter it reads.
    {"CounterInStyleNoneIsNothing",
     LIST_RULES u"li::before { content: '[' counter(item, none) ']' }</style><ol><li>a<li id=t>b</ol>", "before", "[]"},
    {"NestedCountersInStyleNoneAreNothing",
     LIST_RULES u"li::before { content: '[' counters(item, '.', none) ']' }</style><ol><li>a<ol><li id=t>b</ol></ol>",
     "before", "[]"},
    {"NestedCountersOutOfScopeInStyleNoneAreNothing",
     u"<style>p::before { content: '[' counters(nothing, '.', none) ']' }</style><p id=t>x</p>", "before", "[]"},
    {"AStyleNoneCounterStillStartsIt",
     u"<style>.a::before { content: counter(k, none) } .b { counter-increment: k } .b::before { content: counter(k) }"
     u"</style><p class=a>x</p><p class=b id=t>y</p>", "before", "1"},
    {"NestedCountersInAStyle",
     LIST_RULES u"li::before { content: counters(item, '.', upper-roman) }</style><ol><li>a<ol><li>b<li id=t>c"
                u"</ol></ol>", "before", "I.II"},
    {"AnOuterCounterOfNestedCountersIsFromAnAncestor",
     u"<style>div { counter-increment: m 4 } p::before { content: '{' counters(m, '-') '}' }</style>"
     u"<div><p id=t>x</p></div>", "before", "{4}"},
    {"CounterOfAPrecedingSibling",
     u"<style>h2 { counter-reset: sec 6 } p::before { content: counter(sec) }</style><h2>h</h2><p id=t>x</p>", "before",
     "6"},
    {"NestedCountersJoinOutermostFirst",
     LIST_RULES u"li::after { content: '#' counters(item, '.') }</style><ol><li>a<li>b<ol><li id=t>c</ol></ol>",
     "after", "#2.1"},
    {"NestedCountersOneAndTwo",
     LIST_RULES u"li::after { content: counters(item, '.') }</style><ol><li>a<ol><li>b<li id=t>c</ol></ol>", "after",
     "1.2"},
    {"ListItemCounterStartsAtTheListsStart",
     u"<style>li::before { content: counter(list-item) '.' }</style><ol start=5><li>a<li id=t>b</ol>", "before", "6."},
    {"ListItemCounterWithoutANumericStart",
     u"<style>li::before { content: counter(list-item) }</style><ol start=x><li>a<li id=t>b</ol>", "before", "2"},
    {"PageCountMarker", u"<style>p::after { content: 'of ' counter(pagecount) }</style><p id=t>x</p>", "after",
     "of $$|$#"},
    {"NoneClearsWhatCameBefore", u"<style>p::before { content: 'gone' none 'kept' }</style><p id=t>x</p>", "before",
     "kept"},
    {"OpenAndCloseQuotes", u"<style>p::before { content: open-quote 'x' close-quote }</style><p id=t>x</p>", "before",
     "\u201Cx\u201D"},
    {"QuotesOfTheLanguage", u"<p lang=fr><q id=t>x</q></p>", "before", "\u00AB"},
    {"QuotesNoneGiveNoMarks", u"<style>q { quotes: none }</style><q id=t>x</q>", "before", ""},
    {"DeclaredQuotesWin", u"<style>p { quotes: '[' ']' } p::after { content: open-quote }</style><p id=t>x</p>",
     "after", "["},
    {"NoMatchNoBox", u"<p id=t>x</p>", "before", "(none)"},
};

// The generator names each test after its case, so a failure shows the case's name instead of its
// position in the table.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratedContent, testing::ValuesIn(kContentCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A matching rule is what makes a box, not its content: "content: none" and a rule with a colour
// alone both give an empty one. With no matching rule the element has no box, as the case
// NoMatchNoBox shows.
TEST(GeneratedContentBoxes, ContentNoneMakesAnEmptyBox) {
  TTestDocument doc(u"<style>p::before { content: none } p::after { color: red }</style><p id=t>x</p>");
  TElement* t = doc.ById(u"t");
  ASSERT_NE(t->Before(), nullptr);
  EXPECT_EQ(t->Before()->Count(), 0);
  EXPECT_TRUE(t->Before()->Content().empty());
  // A box without content has no children either.
  ASSERT_NE(t->After(), nullptr);
  EXPECT_EQ(t->After()->Count(), 0);
}

// The box holds its string in a text child that has no style of its own but the box's, and this is
// how the uppercase transformation reaches "Note: ".
TEST(GeneratedContentBoxes, TextChildReadsTheBoxStyle) {
  TTestDocument doc(
      u"<style>p::before { content: 'Note: '; text-transform: uppercase; color: red }</style>"
      u"<p id=t>x</p>");
  TElement* box = TElement::From(doc.ById(u"t")->Before());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Tag(), u"::before");
  // A generated box has no place of its own in document order; it shares the key of the element it
  // belongs to.
  EXPECT_EQ(box->Index, doc.ById(u"t")->Index);
  TTextElement* text = TTestDocument::TextIn(box);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetStyle(), box->GetStyle());
  EXPECT_EQ(text->Text(), u"NOTE: ");
  EXPECT_EQ(box->BaseStyle()->TextColor(), 0xFFFF0000u);
}

// A floated or absolutely positioned box becomes a block, whether its display is left at the
// default, as in #a, or declared as inline-block, as in #b.
TEST(GeneratedContentBoxes, OutOfFlowBoxesAreBlocks) {
  TTestDocument doc(
      u"<style>#a::before { content: 'x'; float: left } #b::before { content: 'y'; position: absolute;"
      u" display: inline-block }</style><p id=a>1</p><p id=b>2</p>");
  EXPECT_EQ(doc.ById(u"a")->Before()->BaseStyle()->Display(), dsBlock);
  EXPECT_EQ(doc.ById(u"b")->Before()->BaseStyle()->Display(), dsBlock);
  // The flag is set on the element that owns the box, not on the box.
  EXPECT_TRUE(doc.ById(u"b")->HasFlag(efHasOutOfFlowElements));
}

// A content string that is itself a data:image address turns into an img child with that address
// as its src, and no text child is made beside it.
TEST(GeneratedContentBoxes, DataImageContentMakesAnImageChild) {
  TTestDocument doc(u"<style>p::before { content: 'data:image/png;base64,AAAA' }</style><p id=t>x</p>");
  TElement* box = TElement::From(doc.ById(u"t")->Before());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->Count(), 1);
  EXPECT_EQ(box->ChildNodes(0)->Tag(), u"img");
  EXPECT_EQ(box->ChildNodes(0)->GetAttribute(u"src"), u"data:image/png;base64,AAAA");
}

// The children of a generated box, one a line: "img URL" (the address the picture
// element reads) or "text 'TEXT'".
std::string BoxChildren(TStyledHTMLNode* Box) {
  std::string out;
  TElement* box = TElement::From(Box);
  // The test of box in the loop's condition lets a missing box give an empty string instead of a
  // crash.
  for (int32_t i = 0; box && i < box->Count(); ++i) {
    THtNode* c = box->ChildNodes(i);
    // Reads the child's Content(), while the test of the box style above compares Text(), which
    // has text-transform applied.
    if (TTextElement* t = HtAsTextElement(c)) out += "text '" + ElementU8(t->Content()) + "'\n";
    else if (TImageElement* img = TImageElement::AsImageElement(c)) out += "img " + ElementU8(img->Url) + "\n";
    else out += ElementU8(c->Tag()) + "\n";
  }
  return out;
}

// A picture splits the text around it, while strings, counters and attributes next to each other
// join into one text child.
TEST(GeneratedContentBoxes, PicturesAmongTheStringsBecomeImageChildren) {
  // url() drew nothing and the string after it was lost with it.
  struct TCase {
    const char16_t* Content;
    const char* Children;
  };
  // In the second case the counter, reset to 3, and the title "t" follow the last picture and come
  // out together as '3t'. In the last one the space ends the CSS escape and is not part of the
  // text, and the expected bytes EF BF BD are U+FFFD: the written mark is replaced, so it cannot
  // be taken for a picture.
  const TCase cases[] = {
      {u"url(alpha.png) ' Before '", "img alpha.png\ntext ' Before '\n"},
      {u"'a' url(one.png) url(\"two.png\") counter(k) attr(title)", "text 'a'\nimg one.png\nimg two.png\ntext '3t'\n"},
      {u"url(only.png)", "img only.png\n"},
      // The picture mark written in a string stays text.
      {u"'x\\fffc y'", "text 'x\xEF\xBF\xBDy'\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Content));
    TTestDocument doc(u"<style>p { counter-reset: k 3 } p::before { content: " + String(c.Content) +
                      u" }</style><p id=t title=t>x</p>");
    // The second pass looks at the boxes after a restyle, where children left over from the first
    // styling would show up twice.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(BoxChildren(doc.ById(u"t")->Before()), c.Children) << pass;
      doc.Restyle();
    }
  }
}

// The ::before box gets an img child, which is an element to be styled in its turn. That must not
// disturb the rules already matched for the p, or its ::after box would lose the text "end".
TEST(GeneratedContentBoxes, StylingOneBoxsChildrenLeavesTheOtherBoxItsRules) {
  TTestDocument doc(
      u"<style>p::before { content: 'data:image/png;base64,AAAA' } p::after { content: 'end' }</style>"
      u"<p id=t>x</p>");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(BoxContent(doc.ById(u"t")->After()), "end") << pass;
    doc.Restyle();
  }
}

TEST(GeneratedContentBoxes, ACounterAnIncrementStartedCountsAfreshEachPass) {
  // Styled again (paging styles the document several times), it went on counting from
  // the last pass: 25 and 20 where 5 and 10 are due.
  TTestDocument doc(
      u"<style>div::before { content: counter(c) '. '; counter-increment: c 5 }</style>"
      u"<div id=a>a</div><div id=b>b</div>");
  // No rule resets c, so it exists because the first increment started it. Such a counter has to
  // be dropped before the next pass; the second and third rounds are the ones that would show it
  // counting on.
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(BoxContent(doc.ById(u"a")->Before()), "5. ") << pass;
    EXPECT_EQ(BoxContent(doc.ById(u"b")->Before()), "10. ") << pass;
    doc.Restyle();
  }
}

TEST(GeneratedContentBoxes, BoxGoesWhenItsRuleNoLongerMatches) {
  TTestDocument doc(u"<style>.on::before { content: 'x' }</style><p id=t class=on>x</p>");
  TElement* t = doc.ById(u"t");
  ASSERT_NE(t->Before(), nullptr);
  // The count of living quote data is taken while the box still exists and must be the same once
  // it has gone: this box has no quotes, so its removal may neither leak nor free any.
  const int32_t live = THtQuoteData::Live();
  t->RemoveClass(u"on");
  // Cleared after RemoveClass and just before the restyle, so that the flag found set below can
  // come from nothing but the restyle that drops the box.
  doc.Doc->NeedRecalc = false;
  doc.Restyle();
  EXPECT_EQ(t->Before(), nullptr);
  EXPECT_TRUE(doc.Doc->NeedRecalc);
  EXPECT_EQ(THtQuoteData::Live(), live);
}

// An opening mark goes one level deeper and a closing mark comes back. Thus a opens with the outer
// double mark, b inside it with the single one, and c, after both have closed, with the double
// mark again.
TEST(GeneratedContentBoxes, QuoteDepthRunsThroughTheDocument) {
  TTestDocument doc(u"<p><q id=a>one <q id=b>two</q></q> <q id=c>three</q></p>");
  EXPECT_EQ(BoxContent(doc.ById(u"a")->Before()), "\u201C");
  EXPECT_EQ(BoxContent(doc.ById(u"b")->Before()), "\u2018");
  EXPECT_EQ(BoxContent(doc.ById(u"b")->After()), "\u2019");
  EXPECT_EQ(BoxContent(doc.ById(u"c")->Before()), "\u201C");
  EXPECT_TRUE(doc.Doc->FUsesQuotes);
  // Outside the document's style pass a box keeps the text its quotes last gave.
  TElement* b = doc.ById(u"b");
  // The flag must be cleared so that b counts as not yet styled, and CalcStyle then works on b
  // alone. Counted afresh from there, the depth would start at the outermost level and give the
  // double mark instead of the single one.
  b->SetFlag(efStyleCalculated, false);
  b->CalcStyle(doc.Doc->Styles.get());
  EXPECT_EQ(BoxContent(b->Before()), "\u2018");
}

// The blockquote's own lang=fr speaks for the text inside it. Its marks belong to the surrounding
// German, so the expected one is the low German mark and not a French guillemet.
TEST(GeneratedContentBoxes, QuotedBlockquoteTakesTheLanguageAroundIt) {
  TTestDocument doc(
      u"<style>blockquote::before { content: open-quote }</style>"
      u"<div lang=de><blockquote id=t lang=fr>x</blockquote></div>");
  EXPECT_EQ(BoxContent(doc.ById(u"t")->Before()), "\u201E");
}

// Page counts from 0, so page 2 is the third. With the section's shift of 4 it is numbered 2 + 1 +
// 4 = 7, and without the section's numbering 3.
TEST(GeneratedContentPages, PageCounterFollowsTheSectionNumbering) {
  // Declared before the document, which holds a plain pointer to it, so that the section outlives
  // it.
  TPageBreakElement section;
  section.FHasPageNumber = true;
  section.FPageNumberShift = 4;
  // Passed to the constructor, so that page and section are in place when the content is first
  // evaluated.
  const auto setup = [&](THtDocument& D) {
    D.Page = 2;
    D.CurrentSection = &section;
  };
  TTestDocument doc(u"<style>p::after { content: 'page ' counter(page) }</style><p id=t>x</p>", setup);
  EXPECT_EQ(BoxContent(doc.ById(u"t")->After()), "page 7");
  // The box is not styled again here; the page number is asked for directly, and the shift is
  // ignored once the section has no number of its own.
  section.FHasPageNumber = false;
  EXPECT_EQ(HtCurrentPageNumber(doc.Doc.get()), 3);
  doc.Doc->CurrentSection = nullptr;
}

// EvaluateContent works on plain text, where strings and separators stand without quotes, and the
// results differ from those of a styled rule.
TEST(GeneratedContentText, EvaluatesContentText) {
  TTestDocument doc(LIST_RULES u"</style><ol><li>a<ol><li id=t title=T>b</ol></ol>");
  TElement* t = doc.ById(u"t");
  TElement box;
  // Gives the loose box its place in the tree for looking up attributes and counters: the title
  // comes from t, and both lists are in scope, each with its item counter at 1.
  box.SetParent(t);
  struct TCase {
    std::u16string_view In;
    const char16_t* Out;
  };
  // Text around the functions is kept as it is, and "none" is plain text here. A counter out of
  // scope reads as nothing, where a rule gives 0, and counters() puts the separator after each
  // number, the last one too, so two levels give "1.1.".
  const TCase cases[] = {
      {u"none", u"none"},
      {u"attr(title)", u"T"},
      {u"counter(page) of counter(pagecount)", u"1 of $$|$#"},
      {u"counter(item, upper-roman) tail", u"I tail"},
      {u"counter( item ) x", u"1 x"},
      {u"counter(nothing)y", u"y"},
      {u"counters(item,.) end", u"1.1. end"},
  };
  for (const TCase& c : cases) EXPECT_EQ(box.EvaluateContent(String(c.In)), c.Out) << ElementU8(c.In);
  // Takes the link to t off again before the box, a local that t does not own, is destroyed.
  box.SetParent(nullptr);
}

}  // namespace
}  // namespace vyk::tests
