// Composite fonts with an embedded program, a predefined CMap (or Identity) and no
// ToUnicode map (fixtures from scripts/generate/pdf_text_fixtures.py): their text reads
// through the character collection's Unicode values, and the web font made from the
// program draws each CID's own glyph from the character the CID is written as.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/BinaryCMap.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFWebFonts.h"
#include "vyk/htutils/FastString.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::unique_ptr<TPDFDocument> OpenFixture(const char* Name) {
  return OpenPdf(ReadFileText(DataDir() / "pdf" / "text" / Name));
}

TPDFFont* PageFont(TPDFDocument& Document, const char* Name) {
  TPDFPage* page = Document.Pages(0);
  auto* fonts = page ? PdfCast<TPDFDictionary>(page->GetResources()->GetObject("Font")) : nullptr;
  auto* dict = fonts ? PdfCast<TPDFDictionary>(fonts->GetObject(Name)) : nullptr;
  return dict ? LoadPDFFont(Document, *dict, page) : nullptr;
}

std::u16string Decoded(TPDFFont& Font, const std::vector<uint8_t>& Bytes) {
  TPDFLine line;
  Font.DecodeText(Bytes, line);
  return std::u16string(line.Text.data(), static_cast<size_t>(line.Count));
}

// Two bytes per code, big-endian.
std::vector<uint8_t> Codes(const std::vector<uint32_t>& Values) {
  std::vector<uint8_t> bytes;
  for (const uint32_t v : Values) {
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
  }
  return bytes;
}

// The font of the first @font-face rule, read back from its WOFF data.
std::unique_ptr<TOTFFont> WebFont(TPDFDocument& Document) {
  TFastString css;
  BuildWebFonts(Document, css);
  return FirstRuleFont(css.AsString());
}

// The TrueType fixtures' codes are the characters' UCS-2 values, or their GBK bytes;
// each code's CID (by the predefined CMap) reaches its glyph through CIDToGIDMap, and the
// web font maps the character to that glyph.
struct TTrueTypeCase {
  const char* File;
  const char16_t* Text;
  const char16_t* CMap;
  const char16_t* Collection;
  std::vector<uint32_t> Codes;  // empty: the text's UCS-2 values
};
const TTrueTypeCase kTrueTypeCases[] = {
    {"cid-unijis-truetype.pdf", u"日本語のテキスト、１２３。", u"UniJIS-UCS2-H", u"Adobe-Japan1", {}},
    {"cid-unigb-truetype.pdf", u"中文文本，测试。", u"UniGB-UCS2-H", u"Adobe-GB1", {}},
    // The GB maps decode to Unicode values without their CIDs: the CIDs come apart.
    {"cid-gbk-truetype.pdf", u"中文编码，测试", u"GBK-EUC-H", u"Adobe-GB1",
     {0xD6D0, 0xCEC4, 0xB1E0, 0xC2EB, 0xA3AC, 0xB2E2, 0xCAD4}},
};

// The web font of a TrueType fixture maps each character of the text to the glyph that
// its code's CID reaches through CIDToGIDMap.
void ExpectGlyphsOfTheCIDs(TPDFDocument& Document, TPDFFont& Font, const THtCMap& CIDs, const char16_t* Text,
                           const std::vector<uint32_t>& Codes) {
  const std::unique_ptr<TOTFFont> web = WebFont(Document);
  ASSERT_TRUE(web && web->cmap);
  for (size_t i = 0; i < Codes.size(); ++i) {
    const uint32_t cid = CIDs.Decode(Codes[i]);
    ASSERT_LT(2 * cid + 1, Font.CIDToGIDMap.size());
    const uint32_t glyph = uint32_t{Font.CIDToGIDMap[2 * cid]} << 8 | Font.CIDToGIDMap[2 * cid + 1];
    EXPECT_NE(glyph, 0u) << Codes[i];
    EXPECT_EQ(web->cmap->CharToGlyph(Text[i]), glyph) << std::hex << Codes[i];
  }
}

TEST(CollectionText, APredefinedCMapOverATrueTypeProgramReadsAndDrawsItsCharacters) {
  for (const TTrueTypeCase& c : kTrueTypeCases) {
    SCOPED_TRACE(c.File);
    auto document = OpenFixture(c.File);
    TPDFFont* font = PageFont(*document, "F1");
    ASSERT_TRUE(font && font->HasFontProgram());
    std::vector<uint32_t> codes = c.Codes;
    if (codes.empty())
      for (const char16_t* p = c.Text; *p; ++p) codes.push_back(*p);
    EXPECT_EQ(Decoded(*font, Codes(codes)), std::u16string(c.Text));
    ASSERT_TRUE(font->CIDOutput.has_value());
    // Every CID of the program has a character: the codes read through the map every
    // font of this CMap and collection shares.
    EXPECT_TRUE(font->EncodingMapShared);
    EXPECT_EQ(font->EncodingMap, LoadCMapToUnicode(c.CMap, c.Collection));
    const THtCMap* cids = LoadCMapCIDs(c.CMap);
    ASSERT_NE(cids, nullptr);
    // Widths are by CID: each character of the fixture has its own advance.
    TPDFLine line;
    font->DecodeText(Codes(codes), line);
    EXPECT_GT(font->TextWidth(line, 10), 10.0f * static_cast<float>(codes.size()) * 0.5f);

    ExpectGlyphsOfTheCIDs(*document, *font, *cids, c.Text, codes);
  }
}

// With a ToUnicode map as well, the map decodes, and each of its codes reaches its glyph
// through its CID, not as if the code were the CID (the characters then met other
// glyphs, and the text drew in a fallback family).
TEST(CollectionText, AToUnicodeMapOverAPredefinedCMapDrawsTheGlyphsOfTheCodesCIDs) {
  auto document = OpenFixture("cid-unijis-tounicode-truetype.pdf");
  TPDFFont* font = PageFont(*document, "F1");
  ASSERT_TRUE(font && font->HasFontProgram() && font->ToUnicodeMap);
  EXPECT_FALSE(font->CIDOutput.has_value());
  const char16_t* text = u"日本語のテキスト、１２３。";
  std::vector<uint32_t> codes;
  for (const char16_t* p = text; *p; ++p) codes.push_back(*p);
  EXPECT_EQ(Decoded(*font, Codes(codes)), std::u16string(text));
  ExpectGlyphsOfTheCIDs(*document, *font, *LoadCMapCIDs(u"UniJIS-UCS2-H"), text, codes);
}

// Identity-H over a bare CFF program whose charset gives Adobe-Japan1 CIDs: 日本語,
// then CIDs 34 and 264 (both A in the collection: the lower keeps the character in the
// web font) and 632, the sequence 0 U+FE00, drawn by its 0.
TEST(CollectionText, IdentityOverACFFProgramReadsItsCIDsThroughTheCollection) {
  auto document = OpenFixture("cid-identity-cff.pdf");
  TPDFFont* font = PageFont(*document, "F1");
  ASSERT_TRUE(font && font->HasFontProgram() && font->FontProgram->CFFFont);
  const THtCMap* ucs2 = LoadCMapToUnicode(u"Identity-H", u"Adobe-Japan1");
  ASSERT_NE(ucs2, nullptr);
  // The lowest CID of each character, as the fixture takes them.
  const auto cidOf = [&](uint32_t Character) {
    uint32_t found = 0xFFFFFFFF;
    for (const THtCMapRec& r : ucs2->List())
      if (r.Ligature.empty() && Character >= r.CBase && Character - r.CBase <= r.CEnd - r.CStart)
        found = std::min(found, r.CStart + (Character - r.CBase));
    return found;
  };
  const uint32_t nichi = cidOf(0x65E5), hon = cidOf(0x672C), go = cidOf(0x8A9E);
  ASSERT_EQ(nichi, 3284u);
  EXPECT_EQ(Decoded(*font, Codes({nichi, hon, go, 34, 264, 632})), u"日本語AA0\uFE00");

  const TCFFFont& program = *font->FontProgram->CFFFont;
  const std::unique_ptr<TOTFFont> web = WebFont(*document);
  ASSERT_TRUE(web && web->cmap);
  const auto glyphOf = [&](uint32_t CID) {
    for (size_t k = 1; k < program.Glyphs.size(); ++k)
      if (program.Glyphs[k].Code == CID) return static_cast<uint32_t>(k);
    return 0u;
  };
  for (const auto& [character, cid] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0x65E5, nichi}, {0x672C, hon}, {0x8A9E, go}, {0x41, 34}, {0x30, 632}}) {
    EXPECT_NE(glyphOf(cid), 0u) << cid;
    EXPECT_EQ(web->cmap->CharToGlyph(character), glyphOf(cid)) << cid;
  }
}

// A CFF program under UniJIS-UCS2-H with a ToUnicode map: the web font maps each
// character to the glyph whose CID the character's code has, not to the glyph whose CID
// equals the code.
TEST(CollectionText, AToUnicodeMapOverAPredefinedCMapDrawsTheCFFGlyphsOfTheCodesCIDs) {
  auto document = OpenFixture("cid-unijis-tounicode-cff.pdf");
  TPDFFont* font = PageFont(*document, "F1");
  ASSERT_TRUE(font && font->HasFontProgram() && font->FontProgram->CFFFont && font->ToUnicodeMap);
  const std::u16string text = u"日本語AB";
  std::vector<uint32_t> codes(text.begin(), text.end());
  EXPECT_EQ(Decoded(*font, Codes(codes)), text);
  const TCFFFont& program = *font->FontProgram->CFFFont;
  const std::unique_ptr<TOTFFont> web = WebFont(*document);
  ASSERT_TRUE(web && web->cmap);
  const THtCMap& cids = *LoadCMapCIDs(u"UniJIS-UCS2-H");
  for (const char16_t c : text) {
    const uint16_t glyph = web->cmap->CharToGlyph(c);
    ASSERT_GT(glyph, 0) << int(c);
    ASSERT_LT(glyph, program.Glyphs.size());
    EXPECT_EQ(program.Glyphs[glyph].Code, cids.Decode(c)) << int(c);
  }
}

// CID 65000 lies beyond the collection's map: it is written as a private value that
// draws its glyph (without web fonts too: its CID would read as some other character).
TEST(CollectionText, ACIDWithoutACharacterDrawsByAPrivateValue) {
  for (const bool embed : {true, false}) {
    SCOPED_TRACE(embed);
    auto document = OpenFixture("cid-identity-cff.pdf");
    document->EmbedFonts = embed;
    TPDFFont* font = PageFont(*document, "F1");
    ASSERT_TRUE(font && font->CIDOutput);
    EXPECT_EQ(Decoded(*font, Codes({34, 65000, 34})), u"A\uE000A");
    // That value is the font's own: the shared map is left as it was.
    EXPECT_FALSE(font->EncodingMapShared);
    EXPECT_EQ(LoadCMapToUnicode(u"Identity-H", u"Adobe-Japan1")->Find(65000), nullptr);
    if (!embed) continue;
    const TCFFFont& program = *font->FontProgram->CFFFont;
    const std::unique_ptr<TOTFFont> web = WebFont(*document);
    ASSERT_TRUE(web && web->cmap);
    const uint16_t glyph = web->cmap->CharToGlyph(0xE000);
    ASSERT_GT(glyph, 0);
    ASSERT_LT(glyph, program.Glyphs.size());
    EXPECT_EQ(program.Glyphs[glyph].Code, 65000);
  }
}

// Identity-H and the Identity ordering over a TrueType program, no ToUnicode map: the
// CIDs (glyph ids) read as the characters the program's own cmap gives their glyphs, a
// no-break space as U+0020, the lower of the two characters of the space glyph; a glyph
// no character reaches keeps its private value, CID + 0xE000 (before, every CID did).
TEST(CollectionText, IdentityOrderingOverATrueTypeProgramReadsThroughTheProgramsCmap) {
  auto document = OpenFixture("cid-identity-truetype.pdf");
  TPDFFont* font = PageFont(*document, "F1");
  ASSERT_TRUE(font && font->HasFontProgram() && font->FontProgram->OTFFont && !font->ToUnicodeMap);
  const TOTFFont& program = *font->FontProgram->OTFFont;
  ASSERT_TRUE(program.cmap);
  const std::u16string text = u"\uFEE3\uFEAE\uFEA3\uFE92\uFE8E\u00A0\uFE91\uFE8E\uFE90";
  std::vector<uint32_t> cids;
  for (const char16_t c : text) cids.push_back(program.cmap->CharToGlyph(c));
  ASSERT_EQ(cids[5], program.cmap->CharToGlyph(u' '));
  // The one glyph no character maps.
  std::vector<bool> mapped(program.GlyphCount());
  for (uint32_t c = 1; c <= 0xFFFF; ++c)
    if (const uint16_t g = program.cmap->CharToGlyph(c); g < mapped.size()) mapped[g] = true;
  uint32_t unmapped = 0;
  for (uint32_t g = 1; g < mapped.size(); ++g)
    if (!mapped[g]) unmapped = g;
  ASSERT_NE(unmapped, 0u);
  cids.push_back(unmapped);
  std::u16string expected = text;
  expected[5] = u' ';
  expected += static_cast<char16_t>(0xE000 + unmapped);
  EXPECT_EQ(Decoded(*font, Codes(cids)), expected);

  // The web font draws each character with the CID's own glyph.
  const std::unique_ptr<TOTFFont> web = WebFont(*document);
  ASSERT_TRUE(web && web->cmap);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(web->cmap->CharToGlyph(expected[i]), cids[i]) << i;
}

}  // namespace
}  // namespace tests::pdf
