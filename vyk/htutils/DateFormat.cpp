/*
 * Formats a day count with a picture string and supplies the current time in the same unit.
 * HtFormatDateTime splits the picture into tokens, decides which m tokens mean minutes, reduces
 * the value to whole milliseconds, splits these into date and time of day, then writes the tokens
 * in order. Days count from 1899-12-30, with the time of day as the fraction. The clock behind
 * HtNow can be swapped through an atomic pointer, the only mutable state kept between calls.
 */
#include "vyk/htutils/DateFormat.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vyk {

const char16_t* const kHtEnglishDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                               u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kHtEnglishMonthNames[12] = {u"January", u"February", u"March",     u"April",
                                                  u"May",     u"June",     u"July",      u"August",
                                                  u"September", u"October", u"November", u"December"};

namespace {

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochShift = -25569;
constexpr int64_t kMsPerDay = 86400000;

struct TCivil {
  int64_t Year;
  int Month;
  int Day;
};

// H. Hinnant's civil_from_days.
TCivil CivilFromDays(int64_t Z) {
  // Moves the origin to 0000-03-01, so that a leap day falls at the end of a counted year. An era
  // is 400 years or 146097 days. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which
  // is 1970-01-01.
  Z += 719468;
  // The subtraction makes the division round down for negative days too.
  const int64_t era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t doe = Z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

enum class TKind { Literal, Day, Month, Year, Hour, Minute, Second, Elapsed, AmPm };

// Count is the number of letters that picks the output form, or 5 or 3 for the two AM/PM forms. On
// a Second token Text holds one zero per fraction digit wanted.
struct TToken {
  TKind Kind = TKind::Literal;
  int Count = 0;
  // The literal text, or the AM/PM marker as written.
  std::u16string Text;
};

char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

bool StartsWithNoCase(std::u16string_view S, size_t At, std::u16string_view Word) {
  // Word must already be lower case and At no greater than the length of S, or the subtraction
  // wraps.
  if (S.size() - At < Word.size()) return false;
  for (size_t i = 0; i < Word.size(); ++i)
    if (Lower(S[At + i]) != Word[i]) return false;
  return true;
}

// Cuts the picture from left to right and rejects nothing: unknown characters become literals. The
// AM/PM forms are matched whole, or the m inside am/pm would be read as a month.
std::vector<TToken> Tokenize(std::u16string_view P) {
  std::vector<TToken> out;
  const auto literal = [&](std::u16string_view Text) {
    if (out.empty() || out.back().Kind != TKind::Literal) out.push_back({TKind::Literal, 0, {}});
    out.back().Text += Text;
  };
  size_t i = 0;
  while (i < P.size()) {
    const char16_t c = P[i];
    const char16_t l = Lower(c);
    if (c == u'"' || c == u'\'') {
      const size_t end = P.find(c, i + 1);
      // Without a closing quote the rest of the picture is literal.
      const size_t stop = end == std::u16string_view::npos ? P.size() : end;
      literal(P.substr(i + 1, stop - i - 1));
      i = stop + 1;
    } else if (c == u'\\') {
      if (i + 1 < P.size()) literal(P.substr(i + 1, 1));
      i += 2;
    } else if (c == u'[') {
      const size_t end = P.find(u']', i);
      const size_t stop = end == std::u16string_view::npos ? P.size() : end;
      const std::u16string_view inner = P.substr(i + 1, stop - i - 1);
      // A bracket starting with h counts hours past 24, one starting with $ is dropped, and any
      // other is copied with its brackets.
      if (!inner.empty() && Lower(inner[0]) == u'h') out.push_back({TKind::Elapsed, 1, {}});
      else if (inner.empty() || inner[0] != u'$') literal(P.substr(i, stop + 1 - i));
      i = stop + 1;
    } else if (StartsWithNoCase(P, i, u"am/pm")) {
      out.push_back({TKind::AmPm, 5, std::u16string(P.substr(i, 5))});
      i += 5;
    } else if (StartsWithNoCase(P, i, u"a/p")) {
      out.push_back({TKind::AmPm, 3, std::u16string(P.substr(i, 3))});
      i += 3;
    } else if (l == u'd' || l == u'm' || l == u'y' || l == u'e' || l == u'h' || l == u'n' || l == u's') {
      size_t n = 1;
      while (i + n < P.size() && Lower(P[i + n]) == l) ++n;
      TKind kind = l == u'd' ? TKind::Day
                   : l == u'm' ? TKind::Month
                   : l == u'y' || l == u'e' ? TKind::Year
                   : l == u'h' ? TKind::Hour
                   : l == u'n' ? TKind::Minute
                               : TKind::Second;
      int count = static_cast<int>(n);
      if (l == u'e') count = 4;
      out.push_back({kind, count, {}});
      i += n;
      // Fractions of a second: ".0" up to ".000" right after the seconds.
      if (kind == TKind::Second && i + 1 < P.size() && P[i] == u'.' && P[i + 1] == u'0') {
        // z counts the dot too: .00 gives 3 and a Text of two zeros. Zeros after the third are
        // skipped, since milliseconds have three digits.
        size_t z = 1;
        while (i + z < P.size() && P[i + z] == u'0') ++z;
        out.back().Text = std::u16string(z - 1 > 3 ? 3 : z - 1, u'0');
        i += z;
      }
    } else {
      literal(P.substr(i, 1));
      ++i;
    }
  }
  return out;
}

// The nearest token other than a literal before (Step -1) or after (Step 1) token I.
const TToken* Neighbour(const std::vector<TToken>& T, size_t I, int Step) {
  for (int64_t k = static_cast<int64_t>(I) + Step; k >= 0 && k < static_cast<int64_t>(T.size()); k += Step)
    if (T[static_cast<size_t>(k)].Kind != TKind::Literal) return &T[static_cast<size_t>(k)];
  return nullptr;
}

void AddNumber(std::u16string& Out, int64_t V, int Width) {
  std::u16string digits;
  const bool negative = V < 0;
  // Negating in unsigned arithmetic is defined for the lowest int64_t as well. The sign isn't
  // counted in Width: -5 at width 2 gives -05.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
    u /= 10;
  } while (u);
  while (static_cast<int>(digits.size()) < Width) digits.insert(digits.begin(), u'0');
  if (negative) Out += u'-';
  Out += digits;
}

}  // namespace

String HtFormatDateTime(std::u16string_view Picture, TDateTime Value) {
  if (!std::isfinite(Value)) return String();
  if (Picture.empty()) {
    String out = HtFormatDateTime(kHtShortDateFormat, Value);
    if (Value != std::floor(Value)) out += u' ' + HtFormatDateTime(kHtShortTimeFormat, Value);
    return out;
  }
  std::vector<TToken> tokens = Tokenize(Picture);
  bool twelveHour = false, fraction = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    TToken& t = tokens[i];
    if (t.Kind == TKind::AmPm) twelveHour = true;
    if (t.Kind == TKind::Second && !t.Text.empty()) fraction = true;
    // Only m and mm can mean minutes. In h:mm the token before is an hour, in mm:ss the one after
    // is seconds; in yyyy-mm-dd neither holds and it stays a month.
    if (t.Kind != TKind::Month || t.Count > 2) continue;
    const TToken* before = Neighbour(tokens, i, -1);
    const TToken* after = Neighbour(tokens, i, 1);
    if ((before && (before->Kind == TKind::Hour || before->Kind == TKind::Elapsed)) ||
        (after && after->Kind == TKind::Second))
      t.Kind = TKind::Minute;
  }
  // Whole milliseconds, or whole seconds when no fraction is written, from the epoch.
  const double clamped = std::fmax(std::fmin(Value, 3e6), -3e6);
  int64_t ms = std::llround(clamped * static_cast<double>(kMsPerDay));
  // Rounding before the split lets a carry reach the date: 0.999999 is 86399.914 s, becomes 86400
  // and shows as midnight of the next day.
  if (!fraction) ms = static_cast<int64_t>(std::llround(static_cast<double>(ms) / 1000.0)) * 1000;
  // Rounds down so that inDay is never negative: -0.25 gives day -1 and 18:00.
  const int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  const int64_t inDay = ms - days * kMsPerDay;
  const TCivil date = CivilFromDays(days + kEpochShift);
  // The remainder is -6..6, so adding 11 (4 for Thursday plus 7) keeps it positive; 0 is Sunday,
  // matching the name table.
  const int64_t weekday = ((days + kEpochShift) % 7 + 11) % 7;  // 1970-01-01 was a Thursday
  const int hour = static_cast<int>(inDay / 3600000);
  const int minute = static_cast<int>(inDay / 60000 % 60);
  const int second = static_cast<int>(inDay / 1000 % 60);
  const int milli = static_cast<int>(inDay % 1000);
  std::u16string out;
  for (const TToken& t : tokens) {
    switch (t.Kind) {
      case TKind::Literal:
        out += t.Text;
        break;
      case TKind::Day:
        if (t.Count <= 2) AddNumber(out, date.Day, t.Count);
        else if (t.Count == 3) out += std::u16string_view(kHtEnglishDayNames[weekday]).substr(0, 3);
        else out += kHtEnglishDayNames[weekday];
        break;
      case TKind::Month:
        if (t.Count <= 2) AddNumber(out, date.Month, t.Count);
        else if (t.Count == 3) out += std::u16string_view(kHtEnglishMonthNames[date.Month - 1]).substr(0, 3);
        else if (t.Count == 4) out += kHtEnglishMonthNames[date.Month - 1];
        else out += kHtEnglishMonthNames[date.Month - 1][0];
        break;
      case TKind::Year:
        if (t.Count <= 2) AddNumber(out, (date.Year % 100 + 100) % 100, 2);
        else AddNumber(out, date.Year, 4);
        break;
      case TKind::Hour: {
        int h = hour;
        // Hours 0 and 12 both show as 12, and 13 as 1.
        if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        AddNumber(out, h, t.Count >= 2 ? 2 : 1);
        break;
      }
      case TKind::Elapsed:
        // A value of 1.5 gives 1 * 24 + 12, that is 36 hours.
        AddNumber(out, days * 24 + hour, 1);
        break;
      case TKind::Minute:
        AddNumber(out, minute, t.Count >= 2 ? 2 : 1);
        break;
      case TKind::Second:
        AddNumber(out, second, t.Count >= 2 ? 2 : 1);
        if (!t.Text.empty()) {
          std::u16string digits;
          // Padded to three digits first, then cut, not rounded: 45 ms is 045 and shows as 04 with
          // two digits.
          AddNumber(digits, milli, 3);
          out += u'.';
          out += digits.substr(0, t.Text.size());
        }
        break;
      case TKind::AmPm: {
        const bool pm = hour >= 12;
        if (t.Count == 5) {
          const bool lower = t.Text[0] == u'a' || t.Text[0] == u'p';
          out += pm ? (lower ? u"pm" : u"PM") : (lower ? u"am" : u"AM");
        } else {
          const char16_t a = t.Text[0];
          const bool lower = a == u'a' || a == u'p';
          out += pm ? (lower ? u'p' : u'P') : (lower ? u'a' : u'A');
        }
        break;
      }
    }
  }
  return String(out);
}

namespace {
std::atomic<THtClock> gClock{nullptr};
}  // namespace

TDateTime HtNow() {
  // Loaded once, so the null test and the call see the same pointer even if HtSetClock runs in
  // between.
  if (const THtClock clock = gClock.load()) return clock();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Subtracting the negative shift adds 25569 days. system_clock counts in UTC, so no local time
  // zone enters.
  return static_cast<double>(ms) / static_cast<double>(kMsPerDay) - static_cast<double>(kEpochShift);
}

// Returns the previous clock so a caller can put it back; null restores the system clock.
THtClock HtSetClock(THtClock Clock) { return gClock.exchange(Clock); }

}  // namespace vyk
