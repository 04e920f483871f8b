// Columns and vertical writing of finished lines: lines broken one column wide move into
// columns of equal height, a break-after: column element ends its column, balancing
// fills columns greedily within a room, and vertical writing turns the lines (the first
// line of vertical-rl at the largest x).
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

// Each line's first shown text at its block's position: "text@left,top", one a row.
std::string LinePlaces(TFlow* F) {
  std::string out;
  int32_t line = -1;
  for (const THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) {
    if (b->Line != line && b->IsText() && !b->IsLineBreak() && !b->Flags.Contains(trfHidden)) {
      line = b->Line;
      out += ElementU8(b->DisplayText()) + "@" + std::to_string(int(std::lround(b->Left))) + "," +
             std::to_string(int(std::lround(b->Top))) + "\n";
    }
    if (b == F->LastBlock) break;
  }
  return out;
}

String Lines(int32_t N) {
  String s;
  for (int32_t i = 0; i < N; ++i) s += String(i ? u"<br>" : u"") + char16_t(u'a' + i);
  return s;
}

struct TColumnCase {
  const char* Name;
  String Html;
  float Width;
  const char* Places;
  float Bottom;
};

class Columns : public testing::TestWithParam<TColumnCase> {};

TEST_P(Columns, Table) {
  const TColumnCase& c = GetParam();
  TBreakDocument d(c.Html);
  d.Break(c.Width, u"owner", true);
  EXPECT_EQ(LinePlaces(d.Flow()), c.Places);
  EXPECT_FLOAT_EQ(d.Flow()->ContentBottom, c.Bottom);
}

// Columns 100 px wide 16 px apart: the second starts at 116.
const String kTwo = u"<div id=owner style='column-count:2;column-gap:16px'>";
const TColumnCase kColumnCases[] = {
    {"ten lines in two columns", kTwo + Lines(10) + u"</div>", 216,
     "a@0,0\nb@0,20\nc@0,40\nd@0,60\ne@0,80\nf@116,0\ng@116,20\nh@116,40\ni@116,60\nj@116,80\n", 100},
    {"odd count", kTwo + Lines(5) + u"</div>", 216, "a@0,0\nb@0,20\nc@0,40\nd@116,0\ne@116,20\n", 60},
    // (320 - 2 x 10) / 3 = 100 px a column.
    {"three columns", u"<div id=owner style='column-count:3;column-gap:10px'>" + Lines(6) + u"</div>", 320,
     "a@0,0\nb@0,20\nc@110,0\nd@110,20\ne@220,0\nf@220,20\n", 40},
    // Without the break, c would start the second column.
    {"break-after column ends the first column",
     kTwo + u"<p style='margin:0;break-after:column'>a</p>b<br>c<br>d</div>", 216, "b@116,0\nc@116,20\nd@116,40\n", 60},
    {"inline block breaks after column",
     kTwo + u"a<b style='display:inline-block;break-after:column'>b</b>c<br>d</div>", 216, "a@0,0\nc@116,0\nd@116,20\n",
     40},
    {"one column stays", u"<div id=owner>" + Lines(3) + u"</div>", 216, "a@0,0\nb@0,20\nc@0,40\n", 60},
};

INSTANTIATE_TEST_SUITE_P(Columns, Columns, testing::ValuesIn(kColumnCases), CaseName<TColumnCase>);

TEST(Columns, BlockBrokenOneColumnWide) {
  TBreakDocument d(kTwo + u"ab cd ef gh ij kl mn op qr st uv wx</div>");
  d.Break(216, u"owner", true);
  // 100 px a column: four words of 24 px a line (the last space hangs).
  for (int32_t i = 0; i < d.Flow()->LineCount(); ++i) EXPECT_LE(d.Flow()->Lines[size_t(i)].Width, 100) << i;
  EXPECT_EQ(d.Flow()->LineCount(), 3);
}

TEST(Columns, BlockBoxesMoveWithTheirLines) {
  // Four lines, two a column: the box of c moves into the second column with its line.
  TBreakDocument d(kTwo + u"a<br>b<div id=k>c</div>d</div>");
  d.Break(216, u"owner", true);
  EXPECT_EQ(LinePlaces(d.Flow()), "a@0,0\nb@0,20\nd@116,20\n");
  EXPECT_FLOAT_EQ(d.Doc.ById(u"k")->OuterRect.Left, 116);
  EXPECT_FLOAT_EQ(d.Doc.ById(u"k")->OuterRect.Top, 0);
}

// Moves the lines (20 px each) back into one stack, as the line breaker left them.
void Restack(TFlow* F) {
  for (int32_t i = 0; i < F->LineCount(); ++i) {
    THtLineInfo& li = F->Lines[size_t(i)];
    F->MoveLineBlocks(i, -float(li.LeftOffset), float(i) * 20 - li.Y);
    li.LeftOffset = 0;
    li.Y = float(i) * 20;
  }
}

TEST(Columns, BalanceFillsColumnsWithinTheRoom) {
  TBreakDocument d(kTwo + Lines(6) + u"</div>");
  d.Break(216, u"owner", true);
  TFlow* f = d.Flow();
  // Back into one stack, then balanced: three lines a column.
  Restack(f);
  float bottom = -1;
  EXPECT_FALSE(f->BalanceColumns(0, 5, 40, bottom));
  EXPECT_FLOAT_EQ(bottom, 0);
  EXPECT_FALSE(f->BalanceColumns(3, 2, 100, bottom));
  EXPECT_FALSE(f->BalanceColumns(0, 6, 100, bottom));
  ASSERT_TRUE(f->BalanceColumns(0, 5, 60, bottom));
  EXPECT_FLOAT_EQ(bottom, 60);
  EXPECT_EQ(LinePlaces(f), "a@0,0\nb@0,20\nc@0,40\nd@116,0\ne@116,20\nf@116,40\n");
}

// Paged: lines recorded in column bands move side by side, each band up to its segment's
// top; a print range without block lines is left to the unpaged distribution.
TEST(Columns, PagedBandsPlacedSideBySide) {
  TBreakDocument d(kTwo + u"a<br>b<div id=k>c</div>d<br>e<br>f</div>");
  d.Break(216, u"owner", true);
  TFlow* f = d.Flow();
  ASSERT_EQ(f->LineCount(), 6);
  Restack(f);
  d.Doc.Doc->Paged = true;
  d.Owner()->SetFlag(efCompletelyDrawn, false, false, false, nullptr);
  f->FirstBlocktoPrint = f->FirstBlock;
  f->LastBlocktoPrint = nullptr;
  // a, b and the box in band 0; d and e in band 1; f opens a new segment below.
  const int32_t bands[] = {0, 0, 0, 1, 1, 0};
  const int32_t segs[] = {0, 0, 0, 0, 0, 1};
  for (int32_t i = 0; i < 6; ++i) {
    f->Lines[size_t(i)].Band = bands[i];
    f->Lines[size_t(i)].Seg = segs[i];
  }
  ASSERT_TRUE(f->PlacePagedColumns());
  EXPECT_EQ(LinePlaces(f), "a@0,0\nb@0,20\nd@116,0\ne@116,20\nf@0,100\n");
  EXPECT_FLOAT_EQ(f->ContentBottom, 120);
  EXPECT_FLOAT_EQ(f->ContentRect.Bottom, 120);

  TBreakDocument plain(kTwo + Lines(4) + u"</div>");
  plain.Break(216, u"owner", true);
  plain.Doc.Doc->Paged = true;
  plain.Flow()->FirstBlocktoPrint = plain.Flow()->FirstBlock;
  plain.Flow()->LastBlocktoPrint = nullptr;
  EXPECT_FALSE(plain.Flow()->PlacePagedColumns());
}

struct TVerticalCase {
  const char* Name;
  const char16_t* Mode;
  const char* Places;
};

class VerticalWriting : public testing::TestWithParam<TVerticalCase> {};

TEST_P(VerticalWriting, Table) {
  const TVerticalCase& c = GetParam();
  TBreakDocument d(String(u"<div id=owner style='writing-mode:") + c.Mode + u"'>ab cd ef</div>");
  d.Break(24, u"owner", true);
  TElement* o = d.Owner();
  // The lines run down a column 24 px tall.
  o->InnerHeight = 24;
  TFlow* f = d.Flow();
  for (THtLineBlock* r = f->FirstBlock; r; r = r->NextBlock()) {
    if (r->LogicalWidth < 0 && r->HangMark) r->LogicalWidth = -r->LogicalWidth;
    r->HangMark = false;
    if (r == f->LastBlock) break;
  }
  f->Line = 0;
  f->Lines.assign(1, THtLineInfo());
  f->CalcLines();
  EXPECT_EQ(LinePlaces(f), c.Places);
  // The owner's sizes trade places: as wide as its lines stack, as tall as the longest.
  EXPECT_FLOAT_EQ(o->InnerWidth, 60);
  EXPECT_FLOAT_EQ(o->InnerHeight, 16);
  EXPECT_EQ(f->ContentWidth, 60);
  EXPECT_FLOAT_EQ(f->ContentBottom, 16);
}

const TVerticalCase kVerticalCases[] = {
    // Lines 20 px apart: the first line of vertical-rl at the right, x 40.
    {"vertical-rl", u"vertical-rl", "ab@40,0\ncd@20,0\nef@0,0\n"},
    {"vertical-lr", u"vertical-lr", "ab@0,0\ncd@20,0\nef@40,0\n"},
};

INSTANTIATE_TEST_SUITE_P(Modes, VerticalWriting, testing::ValuesIn(kVerticalCases), CaseName<TVerticalCase>);

// Whole documents laid out: a two-column box and a vertical-rl box.
TEST(ColumnsDocument, TwoColumnsSideBySide) {
  TTextRunsDocument d(u"<body style='margin:0'><div id=owner style='width:216px;column-count:2;column-gap:16px'>" +
                      Lines(6) + u"</div><p id=after style='margin:0'>zz</p></body>");
  d.Doc.Doc->CalcSize(400, 400);
  EXPECT_EQ(LinePlaces(d.Flow()), "a@0,0\nb@0,20\nc@0,40\nd@116,0\ne@116,20\nf@116,40\n");
  // The box is as tall as one column.
  EXPECT_FLOAT_EQ(d.Doc.ById(u"after")->OuterRect.Top, 60);
}

// Paged: lines of text fill the first column to the page bottom, then the second; the
// last page balances what is left. Per page, the lines in the left and the right column.
TEST(ColumnsDocument, PagedTextFillsEveryColumnOfAPage) {
  struct TCase {
    int32_t Lines;
    std::vector<std::string> Pages;
  };
  // 258 px of page hold 12 lines of 20 px a column.
  const TCase cases[] = {{24, {"12+12"}}, {30, {"12+12", "3+3"}}, {8, {"4+4"}}};
  for (const TCase& c : cases) {
    TPagedDocument doc(u"<body style='margin:0; line-height:20px'><div style='width:216px;column-count:2;column-gap:16px'>" +
                       Lines(c.Lines) + u"</div></body>");
    doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    std::vector<std::string> pages;
    for (int32_t i = 0; i < doc.Canvas.PageCount(); ++i) {
      int32_t left = 0, right = 0;
      auto* page = dynamic_cast<THtPageMeta*>(doc.Canvas.GetPage(i));
      for (int32_t j = 0; page && j < page->Meta->Count(); ++j)
        if (auto* t = dynamic_cast<THtMetaTextRec*>(page->Meta->GetRec(j))) ++(t->R.Left < 100 ? left : right);
      pages.push_back(std::to_string(left) + "+" + std::to_string(right));
    }
    EXPECT_EQ(pages, c.Pages) << c.Lines;
  }
}

TEST(ColumnsDocument, VerticalRightToLeftStartsAtTheRight) {
  TTextRunsDocument d(
      u"<body style='margin:0'><div id=owner style='writing-mode:vertical-rl;height:24px'>ab cd "
      u"ef</div></body>");
  d.Doc.Doc->CalcSize(400, 400);
  TFlow* f = d.Flow();
  ASSERT_EQ(f->LineCount(), 3);
  const std::string places = LinePlaces(f);
  EXPECT_EQ(places, "ab@40,0\ncd@20,0\nef@0,0\n");
}

}  // namespace
}  // namespace vyk::tests
