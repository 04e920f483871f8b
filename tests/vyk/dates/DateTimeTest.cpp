/*
 * Checks two conversions to day numbers, where whole days count from 30 December 1899 and the
 * fraction is the time of day. HtEncodeDate gives the whole part and also supplies the expected
 * values for HtStrToDateTime, which reads a text by a picture or, when that is empty, by the
 * text's own shape.
 */
#include "vyk/htutils/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vyk/htutils/Errors.h"

using vyk::HtEncodeDate;
using vyk::HtStrToDateTime;

namespace {

// 22:15:00 gives 80100 / 86400, about 0.927 of a day.
double Time(int h, int n, int s) { return (h * 3600.0 + n * 60.0 + s) / 86400.0; }

}  // namespace

TEST(HtEncodeDate, CountsDaysFromTheEpoch) {
  EXPECT_EQ(HtEncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(HtEncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(HtEncodeDate(2021, 3, 4), 44259);
  EXPECT_EQ(HtEncodeDate(2000, 2, 29), 36585);
  EXPECT_EQ(HtEncodeDate(1, 1, 1), -693593);
  // 2021 and 1900 are not leap years (a century year must divide by 400, as 2000 does), the years
  // 0 and 10000 are refused, and April has 30 days.
  for (auto [y, m, d] : {std::tuple{2021, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2021, 4, 31}})
    EXPECT_THROW(HtEncodeDate(y, m, d), vyk::EConvertError) << y << "-" << m << "-" << d;
}

TEST(HtStrToDateTime, ReadsByPicture) {
  const double march4 = HtEncodeDate(2021, 3, 4);
  // With an empty picture the separator decides the order: dots put the day first and slashes the
  // month, so 4/3/2021 is 3 April. Two-digit years fall in two centuries: 99 is 1999, 59 is 2059.
  struct Case {
    const char16_t* text;
    const char16_t* picture;
    double expected;
  } cases[] = {
      {u"2021-03-04", u"yyyy-mm-dd", march4},
      {u"04.03.2021", u"", march4},
      {u"4/3/2021", u"", HtEncodeDate(2021, 4, 3)},
      {u"03/04/2021", u"", march4},
      {u"2021-03-04", u"", march4},
      {u"04-Mar-2021", u"", march4},
      {u"5 Mar 2021", u"d mmm yyyy", HtEncodeDate(2021, 3, 5)},
      {u"5 March 2021", u"d mmmm yyyy", HtEncodeDate(2021, 3, 5)},
      {u"5 марта 2021", u"d mmmm yyyy", HtEncodeDate(2021, 3, 5)},
      {u"5 мая 2021", u"d mmmm yyyy", HtEncodeDate(2021, 5, 5)},
      {u"September 9, 2021", u"MMM d, yyyy", HtEncodeDate(2021, 9, 9)},
      {u"07-Jan-99", u"dd-mmm-yy", HtEncodeDate(1999, 1, 7)},
      {u"07-Jan-59", u"dd-mmm-yy", HtEncodeDate(2059, 1, 7)},
      {u"07-Jan-21", u"", HtEncodeDate(2021, 1, 7)},
      {u"10:15 pm", u"hh:nn pm", Time(22, 15, 0)},
      {u"10:15 am", u"hh:nn pm", Time(10, 15, 0)},
      {u"12:05 pm", u"hh:nn pm", Time(12, 5, 0)},
      {u"2021-03-04T10:20:30Z", u"yyyy-mm-ddThh:nn:ssZ", march4 + Time(10, 20, 30)},
      {u"2021-03-04 10:20:30", u"", march4 + Time(10, 20, 30)},
      {u"04.03.2021 9:05", u"", march4 + Time(9, 5, 0)},
      {u"04.03.21 19:05", u"", march4 + Time(19, 5, 0)},
      {u"04-03-2021 10:20:30", u"", march4 + Time(10, 20, 30)},
      {u"04.03.202", u"", 0},  // a dotted text of unknown length is no date
      {u"2021-03-04", u"yyyy-mm-dd hh:nn", march4},  // the walk ends with the text
      {u"04-03-20x1", u"dd-mm-yyyy", HtEncodeDate(2020, 3, 4)},  // no digit third: a two-digit year
      {u"", u"yyyy", 0},
      {u"name=*10:20:30.123 UTC Mar 4 2021", u"cisco", march4 + Time(10, 20, 30)},
  };
  for (const Case& c : cases) {
    const std::string label = platform::StringToUtf8(c.text) + " / " + platform::StringToUtf8(c.picture);
    // The tolerance is about 86 microseconds, fine enough to show that the "cisco" row drops its
    // .123 seconds.
    EXPECT_NEAR(HtStrToDateTime(c.text, c.picture), c.expected, 1e-9) << label;
  }
}

TEST(HtStrToDateTime, BadTextsRaiseWithTheMask) {
  try {
    HtStrToDateTime(u"2021-13-01", u"yyyy-mm-dd");
    FAIL();
  } catch (const vyk::EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Date/time string '2021-13-01' does not match mask 'yyyy-mm-dd'");
  }
  // Impossible days raise the date encoder's error; a missing year is year 0.
  EXPECT_THROW(HtStrToDateTime(u"2021-02-30", u"yyyy-mm-dd"), vyk::EConvertError);
  // HtEncodeDate refuses year 0, so this text can't give a date.
  EXPECT_THROW(HtStrToDateTime(u"04.03", u"dd.mm"), vyk::EConvertError);
  // An x as the second year digit is an error, unlike "04-03-20x1" above, where two digits came
  // first and made 2020. Minute 61 and hour 25 are out of range.
  for (auto [text, picture] : {std::pair{u"ab-03-2021", u"dd-mm-yyyy"}, {u"10:61", u"hh:nn"}, {u"25:00", u"hh:nn"},
                               {u"04-03-2x21", u"dd-mm-yyyy"}, {u"04-03-2021 10:5x", u"dd-mm-yyyy hh:nn"}})
    EXPECT_THROW(HtStrToDateTime(text, picture), vyk::EConvertError) << platform::StringToUtf8(text);
}
