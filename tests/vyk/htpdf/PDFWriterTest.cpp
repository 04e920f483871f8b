// The PDF object writer: numbers, padded integers, raw text, strings, colours, path
// operators and cross-reference tables, compared as the bytes written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk::tests {
namespace {

std::string Written(const platform::TMemoryStream& S) { return std::string(S.Bytes().begin(), S.Bytes().end()); }

template <class F>
std::string Out(F&& Write) {
  platform::TMemoryStream s;
  THtPDFWriter w(s);
  Write(w);
  return Written(s);
}

struct TFloatCase {
  double Value;
  const char* Text;
};

class PDFWriterFloat : public ::testing::TestWithParam<TFloatCase> {};

TEST_P(PDFWriterFloat, FiveTruncatedDecimalsAndASpace) {
  EXPECT_EQ(Out([&](THtPDFWriter& w) { w.Float(GetParam().Value); }), std::string(GetParam().Text) + " ");
}

INSTANTIATE_TEST_SUITE_P(Table, PDFWriterFloat,
                         ::testing::Values(TFloatCase{0.5, "0.5"}, TFloatCase{0.05, "0.05"}, TFloatCase{12, "12"},
                                           TFloatCase{-1.25, "-1.25"}, TFloatCase{1.0 / 3, "0.33333"},
                                           TFloatCase{0.29, "0.28999"}, TFloatCase{128.0 / 255, "0.50196"},
                                           TFloatCase{100000.123456, "100000.12345"}, TFloatCase{-0.0, "0"},
                                           TFloatCase{-0.000001, "-0"}, TFloatCase{0.000009, "0"},
                                           TFloatCase{0.00001, "0.00001"}, TFloatCase{-2.999999, "-2.99999"},
                                           // Beyond the 32-bit range the integer part keeps its digits.
                                           TFloatCase{5000000000.5, "5000000000.5"},
                                           TFloatCase{std::numeric_limits<double>::quiet_NaN(), "0"},
                                           TFloatCase{std::numeric_limits<double>::infinity(), "0"}));

TEST(PDFWriter, IntegersAndPaddedIntegers) {
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.Int(0).Int(-5).Int(2147483647).Int(-2147483648LL); }),
            "0 -5 2147483647 -2147483648 ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.PaddedInt(65535, 5); }), "65535 ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.PaddedInt(123456, 5); }), "23456 ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.PaddedInt(123, 10); }), "0000000123 ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.PaddedInt(5000000000LL, 10); }), "5000000000 ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.Bool(true).Bool(false); }), "true false ");
}

TEST(PDFWriter, HeaderIsSixteenBytes) {
  const std::string h = Out([](THtPDFWriter& w) { w.WriteHeader(); });
  EXPECT_EQ(h, std::string("%PDF-1.4\r%\xE2\xE3\xCF\xD3\r\n"));
}

TEST(PDFWriter, RawTextKeepsTheLowByte) {
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.Name(u"BT /F0 ").Name(u"").Name(u"\u0141x"); }), "BT /F0 \x41x");
  // Longer than one narrowing chunk.
  const std::u16string big(70000, u'a');
  EXPECT_EQ(Out([&](THtPDFWriter& w) { w.Name(big); }), std::string(70000, 'a'));
}

TEST(PDFWriter, LiteralStringsEscapeFiveBytes) {
  const std::vector<uint8_t> bytes = {'a', '(', 'b', ')', '\\', '\r', '\n', '\t', 0, 0xE9};
  EXPECT_EQ(Out([&](THtPDFWriter& w) { w.LiteralString(bytes); }),
            std::string("(a\\(b\\)\\\\\\r\\n\t\0\xE9)", 17));
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.LiteralString(std::vector<uint8_t>{}); }), "()");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.LiteralString(u"x\u0129"); }), "(x\\))");  // the low byte 0x29 is a parenthesis
}

TEST(PDFWriter, HexStringsOfBytesWordsAndText) {
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.HexString(std::vector<uint8_t>{0x00, 0xAB, 0x7F}); }), "<00AB7F>");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.HexString(std::vector<uint16_t>{0x0001, 0xBEEF}); }), "<0001BEEF>");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.HexString(u"A\u4E2D"); }), "<00414E2D>");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.HexString(std::vector<uint8_t>{}); }), "<>");
  // No fixed buffer: 40,000 words are written whole.
  const std::vector<uint16_t> words(40000, 0x1234);
  const std::string hex = Out([&](THtPDFWriter& w) { w.HexString(words); });
  ASSERT_EQ(hex.size(), 40000u * 4 + 2);
  EXPECT_EQ(hex.substr(0, 9), "<12341234");
  EXPECT_EQ(hex.back(), '>');
}

TEST(PDFWriter, ColoursAndPathOperators) {
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.Color(0x80FF8000); }), "1 0.50196 0 ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.Moveto(1, 2).Lineto(3.5f, -4).Curveto(1, 2, 3, 4, 5, 6); }),
            "1 2 m 3.5 -4 l 1 2 3 4 5 6 c ");
  EXPECT_EQ(Out([](THtPDFWriter& w) { w.Ellipse(0, 0, 20, 10); }),
            "0 5 m 0 2.23857 4.47715 0 10 0 c 15.52284 0 20 2.23857 20 5 c 20 7.76142 15.52284 10 10 10 c "
            "4.47715 10 0 7.76142 0 5 c h ");
}

TEST(PDFWriter, CrossReferenceEntriesSortAndReplace) {
  platform::TMemoryStream s;
  THtPDFWriter w(s);
  w.AddXRef(3, 0, 300);
  w.AddXRef(1, 0, 100);
  w.AddXRef(2, 0, 200);
  w.AddXRef(2, 1, 250);
  w.WriteTrailer(1);
  EXPECT_EQ(Written(s),
            "xref\n0 4 \n0000000000 65535 f \n0000000100 00000 n \n0000000250 00001 n \n0000000300 00000 n \n"
            "trailer\n<</Size 4\n/Root 1 0 R>>\nstartxref\n0\n%%EOF");
}

struct TXRefCase {
  const char* Name;
  std::vector<int32_t> Ids;
  const char* Table;  // the subsection lines and entries, offsets = 10 x id
  int32_t Size;
};

class PDFWriterXRef : public ::testing::TestWithParam<TXRefCase> {};

TEST_P(PDFWriterXRef, SubsectionsAndSize) {
  platform::TMemoryStream s;
  s.WriteBuffer("abc", 3);
  THtPDFWriter w(s);
  for (int32_t id : GetParam().Ids) w.AddXRef(id, 0, 10 * id);
  w.WriteTrailer(7);
  EXPECT_EQ(Written(s), std::string("abcxref\n") + GetParam().Table + "trailer\n<</Size " +
                            std::to_string(GetParam().Size) + "\n/Root 7 0 R>>\nstartxref\n3\n%%EOF");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PDFWriterXRef,
    ::testing::Values(
        TXRefCase{"Empty", {}, "", 1},
        TXRefCase{"Gap",
                  {1, 2, 3, 7, 8},
                  "0 4 \n0000000000 65535 f \n0000000010 00000 n \n0000000020 00000 n \n0000000030 00000 n \n"
                  "7 2 \n0000000070 00000 n \n0000000080 00000 n \n",
                  9},
        // Ids that do not start at 1: the free entry stands alone.
        TXRefCase{"LateStart",
                  {4, 5},
                  "0 1 \n0000000000 65535 f \n4 2 \n0000000040 00000 n \n0000000050 00000 n \n", 6}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PDFWriter, OffsetsPastFourGigabytes) {
  platform::TMemoryStream s;
  THtPDFWriter w(s);
  w.AddXRef(1, 0, 5'000'000'000LL);
  w.WriteTrailer(1);
  EXPECT_NE(Written(s).find("5000000000 00000 n \n"), std::string::npos);
  platform::TMemoryStream t;
  THtPDFWriter tooFar(t);
  tooFar.AddXRef(1, 0, THtPDFWriter::kMaxXRefOffset + 1);
  EXPECT_THROW(tooFar.WriteTrailer(1), platform::Exception);
}

}  // namespace
}  // namespace vyk::tests
