// The vocabulary of run-level bidi resolution: character classes from the Unicode data,
// tests on the text of one block, the dir elements and bidi contexts around a block,
// and the scans over the text before and after a line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/vyk/htmldraw/text/BidiFixture.h"
#include "vyk/htmldraw/text/BidiClasses.h"

namespace vyk::tests {
namespace {

// Arabic-Indic digits count as right-to-left, while the extended ones are weak like European
// digits. Each half of a surrogate pair is neutral on its own. The unassigned 0x0590 and 0x05EB
// are pinned here because the comparison with the data file covers only characters listed there.
TEST(BidiClasses, CharacterClassesFollowTheUnicodeData) {
  const std::pair<char16_t, THtTextRunBidi> cases[] = {
      {u'a', bdLTR},       {u'Z', bdLTR},     {u'5', bdWeakLRT},   {u' ', bdNeutral},   {u'(', bdNeutral},
      {0x00E9, bdLTR},     {0x05D0, bdRTL},   {0x0627, bdRTL},     {0x0661, bdRTL},     {0x06F1, bdWeakLRT},
      {0x00B2, bdWeakLRT}, {0x200F, bdRTL},   {0x200E, bdLTR}, {0x0591, bdNeutral}, {0x0590, bdNeutral},
      {0x05EB, bdRTL},     {0xD83D, bdNeutral}, {0xDE00, bdNeutral}, {0x4E00, bdLTR},   {0xFF11, bdWeakLRT},
      {0x2212, bdNeutral}, {0xFEFC, bdRTL},   {0xFEFF, bdNeutral}, {0xE000, bdLTR},
  };
  for (const auto& [ch, cls] : cases) EXPECT_EQ(HtCharBidiClass(ch), cls) << std::hex << int(ch);
  EXPECT_TRUE(HtIsArabicNumberChar(0x0660));
  EXPECT_TRUE(HtIsArabicNumberChar(0x08E2));
  EXPECT_FALSE(HtIsArabicNumberChar(0x06F0));  // Extended Arabic-Indic digits are European
  EXPECT_TRUE(HtIsNumberTerminator(u'%'));
  EXPECT_TRUE(HtIsNumberTerminator(0x20AC));
  EXPECT_FALSE(HtIsNumberTerminator(u'&'));
}

// Every class of the Basic Multilingual Plane matches the class the Unicode data gives.
TEST(BidiClasses, TablesAgreeWithUnicodeData) {
  // The data file belongs to the system and may not be installed; the test is then skipped, not
  // failed.
  std::ifstream in("/usr/share/unicode/UnicodeData.txt");
  if (!in) GTEST_SKIP() << "no UnicodeData.txt";
  std::map<char32_t, std::string> classes;
  std::string line;
  char32_t first = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    // Fields are separated by semicolons, and empty ones in the middle keep their place. The code
    // point is field 0, the name field 1 and the bidi class field 4.
    for (std::string x; std::getline(ss, x, ';');) f.push_back(x);
    if (f.size() < 5) continue;
    const char32_t cp = char32_t(std::stoul(f[0], nullptr, 16));
    // Large blocks are listed only by their first and last characters. The first is remembered
    // until the "Last>" line arrives, which fills in everything from there up to its own code
    // point; the common assignment below then adds the last one itself.
    if (f[1].ends_with("First>")) {
      first = cp;
      continue;
    }
    if (f[1].ends_with("Last>"))
      for (char32_t c = first; c < cp; ++c) classes[c] = f[4];
    classes[cp] = f[4];
  }
  int32_t wrong = 0;
  for (const auto& [cp, k] : classes) {
    // The functions take a single char16_t, so nothing above 0xFFFF can be asked. Surrogates are
    // left out because the data gives them class L, while the code treats a lone half as neutral.
    if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    // Folds the Unicode classes into four: R, AL and AN become right-to-left, EN becomes weak, and
    // whatever is neither these nor L, such as separators, terminators and combining marks,
    // becomes neutral.
    const THtTextRunBidi want = k == "L" ? bdLTR : (k == "R" || k == "AL" || k == "AN") ? bdRTL : k == "EN" ? bdWeakLRT : bdNeutral;
    // Class mismatches are printed only while the count is below ten, so that a broken table does
    // not flood the log. Counting goes on, and the final check sees the total.
    if (HtCharBidiClass(char16_t(cp)) != want && ++wrong < 10) ADD_FAILURE() << std::hex << int(cp) << " " << k;
    if (HtIsNumberTerminator(char16_t(cp)) != (k == "ET")) ++wrong;
    if (HtIsArabicNumberChar(char16_t(cp)) != (k == "AN")) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// Both halves of a pair yield the opening character, which lets a closing bracket be compared
// directly with its opener; the flag tells which half was given. The fullwidth 0xFF3D thus gives
// 0xFF3B with the flag false. Zero means that the character is no bracket known here.
TEST(BidiClasses, BracketPairs) {
  bool opening = false;
  EXPECT_EQ(HtBracketOpener(u'(', opening), u'(');
  EXPECT_TRUE(opening);
  EXPECT_EQ(HtBracketOpener(0xFF3D, opening), 0xFF3B);
  EXPECT_FALSE(opening);
  EXPECT_EQ(HtBracketOpener(0x3008, opening), 0);  // not one of the pairs taken here
  EXPECT_EQ(HtBracketOpener(u'<', opening), 0);
}

// One text run over the whole text of the owner.
struct TRunCase {
  // The block is made by hand so that the whole text is one run, however the layout would have
  // divided it. Start counts from 1, and white-space:pre keeps blanks from being collapsed. The
  // block is created in the document's own text element, so the case has to stay alive while its
  // run is used.
  explicit TRunCase(const String& Text) : Doc(u"<p id=owner style='white-space:pre'>" + Text + u"</p>") {
    TTextElement* t = TTestDocument::TextIn(Doc.Owner);
    FRun = t->LineBlocks.CreateBlock(t);
    FRun->Flags = {trfText};
    FRun->Start = 1;
    FRun->Count = int32_t(t->DisplayText().size());
  }
  THtLineBlock* Run() const { return FRun; }
  TBidiDocument Doc;
  THtLineBlock* FRun = nullptr;
};

// A run has an identity only if it holds exactly one bracket. "(" and ")" share theirs and differ
// in the flag. Nine characters are too many to be examined, so even HasBracket says no for them.
TEST(BidiClasses, BracketIdentityOfARun) {
  TBidiDocument d(u"<p id=owner>( () ) (((((((((</p>");
  bool opening = false;
  EXPECT_EQ(BracketId(d.Find(u"("), opening), u'(');
  EXPECT_TRUE(opening);
  EXPECT_EQ(BracketId(d.Find(u")"), opening), u'(');
  EXPECT_FALSE(opening);
  EXPECT_EQ(BracketId(d.Find(u"()"), opening), 0);  // two brackets: no identity
  EXPECT_TRUE(HasBracket(d.Find(u"()")));
  EXPECT_EQ(BracketId(d.Find(u"((((((((("), opening), 0);  // nine characters
  EXPECT_FALSE(HasBracket(d.Find(u"(((((((((")));
  TRunCase bracketFirst(u"-[x");
  // The hyphen is neutral and is passed over, so the bracket is met before the x. In "x[" the
  // letter comes first and settles the matter.
  EXPECT_TRUE(BracketBeforeStrong(bracketFirst.Run()));
  TRunCase letterFirst(u"x[");
  EXPECT_FALSE(BracketBeforeStrong(letterFirst.Run()));
}

// The run has to consist of marks that all point the same way. Opposite marks, a letter beside the
// mark or a run of nine marks all give neutral.
TEST(BidiClasses, MarksGiveADirection) {
  const std::pair<String, THtTextRunBidi> cases[] = {
      {u"\u200F", bdRTL},         {u"\u200E", bdLTR},         {u"\u200E\u200F", bdNeutral},
      {u"\u061C\u061C", bdRTL},   {u"\u200Fa", bdNeutral},    {u"\u200F\u200F\u200F\u200F\u200F\u200F\u200F\u200F\u200F", bdNeutral},
  };
  for (const auto& [text, dir] : cases) {
    TRunCase c(text);
    ASSERT_TRUE(c.Run());
    // Makes sure the invisible marks survived parsing, since otherwise the direction would be
    // tested on a shorter text.
    EXPECT_EQ(c.Run()->Count, int32_t(text.size()));
    EXPECT_EQ(MarkDirection(c.Run()), dir) << ElementU8(text);
  }
}

// Separators count only singly between digits, so "12,5" is a number and "12,,5" is not.
// Terminators may stand at either end, as in "$12.50%". A run of terminators alone is accepted
// with four characters and refused with five.
TEST(BidiClasses, NumberRuns) {
  TBidiDocument d(u"<p id=owner>x 12,5 y</p>");
  THtLineBlock* n = d.Find(u"12,5");
  ASSERT_TRUE(n) << d.Dump();
  EXPECT_TRUE(IsNumberRun(n));
  // A separator first or last in the element's text is not part of a number.
  for (const char16_t* text : {u",12", u"12,", u"12,,5"}) {
    TRunCase c(text);
    EXPECT_FALSE(IsNumberRun(c.Run())) << ElementU8(text);
  }
  TRunCase money(u"$12.50%");
  EXPECT_TRUE(IsNumberRun(money.Run()));
  TRunCase terms(u"%%$#");
  EXPECT_TRUE(IsTerminatorRun(terms.Run()));
  TRunCase five(u"%%$#%");
  EXPECT_FALSE(IsTerminatorRun(five.Run()));
  TRunCase arabic(u"\u0661\u0662,\u0663");
  EXPECT_TRUE(IsArabicNumberRun(arabic.Run()));
  TRunCase latin(u"\u0661a");
  EXPECT_FALSE(IsArabicNumberRun(latin.Run()));
}

// The run is read from its end. Digits do not stop the search for a letter, so "ab12" is
// left-to-right, but they give the weak class if no letter turns up, as in "12.5".
TEST(BidiClasses, LastStrongClassAndSupplementaryCharacters) {
  struct TCase {
    String Text;
    THtTextRunBidi Class;
    bool Undecided;
  } cases[] = {
      {u"\u05D0\u05D1\U0001F600", bdRTL, false},   // an emoji passes as neutral
      {u"\u05D0\u05D1\U00010400", bdNeutral, true},  // another supplementary character: undecidable
      {u"ab12", bdLTR, false},
      {u"12.5", bdWeakLRT, false},
      {u"ab\u202B", bdNeutral, true},  // an embedding character
      {u"\u0661\u0662", bdRTL, false},
  };
  for (const TCase& c : cases) {
    TRunCase r(c.Text);
    ASSERT_TRUE(r.Run());
    int32_t budget = 4096;
    EXPECT_EQ(LastStrongClass(r.Run(), budget, false), c.Class) << ElementU8(c.Text);
    // A budget below zero is how the function reports that it could not decide. Without it, a
    // neutral result would look the same as a run holding nothing strong. The budget is changed by
    // the call, so each case starts with a fresh one.
    EXPECT_EQ(budget < 0, c.Undecided) << ElementU8(c.Text);
  }
  TRunCase arabic(u"\u0661\u0662");
  int32_t budget = 4096;
  // With the last argument true, Arabic digits no longer count as right-to-left and the run is
  // neutral.
  EXPECT_EQ(LastStrongClass(arabic.Run(), budget, true), bdNeutral);
  TRunCase longRun(u"abcdef");
  budget = 3;
  // A budget of 3 is enough for six letters because the last one already decides. With 0 not even
  // that one can be read, and the budget drops below zero.
  EXPECT_EQ(LastStrongClass(longRun.Run(), budget, false), bdLTR);
  budget = 0;
  EXPECT_EQ(LastStrongClass(longRun.Run(), budget, false), bdNeutral);
  EXPECT_LT(budget, 0);
}

// The contexts are searched outwards from the block up to the owner. The b around "x" sets no
// direction and is passed over, so the span with the dir attribute is found and reported as an
// isolate, while bidi-override in the style gives an override.
TEST(BidiClasses, EnclosingContextsAndDirElements) {
  TBidiDocument d(
      u"<p id=owner><span id=r dir=rtl><b>x</b></span> "
      u"<span id=o style='unicode-bidi:bidi-override;direction:rtl'>y</span> "
      u"<span dir=ltr id=l><span dir=rtl id=r2>z</span></span> w</p>");
  THtTextRunBidi dir = bdNeutral;
  TElement* e = nullptr;
  EXPECT_EQ(EnclosingBidiContext(d.Find(u"x"), d.Owner, dir, e), bckIsolate);
  EXPECT_EQ(dir, bdRTL);
  EXPECT_EQ(e, d.ById(u"r"));
  EXPECT_EQ(EnclosingBidiContext(d.Find(u"y"), d.Owner, dir, e), bckOverride);
  EXPECT_EQ(dir, bdRTL);
  EXPECT_EQ(EnclosingBidiKind(d.Find(u"w"), d.Owner, dir), bckNone);
  // dir elements opposing a left-to-right paragraph
  EXPECT_EQ(OutermostOpposingDirElement(d.Find(u"x"), d.Owner, bdLTR), d.ById(u"r"));
  // "z" lies in an rtl span inside an ltr one. Against a left-to-right paragraph only the inner
  // span opposes; against a right-to-left one only the outer does, so the outermost and innermost
  // searches each skip the span that agrees.
  EXPECT_EQ(OutermostOpposingDirElement(d.Find(u"z"), d.Owner, bdLTR), d.ById(u"r2"));
  EXPECT_EQ(InnermostOpposingDirElement(d.Find(u"z"), d.Owner, bdRTL), d.ById(u"l"));
  EXPECT_TRUE(InDirElement(d.Find(u"z"), d.Owner, bdLTR));
  EXPECT_FALSE(InDirElement(d.Find(u"w"), d.Owner, bdLTR));
  EXPECT_TRUE(IsInsideElement(d.Find(u"z"), d.Owner, d.ById(u"l")));
  EXPECT_FALSE(IsInsideElement(d.Find(u"w"), d.Owner, d.ById(u"l")));
  EXPECT_FALSE(HasOpposingDirAttr(d.ById(u"r"), bdRTL));
  // Against a neutral direction the rtl attribute counts as opposing; against its own direction it
  // does not.
  EXPECT_TRUE(HasOpposingDirAttr(d.ById(u"r"), bdNeutral));
}

// The direction has to be declared, and a declaration on an ancestor is enough. The plain
// paragraph also runs left to right, but only by default, so it does not count.
TEST(BidiClasses, DeclaredLtrDirection) {
  TBidiDocument d(u"<div style='direction:ltr'><p id=owner>a</p></div><p id=plain>b</p><p id=rtl dir=rtl>c</p>");
  EXPECT_TRUE(DeclaresLtrDirection(d.Owner));
  EXPECT_FALSE(DeclaresLtrDirection(d.ById(u"plain")));
  EXPECT_FALSE(DeclaresLtrDirection(d.ById(u"rtl")));
}

// The direction passed in is what the scan falls back on when it finds nothing. Where text is to
// be found, the fallback is mostly the opposite of the expected result, so the check cannot pass
// by default: before "12" the fallback is left-to-right and the Hebrew letters give right-to-left.
TEST(BidiClasses, ScansBeforeAndAfterALine) {
  TBidiDocument d(u"<p id=owner>abc \u05D0\u05D1 12 , <span dir=rtl>q</span> xyz</p>");
  THtLineBlock* first = d.Blocks().front();
  EXPECT_EQ(BidiDirectionBefore(d.Owner, first, bdRTL, false), bdRTL);  // nothing before
  THtLineBlock* num = d.Find(u"12");
  ASSERT_TRUE(num) << d.Dump();
  EXPECT_EQ(BidiDirectionBefore(d.Owner, num, bdLTR, false), bdRTL);
  EXPECT_EQ(BidiClassBefore(d.Owner, d.Find(u","), bdLTR, nullptr, false), bdRTL);  // past the number
  // After the comma: the span's q opposes the paragraph and is passed; xyz decides.
  EXPECT_EQ(BidiDirectionAfter(d.Owner, d.Find(u","), bdRTL, bdRTL, false), bdLTR);
  EXPECT_EQ(BidiClassAfter(d.Owner, d.Find(u","), bdRTL, bdRTL), bdLTR);
  EXPECT_EQ(BidiDirectionAfter(d.Owner, d.Find(u"\u05D0\u05D1"), bdRTL, bdLTR, false), bdRTL);  // the number
  // From the comma on, the first text run is the comma, in no dir element; from q on, its span.
  EXPECT_EQ(FirstTextDirElement(d.Owner, d.Find(u","), bdRTL), nullptr);
  EXPECT_EQ(FirstTextDirElement(d.Owner, d.Find(u"q"), bdRTL), d.ByTag(u"span"));
}

}  // namespace
}  // namespace vyk::tests
