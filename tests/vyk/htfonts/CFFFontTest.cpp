// CFF programs built byte by byte (INDEX, DICT operands, charsets, encodings, FDSelect,
// Private DICTs), Type 1 programs run through the interpreter, and the glyph-name
// tables they use.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/vyk/htfonts/Type1Fixtures.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/StandardEncodingNames.h"

namespace vyk::tests {
namespace {

using TB = std::vector<uint8_t>;

TB Bytes(TByteStrings::TString S) { return TB(S.begin(), S.end()); }

std::vector<TB> AllBytes(const TByteStrings& Strings) {
  std::vector<TB> all;
  for (TByteStrings::TString s : Strings) all.push_back(Bytes(s));
  return all;
}

TB Index(const std::vector<TB>& Elements, int OffSize = 1) {
  TB out = {uint8_t(Elements.size() >> 8), uint8_t(Elements.size())};
  if (Elements.empty()) return out;
  out.push_back(uint8_t(OffSize));
  uint32_t offset = 1;
  auto put = [&](uint32_t V) {
    for (int k = OffSize - 1; k >= 0; --k) out.push_back(uint8_t(V >> (8 * k)));
  };
  put(offset);
  for (const TB& e : Elements) put(offset += uint32_t(e.size()));
  for (const TB& e : Elements) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// A DICT integer in its five-byte form, so that sizes do not depend on values.
TB Int(int32_t V) { return {29, uint8_t(V >> 24), uint8_t(V >> 16), uint8_t(V >> 8), uint8_t(V)}; }
TB Cat(std::initializer_list<TB> Parts) {
  TB out;
  for (const TB& p : Parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
TB Op(int Code) { return Code >= 256 ? TB{12, uint8_t(Code - 12 * 256)} : TB{uint8_t(Code)}; }

struct TCFFSpec {
  std::vector<TB> CharStrings;
  TB Charset;       // at its offset; empty: the offset operand given below
  int32_t CharsetOperand = -1;
  TB Encoding;      // at its offset when not empty
  TB Private;       // the Private DICT
  std::vector<TB> Subrs;
  TB ExtraTop;      // more Top DICT entries
  std::vector<TB> Strings;
};

// header, Name, Top DICT, String and Global Subr INDEXes, then CharStrings, charset,
// encoding, Private DICT and its Subrs.
TB MakeCFF(const TCFFSpec& S) {
  const TB charStrings = Index(S.CharStrings);
  TB privateDict = S.Private;
  if (!S.Subrs.empty()) privateDict = Cat({privateDict, Int(int32_t(privateDict.size() + 6)), Op(19)});
  auto top = [&](int32_t At) {
    int32_t charsetAt = At + int32_t(charStrings.size());
    int32_t encodingAt = charsetAt + int32_t(S.Charset.size());
    int32_t privateAt = encodingAt + int32_t(S.Encoding.size());
    TB t = Cat({Int(At), Op(17)});
    t = Cat({t, Int(S.Charset.empty() ? S.CharsetOperand : charsetAt), Op(15)});
    if (!S.Encoding.empty()) t = Cat({t, Int(encodingAt), Op(16)});
    if (!privateDict.empty()) t = Cat({t, Int(int32_t(privateDict.size())), Int(privateAt), Op(18)});
    return Cat({t, S.ExtraTop});
  };
  const TB head = {1, 0, 4, 1};
  const TB names = Index({{'T', 'e', 's', 't'}});
  const size_t topSize = Index({top(0)}).size();
  const int32_t at = int32_t(head.size() + names.size() + topSize + Index(S.Strings).size() + Index({}).size());
  TB out = Cat({head, names, Index({top(at)}), Index(S.Strings), Index({}), charStrings, S.Charset, S.Encoding,
                privateDict});
  if (!S.Subrs.empty()) out = Cat({out, Index(S.Subrs)});
  return out;
}

TEST(CFFFont, IndexesOfNoElementsTakeTwoBytesAndOffSizeFour) {
  // An empty Name INDEX (two bytes) must leave the Top DICT INDEX readable after it.
  const TB topDict = Cat({Int(7), Op(CFFOp(3))});
  TB data = Cat({{1, 0, 4, 1}, Index({}), Index({topDict}, 4), Index({}), Index({})});
  TCFFFont f;
  f.LoadCFF(data);
  EXPECT_TRUE(f.NameIndex.empty());
  ASSERT_EQ(f.TopDictIndex.size(), 1u);
  EXPECT_EQ(f.TopDictIndex[0].size(), topDict.size());
  EXPECT_EQ(f.UnderlinePosition, 7);
  EXPECT_TRUE(f.FontName.empty());
  // Offsets 1 and 5 with offSize 4: one element of four bytes.
  TCFFFont g;
  g.LoadCFF(Cat({{1, 0, 4, 1}, {0, 1, 4, 0, 0, 0, 1, 0, 0, 0, 5, 'F', 'o', 'n', 't'}, Index({}), Index({}), Index({})}));
  ASSERT_EQ(g.NameIndex.size(), 1u);
  EXPECT_EQ(g.FontName, "Font");
}

TEST(CFFFont, DictOperands) {
  struct TCase {
    TB Bytes;
    double Value;
  };
  const TCase cases[] = {
      {{28, 0xFF, 0x9C}, -100},       {{30, 0xE2, 0xA2, 0x5F}, -2.25}, {{30, 0x1A, 0x5B, 0x2F}, 1.5e2},
      {{30, 0x5C, 0x3F}, 5e-3},       {{139}, 0},                      {{247, 0}, 108},
      {{254, 0xFF}, -1131},           {{29, 0, 1, 0, 0}, 65536},       {{255, 0xFF, 0xFF, 0xFF, 0xFE}, -2},
  };
  for (const TCase& c : cases) {
    const TB bytes = Cat({c.Bytes, {17}});
    const TCFFDict d = TCFFFont::ParseDict(bytes.data(), bytes.size());
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Operator, 17);
    ASSERT_EQ(d[0].Operands.size(), 1u);
    EXPECT_NEAR(d[0].Operands[0], c.Value, 1e-6) << int(c.Bytes[0]);
  }
  // The last entry of a repeated operator wins; escaped operators are 12 * 256 + b.
  const TB bytes = {140, 17, 141, 17, 12, 6};
  const TCFFDict d = TCFFFont::ParseDict(bytes.data(), bytes.size());
  EXPECT_EQ(TCFFFont::DictInteger(d, 17, 0), 2);
  EXPECT_EQ(TCFFFont::DictInteger(d, CFFOp(6), 9), 0);  // no operands
  EXPECT_EQ(TCFFFont::DictInteger(d, 18, 9), 9);
}

TEST(CFFFont, TopDictDefaultsAndNames) {
  TCFFSpec s;
  s.CharStrings = {{14}, {14}};
  s.CharsetOperand = 0;
  s.Strings = {{'M', 'y', 'F', 'o', 'n', 't'}};
  s.ExtraTop = Cat({Int(391), Op(2), Int(1), Op(CFFOp(1))});
  TCFFFont f;
  f.LoadCFF(MakeCFF(s));
  EXPECT_EQ(f.UnderlinePosition, -100);
  EXPECT_EQ(f.UnderlineThickness, 50);
  EXPECT_EQ(f.CharstringType, 2);
  EXPECT_EQ(f.ItalicAngle, 0);
  EXPECT_TRUE(f.IsType2);
  EXPECT_FALSE(f.IsCID);
  EXPECT_EQ(f.FontName, "Test");
  EXPECT_EQ(f.FullName, "MyFont");
  EXPECT_TRUE(f.Notice.empty());
  EXPECT_TRUE(f.IsFixedPitch);
  EXPECT_FLOAT_EQ(f.FontMatrix[0], 0.001f);
  EXPECT_EQ(f.SIDString(0), ".notdef");
  EXPECT_EQ(f.SIDString(379), "001.000");
  EXPECT_EQ(f.SIDString(390), "Semibold");
  EXPECT_EQ(f.SIDString(391), "MyFont");
  EXPECT_EQ(f.SIDString(392), "");
  // Charset offset 0 (ISOAdobe) names glyphs by the standard strings.
  ASSERT_EQ(f.Glyphs.size(), size_t(kCFFStandardStrings));
  EXPECT_EQ(f.Glyphs[34].Name, "A");
  EXPECT_EQ(f.Glyphs[34].Unicode, 0x41);
  EXPECT_EQ(f.GlyphIndex(".notdef"), 0);
  EXPECT_EQ(f.GlyphIndex("A"), 34);
  EXPECT_EQ(f.GlyphIndex("nosuch"), -1);
}

TEST(CFFFont, CustomCharsets) {
  // Format 0 for five glyphs reads four SIDs: a standard string, a custom string, a
  // ligature name and a SID past the String INDEX.
  TCFFSpec s;
  s.CharStrings = {{14}, {14}, {14}, {14}, {14}};
  s.Strings = {{'f', '_', 'f', '_', 'i'}};
  s.Charset = {0, 0, 34, 1, 135, 0, 14, 1, 200};
  TCFFFont f;
  f.LoadCFF(MakeCFF(s));
  ASSERT_EQ(f.Glyphs.size(), 5u);
  EXPECT_EQ(f.Glyphs[0].Name, ".notdef");
  EXPECT_EQ(f.Glyphs[1].Name, "A");
  EXPECT_EQ(f.Glyphs[2].Name, "f_f_i");
  EXPECT_EQ(f.Glyphs[2].Unicode, 0);
  EXPECT_EQ(f.Glyphs[2].Text, u"ffi");
  EXPECT_EQ(f.Glyphs[3].Name, "hyphen");
  EXPECT_EQ(f.Glyphs[4].Name, "");
  EXPECT_EQ(f.Glyphs[4].Unicode, 456 + 31);
  EXPECT_EQ(f.Glyphs[4].Code, 456);
  // Formats 1 and 2: ranges until every glyph is covered.
  for (uint8_t format : {1, 2}) {
    TCFFSpec r;
    r.CharStrings = {{14}, {14}, {14}, {14}};
    r.Charset = format == 1 ? TB{1, 0, 34, 1, 0, 66, 9} : TB{2, 0, 34, 0, 5};
    TCFFFont g;
    g.LoadCFF(MakeCFF(r));
    ASSERT_EQ(g.Glyphs.size(), 4u) << int(format);
    EXPECT_EQ(g.Glyphs[1].Name, "A");
    EXPECT_EQ(g.Glyphs[2].Name, "B");
    EXPECT_EQ(g.Glyphs[3].Name, format == 1 ? "a" : "C");
  }
}

// A program with a custom charset: two squares named "uni0041" and "grave" (a standard
// string), an accented glyph (seac) of them and "f_f_i".
TCFFSpec AccentedProgram() {
  int32_t grave = 0;
  while (grave < kCFFStandardStrings && std::string(CFFStandardString(grave)) != "grave") ++grave;
  EXPECT_LT(grave, kCFFStandardStrings);
  const TB square = {149, 149, 21, 189, 189, 89, 6, 14};  // 10 10 rmoveto 50 50 -50 hlineto endchar
  TCFFSpec custom;
  custom.CharStrings = {{14}, square, square, {139, 139, 204, 247, 85, 14}, {14}};  // 0 0 65 193 endchar
  custom.Strings = {{'u', 'n', 'i', '0', '0', '4', '1'}, {'f', '_', 'f', '_', 'i'}};
  custom.Charset = {0, 1, 135, 0, uint8_t(grave), 1, 136, 1, 200};
  return custom;
}

// A program of two glyphs with the standard charset.
TCFFSpec StandardCharsetProgram() {
  TCFFSpec standard;
  standard.CharStrings = {{14}, {14}};
  standard.CharsetOperand = 0;
  return standard;
}

// A program loaded without decoding its names keeps each glyph's code; the names and
// Unicode values come when first asked, as decoding them at once gives them. An
// accented glyph (seac) finds its base by Unicode when the base's name is not the
// standard one ("uni0041" for "A") and its accent by name.
TEST(CFFFont, NamesLeftUnreadAreReadWhenAsked) {
  const TCFFSpec custom = AccentedProgram(), standard = StandardCharsetProgram();
  for (const TCFFSpec* spec : {&custom, &standard}) {
    const TB program = MakeCFF(*spec);
    TCFFFont decoded, lazy;
    lazy.DecodeNames = false;
    decoded.LoadCFF(program);
    lazy.LoadCFF(program);
    ASSERT_EQ(lazy.Glyphs.size(), decoded.Glyphs.size());
    EXPECT_TRUE(lazy.GlyphNames.empty());
    for (size_t i = 0; i < decoded.Glyphs.size(); ++i) {
      const TCFFGlyph& g = decoded.Glyphs[i];
      EXPECT_EQ(lazy.Glyphs[i].Code, g.Code) << i;
      EXPECT_EQ(lazy.GlyphIndex(g.Name), decoded.GlyphIndex(g.Name)) << g.Name;
      EXPECT_EQ(lazy.GlyphOfUnicode(g.Unicode), decoded.GlyphOfUnicode(g.Unicode)) << g.Unicode;
    }
    for (const char* name : {"A", "uni0041", "f_f_i", "grave", "nosuch", ""})
      EXPECT_EQ(lazy.GlyphIndex(name), decoded.GlyphIndex(name)) << name;
    for (uint32_t unicode : {0x41u, 0x60u, 0x42u, 456u + 31u, 0u})
      EXPECT_EQ(lazy.GlyphOfUnicode(unicode), decoded.GlyphOfUnicode(unicode)) << unicode;
  }
  TCFFFont lazy;
  lazy.DecodeNames = false;
  lazy.LoadCFF(MakeCFF(custom));
  EXPECT_EQ(lazy.GlyphOfUnicode(0x41), 1);
  EXPECT_EQ(lazy.GlyphIndex("A"), -1);
  TOTFGlyph accented;
  accented.RunCharString(lazy.CharStrings[3], &lazy.GlobalSubrs, lazy.LocalSubrsFor(3), true, lazy);
  ASSERT_EQ(accented.numberOfContours, -1);
  EXPECT_EQ(accented.ComponentGlyphs(), (std::vector<uint16_t>{1, 2}));
}

// A program loaded without its glyph list counts the charset's glyphs all the same and
// answers names and Unicode values as a decoded one; an accented glyph still finds
// its parts.
TEST(CFFFont, GlyphListLeftOutStillCountsAndNames) {
  const TCFFSpec custom = AccentedProgram(), standard = StandardCharsetProgram();
  for (const TCFFSpec* spec : {&custom, &standard}) {
    const TB program = MakeCFF(*spec);
    TCFFFont decoded, unlisted;
    unlisted.DecodeNames = false;
    unlisted.ListGlyphs = false;
    decoded.LoadCFF(program);
    unlisted.LoadCFF(program);
    EXPECT_TRUE(unlisted.Glyphs.empty());
    EXPECT_EQ(unlisted.GlyphCount(), decoded.Glyphs.size());
    EXPECT_EQ(decoded.GlyphCount(), decoded.Glyphs.size());
    for (const TCFFGlyph& g : decoded.Glyphs) {
      EXPECT_EQ(unlisted.GlyphIndex(g.Name), decoded.GlyphIndex(g.Name)) << g.Name;
      EXPECT_EQ(unlisted.GlyphOfUnicode(g.Unicode), decoded.GlyphOfUnicode(g.Unicode)) << g.Unicode;
    }
  }
  TCFFFont unlisted;
  unlisted.DecodeNames = false;
  unlisted.ListGlyphs = false;
  unlisted.LoadCFF(MakeCFF(custom));
  TOTFGlyph accented;
  accented.RunCharString(unlisted.CharStrings[3], &unlisted.GlobalSubrs, unlisted.LocalSubrsFor(3), true, unlisted);
  ASSERT_EQ(accented.numberOfContours, -1);
  EXPECT_EQ(accented.ComponentGlyphs(), (std::vector<uint16_t>{1, 2}));
}

TEST(CFFFont, Encodings) {
  TCFFSpec s;
  s.CharStrings = {{14}, {14}, {14}};
  s.CharsetOperand = 0;
  s.Encoding = {0, 2, 65, 66};
  TCFFFont f;
  f.LoadCFF(MakeCFF(s));
  EXPECT_EQ(f.Codes, (std::vector<uint16_t>{0, 65, 66}));
  s.Encoding = {1, 2, 65, 1, 97, 0};
  TCFFFont g;
  g.LoadCFF(MakeCFF(s));
  EXPECT_EQ(g.Codes, (std::vector<uint16_t>{0, 65, 66, 97}));
  s.Encoding = {0x80, 1, 65, 0};  // with supplements: nothing taken
  TCFFFont h;
  h.LoadCFF(MakeCFF(s));
  EXPECT_EQ(h.Codes, (std::vector<uint16_t>{0}));
}

TEST(CFFFont, PrivateDictWidthsAndSubrs) {
  TCFFSpec s;
  s.CharStrings = {{14}};
  s.CharsetOperand = 0;
  s.Private = Cat({Int(500), Op(20), Int(-20), Op(21)});
  s.Subrs = {{11}, {139, 11}};
  TCFFFont f;
  f.LoadCFF(MakeCFF(s));
  EXPECT_EQ(f.DefaultWidthX, 500);
  EXPECT_EQ(f.NominalWidthX, -20);
  ASSERT_EQ(f.LocalSubrs.size(), 1u);
  EXPECT_EQ(f.LocalSubrs[0].size(), 2u);
  ASSERT_NE(f.LocalSubrsFor(0), nullptr);
  EXPECT_EQ(Bytes(f.LocalSubrsFor(0)->at(1)), (TB{139, 11}));
  EXPECT_EQ(f.WidthsFor(0).DefaultWidthX, 500);
}

TEST(CFFFont, FDSelectChoosesTheFontDictOfAGlyph) {
  TCFFFont f;
  f.FDSelect = {{0, 0}, {300, 1}};
  f.LocalSubrs = {{{11}}, {{11}, {11}}};
  f.FontDictWidths = {{100, 0}, {200, 10}};
  EXPECT_EQ(f.LocalSubrsFor(299), &f.LocalSubrs[0]);
  EXPECT_EQ(f.LocalSubrsFor(300), &f.LocalSubrs[1]);
  EXPECT_EQ(f.LocalSubrsFor(65000), &f.LocalSubrs[1]);
  EXPECT_EQ(f.WidthsFor(301).DefaultWidthX, 200);
  f.FDSelect = {{0, 7}};
  EXPECT_EQ(f.LocalSubrsFor(3), nullptr);  // a Font DICT that does not exist
}

TEST(CFFFont, DamagedProgramsReadWhatIsThere) {
  // Offsets past the data, offsets that run backwards, and a cut file read as empty
  // parts instead of reading outside the bytes.
  const TB cut = {1, 0, 4, 1, 0, 1, 1, 1, 200};
  TCFFFont a;
  EXPECT_NO_THROW(a.LoadCFF(cut));
  TCFFSpec s;
  s.CharStrings = {{14}, {14}};
  s.CharsetOperand = 100000;
  s.ExtraTop = Cat({Int(-5), Op(CFFOp(36)), Int(1 << 30), Op(CFFOp(37))});
  TCFFFont b;
  EXPECT_NO_THROW(b.LoadCFF(MakeCFF(s)));
  EXPECT_EQ(b.CharStrings.size(), 2u);
  const TB backwards = Cat({{1, 0, 4, 1}, {0, 3, 1, 1, 9, 2, 10, 'a', 'b', 'c'}, Index({}), Index({}), Index({})});
  TCFFFont c;
  c.LoadCFF(backwards);
  ASSERT_EQ(c.NameIndex.size(), 3u);
  // Held ascending: 1 to 9, then 9 to 9 (not back to 2), then 9 to 10.
  EXPECT_EQ(c.NameIndex[0].size(), 8u);
  EXPECT_EQ(c.NameIndex[1].size(), 0u);
  EXPECT_EQ(c.NameIndex[2].size(), 1u);
}

TEST(CFFFont, IndexOffsetsOfEverySizeAreHeldAscendingAndInTheData) {
  // Offsets 1, 9, 2, 300 over 10 data bytes: 1 to 9, 9 to 9, then 9 to the data's end,
  // whatever the offset size; a cut offset array reads what is there the same way.
  for (int offSize = 1; offSize <= 4; ++offSize) {
    TB index = {0, 3, uint8_t(offSize)};
    for (uint32_t v : {1u, 9u, 2u, 300u})
      for (int k = offSize - 1; k >= 0; --k) index.push_back(uint8_t(v >> (8 * k)));
    const TB data = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    TCFFFont f;
    f.LoadCFF(Cat({{1, 0, 4, 1}, index, data}));
    ASSERT_EQ(f.NameIndex.size(), 3u) << offSize;
    EXPECT_EQ(f.NameIndex[0].size(), 8u) << offSize;
    EXPECT_EQ(f.NameIndex[1].size(), 0u) << offSize;
    EXPECT_EQ(f.NameIndex[2].size(), 2u) << offSize;
    EXPECT_EQ(f.NameIndex[0][0], 'a') << offSize;
    TCFFFont cut;
    cut.LoadCFF(Cat({{1, 0, 4, 1}, TB(index.begin(), index.end() - 1)}));
    ASSERT_EQ(cut.NameIndex.size(), 3u) << offSize;
    size_t total = 0;
    for (size_t i = 0; i < 3; ++i) total += cut.NameIndex[i].size();
    EXPECT_EQ(total, 0u) << offSize;
  }
}

// --- Type 1 ---

TEST(Type1Font, AnEncodingArrayTakesTheGlyphsItNames) {
  const std::map<std::string, TB> chars = {{".notdef", {139, 139, 13, 14}}, {"A", {139, 239, 13, 14}},
                                           {"B", {139, 239, 13, 14}}, {"unused", {139, 239, 13, 14}}};
  const std::map<int, std::string> encoding = {{66, "B"}, {65, "A"}, {67, "A"}};
  TCFFFont f;
  f.LoadType1(MakeType1(chars, {{11}}, &encoding));
  EXPECT_FALSE(f.IsType2);
  ASSERT_EQ(f.CharStrings.size(), 3u);  // .notdef (code 0), A (65), B (66); A once
  EXPECT_EQ(f.Glyphs[0].Name, ".notdef");
  EXPECT_EQ(f.Glyphs[1].Name, "A");
  EXPECT_EQ(f.Glyphs[1].Code, 65);
  EXPECT_EQ(f.Glyphs[1].Unicode, 0x41);
  EXPECT_EQ(f.Glyphs[2].Code, 66);
  EXPECT_EQ(f.GlyphIndex(".notdef"), 0);
  EXPECT_EQ(f.GlyphIndex("unused"), -1);
  EXPECT_EQ(Bytes(f.CharStrings[1]), (TB{139, 239, 13, 14}));
  ASSERT_EQ(f.LocalSubrs.size(), 1u);
  EXPECT_EQ(AllBytes(f.LocalSubrs[0]), (std::vector<TB>{{11}}));
  EXPECT_EQ(f.ItalicAngle, -12);  // -12.5 rounded half to even
  EXPECT_EQ(f.UnderlinePosition, -90);
  EXPECT_EQ(f.UnderlineThickness, 50);
  EXPECT_EQ(f.FontName, "TestFont");
  EXPECT_EQ(f.FullName, "Test Font");
  EXPECT_TRUE(f.EncodingName.empty());
}

TEST(Type1Font, AnEncodingByNameTakesEveryGlyph) {
  const std::map<std::string, TB> chars = {{"A", {139, 239, 13, 14}}, {".notdef", {139, 139, 13, 14}},
                                           {"Zeta", {139, 239, 13, 14}}};
  TCFFFont f;
  f.LoadType1(MakeType1(chars, {}));
  EXPECT_EQ(f.EncodingName, "WinAnsiEncoding");
  ASSERT_EQ(f.CharStrings.size(), 3u);
  EXPECT_EQ(f.Glyphs[0].Name, ".notdef");
  EXPECT_EQ(f.Glyphs[1].Name, "A");
  EXPECT_EQ(f.Glyphs[1].Code, 65);  // its StandardEncoding code
  EXPECT_EQ(f.Glyphs[2].Name, "Zeta");
  EXPECT_EQ(f.Glyphs[2].Code, 0);
  EXPECT_EQ(f.Glyphs[2].Unicode, 0x396);
}

// --- glyph names ---

TEST(GlyphList, GlyphToUnicode) {
  struct TCase {
    const char* Name;
    uint32_t Code;
  };
  const TCase cases[] = {{"A", 0x41},          {"dalethebrew", 0x5D3}, {"Char41", 0x41},  {"CharFF", 0xFF},
                         {"uni0041", 0x41},    {"u1D400", 0x1D400},    {"a.sc", 0x61},    {"f_i", 0x66},
                         {"nosuchglyph", 0},     {"", 0},           {"space", 0x20}};
  EnsureGlyphTables();
  for (const TCase& c : cases) EXPECT_EQ(AdobeGlyphList->GlyphToUnicode(platform::AsciiToString(c.Name)), c.Code) << c.Name;
}

TEST(GlyphList, DecodeGlyphName) {
  struct TCase {
    const char* Name;
    int32_t Code;
    std::u16string Text;
  };
  const TCase cases[] = {{"A", 0x41, u""},
                         {"f_f_i", 0x66, u"ffi"},
                         {"uni00410042", 0x41, u"AB"},
                         {"u1D400", 0xD835, u"\xD835\xDC00"},
                         {"a.sc", 0x61, u""},
                         {"uniXYZ", 0, u""},
                         {"u12345", 0xD808, u"\xD808\xDF45"},
                         {"a_b_c_d_e_f", 0x61, u"abcd"}};
  for (const TCase& c : cases) {
    int32_t code = -1;
    std::u16string text;
    EnsureGlyphTables();
    AdobeGlyphList->DecodeGlyphName(platform::AsciiToString(c.Name), code, text);
    EXPECT_EQ(code, c.Code) << c.Name;
    EXPECT_EQ(text, c.Text) << c.Name;
  }
}

TEST(GlyphList, StandardEncodingHoldsItsNames) {
  int named = 0;
  for (int c = 0; c < 256; ++c) named += StandardEncodingName(c) != nullptr;
  EXPECT_EQ(named, 149);
  EXPECT_STREQ(StandardEncodingName(65), "A");
  EXPECT_STREQ(StandardEncodingName(0xE1), "AE");
  EXPECT_EQ(StandardEncodingName(0x80), nullptr);
  EXPECT_STREQ(CFFStandardString(228), "zcaron");
  EXPECT_EQ(CFFStandardString(391), nullptr);
}

}  // namespace
}  // namespace vyk::tests
