/*
 * Exercises the map from character codes to Unicode values in three stages: building it from a
 * font's encoding dictionary, decoding bytes through it into a line, and writing it out as a
 * ToUnicode program. Records and ToUnicodeText turn maps into strings to compare. Where a test
 * adds records by hand and then decodes or writes the map, it calls Sort first. Decoding appends
 * to the line it is given, so the counts run on from call to call.
 */
#include "vyk/htoffice/pdf/PDFCMap.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htpdf/PDFWriter.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// "code->value name" for every record of the map with a code in [Lo, Hi].
std::string Records(const THtCMap& Map, uint32_t Lo, uint32_t Hi) {
  std::string out;
  for (const THtCMapRec& r : Map.List()) {
    if (r.CEnd < Lo || r.CStart > Hi) continue;
    char line[64];
    // Codes are decimal but the value is hexadecimal: code 65 holding U+0041 prints as 65-65->41.
    std::snprintf(line, sizeof line, "%u-%u->%X ", r.CStart, r.CEnd, r.CBase);
    out += line + platform::StringToUtf8(r.Name);
    if (!r.Ligature.empty()) out += " [" + platform::StringToUtf8(r.Ligature) + "]";
    out += "; ";
  }
  return out;
}

struct TEncodingCase {
  const char* Encoding;
  // 0 sets no limit: a WinAnsi row with 0 still expects base records at 64 and 66, while 66 ends
  // the MacRoman row at code 66 although its window runs to 200.
  int32_t LastChar;
  bool HasProgram;
  uint32_t Lo, Hi;
  const char* Expected;
};

class EncodingMaps : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(EncodingMaps, FollowBaseAndDifferences) {
  const TEncodingCase& c = GetParam();
  TParsed parsed(c.Encoding);
  TPDFEncodingFont font;
  font.LastChar = c.LastChar;
  font.HasFontProgram = c.HasProgram;
  const TPDFCMap map(parsed.Dictionary(), font);
  EXPECT_EQ(Records(map, c.Lo, c.Hi), c.Expected) << c.Encoding;
}

// A number in Differences sets the code and each name after it takes the next one, so [5 /a /b]
// fills 5 and 6; a start of -5 is expected at 0. The unreadable name at code 200 gets 0xE000 +
// 0xC8 = 0xE0C8. Without a known base encoding only the Differences give records, which the last
// row shows with a window over all codes.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodingMaps,
    ::testing::Values(
        // A.alt decodes to U+0041, which code 65 itself held: it keeps it, renamed.
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [32 /space 65 /A.alt] >>", 0, false, 64, 66,
                      "64-64->40 at; 65-65->41 A.alt; 66-66->42 B; "},
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [32 /space 65 /A.alt] >>", 0, false, 31, 32,
                      "32-32->20 space; "},
        // The same glyph name as the holder of U+0041: the value is shared.
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [128 /A] >>", 0, false, 128, 128,
                      "128-128->41 A; "},
        // A different glyph with the value of B takes the next private value, counted from
        // 0xF000 (it was counted on from 256, Latin letters a reader copies as text).
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [128 /B.sc] >>", 0, false, 128, 128,
                      "128-128->F000 B.sc; "},
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [128 /B.sc 129 /C.sc] >>", 300, false, 128,
                      129, "128-128->F000 B.sc; 129-129->F001 C.sc; "},
        // Any glyph of a non-Type 1 font with a program clashes, even under its own name.
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [128 /A] >>", 0, true, 128, 128,
                      "128-128->F000 A; "},
        // A name the glyph list cannot read takes 0xE000 + its code (it kept the code itself,
        // a control character below 32 that no browser draws).
        TEncodingCase{"<< /BaseEncoding /WinAnsiEncoding /Differences [200 /uniXYZQ] >>", 0, false, 200, 200,
                      "200-200->E0C8 uniXYZQ; "},
        TEncodingCase{"<< /Differences [5 /a /b] >>", 0, false, 0, 255, "5-5->61 a; 6-6->62 b; "},
        TEncodingCase{"<< /Differences [7 /.notdef 9 /f_i] >>", 0, false, 0, 255,
                      "7-7->0 .notdef; 9-9->66 f_i [fi]; "},
        // Only the codes up to LastChar come from the base encoding.
        TEncodingCase{"<< /BaseEncoding /MacRomanEncoding >>", 66, false, 60, 200, "60-60->3C less; 61-61->3D equal; "
                      "62-62->3E greater; 63-63->3F question; 64-64->40 at; 65-65->41 A; 66-66->42 B; "},
        TEncodingCase{"<< /BaseEncoding /Unknown /Differences [-5 /a] >>", 0, false, 0, 0xFFFFFFFF, "0-0->61 a; "}));

TEST(EncodingMaps, RecordTheBaseEncodingKind) {
  const char* sources[] = {"<< /BaseEncoding /WinAnsiEncoding >>", "<< /BaseEncoding /MacRomanEncoding >>",
                           "<< /BaseEncoding /StandardEncoding >>"};
  const uint8_t kinds[] = {2, 3, 0};
  for (int i = 0; i < 3; ++i) {
    TParsed parsed(sources[i]);
    EXPECT_EQ(TPDFCMap(parsed.Dictionary(), {}).EncodingKind, kinds[i]) << sources[i];
  }
}

std::u16string Units(const TPDFLine& Line) { return Line.Characters(); }

// The empty map has no record for 0x41, so the code itself comes out as the character. Three bytes
// at two per code make two codes: the last byte stands alone as code 0 and still counts.
TEST(DecodeCodes, ReadsTwoByteCodesAndATrailingOddByte) {
  TPDFCMap map;
  TPDFLine line;
  const uint8_t bytes[] = {0x00, 0x41, 0x00};
  map.DecodeCodes(bytes, line, 2, TPDFLigatures::Expand);
  ASSERT_EQ(line.CodeCount, 2);
  EXPECT_EQ(line.Codes[0], 0x0041);
  EXPECT_EQ(line.Codes[1], 0x0000);
  EXPECT_EQ(Units(line), (std::u16string{u'A', u'\0'}));
}

TEST(DecodeCodes, WritesSupplementaryValuesAsPairsAndShiftsUnmappedCodes) {
  TPDFCMap map;
  map.AddRec(1, 2, 0x1F600);
  map.AddRec(3, 3, 0x66, u"fi", u"f_i");
  map.CIDShift = 0xE000;
  map.Sort();
  TPDFLine line;
  // Filled with nonzero values beforehand, so the checks below can tell that decoding clears the
  // entries from 1 to Count and leaves entry 0 alone.
  line.Adjust = {7, 9, 9, 9, 9, 9, 9, 9, 9};
  const uint8_t bytes[] = {1, 2, 3, 0x41};
  map.DecodeCodes(bytes, line, 1, TPDFLigatures::Expand);
  EXPECT_EQ(Units(line), (std::u16string{0xD83D, 0xDE00, 0xD83D, 0xDE01, u'f', u'i', 0xE041}));
  EXPECT_EQ(line.CodeCount, 4);
  EXPECT_EQ(line.Adjust[0], 7);
  for (int i = 1; i <= line.Count; ++i) EXPECT_EQ(line.Adjust[static_cast<size_t>(i)], 0) << i;

  // Appends after what the line holds; without ligatures the record's value stands.
  map.DecodeCodes(std::span<const uint8_t>(bytes + 2, 1), line, 1, TPDFLigatures::Plain);
  // Seven units from four codes were there; the one code added brings one more unit, at index 7.
  EXPECT_EQ(line.Count, 8);
  EXPECT_EQ(line.Text[7], u'f');
  EXPECT_EQ(line.CodeCount, 5);
}

TEST(DecodeCodes, StopsAtTheLineLimit) {
  TPDFCMap map;
  map.AddRec(1, 1, 0x41, std::u16string(64, u'x'));
  map.Sort();
  TPDFLine line;
  // Each code expands to 64 units, so this many codes ask for about twice the limit.
  const std::vector<uint8_t> bytes(kPdfMaxLineChars / 32, 1);
  map.DecodeCodes(bytes, line, 1, TPDFLigatures::Expand);
  EXPECT_EQ(line.Count, kPdfMaxLineChars);
  EXPECT_LE(line.Text.size(), static_cast<size_t>(kPdfMaxLineChars));
}

// The ligature at 9 is dropped and so is the record at 7, whose value is 0; the map's own settings
// carry over.
TEST(CopyWithoutLigatures, KeepsPlainRecordsWithValues) {
  TPDFCMap map;
  map.AddRec(9, 9, 0x66, u"fi", u"f_i");
  map.AddRec(5, 6, 0x61, {}, u"a");
  map.AddRec(7, 7, 0, {}, u".notdef");
  map.CIDShift = 3;
  map.CodeSpaceBytes = 2;
  map.EncodingKind = 2;
  const auto copy = map.CopyWithoutLigatures();
  EXPECT_EQ(Records(*copy, 0, 255), "5-6->61 a; ");
  EXPECT_EQ(copy->CIDShift, 3);
  EXPECT_EQ(copy->CodeSpaceBytes, 2);
  EXPECT_EQ(copy->EncodingKind, 2);
}

// Checks the fixed opening and closing text of the program, then returns only what lies between
// them: the bfrange and bfchar blocks the tests compare.
std::string ToUnicodeText(const THtCMap& Map) {
  platform::TMemoryStream stream;
  THtPDFWriter writer(stream);
  WriteToUnicodeCMap(Map, writer);
  std::string text = Text(stream.Bytes());
  const std::string prologue = "endcodespacerange ";
  const std::string epilogue = "endcmap CMapName currentdict /CMap defineresource pop end end";
  EXPECT_EQ(text.rfind(epilogue), text.size() - epilogue.size());
  EXPECT_EQ(text.find("/CIDInit /ProcSet findresource begin 12 dict begin begincmap"), 0u);
  const size_t at = text.find(prologue) + prologue.size();
  return text.substr(at, text.size() - at - epilogue.size());
}

TEST(WriteToUnicodeCMap, WritesRangesThenSingles) {
  THtCMap map;
  map.AddRec(3, 3, 0x20);
  map.AddRec(0x10, 0x12, 0x41);
  map.Sort();
  EXPECT_EQ(ToUnicodeText(map), "1 beginbfrange <0010><0012><0041>endbfrange 1 beginbfchar <0003><0020>endbfchar ");
}

// 0x1D400 less 0x10000 is 0xD400: its upper ten bits, 0x35, give D835 and its lower ten, 0, give
// DC00. 0x110000 lies above the last Unicode code point and gets no entry.
TEST(WriteToUnicodeCMap, WritesSupplementaryValuesAsSurrogatePairs) {
  THtCMap map;
  map.AddRec(1, 1, 0x1F600);
  map.AddRec(2, 3, 0x1D400);
  map.AddRec(4, 4, 0x110000);
  map.Sort();
  EXPECT_EQ(ToUnicodeText(map),
            "1 beginbfrange <0002><0003><D835DC00>endbfrange 1 beginbfchar <0001><D83DDE00>endbfchar ");
}

// A written range keeps the first byte of its codes: 00F0 to 00FF is 16 codes from 0x41, so the
// second range starts at 0x41 + 0x10 = 0x51.
TEST(WriteToUnicodeCMap, CutsRangesWhereTheLastByteCarries) {
  THtCMap map;
  map.AddRec(0x00F0, 0x0110, 0x41);
  map.Sort();
  EXPECT_EQ(ToUnicodeText(map),
            "2 beginbfrange <00F0><00FF><0041><0100><0110><0051>endbfrange ");
}

TEST(WriteToUnicodeCMap, BlocksHoldAtMostAHundredEntries) {
  THtCMap map;
  // Codes two apart do not join into ranges, so 250 singles fill blocks of 100, 100 and 50. The
  // third starts at c = 200: code 0x190, value 0x100 + 1400 = 0x678.
  for (uint32_t c = 0; c < 250; ++c) map.AddRec(c * 2, c * 2, 0x100 + c * 7);
  map.Sort();
  const std::string text = ToUnicodeText(map);
  EXPECT_EQ(text.find("100 beginbfchar "), 0u);
  size_t blocks = 0;
  for (size_t at = text.find("beginbfchar"); at != std::string::npos; at = text.find("beginbfchar", at + 1)) ++blocks;
  EXPECT_EQ(blocks, 3u);
  EXPECT_NE(text.find("50 beginbfchar <0190><0678>"), std::string::npos);
  EXPECT_EQ(text.find("bfrange"), std::string::npos);
}

}  // namespace
}  // namespace tests::pdf
