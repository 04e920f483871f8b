#include "vyk/htutils/FontStyles.h"

#include <charconv>

#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// A whole decimal integer with an optional sign; false otherwise.
bool ParseInt(std::u16string_view s, int32_t& value) {
  s = Trim(s);
  if (s.empty() || s.size() > 12) return false;
  char buffer[16];
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] > 0x7F) return false;
    buffer[i] = static_cast<char>(s[i]);
  }
  const char* begin = buffer;
  if (*begin == '+') ++begin;
  auto res = std::from_chars(begin, buffer + s.size(), value);
  return res.ec == std::errc() && res.ptr == buffer + s.size();
}

}  // namespace

platform::String HtParseFontSpec(std::u16string_view Spec, int32_t& Weight, int32_t& Style) {
  Weight = 0;
  Style = 0;
  const std::u16string_view trimmed = Trim(Spec);
  if (trimmed.empty()) return platform::String(Spec);
  const auto parts = HtSplit(trimmed, u"|");
  if (parts.size() == 3) {
    int32_t w = 0;
    if (!ParseInt(parts[1], w) || w == 0) w = 400;
    Weight = w;
    int32_t s = 0;
    if (!ParseInt(parts[2], s)) s = 0;
    Style = s < 0 ? 0 : (s > 2 ? 2 : s);
  }
  return parts[0];
}

int32_t HtFontStylesToWeight(THtFontStyles Styles) {
  if (Styles.Contains(hfsBlack)) return 900;
  if (Styles.Contains(hfsExtrabold)) return 800;
  if (Styles.Contains(hfsBold)) return 700;
  if (Styles.Contains(hfsSemibold)) return 600;
  if (Styles.Contains(hfsMedium)) return 500;
  if (Styles.Contains(hfsLight)) return 300;
  if (Styles.Contains(hfsUltraLight)) return 200;
  if (Styles.Contains(hfsThin)) return 100;
  return 400;
}

}  // namespace vyk
