// The position look-ups over the text blocks of a Word document.
#include <gtest/gtest.h>

#include "vyk/htoffice/word/WordText.h"

namespace tests::word {
namespace {

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

// "abcd" as 8-bit bytes 100..103, then "efgh" as UTF-16 bytes 200..207.
vyk::TWordText TwoPieces() {
  vyk::TWordText text;
  text.AddBlock(100, 103, 0, u"abcd", true, 0, -1);
  text.AddBlock(200, 207, 4, u"efgh", false, 0, -1);
  return text;
}

TEST(WordText, BlocksKeepTheirOrderAndLengths) {
  vyk::TWordText text;
  text.AddBlock(200, 207, 4, u"efgh", false, 0, -1);
  text.AddBlock(100, 103, 0, u"abcd", true, 0, -1);
  ASSERT_EQ(text.Blocks.size(), 2u);
  EXPECT_EQ(text.Blocks[0]->FcStart, 100);
  EXPECT_EQ(text.Blocks[0]->Length, 4);
  EXPECT_EQ(text.Blocks[1]->Length, 4);
  EXPECT_EQ(text.Blocks[1]->Shift, 1);
  // CP order stays the order of adding.
  EXPECT_EQ(text.First->FcStart, 200);
  EXPECT_EQ(text.First->Next, text.Last);
  text.DisposeBlocks();
  EXPECT_TRUE(text.Blocks.empty());
  EXPECT_EQ(text.First, nullptr);
}

TEST(WordText, AppendedBlocksSortLikeBlocksAddedOneByOne) {
  // FcEnd values with ties, in an order that makes every kind of insertion.
  const int32_t ends[] = {50, 10, 50, 30, 10, 70, 30, 50, 5, 70};
  vyk::TWordText added;
  vyk::TWordText appended;
  for (int32_t i = 0; i < 10; ++i) {
    added.AddBlock(i, ends[i], i, u"", true, 0, 0);
    appended.AppendBlock(i, ends[i], i, u"", true, 0, 0);
  }
  appended.SortBlocks();
  std::string one, other;
  for (size_t i = 0; i < 10; ++i) {
    one += std::to_string(added.Blocks[i]->FcStart) + " ";
    other += std::to_string(appended.Blocks[i]->FcStart) + " ";
  }
  // Sorted by FcEnd, the later of equal ones first.
  EXPECT_EQ(one, "8 4 1 6 3 7 2 0 9 5 ");
  EXPECT_EQ(other, one);
  // Both keep the adding order in their links.
  EXPECT_EQ(appended.First->FcStart, 0);
  EXPECT_EQ(appended.First->Next->FcStart, 1);
  EXPECT_EQ(appended.Last->FcStart, 9);
}

TEST(WordText, FcToCp) {
  const vyk::TWordText text = TwoPieces();
  EXPECT_EQ(text.FcToCp(100), 1);
  EXPECT_EQ(text.FcToCp(103), 4);
  EXPECT_EQ(text.FcToCp(200), 5);
  EXPECT_EQ(text.FcToCp(206), 8);
}

TEST(WordText, TextByFcAndByCp) {
  const vyk::TWordText text = TwoPieces();
  EXPECT_EQ(Utf8(text.TextByFc(101, 102)), "bc");
  EXPECT_EQ(Utf8(text.TextByFc(0, 103)), "abcd");
  EXPECT_EQ(Utf8(text.TextByFc(102, 203)), "cdef");
  EXPECT_EQ(Utf8(text.TextByFc(300, 400)), "");
  EXPECT_EQ(Utf8(text.TextByCp(2, 3)), "bc");
  EXPECT_EQ(Utf8(text.TextByCp(3, 6)), "cdef");
  EXPECT_EQ(Utf8(text.TextByCp(1, 8)), "abcdefgh");
  EXPECT_EQ(Utf8(text.TextByCp(9, 12)), "");
}

TEST(WordText, FcRangeToCpSkipsAHoleBeforeABlock) {
  const vyk::TWordText text = TwoPieces();
  int32_t from = 0;
  int32_t to = 0;
  ASSERT_TRUE(text.FcRangeToCp(101, 202, from, to));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 6);
  // Starting in the hole between the pieces: from the second block's start.
  ASSERT_TRUE(text.FcRangeToCp(150, 203, from, to));
  EXPECT_EQ(from, 5);
  EXPECT_EQ(to, 6);
  EXPECT_FALSE(text.FcRangeToCp(150, 160, from, to));
}

// A range that ends before it starts, as a damaged note table gives: no characters, and
// no look before the first block (it read the heap in front of the block list).
TEST(WordText, FcRangeToCpOfAReversedRangeHoldsNothing) {
  const vyk::TWordText text = TwoPieces();
  int32_t from = -7;
  int32_t to = -7;
  const struct {
    int32_t From, To;
  } cases[] = {{101, 50}, {101, 100}, {100, 99}, {203, 201}, {250, 150}, {0, -1}};
  for (const auto& c : cases) {
    EXPECT_FALSE(text.FcRangeToCp(c.From, c.To, from, to)) << c.From << ".." << c.To;
    EXPECT_EQ(from, -7);
  }
  // One FC is a range of one character.
  ASSERT_TRUE(text.FcRangeToCp(101, 101, from, to));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 2);
}

// A fast-saved file: the second piece in CP order lies at lower FCs than the first.
TEST(WordText, CpsFollowThePiecesNotTheirFcs) {
  vyk::TWordText text;
  text.AddBlock(200, 203, 0, u"abcd", true, 0, -1);
  text.AddBlock(100, 103, 4, u"efgh", true, 0, -1);
  EXPECT_EQ(text.FcToCp(200), 1);
  EXPECT_EQ(text.FcToCp(203), 4);
  EXPECT_EQ(text.FcToCp(100), 5);
  EXPECT_EQ(text.FcToCp(103), 8);
  EXPECT_EQ(text.FcToCp(500), 8);
  EXPECT_EQ(Utf8(text.TextByCp(3, 6)), "cdef");
  EXPECT_EQ(Utf8(text.TextByCp(5, 8)), "efgh");
  int32_t from = 0;
  int32_t to = 0;
  ASSERT_TRUE(text.FcRangeToCp(101, 102, from, to));
  EXPECT_EQ(from, 6);
  EXPECT_EQ(to, 7);
  ASSERT_TRUE(text.FcRangeToCp(201, 203, from, to));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 4);
}

}  // namespace
}  // namespace tests::word
