// The date routines of the built-in library and the calendar arithmetic behind them.
#include <chrono>
#include <cmath>
#include <cstdint>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/DateTime.h"

namespace vyk {

namespace {

// Being a double, it keeps the division in kEndOfDay fractional; with integers the result would be
// 0.
constexpr double kMsPerDay = 86400000.0;
// The last millisecond of a day.
constexpr double kEndOfDay = (kMsPerDay - 1) / kMsPerDay;

// Century years are leap only when divisible by 400: 1900 is not, 2000 is.
bool IsLeap(int32_t Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int32_t DaysInAMonth(int32_t Year, int32_t Month) {
  static constexpr int32_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 gives 0 days instead of an error, which also keeps the table index in
  // range.
  if (Month < 1 || Month > 12) return 0;
  return Month == 2 && IsLeap(Year) ? 29 : kDays[Month];
}

// Milliseconds of Value since day 0, rounded; a negative date's time of day counts
// forward like a positive one's.
int64_t MillisecondsOf(double Value) {
  const double whole = std::trunc(Value);
  const double fraction = std::fabs(Value - whole);
  return static_cast<int64_t>(whole) * 86400000 + static_cast<int64_t>(std::llround(fraction * kMsPerDay)) *
                                                      (Value < 0 ? -1 : 1);
}

// 1 (Monday) to 7 (Sunday).
int32_t IsoDayOfWeek(double Value) {
  // Truncation drops the time of day on both sides of day 0. The remainder below is taken twice
  // because C++ gives a negative one for negative days: day -6 gives -1, then 6, so 7, a Sunday.
  const int64_t day = static_cast<int64_t>(std::trunc(Value));
  // 1899-12-30 was a Saturday.
  const int64_t w = ((day + 5) % 7 + 7) % 7;
  return static_cast<int32_t>(w + 1);
}

// The ISO week of the year (1 to 53).
int32_t WeekOfTheYear(double Value) {
  const double day = std::trunc(Value);
  // The Thursday of the same week decides the year the week belongs to.
  const double thursday = day - IsoDayOfWeek(Value) + 4;
  int32_t ty = 0, tm = 0, td = 0;
  // Decoding the Thursday, not Value itself, lets the first days of January fall in the old year's
  // last week. For Friday 2021-01-01 the Thursday is 2020-12-31, 365 days after 2020-01-01, and
  // 365 / 7 + 1 gives week 53.
  HtScriptDecodeDate(thursday, ty, tm, td);
  const double firstOfYear = HtEncodeDate(ty, 1, 1);
  return static_cast<int32_t>((thursday - firstOfYear) / 7) + 1;
}

// The time of day is the distance from the whole day whatever the sign: both 1.25 and -1.25 give
// 0.25, which is 06:00.
double TimeOf(double Value) { return std::fabs(Value - std::trunc(Value)); }

double DateOnly(int32_t Year, int32_t Month, int32_t Day) { return HtEncodeDate(Year, Month, Day); }

}  // namespace

double HtScriptIncMonth(double Value, int32_t Months) {
  int32_t y = 0, m = 0, d = 0;
  HtScriptDecodeDate(Value, y, m, d);
  // Months are counted from year 0 with January as 0, in 64 bits so that a large Months cannot
  // overflow the sum.
  int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + Months;
  int64_t year = total / 12;
  int64_t month = total % 12;
  // A negative total leaves a negative remainder; this turns it into a month from 0 to 11 of the
  // year before.
  if (month < 0) {
    month += 12;
    --year;
  }
  // The range is tested before the year is narrowed to 32 bits.
  if (year < 1 || year > 9999) throw platform::EConvertError(std::string_view("Invalid argument to date encode"));
  const int32_t ny = static_cast<int32_t>(year), nm = static_cast<int32_t>(month) + 1;
  // The day is cut to the length of the new month: 2024-01-31 plus one month gives 2024-02-29.
  // Going back a month from there gives 2024-01-29, so the steps do not undo each other.
  const int32_t nd = std::min(d, DaysInAMonth(ny, nm));
  const double date = DateOnly(ny, nm, nd);
  // Before day 0 the time is subtracted, as it is stored as distance from the whole day.
  // 1900-01-15 06:00 is 16.25; a month earlier is day -15, so the result is -15.25.
  return date < 0 ? date - TimeOf(Value) : date + TimeOf(Value);
}

namespace {

int16_t Word(int32_t N) { return static_cast<int16_t>(N); }

}  // namespace

void HtScriptDecodeDate(double Value, int32_t& Year, int32_t& Month, int32_t& Day) {
  // H. Hinnant's civil_from_days over days since 1970-01-01.
  const int64_t z0 = static_cast<int64_t>(std::trunc(Value)) - 25569;
  // Moves the start to 1 March of year 0, so that a leap day is the last day of its counted year.
  const int64_t z = z0 + 719468;
  // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
  // down, which keeps doe between 0 and 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before dividing by 365. For 2024-02-29 (Value 45351) z is 739250,
  // era 5 and doe 8765, so yoe is 23 and doy 365.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March as 0. With doy 365, mp is 11, d is 365 - 337 + 1 = 29 and m is
  // 2.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February end the counted year, so they belong to the next calendar year: 23 + 2000
  // + 1 = 2024.
  Year = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  Month = static_cast<int32_t>(m);
  Day = static_cast<int32_t>(d);
}

void HtScriptDecodeTime(double Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  int64_t ms = std::llround(TimeOf(Value) * kMsPerDay);
  // A time that rounds up to midnight is held at 23:59:59.999, since this method has no way to
  // pass a day on to the caller. HtScriptFormatDateTime carries it into the next day instead.
  if (ms >= 86400000) ms = 86399999;
  Hour = static_cast<int32_t>(ms / 3600000);
  Min = static_cast<int32_t>(ms / 60000 % 60);
  Sec = static_cast<int32_t>(ms / 1000 % 60);
  MSec = static_cast<int32_t>(ms % 1000);
}

double HtScriptEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  // 24:00 and a leap second are refused, so the result stays below 1 and can be added to a whole
  // day; 18:00 gives 0.75.
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    throw platform::EConvertError(std::string_view("Invalid argument to time encode"));
  return (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / kMsPerDay;
}

double HtScriptStrToDate(std::u16string_view S) {
  // Empty text is turned away before parsing, with a message that names the kind of value
  // expected; the time and date-time versions do the same.
  if (S.empty()) throw platform::EConvertError(u"'' is not a valid date");
  return HtStrToDateTime(S, kHtScriptShortDate);
}

double HtScriptStrToTime(std::u16string_view S) {
  if (S.empty()) throw platform::EConvertError(u"'' is not a valid time");
  return HtStrToDateTime(S, u"h:nn:ss");
}

double HtScriptStrToDateTime(std::u16string_view S) {
  if (S.empty()) throw platform::EConvertError(u"'' is not a valid date and time");
  return HtStrToDateTime(S, u"m/d/yyyy h:nn:ss");
}

void THtScriptGlobal::RegisterDateFuncs() {
  THtScriptParser& p = *this;
  // The helpers are captured by value in the functions registered below, which must not refer to
  // locals of this method when a script calls them later.
  auto ymd = [](double V) {
    struct {
      int32_t Y, M, D;
    } r{};
    HtScriptDecodeDate(V, r.Y, r.M, r.D);
    return r;
  };
  auto hms = [](double V) {
    struct {
      int32_t H, N, S, MS;
    } r{};
    HtScriptDecodeTime(V, r.H, r.N, r.S, r.MS);
    return r;
  };
  HtRegisterNative(p, u"YearOf(AValue: TDateTime): Word", [ymd](double V) { return Word(ymd(V).Y); });
  HtRegisterNative(p, u"MonthOf(AValue: TDateTime): Word", [ymd](double V) { return Word(ymd(V).M); });
  HtRegisterNative(p, u"WeekOf(AValue: TDateTime): Word", [](double V) { return Word(WeekOfTheYear(V)); });
  HtRegisterNative(p, u"DayOf(AValue: TDateTime): Word", [ymd](double V) { return Word(ymd(V).D); });
  HtRegisterNative(p, u"HourOf(AValue: TDateTime): Word", [hms](double V) { return Word(hms(V).H); });
  HtRegisterNative(p, u"MinuteOf(AValue: TDateTime): Word", [hms](double V) { return Word(hms(V).N); });
  HtRegisterNative(p, u"SecondOf(AValue: TDateTime): Word", [hms](double V) { return Word(hms(V).S); });
  HtRegisterNative(p, u"MillisecondOf(AValue: TDateTime): Word;", [hms](double V) { return Word(hms(V).MS); });
  HtRegisterNative(p, u"StartOfTheYear(const AValue: TDateTime): TDateTime",
                   [ymd](double V) { return DateOnly(ymd(V).Y, 1, 1); });
  HtRegisterNative(p, u"EndOfTheYear(const AValue: TDateTime): TDateTime",
                   [ymd](double V) { return DateOnly(ymd(V).Y, 12, 31) + kEndOfDay; });
  HtRegisterNative(p, u"StartOfTheMonth(const AValue: TDateTime): TDateTime", [ymd](double V) {
    const auto d = ymd(V);
    return DateOnly(d.Y, d.M, 1);
  });
  HtRegisterNative(p, u"EndOfTheMonth(const AValue: TDateTime): TDateTime", [ymd](double V) {
    const auto d = ymd(V);
    return DateOnly(d.Y, d.M, DaysInAMonth(d.Y, d.M)) + kEndOfDay;
  });
  // Steps back to Monday at midnight: Thursday 2024-02-29 is 45351 with weekday 4, so the result
  // is 45348, 2024-02-26.
  HtRegisterNative(p, u"StartOfTheWeek(const AValue: TDateTime): TDateTime",
                   [](double V) { return std::trunc(V) - (IsoDayOfWeek(V) - 1); });
  HtRegisterNative(p, u"EndOfTheWeek(const AValue: TDateTime): TDateTime",
                   [](double V) { return std::trunc(V) - (IsoDayOfWeek(V) - 1) + 6 + kEndOfDay; });
  HtRegisterNative(p, u"DaysInYear(AValue: TDateTime): Word",
                   [ymd](double V) { return Word(IsLeap(ymd(V).Y) ? 366 : 365); });
  // A script's Word arrives as int16_t, so it is read back as unsigned: 40000 comes in as -25536
  // and becomes 40000 again.
  HtRegisterNative(p, u"DaysInAYear(AYear: Word): Word", [](int16_t Y) {
    return Word(IsLeap(static_cast<uint16_t>(Y)) ? 366 : 365);
  });
  HtRegisterNative(p, u"DaysInMonth(AValue: TDateTime): Word", [ymd](double V) {
    const auto d = ymd(V);
    return Word(DaysInAMonth(d.Y, d.M));
  });
  // An AMonth outside 1 to 12 gives the script 0, not an exception.
  HtRegisterNative(p, u"DaysInAMonth(AYear, AMonth: Word): Word", [](int16_t Y, int16_t M) {
    return Word(DaysInAMonth(static_cast<uint16_t>(Y), static_cast<uint16_t>(M)));
  });
  // The order of the two dates does not matter. The divisor is a fixed 30.4375 days, not calendar
  // months: 1 January to 31 January is 30 days and gives 0, while to 1 February is 31 days and
  // gives 1.
  HtRegisterNative(p, u"MonthsBetween(const ANow, AThen: TDateTime): Integer", [](double Now, double Then) {
    const int64_t a = MillisecondsOf(Now), b = MillisecondsOf(Then);
    const int64_t diff = a > b ? a - b : b - a;
    return static_cast<int32_t>(diff / 2629800000LL);
  });
}

// Turns the Monday-first number into a Sunday-first one: Sunday goes from 7 to 1, Monday from 1 to
// 2 and Saturday from 6 to 7.
int32_t HtScriptDayOfWeek(double Value) { return IsoDayOfWeek(Value) % 7 + 1; }

// The year is not kept between calls; HtNow is asked again, so a script running over New Year sees
// the change.
int32_t HtScriptCurrentYear() {
  int32_t y = 0, m = 0, d = 0;
  HtScriptDecodeDate(HtNow(), y, m, d);
  return y;
}

}  // namespace vyk
