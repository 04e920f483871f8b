// Character classes and ASCII case folding as CSS keywords and names use them.
#pragma once

#include <string>
#include <string_view>

namespace vyk {

constexpr bool CSSIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool CSSIsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
constexpr bool CSSIsHexDigit(char16_t c) {
  return CSSIsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
// Characters that stand in a name as they are: CSS Syntax's name code points, every
// code point from U+0080 up among them.
constexpr bool CSSIsNameChar(char16_t c) {
  return CSSIsDigit(c) || CSSIsLetter(c) || c == u'-' || c == u'_' || c >= 0x80;
}
constexpr char16_t CSSLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// S equals LowerKeyword (given in lower case) without regard to ASCII case.
constexpr bool CSSKeywordIs(std::u16string_view S, std::u16string_view LowerKeyword) {
  if (S.size() != LowerKeyword.size()) return false;
  for (size_t i = 0; i < S.size(); ++i)
    if (CSSLower(S[i]) != LowerKeyword[i]) return false;
  return true;
}

// S with ASCII letters in lower case.
inline std::u16string CSSLowerText(std::u16string_view S) {
  std::u16string out(S);
  for (char16_t& c : out) c = CSSLower(c);
  return out;
}

}  // namespace vyk
