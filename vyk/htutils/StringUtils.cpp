/*
 * Tests, searches, edits and cuts UTF-16 text through free functions. The one piece of shared
 * state is the function pointer HtCharSearch, through which HtCharPos does its scanning. Tests
 * read views without copying, while the editing functions either change the string passed by
 * reference or build a new one. HtFetchToken eats its input, so repeated calls walk through a
 * text, whereas HtSplit leaves the input alone and returns the parts at once.
 */
#include "vyk/htutils/StringUtils.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyk {

bool HtStartsWith(std::u16string_view S, std::u16string_view Prefix) {
  if (Prefix.empty() || Prefix.size() > S.size()) return false;
  return std::memcmp(S.data(), Prefix.data(), Prefix.size() * sizeof(char16_t)) == 0;
}

bool HtStartsWithBytes(std::string_view S, std::string_view Prefix) {
  if (Prefix.empty() || Prefix.size() > S.size()) return false;
  return std::memcmp(S.data(), Prefix.data(), Prefix.size()) == 0;
}

bool HtEndsWith(std::u16string_view S, std::u16string_view Suffix) {
  if (Suffix.size() > S.size()) return false;
  if (Suffix.empty()) return true;
  // The length check above keeps this subtraction from wrapping below zero.
  return std::memcmp(S.data() + S.size() - Suffix.size(), Suffix.data(), Suffix.size() * sizeof(char16_t)) == 0;
}

int32_t HtCharSearchPlain(const char16_t* P, int32_t Count, char16_t Ch) {
  for (int32_t i = 0; i < Count; ++i)
    if (P[i] == Ch) return i + 1;
  return 0;
}

int32_t HtCharSearchVector(const char16_t* P, int32_t Count, char16_t Ch) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(Ch));
  int32_t i = 0;
  // Only full blocks of eight units are loaded, so nothing past Count is read; the scalar loop
  // below takes the last seven or fewer.
  for (; i + 8 <= Count; i += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
    // The mask has two bits per unit, hence the halving. With i = 8 and a match in the block's
    // unit 3, bits 6 and 7 are set, ctz gives 6, and the answer is 8 + 3 + 1 = 12.
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2 + 1;
  }
  for (; i < Count; ++i)
    if (P[i] == Ch) return i + 1;
  return 0;
#else
  return HtCharSearchPlain(P, Count, Ch);
#endif
}

// Starts at the plain routine, so a search works before another one is chosen. Both routines give
// the same answers, so callers don't notice a switch.
THtCharSearch HtCharSearch = HtCharSearchPlain;

int32_t HtCharPos(char16_t Ch, std::u16string_view S, int32_t Start) {
  if (Start < 1) Start = 1;
  const auto len = static_cast<int32_t>(S.size());
  if (len == 0 || Start > len) return 0;
  // The search counts from Start, so its hit is shifted back to a position in S. For 'a' in
  // "abcabc" with Start 3, it scans "cabc", finds 2, and the result is 2 + 3 - 1 = 4.
  const int32_t hit = HtCharSearch(S.data() + Start - 1, len - Start + 1, Ch);
  return hit == 0 ? 0 : hit + Start - 1;
}

bool HtStrInArray(std::u16string_view S, std::initializer_list<std::u16string_view> Items) {
  for (auto item : Items)
    if (item == S) return true;
  return false;
}

bool HtStrInArray(std::u16string_view S, const std::vector<String>& Items) {
  for (const auto& item : Items)
    if (item == S) return true;
  return false;
}

bool HtIsBlank(std::u16string_view S) {
  const char16_t* p = S.data();
  const size_t n = S.size();
  size_t i = 0;
  // Looks at two units per step, joined with a bitwise or so that a pair costs one branch.
  for (; i + 2 <= n; i += 2)
    if ((p[i] > 0x20) | (p[i + 1] > 0x20)) return false;
  // An even length is used up by now; an odd one has a single unit left to test. Empty text is
  // blank.
  return i == n || p[i] <= 0x20;
}

String HtTrim(std::u16string_view S) {
  size_t from = 0, to = S.size();
  while (from < to && S[from] <= u' ') ++from;
  while (to > from && S[to - 1] <= u' ') --to;
  return String(S.substr(from, to - from));
}

bool HtIsBlankPChar(const char16_t* P) {
  if (P == nullptr) return true;
  for (; *P != 0; ++P) {
    const char16_t c = *P;
    // Stricter than HtIsBlank about control characters, which count as text here unless listed,
    // but U+00A0 is blank here and not there.
    if (c != 9 && c != 10 && c != 13 && c != 0x20 && c != 0xA0) return false;
  }
  return true;
}

// Judges one UTF-16 unit, so both halves of a surrogate pair give false.
bool HtIsRTLChar(char16_t C) {
  return (C >= 0x0590 && C <= 0x06FF) || (C >= 0x0750 && C <= 0x077F) || (C >= 0x08A0 && C <= 0x08FF) ||
         (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFC);
}

bool HtIsIgnorableChar(char16_t C) {
  switch (C) {
    case 0x00AD:
    case 0x034F:
    case 0x17B4:
    case 0x17B5:
    case 0x200B:
    case 0xFEFF:
      return true;
    default:
      return (C >= 0x2060 && C <= 0x206F) || (C >= 0xFFF0 && C <= 0xFFF8);
  }
}

bool HtHasIgnorableChars(std::u16string_view S, int32_t Start, int32_t Count) {
  if (Start < 1) Start = 1;
  const auto len = static_cast<int64_t>(S.size());
  // Computed in 64 bits so that a large Start plus Count can't overflow. Start 3 and Count 2 give
  // last = 4, so indexes 2 and 3 are tested.
  int64_t last = Count < 0 ? len : static_cast<int64_t>(Start) - 1 + Count;
  if (last > len) last = len;
  for (int64_t i = Start - 1; i < last; ++i)
    if (HtIsIgnorableChar(S[i])) return true;
  return false;
}

int32_t HtDWordsDiffer(const uint32_t* P, uint32_t Value, int32_t Count) {
  // Gathers the differing bits of all words without an early exit; a Count of 0 leaves no bits and
  // answers 0.
  uint32_t diff = 0;
  for (int32_t i = 0; i < Count; ++i) diff |= P[i] ^ Value;
  return diff != 0 ? 1 : 0;
}

void HtReplaceChar(String& S, char16_t Old, char16_t New) {
  for (auto& c : S)
    if (c == Old) c = New;
}

String HtReplaceStr(const String& S, std::u16string_view Pattern, std::u16string_view Replacement) {
  if (Pattern.empty() || Pattern.size() > S.size()) return S;
  size_t hit = S.find(Pattern);
  if (hit == String::npos) return S;
  // One unit for one unit keeps the length, so a copy can be changed in place.
  if (Pattern.size() == 1 && Replacement.size() == 1) {
    String r = S;
    HtReplaceChar(r, Pattern[0], Replacement[0]);
    return r;
  }
  String r;
  r.reserve(S.size() + Replacement.size() - Pattern.size());
  size_t from = 0;
  while (hit != String::npos) {
    r.append(S, from, hit - from);
    r.append(Replacement);
    // The search goes on in S behind the match, so inserted text is never searched again and
    // matches don't overlap: "aa" to "b" turns "aaa" into "ba".
    from = hit + Pattern.size();
    hit = S.find(Pattern, from);
  }
  r.append(S, from, String::npos);
  return r;
}

String HtStripIgnorable(const String& S) {
  std::vector<int32_t> map;
  return HtStripIgnorableMap(S, map);
}

String HtStripIgnorableMap(const String& S, std::vector<int32_t>& Map) {
  size_t ignorable = 0;
  for (char16_t c : S) ignorable += HtIsIgnorableChar(c);
  Map.clear();
  // The empty Map here means that indexes are unchanged. It is also empty when every character is
  // stripped, but then the result is empty too.
  if (ignorable == 0) return S;
  const size_t kept = S.size() - ignorable;
  String r(kept, u'\0');
  Map.resize(kept);
  size_t k = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (HtIsIgnorableChar(S[i])) continue;
    r[k] = S[i];
    // For 'a', U+00AD, 'b' the result is "ab" and Map is {0, 2}.
    Map[k] = static_cast<int32_t>(i);
    ++k;
  }
  return r;
}

// Cuts the first token off the front of S. With "," as Delims and ",,a,b" as S, Strip returns "a"
// and leaves "b"; without Strip it returns ",,a" and leaves ",b", so the tokens joined together
// give the original text. Empty Delims leave S as it is, so a loop that runs until S is empty
// needs at least one delimiter.
String HtFetchToken(String& S, std::u16string_view Delims, bool Strip) {
  if (S.empty() || Delims.empty()) return String();
  auto isDelim = [&](char16_t c) { return Delims.find(c) != std::u16string_view::npos; };
  size_t start = 0;
  while (start < S.size() && isDelim(S[start])) ++start;
  if (start == S.size()) {
    String old = std::move(S);
    // Makes S empty whatever the move left in it.
    S.clear();
    return Strip ? String() : old;
  }
  size_t end = start;
  while (end < S.size() && !isDelim(S[end])) ++end;
  if (Strip) {
    String token = S.substr(start, end - start);
    // Removes just one delimiter after the token; further ones are skipped as leading delimiters
    // by the next call.
    S.erase(0, end < S.size() ? end + 1 : end);
    return token;
  }
  String token = S.substr(0, end);
  S.erase(0, end);
  return token;
}

std::vector<String> HtSplit(std::u16string_view S, std::u16string_view Delims) {
  std::vector<String> parts;
  if (S.empty()) return parts;
  size_t from = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (Delims.find(S[i]) != std::u16string_view::npos) {
      parts.emplace_back(S.substr(from, i - from));
      from = i + 1;
    }
  }
  // The rest after the last delimiter is a part even when empty, so "a,,b," gives "a", "", "b" and
  // "".
  parts.emplace_back(S.substr(from));
  return parts;
}

void HtAppendSep(String& S, std::u16string_view Value, std::u16string_view Sep) {
  if (S.empty()) {
    S.assign(Value);
    return;
  }
  S.reserve(S.size() + Sep.size() + Value.size());
  S.append(Sep);
  S.append(Value);
}

}  // namespace vyk
