// Tab stops and tab runs: default, custom, right, centred and decimal stops, jumps over
// several stops, the decimal shift of a table cell, splitting and merging tab runs, two
// tabs in a row, and tab wrap pulling a tab onto the next line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htmldraw/text/TabStops.h"

namespace vyk::tests {
namespace {

// Text measured 8 px a character; Html's owner keeps its tabs (white-space: pre).
struct TTabDocument {
  TBreakDocument D;
  explicit TTabDocument(const String& Html) : D(Html) {
    D.Break(800);
    Flow()->TabStopList = D.Owner()->BaseStyle()->TabStops();
  }
  TFlow* Flow() const { return D.Flow(); }
  // The first tab run of the chain.
  THtLineBlock* Tab() const {
    for (THtLineBlock* b = Flow()->FirstBlock; b; b = b->NextBlock()) {
      if (b->Flags.Contains(trfTab)) return b;
      if (b == Flow()->LastBlock) break;
    }
    return nullptr;
  }
};

String OwnerHtml(const char16_t* Style, const char16_t* Text) {
  return String(u"<div id=owner style='white-space:pre;") + Style + u"'>" + Text + u"</div>";
}

struct TStopCase {
  const char* Name;
  const char16_t* Style;
  // A tab, then this text.
  const char16_t* After;
  float X;
  // 0: one stop outside a jump; else a jump over this many stops.
  int32_t Jump;
  float Pen;
};

class TabStop : public testing::TestWithParam<TStopCase> {};

TEST_P(TabStop, Table) {
  const TStopCase& c = GetParam();
  TTabDocument d(OwnerHtml(c.Style, (String(u"\t") + c.After).c_str()));
  THtLineBlock* tab = d.Tab();
  ASSERT_NE(tab, nullptr);
  TFlow* f = d.Flow();
  const float pen = c.Jump ? f->TabJump(tab, f->LastBlock, c.X, c.Jump) : f->CustomTabStop(tab, f->LastBlock, c.X);
  EXPECT_FLOAT_EQ(pen, c.Pen);
  EXPECT_FALSE(f->TabJumping);
  EXPECT_FALSE(f->TabJumpPending);
}

// Words are 8 px a character: "abcd" is 32 px, "12" before the point of "12.50" 16 px.
const TStopCase kStopCases[] = {
    {"interval from 10", u"tab-interval:48px", u"ab", 10, 0, 48},
    {"interval at a stop stays", u"tab-interval:48px", u"ab", 48, 0, 48},
    {"interval jump from a stop moves on", u"tab-interval:48px", u"ab", 48, 1, 96},
    {"interval jump of two", u"tab-interval:48px", u"ab", 10, 2, 96},
    {"right stop aligns the word's end", u"tab-stops:100px right 300px", u"abcd", 150, 0, 268},
    {"left stop before the right one", u"tab-stops:100px right 300px", u"abcd", 20, 0, 100},
    {"right keyword stays in force", u"tab-stops:right 100px 200px", u"abcd", 150, 0, 168},
    {"right stop never goes back", u"tab-stops:right 100px", u"abcdefghijklmn", 20, 0, 20},
    {"centred stop", u"tab-stops:center 200px", u"abcd", 10, 0, 184},
    {"right stop up to the next tab", u"tab-stops:right 300px", u"ab\tcdef", 150, 0, 284},
    {"decimal stop", u"tab-stops:decimal 200px", u"12.50", 0, 0, 184},
    {"decimal stop behind the pen", u"tab-stops:decimal 200px", u"12.50", 190, 0, 190},
    {"decimal stop without a point ends at the text", u"tab-stops:decimal 200px", u"abc", 0, 0, 176},
    {"decimal comma", u"tab-stops:decimal 200px", u"1234,5", 0, 0, 168},
    {"three-step jump aligns only the last", u"tab-stops:decimal 100px 200px 300px", u"12.50", 0, 3, 284},
    {"two-step jump aligns the second", u"tab-stops:decimal 100px 200px 300px", u"12.50", 0, 2, 184},
    {"jump past the list takes the interval", u"tab-stops:100px;tab-interval:64px", u"ab", 0, 2, 128},
    // The forms the DOCX reader writes: trailing blanks, "word" first, keywords after lengths.
    {"left stop with a trailing blank", u"tab-stops:left 48px ", u"ab", 10, 0, 48},
    {"left stop at 0 leaves the interval", u"tab-stops:left 0px ;tab-interval:48px", u"ab", 10, 0, 48},
    {"word form, left stop first", u"tab-stops:word 96px decimal 192px", u"12.50", 10, 0, 96},
    {"word form, decimal stop", u"tab-stops:word 96px decimal 192px", u"12.50", 100, 0, 176},
    {"keyword after a length", u"tab-stops:96px right 192px", u"abcd", 100, 0, 160},
    {"left keyword after a right stop", u"tab-stops:right 96px left 144px 192px", u"abcd", 150, 0, 192},
    {"no stops and no interval", u"tab-interval:1px", u"ab", 30, 0, 30},
    // A stop keeps its fraction of a pixel (7.1 pt is 9.4667 px): it was rounded to 9 px,
    // and a pen between the two went past it.
    {"fractional left stop", u"tab-stops:left 9.47px", u"ab", 0, 0, 9.47f},
    {"left stop in points", u"tab-stops:left 7.1pt", u"ab", 0, 0, 7.1f * 96 / 72},
    {"pen just short of a fractional stop", u"tab-stops:left 9.47px 48px", u"ab", 9.2f, 0, 9.47f},
    {"fractional right stop", u"tab-stops:right 100.5px", u"abcd", 10, 0, 68.5f},
};

INSTANTIATE_TEST_SUITE_P(Stops, TabStop, testing::ValuesIn(kStopCases), CaseName<TStopCase>);

TEST(TabStops, DecimalFlagFollowsTheStopTaken) {
  TTabDocument d(OwnerHtml(u"tab-stops:100px decimal 200px", u"\t1.5"));
  TFlow* f = d.Flow();
  // Outside a jump the flag rises while the list is read past "decimal".
  f->DecimalTab = false;
  f->CustomTabStop(d.Tab(), f->LastBlock, 150);
  EXPECT_TRUE(f->DecimalTab);
  f->DecimalTab = false;
  f->CustomTabStop(d.Tab(), f->LastBlock, 10);
  EXPECT_FALSE(f->DecimalTab);
  // In a jump it tells the kind of the last stop taken.
  f->TabJump(d.Tab(), f->LastBlock, 0, 1);
  EXPECT_FALSE(f->DecimalTab);
  f->TabJump(d.Tab(), f->LastBlock, 0, 2);
  EXPECT_TRUE(f->DecimalTab);
}

TEST(TabStops, RightStopInAJumpRecordsTheAlignedEnd) {
  TTabDocument d(OwnerHtml(u"tab-stops:right 300px", u"\tabcd"));
  TFlow* f = d.Flow();
  EXPECT_FLOAT_EQ(f->TabJump(d.Tab(), f->LastBlock, 100, 1), 268);
  EXPECT_FLOAT_EQ(f->TabAlignedEnd, 300);
  // A pen already past the aligned start stays, and records no end.
  EXPECT_FLOAT_EQ(f->TabJump(d.Tab(), f->LastBlock, 280, 1), 280);
  EXPECT_FLOAT_EQ(f->TabAlignedEnd, -1);
}

struct TCellCase {
  const char* Name;
  const char16_t* Html;
  float Shift;
  // The first line's indent.
  int32_t Indent = 0;
};

class CellDecimalShift : public testing::TestWithParam<TCellCase> {};

TEST_P(CellDecimalShift, Table) {
  const TCellCase& c = GetParam();
  TBreakDocument d(c.Html);
  d.Break(800);
  TFlow* f = d.Flow();
  f->TabStopList = d.Owner()->BaseStyle()->TabStops();
  f->UseTabOrigin = false;
  f->TextIndent = c.Indent;
  EXPECT_FLOAT_EQ(f->CellDecimalShift(f->FirstBlock, f->LastBlock), c.Shift);
}

const TCellCase kCellCases[] = {
    // "3" is 8 px wide: the point lands on 50.
    {"cell decimal stop", u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px'>3.25</div>", 42},
    {"cell decimal stop with a trailing blank",
     u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px '>3.25</div>", 42},
    {"first number after a word", u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px'>ab 3.25</div>",
     18},
    {"two lengths give none", u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px 90px'>3.25</div>",
     0},
    {"not a cell stop", u"<div id=owner style='display:table-cell;tab-stops:decimal 50px'>3.25</div>", 0},
    {"another keyword gives none", u"<div id=owner style='display:table-cell;tab-stops:cell right 50px'>3.25</div>", 0},
    {"never negative", u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px'>123456789.5</div>", 0},
    {"indent taken off", u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px'>3.25</div>", 32, 10},
    {"negative indent gives none", u"<div id=owner style='display:table-cell;tab-stops:cell decimal 50px'>3.25</div>",
     0, -4},
    // Outside a cell the stop is measured from the owner's border edge.
    {"padding taken off", u"<div id=owner style='padding-left:6px;tab-stops:cell decimal 50px'>3.25</div>", 36},
    {"right to left gives none",
     u"<div id=owner style='display:table-cell;direction:rtl;tab-stops:cell decimal 50px'>3.25</div>", 0},
};

INSTANTIATE_TEST_SUITE_P(Cells, CellDecimalShift, testing::ValuesIn(kCellCases), CaseName<TCellCase>);

TEST(TabRuns, SplitSharesTheWidthByCountAndMergeRestoresIt) {
  TTabDocument d(OwnerHtml(u"tab-interval:48px", u"\t\t\t\tab"));
  TFlow* f = d.Flow();
  THtLineBlock* tab = d.Tab();
  ASSERT_EQ(tab->Count, 4);
  tab->LogicalWidth = 40;
  tab->SetTabSkip(3);
  THtLineBlock* twin = tab->SplitTabRun(1);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(tab->NextBlock(), twin);
  EXPECT_FLOAT_EQ(tab->LogicalWidth, 10);
  EXPECT_FLOAT_EQ(twin->LogicalWidth, 30);
  EXPECT_EQ(tab->Count, 1);
  EXPECT_EQ(twin->Count, 3);
  EXPECT_EQ(twin->Start, tab->Start + 1);
  EXPECT_TRUE(twin->TabTwin);
  EXPECT_EQ(tab->TabSkip(), 0);
  EXPECT_TRUE(tab->FollowedByTabSkip());
  // Nothing is split at either end.
  EXPECT_EQ(twin->SplitTabRun(0), nullptr);
  EXPECT_EQ(twin->SplitTabRun(3), nullptr);

  const int32_t blocks = d.D.Owner()->Count() > 0 ? TTestDocument::TextIn(d.D.Owner())->LineBlocks.Count() : 0;
  tab->MergeTabTwin();
  EXPECT_FLOAT_EQ(tab->LogicalWidth, 40);
  EXPECT_EQ(tab->Count, 4);
  EXPECT_NE(tab->NextBlock(), twin);
  EXPECT_EQ(TTestDocument::TextIn(d.D.Owner())->LineBlocks.Count(), blocks - 1);
  EXPECT_EQ(ElementU8(tab->NextBlock()->DisplayText()), "ab");
  EXPECT_EQ(f->FirstBlock, tab);
}

// The block keeps small skips in its own bits and larger or negative ones aside; each
// value reads back as set, whatever was set before, and a freed block leaves none behind.
TEST(TabRuns, TabSkipKeepsValuesOfEverySize) {
  const int32_t values[] = {0, 1, 4094, 4095, 4096, 100000, -1, 7, 2147483647, 0};
  auto* block = new THtLineBlock();
  auto* other = new THtLineBlock();
  for (const int32_t v : values) {
    block->SetTabSkip(v);
    other->SetTabSkip(v == 0 ? 5000 : 0);
    EXPECT_EQ(block->TabSkip(), v);
    EXPECT_EQ(other->TabSkip(), v == 0 ? 5000 : 0);
  }
  block->SetTabSkip(65536);
  delete block;
  delete other;
  THtLineBlock fresh;
  EXPECT_EQ(fresh.TabSkip(), 0);
}

// A tree freed whole frees its blocks without their destructors while no block keeps a
// tab skip aside, and with their destructors when one does (the entry goes with its
// block); a subtree removed while the document lives unlinks its blocks from the chain.
struct TFreeCase {
  const char* Name;
  bool WholeTree;
  bool Aside;
};

class TabRunsFreed : public testing::TestWithParam<TFreeCase> {};

TEST_P(TabRunsFreed, LeaveNoEntryNorDanglingBlock) {
  ASSERT_FALSE(THtLineBlock::AnyTabSkipAside());
  TTabDocument t(OwnerHtml(u"", u"a\tb <span id=s>c\td</span> e\tf"));
  TElement* span = t.D.Doc.ById(u"s");
  TTextElement* inSpan = TTestDocument::TextIn(span);
  ASSERT_NE(inSpan, nullptr);
  ASSERT_GT(inSpan->LineBlocks.Count(), 2);
  if (GetParam().Aside) {
    inSpan->LineBlocks.GetBlock(1)->SetTabSkip(100000);
    ASSERT_TRUE(THtLineBlock::AnyTabSkipAside());
  }
  if (GetParam().WholeTree) {
    t.D.Doc.Doc.reset();
  } else {
    std::set<const THtLineBlock*> gone;
    for (int32_t i = 0; i < inSpan->LineBlocks.Count(); ++i) gone.insert(inSpan->LineBlocks.GetBlock(i));
    TElement* owner = t.D.Owner();
    owner->DeleteChild(span);
    // No block left links to one that went.
    int32_t blocks = 0;
    for (THtNode* n = owner->NextNode(); n; n = n->NextNode()) {
      auto* e = TElement::From(n);
      for (int32_t i = 0; e && i < e->LineBlocks.Count(); ++i, ++blocks) {
        const THtLineBlock* b = e->LineBlocks.GetBlock(i);
        EXPECT_EQ(gone.count(b->NextBlock()) + gone.count(b->PreviousBlock()), 0u);
      }
    }
    EXPECT_GT(blocks, 2);
  }
  EXPECT_FALSE(THtLineBlock::AnyTabSkipAside());
}

INSTANTIATE_TEST_SUITE_P(Cases, TabRunsFreed,
                         testing::Values(TFreeCase{"WholeTree", true, false}, TFreeCase{"WholeTreeAside", true, true},
                                         TFreeCase{"Subtree", false, false}, TFreeCase{"SubtreeAside", false, true}),
                         [](const testing::TestParamInfo<TFreeCase>& I) { return std::string(I.param.Name); });

TEST(TabRuns, NextTabRunPassesInlineMarks) {
  TTabDocument d(OwnerHtml(u"tab-interval:48px", u"a<span>\t</span>b"));
  THtLineBlock* a = d.Flow()->FirstBlock;
  THtLineBlock* tab = a->NextTabRun();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->Flags.Contains(trfTab));
  EXPECT_FALSE(a->FollowedByTabSkip());
  // The line builder asks the same of a line's last box: a justified line ending before
  // a tab run that goes on is not stretched.
  ASSERT_NE(LineBuilderSeams().EndsBeforeContinuedTab, nullptr);
  EXPECT_FALSE(LineBuilderSeams().EndsBeforeContinuedTab(d.Flow(), a));
  tab->SetTabSkip(2);
  EXPECT_TRUE(a->FollowedByTabSkip());
  EXPECT_TRUE(LineBuilderSeams().EndsBeforeContinuedTab(d.Flow(), a));
  EXPECT_FALSE(LineBuilderSeams().EndsBeforeContinuedTab(d.Flow(), nullptr));
  EXPECT_EQ(a->ClearNextTabSkip(), tab);
  EXPECT_EQ(tab->TabSkip(), 0);
  EXPECT_EQ(tab->NextTabRun(), nullptr);
}

// The pen after a tab run in the breaker's scan, without a tab origin.
TEST(TabRuns, AdjacentTabsStayTwoPixelsApart) {
  TTabDocument d(OwnerHtml(u"tab-interval:48px", u"\tab"));
  TFlow* f = d.Flow();
  TLineBreak k;
  k.Flow = f;
  k.Owner = d.D.Owner();
  SetUpTabRuns(k);
  f->Line = 1;
  f->IndentLine = 0;
  THtLineBlock* tab = d.Tab();
  tab->LogicalWidth = 0;
  for (const float pen : {48.0f, 20.0f}) {
    f->CurX = pen;
    k.PrevTabEnd = 48;
    TabRunInLine(k, tab);
    // At the end of the last tab the pen moves 2 px on, to the next stop.
    EXPECT_FLOAT_EQ(f->CurX, pen == 48 ? 96 : 48) << pen;
    EXPECT_FLOAT_EQ(k.PrevTabEnd, f->CurX) << pen;
  }
}

// One row a line: each block's text ("→" for a tab character) at its left edge.
std::string PlacedLines(TFlow* F) {
  std::string out;
  int32_t line = -1;
  for (const THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) {
    if (b->Line != line) {
      if (line >= 0) out += "\n";
      line = b->Line;
    } else {
      out += " ";
    }
    std::string t;
    for (char16_t c : b->DisplayText()) t += c == u'\t' ? std::string("→") : ElementU8(String(1, c));
    out += t + "@" + std::to_string(int(std::lround(b->Left)));
    if (b == F->LastBlock) break;
  }
  return out;
}

struct TTabLineCase {
  const char* Name;
  const char16_t* Style;
  const char16_t* Text;
  float Width;
  const char* Lines;
};

class TabLines : public testing::TestWithParam<TTabLineCase> {};

TEST_P(TabLines, Table) {
  const TTabLineCase& c = GetParam();
  TBreakDocument d(String(u"<div id=owner style='white-space:pre-wrap;") + c.Style + u"'>" + c.Text + u"</div>");
  d.Break(c.Width);
  EXPECT_EQ(PlacedLines(d.Flow()), c.Lines);
  // A second pass lays the same lines out again.
  d.Break(c.Width);
  EXPECT_EQ(PlacedLines(d.Flow()), c.Lines);
}

const TTabLineCase kTabLineCases[] = {
    {"interval stops", u"tab-interval:48px", u"ab\tc\td", 800, "ab@0 →@16 c@48 →@56 d@96"},
    {"custom stops", u"tab-stops:100px 250px", u"ab\tc\td", 800, "ab@0 →@16 c@100 →@108 d@250"},
    {"right stop", u"tab-stops:right 200px", u"ab\tcdef", 800, "ab@0 →@16 cdef@168"},
    {"adjacent tab runs", u"tab-interval:48px", u"a\t<span>\t</span>b", 800, "a@0 →@8 @48 →@48 @96 b@96"},
    {"tab origin jumps over each character", u"tab-origin:0;tab-stops:100px 200px 300px", u"ab\t\t\tcd", 800,
     "ab@0 →→→@16 cd@300"},
    // The word after three stops does not fit: the tab keeps one stop on the next line,
    // its other two characters stay behind.
    {"tab wrap", u"tab-origin:0;tab-wrap:1px;tab-stops:100px 200px 300px", u"ab\t\t\tcdefgh", 320,
     "ab@0 →→@16\n→@0 cdefgh@100"},
    // Two stops fit before the word: the one left over goes with it.
    {"tab wrap moves the stops left over", u"tab-origin:0;tab-wrap:1px;tab-stops:100px 200px 300px",
     u"ab\t\t\tcdefghijk", 220, "ab@0 →→@16\n→@0 cdefghijk@100"},
    // Centred lines move the whole tab run.
    {"tab wrap centred", u"tab-origin:0;tab-wrap:1px;tab-stops:100px 200px 300px;text-align:center", u"ab\t\t\tcdefgh",
     320, "ab@152\n→→→@86 cdefgh@186"},
    // Text aligned on a right stop past the line's end may run there: the page has room.
    {"right stop past the line's end", u"tab-origin:0;tab-stops:right 300px", u"ab\tcdef gh", 200,
     "ab@0 →@16 cdef@244  @276 gh@284"},
    // Justified, the line before the wrapped tab keeps its space as it is.
    {"tab wrap justified", u"tab-origin:0;tab-wrap:1px;tab-stops:100px 200px 300px;text-align:justify",
     u"a b\t\t\tcdefgh", 320, "a@0  @8 b@16 →→@24\n→@0 cdefgh@100"},
    {"without tab wrap the word moves alone", u"tab-origin:0;tab-stops:100px 200px 300px", u"ab\t\t\tcdefgh", 320,
     "ab@0 →→→@16\ncdefgh@0"},
    // Right to left the stops are measured from the right edge, a left stop's text runs
    // on leftwards from it and a right stop's ends there; a tab stands at the line's
    // level, so the Latin on either side of it is two pieces, the first on the right.
    {"right to left custom stops", u"direction:rtl;tab-stops:100px 250px", u"ab\tc\td", 800,
     "ab@784 →@700 c@692 →@550 d@542"},
    {"right to left right stop", u"direction:rtl;tab-stops:right 200px", u"ab\tcdef", 800, "ab@784 →@632 cdef@600"},
    {"right to left with a tab origin", u"direction:rtl;tab-origin:0;tab-stops:100px right 300px", u"ab\tc\tde", 800,
     "ab@784 →@700 c@692 →@516 de@500"},
    // The first line's indent stands on the right; with a tab origin the stops are
    // measured from the edge, without one from where the line starts.
    {"right to left first-line indent with a tab origin", u"direction:rtl;tab-origin:0;text-indent:40px;tab-stops:100px",
     u"ab\tc", 800, "ab@744 →@700 c@692"},
    {"right to left first-line indent", u"direction:rtl;text-indent:40px;tab-stops:100px", u"ab\tc", 800,
     "ab@744 →@660 c@652"},
};

INSTANTIATE_TEST_SUITE_P(Lines, TabLines, testing::ValuesIn(kTabLineCases), CaseName<TTabLineCase>);

}  // namespace
}  // namespace vyk::tests
