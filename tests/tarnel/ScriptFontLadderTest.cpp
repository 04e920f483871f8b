// Script classes, family ladders, the East Asian census and locale guess, family
// stand-ins and the library's hooks. The stand-ins depend on the installed families of
// the setup script's font packages (Carlito for Calibri, Z003 for Segoe Script ...).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/String.h"
#include "tarnel/ScriptFontLadder.h"
#include "tarnel/ScriptFontLadderVyk.h"
#include "vyk/htcanvas/FontHooks.h"

namespace tarnel::tests {
namespace {

using platform::StringToUtf8;

std::string Joined(const TFamilyList& List) {
  std::string out;
  for (const String& name : List) out += (out.empty() ? "" : ", ") + StringToUtf8(name);
  return out;
}

// The families that close many of the ladders. A language hint does not simply put names before
// this list: it moves its own families to the front, and each name still appears once.
const char* const kTail = "Microsoft YaHei, SimSun, MS Gothic, Malgun Gothic, Gulim, Batang, Yu Gothic, Segoe UI Symbol";

struct TClassCase {
  uint32_t CodePoint;
  TZvScript Script;
};

class ScriptClass : public ::testing::TestWithParam<TClassCase> {};

// The code point is printed in hex on failure, to match the way the table writes it.
TEST_P(ScriptClass, OfCodePoint) {
  EXPECT_EQ(ScriptClassOf(GetParam().CodePoint), GetParam().Script) << std::hex << GetParam().CodePoint;
}

// Several entries sit on either side of a boundary: U+024F is Latin and U+0250 is not, U+FB06 is
// Latin and U+FB07 is not, U+FFEF is Han and U+FFF0 is not. Cyrillic U+0416 falls in the Latin
// class, and the surrogate U+D800 in the class for everything else, directly after Hangul's
// U+D7FF.
INSTANTIATE_TEST_SUITE_P(Table, ScriptClass,
                         ::testing::Values(TClassCase{0x41, zvScLatin}, TClassCase{0x40, zvScOther},
                                           TClassCase{0x30, zvScOther}, TClassCase{0x20AC, zvScOther},
                                           TClassCase{0x24F, zvScLatin}, TClassCase{0x250, zvScOther},
                                           TClassCase{0x416, zvScLatin}, TClassCase{0x5D0, zvScHebrew},
                                           TClassCase{0x627, zvScArabic}, TClassCase{0x915, zvScIndic},
                                           TClassCase{0x0800, zvScOther}, TClassCase{0x3042, zvScKana},
                                           TClassCase{0x3001, zvScHan}, TClassCase{0x4E2D, zvScHan},
                                           TClassCase{0xAC00, zvScHangul}, TClassCase{0xD7FF, zvScHangul},
                                           TClassCase{0xD800, zvScOther}, TClassCase{0xE000, zvScPUA},
                                           TClassCase{0xFB50, zvScArabic}, TClassCase{0xFF65, zvScOther},
                                           TClassCase{0x1F600, zvScEmoji}, TClassCase{0x20000, zvScHanSMP},
                                           TClassCase{0x2014, zvScSymbol}, TClassCase{0xF0000, zvScSPUA},
                                           TClassCase{0x10000, zvScOther}, TClassCase{0xFFEF, zvScHan},
                                           TClassCase{0xFFF0, zvScOther}, TClassCase{0xFFFF, zvScOther},
                                           TClassCase{0xFB06, zvScLatin}, TClassCase{0xFB07, zvScOther},
                                           TClassCase{0x1F2FF, zvScOther}, TClassCase{0x1FAFF, zvScEmoji}));

TEST(ScriptFontLadder, Ladders) {
  EXPECT_EQ(Joined(CodePointFamilyLadder(0x4E2D, zvHintNone)), kTail);
  EXPECT_EQ(Joined(CodePointFamilyLadder(0x4E2D, zvHintChinese)), kTail);
  // With the Korean hint, Malgun Gothic, Gulim and Batang move from the middle of the tail to the
  // front and Dotum joins them; the other families follow in their usual order.
  EXPECT_EQ(Joined(CodePointFamilyLadder(0x4E2D, zvHintKorean)),
            "Malgun Gothic, Gulim, Batang, Dotum, Microsoft YaHei, SimSun, MS Gothic, Yu Gothic, Segoe UI Symbol");
  EXPECT_EQ(Joined(CodePointFamilyLadder(0x4E2D, zvHintJapanese)),
            "MS Gothic, Yu Gothic, Meiryo, Microsoft YaHei, SimSun, Malgun Gothic, Gulim, Batang, Segoe UI Symbol");
  // A private-use code point gets no ladder at all, not even the common tail.
  EXPECT_TRUE(CodePointFamilyLadder(0xE000, zvHintNone).empty());
  EXPECT_EQ(Joined(CodePointFamilyLadder(0x915, zvHintNone)), "Nirmala UI, Mangal, Segoe UI Symbol");
  // The script value 40, by contrast, gives the tail and not an empty list.
  EXPECT_EQ(Joined(ScriptFamilyLadder(static_cast<TZvScript>(40), zvHintNone)), kTail);
  EXPECT_EQ(Joined(CodePointFamilyLadder(0x41, zvHintNone)),
            std::string("Segoe UI, Arial, Tahoma, Times New Roman, Microsoft Sans Serif, Lucida Sans Unicode, ") +
                kTail);
  // U+20AC is the euro sign and counts, while the dollar sign U+0024 does not.
  EXPECT_TRUE(IsCurrencySymbol(0x20AC));
  EXPECT_FALSE(IsCurrencySymbol(0x24));
  EXPECT_TRUE(IsArialUnicodeMS(u"  arial unicode ms "));
}

TEST(ScriptFontLadder, EveryLadderFamilyIsInstalled) {
  // The stand-in table covers every family the ladders name, except those with no
  // packaged face of their script.
  const std::vector<std::u16string> missing = {u"SimSun-ExtB", u"MingLiU-ExtB", u"SimSun-ExtG", u"HCR Batang",
                                               u"HCR Dotum", u"Pyidaungsu", u"Padauk", u"Plantagenet Cherokee"};
  // Walks the enumeration by number from 0, so a script class numbered above zvScSymbol would not
  // be covered here.
  for (int s = 0; s <= zvScSymbol; ++s) {
    // The Japanese hint is used because it can add families, as it adds Meiryo to the Han ladder
    // above.
    for (const String& family : ScriptFamilyLadder(static_cast<TZvScript>(s), zvHintJapanese)) {
      if (std::find(missing.begin(), missing.end(), family) == missing.end()) {
        EXPECT_TRUE(FamilyInstalled(family)) << s << " " << StringToUtf8(family);
      }
    }
  }
  EXPECT_FALSE(FamilyInstalled(u""));
  // Case is ignored but blanks are not trimmed, so the same name with a leading space is not
  // found. IsArialUnicodeMS above does accept surrounding blanks.
  EXPECT_TRUE(FamilyInstalled(u"liberation SANS"));
  EXPECT_FALSE(FamilyInstalled(u" Liberation Sans"));
}

String Repeat(std::u16string_view Piece, int Times) {
  String out;
  for (int i = 0; i < Times; ++i) out += Piece;
  return out;
}

struct TCensusCase {
  const char* Name;
  String Text;
  TZvCJKHint Verdict;
  const char16_t* Locale;  // of GuessCJKLocale with no locale and code page
};

class CJKCensus : public ::testing::TestWithParam<TCensusCase> {};

// The same text is judged in two ways: by a census that is filled and then asked for its verdict,
// and by the locale guess, which is given neither locale nor code page so that the text alone
// decides.
TEST_P(CJKCensus, VerdictAndLocale) {
  const TCensusCase& c = GetParam();
  TZvCJKCensus census;
  census.Count(c.Text);
  EXPECT_EQ(census.Verdict(), c.Verdict);
  EXPECT_EQ(StringToUtf8(GuessCJKLocale(c.Text, u"", 0)), StringToUtf8(c.Locale));
}

// The repeated and very short texts mark the thresholds. Ten kana among 200 characters make
// Japanese, while nine among 209 leave the text Chinese. Three Hangul beside three ideographs make
// Korean; two Hangul beside one ideograph do not, and two Hangul alone give no verdict.
INSTANTIATE_TEST_SUITE_P(
    Table, CJKCensus,
    ::testing::Values(
        TCensusCase{"Japanese", u"これは日本語の文章です。漢字と仮名が混ざっています。", zvHintJapanese, u"ja-jp"},
        TCensusCase{"TenKana", Repeat(u"あ", 10) + Repeat(u"中", 190), zvHintJapanese, u"ja-jp"},
        TCensusCase{"NineKana", Repeat(u"あ", 9) + Repeat(u"中", 200), zvHintChinese, u"zh-cn"},
        TCensusCase{"Simplified", u"这是简体中文的句子，用来测试语言的猜测。", zvHintChinese, u"zh-cn"},
        TCensusCase{"Traditional", u"這是繁體中文的句子，用來測試語言的猜測。", zvHintChinese, u"zh-tw"},
        TCensusCase{"Korean", u"이것은 한국어 문장입니다. 漢字도 있습니다.", zvHintKorean, u"ko-kr"},
        TCensusCase{"ThreeAndThree", u"한국어韓國語", zvHintKorean, u"ko-kr"},
        TCensusCase{"TwoHangulWithHan", u"한국汉", zvHintChinese, u"zh-cn"},
        TCensusCase{"TwoHangul", u"한국", zvHintNone, u""},
        TCensusCase{"Latin", u"Plain text", zvHintNone, u""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ScriptFontLadder, CensusStopsAtLengthAndNul) {
  TZvCJKCensus census;
  // Count tells whether it met anything East Asian, and Latin text gives false.
  EXPECT_FALSE(census.Count(u"abc"));
  // The length limits the count to two of the three ideographs.
  EXPECT_TRUE(census.Count(u"中中中", 2));
  EXPECT_EQ(census.Han, 2);
  // The explicit length 3 keeps the U+0000 inside the string. Counting stops there, so one kana is
  // found and not two.
  EXPECT_TRUE(census.Count(std::u16string(u"あ\0あ", 3)));
  EXPECT_EQ(census.Kana, 1);
  // A pair counts once, as the ideograph it stands for.
  EXPECT_TRUE(census.Count(u"\U00020000"));
  // Counts add up over calls on one census: two ideographs from the limited call and one from the
  // surrogate pair.
  EXPECT_EQ(census.Han, 3);
}

// The guess passes Latin text over in blocks: Latin runs of any length between the
// characters, a U+0000 that ends the text and pairs across a block's end change nothing.
TEST(ScriptFontLadder, LocaleGuessIgnoresLatinRunsOfAnyLength) {
  // The last text has no East Asian character. Its U+10FF lies directly below the Hangul Jamo
  // block, which starts at U+1100.
  const std::u16string_view texts[] = {u"これは日本語の文章です。", u"这是简体中文的句子", u"這是繁體中文的句子",
                                       u"이것은 한국어 문장입니다", u"中文ㄅ", u"\U00020000\U00020001", u"\xE9\u10FF\u2014"};
  for (std::u16string_view text : texts) {
    // The guess for the bare text is the yardstick, so this test shows that padding changes
    // nothing, not that the guess itself is right; the census table does that.
    const String expected = GuessCJKLocale(text, u"", 0);
    // Changing the run length one at a time shifts the characters to different offsets within a
    // block. A run of 0 leaves the text as it was.
    for (size_t run = 0; run <= 17; ++run) {
      const String latin(run, u'a');
      String spread = latin;
      for (size_t i = 0; i < text.size(); ++i) {
        spread += text[i];
        // No padding after a high surrogate, U+D800 to U+DBFF, because it would split the pair and
        // change the text being judged.
        if (text[i] < 0xD800 || text[i] > 0xDBFF) spread += latin;
      }
      EXPECT_EQ(StringToUtf8(GuessCJKLocale(spread, u"", 0)), StringToUtf8(expected)) << run;
      // The U+0000 comes before the first East Asian character, so nothing is left to judge and
      // the guess is empty.
      EXPECT_EQ(StringToUtf8(GuessCJKLocale(latin + u'\0' + String(text), u"", 0)), "") << run;
      // Here the U+0000 follows the whole text, and the three kana after it must not sway the
      // guess.
      EXPECT_EQ(StringToUtf8(GuessCJKLocale(spread + u'\0' + u"あいう", u"", 0)), StringToUtf8(expected)) << run;
    }
  }
  // A lone surrogate stands for nothing East Asian, whatever follows it.
  EXPECT_EQ(GuessCJKLocale(String(9, u'a') + u'\xD840' + u"abcdefgh", u"", 0), u"");
}

TEST(ScriptFontLadder, ChineseTieTakesCodePageThenLocale) {
  // Ideographs both code pages hold the same give no evidence.
  const std::u16string_view both = u"中文";
  // Code page 950 is the Windows one for traditional Chinese and 936 for simplified, so the same
  // two ideographs give opposite answers.
  EXPECT_EQ(GuessCJKLocale(both, u"", 950), u"zh-tw");
  EXPECT_EQ(GuessCJKLocale(both, u"", 936), u"zh-cn");
  // The locale is matched without regard to case or surrounding blanks, and Hong Kong counts as
  // traditional.
  EXPECT_EQ(GuessCJKLocale(both, u" ZH-HK ", 0), u"zh-tw");
  EXPECT_EQ(GuessCJKLocale(both, u"zh-Hant-TW", 0), u"zh-tw");
  // A locale that is not Chinese settles nothing, and the tie then falls to simplified.
  EXPECT_EQ(GuessCJKLocale(both, u"en-us", 0), u"zh-cn");
  // Bopomofo counts as traditional.
  EXPECT_EQ(GuessCJKLocale(u"中文ㄅ", u"", 936), u"zh-tw");
  // The hint only says Chinese; telling traditional from simplified is left to the locale guess.
  EXPECT_EQ(CJKHintOfText(u"這是繁體"), zvHintChinese);
}

TEST(ScriptFontLadder, LocaleGuessesStayTheSameWhenAskedAgain) {
  // The two-byte forms found for one code page never answer for the other, whichever is
  // asked first, on this thread or another.
  const String simplified = u"这是简体中文的句子，用来测试语言的猜测。";
  const String traditional = u"這是繁體中文的句子，用來測試語言的猜測。";
  // The second round asks again when the first has already looked up the same characters. The
  // mixed text holds one simplified sentence against three traditional ones, so the greater
  // evidence must win.
  const auto ask = [&] {
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(StringToUtf8(GuessCJKLocale(traditional, u"", 0)), "zh-tw");
      EXPECT_EQ(StringToUtf8(GuessCJKLocale(simplified, u"", 0)), "zh-cn");
      EXPECT_EQ(StringToUtf8(GuessCJKLocale(simplified + traditional + traditional + traditional, u"", 0)), "zh-tw");
    }
  };
  ask();
  // Starts after the first call has finished, so this thread meets whatever that call left behind.
  // It must be joined before the strings it captures by reference go out of scope.
  std::thread other(ask);
  other.join();
}

// An empty StandIn means that no replacement is to be offered for the family.
struct TStandInCase {
  const char16_t* Family;
  const char16_t* StandIn;
};

class StandIn : public ::testing::TestWithParam<TStandInCase> {};

TEST_P(StandIn, OfFamily) {
  EXPECT_EQ(StringToUtf8(FamilyStandIn(GetParam().Family)), StringToUtf8(GetParam().StandIn));
}

INSTANTIATE_TEST_SUITE_P(Table, StandIn,
                         ::testing::Values(TStandInCase{u"ABCDEF+Calibri Bold", u"Calibri"},
                                           TStandInCase{u"Wingdings", u""},
                                           TStandInCase{u"Helvetica Neue", u"Arial"},
                                           TStandInCase{u"Source Code Pro", u"Courier New"},
                                           TStandInCase{u"PT Serif", u"Times New Roman"},
                                           TStandInCase{u"PT Sans Serif", u""},
                                           TStandInCase{u"Monotype Corsiva", u"Segoe Script"},
                                           TStandInCase{u"Roboto Condensed", u"Bahnschrift SemiCondensed"},
                                           TStandInCase{u"Arial-BoldMT", u"Arial"},
                                           TStandInCase{u"Calibri", u""},
                                           TStandInCase{u"-apple-system", u"Segoe UI"},
                                           TStandInCase{u"Font Awesome 5", u""},
                                           TStandInCase{u"微软雅黑", u""},
                                           TStandInCase{u"Unknown Face", u""}));

TEST(ScriptFontLadder, ResolveByKindAndPanose) {
  // Bytes not listed in these arrays are zero. The monospaced and sans arrays both begin with 2,
  // so their different results below must come from the bytes after it.
  const uint8_t pictorial[10] = {5};
  const uint8_t monoPanose[10] = {2, 2, 0, 9};
  const uint8_t sansPanose[10] = {2, 11};
  const uint8_t comic[10] = {3, 0, 0, 0, 0, 0, 2};
  EXPECT_EQ(ResolveFamilyStandIn(u"", zvGenericSerif, 0, {}, -1), u"Times New Roman");
  EXPECT_EQ(ResolveFamilyStandIn(u"", zvGenericSans, 2, {}, -1), u"Arial");
  EXPECT_EQ(ResolveFamilyStandIn(u"", zvGenericCursive, 2, {}, -1), u"Segoe Script");
  // With an unknown name and no generic kind, the pitch argument 1 is what leads to Courier New.
  EXPECT_EQ(ResolveFamilyStandIn(u"Mystery", 0, 1, {}, -1), u"Courier New");
  EXPECT_EQ(ResolveFamilyStandIn(u"Mystery", 0, 0, monoPanose, 0), u"Courier New");
  EXPECT_EQ(ResolveFamilyStandIn(u"Mystery", 0, 0, sansPanose, 0), u"Arial");
  // The pictorial PANOSE wins over the serif kind, since replacing a symbol font with a text face
  // would show the wrong signs.
  EXPECT_EQ(ResolveFamilyStandIn(u"Mystery", zvGenericSerif, 0, pictorial, 0), u"");
  // Comic Sans MS has no packaged stand-in.
  EXPECT_EQ(ResolveFamilyStandIn(u"Mystery", 0, 0, comic, 0), u"");
  // Symbol and East Asian character sets keep their own faces.
  EXPECT_EQ(ResolveFamilyStandIn(u"Times Ten", 0, 0, {}, 2), u"");
  EXPECT_EQ(ResolveFamilyStandIn(u"Times Ten", 0, 0, {}, 128), u"");
  // Character set 238 is the Windows one for Eastern Europe, and the name is matched there as
  // usual, unlike in the two cases before.
  EXPECT_EQ(ResolveFamilyStandIn(u"Times Ten", 0, 0, {}, 238), u"Times New Roman");
  // The stripped name comes back in lower case, and a name made of style words only becomes empty.
  EXPECT_EQ(StripStyleSuffix(u"Arial Bold Italic"), u"arial");
  EXPECT_EQ(StripStyleSuffix(u" Bold"), u"");
  EXPECT_TRUE(HasWord(u"source code pro", u"code", true));
  // "mono" inside "monotype" is followed by a letter and so is no word of its own, whereas the
  // digit in "mono2" does end the word.
  EXPECT_FALSE(HasWord(u"monotype", u"mono", true));
  EXPECT_TRUE(HasWord(u"x-mono2", u"mono", true));
}

TEST(ScriptFontLadder, CachedModesAndFaceSubstitutes) {
  const std::vector<String> names = {u"Mystery Face", u"Helvetica Neue"};
  EXPECT_EQ(CachedFamilyStandIn(names, 1, 0), u"Arial");
  // The repeated call must give the same answer once the first has been remembered.
  EXPECT_EQ(CachedFamilyStandIn(names, 1, 0), u"Arial");
  // Mode 2 is its own key: the last name is not installed, so Arial is the last resort.
  EXPECT_EQ(CachedFamilyStandIn(names, 1, 2), u"Arial");
  EXPECT_EQ(CachedFamilyStandIn(names, 0, 2), u"Arial");
  // An index outside the list gives an empty answer and must not be used to read the vector.
  EXPECT_EQ(CachedFamilyStandIn(names, -1, 0), u"");
  const std::vector<String> installed = {u"Arial"};
  // An installed family needs no replacement, even in the mode that has Arial as its last resort.
  EXPECT_EQ(CachedFamilyStandIn(installed, 0, 2), u"");
  const std::vector<String> chinese = {u"微软雅黑"};
  // In mode 2 a family given by its Chinese name is answered with its English one, although
  // FamilyStandIn offers nothing for the same name.
  EXPECT_EQ(CachedFamilyStandIn(chinese, 0, 2), u"Microsoft YaHei");
  const std::vector<String> narrow = {u"Roboto Condensed Bold"};
  // Mode 1 puts the style back on the replacement: "Roboto Condensed Bold" keeps its "Bold", which
  // FamilyStandIn drops from "ABCDEF+Calibri Bold".
  EXPECT_EQ(CachedFamilyStandIn(narrow, 0, 1), u"Bahnschrift SemiCondensed Bold");
  const std::vector<String> arialNarrow = {u"Arial Narrow Bold"};
  EXPECT_EQ(CachedFamilyStandIn(arialNarrow, 0, 1), u"");
  EXPECT_EQ(GdiFaceSubstitute(u"ＭＳ ゴシック"), u"MS Gothic");
  EXPECT_EQ(GdiFaceSubstitute(u"不存在的字体"), u"");
  EXPECT_EQ(GdiFaceSubstitute(u"Arial"), u"");
}

TEST(ScriptFontLadder, FirstUseFromSeveralThreads) {
  // Earlier tests in the process may already have filled the tables, and the threads would then
  // not be the first to use them.
  ResetScriptFontLadder();
  std::vector<std::thread> threads;
  // Sized before the threads start, so no element moves while they write, and each thread writes
  // its own. The elements are int because vector<bool> packs its flags together, and writes to
  // neighbours would then race.
  std::vector<int> found(8, 0);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([i, &found] {
      const std::vector<String> names = {u"Helvetica Neue"};
      // Adds up three checks, each worth 1, so 3 means that all of them held in that thread.
      found[static_cast<size_t>(i)] = FamilyInstalled(u"Arial") + (CachedFamilyStandIn(names, 0, 0) == u"Arial") +
                                      (GdiFaceSubstitute(u"宋体") == u"SimSun");
    });
  for (std::thread& t : threads) t.join();
  for (int n : found) EXPECT_EQ(n, 3);
}

TEST(ScriptFontLadderVyk, FallbackLists) {
  const std::vector<String> base = {u"Arial", u"Times New Roman", u"Arial Unicode MS"};
  // Arial and Times New Roman from the base list are already in the Arabic ladder and are not
  // repeated. Arial Unicode MS is left out of this result and of the next.
  EXPECT_EQ(Joined(CodePointFallbackList(0x627, base)),
            std::string("Times New Roman, Tahoma, Segoe UI, Arial, Microsoft Sans Serif, Courier New, ") + kTail);
  // For a currency sign the order is turned round: the common tail comes first, then the base
  // families, then Segoe UI.
  EXPECT_EQ(Joined(CodePointFallbackList(0x20AC, base)), std::string(kTail) + ", Arial, Times New Roman, Segoe UI");
  EXPECT_EQ(Joined(ChineseFamilies(0x4E2D, u"ZH-TW")), "Microsoft JhengHei, PMingLiU, MingLiU, Microsoft YaHei, SimSun");
  // Hong Kong gets the same two families as simplified Chinese here, although the locale guess
  // treats zh-HK as traditional.
  EXPECT_EQ(Joined(ChineseFamilies(0x4E2D, u"zh-hk")), "Microsoft YaHei, SimSun");
  // The list is empty unless both sides fit: a Chinese locale and an ideograph.
  EXPECT_EQ(Joined(ChineseFamilies(0x4E2D, u"ja-jp")), "");
  EXPECT_EQ(Joined(ChineseFamilies(0x41, u"zh-tw")), "");
}

TEST(ScriptFontLadderVyk, StartUpFillsTheHooks) {
  // The test environment ran the start-up list.
  ASSERT_NE(vyk::HtGenericFamilyStandIn, nullptr);
  String result;
  // The answer comes back through the first argument. A null PANOSE pointer and a character set of
  // -1 are accepted, and the kind alone decides.
  vyk::HtGenericFamilyStandIn(result, u"", zvGenericMono, 2, nullptr, -1);
  EXPECT_EQ(result, u"Courier New");
  const std::vector<String> names = {u"PT Serif"};
  EXPECT_EQ(vyk::HtFamilyStandIn(names, 0, 0), u"Times New Roman");
  EXPECT_TRUE(vyk::HtFamilyKnown(u"Calibri"));
  EXPECT_EQ(vyk::HtCJKLocaleHook(u"これはテスト", u"", 0), u"ja-jp");
  EXPECT_EQ(vyk::HtLocaleFamiliesHook(0x4E2D, u"zh-cn").size(), 2u);
  // With an empty base list Segoe UI still closes the fallback list for a currency sign.
  EXPECT_EQ(vyk::HtCodePointFallbackHook(0x20AC, {}).back(), u"Segoe UI");
  // The font-name hook passes the document font's kind, pitch, PANOSE bytes and charset on.
  ASSERT_NE(vyk::FontNameHook, nullptr);
  const uint8_t monospaced[10] = {2, 2, 0, 9, 0, 0, 0, 0, 0, 0};
  // Kind and pitch are both 0 here, so only the PANOSE bytes can lead to Courier New.
  vyk::FontNameHook(result, u"No Such Face", 0, 0, monospaced, 0);
  EXPECT_EQ(result, u"Courier New");
  vyk::FontNameHook(result, u"No Such Face", 1, 0, nullptr, 0);
  EXPECT_EQ(result, u"Times New Roman");
  // Differs from the call before only in the character set. The result still holds Times New Roman
  // at this point, so the hook has to clear it and not just leave it alone.
  vyk::FontNameHook(result, u"No Such Face", 1, 0, nullptr, 128);
  EXPECT_EQ(result, u"");
}

}  // namespace
}  // namespace tarnel::tests
