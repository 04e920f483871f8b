// The sfnt font model: reading sfnt files, collections and WOFF, the table list, and
// writing sfnt, WOFF and @font-face rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"

namespace vyk::tests {
namespace {

std::string ErrorOf(const TBytes& Bytes, uint32_t Face = 0) {
  try {
    TOTFFont font;
    font.LoadFromBytes(Bytes, Face);
  } catch (const EHtFontException& e) {
    return e.what();
  }
  return "";
}

// Pseudo-random bytes that do not compress.
TBytes Noise(size_t N, uint32_t Seed = 12345) {
  TBytes b(N);
  for (auto& v : b) {
    Seed = Seed * 1103515245 + 12345;
    v = uint8_t(Seed >> 16);
  }
  return b;
}

TEST(OTFFont, SearchFieldsFollowTheTableCount) {
  struct TCase {
    size_t Tables;
    uint16_t SearchRange, EntrySelector, RangeShift;
  };
  for (const TCase& c : {TCase{5, 64, 2, 16}, TCase{16, 256, 4, 0}, TCase{1, 16, 0, 0}}) {
    TOTFFont font;
    font.SetTrueType(false);
    for (size_t i = 0; i < c.Tables; ++i) {
      auto* t = font.NewTable<TOTFUnknownTable>();
      t->Tag = OTFTag("t000") + uint32_t(c.Tables - i);  // added in descending tag order
      t->Data = {uint8_t(i)};
    }
    const TBytes file = SavedSfnt(font);
    EXPECT_EQ(U32At(file, 0), OTFTag("OTTO"));
    EXPECT_EQ(U16At(file, 4), c.Tables);
    EXPECT_EQ(U16At(file, 6), c.SearchRange) << c.Tables;
    EXPECT_EQ(U16At(file, 8), c.EntrySelector) << c.Tables;
    EXPECT_EQ(U16At(file, 10), c.RangeShift) << c.Tables;
  }
}

TEST(OTFFont, DirectoryIsSortedByTagWhileDataKeepsTheWritingOrder) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(OpenTypeTables({{"name", {0, 0, 0, 0, 0, 6}}, {"OS/2", TBytes(78, 0)}, {"Zzzz", {9}}}),
                              OTFTag("OTTO")));
  const TBytes file = SavedSfnt(font);
  // OS/2 first in the data, then name (written after maxp), then the rest.
  EXPECT_EQ(DirectoryText(file),
            "OS/2 108 96\n"
            "Zzzz 312 1\n"
            "head 204 54\n"
            "hhea 260 36\n"
            "maxp 296 6\n"
            "name 304 6\n");
}

TEST(OTFFont, CollectionsGiveTheFaceAskedFor) {
  std::vector<TTableList> faces;
  for (uint16_t units : {1000, 2000, 3000})
    faces.push_back({{"head", HeadTable(units)}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0)}});
  const TBytes ttc = MakeCollection(faces);
  EXPECT_EQ(TOTFFont::FaceCount(ttc), 3u);
  for (uint32_t face = 0; face < 3; ++face) {
    TOTFFont font;
    font.LoadFromBytes(ttc, face);
    EXPECT_EQ(Val(font.head->unitsPerEm), 1000 * (face + 1));
  }
  EXPECT_EQ(ErrorOf(ttc, 3), "Font collection holds 3 fonts; font 3 was asked for");
  EXPECT_EQ(ErrorOf(MakeSfnt(faces[0]), 1), "Font file holds one font; font 1 was asked for");
  TBytes huge = ttc;
  huge[8] = 0x40;  // numFonts far past the file
  EXPECT_NE(ErrorOf(huge, 0), "");
}

TEST(OTFFont, OffsetsCountFromWhereTheStreamStood) {
  const TBytes font = MakeSfnt({{"head", HeadTable(1234)}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0)}});
  TBytes withPrefix(100, 0xEE);
  withPrefix.insert(withPrefix.end(), font.begin(), font.end());
  platform::TMemoryStream in(withPrefix);
  in.Seek(100, platform::SeekOrigin::Beginning);
  TOTFFont f;
  f.LoadFromStream(in);
  EXPECT_EQ(Val(f.head->unitsPerEm), 1234);
}

TEST(OTFFont, RequiredTables) {
  struct TCase {
    const char* Name;
    TBytes File;
    const char* Error;
  };
  auto [glyf, loca] = GlyfAndLoca({Triangle(10)});
  const TCase cases[] = {
      {"CFF without head, hhea, maxp", MakeSfnt({{"CFF ", {1}}}, OTFTag("OTTO")), ""},
      {"OTTO without loca", MakeSfnt(CFFTables({{"glyf", {}}}), OTFTag("OTTO")), ""},
      {"TrueType with glyf, without loca",
       MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(1)}, {"glyf", glyf}}),
       "Required table loca not found in font file"},
      {"TrueType without head", MakeSfnt({{"hhea", HheaTable(0)}, {"maxp", MaxpTable(0)}}),
       "Required table head not found in font file"},
      {"bitmap glyphs only", MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(3)},
                                       {"CBDT", {0, 3, 0, 0}}, {"CBLC", {0, 3, 0, 0}}}),
       ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.File), c.Error) << c.Name;
}

TEST(OTFFont, HostileDirectoriesAreRefused) {
  const TBytes good = MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0)}});
  TBytes outside = good;
  outside[12 + 8] = 0x10;  // head's offset far past the end
  TBytes longTable = good;
  longTable[12 + 12] = 0x01;  // head's length past the end
  TBytes manyTables = good;
  manyTables[4] = 0x10;  // 4,099 directory entries
  EXPECT_EQ(ErrorOf(outside), "Font table 'head' lies outside the font file");
  EXPECT_EQ(ErrorOf(longTable), "Font table 'head' lies outside the font file");
  EXPECT_EQ(ErrorOf(manyTables), "Font file: no room for the table directory (65584 bytes) at offset 12");
  EXPECT_NE(ErrorOf(TBytes(good.begin(), good.begin() + 10)), "");
  EXPECT_NE(ErrorOf({}), "");
}

TEST(OTFFont, TimeStampTablesAreDroppedAndOneTablePerTagIsWritten) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(OpenTypeTables({{"FFTM", TBytes(28, 1)}, {"Zzzz", {1}}, {"Zzzz", {2}}}), OTFTag("OTTO")));
  EXPECT_EQ(font.FindTable(OTFTag("FFTM")), nullptr);
  // A second head made in place of the file's: the one the font refers to is written.
  auto* built = font.NewTable<TOTFFontHeaderTable>();
  built->unitsPerEm = 4321;
  const TBytes file = SavedSfnt(font);
  EXPECT_EQ(DirectoryText(file),
            "Zzzz 176 1\n"
            "head 76 54\n"
            "hhea 132 36\n"
            "maxp 168 6\n");
  EXPECT_EQ(U16At(TableBytes(file, "head"), 18), 1000);
}

TEST(OTFFont, TableListOperations) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(OpenTypeTables({{"name", {0, 0, 0, 0, 0, 6}}}), OTFTag("OTTO")));
  ASSERT_NE(font.name, nullptr);
  const size_t count = font.TableCount();
  font.DeleteTable(OTFTag("name"));
  EXPECT_EQ(font.name, nullptr);  // no reference is left dangling
  EXPECT_EQ(font.TableCount(), count - 1);
  font.DeleteTable(OTFTag("none"));
  EXPECT_EQ(font.TableCount(), count - 1);
  TOTFUnknownTable stranger(nullptr, OTFTag("xxxx"));
  try {
    font.RemoveTable(&stranger);
    ADD_FAILURE() << "no error";
  } catch (const EHtFontException& e) {
    EXPECT_STREQ(e.what(), "Table not found");
  }
  TOTFTable* cff = font.CFF;
  auto taken = font.ExtractTable(cff);
  EXPECT_EQ(taken.get(), cff);
  EXPECT_EQ(font.CFF, nullptr);
  EXPECT_EQ(font.TagToString(OTFTag("OS/2")), u"OS/2");
  EXPECT_FALSE(font.IsTrueType());
  font.SetTrueType(true);
  EXPECT_TRUE(font.IsTrueType());
}

TEST(OTFFont, GlyphUseSet) {
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont(std::vector<TBytes>(20, Triangle(5))));
  font.SetGlyphUsed(5, true);  // no set yet: every glyph stays used
  EXPECT_TRUE(font.UsedGlyphs.empty());
  EXPECT_TRUE(font.IsGlyphUsed(19));
  font.SetGlyphUsed(5, false);  // makes the set: every glyph unused
  EXPECT_EQ(font.UsedGlyphs.size(), 3u);
  EXPECT_FALSE(font.IsGlyphUsed(0));
  EXPECT_FALSE(font.IsGlyphUsed(5));
  font.SetGlyphUsed(9, true);
  EXPECT_TRUE(font.IsGlyphUsed(9));
  EXPECT_FALSE(font.IsGlyphUsed(8));
  EXPECT_FALSE(font.IsGlyphUsed(1000));
  // Only used glyphs are written.
  TOTFFont again;
  again.LoadFromBytes(SavedSfnt(font));
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(again.glyf->Glyphs[i].Empty, i != 9) << i;
}

TEST(OTFFont, WOFFStoresSmallAndIncompressibleTablesRaw) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(OpenTypeTables({{"aaaa", Noise(255)}, {"bbbb", Noise(256)}, {"cccc", TBytes(4000, 7)}}),
                              OTFTag("OTTO")));
  const TBytes woff = SavedWOFF(font);
  EXPECT_EQ(U32At(woff, 0), OTFTag("wOFF"));
  EXPECT_EQ(U32At(woff, 4), OTFTag("OTTO"));      // flavor
  EXPECT_EQ(U32At(woff, 8), woff.size());         // length
  EXPECT_EQ(U16At(woff, 12), 6);                  // numTables
  EXPECT_EQ(U16At(woff, 20), 1);                  // majorVersion
  EXPECT_EQ(U16At(woff, 22), 0);
  EXPECT_EQ(woff.size() % 4, 0u);
  // The sfnt it stands for: header, directory and every table padded to four bytes.
  EXPECT_EQ(U32At(woff, 16), 12 + 16 * 6 + 256 + 256 + 4000 + 56 + 36 + 8);
  std::string entries;
  for (size_t i = 0; i < 6; ++i) {
    const size_t at = 44 + 20 * i;
    entries += std::string(woff.begin() + at, woff.begin() + at + 4) + " " + std::to_string(U32At(woff, at + 8)) +
               "/" + std::to_string(U32At(woff, at + 12)) + "\n";
  }
  const uint32_t packed = U32At(woff, 44 + 20 * 2 + 8);
  EXPECT_LT(packed, 100u);
  EXPECT_EQ(entries, "aaaa 255/255\nbbbb 256/256\ncccc " + std::to_string(packed) +
                         "/4000\nhead 54/54\nhhea 36/36\nmaxp 6/6\n");
  // And it reads back to the same tables.
  TOTFFont again;
  platform::TMemoryStream in(woff);
  again.LoadFromStreamOrWOFF(in);
  EXPECT_EQ(TableBytes(SavedSfnt(again), "aaaa"), Noise(255));
  EXPECT_EQ(TableBytes(SavedSfnt(again), "cccc"), TBytes(4000, 7));
  // Each origChecksum is the checksum the rebuilt sfnt's directory holds for the table,
  // and that sfnt's words sum to the magic number.
  const TBytes sfnt = SavedSfnt(again);
  EXPECT_EQ(DirectoryText(sfnt).find("bad"), std::string::npos) << DirectoryText(sfnt);
  EXPECT_EQ(FileChecksum(sfnt), 0xB1B0AFBAu);
  for (size_t i = 0; i < 6; ++i) {
    const size_t at = 44 + 20 * i;
    for (size_t k = 0; k < 6; ++k)
      if (U32At(sfnt, 12 + 16 * k) == U32At(woff, at)) { EXPECT_EQ(U32At(woff, at + 16), U32At(sfnt, 16 + 16 * k)) << i; }
  }
}

// Text-like bytes that compress, of length N.
TBytes Compressible(size_t N) {
  std::string text;
  for (size_t i = 0; text.size() < N; ++i) text += "glyph " + std::to_string(i * 7919 % 997) + ", ";
  return TBytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(N));
}

TEST(OTFFont, WOFFTablesDeflateInWindowsFittedToTheirLength) {
  // Each compressed table's zlib header names the smallest window (at least 512 bytes,
  // at most 32 kB) holding the table and deflate's 262-byte lookahead; the file reads
  // back to the same tables.
  const size_t lengths[] = {300, 1000, 4000, 20000, 100000};
  std::vector<std::pair<std::string, TBytes>> tables;
  for (size_t i = 0; i < std::size(lengths); ++i)
    tables.emplace_back(std::string("tab") + char('a' + i), Compressible(lengths[i]));
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(OpenTypeTables(tables), OTFTag("OTTO")));
  const TBytes woff = SavedWOFF(font);
  size_t checked = 0;
  for (size_t i = 0; i < U16At(woff, 12); ++i) {
    const size_t at = 44 + 20 * i;
    const std::string tag(woff.begin() + at, woff.begin() + at + 4);
    const uint32_t offset = U32At(woff, at + 4), packed = U32At(woff, at + 8), length = U32At(woff, at + 12);
    if (tag.substr(0, 3) != "tab") continue;
    ASSERT_LT(packed, length) << tag;
    const int windowBits = (woff[offset] >> 4) + 8;
    EXPECT_EQ(woff[offset] & 15, 8) << tag;                               // deflate
    EXPECT_EQ((woff[offset] * 256 + woff[offset + 1]) % 31, 0) << tag;    // header check
    EXPECT_GE(size_t{1} << windowBits, std::min<size_t>(length + 262, 32768)) << tag;
    if (windowBits > 9) {
      EXPECT_LT(size_t{1} << (windowBits - 1), length + 262) << tag;
    }
    ++checked;
  }
  EXPECT_EQ(checked, std::size(lengths));
  TOTFFont again;
  platform::TMemoryStream in(woff);
  again.LoadFromStreamOrWOFF(in);
  const TBytes sfnt = SavedSfnt(again);
  for (const auto& [tag, bytes] : tables) EXPECT_EQ(TableBytes(sfnt, tag.c_str()), bytes) << tag;
  EXPECT_EQ(FileChecksum(sfnt), 0xB1B0AFBAu);
}

TEST(OTFFont, AFontFaceRuleOfALargeFontIsTheWholeFilesBase64) {
  // The rule's Base64 is written in pieces; they join to the text of the whole file,
  // whatever the file's length modulo the piece.
  TOTFFontHeaderTable::SetClock([]() -> int64_t { return 3'000'000'000; });
  struct ClockReset { ~ClockReset() { TOTFFontHeaderTable::SetClock(nullptr); } } reset;
  for (size_t n : {size_t{3071}, size_t{3072}, size_t{9000}, size_t{9217}}) {
    TOTFFont font;
    font.LoadFromBytes(MakeSfnt(OpenTypeTables({{"aaaa", Noise(n)}}), OTFTag("OTTO")));
    const String base64 = HtBase64Encode(SavedWOFF(font));
    TFastString builder;
    font.AddWOFFFontFace(u"F", builder);
    EXPECT_EQ(builder.AsString(),
              u"@font-face {font-family: 'F';src:url('data:font/woff;base64," + base64 + u"') format('woff');}")
        << n;
  }
}

TEST(OTFFont, BrokenWOFFFilesAreRefused) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(OpenTypeTables({{"cccc", TBytes(4000, 7)}}), OTFTag("OTTO")));
  const TBytes woff = SavedWOFF(font);
  const size_t cccc = 44;  // the first entry
  ASSERT_EQ(std::string(woff.begin() + cccc, woff.begin() + cccc + 4), "cccc");
  auto error = [](TBytes Bytes) {
    try {
      TOTFFont f;
      platform::TMemoryStream in(Bytes);
      f.LoadFromStreamOrWOFF(in);
    } catch (const EHtFontException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(error(woff), "");
  TBytes longer = woff, shorter = woff, outside = woff, bigger = woff, tables = woff;
  longer[cccc + 15] -= 1;   // origLength 3999: the data inflates past it
  shorter[cccc + 15] += 1;  // origLength 4001: the data ends before it
  outside[cccc + 5] = 0x7F; // offset past the file
  bigger[cccc + 8] = 0x7F;  // compLength past the file
  tables[12] = 0x7F;        // numTables past the file
  for (const TBytes& b : {longer, shorter, outside, bigger, tables}) EXPECT_EQ(error(b), "Incorrect WOFF file");
}

TEST(OTFFont, FontFaceRules) {
  // Both rules save the font; a save stamps the head table's dates, so the clock is
  // pinned or two saves a second apart would differ.
  TOTFFontHeaderTable::SetClock([]() -> int64_t { return 3'000'000'000; });
  struct ClockReset { ~ClockReset() { TOTFFontHeaderTable::SetClock(nullptr); } } reset;
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(CFFTables(), OTFTag("OTTO")));
  const String base64 = HtBase64Encode(SavedWOFF(font));
  EXPECT_EQ(font.AsWOFFFontFace(u"F"),
            u"@font-face {font-family: 'F'; src:url('data:font/woff;base64," + base64 + u"') format('woff');}");
  TFastString builder;
  builder.Add(u"x");
  font.AddWOFFFontFace(u"F", builder);
  EXPECT_EQ(builder.AsString(),
            u"x@font-face {font-family: 'F';src:url('data:font/woff;base64," + base64 + u"') format('woff');}");
}

TEST(OTFFont, ConvertToSfntReadsWOFFAndRenames) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(CFFTables({{"name", {0, 0, 0, 0, 0, 6}}}), OTFTag("OTTO")));
  const TBytes sfnt = TOTFFont::ConvertToSfnt(SavedWOFF(font), u"Fresh");
  TOTFFont back;
  back.LoadFromBytes(sfnt);
  ASSERT_NE(back.name, nullptr);
  EXPECT_EQ(back.name->Count(), 14u);  // the seven Macintosh and seven Windows names
  EXPECT_TRUE(back.name->HasName(3, 1));
  const TBytes woff = TOTFFont::RenameFontData(sfnt, u"");
  EXPECT_EQ(U32At(woff, 0), OTFTag("wOFF"));
}

}  // namespace
}  // namespace vyk::tests
