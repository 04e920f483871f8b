// Justification: free room shared by space width or by character count, overflow
// tolerances, trailing spaces, and lines without spaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/text/LineFixture.h"
#include "vyk/htmldraw/text/LineSize.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk::tests {
namespace {

// Pieces of a justified line: a word of width W ("w40"), a space run of width W and
// Count characters ("s8x1"), a trailing blank space ("t8"), an inline end mark ("e6").
struct TPiece {
  char Kind;
  float Width;
  int32_t Count = 1;
};

// Builds a justified, not-last line of Pieces in LineSpace px; the widths after.
std::string Justified(std::vector<TPiece> Pieces, float LineSpace, float WordSpacing = 0) {
  TLineFixture f(u"<div id=owner style='text-align:justify'>ab cd<span id=s>ef</span></div>");
  f.Text()->TextStyle.Set(&THtTextStyle::WordSpacing, WordSpacing);
  std::vector<THtLineBlock*> blocks;
  for (const TPiece& p : Pieces) {
    THtLineBlock* b = nullptr;
    if (p.Kind == 'w') b = f.Block(nullptr, p.Width, kLineWord);
    if (p.Kind == 's' || p.Kind == 't') b = f.Block(nullptr, p.Width, kLineSpace);
    if (p.Kind == 's') b->Flags.Exclude(trfBlank);
    if (p.Kind == 'e') b = f.Block(f.ById(u"s"), p.Width, {trfInlineEnd});
    b->Count = p.Count;
    blocks.push_back(b);
  }
  THtLineBlock* prev = nullptr;
  for (THtLineBlock* b : blocks) {
    if (prev) prev->SetNextBlock(b);
    prev = b;
  }
  f.Flow->FirstBlock = blocks.front();
  f.Flow->LastBlock = blocks.back();
  THtLineSize ls;
  for (THtLineBlock* b : blocks) f.Flow->AddToLineSize(f.Flow->CurrentLine(), b, ls);
  f.Flow->CalcCurrentLine(blocks.front(), blocks.back(), ls, LineSpace, 0, false, false);
  std::string out;
  for (THtLineBlock* b : blocks) out += (out.empty() ? "" : " ") + RunNumber(b->LogicalWidth);
  return out;
}

TEST(Justify, FreeRoomGoesToTheSpaces) {
  struct TCase {
    const char* Name;
    std::vector<TPiece> Pieces;
    float LineSpace;
    const char* Widths;
  } cases[] = {
      // Same width a character: each space grows by the same factor, 64 px shared.
      {"by width", {{'w', 40}, {'s', 8}, {'w', 40}, {'s', 8}, {'w', 40}}, 200, "40 40 40 40 40"},
      {"by width, two-character space", {{'w', 40}, {'s', 16, 2}, {'w', 40}, {'s', 8}, {'w', 40}}, 204,
       "40 56 40 28 40"},
      // Two fonts (8 and 12 px spaces): shared by character count, 60 px each.
      {"two fonts", {{'w', 40}, {'s', 8}, {'w', 40}, {'s', 12}, {'w', 40}}, 260, "40 68 40 72 40"},
      // Overflowing by more than 1 px: not compressed.
      {"overflow 2 px", {{'w', 40}, {'s', 8}, {'w', 40}, {'s', 8}, {'w', 40}}, 134, "40 8 40 8 40"},
      // Overflowing by less than 1 px: compressed.
      {"overflow 0.8 px", {{'w', 40}, {'s', 8}, {'w', 40}, {'s', 8}, {'w', 40}}, 135.2f, "40 7.6 40 7.6 40"},
      // A trailing blank space neither counts nor grows.
      {"trailing space", {{'w', 40}, {'s', 8}, {'w', 40}, {'t', 8}}, 100, "40 20 40 8"},
      // No space runs: nothing changes.
      {"no spaces", {{'w', 40}, {'w', 40}}, 200, "40 40"},
      // A padded end mark ending the line keeps its room: the spaces fill up to it.
      {"end mark", {{'w', 40}, {'s', 8}, {'w', 40}, {'e', 6}}, 100, "40 14 40 6"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Justified(c.Pieces, c.LineSpace), c.Widths) << c.Name;
}

TEST(Justify, WordSpacingSharesByCountAndLeavesOverflowAlone) {
  EXPECT_EQ(Justified({{'w', 40}, {'s', 8}, {'w', 40}, {'s', 16, 2}, {'w', 40}}, 174, 2), "40 18 40 36 40");
  EXPECT_EQ(Justified({{'w', 40}, {'s', 8}, {'w', 40}, {'s', 8}, {'w', 40}}, 130, 2), "40 8 40 8 40");
}

TEST(Justify, LineEndsAtTheRoomsEnd) {
  TLineFixture f(u"<div id=owner style='text-align:justify'>ab cd ef</div>");
  THtLineBlock* a = f.Block(nullptr, 24, kLineWord);
  THtLineBlock* s1 = f.Block(nullptr, 8, kLineSpace);
  THtLineBlock* b = f.Block(nullptr, 24, kLineWord);
  THtLineBlock* s2 = f.Block(nullptr, 8, kLineSpace);
  THtLineBlock* c = f.Block(nullptr, 24, kLineWord);
  for (THtLineBlock* x : {s1, s2}) x->Count = 1;
  f.Chain({a, s1, b, s2, c});
  THtLineSize ls;
  f.Flow->CalcCurrentLine(a, c, ls, 150, 0, false, false);
  EXPECT_EQ(c->Left + c->LogicalWidth, 150);
  EXPECT_EQ(b->Left, 63);
}

}  // namespace
}  // namespace vyk::tests
