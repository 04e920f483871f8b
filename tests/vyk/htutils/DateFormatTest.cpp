// Dates and times written by pictures under the fixed English settings, and the clock
// HtNow asks.
#include "vyk/htutils/DateFormat.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"

namespace {

std::string Fmt(std::u16string_view Picture, double Value) {
  return platform::StringToUtf8(vyk::HtFormatDateTime(Picture, Value));
}

// 45123.5625 is Sunday 16 July 2023, 13:30:00; 45123.0000115740 is one second past midnight.
TEST(DateFormat, WritesEachToken) {
  struct {
    const char16_t* Picture;
    double Value;
    const char* Expected;
  } cases[] = {
      {u"yyyy-mm-dd", 0, "1899-12-30"},
      {u"yyyy-mm-dd", 1, "1899-12-31"},
      {u"yyyy-mm-dd", 2, "1900-01-01"},
      {u"yyyy-mm-dd", 61, "1900-03-01"},
      {u"d/m/yy", 45123.5625, "16/7/23"},
      {u"dd.mm.yyyy", 45000, "15.03.2023"},
      {u"ddd dddd", 45123.5625, "Sun Sunday"},
      {u"mmm mmmm", 45123.5625, "Jul July"},
      {u"h:mm", 45123.5625, "13:30"},
      {u"hh:mm:ss", 45123.0000115740, "00:00:01"},
      {u"h:mm AM/PM", 45123.5625, "1:30 PM"},
      {u"h:mm am/pm", 45123.25, "6:00 am"},
      {u"h:mm a/p", 45123.0, "12:00 a"},
      {u"hh AM/PM", 45123.5, "12 PM"},
      {u"h:nn", 45123.5625, "13:30"},
      // m after an hour or before a second is the minute, elsewhere the month.
      {u"m/d/yyyy h:mm", 45123.5625, "7/16/2023 13:30"},
      {u"mm:ss", 0.5 + 125.0 / 86400, "02:05"},
      {u"mm:ss.0", 125.25 / 86400, "02:05.2"},
      {u"[h]:mm:ss", 1.5, "36:00:00"},
      {u"M/d/yyyy", 45123.5625, "7/16/2023"},
      {u"\"Day\" d 'of' mmmm", 45123, "Day 16 of July"},
      {u"\\d d", 45123, "d 16"},
      {u"[$-404]e/m/d", 45123, "2023/7/16"},
      // Fractions round to the nearest second.
      {u"h:mm:ss", 45123.0 + 59.6 / 86400, "0:01:00"},
      {u"", 45123, "7/16/2023"},
      {u"", 45123.5625, "7/16/2023 1:30 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::StringToUtf8(c.Picture));
    EXPECT_EQ(Fmt(c.Picture, c.Value), c.Expected);
  }
}

TEST(DateFormat, NowAsksTheClockSet) {
  const vyk::THtClock before = vyk::HtSetClock([] { return 45123.5625; });
  EXPECT_EQ(Fmt(u"yyyy-mm-dd hh:nn", vyk::HtNow()), "2023-07-16 13:30");
  vyk::HtSetClock(before);
  // The system clock: some day after this code was written.
  EXPECT_GT(vyk::HtNow(), 46000);
}

}  // namespace
