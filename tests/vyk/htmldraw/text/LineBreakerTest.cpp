// The line breaker: break opportunities, overflow tolerance, cutting inside words,
// hyphens, forced breaks, hanging spaces, soft hyphens and block children.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "tests/vyk/htmldraw/text/LineFixture.h"
#include "vyk/htcanvas/Hyphenation.h"
#include "vyk/htmldraw/text/LineBreaker.h"

namespace vyk::tests {
namespace {

struct TBreakCase {
  const char* Name;
  const char16_t* Html;
  float Width;
  const char* Lines;
};

class LineBreaks : public testing::TestWithParam<TBreakCase> {};

TEST_P(LineBreaks, Table) {
  const TBreakCase& c = GetParam();
  // "Silbentrennung" breaks as Sil-ben-tren-nung.
  THtLanguage::GetLanguage(u"de")->AddHyphenation(u"Silbentrennung", {4, 7, 11});
  TBreakDocument d(c.Html);
  d.Break(c.Width);
  EXPECT_EQ(d.Lines(), c.Lines);
}

const TBreakCase kBreakCases[] = {
    {"words", u"<div id=owner>ab cd ef</div>", 40, "|ab cd[ ]| 40\n|ef| 16\n"},
    // A space that overflows the line hangs past its end.
    {"hanging space", u"<div id=owner>abcd efgh</div>", 32, "|abcd[ ]| 32\n|efgh| 32\n"},
    {"long word stays whole", u"<div id=owner>ab abcdefgh cd</div>", 40, "|ab[ ]| 16\n|abcdefgh[ ]| 64\n|cd| 16\n"},
    {"break-all cuts to fit", u"<div id=owner style='word-break:break-all'>ab abcdefgh cd</div>", 40,
     "|ab ab| 40\n|cdefg| 40\n|h cd| 32\n"},
    {"break-word cuts a word alone", u"<div id=owner style='overflow-wrap:break-word'>ab abcdefgh cd</div>", 40,
     "|ab[ ]| 16\n|abcde| 40\n|fgh[ ]| 24\n|cd| 16\n"},
    {"hyphens", u"<div id=owner lang=de style='hyphens:auto'>ab Silbentrennung</div>", 96,
     "|ab Silben-| 72\n|trennung| 64\n"},
    // The rest of a hyphenated word is hyphenated again, at the whole word's positions.
    {"hyphens twice", u"<div id=owner lang=de style='hyphens:auto'>Silbentrennung</div>", 56,
     "|Silben-| 48\n|tren-| 32\n|nung| 32\n"},
    {"hyphens leave 3 characters whole",
     u"<div id=owner lang=de style='hyphens:auto;overflow-wrap:normal'>abc</div>", 16, "|abc| 24\n"},
    {"hyphens without a rule end at the space", u"<div id=owner lang=de style='hyphens:auto'>ab abcdefgh</div>", 40,
     "|ab[ ]| 16\n|abcdefgh| 64\n"},
    // A word that cannot be hyphenated stays whole with what follows it unbroken.
    {"unhyphenated word stays whole", u"<div id=owner lang=de style='hyphens:auto'>abcdefgh<b>xyz</b> ij</div>", 40,
     "|abcdefghxyz[ ]| 88\n|ij| 16\n"},
    {"nowrap", u"<div id=owner style='white-space:nowrap'>ab cd ef</div>", 24, "|ab cd ef| 64\n"},
    {"forced breaks", u"<div id=owner>ab<br>cd ef</div>", 200, "|ab\\n| 16\n|cd ef| 40\n"},
    {"pre-wrap keeps spaces", u"<div id=owner style='white-space:pre-wrap'>ab  cd</div>", 32, "|ab  | 16\n|cd| 16\n"},
    {"soft hyphen between letters", u"<div id=owner>abc\u00ADdef</div>", 40, "|abc~-| 32\n|def| 24\n"},
    {"soft hyphen after a space", u"<div id=owner style='white-space:pre-wrap'>ab \u00ADcdefgh</div>", 40,
     "|ab ~| 32\n|cdefgh| 48\n"},
    // A soft hyphen shows its dash wherever it stands beside an inline box's edge.
    {"soft hyphen starting a span", u"<div id=owner>abc<span>\u00ADdef</span></div>", 40,
     "|abc~-| 32\n|def| 24\n"},
    {"soft hyphen ending a span", u"<div id=owner><span>abc\u00AD</span>def</div>", 40,
     "|abc~-| 32\n|def| 24\n"},
    {"soft hyphen alone in a span", u"<div id=owner>abc<b>\u00AD</b>def</div>", 40, "|abc~-| 32\n|def| 24\n"},
    {"soft hyphen after a space in another span",
     u"<div id=owner style='white-space:pre-wrap'>ab <span>\u00ADcdefgh</span></div>", 40,
     "|ab ~| 32\n|cdefgh| 48\n"},
    // Every preserved newline is a forced break of its own: two make an empty line.
    {"pre-line keeps each newline", u"<div id=owner style='white-space:pre-line'>ab\n\ncd</div>", 200,
     "|ab\\n| 16\n|\\n| 1\n|cd| 16\n"},
    {"pre-line spaces around a newline take no room",
     u"<div id=owner style='white-space:pre-line'>ab \n\n cd</div>", 200, "|ab \\n| 16\n|\\n| 1\n|cd| 16\n"},
    {"pre keeps each newline", u"<div id=owner style='white-space:pre'>ab\n\ncd</div>", 200,
     "|ab\\n| 16\n|\\n| 0\n|cd| 16\n"},
    {"pre-wrap keeps each newline", u"<div id=owner style='white-space:pre-wrap'>ab\n\ncd</div>", 200,
     "|ab[\\n]| 16\n|[\\n]| 0\n|cd| 16\n"},
    // A pre run has no soft wrap opportunity: word-break and overflow-wrap cut nothing
    // in it, though the owner wraps around it.
    {"pre run under break-word stays whole",
     u"<div id=owner style='word-break:break-word'>ab <span style='white-space:pre'>abcdefgh</span> cd</div>", 40,
     "|ab[ ]| 16\n|abcdefgh[ ]| 64\n|cd| 16\n"},
    {"pre run under overflow-wrap stays whole",
     u"<div id=owner style='overflow-wrap:break-word'>ab <span style='white-space:pre'>abcdefgh</span> cd</div>", 40,
     "|ab[ ]| 16\n|abcdefgh[ ]| 64\n|cd| 16\n"},
    {"pre run under break-all stays whole",
     u"<div id=owner style='word-break:break-all'>ab <span style='white-space:pre'>abcdefgh</span> cd</div>", 40,
     "|ab[ ]| 16\n|abcdefgh[ ]| 64\n|cd| 16\n"},
    {"pre run alone under break-word stays whole",
     u"<div id=owner style='word-break:break-word'><span style='white-space:pre'>abcdefgh</span></div>", 40,
     "|abcdefgh| 64\n"},
    // The words around it are cut as before.
    {"break-word still cuts beside a pre run",
     u"<div id=owner style='word-break:break-word'>abcdefgh <span style='white-space:pre'>ab</span></div>", 40,
     "|abcde| 40\n|fgh[ ]| 24\n|ab| 16\n"},
    {"CJK breaks between ideographs", u"<div id=owner>中文文本，没有空格。</div>", 40, "|中文文本，| 40\n|没有空格。| 40\n"},
};

INSTANTIATE_TEST_SUITE_P(Paragraphs, LineBreaks, testing::ValuesIn(kBreakCases), CaseName<TBreakCase>);

TEST(LineBreaker, OverflowUnderHalfAPixelDoesNotBreak) {
  for (const float last : {18.4f, 18.6f}) {
    TLineFixture f(u"<div id=owner>ab cd</div>");
    THtLineBlock* a = f.Block(nullptr, 30, kLineWord);
    THtLineBlock* s = f.Block(nullptr, 8, kLineSpace);
    THtLineBlock* b = f.Block(nullptr, last, kLineWord);
    f.Chain({a, s, b});
    f.Owner->InnerWidth = 56;
    f.Flow->FirstNonPrintedBlock = a;
    f.Flow->CalcLines();
    EXPECT_EQ(b->Line, last < 18.5f ? 0 : 1) << last;
    EXPECT_EQ(f.Flow->LineCount(), last < 18.5f ? 1 : 2) << last;
  }
}

// Under the document's NoWrapRunsWhole a nowrap run keeps its words whole although its
// word-break would cut it, and the document notes that such a run overflowed.
TEST(LineBreaker, NoWrapRunsWhole) {
  const char16_t* html =
      u"<div id=owner style='word-break:break-all'>ab <span style='white-space:nowrap'>abcdefgh</span> cd</div>";
  {
    TBreakDocument d(html);
    d.Break(40);
    EXPECT_EQ(d.Lines(), "|ab ab| 40\n|cdefg| 40\n|h cd| 32\n");
    EXPECT_FALSE(d.Doc.Doc->NoWrapRunKept);
  }
  TBreakDocument d(html);
  d.Doc.Doc->NoWrapRunsWhole = true;
  d.Break(40);
  EXPECT_EQ(d.Lines(), "|ab[ ]| 16\n|abcdefgh[ ]| 64\n|cd| 16\n");
  EXPECT_TRUE(d.Doc.Doc->NoWrapRunKept);
  // A run that fits sets nothing.
  TBreakDocument fits(html);
  fits.Doc.Doc->NoWrapRunsWhole = true;
  fits.Break(200);
  EXPECT_FALSE(fits.Doc.Doc->NoWrapRunKept);
}

// An inline block laid out where it overflows goes to the next line; the width its
// content gave the document there (16 + 80) is taken back.
TEST(LineBreaker, OverflowingInlineBlockLeavesTheDocumentWidth) {
  TTextRunsDocument d(
      u"<body style='margin:0'>ab <span id=ib style='display:inline-block'>"
      u"<div style='width:80px;height:5px'></div></span></body>");
  d.Doc.Doc->CalcSize(40, 600);
  EXPECT_EQ(d.Doc.ById(u"ib")->LineBlocks.GetBlock(0)->Line, 1);
  EXPECT_EQ(d.Doc.Doc->DocumentWidth, 80);
}

TEST(LineBreaker, HangingSpaceHasNegativeWidth) {
  TBreakDocument d(u"<div id=owner>abcd efgh</div>");
  d.Break(32);
  THtLineBlock* space = d.Flow()->FirstBlock->NextBlock();
  EXPECT_EQ(space->LogicalWidth, -8);
  EXPECT_TRUE(space->HangMark);
  EXPECT_EQ(d.Flow()->Lines[0].Width, 32);
}

TEST(LineBreaker, BreakOnAnEmptyLineTakesItsHeight) {
  TBreakDocument d(u"<div id=owner>ab<br><br>cd</div>");
  d.Break(200);
  ASSERT_EQ(d.Flow()->LineCount(), 3);
  EXPECT_EQ(d.Lines(), "|ab\\n| 16\n|\\n| 1\n|cd| 16\n");
  EXPECT_EQ(d.Flow()->Lines[1].Height, 20);
  EXPECT_EQ(d.Flow()->Lines[1].Y, 20);
  EXPECT_EQ(d.Flow()->Lines[2].Y, 40);
  EXPECT_EQ(d.Flow()->ContentBottom, 60);
}

TEST(LineBreaker, NewlinesOnAnEmptyLineKeepItsHeight) {
  for (const char16_t* ws : {u"pre-line", u"pre", u"pre-wrap"}) {
    TBreakDocument d(String(u"<div id=owner style='white-space:") + ws + u"'>ab\n\n\ncd</div>");
    d.Break(200);
    ASSERT_EQ(d.Flow()->LineCount(), 4) << ElementU8(ws);
    for (int32_t line : {1, 2}) {
      EXPECT_EQ(d.Flow()->Lines[size_t(line)].Height, 20) << ElementU8(ws) << " line " << line;
      EXPECT_EQ(d.Flow()->Lines[size_t(line)].Y, 20 * line) << ElementU8(ws) << " line " << line;
    }
    EXPECT_EQ(d.Flow()->Lines[3].Y, 60) << ElementU8(ws);
    EXPECT_EQ(d.Flow()->ContentBottom, 80) << ElementU8(ws);
  }
}

// Without stops of the owner's a tab runs to the next multiple of eight spaces (8 px
// each here): after the 8 px of "a", 56 px; two tabs in a row go on to the next stop.
TEST(LineBreaker, TabGoesToTheNextStopOfEightSpaces) {
  TBreakDocument d(u"<div id=owner style='text-align:justify;white-space:pre-wrap'>a\tb</div>");
  d.Break(400);
  const THtLineBlock* tab = d.Flow()->FirstBlock->NextBlock();
  ASSERT_TRUE(tab->Flags.Contains(trfTab));
  EXPECT_EQ(tab->LogicalWidth, 56);
  TBreakDocument two(u"<div id=owner style='white-space:pre'>abc\t\tb\tc</div>");
  two.Break(400);
  const THtLineBlock* tabs = two.Flow()->FirstBlock->NextBlock();
  ASSERT_TRUE(tabs->Flags.Contains(trfTab));
  EXPECT_EQ(tabs->Left + tabs->LogicalWidth, 128);
  const THtLineBlock* third = tabs->NextBlock()->NextBlock();
  ASSERT_TRUE(third->Flags.Contains(trfTab));
  EXPECT_EQ(third->Left + third->LogicalWidth, 192);
}

TEST(LineBreaker, BlockChildTakesALineOfItsOwn) {
  TBreakDocument d(u"<div id=owner>ab<div id=k>x</div>cd ef</div>");
  d.Break(200);
  TFlow* f = d.Flow();
  THtLineBlock* box = d.Doc.ById(u"k")->FirstRun();
  ASSERT_TRUE(box && box->Flags.Contains(trfBlock));
  EXPECT_EQ(box->Line, 1);
  EXPECT_TRUE(f->Lines[1].IsBlock);
  EXPECT_EQ(f->Lines[1].FirstBox, box);
  EXPECT_FALSE(f->Lines[0].IsBlock);
  EXPECT_FALSE(f->Lines[2].IsBlock);
  // The laid-out box takes the owner's width.
  EXPECT_EQ(d.Lines(), "|ab| 16\n|| 200\n|cd ef| 40\n");
}

TEST(LineBreaker, BreakAfterColumnEndsTheLineAfterItsBox) {
  TBreakDocument d(u"<div id=owner>ab <span id=c style='display:inline-block;width:10px;break-after:column'></span> cd</div>");
  d.Break(400);
  EXPECT_EQ(d.Doc.ById(u"c")->FirstRun()->Line, 0);
  EXPECT_EQ(d.Flow()->LastBlock->Line, 1);
}

// The seams of the later line steps are asked at their places.
TEST(LineBreaker, FloatSeamNarrowsTheLine) {
  const TLineBreakerSeams saved = LineBreakerSeams();
  LineBreakerSeams().FloatsBeside = [](TLineBreak& K) { K.FloatLeft = K.Flow->Line == 0 ? 24 : 0; };
  TBreakDocument d(u"<div id=owner>ab cd ef</div>");
  d.Break(48);
  LineBreakerSeams() = saved;
  EXPECT_EQ(d.Lines(), "|ab[ ]| 16\n|cd ef| 40\n");
}

TEST(LineBreaker, SplitBlockCutsWhereTheFirstPartFits) {
  struct TCase {
    const char16_t* Text;
    float Offset;
    const char16_t* Parts;
  } cases[] = {
      {u"abcdef", 27, u"abc|def"},
      {u"abcdef", 40, u"abcde|f"},
      // The first character alone does not fit: no cut.
      {u"abcdef", 7, u"abcdef"},
      // A base character keeps its combining mark.
      {u"abc\u0301def", 24, u"ab|c\u0301def"},
      {u"a", 40, u"a"},
  };
  for (const TCase& c : cases) {
    TBreakDocument d(u"<div id=owner>x</div>");
    TTextElement* t = d.Text();
    t->SetContent(c.Text);
    d.Break(800);
    THtLineBlock* b = d.Flow()->FirstBlock;
    THtLineBlock* rest = t->SplitBlock(b, c.Offset);
    std::string parts = ElementU8(b->DisplayText());
    if (rest != b) {
      parts += "|" + ElementU8(rest->DisplayText());
      EXPECT_EQ(b->NextBlock(), rest);
      EXPECT_EQ(b->LogicalWidth + rest->LogicalWidth, 8.0f * float(t->Text().size()));
      EXPECT_EQ(t->LineBlocks.IndexOf(rest), t->LineBlocks.IndexOf(b) + 1);
    }
    EXPECT_EQ(parts, ElementU8(String(c.Parts))) << ElementU8(String(c.Text)) << " " << c.Offset;
  }
  // Two characters narrower than 8 px are not cut.
  TBreakDocument d(u"<div id=owner>ab</div>");
  d.Break(800);
  THtLineBlock* b = d.Flow()->FirstBlock;
  b->LogicalWidth = 7;
  EXPECT_EQ(d.Text()->SplitBlock(b, 4), b);
}

// The texts of the text runs fuzz corpus under every way of breaking, at widths from
// none to a few words: the chain stays sound, covers the same characters, and its blocks
// lie on the lines in order.
TEST(LineBreaker, CorpusTextsBreakSoundly) {
  namespace fs = std::filesystem;
  const char16_t* const styles[] = {u"", u"word-break:break-all", u"hyphens:auto", u"overflow-wrap:anywhere",
                                    u"overflow-wrap:break-word;text-align:justify", u"white-space:pre-wrap",
                                    u"white-space:nowrap;word-break:break-all"};
  int32_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(::tests::DataDir() / "fuzz" / "text-runs")) {
    const std::string bytes = ::tests::ReadFileText(entry.path());
    if (bytes.size() < 4) continue;
    ++files;
    const String text = fuzz::BaseFuzzText(reinterpret_cast<const uint8_t*>(bytes.data()) + 3, bytes.size() - 3)
                            .substr(0, fuzz::kMaxTextRunsText);
    for (const char16_t* style : styles)
      for (const float width : {0.f, 13.f, 80.f}) {
        TBreakDocument d(String(u"<div id=owner lang=ru style='") + style + u"'>x</div>");
        TTextElement* t = d.Text();
        t->SetContent(text);
        d.Break(width);
        const std::string at = entry.path().filename().string() + " " + ElementU8(style) + " @" + std::to_string(width);
        std::string fault;
        fuzz::TextRunsChain(d.Flow(), 100000, fault);
        EXPECT_EQ(fault, "") << at;
        int32_t covered = 0, line = 0;
        for (const THtLineBlock* b = d.Flow()->FirstBlock; b; b = b->NextBlock()) {
          if (b->E == t && !b->IsLineBreak()) covered += b->Count;
          EXPECT_GE(b->Line, line) << at;
          line = b->Line;
          if (b == d.Flow()->LastBlock) break;
        }
        EXPECT_LT(line, d.Flow()->LineCount()) << at;
        int32_t built = 0;
        for (int32_t i = 0; i < t->LineBlocks.Count(); ++i)
          if (!t->LineBlocks.GetBlock(i)->IsLineBreak()) built += t->LineBlocks.GetBlock(i)->Count;
        EXPECT_EQ(covered, built) << at;
      }
  }
  EXPECT_GE(files, 9);
}

}  // namespace
}  // namespace vyk::tests
