// Embedded fonts of a package: the key read from w:fontKey, the de-obfuscation of the
// first 32 bytes, and the @font-face rules the font table gives.
#include "vyk/htoffice/docx/DOCXEmbeddedFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

using vyk::TDocxFontKey;

// Byte i of this key is i * 0x11, so a test can work out the expected bytes from the index alone.
// It has to stay the same GUID as kKey, which goes into the XML while this one goes to the parser.
const std::u16string kKeyText = u"{00112233-4455-6677-8899-AABBCCDDEEFF}";

std::string Font(const char* Name) { return ReadFileText(DataDir() / "fonts" / Name); }

// The font as the writer stores it: the first 32 bytes XORed with the key read backwards.
std::string Obfuscated(std::string Data) {
  const TDocxFontKey key = vyk::ParseDocxFontKey(kKeyText);
  // XOR undoes itself, so the same step both hides and restores the bytes. With kKeyText, byte 0
  // is XORed with key[15] = 0xFF, byte 15 with key[0] = 0x00, and byte 16 starts again at key[15].
  // Data shorter than 32 bytes is changed to its end and keeps its length.
  for (size_t i = 0; i < Data.size() && i < 32; ++i) Data[i] = char(uint8_t(Data[i]) ^ key[15 - i % 16]);
  return Data;
}

// The rule the framework writes for Data under Family.
std::u16string ExpectedRule(const std::string& Data, std::u16string_view Family) {
  vyk::TOTFFont font;
  // The tests look for this rule as an exact substring of the document's styles, so the font has
  // to be loaded here with settings that give the same text, down to the closing line break.
  font.RawLayoutTables = true;
  font.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(Data.data()), Data.size()));
  return font.AsWOFFFontFace(Family) + u"\r\n";
}

std::string FontTable(const std::string& Fonts) {
  return "<w:fonts" + kWNs + ">" + Fonts + "</w:fonts>";
}

// An empty Key leaves the w:fontKey attribute out altogether, which is how the case without a key
// is built.
std::string Face(const char* Element, const char* Id, const std::string& Key = "") {
  return std::string("<w:") + Element + " r:id=\"" + Id + "\"" + (Key.empty() ? "" : " w:fontKey=\"" + Key + "\"") +
         "/>";
}

// rId1 and rId2 lead to whole fonts and rId3 to a 20-byte part. The target of rId4 is not among
// the parts Styles adds, and rId9, used below, has no entry here at all.
const std::string kFontRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"font\" Target=\"fonts/font1.odttf\"/>"
    "<Relationship Id=\"rId2\" Type=\"font\" Target=\"fonts/font2.odttf\"/>"
    "<Relationship Id=\"rId3\" Type=\"font\" Target=\"fonts/short.odttf\"/>"
    "<Relationship Id=\"rId4\" Type=\"font\" Target=\"fonts/missing.odttf\"/>"
    "</Relationships>";

struct TPackageOptions {
  bool TextMode = false;
  bool EmbedFonts = true;
};

std::u16string Styles(const std::string& Fonts, const TPackageOptions& Options = {}) {
  const std::vector<uint8_t> bytes =
      DocxBytes(DocumentPart(Para("x")), {{"word/fontTable.xml", FontTable(Fonts)},
                                          {"word/_rels/fontTable.xml.rels", kFontRels},
                                          {"word/fonts/font1.odttf", Obfuscated(Font("TessivoGlyphInk.ttf"))},
                                          {"word/fonts/font2.odttf", Obfuscated(Font("TessivoGlyph36.ttf"))},
                                          {"word/fonts/short.odttf", Obfuscated(std::string(20, 'x'))}});
  auto doc = std::make_unique<vyk::TDOCXDocument>();
  // Both options are set before the load, so they already hold while the package is read.
  doc->SetTextMode(Options.TextMode);
  doc->EmbedFonts = Options.EmbedFonts;
  doc->LoadFromBytes(bytes);
  return doc->GetStyles();
}

const std::string kKey = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

TEST(DOCXEmbeddedFonts, KeyBytesInTextOrder) {
  const TDocxFontKey key = vyk::ParseDocxFontKey(kKeyText);
  // The first group 00112233 must give 00, 11, 22, 33 in that order, not the reversed bytes of a
  // GUID's little-endian memory layout.
  for (size_t i = 0; i < key.size(); ++i) EXPECT_EQ(key[i], i * 0x11) << i;
  // Either case.
  EXPECT_EQ(vyk::ParseDocxFontKey(u"{00112233-4455-6677-8899-aabbccddeeff}"), key);
}

TEST(DOCXEmbeddedFonts, MalformedKeysRaise) {
  // The fifth text has the right length but its first dash one place early, so a check of length
  // and digits alone would let it through. The last has a plus sign where a digit belongs, which
  // number parsers such as strtoul accept.
  for (const char16_t* text : {u"", u"00112233-4455-6677-8899-AABBCCDDEEFF", u"{00112233-4455-6677-8899-AABBCCDDEEF}",
                               u"{00112233-4455-6677-8899-AABBCCDDEEFFF}", u"{0011223-34455-6677-8899-AABBCCDDEEFF}",
                               u"{00112233-4455-6677-8899-AABBCCDDEEFG}", u"{00112233_4455_6677_8899_AABBCCDDEEFF}",
                               u"(00112233-4455-6677-8899-AABBCCDDEEFF)", u"{+0112233-4455-6677-8899-AABBCCDDEEFF}"})
    EXPECT_THROW(vyk::ParseDocxFontKey(text), vyk::EHtOfficeFileCorrupted) << platform::StringToUtf8(text);
}

TEST(DOCXEmbeddedFonts, FirstThirtyTwoBytesXoredWithTheKeyBackwards) {
  TDocxFontKey key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(0x10 + i);
  // Over zero data the XOR leaves the key byte itself, and no byte of this key is zero, so each
  // position shows which key byte reached it.
  vyk::THtBytes data(40, 0);
  vyk::DeobfuscateDocxFont(data, key);
  EXPECT_EQ(data[0], 0x1F);   // k15
  EXPECT_EQ(data[1], 0x1E);   // k14
  EXPECT_EQ(data[15], 0x10);  // k0
  EXPECT_EQ(data[16], 0x1F);  // k15 again
  EXPECT_EQ(data[31], 0x10);  // k0
  for (size_t i = 32; i < data.size(); ++i) EXPECT_EQ(data[i], 0) << i;
  // A short part: only its own bytes.
  vyk::THtBytes shortData(20, 0);
  vyk::DeobfuscateDocxFont(shortData, key);
  ASSERT_EQ(shortData.size(), 20u);
  EXPECT_EQ(shortData[16], 0x1F);
  // Index 19 takes key[15 - 19 % 16] = key[12] = 0x1C.
  EXPECT_EQ(shortData[19], 0x1C);
}

TEST(DOCXEmbeddedFonts, OneRulePerFontFromTheRegularOrBoldFace) {
  const std::u16string ink = ExpectedRule(Font("TessivoGlyphInk.ttf"), u"Ink");
  // Both expected rules carry the family Ink, so only the font data tells them apart. In both
  // packages below the face that must win is listed second, so a choice by document order would
  // fail.
  const std::u16string glyph36 = ExpectedRule(Font("TessivoGlyph36.ttf"), u"Ink");
  // The regular face wins over the bold one.
  EXPECT_NE(Styles("<w:font w:name=\"Ink\">" + Face("embedBold", "rId2", kKey) + Face("embedRegular", "rId1", kKey) +
                   "</w:font>")
                .find(ink),
            std::u16string::npos);
  // Bold and italic only: the bold face, under the plain family name, once.
  const std::u16string boldOnly =
      Styles("<w:font w:name=\"Ink\">" + Face("embedItalic", "rId1", kKey) + Face("embedBold", "rId2", kKey) +
             "</w:font>");
  EXPECT_NE(boldOnly.find(glyph36), std::u16string::npos);
  // Equal first and last positions mean a single rule. They would also be equal if there were
  // none, which the assertion on the position excludes before substr uses it.
  EXPECT_EQ(boldOnly.find(u"@font-face"), boldOnly.rfind(u"@font-face"));
  const size_t rule = boldOnly.find(u"@font-face");
  ASSERT_NE(rule, std::u16string::npos);
  // The search stops at the rule's closing brace, so a font-weight elsewhere in the styles does
  // not count.
  EXPECT_EQ(boldOnly.substr(rule, boldOnly.find(u'}', rule) - rule).find(u"font-weight"), std::u16string::npos);
}

TEST(DOCXEmbeddedFonts, EachFontInItsOwnGuard) {
  struct TCase {
    std::string Fonts;
    int Rules;
  };
  for (const TCase& c : {
           // A malformed key skips that font only.
           TCase{"<w:font w:name=\"A\">" + Face("embedRegular", "rId1", "{not-a-guid}") + "</w:font><w:font w:name=\"B\">" +
                     Face("embedRegular", "rId2", kKey) + "</w:font>",
                 1},
           // 20 bytes de-obfuscate but do not load; a missing part and an unknown id are skipped.
           {"<w:font w:name=\"A\">" + Face("embedRegular", "rId3", kKey) + "</w:font><w:font w:name=\"B\">" +
                Face("embedRegular", "rId4", kKey) + "</w:font><w:font w:name=\"C\">" +
                Face("embedRegular", "rId9", kKey) + "</w:font>",
            0},
           // Without a key the data is used unchanged: obfuscated, it is no font.
           {"<w:font w:name=\"A\">" + Face("embedRegular", "rId1") + "</w:font>", 0},
           // No embedded face.
           {"<w:font w:name=\"A\"><w:panose1 w:val=\"0\"/></w:font>", 0},
       }) {
    const std::u16string css = Styles(c.Fonts);
    int rules = 0;
    for (size_t at = css.find(u"@font-face"); at != std::u16string::npos; at = css.find(u"@font-face", at + 1)) ++rules;
    EXPECT_EQ(rules, c.Rules) << c.Fonts;
  }
  // The count above does not say which font survived; this shows it is B, with the data of its own
  // part.
  EXPECT_NE(Styles("<w:font w:name=\"A\">" + Face("embedRegular", "rId1", "{not-a-guid}") +
                   "</w:font><w:font w:name=\"B\">" + Face("embedRegular", "rId2", kKey) + "</w:font>")
                .find(ExpectedRule(Font("TessivoGlyph36.ttf"), u"B")),
            std::u16string::npos);
}

TEST(DOCXEmbeddedFonts, FamilyNameEscapedAndFlagHonoured) {
  const std::string font = "<w:font w:name=\"A';}x\">" + Face("embedRegular", "rId1", kKey) + "</w:font>";
  const std::u16string css = Styles(font);
  // The quote, semicolon and brace could end the string, the declaration and the rule. Each
  // becomes a backslash, its hex code and a space, as ; gives \3b, and the space keeps the next
  // character out of the code.
  EXPECT_NE(css.find(u"font-family: 'A\\27 \\3b \\7d x'"), std::u16string::npos) << platform::StringToUtf8(css);
  // The same font gave a rule with the default options, so its absence here and in text mode comes
  // from the one option changed.
  EXPECT_EQ(Styles(font, {.EmbedFonts = false}).find(u"@font-face"), std::u16string::npos);
  EXPECT_EQ(Styles(font, {.TextMode = true}).find(u"@font-face"), std::u16string::npos);
}

}  // namespace
}  // namespace tests::office
