// The standard PDF encodings and the predefined CMaps read from packed resources.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/BinaryCMap.h"
#include "vyk/htfonts/PdfEncoding.h"

namespace vyk::tests {
namespace {

TEST(PdfEncoding, CountsAndCodes) {
  EXPECT_EQ(TPDFEncoding::StandardEncoding()->Count(), 149);
  EXPECT_EQ(TPDFEncoding::MacRomanEncoding()->Count(), 207);
  EXPECT_EQ(TPDFEncoding::PDFDocEncoding()->Count(), 229);
  EXPECT_EQ(TPDFEncoding::SymbolEncoding()->Count(), 189);
  // 216 codes of the Latin table, space at 160 and hyphen at 173, and bullets in the
  // six unused codes 127, 129, 141, 143, 144 and 157.
  const THtCMap& win = *TPDFEncoding::WinAnsiEncoding();
  EXPECT_EQ(win.Count(), 216 + 2 + 6);
  EXPECT_EQ(win.Decode(128), 0x20ACu);
  EXPECT_EQ(win.Find(128)->Name, u"Euro");
  EXPECT_EQ(win.Decode(160), 0x20u);
  EXPECT_EQ(win.Find(160)->Name, u"space");
  EXPECT_EQ(win.Decode(173), 0x2Du);
  for (uint32_t code : {127u, 129u, 141u, 143u, 144u, 157u}) {
    EXPECT_EQ(win.Decode(code), 0x2022u) << code;
    EXPECT_EQ(win.Find(code)->Name, u"bullet");
  }
  EXPECT_EQ(win.Decode(149), 0x2022u);
  EXPECT_EQ(TPDFEncoding::StandardEncoding()->Decode(0x27), 0x2019u);  // quoteright
  EXPECT_EQ(TPDFEncoding::MacRomanEncoding()->Decode(0xDB), 0xA4u);     // currency
  EXPECT_EQ(TPDFEncoding::PDFDocEncoding()->Decode(0x80), 0x2022u);
  EXPECT_EQ(TPDFEncoding::PDFDocEncoding()->Decode(0x8A), 0x2212u);     // minus
}

TEST(PdfEncoding, Symbol) {
  const THtCMap& sym = *TPDFEncoding::SymbolEncoding();
  EXPECT_EQ(sym.Decode(0x61), 0x03B1u);  // alpha
  EXPECT_EQ(sym.Find(0x61)->Name, u"alpha");
  EXPECT_EQ(sym.Decode(0xA0), 0x20ACu);
  EXPECT_EQ(sym.Decode(0xF0), 0u);  // the apple glyph has no code here
  int privateUse = 0;
  for (const THtCMapRec& r : sym.List()) privateUse += r.CBase >= 0xF6D9 && r.CBase <= 0xF8FE;
  EXPECT_EQ(privateUse, 29);
  EXPECT_EQ(sym.Decode(0xE6), 0xF8EBu);  // parenlefttp
}

// The maps are built on the first ask: threads asking together after a shut-down's free
// all get the same, complete maps.
TEST(PdfEncoding, BuiltOnceOnFirstAskFromAnyThread) {
  FreePdfEncodings();
  std::vector<const THtCMap*> seen(8, nullptr);
  std::vector<int32_t> counts(8, 0);
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&, i] {
        seen[i] = TPDFEncoding::WinAnsiEncoding();
        counts[i] = seen[i] ? seen[i]->Count() : -1;
      });
    for (std::thread& t : threads) t.join();
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(counts[i], 216 + 2 + 6);
  }
  EXPECT_EQ(TPDFEncoding::SymbolEncoding()->Decode(0x61), 0x03B1u);
}

TEST(BinaryCMap, NamesInAnyCaseShareOneMap) {
  THtCMap* a = LoadCMapResource(u"UniJIS-UCS2-H");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LoadCMapResource(u"unijis-ucs2-h"), a);
  EXPECT_EQ(LoadCMapResource(u"UNIJIS-UCS2-H"), a);
  EXPECT_EQ(LoadCMapResource(u"NoSuchCMap"), nullptr);
  EXPECT_EQ(a->Decode(0x3042), 843u);  // HIRAGANA LETTER A -> CID 843
  EXPECT_EQ(a->CodeSpaceBytes, 2);
}

TEST(BinaryCMap, EveryResourceLoads) {
  const char16_t* names[] = {u"78-EUC-H", u"90ms-RKSJ-H", u"Adobe-Japan1-6", u"B5-H", u"CNS-EUC-V", u"ETen-B5-V",
                             u"GBK-EUC-H", u"HKSCS-B5-V", u"KSC-EUC-H", u"UniKS-UTF8-V", u"UniJIS-UTF32-H",
                             u"UniCNS-UTF16-V", u"WP-Symbol", u"Hiragana", u"Roman", u"H", u"V"};
  for (const char16_t* name : names) {
    const THtCMap* map = LoadCMapResource(name);
    ASSERT_NE(map, nullptr) << platform::StringToUtf8(name);
    EXPECT_GT(map->Count(), 0) << platform::StringToUtf8(name);
  }
}

TEST(BinaryCMap, VerticalTakesParentRecords) {
  const THtCMap* h = LoadCMapResource(u"UniJIS-UCS2-H");
  const THtCMap* v = LoadCMapResource(u"UniJIS-UCS2-V");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  // Its own records: vertical forms.
  EXPECT_EQ(v->Decode(0x2010), 7893u);
  EXPECT_EQ(h->Decode(0x2010), 662u);
  // And the horizontal map's for everything else.
  EXPECT_EQ(v->Decode(0x3042), h->Decode(0x3042));
  EXPECT_EQ(v->Decode(u'A'), h->Decode(u'A'));
  EXPECT_GT(v->Count(), h->Count() / 2);
  // No record overlaps another, so bisection finds every code.
  for (size_t i = 1; i < v->List().size(); ++i) ASSERT_LT(v->List()[i - 1].CEnd, v->List()[i].CStart);
}

TEST(BinaryCMap, GBMapsGiveUnicode) {
  const THtCMap* gb = LoadCMapResource(u"GB-EUC-H");
  ASSERT_NE(gb, nullptr);
  EXPECT_EQ(gb->Decode(0xB0A1), 0x554Au);  // the first hanzi of GB 2312
  EXPECT_EQ(gb->Decode(0x41), 0xFF21u);  // as the Adobe-GB1 table gives CID 34
  const THtCMap* gbv = LoadCMapResource(u"GB-EUC-V");
  EXPECT_EQ(gbv, nullptr);  // not among the predefined maps the program carries
  const THtCMap* b5 = LoadCMapResource(u"B5-H");
  ASSERT_NE(b5, nullptr);
  EXPECT_EQ(b5->Decode(0xA440), 595u);  // a CID: Big Five maps are not turned into Unicode
}

TEST(BinaryCMap, UCS2MapsGiveUnicodeAndSequences) {
  for (const char16_t* name : {u"Adobe-Japan1-UCS2", u"Adobe-Korea1-UCS2", u"Adobe-GB1-UCS2", u"Adobe-CNS1-UCS2"}) {
    const THtCMap* map = LoadCMapResource(name);
    ASSERT_NE(map, nullptr) << platform::StringToUtf8(name);
    EXPECT_GT(map->Count(), 1000);
  }
  const THtCMap* j = LoadCMapResource(u"Adobe-Japan1-UCS2");
  EXPECT_EQ(j->Decode(0x3D), 0xA5u);
  // CID 230 stands for two characters.
  const THtCMapRec* r = j->Find(0xE6);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Ligature, u"\u0030\uFE00");
}

// ISO 32000-1, 9.10.2: a code's CID through the collection's UCS2 map.
TEST(BinaryCMap, PredefinedCMapsReadThroughToUnicode) {
  THtCMap* rksj = LoadCMapToUnicode(u"90ms-RKSJ-H", u"Adobe-Japan1");
  ASSERT_NE(rksj, nullptr);
  EXPECT_EQ(LoadCMapToUnicode(u"90MS-rksj-h", u"adobe-japan1"), rksj);
  EXPECT_EQ(rksj->Decode(0x93FA), 0x65E5u);  // the kanji "day"
  EXPECT_EQ(rksj->Decode(0x82A0), 0x3042u);  // HIRAGANA LETTER A
  EXPECT_EQ(rksj->Decode(0x41), 0x41u);      // a one-byte code: CID 34, Latin A
  EXPECT_EQ(rksj->CodeSpaceBytes, 2);
  // Identity: the code is the CID.
  EXPECT_EQ(LoadCMapToUnicode(u"Identity-H", u"Adobe-Japan1"), LoadCMapResource(u"Adobe-Japan1-UCS2"));
  const THtCMap* korean = LoadCMapToUnicode(u"KSC-EUC-H", u"Adobe-Korea1");
  ASSERT_NE(korean, nullptr);
  EXPECT_EQ(korean->Decode(0xB0A1), 0xAC00u);  // HANGUL SYLLABLE GA
  const THtCMap* big5 = LoadCMapToUnicode(u"B5-H", u"Adobe-CNS1");
  ASSERT_NE(big5, nullptr);
  EXPECT_EQ(big5->Decode(0xA440), 0x4E00u);
  // GB maps already give Unicode.
  EXPECT_EQ(LoadCMapToUnicode(u"GB-EUC-H", u"Adobe-GB1"), LoadCMapResource(u"GB-EUC-H"));
  // No such collection or CMap: nothing.
  EXPECT_EQ(LoadCMapToUnicode(u"90ms-RKSJ-H", u"Adobe-Identity"), nullptr);
  EXPECT_EQ(LoadCMapToUnicode(u"90ms-RKSJ-H", u"Adobe Japan1"), nullptr);
  EXPECT_EQ(LoadCMapToUnicode(u"NoSuchCMap", u"Adobe-Japan1"), nullptr);
}

// Shift-JIS and EUC keep ASCII in one byte; UCS2 codes are two bytes each.
TEST(BinaryCMap, MixedWidthCMapsNameTheirOneByteCodes) {
  const std::bitset<256>* rksj = CMapSingleByteCodes(u"90ms-RKSJ-H");
  ASSERT_NE(rksj, nullptr);
  EXPECT_EQ(CMapSingleByteCodes(u"90MS-RKSJ-H"), rksj);
  EXPECT_TRUE(rksj->test('A'));
  EXPECT_TRUE(rksj->test(0xA1));   // half-width katakana
  EXPECT_FALSE(rksj->test(0x93));  // a lead byte
  // The vertical map takes its parent's code space.
  const std::bitset<256>* vertical = CMapSingleByteCodes(u"90ms-RKSJ-V");
  ASSERT_NE(vertical, nullptr);
  EXPECT_TRUE(vertical->test('A'));
  const std::bitset<256>* euc = CMapSingleByteCodes(u"KSC-EUC-H");
  ASSERT_NE(euc, nullptr);
  EXPECT_FALSE(euc->test(0xB0));
  EXPECT_EQ(CMapSingleByteCodes(u"UniJIS-UCS2-H"), nullptr);
  EXPECT_EQ(CMapSingleByteCodes(u"NoSuchCMap"), nullptr);
}

TEST(BinaryCMap, PackedFormat) {
  // Header; a 2-byte code-space range 8140..84FF; two single CIDs 8141 -> 10 and
  // 8143 -> 12 (delta 1 before the second code, signed CID delta 1 -> +2); a range
  // 8150..8152 -> 20; a comment.
  const std::vector<uint8_t> data = {0x02, 0x01, 0x01, 0x81, 0x40, 0x83, 0x3F, 0x41, 0x02, 0x81, 0x41, 0x0A,
                                     0x01, 0x02, 0x61, 0x01, 0x81, 0x50, 0x02, 0x14, 0xE0, 0x02, 'h', 'i'};
  THtCMap map;
  std::string parent;
  ReadBinaryCMap(data, map, &parent);
  map.Sort();
  EXPECT_EQ(map.CodeSpaceBytes, 2);
  EXPECT_EQ(map.Count(), 3);
  EXPECT_EQ(map.Decode(0x8141), 10u);
  EXPECT_EQ(map.Decode(0x8143), 12u);
  EXPECT_EQ(map.Decode(0x8152), 22u);
  EXPECT_TRUE(parent.empty());
  // A record of type 6 and a code wider than four bytes are refused; a cut record ends
  // the reading.
  THtCMap bad;
  EXPECT_THROW(ReadBinaryCMap(std::vector<uint8_t>{0x02, 0xC0}, bad), platform::Exception);
  EXPECT_THROW(ReadBinaryCMap(std::vector<uint8_t>{0x02, 0x44, 0x01}, bad), platform::Exception);
  THtCMap cut;
  ReadBinaryCMap(std::vector<uint8_t>{0x02, 0x41, 0x05, 0x81, 0x41, 0x0A, 0x01}, cut);
  EXPECT_EQ(cut.Count(), 1);
}

TEST(BinaryCMap, ThreadsShareOneMap) {
  std::vector<const THtCMap*> got(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = LoadCMapResource(u"KSC-EUC-H"); });
  for (auto& t : threads) t.join();
  for (const THtCMap* m : got) EXPECT_EQ(m, got[0]);
}

}  // namespace
}  // namespace vyk::tests
