// The helpers the office readers share: byte ranges in a code page, Word story text
// without its field instructions, and the OfficeArt property readers.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/OfficeTextHelpers.h"

namespace tests::office {
namespace {

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

TEST(OfficeTextHelpers, DecodeCodePageOfAByteRange) {
  const std::vector<uint8_t> bytes = {0x41, 0x80};
  EXPECT_EQ(Utf8(vyk::DecodeCodePage(bytes, 1252, 0, -1)), "A\u20AC");
  EXPECT_EQ(Utf8(vyk::DecodeCodePage(bytes, 1252, 1, 1)), "\u20AC");
  EXPECT_EQ(Utf8(vyk::DecodeCodePage(bytes, 1251, 1, -1)), "\u0402");
  // The system's ANSI code page.
  EXPECT_EQ(Utf8(vyk::DecodeCodePage(bytes, 0, 0, 2)), "A\u20AC");
  const std::vector<uint8_t> none;
  for (int32_t length : {-1, 0, 5}) EXPECT_TRUE(vyk::DecodeCodePage(none, 1252, 0, length).empty()) << length;
  EXPECT_TRUE(vyk::DecodeCodePage(bytes, 1252, 0, 0).empty());
  // A code page the platform does not know decodes to nothing.
  EXPECT_TRUE(vyk::DecodeCodePage(bytes, 10001, 0, -1).empty());
  // A double-byte pair is one character; a lead byte without its trail byte one bad character.
  const std::vector<uint8_t> sjis = {0x82, 0xA0, 0x61, 0x82};
  const platform::String decoded = vyk::DecodeCodePage(sjis, 932, 0, -1);
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(Utf8(decoded.substr(0, 2)), "\u3042a");
  // A range past the array is cut to it.
  EXPECT_EQ(Utf8(vyk::DecodeCodePage(bytes, 1252, 1, 9)), "\u20AC");
  EXPECT_TRUE(vyk::DecodeCodePage(bytes, 1252, 3, 1).empty());
}

TEST(OfficeTextHelpers, KeptControls) {
  for (char16_t c : {u'\t', u'\n', u'\r'}) {
    EXPECT_TRUE(vyk::IsKeptControl(c, false));
    EXPECT_TRUE(vyk::IsKeptControl(c, true));
  }
  EXPECT_TRUE(vyk::IsKeptControl(11, true));
  EXPECT_FALSE(vyk::IsKeptControl(11, false));
  EXPECT_TRUE(vyk::IsKeptControl(2, false));
  EXPECT_FALSE(vyk::IsKeptControl(2, true));
  EXPECT_FALSE(vyk::IsKeptControl(7, true));
  EXPECT_FALSE(vyk::IsKeptControl(0x13, false));
}

struct TStripCase {
  std::u16string Source;
  bool CellMode;
  std::u16string Expected;
  std::vector<int32_t> Map;
};

TEST(OfficeTextHelpers, StripWordFieldCodes) {
  const TStripCase cases[] = {
      {u"plain\ttext", false, u"plain\ttext", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {u"a\x13PAGE\x14" u"3\x15" u"b", false, u"a3b", {0, 7, 9}},
      // A field inside the instruction vanishes with it; the outer result stays.
      {u"a\x13IF \x13PAGE\x14" u"1\x15=1\x14yes\x15" u"b", false, u"ayesb", {0, 16, 17, 18, 20}},
      // A field without a separator is all instruction.
      {u"a\x13" u"DATE\x15" u"b", false, u"ab", {0, 7}},
      {u"x\x07y\x07\x07z", true, u"x y\rz", {0, 1, 2, 4, 5}},
      // No separator before the first text, before a paragraph mark, or at the end.
      {u"\x07x\x07\ry\x07", true, u"x\ry", {1, 3, 4}},
      {u"a\x0B" u"b", false, u"a\nb", {0, 1, 2}},
      {u"a\x0B" u"b\x07", true, u"a\x0B" u"b", {0, 1, 2}},
      // Dropped controls leave pending cell marks pending; separator and end without a field are ignored.
      {u"x\x07\x01y\x14\x15", true, u"x y", {0, 1, 3}},
      {u"\x02note\x0C", false, u"\x02note", {0, 1, 2, 3, 4}},
  };
  for (const TStripCase& c : cases) {
    SCOPED_TRACE(Utf8(platform::String(c.Source)));
    vyk::TStoryIntArr map = {99};
    EXPECT_EQ(Utf8(vyk::StripWordFieldCodes(c.Source, c.CellMode, &map)), Utf8(c.Expected));
    EXPECT_EQ(map, c.Map);
    EXPECT_EQ(vyk::StripWordFieldCodes(c.Source, c.CellMode), c.Expected);
  }
}

vyk::TOfficeArtProperties ReadTable(const TOfficeArtBytes& Bytes, int64_t& End) {
  auto stream = Bytes.Stream();
  vyk::TOfficeArtRecordHeader h;
  EXPECT_TRUE(vyk::ReadOfficeArtRecordHeader(*stream, Bytes.Size(), h));
  vyk::TOfficeArtProperties props;
  vyk::ReadOfficeArtProperties(props, *stream, h);
  End = stream->Position();
  return props;
}

TEST(OfficeTextHelpers, OfficeArtPropertyReaders) {
  // lineColor twice (the later wins), a 16.16 value twice, lineStyle, and a complex
  // property whose 3 bytes leave 5 of the record unread.
  const auto body = B()
                        .U16(448).I32(0x00112233)
                        .U16(0x0102).I32(-98304)
                        .U16(448).I32(0x00445566)
                        .U16(0x0102).I32(-49152)
                        .U16(461).I32(0)
                        .U16(0x8000 | 0x0380).I32(3)
                        .Ascii("abc").Ascii("tail!");
  const auto bytes = B().Record(0xF00B, 6, 3, body).U32(0xDEADBEEF);
  int64_t end = 0;
  const vyk::TOfficeArtProperties props = ReadTable(bytes, end);
  EXPECT_EQ(end, 8 + body.Size());
  ASSERT_EQ(props.size(), 6u);
  EXPECT_EQ(std::string(props[5].ComplexData.begin(), props[5].ComplexData.end()), "abc");
  EXPECT_EQ(vyk::FindOfficeArtProperty(props, 448), &props[2]);
  EXPECT_EQ(vyk::OfficeArtLineColor(props), 0xFF445566u);
  EXPECT_DOUBLE_EQ(vyk::OfficeArtFixedProperty(props, 0x0102), -0.75);
  EXPECT_DOUBLE_EQ(vyk::FixedToFloat(-98304), -1.5);
  EXPECT_DOUBLE_EQ(vyk::FixedToFloat(-49152), -0.75);
  EXPECT_EQ(Utf8(vyk::OfficeArtLineStyleName(props)), "solid");
  const vyk::TOfficeArtProperties none;
  EXPECT_EQ(vyk::OfficeArtLineColor(none), 0u);
  EXPECT_DOUBLE_EQ(vyk::OfficeArtFixedProperty(none, 0x0102), 0);
  EXPECT_TRUE(vyk::OfficeArtLineStyleName(none).empty());
}

}  // namespace
}  // namespace tests::office
