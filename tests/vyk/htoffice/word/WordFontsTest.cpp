// The font table read from hand-made SttbfFfn bytes: family and pitch bits, the
// alternative-name and KaiTi rules, counts and names that claim more than the table
// holds, the font-name hook's substitute, and the table reached through the FIB.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htoffice/word/WordCharCss.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::String;

void AppendString(Bytes& B, const std::u16string& S, bool Terminate = true) {
  for (char16_t c : S) PutWord(B, B.size(), c);
  if (Terminate) PutWord(B, B.size(), 0);
}

// One FFN: the prq/ff byte, the charset, the PANOSE bytes, the name and the
// alternative name (written, and ixchSzAlt set, when not empty).
Bytes Ffn(const std::u16string& Name, uint8_t FfPrq, uint8_t Charset = 0, const std::u16string& Alt = u"",
          uint8_t PanoseKind = 0) {
  Bytes b(40, 0);
  b[1] = FfPrq;
  b[4] = Charset;
  b[5] = Alt.empty() ? 0 : static_cast<uint8_t>(Name.size() + 1);
  b[6] = PanoseKind;
  for (size_t i = 7; i < 16; ++i) b[i] = static_cast<uint8_t>(i);
  AppendString(b, Name);
  if (!Alt.empty()) AppendString(b, Alt);
  b[0] = static_cast<uint8_t>(b.size() - 1);
  return b;
}

Bytes Table(uint16_t Count, const std::vector<Bytes>& Entries) {
  Bytes b;
  PutWord(b, 0, Count);
  PutWord(b, 2, 0);
  for (const Bytes& e : Entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

std::vector<vyk::TWordFont> Read(const Bytes& B) {
  std::vector<vyk::TWordFont> fonts;
  vyk::TWordDocument::ReadFontEntries(B, fonts);
  return fonts;
}

// Installs a hook for the test's length and puts the start-up's back afterwards.
class THookScope {
 public:
  explicit THookScope(vyk::THtFontNameProc Hook) : FSaved(vyk::FontNameHook) { vyk::FontNameHook = Hook; }
  ~THookScope() { vyk::FontNameHook = FSaved; }

 private:
  vyk::THtFontNameProc FSaved;
};

struct THookCall {
  std::u16string Name;
  int32_t Kind = -1, Pitch = -1, Charset = -1;
  std::vector<uint8_t> Panose;
};
std::vector<THookCall> gCalls;

void FakeHook(String& Substitute, std::u16string_view Name, int32_t Kind, int32_t Pitch, const uint8_t* Panose,
              int32_t Charset) {
  THookCall& call = gCalls.emplace_back();
  call.Name = Name;
  call.Kind = Kind;
  call.Pitch = Pitch;
  call.Charset = Charset;
  if (Panose) call.Panose.assign(Panose, Panose + 10);
  if (Name != u"Known") Substitute = u"Sub of " + String(Name);
}

TEST(WordFonts, EntriesWithFamilyPitchAndCharset) {
  const auto fonts = Read(Table(3, {Ffn(u"Arial", 0x22), Ffn(u"Courier New", 0x31, 0, u"Mono"),
                                    Ffn(u"Wingdings", 0x02, 2)}));
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0].Name, u"Arial");
  EXPECT_EQ(fonts[0].Family, 2);
  EXPECT_EQ(fonts[0].Pitch, 2);
  EXPECT_TRUE(fonts[0].AltName.empty());
  // The alternative name is read after the name, and the next entry after both.
  EXPECT_EQ(fonts[1].Name, u"Courier New");
  EXPECT_EQ(fonts[1].AltName, u"Mono");
  EXPECT_EQ(fonts[1].Family, 3);
  EXPECT_EQ(fonts[1].Pitch, 1);
  EXPECT_EQ(fonts[2].Name, u"Wingdings");
  EXPECT_EQ(fonts[2].Charset(), 2);
  EXPECT_EQ(fonts[2].Ffn[8], 8);
}

TEST(WordFonts, KaiTiAndAlternativeNames) {
  struct TCase {
    std::u16string Name, Alt, Expected;
  };
  const TCase cases[] = {
      {u"\u6977\u4F53", u"", u"KaiTi"},
      {u"\u6977\u4F53_GB2312", u"", u"KaiTi"},
      {u"KaiTi_GB2312", u"", u"KaiTi"},
      {u"KaiTi", u"", u"KaiTi"},
      // The rule is case-sensitive, and one ideograph is not the name.
      {u"kaiti_GB2312", u"", u"kaiti_GB2312"},
      {u"\u6977", u"", u"\u6977"},
      {u"\u5B8B\u4F53", u"SimSun", u"SimSun"},
      {u"\u5B8B\u4F53", u"\u65B0\u5B8B\u4F53", u"\u5B8B\u4F53"},
      {u"Times New Roman", u"\u5B8B\u4F53", u"Times New Roman"},
      // KaiTi before the alternative: a CJK KaiTi name is no longer CJK.
      {u"\u6977\u4F53", u"STKaiti", u"KaiTi"},
  };
  for (const TCase& c : cases) {
    const auto fonts = Read(Table(1, {Ffn(c.Name, 0x12, 134, c.Alt)}));
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].Name, c.Expected) << platform::StringToUtf8(String(c.Name));
    EXPECT_EQ(fonts[0].AltName, c.Alt);
  }
  // An alternative name that is empty as stored leaves the CJK name.
  Bytes empty = Ffn(u"\u5B8B\u4F53", 0x12, 134);
  empty[5] = 3;
  empty.push_back(0);
  empty.push_back(0);
  const auto fonts = Read(Table(2, {empty, Ffn(u"Arial", 0x22)}));
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].Name, u"\u5B8B\u4F53");
  EXPECT_EQ(fonts[1].Name, u"Arial");
}

TEST(WordFonts, CountsAndNamesThatClaimTooMuch) {
  // cData 1000 in a table of two entries and 30 spare bytes: as many 40-byte entries as
  // fit after the count.
  Bytes two = Table(1000, {Ffn(u"Arial", 0x22), Ffn(u"Tahoma", 0x22)});
  two.resize(two.size() + 30, 0);
  const auto fonts = Read(two);
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0].Name, u"Arial");
  EXPECT_EQ(fonts[1].Name, u"Tahoma");
  // What the count lets past the entries reads as empty names.
  EXPECT_TRUE(fonts.back().Name.empty());
  // A name without its zero ends at the table's end; so does an alternative past it.
  Bytes open = Ffn(u"Open", 0x22, 0, u"Alt");
  open.resize(40 + 2 * 4);
  const auto cut = Read(Table(1, {open}));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].Name, u"Open");
  EXPECT_TRUE(cut[0].AltName.empty());
  // Too short for one entry, or for the count.
  EXPECT_TRUE(Read(Table(1, {Bytes(39, 0)})).empty());
  EXPECT_TRUE(Read(Bytes{5, 0}).empty());
  // An FFN shorter than its fixed part at the table's end keeps the bytes there are.
  Bytes tail = Table(1, {Bytes{0, 0x31, 0, 0, 204}});
  tail.resize(44, 0);
  const auto shortFfn = Read(tail);
  ASSERT_EQ(shortFfn.size(), 1u);
  EXPECT_EQ(shortFfn[0].Charset(), 204);
  EXPECT_EQ(shortFfn[0].Family, 3);
}

TEST(WordFonts, TheFontNameHookGivesTheSubstitute) {
  {
    THookScope none(nullptr);
    const auto fonts = Read(Table(1, {Ffn(u"Fancy", 0x51)}));
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(fonts[0].ResolvedName.empty());
  }
  THookScope fake(FakeHook);
  gCalls.clear();
  const auto fonts = Read(Table(2, {Ffn(u"\u6977\u4F53", 0x51, 134, u"", 3), Ffn(u"Known", 0x22, 0)}));
  ASSERT_EQ(fonts.size(), 2u);
  // The hook sees the name after the KaiTi rule, ff, prq, the PANOSE bytes and chs.
  EXPECT_EQ(fonts[0].ResolvedName, u"Sub of KaiTi");
  EXPECT_TRUE(fonts[1].ResolvedName.empty());
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].Name, u"KaiTi");
  EXPECT_EQ(gCalls[0].Kind, 5);
  EXPECT_EQ(gCalls[0].Pitch, 1);
  EXPECT_EQ(gCalls[0].Charset, 134);
  EXPECT_EQ(gCalls[0].Panose, (std::vector<uint8_t>{3, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // The run CSS names the substitute after a family without a generic stand-in.
  EXPECT_EQ(platform::StringToUtf8(vyk::FontFamilyCss(fonts[0])), "'KaiTi', 'Sub of KaiTi'");
}

class TFontDocument : public vyk::TWordDocument {
 public:
  explicit TFontDocument(uint16_t Ident = kWord97Ident) {
    FFib[0] = static_cast<uint8_t>(Ident);
    FFib[1] = static_cast<uint8_t>(Ident >> 8);
  }
  void SetTable(Bytes B) { FTableStream = std::make_unique<platform::TMemoryStream>(std::move(B)); }
  void SetPair(uint32_t Fc, uint32_t Lcb) { FFibRgFcLcb[vyk::wfib::kSttbfFfn] = {Fc, Lcb}; }
};

TEST(WordFonts, TheTableThroughTheFib) {
  Bytes stream(16, 0xEE);
  const Bytes table = Table(2, {Ffn(u"Arial", 0x22), Ffn(u"Tahoma", 0x22)});
  stream.insert(stream.end(), table.begin(), table.end());
  struct TCase {
    uint16_t Ident;
    uint32_t Fc, Lcb;
    size_t Fonts;
  };
  const TCase cases[] = {
      {vyk::TWordDocument::kWord97Ident, 16, static_cast<uint32_t>(table.size()), 2},
      // An lcb past the stream reads what the stream holds.
      {vyk::TWordDocument::kWord97Ident, 16, 0x7FFFFFF0, 2},
      // The lcb cuts the count: the second entry's fixed part is not inside it.
      {vyk::TWordDocument::kWord97Ident, 16, 4 + 52 + 20, 1},
      {vyk::TWordDocument::kWord97Ident, static_cast<uint32_t>(stream.size()), 100, 0},
      {vyk::TWordDocument::kWord97Ident, 0, static_cast<uint32_t>(table.size()), 0},
      {vyk::TWordDocument::kWord97Ident, 16, 0, 0},
      // Word 6/95 keeps its fonts elsewhere.
      {0xA5DC, 16, static_cast<uint32_t>(table.size()), 0},
  };
  for (const TCase& c : cases) {
    TFontDocument doc(c.Ident);
    doc.SetTable(stream);
    doc.SetPair(c.Fc, c.Lcb);
    doc.ReadFontTable();
    EXPECT_EQ(doc.FFonts.size(), c.Fonts) << c.Fc << " " << c.Lcb;
    if (!doc.FFonts.empty()) {
      EXPECT_EQ(doc.GetFontName(0), u"Arial");
    }
  }
}

}  // namespace
}  // namespace tests::word
