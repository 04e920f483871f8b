// The code pages of Word 6/95 text: the tables, the sprm walker, the model built from a
// file's fonts, styles and runs, and the decoding with its fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htoffice/word/W95CodePages.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using vyk::TW95CodePages;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

std::vector<int> Codes(const std::string& List) {
  std::vector<int> codes;
  size_t p = 0;
  while (p < List.size()) {
    const size_t comma = List.find(',', p);
    const std::string item = List.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
    const size_t dash = item.find('-');
    const int from = std::stoi(item.substr(0, dash));
    const int to = dash == std::string::npos ? from : std::stoi(item.substr(dash + 1));
    for (int c = from; c <= to; ++c) codes.push_back(c);
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
  return codes;
}

TEST(W95CodePages, TheOperandSizeTableRowByRow) {
  const std::pair<int, const char*> rows[] = {
      {0, "0,52,83,163"},
      {1, "4-11,13,14,24,25,29,37,44,50,51,65-67,71,75,85-92,94,98,100,102,104,117-119,131,132,138,139,142,143,146,"
          "147,150-153,158,159,162,185,186"},
      {2, "2,16-19,21,22,26-28,30-36,38-43,45-49,69,72,80,93,96,97,99,101,107,109,110,121-124,140,141,144,145,148,149,"
          "154-157,160,161,164-171,182-184,189,195,197,198"},
      {3, "73,95,136,137"},
      {4, "20,70,192,194,196,200"},
      {5, "193,199"},
      {12, "187"},
      {vyk::kW95Variable,
       "1,3,12,15,53-64,68,74,76-79,81,82,84,103,105,106,108,111-116,120,125-130,133-135,172-181,191,201-255"},
      {vyk::kW95TabsRule, "23"},
      {vyk::kW95WordRule, "188,190"},
  };
  int total = 0;
  for (const auto& [size, list] : rows) {
    for (int code : Codes(list)) {
      EXPECT_EQ(vyk::W95SprmOperandSize(static_cast<uint8_t>(code)), size) << code;
      ++total;
    }
  }
  EXPECT_EQ(total, 256);
}

struct TSprmCase {
  std::vector<uint8_t> Bytes;
  bool Fits;
  size_t Operand;
  size_t Length;
};

TEST(W95CodePages, NextSprmFindsEachOperand) {
  const TSprmCase cases[] = {
      {{93, 1, 0}, true, 1, 2},
      {{0}, true, 1, 0},
      {{187, 0}, false, 0, 0},                    // 12 bytes do not fit
      {{1, 2, 7, 7}, true, 2, 2},                 // variable
      {{3, 1, 9, 9, 9, 9}, true, 2, 4},           // variable plus 3
      {{191, 0, 5}, true, 2, 1},                  // variable plus 1
      {{120, 0}, false, 0, 0},                    // variable plus 12
      {{23, 4, 1, 2, 3, 4}, true, 2, 4},          // tabs with a plain length byte
      {{188, 3, 0, 8, 8}, true, 3, 2},            // 16-bit length minus 1
      {{190, 0, 0}, true, 3, 0},                  // minus 1, at least 0
      // sprmPChgTabs with 255: d = 2 deletions, a = 1 addition: 4 x 2 + 3 x 1 + 2 bytes.
      {{23, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, true, 2, 13},
  };
  for (const TSprmCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Bytes[0]));
    size_t p = 0;
    uint8_t code = 0;
    size_t operand = 0;
    size_t length = 0;
    ASSERT_EQ(vyk::W95NextSprm(c.Bytes, p, 100, code, operand, length), c.Fits);
    if (!c.Fits) {
      EXPECT_EQ(p, 0u);
      continue;
    }
    EXPECT_EQ(code, c.Bytes[0]);
    EXPECT_EQ(operand, c.Operand);
    EXPECT_EQ(length, c.Length);
    EXPECT_EQ(p, c.Operand + c.Length);
  }
  // The end cuts the walk short of the array.
  const std::vector<uint8_t> two = {93, 1, 0, 97, 9, 4};
  size_t p = 0;
  uint8_t code = 0;
  size_t operand = 0;
  size_t length = 0;
  EXPECT_TRUE(vyk::W95NextSprm(two, p, 5, code, operand, length));
  EXPECT_FALSE(vyk::W95NextSprm(two, p, 5, code, operand, length));
  EXPECT_TRUE(vyk::W95NextSprm(two, p, 6, code, operand, length));
  EXPECT_FALSE(vyk::W95NextSprm(two, p, 6, code, operand, length));
}

TEST(W95CodePages, LanguageIdsByTable) {
  const std::pair<int, const char*> rows[] = {
      {1256, "1025,1056,1065,2049,3073,4097,5121,6145,7169,8193,9217,10241,11265,12289,12361,13313,14337,16385"},
      {1251, "1026,1049,1058,1059,1071,1087,1088,1092,1104,2092,2115,3098"},
      {1250, "1029,1038,1045,1048,1050,1051,1052,1060,2074"},
      {1253, "1032"},
      {1254, "1055,1068,1091"},
      {1255, "1037"},
      {1257, "1061,1062,1063"},
      {1258, "1066"},
      {874, "1054"},
      {932, "1041"},
      {936, "2052,4100"},
      {949, "1042"},
      {950, "1028,3076,5124"},
      {1252, "0,1033,1031,2057,1043,1040,3082,1024,65535"},
  };
  for (const auto& [codePage, list] : rows)
    for (int lid : Codes(list)) EXPECT_EQ(vyk::LidToCodePage(lid), codePage) << lid;
}

TEST(W95CodePages, CharsetsFontsAndLanguages) {
  const std::pair<int, int> charsets[] = {{0, 1252},   {2, -2},     {77, 10000}, {128, 932},  {129, 949},
                                          {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
                                          {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                          {222, 874},  {238, 1250}, {255, 850},  {1, 0},      {100, 0}};
  for (const auto& [charset, codePage] : charsets) EXPECT_EQ(vyk::W95CharsetCodePage(charset), codePage) << charset;
  EXPECT_EQ(vyk::W95FontCodePage(77, 256, 1049), 10000);
  EXPECT_EQ(vyk::W95FontCodePage(77, 0, 1049), 1251);
  EXPECT_EQ(vyk::W95FontCodePage(204, 0, 1033), 1251);
  EXPECT_EQ(vyk::W95FontCodePage(0, 0, 1049), 0);
  EXPECT_EQ(vyk::W95FontCodePage(1, 0, 1049), 0);
  EXPECT_EQ(vyk::W95ValidLid(0), -1);
  EXPECT_EQ(vyk::W95ValidLid(0x3FF), -1);
  EXPECT_EQ(vyk::W95ValidLid(0x400), -1);
  EXPECT_EQ(vyk::W95ValidLid(1049), 1049);
}

TEST(W95CodePages, ByteHelpersStayInsideTheirBytes) {
  const std::vector<uint8_t> b = {1, 2, 3, 4, 5};
  EXPECT_EQ(vyk::ReadU16At(b, 0), 0x0201u);
  EXPECT_EQ(vyk::ReadU16At(b, 3), 0x0504u);
  EXPECT_EQ(vyk::ReadU16At(b, 4), 0u);
  EXPECT_EQ(vyk::ReadU16At(b, -1), 0u);
  EXPECT_EQ(vyk::ReadU32At(b, 1), 0x05040302u);
  EXPECT_EQ(vyk::ReadU32At(b, 2), 0u);
  platform::TMemoryStream stream(b);
  EXPECT_EQ(vyk::ReadStreamBytes(stream, 3, 10), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(stream.Position(), 5);
  EXPECT_TRUE(vyk::ReadStreamBytes(stream, 5, 1).empty());
  EXPECT_TRUE(vyk::ReadStreamBytes(stream, -1, 1).empty());
  EXPECT_TRUE(vyk::ReadStreamBytes(stream, 0, 0).empty());
  EXPECT_TRUE(vyk::ReadStreamBytes(stream, 0, INT64_MAX).size() == 5u);
}

// A model by hand: styles and runs as given.
TW95CodePages Model(std::vector<vyk::TW95CpStyle> Styles, vyk::TW95CpRuns Runs) {
  TW95CodePages m;
  m.Built = true;
  m.DefaultCodePage = 1252;
  m.Lid = 1033;
  m.Styles = std::move(Styles);
  m.CharRuns = std::move(Runs);
  int64_t top = 0;
  for (const vyk::TW95CpRun& r : m.CharRuns) m.CharRunEnds.push_back(top = std::max(top, r.FcEnd));
  return m;
}

vyk::TW95CpStyle Style(int Kind, int Base, int FontCodePage = 0) {
  vyk::TW95CpStyle s;
  s.Exists = true;
  s.Kind = Kind;
  s.BaseIstd = Base;
  s.HasFont = FontCodePage != 0;
  s.FontCodePage = FontCodePage;
  return s;
}

TEST(W95CodePages, StylesResolveThroughTheirBasesWithoutLooping) {
  // 1 and 2 are based on each other; 3 on 2; 4 has its own font; 5 is a character style on 4.
  TW95CodePages m = Model({Style(1, 4095), Style(1, 2), Style(1, 1), Style(1, 2, 1253), Style(2, 4095, 1251),
                           Style(1, 4, 0)},
                          {});
  m.FontCodePages = {1250};
  int32_t codePage = -9;
  int32_t lid = -9;
  m.ResolveStyle(1, 0, codePage, lid);
  EXPECT_EQ(codePage, 0);
  EXPECT_EQ(lid, -1);
  m.ResolveStyle(3, 0, codePage, lid);
  EXPECT_EQ(codePage, 1253);
  // A paragraph style on istdNil without a font takes the default font's.
  m.ResolveStyle(0, 0, codePage, lid);
  EXPECT_EQ(codePage, 1250);
  // A base of another kind is not followed.
  m.ResolveStyle(5, 0, codePage, lid);
  EXPECT_EQ(codePage, 0);
  m.ResolveStyle(99, 0, codePage, lid);
  EXPECT_EQ(codePage, 0);
  // A chain deeper than 20 stops.
  std::vector<vyk::TW95CpStyle> chain;
  for (int i = 0; i < 30; ++i) chain.push_back(Style(1, i + 1));
  chain.back() = Style(1, 4095, 1255);
  TW95CodePages deep = Model(chain, {});
  deep.ResolveStyle(15, 0, codePage, lid);
  EXPECT_EQ(codePage, 1255);
  // Style 0 reaches the resolved style 15 within the depth.
  deep.ResolveStyle(0, 0, codePage, lid);
  EXPECT_EQ(codePage, 1255);
  TW95CodePages fresh = Model(chain, {});
  fresh.ResolveStyle(0, 0, codePage, lid);
  EXPECT_EQ(codePage, 0);
  // What the deep resolution cached on its way stands.
  fresh.ResolveStyle(15, 0, codePage, lid);
  EXPECT_EQ(codePage, 0);
}

TEST(W95CodePages, ARunChoosesItsCodePage) {
  vyk::TW95CpRun plain;
  plain.FcEnd = 10;
  vyk::TW95CpRun greek = plain;
  greek.ChsCodePage = 1253;
  greek.FontCodePage = 1251;
  vyk::TW95CpRun font = plain;
  font.FontCodePage = 1251;
  vyk::TW95CpRun styled = plain;
  styled.Istd = 1;
  vyk::TW95CpRun japanese = plain;
  japanese.FontCodePage = 932;
  vyk::TW95CpRun polish = plain;
  polish.Lid = 1045;
  TW95CodePages m = Model({Style(1, 4095), Style(2, 4095, 1257), Style(1, 4095, 1255)},
                          {plain, greek, font, styled, japanese, polish});
  EXPECT_EQ(m.RunCodePage(1, 0), 1253);
  EXPECT_EQ(m.RunCodePage(2, 0), 1251);
  EXPECT_EQ(m.RunCodePage(3, 0), 1257);
  EXPECT_EQ(m.RunCodePage(0, 2), 1255);
  // Istd 1 is no paragraph style: style 0 answers, and without its code page the language does.
  EXPECT_EQ(m.RunCodePage(0, 1), 1252);
  EXPECT_EQ(m.RunCodePage(5, 0), 1250);
  // Shift-JIS under English is English; a double-byte page is read as the document's.
  EXPECT_EQ(m.RunCodePage(4, 0), 1252);
  m.Lid = 1041;
  EXPECT_EQ(m.RunCodePage(4, 0), 1252);
  EXPECT_EQ(m.RunCodePage(-1, 0), 1252);
}

TEST(W95CodePages, DecodingSwitchesCodePagesAtRunBounds) {
  vyk::TW95CpRun latin;
  latin.FcStart = 0;
  latin.FcEnd = 2;
  vyk::TW95CpRun cyrillic;
  cyrillic.FcStart = 2;
  cyrillic.FcEnd = 4;
  cyrillic.ChsCodePage = 1251;
  TW95CodePages m = Model({}, {latin, cyrillic});
  platform::TMemoryStream stream(std::vector<uint8_t>{0xC0, 0xC1, 0xC0, 0xC1, 0xC0});
  stream.Seek(1, platform::SeekOrigin::Beginning);
  EXPECT_EQ(Utf8(vyk::W95DecodeText(stream, 4, m, 1252)), "\u00C1\u0410\u0411\u00C0");
  EXPECT_EQ(stream.Position(), 5);
  // Not built: one code page.
  m.Built = false;
  stream.Seek(1, platform::SeekOrigin::Beginning);
  EXPECT_EQ(Utf8(vyk::W95DecodeText(stream, 4, m, 1251)), "\u0411\u0410\u0411\u0410");
}

TEST(W95CodePages, SeventeenCodePagesInOnePieceFallBack) {
  const int32_t pages[] = {437,  850,  874,  1250,  1251,  1253,  1254,  1255,  1256,
                           1257, 1258, 10000, 10006, 10007, 10029, 10081, 10017};
  vyk::TW95CpRuns runs;
  for (size_t i = 0; i < 17; ++i) {
    vyk::TW95CpRun r;
    r.FcStart = static_cast<int64_t>(i);
    r.FcEnd = r.FcStart + 1;
    r.ChsCodePage = pages[i];
    runs.push_back(r);
  }
  TW95CodePages m = Model({}, runs);
  platform::TMemoryStream stream(std::vector<uint8_t>(17, 0xC0));
  // Sixteen encodings decode; the seventeenth finds the cache full and the piece reads as 1252.
  std::string latin;
  for (int i = 0; i < 17; ++i) latin += "\u00C0";
  EXPECT_EQ(Utf8(vyk::W95DecodeText(stream, 17, m, 1252)), latin);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  const platform::String sixteen = vyk::W95DecodeText(stream, 16, m, 1252);
  EXPECT_EQ(sixteen[4], u'\u0410');  // 1251 still decodes when sixteen suffice
}

TEST(W95CodePages, ASegmentThatIsNotOneCharacterPerByteReadsInTheDefault) {
  vyk::TW95CpRun run;
  run.FcEnd = 4;
  run.ChsCodePage = 10001;  // unknown to the platform
  TW95CodePages m = Model({}, {run});
  platform::TMemoryStream stream(std::vector<uint8_t>{0xC0, 'a', 0xC1, 'b'});
  EXPECT_EQ(Utf8(vyk::W95DecodeText(stream, 4, m, 1251)), "\u0410a\u0411b");
}

// A Word 6/95 STD of the given kind and base: name "S", a PAPX UPX for a paragraph
// style, then the CHPX UPX.
std::vector<uint8_t> Std95(int Kind, int Base, const std::vector<uint8_t>& Chpx) {
  std::vector<uint8_t> std(10, 0);
  PutWord(std, 2, static_cast<uint32_t>(Kind | Base << 4));
  std.insert(std.end(), {1, 'S', 0, 0});  // name, its terminator and a pad to an even offset
  if (Kind == 1) std.insert(std.end(), {2, 0, 0, 0});
  PutWord(std, std.size(), static_cast<uint32_t>(Chpx.size()));
  std.insert(std.end(), Chpx.begin(), Chpx.end());
  return std;
}

std::vector<uint8_t> Stsh95(const std::vector<std::vector<uint8_t>>& Stds, uint16_t DefaultFtc) {
  std::vector<uint8_t> t(16, 0);
  PutWord(t, 0, 14);
  PutWord(t, 2, static_cast<uint32_t>(Stds.size()));
  PutWord(t, 4, 10);
  PutWord(t, 14, DefaultFtc);
  for (const auto& s : Stds) {
    PutWord(t, t.size(), static_cast<uint32_t>(s.size()));
    t.insert(t.end(), s.begin(), s.end());
  }
  return t;
}

// Text "\xC0\xC1\xC0\xC1" at 0x400: run 0 (bytes 0-1) in font 0, run 1 (bytes 2-3) in font 1.
TWord95Builder TwoFonts(uint8_t Charset0, uint8_t Charset1) {
  TWord95Builder b;
  b.Text(0x400, "\xC0\xC1\xC0\xC1");
  b.Table(0xD0, 0x300, Fonts95({Charset0, Charset1}));
  b.Words.emplace_back(0x18A, 4);  // pnChpFirst
  b.Words.emplace_back(0x18E, 1);  // cpnBteChp
  b.Place(0x800, ChpxPage({0x400, 0x402, 0x404}, {50, 52}, {{50, {93, 0, 0}}, {52, {93, 1, 0}}}));
  return b;
}

std::string Text95(const TWord95Builder& B) {
  vyk::TWordDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(B.Build());
  return Utf8(doc.AsText(nullptr));
}

TEST(W95CodePages, AFontsCharsetChoosesTheCodePageOfItsRun) {
  // English document, the second run in a charset-204 font: read as 1251.
  EXPECT_EQ(Text95(TwoFonts(0, 204)), "\u00C0\u00C1\u0410\u0411 ");
  // A Shift-JIS font (128) reads in the document code page.
  EXPECT_EQ(Text95(TwoFonts(0, 128)), "\u00C0\u00C1\u00C0\u00C1 ");
  // Only nFib 101 to 105 build the model.
  for (uint16_t nFib : {100, 106}) {
    TWord95Builder b = TwoFonts(0, 204);
    b.NFib = nFib;
    EXPECT_EQ(Text95(b), "\u00C0\u00C1\u00C0\u00C1 ") << nFib;
  }
  // Charset 0 names no code page: a Russian document reads both runs in 1251, but a Greek font's in 1253.
  TWord95Builder russian = TwoFonts(0, 161);
  russian.Lid = 1049;
  EXPECT_EQ(Text95(russian), "\u0410\u0411\u0390\u0391 ");
}

TEST(W95CodePages, TheModelReadsStylesAndRunsFromTheFile) {
  TWord95Builder b = TwoFonts(0, 0);
  // Style 0 on istdNil, style 1 (Greek font 2) and style 2 based on each other, style 3 a character style in Hebrew.
  b.Table(0xD0, 0x300, Fonts95({0, 0, 161, 177}));
  b.Table(0x60, 0x600, Stsh95({Std95(1, 4095, {}), Std95(1, 2, {93, 2, 0}), Std95(1, 1, {}), Std95(2, 4095, {93, 3, 0})}, 0));
  platform::TMemoryStream stream(b.WordStream());
  stream.Seek(7, platform::SeekOrigin::Beginning);
  TW95CodePages m;
  m.Build(stream, 1252);
  EXPECT_EQ(stream.Position(), 7);
  ASSERT_TRUE(m.Built);
  EXPECT_EQ(m.FontCodePages, (std::vector<int32_t>{0, 0, 1253, 1255}));
  ASSERT_EQ(m.Styles.size(), 4u);
  EXPECT_EQ(m.Styles[1].ResolvedCodePage, 1253);
  // Style 2 is resolved inside style 1's resolution: its base is then being resolved.
  EXPECT_EQ(m.Styles[2].ResolvedCodePage, 0);
  EXPECT_EQ(m.Styles[3].Kind, 2);
  EXPECT_EQ(m.Styles[3].ResolvedCodePage, 1255);
  ASSERT_EQ(m.CharRuns.size(), 2u);
  EXPECT_EQ(m.CharRuns[1].FcStart, 0x402);
  EXPECT_EQ(m.CharRunEnds, (vyk::TW95Fcs{0x402, 0x404}));
}

TEST(W95CodePages, LyingTablesLeaveTheModelInsideTheBytes) {
  // A style sheet claiming 65535 styles in a few bytes, a font table past the stream's
  // end, and bin-table pages far outside it.
  TWord95Builder b = TwoFonts(0, 204);
  std::vector<uint8_t> stsh = Stsh95({Std95(1, 4095, {})}, 0);
  PutWord(stsh, 2, 0xFFFF);
  b.Table(0x60, 0x600, stsh);
  b.DWords.emplace_back(0xC0, 0x300);
  b.DWords.emplace_back(0xC4, 0x7FFFFFFF);
  b.Words.emplace_back(0x18C, 0xFFF0);  // pnPapFirst: pages at and past 65536 are not read
  b.Words.emplace_back(0x190, 40);
  platform::TMemoryStream stream(b.WordStream());
  TW95CodePages m;
  m.Build(stream, 1252);
  ASSERT_TRUE(m.Built);
  EXPECT_EQ(m.Styles.size(), 65535u);
  EXPECT_TRUE(m.ParaRuns.empty());
  EXPECT_EQ(m.CharRuns.size(), 2u);
  // A FIB shorter than 402 bytes builds nothing.
  std::vector<uint8_t> shortFib = b.WordStream();
  shortFib.resize(401);
  platform::TMemoryStream tiny(shortFib);
  m.Build(tiny, 1252);
  EXPECT_FALSE(m.Built);
  EXPECT_TRUE(m.CharRuns.empty());
}

TEST(W95CodePages, Word95TextIsOnePreWrappedParagraph) {
  TWord95Builder b = TwoFonts(0, 204);
  // A run of cell marks (a cell's end, empty cells, a row's end) parts the words of
  // neighbouring cells with one blank; other marks below the blank go.
  b.Text(0x400, "a<b\rc\x07" "d\x07\x07\x07" "e\x01\x07");
  vyk::TWordDocument doc;
  doc.LoadFromBytes(b.Build());
  EXPECT_EQ(Utf8(doc.GetHTML()),
            "<div class=\"part docbody\"><p style=\"white-space: pre-wrap; font-size: 10pt\">a&lt;b\rc d e </p></div>");
}

TEST(W95CodePages, TheCorpusFilesBuildTheirModels) {
  const std::filesystem::path dir = CorpusDir() / "doc";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus";
  std::ostringstream rows;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    vyk::TWordDocument doc;
    doc.SetTextMode(true);
    try {
      doc.LoadFromFile(platform::Utf8ToString(file.string()));
    } catch (const platform::EInOutError&) {
      continue;
    }
    const uint32_t nFib = vyk::ReadU16At(doc.FFib95, 2);
    if (!doc.IsWord95() || nFib < 101 || nFib > 105) continue;
    TW95CodePages m;
    m.Build(*doc.FWordStream, doc.FCodePage);
    rows << file.filename().string() << " nFib " << nFib << " built " << m.Built << " fonts "
         << m.FontCodePages.size() << " styles " << m.Styles.size() << " chpx " << m.CharRuns.size() << " papx "
         << m.ParaRuns.size() << "\n";
  }
  EXPECT_EQ(rows.str(),
            "document_57843.doc nFib 101 built 1 fonts 3 styles 15 chpx 7 papx 35\n"
            "document_Bug49933.doc nFib 104 built 1 fonts 5 styles 43 chpx 498 papx 725\n"
            "document_Bug50955.doc nFib 104 built 1 fonts 4 styles 17 chpx 332 papx 3134\n"
            "document_Bug60942b.doc nFib 101 built 1 fonts 5 styles 20 chpx 12 papx 1\n"
            "document_Word6.doc nFib 101 built 1 fonts 5 styles 21 chpx 2 papx 1\n"
            "document_Word6_sections2.doc nFib 104 built 1 fonts 4 styles 17 chpx 22 papx 57\n"
            "document_Word95.doc nFib 101 built 1 fonts 6 styles 22 chpx 14 papx 7\n"
            "hpsf_TestBug52117.doc nFib 101 built 1 fonts 8 styles 21 chpx 39 papx 20\n"
            "hpsf_TestInvertedClassID.doc nFib 104 built 1 fonts 5 styles 22 chpx 506 papx 762\n"
            "hpsf_TestMickey.doc nFib 104 built 1 fonts 3 styles 15 chpx 17 papx 10\n");
}

}  // namespace
}  // namespace tests::word
