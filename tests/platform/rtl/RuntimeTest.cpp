/*
 * Pins small runtime services: environment switches, number text that ignores the locale, ranked
 * startup and shutdown, and INI text. The startup tests share one log, which the units' callbacks
 * append to and each test clears first, so the order of calls can be compared as a list. The
 * switch and locale tests change process-wide state and put it back before they end. The INI test
 * works on text in memory alone, from loading through edits to the saved form.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/Switches.h"

TEST(SwitchIsSet, OnlyExactlyOneCounts) {
  struct Case {
    const char* value;
    bool set;
  } cases[] = {{"1", true}, {"0", false}, {"11", false}, {" 1", false}, {"", false}, {"true", false}};
  for (const Case& c : cases) {
    // The variable's name is the switch's with ZV_NO_ in front. The last argument lets each case
    // overwrite the value before it.
    setenv("ZV_NO_TESTSWITCH", c.value, 1);
    EXPECT_EQ(platform::SwitchIsSet("TESTSWITCH"), c.set) << c.value;
  }
  unsetenv("ZV_NO_TESTSWITCH");
  EXPECT_FALSE(platform::SwitchIsSet("TESTSWITCH"));
}

TEST(NumberFormat, PointAndNoTrailingZerosWhateverTheLocale) {
  // A comma locale must not leak into the text.
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  // With -1 decimals the value keeps its own digits, as 0.1 does; otherwise the count is an upper
  // limit, as 1.10 with 3 gives "1.1". A value that rounds to zero loses its minus sign.
  struct Case {
    double value;
    int decimals;
    platform::LeadingZero lead;
    const char* text;
  } cases[] = {
      {1.5, -1, platform::LeadingZero::Keep, "1.5"},
      {2.0, -1, platform::LeadingZero::Keep, "2"},
      {0.1, -1, platform::LeadingZero::Keep, "0.1"},
      {-0.25, -1, platform::LeadingZero::Omit, "-.25"},
      {0.5, -1, platform::LeadingZero::Omit, ".5"},
      {1e21, -1, platform::LeadingZero::Keep, "1000000000000000000000"},
      {1.23456, 2, platform::LeadingZero::Keep, "1.23"},
      {2.5, 0, platform::LeadingZero::Keep, "2"},    // half to even
      {3.5, 0, platform::LeadingZero::Keep, "4"},
      {0.125, 2, platform::LeadingZero::Keep, "0.12"},  // exact half, to even
      {-0.001, 2, platform::LeadingZero::Keep, "0"},
      {1.10, 3, platform::LeadingZero::Keep, "1.1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::FormatFloatInvariant(c.value, c.decimals, c.lead), c.text) << c.value;
  // setlocale gives null when the locale is not installed and then changes nothing, so there is
  // nothing to undo.
  if (old) std::setlocale(LC_ALL, "C");
  EXPECT_EQ(platform::FormatIntInvariant(-2147483648LL), "-2147483648");
}

TEST(NumberFormat, ParsesWholeTextOnly) {
  double v = 0;
  EXPECT_TRUE(platform::ParseFloatInvariant("+1.5e2", v));
  EXPECT_EQ(v, 150.0);
  EXPECT_FALSE(platform::ParseFloatInvariant("1,5", v));
  EXPECT_FALSE(platform::ParseFloatInvariant("", v));
  // A number followed by other text is refused as a whole, not read up to the "x".
  EXPECT_FALSE(platform::ParseFloatInvariant("2x", v));
}

namespace {
std::vector<std::string> gLog;
}

TEST(StartupList, RunsByRankAndFinalisesInReverse) {
  gLog.clear();
  static const platform::StartupUnit late[] = {
      {platform::StartupRank::FrontEnd, "front", [] { gLog.push_back("+front"); }, [] { gLog.push_back("-front"); }},
  };
  static const platform::StartupUnit early[] = {
      {platform::StartupRank::Markup, "markup", [] { gLog.push_back("+markup"); }, [] { gLog.push_back("-markup"); }},
      {platform::StartupRank::TempStaging, "stage", [] { gLog.push_back("+stage"); }, nullptr},
  };
  platform::StartupList list;
  // Added against the rank order, so the log shows that rank decides and not the order of Add.
  list.Add(late);
  list.Add(early);
  list.Initialize();
  list.Initialize();  // once only
  // "stage" has no finaliser, so the shutdown half of the log has two entries against three at
  // startup.
  list.Finalize();
  list.Finalize();
  EXPECT_EQ(gLog, (std::vector<std::string>{"+stage", "+markup", "+front", "-front", "-markup"}));
}

TEST(StartupList, FailureFinalisesWhatStarted) {
  gLog.clear();
  static const platform::StartupUnit units[] = {
      {platform::StartupRank::Markup, "a", [] { gLog.push_back("+a"); }, [] { gLog.push_back("-a"); }},
      {platform::StartupRank::Css, "b", [] { throw std::runtime_error("b failed"); }, [] { gLog.push_back("-b"); }},
  };
  platform::StartupList list;
  list.Add(units);
  // "b" throws before it has started, so its own finaliser must not run; only "a" is undone, and
  // the exception still reaches the caller.
  EXPECT_THROW(list.Initialize(), std::runtime_error);
  EXPECT_EQ(gLog, (std::vector<std::string>{"+a", "-a"}));
}

TEST(IniFile, ReadsWritesAndIgnoresCase) {
  platform::IniFile ini;
  // The text mixes a byte order mark, a comment, both line endings, blanks around key and value,
  // and a value that itself holds "=".
  ini.LoadFromText("\xEF\xBB\xBF; comment\n[Magick]\r\nApp = /usr/bin/magick \n\n[Other]\nk=v=w\n");
  EXPECT_EQ(ini.ReadString(u"magick", u"APP"), u"/usr/bin/magick");
  EXPECT_EQ(ini.ReadString(u"Other", u"k"), u"v=w");
  EXPECT_EQ(ini.ReadString(u"Other", u"missing", u"dflt"), u"dflt");
  ini.WriteString(u"other", u"K", u"x");
  ini.DeleteKey(u"Magick", u"app");
  // Writing through "K" replaced the value under the stored spelling "k". The section emptied by
  // DeleteKey stays, and the comment is not written back.
  EXPECT_EQ(ini.SaveToText(), "[Magick]\n\n[Other]\nk=x\n\n");
}
