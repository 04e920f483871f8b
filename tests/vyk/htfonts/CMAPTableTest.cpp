// cmap: every subtable format read, looked up and written; the table's records, twins,
// lookups and text mapping.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htfonts/CMAPFormat12Table.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/CMAPFormatTable.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFCMAPTable.h"

namespace vyk::tests {
namespace {

// Builds cmap tables byte by byte, loads them through TOTFCMAPTable and checks lookups, text
// mapping and the bytes written back. Format4 and Format12 make subtables, CmapBytes puts the
// record list in front of them, LoadCmap parses the result, and SaveCmap with RecordsText turns a
// saved table into text that can be compared. Other tests fill the subtable classes directly
// through AddRange, BuildFrom or LoadFromStream. Offsets such as 12, 20 and 28 in the expectations
// follow from the layout: 4 header bytes plus 8 for each record, with the first subtable straight
// after.
struct TSegment {
  uint16_t Start, End;
  int16_t Delta;
  uint16_t RangeOffset;
};

// The length is 14 header bytes, 2 of padding, 8 for each segment and 2 for each glyph id. The
// three search fields stay zero, so a test comparing written bytes with these has to skip the
// header. RangeOffset counts bytes from its own word: with two segments, 4 in segment 0 steps over
// both offset words and lands on Ids[0].
TBytes Format4(const std::vector<TSegment>& Segments, const std::vector<uint16_t>& Ids = {}) {
  const size_t n = Segments.size();
  TBytesBuilder b;
  b.U16(4).U16(uint32_t(16 + 8 * n + 2 * Ids.size())).U16(0).U16(uint32_t(2 * n)).U16(0).U16(0).U16(0);
  for (const auto& s : Segments) b.U16(s.End);
  b.U16(0);
  for (const auto& s : Segments) b.U16(s.Start);
  for (const auto& s : Segments) b.U16(uint16_t(s.Delta));
  for (const auto& s : Segments) b.U16(s.RangeOffset);
  for (uint16_t id : Ids) b.U16(id);
  return b.B;
}

// Also used for format 13, which has the same layout of a 16-byte header and 12-byte groups but
// gives every code of a group the same glyph.
TBytes Format12(const std::vector<TCMAPSequentialMapGroup>& Groups, uint16_t Format = 12) {
  TBytesBuilder b;
  b.U16(Format).U16(0).U32(uint32_t(16 + 12 * Groups.size())).U32(0).U32(uint32_t(Groups.size()));
  for (const auto& g : Groups) b.U32(g.startCharCode).U32(g.endCharCode).U32(g.startGlyphID);
  return b.B;
}

struct TRecordSpec {
  uint16_t Platform, Encoding;
  size_t Subtable;  // index into the subtables given
};

// Records naming the same subtable index get the same offset, which is how shared subtables are
// made. The index isn't checked, so it must be below Subtables.size().
TBytes CmapBytes(const std::vector<TRecordSpec>& Records, const std::vector<TBytes>& Subtables) {
  TBytesBuilder b;
  b.U16(0).U16(uint32_t(Records.size()));
  std::vector<uint32_t> offsets;
  uint32_t at = uint32_t(4 + 8 * Records.size());
  for (const TBytes& s : Subtables) {
    offsets.push_back(at);
    at += uint32_t(s.size());
  }
  for (const auto& r : Records) b.U16(r.Platform).U16(r.Encoding).U32(offsets[r.Subtable]);
  for (const TBytes& s : Subtables) b.Bytes(s);
  return b.B;
}

// A malformed table throws EHtFontException out of here, which the refusal tests rely on.
std::unique_ptr<TOTFCMAPTable> LoadCmap(const TBytes& Bytes) {
  auto cmap = std::make_unique<TOTFCMAPTable>(nullptr);
  TOTFReader r(Bytes.data(), Bytes.size(), OTFTag("cmap"));
  cmap->LoadFromStream(r, int32_t(Bytes.size()), OTFTag("cmap"));
  return cmap;
}

// Takes the table by non-const reference because saving can change it: a format 0 subtable may be
// gone afterwards, and pointers to it with it.
TBytes SaveCmap(TOTFCMAPTable& Cmap) {
  platform::TMemoryStream out;
  Cmap.SaveToStream(out);
  return out.Bytes();
}

// The records of written cmap bytes: "platform,encoding format N @offset" per line.
std::string RecordsText(const TBytes& Cmap) {
  std::string s;
  for (size_t i = 0; i < U16At(Cmap, 2); ++i) {
    // Record i starts at 4 + 8 * i and holds its offset in the last four of its eight bytes,
    // counted from the start of the cmap.
    const uint32_t offset = U32At(Cmap, 4 + 8 * i + 4);
    s += std::to_string(U16At(Cmap, 4 + 8 * i)) + "," + std::to_string(U16At(Cmap, 4 + 8 * i + 2)) + " format " +
         std::to_string(U16At(Cmap, offset)) + " @" + std::to_string(offset) + "\n";
  }
  return s;
}

// The closing segment format 4 requires. Its delta of 1 takes 0xFFFF to 0x10000, which wraps to
// glyph 0 in 16 bits, so the code stays unmapped.
const TSegment kEnd = {0xFFFF, 0xFFFF, 1, 0};

TEST(CMAPTable, RecordsSharingAnOffsetLoadOneSubtableAndAreWrittenAsTwins) {
  auto cmap = LoadCmap(CmapBytes({{0, 3, 0}, {3, 1, 0}}, {Format4({{0x41, 0x5A, -0x40, 0}, kEnd})}));
  ASSERT_EQ(cmap->GetCount(), 1u);
  EXPECT_EQ(cmap->GetTable(0)->PlatformID, 0);
  EXPECT_EQ(cmap->GetTable(0)->EncodingID, 3);
  EXPECT_EQ(cmap->CharToGlyph(0x42), 2);
  // Both records point at 20, so the shared subtable is written once and the second record comes
  // back although only one table is held.
  EXPECT_EQ(RecordsText(SaveCmap(*cmap)), "0,3 format 4 @20\n3,1 format 4 @20\n");
}

TEST(CMAPTable, RangeOffsetSegmentsMapThroughTheGlyphArray) {
  // Segment 0 reads glyphIdArray[code - 0x41]: entry 5 with idDelta 10, then entry 0.
  auto cmap = LoadCmap(CmapBytes({{3, 1, 0}}, {Format4({{0x41, 0x42, 10, 4}, kEnd}, {5, 0})}));
  const auto* f4 = cmap->Format4Table;
  ASSERT_NE(f4, nullptr);
  EXPECT_EQ(f4->CharToGlyph(0x41), 15);
  // A zero in the glyph array means no glyph, so idDelta isn't added; otherwise this would be 10.
  EXPECT_EQ(f4->CharToGlyph(0x42), 0);
  EXPECT_EQ(f4->RangeGlyph(0, 0x41), 15);
  EXPECT_EQ(f4->GlyphToChar(15), 0x41u);
  EXPECT_EQ(f4->CharToGlyph(0x40), 0);
  // Cut to 16 bits the code would be 0x41 and answer 15, so codes past 0xFFFF must be turned away
  // before the search.
  EXPECT_EQ(f4->CharToGlyph(0x10041), 0);
}

TEST(CMAPTable, RangeOffsetsAreWrittenAsHeldEvenBehindTheLastSegment) {
  const TBytes source = Format4({{0x41, 0x42, 10, 4}, kEnd}, {5, 0});
  auto cmap = LoadCmap(CmapBytes({{3, 1, 0}}, {source}));
  // The new segment lands behind the closing 0xFFFF one, and the expected bytes keep that order.
  cmap->Format4Table->AddRange(0x50, 0x50, 7);
  const TBytes written = SaveCmap(*cmap);
  const TBytes expected = Format4({{0x41, 0x42, 10, 4}, kEnd, {0x50, 0x50, 7 - 0x50, 0}}, {5, 0});
  // The search fields follow the new count; the arrays are as held.
  EXPECT_EQ(U16At(written, 20 + 6), 6);  // segCountX2
  // The subtable starts at 20, not 12, because the lone (3,1) record gains a (0,3) twin on saving.
  // The comparison begins 14 bytes in, past the header, since Format4 leaves the search fields
  // zero.
  EXPECT_EQ(TBytes(written.begin() + 20 + 14, written.end()), TBytes(expected.begin() + 14, expected.end()));
}

TEST(CMAPTable, BuildingFormat4MergesNeighbouringRangesOfOneDelta) {
  TCMAPFormat4Table f4;
  f4.AddRange(0x41, 0x43, 3);
  // 3 - 0x41 and 6 - 0x44 are both -0x3E, so the two ranges become one segment, 0x41 to 0x45, with
  // the delta written as 0xFFC2 below.
  f4.AddRange(0x44, 0x45, 6);
  f4.AddRange(0xFFFF, 0xFFFF, 0x10000);
  platform::TMemoryStream out;
  f4.SaveToStream(out);
  TBytesBuilder expected;
  expected.U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0);  // header
  expected.U16(0x45).U16(0xFFFF).U16(0).U16(0x41).U16(0xFFFF).U16(0xFFC2).U16(1).U16(0).U16(0);
  EXPECT_EQ(out.Bytes(), expected.B);
  EXPECT_EQ(f4.CharToGlyph(0x45), 7);
  EXPECT_EQ(f4.CharToGlyph(0xFFFF), 0);
  // The closing 0xFFFF segment isn't counted as a last code.
  EXPECT_EQ(f4.LastCode(), 0x45u);
}

TEST(CMAPTable, Format4AddRangeInsideASegment) {
  struct TCase {
    uint32_t First, Last;
    int32_t Glyph;
    uint16_t Glyph42;  // what 0x42 maps to afterwards
    size_t Segments;
  };
  const TCase cases[] = {
      {0x42, 0x43, 99, 2, 1},      // inside with other bounds: nothing changes
      {0x41, 0x45, 200, 201, 1},   // the same bounds: only the delta changes
      {0x40, 0x46, 300, 302, 1},   // covering: the old segment goes
      {0x44, 0x48, 400, 2, 2},     // partly overlapping: appended, not split
  };
  for (const TCase& c : cases) {
    TCMAPFormat4Table f4;
    // A fresh table for each case, with 0x41 to 0x45 on glyphs 1 to 5, so 0x42 gives 2 unless the
    // second range replaces that segment.
    f4.AddRange(0x41, 0x45, 1);
    f4.AddRange(c.First, c.Last, c.Glyph);
    EXPECT_EQ(f4.CharToGlyph(0x42), c.Glyph42) << std::hex << c.First;
    EXPECT_EQ(f4.SegCount(), c.Segments) << std::hex << c.First;
  }
}

TEST(CMAPTable, Format12AddRangeKeepsAnEnclosingGroup) {
  TCMAPFormat12Table f12;
  f12.AddRange(0x1F600, 0x1F610, 100);
  // Unlike format 4, a range with the same bounds doesn't change the glyphs: 0x1F601 stays at 101
  // rather than 501, and the narrower range after it doesn't make it 900.
  f12.AddRange(0x1F600, 0x1F610, 500);
  f12.AddRange(0x1F601, 0x1F602, 900);
  EXPECT_EQ(f12.numGroups(), 1u);
  EXPECT_EQ(f12.CharToGlyph(0x1F601), 101);
  f12.AddRange(0x41, 0x41, 3);
  // MaxCode keeps the highest code seen, not the end of the group added last.
  EXPECT_EQ(f12.MaxCode, 0x1F610u);
  EXPECT_EQ(f12.CharToGlyph(0x41), 0);  // unsorted: the search misses it
  // Groups are appended in call order and the lookup needs them ascending, so Sort has to run
  // after adding out of order.
  f12.Sort();
  EXPECT_EQ(f12.CharToGlyph(0x41), 3);
  EXPECT_EQ(f12.GlyphToChar(105), 0x1F605u);
  EXPECT_EQ(f12.PlatformID, 0);
  EXPECT_EQ(f12.EncodingID, 4);
}

TEST(CMAPTable, MapTextJoinsSurrogatePairsOnly) {
  // The lone surrogate 0xD83D gets a glyph of its own, so a unit left unjoined shows up as d83d:9
  // instead of vanishing. The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  auto cmap = LoadCmap(CmapBytes({{3, 10, 0}}, {Format12({{0x41, 0x42, 1}, {0xD83D, 0xD83D, 9}, {0x1F600, 0x1F600, 5}})}));
  struct TCase {
    std::u16string Text;
    int32_t Start, Count;
    std::string Expected;  // code:glyph ...
  };
  // Count is in UTF-16 units, so a pair uses two of them but yields one record. In the fourth text
  // the literal is split because B is a hex digit and would be read as part of the escape.
  const TCase cases[] = {
      {u"A\xD83D", 1, 2, "41:1 d83d:9"},               // a high surrogate at the end of the range
      {u"A\xD83D\xDE00", 1, 3, "41:1 1f600:5"},         // a pair: one record
      {u"A\xD83D\xDE00", 1, 2, "41:1 d83d:9"},          // the pair cut by the range
      {u"\xD83D" u"B", 1, 2, "d83d:9 42:2"},            // no low half: both units stay
      {u"xAB", 2, 2, "41:1 42:2"},                      // Start counts from 1
  };
  for (const TCase& c : cases) {
    THtLayout layout;
    cmap->MapText(c.Text, c.Start, c.Count, layout);
    std::string s;
    for (const THtLayoutGlyph& g : layout.Glyphs) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%x:%u", s.empty() ? "" : " ", g.Code, g.Glyph);
      s += buf;
    }
    EXPECT_EQ(s, c.Expected) << c.Expected;
  }
  TOTFCMAPTable empty(nullptr);
  THtLayout layout;
  // With no subtable at all, mapping text is an error rather than a run of zero glyphs.
  EXPECT_THROW(empty.MapText(u"A", 1, 1, layout), EHtFontException);
}

TEST(CMAPTable, LaterSubtablesWinLookups) {
  auto cmap = LoadCmap(CmapBytes({{3, 1, 0}, {3, 10, 1}},
                                 {Format4({{0x41, 0x43, -0x40, 0}, kEnd}), Format12({{0x41, 0x41, 7}})}));
  EXPECT_EQ(cmap->CharToGlyph(0x41), 7);  // the format 12 answer
  EXPECT_EQ(cmap->CharToGlyph(0x42), 2);  // format 12 has none: format 4's
  EXPECT_EQ(cmap->CharToGlyph(0x44), 0);
  // The highest code over both subtables: format 4 reaches 0x43, format 12 only 0x41.
  EXPECT_EQ(cmap->LastCode(), 0x43u);
}

// A Unicode code point is answered by the Unicode subtables first, whatever their
// place in the list: a Macintosh Roman subtable (code 0xE9 is "È" there) listed after
// the Unicode one must not answer U+00E9.
TEST(CMAPTable, UnicodeSubtablesAnswerUnicodeText) {
  TBytesBuilder macRoman;  // format 0: code 0xE9 -> glyph 40, 0x41 -> glyph 41
  macRoman.U16(0).U16(262).U16(0);
  for (int i = 0; i < 256; ++i) macRoman.U8(i == 0xE9 ? 40 : i == 0x41 ? 41 : 0);
  // Unicode subtables: U+00E9 -> glyph 7, U+0041 -> glyph 3.
  const TBytes unicode4 = Format4({{0x41, 0x41, 3 - 0x41, 0}, {0xE9, 0xE9, 7 - 0xE9, 0}, kEnd});
  const TBytes unicode12 = Format12({{0xE9, 0xE9, 8}, {0x1F600, 0x1F600, 9}});
  // The cast is needed because 5 - 0xF041 doesn't fit in int16_t and braces refuse a narrowing
  // constant. It wraps to 0x0FC4, and 0xF041 + 0x0FC4 = 0x10005, which is glyph 5 in 16 bits.
  const TBytes symbol = Format4({{0xE9, 0xE9, 6 - 0xE9, 0}, {0xF041, 0xF041, int16_t(5 - 0xF041), 0}, kEnd});
  struct TCase {
    const char* Name;
    std::vector<TRecordSpec> Records;
    std::vector<TBytes> Subtables;
    uint32_t Code;
    uint16_t Glyph;
  };
  // The subtables give different glyphs for 0xE9 (7, 8, 11, 6 and 40), so the number found tells
  // which one answered. In the last row the symbol subtable has 6 for that code, yet the later
  // Macintosh one wins with 40.
  const TCase cases[] = {
      // The usual layout: (0,3) and (3,1) share a subtable that loads as (0,3), (1,0) after it.
      {"Macintosh after Unicode", {{0, 3, 0}, {1, 0, 1}, {3, 1, 0}}, {unicode4, macRoman.B}, 0xE9, 7},
      {"Macintosh after Windows", {{3, 1, 0}, {1, 0, 1}}, {unicode4, macRoman.B}, 0xE9, 7},
      {"Macintosh first", {{1, 0, 1}, {3, 1, 0}}, {unicode4, macRoman.B}, 0xE9, 7},
      {"a code only Macintosh maps is not taken from it", {{3, 1, 0}, {1, 0, 1}}, {Format4({kEnd}), macRoman.B}, 0x41, 0},
      {"(3,10) before (3,1)", {{3, 1, 0}, {3, 10, 1}}, {unicode4, unicode12}, 0xE9, 8},
      {"(3,1) before (0,3)", {{3, 1, 0}, {0, 3, 1}}, {unicode4, Format4({{0xE9, 0xE9, 11 - 0xE9, 0}, kEnd})}, 0xE9, 7},
      {"beyond the BMP", {{3, 1, 0}, {3, 10, 1}}, {unicode4, unicode12}, 0x1F600, 9},
      {"symbol font: the symbol subtable", {{3, 0, 0}, {1, 0, 1}}, {symbol, macRoman.B}, 0xF041, 5},
      {"without Unicode subtables the last answers", {{3, 0, 0}, {1, 0, 1}}, {symbol, macRoman.B}, 0xE9, 40},
  };
  for (const TCase& c : cases) {
    auto cmap = LoadCmap(CmapBytes(c.Records, c.Subtables));
    EXPECT_EQ(cmap->CharToGlyph(c.Code), c.Glyph) << c.Name;
    THtLayout layout;
    std::u16string text;
    if (c.Code < 0x10000) {
      text = std::u16string(1, char16_t(c.Code));
    } else {
      // For 0x1F600 the remainder is 0xF600: its upper bits, 0x3D, make 0xD83D and its lower ten,
      // 0x200, make 0xDE00.
      text = {char16_t(0xD800 + ((c.Code - 0x10000) >> 10)), char16_t(0xDC00 + ((c.Code - 0x10000) & 0x3FF))};
    }
    // The leading x makes the range start at position 2, so a start that is ignored or off by one
    // gives a wrong glyph. A surrogate pair must still come out as a single glyph.
    cmap->MapText(u"x" + text, 2, int32_t(text.size()), layout);
    ASSERT_EQ(layout.Glyphs.size(), 1u) << c.Name;
    EXPECT_EQ(layout.Glyphs[0].Glyph, c.Glyph) << c.Name << ": text";
    EXPECT_EQ(layout.Glyphs[0].Cluster, 1u) << c.Name << ": cluster";
  }
}

TEST(CMAPTable, FormatZeroGoesWhereFormat4Is) {
  TBytesBuilder f0;
  f0.U16(0).U16(262).U16(0);
  for (int i = 0; i < 256; ++i) f0.U8(i == 0x41 ? 9 : 0);
  auto cmap = LoadCmap(CmapBytes({{1, 0, 0}, {3, 1, 1}}, {f0.B, Format4({{0x41, 0x41, -0x40, 0}, kEnd})}));
  ASSERT_NE(cmap->Format0Table, nullptr);
  EXPECT_EQ(cmap->Format0Table->CharToGlyph(0x41), 9);
  EXPECT_EQ(cmap->Format0Table->GlyphToChar(9), 0x41u);
  // Saving drops the format 0 subtable together with its (1,0) record; the second record here is
  // the twin of (3,1).
  EXPECT_EQ(RecordsText(SaveCmap(*cmap)), "3,1 format 4 @20\n0,3 format 4 @20\n");
  // The pointer has to be cleared along with the subtable, or it would dangle.
  EXPECT_EQ(cmap->Format0Table, nullptr);
}

TEST(CMAPTable, Format4TooLongForItsLengthIsWrittenAsFormat12) {
  // 9,000 single-code segments of different deltas do not fit 16-bit lengths.
  TCMAPFormat4Table* f4 = nullptr;
  TOTFCMAPTable cmap(nullptr);
  auto table = std::make_unique<TCMAPFormat4Table>();
  table->PlatformID = 3;
  table->EncodingID = 1;
  // The raw pointer stays good after the move, since moving a unique_ptr hands over ownership
  // without moving the object.
  f4 = table.get();
  cmap.AddTable(std::move(table));
  // Deltas are 3i + 1 - (2i + 0x100) = i - 255, different for each i, so no ranges merge. The
  // subtable would need 16 + 8 * 9001 = 72024 bytes, past the 65535 its length field can hold.
  for (uint32_t i = 0; i < 9000; ++i) f4->AddRange(2 * i + 0x100, 2 * i + 0x100, int32_t(3 * i + 1));
  f4->AddRange(0xFFFF, 0xFFFF, 0x10000);
  const TBytes written = SaveCmap(cmap);
  EXPECT_EQ(RecordsText(written), "3,10 format 12 @20\n0,4 format 12 @20\n");
  auto again = LoadCmap(written);
  for (uint32_t i = 0; i < 9000; i += 97) {
    EXPECT_EQ(again->CharToGlyph(2 * i + 0x100), 3 * i + 1) << i;
    // The odd codes lie in the gaps between segments and must stay unmapped after the change of
    // format.
    EXPECT_EQ(again->CharToGlyph(2 * i + 0x101), 0) << i;
  }
}

TEST(CMAPTable, VariationSequencesGetNoTwinRecord) {
  TBytesBuilder f14;
  f14.U16(14).U32(10 + 11).U32(1).U8(0).U8(0xFE).U8(0x0F).U32(0).U32(0);
  auto cmap = LoadCmap(CmapBytes({{0, 3, 0}, {0, 5, 1}}, {Format4({{0x41, 0x41, -0x40, 0}, kEnd}), f14.B}));
  const TBytes written = SaveCmap(*cmap);
  // Three records put the first subtable at 28. Format 4 with two segments takes 32 bytes, so
  // format 14 follows at 60. Only (0,3) gains a twin, and it goes to the end of the list.
  EXPECT_EQ(RecordsText(written), "0,3 format 4 @28\n0,5 format 14 @60\n3,1 format 4 @28\n");
  EXPECT_EQ(TBytes(written.begin() + 60, written.end()), f14.B);
}

// Subtables of every format come back byte for byte; the lookups of 0, 6 and 10 work.
TEST(CMAPTable, EveryFormatRoundTrips) {
  TBytesBuilder f6, f8, f10, f2;
  f6.U16(6).U16(10 + 6).U16(0).U16(0x30).U16(3).U16(4).U16(5).U16(6);
  // 8208 is the 12-byte header, the 8192-byte is32 array and the 4-byte group count. The group
  // maps 0x41 to 3, but the lookup below expects 0: this format is kept and written without being
  // searched.
  f8.U16(8).U16(0).U32(8208 + 12).U32(0).Zeros(8192).U32(1).U32(0x41).U32(0x42).U32(3);
  f10.U16(10).U16(0).U32(20 + 4).U32(0).U32(0x10000).U32(2).U16(11).U16(12);
  f2.U16(2).U16(12).U16(0).U16(1).U16(2).U16(3);  // a format without a class: kept raw
  const TBytes f12 = Format12({{0x10, 0x20, 1}});
  const TBytes f13 = Format12({{0x10, 0x20, 1}}, 13);
  struct TCase {
    const char* Name;
    TBytes Subtable;
    uint32_t Code;
    uint16_t Glyph;
  };
  const TCase cases[] = {{"6", f6.B, 0x31, 5},     {"8", f8.B, 0x41, 0},     {"10", f10.B, 0x10001, 12},
                         {"2", f2.B, 0x41, 0},     {"12", f12, 0x15, 6},     {"13", f13, 0x15, 1}};
  for (const TCase& c : cases) {
    // Encoding 99 gains no twin, so one record remains and the subtable starts at 12 in the output
    // as well.
    auto cmap = LoadCmap(CmapBytes({{3, 99, 0}}, {c.Subtable}));
    EXPECT_EQ(cmap->CharToGlyph(c.Code), c.Glyph) << c.Name;
    const TBytes written = SaveCmap(*cmap);
    EXPECT_EQ(TBytes(written.begin() + 12, written.end()), c.Subtable) << c.Name;
  }
}

TEST(CMAPTable, CountsPastTheTableAreRefused) {
  // Each count asks for more than the subtable's length allows: format 12 has room for one group,
  // format 14 needs 22 bytes of records in a length of 10, and format 4 claims 200 segments, or
  // 1616 bytes, in 100.
  TBytesBuilder f12, f14, f4;
  f12.U16(12).U16(0).U32(28).U32(0).U32(0x10000000).U32(1).U32(2).U32(3);
  f14.U16(14).U32(10).U32(2).Zeros(22);  // length shorter than its records
  f4.U16(4).U16(100).U16(0).U16(400).Zeros(6);
  for (const TBytes& sub : {f12.B, f14.B, f4.B})
    EXPECT_THROW(LoadCmap(CmapBytes({{3, 10, 0}}, {sub})), EHtFontException);
  TBytes outside = CmapBytes({{3, 1, 0}}, {Format4({kEnd})});
  // Byte 8 is the high byte of the first record's offset, which turns 12 into 0x7F00000C.
  outside[8] = 0x7F;  // subtable offset far past the table
  EXPECT_THROW(LoadCmap(outside), EHtFontException);
}

// Groups are counted before they are read: no more than 16 per glyph of the font (at
// least 256 glyphs counted) in format 12, never more than the code space, then no more
// than the bytes hold.
TEST(CMAPTable, GroupsAreBoundedByTheGlyphsAndTheCodeSpace) {
  struct TCase {
    uint16_t Format;
    uint32_t Glyphs;  // 0: not known
    uint32_t Groups;  // declared
    bool Written;     // the groups are there
    const char* Error;
  };
  // Six glyphs count as 256, so the limit is 256 * 16 = 4096; 1000 glyphs give 16000. With the
  // glyph count unknown, or in format 13, only the 0x110000 codes bound it. The last row passes
  // the limit and fails on the missing bytes.
  const TCase cases[] = {
      {12, 6, 4096, true, ""},
      {12, 6, 4097, true, "past its limit of 4096"},
      {12, 6, 10000000, false, "past its limit of 4096"},
      {12, 1000, 16000, true, ""},
      {12, 1000, 16001, false, "past its limit of 16000"},
      {12, 0, 20000, true, ""},
      {12, 0, 0x110001, false, "past its limit of 1114112"},
      {13, 6, 5000, true, ""},
      {13, 6, 0x110001, false, "past its limit of 1114112"},
      {12, 6, 4000, false, "no room for the sequential map groups"},
  };
  for (const TCase& c : cases) {
    TBytesBuilder b;
    b.U16(c.Format).U16(0).U32(16 + 12 * c.Groups).U32(0).U32(c.Groups);
    // Single codes two apart keep the groups ascending and separate, and i % 6 keeps the glyphs
    // within the smallest font of the cases.
    for (uint32_t i = 0; c.Written && i < c.Groups; ++i) b.U32(2 * i).U32(2 * i).U32(i % 6);
    TCMAPFormat12Table table;
    // Both fields are set before loading because they choose the limit, and here no cmap table is
    // there to fill them in.
    table.Format = c.Format;
    table.GlyphCount = c.Glyphs;
    TOTFReader r(b.B.data(), b.B.size(), OTFTag("cmap"));
    std::string error;
    try {
      table.LoadFromStream(r);
    } catch (const EHtFontException& e) {
      error = e.what();
    }
    if (*c.Error) {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
      // A refused count must leave no groups behind.
      EXPECT_TRUE(table.Groups.empty());
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(table.numGroups(), c.Groups);
    }
  }
}

TEST(CMAPTable, KeepAndDeleteFormats) {
  TOTFCMAPTable cmap(nullptr);
  cmap.AddTable(CreateCMAPFormatTable(4));
  cmap.AddTable(CreateCMAPFormatTable(12));
  cmap.AddTable(CreateCMAPFormatTable(4));
  // With two format 4 subtables, the first in the list is found.
  EXPECT_EQ(cmap.FindFormat(4), cmap.GetTable(0));
  EXPECT_EQ(cmap.Format12Table, cmap.GetTable(1));
  cmap.DeleteFormat(4);
  EXPECT_EQ(cmap.GetCount(), 1u);
  // The format pointers don't own their subtables, so deleting must reset them; DeleteFormat
  // removes both format 4 tables, not just the first.
  EXPECT_EQ(cmap.Format4Table, nullptr);
  // No subtable has format 100, so keeping only that one empties the table.
  cmap.KeepFormat(100);
  EXPECT_EQ(cmap.GetCount(), 0u);
  EXPECT_EQ(cmap.Format12Table, nullptr);
}

TEST(CMAPTable, Format4BuildsFromFormats6And0) {
  TCMAPFormat6Table f6;
  f6.firstCode = 0x20;
  f6.glyphIdArray = {4, 0, 6};
  TCMAPFormat4Table f4;
  // The function renames each source code before it is stored: 0x20 to 0x22 become 0x120 to 0x122,
  // and the old codes map to nothing.
  f4.BuildFrom(f6, [](uint32_t Code) { return Code + 0x100; });
  EXPECT_EQ(f4.CharToGlyph(0x120), 4);
  EXPECT_EQ(f4.CharToGlyph(0x122), 6);
  EXPECT_EQ(f4.CharToGlyph(0x20), 0);
  f4.ShiftGlyphs();
  // ShiftGlyphs raises the mapped glyph by one, here from 6 to 7.
  EXPECT_EQ(f4.CharToGlyph(0x122), 7);
  TCMAPFormat0Table f0;
  f0.AddRange(0x41, 0x42, 255);
  TCMAPFormat4Table g4;
  // Without a function the codes are taken over unchanged.
  g4.BuildFrom(f0, nullptr);
  EXPECT_EQ(g4.CharToGlyph(0x41), 255);
  EXPECT_EQ(g4.CharToGlyph(0x42), 0);  // 256 wraps to 0 in a byte, and zeros are skipped
  EXPECT_EQ(g4.SegCount(), 2u);
}

}  // namespace
}  // namespace vyk::tests
