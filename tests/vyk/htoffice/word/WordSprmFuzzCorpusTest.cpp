// Replays the Word property translators' fuzz corpus
// (scripts/generate/word_sprm_fuzz_corpus.py) through the fuzz target's own entry, and
// checks that the seeds reach the translators with the lists they were written for.
#include <gtest/gtest.h>

#include "fuzz/WordSprmFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::word {
namespace {

struct TSeed {
  vyk::TWordPropertyList Table;
  vyk::TWordPropertyList Props;
};

TSeed LoadSeed(const std::string& Name) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "word-sprms" / Name);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
  const bool word6 = bytes[0] & 1;
  return {fuzz::ReadSprmList(bytes.subspan(2, bytes[1]), word6), fuzz::ReadSprmList(bytes.subspan(2 + bytes[1]), word6)};
}

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

TEST(WordSprmFuzzCorpus, EveryInputKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "word-sprms", fuzz::WordSprmForFuzzing), 14);
}

TEST(WordSprmFuzzCorpus, TheSeedsReachTheTranslators) {
  vyk::TWordDocument doc;
  const TSeed para = LoadSeed("paragraph");
  EXPECT_EQ(para.Props.Props.size(), 22u);
  EXPECT_EQ(Utf8(vyk::WordParaPropsToCss(para.Props, false, &doc, false, false)),
            "background-color:#102030;border-bottom:double  .5pt;border-right:dashed #0000ff .25pt;border-top:solid "
            "#ff0000 1pt;line-height:20px;margin-bottom:16px;margin-left:48px;margin-right:-10px;margin-top:-8px;"
            "padding-bottom:5pt;padding-top:4pt;page-break-before:always;page-break-inside:avoid;text-align:justify;"
            "text-indent:-24px;word-break:break-word;");
  const TSeed table = LoadSeed("floating-table");
  EXPECT_EQ(Utf8(table.Table.TableRowCss()),
            "page-break-inside:avoid;direction:rtl;height:20px;border-top:solid #ff0000 .5pt;border-bottom:solid #ff0000 "
            ".5pt;border-left:dashed .25pt;border-right:dashed .25pt;");
  // Right-aligned (sprmTJc90 2) and right to left: no offset, no alignment, the RTL geometry.
  int32_t offset = 0, jc = 0, left = 0, top = 0, bottom = 0, right = 0;
  EXPECT_FALSE(table.Table.TableLeftOffset(true, offset));
  EXPECT_EQ(table.Table.TableAlign(), 0);
  EXPECT_TRUE(table.Table.TableRtlGeometry(jc, left));
  EXPECT_EQ(jc, 2);
  EXPECT_EQ(left, 250);
  EXPECT_TRUE(table.Table.TableCellPadding(0, top, left, bottom, right));
  EXPECT_EQ(std::vector<int32_t>({top, left, bottom, right}), std::vector<int32_t>({100, 31680, 100, 100}));
  vyk::TWordDocument placed;
  fuzz::FillSprmFuzzDocument(placed, table.Props);
  EXPECT_EQ(Utf8(vyk::WordFramePropsToCss(table.Props, placed, false, &table.Table)),
            "left:20px;max-width:624px;position:relative;top:-20px;");
  EXPECT_EQ(Utf8(placed.FWrapPin), "12,6");
  // The character seed's styles apply each other; the walk ends.
  const TSeed chars = LoadSeed("character-symbol");
  vyk::TWordDocument styled;
  fuzz::FillSprmFuzzDocument(styled, chars.Props);
  vyk::TCSSStyleSet set;
  vyk::WordCharPropsToCss(chars.Props, styled, set);
  EXPECT_EQ(Utf8(set.GetValue(u"font-family")), "'Odd\\27 \\3b  \\7d \\3c x\\3e '");
  EXPECT_EQ(Utf8(set.GetValue(u"font-size")), "10pt");
  EXPECT_EQ(LoadSeed("word6").Props.Props.size(), 4u);
}

}  // namespace
}  // namespace tests::word
