// Decoding by Windows code-page number: which numbers decode, with one character each,
// and which stay unknown.
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"

namespace {

using platform::String;

// Writes each UTF-16 unit as four hex digits and a space, so "A" and the euro sign give "0041 20AC
// ". A mismatch is then readable in the test log. One unit needs six chars with the terminator,
// which fits the buffer.
std::string Hex(const String& S) {
  std::string out;
  char buffer[8];
  for (char16_t c : S) {
    snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(c));
    out += buffer;
  }
  return out;
}

// One code page with sample bytes and the text they must decode to, in the form Hex writes,
// trailing space included.
struct TCase {
  int CodePage;
  std::string Bytes;
  const char* Expected;  // nullptr: unknown
};

TEST(CodePage, EveryNumberTheOfficeReadersNameKeepsItsMeaning) {
  const TCase cases[] = {
      {874, "\xA1", "0E01 "},
      {932, "\x82\xA0", "3042 "},
      {936, "\xB0\xA1", "554A "},
      {949, "\xB0\xA1", "AC00 "},
      {950, "\xA4\x40", "4E00 "},
      {1250, "\x8A", "0160 "},
      {1251, "\xC0", "0410 "},
      {1252, "A\x80", "0041 20AC "},
      {1253, "\xC1", "0391 "},
      {1254, "\xD0", "011E "},
      {1255, "\xE0", "05D0 "},
      {1256, "\xC7", "0627 "},
      {1257, "\xC0", "0104 "},
      {1258, "\xC3", "0102 "},
      {437, "\x80", "00C7 "},
      {850, "\x9B", "00F8 "},
      {10000, "\x80", "00C4 "},
      {10006, "\xA1", "0393 "},
      {10007, "\x80", "0410 "},
      {10017, "\xA2", "0490 "},  // glibc's iconv
      {10029, "\x81", "0100 "},
      {10081, "\xDA", "011E "},
      {1361, "\x88\x61", "AC00 "},  // glibc's iconv
      {10001, "\x82\xA0", nullptr},
      {10002, "\xA4\x40", nullptr},
      {10003, "\xB0\xA1", nullptr},
      {10004, "\xC7", nullptr},
      {10005, "\xE0", nullptr},
      {10008, "\xB0\xA1", nullptr},
      {10010, "\x80", nullptr},
      {10021, "\xA1", nullptr},
      {10079, "\xA0", nullptr},  // glibc's table differs from Windows' at 0xA0, 0xDC, 0xDD, 0xE0
      {10082, "\x80", nullptr},
      {0, "A", nullptr},
      {-2, "A", nullptr},
  };
  // Each row goes through every way of decoding, so a page can't be known to one function and
  // unknown to another.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CodePage);
    EXPECT_EQ(platform::IsKnownCodePage(c.CodePage), c.Expected != nullptr);
    if (c.Expected) {
      EXPECT_EQ(Hex(platform::DecodeCodePage(c.CodePage, c.Bytes)), c.Expected);
      EXPECT_EQ(Hex(platform::DecodeCodePageOrEmpty(c.CodePage, c.Bytes)), c.Expected);
      auto decoder = platform::TCodePageDecoder::Open(c.CodePage);
      ASSERT_NE(decoder, nullptr);
      EXPECT_EQ(Hex(decoder->Decode(c.Bytes)), c.Expected);
      // Decoding again shows that the first call left no state behind that changes the next
      // result.
      EXPECT_EQ(Hex(decoder->Decode(c.Bytes)), c.Expected) << "a second use of the same decoder";
    } else {
      // The three entry points report an unknown page differently: an exception, an empty string
      // and a null decoder. Since an empty string is also what empty input gives, IsKnownCodePage
      // is the way to tell the two apart.
      EXPECT_THROW(platform::DecodeCodePage(c.CodePage, c.Bytes), platform::EInOutError);
      EXPECT_TRUE(platform::DecodeCodePageOrEmpty(c.CodePage, c.Bytes).empty());
      EXPECT_EQ(platform::TCodePageDecoder::Open(c.CodePage), nullptr);
    }
  }
}

TEST(CodePage, OneToOneTellsWhetherEveryByteGaveOneCharacter) {
  String out;
  // Two bytes, two characters, so the caller may match byte offsets to character offsets.
  EXPECT_TRUE(platform::DecodeCodePageOneToOne(1251, "\xC0\xC1", out));
  EXPECT_EQ(Hex(out), "0410 0411 ");
  // A double-byte pair gives one character for two bytes.
  EXPECT_FALSE(platform::DecodeCodePageOneToOne(932, "\x82\xA0", out));
  // False doesn't mean that decoding failed: the text is still delivered in full.
  EXPECT_EQ(Hex(out), "3042 ");
  // The answer depends on the bytes, not on the page: 932 has double-byte pairs, but plain letters
  // still map one to one.
  EXPECT_TRUE(platform::DecodeCodePageOneToOne(932, "ab", out));
  // For an unknown page the result is false and the output is emptied; otherwise the "ab" of the
  // call before would remain.
  EXPECT_FALSE(platform::DecodeCodePageOneToOne(10001, "ab", out));
  EXPECT_TRUE(out.empty());
  // Empty input counts as one to one, as no byte breaks the rule.
  EXPECT_TRUE(platform::DecodeCodePageOneToOne(1252, "", out));
}

// Each bad byte becomes one U+FFFD and decoding resumes at the next byte, so damage stays local.
// The input literal is split before "B" because B is a hex digit and would otherwise be taken into
// the \xFF escape.
TEST(CodePage, IconvPagesReplaceBadBytesAndGoOn) {
  // 0xFF starts no Johab character; the letters around it still decode.
  EXPECT_EQ(Hex(platform::DecodeCodePage(1361, "A\xFF" "B")), "0041 FFFD 0042 ");
  // A lead byte at the end is a bad byte too.
  EXPECT_EQ(Hex(platform::DecodeCodePage(1361, "A\x88")), "0041 FFFD ");
  // Long input must come back whole: 5000 ASCII bytes give 5000 characters, with none lost if the
  // conversion works in pieces.
  const std::string many(5000, 'x');
  EXPECT_EQ(platform::DecodeCodePage(10017, many).size(), 5000u);
}

}  // namespace
