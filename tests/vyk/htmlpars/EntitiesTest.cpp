/*
 * Checks named character references from three sides: the raw table of rows, the dictionary from
 * name to code point, and the reverse dictionary from code point to a row fit for writing. The
 * table's order matters beyond the first test, because the reverse lookup settles ties between
 * names by it. Reordering or adding rows can therefore change which name is written as well as the
 * counts. The last test stands apart and pins the JSON class given to single characters.
 */
#include "vyk/htmlpars/Entities.h"

#include <gtest/gtest.h>

#include <set>

#include "vyk/htmlpars/MarkupModule.h"

namespace vyk {
namespace {

TEST(HtEntityTable, HoldsTheStandardListInOrder) {
  int aboveBmp = 0, bare = 0, twoCodePoints = 0;
  std::set<std::u16string_view> names;
  for (const auto& row : HtEntityTable) {
    aboveBmp += row.Value > 0xFFFF;
    bare += row.Bare;
    twoCodePoints += row.Second != 0;
    // Bare names have a length limit of their own, so a longer bare name breaks this check even
    // when it fits the general limit.
    EXPECT_LE(static_cast<int32_t>(row.Name().size()), row.Bare ? HtEntityMaxBareName : HtEntityMaxName);
    names.insert(row.Name());
    EXPECT_FALSE(row.Name().empty());
    EXPECT_EQ(row.Name().find(u';'), std::u16string_view::npos);
  }
  EXPECT_EQ(aboveBmp, 133);
  // The standard's names that may also go without ';', and those for two code points.
  EXPECT_EQ(bare, 106);
  EXPECT_EQ(twoCodePoints, 93);
  // A set drops repeats, so a name entered twice lowers this number.
  EXPECT_EQ(names.size(), 2125u);
  // Order by plain code units would put "AElig" before "Aacute", since 'E' sorts before 'a'.
  EXPECT_EQ(HtEntityTable[0].Name(), u"Aacute");
  EXPECT_EQ(HtEntityTable[1].Name(), u"aacute");
  EXPECT_EQ(HtEntityTable[HtEntityCount - 1].Name(), u"zwnj");
}

TEST(HtEntities, LookUpIsCaseSensitive) {
  const THtEntityDictionary* entities = HtEntities();
  ASSERT_NE(entities, nullptr);
  const std::pair<std::u16string_view, uint32_t> cases[] = {
      {u"TRADE", 0x2122}, {u"trade", 0x2122}, {u"Trade", 0},       {u"amp", 0x26},   {u"AMP", 0x26},
      {u"Amp", 0},        {u"nbsp", 0xA0},    {u"NotEqualTilde", 0x2242},             {u"fjlig", 0x66},
      {u"Afr", 0x1D504},  {u"amp;", 0},       {u"", 0},          {u"&amp", 0},     {u"zwnj", 0x200C},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(entities->FindEntity(name), value) << name.size();
  const THtmlEntity* row = entities->FindRow(u"NotEqualTilde", 13);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Second, 0x338u);
  EXPECT_FALSE(row->Bare);
  row = entities->FindRow(u"AElig", 5);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->Bare);
  EXPECT_NE(entities->FindRow(u"CounterClockwiseContourIntegral", 31), nullptr);
  // From a buffer, without a terminating ';' in the name.
  const std::u16string text = u"x&hellip;y";
  // The pointer skips "x&", and six units cover "hellip". Seven would take in the ';', which is
  // not part of a stored name, so the answer is 0.
  EXPECT_EQ(entities->FindEntity(text.data() + 2, 6), 0x2026u);
  EXPECT_EQ(entities->FindEntity(text.data() + 2, 7), 0u);
  EXPECT_EQ(entities->Count(), HtEntityCount);
}

TEST(HtEntitiesReverse, FirstNameWinsAndLettersAreLeftOut) {
  const THtEntityReverseDictionary* codes = HtEntitiesReverse();
  ASSERT_NE(codes, nullptr);
  const THtmlEntity* row = codes->FindEntity(0x2122);
  ASSERT_NE(row, nullptr);
  // "TRADE" and "trade" both stand for U+2122; the earlier row wins.
  EXPECT_EQ(row->Name(), u"TRADE");
  EXPECT_EQ(codes->FindEntity(0xE9), nullptr);    // below 256
  EXPECT_EQ(codes->FindEntity(0x3B1), nullptr);   // Greek
  EXPECT_EQ(codes->FindEntity(0x2026), nullptr);  // general punctuation
  EXPECT_EQ(codes->FindEntity(0x4E00), nullptr);  // no name at all
  // Names for two code points are never written for the first alone.
  for (const uint32_t cp : {0x2242u, 0x223Eu, 0x2229u}) {
    const THtmlEntity* written = codes->FindEntity(cp);
    ASSERT_NE(written, nullptr) << cp;
    EXPECT_EQ(written->Second, 0u) << cp;
  }
  row = codes->FindEntity(0x2192);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Value, 0x2192u);
  // The first row in table order for U+2192 (several names share it).
  for (const auto& r : HtEntityTable) {
    if (r.Value == 0x2192) {
      // Compares addresses, not values: another name for U+2192 would pass the value check above,
      // and so would a copy of the row.
      EXPECT_EQ(row, &r);
      break;
    }
  }
}

TEST(HtJSONCharClassTable, ClassifiesAscii) {
  EXPECT_EQ(HtJSONCharClassTable[' '], jtSpace);
  EXPECT_EQ(HtJSONCharClassTable['\t'], jtSpace);
  EXPECT_EQ(HtJSONCharClassTable['"'], jtString);
  EXPECT_EQ(HtJSONCharClassTable['\''], jtString);
  EXPECT_EQ(HtJSONCharClassTable[','], jtComma);
  EXPECT_EQ(HtJSONCharClassTable['-'], jtFloat);
  EXPECT_EQ(HtJSONCharClassTable['7'], jtFloat);
  EXPECT_EQ(HtJSONCharClassTable[':'], jtColon);
  EXPECT_EQ(HtJSONCharClassTable['['], jtArrayStart);
  EXPECT_EQ(HtJSONCharClassTable[']'], jtArrayEnd);
  EXPECT_EQ(HtJSONCharClassTable['{'], jtObjectStart);
  EXPECT_EQ(HtJSONCharClassTable['}'], jtObjectEnd);
  EXPECT_EQ(HtJSONCharClassTable['_'], jtIdent);
  EXPECT_EQ(HtJSONCharClassTable['q'], jtIdent);
  // Only the small letter counts as the start of an identifier here; the capital is unknown.
  EXPECT_EQ(HtJSONCharClassTable['Q'], jtUnknown);
  EXPECT_EQ(HtJSONCharClassTable['$'], jtUnknown);
  // The index is a number because '\xE9' is negative where char is signed.
  EXPECT_EQ(HtJSONCharClassTable[0xE9], jtUnknown);
}

}  // namespace
}  // namespace vyk
