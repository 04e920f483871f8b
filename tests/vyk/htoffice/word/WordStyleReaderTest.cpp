// The style sheet and list tables read from hand-made table streams: the STD walk with
// empty slots, two UPXs and Word 6/95 names in a double-byte code page; lists with their
// levels, overrides and start values; lengths and counts that claim more than the table
// holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& B, const Bytes& More) { B.insert(B.end(), More.begin(), More.end()); }
void AppendWord(Bytes& B, uint32_t V) { PutWord(B, B.size(), V); }
void AppendDWord(Bytes& B, uint32_t V) { PutDWord(B, B.size(), V); }

class TTableDocument : public vyk::TWordDocument {
 public:
  explicit TTableDocument(uint16_t Ident = kWord97Ident) {
    FFib[0] = static_cast<uint8_t>(Ident);
    FFib[1] = static_cast<uint8_t>(Ident >> 8);
  }
  void SetTable(Bytes B) { FTableStream = std::make_unique<platform::TMemoryStream>(std::move(B)); }
  void SetPair(int32_t Pair, uint32_t Fc, uint32_t Lcb) { FFibRgFcLcb[static_cast<size_t>(Pair)] = {Fc, Lcb}; }
  void SetCodePage(int32_t Cp) { FCodePage = Cp; }
};

// A Word 97 STD: sti, stk, base, cupx, the name and the UPXs (each padded to even).
Bytes Std97(uint16_t Sti, uint8_t Stk, uint16_t Base, const std::u16string& Name, const std::vector<Bytes>& Upxs) {
  Bytes b(10, 0);
  PutWord(b, 0, Sti);
  PutWord(b, 2, static_cast<uint32_t>(Stk) | static_cast<uint32_t>(Base) << 4);
  PutWord(b, 4, static_cast<uint32_t>(Upxs.size()));
  AppendWord(b, static_cast<uint32_t>(Name.size()));
  for (char16_t c : Name) AppendWord(b, c);
  AppendWord(b, 0);
  for (const Bytes& u : Upxs) {
    AppendWord(b, static_cast<uint32_t>(u.size()));
    Append(b, u);
    if (u.size() % 2) b.push_back(0);
  }
  Bytes std;
  AppendWord(std, static_cast<uint32_t>(b.size()));
  Append(std, b);
  return std;
}

// The STSHI (cbStshi 18, cbSTDBaseInFile 10, the two default fonts) and the STDs.
Bytes StyleSheet(const std::vector<Bytes>& Stds, uint16_t FtcAscii = 0, uint16_t FtcFe = 0) {
  Bytes b;
  AppendWord(b, 18);
  Bytes stshif(18, 0);
  PutWord(stshif, 0, static_cast<uint32_t>(Stds.size()));
  PutWord(stshif, 2, 10);
  PutWord(stshif, 12, FtcAscii);
  PutWord(stshif, 14, FtcFe);
  Append(b, stshif);
  for (const Bytes& s : Stds) Append(b, s);
  return b;
}

TEST(WordStyleReader, EmptyStdKeepsItsIndexAndCharacterStyleReadsBothUpxs) {
  const Bytes para = {0, 0, 0x03, 0x24, 1};        // istd 0, sprmPJc 1
  const Bytes paraChars = {0x35, 0x08, 1};         // sprmCFBold
  const Bytes chars1 = {0x36, 0x08, 1};            // sprmCFItalic
  const Bytes chars2 = {0x43, 0x4A, 24, 0};        // sprmCHps 24
  Bytes empty;
  AppendWord(empty, 0);
  const Bytes sheet = StyleSheet({Std97(0, 1, 0x0FFF, u"Normal", {para, paraChars}), empty,
                                  Std97(65, 2, 0x0FFF, u"Strong", {chars1, chars2})},
                                 3, 5);
  TTableDocument doc;
  Bytes table(16, 0);
  Append(table, sheet);
  doc.SetTable(table);
  doc.ReadStyleSheet(16, static_cast<uint32_t>(sheet.size()));
  const vyk::TWordStyleSheet& s = doc.FStyleSheet;
  ASSERT_EQ(s.Styles.size(), 3u);
  EXPECT_EQ(s.DefaultFontAscii, 3);
  EXPECT_EQ(s.DefaultFontFarEast, 5);
  EXPECT_EQ(platform::StringToUtf8(s.Styles[0].Name), "Normal");
  EXPECT_EQ(s.Styles[0].StyleGroup(), 0);
  EXPECT_EQ(s.Styles[0].IstdBase(), -1);
  ASSERT_EQ(s.Styles[0].Props.Props.size(), 2u);
  EXPECT_EQ(s.Styles[0].Props.Props[0].Sprm, 0x2403);
  EXPECT_EQ(s.Styles[0].Props.Props[1].Sprm, 0x0835);
  EXPECT_TRUE(s.Styles[1].Name.empty());
  EXPECT_TRUE(s.Styles[1].Props.Props.empty());
  EXPECT_EQ(platform::StringToUtf8(s.Styles[2].Name), "Strong");
  EXPECT_EQ(s.Styles[2].StyleGroup(), 1);
  EXPECT_EQ(s.Styles[2].Sti(), 65);
  ASSERT_EQ(s.Styles[2].Props.Props.size(), 2u);
  EXPECT_EQ(s.Styles[2].Props.Props[0].Sprm, 0x0836);
  EXPECT_EQ(s.Styles[2].Props.Props[1].Sprm, 0x4A43);
  EXPECT_EQ(s.Styles[2].Props.Props[1].AsWord(), 24);
}

TEST(WordStyleReader, PostWord2000BaseIsSteppedOver) {
  Bytes std = Std97(0, 1, 0x0FFF, u"N", {{0, 0, 0x03, 0x24, 2}});
  // cbSTDBaseInFile 18: eight more bytes after the base.
  std.insert(std.begin() + 12, 8, 0xEE);
  PutWord(std, 0, static_cast<uint32_t>(std.size() - 2));
  Bytes sheet = StyleSheet({std});
  PutWord(sheet, 4, 18);
  TTableDocument doc;
  doc.SetTable(sheet);
  doc.ReadStyleSheet(0, static_cast<uint32_t>(sheet.size()));
  ASSERT_EQ(doc.FStyleSheet.Styles.size(), 1u);
  EXPECT_EQ(doc.FStyleSheet.Styles[0].Post2000[0], 0xEE);
  EXPECT_EQ(platform::StringToUtf8(doc.FStyleSheet.Styles[0].Name), "N");
  ASSERT_EQ(doc.FStyleSheet.Styles[0].Props.Props.size(), 1u);
  EXPECT_EQ(doc.FStyleSheet.Styles[0].Props.Props[0].Byte(0), 2);
}

TEST(WordStyleReader, Word95NameInDoubleByteCodePageIsSteppedOverByItsCount) {
  // Two Shift-JIS characters (4 bytes), the terminator, then one paragraph UPX with a
  // Word 6 sprm (code 5, sprmPJc, one byte).
  Bytes b(8, 0);
  PutWord(b, 0, 0);
  PutWord(b, 2, 1 | 0x0FFF << 4);
  PutWord(b, 4, 1);
  b.push_back(4);
  Append(b, {0x93, 0xFA, 0x96, 0x7B, 0});
  if (b.size() % 2) b.push_back(0);
  Append(b, {4, 0, 0, 0, 5, 2});
  Bytes std;
  AppendWord(std, static_cast<uint32_t>(b.size()));
  Append(std, b);
  const Bytes sheet = StyleSheet({std});
  TTableDocument doc(0xA5DC);
  doc.SetCodePage(932);
  doc.SetTable(sheet);
  doc.ReadStyleSheet(0, static_cast<uint32_t>(sheet.size()));
  ASSERT_EQ(doc.FStyleSheet.Styles.size(), 1u);
  EXPECT_EQ(doc.FStyleSheet.Styles[0].Name, u"\u65E5\u672C");
  ASSERT_EQ(doc.FStyleSheet.Styles[0].Props.Props.size(), 1u);
  EXPECT_EQ(doc.FStyleSheet.Styles[0].Props.Props[0].Sprm, 5);
  EXPECT_EQ(doc.FStyleSheet.Styles[0].Props.Props[0].Byte(0), 2);
}

TEST(WordStyleReader, LengthsPastTheSheetEndTheWalk) {
  struct TCase {
    const char* Name;
    size_t PatchAt;  // offset in the second STD
    uint16_t Value;
    size_t Styles;
  };
  const Bytes first = Std97(0, 1, 0x0FFF, u"Normal", {{0, 0}});
  const Bytes second = Std97(1, 1, 0, u"Heading", {{0, 0, 0x03, 0x24, 1}});
  // In the second STD: cbStd at 0, the name count at 12, cbUpx at 12 + 2 + 14 + 2.
  const TCase cases[] = {
      {"cbStd", 0, 0xFFF0, 1},
      {"name", 12, 0x7FFF, 2},
      {"cbUpx", 30, 0xFFF0, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes two = second;
    PutWord(two, c.PatchAt, c.Value);
    const Bytes sheet = StyleSheet({first, two, first});
    TTableDocument doc;
    doc.SetTable(sheet);
    doc.ReadStyleSheet(0, static_cast<uint32_t>(sheet.size()));
    EXPECT_EQ(doc.FStyleSheet.Styles.size(), c.Styles);
  }
  // A sheet past the stream's end, and one of no bytes.
  TTableDocument doc;
  doc.SetTable(Bytes(4, 0));
  doc.ReadStyleSheet(100, 50);
  doc.ReadStyleSheet(0, 0);
  EXPECT_TRUE(doc.FStyleSheet.Styles.empty());
}

// An LVL: LVLF with iStartAt and nfc, a paragraph and a character grpprl, the number text.
Bytes Lvl(int32_t StartAt, uint8_t Nfc, const Bytes& Papx, const Bytes& Chpx, const std::u16string& Text) {
  Bytes b(28, 0);
  PutDWord(b, 0, static_cast<uint32_t>(StartAt));
  b[4] = Nfc;
  b[24] = static_cast<uint8_t>(Chpx.size());
  b[25] = static_cast<uint8_t>(Papx.size());
  Append(b, Papx);
  Append(b, Chpx);
  AppendWord(b, static_cast<uint32_t>(Text.size()));
  for (char16_t c : Text) AppendWord(b, c);
  return b;
}

Bytes Lstf(uint32_t Lsid, bool Simple) {
  Bytes b(28, 0);
  PutDWord(b, 0, Lsid);
  b[26] = Simple ? 1 : 0;
  return b;
}

struct TListTables {
  Bytes Table;
  uint32_t FcLst = 0, LcbLst = 0, FcLfo = 0, LcbLfo = 0;
};

// A simple list (lsid 7, one level starting at 3) and a nine-level list (lsid 9, level i
// starting at 10 + i), then one LFO over lsid 9 with the given LFOLVLs.
TListTables SampleLists(const std::vector<Bytes>& LfoLevels, uint8_t Clfolvl) {
  TListTables t;
  t.Table.assign(4, 0);
  t.FcLst = static_cast<uint32_t>(t.Table.size());
  AppendWord(t.Table, 2);
  Append(t.Table, Lstf(7, true));
  Append(t.Table, Lstf(9, false));
  t.LcbLst = static_cast<uint32_t>(t.Table.size()) - t.FcLst;
  Append(t.Table, Lvl(3, 23, {0x03, 0x24, 1}, {0x35, 0x08, 1}, u"\u2022"));
  for (int i = 0; i < 9; ++i)
    Append(t.Table, Lvl(10 + i, 0, {}, {}, std::u16string(1, static_cast<char16_t>(i)) + u"."));
  t.FcLfo = static_cast<uint32_t>(t.Table.size());
  AppendDWord(t.Table, 1);
  Bytes lfo(16, 0);
  PutDWord(lfo, 0, 9);
  lfo[12] = Clfolvl;
  lfo[13] = 4;
  Append(t.Table, lfo);
  AppendDWord(t.Table, 0);  // the LFOData cp
  for (const Bytes& l : LfoLevels) Append(t.Table, l);
  t.LcbLfo = static_cast<uint32_t>(t.Table.size()) - t.FcLfo;
  return t;
}

Bytes LfoLevel(int32_t StartAt, uint16_t Flags) {
  Bytes b(8, 0);
  PutDWord(b, 0, static_cast<uint32_t>(StartAt));
  PutWord(b, 4, Flags);
  return b;
}

void Load(TTableDocument& Doc, const TListTables& T) {
  Doc.SetTable(T.Table);
  Doc.SetPair(vyk::wfib::kPlfLst, T.FcLst, T.LcbLst);
  Doc.SetPair(vyk::wfib::kPlfLfo, T.FcLfo, T.LcbLfo);
  Doc.ReadListTables();
}

TEST(WordStyleReader, SimpleListHasOneLevelAndTheNextListStartsAfterIt) {
  TTableDocument doc;
  Load(doc, SampleLists({}, 0));
  ASSERT_EQ(doc.FLists.size(), 2u);
  EXPECT_TRUE(doc.FLists[0].SimpleList());
  EXPECT_EQ(doc.FLists[1].Lsid(), 9u);
  ASSERT_EQ(doc.FListLevels.size(), 10u);
  const vyk::TLVLF* simple = doc.FindLevelOfList(&doc.FLists[0], 0);
  ASSERT_TRUE(simple);
  EXPECT_EQ(simple->StartAt(), 3);
  EXPECT_EQ(simple->Text, u"\u2022");
  // The paragraph grpprl, then the character one.
  ASSERT_EQ(simple->Props.Props.size(), 2u);
  EXPECT_EQ(simple->Props.Props[0].Sprm, 0x2403);
  EXPECT_EQ(simple->Props.Props[1].Sprm, 0x0835);
  EXPECT_EQ(doc.FindLevelOfList(&doc.FLists[0], 1), nullptr);
  for (int i = 0; i < 9; ++i) {
    const vyk::TLVLF* level = doc.FindLevelOfList(&doc.FLists[1], i);
    ASSERT_TRUE(level) << i;
    EXPECT_EQ(level, &doc.FListLevels[static_cast<size_t>(1 + i)]);
    EXPECT_EQ(level->StartAt(), 10 + i);
  }
  EXPECT_EQ(doc.FindLevelOfList(&doc.FLists[1], 9), nullptr);
  EXPECT_EQ(doc.FindLevelOfList(&doc.FLists[1], -1), nullptr);
  const vyk::TWordListFormat stranger;
  EXPECT_EQ(doc.FindLevelOfList(&stranger, 0), nullptr);
}

TEST(WordStyleReader, OverrideLevelWithoutStartAtTakesTheListsButABulletKeepsItsOwn) {
  // ilvl 2 with formatting and no fStartAt; ilvl 3 the same but a bullet; ilvl 4 with
  // fStartAt; ilvl 5 without formatting.
  Bytes two = LfoLevel(0, 2 | 0x20);
  Append(two, Lvl(99, 0, {}, {}, u"x"));
  Bytes three = LfoLevel(0, 3 | 0x20);
  Append(three, Lvl(98, 23, {}, {}, u"y"));
  Bytes four = LfoLevel(40, 4 | 0x10 | 0x20);
  Append(four, Lvl(97, 0, {}, {}, u"z"));
  const Bytes five = LfoLevel(50, 5 | 0x10);
  TTableDocument doc;
  Load(doc, SampleLists({two, three, four, five}, 4));
  ASSERT_EQ(doc.FListOverrides.size(), 1u);
  const vyk::TWordListOverrideData& o = doc.FListOverrides[0];
  EXPECT_EQ(o.Lsid, 9u);
  EXPECT_EQ(o.AutoNumStyle, 4);
  EXPECT_EQ(o.List, &doc.FLists[1]);
  ASSERT_EQ(o.Levels.size(), 4u);
  EXPECT_EQ(o.Levels[0].Level, 2);
  EXPECT_TRUE(o.Levels[0].Formatting);
  EXPECT_EQ(o.Levels[0].Lvl.StartAt(), 12);
  EXPECT_EQ(o.Levels[0].Lvl.Text, u"x");
  EXPECT_EQ(o.Levels[1].Lvl.StartAt(), 98);
  EXPECT_EQ(o.Levels[2].Lvl.StartAt(), 97);
  EXPECT_FALSE(o.Levels[3].Formatting);
  EXPECT_EQ(o.Levels[3].Level, 5);
  EXPECT_TRUE(o.Levels[3].Lvl.Text.empty());
}

// Overrides of one list that restart no level count with the first of them, as Word
// continues a list across them (Bug52311.doc's "2.1" after "2" came out "1.1"); one that
// restarts a level counts on its own, from its LFOLVL's start.
TEST(WordStyleReader, OverridesThatRestartNoLevelShareTheirListsCounters) {
  TListTables t = SampleLists({}, 0);
  // Replace the one LFO by five: lsid 9, 9, 9 restarting level 1 at 99, 7, 9.
  t.Table.resize(t.FcLfo);
  const std::vector<std::pair<uint32_t, std::vector<Bytes>>> lfos = {
      {9, {}}, {9, {}}, {9, {LfoLevel(99, 1 | 0x10)}}, {7, {}}, {9, {}}};
  AppendDWord(t.Table, static_cast<uint32_t>(lfos.size()));
  for (const auto& [lsid, levels] : lfos) {
    Bytes lfo(16, 0);
    PutDWord(lfo, 0, lsid);
    lfo[12] = static_cast<uint8_t>(levels.size());
    Append(t.Table, lfo);
  }
  for (const auto& [lsid, levels] : lfos) {
    AppendDWord(t.Table, 0);
    for (const Bytes& l : levels) Append(t.Table, l);
  }
  t.LcbLfo = static_cast<uint32_t>(t.Table.size()) - t.FcLfo;
  TTableDocument doc;
  Load(doc, t);
  ASSERT_EQ(doc.FListOverrides.size(), 5u);
  const auto owner = [&](size_t I) { return doc.FListOverrides[I].CounterOwner; };
  EXPECT_EQ(owner(0), -1);
  EXPECT_EQ(owner(1), 0);
  EXPECT_EQ(owner(2), -1);
  EXPECT_EQ(owner(3), -1);
  EXPECT_EQ(owner(4), 0);
  EXPECT_EQ(&doc.CountersOf(doc.FListOverrides[4]), &doc.FListOverrides[0].Counters);
  EXPECT_EQ(&doc.CountersOf(doc.FListOverrides[2]), &doc.FListOverrides[2].Counters);
  // The restarted level starts at its override's value; the others at the list's.
  const vyk::TLVLF* one = doc.FindLevelOfList(&doc.FLists[1], 1);
  EXPECT_EQ(doc.FListOverrides[2].LevelStart(1, one), 99);
  EXPECT_EQ(doc.FListOverrides[2].LevelStart(0, doc.FindLevelOfList(&doc.FLists[1], 0)), 10);
  EXPECT_EQ(doc.FListOverrides[0].LevelStart(1, one), 11);
  EXPECT_EQ(doc.FListOverrides[0].LevelStart(1, nullptr), 1);
}

TEST(WordStyleReader, HugeListCountsAreCutToTheirTables) {
  TListTables t = SampleLists({LfoLevel(0, 1)}, 1);
  // cLst 65535 in a table of two LSTFs; lfoMac 2^32 - 1 in a table of one LFO; clfolvl
  // 255 with one LFOLVL left.
  PutWord(t.Table, t.FcLst, 0xFFFF);
  PutDWord(t.Table, t.FcLfo, 0xFFFFFFFF);
  t.Table[t.FcLfo + 4 + 12] = 255;
  TTableDocument doc;
  Load(doc, t);
  EXPECT_EQ(doc.FLists.size(), 2u);
  EXPECT_EQ(doc.FListLevels.size(), 10u);
  ASSERT_EQ(doc.FListOverrides.size(), 1u);
  EXPECT_EQ(doc.FListOverrides[0].Levels.size(), 1u);
}

TEST(WordStyleReader, LevelTextKeepsOnlyTheCharactersRead) {
  // One simple list whose level claims 100 characters and holds 3 before the stream ends.
  Bytes table(2, 0);
  AppendWord(table, 1);
  Append(table, Lstf(1, true));
  Bytes level = Lvl(1, 0, {}, {}, u"abc");
  PutWord(level, 28, 100);
  Append(table, level);
  TTableDocument doc;
  doc.SetTable(table);
  doc.SetPair(vyk::wfib::kPlfLst, 2, 30);
  doc.ReadListTables();
  ASSERT_EQ(doc.FListLevels.size(), 1u);
  EXPECT_EQ(doc.FListLevels[0].Text, u"abc");
}

}  // namespace
}  // namespace tests::word
