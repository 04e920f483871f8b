// Completing embedded fonts, renaming them, and the descriptive tables they write:
// name, OS/2, post and hhea.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htfonts/CMAPFormat12Table.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"
#include "vyk/htfonts/OTFTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"

namespace vyk::tests {
namespace {

TOTFSourceMetrics Source() {
  TOTFSourceMetrics s;
  s.FontName = u"Embedded";
  s.Ascent = 905;
  s.Descent = -212;
  s.UnderlinePosition = -100;
  s.UnderlineThickness = 50;
  s.ItalicAngle = -12;
  return s;
}

// Single codes 0x20, 0x22, ... (disjoint, so none merge).
std::vector<TOTFCodeRange> Codes(size_t Count) {
  std::vector<TOTFCodeRange> map;
  for (uint32_t i = 0; i < Count; ++i) map.push_back({0x20 + 2 * i, 0x20 + 2 * i, i + 1});
  return map;
}

// The name records: "platform,encoding,language,id text", the text read through low bytes.
std::string NamesText(const TOTFNameTable& Name) {
  std::string s;
  for (size_t i = 0; i < Name.Records.size(); ++i) {
    const TOTFNameRec& r = Name.Records[i];
    s += std::to_string(r.platformID) + "," + std::to_string(r.encodingID) + "," + std::to_string(r.languageID) + "," +
         std::to_string(r.nameID) + " ";
    const bool twoByte = r.platformID != 1;
    for (size_t k = twoByte ? 1 : 0; k < Name.Strings[i].size(); k += twoByte ? 2 : 1) s += char(Name.Strings[i][k]);
    s += "\n";
  }
  return s;
}

TBytes NameTable(const std::vector<std::tuple<uint16_t, uint16_t, uint16_t, std::string>>& Names) {
  TBytesBuilder b, strings;
  b.U16(0).U16(uint32_t(Names.size())).U16(uint32_t(6 + 12 * Names.size()));
  for (const auto& [platform, encoding, id, text] : Names) {
    TBytes bytes;
    for (char c : text) {
      if (platform == 3) bytes.push_back(0);
      bytes.push_back(uint8_t(c));
    }
    b.U16(platform).U16(encoding).U16(platform == 3 ? 0x409 : 0).U16(id).U16(uint32_t(bytes.size()));
    b.U16(uint32_t(strings.B.size()));
    strings.Bytes(bytes);
  }
  return b.Bytes(strings.B).B;
}

TEST(FontCompletion, CodeMapsChooseTheirSubtables) {
  struct TCase {
    const char* Name;
    std::vector<TOTFCodeRange> Map;
    std::string Formats;
  };
  std::vector<TOTFCodeRange> high = Codes(99);
  high.push_back({0x1F600, 0x1F64F, 500});
  const TCase cases[] = {{"8100 records", Codes(8100), "4"},
                         {"8101 records", Codes(8101), "12"},
                         {"a range past U+FFFF", high, "4 12"}};
  for (const TCase& c : cases) {
    TOTFFont font;
    font.LoadFromBytes(TrueTypeFont({Triangle(5)}));
    font.CompleteTables(Source(), &c.Map);
    std::string formats;
    for (size_t i = 0; i < font.cmap->GetCount(); ++i)
      formats += (formats.empty() ? "" : " ") + std::to_string(font.cmap->GetTable(i)->Format);
    EXPECT_EQ(formats, c.Formats) << c.Name;
    EXPECT_EQ(font.cmap->CharToGlyph(0x20 + 2 * 98), 99) << c.Name;
  }
  // The high range went into the format 12 subtable only; format 4 ends with 0xFFFF.
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(5)}));
  font.CompleteTables(Source(), &high);
  EXPECT_EQ(font.cmap->Format4Table->CharToGlyph(0x1F601), 0);
  EXPECT_EQ(font.cmap->Format12Table->CharToGlyph(0x1F601), 501);
  EXPECT_EQ(font.cmap->Format4Table->LastCode(), 0x20u + 2 * 98);
  EXPECT_EQ(Val(font.OS2->usLastCharIndex), 0x20 + 2 * 98);
}

TEST(FontCompletion, ABareFontGetsEveryTableItNeeds) {
  // A font of a CFF program and a signature only, as made in memory (loading would
  // build TrueType tables from the program first).
  TOTFFont font;
  font.Header.sfntVersion = OTFTag("OTTO");
  font.CFF = static_cast<TOTFUnknownTable*>(font.AddTable(std::make_unique<TOTFUnknownTable>(&font, OTFTag("CFF "))));
  font.CFF->Data = {1, 0, 4, 1};
  font.AddTable(std::make_unique<TOTFUnknownTable>(&font, OTFTag("DSIG")));
  const auto map = Codes(3);
  font.CompleteTables(Source(), &map);
  EXPECT_TRUE(font.IsTrueType());
  EXPECT_EQ(font.FindTable(OTFTag("DSIG")), nullptr);
  EXPECT_EQ(font.FindTable(OTFTag("CFF ")), nullptr);
  EXPECT_EQ(font.CFF, nullptr);
  ASSERT_TRUE(font.head && font.hhea && font.maxp && font.OS2 && font.post && font.name && font.cmap);
  EXPECT_EQ(Val(font.head->unitsPerEm), 2048);
  EXPECT_EQ(Val(font.head->magicNumber), 0x5F0F3CF5u);
  EXPECT_EQ(Val(font.head->flags), 11);
  EXPECT_EQ(Val(font.hhea->ascender), 1853);    // 905 × 2048 / 1000, truncated
  EXPECT_EQ(Val(font.hhea->descender), -434);   // toward zero
  EXPECT_EQ(Val(font.hhea->caretSlopeRise), 1);
  EXPECT_EQ(Val(font.OS2->version), 4);
  EXPECT_EQ(Val(font.OS2->sTypoAscender), 1853);
  EXPECT_EQ(Val(font.OS2->usWinAscent), 1853);
  EXPECT_EQ(Val(font.OS2->usWinDescent), 434);
  EXPECT_EQ(Val(font.OS2->sxHeight), 452);
  EXPECT_EQ(Val(font.OS2->usWeightClass), 400);
  EXPECT_EQ(Val(font.OS2->ulUnicodeRange1), 0x80000001u);
  EXPECT_EQ(Val(font.OS2->usLastCharIndex), 0x24);
  EXPECT_EQ(Val(font.post->version), 0x00030000u);
  EXPECT_EQ(Val(font.post->italicAngle), int32_t(0xFFF40000));
  EXPECT_EQ(Val(font.post->underlinePosition), -100);
  EXPECT_EQ(Val(font.maxp->version), 0x00010000u);
  EXPECT_EQ(NamesText(*font.name),
            "1,0,0,0 (c)\n1,0,0,1 Embedded\n1,0,0,2 Regular\n1,0,0,3 Vyk\n1,0,0,4 Embedded\n1,0,0,5 1.0\n"
            "1,0,0,6 Embedded\n3,1,1033,0 (c)\n3,1,1033,1 Embedded\n3,1,1033,2 Regular\n3,1,1033,3 Vyk\n"
            "3,1,1033,4 Embedded\n3,1,1033,5 Version 1.0\n3,1,1033,6 Embedded\n");
  // It is written and read back.
  TOTFFont again;
  again.LoadFromBytes(SavedSfnt(font));
  EXPECT_EQ(again.cmap->CharToGlyph(0x22), 2);
  EXPECT_EQ(again.name->Count(), 14u);
}

TEST(FontCompletion, GlyfWithoutLocaGetsOneWhenTheFontBecomesTrueType) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt(CFFTables({{"glyf", {}}}), OTFTag("OTTO")));
  ASSERT_NE(font.glyf, nullptr);
  font.CompleteTables(Source(), nullptr);
  ASSERT_NE(font.loca, nullptr);
  TOTFFont again;
  EXPECT_NO_THROW(again.LoadFromBytes(SavedSfnt(font)));
  EXPECT_NE(again.loca, nullptr);
}

TEST(FontCompletion, OldOS2TablesBecomeVersion4) {
  TBytes os2(86, 0);
  os2[1] = 2;    // version 2, cut after the code pages
  os2[32] = 9;   // panose byte 0
  os2[33] = 9;   // panose byte 1
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(5)}, {{"OS/2", os2}}));
  font.CompleteTables(Source(), nullptr);
  const TBytes saved = TableBytes(SavedSfnt(font), "OS/2");
  ASSERT_EQ(saved.size(), 96u);
  EXPECT_EQ(U16At(saved, 0), 4);
  EXPECT_EQ(TBytes(saved.begin() + 32, saved.begin() + 42), (TBytes{2, 0, 10, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(int16_t(U16At(saved, 88)), 905 + 212);  // sCapHeight: usWinAscent + usWinDescent
  EXPECT_EQ(int16_t(U16At(saved, 86)), 905);        // sxHeight: hhea's ascender (1000 units)
  EXPECT_EQ(U16At(saved, 90), 32);                  // usDefaultChar
}

TEST(FontCompletion, OS2AndPostAreWrittenByVersion) {
  struct TCase {
    uint16_t Version;
    size_t Read, Written;
  };
  for (const TCase& c : {TCase{0, 78, 96}, TCase{1, 86, 86}, TCase{3, 96, 96}, TCase{5, 100, 100}}) {
    TBytes os2(c.Read, 0);
    os2[1] = uint8_t(c.Version);
    os2[2] = 1;  // xAvgCharWidth 256: kept
    TOTFFont font;
    font.LoadFromBytes(TrueTypeFont({Triangle(5)}, {{"OS/2", os2}}));
    const TBytes saved = TableBytes(SavedSfnt(font), "OS/2");
    EXPECT_EQ(saved.size(), c.Written) << c.Version;
    EXPECT_EQ(U16At(saved, 2), 256) << c.Version;
  }
  TBytesBuilder post;
  post.U32(0x00020000).U32(0).U16(uint32_t(-100)).U16(50).U32(1).Zeros(16);
  post.U16(2).U16(3).U16(258).U8(4).Tag("Aacu");
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(5), Triangle(6)}, {{"post", post.B}}));
  EXPECT_EQ(Val(font.post->ExtraNames), (std::vector<std::string>{"Aacu"}));
  const TBytes saved = TableBytes(SavedSfnt(font), "post");
  TBytes expected(post.B.begin(), post.B.begin() + 32);
  expected[1] = 3;
  EXPECT_EQ(saved, expected);
}

TEST(FontCompletion, AverageWidthAndHorizontalExtremesComeFromTheGlyphs) {
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(100), {}, Triangle(300)}, {{"OS/2", TBytes(96, 0)}}));
  const TBytes file = SavedSfnt(font);
  EXPECT_EQ(U16At(TableBytes(file, "OS/2"), 2), (500 + 520) / 2);  // empty glyphs do not count
  const TBytes hhea = TableBytes(file, "hhea");
  EXPECT_EQ(U16At(hhea, 10), 520);                                // advanceWidthMax
  EXPECT_EQ(int16_t(U16At(hhea, 12)), 0);                         // minLeftSideBearing
  EXPECT_EQ(int16_t(U16At(hhea, 14)), 520 - 300);                 // minRightSideBearing
  EXPECT_EQ(int16_t(U16At(hhea, 16)), 300);                       // xMaxExtent
  EXPECT_EQ(U16At(hhea, 34), 3);                                  // numberOfHMetrics
}

TEST(FontCompletion, RenamingReplacesFamilyNamesAndAddsTheMissingOnes) {
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(5)}, {{"name", NameTable({{3, 1, 1, "Old"}, {3, 1, 3, "Old-1"},
                                                                       {3, 1, 4, "Old"}, {3, 1, 6, "Old"},
                                                                       {3, 0, 9, "Designer"}})}}));
  font.name->SetFamilyNames(u"New\u0141");  // a character past U+00FF keeps its low byte
  EXPECT_EQ(NamesText(*font.name),
            "3,1,1033,1 NewA\n3,1,1033,3 NewA\n3,1,1033,4 NewA\n3,1,1033,6 NewA\n3,1,1033,9 Designer\n"
            "1,0,0,0 (c)\n1,0,0,1 NewA\n1,0,0,2 Regular\n1,0,0,3 Vyk\n1,0,0,4 NewA\n1,0,0,5 1.0\n1,0,0,6 NewA\n"
            "3,1,1033,0 (c)\n3,1,1033,2 Regular\n3,1,1033,5 1.0\n");
  // Written sorted by platform, encoding, language and id, every string in its own place.
  TOTFFont again;
  again.LoadFromBytes(SavedSfnt(font));
  const std::string text = NamesText(*again.name);
  EXPECT_EQ(text.substr(0, text.find('\n')), "1,0,0,0 (c)");
  EXPECT_EQ(again.name->Records.back().nameID, 9);
  EXPECT_EQ(again.name->Records[1].offset, 3);
}

TEST(FontCompletion, NameStringsPast64KBAreRefused) {
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(5)}));
  font.name = font.NewTable<TOTFNameTable>();
  // The fourth string would start 90,000 bytes in.
  for (int i = 0; i < 4; ++i) font.name->AddName(3, 1, 0x409, uint16_t(256 + i), TBytes(30000, 'a'));
  EXPECT_THROW(SavedSfnt(font), EHtFontException);
}

TEST(FontCompletion, CompleteFontDataGivesWOFF) {
  const auto map = Codes(2);
  const TBytes woff = TOTFFont::CompleteFontData(TrueTypeFont({Triangle(5), Triangle(6), Triangle(7)}), Source(), &map);
  EXPECT_EQ(U32At(woff, 0), OTFTag("wOFF"));
  TOTFFont font;
  platform::TMemoryStream in(woff);
  font.LoadFromStreamOrWOFF(in);
  EXPECT_EQ(font.cmap->CharToGlyph(0x22), 2);
  EXPECT_TRUE(font.name->HasName(1, 4));
}

}  // namespace
}  // namespace vyk::tests
