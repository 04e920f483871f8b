// What a laid-out document answers (text measured 8 px a UTF-16 unit, lines 20 px):
// lookups, text positions, text found both ways, words, the selection as text, and the
// table of contents and search-result reports.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/HtmlOutput.h"

namespace vyk::tests {
namespace {

// Lays the markup out at 800 by 600 in the constructor, so a test can ask for positions and points
// at once. The zero body margin puts the first text at x 0, which the pixel values in the point
// tests count on.
struct TLaidDoc : TTextRunsDocument {
  explicit TLaidDoc(const String& Html) : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>") {
    Doc.Doc->CalcSize(800, 600);
  }
  THtDocument* D() const { return Doc.Doc.get(); }
  // Gives the text node inside the element, not the element itself; text positions and selection
  // ends below refer to that node.
  TTextElement* T(std::u16string_view Id) const { return TTestDocument::TextIn(Doc.ById(Id)); }
  // Selects from character From of Id's text to character To of IdTo's text, inclusive.
  void Select(std::u16string_view Id, int32_t From, std::u16string_view IdTo, int32_t To) const {
    // The fields are written directly, not through setters, so nothing here works out table cells
    // or checks the order of the ends.
    TDocSelection* s = D()->Selection.get();
    s->StartElement = T(Id);
    s->StartPos = From;
    s->EndElement = T(IdTo);
    // Positions count from 1 and stand before a character, so the end is one past the last
    // character taken: To 3 in "one" stores 4 and selects the whole word.
    s->EndPos = To + 1;
  }
};

std::string U8(const String& S) { return platform::StringToUtf8(S); }

TEST(DocLookups, ByIdAttributeAndTagCount) {
  TLaidDoc d(u"<p id=a class=x>one</p><p id=A>two</p><b id=a>three</b>");
  THtDocument* doc = d.D();
  EXPECT_EQ(doc->GetElementbyId(u"a"), d.Doc.ById(u"a")) << "the first in document order";
  EXPECT_EQ(doc->GetElementbyId(u"A")->Tag(), u"p") << "ids compare exactly";
  EXPECT_EQ(doc->GetElementbyId(u"none"), nullptr);
  EXPECT_EQ(doc->GetElementbyId(u""), nullptr);
  std::vector<TElement*> list;
  // The two elements with id "a" come back in document order. The paragraph with id "A" is passed
  // over, since case counts here too.
  doc->GetElementsbyID(u"a", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->Tag(), u"b");
  list.clear();
  doc->GetElementsbyAttr(u"class", u"x", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], d.Doc.ById(u"a"));
  // An absent attribute reads as empty: every tagged element but the p with a class.
  list.clear();
  doc->GetElementsbyAttr(u"class", u"", list);
  EXPECT_EQ(std::count(list.begin(), list.end(), d.Doc.ById(u"a")), 0);
  EXPECT_EQ(std::count(list.begin(), list.end(), d.Doc.ByTag(u"b")), 1);
  for (TElement* e : list) EXPECT_FALSE(e->Tag().empty()) << "text nodes carry no attributes";

  // Index 0 and below stand for the document itself, while an index past the last tagged element
  // gives null.
  EXPECT_EQ(doc->ElementbyAbsoluteTagIndex(0), doc);
  EXPECT_EQ(doc->ElementbyAbsoluteTagIndex(-3), doc);
  EXPECT_EQ(doc->ElementbyAbsoluteTagIndex(100000), nullptr);
  // The index of the first paragraph depends on which tagged elements precede it, so it is
  // searched for instead of being written down. The bound of 100 ends the loop if the paragraph is
  // never met, and the assertion then stops the test.
  int32_t first = 1;
  while (first < 100 && doc->ElementbyAbsoluteTagIndex(first) != d.Doc.ByTag(u"p")) ++first;
  ASSERT_LT(first, 100);
  // The text node "one" is not counted.
  EXPECT_EQ(doc->ElementbyAbsoluteTagIndex(first + 1), d.Doc.ByTag(u"p", 1));
  EXPECT_EQ(doc->ElementbyAbsoluteTagIndex(first + 2), d.Doc.ByTag(u"b"));
  EXPECT_EQ(doc->ElementbyAbsoluteTagIndex(first + 3), nullptr);
}

TEST(DocLookups, IntervalOverlap) {
  const struct {
    float S1, E1, S2, E2, Want;
  } cases[] = {{0, 10, 5, 20, 5}, {5, 20, 0, 10, 5}, {0, 10, 2, 4, 2}, {0, 10, 10, 20, 0}, {0, 10, 15, 20, 0}};
  // The overlap is the smaller end less the larger start, and not below zero: 0 to 10 with 5 to 20
  // gives 10 - 5 = 5, while 0 to 10 with 15 to 20 would give -5 and must read as 0.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(THtDocument::IntervalOverlap(c.S1, c.E1, c.S2, c.E2), c.Want);
}

TEST(DocLookups, TextPositionsOverTheDocument) {
  TLaidDoc d(u"<p id=a>abc</p><p id=b>def</p>");
  THtDocument* doc = d.D();
  TTextElement* a = d.T(u"a");
  TTextElement* b = d.T(u"b");
  // Only the three characters of "abc" come before b; the paragraph break adds nothing to the
  // count. The table below relies on this.
  ASSERT_EQ(b->AbsoluteLinePosition(), 3);
  // Position 3 is both the end of "abc" and the start of "def", and Right picks the later element.
  // At 6 nothing follows, so b is the answer either way.
  const struct {
    int32_t Position;
    bool Right;
    TElement* Want;
  } cases[] = {{-1, false, nullptr}, {0, false, a}, {2, false, a}, {3, false, a},
               {3, true, b},         {4, false, b}, {6, false, b}, {6, true, b}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Position) + (c.Right ? " right" : ""));
    EXPECT_EQ(doc->GetElementbyAbsolutePosition(c.Position, c.Right), c.Want);
  }
  // The argument goes in as a document position and comes back as a position in the text found:
  // one character of "def" lies before 4, so it becomes 2, counted from 1.
  int32_t pos = 4;
  THtLineBlock* block = doc->GetLineBlockbyAbsoluteCharPosition(pos);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->E, b);
  EXPECT_EQ(pos, 2) << "the second character of def";
  pos = -1;
  EXPECT_EQ(doc->GetLineBlockbyAbsoluteCharPosition(pos), nullptr);
}

TEST(DocLookups, PointsGiveElementsAndCarets) {
  // The point 5,5 lies in both boxes, while x 40 meets only the text, as the upper box ends at 30.
  TLaidDoc d(
      u"<div id=under style='height:60px'>abcdef</div>"
      u"<div id=over style='position:absolute;left:0;top:0;width:30px;height:30px;z-index:5'></div>");
  THtDocument* doc = d.D();
  // What painting marks as drawn can be hit.
  doc->SetFlag(efDrawn, true, false, true, nullptr);
  const std::vector<TElement*> hits = doc->ElementsFromPoint(5, 5);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), d.Doc.ById(u"over")) << "the highest layer first";
  EXPECT_NE(std::find(hits.begin(), hits.end(), d.Doc.ById(u"under")), hits.end());
  // A second query at the same point must find as many elements as the first, so nothing left over
  // from one query may hide or double a hit.
  EXPECT_EQ(doc->ElementsFromPoint(5, 5).size(), hits.size()) << "each element once";

  // The text runs from x 0 to 48; the positioned box covers 0 to 30.
  EXPECT_EQ(doc->GetElementAt(40, 10, u"", u""), d.T(u"under"));
  EXPECT_NE(doc->GetElementAt(700, 10, u"", u""), d.T(u"under"));
  // Scrolled down by 5 px, the viewport point 5 lies at 10 in the document.
  doc->FDocOffsetY = -5;
  EXPECT_EQ(doc->GetElementAt(40, 5, u"", u""), d.T(u"under"));
  // The offset goes back to zero because the caret query below uses unscrolled coordinates.
  doc->FDocOffsetY = 0;

  TElement* e = nullptr;
  int32_t caret = -1;
  // The fifth character covers x 32 to 40. The point 35 is 3 px from its left edge and 5 px from
  // its right, so the caret goes before it.
  doc->GetNearestElement(35, 10, e, caret);
  EXPECT_EQ(e, d.T(u"under"));
  EXPECT_EQ(caret, 5) << "before e, the nearer edge";
}

TEST(DocFindText, BothWaysAndInBothCases) {
  TLaidDoc d(u"<p id=a>one two one</p><p id=b>Two three</p>");
  TTextElement* a = d.T(u"a");
  TTextElement* b = d.T(u"b");
  // In "one two one" the words start at 1, 5 and 9. Position is where the search begins, and
  // WantPos is where the hit starts within Want, or 0 without a hit.
  const struct {
    const char* Name;
    const char16_t* Text;
    TElement* Start;
    int32_t Position;
    bool Down, Case;
    TElement* Want;
    int32_t WantPos;
  } cases[] = {
      {"down from the start", u"two", a, 1, true, false, a, 5},
      {"down past the first hit", u"two", a, 6, true, false, b, 1},
      {"case-sensitive", u"Two", a, 1, true, true, b, 1},
      {"insensitive needle", u"ONE", a, 2, true, false, a, 9},
      // Up from 5: the hit starts before 5; its forward position comes back.
      {"up inside the element", u"one", a, 5, false, false, a, 1},
      {"up to a hit ending before the position", u"two", a, 8, false, false, a, 5},
      {"up into the element before: its last hit", u"one", b, 1, false, false, a, 9},
      {"no hit", u"four", a, 1, true, false, nullptr, 0},
      {"no hit upwards", u"three", a, 11, false, false, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // FindText overwrites the position it is given, so each case works on a copy.
    int32_t pos = c.Position;
    EXPECT_EQ(THtDocument::FindText(c.Text, pos, c.Start, c.Down, c.Case), c.Want);
    EXPECT_EQ(pos, c.WantPos);
  }
  // Without a start element there is nothing to search, and the position is still reset to 0.
  int32_t pos = 1;
  EXPECT_EQ(THtDocument::FindText(u"one", pos, nullptr, true, false), nullptr);
  EXPECT_EQ(pos, 0);
}

// An empty word makes the first call begin at the start of the document; after that, w carries the
// place from which the next call goes on.
std::string Words(THtDocument* Doc, bool LettersOnly) {
  std::string out;
  THtWord w;
  for (bool more = Doc->GetNextWord(w, LettersOnly); more; more = Doc->GetNextWord(w, LettersOnly))
    out += "[" + U8(w.Text()) + "]";
  return out;
}

TEST(DocWords, WalkedAcrossInlineMarkupAndReplaced) {
  TLaidDoc d(u"<p id=a>Hello <b>wor</b>ld 42</p><p id=b>end</p>");
  THtDocument* doc = d.D();
  // The end of an inline element does not end a word: "wor" inside the bold element and "ld" after
  // it are read as one.
  EXPECT_EQ(Words(doc, false), "[Hello][world][42][end]");
  EXPECT_EQ(Words(doc, true), "[Hello][world][end]") << "numbers are left out";
  THtWord w;
  ASSERT_TRUE(doc->GetFirstWord(w));
  ASSERT_TRUE(doc->GetNextWord(w, false));
  EXPECT_EQ(w.Text(), u"world");
  // "Hello " takes positions 1 to 6, so "world" runs from 7 to 11, with both ends inclusive.
  EXPECT_EQ(w.AbsoluteStart(), 7);
  EXPECT_EQ(w.AbsoluteEnd(), 11);

  ASSERT_TRUE(doc->GetFirstWord(w));
  EXPECT_TRUE(doc->ReplaceWord(w, u"Hi"));
  // The space after the word is not part of it and stays in the text.
  EXPECT_EQ(d.T(u"a")->Content(), u"Hi ");
  EXPECT_EQ(w.Text(), u"Hi") << "the word is the one now at its place";
  EXPECT_EQ(Words(doc, false), "[Hi][world][42][end]");
}

TEST(DocSelectedText, BlocksCellsBreaksAndNoBreakSpaces) {
  const struct {
    const char* Name;
    const char16_t* Html;
    const char16_t *From, *To;
    int32_t FromPos, ToPos;
    const char* Want;
  } cases[] = {
      {"two paragraphs", u"<p id=a>one</p><p id=b>two</p>", u"a", u"b", 1, 3, "one\r\ntwo"},
      {"part of each", u"<p id=a>one</p><p id=b>two</p>", u"a", u"b", 2, 2, "ne\r\ntw"},
      {"cells of a row", u"<table><tr><td id=a>a</td><td id=b>b</td></tr></table>", u"a", u"b", 1, 1, "a b"},
      {"a line break", u"<p><span id=a>x</span><br><span id=b>y</span></p>", u"a", u"b", 1, 1, "x\r\ny"},
      {"a no-break space", u"<p id=a>a&nbsp;b</p><p id=b>c</p>", u"a", u"b", 1, 1, "a b\r\nc"},
      {"inline markup", u"<p><span id=a>ab</span><b id=b>cd</b></p>", u"a", u"b", 1, 2, "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLaidDoc d(c.Html);
    // This must come before Select, while the new document has no selection yet.
    EXPECT_EQ(d.D()->GetSelectedText(), u"") << "nothing selected";
    d.Select(c.From, c.FromPos, c.To, c.ToPos);
    EXPECT_EQ(U8(d.D()->GetSelectedText()), c.Want);
  }
}

TEST(DocReports, TableOfContentsEncodesTheHeadings) {
  TLaidDoc d(u"<h1>Say \"hi\"</h1><p>x</p><h3>A &amp; B</h3><h6>six</h6><div><h2>Deep</h2></div>");
  // The headings come in document order, not by level, and one nested in a div is found too. The
  // h6 is left out. Quotes are encoded both in the attribute and in the text.
  EXPECT_EQ(U8(d.D()->CreateTableofContents()),
            "<h1 content=\"Say &quot;hi&quot;\">Say &quot;hi&quot;</h1>"
            "<h3 content=\"A &amp; B\">A &amp; B</h3>"
            "<h2 content=\"Deep\">Deep</h2>");
  TLaidDoc none(u"<p>no headings</p>");
  EXPECT_EQ(none.D()->CreateTableofContents(), u"");
}

TEST(DocReports, SearchResultNumbersHitsUnderTheirHeading) {
  TLaidDoc d(u"<h2>Intro</h2><p id=a>one two one</p><h2>Other</h2><p>nothing</p><p id=b>Two</p>");
  const std::string pa = std::to_string(d.T(u"a")->AbsoluteLinePosition());
  const std::string pb = std::to_string(d.T(u"b")->AbsoluteLinePosition());
  // Extra spaces in the query are dropped and the two words are searched separately. Within a
  // paragraph the hits of "one" come before those of "two", so charpos runs 1, 9, 5. The printed
  // number counts from 1 and href from 0, and both run on across headings.
  EXPECT_EQ(U8(d.D()->CreateSearchResult(u"  one   two ", true)),
            "<h2>Intro</h2>"
            "<p>1. <a href=\"0\" pos=\"" + pa + "\" charpos=\"1\"><span>one</span> two one</a></p>"
            "<p>2. <a href=\"1\" pos=\"" + pa + "\" charpos=\"9\">one two <span>one</span></a></p>"
            "<p>3. <a href=\"2\" pos=\"" + pa + "\" charpos=\"5\">one <span>two</span> one</a></p>"
            "<h2>Other</h2>"
            "<p>4. <a href=\"3\" pos=\"" + pb + "\" charpos=\"1\"><span>Two</span></a></p>");
  EXPECT_EQ(d.D()->CreateSearchResult(u"absent", false), u"<h3>-</h3>");
  // A query of spaces holds no word, so it gives the same placeholder as a word that is not found.
  EXPECT_EQ(d.D()->CreateSearchResult(u"   ", false), u"<h3>-</h3>");
}

TEST(DocReports, SearchResultContextBeforeTheHit) {
  const auto x = [](size_t N) { return String(N, u'x'); };
  // The context reaches back at most 60 characters and starts at a separator if one lies far
  // enough from the hit. A space 40 characters back gives a prefix of 40. A full stop 5 back is
  // too near, so the prefix keeps its 60: 55 + 1 + 4.
  const struct {
    const char* Name;
    String Before;
    std::string Prefix;
  } cases[] = {
      {"hit at 10: the nine characters before", x(9), std::string(9, 'x')},
      {"a space 40 before starts the prefix", x(59) + u" " + x(39), " " + std::string(39, 'x')},
      {"no separator: 60 characters", x(99), std::string(60, 'x')},
      {"a separator at 30 before", x(69) + u"-" + x(29), "-" + std::string(29, 'x')},
      {"a separator nearer than 30 is inside", x(94) + u"." + x(4), std::string(55, 'x') + "." + "xxxx"},
      {"encoded", u"a<b ", "a&lt;b "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Encoding lets the "<" of the last case reach the document as text instead of opening a tag.
    TLaidDoc d(u"<p>" + HtEncodeEntities(c.Before) + u"hit and the rest</p>");
    const std::string r = U8(d.D()->CreateSearchResult(u"HIT", false));
    // The first quote followed by a bracket closes the link's opening tag, so the context is what
    // lies between it and the span; the 2 skips those two characters.
    const size_t open = r.find("\">"), span = r.find("<span>");
    ASSERT_NE(span, std::string::npos) << r;
    EXPECT_EQ(r.substr(open + 2, span - open - 2), c.Prefix);
    EXPECT_NE(r.find("<span>hit</span> and the rest</a></p>"), std::string::npos) << r;
  }
}

}  // namespace
}  // namespace vyk::tests
