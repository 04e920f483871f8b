/*
 * Finds, counts, cuts, trims, pads, replaces and compares pieces of text. Helpers offered in two
 * character widths are written once as templates, and the public overloads forward to them.
 * TokenPosT carries the token lookup: GetTokenT asks it where token n and token n + 1 start and
 * trims what lies between. Token positions are 1-based, with 0 for no such token, while indices
 * inside the templates are 0-based.
 */
#include "base/Tokens.h"

namespace base {

namespace {

// Skips the leading delimiters, then n - 1 times a token with the delimiters behind it. With ','
// as delimiter, ",ab,,c" has token 1 at position 2 and token 2 at 6; token 3 gives 0.
template <typename Char>
int TokenPosT(std::basic_string_view<Char> s, int n, const TCharSet& delims) {
  // Here an n below 1 means the first token, whereas GetTokenT answers it with an empty string.
  if (n < 1) n = 1;
  size_t i = 0;
  const size_t len = s.size();
  while (i < len && delims.Contains(s[i])) ++i;
  for (int k = 1; k < n && i < len; ++k) {
    while (i < len && !delims.Contains(s[i])) ++i;
    while (i < len && delims.Contains(s[i])) ++i;
  }
  return i < len ? static_cast<int>(i) + 1 : 0;
}

template <typename Char>
int TokenCountT(std::basic_string_view<Char> s, const TCharSet& delims) {
  // A single pass gives what probing TokenPos for 1, 2, 3 ... gives.
  int count = 0;
  bool inToken = false;
  for (Char c : s) {
    bool delim = delims.Contains(c);
    // Only the step from a delimiter, or from the start, into a token counts, so "a,,b" gives 2.
    if (!delim && !inToken) ++count;
    inToken = !delim;
  }
  return count;
}

template <typename Char>
void TrimCharSetT(std::basic_string<Char>& s, const TCharSet& delims) {
  size_t end = s.size();
  while (end > 0 && delims.Contains(s[end - 1])) --end;
  // The front scan stops at the already shortened end, so text made up of delimiters alone becomes
  // empty.
  size_t start = 0;
  while (start < end && delims.Contains(s[start])) ++start;
  s = s.substr(start, end - start);
}

template <typename Char>
std::basic_string<Char> GetTokenT(std::basic_string_view<Char> s, int n, const TCharSet& delims) {
  if (n < 1) return {};
  int from = TokenPosT(s, n, delims);
  if (from == 0) return {};
  // In "a,,b" token 2 starts at 4, so the cut for token 1 is "a,," and the trim below leaves "a".
  // Without a next token the cut runs to the end of the text.
  int to = TokenPosT(s, n + 1, delims);
  size_t end = to == 0 ? s.size() : static_cast<size_t>(to - 1);
  std::basic_string<Char> token(s.substr(static_cast<size_t>(from - 1), end - static_cast<size_t>(from - 1)));
  TrimCharSetT(token, delims);
  return token;
}

// Unlike TCharSet, chars is compared at full width, so UTF-16 characters above 255 can be trimmed
// as well.
template <typename Char>
std::basic_string<Char> TrimCharArrayT(std::basic_string_view<Char> s, std::basic_string_view<Char> chars) {
  size_t end = s.size();
  while (end > 0 && chars.find(s[end - 1]) != chars.npos) --end;
  size_t start = 0;
  while (start < end && chars.find(s[start]) != chars.npos) ++start;
  return std::basic_string<Char>(s.substr(start, end - start));
}

template <typename Char>
std::basic_string<Char> ReplaceAllT(std::basic_string_view<Char> s, std::basic_string_view<Char> oldText,
                                    std::basic_string_view<Char> newText) {
  // An empty oldText would match at pos without moving it, and the loop would not end.
  if (oldText.empty()) return std::basic_string<Char>(s);
  std::basic_string<Char> out;
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(oldText, pos);
    if (hit == s.npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(newText);
    // The search goes on behind the match in the source, so inserted text is not searched again:
    // "a" to "aa" turns "aba" into "aabaa".
    pos = hit + oldText.size();
  }
  out.append(s.substr(pos));
  return out;
}

template <typename Char>
Char AsciiLower(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + 32) : c;
}

template <typename Char>
bool TextEqualsT(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  // Folding maps one character to one, so texts of different length cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

int TokenPos(std::u16string_view s, int n, const TCharSet& delims) { return TokenPosT(s, n, delims); }
int TokenPos(std::string_view s, int n, const TCharSet& delims) { return TokenPosT(s, n, delims); }
int TokenCount(std::u16string_view s, const TCharSet& delims) { return TokenCountT(s, delims); }
int TokenCount(std::string_view s, const TCharSet& delims) { return TokenCountT(s, delims); }
std::u16string GetToken(std::u16string_view s, int n, const TCharSet& delims) { return GetTokenT(s, n, delims); }
std::string GetToken(std::string_view s, int n, const TCharSet& delims) { return GetTokenT(s, n, delims); }
void TrimCharSet(std::u16string& s, const TCharSet& delims) { TrimCharSetT(s, delims); }
void TrimCharSet(std::string& s, const TCharSet& delims) { TrimCharSetT(s, delims); }
std::u16string TrimCharArray(std::u16string_view s, std::u16string_view chars) { return TrimCharArrayT(s, chars); }
std::string TrimCharArray(std::string_view s, std::string_view chars) { return TrimCharArrayT(s, chars); }

bool CharInArray(char16_t c, std::u16string_view chars) { return chars.find(c) != chars.npos; }

void PadString(std::u16string& s, char16_t c, int len, int mode) {
  // The sign is tested before the cast, which would make a negative len huge. Text that is already
  // long enough is not cut.
  if (len < 0 || s.size() >= static_cast<size_t>(len)) return;
  size_t missing = static_cast<size_t>(len) - s.size();
  switch (mode) {
    case 0: s.append(missing, c); break;
    case 1: s.insert(0, missing, c); break;
    case 2:
      s.append(missing / 2, c);
      // The size is read again after the append: with 3 missing, 1 went behind and the other 2 go
      // in front.
      s.insert(0, static_cast<size_t>(len) - s.size(), c);
      break;
    default: break;
  }
}

std::u16string ReplaceAll(std::u16string_view s, std::u16string_view oldText, std::u16string_view newText) {
  return ReplaceAllT(s, oldText, newText);
}
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
  return ReplaceAllT(s, oldText, newText);
}

bool TextEquals(std::u16string_view a, std::u16string_view b) { return TextEqualsT(a, b); }
bool TextEquals(std::string_view a, std::string_view b) { return TextEqualsT(a, b); }

bool TextInArray(std::u16string_view s, std::span<const std::u16string_view> items) {
  for (std::u16string_view item : items) {
    if (TextEquals(s, item)) return true;
  }
  return false;
}

bool TextInArray(std::u16string_view s, std::initializer_list<std::u16string_view> items) {
  return TextInArray(s, std::span<const std::u16string_view>(items.begin(), items.size()));
}

unsigned char TextInArrayByte(std::u16string_view s, std::span<const std::u16string_view> items) {
  return TextInArray(s, items) ? 1 : 0;
}

}  // namespace base
