// The glyph-name and Unicode tables read from the program's resources: their row
// counts, the glyph-name rules, and the script and joining tables.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/rtl/Resources.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/UnicodeTables.h"
#include "vyk/htutils/Numbers.h"

namespace vyk::tests {
namespace {

size_t RowCount(const char* Name) {
  const std::span<const uint8_t> bytes = platform::LoadResource(Name);
  size_t rows = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) rows += bytes[i] == '\r' && bytes[i + 1] == '\n';
  return rows;
}

TEST(FontResources, CountsArePinned) {
  EXPECT_EQ(RowCount("ADOBEGLYPH"), 4281u);
  EXPECT_EQ(RowCount("DINGBATS"), 202u);
  EXPECT_EQ(RowCount("PDFDOCENCODING"), 256u);
  EXPECT_EQ(RowCount("ISOENCODING"), 229u);
  EXPECT_EQ(platform::LoadResource("UNICODEPOINTS").size(), 431u * 5);
  EXPECT_EQ(platform::LoadResource("UNICODEJOIN").size(), 582u * 3);
  EXPECT_EQ(platform::LoadResource("GB2312").size(), 30010u * 8);
  std::span<const uint8_t> none;
  EXPECT_FALSE(platform::FindResource("NOSUCHRESOURCE", none));
  EXPECT_THROW(platform::LoadResource("NOSUCHRESOURCE"), platform::EResNotFound);
}

TEST(FontResources, GlyphTablesLoadOnce) {
  EnsureGlyphTables();
  ASSERT_NE(AdobeGlyphList, nullptr);
  const TAdobeGlyphList* first = AdobeGlyphList;
  EnsureGlyphTables();
  EXPECT_EQ(AdobeGlyphList, first);
  // The list's rows, less the names it repeats, and the 224 "Char" names.
  EXPECT_EQ(AdobeGlyphList->Count(), 4281 + 224);
  EXPECT_EQ(DingbatsMap->Count(), 202);
  EXPECT_EQ(DingbatsMap->Decode(0x21), 0x2701u);
  EXPECT_EQ(DingbatsMap->Decode(0x80), 0x2768u);
  EXPECT_EQ(PdfDocTextMap->Count(), 256);
  EXPECT_EQ(PdfDocTextMap->Decode(128), 0x2022u);
  EXPECT_EQ(PdfDocTextMap->Decode(160), 0x20ACu);
  EXPECT_EQ(IsoEncodingMap->Count(), 229);
  ASSERT_NE(IsoEncodingMap->Find(0), nullptr);
  EXPECT_EQ(IsoEncodingMap->Find(0)->Name, u"A");
  // Codes 32..254; values above U+FFFF are kept whole.
  EXPECT_EQ(WingdingsMap->Count(), 223);
  EXPECT_EQ(WingdingsMap->Decode(0x21), 0x1F589u);
  EXPECT_EQ(WingdingsMap->Decode(0xA7), 0x25AAu);
  EXPECT_EQ(WingdingsMap->Decode(0xFE), 0x1F5F9u);
  EXPECT_EQ(WingdingsMap->Decode(0xFF), 0u);
}

// The list is searched in place, so it must stay sorted by name: every row is found by
// its own name with its own code, and names between, before and after rows are not.
TEST(FontResources, EveryGlyphListRowIsFoundInPlace) {
  EnsureGlyphTables();
  const std::span<const uint8_t> bytes = platform::LoadResource("ADOBEGLYPH");
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string previous;
  size_t rows = 0;
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    const std::string_view row = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    const size_t semi = row.find(';');
    ASSERT_NE(semi, std::string_view::npos) << row;
    const std::string name(row.substr(0, semi));
    EXPECT_LT(previous, name) << "the rows are not sorted";
    const String key = platform::AsciiToString(name);
    uint16_t code = 0;
    ASSERT_TRUE(AdobeGlyphList->Find(key, code)) << name;
    EXPECT_EQ(code, uint16_t(HtHexToInt(platform::AsciiToString(row.substr(semi + 1, 4))))) << name;
    // A name one unit longer, or cut by one, is another name unless the list has it.
    EXPECT_FALSE(AdobeGlyphList->Find(key + u"~", code)) << name;
    previous = name;
    ++rows;
  }
  EXPECT_EQ(rows, 4281u);
  uint16_t code = 0;
  for (const char16_t* none : {u"", u"0", u"AAAA", u"zzzzzz", u"~", u"Char1F", u"Char100", u"Chara0", u"a\u00E9"})
    EXPECT_FALSE(AdobeGlyphList->Find(none, code)) << platform::StringToUtf8(none);
  ASSERT_TRUE(AdobeGlyphList->Find(u"Char20", code));
  EXPECT_EQ(code, 0x20);
  ASSERT_TRUE(AdobeGlyphList->Find(u"CharFF", code));
  EXPECT_EQ(code, 0xFF);
  ASSERT_TRUE(AdobeGlyphList->Find(u"A", code));  // the first row
  EXPECT_EQ(code, 0x41);
}

// GlyphToUnicode reads hex leniently, as the list's readers always have: stray
// characters count as digits ("uniXYZ").
struct TNameCase {
  const char16_t* Name;
  uint32_t Unicode;     // GlyphToUnicode
  int32_t Code;         // DecodeGlyphName
  const char16_t* Text; // its text when longer than one unit
};

class GlyphNameCases : public ::testing::TestWithParam<TNameCase> {
 protected:
  static void SetUpTestSuite() { EnsureGlyphTables(); }
};

TEST_P(GlyphNameCases, Decode) {
  const TNameCase& c = GetParam();
  EXPECT_EQ(AdobeGlyphList->GlyphToUnicode(c.Name), c.Unicode);
  int32_t code = -1;
  String text = u"x";
  AdobeGlyphList->DecodeGlyphName(c.Name, code, text);
  EXPECT_EQ(code, c.Code);
  EXPECT_EQ(text, String(c.Text));
}

INSTANTIATE_TEST_SUITE_P(
    Names, GlyphNameCases,
    ::testing::Values(TNameCase{u"A", 0x41, 0x41, u""}, TNameCase{u"a.sc", 0x61, 0x61, u""},
                      TNameCase{u"f_f_i", 0x66, 0x66, u"ffi"}, TNameCase{u"uni00410042", 0x41, 0x41, u"AB"},
                      TNameCase{u"u1D400", 0x1D400, 0xD835, u"\U0001D400"},
                      TNameCase{u"u12345", 0x12345, 0xD808, u"\U00012345"}, TNameCase{u"uniXYZ", uint32_t(HtHexToInt(u"XYZ")), 0, u""},
                      TNameCase{u"dalethebrew", 0x05D3, 0x05D3, u""}, TNameCase{u"Char41", 0x41, 0x41, u""},
                      TNameCase{u"a_b_c_d_e_f", 0x61, 0x61, u"abcd"}, TNameCase{u"", 0, 0, u""},
                      TNameCase{u"nosuchglyph", 0, 0, u""}, TNameCase{u"uni20AC.alt", 0x20AC, 0x20AC, u""},
                      TNameCase{u"Euro", 0x20AC, 0x20AC, u""}, TNameCase{u"T_h", 0x54, 0x54, u"Th"}));

TEST(UnicodeTables, ScriptsAndJoining) {
  EnsureUnicodeTables();
  EXPECT_EQ(ScriptOfChar[u'A'], 1);
  EXPECT_EQ(UnicodeScripts[1].Tag, "latn");
  EXPECT_EQ(ScriptTags[1], ScriptTagValue("latn"));
  EXPECT_EQ(ScriptTags[1] & 0xFF, uint32_t('l'));
  EXPECT_EQ(UnicodeScripts[ScriptOfChar[0x0628]].Name, "Arabic");
  EXPECT_EQ(UnicodeScripts[ScriptOfChar[0x05D0]].Name, "Hebrew");
  EXPECT_EQ(UnicodeScripts[ScriptOfChar[0x0915]].Name, "Devanagari");
  EXPECT_EQ(UnicodeScripts[ScriptOfChar[0x30A2]].Name, "Katakana");
  EXPECT_EQ(ScriptOfChar[u' '], 0);     // Common
  EXPECT_EQ(ScriptOfChar[0xE000], 0);   // no range covers private use
  EXPECT_EQ(JoiningType[0x0628], 'D');  // beh
  EXPECT_EQ(JoiningType[0x0627], 'R');  // alef
  EXPECT_EQ(JoiningType[0x0670], 'M');
  EXPECT_EQ(JoiningType[0x064B], 'M');
  EXPECT_EQ(JoiningType[0x200D], 'C');  // zero width joiner
  EXPECT_EQ(JoiningType[u'A'], 0);
  EXPECT_EQ(JoiningType[0xFFFF], 0);
  EXPECT_EQ(JoiningType.size(), 65536u);
  size_t rtl = 0;
  for (const TUnicodeScript& s : UnicodeScripts) rtl += s.RightToLeft;
  EXPECT_EQ(rtl, 7u);
}

}  // namespace
}  // namespace vyk::tests
