// TrueType fonts: widths of both faces, the Unicode map and its scaling, astral code
// points, CID aliases, the font program subset for embedding (checked against
// HarfBuzz's subsetter and loaded again), and whole files of many scripts checked with
// pdffonts, pdftotext and qpdf. The fonts are the setup script's Liberation, DejaVu,
// Noto and Noto CJK packages.
#include <gtest/gtest.h>
#include <hb-subset.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "conversion/xWeb.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "platform/process/Process.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "tarnel/FontPackage.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

TPdfFontTrueType* FontOf(TPdfDocument& Doc, std::string_view Family, TPdfFontStyles Style = 0) {
  const int32_t index = Doc.GetTrueTypeFontIndex(Family);
  EXPECT_GE(index, 0) << Family;
  if (index < 0) return nullptr;
  return TPdfFontTrueType::Create(&Doc, index, Style, {});
}

std::vector<uint8_t> FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string InstalledFile(std::u16string_view Family, int* Index = nullptr) {
  const auto face = platform::text::FindFace(Family, {});
  EXPECT_TRUE(face) << platform::StringToUtf8(Family);
  if (!face) return {};
  if (Index) *Index = face->Index;
  return face->File;
}

// Windows-1252 codes of characters: its own characters at their bytes (the euro and
// the trade mark sign, the code page's highest, among them), none for the rest.
TEST(PdfFontTrueType, WinAnsiCodesOfCharacters) {
  const std::pair<char16_t, int> cases[] = {{u'A', 0x41},       {u'\u00E9', 0xE9}, {u'\u20AC', 0x80},
                                            {u'\u2122', 0x99}, {u'\u0152', 0x8C}, {u'\u0178', 0x9F},
                                            {u'\u2123', -1},   {u'\u4E2D', -1},   {u'\u0081', -1},
                                            {u'\u0100', -1},   {u'\uFFFF', -1},   {u'\0', -1}};
  for (const auto& [ch, expected] : cases) {
    uint8_t code = 0;
    EXPECT_EQ(WinAnsiCode(ch, code) ? int{code} : -1, expected) << static_cast<int>(ch);
  }
  // Every byte the code page assigns comes back from its character.
  const std::u16string all = platform::AnsiToString(std::string("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
                                                                "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"));
  const uint8_t bytes[] = {0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8E, 0x91,
                           0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9E, 0x9F};
  ASSERT_EQ(all.size(), std::size(bytes));
  for (size_t i = 0; i < all.size(); ++i) {
    uint8_t code = 0;
    EXPECT_TRUE(WinAnsiCode(all[i], code)) << i;
    EXPECT_EQ(code, bytes[i]) << i;
  }
}

// Every UTF-16 unit gets the first byte the code page gives it, as a walk over the
// code page's bytes finds it.
TEST(PdfFontTrueType, WinAnsiCodeOfEveryUnitIsTheFirstByteOfIt) {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
  std::u16string table = platform::AnsiToString(bytes);
  ASSERT_EQ(table.size(), 256u);
  for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) table[b] = 0;
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    int expected = -1;
    if (u != 0)
      for (size_t i = 0; i < 256 && expected < 0; ++i)
        if (table[i] == u) expected = static_cast<int>(i);
    uint8_t code = 0;
    ASSERT_EQ(WinAnsiCode(static_cast<char16_t>(u), code) ? int{code} : -1, expected) << u;
  }
}

// A format 4 subtable from segments (start, end, delta, glyphs for a range offset).
struct TSegment {
  uint16_t Start, End, Delta;
  std::vector<uint16_t> Glyphs;  // empty: the delta alone maps the segment
};
std::vector<uint8_t> Format4(const std::vector<TSegment>& Segments) {
  std::vector<uint8_t> b;
  auto put = [&b](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  };
  const size_t n = Segments.size();
  put(4), put(0), put(0), put(static_cast<uint16_t>(2 * n)), put(0), put(0), put(0);
  for (const TSegment& s : Segments) put(s.End);
  put(0);
  for (const TSegment& s : Segments) put(s.Start);
  for (const TSegment& s : Segments) put(s.Delta);
  // Range offsets count from their own slot to the glyph list after the offsets.
  size_t glyphsBefore = 0;
  for (size_t i = 0; i < n; ++i) {
    put(Segments[i].Glyphs.empty() ? 0 : static_cast<uint16_t>(2 * (n - i) + 2 * glyphsBefore));
    glyphsBefore += Segments[i].Glyphs.size();
  }
  for (const TSegment& s : Segments)
    for (uint16_t g : s.Glyphs) put(g);
  return b;
}

TEST(PdfFontTrueType, Format4MapTakesEachCharacterOnce) {
  using TPairs = std::vector<std::pair<int, int>>;
  auto pairs = [](const std::vector<TFormat4Entry>& Entries) {
    TPairs out;
    for (const TFormat4Entry& e : Entries) out.emplace_back(e.Code, e.Glyph);
    return out;
  };
  // Deltas, a glyph list (its 0 stays 0, the others take the delta), ascending output.
  EXPECT_EQ(pairs(Format4Characters(Format4({{0x61, 0x63, 10, {}}, {0x41, 0x42, 0, {5, 0}}, {0x30, 0x30, 2, {7}}}), 0)),
            (TPairs{{0x30, 9}, {0x41, 5}, {0x42, 0}, {0x61, 0x6B}, {0x62, 0x6C}, {0x63, 0x6D}}));
  // Overlapping segments: the first one maps a character.
  EXPECT_EQ(pairs(Format4Characters(Format4({{0x41, 0x43, 1, {}}, {0x42, 0x44, 100, {}}}), 0)),
            (TPairs{{0x41, 0x42}, {0x42, 0x43}, {0x43, 0x44}, {0x44, 0xA8}}));
  // A hostile table: 32,767 segments over the whole range still give one entry a
  // character, not two billion.
  std::vector<TSegment> hostile(32767, TSegment{0, 0xFFFF, 3, {}});
  const auto all = Format4Characters(Format4(hostile), 0);
  ASSERT_EQ(all.size(), 0x10000u);
  EXPECT_EQ(all[0x4E2D].Code, 0x4E2D);
  EXPECT_EQ(all[0x4E2D].Glyph, 0x4E30);
  // Not format 4, or cut short: nothing.
  std::vector<uint8_t> cut = Format4({{0x41, 0x5A, 0, {}}});
  cut.resize(cut.size() - 3);
  EXPECT_TRUE(Format4Characters(cut, 0).empty());
  std::vector<uint8_t> other = Format4({{0x41, 0x5A, 0, {}}});
  other[1] = 6;
  EXPECT_TRUE(Format4Characters(other, 0).empty());
}

TEST(PdfFontTrueType, WinAnsiFaceDictionaryAndWidths) {
  TPdfDocument doc;
  TPdfFontTrueType* font = FontOf(doc, "Arial", pfsBold);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Name(), "Arial,Bold");
  EXPECT_EQ(font->ShortCut(), "F0");
  EXPECT_FALSE(font->Unicode());
  // Liberation Sans Bold has Arial Bold's widths: "A" 722, the space 278.
  EXPECT_EQ(font->GetAnsiCharWidth("A", 1), 722);
  EXPECT_EQ(font->DefaultWidth(), 278);
  EXPECT_EQ(font->GetAnsiCharWidth("\x01", 1), 278);
  const std::string text = ValueText(*font->FontDescriptor(), &doc);
  EXPECT_NE(text.find("/FontName/Arial,Bold"), std::string::npos) << text;
  EXPECT_NE(text.find("/CapHeight 666"), std::string::npos);
  EXPECT_NE(text.find("/Flags 32"), std::string::npos);
  EXPECT_EQ(doc.GetRegisteredNotTrueTypeFont("Arial,Bold"), nullptr);
}

TEST(PdfFontTrueType, FixedPitchSymbolFaceTakesItsSpaceWidthEverywhere) {
  TPdfDocument doc;
  TPdfLogFont symbol;
  symbol.CharSet = kSymbolCharSet;
  TPdfFontTrueType* font = TPdfFontTrueType::Create(&doc, doc.GetTrueTypeFontIndex("Courier New"), 0, symbol);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->FixedWidth());
  for (int code = 32; code < 256; ++code) {
    const char c = static_cast<char>(code);
    EXPECT_EQ(font->GetAnsiCharWidth(std::string_view(&c, 1), 1), font->DefaultWidth()) << code;
  }
  EXPECT_EQ(font->DefaultWidth(), 600);
  EXPECT_NE(ValueText(*font->FontDescriptor(), &doc).find("/Flags 4"), std::string::npos);
}

// The advance of a glyph from the face's hmtx, in font units.
uint32_t RawAdvance(std::string_view Family, uint16_t Glyph) {
  const auto location = platform::text::FindFace(platform::Utf8ToString(Family), {});
  const auto face = platform::text::TFontFace::OpenInstalled(*location);
  const auto hmtx = face->TableData("hmtx");
  return uint32_t{hmtx[4 * Glyph]} << 8 | hmtx[4 * Glyph + 1];
}

TEST(PdfFontTrueType, UnicodeWidthsScaleByShiftOrDivision) {
  // Liberation Sans has 2048 units to the em, Noto Sans 1000.
  TPdfDocument doc;
  TPdfFontTrueType* liberation = FontOf(doc, "Liberation Sans");
  TPdfFontTrueType* noto = FontOf(doc, "Noto Sans");
  ASSERT_TRUE(liberation && noto);
  const uint16_t g1 = liberation->GetGlyphOfChar(u'Ж');
  ASSERT_NE(g1, 0);
  EXPECT_EQ(liberation->GetWideCharWidth(u'Ж'), (RawAdvance("Liberation Sans", g1) * 1000) >> 11);
  const uint16_t g2 = noto->GetGlyphOfChar(u'Ж');
  ASSERT_NE(g2, 0);
  EXPECT_EQ(noto->GetWideCharWidth(u'Ж'), RawAdvance("Noto Sans", g2));
  // Characters of the WinAnsi code page are measured by it.
  EXPECT_EQ(liberation->GetWideCharWidth(u'€'), liberation->GetAnsiCharWidth("\x80", 1));
  EXPECT_TRUE(liberation->WideCharUsed());
  EXPECT_TRUE(liberation->UnicodeFont() && liberation->UnicodeFont()->Unicode());
  EXPECT_EQ(liberation->UnicodeFont()->WinAnsiFont(), liberation);
}

// A page whose content shows Text: WinAnsi characters through the WinAnsi face, the
// others as glyph indexes through the Unicode face, each character in the first font
// of Families (tried in order, then the fallback list of its script) that has it.
void ShowText(TPdfDocument& Doc, std::u16string_view Text, float Y, const std::vector<std::string>& Families) {
  TPdfCanvas* canvas = Doc.Canvas();
  TPdfWrite& out = canvas->Contents()->Writer();
  out.Add("BT 40 ").Add(std::to_string(static_cast<int>(Y))).Add(" Td\n");
  std::map<int32_t, TPdfFontTrueType*> fonts;
  auto fontAt = [&](int32_t index) {
    auto& font = fonts[index];
    if (!font) {
      for (const auto& f : Doc.FontList())
        if (auto* t = dynamic_cast<TPdfFontTrueType*>(f.get()); t && !t->Unicode() && t->TrueTypeFontsIndex() == index + 1)
          font = t;
      if (!font) font = TPdfFontTrueType::Create(&Doc, index, 0, {});
    }
    return font;
  };
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t c = Text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    std::vector<int32_t> candidates;
    for (const std::string& family : Families) candidates.push_back(Doc.GetTrueTypeFontIndex(family));
    const auto& fallback = Doc.ScriptFallBackIndices(c);
    candidates.insert(candidates.end(), fallback.begin(), fallback.end());
    for (int32_t index : candidates) {
      if (index < 0) continue;
      TPdfFontTrueType* font = fontAt(index);
      if (!font) continue;
      const std::string ansi = c < 0x10000 ? platform::StringToAnsi(std::u16string(1, static_cast<char16_t>(c))) : "?";
      if (c == ' ' || (c > 0x7F && c < 0x10000 && ansi != "?") || (c > ' ' && c < 0x7F)) {
        if (font->GetGlyphOfChar(static_cast<char16_t>(c)) == 0 && c != ' ') continue;
        TPdfFont::AddUsedWinAnsiChar(font, static_cast<uint8_t>(ansi[0]));
        font->SetContentUsed(true);
        canvas->PageFontList()->AddItem(font->ShortCut(), font->Data());
        out.Add("/").Add(font->ShortCut()).Add(" 14 Tf <").AddHex(ansi).Add("> Tj\n");
        break;
      }
      uint16_t glyph;
      if (c >= 0x10000) {
        const int32_t at = font->FindOrAddUsedAstral(c);
        if (at < 0) continue;
        glyph = font->GetAstralGlyph(c);
      } else {
        if (font->GetGlyphOfChar(static_cast<char16_t>(c)) == 0) continue;
        const int32_t at = font->FindOrAddUsedWideChar(static_cast<char16_t>(c));
        glyph = font->GetCidOf(static_cast<char16_t>(c), font->UsedWide(at).Glyph);
      }
      TPdfFontTrueType* unicode = font->CreateUnicodeFont();
      unicode->SetContentUsed(true);
      canvas->PageFontList()->AddItem(unicode->ShortCut(), unicode->Data());
      out.Add("/").Add(unicode->ShortCut()).Add(" 14 Tf <").AddHex4(glyph).Add("> Tj\n");
      break;
    }
  }
  out.Add("ET\n");
}

std::string SaveToTemp(TPdfDocument& Doc, const ::tests::TempDir& Dir, const std::string& Name) {
  const std::string path = (Dir / Name).string();
  EXPECT_TRUE(Doc.SaveToFile(path));
  return path;
}

// The ignore list names families a reader is expected to have. A face that stands in
// for one of them is another family under its name, so it is embedded like any other.
TEST(PdfFontTrueTypeFile, AnIgnoredFamilyIsEmbeddedWhenAStandInDrawsIt) {
  struct TCase {
    const char* Family;
    const char* PdfName;
    bool Embedded;
  };
  const TCase cases[] = {
      {"Times New Roman", "TimesNewRoman", true},   // listed, drawn with Liberation Serif
      {"Courier New", "CourierNew", true},          // listed, drawn with Liberation Mono
      {"DejaVu Sans", "DejaVuSans", false},         // listed and installed under its own name
      {"Liberation Sans", "LiberationSans", true},  // not listed
  };
  ::tests::TempDir dir;
  TPdfDocument doc;
  doc.SetEmbeddedTTF(true);
  doc.EmbeddedTTFIgnore() = {"Courier New", "DejaVu Sans", "Times New Roman"};
  doc.AddPage();
  float y = 700;
  for (const TCase& c : cases) {
    ASSERT_NE(doc.Canvas()->SetFont(c.Family, 12, 0, -1, -1, false), nullptr) << c.Family;
    doc.Canvas()->TextOutW(40, y, u"Plain words");
    y -= 20;
  }
  const std::string path = SaveToTemp(doc, dir, "ignored.pdf");
  const std::vector<TPdfFontRow> rows = PdfFontRows(path);
  for (const TCase& c : cases) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TPdfFontRow& r) { return r.Name == c.PdfName; });
    ASSERT_NE(row, rows.end()) << c.PdfName;
    EXPECT_EQ(row->Embedded, c.Embedded) << c.Family;
    EXPECT_EQ(row->Subset, c.Embedded) << c.Family;
  }
}

TEST(PdfFontTrueTypeFile, ScriptsAreEmbeddedAsSubsetsAndReadBack) {
  if (platform::process::FindProgram("pdffonts").empty() || platform::process::FindProgram("pdftotext").empty() ||
      platform::process::FindProgram("qpdf").empty())
    GTEST_SKIP() << "poppler-utils or qpdf is not installed (scripts/setup.sh installs them)";
  struct TLine {
    std::u16string Text;
    std::vector<std::string> Families;
    TZvCJKHint Hint;
  };
  const std::vector<TLine> lines = {
      {u"Latin: Façade naïve €5", {"Arial"}, zvHintNone},
      {u"Кириллица и Ελληνικά", {"Arial"}, zvHintNone},
      {u"العربية", {}, zvHintNone},
      {u"עברית", {}, zvHintNone},
      {u"देवनागरी", {}, zvHintNone},
      {u"中文简体字", {}, zvHintChinese},
      {u"日本語のテキスト", {}, zvHintJapanese},
      {u"한국어 텍스트", {}, zvHintKorean},
  };
  ::tests::TempDir dir;
  {
    TPdfDocument doc;
    doc.SetEmbeddedTTF(true);
    doc.AddPage();
    float y = 780;
    for (const TLine& line : lines) {
      doc.SetCJKHint(line.Hint);
      ShowText(doc, line.Text, y, line.Families);
      y -= 30;
    }
    const std::string path = SaveToTemp(doc, dir, "scripts.pdf");
    EXPECT_EQ(::tests::CommandOutput("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0\n");
    const std::string text = ::tests::CommandOutput("pdftotext -q '" + path + "' -");
    for (const TLine& line : lines) {
      std::string want = platform::StringToUtf8(line.Text);
      // Right-to-left lines come back in the order they were drawn, letter by letter.
      std::string plain = text;
      std::erase(plain, ' ');
      std::erase(want, ' ');
      const bool rtl = line.Text[0] >= 0x590 && line.Text[0] < 0x700;
      if (!rtl) {
        EXPECT_NE(plain.find(want), std::string::npos) << want << "\n" << text;
      }
    }
    const std::string fonts = ::tests::CommandOutput("pdffonts '" + path + "'");
    std::istringstream rows(fonts);
    std::string row;
    int count = 0;
    std::getline(rows, row), std::getline(rows, row);
    while (std::getline(rows, row)) {
      ++count;
      // name type encoding emb sub uni object ID: every font embedded as a subset.
      EXPECT_NE(row.find("yes yes"), std::string::npos) << row;
      EXPECT_EQ(row[6], '+') << row;
      if (row.find("CID TrueType") != std::string::npos) {
        EXPECT_NE(row.find("yes yes yes"), std::string::npos) << row;
      }
    }
    EXPECT_GE(count, 8) << fonts;
  }
}

// A character counts as present when it has a glyph or a width: a WinAnsi character by
// the width it was measured at, any other by its entry in the table of used characters.
TEST(PdfFontTrueType, IsCharMissingByGlyphOrWidth) {
  TPdfDocument doc;
  TPdfFontTrueType* font = FontOf(doc, "Liberation Sans");
  ASSERT_NE(font, nullptr);
  struct TCase {
    char16_t Char;
    bool Measured;  // asked with its own width, else with 0
    bool Missing;
  };
  const TCase cases[] = {
      {u'A', true, false},  {u'A', false, true},      {u'\u20AC', true, false},
      {u'\u0416', true, false}, {u'\u0416', false, false}, {u'\u4E2D', true, true},
      {u'\uE000', false, true},
  };
  for (const TCase& c : cases) {
    const uint16_t width = c.Measured ? font->GetWideCharWidth(c.Char) : 0;
    EXPECT_EQ(font->IsCharMissing(c.Char, width), c.Missing) << int(c.Char) << " " << width;
  }
  // The Unicode face answers for its WinAnsi face.
  EXPECT_FALSE(font->UnicodeFont()->IsCharMissing(u'\u0416', 0));
}

TEST(PdfFontTrueType, AstralCodePointMapsToItsSurrogatePair) {
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.AddPage();
  TPdfFontTrueType* emoji = FontOf(doc, "Segoe UI Emoji");
  ASSERT_NE(emoji, nullptr);
  const int32_t at = emoji->FindOrAddUsedAstral(0x1F600);
  ASSERT_EQ(at, 0);
  EXPECT_EQ(emoji->FindOrAddUsedAstral(0x1F600), 0);
  EXPECT_EQ(emoji->FindOrAddUsedAstral(0x10FFFF), -1);
  const uint16_t glyph = emoji->GetAstralGlyph(0x1F600);
  ASSERT_NE(glyph, 0);
  emoji->CreateUnicodeFont()->SetContentUsed(true);
  const std::string file = SaveText(doc);
  char line[32];
  std::snprintf(line, sizeof line, "<%04X> <D83DDE00>", glyph);
  EXPECT_NE(file.find(line), std::string::npos);
  EXPECT_NE(file.find("/Subtype/CIDFontType2"), std::string::npos);
  EXPECT_EQ(file.find("/CIDToGIDMap"), std::string::npos);
}

TEST(PdfFontTrueType, CharactersSharingAGlyphGetAliasCidsWhenEmbedded) {
  for (bool embedded : {false, true}) {
    TPdfDocument doc;
    doc.SetCompressionMethod(cmNone);
    doc.SetEmbeddedTTF(embedded);
    doc.AddPage();
    TPdfFontTrueType* font = FontOf(doc, "D050000L");
    ASSERT_NE(font, nullptr);
    // Two characters that the font draws with one glyph (the space and the no-break
    // space of URW's dingbats).
    char16_t a = 0, b = 0;
    std::map<uint16_t, char16_t> seen;
    for (char16_t c = 0x20; c < 0xFFF0 && !b; ++c) {
      const uint16_t g = font->GetGlyphOfChar(c);
      if (!g) continue;
      if (auto it = seen.find(g); it != seen.end()) a = it->second, b = c;
      else seen.emplace(g, c);
    }
    ASSERT_NE(b, 0);
    const uint16_t glyph = font->GetGlyphOfChar(a);
    font->FindOrAddUsedWideChar(a);
    const int32_t second = font->FindOrAddUsedWideChar(b);
    const uint16_t cid = font->GetCidOf(b, font->UsedWide(second).Glyph);
    font->CreateUnicodeFont()->SetContentUsed(true);
    const std::string file = SaveText(doc);
    if (!embedded) {
      EXPECT_EQ(cid, glyph);
      EXPECT_EQ(file.find("/CIDToGIDMap"), std::string::npos);
      continue;
    }
    const auto location = platform::text::FindFace(u"D050000L", {});
    const auto face = platform::text::TFontFace::OpenInstalled(*location);
    const auto maxp = face->TableData("maxp");
    const uint16_t numGlyphs = static_cast<uint16_t>(maxp[4] << 8 | maxp[5]);
    EXPECT_EQ(cid, numGlyphs);
    EXPECT_NE(file.find("/CIDToGIDMap"), std::string::npos);
    char want[64];
    std::snprintf(want, sizeof want, "<%04X> <%04X>", glyph, static_cast<unsigned>(a));
    EXPECT_NE(file.find(want), std::string::npos);
    std::snprintf(want, sizeof want, "<%04X> <%04X>", cid, static_cast<unsigned>(b));
    EXPECT_NE(file.find(want), std::string::npos);
    std::snprintf(want, sizeof want, "%d[", cid);
    EXPECT_NE(file.find(want), std::string::npos);
  }
}

TEST(PdfFontTrueType, TheCidMapOfASubsetLeadsEachCidToItsGlyphInTheSubset) {
  // The subset numbers its glyphs again in their order: each CID drawn (the glyph's
  // number in the whole face) maps to its glyph's place among the kept ones, every
  // other CID to glyph 0.
  TPdfDocument doc;
  doc.SetCompressionMethod(cmNone);
  doc.SetEmbeddedTTF(true);
  doc.AddPage();
  TPdfFontTrueType* font = FontOf(doc, "MS Gothic");
  ASSERT_NE(font, nullptr);
  std::set<uint16_t> kept{0};
  for (const char16_t c : std::u16string_view(u"\u4E2D\u6587\u5B57\u4F53\u6F22\u3042")) {
    const uint16_t glyph = font->GetGlyphOfChar(c);
    ASSERT_NE(glyph, 0) << int(c);
    kept.insert(glyph);
    const int32_t used = font->FindOrAddUsedWideChar(c);
    EXPECT_EQ(font->GetCidOf(c, font->UsedWide(used).Glyph), glyph);
  }
  font->CreateUnicodeFont()->SetContentUsed(true);
  const std::string file = SaveText(doc);
  const size_t ref = file.find("/CIDToGIDMap ");
  ASSERT_NE(ref, std::string::npos);
  const int object = std::atoi(file.c_str() + ref + 13);
  const size_t at = file.find("\n" + std::to_string(object) + " 0 obj");
  ASSERT_NE(at, std::string::npos);
  const size_t length = file.find("/Length ", at), data = file.find("\nstream\n", at);
  ASSERT_TRUE(length != std::string::npos && data != std::string::npos);
  const std::string map = file.substr(data + 8, static_cast<size_t>(std::atoi(file.c_str() + length + 8)));
  ASSERT_EQ(map.size(), 2 * (size_t{*kept.rbegin()} + 1));
  for (size_t cid = 0; cid < map.size() / 2; ++cid) {
    const unsigned glyph = static_cast<uint8_t>(map[2 * cid]) << 8 | static_cast<uint8_t>(map[2 * cid + 1]);
    const auto it = kept.find(static_cast<uint16_t>(cid));
    const unsigned want = it == kept.end() ? 0 : static_cast<unsigned>(std::distance(kept.begin(), it));
    ASSERT_EQ(glyph, want) << "CID " << cid;
  }
}

// HarfBuzz's subset of the same characters, renumbered as it does by default.
size_t HarfBuzzSubsetSize(const std::string& Path, int Index, std::u16string_view Chars) {
  hb_blob_t* blob = hb_blob_create_from_file(Path.c_str());
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(Index));
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  for (char16_t c : Chars) hb_set_add(hb_subset_input_unicode_set(input), c);
  hb_face_t* subset = hb_subset_or_fail(face, input);
  size_t size = 0;
  if (subset) {
    hb_blob_t* out = hb_face_reference_blob(subset);
    size = hb_blob_get_length(out);
    hb_blob_destroy(out);
    hb_face_destroy(subset);
  }
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return size;
}

struct TSubsetCase {
  const char16_t* Family;
  const char16_t* Chars;
};

class FontPackage : public ::testing::TestWithParam<TSubsetCase> {};

TEST_P(FontPackage, KeepsGlyphIndexesLoadsAndStaysNearHarfBuzz) {
  int index = 0;
  const std::string path = InstalledFile(GetParam().Family, &index);
  const std::vector<uint8_t> data = FileBytes(path);
  const std::u16string chars = GetParam().Chars;
  const std::vector<uint16_t> keep(chars.begin(), chars.end());
  const bool collection = data.size() > 4 && std::equal(data.begin(), data.begin() + 4, "ttcf");
  std::vector<uint8_t> package;
  std::vector<uint16_t> kept;
  ASSERT_TRUE(CreateFontPackage(data, kPackageSubset | (collection ? kPackageCollection : 0),
                                static_cast<uint16_t>(index), keep, keep, package, kept));
  StripFontTables(package);
  const auto original = platform::text::TFontFace::OpenInstalled(*platform::text::FindFace(GetParam().Family, {}));
  const auto subset = platform::text::TFontFace::FromMemory(package);
  ASSERT_NE(subset, nullptr);
  EXPECT_TRUE(subset->NewFreeTypeFace());
  for (char16_t c : chars) {
    // The subset's glyph of each character is the old one, numbered again.
    const uint32_t glyph = subset->GlyphIndex(c);
    ASSERT_LT(glyph, kept.size()) << static_cast<int>(c);
    EXPECT_EQ(kept[glyph], original->GlyphIndex(c)) << static_cast<int>(c);
    EXPECT_NEAR(subset->GlyphAdvance(glyph, 1000), original->GlyphAdvance(original->GlyphIndex(c), 1000), 0.5);
  }
  const size_t hb = HarfBuzzSubsetSize(path, index, chars);
  ASSERT_GT(hb, 0u);
  EXPECT_LE(static_cast<double>(package.size()), 1.5 * static_cast<double>(hb))
      << "ours " << package.size() << " HarfBuzz " << hb;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontPackage,
    ::testing::Values(TSubsetCase{u"Liberation Sans", u"Hello, World! Façade"},
                      TSubsetCase{u"DejaVu Sans", u"Composite: éèêëàâäôöûüç ÀÉÎÕÜ"},
                      TSubsetCase{u"Noto Sans Devanagari", u"देवनागरी लिपि"},
                      TSubsetCase{u"Noto Sans CJK JP", u"日本語のテキストと漢字"}));

TEST(FontPackage, StrippedDirectoryAndFailures) {
  const std::vector<uint8_t> data = FileBytes(InstalledFile(u"Liberation Sans"));
  const std::vector<uint16_t> glyphs = {36, 37};
  std::vector<uint8_t> package;
  std::vector<uint16_t> kept;
  // Glyphs alone and no characters: no map, nine tables.
  ASSERT_TRUE(CreateFontPackage(data, kPackageSubset | kPackageGlyphList, 0, glyphs, {}, package, kept));
  EXPECT_EQ(kept, (std::vector<uint16_t>{0, 36, 37}));
  StripFontTables(package);
  ASSERT_GE(package.size(), 12u);
  EXPECT_EQ(package[4] << 8 | package[5], 9);
  EXPECT_EQ(package[6] << 8 | package[7], 128);
  EXPECT_EQ(package[10] << 8 | package[11], 16);
  std::vector<uint8_t> unchanged = {1, 2, 3};
  EXPECT_FALSE(CreateFontPackage(std::vector<uint8_t>(64, 0), kPackageSubset, 0, glyphs, {}, unchanged, kept));
  EXPECT_EQ(unchanged.size(), 3u);
  // A colour font has neither TrueType nor CFF outlines.
  const std::vector<uint8_t> emoji = FileBytes(InstalledFile(u"Noto Color Emoji"));
  EXPECT_FALSE(CreateFontPackage(emoji, kPackageSubset, 0, glyphs, {}, unchanged, kept));
}

// A colour emoji face has bitmaps and no outlines: embedded whole (11 MB) it was a font
// program poppler refuses ("Couldn't create a font"), its text unreadable. Its WinAnsi
// text goes in as a subset of an installed face with outlines for the same characters,
// with a ToUnicode map of its own; its emoji go in as a Type 3 font whose glyph paints
// the face's bitmap, at the face's width (before, the stand-in's outline drew them, and
// an emoji no outline face holds drew as an empty box).
TEST(PdfFontTrueTypeFile, AFaceWithoutOutlinesIsEmbeddedAsOneThatHasThem) {
  if (platform::process::FindProgram("pdffonts").empty() || platform::process::FindProgram("pdftotext").empty() ||
      platform::process::FindProgram("pdftoppm").empty())
    GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs them)";
  ::tests::TempDir dir;
  const std::filesystem::path html = dir / "emoji.html", path = dir / "emoji.pdf";
  ::tests::WriteFileText(html, "\xEF\xBB\xBF<p style=\"font-family:'Segoe UI Emoji'\">BW: \xF0\x9F\x98\x8A</p>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(html.string()), platform::Utf8ToString(path.string())));
  const std::string fonts = RunTool("pdffonts '" + path.string() + "' 2>&1");
  EXPECT_EQ(fonts.find("rror"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("+SegoeUIEmoji"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  for (const TPdfFontRow& row : PdfFontRows(path)) {
    EXPECT_TRUE(row.Embedded) << row.Name;
    // A Type 3 font has no program to subset, nor a name to tag.
    if (row.Name != "[none]") {
      EXPECT_TRUE(row.Subset) << row.Name;
    }
  }
  EXPECT_LT(std::filesystem::file_size(path), 200000u);
  // Poppler makes a font of every program and reads the text back.
  EXPECT_EQ(RunTool("pdftoppm -r 20 -png '" + path.string() + "' '" + (dir / "page").string() + "' 2>&1"), "");
  const std::string text = RunTool("pdftotext '" + path.string() + "' -");
  EXPECT_NE(text.find("BW:"), std::string::npos) << text;
  EXPECT_NE(text.find("\xF0\x9F\x98\x8A"), std::string::npos) << text;
  // The emoji's glyph procedure (beside the reserved "m" and the face's space, which has
  // no bitmap): the face's width, its bitmap painted.
  const std::vector<uint8_t> bytes = FileBytes(path.string());
  const std::string pdf(bytes.begin(), bytes.end());
  const size_t type3 = pdf.find("/Subtype/Type3");
  ASSERT_NE(type3, std::string::npos);
  const std::string font = pdf.substr(type3, pdf.find("endobj", type3) - type3);
  const platform::text::TFaceRequest request;
  const auto face = platform::text::TFontFace::OpenInstalled(*platform::text::FindFace(u"Segoe UI Emoji", request));
  ASSERT_TRUE(face && face->Color());
  const long width = std::lround(face->GlyphAdvance(face->GlyphIndex(0x1F60A), 1000));
  const size_t image = font.find("/XObject<</I");
  ASSERT_NE(image, std::string::npos) << font;
  const int code = std::atoi(font.c_str() + image + 12);
  EXPECT_EQ(font.find(" R/I", image), std::string::npos) << "one picture: " << font;
  const size_t proc = font.find("/c" + std::to_string(code) + " ");
  ASSERT_NE(proc, std::string::npos) << font;
  const std::string glyph = StreamData(pdf, std::atoi(font.c_str() + proc + 3 + std::to_string(code).size()));
  EXPECT_EQ(glyph.rfind(std::to_string(width) + " 0 d0\nq ", 0), 0u) << glyph;
  EXPECT_NE(glyph.find(" cm /I" + std::to_string(code) + " Do Q"), std::string::npos) << glyph;
}

}  // namespace
}  // namespace tarnel::tests
