// The bytes of a linked sheet decoded by byte order mark, @charset rule, the linking
// document's encoding, then UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/rtl/CodePage.h"
#include "vyk/htmlcss/CSSSheetDecoding.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace vyk::tests {
namespace {

using namespace std::string_view_literals;

struct TSheetCase {
  const char* Name;
  std::string_view Bytes;
  THtmlEncoding Encoding;
  uint32_t CodePage;
  std::u16string Expected;
};

void PrintTo(const TSheetCase& C, std::ostream* Out) { *Out << C.Name; }

class SheetDecoding : public ::testing::TestWithParam<TSheetCase> {};

TEST_P(SheetDecoding, GivesTheSheetsCharacters) {
  const TSheetCase& c = GetParam();
  EXPECT_EQ(CSSDecodeSheetBytes(c.Bytes, c.Encoding, c.CodePage), c.Expected);
}

// "\xE2\x80\xA2" is the bullet in UTF-8, "\x95" the bullet in Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetDecoding,
    ::testing::Values(
        TSheetCase{"Utf8MarkOverCharsetAndDocument", "\xEF\xBB\xBF@charset \"windows-1252\";\xE2\x80\xA2"sv, heANSI,
                   1252, u"@charset \"windows-1252\";\u2022"},
        TSheetCase{"Utf16LittleEndianMark", "\xFF\xFE" "a\0\x22\x20"sv, heUTF8, 0, u"a\u2022"},
        TSheetCase{"Utf16BigEndianMark", "\xFE\xFF\x20\x22"sv, heUTF8, 0, u"\u2022"},
        TSheetCase{"CharsetOverDocument", "@charset \"windows-1252\";\x95"sv, heUTF8, 0,
                   u"@charset \"windows-1252\";\u2022"},
        TSheetCase{"CharsetLabelOfTheEncodingStandard", "@charset \"latin1\";\x95"sv, heUTF8, 0,
                   u"@charset \"latin1\";\u2022"},
        TSheetCase{"CharsetUtf16OfBytesIsUtf8", "@charset \"utf-16\";\xE2\x80\xA2"sv, heANSI, 1252,
                   u"@charset \"utf-16\";\u2022"},
        // Only the exact form counts: single quotes make no rule, the document decides.
        TSheetCase{"SingleQuotedCharsetIsNoRule", "@charset 'windows-1252';\xE2\x80\xA2"sv, heUTF8, 0,
                   u"@charset 'windows-1252';\u2022"},
        TSheetCase{"UnknownLabelLeavesItToTheDocument", "@charset \"no-such\";\xE2\x80\xA2"sv, heUTF8, 0,
                   u"@charset \"no-such\";\u2022"},
        TSheetCase{"Utf8Document", "li::before{content:\"\xE2\x80\xA2\"}"sv, heUTF8, 0,
                   u"li::before{content:\"\u2022\"}"},
        TSheetCase{"CodePageDocument", "\x95"sv, heANSI, 1252, u"\u2022"},
        // The document's code page holds even where the bytes would read as UTF-8.
        TSheetCase{"CodePageDocumentOverUtf8Bytes", "\xE2\x80\xA2"sv, heANSI, 1252, u"\u00E2\u20AC\u00A2"},
        TSheetCase{"UnsettledDocumentUtf8Bytes", "\xE2\x80\xA2"sv, heDefault, 0, u"\u2022"}),
    [](const ::testing::TestParamInfo<TSheetCase>& I) { return std::string(I.param.Name); });

// Where nothing settled the document's encoding and the bytes are no UTF-8, they are
// read in the ANSI code page, as the document itself was.
TEST(SheetDecoding, UnsettledDocumentOtherBytesAreAnsi) {
  EXPECT_EQ(CSSDecodeSheetBytes("a\x95"sv, heDefault, 0), platform::AnsiToString("a\x95"sv));
}

}  // namespace
}  // namespace vyk::tests
