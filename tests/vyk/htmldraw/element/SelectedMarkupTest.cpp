// The markup of the selection: only what the selection touches, and an element's own
// tags only where they mean something for the copied fragment.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/FastString.h"

namespace vyk::tests {
namespace {

// Sets the two ends of the document's selection, an element and a position each, and compares the
// markup GetSelectedHTML builds from them with a literal. The parameterized cases find their ends
// by id in this one fragment, and every test parses its own copy, so changes to the tree or the
// selection don't carry over. Other tests cover empty and collapsed selections, an end on the
// body, a hand-made layout, plain output without a selection and the removal of a selected
// element.
const String kDocument =
    u"<body><p id=a>Hello <b id=b>bold</b> world</p><p id=c>Second<br>line</p><div id=d>In a div</div></body>";

struct TSelectCase {
  const char* Name;
  // Start and end: a text inside the element of that id ("c/1" is its second text), at
  // the position.
  std::u16string_view StartId;
  // Positions count from one and the end is excluded: 2 to 5 in "Hello " takes the second, third
  // and fourth letters, "ell".
  int32_t StartPos;
  std::u16string_view EndId;
  int32_t EndPos;
  const char16_t* Expected;
};

class SelectedMarkup : public testing::TestWithParam<TSelectCase> {};

// The text the selection names: the Nth text child of the element ("id/N", the first
// without "/N").
TElement* TextOrElement(TTestDocument& Doc, std::u16string_view Id) {
  const size_t slash = Id.find(u'/');
  // Reads a single digit after the slash, so N can be 0 to 9.
  int32_t n = slash == std::u16string_view::npos ? 0 : Id[slash + 1] - u'0';
  TElement* e = Doc.ById(Id.substr(0, slash));
  // The count goes down only on untagged text children, because the earlier conditions stop the
  // test for anything else. In "c" the br is skipped and "c/1" is "line".
  for (int32_t i = 0; i < e->Count(); ++i)
    if (TTextElement* t = HtAsTextElement(e->ChildNodes(i)); t && t->Tag().empty() && n-- == 0) return t;
  // With no such text the element itself becomes the end of the selection.
  return e;
}

TEST_P(SelectedMarkup, WritesWhatTheSelectionTouches) {
  const TSelectCase& c = GetParam();
  TTestDocument doc(kDocument);
  TDocSelection& sel = *doc.Doc->Selection;
  sel.StartElement = TextOrElement(doc, c.StartId);
  sel.StartPos = c.StartPos;
  sel.EndElement = TextOrElement(doc, c.EndId);
  sel.EndPos = c.EndPos;
  EXPECT_EQ(ElementU8(doc.Doc->GetSelectedHTML()), ElementU8(c.Expected));
  // The selected-only mode must not outlast the call, since it lives on the document and would
  // affect later output.
  EXPECT_FALSE(doc.Doc->FSelectedOnly);
}

// A paragraph's tags appear when the selection leaves it and are dropped when both ends lie
// inside, while the bold tags stay either way. "IntoADiv" keeps the paragraph but writes the div's
// text bare. "Inverted" swaps the ends of the first case and expects the same text.
const TSelectCase kSelectCases[] = {
    {"InsideOneParagraph", u"a", 2, u"a", 5, u"ell"},
    {"InsideABoldWord", u"b", 2, u"b", 4, u"<b id=\"b\">ol</b>"},
    {"FromTextIntoBold", u"a", 3, u"b", 3, u"llo <b id=\"b\">bo</b>"},
    {"AcrossTwoParagraphs", u"a", 1, u"c", 4, u"<p id=\"a\">Hello <b id=\"b\">bold</b> world</p><p id=\"c\">Sec</p>"},
    {"Inverted", u"a", 5, u"a", 2, u"ell"},
    {"LineBreakInside", u"c", 4, u"c/1", 3, u"ond<br/>li"},
    {"IntoADiv", u"c", 1, u"d", 5, u"<p id=\"c\">Second<br/>line</p>In a"},
};

// The case name becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, SelectedMarkup, testing::ValuesIn(kSelectCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SelectedMarkupDocument, EmptySelectionWritesNothing) {
  TTestDocument doc(kDocument);
  EXPECT_EQ(doc.Doc->GetSelectedHTML(), u"");
  TTextElement* t = TTestDocument::TextIn(doc.ById(u"a"));
  doc.Doc->Selection->StartElement = t;
  doc.Doc->Selection->EndElement = t;
  // Both ends at one point in a real text: a caret, which selects nothing, just like the unset
  // ends above.
  doc.Doc->Selection->StartPos = doc.Doc->Selection->EndPos = 3;
  EXPECT_EQ(doc.Doc->GetSelectedHTML(), u"");
}

TEST(SelectedMarkupDocument, BodyNeverWritesItsOwnTags) {
  TTestDocument doc(kDocument);
  TDocSelection& sel = *doc.Doc->Selection;
  sel.StartElement = doc.Doc->BodyElement;
  sel.StartPos = 0;
  sel.EndElement = TTestDocument::TextIn(doc.ById(u"d"));
  // Far beyond the eight characters of "In a div"; the text is still written whole.
  sel.EndPos = 99;
  const String html = doc.Doc->GetSelectedHTML();
  EXPECT_EQ(html.find(u"<body"), String::npos);
  EXPECT_NE(html.find(u"<p id=\"a\">Hello"), String::npos);
  EXPECT_NE(html.find(u"In a div"), String::npos);
}

TEST(SelectedMarkupDocument, SelectionEndingBeforeAParagraphWritesNothingOfIt) {
  TTestDocument doc(kDocument);
  // Lines of a laid-out document: every text sits on the lines with one block.
  for (THtNode* n = doc.Doc.get(); n; n = n->NextNode())
    if (TTextElement* t = HtAsTextElement(n); t && !t->Empty) {
      THtLineBlock* block = t->LineBlocks.CreateBlock(t);
      // Block positions start at one, as the selection's do.
      block->Start = 1;
      block->Count = int32_t(t->Content().size());
    }
  TDocSelection& sel = *doc.Doc->Selection;
  sel.StartElement = TTestDocument::TextIn(doc.ById(u"a"));
  sel.StartPos = 1;
  sel.EndElement = TTestDocument::TextIn(doc.ById(u"c"));
  // Position 0 lies before the first character. The second paragraph then leaves no trace, not
  // even an empty pair of tags.
  sel.EndPos = 0;
  EXPECT_EQ(ElementU8(doc.Doc->GetSelectedHTML()), "<p id=\"a\">Hello <b id=\"b\">bold</b> world</p>");
}

TEST(SelectedMarkupDocument, OutsideTheModeTheElementWritesItsMarkup) {
  TTestDocument doc(kDocument);
  TFastString fs;
  // With no selection set, the paragraph writes its own tags as well as its content.
  doc.ById(u"a")->FastInnerHTML(fs);
  EXPECT_EQ(ElementU8(fs.AsString()), "<p id=\"a\">Hello <b id=\"b\">bold</b> world</p>");
}

TEST(SelectedMarkupDocument, DestroyingAnEndClearsTheSelection) {
  TTestDocument doc(kDocument);
  TDocSelection& sel = *doc.Doc->Selection;
  TElement* c = doc.ById(u"c");
  sel.StartElement = TTestDocument::TextIn(doc.ById(u"a"));
  sel.StartPos = 1;
  sel.EndElement = TTestDocument::TextIn(c);
  sel.EndPos = 3;
  // Cleared first, so that a true value afterwards can only come from the deletion.
  doc.Doc->NeedRepaint = false;
  // The selection's end is a text inside this paragraph, not the paragraph itself, so destroying
  // an ancestor has to be noticed too. From here on c is dangling and must not be used.
  c->GetParent()->DeleteChild(c);
  EXPECT_TRUE(sel.Empty());
  // Both ends are given up, although the start's paragraph is still in the tree.
  EXPECT_EQ(sel.EndElement, nullptr);
  EXPECT_TRUE(doc.Doc->NeedRepaint);
  EXPECT_EQ(doc.Doc->GetSelectedHTML(), u"");
}

}  // namespace
}  // namespace vyk::tests
