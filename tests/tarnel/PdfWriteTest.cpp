// The writer's textual forms: numbers, strings, names and hexadecimal text, its
// buffering, 64-bit positions and the encryption of object strings.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfWrite.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htutils/ColorUtils.h"

namespace tarnel::tests {
namespace {

// One value with the text of both two-decimal forms. They stand in separate fields because they
// are not just each other plus a blank: 0.009 is "0.01" from Add but "0 " from AddWithSpace.
struct TRealCase {
  double Value;
  const char* Plain;      // Add(double)
  const char* WithSpace;  // AddWithSpace(double)
};

class PdfWriteReal : public ::testing::TestWithParam<TRealCase> {};

TEST_P(PdfWriteReal, TwoDecimalsHalvesAwayFromZeroTrailingZerosDropped) {
  const TRealCase& c = GetParam();
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.Add(c.Value); }), c.Plain);
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddWithSpace(c.Value); }), c.WithSpace);
}

// 0.125 and 0.375 are exact in binary, so they are true halves and go away from zero. 1.005 and
// 2.675 are stored slightly below what is written, so they round down. A negative value that
// rounds to zero loses its sign, and NaN and infinity are expected as 0, since a PDF number has no
// form for them.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfWriteReal,
    ::testing::Values(TRealCase{2.5, "2.5", "2.5 "}, TRealCase{100, "100", "100 "}, TRealCase{0.10, "0.1", "0.1 "},
                      TRealCase{12, "12", "12 "}, TRealCase{12.5, "12.5", "12.5 "}, TRealCase{3.10, "3.1", "3.1 "},
                      TRealCase{12.05, "12.05", "12.05 "}, TRealCase{0.001, "0", "0 "}, TRealCase{0.009, "0.01", "0 "},
                      TRealCase{-0.004, "0", "0 "}, TRealCase{0.01, "0.01", "0.01 "},
                      // Exact halves of the last decimal go away from zero ...
                      TRealCase{0.125, "0.13", "0.13 "}, TRealCase{-0.125, "-0.13", "-0.13 "},
                      TRealCase{0.375, "0.38", "0.38 "},
                      // ... values just below a half as written in decimal stay below it.
                      TRealCase{1.005, "1", "1 "}, TRealCase{2.675, "2.67", "2.67 "},
                      TRealCase{-595.276, "-595.28", "-595.28 "}, TRealCase{0.995, "0.99", "0.99 "},
                      TRealCase{0.9951, "1", "1 "}, TRealCase{1234567.891, "1234567.89", "1234567.89 "},
                      TRealCase{1e20, "100000000000000000000", "100000000000000000000 "},
                      TRealCase{std::numeric_limits<double>::quiet_NaN(), "0", "0 "},
                      TRealCase{std::numeric_limits<double>::infinity(), "0", "0 "}));

// Text includes the blank that AddWithSpace puts after the number.
struct TFixedCase {
  double Value;
  int Decimals;
  const char* Text;
};

class PdfWriteFixed : public ::testing::TestWithParam<TFixedCase> {};

TEST_P(PdfWriteFixed, ExactDecimalsNothingTrimmed) {
  const TFixedCase& c = GetParam();
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddWithSpace(c.Value, c.Decimals); }), c.Text);
}

// The zeros stay here, and with 0 decimals there is no point either. -0.0 and -0.0001 must come
// out without a sign, while -2.5 with 0 decimals is a half and becomes -3. 2147483647 and
// 2147483648 lie on both sides of the largest 32-bit signed integer.
INSTANTIATE_TEST_SUITE_P(Table, PdfWriteFixed,
                         ::testing::Values(TFixedCase{1.5, 3, "1.500 "}, TFixedCase{12, 0, "12 "},
                                           TFixedCase{0.125, 2, "0.13 "}, TFixedCase{-0.0001, 2, "0.00 "},
                                           TFixedCase{-2.5, 0, "-3 "}, TFixedCase{0.1, 5, "0.10000 "},
                                           TFixedCase{1.0 / 3, 15, "0.333333333333333 "},
                                           TFixedCase{1, 6, "1.000000 "}, TFixedCase{-1, 6, "-1.000000 "},
                                           TFixedCase{-0.0, 6, "0.000000 "}, TFixedCase{842, 0, "842 "},
                                           TFixedCase{2147483647, 6, "2147483647.000000 "},
                                           TFixedCase{2147483648, 6, "2147483648.000000 "},
                                           TFixedCase{7, 15, "7.000000000000000 "},
                                           TFixedCase{-0.75, 6, "-0.750000 "}, TFixedCase{0.0000004, 6, "0.000000 "}));

// Value rounded to Decimals decimals on its exact value, halves away from zero, from the
// double's full decimal expansion: the writer's forms must agree digit for digit.
std::string ExactRounding(double Value, int Decimals, bool Trim) {
  // The fixed form needs the whole-number digits, the point and 200 decimals. The random values
  // below stay within a million in size, so 512 characters are ample.
  char buf[512];
  // The sign is taken off first, so that rounding the size upwards is rounding away from zero. A
  // double whose lowest bit is 2^-k has at most k decimals, so 200 of them show these values
  // exactly, without a rounding of their own.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::fixed, 200);
  std::string digits(buf, res.ptr);
  const size_t point = digits.find('.');
  // The digits are joined without the point, so that a carry can run from the decimals into the
  // whole number.
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, size_t(Decimals));
  // The first dropped digit decides alone, because the expansion is exact: 5 or more means at
  // least half. 1.005 expands to 1.00499..., so with two decimals the digit looked at is 4 and
  // "100" stays. Decimals must be below 200 for this digit to exist.
  if (digits[point + 1 + size_t(Decimals)] >= '5') {
    // Carries by hand: nines at the end turn to zeros and the digit before them goes up by one.
    // 0.9951 with two decimals keeps "099", drops a 5 and becomes "100", which is 1.00.
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    // All digits were nines, so the number grows by one in front: 9.999 with two decimals goes
    // from "999" to "000" and then to "1000", read as 10.00.
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  // The point is placed by counting from the end, since a carry may have added a digit in front
  // and the old position of the point no longer holds.
  std::string text = kept.substr(0, kept.size() - size_t(Decimals));
  if (Decimals > 0) text += "." + kept.substr(kept.size() - size_t(Decimals));
  // Without the test for Decimals the zeros of a whole number such as 100 would be cut off. With
  // decimals the loop ends at the point at the latest, which is then dropped too if nothing
  // follows it.
  if (Trim && Decimals > 0) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // The sign depends on the rounded digits, not on Value: -0.004 with two decimals keeps "000" and
  // is written without a minus.
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  return (Value < 0 && !zero ? "-" : "") + text;
}

TEST(PdfWrite, RealsAgreeWithTheExactValueRoundedHalfAwayFromZero) {
  // The fixed seed repeats the same values from run to run, so a failure can be reproduced.
  std::mt19937_64 random(76);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    // Scales from 0.001 to 1000000, in turn.
    const double scale = std::pow(10.0, static_cast<double>(i % 10) - 3);
    double value = unit(random) * scale;
    // Every fourth a whole number, every fourth a multiple of 1/8 (exact halves).
    if (i % 4 == 1) value = std::round(value);
    // Eighths are exact in binary, and an odd number of them ends in 125, 375, 625 or 875
    // thousandths, so two decimals meet a true half. Random values would hardly ever hit one.
    if (i % 4 == 2) value = std::round(value * 8) / 8;
    // 0 to 6 decimals. 7 shares no factor with the 4 kinds of value or the 10 scales, so each
    // number of decimals meets each kind and each scale.
    const int decimals = i % 7;
    SCOPED_TRACE(testing::Message() << value << " with " << decimals);
    EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddWithSpace(value, decimals); }),
              ExactRounding(value, decimals, false) + " ");
    // Smaller values are left out because AddWithSpace(double) does not follow plain rounding
    // there: the table above expects "0 " for 0.009, where ExactRounding gives 0.01.
    if (std::fabs(value) >= 0.01) {
      EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.Add(value); }), ExactRounding(value, 2, true));
      EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddWithSpace(value); }), ExactRounding(value, 2, true) + " ");
    }
  }
}

// Digits chooses the overload: 0 takes the plain 32-bit form, so Value must then fit an int32_t;
// any other number is the width to pad to, and that form adds a blank.
struct TIntegerCase {
  int64_t Value;
  int Digits;  // 0: Add(int32_t)
  const char* Text;
};

class PdfWriteInteger : public ::testing::TestWithParam<TIntegerCase> {};

TEST_P(PdfWriteInteger, DecimalAndZeroPaddedForms) {
  const TIntegerCase& c = GetParam();
  const std::string text = WriterText([&](TPdfWrite& W) {
    if (c.Digits == 0)
      W.Add(static_cast<int32_t>(c.Value));
    else
      W.Add(c.Value, c.Digits);
  });
  EXPECT_EQ(text, c.Text);
}

// Ten and five digits are the widths of the offset and the generation number in a PDF
// cross-reference entry. A negative value is expected as zeros, 9999999999 is the largest that
// fits ten digits, and 5000000123 needs more than 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, PdfWriteInteger,
                         ::testing::Values(TIntegerCase{0, 0, "0"}, TIntegerCase{-5, 0, "-5"},
                                           TIntegerCase{999, 0, "999"}, TIntegerCase{INT32_MIN, 0, "-2147483648"},
                                           TIntegerCase{1234, 10, "0000001234 "}, TIntegerCase{-1, 10, "0000000000 "},
                                           TIntegerCase{65535, 5, "65535 "}, TIntegerCase{0, 5, "00000 "},
                                           TIntegerCase{9999999999, 10, "9999999999 "},
                                           TIntegerCase{5000000123, 10, "5000000123 "}));

// 10000000000 has eleven digits for a width of ten, and 65536 * 2 is 131072, six digits for a
// width of five. Cut to the width, either would read as a different, valid-looking number.
TEST(PdfWrite, PaddedValueWithMoreDigitsIsRefusedNotCut) {
  EXPECT_THROW(WriterText([](TPdfWrite& W) { W.Add(int64_t{10000000000}, 10); }), EPdfInvalidValue);
  EXPECT_THROW(WriterText([](TPdfWrite& W) { W.Add(int64_t{65536 * 2}, 5); }), EPdfInvalidValue);
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddWithSpace(7).AddWithSpace(-7); }), "7 -7 ");
}

// Name is a std::string so that a case can hold a zero byte; the "x\0y" row gives its length for
// that reason.
struct TNameCase {
  std::string Name;
  const char* Text;
};

class PdfWriteName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(PdfWriteName, EscapedAfterTheSlash) {
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddEscapeName(GetParam().Name); }), GetParam().Text);
}

// The number sign is escaped itself, as it starts an escape. The tilde, 0x7E, is the last byte
// left plain; 0x7F and the bytes above it shown here become hexadecimal. A zero byte ends the
// name, so "x\0y" gives "x".
INSTANTIATE_TEST_SUITE_P(Table, PdfWriteName,
                         ::testing::Values(TNameCase{"Type", "Type"}, TNameCase{"A B", "A#20B"}, TNameCase{"#", "#23"},
                                           TNameCase{"caf\xE9", "caf#E9"}, TNameCase{"~", "~"},
                                           TNameCase{"\x7F", "#7F"}, TNameCase{"a/b", "a#2Fb"},
                                           TNameCase{"()<>[]{}%", "#28#29#3C#3E#5B#5D#7B#7D#25"},
                                           TNameCase{"\x01\t\n", "#01#09#0A"}, TNameCase{std::string("x\0y", 3), "x"},
                                           TNameCase{"\xFF", "#FF"}, TNameCase{"", ""}));

struct TLiteralCase {
  std::string Text;
  const char* Escaped;
};

class PdfWriteLiteral : public ::testing::TestWithParam<TLiteralCase> {};

// AddEscape writes just the content; the enclosing parentheses are not part of its output.
TEST_P(PdfWriteLiteral, ContentOfALiteralString) {
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddEscape(GetParam().Text); }), GetParam().Escaped);
}

// Unlike in a name, a zero byte does not end the text but becomes \000, three digits long so that
// a digit after it could not be taken into the escape. Bytes from 0x80 up pass unchanged.
INSTANTIATE_TEST_SUITE_P(Table, PdfWriteLiteral,
                         ::testing::Values(TLiteralCase{"a(b)\r", "a\\(b\\)\\r"},
                                           TLiteralCase{"\b\t\n\f\\", "\\b\\t\\n\\f\\\\"},
                                           TLiteralCase{std::string("\0z", 2), "\\000z"},
                                           TLiteralCase{"caf\xE9 \x80", "caf\xE9 \x80"}, TLiteralCase{"", ""}));

TEST(PdfWrite, ContentTextMarksEveryByteAndWritesTheNoBreakSpaceAsABlank) {
  TPdfWinAnsiSet used;
  const std::string text =
      WriterText([&](TPdfWrite& W) { W.AddEscapeText(std::string_view("(x)\xA0\\\0tail", 11), &used); });
  EXPECT_EQ(text, "\\(x\\) \\\\");
  // The set records the byte as given, 0xA0, although a blank is what gets written.
  EXPECT_TRUE(used.test(0xA0));
  EXPECT_TRUE(used.test('x'));
  EXPECT_FALSE(used.test('t'));  // after the zero byte
  // The five are both parentheses, x, 0xA0 and the backslash, all standing before the zero byte
  // where the text ends.
  EXPECT_EQ(used.count(), 5u);
}

TEST(PdfWrite, HexadecimalForms) {
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddHex(std::string_view("\x00\xAB\x10", 3)); }), "00AB10");
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddHex4(0xBEEF).AddHex4(7); }), "BEEF0007");
  // The last character lies beyond U+FFFF and so takes two UTF-16 units, D83D and DE00.
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddUnicodeHex(u"A\u20AC\U0001F600"); }), "004120ACD83DDE00");
  // Code page 1252: 0x80 is the euro sign.
  EXPECT_EQ(WriterText([](TPdfWrite& W) {
              // The literal is in two parts because a hexadecimal escape takes all hex digits that
              // follow, and the a would become part of it.
              W.AddToUnicodeHex(
                  "\x80"
                  "a");
            }),
            "20AC0061");
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddUnicodeTextString(u"\u03A9x"); }), "<FEFF03A90078>");
}

TEST(PdfWrite, BinaryFieldsMostSignificantByteFirst) {
  // 258 is 1 * 256 + 2, so three bytes give 0, 1, 2. The next case needs more than 32 bits, and
  // 256 does not fit one byte and is refused rather than cut.
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddIntegerBin(258, 3); }), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddIntegerBin(0x0102030405, 5); }), std::string("\x01\x02\x03\x04\x05", 5));
  EXPECT_THROW(WriterText([](TPdfWrite& W) { W.AddIntegerBin(256, 1); }), EPdfInvalidValue);
}

TEST(PdfWrite, PixelsTurnFromBlueGreenRedToRedGreenBlue) {
  const uint8_t pixels[] = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF};
  // Two pixels of four bytes each; the fourth byte of each is left out of the result.
  EXPECT_EQ(WriterText([&](TPdfWrite& W) { W.AddRGB(pixels, 4, 2); }), "\x03\x02\x01\x06\x05\x04");
}

TEST(PdfWrite, ColoursAsThreeRealsSystemColoursResolved) {
  // Red is in the lowest byte. In the next line the highest channel, blue, is 0x80: 128 / 255 is
  // 0.50196, written as 0.5.
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddColorStr(0x0000FF); }), "1 0 0 ");
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddColorStr(0x80FF00); }), "0 1 0.5 ");
  // A negative colour names a system colour by its low byte.
  const uint32_t window = static_cast<uint32_t>(vyk::HtSysColorToRGB(static_cast<int32_t>(0x80000005)));
  const std::string expected = WriterText([&](TPdfWrite& W) {
    W.AddWithSpace((window & 0xFF) / 255.0)
        .AddWithSpace((window >> 8 & 0xFF) / 255.0)
        .AddWithSpace((window >> 16 & 0xFF) / 255.0);
  });
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddColorStr(static_cast<int32_t>(0x80000005)); }), expected);
}

// Colours write their channels from a table made once: every channel value, in every
// place, written one after another past the writer's block, reads as the three reals.
TEST(PdfWrite, ColourChannelsAsTheirReals) {
  // Puts c, 255 - c and c * 7 modulo 256 in the three places. As 7 is odd, the last also runs
  // through all 256 values. The top byte stays 0, so the colour is not negative and is not taken
  // for a system colour.
  const auto channels = [](uint32_t c) { return c | (255 - c) << 8 | (c * 7 & 0xFF) << 16; };
  const std::string table = WriterText([&](TPdfWrite& W) {
    for (uint32_t c = 0; c < 256; ++c) W.AddColorStr(static_cast<int32_t>(channels(c))).Add('|');
  });
  const std::string reals = WriterText([&](TPdfWrite& W) {
    for (uint32_t c = 0; c < 256; ++c) {
      const uint32_t rgb = channels(c);
      W.AddWithSpace((rgb & 0xFF) / 255.0)
          .AddWithSpace((rgb >> 8 & 0xFF) / 255.0)
          .AddWithSpace((rgb >> 16 & 0xFF) / 255.0)
          .Add('|');
    }
  });
  // Makes sure the comparison really covers output longer than the writer's block; otherwise the
  // test would not reach a block's end.
  EXPECT_GT(reals.size(), TPdfWrite::kBufferSize);
  EXPECT_EQ(table, reals);
}

TEST(PdfWrite, Iso8601DateWithoutFractionOrZone) {
  // The time is in days, so this adds 0.9 of a second. Rounding would give second 10; the fraction
  // must be dropped.
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddIso8601(kFixedDate + 0.9 / 86400); }), "2024-03-05T14:07:09");
}

TEST(PdfWrite, ToPDFStringAnswersEverythingPastTheBufferAndLongTextsWhole) {
  std::string expected;
  const std::string text = WriterText([&](TPdfWrite& W) {
    for (int i = 0; i < 300; ++i) {
      W.AddWithSpace(i);
      expected += std::to_string(i) + ' ';
    }
    // A name and a string far longer than the buffer, escaped throughout.
    const std::string name(5000, ' ');
    // 5000 blanks grow to 15000 characters and 3000 parentheses to 6000, so the escaping itself
    // has to go on across the ends of blocks.
    W.AddEscapeName(name).AddEscape(std::string(3000, '('));
    for (int i = 0; i < 5000; ++i) expected += "#20";
    for (int i = 0; i < 3000; ++i) expected += "\\(";
    W.Add(std::string(2000, 'z'));
    expected += std::string(2000, 'z');
  });
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_EQ(text, expected);
}

// Counts the writes it is handed; refuses, as a full disk does, any that would take it
// past Limit bytes.
class TCountingStream : public platform::TStream {
 public:
  explicit TCountingStream(size_t ALimit = SIZE_MAX) : FLimit(ALimit) {}
  size_t Read(void* Buffer, size_t Count) override { return FInner.Read(Buffer, Count); }
  // The call is counted before the limit is checked, so refused writes count too. A refused write
  // stores none of its bytes, and one that ends exactly at the limit is still accepted.
  size_t Write(const void* Buffer, size_t Count) override {
    ++Writes;
    if (FInner.Bytes().size() + Count > FLimit) throw platform::EStreamError("Cannot write file: No space left");
    return FInner.Write(Buffer, Count);
  }
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }
  std::string Text() const { return std::string(FInner.Bytes().begin(), FInner.Bytes().end()); }
  size_t Writes = 0;

 private:
  size_t FLimit;
  platform::TMemoryStream FInner;
};

// Small pieces and pieces larger than either block, as a file's objects and streams come.
void AddPieces(TPdfWrite& W) {
  for (int i = 0; i < 20000; ++i) {
    W.AddWithSpace(i).Add(std::string_view("0 obj\n"));
    // Length and letter change from piece to piece, so a lost or swapped piece shows in the
    // comparison.
    if (i % 997 == 0) W.Add(std::string(100000 + i, static_cast<char>('a' + i % 26)));
    if (i % 101 == 0) W.Add(std::string(3000, 'z'));
  }
}

// The file's writer gathers a large block: the same bytes in a call per block (and one
// per piece larger than the block), at the same positions.
TEST(PdfWrite, AFilesWriterHandsOnTheSameBytesInLargeBlocks) {
  TCountingStream small, file;
  TPdfWrite smallWriter(nullptr, &small);
  TPdfWrite fileWriter(nullptr, &file, TPdfWriteBlock::File);
  AddPieces(smallWriter);
  AddPieces(fileWriter);
  // Compared before Save, while bytes may still wait in the blocks: Position has to count those as
  // well.
  EXPECT_EQ(fileWriter.Position(), smallWriter.Position());
  // Both writers must be saved before the streams are read, or the last part block would be absent
  // from the text.
  smallWriter.Save();
  fileWriter.Save();
  // Stops the test here, since the write counts below mean something just for equal output.
  ASSERT_EQ(file.Text(), small.Text());
  EXPECT_EQ(fileWriter.Position(), file.Position());
  // Pieces come at i = 0, 997, ... 19940, which makes 21.
  const size_t largePieces = 20000 / 997 + 1;
  // One write per full block, two per large piece (the part block waiting before it, then the
  // piece itself) and one for the last Save.
  EXPECT_LE(file.Writes, file.Text().size() / TPdfWrite::kFileBufferSize + 2 * largePieces + 1);
  EXPECT_GT(small.Writes, file.Writes * 10);
}

// A destination that refuses bytes is raised where the block is handed on: when full,
// and at the last Save.
TEST(PdfWrite, AFilesWriterRaisesWhatItsDestinationRaises) {
  // With 0 the first byte handed on is refused, with 1000 less than a full block fits, and the
  // last limit lets a whole block through before a later write fails.
  for (size_t limit : {size_t{0}, size_t{1000}, TPdfWrite::kFileBufferSize + 10}) {
    TCountingStream full(limit);
    TPdfWrite writer(nullptr, &full, TPdfWriteBlock::File);
    EXPECT_THROW(
        {
          AddPieces(writer);
          writer.Save();
        },
        platform::EStreamError)
        << limit;
  }
}

TEST(PdfWrite, PositionCountsFromTheStreamsPositionPastFourGigabytes) {
  // 5 * 2^30 is 5368709120, beyond 2^32, so a position kept in 32 bits would come out wrong. The
  // writer adds its 4 + 700 bytes to where the stream already stands.
  TOffsetStream stream(int64_t{5} << 30);
  TPdfWrite writer(nullptr, &stream);
  writer.Add(std::string_view("%PDF")).Add(std::string(700, 'x'));
  EXPECT_EQ(writer.Position(), (int64_t{5} << 30) + 704);
  writer.Save();
  EXPECT_EQ(stream.Text().size(), 704u);
  EXPECT_EQ(writer.Position(), stream.Position());
}

TEST(PdfWrite, ObjectStringsAreEncryptedWithTheCurrentObjectsKey) {
  auto doc = NewXorDocument();
  // Must come before the writing: the object number is what the expected text is encrypted with,
  // the 5 given to Apply.
  doc->SetCurrentObject(5, 0);
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddEscapeContent("ab"); }, doc.get()), TXorEncryption::Apply("ab", 5));
  // The text string is encrypted as a whole, byte-order mark included.
  const std::string bytes = TXorEncryption::Apply(std::string("\xFE\xFF\x00\x41", 4), 5);
  // Written without the document, so the bytes already encrypted are just turned to hexadecimal.
  // The angle brackets stay outside the encryption.
  const std::string hex = WriterText([&](TPdfWrite& W) { W.AddHex(bytes); });
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddUnicodeTextString(u"A"); }, doc.get()), "<" + hex + ">");
  // Plain escapes are never encrypted.
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddEscape("ab"); }, doc.get()), "ab");
  EXPECT_EQ(WriterText([](TPdfWrite& W) { W.AddEscapeContent(""); }, doc.get()), "");
}

TEST(PdfWrite, ResourceNamesFromUnsignedNumbers) {
  EXPECT_EQ(UIntToText(0), "0");
  // The largest 32-bit unsigned value, which would come out as -1 if it went through a signed
  // type.
  EXPECT_EQ(UIntToText(4294967295u), "4294967295");
}

}  // namespace
}  // namespace tarnel::tests
