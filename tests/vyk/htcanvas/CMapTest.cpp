#include "vyk/htcanvas/CMap.h"

#include <gtest/gtest.h>

#include <random>

#include "vyk/htcanvas/BaseFont.h"

namespace vyk {
namespace {

TEST(CMap, DirectTableAfterSort) {
  THtCMap map;
  map.AddRec(0x20, 0x7E, 0x20, u"", u"");
  map.Sort();
  EXPECT_EQ(map.MapLow(), 0x20u);
  EXPECT_EQ(map.MapHi(), 0x7Fu);
  EXPECT_EQ(map.Decode(0x41), 0x41u);
  EXPECT_EQ(map.Decode(0x1F), 0u);
  EXPECT_EQ(map.Decode(0x7F), 0u);
  map.IsIdentity = true;
  EXPECT_EQ(map.Decode(0x1F), 0x1Fu);
}

TEST(CMap, TableForLowCodesSearchForTheRest) {
  THtCMap map;
  map.AddRec(0x8140, 0x817E, 0x633, u"", u"");
  map.AddRec(0x00, 0xFF, 0x100, u"", u"");
  map.Sort();
  EXPECT_EQ(map.MapLow(), 0u);
  EXPECT_EQ(map.MapHi(), 0x100u);
  EXPECT_EQ(map.Decode(0x41), 0x141u);
  EXPECT_EQ(map.Decode(0x8141), 0x634u);
  EXPECT_EQ(map.Decode(0x8100), 0u);
}

TEST(CMap, TableCoversOnly256CodesFromTheLowestStart) {
  THtCMap map;
  map.AddRec(0x3200, 0x3210, 0x10, u"", u"");
  map.AddRec(0x3000, 0x31FF, 0x5000, u"", u"");
  map.Sort();
  EXPECT_EQ(map.MapLow(), 0x3000u);
  EXPECT_EQ(map.MapHi(), 0x3100u);
  EXPECT_EQ(map.Decode(0x30FF), 0x50FFu);
  EXPECT_EQ(map.Decode(0x3150), 0x5150u);
  EXPECT_EQ(map.Decode(0x3201), 0x11u);
  EXPECT_EQ(map.Find(0x2FFF), nullptr);
}

// Find answers exactly what a plain scan of sorted, non-overlapping ranges answers.
TEST(CMap, LookupsMatchAScanOverRandomRanges) {
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    THtCMap map;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    uint32_t code = random() % 64;
    for (int i = 0; i < 40; ++i) {
      const uint32_t length = random() % 20;
      ranges.push_back({code, code + length});
      map.AddRec(code, code + length, static_cast<int32_t>(1000 + i * 50), u"", u"");
      code += length + 1 + random() % 30;
    }
    std::shuffle(ranges.begin(), ranges.end(), random);
    map.Sort();
    for (uint32_t c = 0; c < code + 10; ++c) {
      const THtCMapRec* expected = nullptr;
      for (const THtCMapRec& r : map.List())
        if (r.CStart <= c && c <= r.CEnd) expected = &r;
      ASSERT_EQ(map.Find(c), expected) << "code " << c;
    }
  }
}

TEST(CMap, InsertRecKeepsOrderAndTheDirectTable) {
  THtCMap map;
  map.AddRec(0x10, 0x1F, 0x100, u"", u"");
  map.AddRec(0x40, 0x4F, 0x400, u"", u"");
  map.Sort();
  THtCMapRec* rec = map.InsertRec(0x20, 0x2F, 0x200, u"", u"mid");
  EXPECT_EQ(rec->Name, u"mid");
  ASSERT_EQ(map.Count(), 3);
  EXPECT_EQ(map.List()[1].CStart, 0x20u);
  // A low code of the range after the insertion moved one place on.
  EXPECT_EQ(map.Decode(0x41), 0x401u);
  EXPECT_EQ(map.Decode(0x22), 0x202u);
  EXPECT_EQ(map.Decode(0x12), 0x102u);
}

TEST(CMap, DecodesByteStrings) {
  THtCMap map;
  map.AddRec(0x0041, 0x005A, 0x41, u"", u"");
  map.AddRec(0x0001, 0x0001, 0x1F600, u"", u"");
  map.AddRec(0x0002, 0x0002, 0, u"ffi", u"");
  map.AddRec(0x00D8, 0x00D8, 0x3A9, u"", u"");
  map.Sort();
  // Two-byte codes; an odd last byte is a one-byte code.
  EXPECT_EQ(map.DecodeBytes({0x00, 0x41, 0xD8}), u"A\u03A9");
  EXPECT_EQ(map.DecodeBytes({0x00, 0x01}), String(u"\xD83D\xDE00"));
  EXPECT_EQ(map.DecodeBytes({0x00, 0x02, 0x00, 0x42}), u"ffiB");
  EXPECT_EQ(map.DecodeANSIBytes({0x41, 0x02, 0x01}), String(u"Affi\xD83D\xDE00"));
  // Uncovered codes with the shift, in 16 bits.
  map.CIDShift = -1;
  EXPECT_EQ(map.DecodeBytes({0x12, 0x34}), u"\u1233");
  EXPECT_EQ(map.DecodeANSIBytes({0x00}), String(1, u'\xFFFF'));
}

TEST(CMap, AmbiguityChecks) {
  THtCMap spaces;
  spaces.AddRec(3, 3, 32, u"", u"");
  spaces.AddRec(4, 4, 32, u"", u"");
  EXPECT_TRUE(spaces.Unambiguous(0));
  THtCMap letters;
  letters.AddRec(3, 3, 65, u"", u"");
  letters.AddRec(4, 4, 65, u"", u"");
  EXPECT_FALSE(letters.Unambiguous(0));
  // A range beyond LastChar is not looked at.
  EXPECT_TRUE(letters.Unambiguous(3));
  // Ligatures and ranges based at 0 do not count.
  THtCMap skipped;
  skipped.AddRec(1, 1, 65, u"", u"");
  skipped.AddRec(2, 2, 65, u"fi", u"");
  skipped.AddRec(65, 65, 0, u"", u"");
  EXPECT_TRUE(skipped.Unambiguous(0));

  THtCMap names;
  names.AddRec(1, 1, 65, u"", u"A");
  names.AddRec(2, 2, 65, u"", u"A");
  EXPECT_TRUE(names.UnambiguousNames());
  names.AddRec(3, 3, 65, u"", u"Aacute");
  EXPECT_FALSE(names.UnambiguousNames());
  // Walked from the last range: an empty name met first takes the later name.
  THtCMap unnamedFirst;
  unnamedFirst.AddRec(1, 1, 66, u"", u"B");
  unnamedFirst.AddRec(2, 2, 66, u"", u"");
  EXPECT_TRUE(unnamedFirst.UnambiguousNames());
  THtCMap unnamedLast;
  unnamedLast.AddRec(1, 1, 66, u"", u"");
  unnamedLast.AddRec(2, 2, 66, u"", u"B");
  EXPECT_FALSE(unnamedLast.UnambiguousNames());
}

TEST(CMap, ChecksOfHugeRangesStayBounded) {
  // Only the codes whose values lie below 0x100000 are visited.
  THtCMap map;
  map.AddRec(0, 0x7FFFFFFF, 1, u"", u"");
  EXPECT_TRUE(map.Unambiguous(0x7FFFFFFF));
  map.AddRec(0, 0x7FFFFFFF, 5, u"", u"");
  EXPECT_FALSE(map.Unambiguous(0x7FFFFFFF));
  EXPECT_EQ(map.CIDCount(), int64_t{1} << 32);
  // Values wrap round 32 bits: the codes 0xFFFFFFF0.. give 0..15, the codes 0.. the rest.
  THtCMap wrapping;
  wrapping.AddRec(0, 0xFFFFFFFF, 16, u"", u"");
  EXPECT_TRUE(wrapping.UnambiguousNames());
  // Past the budget of checked codes the map is not trusted.
  THtCMap many;
  for (int i = 0; i < 40; ++i) many.AddRec(0, 0xFFFFF, 0x100, u"", u"");
  EXPECT_FALSE(many.UnambiguousNames());
}

TEST(CMap, Counts) {
  THtCMap map;
  EXPECT_EQ(map.BaseMin(), 0xFFFFu);
  EXPECT_EQ(map.CodeSpaceBytes, 1);
  map.AddRec(0, 9, 0x20000, u"", u"");
  EXPECT_EQ(map.BaseMin(), 0xFFFFu);
  EXPECT_TRUE(map.HasSupplementaryPlane());
  map.AddRec(20, 20, 0x41, u"", u"x");
  EXPECT_EQ(map.CIDCount(), 11);
  EXPECT_EQ(map.BaseMin(), 0x41u);
  int32_t index = -1;
  EXPECT_TRUE(map.FindName(u"x", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(map.FindLigature(u"x", index));
  THtCMap copy;
  copy.Assign(map, 15);
  ASSERT_EQ(copy.Count(), 1);
  copy.Assign(map, 0);
  EXPECT_EQ(copy.Count(), 2);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Find(5), nullptr);
}

class TWidthFont : public THtBaseFont {
 public:
  int32_t GetWidths(int32_t GID) override { return GID * 10; }
  uint32_t UnicodetoGID(uint32_t Code) override { return Code - 0x40; }
};

// A record's name and ligature read as the strings they were given; a copy has its own,
// and an empty one holds nothing (a record is a fraction of its old 80 bytes).
TEST(CMap, RecordTextsReadAsStringsAndCopyDeep) {
  static_assert(sizeof(THtCMapRec) <= 32);
  THtCMap map;
  map.AddRec(0x41, 0x41, 0, u"f\u0069", u"fi");
  map.AddRec(0x42, 0x43, 0x62, u"", u"bee");
  map.AddRec(0x44, 0x44, 0x64);
  map.Sort();
  const THtCMapRec* fi = map.Find(0x41);
  ASSERT_NE(fi, nullptr);
  EXPECT_EQ(fi->Ligature, u"fi");
  EXPECT_EQ(fi->Ligature, String(u"fi"));
  EXPECT_EQ(fi->Ligature.size(), 2u);
  EXPECT_EQ(fi->Name, u"fi");
  String joined;
  for (const char16_t c : fi->Ligature) joined += c;
  joined += fi->Ligature;
  EXPECT_EQ(joined, u"fifi");
  const THtCMapRec* bee = map.Find(0x43);
  ASSERT_NE(bee, nullptr);
  EXPECT_TRUE(bee->Ligature.empty());
  EXPECT_EQ(bee->Ligature, u"");
  EXPECT_EQ(bee->Name.str(), u"bee");
  EXPECT_TRUE(map.Find(0x44)->Name.empty());
  EXPECT_EQ(map.Find(0x44)->Name.data()[0], u'\0');
  // A copy is its own: changing it leaves the map's record as it was.
  THtCMapRec copy = *fi;
  copy.Ligature = String(u"ffi");
  copy.Name = u"";
  EXPECT_EQ(copy.Ligature, u"ffi");
  EXPECT_TRUE(copy.Name.empty());
  EXPECT_EQ(fi->Ligature, u"fi");
  EXPECT_EQ(fi->Name, u"fi");
  int32_t index = -1;
  EXPECT_TRUE(map.FindLigature(u"fi", index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(map.FindName(u"bee", index));
  EXPECT_EQ(index, 1);
  THtCMap assigned;
  assigned.Assign(map, 0);
  ASSERT_EQ(assigned.Count(), 3);
  EXPECT_EQ(assigned.List()[0].Ligature, u"fi");
  EXPECT_EQ(assigned.DecodeANSIBytes({0x41, 0x42}), u"fib");
}

TEST(BaseFont, AnswersZeroAndSumsWidthsThroughItsSlots) {
  THtBaseFont base;
  EXPECT_EQ(base.TextWidth(u"Hello"), 0);
  EXPECT_EQ(base.GlyphCount(), 0);
  EXPECT_EQ(base.ToUnicode(), nullptr);
  TWidthFont font;
  EXPECT_EQ(font.TextWidth(u"AB"), 30);
}

}  // namespace
}  // namespace vyk
