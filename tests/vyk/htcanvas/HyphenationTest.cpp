// Hyphenation: the Russian syllable rule and dictionaries loaded from text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Hyphenation.h"
#include "vyk/htdictionary.h"

namespace vyk {
namespace {

struct TRussianCase {
  const char16_t* Word;
  TCardinalArray Positions;
};

class TRussianRule : public ::testing::TestWithParam<TRussianCase> {};

TEST_P(TRussianRule, Positions) {
  const TRussianCase& c = GetParam();
  THtLanguage* ru = THtLanguage::GetLanguage(u"ru");
  EXPECT_EQ(ru->GetHyphenationPositions(c.Word), c.Positions) << platform::StringToUtf8(c.Word);
}

INSTANTIATE_TEST_SUITE_P(Words, TRussianRule,
                         ::testing::Values(TRussianCase{u"МОЛОКО", {3, 5}},   // МО-ЛО-КО
                                           TRussianCase{u"молоко", {3, 5}},   // letter case does not matter
                                           TRussianCase{u"ОКНО", {3}},        // ОК-НО
                                           TRussianCase{u"ВОЙНА", {4}},       // ВОЙ-НА: Й stays with ВО
                                           TRussianCase{u"АОРТА", {4}},       // АОР-ТА
                                           TRussianCase{u"ИДЕЯ", {}},
                                           TRussianCase{u"КОТ", {}},          // three letters
                                           TRussianCase{u"ВОЛК", {}},         // one vowel
                                           TRussianCase{u"ПРОГРАММА", {4, 7}},
                                           TRussianCase{u"", {}}));

TEST(THtLanguage, LanguagesByExactCode) {
  THtLanguage* ru = THtLanguage::GetLanguage(u"ru");
  EXPECT_EQ(THtLanguage::GetLanguage(u"ru"), ru);
  THtLanguage* upper = THtLanguage::GetLanguage(u"RU");
  EXPECT_NE(upper, ru);
  EXPECT_EQ(upper->Name, u"RU");
  EXPECT_TRUE(upper->GetHyphenationPositions(u"МОЛОКО").empty());  // no rule for "RU"
  EXPECT_TRUE(THtLanguage::GetLanguage(u"en")->GetHyphenationPositions(u"hyphenation").empty());
}

TEST(THtLanguage, AskedFromSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<THtLanguage*> found(6);
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) THtLanguage::GetLanguage(u"x" + String(1, static_cast<char16_t>(u'a' + i % 20)));
      found[static_cast<size_t>(t)] = THtLanguage::GetLanguage(u"de");
    });
  for (auto& t : threads) t.join();
  for (THtLanguage* language : found) EXPECT_EQ(language, found[0]);
}

TEST(THtLanguage, DictionaryBeforeRule) {
  THtLanguage language(u"ru");
  language.AddHyphenation(u"молоко", {2});
  EXPECT_EQ(language.GetHyphenationPositions(u"МОЛОКО"), TCardinalArray{2});
  language.AddHyphenation(u"МОЛОКО", {4});  // replaces
  EXPECT_EQ(language.GetHyphenationPositions(u"Молоко"), TCardinalArray{4});
  EXPECT_EQ(language.GetHyphenationPositions(u"ОКНО"), TCardinalArray{3});
}

TEST(THtLanguage, LoadsDictionaryLines) {
  THtLanguage language(u"en");
  const std::string text = "hyphenation hy-phen-ation\r\ncomputer com-put-er\nno-space-line\n";
  platform::TMemoryStream stream({text.begin(), text.end()});
  language.LoadHyphenationfromStream(stream);
  EXPECT_EQ(language.GetHyphenationPositions(u"hyphenation"), (TCardinalArray{3, 7}));
  EXPECT_EQ(language.GetHyphenationPositions(u"HyPhEnAtIoN"), (TCardinalArray{3, 7}));
  EXPECT_EQ(language.GetHyphenationPositions(u"computer"), (TCardinalArray{4, 7}));
  // Without a space the word is empty and positions count from the line start.
  EXPECT_EQ(language.Hyphen->Count(), 3);
  // UTF-8 with a byte-order mark, and UTF-16.
  const std::string utf8 = "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9s \xC3\xA9-t\xC3\xA9s";
  platform::TMemoryStream utf8Stream({utf8.begin(), utf8.end()});
  language.LoadHyphenationfromStream(utf8Stream);
  EXPECT_EQ(language.GetHyphenationPositions(u"ÉTÉS"), TCardinalArray{2});
  std::vector<uint8_t> utf16 = {0xFF, 0xFE};
  for (char16_t c : std::u16string(u"wordy wo-rdy")) {
    utf16.push_back(static_cast<uint8_t>(c & 0xFF));
    utf16.push_back(static_cast<uint8_t>(c >> 8));
  }
  platform::TMemoryStream utf16Stream(std::move(utf16));
  language.LoadHyphenationfromStream(utf16Stream);
  EXPECT_EQ(language.GetHyphenationPositions(u"wordy"), TCardinalArray{3});
}

}  // namespace
}  // namespace vyk
