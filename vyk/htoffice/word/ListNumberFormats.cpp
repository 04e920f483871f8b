/*
 * Writes list numbers as text and maps the same format codes to CSS keywords. FormatListNumber
 * sends a number to the Roman or letter writer when it is in that writer's range, and otherwise
 * falls through to decimal.
 */
#include "vyk/htoffice/word/ListNumberFormats.h"

#include <string>

namespace vyk {

namespace {

void AppendDecimal(platform::String& Out, int64_t N) {
  for (const char c : std::to_string(N)) Out.push_back(static_cast<char16_t>(c));
}

platform::String Roman(int64_t N, bool Upper) {
  static constexpr const char* kHundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  static constexpr const char* kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static constexpr const char* kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  // Needs N from 1 to 3999, which FormatListNumber checks: a negative N would index before the
  // tables. 1994 gives M, then CM, XC and IV.
  std::string s(static_cast<size_t>(N / 1000), 'M');
  s += kHundreds[N / 100 % 10];
  s += kTens[N / 10 % 10];
  s += kUnits[N % 10];
  platform::String out;
  for (const char c : s) out.push_back(static_cast<char16_t>(Upper ? c : c + ('a' - 'A')));
  return out;
}

platform::String Letters(int64_t N, bool Upper) {
  platform::String out;
  while (N > 0) {
    // The digits run from 1 to 26 with no zero, hence the step down before each division. 28
    // becomes 27, which gives B and leaves 1; that becomes 0, which gives A, so the text is AB.
    --N;
    out.insert(out.begin(), static_cast<char16_t>((Upper ? u'A' : u'a') + N % 26));
    N /= 26;
  }
  return out;
}

}  // namespace

platform::String FormatListNumber(int32_t Nfc, int64_t N) {
  switch (Nfc) {
    case 1:
    case 2:
      // Outside the range the switch is left and the number is written in decimal, so 4000 stays
      // 4000.
      if (N >= 1 && N <= 3999) return Roman(N, Nfc == 1);
      break;
    case 3:
    case 4:
    case 6:
    case 7:
    case 22:
    case 58:
    case 59:
    case 60:
    case 61:
      if (N >= 1) return Letters(N, Nfc != 4 && Nfc != 58 && Nfc != 60);
      break;
    default:
      break;
  }
  platform::String out;
  AppendDecimal(out, N);
  return out;
}

platform::String ListNfcToCss(int32_t Nfc) {
  switch (Nfc) {
    case 0:
    case 5:
    case 18:
    case 57:
      return u"decimal";
    case 1:
      return u"upper-roman";
    case 2:
      return u"lower-roman";
    case 3:
    case 6:
    case 7:
    case 22:
    case 59:
    case 61:
      return u"upper-alpha";
    case 4:
    case 58:
    case 60:
      return u"lower-alpha";
    case 23:
      return u"disc";
    default:
      return u"none";
  }
}

}  // namespace vyk
