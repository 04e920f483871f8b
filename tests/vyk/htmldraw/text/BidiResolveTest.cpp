// Resolution of run directions for a line: every block of the line leaves with bdLTR or
// bdRTL, by groups of dir elements, numbers, bracket pairs, atomic boxes and neutrals
// between their neighbours.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/text/BidiFixture.h"
#include "vyk/htmldraw/text/BidiResolve.h"
#include "vyk/htmldraw/text/LineBuilder.h"

namespace vyk::tests {
namespace {

// The owner's whole chain resolved as one line.
std::vector<THtLineBlock*> ResolveAll(const TBidiDocument& D) {
  std::vector<THtLineBlock*> b = D.Blocks();
  if (!b.empty()) ResolveBidiRuns(D.Flow, b.front(), b.back());
  return b;
}

std::string Resolved(const String& Html) {
  TBidiDocument d(Html);
  return ResolveAll(d).empty() ? "(no blocks)" : d.Dump();
}

const String kAlef = u"\u05D0\u05D1";  // two Hebrew letters
const String kShin = u"\u05E9\u05EA";

TEST(BidiResolve, HebrewWordsInALeftToRightParagraph) {
  EXPECT_EQ(Resolved(u"<p id=owner>ab " + kAlef + u" " + kShin + u" cd</p>"),
            "ab:L _:L אב:R _:R שת:R _:L cd:L");
  // At the end of the paragraph the paragraph direction closes the stretch.
  EXPECT_EQ(Resolved(u"<p id=owner>ab " + kAlef + u" </p>"), "ab:L _:L אב:R _:L");
}

TEST(BidiResolve, RightToLeftParagraph) {
  EXPECT_EQ(Resolved(u"<p id=owner dir=rtl>" + kAlef + u" ab cd " + kShin + u"</p>"),
            "אב:R _:R ab:L _:L cd:L _:R שת:R");
}

TEST(BidiResolve, NumbersTakeTheLastStrongDirection) {
  EXPECT_EQ(Resolved(u"<p id=owner>ab \u0627\u0644 12 cd</p>"), "ab:L _:L ال:R _:R 12:R _:L cd:L");
  EXPECT_EQ(Resolved(u"<p id=owner>ab 12 cd</p>"), "ab:L _:L 12:L _:L cd:L");
}

// UAX #9 W4: a number of several runs (digits with single separators between them) on
// a right-to-left line reads left to right; the neutrals beside it resolve as beside a
// right-to-left number (N1), and a lone number run or a separator outside a number
// keeps the line's direction.
TEST(BidiResolve, NumbersOfSeveralRunsReadLeftToRight) {
  const struct {
    String Html;
    const char* Resolved;
  } cases[] = {
      {u"<p id=owner dir=rtl>" + kAlef + u" 1-2</p>", "אב:R _:R 1:L -:L 2:L"},
      {u"<p id=owner dir=rtl>" + kAlef + u" 10:30/12 " + kShin + u"</p>", "אב:R _:R 10:L ::L 30/12:L _:R שת:R"},
      // One run already reads as one string.
      {u"<p id=owner dir=rtl>" + kAlef + u" 12,345.6 " + kShin + u"</p>", "אב:R _:R 12,345.6:R _:R שת:R"},
      {u"<p id=owner dir=rtl>" + kAlef + u" 12 34</p>", "אב:R _:R 12:R _:R 34:R"},
      {u"<p id=owner dir=rtl>" + kAlef + u" 12- " + kShin + u"</p>", "אב:R _:R 12:R -:R _:R שת:R"},
      {u"<p id=owner dir=rtl>" + kAlef + u" 1 - 2</p>", "אב:R _:R 1:R _:R -:R _:R 2:R"},
      // An inline box's edges inside the number, or round its digits, go with them.
      {u"<p id=owner dir=rtl>" + kAlef + u" 12<b>34</b> " + kShin + u"</p>", "אב:R _:R 12:L <b:L 34:L b>:L _:R שת:R"},
      {u"<p id=owner dir=rtl>" + kAlef + u" 1<b>-</b><i>2</i> " + kShin + u"</p>",
       "אב:R _:R 1:L <b:L -:L b>:L <i:L 2:L i>:L _:R שת:R"},
      // After an Arabic letter the digits are Arabic numbers: a minus or a plus joins
      // none (UAX #9 W2, W4), a common separator does.
      {u"<p id=owner dir=rtl>\u0627\u0644 1-2</p>", "ال:R _:R 1:R -:R 2:R"},
      {u"<p id=owner dir=rtl>\u0627\u0644 10:30/12 " + kShin + u"</p>", "ال:R _:R 10:L ::L 30/12:L _:R שת:R"},
      // After Latin the number reads left to right already.
      {u"<p id=owner>ab 1-2 cd</p>", "ab:L _:L 1:L -:L 2:L _:L cd:L"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolved(c.Html), c.Resolved) << ElementU8(c.Html);
}

// Laid out, the number's runs stand left to right: the first digit leftmost.
TEST(BidiResolve, ANumberOnARightToLeftLineIsPlacedFirstDigitLeftmost) {
  TBidiDocument d(u"<p id=owner dir=rtl>" + kAlef + u" 1-2</p>");
  d.Owner->CalcLayout();
  THtLineBlock* one = d.Find(u"1");
  THtLineBlock* two = d.Find(u"2");
  ASSERT_TRUE(one && two) << d.Dump();
  THtLineBlock* dash = one->NextBlock();
  EXPECT_LT(one->Left, dash->Left);
  EXPECT_LT(dash->Left, two->Left);
  EXPECT_LT(two->Left, d.Find(kAlef)->Left);
}

// In a left-to-right paragraph a number after right-to-left text stands inside that
// text, first digit leftmost (UAX #9 I1 puts it a level above the text): "ab 1-2 אב
// cd". Resolved left to right like a number of a right-to-left paragraph, it left the
// Hebrew and printed after it ("ab אב 1-2 cd").
TEST(BidiResolve, ANumberAfterRightToLeftTextInALeftToRightParagraphStandsInsideIt) {
  const struct {
    String Html, Rtl, First, Last;
  } cases[] = {
      {u"<p id=owner>ab " + kAlef + u" 1-2 cd</p>", kAlef, u"1", u"2"},
      {u"<p id=owner>see מחיר 10-20 here</p>", u"מחיר", u"10", u"20"},
      {u"<p id=owner>ab " + kAlef + u" 1<b>-</b>2 cd</p>", kAlef, u"1", u"2"},
  };
  for (const auto& c : cases) {
    TBidiDocument d(c.Html);
    d.Owner->CalcLayout();
    THtLineBlock* first = d.Find(c.First);
    THtLineBlock* last = d.Find(c.Last);
    THtLineBlock* rtl = d.Find(c.Rtl);
    ASSERT_TRUE(first && last && rtl) << d.Dump();
    // The number keeps the direction of the text round it, so it is painted with it.
    EXPECT_EQ(first->Bidi, bdRTL) << ElementU8(c.Html);
    EXPECT_EQ(last->Bidi, bdRTL);
    float right = 0;
    for (THtLineBlock* b = first; b; b = b->NextBlock()) {
      if (b != first) {
        EXPECT_GE(b->Left, right) << ElementU8(c.Html) << ": " << d.Dump();
      }
      right = b->Left + b->LogicalWidth;
      if (b == last) break;
    }
    EXPECT_LE(right, rtl->Left) << ElementU8(c.Html);
    THtLineBlock* before = d.Find(u"ab") ? d.Find(u"ab") : d.Find(u"see");
    EXPECT_LT(before->Left, first->Left);
  }
  // A lone number run, and a number inside a right-to-left element, were right already.
  TBidiDocument lone(u"<p id=owner>ab " + kAlef + u" 12 cd</p>");
  lone.Owner->CalcLayout();
  EXPECT_LT(lone.Find(u"12")->Left, lone.Find(kAlef)->Left);
  TBidiDocument span(u"<p id=owner>ab <span dir=rtl>" + kAlef + u" 1-2</span> cd</p>");
  span.Owner->CalcLayout();
  EXPECT_LT(span.Find(u"1")->Left, span.Find(u"2")->Left);
  EXPECT_LT(span.Find(u"2")->Left, span.Find(kAlef)->Left);
}

TEST(BidiResolve, NumberAtTheStartOfARightToLeftLine) {
  // The paragraph's text before the line ends in Latin letters: the number and the
  // terminator directly after it take that direction.
  TBidiDocument d(u"<p id=owner dir=rtl>" + kAlef + u" abc 12%</p>");
  THtLineBlock* num = d.Find(u"12");
  ASSERT_TRUE(num) << d.Dump();
  THtLineBlock* pct = num->NextBlock();
  ASSERT_EQ(TBidiDocument::Name(pct), "%") << d.Dump();
  ResolveRunDirections(d.Owner, num, pct, bdRTL);
  EXPECT_EQ(TBidiDocument::Dump({num, pct}), "12:L %:L");
  // Hebrew before the line: the number keeps the line's direction.
  TBidiDocument e(u"<p id=owner dir=rtl>abc " + kAlef + u" 12%</p>");
  num = e.Find(u"12");
  ResolveRunDirections(e.Owner, num, num->NextBlock(), bdRTL);
  EXPECT_EQ(TBidiDocument::Dump({num, num->NextBlock()}), "12:R %:R");
  // Within a line the number follows the Latin before it, the terminator the line.
  TBidiDocument f(u"<p id=owner dir=rtl>" + kAlef + u" abc 12%</p>");
  ResolveAll(f);
  EXPECT_EQ(f.Dump(), "אב:R _:R abc:L _:L 12:L %:R");
}

TEST(BidiResolve, BracketPairs) {
  // In a right-to-left paragraph: Latin inside, Latin before the opening bracket.
  EXPECT_EQ(Resolved(u"<p id=owner dir=rtl>" + kAlef + u" ab ( cd ) " + kShin + u"</p>"),
            "אב:R _:R ab:L _:L (:L _:L cd:L _:L ):L _:R שת:R");
  // Hebrew before the opening bracket: the pair takes the paragraph direction.
  EXPECT_EQ(Resolved(u"<p id=owner dir=rtl>" + kAlef + u" ( cd ) " + kShin + u"</p>"),
            "אב:R _:R (:R _:R cd:L _:R ):R _:R שת:R");
}

TEST(BidiResolve, BracketStackOfSixtyThree) {
  // 63 open brackets fill the stack; the 64th ends pairing. Pairs closed before it keep
  // their resolution, later brackets stay unpaired.
  String html = u"<p id=owner dir=rtl>" + kAlef + u" ab ( cd ) ";
  for (int i = 0; i < 63; ++i) html += u"[ ";
  html += u"( ef ) " + kShin + u"</p>";
  TBidiDocument d(html);
  ResolveAll(d);
  const std::string dump = d.Dump();
  EXPECT_NE(dump.find("(:L _:L cd:L _:L ):L"), std::string::npos) << dump;
  // ( ef ): never paired, so the closing bracket falls to the neutral rule between Latin
  // and Hebrew: the paragraph direction.
  EXPECT_NE(dump.find("(:L _:L ef:L _:R ):R _:R שת:R"), std::string::npos) << dump;
  // With one bracket fewer the last pair is paired again and takes the Latin inside.
  String fewer = u"<p id=owner dir=rtl>" + kAlef + u" ab ";
  for (int i = 0; i < 62; ++i) fewer += u"[ ";
  fewer += u"ab ( ef ) " + kShin + u"</p>";
  const std::string paired = Resolved(fewer);
  EXPECT_NE(paired.find("(:L _:L ef:L _:L ):L"), std::string::npos) << paired;
}

TEST(BidiResolve, OpposingDirElementsFormGroups) {
  // A span dir=ltr in a right-to-left paragraph is resolved left to right; an rtl span
  // inside it belongs to the same group.
  EXPECT_EQ(Resolved(u"<p id=owner dir=rtl>" + kAlef + u" <span dir=ltr>! ab <span dir=rtl>" + kShin +
                     u"</span> !</span> " + kAlef + u"</p>"),
            "אב:R _:R <span:R !:L _:L ab:L _:L <span:L שת:R span>:L _:L !:L span>:R _:R אב:R");
  // Alone, the neutral inside the rtl span would be right to left; in the group it is not.
  EXPECT_EQ(Resolved(u"<p id=owner dir=rtl><span dir=ltr>ab <span dir=rtl>!</span> cd</span></p>"),
            "<span:R ab:L _:L <span:L !:L span>:L _:L cd:L span>:R");
}

TEST(BidiResolve, AtomicBoxesBetweenRuns) {
  EXPECT_EQ(Resolved(u"<p id=owner>ab " + kAlef + u"<x-pic></x-pic>" + kShin + u" cd</p>"),
            "ab:L _:L אב:R [x-pic]:R שת:R _:L cd:L");
  EXPECT_EQ(Resolved(u"<p id=owner>ab " + kAlef + u"<x-pic></x-pic>cd</p>"), "ab:L _:L אב:R [x-pic]:L cd:L");
}

TEST(BidiResolve, InlineMarksBetweenHebrewRuns) {
  EXPECT_EQ(Resolved(u"<p id=owner>ab " + kAlef + u" <b style='padding:0 2px'>" + kShin + u"</b> cd</p>"),
            "ab:L _:L אב:R _:R <b:R שת:R b>:L _:L cd:L");
}

TEST(BidiResolve, EveryRunGetsADirection) {
  for (const String& html : {String(u"<p id=owner>  ,  </p>"), String(u"<p id=owner dir=rtl>(( 1 ))</p>"),
                             String(u"<p id=owner><span dir=rtl>( )</span></p>")}) {
    TBidiDocument d(html);
    const std::vector<THtLineBlock*> b = ResolveAll(d);
    ASSERT_FALSE(b.empty());
    for (THtLineBlock* r : b) EXPECT_TRUE(r->Bidi == bdLTR || r->Bidi == bdRTL) << d.Dump();
  }
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

TEST(BidiResolve, TheLineBuilderResolvesThroughItsSeam) {
  EXPECT_EQ(LineBuilderSeams().ResolveBidiRuns, &ResolveBidiRuns);
  EXPECT_TRUE(LineBuilderSeams().DeclaresLtrDirection);
}

}  // namespace
}  // namespace vyk::tests
