// The PostScript tokenizer: every token kind, numbers, strings with escapes, hex
// strings, names with # escapes, procedures, line ends, and the shared cursor.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "vyk/htfonts/PSTokenizer.h"

namespace vyk::tests {
namespace {

std::string Number(double V) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::general, 10);
  return std::string(buf, r.ptr);
}

std::string Printable(const std::vector<uint8_t>& Bytes) {
  std::string s;
  for (uint8_t b : Bytes) {
    if (b >= 32 && b < 127 && b != '\\') {
      s += char(b);
    } else {
      const char* hex = "0123456789ABCDEF";
      s += std::string("\\x") + hex[b >> 4] + hex[b & 15];
    }
  }
  return s;
}

// The tokens as "kind:content" separated by spaces.
std::string Tokens(const std::string& Text, bool SkipLineEnds = true) {
  const std::vector<uint8_t> bytes(Text.begin(), Text.end());
  TPSTokenizer t(bytes);
  std::string out;
  while (t.NextToken(SkipLineEnds)) {
    const TPSToken& k = *t.Token;
    if (!out.empty()) out += ' ';
    out += std::to_string(k.Kind);
    switch (k.Kind) {
      case ptNumber: out += ":" + Number(k.Number) + "'" + k.Text + "'"; break;
      case ptString:
      case ptHexString: out += ":(" + Printable(k.Data) + ")"; break;
      default:
        if (!k.Text.empty()) out += ":" + k.Text;
        break;
    }
  }
  EXPECT_TRUE(t.EndOfData);
  EXPECT_EQ(t.Cursor, bytes.size()) << Text;
  return out;
}

struct TCase {
  const char* Text;
  const char* Expected;
};

TEST(PSTokenizer, Numbers) {
  const TCase cases[] = {
      {"12", "6:12'12'"},
      {"-3.5", "6:-3.5'-3.5'"},
      {"+7", "0 6:7'7'"},  // a + starts no token
      {"1.5e3 1.5e+3 1.5E3", "6:1500'1.5e3' 6:1500'1.5e+3' 6:1500'1.5E3'"},
      {"2e38", "6:2'2e38'"},
      {"5e-1", "6:0.5'5e-1'"},
      {"0.123456789", "6:0.1234567'0.123456789'"},
      {"3000000000", "6:300000000'300000000' 6:0'0'"},
      {".5 -.25", "6:0.5'.5' 6:-0.25'-.25'"},
      {"4e", "6:4'4' 19:e"},  // an e not followed by a sign or digit ends the number
      {"16#FF", "6:16'16' 0 19:FF"},  // no radix numbers: the # starts no token
      {"-", "6:-0'-'"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Tokens(c.Text), c.Expected) << c.Text;
}

TEST(PSTokenizer, LastIntegerRoundsHalfToEven) {
  const std::vector<uint8_t> bytes = {'2', '.', '5', ' ', '3', '.', '5'};
  TPSTokenizer t(bytes);
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.LastInteger, 2);
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.LastInteger, 4);
}

TEST(PSTokenizer, Strings) {
  const TCase cases[] = {
      {"(a\\(b\\)c)", "1:(a(b)c)"},
      {"(x(y)z)", "1:(x(y)z)"},
      {"(\\101)", "1:(A)"},
      {"(\\0\\12\\377\\400)", "1:(\\x00\\x0A\\xFF\\x00)"},
      {"(\\9)", "1:(\\x09)"},  // 8 and 9 count with their value
      {"(ab\\q)", "1:(abq)"},
      {"(a\\\r\nb)", "1:(ab)"},
      {"(a\\\rb)", "1:(ab)"},
      {"(\\b\\f\\n\\r\\t\\\\)", "1:(\\x08\\x0C\\x0A\\x0D\\x09\\x5C)"},
      {"(open", "1:(open)"},
      {"<48 65 6C6C 6F>", "2:(Hello)"},
      {"<ABC>", "2:(\\xAB\\xC0)"},
      {"<4 1>", "2:(A)"},
      {"<>", "2:()"},
      // ASCII85 is no string syntax of these programs: <~ reads as a hexadecimal string
      // whose characters that are not hex digits are skipped.
      {"<~9jqo^~>", "2:(\\x90)"},
      {"<~FCfN8~> x", "2:(\\xFC\\xF8) 19:x"},
      {">", "1:()"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Tokens(c.Text), c.Expected) << c.Text;
}

TEST(PSTokenizer, NamesWordsAndDelimiters) {
  const TCase cases[] = {
      {"/a#42c", "5:aBc"},
      {"/a#4", "5:a#4"},
      {"/ /x", "5 5:x"},
      {"|- -| |", "19:|- 19:-| 19:|"},
      {"\" '", "19:\" 19:'"},
      {"[ ] { } << >>", "3 4 20 21 7 8"},
      {"stream endstream null obj endobj R true false readonly", "9 10 11 14 15 16 17:true 18:false 19:readonly"},
      {"abc/def(ghi)", "19:abc 5:def 1:(ghi)"},
      {"a1.b-c", "19:a1.b-c"},
      {"% note\r\nx", "0: note 19:x"},
      {"%c\n\nx", "0:c 19:x"},
      {"\tx", "12 19:x"},
      {"\x01 ~", "0 0"},  // characters that start no token are skipped alone
  };
  for (const TCase& c : cases) EXPECT_EQ(Tokens(c.Text), c.Expected) << c.Text;
}

TEST(PSTokenizer, LineEndsAreTokensUnlessSkipped) {
  EXPECT_EQ(Tokens("a\r\nb\rc\nd", false), "19:a 13 19:b 13 19:c 13 19:d");
  EXPECT_EQ(Tokens("a\r\nb\rc\nd", true), "19:a 19:b 19:c 19:d");
}

TEST(PSTokenizer, KeepsEveryTokenAndSharesItsCursor) {
  const std::string text = "RD 3 abc";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  TPSTokenizer t(bytes);
  ASSERT_TRUE(t.NextToken(true));
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.Cursor, 4u);
  t.Cursor = 6;  // a reader took raw bytes
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.Token->Text, "bc");
  EXPECT_EQ(t.Tokens.size(), 3u);
  EXPECT_EQ(t.Tokens[0].Text, "RD");
  EXPECT_FALSE(t.NextToken(true));
}

TEST(PSTokenizer, HexDigitValue) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), 'g');
}

}  // namespace
}  // namespace vyk::tests
