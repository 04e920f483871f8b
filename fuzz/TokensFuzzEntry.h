// Fuzz entry of the token helpers and the settings store's text-to-value conversions
// over arbitrary text. Header-only, shared by the libFuzzer target and the test that
// replays the corpus.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Parser.h"
#include "base/Tokens.h"
#include "fuzz/BaseFuzzInput.h"

namespace fuzz {

namespace detail {

// Token rules that hold for any text and delimiter set, in one character width.
template <typename Text>
std::string CheckTokens(const Text& s, const base::TCharSet& delims) {
  using View = std::basic_string_view<typename Text::value_type>;
  const View view(s);
  const int count = base::TokenCount(view, delims);
  if (count < 0 || static_cast<size_t>(count) > s.size()) return "token count out of range";
  // Tokens are walked only for short texts: each TokenPos starts again from the front.
  const int walk = s.size() <= 512 ? count : std::min(count, 8);
  int lastPos = 0;
  for (int n = 1; n <= walk + 1; ++n) {
    const int pos = base::TokenPos(view, n, delims);
    const Text token = base::GetToken(view, n, delims);
    if (n > count) {
      if (pos != 0 || !token.empty()) return "a token past the count";
      break;
    }
    if (pos <= lastPos || static_cast<size_t>(pos) > s.size()) return "token position out of order";
    if (token.empty()) return "an empty token";
    for (auto c : token) {
      if (delims.Contains(c)) return "a token holds a delimiter";
    }
    if (view.substr(static_cast<size_t>(pos - 1), token.size()) != View(token)) return "token not at its position";
    lastPos = pos;
  }
  if (base::TokenPos(view, 0, delims) != base::TokenPos(view, 1, delims)) return "TokenPos of 0 differs from 1";
  if (!base::GetToken(view, 0, delims).empty()) return "token 0 not empty";
  Text trimmed = s;
  base::TrimCharSet(trimmed, delims);
  if (!trimmed.empty() && (delims.Contains(trimmed.front()) || delims.Contains(trimmed.back())))
    return "trimmed text still has delimiters at an end";
  return {};
}

}  // namespace detail

// Answers the first broken rule, empty when none. The first byte picks the delimiter
// set (with the next few bytes as its members); the rest is the text.
inline std::string TokensForFuzzing(const uint8_t* Data, size_t Size) {
  base::TCharSet delims{'\\'};
  size_t skip = 0;
  if (Size > 0) {
    const size_t members = Data[0] % 4;
    std::string chars;
    for (size_t i = 1; i <= members && i < Size; ++i) chars += static_cast<char>(Data[i]);
    skip = std::min(Size, members + 1);
    switch (chars.size()) {
      case 0: delims = base::TCharSet{'\\'}; break;
      case 1: delims = base::TCharSet{chars[0]}; break;
      case 2: delims = base::TCharSet{chars[0], chars[1]}; break;
      default: delims = base::TCharSet{chars[0], chars[1], chars[2]}; break;
    }
  }
  const platform::String text = BaseFuzzText(Data + skip, Size - skip);
  const std::string bytes(reinterpret_cast<const char*>(Data + skip), Size - skip);

  std::string fault = detail::CheckTokens(text, delims);
  if (fault.empty()) fault = detail::CheckTokens(bytes, delims);
  if (!fault.empty()) return fault;

  // The other helpers: nothing to check beyond their own contracts.
  const std::u16string_view view(text);
  const std::u16string half(view.substr(0, view.size() / 2));
  const std::u16string replaced = base::ReplaceAll(view, half, u"[x]");
  if (half.empty() && replaced != text) return "ReplaceAll with an empty text changed it";
  if (base::ReplaceAll(std::string_view(bytes), std::string_view("\\"), std::string_view("\\\\")).size() <
      bytes.size())
    return "ReplaceAll lost text";
  const std::u16string trimmed = base::TrimCharArray(view, u" \r\n\\");
  if (trimmed.size() > text.size()) return "TrimCharArray grew the text";
  base::TrimCharArray(std::string_view(bytes), std::string_view("\r\n"));
  for (int mode = 0; mode <= 3; ++mode) {
    std::u16string padded = half;
    const int len = static_cast<int>(text.size() % 97) - 8;
    base::PadString(padded, u'*', len, mode);
    if (mode <= 2 && len > 0 && padded.size() < static_cast<size_t>(len)) return "PadString fell short";
  }
  if (!base::TextEquals(view, view) || !base::TextEquals(std::string_view(bytes), std::string_view(bytes)))
    return "TextEquals is not reflexive";
  base::TextInArray(view, {u"true", half, u""});
  base::CharInArray(text.empty() ? u'x' : text[0], view);

  // Conversions: any text gives a value; the store's own forms read back exactly.
  const base::TRect fallback{-1, -2, -3, -4};
  const base::TRect rect = base::StrToRect(view, fallback);
  if (base::StrToRect(base::RectToStr(rect), fallback) != rect) return "rectangle does not read back";
  const base::TPoint point = base::StrToPoint(view, base::TPoint{7, 8});
  if (base::StrToPoint(base::PointToStr(point), base::TPoint{7, 8}) != point) return "point does not read back";
  const int32_t number = base::StrToIntDef(view, 42);
  if (base::StrToIntDef(platform::AsciiToString(std::to_string(number)), 42) != number)
    return "integer does not read back";
  base::StrToBoolText(view);
  base::StrToIntDef(half, 0);
  return {};
}

}  // namespace fuzz
