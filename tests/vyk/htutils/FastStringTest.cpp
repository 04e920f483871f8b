/*
 * Checks the two text builders, TFastString for 16-bit units and TFastRawString for bytes. Both
 * append into a linked chain of chunks, and the constructor argument sets the least size of a
 * newly opened chunk. Many tests compare the chain itself through Chunks as well as the text,
 * because searching, trimming, deleting and moving must give the same answer wherever the chunk
 * borders fall.
 */
#include "vyk/htutils/FastString.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "vyk/htutils/FastRawString.h"

namespace vyk {
namespace {

// "capacity/used" of every chunk, so that chunking shows in one readable line.
template <class Builder>
std::string Chunks(const Builder& b) {
  std::string out;
  for (auto* c = b.FirstChunk(); c; c = c->Next) {
    if (!out.empty()) out += ' ';
    out += std::to_string(c->Capacity) + "/" + std::to_string(c->Used);
  }
  return out;
}

TEST(TFastString, NewBuilderIsEmpty) {
  TFastString b(16);
  EXPECT_EQ(b.TotalLength(), 0);
  EXPECT_EQ(b.AsString(), u"");
  EXPECT_EQ(b.LastChar(), u'\0');
  EXPECT_FALSE(b.StartsWith(u"x"));
  EXPECT_FALSE(b.EndsWith(u""));
  EXPECT_EQ(b.PosOf(u"a"), 0);
  // The first chunk exists from the start but has no room until something is added.
  EXPECT_EQ(Chunks(b), "0/0");
}

TEST(TFastString, AppendNeverSplitsAndOpensChunksOfAtLeastDelta) {
  TFastString b(16);
  b.Add(u"abc").Add(u"abcdefghijklmnopqrst");
  // The 20 units do not fit in the 13 left, so they go whole into a new chunk of max(16, 20) = 20,
  // and the 13 stay unused.
  EXPECT_EQ(Chunks(b), "16/3 20/20");
  EXPECT_EQ(b.AsString(), u"abcabcdefghijklmnopqrst");
  EXPECT_EQ(b.TotalLength(), 23);
  b.AddChar(u'!').Add2Char(u'<', u'>').AddSpaces(3).Add(u"", 0).Add(u"xyz", 2);
  // The chunk of 20 is full, so the next one has the least size of 16 and takes 1 + 2 + 3 + 2 = 8
  // units. The empty Add changes nothing.
  EXPECT_EQ(Chunks(b), "16/3 20/20 16/8");
  EXPECT_EQ(b.AsString(), u"abcabcdefghijklmnopqrst!<>   xy");
  EXPECT_EQ(b.LastChar(), u'y');
}

// Each chunk is handed over in order and the chain is left as ClearandLeaveSpace
// leaves it (the first chunk's room kept), ready for more; a Take that raises still
// lets every chunk go (the leak checker of the sanitizer build sees it).
TEST(TFastString, TakeChunksHandsOverEachChunkAndLeavesTheFirstsRoom) {
  TFastString b(16);
  b.Add(u"abc").Add(u"abcdefghijklmnopqrst").Add(u"xyz");
  std::u16string taken;
  std::vector<int32_t> sizes;
  b.TakeChunks([&](const char16_t* Units, int32_t Count) {
    taken.append(Units, static_cast<size_t>(Count));
    sizes.push_back(Count);
  });
  EXPECT_EQ(taken, u"abcabcdefghijklmnopqrstxyz");
  EXPECT_EQ(sizes, (std::vector<int32_t>{3, 20, 3}));
  EXPECT_EQ(Chunks(b), "16/0");
  EXPECT_EQ(b.TotalLength(), 0);
  b.Add(u"again");
  EXPECT_EQ(b.AsString(), u"again");
  EXPECT_EQ(Chunks(b), "16/5");

  TFastRawString r(4);
  r.Add("ab").Add("cdefgh").Add("ij");
  int calls = 0;
  // The callback raises on the second of the chunks, so the third is not handed over, yet the
  // builder must end up empty and usable.
  EXPECT_THROW(r.TakeChunks([&](const char*, int32_t) {
    if (++calls == 2) throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(r.TotalLength(), 0);
  r.Add("k");
  EXPECT_EQ(r.AsString(), "k");
}

TEST(TFastString, WritesIntegers) {
  // 4294967301 is 2^32 + 5 and would come out as 5 if cut to 32 bits. INT64_MIN has no positive
  // counterpart in int64_t, so a plain negation before writing the digits would overflow.
  const std::pair<int64_t, const char16_t*> cases[] = {
      {0, u"0"},   {7, u"7"},       {10, u"10"},   {99, u"99"},   {100, u"100"},
      {-42, u"-42"}, {4294967301LL, u"4294967301"}, {INT64_MAX, u"9223372036854775807"},
      {INT64_MIN, u"-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) {
    TFastString b(8);
    b.Add(value);
    EXPECT_EQ(b.AsString(), text);
  }
}

struct FloatCase {
  double Value;
  int64_t Digits;
  bool Zero;
  const char16_t* Expected;
};

TEST(TFastString, WritesFloatsWithPointAndHalfEven) {
  // Ties go to the even digit: 12.5 gives 12 but 13.5 gives 14, and 0.125 gives .12 but 0.375
  // gives .38, all exact in binary. Trailing zeros are dropped, and Zero decides whether a 0
  // stands before the point. A value that rounds away entirely is still written as 0.
  const FloatCase cases[] = {
      {3.14159, 2, false, u"3.14"}, {0.5, 4, false, u".5"},     {0.5, 4, true, u"0.5"},
      {-0.25, 4, false, u"-.25"},   {2.5, 3, false, u"2.5"},    {1.99999, 4, false, u"2"},
      {12.5, 0, false, u"12"},      {13.5, 0, false, u"14"},    {0.00006, 4, false, u".0001"},
      {0.00004, 4, false, u"0"},    {-0.5, 4, true, u"-0.5"},   {7, 4, false, u"7"},
      {2.00004, 4, false, u"2"},    {0.125, 2, false, u".12"},  {0.375, 2, false, u".38"},
      {-12.3456, 2, false, u"-12.35"}, {1.5, 9, false, u"1.5"},
  };
  for (const auto& c : cases) {
    TFastString b(64);
    b.Add(c.Value, c.Digits, c.Zero);
    EXPECT_EQ(b.AsString(), c.Expected) << c.Value << " digits " << c.Digits;
  }
}

TEST(TFastString, EscapesJSON) {
  TFastString b(64);
  b.AddJSON(u"a\nb\rc\x1F\"/\\\b\t\f\x01\x7F\u00E9\u20AC");
  EXPECT_EQ(b.AsString(), u"a\\nb\\rc\\u001F\\\"\\/\\\\\\b\\t\\u000C\\u0001\x7F\u00E9\u20AC");
}

TEST(TFastString, JSONContinuesInNewChunksWhenEscapesOverflow) {
  TFastString b(4);
  b.Add(u"ab");
  // Reserves 5 (does not fit: new chunk of 5), then escapes overflow into chunks of 6.
  b.AddJSON(u"x\n\n\ny");
  EXPECT_EQ(b.AsString(), u"abx\\n\\n\\ny");
  // The x and two escapes fill the chunk of 5. The third escape needs two units, so it opens the
  // next chunk and y follows it, 3 in all.
  EXPECT_EQ(Chunks(b), "4/2 5/5 6/3");
}

TEST(TFastString, PrependPutsTextFirst) {
  TFastString b(8);
  b.Add(u"world");
  b.Prepend(u"hello ");
  EXPECT_EQ(b.AsString(), u"hello world");
  // The new front chunk is exactly as large as its text, while the old one stays the tail, so the
  // next Add still uses its spare room.
  EXPECT_EQ(Chunks(b), "6/6 8/5");
  b.Add(u"!");
  EXPECT_EQ(b.AsString(), u"hello world!");
  EXPECT_EQ(b.TotalLength(), 12);
  EXPECT_TRUE(b.StartsWith(u"hello w"));
  EXPECT_TRUE(b.EndsWith(u"o world!"));
}

TEST(TFastString, GrabCopiesSmallSourcesAndMovesLargeOnes) {
  TFastString target(8);
  target.Add(u"12");
  TFastString small(100);
  // Length alone does not decide: these 10 units lie in one chunk of 100 and are copied, leaving
  // the source as it was, while the 7 units below fill two chunks of 4 and are moved, leaving the
  // source empty.
  small.Add(u"0123456789");
  target.Grab(small);
  EXPECT_EQ(target.AsString(), u"120123456789");
  EXPECT_EQ(small.AsString(), u"0123456789");

  TFastString big(4);
  big.Add(u"abcd").Add(u"efg");
  target.Grab(big);
  EXPECT_EQ(target.AsString(), u"120123456789abcdefg");
  EXPECT_EQ(target.TotalLength(), 19);
  EXPECT_EQ(big.TotalLength(), 0);
  EXPECT_EQ(big.AsString(), u"");
  big.Add(u"again");
  EXPECT_EQ(big.AsString(), u"again");
  // Appending after the move shows that the target's tail now is the last chunk it took over.
  target.Add(u"!");
  EXPECT_EQ(target.AsString(), u"120123456789abcdefg!");
}

TEST(TFastString, DeleteFromEndShrinksTailOrRebuilds) {
  TFastString b(4);
  b.Add(u"abcd").Add(u"ef");
  b.DeletefromEnd(1);
  EXPECT_EQ(b.AsString(), u"abcde");
  // The tail holds one unit, so removing three reaches into the chunk before it and leaves a
  // single chunk with ab. Asking for more than the text holds empties the builder.
  b.DeletefromEnd(3);
  EXPECT_EQ(b.AsString(), u"ab");
  EXPECT_EQ(Chunks(b), "4/2");
  b.DeletefromEnd(10);
  EXPECT_EQ(b.AsString(), u"");
  EXPECT_EQ(b.TotalLength(), 0);
}

TEST(TFastString, TrimsReachIntoEarlierChunks) {
  TFastString spaces(3);
  // The three spaces do not fit beside x and the tab, so the trim must empty a whole chunk and go
  // on in the one before. TrimTrailingSpaces stops at the tab, TrimTrailingBlanks takes it too.
  spaces.Add(u"x\t").Add(u"   ");
  EXPECT_EQ(Chunks(spaces), "3/2 3/3");
  spaces.TrimTrailingSpaces();
  EXPECT_EQ(spaces.AsString(), u"x\t");

  TFastString blanks(3);
  blanks.Add(u"x\t").Add(u"   ");
  blanks.TrimTrailingBlanks();
  EXPECT_EQ(blanks.AsString(), u"x");

  TFastString inTail(16);
  inTail.Add(u"ab \r\n");
  inTail.TrimTrailingBlanks();
  EXPECT_EQ(inTail.AsString(), u"ab");
}

TEST(TFastString, PosOfFindsTextAcrossAnyNumberOfChunks) {
  TFastString b(2);
  b.Add(u"ab").Add(u"cd").Add(u"ef").Add(u"gh");
  EXPECT_EQ(Chunks(b), "2/2 2/2 2/2 2/2");
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(b.PosOf(u"a"), 1);
  EXPECT_EQ(b.PosOf(u"bc"), 2);
  EXPECT_EQ(b.PosOf(u"bcdefg"), 2);  // spans four chunks
  EXPECT_EQ(b.PosOf(u"abcdefgh"), 1);
  EXPECT_EQ(b.PosOf(u"gh"), 7);
  EXPECT_EQ(b.PosOf(u"ghi"), 0);
  EXPECT_EQ(b.PosOf(u"ce"), 0);
  EXPECT_EQ(b.PosOf(u"abcdefghi"), 0);
  TFastString repeats(3);
  repeats.Add(u"aab").Add(u"aab").Add(u"aac");
  // The match tried at 1 fails on its sixth unit, b against c. The search has to go back and start
  // inside the text already compared to find the one at 4.
  EXPECT_EQ(repeats.PosOf(u"aabaac"), 4);
}

TEST(TFastString, StartsAndEndsWithAcrossChunks) {
  TFastString b(2);
  b.Add(u"ab").Add(u"cd").Add(u"ef");
  EXPECT_TRUE(b.StartsWith(u"abcde"));
  EXPECT_FALSE(b.StartsWith(u"abcdeg"));
  // An empty prefix is refused but an empty suffix is accepted here, though on a builder without
  // text EndsWith refuses it as well.
  EXPECT_FALSE(b.StartsWith(u""));
  EXPECT_TRUE(b.EndsWith(u"bcdef"));
  EXPECT_TRUE(b.EndsWith(u""));
  EXPECT_FALSE(b.EndsWith(u"xabcdef"));
}

TEST(TFastString, ToStringFromSavetoBufferAndStream) {
  TFastString b(3);
  b.Add(u"abc").Add(u"def");
  String s;
  // The start counts from 1, so 3 skips two units. 0 gives the whole text, and a start past the
  // end empties the string.
  b.ToStringFrom(s, 3);
  EXPECT_EQ(s, u"cdef");
  b.ToStringFrom(s, 5);
  EXPECT_EQ(s, u"ef");
  b.ToStringFrom(s, 0);
  EXPECT_EQ(s, u"abcdef");
  b.ToStringFrom(s, 9);
  EXPECT_EQ(s, u"");
  // Exactly six units, so SavetoBuffer must not write a terminator.
  char16_t buffer[6];
  b.SavetoBuffer(buffer);
  EXPECT_EQ(String(buffer, 6), u"abcdef");
  std::ostringstream out;
  b.SavetoStream(out);
  // The stream gets two bytes for each unit, low byte first.
  EXPECT_EQ(out.str(), std::string("a\0b\0c\0d\0e\0f\0", 12));
}

TEST(TFastString, ClearAndClearLeavingSpace) {
  TFastString b(4);
  b.Add(u"abcd").Add(u"efgh");
  b.ClearandLeaveSpace();
  // The first chunk keeps its room of 4 and the second is gone, whereas Clear below gives up the
  // first one's room too.
  EXPECT_EQ(Chunks(b), "4/0");
  b.Add(u"xy");
  EXPECT_EQ(b.AsString(), u"xy");
  b.Clear();
  EXPECT_EQ(Chunks(b), "0/0");
  b.Add(u"z");
  EXPECT_EQ(Chunks(b), "4/1");
}

TEST(TFastRawString, AppendsBytesIntegersAndUTF8) {
  TFastRawString b(4);
  b.Add("ab").AddChar('c').Add2Char('d', 'e').AddSpaces(2).AddInt(-2147483647).AddInt(5);
  EXPECT_EQ(b.AsString(), "abcde  -21474836475");
  EXPECT_TRUE(b.StartsWith("abc"));
  EXPECT_EQ(b.PosOf("de  -2"), 4);

  // A surrogate without its partner, whether lead or trail, in the middle or at the end, becomes
  // EF BF BD, the bytes of U+FFFD. A proper pair becomes one sequence of four bytes.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"a\u20AC", "a\xE2\x82\xAC"},
      {String(u"\xD800x"), "\xEF\xBF\xBDx"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {String(u"\xDC00"), "\xEF\xBF\xBD"},
      {String(u"a\xD800"), "a\xEF\xBF\xBD"},
      {u"ab\u00E9", "ab\xC3\xA9"},
  };
  for (const auto& [text, bytes] : cases) {
    TFastRawString r(4);
    r.AddUTF8(text);
    EXPECT_EQ(r.AsString(), bytes);
    const auto asBytes = r.AsBytes();
    EXPECT_EQ(std::string(asBytes.begin(), asBytes.end()), bytes);
  }
}

}  // namespace
}  // namespace vyk
