#include "vyk/htcanvas/TextCase.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace vyk {

namespace {

template <class TMap>
platform::String MapCase(std::u16string_view S, TMap&& Map) {
  platform::String out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    char32_t c = S[i++];
    if (U16_IS_LEAD(c) && i < S.size() && U16_IS_TRAIL(S[i])) c = U16_GET_SUPPLEMENTARY(c, S[i++]);
    const char32_t m = static_cast<char32_t>(Map(static_cast<UChar32>(c)));
    if (m > 0xFFFF) {
      out += static_cast<char16_t>(U16_LEAD(m));
      out += static_cast<char16_t>(U16_TRAIL(m));
    } else {
      out += static_cast<char16_t>(m);
    }
  }
  return out;
}

// Plain ASCII maps letter by letter as the full case mapping would; names and keys
// mostly are.
template <char16_t From, char16_t To>
bool MapAscii(std::u16string_view S, platform::String& Out) {
  for (char16_t c : S)
    if (c >= 0x80) return false;
  Out.assign(S);
  for (char16_t& c : Out)
    if (c >= From && c <= From + 25) c = static_cast<char16_t>(c - From + To);
  return true;
}

}  // namespace

platform::String AnsiLowerCase(std::u16string_view S) {
  platform::String out;
  return MapAscii<u'A', u'a'>(S, out) ? out : MapCase(S, u_tolower);
}

platform::String AnsiUpperCase(std::u16string_view S) {
  platform::String out;
  return MapAscii<u'a', u'A'>(S, out) ? out : MapCase(S, u_toupper);
}

}  // namespace vyk
