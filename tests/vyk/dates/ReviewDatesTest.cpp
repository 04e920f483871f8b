// More pictures: single letters next to separators, Russian and English full names,
// and text that ends inside the picture.
#include <gtest/gtest.h>

#include <string>

#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Errors.h"

using vyk::HtEncodeDate;
using vyk::HtStrToDateTime;

namespace {

double Time(int h, int n, int s) { return (h * 3600.0 + n * 60.0 + s) / 86400.0; }

TEST(HtStrToDateTimeReview, MorePictures) {
  struct Case {
    const char16_t* text;
    const char16_t* picture;
    double expected;
  } cases[] = {
      {u"5/3/21", u"d/m/yy", HtEncodeDate(2021, 3, 5)},
      {u"2021-3-4", u"yyyy-m-d", HtEncodeDate(2021, 3, 4)},
      {u"1 июня 2021", u"d mmmm yyyy", HtEncodeDate(2021, 6, 1)},
      {u"1 июля 2021", u"d mmmm yyyy", HtEncodeDate(2021, 7, 1)},
      {u"3 янв 2021", u"d mmm yyyy", HtEncodeDate(2021, 1, 3)},
      {u"May 2, 2021", u"MMM d, yyyy", HtEncodeDate(2021, 5, 2)},
      {u"10:15 PM", u"hh:nn pm", Time(10, 15, 0)},  // only a lower-case 'p' marks the afternoon
      {u"9:5", u"h:n", Time(9, 5, 0)},
      {u"4/3/21 10:00", u"m/d/yyyy hh:nn", HtEncodeDate(2021, 4, 3) + Time(10, 0, 0)},
  };
  for (const Case& c : cases) {
    const std::string label = platform::StringToUtf8(c.text) + " / " + platform::StringToUtf8(c.picture);
    EXPECT_NEAR(HtStrToDateTime(c.text, c.picture), c.expected, 1e-9) << label;
  }
  // A Russian name only counts for "mmm" and "mmmm"; seconds are not trimmed.
  EXPECT_THROW(HtStrToDateTime(u"1 июня 2021", u"d MMM yyyy"), vyk::EConvertError);
  EXPECT_THROW(HtStrToDateTime(u"10:15:5 ", u"hh:nn:ss"), vyk::EConvertError);
}

}  // namespace
