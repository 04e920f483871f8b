// A well-formedness check of XML text, shared by the fuzz entries whose output is
// markup (the metafile converter's svg, the shape geometry's svg) and the tests that
// replay their corpora. Header-only, like the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The first fault of the text as XML: tags that do not nest, attribute values without
// quotes, a raw "<" or "&" where it cannot stand, references XML does not know, and
// characters XML does not allow. Empty when the text is well-formed.
inline std::string XmlFault(std::u16string_view S) {
  std::vector<std::u16string_view> open;
  size_t i = 0;
  const auto isName = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' ||
           c == u'_';
  };
  const auto reference = [&](size_t At) -> size_t {  // the length of a known reference at At, 0 when none
    static constexpr std::u16string_view kNamed[] = {u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&apos;"};
    for (std::u16string_view n : kNamed)
      if (S.substr(At, n.size()) == n) return n.size();
    if (S.substr(At, 2) != u"&#") return 0;
    size_t k = At + 2, digits = 0;
    uint32_t value = 0;
    while (k < S.size() && S[k] >= u'0' && S[k] <= u'9' && digits < 8) value = value * 10 + (S[k++] - u'0'), ++digits;
    if (digits == 0 || k >= S.size() || S[k] != u';') return 0;
    const bool allowed = value == 9 || value == 10 || value == 13 || (value >= 0x20 && value <= 0xD7FF) ||
                         (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
    return allowed ? k + 1 - At : 0;
  };
  const auto character = [&](size_t At) -> std::string {
    const char16_t c = S[At];
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
      return "a character XML does not allow at " + std::to_string(At);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (At + 1 >= S.size() || S[At + 1] < 0xDC00 || S[At + 1] > 0xDFFF) return "a lone surrogate";
    } else if (c >= 0xDC00 && c <= 0xDFFF && (At == 0 || S[At - 1] < 0xD800 || S[At - 1] > 0xDBFF)) {
      return "a lone surrogate";
    }
    return {};
  };
  while (i < S.size()) {
    if (S[i] == u'&') {
      const size_t n = reference(i);
      if (n == 0) return "an unknown reference at " + std::to_string(i);
      i += n;
      continue;
    }
    if (S[i] != u'<') {
      if (std::string f = character(i); !f.empty()) return f;
      ++i;
      continue;
    }
    // A tag.
    const bool closing = i + 1 < S.size() && S[i + 1] == u'/';
    size_t k = i + (closing ? 2 : 1);
    const size_t nameStart = k;
    while (k < S.size() && isName(S[k])) ++k;
    if (k == nameStart) return "a tag without a name at " + std::to_string(i);
    const std::u16string_view name = S.substr(nameStart, k - nameStart);
    if (closing) {
      if (k >= S.size() || S[k] != u'>') return "a bad end tag at " + std::to_string(i);
      if (open.empty() || open.back() != name) return "an end tag that does not match at " + std::to_string(i);
      open.pop_back();
      i = k + 1;
      continue;
    }
    for (;;) {
      while (k < S.size() && S[k] == u' ') ++k;
      if (k >= S.size()) return "a tag cut short";
      if (S[k] == u'>') {
        open.push_back(name);
        ++k;
        break;
      }
      if (S[k] == u'/' && k + 1 < S.size() && S[k + 1] == u'>') {
        k += 2;
        break;
      }
      const size_t attr = k;
      while (k < S.size() && isName(S[k])) ++k;
      if (k == attr || k + 1 >= S.size() || S[k] != u'=' || S[k + 1] != u'"')
        return "an attribute without a quoted value at " + std::to_string(attr);
      k += 2;
      while (k < S.size() && S[k] != u'"') {
        if (S[k] == u'<') return "a raw < in an attribute at " + std::to_string(k);
        if (S[k] == u'&') {
          const size_t n = reference(k);
          if (n == 0) return "an unknown reference in an attribute at " + std::to_string(k);
          k += n;
          continue;
        }
        if (std::string f = character(k); !f.empty()) return f;
        ++k;
      }
      if (k >= S.size()) return "an attribute value cut short";
      ++k;
    }
    i = k;
  }
  if (!open.empty()) return "an element left open";
  return {};
}

}  // namespace fuzz
