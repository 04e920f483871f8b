/*
 * Turns date and time text into a day number by walking a picture and the text side by side.
 * HtStrToDateTime settles the picture first: the caller's own, one guessed from the text's length
 * and its second and third characters, or a fixed one over a rearranged "cisco" stamp. A
 * PictureReader then collects the parts in its fields, checks them and joins the day count from
 * HtEncodeDate with the fraction of the day. Text that fails a check raises EConvertError, while
 * empty text and forms that cannot be guessed give 0.
 */
#include "vyk/htutils/DateTime.h"

#include <algorithm>
#include <optional>

#include "vyk/htutils/Errors.h"

namespace vyk {

namespace {

// Day count of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the year's end. For 1 January 1970 this
  // gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view TrimSpaces(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

// A whole text as a decimal integer with an optional sign.
std::optional<int> ParseInt(std::u16string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == u'-' || s.front() == u'+') {
    negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  // A lone sign is no number, and nine digits at most keep the sum within int: 999999999 still
  // fits.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int value = 0;
  for (char16_t c : s) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

constexpr int kEnglishMonthLength[13] = {0, 7, 8, 5, 5, 3, 4, 4, 6, 9, 7, 8, 8};

// The month named at text position pos (0-based), or 0. Russian names count only
// when allowed (the "mmm" and "mmmm" pictures).
int MonthAt(std::u16string_view text, size_t pos, bool russian) {
  if (text.size() < pos + 3) return 0;
  const char16_t c1 = FoldAscii(text[pos]), c2 = text[pos + 1], c3 = text[pos + 2];
  // Just enough letters are tested to tell the names apart, and only the first is folded: "Jun"
  // and "jun" give 6, "JUN" finds no match.
  switch (c1) {
    case u'a':
      if (c2 == u'p') return 4;
      if (c2 == u'u') return 8;
      break;
    case u'd':
      if (c2 == u'e') return 12;
      break;
    case u'f':
      if (c2 == u'e') return 2;
      break;
    case u'j':
      if (c2 == u'a') return 1;
      if (c3 == u'n') return 6;
      if (c3 == u'l') return 7;
      break;
    case u'm':
      if (c3 == u'r') return 3;
      if (c3 == u'y') return 5;
      break;
    case u'n':
      if (c2 == u'o') return 11;
      break;
    case u'o':
      if (c2 == u'c') return 10;
      break;
    case u's':
      if (c2 == u'e') return 9;
      break;
    default:
      break;
  }
  if (!russian || text[pos] <= 0x80) return 0;
  switch (text[pos]) {
    case u'я': return 1;
    case u'ф': return c2 == u'е' ? 2 : 0;
    case u'м':
      if (c3 == u'р') return 3;
      // The nominative "май" ends in й and the genitive "мая", used in dates, in я.
      if (c3 == u'й' || c3 == u'я') return 5;
      return 0;
    case u'а':
      if (c2 == u'п') return 4;
      if (c2 == u'в') return 8;
      return 0;
    case u'и':
      if (c3 == u'н') return 6;
      if (c3 == u'л') return 7;
      return 0;
    case u'с': return c2 == u'е' ? 9 : 0;
    case u'о': return c2 == u'к' ? 10 : 0;
    case u'н': return c2 == u'о' ? 11 : 0;
    case u'д': return c2 == u'е' ? 12 : 0;
    default: return 0;
  }
}

class PictureReader {
 public:
  // Both views are kept, not copied, so the text and the picture must outlive the reader.
  PictureReader(std::u16string_view text, std::u16string_view picture) : FText(text), FPicture(picture) {}

  TDateTime Read() {
    size_t i = 0;
    // Stops when either runs out, so text left over is ignored and a time part the text lacks
    // stays 0: "01.02.2020" under "dd.mm.yyyy hh:nn:ss" is midnight.
    while (i < FPicture.size() && FPos < FText.size()) {
      const char16_t p = FPicture[i];
      const auto next = [&](size_t k) { return i + k < FPicture.size() ? FPicture[i + k] : u'\0'; };
      if (p == u'd') {
        const bool pair = next(1) == u'd';
        FDay = ReadDayLike(pair);
        i += pair ? 2 : 1;
        FDate = true;
      } else if (p == u'm') {
        if (next(1) == u'm' && next(2) == u'm' && next(3) == u'm') {
          SetMonth(MonthAt(FText, FPos, true));
          while (FPos < FText.size() && (IsAsciiLetter(FText[FPos]) || FText[FPos] > 0x80)) ++FPos;
          i += 4;
        } else if (next(1) == u'm' && next(2) == u'm') {
          SetMonth(MonthAt(FText, FPos, true));
          FPos += 3;
          i += 3;
        } else {
          const bool pair = next(1) == u'm';
          FMonth = ReadDayLike(pair);
          if (FMonth < 0) Fail();
          i += pair ? 2 : 1;
        }
        FDate = true;
      } else if (p == u'M' && next(1) == u'M' && next(2) == u'M') {
        const int month = MonthAt(FText, FPos, false);
        SetMonth(month);
        // The text must hold the full name here: on "March 5" the position moves by 5, to the
        // blank before the day. An unknown name leaves it where it was.
        if (month) FPos += kEnglishMonthLength[month];
        i += 3;
        FDate = true;
      } else if (p == u'y') {
        if (next(2) == u'y') {
          const size_t remaining = FText.size() - FPos;
          // A four-letter year also takes a two-digit one, told by the third character being
          // absent or no digit: "1/2/21" under "m/d/yyyy" gives 2021.
          if (remaining == 3 || FPos + 2 >= FText.size() || !IsDigit(FText[FPos + 2])) {
            FYear = ReadTwoDigitYear();
          } else {
            if (remaining < 4) Fail();
            auto value = ParseInt(TrimSpaces(FText.substr(FPos, 4)));
            if (!value || *value < 0) Fail();
            FYear = *value;
            FPos += 4;
          }
          i += 4;
        } else {
          FYear = ReadTwoDigitYear();
          i += 2;
        }
        FDate = true;
      } else if (p == u'h') {
        const bool pair = next(1) == u'h';
        FHour = ReadDayLike(pair);
        i += pair ? 2 : 1;
        FTime = true;
      } else if (p == u'n') {
        FMinute = ReadTwo(true);
        i += 2;
        FTime = true;
      } else if (p == u's') {
        FSecond = ReadTwo(false);
        i += 2;
        FTime = true;
      } else if (p == u'p' && IsAsciiLetter(next(1))) {
        if (FText[FPos] == u'p') FAfternoon = true;
        FPos += 2;
        i += 2;
      } else {
        // Separators and literal letters are stepped over, not compared.
        ++FPos;
        ++i;
      }
    }

    TDateTime result = 0;
    if (FDate) {
      // Month 0 means that no month was read or its name was not known. Days such as 31 April, and
      // year 0, pass here and are refused by HtEncodeDate with its own message.
      if (FMonth < 1 || FMonth > 12 || FDay < 1 || FDay > 31 || FYear > 9999) Fail();
      result = HtEncodeDate(FYear, FMonth, FDay);
    }
    if (FTime) {
      // 3 pm becomes 15, while 12 pm stays 12.
      if (FAfternoon && FHour < 12) FHour += 12;
      if (FHour > 23 || FMinute > 59 || FSecond > 59) Fail();
      // 10:30 gives 37800 / 86400 = 0.4375; a picture with no date part returns just this
      // fraction.
      result += (FHour * 3600.0 + FMinute * 60.0 + FSecond) / 86400.0;
    }
    return result;
  }

 private:
  static bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

  [[noreturn]] void Fail() const {
    throw EConvertError(u"Date/time string '" + String(FText) + u"' does not match mask '" + String(FPicture) + u"'");
  }

  void SetMonth(int month) {
    if (month) FMonth = month;
  }

  // A day, month or hour: a single picture letter before a non-digit reads one
  // character; otherwise two characters, trimmed, make the number.
  int ReadDayLike(bool pair) {
    const bool lastPosition = FPos + 1 >= FText.size();
    // "d" on "4/2021" reads the 4 alone, but on "14/2021" takes both digits. Without this test the
    // pair "4/" would reach ParseInt, which refuses it.
    if (!pair && !lastPosition && !IsDigit(FText[FPos + 1])) {
      const int value = std::max(0, FText[FPos] - u'0');
      ++FPos;
      return value;
    }
    auto value = ParseInt(TrimSpaces(FText.substr(FPos, 2)));
    if (!value) Fail();
    // This may pass the end when the last number has one digit; Read tests FPos against the text's
    // size before going on, so nothing is read there.
    FPos += 2;
    return *value;
  }

  int ReadTwo(bool trim) {
    std::u16string_view digits = FText.substr(FPos, 2);
    // With trim, as for minutes, " 5" is 5; without it, as for seconds, the blank raises
    // EConvertError.
    auto value = ParseInt(trim ? TrimSpaces(digits) : digits);
    if (!value || *value < 0) Fail();
    FPos += 2;
    return *value;
  }

  int ReadTwoDigitYear() {
    auto value = ParseInt(TrimSpaces(FText.substr(FPos, 2)));
    if (!value) Fail();
    FPos += 2;
    // The century turns at 60: 59 is 2059 and 60 is 1960.
    return *value < 60 ? *value + 2000 : *value + 1900;
  }

  std::u16string_view FText;
  std::u16string_view FPicture;
  size_t FPos = 0;
  int FDay = 0, FMonth = 0, FYear = 0, FHour = 0, FMinute = 0, FSecond = 0;
  bool FDate = false, FTime = false, FAfternoon = false;
};

// The picture for a text of unknown form; empty when the form is not known.
std::u16string_view GuessPicture(std::u16string_view text) {
  const size_t length = text.size();
  const char16_t second = length > 1 ? text[1] : u'\0';
  const char16_t third = length > 2 ? text[2] : u'\0';
  if (length < 12) {
    if (third == u'.') {
      if (length == 10) return u"dd.mm.yyyy";
      if (length == 8) return u"dd.mm.yy";
      return {};
    }
    if (length == 10) return third == u'/' ? u"mm/dd/yyyy" : u"yyyy-mm-dd";
    if (length == 11) return u"dd-mmm-yyyy";
    if (length == 9 && second == u'/') return u"m/dd/yyyy";
    if (length == 9 && third == u'/') return u"mm/d/yyyy";
    if (length == 8 && second == u'/') return u"m/d/yyyy";
    return u"dd-mmm-yy";
  }
  if (third == u'-') return length == 19 ? u"dd-mm-yyyy hh:nn:ss" : u"dd-mmm-yyyy hh:nn:ss";
  // The catch-all for long text. "2021-03-04T10:20:30Z" fits it, as the T is stepped over like the
  // blank and the Z lies past the picture's end.
  if (third != u'.') return u"yyyy-mm-dd hh:nn:ss";
  switch (length) {
    case 19: return u"dd.mm.yyyy hh:nn:ss";
    case 18: return u"dd.mm.yyyy h:nn:ss";
    case 16: return u"dd.mm.yyyy hh:nn";
    case 15: return u"dd.mm.yyyy h:nn";
    case 14: return u"dd.mm.yy hh:nn";
    case 13: return u"dd.mm.yy h:nn";
    default: return {};
  }
}

}  // namespace

TDateTime HtEncodeDate(int year, int month, int day) {
  static constexpr int kDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                       {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
  // The order matters: year and month are checked before they index kDays, so month 13 never
  // reaches the table.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[IsLeapYear(year)][month])
    throw EConvertError(std::string_view("Invalid argument to date encode"));
  // 30 December 1899 is day 0, so 1 January 1900 is 2.
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
}

TDateTime HtStrToDateTime(std::u16string_view Text, std::u16string_view Picture) {
  if (Text.empty()) return 0;
  if (Picture == u"cisco") {
    // "*10:20:30.123 UTC Mar 4 2021" after an optional "name=" prefix.
    String text(Text);
    if (size_t eq = text.find(u'='); eq != String::npos) text.erase(0, eq + 1);
    if (!text.empty() && text.front() == u'*') text.erase(0, 1);
    const std::u16string_view view = text;
    // The first 8 characters are the time and the last 11 hold the date, "Mar 14 2021" at its
    // longest; the fraction and the zone between them fall away. The example becomes "10:20:30 Mar
    // 4 2021".
    String stamp(view.substr(0, 8));
    stamp += u' ';
    stamp += TrimSpaces(view.substr(view.size() > 11 ? view.size() - 11 : 0));
    return PictureReader(stamp, u"hh:nn:ss mmm d yyyy").Read();
  }
  if (Picture.empty()) {
    std::u16string_view guessed = GuessPicture(Text);
    if (guessed.empty()) return 0;
    return PictureReader(Text, guessed).Read();
  }
  return PictureReader(Text, Picture).Read();
}

}  // namespace vyk
