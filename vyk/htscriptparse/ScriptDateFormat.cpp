// FormatDateTime's pattern language, the one the runtime library's routine of that name
// reads (not the spreadsheet pictures of vyk/htutils/DateFormat), under the invariant
// settings of ScriptBuiltins.h.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htutils/DateFormat.h"

namespace vyk {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// c, t and the date and time formats are expanded inside one another at most this deep.
constexpr int kMaxNesting = 2;

struct TParts {
  int32_t Year = 0, Month = 0, Day = 0, WeekDay = 0;
  int32_t Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

// Rounded to the millisecond as a whole, so that 23:59:59.9996 is the next day's midnight;
// a negative date's time of day counts forward like a positive one's.
TParts PartsOf(double Value) {
  TParts r;
  double day = std::trunc(Value);
  int64_t ms = std::llround(std::fabs(Value - day) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += Value < 0 ? -1 : 1;
  }
  HtScriptDecodeDate(day, r.Year, r.Month, r.Day);
  r.WeekDay = HtScriptDayOfWeek(day) - 1;
  r.Hour = static_cast<int32_t>(ms / 3600000);
  r.Min = static_cast<int32_t>(ms / 60000 % 60);
  r.Sec = static_cast<int32_t>(ms / 1000 % 60);
  r.MSec = static_cast<int32_t>(ms % 1000);
  return r;
}

char16_t Upper(char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C; }

bool StartsWithNoCase(std::u16string_view S, size_t At, std::u16string_view Word) {
  if (S.size() - At < Word.size()) return false;
  for (size_t i = 0; i < Word.size(); ++i)
    if (Upper(S[At + i]) != Word[i]) return false;
  return true;
}

void Number(String& Out, int64_t N, int Digits) {
  std::string d = std::to_string(N < 0 ? -N : N);
  while (static_cast<int>(d.size()) < Digits) d.insert(d.begin(), '0');
  if (N < 0) d.insert(d.begin(), '-');
  Out.append(d.begin(), d.end());
}

// Whether an hour whose letters end before From is on the 12-hour clock: an am/pm, a/p
// or ampm outside quotes comes before the next hour.
bool TwelveHour(std::u16string_view F, size_t From) {
  char16_t quote = 0;
  for (size_t i = From; i < F.size(); ++i) {
    const char16_t c = F[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (Upper(c) == u'H') {
      return false;
    } else if (Upper(c) == u'A' &&
               (StartsWithNoCase(F, i, u"AM/PM") || StartsWithNoCase(F, i, u"A/P") || StartsWithNoCase(F, i, u"AMPM"))) {
      return true;
    }
  }
  return false;
}

void Append(String& Out, std::u16string_view F, const TParts& P, int Depth) {
  char16_t last = 0;
  size_t i = 0;
  while (i < F.size()) {
    const char16_t c = F[i];
    char16_t token = Upper(c);
    // m right after an hour (letters only count) is the minute.
    if (token >= u'A' && token <= u'Z') {
      if (token == u'M' && last == u'H') token = u'N';
      last = token;
    }
    size_t count = 1;
    while (i + count < F.size() && Upper(F[i + count]) == Upper(c)) ++count;
    switch (token) {
      case u'Y':
        if (count <= 2) Number(Out, P.Year % 100, 2);
        else Number(Out, P.Year, 4);
        i += count;
        break;
      case u'M':
        if (count <= 2) Number(Out, P.Month, static_cast<int>(count));
        else Out += std::u16string_view(kHtEnglishMonthNames[P.Month - 1]).substr(0, count == 3 ? size_t{3} : String::npos);
        i += count;
        break;
      case u'D':
        if (count <= 2) Number(Out, P.Day, static_cast<int>(count));
        else if (count == 3) Out += std::u16string_view(kHtEnglishDayNames[P.WeekDay]).substr(0, 3);
        else if (count == 4) Out += kHtEnglishDayNames[P.WeekDay];
        else if (Depth < kMaxNesting) Append(Out, count == 5 ? kHtScriptShortDate : kHtScriptLongDate, P, Depth + 1);
        i += count;
        break;
      case u'H': {
        int32_t h = P.Hour;
        if (TwelveHour(F, i + count)) {
          h %= 12;
          if (h == 0) h = 12;
        }
        Number(Out, h, count >= 2 ? 2 : 1);
        i += count;
        break;
      }
      case u'N':
        Number(Out, P.Min, count >= 2 ? 2 : 1);
        i += count;
        break;
      case u'S':
        Number(Out, P.Sec, count >= 2 ? 2 : 1);
        i += count;
        break;
      case u'Z':
        Number(Out, P.MSec, count == 1 ? 1 : 3);
        i += count;
        break;
      case u'T':
        if (Depth < kMaxNesting) Append(Out, count == 1 ? kHtScriptShortTime : kHtScriptLongTime, P, Depth + 1);
        i += count;
        break;
      case u'C':
        if (Depth < kMaxNesting) {
          Append(Out, kHtScriptShortDate, P, Depth + 1);
          if (P.Hour != 0 || P.Min != 0 || P.Sec != 0) {
            Out += u' ';
            Append(Out, kHtScriptLongTime, P, Depth + 1);
          }
        }
        i += count;
        break;
      case u'A':
        if (StartsWithNoCase(F, i, u"AMPM")) {
          Out += P.Hour >= 12 ? u"PM" : u"AM";
          i += 4;
        } else if (StartsWithNoCase(F, i, u"AM/PM")) {
          // Written in the case the pattern gives.
          Out += P.Hour >= 12 ? F.substr(i + 3, 2) : F.substr(i, 2);
          i += 5;
        } else if (StartsWithNoCase(F, i, u"A/P")) {
          Out += P.Hour >= 12 ? F[i + 2] : F[i];
          i += 3;
        } else {
          Out += c;
          i += 1;
        }
        break;
      case u'\'':
      case u'"': {
        const size_t end = F.find(c, i + 1);
        const size_t stop = end == std::u16string_view::npos ? F.size() : end;
        Out += F.substr(i + 1, stop - i - 1);
        i = stop + 1;
        break;
      }
      default:
        // "/" and ":" are the settings' separators, which are themselves.
        Out += c;
        i += 1;
        break;
    }
  }
}

}  // namespace

String HtScriptFormatDateTime(std::u16string_view Format, double Value) {
  String out;
  const TParts parts = PartsOf(Value);
  Append(out, Format.empty() ? std::u16string_view(u"c") : Format, parts, 0);
  return out;
}

}  // namespace vyk
