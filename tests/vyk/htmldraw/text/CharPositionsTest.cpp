// Characters and points of laid-out text elements (8 px a UTF-16 unit, lines 20 px),
// and the selected text and words.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk::tests {
namespace {

// Lays the markup out once, at 800 x 600 in a body without margins, so the numbers in the tests
// are sums of 8 px units and 20 px lines. The constructor does the only layout: a test that later
// changes a block's Bidi, Flags, Count or Left works on those finished blocks and must not lay out
// again, or its change may be lost.
struct TLaidText : TTextRunsDocument {
  explicit TLaidText(const String& Html) : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>") {
    Doc.Doc->CalcSize(800, 600);
  }
  TTextElement* T(std::u16string_view Id = u"owner") const { return TTestDocument::TextIn(Doc.ById(Id)); }
  THtLineBlock* B(int32_t I, std::u16string_view Id = u"owner") const { return T(Id)->LineBlocks.GetBlock(I); }
  TDocSelection* Sel() const { return Doc.Doc->Selection.get(); }
};

// Character indexes start at 1 and a point is the leading edge of its character: index 2 of "abc"
// is at 8 px. An index beyond the text is not an error but gives the end, 3 * 8 = 24.
TEST(CharPoint, PastTheEndIsTheTrailingEdge) {
  TLaidText d(u"<div id=owner>abc</div>");
  TTextElement* t = d.T();
  EXPECT_EQ(t->CharPoint(2, false).X, 8);
  EXPECT_EQ(t->CharPoint(99, false).X, 24) << "the right edge of the last block";
  EXPECT_EQ(t->CharPoint(99, false).Y, 0);
  // A right-to-left block ends at its left edge.
  d.B(0)->Bidi = bdRTL;
  EXPECT_EQ(t->CharPoint(99, false).X, 0);
  // Inside it the caret is measured from the right.
  EXPECT_EQ(t->CharPoint(2, false).X, 16);
  // Before the first character the index is raised to it.
  d.B(0)->Bidi = bdLTR;
  EXPECT_EQ(t->CharPoint(-3, false).X, 0);
}

TEST(CharPoint, AfterPreviousAtAWrapEndsThePreviousLine) {
  TLaidText d(u"<div id=owner style='width:40px'>abc def</div>");
  TTextElement* t = d.T();
  ASSERT_EQ(d.B(0)->Line, 0);
  // Blocks are counted from the end: the last one is "def" and the one before it closes the first
  // line, however the text before the wrap was split.
  const int32_t n = t->LineBlocks.Count();
  THtLineBlock* second = d.B(n - 1);
  ASSERT_EQ(second->Line, 1);
  ASSERT_EQ(second->Start, 5);
  const TPointF start = t->CharPoint(5, false);
  EXPECT_EQ(start.X, 0);
  EXPECT_EQ(start.Y, 20);
  const TPointF end = t->CharPoint(5, true);
  EXPECT_EQ(end.Y, 0) << "the end of the first line";
  EXPECT_EQ(end.X, t->RealRect(d.B(n - 2)).Right);
  // Guards the comparison above, which an empty rectangle on both sides would also satisfy.
  EXPECT_GT(end.X, 8);
  // Inside a block AfterPrevious changes nothing.
  EXPECT_EQ(t->CharPoint(6, true).X, 8);
  EXPECT_EQ(t->CharPoint(6, true).Y, 20);
}

TEST(CharPoint, WithoutBlocksTheElementCorner) {
  TLaidText d(u"<div id=owner>abc</div>");
  TTextElement* t = d.T();
  // Dropping the blocks after layout leaves an element that has a place but no runs to measure.
  // CharPoint must still answer, whatever the index.
  t->LineBlocks.Clear();
  const TPointF p = t->CharPoint(1, false);
  EXPECT_EQ(p.X, t->RealLeft() + t->OuterRect.Left);
  EXPECT_EQ(p.Y, t->RealTop() + t->OuterRect.Top);
}

// X is measured from the block's left edge, which the test puts at 0. Caret is the expected index,
// from 1 before the first unit to Count + 1 after the last, so 5 for "abcd".
struct TNearCase {
  const char* Name;
  const char16_t* Text;
  bool Rtl;
  float X;
  int32_t Caret;
};

class NearestSpace : public testing::TestWithParam<TNearCase> {};

TEST_P(NearestSpace, Caret) {
  const TNearCase& c = GetParam();
  TLaidText d(u"<div id=owner>" + String(c.Text) + u"</div>");
  // One block over the whole text, whatever runs the text split into.
  THtLineBlock* b = d.B(0);
  // Count is in UTF-16 units, so a surrogate pair adds two. The width must follow it at 8 px a
  // unit, or the right-to-left cases, measured from the right edge, would be off.
  b->Count = int32_t(String(c.Text).size());
  b->LogicalWidth = 8 * float(b->Count);
  b->Left = 0;
  b->Bidi = c.Rtl ? bdRTL : bdLTR;
  // In "abcd", 13 lies between the carets at 8 and 16 and is nearer 16, which is caret 3; right to
  // left it is 32 - 13 = 19 from the start, nearest 16, again caret 3. With the pair in units 2
  // and 3, caret 3 would split it and the answer moves on to 4, although 13 is nearer to 8 than to
  // 24.
  EXPECT_EQ(d.T()->NearestSpace(c.X, 5, b), c.Caret);
}

// "a", a surrogate pair (two units) and "b": carets 1..5, 8 px a unit.
const TNearCase kNearCases[] = {
    {"left of the first half character", u"abcd", false, 1, 1},
    {"rtl left edge is the end", u"abcd", true, 1, 5},
    {"right edge", u"abcd", false, 31, 5},
    {"rtl right edge is the start", u"abcd", true, 31, 1},
    {"nearer the next caret", u"abcd", false, 13, 3},
    {"nearer the previous caret", u"abcd", false, 11, 2},
    {"rtl from the right", u"abcd", true, 13, 3},
    {"never between the halves of a pair", u"a\U0001F600b", false, 13, 4},
    {"before the pair", u"a\U0001F600b", false, 11, 2},
    {"after the pair", u"a\U0001F600b", false, 20, 4},
    {"harakat stays with its letter", u"\u0628\u064Ebc", false, 13, 4},
};

INSTANTIATE_TEST_SUITE_P(Text, NearestSpace, testing::ValuesIn(kNearCases), CaseName<TNearCase>);

TEST(CharPositions, ShownCharactersAndIndexes) {
  TLaidText d(u"<div id=owner>ab cd ef</div>");
  TTextElement* t = d.T();
  ASSERT_EQ(t->LineBlocks.Count(), 5);  // "ab", " ", "cd", " ", "ef"
  EXPECT_EQ(t->VisibleText(), u"ab cd ef");
  EXPECT_EQ(t->VisibleLength(), 8);
  EXPECT_EQ(t->TotalTextWidth(), 64);
  // Characters 4 and 5 are "cd", the third block. An index below 1 gives the first block instead
  // of null.
  EXPECT_EQ(t->CharBlock(4), d.B(2));
  EXPECT_EQ(t->CharBlock(-1), d.B(0));
  // "ab" hidden: its characters are not shown.
  d.B(0)->Flags.Include(trfHidden);
  EXPECT_EQ(t->VisibleText(), u" cd ef");
  EXPECT_EQ(t->VisibleLength(), 6);
  EXPECT_EQ(t->VisibleCharIndex(1), 0) << "inside a hidden block before the first shown";
  // Two numberings meet here: one over all characters, one over the shown ones. With "ab" hidden,
  // "c" is character 4 but the second shown, so 4 maps to 2, and CharIndex(2) below maps back to
  // 4. Past the end each gives its own length plus one: 6 + 1 = 7 and 8 + 1 = 9.
  EXPECT_EQ(t->VisibleCharIndex(4), 2);
  EXPECT_EQ(t->VisibleCharIndex(99), 7);
  EXPECT_EQ(t->CharIndex(2), 4);
  EXPECT_EQ(t->CharIndex(99), 9);
  EXPECT_EQ(t->CharIndexFromVisible(2), 4);
  EXPECT_EQ(t->FirstVisibleChar(), 3);
  EXPECT_EQ(t->CharBlockIndex(1), 0);
  // The last block hidden: the last shown character steps back.
  d.B(4)->Flags.Include(trfHidden);
  EXPECT_EQ(t->LastVisibleChar(), 6);
  EXPECT_EQ(t->LastVisibleRun(), d.B(3));
  // Character 8 lies in block 4, which is now hidden, so the search steps back to block 3. Hidden
  // block 0 above has nothing before it and is returned itself.
  EXPECT_EQ(t->CharBlockIndex(8), 3);
  EXPECT_EQ(t->VisibleText(), u" cd ");
}

TEST(CharPositions, LinesAndPoints) {
  TLaidText d(u"<div id=owner style='width:40px'>abc def</div>");
  TTextElement* t = d.T();
  const TRectF first = t->LineRect(0), second = t->LineRect(1);
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(first.Top, 0);
  EXPECT_EQ(first.Bottom, 20);
  EXPECT_EQ(second.Left, 0);
  EXPECT_EQ(second.Top, 20);
  EXPECT_EQ(second.Right, 24);
  // A missing line gives an empty rectangle, so callers can ask without checking the line count
  // first.
  EXPECT_EQ(t->LineRect(5).Right, 0) << "no such line";
  EXPECT_EQ(t->LineAt(3, 25), 1);
  EXPECT_EQ(t->LineAt(3, 5), 0);
  // Unlike the caret search, LineAt does not snap to the nearest line: a point beside or below the
  // text gives -1.
  EXPECT_EQ(t->LineAt(300, 5), -1);
  EXPECT_EQ(t->LineAt(3, 500), -1);
  struct {
    int32_t X, Y, Char;
  } points[] = {{3, 5, 1}, {8, 5, 1}, {9, 5, 2}, {3, 25, 5}, {17, 25, 7}, {300, 5, 0}};
  for (const auto& p : points) EXPECT_EQ(t->CharAtPoint(p.X, p.Y), p.Char) << p.X << "," << p.Y;
}

// --- selection and words

TEST(TextSelection, InvertedInOneElement) {
  TLaidText d(u"<div id=owner>abcdef</div>");
  TTextElement* t = d.T();
  TDocSelection* s = d.Sel();
  s->StartElement = s->EndElement = t;
  s->StartPos = 5;
  s->EndPos = 2;
  ASSERT_TRUE(s->Inverted());
  // The flag and the two ends checked below are read after this call, which takes them from the
  // document's selection; repeat it after changing the selection or EnableSelection.
  t->UpdatePositions();
  EXPECT_TRUE(t->HasTextFlag(tfInSelection));
  EXPECT_EQ(t->SelStart(), 2);
  // The selection holds carets, while SelStart and SelEnd name characters, both included. Carets 2
  // and 5, once put in order, enclose characters 2 to 4, so the end is 5 - 1.
  EXPECT_EQ(t->SelEnd(), 4);
  EXPECT_EQ(t->SelectedText(), u"bcd");
  // The selection's ends stay set. Switching selection off is enough to make the element report
  // nothing.
  d.Doc.Doc->EnableSelection = false;
  t->UpdatePositions();
  EXPECT_FALSE(t->HasTextFlag(tfInSelection));
  EXPECT_EQ(t->SelectedText(), u"");
}

TEST(TextSelection, NoBreakSpacesAndLineBreaksReadAsSpaces) {
  TLaidText d(u"<div id=owner>a&nbsp;b c</div><div id=pre style='white-space:pre'>x\ny</div>");
  TDocSelection* s = d.Sel();
  TTextElement* t = d.T();
  s->StartElement = s->EndElement = t;
  s->StartPos = 1;
  s->EndPos = 4;
  // Carets 1 to 4 cover "a", the no-break space and "b"; the no-break space comes out as a plain
  // one.
  EXPECT_EQ(t->SelectedText(), u"a b");
  TTextElement* pre = d.T(u"pre");
  s->StartElement = s->EndElement = pre;
  s->StartPos = 1;
  s->EndPos = 4;
  EXPECT_EQ(pre->SelectedText(), u"x\ny") << "kept outside white-space normal";
}

TEST(TextSelection, WordsAreFoundSelectedAndReplaced) {
  TLaidText d(u"<div id=owner>one two three</div>");
  TTextElement* t = d.T();
  EXPECT_EQ(t->GetWordAt(6), u"two");
  // Character 4 is the space between "one" and "two", and a separator belongs to neither word.
  EXPECT_EQ(t->GetWordAt(4), u"");
  t->SelectWordAt(6);
  TDocSelection* s = d.Sel();
  EXPECT_EQ(s->StartElement, t);
  EXPECT_EQ(s->StartPos, 5);
  // The end is the caret after the word: "two" is characters 5 to 7, so 8.
  EXPECT_EQ(s->EndPos, 8);
  // Character 10 is the "h" of "three"; any position in a word replaces the whole of it.
  t->ReplaceWordAt(10, u"four");
  EXPECT_EQ(t->Content(), u"one two four");
  EXPECT_TRUE(s->Empty()) << "no selection is left";
}

TEST(TextSelection, ParagraphsByTheirTags) {
  TLaidText d(u"<p id=para><b id=first>ab</b> cd <i id=owner>ef</i></p><h6 id=h>gh</h6>"
              u"<table><tr><td><h6 id=cell>ij</h6></td></tr></table>");
  TDocSelection* s = d.Sel();
  // Called on the last text of the paragraph, yet the selection starts at its first: the range is
  // that of the enclosing p, across its inline children. It ends at caret 3, after the two
  // characters of "ef".
  d.T()->SelectPara();
  EXPECT_EQ(s->StartElement, d.T(u"first"));
  EXPECT_EQ(s->StartPos, 1);
  EXPECT_EQ(s->EndElement, d.T());
  EXPECT_EQ(s->EndPos, 3);
  // Without this the ends left by the previous call would remain, and the null check below could
  // not show that SelectPara selected nothing.
  s->Clear();
  d.T(u"h")->SelectPara();
  EXPECT_EQ(s->StartElement, nullptr) << "h6 is no paragraph";
  d.T(u"cell")->SelectPara();
  EXPECT_EQ(s->StartElement, d.T(u"cell")) << "the enclosing cell is";
  EXPECT_EQ(s->EndPos, 3);
}

}  // namespace
}  // namespace vyk::tests
namespace vyk::tests {
namespace {

// --- where the text is

TEST(TextGeometry, OriginIsTheInnerCornerOfItsBlock) {
  TLaidText d(u"<div style='margin:7px;padding:3px'><span id=s style='position:relative;left:10px;padding-left:4px'>"
              u"ab</span></div><div id=a style='position:absolute;left:50px;top:60px;padding:5px'>ab</div>"
              u"<div id=f style='position:fixed;left:30px;top:40px;padding:6px'>ab</div>");
  // In flow: the block's inner corner; the inline parent's own offsets are not the text's.
  EXPECT_EQ(d.T(u"s")->RealLeft(), 10);
  EXPECT_EQ(d.T(u"s")->RealTop(), 10);
  // Positioned parents: their padding counts, as it does for their runs.
  TTextElement* a = d.T(u"a");
  TElement* box = d.Doc.ById(u"a");
  // RealTop is the origin that the box's own rectangles are relative to, so the inner corner is
  // their sum. The check through OuterRect further down reaches the same point by adding the 5 px
  // of padding.
  const float innerTop = box->RealTop() + box->InnerRect().Top;
  EXPECT_EQ(a->RealLeft(), 55);
  EXPECT_EQ(a->RealTop(), innerTop);
  EXPECT_EQ(box->RealTop() + box->OuterRect.Top + 5, innerTop);
  EXPECT_EQ(a->CharPoint(2, false).X, 63);
  EXPECT_EQ(a->SurfaceLeft(), 55);
  EXPECT_EQ(a->SurfaceTop(), innerTop);
  // A fixed parent leaves the document: the surface origin is its inner corner.
  TTextElement* f = d.T(u"f");
  EXPECT_EQ(f->SurfaceLeft(), 36);
  EXPECT_EQ(f->SurfaceTop(), 46);
}

TEST(TextGeometry, RectsAreTheRunsOfEachLine) {
  TLaidText d(u"<div id=owner style='width:40px'>abc de</div>");
  TTextElement* t = d.T();
  const TRectF first = t->Rects(0), second = t->Rects(1);
  EXPECT_EQ(first.Top, 0);
  EXPECT_EQ(first.Left, 0);
  // Only a lower bound, since the space at the wrap may or may not count towards the first line's
  // width.
  EXPECT_GE(first.Right, 24);
  EXPECT_EQ(second.Top, 20);
  EXPECT_EQ(second.Right, 16);
  EXPECT_EQ(t->Rects(2).Right, 0) << "no third line";
  // InnerRect describes the first line only, not the union of all lines; code that needs the whole
  // text must go through the lines.
  EXPECT_EQ(t->InnerRect().Right, first.Right);
  EXPECT_EQ(t->InnerRect().Bottom, first.Bottom);
}

TEST(TextGeometry, VisibleAndContainsPoint) {
  TLaidText d(u"<div id=owner style='width:40px'>abc de</div><div id=h style='visibility:hidden'>x</div>");
  TTextElement* t = d.T();
  EXPECT_TRUE(t->Visible());
  EXPECT_FALSE(d.T(u"h")->Visible()) << "the parent is hidden";
  // The flag is set by hand in both directions, so the results do not depend on whether the
  // document has been painted.
  t->SetFlag(efDrawn, false);
  EXPECT_FALSE(t->ContainsPoint(4, 4, 0, 0, false, false)) << "not drawn";
  t->SetFlag(efDrawn, true);
  EXPECT_TRUE(t->ContainsPoint(4, 4, 0, 0, false, false));
  // The third and fourth arguments are subtracted from the point: 14 - 10 = 4, inside "de", which
  // spans 0 to 16 on the line from 20 to 40. The bottom edge itself is outside, as y = 40 shows
  // below.
  EXPECT_TRUE(t->ContainsPoint(14, 24, 10, 0, false, false)) << "the second line, less the origin";
  EXPECT_FALSE(t->ContainsPoint(30, 24, 0, 0, false, false)) << "past the second line's end";
  EXPECT_FALSE(t->ContainsPoint(4, 40, 0, 0, false, false)) << "below the last line";
  EXPECT_FALSE(t->ContainsPoint(4, 4, 0, 0, false, true)) << "clipped";
  // A single run that is hidden is not shown.
  t->LineBlocks.GetBlock(0)->Flags.Include(trfHidden);
  EXPECT_TRUE(t->Visible()) << "two runs";
}

TEST(TextGeometry, AbsoluteCharPositionCountsShownCharactersBefore) {
  TLaidText d(u"<div id=owner>ab<b id=b>cd</b><span id=e>ef</span></div>");
  // Counts from 0 over the whole document's text: "ab" and "cd" come first, so the first character
  // of "ef" is at 4.
  EXPECT_EQ(d.T(u"e")->AbsoluteCharPosition(1), 4);
  EXPECT_EQ(d.T(u"e")->AbsoluteCharPosition(2), 5);
  EXPECT_EQ(d.T(u"e")->AbsoluteCharPosition(9), 6) << "past the runs: the whole shown length";
}

TEST(TextGeometry, NeighboursAndLineEnds) {
  TLaidText d(u"<div id=owner>ab<b id=b>cd</b><div id=c>ef</div>g<br>h<span id=h>i</span></div>");
  TTextElement* ab = d.T();
  TTextElement* cd = d.T(u"b");
  TTextElement* ef = d.T(u"c");
  // The id h belongs to the span holding "i". The text "h" after the br has no element of its own
  // and can only be reached as the neighbour before it.
  TTextElement* i = d.T(u"h");
  TTextElement* h = i->PreviousTextElement();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(platform::StringToUtf8(h->Content()), "h");
  EXPECT_EQ(ab->NextTextElement(), cd);
  EXPECT_EQ(cd->PreviousTextElement(), ab);
  EXPECT_TRUE(cd->IsNext(ab));
  // ef follows cd in document order, but IsNext also demands that no block boundary separates
  // them. The same boundary makes cd a line end and ef a line start below.
  EXPECT_FALSE(ef->IsNext(cd)) << "a block stands between";
  EXPECT_TRUE(ab->IsLineStart());
  EXPECT_FALSE(cd->IsLineStart());
  EXPECT_TRUE(ef->IsLineStart()) << "another block";
  EXPECT_TRUE(h->IsLineStart()) << "after a br";
  EXPECT_FALSE(h->IsLineEnd());
  EXPECT_FALSE(ab->IsLineEnd());
  EXPECT_TRUE(cd->IsLineEnd()) << "the block starts a new line";
  EXPECT_TRUE(i->IsLineEnd()) << "nothing follows";
}

}  // namespace
}  // namespace vyk::tests
