#include "vyk/htoffice/sheets/SheetNumbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vyk {

namespace {

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

}  // namespace

bool StrictStrToFloat(std::u16string_view Text, double& Value) {
  Value = 0;
  size_t i = 0;
  while (i < Text.size() && Text[i] == u' ') ++i;
  std::string ascii;
  if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-')) {
    if (Text[i] == u'-') ascii += '-';
    ++i;
  }
  size_t digits = 0;
  for (; i < Text.size() && IsDigit(Text[i]); ++i, ++digits) ascii += static_cast<char>(Text[i]);
  if (i < Text.size() && (Text[i] == u'.' || Text[i] == u',')) {
    ascii += '.';
    for (++i; i < Text.size() && IsDigit(Text[i]); ++i, ++digits) ascii += static_cast<char>(Text[i]);
  }
  if (digits == 0) return false;
  bool exponent = false;
  if (i < Text.size() && (Text[i] == u'e' || Text[i] == u'E')) {
    exponent = true;
    ascii += 'e';
    ++i;
    if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-')) ascii += static_cast<char>(Text[i++]);
    size_t expDigits = 0;
    for (; i < Text.size() && IsDigit(Text[i]); ++i, ++expDigits) ascii += static_cast<char>(Text[i]);
    if (expDigits == 0) return false;
  }
  if (i != Text.size()) return false;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (ptr != ascii.data() + ascii.size()) return false;
  // Out of range answers an infinite or zero value and an error: refused either way.
  if (ec != std::errc() || !std::isfinite(v)) return false;
  if (exponent && std::fabs(v) >= 1e17) return false;
  Value = v;
  return true;
}

}  // namespace vyk
