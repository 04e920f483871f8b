#include "tarnel/PdfDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdint>

#include "tarnel/PdfErrors.h"
#include "vyk/htutils/Errors.h"

namespace tarnel {

namespace {

constexpr int64_t kMSecsPerDay = 86'400'000;
// 30 December 1899 counted from 1 January 1970.
constexpr int64_t kUnixEpochDays = 25569;

// Proleptic Gregorian date of a day count from 1 January 1970 (H. Hinnant's
// civil_from_days).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

void PutDigits(std::string& Out, int Value, int Count) {
  char digits[4];
  for (int i = Count - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  }
  Out.append(digits, static_cast<size_t>(Count));
}

TDateTimeParts RequireParts(TDateTime Value) {
  TDateTimeParts parts;
  if (!DecodeDateTime(Value, parts)) throw EPdfInvalidValue(std::string_view("Date outside the years 1 to 9999"));
  return parts;
}

[[noreturn]] void RaiseDateEncode() { throw vyk::EConvertError(std::string_view("Invalid argument to date encode")); }

int ReadField(std::string_view Text, size_t At, size_t Count) {
  int value = 0;
  for (size_t i = At; i < At + Count; ++i) {
    if (Text[i] < '0' || Text[i] > '9') RaiseDateEncode();
    value = value * 10 + (Text[i] - '0');
  }
  return value;
}

}  // namespace

bool DecodeDateTime(TDateTime Value, TDateTimeParts& Parts) {
  // Beyond these the day count no longer fits the years we write.
  if (!std::isfinite(Value) || Value < -693594.0 || Value >= 2958466.0) return false;
  double days = std::trunc(Value);
  int64_t msecs = std::llround(std::fabs(Value - days) * static_cast<double>(kMSecsPerDay));
  if (msecs >= kMSecsPerDay) {
    // A time a hair before midnight rounds to the next day.
    msecs -= kMSecsPerDay;
    days += Value < 0 ? -1 : 1;
  }
  TDateTimeParts parts;
  CivilFromDays(static_cast<int64_t>(days) - kUnixEpochDays, parts.Year, parts.Month, parts.Day);
  if (parts.Year < 1 || parts.Year > 9999) return false;
  const int64_t seconds = msecs / 1000;
  parts.Hour = static_cast<int>(seconds / 3600);
  parts.Minute = static_cast<int>(seconds / 60 % 60);
  parts.Second = static_cast<int>(seconds % 60);
  Parts = parts;
  return true;
}

std::string PdfDateText(TDateTime Value) {
  const TDateTimeParts p = RequireParts(Value);
  std::string text = "D:";
  PutDigits(text, p.Year, 4);
  for (int field : {p.Month, p.Day, p.Hour, p.Minute, p.Second}) PutDigits(text, field, 2);
  text += 'Z';
  return text;
}

TDateTime PdfDateFromText(std::string_view Text) {
  if (Text.size() < 16) RaiseDateEncode();
  const int year = ReadField(Text, 2, 4), month = ReadField(Text, 6, 2), day = ReadField(Text, 8, 2);
  const int hour = ReadField(Text, 10, 2), minute = ReadField(Text, 12, 2), second = ReadField(Text, 14, 2);
  if (hour >= 24 || minute >= 60 || second >= 60) RaiseDateEncode();
  const TDateTime date = vyk::HtEncodeDate(year, month, day);
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Days before 30 December 1899 are negative, their time still counts forward.
  return date < 0 ? date - time : date + time;
}

std::string Iso8601Text(TDateTime Value) {
  const TDateTimeParts p = RequireParts(Value);
  std::string text;
  PutDigits(text, p.Year, 4);
  text += '-';
  PutDigits(text, p.Month, 2);
  text += '-';
  PutDigits(text, p.Day, 2);
  text += 'T';
  PutDigits(text, p.Hour, 2);
  text += ':';
  PutDigits(text, p.Minute, 2);
  text += ':';
  PutDigits(text, p.Second, 2);
  return text;
}

TPdfNowSource PdfNowSource = nullptr;

TDateTime NowUniversal() {
  if (PdfNowSource) return PdfNowSource();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return kUnixEpochDays + static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
}

}  // namespace tarnel
