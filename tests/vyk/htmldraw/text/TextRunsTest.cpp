// Text elements in the box pass: their content, font and text-transform, their runs
// measured by a stand-in canvas of 8 px a character, and the line blocks they hand to
// the flow under each white-space value.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

TEST(TextRuns, WhiteSpaceDecidesSpacesAndBreaks) {
  struct TCase {
    const char16_t* WhiteSpace;
    const char* Blocks;
  } cases[] = {
      {u"normal", "a:8 ' ':8 C<> b:8"}, {u"pre-line", "a:8 ' ':8 C<> b:8"}, {u"pre-wrap", "a:8 '  ':16 <> b:8"},
      {u"pre", "a:8 '  ':16 b:8"},      {u"nowrap", "a:8 ' ':8 C b:8"},
  };
  for (const TCase& c : cases) {
    TTextRunsDocument doc(String(u"<div id=owner style='white-space:") + c.WhiteSpace + u"'>a  b</div>");
    doc.Build();
    EXPECT_EQ(doc.Blocks(), c.Blocks) << ElementU8(c.WhiteSpace);
  }
}

TEST(TextRuns, PreLineKeepsEveryNewlineAsAForcedBreak) {
  // Spaces after a newline fold away; each newline is a forced break of its own, as a
  // br element's, never folded into the white space before it.
  TTextRunsDocument doc(u"<div id=owner style='white-space:pre-line'>ab \n\n cd\n \n</div>");
  doc.Build();
  EXPECT_EQ(doc.Blocks(), "ab:16 ' ':8 C<> '':1 L<> '':1 L<> cd:16 '':1 L<> '':1 L<>");
}

TEST(TextRuns, PreElementLaysOutItsLinesInMonospace) {
  // The user-agent sheet gives pre the monospace family, which the stand-in canvas
  // resolves without installed fonts; the newline starts a second line.
  TTextRunsDocument doc(u"<body style='margin:0'><pre id=owner style='margin:0'>x\ny</pre></body>");
  ASSERT_NO_THROW(doc.Doc.Doc->CalcSize(800, 600));
  TTextElement* t = doc.Text();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(doc.Owner()->CalcHeight(), 40);
  const THtLineBlock* last = t->LineBlocks.GetBlock(t->LineBlocks.Count() - 1);
  EXPECT_EQ(platform::StringToUtf8(t->Text().substr(size_t(last->Start - 1), size_t(last->Count))), "y");
  EXPECT_EQ(last->Top, 20);
}

TEST(TextRuns, LeadingSpaceIsHiddenAndTrailingSpaceTrimmed) {
  TTextRunsDocument doc(u"<div id=owner> a b </div>");
  doc.Build();
  EXPECT_EQ(doc.Blocks(), "a:8 ' ':8 C<> b:8 ' ':0 HC<>");
  EXPECT_EQ(doc.Flow()->MinWidth, 8);
  EXPECT_EQ(doc.Flow()->MaxContentWidth, 24);
}

TEST(TextRuns, NowrapKeepsTheLineAsItsMinContent) {
  struct TCase {
    const char16_t* WhiteSpace;
    float MinWidth;
  } cases[] = {{u"normal", 24}, {u"nowrap", 56}, {u"pre-wrap", 24}};
  for (const TCase& c : cases) {
    TTextRunsDocument doc(String(u"<div id=owner style='white-space:") + c.WhiteSpace + u"'>aaa bbb</div>");
    doc.Build();
    EXPECT_EQ(doc.Flow()->MinWidth, c.MinWidth) << ElementU8(c.WhiteSpace);
    EXPECT_EQ(doc.Flow()->MaxContentWidth, 56) << ElementU8(c.WhiteSpace);
  }
}

TEST(TextRuns, BreakIsOneForcedBreakOfWidthOne) {
  for (const char16_t* ws : {u"normal", u"nowrap", u"pre-line", u"pre-wrap"}) {
    TTextRunsDocument doc(String(u"<div id=owner style='white-space:") + ws + u"'>a<br>b</div>");
    TTextElement* br = HtAsTextElement(doc.Doc.ByTag(u"br"));
    ASSERT_NE(br, nullptr);
    EXPECT_EQ(br->Content(), u"\n");
    EXPECT_EQ(br->InnerText(), u"\r\n");
    EXPECT_EQ(br->RawInnerText(), u"\r\n");
    doc.Build();
    EXPECT_EQ(doc.Blocks(), "a:8 '':1 L<> b:8") << ElementU8(ws);
    EXPECT_FALSE(br->Empty);
  }
}

TEST(TextRuns, WbrIsAZeroWidthBreakAfterUnderEveryWhiteSpace) {
  for (const char16_t* ws : {u"normal", u"nowrap", u"pre-line", u"pre-wrap", u"pre"}) {
    TTextRunsDocument doc(String(u"<div id=owner style='white-space:") + ws + u"'>ab<wbr>cd</div>");
    TTextElement* wbr = HtAsTextElement(doc.Doc.ByTag(u"wbr"));
    ASSERT_NE(wbr, nullptr);
    EXPECT_EQ(wbr->Content(), u"\u200B");
    doc.Build();
    const THtLineBlock* b = wbr->FirstRun();
    ASSERT_NE(b, nullptr) << ElementU8(ws);
    EXPECT_EQ(b->LogicalWidth, 0);
    EXPECT_TRUE(b->Flags.Contains(trfBreakAfter)) << ElementU8(ws);
  }
  TTextRunsDocument svg(u"<div id=owner><svg><text>a<wbr>b</text></svg></div>");
  EXPECT_EQ(HtAsTextElement(svg.Doc.ByTag(u"wbr"))->Content(), u"");
}

TEST(TextRuns, TabIsTwentyFourPixelsInAContainerWithTabStops) {
  TTextRunsDocument doc(u"<div id=owner style='tab-stops:100px'>a\t\tb</div>");
  doc.Build();
  EXPECT_EQ(doc.Blocks(), "a:8 '\\t\\t':48 C<> b:8");
}

TEST(TextRuns, KeepAllTakesBreaksOffSingleHangulSyllables) {
  // Split while word-break is normal, laid out again under keep-all with the same runs:
  // a syllable or jamo run loses its breaks, an ideograph keeps them.
  TTextRunsDocument doc(u"<div id=owner>\uAC00\u4E00\u3131</div>");
  doc.Build();
  EXPECT_EQ(doc.Blocks(), "\uAC00:8 <> \u4E00:8 <> \u3131:8 <>");
  doc.Owner()->AddCSS(u"word-break:keep-all");
  doc.Doc.Restyle();
  ASSERT_TRUE(doc.Text()->HasTextFlag(tfTextPrepared));
  doc.Build();
  EXPECT_EQ(doc.Blocks(), "\uAC00:8 \u4E00:8 <> \u3131:8");
  // Split under keep-all, Hangul runs hold whole words.
  TTextRunsDocument split(u"<div id=owner style='word-break:keep-all'>\uAC00\uB098 \uB2E4</div>");
  split.Build();
  EXPECT_EQ(split.Blocks(), "\uAC00\uB098:16 ' ':8 C<> \uB2E4:8");
}

TEST(TextRuns, SpacesNextToBlocksMakeNoBlocks) {
  TTextRunsDocument doc(u"<div id=owner>   </div>");
  TTextElement* t = doc.Text();
  t->SetTextFlagBit(tfNearBlock, true);
  doc.Build();
  EXPECT_TRUE(t->Empty);
  EXPECT_TRUE(t->HasTextFlag(tfSpaceElement));
  EXPECT_EQ(t->LineBlocks.Count(), 0);
  // Without the flag the one collapsible space is dropped by the flow.
  t->SetTextFlagBit(tfNearBlock, false);
  doc.Build();
  EXPECT_TRUE(t->Empty);
  EXPECT_EQ(doc.Flow()->FirstBlock, nullptr);
}

TEST(TextRuns, UpperCaseTransformsTheTextNotTheContent) {
  TTextRunsDocument doc(u"<div id=owner style='text-transform:uppercase'>abc d</div>");
  doc.Build();
  EXPECT_EQ(doc.Text()->Text(), u"ABC D");
  EXPECT_EQ(doc.Text()->Content(), u"abc d");
  EXPECT_EQ(doc.Blocks(), "ABC:24 ' ':8 C<> D:8");
}

TEST(TextRuns, TextStaysWhatTheRunsWereSplitFromUntilPreparedAgain) {
  // The runs index the display text: new content must not show through it before the
  // text is prepared and split again, whether the text is the content or transformed.
  struct TCase {
    const char16_t* Transform;
    const char16_t* First;
    const char16_t* Second;
  } cases[] = {{u"none", u"abc d", u"xy"}, {u"uppercase", u"ABC D", u"XY"}, {u"lowercase", u"abc d", u"xy"}};
  for (const TCase& c : cases) {
    TTextRunsDocument doc(String(u"<div id=owner style='text-transform:") + c.Transform + u"'>abc d</div>");
    doc.Build();
    TTextElement* t = doc.Text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text(), c.First) << ElementU8(c.Transform);
    t->SetContent(u"xy");
    EXPECT_EQ(t->Text(), c.First) << ElementU8(c.Transform);
    EXPECT_EQ(t->DisplayText(), u"xy") << ElementU8(c.Transform);
    t->PrepareTextContent();
    EXPECT_EQ(t->Text(), c.Second) << ElementU8(c.Transform);
    EXPECT_EQ(t->Content(), u"xy") << ElementU8(c.Transform);
    EXPECT_EQ(t->Runs->Count(), 1) << ElementU8(c.Transform);
  }
}

TEST(TextRuns, TemplateTakesTheHandlersTextOnTheNextBoxPass) {
  String asked;
  TTextRunsDocument doc(u"<div id=owner><xtemplate>name</xtemplate></div>", [&](THtDocument& d) {
    d.OnGetParam = [&](String& Value, TElement*, const String& Template) {
      asked = Template;
      Value = u"Ann Lee";
    };
  });
  TTextElement* t = TTestDocument::TextIn(doc.Doc.ByTag(u"xtemplate"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Template(), u"name");
  t->CalcBoxes(doc.Flow());
  EXPECT_EQ(asked, u"name");
  EXPECT_EQ(t->Content(), u"Ann Lee");
  EXPECT_EQ(t->Template(), u"name");
  EXPECT_EQ(t->LineBlocks.Count(), 3);
}

TEST(TextRuns, SpentBudgetLeavesTheTextToBePreparedAgain) {
  String text;
  for (int i = 0; i < 40; ++i) text += u"ab ";
  TTextRunsDocument doc(u"<div id=owner>" + text + u"</div>");
  bool spent = true;
  TBudgetSeam budget(&spent);
  doc.Build();
  TTextElement* t = doc.Text();
  EXPECT_FALSE(t->HasTextFlag(tfTextPrepared));
  // The 64th run on was not measured.
  EXPECT_EQ(t->Runs->GetRun(62)->LogicalWidth, 16);
  EXPECT_EQ(t->Runs->GetRun(64)->LogicalWidth, 0);
  spent = false;
  doc.Build();
  EXPECT_TRUE(t->HasTextFlag(tfTextPrepared));
  EXPECT_EQ(t->Runs->GetRun(64)->LogicalWidth, 16);
}

TEST(TextRuns, BlocksAreReusedAndSurplusDeleted) {
  TTextRunsDocument doc(u"<div id=owner>a b c</div>");
  doc.Build();
  TTextElement* t = doc.Text();
  THtLineBlock* first = t->FirstRun();
  ASSERT_EQ(t->LineBlocks.Count(), 5);
  t->SetContent(u"xy");
  doc.Build();
  EXPECT_EQ(t->FirstRun(), first);
  EXPECT_EQ(doc.Blocks(), "xy:16");
  t->SetContent(u"");
  doc.Build();
  EXPECT_EQ(t->LineBlocks.Count(), 0);
  EXPECT_TRUE(t->Empty);
}

TEST(TextRuns, TypedContentKeepsItsSpacesVisible) {
  struct TCase {
    const char16_t* WhiteSpace;
    const char16_t* Stored;
  } cases[] = {{u"normal", u"\u00A0a\u00A0 b\u00A0"}, {u"pre", u" a  b "}};
  for (const TCase& c : cases) {
    TTextRunsDocument doc(String(u"<div id=owner style='white-space:") + c.WhiteSpace + u"'>x</div>");
    doc.Text()->SetAndPrepareContent(u" a  b ");
    EXPECT_EQ(doc.Text()->Content(), c.Stored) << ElementU8(c.WhiteSpace);
  }
}

TEST(TextRuns, StyleGivesSpacingColoursAndLineHeight) {
  TTextRunsDocument doc(
      u"<div id=owner style='letter-spacing:2px;word-spacing:3px;color:#102030;line-height:2'>a b</div>");
  TTextElement* t = doc.Text();
  EXPECT_EQ(t->TextStyle->LetterSpacing, 2);
  EXPECT_EQ(t->TextStyle->WordSpacing, 3);
  EXPECT_EQ(t->TextStyle->Color & 0xFFFFFFu, 0x102030u);
  doc.Build();
  EXPECT_EQ(t->LineHeight(), 40);
  // A space is the font's space plus both spacings.
  EXPECT_EQ(t->LineBlocks.GetBlock(1)->LogicalWidth, 8 + 2 + 3);
  doc.Doc.Doc->DarkMode = true;
  doc.Doc.Doc->DefaultColorOnly = true;
  t->CalcStyle(nullptr);
  EXPECT_EQ(t->TextStyle->Color, doc.Doc.Doc->DefaultTextColor());
}

TEST(TextRuns, AutoDirectionFromPlaintextOrDirAuto) {
  TTextRunsDocument doc(
      u"<div id=owner><p id=a dir=' AUTO '><span id=in>x</span></p><p id=b style='unicode-bidi:plaintext'>y</p>"
      u"<p id=c dir=ltr>z</p></div>");
  for (const auto& [id, automatic] : {std::pair{u"in", true}, {u"b", true}, {u"c", false}, {u"owner", false}})
    EXPECT_EQ(TTextElement::HasAutoDirection(doc.Doc.ById(id)), automatic) << ElementU8(id);
}

// Measures each code unit at half the font's height plus the letter spacing, and counts
// the calls by the text measured.
class TCountingCanvasClass : public fuzz::TFixedPitchCanvasClass {
 public:
  using TFixedPitchCanvasClass::TFixedPitchCanvasClass;
  float MeasureString(const String& s, THtFont* Font, const THtTextStyle& Style, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override {
    const std::u16string_view range = HtTextRange(s, AFirstChar, ALength);
    ++Calls[std::u16string(range)];
    return float(range.size()) * (Font->Height() / 2 + Style.LetterSpacing) * Scale;
  }
  mutable std::map<std::u16string, int32_t> Calls;
};
const TCountingCanvasClass CountingCanvasClass{"TCountingCanvas", &THtCanvas::ClassInfo};

// Checks that every word block of the owner's spans has the width the counting canvas
// gives it, however it was measured; answers how many blocks it checked.
int32_t CheckOwnWidths(TTextRunsDocument& Doc) {
  int32_t checked = 0;
  for (int32_t i = 0; i < Doc.Owner()->Count(); ++i) {
    TElement* span = Doc.Owner()->ChildElement(i);
    TTextElement* t = span ? TTestDocument::TextIn(span) : nullptr;
    if (!t || !t->Font) continue;
    for (int32_t b = 0; b < t->LineBlocks.Count(); ++b) {
      const THtLineBlock* block = t->LineBlocks.GetBlock(b);
      if (block->Flags.Contains(trfSpace)) continue;
      const float own = float(block->Count) * (t->Font->Height() / 2 + t->TextStyle->LetterSpacing);
      EXPECT_EQ(block->LogicalWidth, own) << ElementU8(block->Text());
      ++checked;
    }
  }
  return checked;
}

TEST(TextRuns, KeptWidthsAreTakenOnlyForTheSameFontAndStyle) {
  // One box pass measures a word once per font and style and takes the width again for
  // its repeats; a width kept for one font or letter spacing never stands for another,
  // and words of scripts that join are measured every time.
  TTextRunsDocument doc(
      u"<body style='margin:0'><div id=owner><span style='font-size:20px'>ab ab</span> "
      u"<span style='font-size:30px'>ab</span> <span style='font-size:20px;letter-spacing:2px'>ab</span> "
      u"<span style='font-size:20px'>ab \u0628\u0628 \u0628\u0628</span></div></body>",
      [](THtDocument& D) { D.CanvasClass = &CountingCanvasClass; });
  CountingCanvasClass.Calls.clear();
  ASSERT_NO_THROW(doc.Doc.Doc->CalcSize(800, 600));
  EXPECT_EQ(CountingCanvasClass.Calls[u"ab"], 3);
  EXPECT_EQ(CountingCanvasClass.Calls[u"\u0628\u0628"], 2);
  EXPECT_EQ(CheckOwnWidths(doc), 7);
}

TEST(TextRuns, EastAsianCharactersKeepTheirWidthsButNotTheirCombiningMarks) {
  // Each ideograph or kana is a run of its own; its width is measured once per font and
  // taken again for its repeats, while a kana with a combining voicing mark is measured
  // every time, as are words of a joining script.
  TTextRunsDocument doc(
      u"<body style='margin:0'><div id=owner><span style='font-size:20px'>\u5B57\u5B57\u5B57\u304B</span> "
      u"<span style='font-size:30px'>\u5B57\u304B\u304B\uFF01</span> "
      u"<span style='font-size:20px'>\u304B\u3099\u304B\u3099</span></div></body>",
      [](THtDocument& D) { D.CanvasClass = &CountingCanvasClass; });
  CountingCanvasClass.Calls.clear();
  ASSERT_NO_THROW(doc.Doc.Doc->CalcSize(800, 600));
  EXPECT_EQ(CountingCanvasClass.Calls[u"\u5B57"], 2);
  EXPECT_EQ(CountingCanvasClass.Calls[u"\u304B"], 2);
  EXPECT_EQ(CountingCanvasClass.Calls[u"\uFF01"], 1);
  EXPECT_EQ(CountingCanvasClass.Calls[u"\u304B\u3099"], 2);
  EXPECT_EQ(CheckOwnWidths(doc), 10);
}

}  // namespace
}  // namespace vyk::tests
