/*
 * Converts document lengths to CSS pixels, reads pixel values back from text and cuts file names
 * out of package paths. The functions are independent and keep no state; whole-pixel results share
 * one rounding routine, while the fractional ones are not rounded to pixels.
 */
#include "vyk/htoffice/OfficeUnits.h"

#include <cstdint>

#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr double kEmuPerPx = 9525;

}  // namespace

int32_t TwipsToPx(int32_t Twips) { return static_cast<int32_t>(HtRoundHalfEven(Twips / 15.0)); }

double TwipsToPxF(int32_t Twips) { return Twips / 15.0; }

bool ParsePxInt(std::u16string_view Text, int32_t& Value) {
  Value = 0;
  size_t a = 0;
  size_t b = Text.size();
  while (a < b && Text[a] <= u' ') ++a;
  while (b > a && Text[b - 1] <= u' ') --b;
  const std::u16string_view t = Text.substr(a, b - a);
  // The shortest valid text is one digit and the unit, so number below has at least one character
  // and number[0] can be read.
  if (t.size() < 3 || !t.ends_with(u"px")) return false;
  const std::u16string_view number = t.substr(0, t.size() - 2);
  size_t i = number[0] == u'-' || number[0] == u'+' ? 1 : 0;
  if (i == number.size()) return false;
  int64_t v = 0;
  for (; i < number.size(); ++i) {
    if (number[i] < u'0' || number[i] > u'9') return false;
    v = v * 10 + (number[i] - u'0');
    // Testing after each digit keeps v small enough for the next multiplication. The sign is
    // applied last, so -2147483648 is refused while -2147483647 passes.
    if (v > INT32_MAX) return false;
  }
  Value = static_cast<int32_t>(number[0] == u'-' ? -v : v);
  return true;
}

bool HasNonZeroDigit(std::u16string_view Text) {
  for (char16_t c : Text)
    if (c >= u'1' && c <= u'9') return true;
  return false;
}

int32_t EmuToPx(int64_t Emu) { return static_cast<int32_t>(HtRoundHalfEven(static_cast<double>(Emu) / kEmuPerPx)); }

float EmuToPxF(double Emu) { return static_cast<float>(Emu / kEmuPerPx); }

platform::String ZipPathFileName(std::u16string_view Path) {
  // A path that ends in a slash gives an empty name.
  const size_t slash = Path.rfind(u'/');
  return platform::String(slash == std::u16string_view::npos ? Path : Path.substr(slash + 1));
}

}  // namespace vyk
